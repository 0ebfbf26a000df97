// "Стабилизация" of "Пример работы": the chosen channel's stability figures;
// what they say is service::StabilityRows.
#include "TerminalParts.h"

#include <QGridLayout>
#include <QLabel>

#include "service/TerminalStability.h"

namespace servicewin {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Row 0 and column 0 of the grid hold the headings, so figure (row, column) sits one further each
// way: the verdict's flow, figure (0, 1), is at grid row 1, column 2. The number of rows comes
// from StabilityCaptions, and figures_ keeps the labels in that order.
TStabilityGroup::TStabilityGroup(QWidget* parent) : QGroupBox("Стабилизация", parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const std::array<std::string, 2> columns = service::StabilityColumns();
    for (int col = 0; col < 2; ++col) grid->addWidget(new QLabel(Q(columns[col]), this), 0, col + 1, Qt::AlignRight);
    const std::vector<std::string> captions = service::StabilityCaptions();
    for (int row = 0; row < int(captions.size()); ++row) {
        grid->addWidget(new QLabel(Q(captions[row]), this), row + 1, 0);
        std::array<QLabel*, 2> pair{};
        for (int col = 0; col < 2; ++col) {
            pair[col] = new QLabel(this);
            // Joins row caption and column heading, since the label's own text is just the figure
            // and would not tell which one it is.
            pair[col]->setAccessibleName(Q(captions[row] + " " + columns[col]));
            pair[col]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(pair[col], row + 1, col + 1);
        }
        figures_.push_back(pair);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

// Uses at, so a row or column outside the table throws std::out_of_range.
QLabel* TStabilityGroup::Figure(int row, int column) const { return figures_.at(row).at(column); }

void TStabilityGroup::Show(const stand::TChannel* channel, int unit) {
    if (!channel) {
        for (const auto& pair : figures_)
            for (QLabel* label : pair) label->clear();
        return;
    }
    const std::vector<service::TStabilityRow> rows = service::StabilityRows(*channel, unit);
    // Bounded by both sizes, as the rows and the captions come from separate service calls; only
    // rows that have labels are written.
    for (size_t row = 0; row < rows.size() && row < figures_.size(); ++row) {
        // Elements 1 and 2 of a row go to columns 0 and 1; the captions were set once in the
        // constructor.
        figures_[row][0]->setText(Q(rows[row][1]));
        figures_[row][1]->setText(Q(rows[row][2]));
    }
}

}  // namespace servicewin

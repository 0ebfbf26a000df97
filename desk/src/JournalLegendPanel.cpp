/*
 * Builds the collapsible legend and fills it from two tables, one of colours and one of pictures.
 * The constructor creates all the widgets once and ends in SetState, which from then on just shows
 * or hides them. Both buttons ask the legend rules for the next state and pass it to SetState, so
 * visibility is decided in a single place.
 */
#include "JournalLegendPanel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "deskcore/JournalLegend.h"
#include "ui/ViewHelpers.h"

namespace desk {
namespace {

QLabel* Swatch(unsigned rgb, QWidget* parent) {
    auto* swatch = new QLabel(parent);
    swatch->setFixedSize(16, 12);
    // The number is padded to six hex digits, as the style sheet needs: 0x80FF becomes #0080ff.
    swatch->setStyleSheet(QString("background-color: #%1; border: 1px solid gray").arg(rgb, 6, 16, QChar('0')));
    return swatch;
}

// The mark as the chart draws it: transparent where it has its corner's colour.
QLabel* Picture(const char* file, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The fixed width keeps the texts in line even where a picture could not be loaded; such a row
    // has an empty label and still shows its text.
    label->setFixedWidth(20);
    QImage image;
    if (image.load(ui::ImagesFolder() + "/" + file) && !image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        // Every pixel of exactly the corner's colour turns transparent, also inside the mark, so a
        // picture must have plain background at its top left.
        pixmap.setMask(pixmap.createMaskFromColor(QColor(image.pixel(0, 0)), Qt::MaskInColor));
        label->setPixmap(pixmap);
    }
    return label;
}

QToolButton* Button(const char* name, const char* text, const char* hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    // The text is just an arrow, so the hint serves as the name for a screen reader.
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TLegendPanel::TLegendPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("sbUnderlegend");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    sbShowModesLegend = Button("sbShowModesLegend", "◀", "Показать легенду", this);
    row->addWidget(sbShowModesLegend, 0, Qt::AlignTop);

    auto* body = new QWidget(this);
    // Wide enough for the longest mark text on three lines.
    body->setFixedWidth(230);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(2, 2, 2, 2);
    // The close button is a child of the body; SetState reaches the body through it as
    // parentWidget().
    sbCloseModesLegend = Button("sbCloseModesLegend", "▶", "Скрыть легенду", body);
    column->addWidget(sbCloseModesLegend, 0, Qt::AlignRight);

    pUnderModes = new QWidget(body);
    pUnderModes->setObjectName("pUnderModes");
    auto* modes = new QGridLayout(pUnderModes);
    modes->setContentsMargins(0, 0, 0, 0);
    // Counts grid rows: the first cell uses the number, the second uses it and moves on, so both
    // land in one row. It starts again at 0 for the marks' own grid.
    int line = 0;
    for (const TLegendEntry& entry : ModeLegend) {
        modes->addWidget(Swatch(entry.Rgb, pUnderModes), line, 0);
        modes->addWidget(new QLabel(entry.Text, pUnderModes), line++, 1);
    }
    column->addWidget(pUnderModes);

    pUnderMarks = new QWidget(body);
    pUnderMarks->setObjectName("pUnderMarks");
    auto* marks = new QGridLayout(pUnderMarks);
    marks->setContentsMargins(0, 6, 0, 0);
    line = 0;
    for (const TMarkEntry& entry : MarkLegend) {
        marks->addWidget(Picture(entry.Picture, pUnderMarks), line, 0);
        auto* text = new QLabel(entry.Text, pUnderMarks);
        text->setWordWrap(true);
        marks->addWidget(text, line++, 1);
    }
    column->addWidget(pUnderMarks);
    column->addStretch(1);
    row->addWidget(body);

    connect(sbShowModesLegend, &QToolButton::clicked, this, [this] { SetState(LegendOpened(state_)); });
    connect(sbCloseModesLegend, &QToolButton::clicked, this, [this] { SetState(LegendClosed(state_)); });
    // Must come last, since SetState touches both grids and both buttons.
    SetState(0);
}

void TLegendPanel::SetState(int state) {
    // Out-of-range states are pulled to the nearest end, so SetState(5) stores 2.
    state_ = std::clamp(state, 0, 2);
    const TLegendView view = LegendView(state_);
    pUnderModes->setVisible(view.Modes);
    pUnderMarks->setVisible(view.Marks);
    sbShowModesLegend->setVisible(view.OpenButton);
    sbCloseModesLegend->setVisible(view.CloseButton);
    // Hides the whole body, not just the grid, so its fixed width is given back to the chart. With
    // the body hidden the marks cannot show either.
    sbCloseModesLegend->parentWidget()->setVisible(view.Modes);
}

}  // namespace desk

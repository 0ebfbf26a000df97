/*
 * Lets the operator pick a first and a last day within the limits handed in. Prepare or SetRange
 * sets the limits and the starting dates, Apply checks the choice and closes the dialog, and the
 * accepted days are kept in begin_ and end_. Dates are converted between the journal's type and
 * Qt's only at these borders.
 */
#include "ui/Diapazon.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "DialogParts.h"
#include "dialogcore/DateRange.h"

namespace ui {

namespace {

QDate ToQDate(const journal::TDate& d) { return QDate(d.Year, d.Month, d.Day); }

journal::TDate FromQDate(const QDate& d) { return {d.year(), d.month(), d.day()}; }

// Adds one row, caption in column 0 and edit in column 1, and ties the caption to the edit.
QDateEdit* AddDateEdit(QWidget* parent, QGridLayout* grid, int row, const char* name, const QString& caption)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat("dd.MM.yyyy");
    edit->setCalendarPopup(true);
    grid->addWidget(AddLabel(parent, caption, edit), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

}  // namespace

TfrmDiapazon::TfrmDiapazon(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmDiapazon");
    setWindowTitle("Перенос в архив");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    dtpBegin = AddDateEdit(this, grid, 0, "dtpBegin", "С какого числа:");
    dtpEnd = AddDateEdit(this, grid, 1, "dtpEnd", "По какое число:");
    layout->addLayout(grid);

    lblError = new QLabel(this);
    lblError->setObjectName("lblError");
    lblError->setStyleSheet("color: red;");
    // Hidden until Apply has something to report, so it takes no room in the layout.
    lblError->hide();
    layout->addWidget(lblError);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnApply = AddButton(this, "btnApply", "Применить");
    btnCancel = AddButton(this, "btnCancel", "Отмена");
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnApply, &QPushButton::clicked, this, &TfrmDiapazon::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(300);
}

// Takes the limits from the journal; SetRange does the rest and can also be called without a
// journal.
void TfrmDiapazon::Prepare(journal::TVoktDataBase& journal)
{
    SetRange(dialogcore::ReadDateRange(journal));
}

void TfrmDiapazon::SetRange(const journal::TDateRange& range)
{
    // Limits go in before the dates, because an edit holds its date within the current limits and
    // old ones could distort the new value. With 12.01.2026 to 16.12.2026 both edits accept only
    // days in that span, and they start at its two ends. Qt ignores a range in which either date
    // is invalid.
    for (QDateEdit* edit : {dtpBegin, dtpEnd})
        edit->setDateRange(ToQDate(range.First), ToQDate(range.Last));
    dtpBegin->setDate(ToQDate(range.First));
    dtpEnd->setDate(ToQDate(range.Last));
    // A message left from an earlier use must not greet the operator again.
    lblError->hide();
}

void TfrmDiapazon::Apply()
{
    const journal::TDate begin = FromQDate(dtpBegin->date());
    const journal::TDate end = FromQDate(dtpEnd->date());
    // An empty text means the pair is accepted. Otherwise the message appears in the dialog, which
    // stays open for a correction.
    const std::string error = dialogcore::RangeError(begin, end);
    if (!error.empty()) {
        lblError->setText(QString::fromStdString(error));
        lblError->show();
        return;
    }
    // Stored only after the check, so a refused or cancelled choice leaves the earlier values in
    // place.
    begin_ = begin;
    end_ = end;
    accept();
}

}  // namespace ui

#pragma once
// "Перенос в архив": the days whose certificates move to the archive.
#include <QDialog>

#include "journal/DateTexts.h"

class QDateEdit;
class QLabel;
class QPushButton;
namespace journal { class TVoktDataBase; }

namespace ui {

class TfrmDiapazon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDiapazon(QWidget* parent = nullptr);

    // Limits both dates to the journal's first and last day; raises
    // dialogcore::EDialogError "Ошибка чтения диапазона дат." when the
    // journal cannot tell them.
    void Prepare(journal::TVoktDataBase& journal);
    // The same for a range already known.
    void SetRange(const journal::TDateRange& range);

    // The accepted days (valid after OK).
    journal::TDate Begin() const { return begin_; }
    journal::TDate End() const { return end_; }

    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QLabel* lblError = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Apply();

    journal::TDate begin_;
    journal::TDate end_;
};

}  // namespace ui

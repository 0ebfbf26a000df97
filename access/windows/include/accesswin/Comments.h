#pragma once
// "Комментарии к ремонту": the numbered repair comments of one record. The
// journal page shows them read-only; the certificate form edits its own list.
// What the rows hold and what closing does to the list is decided by the
// access core (access/CommentRows.h).
#include <QDialog>

class QPushButton;
class QTableWidget;
namespace journal { class TCommentList; }

namespace accesswin {

class TfrmComments : public QDialog {
    Q_OBJECT
public:
    // `commentCount`: the setting CommentCount ([VU45], rows of the grid).
    explicit TfrmComments(int commentCount, QWidget* parent = nullptr);
    ~TfrmComments() override;

    // The list stays the caller's and must outlive the dialog.
    void LoadComments(journal::TCommentList& list);
    // Off also closes an open editor. Off at first.
    void SetEditable(bool editable);
    // How many comments the last close added, changed or removed.
    int Changes() const { return changes_; }

    QTableWidget* sgComments = nullptr;  // row number, text, hidden id
    QPushButton* btnClose = nullptr;

    void done(int result) override;

private:
    void FitRows();

    int commentCount_;
    journal::TCommentList* list_ = nullptr;
    bool editable_ = false;
    int changes_ = 0;
};

// Creates, loads and runs the dialog modally. True when the list changed
// (only possible when editable).
bool ShowComments(QWidget* parent, journal::TCommentList& list, int commentCount, bool editable);

}  // namespace accesswin

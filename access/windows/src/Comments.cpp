/*
 * Shows a list of comments in a numbered grid and, when editing is allowed, writes the changed
 * rows back into the caller's list on closing. LoadComments turns the list into rows, each keeping
 * its ID in a hidden column and its loaded text beside the visible one. SetEditable then decides
 * whether cells open for typing, and done gathers the rows for access_core::ApplyCommentRows and
 * keeps the number of changes. ShowComments runs these steps in order; the dialog holds a plain
 * pointer to the list, so the list must outlive it.
 */
#include "accesswin/Comments.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "access/CommentRows.h"
#include "journal/Comments.h"

namespace accesswin {

namespace {

enum { colNumber, colText, colId };
// Holds the text as it was loaded. Typing changes the cell's ordinary text but not this role, so
// done can pass both the old and the new text of a row.
constexpr int ShownRole = Qt::UserRole;

// The cell editor refuses typing past the limit and cuts a longer paste.
class TCommentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The view fills the editor after this returns, so the limit is already in force and a longer
    // stored comment appears cut in the editor. setModelData relies on that.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(access_core::CommentMaxLength);
        edit->setFrame(false);
        return edit;
    }
    // An editor still holding what the cell had (cut to the limit) writes
    // nothing back: it follows the current cell, and passing through an
    // older, longer comment must not cut it.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const auto* edit = qobject_cast<QLineEdit*>(editor);
        // With a limit of 10, a stored text of 14 characters opens as its first 10. left(10) of
        // the cell gives the same 10, so nothing is written and the cell keeps all 14. Once the
        // user changes the text, the shorter version replaces it.
        if (edit && edit->text() == index.data(Qt::EditRole).toString().left(edit->maxLength()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QTableWidgetItem* NumberItem(int row, const QPalette& palette) {
    auto* item = new QTableWidgetItem(QString::number(row + 1));
    // Without the selectable and editable flags the number cell cannot be selected or opened for
    // typing.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    item->setBackground(palette.button());
    return item;
}

}  // namespace

TfrmComments::TfrmComments(int commentCount, QWidget* parent) : QDialog(parent), commentCount_(commentCount) {
    setObjectName("frmComments");
    setWindowTitle("Комментарии к ремонту");

    sgComments = new QTableWidget(0, 3, this);
    sgComments->setObjectName("sgComments");
    sgComments->setAccessibleName("Комментарии к ремонту");
    sgComments->setHorizontalHeaderLabels({"№", "Комментарий", "ID"});
    sgComments->verticalHeader()->hide();
    sgComments->setColumnHidden(colId, true);
    sgComments->setWordWrap(true);
    // A view does not take ownership of its delegate; the table is made its parent so that it is
    // deleted with the table.
    sgComments->setItemDelegateForColumn(colText, new TCommentDelegate(sgComments));
    sgComments->setSelectionMode(QAbstractItemView::SingleSelection);
    sgComments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgComments->setStyleSheet("QTableWidget { background: white; }");
    QHeaderView* header = sgComments->horizontalHeader();
    header->setSectionResizeMode(colNumber, QHeaderView::Fixed);
    header->setSectionResizeMode(colText, QHeaderView::Stretch);
    sgComments->setColumnWidth(colNumber, 40);
    // A row grows to the height its text needs.
    sgComments->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    sgComments->verticalHeader()->setMinimumSectionSize(24);

    btnClose = new QPushButton("Закрыть", this);
    btnClose->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgComments);
    layout->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    journal::TCommentList none;
    // An empty list gives the row count for commentCount_ alone, so the grid already has its blank
    // rows before LoadComments is called.
    const int rows = access_core::CommentRowCount(commentCount_, none);
    sgComments->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        sgComments->setItem(r, colNumber, NumberItem(r, palette()));
        sgComments->setItem(r, colText, new QTableWidgetItem);
        sgComments->setItem(r, colId, new QTableWidgetItem);
    }
    FitRows();
}

TfrmComments::~TfrmComments() = default;

void TfrmComments::FitRows() {
    // Every row in sight when the screen allows it.
    const int rowHeight = sgComments->verticalHeader()->defaultSectionSize();
    // One extra row height leaves room for the header. With a default height of 30 and 9 rows this
    // gives 30 * 10 + 10 = 310; on a screen with 1040 usable pixels the limit is 960, so 310 is
    // used.
    const int wanted = rowHeight * (sgComments->rowCount() + 1) + 10;
    const QScreen* screen = QApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().height() - 80 : 600;
    resize(640, std::min(wanted, limit) + btnClose->sizeHint().height() + 24);
}

void TfrmComments::LoadComments(journal::TCommentList& list) {
    list_ = &list;
    const auto rows = access_core::CommentRows(list, commentCount_);
    const int old = sgComments->rowCount();
    sgComments->setRowCount(int(rows.size()));
    // Rows that were there before keep their number cells; only added rows need new ones. The text
    // and ID cells are replaced in every row, and setItem deletes the item it replaces.
    for (int r = old; r < int(rows.size()); ++r)
        sgComments->setItem(r, colNumber, NumberItem(r, palette()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QString text = QString::fromStdString(rows[size_t(r)].Text);
        auto* item = new QTableWidgetItem(text);
        item->setData(ShownRole, text);
        sgComments->setItem(r, colText, item);
        const int64_t id = rows[size_t(r)].ID;
        // ID 0 is shown as an empty cell, and done reads an empty cell back as 0, so the value
        // survives the round trip.
        sgComments->setItem(r, colId, new QTableWidgetItem(id == 0 ? QString() : QString::number(id)));
    }
    FitRows();
}

void TfrmComments::SetEditable(bool editable) {
    editable_ = editable;
    if (!editable) {
        sgComments->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Moving off the cell ends an open editor.
        sgComments->setCurrentIndex(QModelIndex());
        return;
    }
    // The editor follows the current cell, always shown.
    sgComments->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // This needs a first row with its items in place, which is why ShowComments loads the list
    // before it calls SetEditable.
    sgComments->setCurrentCell(0, colText);
    sgComments->editItem(sgComments->item(0, colText));
}

// accept() and reject() both end here, so edits are applied whether the dialog is closed by its
// button or by Escape.
void TfrmComments::done(int result) {
    // Leaving the cell hands an open editor's text to the grid first.
    sgComments->setCurrentIndex(QModelIndex());
    changes_ = 0;
    if (editable_ && list_) {
        std::vector<access_core::TCommentRow> rows;
        for (int r = 0; r < sgComments->rowCount(); ++r) {
            const QTableWidgetItem* text = sgComments->item(r, colText);
            const QTableWidgetItem* id = sgComments->item(r, colId);
            rows.push_back({text ? text->text().toStdString() : std::string(),
                            id ? id->text().toLongLong() : 0,
                            text ? text->data(ShownRole).toString().toStdString() : std::string()});
        }
        // Each row carries the current text, the ID and the text as loaded, in that order. The
        // list is changed in place.
        changes_ = access_core::ApplyCommentRows(*list_, rows);
        // The rows now show the list as it is, so a second close adds nothing twice.
        LoadComments(*list_);
    }
    QDialog::done(result);
}

bool ShowComments(QWidget* parent, journal::TCommentList& list, int commentCount, bool editable) {
    TfrmComments dialog(commentCount, parent);
    dialog.LoadComments(list);
    dialog.SetEditable(editable);
    dialog.exec();
    // True means that at least one change was applied to the list, so the caller can tell whether
    // it has anything to act on.
    return dialog.Changes() > 0;
}

}  // namespace accesswin

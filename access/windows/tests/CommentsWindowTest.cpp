// The comments editor offscreen, as an inspector uses it: typing into the
// always-open cell editor, pasting, clearing, closing.
#include "DialogTesting.h"

#include "accesswin/Comments.h"
#include "journal/Comments.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using journal::TComment;
using journal::TCommentList;

// Builds a comment with a positive id, standing for one already in the journal; comments made in
// the window get a negative id until they are stored. The list takes over ownership.
void AddStored(TCommentList& list, int64_t id, const char* text) {
    auto c = std::make_unique<TComment>(id);
    c->Text = text;
    list.Add(std::move(c));
}

// The editor open on the current cell.
QLineEdit* OpenEditor(accesswin::TfrmComments& dialog, int row) {
    // Making a cell current is what opens its editor when editing is on, and it closes the editor
    // of the cell left behind. Column 1 holds the text. The result is null when the window is
    // read-only.
    dialog.sgComments->setCurrentCell(row, 1);
    return qobject_cast<QLineEdit*>(dialog.sgComments->indexWidget(dialog.sgComments->currentIndex()));
}

// A cell without an item reads as empty text, so a test need not tell the two apart.
QString Cell(const accesswin::TfrmComments& dialog, int row, int col) {
    const QTableWidgetItem* item = dialog.sgComments->item(row, col);
    return item ? item->text() : QString();
}

TEST(CommentsWindow, ShowsTheCurrentCommentsNumberedWithTheIdHidden) {
    TCommentList list;
    AddStored(list, 11, "Утечка в ТМ");
    // A deleted comment stays in the list but must take no row: id 13 is therefore expected in row
    // 1, directly below id 11.
    auto deleted = std::make_unique<TComment>(int64_t(12));
    deleted->Deleted = true;
    list.Add(std::move(deleted));
    AddStored(list, 13, "Заменён кран машиниста, давление в ТМ восстановлено после замены; у вагона 12 "
                        "подтянуто соединение рукавов, утечка по манометру в норме, повторная проверка "
                        "плотности ТМ через 30 минут без замечаний");

    // The argument is the number of rows. Two comments are shown, and the remaining three rows are
    // numbered but blank, ready for new text.
    accesswin::TfrmComments dialog(5);
    dialog.LoadComments(list);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Комментарии к ремонту");
    ASSERT_EQ(dialog.sgComments->rowCount(), 5);
    EXPECT_TRUE(dialog.sgComments->isColumnHidden(2));
    EXPECT_EQ(Cell(dialog, 0, 0), "1");
    EXPECT_EQ(Cell(dialog, 4, 0), "5");
    EXPECT_EQ(Cell(dialog, 0, 1), "Утечка в ТМ");
    EXPECT_EQ(Cell(dialog, 0, 2), "11");
    EXPECT_EQ(Cell(dialog, 1, 2), "13");
    EXPECT_GT(dialog.sgComments->rowHeight(1), dialog.sgComments->rowHeight(0)) << "a long text wraps";
    EXPECT_EQ(Cell(dialog, 2, 1), "");
    ui::test::SavePicture(dialog, "comments.png");
}

TEST(CommentsWindow, EditingAddsChangesClearsAndCutsAPasteAtTheLimit) {
    // The dialog writes into this very list, as the checks after closing show, so the list is
    // declared first and outlives the dialog.
    TCommentList list;
    AddStored(list, 11, "Утечка в ТМ");
    AddStored(list, 12, "Заменён кран");
    auto unsaved = std::make_unique<TComment>();
    // The id is noted now because the pointer is empty once the comment has moved into the list.
    const int64_t unsavedId = unsaved->ID;
    unsaved->Text = "Ещё не сохранён";
    list.Add(std::move(unsaved));

    accesswin::TfrmComments dialog(20);
    dialog.LoadComments(list);
    dialog.SetEditable(true);
    dialog.show();
    EXPECT_NE(dialog.sgComments->indexWidget(dialog.sgComments->currentIndex()), nullptr)
        << "the editor is open at once";

    QLineEdit* edit = OpenEditor(dialog, 0);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Clearing a stored comment marks it as deleted and keeps it in the list, while clearing the
    // unsaved one below removes it altogether.
    QTest::keyClick(edit, Qt::Key_Delete);  // the stored comment cleared

    edit = OpenEditor(dialog, 2);
    ASSERT_NE(edit, nullptr);
    edit->clear();  // the unsaved one cleared

    edit = OpenEditor(dialog, 3);
    ASSERT_NE(edit, nullptr);
    // 300 characters against a limit of 254: the paste is cut, not refused, and 46 characters are
    // lost.
    QApplication::clipboard()->setText(QString(300, QChar(u'ж')));
    edit->paste();
    EXPECT_EQ(edit->text().size(), 254);
    ui::test::TypeText(edit, "ы");
    EXPECT_EQ(edit->text().size(), 254) << "typing past the limit is refused";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().size(), 253) << "backspace still works";

    edit = OpenEditor(dialog, 4);
    ASSERT_NE(edit, nullptr);
    edit->setText("Проверить ВР");  // as a screen reader sets it; left open when the dialog closes
    // Closing has to take over the text of the editor that is still open; no other cell was chosen
    // after typing.
    QTest::mouseClick(dialog.btnClose, Qt::LeftButton);

    // The four changes are the stored comment cleared, the unsaved one removed, the pasted text
    // and the typed one. Comment 12 was not touched and does not count.
    EXPECT_EQ(dialog.Changes(), 4);
    EXPECT_TRUE(list.Find(11)->Deleted);
    EXPECT_EQ(list.Find(12)->Text, "Заменён кран");
    EXPECT_EQ(list.Find(unsavedId), nullptr);
    // Three comments at the start, less the unsaved one, plus two new ones. The cleared comment 11
    // still counts, which puts the new ones at positions 2 and 3.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(QString::fromStdString(list.Item(2)->Text), QString(253, QChar(u'ж')));
    EXPECT_EQ(list.Item(3)->Text, "Проверить ВР");
    EXPECT_LT(list.Item(3)->ID, 0);
}

TEST(CommentsWindow, ReadOnlyChangesNothingWhateverIsDone) {
    TCommentList list;
    // The trailing blank must survive as well: if the window trimmed the text and compared it,
    // this comment would wrongly count as changed.
    AddStored(list, 11, "Утечка в ТМ ");
    accesswin::TfrmComments dialog(3);
    dialog.LoadComments(list);
    dialog.show();
    dialog.sgComments->setCurrentCell(0, 1);
    EXPECT_EQ(dialog.sgComments->indexWidget(dialog.sgComments->currentIndex()), nullptr);
    QTest::keyClick(dialog.sgComments, Qt::Key_A);
    // Writes to the table item directly, past the editor, to show that closing a read-only window
    // takes nothing from the table.
    dialog.sgComments->item(1, 1)->setText("не должно попасть");
    dialog.close();
    EXPECT_EQ(dialog.Changes(), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.Find(11)->Changed);

    // Switching editing off closes the open editor.
    accesswin::TfrmComments editable(3);
    editable.LoadComments(list);
    editable.SetEditable(true);
    editable.show();
    // Kept so that the same cell can be asked again after editing is switched off, wherever the
    // current cell is by then.
    const QModelIndex open = editable.sgComments->currentIndex();
    ASSERT_NE(editable.sgComments->indexWidget(open), nullptr);
    editable.SetEditable(false);
    EXPECT_EQ(editable.sgComments->indexWidget(open), nullptr);
}

TEST(CommentsWindow, PassingThroughALongerOlderTextLeavesItWhole) {
    TCommentList list;
    // Longer than the 254 characters the editor accepts, as an older stored text may be.
    const std::string longer(300, 'x');
    AddStored(list, 11, longer.c_str());
    accesswin::TfrmComments dialog(3);
    dialog.LoadComments(list);
    dialog.SetEditable(true);
    dialog.show();
    ASSERT_NE(OpenEditor(dialog, 0), nullptr);
    // Moving on to row 1 closes the editor of row 0, the moment at which the long text could be
    // cut to the limit and written back.
    ASSERT_NE(OpenEditor(dialog, 1), nullptr);
    dialog.accept();
    EXPECT_EQ(dialog.Changes(), 0);
    EXPECT_EQ(list.Find(11)->Text, longer);
    EXPECT_FALSE(list.Find(11)->Changed);
}

TEST(CommentsWindow, ClosingTwiceAddsANewCommentOnce) {
    TCommentList list;
    accesswin::TfrmComments dialog(3);
    dialog.LoadComments(list);
    dialog.SetEditable(true);
    dialog.show();
    // Set on the item, not typed, in a row that has no comment behind it yet.
    dialog.sgComments->item(1, 1)->setText("Один раз");
    dialog.accept();
    dialog.show();
    // The dialog is closed once by accept and once by reject. The second close finds the same text
    // in the same row and must recognise it as already added.
    dialog.reject();
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace

// The record editor opened from the journal page on a real journal file: what
// is locked, filling the empty values, the closing question, and a journal
// that refuses the update.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "../src/EditVU45.h"
#include "accesswin/Comments.h"
#include "BoxAnswer.h"
#include "JournalFixture.h"
#include "journal/SQLiteDatabase.h"
#include "journal/VU45Proxy.h"

namespace {

using desk::test::JournalPageTest;
using desk::test::TBoxAnswer;

// Drives the record editor against a real journal file and then reads the journal back, so a test
// checks what was stored and not just what was on screen. Each test seeds a record lacking some
// values, shows the page, and acts on the modal editor through WithEditor. The seed has to come
// before Show, and the action has to end by closing the editor, because the page's call does not
// return until then. Results are checked in the journal through Stored and on the page through its
// selected record and labels.
class JournalEditTest : public JournalPageTest {
protected:
    // Runs `act` on the editor once the page has opened it modally.
    void WithEditor(std::function<void(desk::TfrmEditor&)> act) {
        // Reset on every call, because one test opens the editor twice and the second opening has
        // to prove itself.
        acted_ = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* editor = qobject_cast<desk::TfrmEditor*>(QApplication::activeModalWidget());
            if (!editor || !editor->isVisible())
                return;
            // Stopped before act runs: act may open a question or the comments window, whose own
            // event loop would otherwise fire this timer again and start act a second time.
            timer.stop();
            acted_ = true;
            act(*editor);
        });
        // Started before the editor opens, since EditSelectedRecord blocks in the modal loop and
        // only a timer running inside that loop can reach the window.
        timer.start();
        page_.EditSelectedRecord();
        EXPECT_TRUE(acted_) << "the editor never opened";
    }

    // Sends real key presses, so the field's input checks and change handling run as they do for
    // an operator; setText would bypass the validator. A failed assertion here leaves only this
    // helper, not the calling test.
    static void Type(desk::TfrmEditor& editor, const char* name, const QString& text) {
        auto* edit = editor.findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_FALSE(edit->isReadOnly()) << name;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // A record with its train data partly typed: no weight, no slope, no
    // locomotive, no table.
    int64_t SeedPartial() {
        // Multip is stored as 0,33 because the first test works out a product from it. Bulk,
        // KPress, TimeLeft and LocoSeries are absent so that the editor leaves them open for
        // filling.
        journal::TVU45Proxy r;
        for (auto [field, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DatePresentTrain", "03.03.2025"}, {"DateBeginWork", "03.03.2025"}, {"DateEndWork", "03.03.2025"},
                 {"TimePresentTrain", "08:00"}, {"TimeBeginWork", "08:10"}, {"TimeEndWork", "09:40"},
                 {"TrainNumber", "3001"}, {"AllOs", "24"}, {"Way", "4"}, {"PressureGo", "5,2"},
                 {"PressureEnd", "4,8"}, {"DensityGo", "60"}, {"DensityBrake", "58"}, {"MiddleVagon6", "66666666"},
                 {"Multip", "0,33"}, {"EndVagon", "12345678"}})
            r.SetFieldText(field, text);
        EXPECT_TRUE(db_->SaveRecord(r, false));
        return r.ID;
    }

    // Reads the record afresh from the journal, and returns null when the list is missing or has
    // no such ID. The date is the one SeedPartial writes, so a record of another day is not found.
    std::unique_ptr<journal::TVU45Proxy> Stored(int64_t id) {
        auto records = db_->ListRecords("03.03.2025");
        for (int i = 0; records && i < records->Count(); ++i)
            if (records->Item(i)->ID == id) {
                // A copy is returned because the record found belongs to the list, which is gone
                // when this function ends. Only fields and table rows are carried over; comments
                // are not.
                auto copy = std::make_unique<journal::TVU45Proxy>(id);
                journal::TVU45Proxy& r = *records->Item(i);
                // Has to precede the copying, or the table rows would not be there to copy.
                db_->LoadDetails(r);
                for (int f = 0; f < r.FieldCount(); ++f)
                    copy->SetStoredValue(f, r.GetField(f).Value);
                for (const journal::TVU45TableRow& row : r.TableRows())
                    copy->LoadTableRow(row);
                return copy;
            }
        return nullptr;
    }

    bool acted_ = false;
};

TEST_F(JournalEditTest, StoredValuesAreLockedAndFilledOnesReachTheJournal) {
    const int64_t id = SeedPartial();
    Show();
    WithEditor([](desk::TfrmEditor& editor) {
        EXPECT_FALSE(editor.findChild<QPushButton*>("btnSave")->isEnabled());
        EXPECT_TRUE(editor.findChild<QLineEdit*>("cAllOs")->isReadOnly());
        EXPECT_TRUE(editor.findChild<QLineEdit*>("cEndVagon")->isReadOnly());
        EXPECT_FALSE(editor.findChild<QComboBox*>("cMultip")->isEnabled());
        EXPECT_TRUE(editor.findChild<QComboBox*>("cKPress")->isEnabled());
        EXPECT_EQ(editor.findChild<QLabel*>("cWay")->text(), "4");
        EXPECT_TRUE(editor.findChild<QComboBox*>("cLocoSeries")->isVisibleTo(&editor));

        auto* kpress = editor.findChild<QComboBox*>("cKPress");
        kpress->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which Qt reserves for a choice made by
        // the user, so the test emits it to stand for the operator's pick.
        emit kpress->activated(0);  // "0,010 / 0,8"
        Type(editor, "cBulk", "3600");
        // The weight completes both results: 3600 × 0,8 / 100 = 28,8 agrees with the 28 shown once
        // the fraction is dropped, and 3600 × 0,33 = 1188.
        EXPECT_EQ(editor.findChild<QLabel*>("cWantManualOs")->text(), "28");
        EXPECT_EQ(editor.findChild<QLabel*>("cForMultip")->text(), "1188");
        Type(editor, "cTimeLeft", "4x2");  // a letter is refused
        QLineEdit* loco = editor.findChild<QComboBox*>("cLocoSeries")->lineEdit();
        loco->setFocus();
        // Typed in small letters on purpose: the journal is later expected to hold VL80S.
        QTest::keyClicks(loco, "vl80s");

        // The table was empty: an axle count typed in the 5,5 row.
        auto* table = editor.findChild<QTableWidget*>("sgTable");
        table->setCurrentCell(0, 1);
        // Changing the item's text is enough to recalculate the row and the total: 12 axles × 5,5
        // = 66 in the next column, and 12 as the sum, as no other row has a count.
        table->item(0, 1)->setText("12");
        EXPECT_EQ(table->item(0, 2)->text(), "66");
        EXPECT_EQ(editor.findChild<QLabel*>("cAllEnterOs")->text(), "12");
        auto* save = editor.findChild<QPushButton*>("btnSave");
        ASSERT_TRUE(save->isEnabled());
        save->click();
    });
    const auto stored = Stored(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FieldText("Bulk"), "3600");
    EXPECT_EQ(stored->FieldText("KPress"), "0,010 / 0,8");
    EXPECT_EQ(stored->FieldText("WantManualOs"), "28");
    EXPECT_EQ(stored->FieldText("ForMultip"), "1188");
    EXPECT_EQ(stored->FieldText("TimeLeft"), "42");
    EXPECT_EQ(stored->FieldText("LocoSeries"), "VL80S");
    // What was stored before stays exactly as it was.
    EXPECT_EQ(stored->FieldText("AllOs"), "24");
    EXPECT_EQ(stored->FieldText("MiddleVagon6"), "66666666");
    EXPECT_EQ(stored->FieldText("TimeBeginWork"), "08:10");
    EXPECT_EQ(stored->FieldText("PressureGo"), "5,2");
    // The settings list three axle loads, yet one row is expected: loads left without a count are
    // not stored.
    ASSERT_EQ(stored->TableRowCount(), 1);
    EXPECT_EQ(stored->TableRow(0)->PressOs, "5,5");
    EXPECT_EQ(stored->TableRow(0)->EnterOs, "12");
    EXPECT_EQ(stored->TableRow(0)->PressBlock, "66");
    // The page shows the completed record.
    EXPECT_EQ(Info("BulkJ")->text(), " 3600");
    EXPECT_EQ(Info("LocoSeriesJ")->text(), " VL80S");

    // Opened again, everything filled is locked and the table read-only.
    WithEditor([](desk::TfrmEditor& editor) {
        EXPECT_TRUE(editor.findChild<QLineEdit*>("cBulk")->isReadOnly());
        EXPECT_FALSE(editor.findChild<QComboBox*>("cKPress")->isEnabled());
        EXPECT_FALSE(editor.findChild<QComboBox*>("cLocoSeries")->isVisibleTo(&editor));
        EXPECT_EQ(editor.findChild<QLabel*>("stLoco")->text(), "VL80S");
        EXPECT_EQ(editor.findChild<QTableWidget*>("sgTable")->editTriggers(), QAbstractItemView::NoEditTriggers);
        editor.findChild<QPushButton*>("btnCancel")->click();
    });
    // Cancelling must neither lose the table row nor store it a second time.
    ASSERT_TRUE(Stored(id));
    EXPECT_EQ(Stored(id)->TableRowCount(), 1);
}

TEST_F(JournalEditTest, CancelAsksOnlyAfterTypingAndNoLeavesTheRecord) {
    const int64_t id = SeedPartial();
    Show();
    // Nothing was typed, so no answer is prepared: the editor has to close without a question.
    WithEditor([](desk::TfrmEditor& editor) { editor.findChild<QPushButton*>("btnCancel")->click(); });
    EXPECT_FALSE(QApplication::activeModalWidget());

    {
        // Created before the editor opens, because the question blocks the click that raises it
        // and something must already be waiting to answer. The braces end it before the next case
        // prepares its own answer.
        TBoxAnswer no("Нет");
        WithEditor([](desk::TfrmEditor& editor) {
            Type(editor, "cBulk", "3600");
            editor.findChild<QPushButton*>("btnCancel")->click();
        });
        ASSERT_TRUE(no.Answered());
        EXPECT_EQ(no.Text(), "Данные Справки о тормозах изменены. Сохранить изменения?");
    }
    EXPECT_EQ(Stored(id)->FieldText("Bulk"), "");
    // The page's record in memory is checked as well as the file, since an edit could leak into it
    // without being saved.
    EXPECT_EQ(page_.SelectedRecord()->FieldText("Bulk"), "");

    {
        // Closing the window any other way asks the same; Yes stores.
        TBoxAnswer yes("Да");
        WithEditor([](desk::TfrmEditor& editor) {
            Type(editor, "cBulk", "2000");
            editor.close();
        });
        ASSERT_TRUE(yes.Answered());
    }
    EXPECT_EQ(Stored(id)->FieldText("Bulk"), "2000");
}

TEST_F(JournalEditTest, ARefusedUpdateIsToldAndTheListShowsTheStoredRecord) {
    const int64_t id = SeedPartial();
    Show();
    // The trigger makes SQLite abort any UPDATE of the record table while reading still works. It
    // is added after the seed is saved, so the refusal meets the editor's save.
    db_->Main()->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON [VU45] BEGIN SELECT RAISE(ABORT, 'refused'); END");
    TBoxAnswer ok("OK");
    WithEditor([](desk::TfrmEditor& editor) {
        Type(editor, "cBulk", "3600");
        editor.findChild<QPushButton*>("btnSave")->click();
    });
    ASSERT_TRUE(ok.Answered());
    EXPECT_TRUE(ok.Text().startsWith("Не удалось сохранить изменения в журнале"));
    ASSERT_NE(page_.SelectedRecord(), nullptr);
    EXPECT_EQ(page_.SelectedRecord()->ID, id);
    // The typed 3600 must not linger in the list after the refusal, or the page would show a value
    // the journal does not hold.
    EXPECT_EQ(page_.SelectedRecord()->FieldText("Bulk"), "");
    EXPECT_EQ(Info("BulkJ")->text(), " ");
}

}  // namespace

namespace {

// The comments window on top of whatever is modal now.
accesswin::TfrmComments* CommentsWindow() {
    // Gives null while the editor or nothing is the modal window, which lets callers poll it until
    // the comments window is up.
    return qobject_cast<accesswin::TfrmComments*>(QApplication::activeModalWidget());
}

TEST_F(JournalEditTest, ACommentWrittenInTheEditorIsSavedAndThePageShowsItReadOnly) {
    const int64_t id = SeedPartial();
    Show();
    WithEditor([](desk::TfrmEditor& editor) {
        // Queued before the button is clicked, because that click blocks until the comments window
        // closes; the queued code runs inside that window's event loop.
        QTimer::singleShot(0, [] {
            ASSERT_TRUE(QTest::qWaitFor([] { return CommentsWindow() != nullptr; }, 5000));
            accesswin::TfrmComments* comments = CommentsWindow();
            comments->sgComments->setCurrentCell(0, 1);
            // Making the cell current opens a line edit in it, and the text goes into that widget
            // as an operator's would.
            auto* edit = qobject_cast<QLineEdit*>(comments->sgComments->indexWidget(comments->sgComments->currentIndex()));
            ASSERT_NE(edit, nullptr);
            edit->insert("Заменён кран");  // as typed: QTest knows only Latin keys
            comments->btnClose->click();
        });
        editor.findChild<QPushButton*>("btnComments")->click();
        auto* save = editor.findChild<QPushButton*>("btnSave");
        // A comment alone counts as a change, with no field touched.
        EXPECT_TRUE(save->isEnabled());
        save->click();
    });
    // Read from the list directly, because the copy made by Stored carries no comments.
    auto stored = db_->ListRecords("03.03.2025");
    ASSERT_TRUE(stored && stored->Count() == 1);
    db_->LoadDetails(*stored->Item(0));
    ASSERT_EQ(stored->Item(0)->Comments.Count(), 1);
    EXPECT_EQ(stored->Item(0)->Comments.Item(0)->Text, "Заменён кран");
    EXPECT_EQ(stored->Item(0)->ID, id);

    // The page's button shows them and changes nothing.
    auto* button = page_.findChild<QPushButton*>("btnComments");
    ASSERT_TRUE(button->isEnabled());
    QString shown;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return CommentsWindow() != nullptr; }, 5000));
        accesswin::TfrmComments* comments = CommentsWindow();
        shown = comments->sgComments->item(0, 1)->text();
        // Setting the item's text from code gets past a read-only table, so this tests that
        // closing the window does not write the text back to the record.
        comments->sgComments->item(0, 1)->setText("не должно попасть");
        comments->close();
    });
    button->click();
    EXPECT_EQ(shown, "Заменён кран");
    EXPECT_EQ(page_.SelectedRecord()->Comments.Item(0)->Text, "Заменён кран");
}

}  // namespace

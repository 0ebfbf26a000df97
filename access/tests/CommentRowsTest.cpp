// The comments editor's rows: what they show and what they do to the list.
#include "access/CommentRows.h"
#include "journal/Comments.h"

#include <gtest/gtest.h>

namespace {

using access_core::ApplyCommentRows;
using access_core::CommentRows;
using access_core::TCommentRow;
using journal::TComment;
using journal::TCommentList;

// A list as a record loaded from the journal holds it: stored comments 11
// and 12, and a deleted one in between that is no longer shown.
void FillStored(TCommentList& list) {
    for (auto [id, text, deleted] : {std::tuple{11, "Утечка в ТМ", false}, std::tuple{15, "", true},
                                     std::tuple{12, "Заменён кран", false}}) {
        // Giving an ID makes this a stored comment. The tests below leave it out for comments that
        // were never saved.
        auto c = std::make_unique<TComment>(int64_t(id));
        c->Text = text;
        c->Deleted = deleted;
        list.Add(std::move(c));
    }
}

// The deleted comment 15 takes no row, so 11 and 12 fill the first two of the four. ID 0 marks a
// row with no comment behind it.
TEST(CommentRows, CurrentCommentsFirstThenEmptyRowsUpToTheCount) {
    TCommentList list;
    FillStored(list);
    const auto rows = CommentRows(list, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Text, "Утечка в ТМ");
    EXPECT_EQ(rows[0].ID, 11);
    EXPECT_EQ(rows[1].ID, 12);
    EXPECT_EQ(rows[2].ID, 0);
    EXPECT_EQ(rows[3].Text, "");
}

// Settings of 0, -3 and 201 fall back to 20 rows. A setting of 1 with two current comments gives 2
// rows, since each of them must stay visible.
TEST(CommentRows, RowCountFollowsTheSettingWithinSaneBoundsAndNeverHidesAComment) {
    TCommentList empty;
    TCommentList three;
    FillStored(three);  // two current
    struct Case {
        int setting;
        const TCommentList* list;
        int rows;
    } const cases[] = {
        {20, &empty, 20}, {5, &empty, 5}, {1, &empty, 1},       {0, &empty, 20},
        {-3, &empty, 20}, {201, &empty, 20}, {2000000000, &empty, 20}, {1, &three, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(access_core::CommentRowCount(c.setting, *c.list), c.rows);
        // CommentRows gets the raw setting, so it has to apply the same bounds as CommentRowCount.
        EXPECT_EQ(CommentRows(*c.list, c.setting).size(), size_t(c.rows));
    }
}

// A Cyrillic letter takes two bytes in UTF-8, so the 254 letters of `ru254` are 508 bytes and must
// pass uncut. In the last case a cut at 254 bytes would split the first "ж" in half.
TEST(CommentRows, CutAtTheLimitInCharactersNotBytes) {
    const std::string ru254 = [] {
        std::string s;
        for (int i = 0; i < 254; ++i)
            s += "ж";
        return s;
    }();
    struct Case {
        std::string in, out;
    } const cases[] = {
        {"", ""},
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(300, 'a'), std::string(254, 'a')},
        {ru254, ru254},
        {ru254 + "жжж", ru254},
        {std::string(253, 'a') + "жж", std::string(253, 'a') + "ж"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(access_core::CutComment(c.in), c.out) << c.in.size();
}

TEST(CommentRows, ClosingAppliesEveryKindOfRow) {
    TCommentList list;
    FillStored(list);
    auto unsaved = std::make_unique<TComment>();  // added since the last save
    // The ID is noted before the move, because the pointer is empty once the list owns the
    // comment.
    const int64_t unsavedId = unsaved->ID;
    unsaved->Text = "Новый";
    list.Add(std::move(unsaved));
    auto unsaved2 = std::make_unique<TComment>();
    const int64_t unsaved2Id = unsaved2->ID;
    unsaved2->Text = "Второй";
    list.Add(std::move(unsaved2));
    int told = 0;
    // The handler is set after the comments are added, so `told` counts only what ApplyCommentRows
    // reports.
    list.SetHandler([&](TComment&, int what) { told += what == 1; });

    // Two stored comments, two unsaved ones and two empty rows make six.
    auto rows = CommentRows(list, 6);
    // The edits below go by row index, so the test stops here if the order is not the expected
    // one.
    ASSERT_EQ(rows[2].ID, unsavedId);
    rows[0].Text = "  ";                          // stored, cleared: marked deleted
    rows[1].Text = "ЗАМЕНЁН КРАН ";               // stored, only case and a blank: no change
    rows[2].Text = "";                            // unsaved, cleared: removed
    rows[3].Text = "Второй, исправлен";           // unsaved, changed
    rows[4].Text = " Проверить ВР " + std::string(300, 'x');  // new: trimmed, cut
    // Rows 0, 2, 3 and 4 count as changes; row 1 differs only in case and a blank, and row 5 stays
    // empty.
    EXPECT_EQ(ApplyCommentRows(list, rows), 4);

    // A cleared stored comment stays in the list with its marks set, while a cleared unsaved one
    // is gone altogether.
    const TComment* first = list.Find(11);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Deleted);
    EXPECT_TRUE(first->Changed);
    EXPECT_EQ(list.Find(12)->Text, "Заменён кран");
    EXPECT_FALSE(list.Find(12)->Changed);
    EXPECT_EQ(list.Find(unsavedId), nullptr);
    EXPECT_EQ(list.Find(unsaved2Id)->Text, "Второй, исправлен");
    const TComment* added = list.Item(list.Count() - 1);
    EXPECT_LT(added->ID, 0);
    // "Проверить ВР " is 13 characters long, which leaves room for 241 of the 300 letters. The
    // leading blank is trimmed before the cut and does not use up the limit.
    EXPECT_EQ(added->Text, "Проверить ВР " + std::string(254 - 13, 'x'));
    EXPECT_EQ(told, 1) << "the list hears of the stored comment that changed";
}

// Rows handed back as they were shown must not count as edits, even where the stored text ends in
// a blank that trimming would remove.
TEST(CommentRows, UntouchedRowsAndVanishedCommentsChangeNothing) {
    TCommentList list;
    auto padded = std::make_unique<TComment>(int64_t(7));
    padded->Text = "с пробелом ";  // stored so by an older program
    list.Add(std::move(padded));
    auto rows = CommentRows(list, 3);
    rows.push_back({"текст", 99, ""});  // its comment left the list meanwhile
    EXPECT_EQ(ApplyCommentRows(list, rows), 0);
    // The row with the unknown ID 99 is dropped; its text is not added as a new comment.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.Find(7)->Changed);
}

}  // namespace

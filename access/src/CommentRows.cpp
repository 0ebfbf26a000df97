/*
 * Converts a comment list into editor rows and writes the edited rows back. Each row carries its
 * comment's ID and the text first shown, which lets ApplyCommentRows find the comment again and
 * tell edited rows from untouched ones.
 */
#include "access/CommentRows.h"

#include "access/Authorization.h"
#include "journal/Comments.h"

#include <algorithm>
#include <memory>

namespace access_core {

namespace {

constexpr int DefaultCommentCount = 20;
constexpr int MostCommentRows = 200;

int CurrentComments(const journal::TCommentList& list) {
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (!list.Item(i)->Deleted)
            ++n;
    return n;
}

}  // namespace

int CommentRowCount(int commentCount, const journal::TCommentList& list) {
    if (commentCount < 1 || commentCount > MostCommentRows)
        commentCount = DefaultCommentCount;
    // With a setting of 0 and 25 current comments, the setting becomes 20 and the result is 25.
    return std::max(commentCount, CurrentComments(list));
}

std::vector<TCommentRow> CommentRows(const journal::TCommentList& list, int commentCount) {
    std::vector<TCommentRow> rows;
    rows.reserve(size_t(CommentRowCount(commentCount, list)));
    for (int i = 0; i < list.Count(); ++i) {
        const journal::TComment& c = *list.Item(i);
        if (!c.Deleted)
            rows.push_back({c.Text, c.ID, c.Text});
    }
    // Only ever pads, since the count is never below the current comments; the added rows have ID
    // 0.
    rows.resize(size_t(CommentRowCount(commentCount, list)));
    return rows;
}

std::string CutComment(const std::string& text) {
    size_t chars = 0;
    // Characters are counted at their first byte: the 255th finds the counter at 254, and the text
    // is cut just before it.
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == size_t(CommentMaxLength))
            return text.substr(0, i);
    }
    return text;
}

int ApplyCommentRows(journal::TCommentList& list, const std::vector<TCommentRow>& rows) {
    int changes = 0;
    for (const TCommentRow& row : rows) {
        // Skipping first keeps an untouched comment from being trimmed or cut merely because the
        // editor was opened.
        if (row.Text == row.Shown)
            continue;
        // Trimmed before the cut so leading blanks do not use up the length, and again after it
        // because the cut may leave a blank at the end.
        const std::string t = TrimText(CutComment(TrimText(row.Text)));
        if (row.ID == 0) {
            if (t.empty())
                continue;
            auto comment = std::make_unique<journal::TComment>();
            comment->Text = t;
            list.Add(std::move(comment));
            ++changes;
            continue;
        }
        journal::TComment* comment = list.Find(row.ID);
        if (!comment)
            continue;
        // A negative ID marks an unsaved comment, which is removed outright; a stored one goes on
        // to SetText with the empty text.
        if (t.empty() && row.ID < 0) {
            list.Remove(row.ID);
            ++changes;
            continue;
        }
        // SetText may keep the old text, as when only letter case differs, so the change is
        // counted by comparing.
        const std::string before = comment->Text;
        comment->SetText(t);
        changes += comment->Text != before ? 1 : 0;
    }
    return changes;
}

}  // namespace access_core

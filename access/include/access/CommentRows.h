#pragma once
// The rows of the comments editor: what each row shows when the editor opens
// and what the rows do to the record's comment list when it closes. The
// window only shows the rows and hands them back.
#include <cstdint>
#include <string>
#include <vector>

namespace journal { class TCommentList; }

namespace access_core {

// A cell holds at most this many characters; the journal's readers and the
// printed certificate were made for it.
constexpr int CommentMaxLength = 254;

struct TCommentRow {
    std::string Text;    // what the cell holds now
    int64_t ID = 0;      // the comment shown in the row; 0: an empty row
    std::string Shown;   // what the row showed when the editor opened
};

// The number of rows: the setting CommentCount, or its default 20 when it is
// not a sane count (below 1 or above 200), and never fewer than the list's
// current comments, so none of them is out of reach.
int CommentRowCount(int commentCount, const journal::TCommentList& list);

// One row per current (not deleted) comment in list order, then empty rows.
std::vector<TCommentRow> CommentRows(const journal::TCommentList& list, int commentCount);

// The text cut to CommentMaxLength characters (never inside a character).
std::string CutComment(const std::string& text);

// Applies the rows to the list, row by row with the trimmed text t:
// t empty on an unsaved comment removes it, t empty on a stored one marks it
// deleted, t on an empty row adds a new comment, t on a comment sets its text
// (no change when only letter case differs). A row left as it was shown
// changes nothing. Returns how many comments were added, changed or removed.
int ApplyCommentRows(journal::TCommentList& list, const std::vector<TCommentRow>& rows);

}  // namespace access_core

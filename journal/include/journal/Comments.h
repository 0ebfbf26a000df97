#pragma once
// Inspectors' comments on a certificate. Editing a stored comment keeps its
// history: the old row is closed and a new one refers to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace journal {

class TCommentList;

class TComment {
public:
    // -1 makes a new comment with the next temporary (negative) id and the
    // creation time now; any other id is the row id of a stored comment.
    explicit TComment(int64_t id = -1);

    // Ignored when the text equals the old one but for letter case. For a
    // stored comment the change is dated, marked, and an empty text marks it
    // deleted; the owning list is told.
    void SetText(const std::string& text);
    void CopyFrom(const TComment& other);

    int64_t ID;
    std::string Text;            // UTF-8
    int64_t VU45ID = -1;
    bool Deleted = false;
    bool Changed = false;
    std::string DateCreate;      // stored date-time text
    std::string DateModify;      // empty: none
    int64_t RefCommentID = -1;

private:
    friend class TCommentList;
    TCommentList* owner_ = nullptr;
};

// Owns its comments. The handler hears of new comments added and of changes
// to linked ones (the integer is 0 for an addition, 1 for a change).
class TCommentList {
public:
    using THandler = std::function<void(TComment& comment, int what)>;

    TCommentList() = default;
    // Comments point back at their list, so a list is never copied or moved.
    TCommentList(const TCommentList&) = delete;
    TCommentList& operator=(const TCommentList&) = delete;

    void Add(std::unique_ptr<TComment> comment);
    void CopyFrom(const TCommentList& other);
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    TComment* Item(int index) const;
    TComment* Find(int64_t id) const;
    void Remove(int64_t id);
    std::string JoinTexts() const;
    void SetHandler(THandler handler) { handler_ = std::move(handler); }

private:
    friend class TComment;
    void Changed(TComment& comment);

    std::vector<std::unique_ptr<TComment>> items_;
    THandler handler_;
};

}  // namespace journal

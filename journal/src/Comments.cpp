/*
 * Keeps comments in memory and passes word of new and edited ones to a handler. A list owns its
 * comments and writes itself into each one's owner_, so an edit made through SetText travels from
 * the comment to its list and on to the handler. The handler gets 0 for a new comment being added
 * and 1 for an edited one.
 */
#include "journal/Comments.h"

#include "journal/DateTexts.h"

#include "platform/Encoding.h"

#include <atomic>

namespace journal {

namespace {

// New comments get -1, -2, -3 ... for the whole run, so two unsaved comments
// never share an id.
std::atomic<int64_t> nextTemporaryId{-1};

}  // namespace

TComment::TComment(int64_t id) : ID(id) {
    if (id == -1) {
        ID = nextTemporaryId.fetch_sub(1);
        DateCreate = NowDateTimeText();
    }
}

void TComment::SetText(const std::string& text) {
    if (platform::ToLowerRu(text) == platform::ToLowerRu(Text))
        return;
    Text = text;
    // A comment without a positive ID just takes the text: no modification date, no flags and no
    // call to the list.
    if (ID <= 0)
        return;
    DateModify = NowDateTimeText();
    Changed = true;
    // Emptying the text marks the comment deleted, and giving it text again clears the mark.
    Deleted = text.empty();
    if (owner_)
        owner_->Changed(*this);
}

void TComment::CopyFrom(const TComment& other) {
    ID = other.ID;
    Text = other.Text;
    VU45ID = other.VU45ID;
    DateCreate = other.DateCreate;
    DateModify = other.DateModify;
    Deleted = other.Deleted;
    Changed = other.Changed;
    RefCommentID = other.RefCommentID;
}

void TCommentList::Add(std::unique_ptr<TComment> comment) {
    if (!comment)
        return;
    TComment& added = *comment;
    added.owner_ = this;
    items_.push_back(std::move(comment));
    // The comment is already in the list with its owner set when the handler runs. Comments with
    // ID 0 or above join silently.
    if (added.ID < 0 && handler_)
        handler_(added, 0);
}

void TCommentList::CopyFrom(const TCommentList& other) {
    Clear();
    for (const auto& c : other.items_) {
        // ID 0 keeps the constructor from using up a temporary id that CopyFrom would overwrite at
        // once. The handler is not called for copies.
        auto copy = std::make_unique<TComment>(int64_t(0));
        copy->CopyFrom(*c);
        copy->owner_ = this;
        items_.push_back(std::move(copy));
    }
}

TComment* TCommentList::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[size_t(index)].get();
}

TComment* TCommentList::Find(int64_t id) const {
    for (const auto& c : items_)
        if (c->ID == id)
            return c.get();
    return nullptr;
}

void TCommentList::Remove(int64_t id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->ID == id) {
            items_.erase(it);
            return;
        }
    }
}

std::string TCommentList::JoinTexts() const {
    std::string out;
    for (const auto& c : items_) {
        if (!out.empty())
            out += "; ";
        out += c->Text;
    }
    return out;
}

void TCommentList::Changed(TComment& comment) {
    if (handler_)
        handler_(comment, 1);
}

}  // namespace journal

#include "model/edit_history.h"

#include <utility>

namespace kestrova {

void EditHistory::record(DocumentState before, MergeKey key)
{
    // A saved state among the redo steps can no longer be reached.
    if (cleanDepth_ && *cleanDepth_ > undo_.size())
        cleanDepth_.reset();
    redo_.clear();
    if (undo_.size() == limit_) {
        undo_.erase(undo_.begin());
        if (cleanDepth_)
            cleanDepth_ = *cleanDepth_ == 0 ? std::nullopt : std::optional(*cleanDepth_ - 1);
    }
    undo_.push_back(std::move(before));
    lastKey_ = key;
}

void EditHistory::changedOutside()
{
    if (clean())
        cleanDepth_.reset();
    lastKey_ = 0;
}

DocumentState EditHistory::undo(DocumentState current)
{
    DocumentState previous = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(current));
    lastKey_ = 0;
    return previous;
}

DocumentState EditHistory::redo(DocumentState current)
{
    DocumentState next = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(std::move(current));
    lastKey_ = 0;
    return next;
}

void EditHistory::markClean()
{
    cleanDepth_ = undo_.size();
    lastKey_ = 0;
}

void EditHistory::clear(bool clean)
{
    undo_.clear();
    redo_.clear();
    cleanDepth_ = clean ? std::optional<std::size_t>(0) : std::nullopt;
    lastKey_ = 0;
}

}  // namespace kestrova

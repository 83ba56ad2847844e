// The undo and redo history of a document: each step keeps the document's content as it
// was before the step, so undoing an edit gives back exactly the document it was made on.
// Consecutive moves of one drag fold into one step; the oldest steps go beyond the limit.
// The history also knows which of its states was saved last, so the document's modified
// flag can follow undo and redo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/bounded_text.h"
#include "model/elements.h"
#include "model/linked_files.h"
#include "model/object_list.h"
#include "model/run_settings.h"

namespace kestrova {

// What the user edits in a document: the four lists, the texts, the run settings and the
// linked file names. The view (scroll, zoom), the selection and the run's own state are not
// part of it.
struct DocumentState {
    ObjectList<IndicatorName> names;
    ObjectList<Construct> constructs;
    ObjectList<TextItem> texts;
    ObjectList<Indicator> unattached;
    BoundedText<80> ownerLine;
    BoundedText<2000> description;
    BoundedText<32> title;
    RunSettings settings;
    LinkedFiles files;
    BoundedText<256> acceptanceVariable;
    std::uint32_t kelvoOptions = 0;
};

// Identifies one drag of the mouse: moves made with the same nonzero key one after the
// other form one undo step.
using MergeKey = std::uint64_t;

class EditHistory {
public:
    // The fewest steps the history keeps.
    static constexpr std::size_t kDefaultLimit = 100;

    explicit EditHistory(std::size_t limit = kDefaultLimit) : limit_(limit < 1 ? 1 : limit) {}

    // True when an edit with KEY continues the last step (same nonzero key, nothing undone,
    // saved or changed outside the history since), so it needs no step of its own.
    bool continues(MergeKey key) const { return key != 0 && key == lastKey_; }
    // Records a step: BEFORE is the content the edit starts from; KEY as for continues().
    // Drops the redo steps, and the oldest step when the history is full.
    void record(DocumentState before, MergeKey key = 0);
    // The content was changed without a step of its own (results written into the model):
    // the current state no longer equals a saved one, and the next edit starts a new step.
    void changedOutside();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }
    // Steps back: CURRENT becomes the first redo step and the returned content is the one
    // to restore. Only when canUndo().
    DocumentState undo(DocumentState current);
    // Steps forward again; only when canRedo().
    DocumentState redo(DocumentState current);

    // The current state is the one on disk now.
    void markClean();
    // True when the current state is the one last saved.
    bool clean() const { return cleanDepth_ == undo_.size(); }
    // Forgets every step; the current state counts as saved when CLEAN.
    void clear(bool clean);

private:
    std::size_t limit_;
    std::vector<DocumentState> undo_;  // oldest first
    std::vector<DocumentState> redo_;  // next redo last
    std::optional<std::size_t> cleanDepth_ = 0;  // number of undo steps at the saved state
    MergeKey lastKey_ = 0;
};

}  // namespace kestrova

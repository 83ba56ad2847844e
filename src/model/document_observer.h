// How a front end hears that the document changed: every change made through the
// document's operations reaches each registered observer once, saying what kind of change
// it was and which objects it touched, so a canvas can repaint only those and the dialogs
// can stay in step with the settings.
#pragma once

#include <vector>

namespace kestrova {

// What happened to the document.
enum class ChangeKind {
    Added,       // objects were added (objects: the new ones)
    Removed,     // objects were removed (objects: where they stood before)
    Moved,       // objects got a new position
    Renamed,     // a construct label, text item text or indicator name changed
    Linked,      // an indicator was attached or cut loose, or a link was reversed
    Attributes,  // a flag or value the user sets on an object (direction, ghost, deflation...)
    Settings,    // the run settings, description, title or option bits
    Values,      // value slots and display bits (extraction, value display choices)
    Files,       // the linked file names
    Replaced,    // the whole model was replaced (undo, redo): redraw everything
};

// The kind of object a change refers to.
enum class ObjectKind {
    Construct,
    AttachedIndicator,    // owner: its construct
    UnattachedIndicator,
    Link,                 // owner: its source construct
    TextItem,
    Name,                 // an entry of the indicator-name table
};

// An object by position: OWNER is the index of the owning construct (or -1), INDEX the
// object's index in its list.
struct ObjectRef {
    ObjectKind kind = ObjectKind::Construct;
    int owner = -1;
    int index = -1;

    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// One change: its kind and the objects it touched (empty for settings and files).
struct DocumentChange {
    ChangeKind kind = ChangeKind::Replaced;
    std::vector<ObjectRef> objects;

    friend bool operator==(const DocumentChange&, const DocumentChange&) = default;
};

class Document;

// An observer hears one document at a time. It leaves that document's list when it is
// destroyed, and the document tells it when the document goes first, so neither is ever
// called after its end.
class DocumentObserver {
public:
    DocumentObserver() = default;
    DocumentObserver(const DocumentObserver&) = delete;
    DocumentObserver& operator=(const DocumentObserver&) = delete;
    virtual ~DocumentObserver();
    // CHANGE was made. Operations grouped into one edit (a paste, a deletion of the
    // selection) report once per kind when the group ends.
    virtual void documentChanged(const DocumentChange& change) = 0;
    // The modified flag became MODIFIED (an edit after saving, a save, an undo back to the
    // saved state).
    virtual void modifiedChanged(bool modified) { static_cast<void>(modified); }
    // The document is being destroyed; it must not be used, nor the observer removed from it.
    virtual void documentClosed() {}

private:
    friend class Document;
    Document* observed_ = nullptr;  // the document this observer is registered with
};

}  // namespace kestrova

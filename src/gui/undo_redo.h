// Undo and redo as the Edit menu sees them: whether a step can be undone or redone, and
// doing it. The window asks this interface only, so the source of the steps can change
// without touching the menus.
#pragma once

namespace kestrova::gui {

class UndoRedo {
public:
    virtual ~UndoRedo() = default;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};

// A history that records nothing: Undo and Redo stay disabled.
class NoUndoRedo : public UndoRedo {
public:
    bool canUndo() const override { return false; }
    bool canRedo() const override { return false; }
    void undo() override {}
    void redo() override {}
};

}  // namespace kestrova::gui

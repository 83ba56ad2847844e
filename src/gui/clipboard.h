// Copy, Cut and Paste of diagram objects. The clipboard gets the selection's object text as
// plain text, which another running Kestrova (or this one) pastes, and a picture of the
// selected objects for other programs.
#pragma once

#include "gui/diagram_painter.h"

class QClipboard;

namespace kestrova {
class Document;
}

namespace kestrova::gui {

// Puts the object text and the picture of DOCUMENT's selection on CLIPBOARD; the picture is
// drawn with STYLE's fonts. Nothing happens when nothing is selected.
void copySelection(const Document& document, const DiagramStyle& style, QClipboard& clipboard);

// Adds the objects the clipboard's text describes to DOCUMENT, as one undo step, and makes
// them the selection. kOk, kFailed when the clipboard holds no text, or the paste's failure.
int pasteObjects(Document& document, const QClipboard& clipboard);

}  // namespace kestrova::gui

// Object text: the plain-text form in which selected objects go to the clipboard and come
// back from it. Lines (CR LF ended) in this order:
//   CONSTRUCT <label length> <label> <index> <x> <y> <t|f> <indicator count>
//   <TAB><name, 8 columns> <x> <y> ... (one line of the construct's indicators)
//   CST_CST <index> <link count> <TAB><target index> ...
//   ORPHAN_IND <name, 8 columns> <x> <y>
//   TEXT <x> <y> <text length> <text>
// Labels and texts are escaped: a backslash is doubled and a CR LF pair becomes "\n".
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

class Document;

// TEXT with each backslash doubled and each CR LF pair written as a backslash and "n".
std::string escapeObjectText(std::string_view text);
// Reverses escapeObjectText: "\\" gives one backslash, "\n" gives CR LF; any other
// backslash stays as it is.
std::string unescapeObjectText(std::string_view text);

// The object text of the selection of DOCUMENT: the selected constructs with all their
// indicators, the selected links between selected constructs, then the selected unattached
// indicators and text items in selection order.
std::string objectText(const Document& document);

// Adds the objects that TEXT describes to DOCUMENT and makes them the selection (which is
// emptied first). Links are re-created only between constructs of TEXT. Numbers that
// cannot be read give -1 (positions, counts, indices) or 0 (label and text lengths).
// Returns 0, or -31999 when the selection could not hold every new object.
int pasteObjectText(Document& document, std::string_view text);

}  // namespace kestrova

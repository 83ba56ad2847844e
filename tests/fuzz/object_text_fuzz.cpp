// Pastes arbitrary text as object text. Copying what was pasted and pasting that again
// must give the same objects: the second copy equals the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/document.h"
#include "model/object_text.h"

namespace {

// Pastes TEXT into a document with one construct already in it, then copies the selection.
std::string pasteAndCopy(std::string_view text)
{
    kestrova::Document doc;
    doc.addConstruct();
    kestrova::pasteObjectText(doc, text);
    return kestrova::objectText(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string first =
        pasteAndCopy(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pasteAndCopy(first) != first)
        std::abort();
    return 0;
}

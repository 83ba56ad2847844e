// Reads arbitrary bytes as a graph file. Whatever reads without an error must write out and
// read back to the same document: writing it again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/document.h"
#include "model/graph_file.h"
#include "support/file_stream.h"

namespace {

int readBytes(kestrova::Document& doc, std::string bytes)
{
    kestrova::FileStream::Opened opened = kestrova::FileStream::openMemory(std::move(bytes));
    return opened.stream ? kestrova::readGraphStream(doc, *opened.stream) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrova::Document doc;
    if (readBytes(doc, std::string(reinterpret_cast<const char*>(data), size)) != kestrova::kOk)
        return 0;
    const std::string written = kestrova::encodeGraphFile(doc);
    kestrova::Document again;
    if (readBytes(again, written) != kestrova::kOk)
        std::abort();
    if (kestrova::encodeGraphFile(again) != written)
        std::abort();
    return 0;
}

// Fuzzes the raw data reader: any bytes give one of the reader's codes, and after a
// successful header read the value reader takes every counted case without running past
// the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deck/raw_data.h"
#include "model/document.h"
#include "model/error_text.h"

namespace {

class MemorySource : public kestrova::ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(char* out, std::size_t count) override
    {
        const std::size_t n = count < size_ - at_ ? count : size_ - at_;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrova::Document document;
    MemorySource header(data, size);
    kestrova::ErrorText errors;
    const int result = kestrova::readRawHeader(document, header, errors);
    if (result != kestrova::kOk && result != kestrova::kRawCaseIncomplete &&
        result != kestrova::kRawNoNames && result != kestrova::kRawDuplicateName &&
        result != kestrova::kFailed)
        std::abort();
    if (result != kestrova::kOk)
        return 0;
    const int variables = document.rawShape().variables;
    const int cases = document.rawShape().cases;
    if (variables <= 0 || cases < 0 || document.nameCount() < variables)
        std::abort();
    MemorySource values(data, size);
    kestrova::RawValueReader reader(values, variables);
    reader.skipNames();
    std::vector<double> row;
    for (int c = 0; c < cases; ++c) {
        reader.readCase(row);
        if (row.size() != static_cast<std::size_t>(variables))
            std::abort();
    }
    return 0;
}

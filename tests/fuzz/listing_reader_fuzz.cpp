// Feeds arbitrary listing text to the listing reader against a fixed model: three blocks,
// a ghost construct with an indicator, and links among them (one to the ghost). The first
// byte picks the run kind and the dimension. Besides not crashing, a reading must leave
// every value slot as it was when it fails, and must never mark a ghost's value as read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/document.h"
#include "model/error_text.h"
#include "results/listing_reader.h"
#include "support/run_state.h"
#include "support/file_stream.h"

namespace {

using namespace kestrova;

constexpr double kOldValue = 9.0;

void buildModel(Document& document)
{
    Construct* a = document.addConstruct();
    Construct* ghost = document.addConstruct();
    Construct* b = document.addConstruct();
    Construct* c = document.addConstruct();
    ghost->ghost = true;
    for (Construct* construct : {a, a, ghost, b, c, c})
        document.addIndicator(construct);
    document.addLink(*a, *b);
    document.addLink(*c, *a);
    document.addLink(*a, *ghost);
    document.addLink(*b, *b);
    for (Construct& construct : document.constructs()) {
        construct.values.fill(kOldValue);
        for (Indicator& indicator : construct.indicators)
            indicator.values.fill(kOldValue);
        for (ConstructLink& link : construct.links)
            link.pathCoefficient = kOldValue;
    }
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks the value slots after a standard extraction that returned STATUS.
void checkSlots(const Document& document, int status)
{
    for (const Construct& construct : document.constructs()) {
        const bool ghost = construct.ghost;
        for (std::size_t v = 0; v < construct.values.size(); ++v) {
            check(std::isfinite(construct.values[v]));
            check(status == kOk || construct.values[v] == kOldValue);
            check(!ghost || status != kOk || (construct.valueFlags[v] & kValuePresent) == 0);
        }
        for (const Indicator& indicator : construct.indicators)
            for (std::size_t v = 0; v < indicator.values.size(); ++v) {
                check(std::isfinite(indicator.values[v]));
                check(status == kOk || indicator.values[v] == kOldValue);
                check(!ghost || status != kOk || (indicator.valueFlags[v] & kValuePresent) == 0);
            }
        for (const ConstructLink& link : construct.links) {
            check(std::isfinite(link.pathCoefficient));
            check(status == kOk || link.pathCoefficient == kOldValue);
            const Construct* target = document.constructAt(link.target);
            check(!(ghost || target->ghost) || status != kOk || (link.valueFlag & kValuePresent) == 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    Document document;
    buildModel(document);
    ResultSet results;
    RunState run;
    ErrorText warnings;
    FileStream::Opened opened =
        FileStream::openMemory(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if ((selector & 0x80) == 0) {
        const int status = extractResults(document, run, results, RunKind::Standard,
                                          *opened.stream, selector % 4, warnings);
        check(status == kOk || status == kFailed || status == kDimensionHadError ||
              status == kDimensionNotFound);
        checkSlots(document, status);
    } else {
        run.decksExpected = selector & 0x0F;
        for (int deck = 0; deck <= run.decksExpected; ++deck)
            run.deckStatus.push_back(((selector >> 4) + deck) % 3 == 0 ? 6 : kDeckGood);
        // A full-sample deck that cannot be read stops the extraction; otherwise every good
        // deck that can be read makes a row.
        const int status =
            extractResults(document, run, results, RunKind::Jackknife, *opened.stream, 1, warnings);
        check(status == kOk || status == kListingUnreadable);
        if (status != kOk)
            return 0;
        check(results.table(TableId::Weights).deckRows() == results.goodSubsamples + 1);
        for (std::size_t row = 0; row < results.table(TableId::Weights).deckRows(); ++row)
            for (double value : results.table(TableId::Weights).deckRow(row))
                check(std::isfinite(value));
    }
    return 0;
}

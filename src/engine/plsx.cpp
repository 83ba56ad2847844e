// The PLSX driver: the phases of one run, the layout of its arrays in the workspace, and
// the listing helpers that the phases share.
#include "engine/plsx.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/entry_monitor.h"
#include "engine/fortran_format.h"
#include "engine/workspace.h"

namespace kestrova::engine {

namespace {

// Arrays of a run that are read before the workspace report: larger than this many words,
// a run that does not fit the workspace skips its input instead of reading it aside.
constexpr std::int64_t kLargestAsideWords = std::int64_t{1} << 27;

struct RealArray {
    std::span<double> PlsxRun::*member;
    std::int64_t words;
};
struct NameArray {
    std::span<Word> PlsxRun::*member;
    std::int64_t words;
};

// The real arrays of RUN in workspace order.
std::vector<RealArray> realArrays(const PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const std::int64_t n = p.ncases, nb = p.nblocs, nmv = p.nmvtot, nd = p.ndim;
    std::int64_t packed = nd * nb + nmv;
    for (std::int32_t j = 1; j <= p.nblocs; ++j) {
        const std::int64_t count = std::max(0, at(run.blocks, j));
        packed += count * (count + 1) / 2;
    }
    const auto tri = [](std::int64_t m) { return m * (m + 1) / 2; };
    std::vector<RealArray> arrays = {
        {&PlsxRun::data, n * nmv},
        {&PlsxRun::d, nb * nb},
        {&PlsxRun::scores, n * nb * (nd + 1)},
        {&PlsxRun::inner, n},
        {&PlsxRun::mvStats, nmv * 12},
        {&PlsxRun::lvStats, nb * 6},
        {&PlsxRun::b, nb * nb},
        {&PlsxRun::e, nb * nb},
        {&PlsxRun::r, tri(nb)},
        {&PlsxRun::packed, packed},
        {&PlsxRun::moments, tri(nmv)},
        {&PlsxRun::dims, nmv * 2 * nd},
        {&PlsxRun::work, tri(nb)},
        {&PlsxRun::means, nmv},
        {&PlsxRun::sds, nmv},
        {&PlsxRun::closing, tri(nmv + nb * nd)},
        {&PlsxRun::crossLoadings, std::int64_t{kCrossLoadingSize} * kCrossLoadingSize},
    };
    if (p.blind != 0) {
        arrays.push_back({&PlsxRun::sampleB, nb * nb});
        arrays.push_back({&PlsxRun::blindTable, std::int64_t{run.blindRows()} * kBlindColumns});
        arrays.push_back({&PlsxRun::caseTable, n * kCaseColumns});
    }
    return arrays;
}

// The name arrays of RUN in workspace order.
std::vector<NameArray> nameArrays(const PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const std::int64_t n = p.ncases, nb = p.nblocs, nmv = p.nmvtot, nd = p.ndim;
    return {
        {&PlsxRun::mvNames, 2 * nmv},
        {&PlsxRun::lvNames, 2 * nb},
        {&PlsxRun::caseNames, 2 * n},
        {&PlsxRun::closingNames, 2 * (nmv + nb * nd)},
    };
}

std::int64_t realWordCount(const PlsxRun& run)
{
    std::int64_t words = 0;
    for (const RealArray& a : realArrays(run))
        words += a.words;
    return words;
}

std::int64_t nameWordCount(const PlsxRun& run)
{
    std::int64_t words = 0;
    for (const NameArray& a : nameArrays(run))
        words += a.words;
    return words;
}

// Arrays of a run that the workspace could not hold: kept aside for reading its input.
struct Aside {
    std::vector<double> reals;
    std::vector<Word> names;
};

// Carves the arrays of RUN out of the workspace of CALL with SPACE8. Returns the real
// words the run needs; FITS says whether the workspace holds them and CHARACTERS_SHORT
// whether it was the character area that could not. Arrays that do not fit go into ASIDE
// when it can hold them, so that the run's input can still be read.
std::int64_t layOut(Engine& e, PlsxRun& run, const ModuleCall& call, Aside& aside, bool& fits,
                    bool& charactersShort)
{
    CommonArea& cm = e.cm;
    const std::vector<RealArray> reals = realArrays(run);
    const std::vector<NameArray> names = nameArrays(run);
    const std::int64_t realWords = realWordCount(run);
    const std::int64_t nameWords = nameWordCount(run);
    charactersShort = false;
    fits = cm.realPointer + realWords - 1 <= cm.realAvailable;
    if (fits) {
        for (const RealArray& a : reals) {
            std::int32_t p = 0;
            SPACE8(e, static_cast<std::int32_t>(a.words), p, kReals);
            run.*a.member = call.real.subspan(static_cast<std::size_t>(p) - 1,
                                              static_cast<std::size_t>(a.words));
        }
        const std::int32_t charPointer = cm.charPointer;
        for (const NameArray& a : names) {
            std::int32_t p = 0;
            if (nameWords <= INT32_MAX)
                SPACE8(e, static_cast<std::int32_t>(a.words), p, kCharacters);
            if (p == 0) {
                // The names do not fit the character area: the run cannot be estimated.
                cm.errorNumber = 0;
                cm.charPointer = charPointer;
                fits = false;
                charactersShort = true;
                break;
            }
            run.*a.member = call.character.subspan(static_cast<std::size_t>(p) - 1,
                                                   static_cast<std::size_t>(a.words));
        }
        if (fits)
            return realWords;
    }
    if (realWords > kLargestAsideWords || nameWords > kLargestAsideWords)
        return realWords;
    aside.reals.assign(static_cast<std::size_t>(realWords), 0.0);
    aside.names.assign(static_cast<std::size_t>(nameWords), word(""));
    std::size_t next = 0;
    for (const RealArray& a : reals) {
        run.*a.member = std::span<double>(aside.reals).subspan(next, static_cast<std::size_t>(a.words));
        next += static_cast<std::size_t>(a.words);
    }
    next = 0;
    for (const NameArray& a : names) {
        run.*a.member = std::span<Word>(aside.names).subspan(next, static_cast<std::size_t>(a.words));
        next += static_cast<std::size_t>(a.words);
    }
    return realWords;
}

// Clears the arrays that the estimation fills.
void clearEstimationArea(PlsxRun& run)
{
    for (std::span<double>* a : {&run.scores, &run.inner, &run.mvStats, &run.lvStats, &run.b,
                                 &run.e, &run.r, &run.packed, &run.dims, &run.work, &run.closing,
                                 &run.crossLoadings, &run.sampleB, &run.blindTable, &run.caseTable})
        std::fill(a->begin(), a->end(), 0.0);
}

}  // namespace

void PLSX(Engine& e, const ModuleCall& call)
{
    CommonArea& cm = e.cm;
    const std::int32_t realPointer = cm.realPointer;
    const std::int32_t integerPointer = cm.integerPointer;
    const std::int32_t charPointer = cm.charPointer;
    const auto restore = [&] {
        cm.realPointer = realPointer;
        cm.integerPointer = integerPointer;
        cm.charPointer = charPointer;
    };

    PlsxRun run;
    PLSX1(e, run, call);
    if (cm.errorNumber != 0 || run.blocks.empty()) {
        restore();
        return;
    }
    cm.printLevel = run.par.printLevel;
    Aside aside;
    bool fits = false;
    bool charactersShort = false;
    const std::int64_t realWords = layOut(e, run, call, aside, fits, charactersShort);
    RUN2(e);
    if (!run.data.empty() || run.par.ncases * std::int64_t{run.par.nmvtot} == 0)
        run.packedSize = PLSX2(e, run);
    if (charactersShort) {
        // The real arrays were carved; the report shows what the names would need of the
        // character area, and the monitor reports the failed run with error 903.
        cm.charPointer = static_cast<std::int32_t>(std::min<std::int64_t>(
            INT32_MAX, std::int64_t{cm.charPointer} + nameWordCount(run)));
    } else if (!fits) {
        // Report what the run would need; the report raises error 900 and the monitor
        // reports the failed run with it once more.
        cm.realPointer = static_cast<std::int32_t>(
            std::min<std::int64_t>(INT32_MAX, std::int64_t{cm.realPointer} + realWords));
    }
    const std::int32_t pending = cm.errorNumber;
    cm.errorNumber = 0;
    SPACE4(e);
    cm.errorNumber = pending != 0 ? pending : (fits ? 0 : charactersShort ? 903 : 900);
    if (cm.errorNumber == 0 && !cm.checkOnly()) {
        clearEstimationArea(run);
        PLSX3(e, run);
    }
    restore();
}

PlsxWorkspaceNeed plsxWorkspaceNeed(std::int32_t ncases, std::span<const std::int32_t> mvCounts,
                                    std::int32_t ndim, std::int32_t blind)
{
    PlsxRun run;
    PlsxParameters& p = run.par;
    p.nblocs = static_cast<std::int32_t>(mvCounts.size());
    p.ncases = std::max(ncases, 0);
    std::vector<std::int32_t> table(static_cast<std::size_t>(p.nblocs) * 8, 0);
    std::copy(mvCounts.begin(), mvCounts.end(), table.begin());
    run.blocks = table;
    std::int32_t maxmv = 0;
    for (std::int32_t count : mvCounts) {
        p.nmvtot += std::max(count, 0);
        maxmv = std::max(maxmv, count);
    }
    p.ndim = std::clamp(ndim == 0 ? 1 : ndim, 1, std::max(maxmv, 1));
    p.blind = std::clamp(blind, -p.nblocs, p.nblocs);
    const std::int64_t blockTable = 8 * std::int64_t{p.nblocs};
    // The monitor's first position, the block table (integers carved from the real area,
    // two to a real word) and the run's arrays; the block table's integer positions start at
    // twice the first real position; the character pointer must stay below the character
    // limit.
    return {1 + (blockTable + 1) / 2 + realWordCount(run), 1 + blockTable,
            2 + nameWordCount(run)};
}

void printVector(Engine& e, std::string_view title, std::span<const double> values)
{
    std::string text(title.substr(0, 30));
    text.resize(30, ' ');
    e.list("0" + text);
    for (std::size_t first = 0; first < values.size(); first += 6) {
        std::string line = " ";
        for (std::size_t i = first; i < std::min(values.size(), first + 6); ++i)
            fortran::putE(line, values[i], 12, 4);
        e.list(line);
    }
}

std::string nameOf(std::span<const Word> names, std::int32_t i)
{
    std::string text;
    for (std::int32_t w = 2 * i - 1; w <= 2 * i; ++w) {
        if (w >= 1 && static_cast<std::size_t>(w) <= names.size())
            text += wordText(at(names, w));
        else
            text += "    ";
    }
    return text;
}

void listIntegers(Engine& e, std::string_view label, std::span<const std::int32_t> values)
{
    for (std::size_t first = 0; first < values.size(); first += 16) {
        std::string line(label);
        for (std::size_t i = first; i < std::min(values.size(), first + 16); ++i)
            fortran::putI(line, values[i], 4);
        e.list(line);
    }
}

}  // namespace kestrova::engine

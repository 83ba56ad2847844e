// PLSX input: title, parameters and block sizes (PLSX1), modes, deflation, names, design
// and data (PLSX2), and the data preparation that opens the estimation (PLSXDP).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/fortran_format.h"
#include "engine/matrix_printer.h"
#include "engine/matrix_reader.h"
#include "engine/plsx.h"
#include "engine/statistics.h"
#include "engine/workspace.h"

namespace kestrova::engine {

using fortran::putI;

namespace {

// The index is the deflation code 0 to 3. Each text is 8 characters wide, so a replacement must
// keep that width or the columns of blockTable shift.
constexpr std::array<const char*, 4> kDeflationTexts = {"   no   ", "   yes  ", "pred-res",
                                                        "       ."};
// Indexed by the mode 0 to 9; entry 10 stands for a mode outside that range. The 8-character width
// holds the table columns in line.
constexpr std::array<const char*, 11> kModeTexts = {
    " outward", "  inward", "centroid", "constant", "whatelse", "  lagged",
    " squared", " 3rd pwr", "  arctan", "dichotom", " ......."};

// The next card of the card input unit; a deck that has ended reads as blank cards.
std::string nextCard(Engine& e)
{
    // The 72 blanks cover the widest layouts read here, 18 integers of 4 columns or 9 names of 8.
    // Since a blank field reads as 0, cards missing at the end of the deck turn into zero
    // parameters, several of which PLSX1 replaces by defaults.
    std::string card;
    if (!e.readCard(card))
        card.assign(72, ' ');
    return card;
}

// The integer in columns FIRST..FIRST+WIDTH-1 (1-based) of CARD; 0 when blank or not a number.
std::int32_t field(const std::string& card, std::size_t first, std::size_t width)
{
    // The card must reach at least to column FIRST-1, because substr throws for a start beyond the
    // end; a field cut off by the end of the card is just shorter. FIRST 5 with WIDTH 4 takes the
    // characters at offsets 4 to 7.
    std::int64_t value = 0;
    if (!fortran::parseInteger(std::string_view(card).substr(first - 1, width), value))
        return 0;
    // The number is parsed in 64 bits and then pinned to the 32-bit limits, so that a value out of
    // range does not wrap around in the cast.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Reads COUNT integers in 4-column fields, 18 per card.
void readIntegers(Engine& e, std::span<std::int32_t> values)
{
    std::string card;
    // Each list starts on a new card and leaves the rest of its last card unread. With 20 values
    // the nineteenth (i = 18) triggers the second card and comes from its columns 1 to 4. An empty
    // list consumes no card.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 18 == 0)
            card = nextCard(e);
        values[i] = field(card, 4 * (i % 18) + 1, 4);
    }
}

// Reads COUNT 8-character names, 9 per card, into NAMES (two words each).
void readNames(Engine& e, std::span<Word> names, std::int32_t count)
{
    std::string card;
    // Name 10 (i = 9) starts the second card and fills words 19 and 20, since at() counts from 1.
    // A count of 0 reads no card, which keeps the deck in step when no block has MVs.
    for (std::int32_t i = 0; i < count; ++i) {
        if (i % 9 == 0)
            card = nextCard(e);
        const std::string_view name = std::string_view(card).substr(8 * static_cast<std::size_t>(i % 9), 8);
        at(names, 2 * i + 1) = word(name.substr(0, 4));
        at(names, 2 * i + 2) = word(name.substr(4, 4));
    }
}

// Half of the title: 36 characters from FROM.
std::string titleText(const Engine& e, std::size_t from)
{
    // The copy is made from a bare pointer and a length, so the title array must hold at least
    // FROM+36 characters; the callers use 0 and 36.
    return std::string(e.cm.title.data() + from, 36);
}

// The parameter echo of the short layout with the ten values given.
void shortEcho(Engine& e, const std::array<std::int32_t, 10>& values)
{
    // The first character of a list line is a Fortran carriage control: blank for the next line, 0
    // for an extra empty line, 1 for a new page. The text proper starts in the second position,
    // and the ten 4-column values line up with the headings on that basis.
    e.list("0RXN          " "      P  L  S  X");
    e.list("");
    e.list(" " + titleText(e, 0));
    e.list(" " + titleText(e, 36));
    e.list("0BLOC CAS DIM OUT WGH NIT DEC MET JAC JOD");
    std::string line = " ";
    for (std::int32_t v : values)
        putI(line, v, 4);
    e.list(line);
}

// One line of the long parameter echo: TEXT and VALUE in I5.
void parameterLine(Engine& e, const char* text, std::int32_t value)
{
    std::string line = text;
    putI(line, value, 5);
    e.list(line);
}

// The page banner with the title and the parameter lines.
void longEcho(Engine& e, const PlsxParameters& p)
{
    e.list("0RXN                              1.8");
    e.list(" " + std::string(36, '='));
    e.list("0--      P    L    S    X          --");
    e.list("0-- LATENT VARIABLES PATH ANALYSIS --");
    e.list(" - PARTIAL LEAST-SQUARES ESTIMATION -");
    e.list("0" + titleText(e, 0));
    e.list(" " + titleText(e, 36));
    e.list("0" + std::string(36, '='));
    parameterLine(e, "0Number of Blocks       NBLOCS =", p.nblocs);
    parameterLine(e, " Number of Cases        NCASES =", p.ncases);
    parameterLine(e, " Number of Dimensions     NDIM =", p.ndim);
    parameterLine(e, "0Output Quantity           OUT =", p.out);
    parameterLine(e, " Inner Weighting Scheme  IWGHT =", p.iwght);
    parameterLine(e, " Number of Iterations    NITER =", p.niter);
    parameterLine(e, " Estimation Accuracy       EPS =", p.dec);
    parameterLine(e, " Analysed Data Metric   METRIC =", p.metric);
    // These lines show the request as it stands before the checks: PLSX1 prints the echo before it
    // reads the MV counts, so checkCrossvalidation can still switch blindfolding off afterwards.
    if (p.blind != 0) {
        parameterLine(e, "0Blindfolded Block       BLIND =", p.blind);
        parameterLine(e, "   Omission Distance    BLINDO =", p.blindo);
    }
}

// A digit of OUT with its default for 0.
std::int32_t outDigit(std::int32_t digit, std::int32_t fallback)
{
    return digit == 0 ? fallback : digit;
}

// The crossvalidation checks; switches blindfolding off with its error lines when the
// omission distance or the blindfolded block cannot work.
void checkCrossvalidation(Engine& e, PlsxRun& run)
{
    // Needs the block table with its MV counts filled in. The sign of BLIND is kept as given,
    // hence the absolute value wherever it serves as a block number.
    PlsxParameters& p = run.par;
    if (p.blind == 0)
        return;
    const std::int32_t n = run.block(std::abs(p.blind), kBlockMvCount);
    // The first failing test supplies the reason. A distance that divides the number of cases is
    // refused because of the counting in PLSXB: with 20 cases and distance 5, moving to the next
    // MV adds 20 to the running index and leaves the remainder unchanged, so the same cases would
    // be omitted for all MVs of the block and would have no value left there.
    const char* reason = nullptr;
    if (p.blindo <= 1)
        reason = " Omission distance must be greater than one.";
    else if (n <= 1)
        reason = " Number of MV-s is equal to one.";
    else if (p.ncases % p.blindo == 0)
        reason = " Omission distance is prime to N-of-cases.";
    if (!reason)
        return;
    e.list("0   +++ Error +++   in crossvalidation parameters");
    e.list(reason);
    e.list(" Crossvalidation will be omitted.");
    // No error number is set, so the estimation goes on. With BLIND at 0, PLSX3 does not call
    // PLSXBF.
    p.blind = 0;
}

// The error lines of block J: WHAT with the block number and VALUE, then TEXT.
void blockError(Engine& e, std::int32_t j, const char* what, std::int32_t value,
                const char* text)
{
    // Prints the message and leaves the error number to the caller. WHAT must end with an opening
    // parenthesis, which is closed here: block 2 with ", Mode(" and value 12 gives "in block  2,
    // Mode( 2)= 12".
    std::string line = "0   +++ Error +++   in block";
    putI(line, j, 3);
    line += what;
    putI(line, j, 2);
    line += ")=";
    putI(line, value, 3);
    e.list(line);
    e.list(std::string(" ") + text);
    e.list("");
}

// The block table of the long input echo.
void blockTable(Engine& e, PlsxRun& run)
{
    const std::int32_t nb = run.par.nblocs;
    e.list("0" + std::string(36, '='));
    e.list(" Block   N-MV Deflate LV-Mode   Model");
    e.list(" " + std::string(36, '-'));
    for (std::int32_t j = 1; j <= nb; ++j) {
        std::string line = " " + nameOf(run.lvNames, j);
        putI(line, run.block(j, kBlockMvCount), 4);
        // The deflation code is used as an index without a check, so the table may be printed only
        // after PLSX2 has clamped the codes to 0 to 3.
        line += kDeflationTexts[static_cast<std::size_t>(run.block(j, kBlockDeflation))];
        const std::int32_t mode = run.block(j, kBlockMode);
        line += kModeTexts[static_cast<std::size_t>(mode >= 0 && mode <= 9 ? mode : 10)];
        line += run.block(j, kBlockExogenous) == 1 ? "  Exogen" : " Endogen";
        e.list(line);
    }
    e.list(" " + std::string(36, '-'));
    std::string line = " ";
    putI(line, run.par.nmvtot, 12);
    line += "        ";
    // Mode C stands for a mixture of outward and inward blocks and also for a model that has
    // neither. The flags come from the modes as read, so an inward block with a single MV still
    // counts as inward here.
    if (run.anyOutward && !run.anyInward)
        line += "  Mode A";
    else if (run.anyInward && !run.anyOutward)
        line += "  Mode B";
    else
        line += "  Mode C";
    e.list(line);
    e.list(" " + std::string(36, '='));
    e.list("");
}

// Checks the mode of block J and decodes a transformed LV's reference.
void checkBlockMode(Engine& e, PlsxRun& run, std::int32_t j)
{
    CommonArea& cm = e.cm;
    const std::int32_t nb = run.par.nblocs;
    std::int32_t& mode = run.block(j, kBlockMode);
    std::int32_t& count = run.block(j, kBlockMvCount);
    // A transformed LV keeps the number of its source LV as a negative MV count. A mode card value
    // of 306 packs both: the count becomes -3 and the mode 6, the square of LV 3. A plain mode 5
    // to 9 leaves the count alone, so the reference must then already stand negative on the MV
    // card.
    if (mode >= 5) {
        if (mode >= 10) {
            count = -(mode / 100);
            mode %= 100;
        }
        if (mode > 9) {
            blockError(e, j, ", Mode(", mode, "Invalid transformation of latent variable.       ");
            cm.errorNumber = 603;
        }
        // A reference must lie between -NBLOCS and -1. PLSXO turns it into a score column number
        // without testing it again.
        if (count >= -nb && count <= -1)
            return;
        blockError(e, j, ", MV(", count, "Invalid number of ohter latent variable.         ");
        cm.errorNumber = 603;
    }
    if (count <= 0) {
        blockError(e, j, ", MV(", count, "Number of MV-s in block must be greater than one.");
        cm.errorNumber = 602;
    }
}

// Reads the labelled NR by NC matrix A with its row NAMES; a failed read leaves A zero and
// the names blank, so that no stale workspace contents reach the echoes.
void readMatrix(Engine& e, std::span<double> a, std::span<Word> names, std::int32_t nr,
                std::int32_t nc)
{
    if (MREADN(e, a, names, nr, nc))
        return;
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(names.begin(), names.end(), word(""));
}

// Integer lines of column COLUMN of the block table under LABEL.
void listColumn(Engine& e, PlsxRun& run, std::string_view label, std::int32_t column)
{
    std::vector<std::int32_t> values(static_cast<std::size_t>(run.par.nblocs));
    // The values are fetched through run.block after the loop in PLSX2, so the lists show decoded
    // modes, references and clamped codes, not the card contents.
    for (std::int32_t j = 1; j <= run.par.nblocs; ++j)
        values[static_cast<std::size_t>(j) - 1] = run.block(j, column);
    listIntegers(e, label, values);
}

}  // namespace

// Reads the title and parameters, fills in defaults, reserves the block table and reads the MV
// counts, from which NMVTOT, MAXMV and the final NDIM follow. PLSX2 relies on all of these. After
// error 600 or 605 the function returns with no block table and with the remaining cards unread.
void PLSX1(Engine& e, PlsxRun& run, const ModuleCall& call)
{
    CommonArea& cm = e.cm;
    PlsxParameters& p = run.par;
    const std::string title = nextCard(e);
    // Copies exactly as many characters as the title array holds, so the card must be at least
    // that long.
    std::copy_n(title.begin(), cm.title.size(), cm.title.begin());

    std::string card = nextCard(e);
    // In this style blocks and cases share the parameter card, and a negative number of cases
    // announces missing data: -20 means 20 cases with the flag set. The other style spends one
    // card on each of the three values.
    if (call.cardStyle == 0) {
        p.nblocs = field(card, 1, 4);
        p.ncases = field(card, 5, 4);
        p.missingFlag = p.ncases < 0 ? 1 : 0;
        p.ncases = std::abs(p.ncases);
        // Dropping the first 8 columns lets the reads below use the same positions in both styles:
        // NDIM stands in columns 9 to 12 of this card, but in 1 to 4 of the separate one.
        card = card.substr(8);
    } else {
        p.nblocs = field(card, 1, 8);
        p.ncases = field(nextCard(e), 1, 8);
        p.missingFlag = field(nextCard(e), 1, 4);
        card = nextCard(e);
    }
    p.ndim = field(card, 1, 4);
    p.out = field(card, 5, 4);
    p.iwght = field(card, 9, 4);
    p.niter = field(card, 13, 4);
    p.dec = field(card, 17, 4);
    p.metric = field(card, 21, 4);
    p.blind = field(card, 25, 4);
    p.blindo = field(card, 29, 4);

    if (p.nblocs <= 0) {
        e.list("0   +++ Error +++");
        e.list(" Number of blocks must be greater than zero.");
        e.list("");
        cm.errorNumber = 600;
        return;
    }
    // With the missing flag the first data row holds codes and not observations, as PLSXDP
    // expects, so one more row is required: 2 rows pass without the flag, 3 with it.
    if (p.ncases <= 1 + p.missingFlag) {
        e.list("0   +++ Error +++");
        e.list(" Number of cases must be greater than two.");
        e.list("");
        cm.errorNumber = 605;
        return;
    }
    if (p.ndim == 0)
        p.ndim = 1;
    // OUT packs four print levels, one per decimal digit. OUT = 1070 splits into 1, 0, 7 and 0;
    // the zeros then take their defaults 2 and 5, and OUT is rebuilt as 1275.
    const std::int32_t thousands = p.out / 1000;
    const std::int32_t hundreds = p.out / 100 % 10;
    const std::int32_t tens = p.out / 10 % 10;
    const std::int32_t units = p.out % 10;
    // This echo comes before defaults and limits are applied, so it shows the parameters as they
    // were on the cards. The later echo shows the values in effect.
    if (tens == 8 || tens == 9)
        shortEcho(e, {p.nblocs, p.ncases, p.ndim, p.out, p.iwght, p.niter, p.dec, p.metric,
                      p.blind, p.blindo});

    p.iwght = std::clamp(p.iwght, 1, 3);
    if (p.niter == 0)
        p.niter = 100;
    if (p.dec == 0)
        p.dec = 5;
    p.dec = std::clamp(p.dec, 1, 8);
    // The stop threshold for CR1 in PLSX4; DEC = 5 gives 0.00001.
    p.accuracy = 1.0 / std::pow(10.0, p.dec);
    p.metric = std::clamp(p.metric, 1, 5);
    // Limits the block number but keeps its sign: with 4 blocks, -6 becomes -4. Zero stays zero
    // and leaves blindfolding off.
    const std::int32_t sign = p.blind < 0 ? -1 : 1;
    p.blind = sign * std::min(std::abs(p.blind), p.nblocs);
    p.blindfoldLevel = outDigit(thousands, 2);
    p.cycleLevel = outDigit(hundreds, 2);
    p.printLevel = outDigit(tens, 5);
    p.resultsLevel = outDigit(units, 5);
    p.out = p.blindfoldLevel * 1000 + p.cycleLevel * 100 + p.printLevel * 10 + p.resultsLevel;

    const std::int32_t level = p.printLevel;
    if (level >= 2 && level <= 4)
        shortEcho(e, {p.nblocs, p.ncases, p.ndim, p.out, p.iwght, p.niter, p.dec, p.metric,
                      p.blind, p.blindo});
    else if (level >= 5)
        longEcho(e, p);

    // The block table comes first in the workspace so that its integer positions stay low.
    std::int32_t position = 0;
    // Room for 8 integers per block. The position returned counts from 1, hence the subtraction
    // below, and 0 means that nothing was reserved.
    SPACE8(e, 8 * p.nblocs, position, kIntegers);
    if (position == 0)
        return;
    run.blocks = call.integer.subspan(static_cast<std::size_t>(position) - 1,
                                      8 * static_cast<std::size_t>(p.nblocs));
    std::fill(run.blocks.begin(), run.blocks.end(), 0);
    // The counts are read straight into the front of the table, which works because the MV count
    // is its first column and the table is stored column by column. Moving kBlockMvCount would
    // break this.
    const std::span<std::int32_t> counts = run.blocks.first(static_cast<std::size_t>(p.nblocs));
    readIntegers(e, counts);
    if (level >= 8)
        listIntegers(e, "0MV(j)  =", counts);

    // Negative counts refer to other LVs and bring no MVs of their own. Counts 3, -1 and 2 give
    // NMVTOT = 5 and MAXMV = 3.
    p.nmvtot = 0;
    p.maxmv = counts[0];
    for (std::int32_t n : counts) {
        if (n > 0)
            p.nmvtot += n;
        p.maxmv = std::max(p.maxmv, n);
    }
    // NDIM must be limited before the next line raises MAXMV. With a largest block of 3 MVs, 6
    // blocks and NDIM = 5, the result is 3 dimensions; in the reverse order all 5 would pass.
    p.ndim = std::max(1, std::min(p.ndim, p.maxmv));
    p.maxmv = std::max(p.maxmv, p.nblocs);
    checkCrossvalidation(e, run);
}

// Reads the rest of the deck in its fixed order: modes, deflation codes, MV names, design, data.
// Returns the last position needed in the packed storage, so the caller learns its length from
// here. PLSX1 must have set the sizes and the block table.
std::int32_t PLSX2(Engine& e, PlsxRun& run)
{
    CommonArea& cm = e.cm;
    const PlsxParameters& p = run.par;
    const std::int32_t nb = p.nblocs;
    const std::int32_t level = p.printLevel;

    std::vector<std::int32_t> values(static_cast<std::size_t>(nb));
    readIntegers(e, values);
    for (std::int32_t j = 1; j <= nb; ++j)
        run.block(j, kBlockMode) = values[static_cast<std::size_t>(j) - 1];
    if (level >= 8)
        listIntegers(e, "0LV-Mode=", values);
    readIntegers(e, values);
    for (std::int32_t j = 1; j <= nb; ++j)
        run.block(j, kBlockDeflation) = values[static_cast<std::size_t>(j) - 1];
    if (level >= 8)
        listIntegers(e, "0Deflate=", values);
    readNames(e, run.mvNames, p.nmvtot);
    if (level >= 8) {
        e.list("0VarName=");
        for (std::int32_t first = 1; first <= p.nmvtot; first += 5) {
            std::string line = first == 1 ? " " : "";
            for (std::int32_t i = first; i <= std::min(p.nmvtot, first + 4); ++i)
                line += nameOf(run.mvNames, i) + "    ";
            e.list(line);
        }
    }

    // The design matrix; its row labels name the LVs.
    const std::int32_t errorBefore = cm.errorNumber;
    cm.errorNumber = 0;
    readMatrix(e, run.d, run.lvNames, nb, nb);
    const std::int32_t readError = cm.errorNumber;
    cm.errorNumber = readError != 0 ? readError : errorBefore;
    if (level >= 8)
        MPRINN(e, run.d, nb, nb, run.lvNames, run.lvNames, 0, 9,
               "D(B)  .. Design of path coefficients");

    // Lays the blocks out one after another. The packed storage keeps NDIM*NBLOCS+NMVTOT positions
    // free in front and then gives each block a triangle. For blocks of 3 and 2 MVs and one
    // dimension, the MV ranges are 1 to 3 and 4 to 5, the triangles start at 8 and 14, and the
    // function returns 16.
    std::int32_t mvNext = 1;
    std::int32_t packedNext = p.ndim * nb + p.nmvtot + 1;
    for (std::int32_t j = 1; j <= nb; ++j) {
        // A block without MVs gets a last position one below its first, so loops over its MVs do
        // nothing.
        const std::int32_t n = std::max(0, run.block(j, kBlockMvCount));
        run.block(j, kBlockFirst) = mvNext;
        run.block(j, kBlockLast) = mvNext + n - 1;
        mvNext += n;
        run.block(j, kBlockPacked) = packedNext;
        packedNext += n * (n + 1) / 2;
        std::int32_t& mode = run.block(j, kBlockMode);
        run.anyOutward = run.anyOutward || mode == 0;
        run.anyInward = run.anyInward || mode == 1;
        // With one MV both modes lead to the same standardised LV, apart from its sign. As an
        // outward block it needs no inversion, and deflate does not take away its single MV, which
        // would end the dimension loop.
        if (mode == 1 && n == 1)
            mode = 0;
        bool exogenous = true;
        // Row J of the design holds the paths leading into LV J, so a row of zeros marks an LV
        // that no other explains.
        for (std::int32_t i = 1; i <= nb; ++i)
            exogenous = exogenous && run.D(j, i) == 0.0;
        run.block(j, kBlockExogenous) = exogenous ? 1 : 0;
        run.block(j, kBlockDeflation) = std::clamp(run.block(j, kBlockDeflation), 0, 3);
        run.block(j, kBlockUsed) = n;
        // Comes last because it may replace the count by a reference to another LV, while the
        // positions above are derived from the count as read.
        checkBlockMode(e, run, j);
    }

    if (level >= 2 && level <= 4) {
        listColumn(e, run, "0MV(j)  =", kBlockMvCount);
        listColumn(e, run, "0LV-Mode=", kBlockMode);
        listColumn(e, run, "0Deflate=", kBlockDeflation);
    } else if (level >= 5) {
        blockTable(e, run);
        if (level >= 6)
            MPRINN(e, run.d, nb, nb, run.lvNames, run.lvNames, 0, 9,
                   "D(B)  .. Design of path coefficients");
    }
    // A warning without an error number. It is tested after the loop, so an inward block that was
    // turned into an outward one for having a single MV does not trigger it.
    if (p.blind != 0 && run.block(std::abs(p.blind), kBlockMode) != 0) {
        e.list("");
        e.list("0   +++ Warning +++");
        e.list(" Crossvalidation makes sense only in Mode A block.");
    }

    const std::int32_t errorBeforeData = cm.errorNumber;
    cm.errorNumber = 0;
    readMatrix(e, run.data, run.caseNames, p.ncases, p.nmvtot);
    if (cm.errorNumber == 0)
        cm.errorNumber = errorBeforeData;
    if (level >= 7)
        MPRINN(e, run.data, p.ncases, p.nmvtot, run.caseNames, run.mvNames, 0, 9,
               "Y  .. Raw data matrix, as read in   ");
    return packedNext - 1;
}

// Prepares the data once before the first dimension: unifies the missing codes, has STAR compute
// the moments, and sets the starting statistics of the MVs. The weights of 1 set here are what
// PLSX4 starts from.
void PLSXDP(Engine& e, PlsxRun& run)
{
    const PlsxParameters& p = run.par;
    const double missing = e.cm.missingCode;
    if (p.missingFlag != 0) {
        for (std::int32_t k = 1; k <= p.nmvtot; ++k) {
            const std::span<double> column = run.dataColumn(k);
            // The first row holds a missing code for each MV. It is saved before the row is
            // overwritten: a column 99, 5, 99, 3 becomes missing, 5, missing, 3. Turning the code
            // row itself into missing values keeps it out of sums that skip them. The match is
            // exact, without tolerance.
            const double code = column[0];
            for (std::size_t c = 1; c < column.size(); ++c)
                if (column[c] == code)
                    column[c] = missing;
            column[0] = missing;
        }
    }
    // Metrics 1 and 2 ask STAR for moment mode 2, metrics 3 and 4 for mode 1, and metric 5 for
    // mode 3.
    const std::int32_t momentMode = p.metric <= 2 ? 2 : (p.metric <= 4 ? 1 : 3);
    STAR(e, run.data, p.ncases, p.nmvtot, p.metric, momentMode, run.means, run.sds,
         run.moments);

    if (p.printLevel >= 6) {
        e.list("1Means and Standard Deviations of Data Matrix.");
        e.list(" " + std::string(40, '='));
        e.list(" Variable            Mean   Stand.Deviat.");
        e.list(" " + std::string(40, '-'));
        for (std::int32_t j = 1; j <= p.nblocs; ++j) {
            const std::int32_t mode = run.block(j, kBlockMode);
            if (mode < 0 || mode > 4)
                continue;
            for (std::int32_t i = run.block(j, kBlockFirst); i <= run.block(j, kBlockLast); ++i) {
                std::string line = " " + nameOf(run.mvNames, i);
                fortran::putF(line, at(run.means, i), 17, 4);
                fortran::putF(line, at(run.sds, i), 15, 4);
                e.list(line);
            }
        }
        e.list(" " + std::string(40, '='));
        e.list("");
        MPRINN(e, run.moments, p.nmvtot, p.nmvtot, run.mvNames, run.mvNames, 3, 7,
               "S  .. MV-Covariance matrix  ");
    }

    for (std::int32_t j = 1; j <= p.nblocs; ++j) {
        const std::int32_t mode = run.block(j, kBlockMode);
        if (mode < 0 || mode > 4)
            continue;
        for (std::int32_t i = run.block(j, kBlockFirst); i <= run.block(j, kBlockLast); ++i) {
            // The stored mean and deviation depend on the metric. For an MV with mean 4 and
            // deviation 2, metric 1 stores 0 and 1, metric 2 stores 0 and 2, and metrics 3 to 5
            // store 4 and 2.
            const double mean = p.metric <= 2 ? 0.0 : at(run.means, i);
            const double sd = p.metric == 1 ? 1.0 : at(run.sds, i);
            run.mv(i, kMvWeight) = 1.0;
            run.mv(i, kMvMean) = mean;
            run.mv(i, kMvSd) = sd;
            run.mv(i, kMvLocation) = mean;
            // Before any LV is estimated the residual variance is the full variance, here the
            // squared deviation, and communality and redundancy start at 0.
            run.mv(i, kMvResidual) = sd * sd;
            run.mv(i, kMvCommunality) = 0.0;
            run.mv(i, kMvRedundancy) = 0.0;
        }
    }
}

}  // namespace kestrova::engine

/*
 * Runs a deck of command cards from start to finish and writes its listing. GOPLS and GOPLS2 reach
 * the common body enter through enterByPath, while runEngine calls it directly and gathers the
 * outcome of each module run through OutcomeRecorder. enter opens the files, allocates the
 * workspace, resets the common area and hands over to PLSM, whose monitor loop looks up each
 * card's first four characters and either runs a module or changes a setting. Everything shares
 * the Engine: a pending error number in its common area is printed, counted and cleared by ERROR,
 * and progress leaves through its send. INITCM has to run before other code fills the common area,
 * because it replaces all of it.
 */
#include "engine/entry_monitor.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "engine/fortran_format.h"
#include "engine/side_by_side.h"
#include "engine/utilities.h"
#include "engine/workspace.h"

namespace kestrova::engine {

using fortran::putI;

namespace {

// The command words in table order; groups start at the positions of kGroupStart.
constexpr std::array<const char*, 70> kCommandWords = {
    "LVPX", "PLSX", "lvpx", "plsx",                  // 1
    "LVPC", "PLSC", "lvpc", "plsc",                  // 2
    "LVP3", "PLS3", "lvp3", "pls3",                  // 3
    "LVPG", "PLSG", "SIMU", "lvpg", "plsg", "simu",  // 4
    "SCAL", "scal",                                  // 5
    "CONV", "conv",                                  // 6
    "TEST", "test",                                  // 7
    "MANU", "manu",                                  // 8
    "NCOL", "COLS", "ncol", "cols",                  // 9
    "NROW", "ROWS", "nrow", "rows",                  // 10
    "WORK", "WORD", "work", "word",                  // 11
    "EDIT", "edit",                                  // 12
    "COMM", "comm", "C   ", "c   ",                  // 13
    "CEND", "cend",                                  // 14
    "TIME", "time",                                  // 15
    "PARM",                                          // 16
    "XXXX", "XXXX", "XXXX", "XXXX", "XXXX",          // 17
    "XXXX", "XXXX", "XXXX", "XXXX", "XXXX",          // 18
    "STOP", "stop", "FINI", "fini", "QUIT",          // 19
    "quit", "END ", "end ", "EXIT", "exit",          //
    "PLS ",                                          // 20
};
// One-based positions into kCommandWords, in ascending order, which groupOf relies on. A word
// added to a group shifts the start of every later group, and the size 70 is repeated in
// commandTable, in runMonitor's table and in its INDFC4 call.
constexpr std::array<std::int32_t, 20> kGroupStart = {1,  5,  9,  13, 19, 21, 23, 25, 27, 31,
                                                      35, 39, 41, 45, 47, 49, 50, 55, 60, 70};

// Values are one-based indexes into kGroupStart. The groups up to kLastModuleGroup also select the
// module: group g runs e.modules[g - 1].
enum Group : std::int32_t {
    kLastModuleGroup = 8,
    kColumns = 9,
    kRows = 10,
    kWork = 11,
    kEdit = 12,
    kComment = 13,
    kCommentEnd = 14,
    kTime = 15,
    kParameter = 16,
    kReserved1 = 17,
    kReserved2 = 18,
    kStop = 19,
    kMonitorName = 20,
};

struct Message {
    std::int32_t number;
    const char* text;
};

// The message table, searched in this order; entry 0 stands for numbers without a text.
constexpr std::array<Message, 19> kMessages = {{
    {900, "More Work Space in core required."},
    {950, "Read Matrix, invalid input-file number."},
    {951, "Read Matrix, Matrix Type must be in (1 ... 5)."},
    {952, "Read Matrix, Matrix Card Image must be in (1 ... 4)."},
    {953, "Read Matrix, invalid combination (IS,IF)."},
    {954, "Read Natrix, invalid combination (IS,IP)."},
    {940, "Inversion, matrix not positive definite."},
    {941, "Inversion, result may not be accurate."},
    {942, "Orthonomatiozation, a singular matrix."},
    {600, "N of Blocks must be greater than zero."},
    {601, "N of LV-s must be greater than zero."},
    {602, "N of MV-s in block must be greater than zero."},
    {603, "A LV has no indicators."},
    {604, "Invalid Measurement Design."},
    {610, "Two LV-s have become identical."},
    {611, "Inner approximation error with cconstruct."},
    {612, "Outer approximation error with construct."},
    {0, "+++ Error in ERROR message routine, no message text found."},
    {100, "PLS Monitor found invalid Command word."},
}};

// Packs the words into the Word form that runMonitor makes from a card, so that INDFC4 compares
// like with like.
std::array<Word, 70> commandTable()
{
    std::array<Word, 70> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = word(kCommandWords[i]);
    return table;
}

// The group of the word at table position POS: the last group starting at or before it.
std::int32_t groupOf(std::int32_t pos)
{
    // The starts ascend, so the last assignment wins and no early exit is needed. Position 15
    // ("SIMU") passes the starts 1, 5, 9 and 13 but not 19, which gives group 4. Only a position
    // below 1 would give 0, and runMonitor sorts out position 0 beforehand.
    std::int32_t group = 0;
    for (std::size_t i = 0; i < kGroupStart.size(); ++i)
        if (kGroupStart[i] <= pos)
            group = static_cast<std::int32_t>(i) + 1;
    return group;
}

// The number of a command card: columns 5 to 10 as six digits.
std::int32_t cardNumber(const std::string& card)
{
    // The card must hold at least 4 characters, since substr throws std::out_of_range when it
    // starts past the end.
    return INTD(std::string_view(card).substr(4, 6), 6);
}

// Reports an invalid command word: error 100 and the "PLS-Command was" block.
void invalidCommand(Engine& e, const std::string& card)
{
    CommonArea& cm = e.cm;
    // ERROR takes its text from this number and clears it again, so nothing stays pending for the
    // next command.
    cm.errorNumber = 100;
    ERROR(e);
    const std::string lines[] = {
        "",
        "0        PLS-Command was  " + card.substr(0, 4),
        "         " + card.substr(4, 36),
        "         " + card.substr(40, 32),
        "         Further input is scanned, until a valid command is found.",
    };
    for (const std::string& line : lines) {
        // When both units are the same the block is written once, through the message unit;
        // otherwise the listing gets its own copy.
        if (cm.messageUnit != 0)
            e.write(cm.messageUnit, line);
        if (cm.listingUnit != cm.messageUnit)
            e.list(line);
    }
}

// Copies a comment block that opens with CARD; returns true when a "STOP" card (or the end
// of the deck) inside it ended the monitor run.
bool commentBlock(Engine& e, std::string& card)
{
    e.list("");
    e.list("0     Comments..");
    for (;;) {
        // Listing comes before reading, so the opening card appears in the listing but the CEND or
        // STOP card that closes the block does not.
        e.list(" " + card);
        if (!e.readCard(card))
            return true;
        const std::string_view w = std::string_view(card).substr(0, 4);
        // Only the upper-case STOP counts here. Other end words, such as "END " or "stop", are
        // listed as comment text.
        if (w == "STOP")
            return true;
        if (w == "CEND" || w == "cend")
            return false;
    }
}

// True when the next line of the card input opens a comment block; reads nothing.
bool commentBlockNext(CardFile& deck)
{
    // The line is put back with its newline, so the next read meets it as a whole line. Only
    // upper-case "COMM" counts; the other comment words do not mark the start of a part. With no
    // line left the answer is false.
    std::string line;
    if (!deck.readLine(line))
        return false;
    deck.unread(line + "\n");
    return line.starts_with("COMM");
}

// The six digits hold a two-digit index and a four-digit value: 120305 gives index 120305 / 10000
// = 12 and value 120305 % 10000 = 305, so parameters[12] becomes 305.
void parameterCard(Engine& e, const std::string& card)
{
    const std::int32_t n = cardNumber(card);
    const std::int32_t index = n / 10000;
    const std::int32_t value = n % 10000;
    // An index of 0 or above 49 stores nothing, though the card is still echoed to the listing
    // below.
    if (index >= 1 && index <= 49)
        e.cm.parameters[static_cast<std::size_t>(index)] = value;
    std::string line = "0Parameter(";
    putI(line, index, 2);
    line += ") = ";
    putI(line, value, 4);
    e.list(line);
}

// Reports the outcome of a module run to the window, the status array and the listing.
void reportModuleRun(Engine& e, std::span<std::int32_t> status, bool statusReports)
{
    // A module signals failure in one of two ways: by leaving an error number, which is printed
    // here through ERROR, or by setting moduleFailed to 1, which adds no message here.
    CommonArea& cm = e.cm;
    bool failed = false;
    if (cm.errorNumber != 0) {
        ERROR(e);
        failed = true;
    } else if (cm.moduleFailed == 1) {
        failed = true;
    }
    // Cleared after every run, or one failure would mark the following runs as failed too.
    cm.moduleFailed = 0;
    if (failed) {
        statusReports ? ERR2(e, status) : ERR(e);
        e.list("0        ==KSTW problem, eh?");
    } else {
        statusReports ? OK2(e, status) : OK(e);
        e.list("0        ==KSTW no prob, eh?");
    }
}

// The time is passed in from the engine's clock, so a setup with a fixed clock gives the same
// heading on every run.
void banner(Engine& e, const TimeOfDay& t, const char* versionDate)
{
    e.list(std::string(" ") + "       K   E   S   T R O V A                    ");
    e.list(std::string(" ") + "                for                             ");
    e.list(std::string(" ") + "     Partial Least Squares Analysis             ");
    e.list(std::string(" ") + versionDate);
    e.list(" ");
    std::string line = std::string(" ") + "   YEAR-MONTH-DAY: ";
    putI(line, t.year, 4);
    line += "-";
    putI(line, t.month, 2, 2);
    line += "-";
    putI(line, t.day, 2, 2);
    e.list(line);
    line = std::string(" ") + "    HOUR:MIN:SECS: ";
    putI(line, t.hour, 2, 2);
    line += ":";
    putI(line, t.minute, 2, 2);
    line += ":";
    putI(line, t.second, 2, 2);
    e.list(line + ".");
    e.list(" ");
    e.list(std::string(" ") + " (HOWDY PARDNER!!  HOW Y'ALL  DOING, EH?)         ");
}

// A workspace area of SIZE words; empty when SIZE is not positive or memory is short.
template <class T>
std::unique_ptr<T[]> allocateArea(std::int32_t& size)
{
    // SIZE is set to 0 whenever no memory is returned, so the spans built from pointer and size
    // never claim words behind a null pointer.
    if (size <= 0) {
        size = 0;
        return nullptr;
    }
    // The nothrow form turns a shortage into an empty area, and the run goes on with size 0
    // instead of ending as out of memory. Numbers in the new area are uninitialised, so a reader
    // must have written them first.
    std::unique_ptr<T[]> area(new (std::nothrow) T[static_cast<std::size_t>(size)]);
    if (!area)
        size = 0;
    return area;
}

// GOPLS prints the first date and GOPLS2 the second; runEngine chooses by the banner its request
// names.
constexpr const char* kMainBannerDate = "           (2004 Feb 27)                        ";
constexpr const char* kSecondBannerDate = "           (2003 Oct 27)                        ";

// Whether the names A and B denote one file: the same file once links are followed, or the
// same absolute name when either does not exist yet.
bool sameFile(const std::string& a, const std::string& b)
{
    // equivalent sets an error when a file is missing, as the listing usually is before a first
    // run. That is no verdict, so the comparison of names below decides.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // When a name cannot be resolved the answer is false, and the caller goes on to open the
    // files.
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

// The common body of the entries: runs DECK_PATH, or the deck SOURCE gives when there is
// one, and writes the listing BASE + ".lst".
std::int32_t enter(ProgressSink* window, std::int32_t messageId, const WorkspaceSizes& sizes,
                   std::int32_t cardStyle, std::span<std::int32_t> status,
                   const std::string& deckPath, const std::string& base, const char* versionDate,
                   const EngineSetup& setup, DeckSource* source = nullptr)
{
    try {
        Engine e(window, messageId);
        e.clock = setup.clock;
        e.modules = setup.modules;
        e.crossLoadingWriter = setup.crossLoadingWriter;
        e.moduleErrors = setup.moduleErrors;
        e.estimatesReceiver = setup.estimates;
        e.threads = setup.threads;
        e.cancelled = setup.cancelled;

        // A deck "run.lst" has the base "run" and thus the listing "run.lst". The comparison has
        // to come before the listing is opened for output, which could destroy the cards. It
        // applies to a deck from SOURCE as well, although DECK_PATH is then never opened.
        const std::string listingPath = base + ".lst";
        if (sameFile(deckPath, listingPath))
            return kEntryListingIsDeck;
        if (source != nullptr)
            e.deck.openSource(*source);
        // The deck is tried first and the test stops at the first failure, so a deck that cannot
        // be opened leaves an existing listing untouched.
        if ((source == nullptr && !e.deck.open(deckPath)) || !e.listing.open(listingPath))
            return kEntryFilesNotOpened;
        // These come after the checks above, so a refused run does not touch either file.
        e.data.open(base + ".DAT");
        touchFile(base + ".LLV");

        // Copies, because allocateArea sets a size to 0 when it cannot supply the area.
        std::int32_t realSize = sizes.realWords, integerSize = sizes.integerWords,
                     charSize = sizes.characterWords;
        auto realArea = allocateArea<double>(realSize);
        auto integerArea = allocateArea<std::int32_t>(integerSize);
        auto charArea = allocateArea<Word>(charSize);

        const TimeOfDay now = e.clock();
        // Assigns a fresh common area, so the workspace limits stored in e.cm further down must be
        // set after this call.
        INITCM(e);
        RUN1(e);
        banner(e, now, versionDate);

        std::int32_t p = 1;
        SPACE1(e, p);
        ModuleCall call;
        call.real = {realArea.get(), static_cast<std::size_t>(realSize)};
        call.integer = {integerArea.get(), static_cast<std::size_t>(integerSize)};
        call.character = {charArea.get(), static_cast<std::size_t>(charSize)};
        call.realPosition = p;
        // Converts a one-based position counted in 8-byte reals into the position of the 4-byte
        // integer at the same byte offset: p = 101 gives 100 * 8 / 4 + 1 = 201, and p = 1 stays 1.
        call.integerPosition = (p - 1) * 8 / 4 + 1;
        call.characterPosition = 1;
        call.cardStyle = cardStyle;
        // PLSM takes this as the workspace size to request until a WORK card names another.
        e.cm.realAvailable = realSize;
        e.cm.charLimit = charSize;
        e.cm.charPointer = 1;
        e.integerAreaSize = integerSize;

        PLSM(e, call, status);

        // Closing comes before failed() is asked, so that trouble with the last lines can still
        // count, and before the removal below, since some platforms refuse to delete an open file.
        e.listing.close();
        e.data.close();
        e.deck.close();
        if (e.runCancelled) {
            // A listing cut short must not pass for a finished one.
            std::error_code ignored;
            // A failed removal is ignored; the caller still learns that the run was cancelled,
            // which also takes precedence over a write failure.
            std::filesystem::remove(listingPath, ignored);
            return kEntryCancelled;
        }
        return e.listing.failed() || e.crossLoadingsFailed ? kEntryWriteFailed : kEntryDone;
    } catch (const std::bad_alloc&) {
        // Unwinding has already destroyed the Engine and the workspace areas when this is reached.
        // Other exceptions pass through to the caller.
        return kEntryOutOfMemory;
    }
}

// The entries' own form: PATH of PATH_LENGTH characters, the last EXTENSION_LENGTH of them
// after its last period.
std::int32_t enterByPath(ProgressSink* window, std::int32_t pathLength, std::int32_t messageId,
                         const WorkspaceSizes& sizes, std::int32_t cardStyle,
                         std::span<std::int32_t> status, std::int32_t extensionLength,
                         const char* path, const char* versionDate, const EngineSetup& setup)
{
    // PATH is read by its length and needs no terminating null, but a null pointer or a length
    // below 1 names no deck.
    if (!path || pathLength <= 0)
        return kEntryFilesNotOpened;
    try {
        // The base name drops the extension together with its period.
        const std::string deckPath(path, static_cast<std::size_t>(pathLength));
        // For "demo.crd" with extension length 3 the base length is 8 - 3 = 5; the fifth character
        // is the period, so it drops to 4 and the base is "demo". The clamp keeps an extension
        // length that is negative or longer than the path from leaving the string.
        std::int32_t baseLength = pathLength - std::clamp(extensionLength, 0, pathLength);
        if (baseLength > 0 && deckPath[static_cast<std::size_t>(baseLength) - 1] == '.')
            --baseLength;
        const std::string base = deckPath.substr(0, static_cast<std::size_t>(baseLength));
        return enter(window, messageId, sizes, cardStyle, status, deckPath, base, versionDate,
                     setup);
    } catch (const std::bad_alloc&) {
        // Covers the strings built in this function; enter handles shortages of its own.
        return kEntryOutOfMemory;
    }
}

// Passes every progress message on and notes the outcome of each module run.
class OutcomeRecorder : public ProgressSink {
public:
    // Owns neither argument: DECKS must outlive the recorder, and NEXT may be null.
    OutcomeRecorder(ProgressSink* next, std::vector<DeckOutcome>& decks)
        : next_(next), decks_(decks)
    {
    }
    void engineProgress(std::int32_t messageId, std::int32_t first, std::int32_t second) override
    {
        // Only the second number tells the kind of message. The first may be a cycle number from
        // RUN3, so a 5 or 6 there means nothing here.
        if (second == 5)
            decks_.push_back(DeckOutcome::Clean);
        else if (second == 6)
            decks_.push_back(DeckOutcome::Failed);
        // The outcome is stored before the message is passed on, so a receiver that looks at the
        // results already finds this run in them.
        if (next_ != nullptr)
            next_->engineProgress(messageId, first, second);
    }

private:
    ProgressSink* next_;
    std::vector<DeckOutcome>& decks_;
};

}  // namespace

// Counts module runs rather than deck files: a deck with two module cards that both succeed adds
// 2.
int EngineResult::cleanDecks() const
{
    return static_cast<int>(std::count(decks.begin(), decks.end(), DeckOutcome::Clean));
}

EngineResult runEngine(const EngineRequest& request, const EngineSetup* setup)
{
    EngineResult result;
    const std::string& deckPath = request.deckPath;
    // The path is needed even when the request brings its own deck source, because the listing's
    // name is derived from it. Without one, the result keeps its default values.
    if (deckPath.empty())
        return result;
    try {
        // The listing's base name drops the extension (after the last period of the file
        // name) together with its period.
        const std::size_t slash = deckPath.rfind('/');
        const std::size_t dot = deckPath.rfind('.');
        // A period counts only after the last slash. "/a.b/deck" has its period at 2 and its slash
        // at 4, so the whole path is the base; "/a/deck.crd" gives "/a/deck".
        const bool hasExtension =
            dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string base = hasExtension ? deckPath.substr(0, dot) : deckPath;
        OutcomeRecorder recorder(request.progress, result.decks);
        // The status array is left empty because the recorder collects the outcomes. That also
        // leaves PLSM free to run side by side when the setup's thread count is not 1.
        const std::int32_t entry =
            enter(&recorder, request.messageId, request.workspace,
                  static_cast<std::int32_t>(request.cardStyle), {}, deckPath, base,
                  request.banner == EntryBanner::Main ? kMainBannerDate : kSecondBannerDate,
                  setup != nullptr ? *setup : EngineSetup{}, request.deckSource);
        switch (entry) {
        case kEntryDone:
            result.outcome = EntryOutcome::Done;
            break;
        case kEntryWriteFailed:
            result.outcome = EntryOutcome::WriteFailed;
            break;
        case kEntryListingIsDeck:
            result.outcome = EntryOutcome::ListingIsDeck;
            break;
        case kEntryOutOfMemory:
            result.outcome = EntryOutcome::OutOfMemory;
            break;
        case kEntryCancelled:
            result.outcome = EntryOutcome::Cancelled;
            break;
        // Takes in kEntryFilesNotOpened and any code without a case of its own.
        default:
            result.outcome = EntryOutcome::FilesNotOpened;
            break;
        }
    } catch (const std::bad_alloc&) {
        // Outcomes recorded before memory ran out stay in result.decks.
        result.outcome = EntryOutcome::OutOfMemory;
    }
    return result;
}

std::int32_t GOPLS(ProgressSink* window, std::int32_t pathLength, std::int32_t messageId,
                   std::int32_t realWords, std::int32_t integerWords,
                   std::int32_t characterWords, std::int32_t cardStyle,
                   std::int32_t extensionLength, const char* path, const EngineSetup& setup)
{
    return enterByPath(window, pathLength, messageId, {realWords, integerWords, characterWords},
                       cardStyle, {}, extensionLength, path, kMainBannerDate, setup);
}

std::int32_t GOPLS2(ProgressSink* window, std::int32_t pathLength, std::int32_t messageId,
                    std::int32_t realWords, std::int32_t integerWords,
                    std::int32_t characterWords, std::int32_t cardStyle,
                    std::span<std::int32_t> status, std::int32_t extensionLength,
                    const char* path, const EngineSetup& setup)
{
    return enterByPath(window, pathLength, messageId, {realWords, integerWords, characterWords},
                       cardStyle, status, extensionLength, path, kSecondBannerDate, setup);
}

void INITCM(Engine& e)
{
    CommonArea& cm = e.cm;
    cm = CommonArea{};
    cm.title.fill(' ');
    cm.zeroTolerance = R1MACH(4);
    cm.inversionTolerance = R1MACH(4);
    // The constants are rounded to single precision before widening. The missing code is therefore
    // about -9.9989996 rather than the double -9.999, and an exact comparison between the two
    // would fail.
    cm.accuracy.fill(static_cast<double>(1.0e-5f));
    cm.missingCode = static_cast<double>(-9.999f);
}

void endSummary(Engine& e)
{
    // This is the number of ERROR calls since INITCM, invalid commands included, not the number of
    // failed module runs.
    const std::int32_t count = e.cm.errorsReported;
    if (count == 0) {
        e.list("0        No errors reported.");
    } else if (count == 1) {
        e.list("0        1 error reported.");
    } else {
        std::string line = "0";
        putI(line, count, 10);
        e.list(line + " errors reported.");
    }
}

// Each pass falls through the steps SetUp, Cycle and Read as far as STATE requires, then handles
// one card. STATE is kept current throughout, so a later call can take up the deck where this one
// stopped.
MonitorStop runMonitor(Engine& e, MonitorState& state, const ModuleCall& call,
                       std::span<std::int32_t> status, MonitorLimit limit)
{
    CommonArea& cm = e.cm;
    // Built once, on the first call; C++ makes this initialisation safe when several threads
    // arrive together.
    static const std::array<Word, 70> table = commandTable();
    const bool statusReports = !status.empty() && status[0] != 0;
    ModuleCall areas = call;
    // The positions come from STATE, not from CALL, so a resumed monitor keeps those found by its
    // last set-up.
    areas.realPosition = state.realPosition;
    areas.integerPosition = state.integerPosition;
    areas.characterPosition = state.characterPosition;
    // Deliberately local: it covers only modules run in this call. The cards of a part can start
    // with a comment block, and without this flag NextPart would stop at that block before doing
    // any work.
    bool ranModule = false;
    std::string card;

    for (;;) {
        if (state.step == MonitorStep::SetUp) {
            std::int32_t p = 1;
            // SPACE3 works from the requested size, and all three positions are renewed together;
            // the integer position follows from the real one as in enter.
            SPACE3(e, state.requested, p);
            areas.realPosition = state.realPosition = p;
            areas.integerPosition = state.integerPosition = (p - 1) * 8 / 4 + 1;
            areas.characterPosition = state.characterPosition = 1;
            state.step = MonitorStep::Cycle;
        }
        if (state.step == MonitorStep::Cycle) {
            // Cancelling is asked about between module runs, never before the first one in this
            // call.
            if (ranModule && e.cancelled && e.cancelled())
                return MonitorStop::Cancelled;
            CPTIME(e, cm.listingUnit, e.clockLast, e.clockStart);
            LOCATN(cm.listingUnit, 1);
            // An unknown word does not replace this name, so an error reported for it names the
            // monitor, or the last settings word recognised since.
            cm.moduleName = word("PLS ");
            state.step = MonitorStep::Read;
        }
        // Tested before a card is taken, so the first card of the next part stays in the deck for
        // whoever continues. The look ahead is made only once a module has run.
        if ((limit == MonitorLimit::LinesLeft && !e.deck.lineLeft()) ||
            (limit == MonitorLimit::NextPart && ranModule && commentBlockNext(e.deck)))
            return MonitorStop::PartEnd;
        // A deck that ends without an end word ends the run as an end word would; a deck
        // whose source stopped ends it as a cancel does.
        if (!e.readCard(card))
            return e.deck.sourceStopped() ? MonitorStop::Cancelled : MonitorStop::DeckEnd;
        // Only the first four columns identify a command, so "TESTING" acts as "TEST", and
        // three-letter words such as "END " need their blank.
        const Word w = word(std::string_view(card).substr(0, 4));
        const std::int32_t pos = INDFC4(table, w, 70);
        if (pos == 0) {
            // Only the first of a series of unknown words is reported; the rest are skipped in
            // silence until a known word clears the flag.
            if (!state.scanning) {
                invalidCommand(e, card);
                state.scanning = true;
            }
            continue;
        }
        const std::int32_t group = groupOf(pos);
        cm.moduleName = w;
        state.scanning = false;
        // Drops any leftover number, so that reportModuleRun judges this command alone.
        cm.errorNumber = 0;
        if (group <= kLastModuleGroup) {
            const Module& module = e.modules[static_cast<std::size_t>(group) - 1];
            const std::int32_t errorsBefore = cm.errorsReported;
            // A group whose slot is empty runs nothing but still passes through the report below.
            if (module)
                module(e, areas);
            reportModuleRun(e, status, statusReports);
            // The difference is taken after reportModuleRun, because an error the module left
            // pending is counted only there.
            if (e.moduleErrors)
                e.moduleErrors(cm.errorsReported - errorsBefore);
            if (e.estimatesReceiver)
                e.estimatesReceiver(e.estimates);
            // Emptied even when nobody receives them, so one module's estimates never reach the
            // receiver as those of the next.
            e.estimates = {};
            state.step = MonitorStep::Cycle;
            ranModule = true;
            continue;
        }
        switch (group) {
        case kColumns:
            // Widths are forced into 30 to 133: a card asking for 20 gives 30, one asking for 200
            // gives 133.
            cm.lineWidth = std::clamp(cardNumber(card), 30, 133);
            break;
        case kRows:
            cm.pageLength = cardNumber(card);
            break;
        case kWork:
            // Going back to SetUp makes the new size take effect before the next card is read.
            state.requested = cardNumber(card);
            state.step = MonitorStep::SetUp;
            break;
        case kEdit:
            // This is the same slot a PARM card with index 1 writes, so a later "PARM010000" sets
            // it back to 0.
            cm.parameters[1] = 1;
            e.list("");
            e.list("0        Only    E  D  I  T    Run.");
            e.list("");
            break;
        case kComment:
        case kCommentEnd:
            // CARD now holds the last card read in the block, and the next pass replaces it. The
            // deck's end inside a block also comes back as true and so counts as an end word.
            if (commentBlock(e, card))
                return MonitorStop::EndWord;
            break;
        case kTime: {
            std::string line = "0        CP-Time limit for LISREL is";
            putI(line, cardNumber(card), 6);
            e.list("");
            e.list(line);
            e.list("");
            break;
        }
        case kParameter:
            parameterCard(e, card);
            break;
        case kStop:
            return MonitorStop::EndWord;
        default:  // the reserved words and the monitor's own name
            // These words are in the table, so the scanning flag was cleared above and each of
            // them is reported, even in the middle of a series of unknown words.
            invalidCommand(e, card);
            state.scanning = true;
            break;
        }
    }
}

void PLSM(Engine& e, const ModuleCall& call, std::span<std::int32_t> status)
{
    CPTIME(e, 0, e.clockLast, e.clockStart);
    MonitorState state;
    state.requested = e.cm.realAvailable;
    const bool statusReports = !status.empty() && status[0] != 0;
    // Only one monitor may run when STATUS is to be filled, since its elements follow the order of
    // the runs. Any thread count other than 1, including 0, selects the side-by-side run.
    const MonitorStop stop = e.threads != 1 && !statusReports
                                 ? runSideBySide(e, state, call)
                                 : runMonitor(e, state, call, status, MonitorLimit::None);
    // A cancelled run gets no summary, as enter removes its listing anyway.
    if (stop == MonitorStop::Cancelled)
        e.runCancelled = true;
    else
        endSummary(e);
}

void ERROR(Engine& e)
{
    CommonArea& cm = e.cm;
    ++cm.errorsReported;
    const Message* entry = nullptr;
    for (const Message& m : kMessages) {
        if (m.number == cm.errorNumber) {
            entry = &m;
            break;
        }
    }
    // The table has to keep its entry 0: without it ENTRY would still be null when its text is
    // read below.
    if (!entry) {
        for (const Message& m : kMessages)
            if (m.number == 0)
                entry = &m;
    }
    // Texts are kept as whole 4-character words.
    std::string text = entry->text;
    // Rounds the length up to a multiple of 4 and fills with blanks: the 23 characters of "A LV
    // has no indicators." give (23 + 3) / 4 * 4 = 24.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    std::string rest;
    putI(rest, cm.errorNumber, 4);
    rest += " in ";
    rest += wordText(cm.moduleName);
    rest += ",  ";
    rest += text;
    if (cm.messageUnit >= 0) {
        e.write(cm.messageUnit, "    +++ Error" + rest);
        e.write(cm.messageUnit, "");
    }
    if (cm.listingUnit != cm.messageUnit) {
        // The leading 0 is the Fortran carriage-control character for double spacing, not part of
        // the message.
        e.list("0   +++ Error" + rest);
        e.list("");
    }
    // Once cleared, the number no longer tells reportModuleRun of a failure, so a module that
    // calls ERROR itself must set moduleFailed for its run to count as failed.
    cm.errorNumber = 0;
}

void RUN1(Engine& e)
{
    e.send(0, 1);
}

void RUN2(Engine& e)
{
    e.send(0, 2);
}

// The cycle number travels as the first value; the 3 alone marks the kind of message.
void RUN3(Engine& e, std::int32_t cycle)
{
    e.send(cycle, 3);
}

void RUN4(Engine& e)
{
    e.send(0, 4);
}

void OK(Engine& e)
{
    e.send(1, 5);
}

void ERR(Engine& e)
{
    e.send(2, 6);
}

void OK2(Engine& e, std::span<std::int32_t> status)
{
    REPORTDECKSTATUS(e, status, 1, 5);
}

void ERR2(Engine& e, std::span<std::int32_t> status)
{
    REPORTDECKSTATUS(e, status, 2, 6);
}

void REPORTDECKSTATUS(Engine& e, std::span<std::int32_t> status, std::int32_t first,
                      std::int32_t second)
{
    if (status.size() >= 2) {
        // Element 2 counts on even when the array is full. With 4 elements and a start at 2, the
        // first two runs fill elements 3 and 4; the third raises the position to 5 and stores
        // nothing.
        const std::int32_t position = ++status[1];
        // The lower bound protects the two leading elements if the caller started the position
        // below 2.
        if (position >= 3 && static_cast<std::size_t>(position) <= status.size())
            status[static_cast<std::size_t>(position) - 1] = second;
    }
    // The message is sent whether or not STATUS had room.
    e.send(first, second);
}

}  // namespace kestrova::engine

#include "shell/batch_interpreter.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <system_error>

#include "model/document.h"
#include "model/number_text.h"
#include "model/run_settings.h"
#include "shell/command_queue.h"
#include "shell/command_target.h"
#include "shell/group_raw_files.h"
#include "support/file_stream.h"
#include "support/host.h"

namespace kestrova {

namespace {

// A line and its line end fit in 2,048 bytes: the longest line holds 2,047 characters.
constexpr std::size_t kLineBytes = kMaxPath;
constexpr std::size_t kMaxWords = 10;

using Words = std::array<std::string_view, kMaxWords>;

// One line being executed: its words and everything a statement may act on.
struct Line {
    Words words{};
    const std::string& directory;
    const std::string& batchFile;
    BatchSettings& settings;
    CommandTarget& target;
    CommandQueue& queue;
    BatchState closesAs = BatchState::Open;    // set by the statements that end the batch
    BatchState failure = BatchState::UnknownStatement;  // why a -32000 closes the batch
    int failureStatus = kFailed;

    const std::string_view& operator[](std::size_t i) const { return words[i]; }

    void post(int number, CommandArguments arguments = {},
              CommandOrigin origin = CommandOrigin::Batch)
    {
        queue.post(Command{number, origin, std::move(arguments)});
    }
    int fail(BatchState why, int status = kFailed)
    {
        failure = why;
        failureStatus = status;
        return kFailed;
    }
};

// Splits TEXT at white space into at most ten words; later words are dropped. A word that
// begins with a double quote runs to the next double quote (or the end of the line) and
// keeps its white space, without the quotes, so that paths with spaces can be written.
Words splitWords(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    Words words{};
    std::size_t count = 0;
    std::size_t start = text.find_first_not_of(kSpace);
    while (start != std::string_view::npos && count < kMaxWords) {
        std::size_t end = 0;
        if (text[start] == '"') {
            const std::size_t close = std::min(text.find('"', start + 1), text.size());
            words[count++] = text.substr(start + 1, close - start - 1);
            end = std::min(close + 1, text.size());
        } else {
            end = std::min(text.find_first_of(kSpace, start), text.size());
            words[count++] = text.substr(start, end - start);
        }
        start = text.find_first_not_of(kSpace, end);
    }
    return words;
}

int toInt(std::string_view word)
{
    const long long value = parseLeadingInteger(word).value_or(0);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// --- FILE -----------------------------------------------------------------------------

int openProject(Line& line)
{
    CommandArguments arguments;
    arguments.projectFile = line[3] == "MACRO_PATH" ? line.directory + std::string(line[2])
                                                    : std::string(line[2]);
    if (arguments.projectFile.size() >= kMaxPath)
        return line.fail(BatchState::StatementFailed);
    line.post(command::kOpenProject, std::move(arguments));
    return kOk;
}

int projectOptions(Line& line)
{
    if (line[2] != "SETPROJECTPATH")
        return kOk;
    struct Kind {
        std::string_view word;
        int kind;
    };
    static constexpr Kind kKinds[] = {{"ALL", project_path::kAll},
                                      {"RAW", project_path::kRawData},
                                      {"GPH", project_path::kGraphFiles},
                                      {"OUTPUT", project_path::kAllOutput},
                                      {"OUTPUT_ENV", project_path::kAllOutputEnvironment}};
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const Kind& k) { return k.word == line[3]; });
    if (found == std::end(kKinds))
        return line.fail(BatchState::StatementFailed);
    CommandArguments arguments;
    arguments.projectPathKind = found->kind;
    arguments.projectPath = line[4];
    line.post(command::kSetProjectPath, std::move(arguments));
    return kOk;
}

int openGraph(Line& line)
{
    CommandArguments arguments;
    arguments.graphFile = line[2];
    arguments.rawDataFile = line[3];
    line.post(command::kOpenGraph, std::move(arguments));
    return kOk;
}

// The model of a model text and its CSV data become the open document; a model that
// cannot be imported stops the batch, so that no later line runs or saves another model.
int importModel(Line& line)
{
    if (line[2].empty() || line[3].empty() ||
        line.target.importModel(line[2], line[3], {}) != kOk)
        return line.fail(BatchState::StatementFailed);
    line.post(command::kBatchLine);
    return kOk;
}

int exitSaving(Line& line)
{
    line.closesAs = BatchState::Exiting;
    line.post(command::kExit, {}, CommandOrigin::SaveAndExit);
    return kOk;
}

int exitWithoutSaving(Line& line)
{
    line.closesAs = BatchState::Exiting;
    line.post(command::kExit, {}, CommandOrigin::ExitWithoutSaving);
    return kOk;
}

int link(Line& line)
{
    if (line[2] == "ALL") {
        line.post(command::kLinkAllFiles);
        return kOk;
    }
    struct Kind {
        std::string_view word;
        LinkKind kind;
    };
    static constexpr Kind kKinds[] = {{"RAW", LinkKind::RawData},
                                      {"PLS", LinkKind::Deck},
                                      {"JACK", LinkKind::JackknifeDeck},
                                      {"BOOT", LinkKind::BootstrapDeck},
                                      {"LST", LinkKind::Results},
                                      {"LOG", LinkKind::Log}};
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const Kind& k) { return k.word == line[2]; });
    if (found != std::end(kKinds)) {
        // A link needs a file to name.
        if (line[3].empty())
            return line.fail(BatchState::StatementFailed);
        line.target.linkFile(found->kind, line[3]);
    }
    line.post(command::kBatchLine);
    return kOk;
}

int saveAs(Line& line)
{
    CommandArguments arguments;
    arguments.saveAsName = line[2];
    line.post(command::kSaveAs, std::move(arguments));
    return kOk;
}

int exportResults(Line& line)
{
    if (line[2].empty())
        return line.fail(BatchState::StatementFailed);
    CommandArguments arguments;
    arguments.exportFolder = line[2];
    arguments.confidenceLevel = line.settings.confidenceLevel;
    line.post(command::kExportResults, std::move(arguments));
    return kOk;
}

// --- EXECUTE --------------------------------------------------------------------------

int multigroupRun(Line& line)
{
    MultigroupParameters& parameters = line.settings.multigroup;
    for (std::size_t i = 0; i < parameters.integers.size(); ++i)
        parameters.integers[i] = toInt(line[2 + i]);
    parameters.firstText = line[7];
    parameters.secondText = line[8];
    parameters.value = parseLeadingDecimal(line[9]).value_or(0.0);
    line.post(command::kGenerateMultigroup);
    return kOk;
}

// --- MULTIGROUP, KELVOSPECIAL, OPTIONS, PREFERENCE -------------------------------------

void setBit(std::uint32_t& word, std::uint32_t bit, bool on)
{
    word = on ? word | bit : word & ~bit;
}

int multiFileOutput(Line& line)
{
    setBit(line.settings.multigroup.outputMode, kMultiFileOutput, line[1] == "MULTI_FILE_OUTPUT");
    line.post(command::kBatchLine);
    return kOk;
}

int appendMultiFileOutput(Line& line)
{
    setBit(line.settings.multigroup.outputMode, kAppendMultiFileOutput,
           line[1] == "APPEND_MULTI_FILE_OUTPUT");
    line.post(command::kBatchLine);
    return kOk;
}

int groupRawFiles(Line& line)
{
    GroupSplit split;
    split.groups = toInt(line[2]);
    split.fileA = line[3];
    split.fileB = line[4];
    split.prefix = line[5];
    split.linesA = toInt(line[6]);
    split.linesB = toInt(line[7]);
    split.otherInputs.add(line.batchFile);
    Document* document = line.target.document();
    if (document != nullptr) {
        split.otherInputs.add(document->graphPath.view());
        split.otherInputs.add(document->files.rawData.view());
    }
    // Inputs that cannot be opened are passed over; a group file that cannot be written
    // would leave the groups incomplete, so the batch stops there.
    long long mostGroups = 0;
    std::string refusal;
    const int status = writeGroupRawFiles(split, mostGroups, &refusal);
    if (status == kGroupCountOutOfRange)
        return line.fail(BatchState::CountOutOfRange,
                         static_cast<int>(std::min<long long>(mostGroups, INT_MAX)));
    if (!refusal.empty() && document != nullptr && document->host() != nullptr)
        document->host()->messageBox("Kestrova Error", refusal, Icon::Error, Buttons::Ok);
    if (status == kFailed)
        return line.fail(BatchState::StatementFailed);
    line.post(command::kBatchLine);
    return kOk;
}

int resamplingOption(Line& line)
{
    struct Flag {
        std::string_view word;
        std::uint32_t bit;
    };
    static constexpr Flag kFlags[] = {{"NC", kPreprocessNormal},
                                      {"ISC", kPreprocessInd},
                                      {"CLC", kPreprocessCst},
                                      {"RPT", kPreprocessReport},
                                      {"RAW", kOutputRawData}};
    const auto found = std::find_if(std::begin(kFlags), std::end(kFlags),
                                    [&](const Flag& f) { return f.word == line[2]; });
    Document* document = line.target.document();
    if (found != std::end(kFlags) && document != nullptr)
        setBit(document->settings.resamplingFlags, found->bit, line[3] == "YES");
    else if (line[2] == "APPEND_RAW_FILENAMES")
        line.settings.appendRawFileNames = line[3] == "TRUE";
    else if (line[2] == "CONFIDENCE_LEVEL") {
        // A percentage: 95 asks for 95% intervals.
        const std::optional<double> percent = parseLeadingDecimal(line[3]);
        if (!percent || !(*percent > 0.0 && *percent < 100.0))
            return line.fail(BatchState::StatementFailed);
        line.settings.confidenceLevel = *percent / 100.0;
    } else if (line[2] == "DRAWS_FILE") {
        const std::filesystem::path name{std::string(line[3])};
        line.settings.bootstrapDrawsFile =
            name.empty() || name.is_absolute() ? name.string() : line.directory + name.string();
    } else if (line[2] == "KEEP_DECK") {
        const std::optional<KeepDeck> keep = keepDeckFromWord(line[3]);
        if (!keep)
            return line.fail(BatchState::StatementFailed);
        line.settings.keepResamplingDeck = *keep;
    }
    line.post(command::kBatchLine);
    return kOk;
}

int preference(Line& line)
{
    const bool isTrue = line[2] == "TRUE";
    if (isTrue || line[2] == "FALSE") {
        if (line[1] == "SHOW_MAINWINDOW") {
            line.settings.mainWindowHidden = !isTrue;
            line.target.showMainWindow(isTrue);
        } else if (line[1] == "SHOW_DIALOGS_STATUS") {
            line.settings.statusDialogsSuppressed = !isTrue;
        }
    }
    line.post(command::kBatchLine);
    return kOk;
}

// --- Statement table ------------------------------------------------------------------

using Action = int (*)(Line&);

template <int Number>
int post(Line& line)
{
    line.post(Number);
    return kOk;
}

int unknown(Line& line)
{
    return line.fail(BatchState::UnknownStatement);
}

// Posts nothing: the batch stays open and waits.
int ignore(Line&)
{
    return kOk;
}

int quit(Line& line)
{
    line.closesAs = BatchState::Finished;
    return kOk;
}

struct Statement {
    std::string_view keyword;     // the first word
    std::string_view subkeyword;  // the second word; empty: any second word not listed before
    Action action;
};

// Every statement a batch file can hold, with its exact keywords. The first row whose
// keywords match decides.
constexpr Statement kStatements[] = {
    {"FILE", "OPEN_PROJECT", openProject},
    {"FILE", "PROJECT_OPTIONS", projectOptions},
    {"FILE", "OPEN_GRAPH", openGraph},
    {"FILE", "IMPORT_MODEL", importModel},
    {"FILE", "EXIT_SAVE", exitSaving},
    {"FILE", "EXIT_NO_SAVE", exitWithoutSaving},
    {"FILE", "EXIT", exitWithoutSaving},
    {"FILE", "LINK", link},
    {"FILE", "SAVE", post<command::kSave>},
    {"FILE", "SAVEAS", saveAs},
    {"FILE", "EXPORT_RESULTS", exportResults},
    {"FILE", "", unknown},
    {"EXECUTE", "STANDARD", post<command::kRunStandard>},
    {"EXECUTE", "STANDARD_NEW", post<command::kRunStandardInMemory>},
    {"EXECUTE", "JACKKNIFE", post<command::kRunJackknife>},
    {"EXECUTE", "BOOTSTRAP", post<command::kRunBootstrap>},
    {"EXECUTE", "GENERATEDECK", post<command::kGenerateDeck>},
    {"EXECUTE", "CALLPLS", post<command::kRunEngine>},
    {"EXECUTE", "EXTRACT", post<command::kExtractResults>},
    {"EXECUTE", "MULTIGROUP", multigroupRun},
    {"EXECUTE", "", unknown},
    {"MULTIGROUP", "MULTI_FILE_OUTPUT", multiFileOutput},
    {"MULTIGROUP", "SINGLE_FILE_OUTPUT", multiFileOutput},
    {"MULTIGROUP", "APPEND_MULTI_FILE_OUTPUT", appendMultiFileOutput},
    {"MULTIGROUP", "NO_APPEND_MULTI_FILE_OUTPUT", appendMultiFileOutput},
    {"MULTIGROUP", "", ignore},
    {"KELVOSPECIAL", "GEN_RAW_MULTIGROUP_DECKS", groupRawFiles},
    {"KELVOSPECIAL", "", ignore},
    {"OPTIONS", "RESAMPLING", resamplingOption},
    {"OPTIONS", "", ignore},
    {"PREFERENCE", "", preference},
    {"QUIT_MACRO", "", quit},
};

int execute(Line& line)
{
    if (line[0].empty()) {
        line.post(command::kBatchLine);
        return kOk;
    }
    for (const Statement& statement : kStatements) {
        if (statement.keyword == line[0] &&
            (statement.subkeyword.empty() || statement.subkeyword == line[1]))
            return statement.action(line);
    }
    return unknown(line);
}

}  // namespace

BatchInterpreter::BatchInterpreter(CommandQueue& queue, CommandTarget& target)
    : queue_(queue), target_(target)
{
}

BatchInterpreter::~BatchInterpreter() = default;

int BatchInterpreter::start(std::string_view path)
{
    if (isOpen())
        close(BatchState::Stopped);
    report_ = BatchReport{BatchState::CannotOpen, std::string(path), 0, {}, kFailed};
    std::error_code error;
    const std::filesystem::path full =
        path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
    if (path.size() >= kMaxPath || error || !full.has_filename() ||
        full.native().size() >= kMaxPath)
        return kFailed;

    FileStream::Opened file = FileStream::open(path, OpenMode::Read);
    if (!file.stream)
        return report_.status = file.status;
    std::string text;
    try {
        char block[sio::kBufferSize];
        std::size_t count;
        while ((count = file.stream->readBlock(block, sizeof block)) > 0)
            text.append(block, count);
    } catch (const std::bad_alloc&) {
        return report_.status = kOutOfMemory;
    }
    const int readStatus = file.stream->lastError();
    sio::close(std::move(file.stream));
    if (readStatus != sio::kOk)
        return report_.status = readStatus;

    FileStream::Opened memory = FileStream::openMemory(std::move(text));
    if (!memory.stream)
        return report_.status = memory.status;
    stream_ = std::move(memory.stream);
    directory_ = full.parent_path().native() + '/';
    path_ = full.native();
    report_ = BatchReport{BatchState::Open, std::string(path), 0, {}, kOk};
    return kOk;
}

void BatchInterpreter::nextLine()
{
    std::string text;
    while (stream_) {
        const int status = stream_->readLine(text, kLineBytes);
        if (status != sio::kOk && (status != sio::kEndOfFileLine || text.empty())) {
            if (status == sio::kLineTooLong) {
                report_.lineNumber++;
                report_.line = std::move(text);
                close(BatchState::LineTooLong);
            } else {
                close(BatchState::Finished);
            }
            return;
        }
        report_.lineNumber++;
        if (text.back() == '\n')
            text.pop_back();
        else if (text.size() >= kLineBytes) {
            report_.line = std::move(text);
            close(BatchState::LineTooLong);
            return;
        }
        if (text.empty() || text.front() == '#')
            continue;
        report_.line = text;

        Line line{splitWords(text), directory_, path_, settings_, target_, queue_};
        const std::size_t queued = queue_.size();
        if (execute(line) == kFailed) {
            report_.status = line.failureStatus;
            close(line.failure);
        } else if (line.closesAs != BatchState::Open) {
            close(line.closesAs);
        } else {
            report_.state = queue_.size() > queued ? BatchState::Open : BatchState::Idle;
        }
        return;
    }
}

void BatchInterpreter::stop()
{
    if (isOpen())
        close(BatchState::Stopped);
}

void BatchInterpreter::close(BatchState state)
{
    sio::close(std::move(stream_));
    report_.state = state;
}

}  // namespace kestrova

#include "engine/side_by_side.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/utilities.h"

namespace kestrova::engine {

namespace {

// More threads than cores gain nothing; the limit keeps a mistyped thread count harmless.
constexpr int kMaxWorkersPerCore = 4;
constexpr int kMinWorkerLimit = 16;
// A part longer than this is not handed out: the entry's engine runs the rest of the deck.
constexpr std::size_t kLongestPart = std::size_t{16} << 20;
// Bytes of cards in hand beyond which no further part is handed out while one is pending:
// enough for every worker of a 15-core machine to hold a bootstrap sample of 50,000 cases
// (about 14 MB of cards), which a run of that size otherwise spends waiting.
constexpr std::size_t kCardsInHand = std::size_t{256} << 20;

// A copy of one dimension's cross-loadings, kept until the part's results are taken.
struct CrossLoadingCopy {
    std::vector<double> table, scores, data;
    std::int32_t ncases = 0, nmvtot = 0, nblocs = 0;
};

// One report a worker's run sent out, in the order it was sent.
struct Report {
    enum class Kind { Progress, ModuleErrors, CrossLoadings, Estimates } kind = Kind::Progress;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// One part of the deck: its cards, where the monitor is taken to stand when it begins,
// and what running it gave.
struct Part {
    std::string cards;
    CommonArea startArea;
    MonitorState start;
    bool handedOut = false;

    bool done = false;
    // The run stayed within its cards and did without the ".DAT" file.
    bool usable = false;
    MonitorStop stop = MonitorStop::PartEnd;
    std::string listing;
    std::vector<Report> reports;
    std::vector<CrossLoadingCopy> crossLoadings;
    std::vector<ModuleEstimates> estimates;
    CommonArea endArea;
    MonitorState end;
};

// What every worker engine is set up with: copied from the entry's engine once, so that
// the workers never read it while the entry's thread goes on.
struct WorkerSetup {
    std::int32_t messageId = kEngineProgressMessage;
    std::function<TimeOfDay()> clock;
    ModuleTable modules;
    bool crossLoadings = false;
    bool moduleErrors = false;
    bool estimates = false;
    std::int32_t integerAreaSize = 0;
    float clockStart = 0.0f;
};

// Records a worker's progress messages in its part.
class ReportRecorder : public ProgressSink {
public:
    explicit ReportRecorder(Part& part) : part_(part) {}
    void engineProgress(std::int32_t, std::int32_t first, std::int32_t second) override
    {
        part_.reports.push_back({Report::Kind::Progress, first, second});
    }

private:
    Part& part_;
};

// Runs PART from its start on a fresh engine of SETUP with the workspace areas of AREAS.
void runPart(const WorkerSetup& setup, Part& part, const ModuleCall& areas)
{
    part.reports.clear();
    part.crossLoadings.clear();
    part.estimates.clear();
    ReportRecorder recorder(part);
    Engine w(&recorder, setup.messageId);
    w.clock = setup.clock;
    w.modules = setup.modules;
    if (setup.crossLoadings) {
        w.crossLoadingWriter = [&part](const CrossLoadings& t) {
            part.crossLoadings.push_back({{t.table.begin(), t.table.end()},
                                          {t.scores.begin(), t.scores.end()},
                                          {t.data.begin(), t.data.end()},
                                          t.ncases,
                                          t.nmvtot,
                                          t.nblocs});
            part.reports.push_back({Report::Kind::CrossLoadings, 0, 0});
            return true;
        };
    }
    if (setup.moduleErrors) {
        w.moduleErrors = [&part](std::int32_t errors) {
            part.reports.push_back({Report::Kind::ModuleErrors, errors, 0});
        };
    }
    if (setup.estimates) {
        w.estimatesReceiver = [&part](const ModuleEstimates& estimates) {
            part.estimates.push_back(estimates);
            part.reports.push_back({Report::Kind::Estimates, 0, 0});
        };
    }
    w.integerAreaSize = setup.integerAreaSize;
    w.cm = part.startArea;
    w.cm.errorsReported = 0;
    // The timing lines count from the entry's start; this part's first from now.
    w.clockStart = setup.clockStart;
    CPTIME(w, -1, w.clockLast, w.clockStart);
    w.deck.openText(std::move(part.cards));
    w.listing.openMemory();

    MonitorState state = part.start;
    try {
        part.stop = runMonitor(w, state, areas, {}, MonitorLimit::LinesLeft);
    } catch (...) {
        // The cards stay with the part, so that the rest of the deck can still be run.
        part.cards = w.deck.releaseText();
        throw;
    }
    part.usable = !w.deck.readPastEnd() && !w.dataUnitUsed;
    part.cards = w.deck.releaseText();
    part.listing = w.listing.takeText();
    part.endArea = w.cm;
    part.end = state;
}

// The three workspace areas of one worker, as large as the entry's.
struct Areas {
    std::unique_ptr<double[]> real;
    std::unique_ptr<std::int32_t[]> integer;
    std::unique_ptr<Word[]> character;
    ModuleCall call;
};

template <class T>
std::unique_ptr<T[]> areaLike(std::span<T> area, bool& ok)
{
    if (area.empty())
        return nullptr;
    std::unique_ptr<T[]> copy(new (std::nothrow) T[area.size()]);
    ok = ok && copy != nullptr;
    return copy;
}

// Worker threads taking parts from a queue, each with its own workspace.
class Workers {
public:
    Workers(WorkerSetup setup, int count, const ModuleCall& like) : setup_(std::move(setup))
    {
        for (int i = 0; i < count; ++i) {
            bool ok = true;
            Areas areas;
            areas.real = areaLike(like.real, ok);
            areas.integer = areaLike(like.integer, ok);
            areas.character = areaLike(like.character, ok);
            if (!ok)
                break;
            areas.call = like;
            areas.call.real = {areas.real.get(), like.real.size()};
            areas.call.integer = {areas.integer.get(), like.integer.size()};
            areas.call.character = {areas.character.get(), like.character.size()};
            areas_.push_back(std::move(areas));
        }
        // A thread the system refuses means one worker fewer.
        try {
            for (std::size_t i = 0; i < areas_.size(); ++i)
                threads_.emplace_back([this, i] { work(areas_[i].call); });
        } catch (const std::system_error&) {
        }
    }
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int count() const { return static_cast<int>(threads_.size()); }
    const WorkerSetup& setup() const { return setup_; }

    void handOut(const std::shared_ptr<Part>& part)
    {
        part->handedOut = true;
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(part);
        }
        wake_.notify_one();
    }

    void waitFor(const Part& part)
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&part] { return part.done; });
    }

    // Drops the parts not yet begun and waits for those being run.
    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
    }

private:
    void work(const ModuleCall& areas)
    {
        for (;;) {
            std::shared_ptr<Part> part;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_)
                    return;
                part = queue_.front();
                queue_.pop_front();
            }
            try {
                runPart(setup_, *part, areas);
            } catch (const std::bad_alloc&) {
                // The entry's engine runs the rest of the deck and meets the shortage itself.
                part->usable = false;
            }
            {
                const std::lock_guard lock(mutex_);
                part->done = true;
            }
            finished_.notify_all();
        }
    }

    const WorkerSetup setup_;
    std::vector<Areas> areas_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Part>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Reads the next part of DECK into CARDS: its first line, then the lines up to the next
// that opens a comment block. False when the part grew longer than kLongestPart.
bool readPart(CardFile& deck, std::string& cards)
{
    std::string line;
    if (!deck.readLine(line))
        return true;
    do {
        if (!cards.empty() && line.starts_with("COMM")) {
            deck.unread(line + "\n");
            return true;
        }
        cards += line;
        cards += '\n';
        if (cards.size() > kLongestPart)
            return false;
    } while (deck.readLine(line));
    return true;
}

// True when PART began where E and STATE stand (the errors reported so far aside).
bool startedRight(const Part& part, const CommonArea& area, const MonitorState& state)
{
    CommonArea assumed = part.startArea;
    assumed.errorsReported = area.errorsReported;
    return assumed == area && part.start == state;
}

// Takes the results of PART into E: its listing, its reports in their order, and where it
// left the monitor.
void takeResults(Engine& e, MonitorState& state, Part& part)
{
    e.listing.writeText(part.listing);
    std::size_t table = 0;
    std::size_t estimates = 0;
    for (const Report& report : part.reports) {
        switch (report.kind) {
        case Report::Kind::Progress:
            e.send(report.first, report.second);
            break;
        case Report::Kind::ModuleErrors:
            if (e.moduleErrors)
                e.moduleErrors(report.first);
            break;
        case Report::Kind::CrossLoadings: {
            const CrossLoadingCopy& copy = part.crossLoadings[table++];
            CrossLoadings loadings{copy.table, copy.scores, copy.data,
                                   copy.ncases, copy.nmvtot, copy.nblocs};
            if (e.crossLoadingWriter && !e.crossLoadingWriter(loadings))
                e.crossLoadingsFailed = true;
            break;
        }
        case Report::Kind::Estimates:
            if (e.estimatesReceiver)
                e.estimatesReceiver(part.estimates[estimates]);
            ++estimates;
            break;
        }
    }
    const std::int32_t errors = e.cm.errorsReported + part.endArea.errorsReported;
    e.cm = part.endArea;
    e.cm.errorsReported = errors;
    state = part.end;
}

// Threads wanted (0: one per core), held to what the machine can use: every worker takes
// a workspace of the run's size, so thousands of them would exhaust the memory.
int threadCount(int wanted)
{
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (wanted <= 0)
        return cores;
    return std::min(wanted, std::max(kMaxWorkersPerCore * cores, kMinWorkerLimit));
}

}  // namespace

MonitorStop runSideBySide(Engine& e, MonitorState& state, const ModuleCall& call)
{
    const MonitorStop first = runMonitor(e, state, call, {}, MonitorLimit::NextPart);
    if (first != MonitorStop::PartEnd)
        return first;
    const int threads = threadCount(e.threads);
    if (threads < 2)
        return runMonitor(e, state, call, {}, MonitorLimit::None);

    WorkerSetup setup;
    setup.messageId = e.messageId;
    setup.clock = e.clock;
    setup.modules = e.modules;
    setup.crossLoadings = static_cast<bool>(e.crossLoadingWriter);
    setup.moduleErrors = static_cast<bool>(e.moduleErrors);
    setup.estimates = static_cast<bool>(e.estimatesReceiver);
    setup.integerAreaSize = e.integerAreaSize;
    setup.clockStart = e.clockStart;
    Workers workers(std::move(setup), threads, call);
    if (workers.count() == 0)
        return runMonitor(e, state, call, {}, MonitorLimit::None);

    // The parts handed out and not yet taken back, in deck order.
    std::deque<std::shared_ptr<Part>> parts;
    std::size_t cardsInHand = 0;
    bool deckRead = false;
    // A part that began from another place than the deck's runs again here, once or twice;
    // a deck where that keeps happening gains nothing from the workers.
    int runsAgainLeft = 2;
    const std::size_t mostParts = 2 * static_cast<std::size_t>(workers.count());
    for (;;) {
        while (!deckRead && parts.size() < mostParts &&
               (parts.empty() || cardsInHand < kCardsInHand)) {
            auto part = std::make_shared<Part>();
            const bool whole = readPart(e.deck, part->cards);
            if (part->cards.empty()) {
                deckRead = true;
                break;
            }
            cardsInHand += part->cards.size();
            part->startArea = e.cm;
            part->start = state;
            parts.push_back(part);
            if (!whole) {
                deckRead = true;  // the rest is read by E itself after this part
                break;
            }
            workers.handOut(part);
        }
        if (parts.empty())
            return e.deck.sourceStopped() ? MonitorStop::Cancelled : MonitorStop::DeckEnd;

        const std::shared_ptr<Part> front = parts.front();
        Part& part = *front;
        if (!part.handedOut)
            break;
        workers.waitFor(part);
        if (part.usable && !startedRight(part, e.cm, state)) {
            if (runsAgainLeft-- == 0)
                break;
            part.startArea = e.cm;
            part.start = state;
            runPart(workers.setup(), part, call);
        }
        if (!part.usable)
            break;
        takeResults(e, state, part);
        cardsInHand -= part.cards.size();
        parts.pop_front();
        if (part.stop == MonitorStop::EndWord)
            return MonitorStop::EndWord;
        if (e.cancelled && e.cancelled())
            return MonitorStop::Cancelled;
    }

    // E runs the rest: the parts not taken back, then the deck after them.
    workers.stop();
    std::string rest;
    for (const std::shared_ptr<Part>& part : parts)
        rest += part->cards;
    parts.clear();
    e.deck.unread(rest);
    return runMonitor(e, state, call, {}, MonitorLimit::None);
}

}  // namespace kestrova::engine

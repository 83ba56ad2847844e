#include "support/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace kestrova::interruption {

namespace {

constexpr std::size_t kTextRoom = 4096;
constexpr std::size_t kFileSlots = 32;
constexpr std::size_t kActivitySlots = 8;

// One registered text; IN_USE is written last when a slot is filled and first when it is
// emptied, so the handler never reads a half-written text.
struct Slot {
    volatile sig_atomic_t inUse = 0;
    bool quiet = false;
    char text[kTextRoom] = {};
};

std::array<Slot, kFileSlots> files;
std::array<Slot, kActivitySlots> activities;
char programName[256] = "kestrova";

int fill(Slot* slots, std::size_t count, std::string_view text, bool quiet = false)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (slots[i].inUse != 0)
            continue;
        const std::size_t length = std::min(text.size(), kTextRoom - 1);
        std::memcpy(slots[i].text, text.data(), length);
        slots[i].text[length] = '\0';
        slots[i].quiet = quiet;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].inUse = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void release(Slot* slots, int slot)
{
    if (slot >= 0)
        slots[slot].inUse = 0;
}

void put(const char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Only async-signal-safe calls: unlink, write and _exit.
extern "C" void onSignal(int number)
{
    put(programName);
    put(number == SIGTERM ? ": terminated; stopped " : ": interrupted; stopped ");
    const Slot* innermost = nullptr;
    for (const Slot& slot : activities)
        if (slot.inUse != 0)
            innermost = &slot;
    put(innermost != nullptr ? innermost->text : "the run");
    bool first = true;
    for (const Slot& slot : files) {
        if (slot.inUse == 0 || ::unlink(slot.text) != 0 || slot.quiet)
            continue;
        put(first ? "; removed the incomplete or outdated " : ", ");
        put(slot.text);
        first = false;
    }
    put("\n");
    ::_exit(128 + number);
}

}  // namespace

void install(std::string_view program)
{
    const std::size_t length = std::min(program.size(), sizeof programName - 1);
    std::memcpy(programName, program.data(), length);
    programName[length] = '\0';
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

Activity::Activity(std::string_view text) : slot_(fill(activities.data(), activities.size(), text))
{
}

Activity::~Activity()
{
    release(activities.data(), slot_);
}

PartialFile::PartialFile(std::string_view path, bool quiet)
    : slot_(fill(files.data(), files.size(), path, quiet))
{
}

PartialFile::~PartialFile()
{
    release(files.data(), slot_);
}

}  // namespace kestrova::interruption

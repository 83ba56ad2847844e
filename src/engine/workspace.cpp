#include "engine/workspace.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/entry_monitor.h"
#include "engine/fortran_format.h"

namespace kestrova::engine {

using fortran::putI;

namespace {
void lengthLine(Engine& e, const char* carriage, std::int32_t value, const char* text)
{
    std::string line = carriage;
    putI(line, value, 10);
    line += text;
    e.list(line);
}
}  // namespace

void SPACE1(Engine&, std::int32_t& p)
{
    p = 1;
}

void SPACE3(Engine& e, std::int32_t& fl, std::int32_t& p)
{
    CommonArea& cm = e.cm;
    if (fl == 0)
        fl = cm.realAvailable;
    for (;;) {
        lengthLine(e, "0", cm.realAvailable, " = Available Field Length.");
        lengthLine(e, " ", fl, " = Requested Field Length.");
        e.list("");
        if (fl <= cm.realAvailable) {
            cm.realPointer = 1;
            cm.realLimit = cm.realAvailable;
            p = 1;
            return;
        }
        cm.errorNumber = 900;
        ERROR(e);
        e.list("");
        e.list("0   +++ Warning +++");
        e.list(" Requested field length exceedes available field length.");
        e.list(" Requested field length will be reduced.");
        e.list("");
        fl = cm.realAvailable;
    }
}

void SPACE8(Engine& e, std::int32_t len, std::int32_t& p, std::int32_t k)
{
    CommonArea& cm = e.cm;
    const std::int32_t kind = std::abs(k);
    if (kind == kFirstFreeInteger) {
        p = static_cast<std::int32_t>(8LL * cm.realHighWater / 4);
        return;
    }
    if (kind < kReals || kind > kFirstFreeInteger)
        return;
    if (len < 0) {
        p = 0;
        cm.errorNumber = 900;
        return;
    }
    if (kind == kCharacters && cm.charLimit > 0) {
        const std::int32_t first = cm.charPointer;
        const std::int64_t pointer = static_cast<std::int64_t>(first) + len;
        if (pointer >= cm.charLimit) {
            cm.errorNumber = 903;
            ERROR(e);
            std::string line = " ";
            putI(line, cm.charLimit, 10);
            e.list(line + " is available");
            line = " ";
            putI(line, pointer, 10);
            e.list(line + " is required");
            e.list("");
        }
        if (pointer - 1 > cm.charLimit) {
            // Refused: the words would lie past the end of the character area.
            p = 0;
            cm.errorNumber = 900;
            return;
        }
        cm.charPointer = static_cast<std::int32_t>(pointer);
        p = first;
        return;
    }
    const std::int64_t bytes = kind == kReals ? cm.bytesPerReal : kind == kIntegers
                                                                     ? cm.bytesPerInteger
                                                                     : cm.bytesPerChar;
    const std::int64_t words = (bytes * len + 7) / 8;
    const std::int64_t start = cm.realPointer;
    std::int64_t first = start;
    std::int64_t areaEnd = cm.realAvailable;
    if (kind != kReals) {
        first = 2 * start;
        areaEnd = kind == kIntegers ? e.integerAreaSize : cm.charLimit;
    }
    const std::int64_t last = kind == kReals ? start + words - 1 : first + len - 1;
    if (start + words - 1 > cm.realAvailable || last > areaEnd) {
        p = 0;
        cm.errorNumber = 900;
        return;
    }
    cm.realPointer = static_cast<std::int32_t>(start + words);
    cm.realHighWater = std::max(cm.realHighWater, cm.realPointer);
    p = static_cast<std::int32_t>(first);
    if (cm.realPointer >= cm.realLimit && cm.checkOnly())
        SPACE4(e);
}

void SPACE4(Engine& e)
{
    CommonArea& cm = e.cm;
    std::string line = "0Real words needed";
    putI(line, cm.realPointer, 8);
    line += " from";
    putI(line, cm.realLimit, 7);
    e.list(line);
    if (cm.charLimit > 0) {
        line = "0Char words needed";
        putI(line, cm.charPointer, 8);
        line += " from";
        putI(line, cm.charLimit, 7);
        e.list(line);
    }
    if (cm.realPointer > cm.realLimit) {
        cm.errorNumber = 900;
        ERROR(e);
    }
}

}  // namespace kestrova::engine

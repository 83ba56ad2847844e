// The command table: every command the command layer runs, by number, with what runs it.
// Numbers not in the table are left to the front end's default handling.
#pragma once

#include <span>
#include <string_view>

#include "shell/command.h"

namespace kestrova {

class CommandLayer;

struct CommandEntry {
    int number;
    std::string_view name;  // the menu text, or what the command does when it has no item
    bool holdsBusyFlag;     // an Execute command: no other command runs meanwhile
    int (*run)(CommandLayer& layer, const Command& command);
};

// All entries, in number order.
std::span<const CommandEntry> commandTable();
// The entry of command NUMBER, or null.
const CommandEntry* findCommand(int number);

}  // namespace kestrova

// The queue of posted commands: first in, first out. The command layer takes them one at a
// time, so a command posted by another only runs after that one has finished.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "shell/command.h"

namespace kestrova {

class CommandQueue {
public:
    void post(Command command) { commands_.push_back(std::move(command)); }
    // The oldest command, removed from the queue; nothing when the queue is empty.
    std::optional<Command> take()
    {
        if (commands_.empty())
            return std::nullopt;
        Command command = std::move(commands_.front());
        commands_.pop_front();
        return command;
    }
    std::size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }

private:
    std::deque<Command> commands_;
};

}  // namespace kestrova

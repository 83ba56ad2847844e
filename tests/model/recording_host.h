// A host that records the message boxes it is asked to show.
#pragma once

#include <string>
#include <vector>

#include "support/host.h"

namespace kestrova::testing {

struct RecordedBox {
    std::string caption;
    std::string text;
};

class RecordingHost : public Host {
public:
    std::vector<RecordedBox> boxes;

    Answer messageBox(std::string_view caption, std::string_view text, Icon,
                      Buttons buttons) override
    {
        boxes.push_back({std::string(caption), std::string(text)});
        return defaultAnswer(buttons);
    }
    void helpLine(std::string_view) override {}
    void dispatchPendingEvents() override {}

    // The first line of every box shown, in order (the internal-error message itself).
    std::vector<std::string> firstLines() const
    {
        std::vector<std::string> lines;
        for (const RecordedBox& box : boxes)
            lines.push_back(box.text.substr(0, box.text.find('\r')));
        return lines;
    }
};

}  // namespace kestrova::testing

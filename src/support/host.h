// The host: how the core talks to the user. The Qt front end shows real boxes and a
// status line; the console host prints to standard error; tests record every call.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

enum class Icon { None, Information, Exclamation, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The button a box answers with when nobody is there to press one.
Answer defaultAnswer(Buttons buttons);

class Host {
public:
    virtual ~Host() = default;

    // Shows a message box with CAPTION, TEXT and ICON and returns the button pressed.
    virtual Answer messageBox(std::string_view caption, std::string_view text, Icon icon,
                              Buttons buttons) = 0;
    // Sets the text of the help line (the status line of the main window).
    virtual void helpLine(std::string_view text) = 0;
    // Lets the user interface handle what is waiting (repaints, the Cancel button).
    virtual void dispatchPendingEvents() = 0;
};

}  // namespace kestrova

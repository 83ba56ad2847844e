#include "support/internal_error.h"

#include <string>

#include "support/host.h"

namespace kestrova {

void reportInternalError(Host* host, std::string_view message, std::string_view sourceModule,
                         int line)
{
    if (host == nullptr)
        return;
    // The file name only: the directory is where the program was built, not the user's.
    const std::size_t slash = sourceModule.find_last_of("/\\");
    std::string text(message);
    text += "\r\n\r\nFILE: ";
    text += slash == std::string_view::npos ? sourceModule : sourceModule.substr(slash + 1);
    text += "\r\nLINE: ";
    text += std::to_string(line);
    host->messageBox("PLS Unexpected Error", text, Icon::Error, Buttons::Ok);
}

}  // namespace kestrova

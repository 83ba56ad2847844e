#include "support/internal_error.h"

#include <string>

#include "support/host.h"

namespace kestrova {

void reportInternalError(Host* host, std::string_view message, std::string_view sourceModule,
                         int line)
{
    if (host == nullptr)
        return;
    std::string text(message);
    text += "\r\n\r\nFILE: ";
    text += sourceModule;
    text += "\r\nLINE: ";
    text += std::to_string(line);
    host->messageBox("PLS Unexpected Error", text, Icon::Error, Buttons::Ok);
}

}  // namespace kestrova

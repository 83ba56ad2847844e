// The internal-error report: a box shown wherever a consistency check fails. The program
// continues after it.
#pragma once

#include <string_view>

namespace kestrova {

class Host;

// Shows MESSAGE with the file name of SOURCE_MODULE (its directories left out) and the LINE
// that found the fault, under the caption "PLS Unexpected Error" with the error icon. HOST
// may be null (then nothing is shown).
void reportInternalError(Host* host, std::string_view message, std::string_view sourceModule,
                         int line);

}  // namespace kestrova

// Reports MESSAGE from the current source file and line.
#define KESTROVA_INTERNAL_ERROR(host, message) \
    ::kestrova::reportInternalError((host), (message), __FILE__, __LINE__)

// The parts of a file's name, taken as text: the name less its extension, the extension, and
// the names formed from them. Nothing here looks at the file system.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// PATH less the extension of its file part (from the last "." after the last "/"); all of
// PATH when its file part has none.
std::string_view withoutExtension(std::string_view path);

// The extension of PATH's file part, its "." included; empty when it has none.
std::string_view extensionOf(std::string_view path);

// PATH with the extension of its file part replaced by EXTENSION (which includes the "."),
// or with EXTENSION appended when it has none.
std::string replaceExtension(std::string_view path, std::string_view extension);

// PATH with SUFFIX added to its base name, before the extension: "run.pls" with "_new" is
// "run_new.pls", "run" is "run_new".
std::string withBaseSuffix(std::string_view path, std::string_view suffix);

}  // namespace kestrova

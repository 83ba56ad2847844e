// Fuzzes the project file: any bytes as the file. Property: every directory of the project
// ends with "/", and every path formed through it ends with the file's own name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "deck/project.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = kestrova::fuzz::scratchPath("project_file_fuzz", ".prj");
    if (!kestrova::fuzz::writeScratch(path, data, size))
        return 0;
    const std::shared_ptr<kestrova::Project> project = kestrova::Project::create(
        path, true, [](std::string_view) { return std::optional<std::string>("/tmp/out"); });
    if (!project)
        std::abort();
    for (int kind = 0; kind < kestrova::kProjectEntryCount; ++kind) {
        const kestrova::ProjectEntry& entry = project->entry(kind);
        if (entry.type == kestrova::ProjectValueType::Text && !entry.text.empty() &&
            entry.text.back() != '/')
            std::abort();
        const std::string formed = project->pathFor(kind, "dir/model.raw");
        if (!formed.empty() && !formed.ends_with("model.raw"))
            std::abort();
    }
    return 0;
}

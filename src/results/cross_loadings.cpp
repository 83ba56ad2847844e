#include "results/cross_loadings.h"

#include <algorithm>
#include <vector>

#include "model/document.h"
#include "model/elements.h"
#include "model/run_settings.h"
#include "results/report_text.h"
#include "results/result_file_names.h"
#include "support/file_identity.h"
#include "support/file_stream.h"

namespace kestrova {
namespace {

constexpr std::size_t kShortLabel = 8;
constexpr std::size_t kRowNameLength = 16;
constexpr int kLoadingDecimals = 6;

}  // namespace

CrossLoadingFile::CrossLoadingFile(const Document& document, const RunInputs& inputs,
                                   std::string_view deckPath)
    : document_(document),
      inputs_(inputs),
      path_(fileBeside(deckPath, kCrossLoadingFile)),
      deckPath_(deckPath)
{
}

bool CrossLoadingFile::write(std::span<const double> table, std::size_t rows, std::size_t columns)
{
    if ((document_.kelvoOptions & kOutputCrossloadings) == 0)
        return true;
    if (!inputs_.replacedBy(path_).empty() || sameFile(path_, deckPath_))
        return false;
    FileStream::Opened opened =
        FileStream::open(path_, started_ ? OpenMode::Append : OpenMode::Write);
    started_ = true;
    if (opened.stream == nullptr)
        return true;
    rows = std::min(rows, kCrossLoadingRows);
    columns = std::min(columns, table.size() / kCrossLoadingRows);

    const std::vector<const Construct*> blocks = document_.deckBlocks();
    std::string text = "\t";
    for (const Construct* c : blocks)
        text += padRight(c->label.view(), kShortLabel) + "\t";
    text += "\r\n\t";
    for (const Construct* c : blocks)
        text += padRight(c->label.view().substr(0, kShortLabel), kShortLabel) + "\t";
    text += "\r\n";
    const std::vector<DeckColumn> indicators = document_.deckColumns();
    for (std::size_t r = 0; r < rows; ++r) {
        std::string_view name;
        if (r < indicators.size()) {
            const IndicatorName* entry = document_.nameAt(indicators[r].indicator->nameIndex);
            name = entry != nullptr ? entry->name.view() : std::string_view();
        }
        text += name.substr(0, kRowNameLength);
        text += "\t";
        for (std::size_t k = 0; k < columns; ++k)
            text += fixedText(table[r + kCrossLoadingRows * k], kLoadingDecimals) + "\t";
        text += name;
        text += "\r\n";
    }
    text += "\r\n";
    const bool written = opened.stream->writeBlock(text.data(), text.size()) == text.size();
    return opened.stream->close() == sio::kOk && written;
}

}  // namespace kestrova

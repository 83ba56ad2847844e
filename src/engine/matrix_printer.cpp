#include "engine/matrix_printer.h"

#include <algorithm>
#include <string>

#include "engine/fortran_format.h"
#include "engine/storage.h"

namespace kestrova::engine {

namespace {

std::string nameText(std::span<const Word> names, std::int32_t i)
{
    std::string text;
    for (std::int32_t w = 2 * i - 1; w <= 2 * i; ++w) {
        if (w >= 1 && static_cast<std::size_t>(w) <= names.size())
            text += wordText(at(names, w));
        else
            text += "    ";
    }
    return text;
}

}  // namespace

void MPRINN(Engine& e, std::span<const double> a, std::int32_t nr, std::int32_t nc,
            std::span<const Word> rowNames, std::span<const Word> columnNames,
            std::int32_t kind, std::int32_t titleWords, std::string_view title)
{
    const std::int32_t perBlock = std::max(1, (e.cm.lineWidth - 2) / 10);
    std::string titleText(title.substr(0, 4 * static_cast<std::size_t>(std::max(0, titleWords))));
    titleText.resize(4 * static_cast<std::size_t>(std::max(0, titleWords)), ' ');
    const bool packed = kind == 3;
    for (std::int32_t first = 1; first <= nc; first += perBlock) {
        const std::int32_t last = std::min(nc, first + perBlock - 1);
        const auto rule = static_cast<std::size_t>(10 * (last - first + 2));
        e.list("");
        e.list("");
        e.list("0" + titleText);
        e.list(" " + std::string(rule, '='));
        std::string line = " " + std::string(10, ' ');
        for (std::int32_t c = first; c <= last; ++c)
            line += "  " + nameText(columnNames, c);
        e.list(line);
        e.list(" " + std::string(rule, '-'));
        for (std::int32_t i = packed ? first : 1; i <= nr; ++i) {
            line = " " + nameText(rowNames, i) + "  ";
            const std::int32_t end = packed ? std::min(i, last) : last;
            for (std::int32_t c = first; c <= end; ++c) {
                const std::int32_t pos = packed ? INDEX3(i, c) : INDX(i, c, nr, 0);
                fortran::putF(line, at(a, pos), 10, 3);
            }
            e.list(line);
        }
        e.list(" " + std::string(rule, '='));
    }
}

}  // namespace kestrova::engine

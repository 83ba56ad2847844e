#include "engine/matrix_reader.h"

#include <string>
#include <vector>

#include "engine/fortran_format.h"
#include "engine/storage.h"

namespace kestrova::engine {

bool MREADN(Engine& e, std::span<double> a, std::span<Word> names, std::int32_t nr,
            std::int32_t nc)
{
    CommonArea& cm = e.cm;
    std::string card;
    if (!e.readCard(card)) {
        cm.errorNumber = kMatrixRowsUnreadable;
        return false;
    }
    const std::string_view text = std::string_view(card).substr(8, 64);
    if (text.substr(0, 4) == "OLD ")
        return true;
    std::int64_t unit = 0, rewind = 0;
    if (!fortran::parseInteger(std::string_view(card).substr(0, 2), unit) ||
        !fortran::parseInteger(std::string_view(card).substr(2, 2), rewind)) {
        cm.errorNumber = 950;
        return false;
    }
    if (unit == 0)
        unit = cm.inputUnit;
    if (cm.printLevel >= 7) {
        std::string line = "0Read matrix, Unit =";
        fortran::putI(line, unit, 3);
        line += ", Rewind =";
        fortran::putI(line, rewind, 3);
        line += " Format =";
        line += text.substr(0, 28);
        e.list(line);
        e.list(" " + std::string(text.substr(28)));
    }
    CardFile* file = e.cardUnit(static_cast<std::int32_t>(unit));
    if (!file || !file->isOpen()) {
        cm.errorNumber = 950;
        return false;
    }
    if (rewind != 0 && unit != cm.inputUnit)
        file->rewind();
    const auto format = fortran::Format::parse(text);
    if (!format || nr < 0 || nc < 0 ||
        static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc) > a.size() ||
        2 * static_cast<std::size_t>(nr) > names.size()) {
        cm.errorNumber = kMatrixRowsUnreadable;
        return false;
    }
    const fortran::RecordSource source = [file](std::string& record) {
        return file->readLine(record);
    };
    std::vector<double> row(static_cast<std::size_t>(nc));
    // The two name words of a row, then its values; only the names' places change by row.
    std::vector<fortran::InputTarget> targets(2);
    for (double& v : row)
        targets.push_back(fortran::InputTarget::realOf(&v));
    for (std::int32_t i = 1; i <= nr; ++i) {
        targets[0] = fortran::InputTarget::textOf(at(names, 2 * i - 1).data(), 4);
        targets[1] = fortran::InputTarget::textOf(at(names, 2 * i).data(), 4);
        if (fortran::read(*format, source, targets) != fortran::ReadStatus::Ok) {
            cm.errorNumber = kMatrixRowsUnreadable;
            return false;
        }
        for (std::int32_t j = 1; j <= nc; ++j)
            at(a, INDX(i, j, nr, 0)) = row[static_cast<std::size_t>(j) - 1];
    }
    return true;
}

}  // namespace kestrova::engine

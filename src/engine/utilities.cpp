#include "engine/utilities.h"

#include <string>

#include "engine/fortran_format.h"

namespace kestrova::engine {

namespace {
int digitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 0;
}
}  // namespace

std::int32_t INTD(std::string_view t, std::int32_t n)
{
    std::int32_t value = 0;
    for (std::int32_t k = 0; k < n && k < 9; ++k)
        value = value * 10 + digitValue(static_cast<std::size_t>(k) < t.size() ? t[static_cast<std::size_t>(k)] : ' ');
    return value;
}

void INTC(std::span<std::int32_t> d, std::span<char> t, std::int32_t n, std::int32_t mode)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) && k < d.size() && k < t.size(); ++k) {
        if (mode == 2)
            t[k] = d[k] >= 0 && d[k] <= 9 ? static_cast<char>('0' + d[k]) : '0';
        else
            d[k] = digitValue(t[k]);
    }
}

std::int32_t INDF(std::span<const std::int32_t> table, std::int32_t key, std::int32_t n)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) && k < table.size(); ++k)
        if (table[k] == key)
            return static_cast<std::int32_t>(k + 1);
    return 0;
}

std::int32_t INDFC1(std::string_view table, char key, std::int32_t n)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) && k < table.size(); ++k)
        if (table[k] == key)
            return static_cast<std::int32_t>(k + 1);
    return 0;
}

std::int32_t INDFC4(std::span<const Word> table, const Word& key, std::int32_t n)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) && k < table.size(); ++k)
        if (table[k] == key)
            return static_cast<std::int32_t>(k + 1);
    return 0;
}

void LOCATN(std::int32_t, std::int32_t) {}

std::string rule(char c, int width)
{
    return " " + std::string(static_cast<std::size_t>(width), c);
}

float CPTIM2(Engine& e)
{
    const TimeOfDay t = e.clock();
    return static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) +
           static_cast<float>(t.hundredths) * 0.01f;
}

void CPTIME(Engine& e, std::int32_t unit, float& previous, float& start)
{
    if (unit == 0) {
        start = CPTIM2(e);
        previous = 0.0f;
        return;
    }
    float total = CPTIM2(e) - start;
    if (total < 0.0f)
        total += 86400.0f;
    const float delta = total - previous;
    previous = total;
    const auto deltaMinutes = static_cast<std::int32_t>(delta / 60.0f);
    const auto totalMinutes = static_cast<std::int32_t>(total / 60.0f);
    std::string line = "0CPU-Time =";
    fortran::putI(line, deltaMinutes, 4);
    line += " min";
    fortran::putF(line, delta - 60.0f * static_cast<float>(deltaMinutes), 6, 2);
    line += " sec";
    e.write(unit, line);
    line = " Total =";
    fortran::putI(line, totalMinutes, 7);
    line += " min";
    fortran::putF(line, total - 60.0f * static_cast<float>(totalMinutes), 6, 2);
    line += " sec";
    e.write(unit, line);
}

double R1MACH(std::int32_t)
{
    const double v = static_cast<double>(0.0087890625f);
    return v * v;
}

}  // namespace kestrova::engine

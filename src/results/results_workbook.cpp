#include "results/results_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "results/report_tables.h"
#include "support/temporary_name.h"

namespace kestrova {
namespace {

// TEXT as UTF-8: labels of older models are Latin-1, which the workbook's XML cannot hold.
std::string workbookText(std::string_view text)
{
    auto validUtf8 = [](std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                                  : (c >> 3) == 0x1E ? 4 : 0;
            if (length == 0 || i + length > s.size())
                return false;
            for (std::size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                    return false;
            i += length;
        }
        return true;
    };
    if (validUtf8(text))
        return std::string(text);
    std::string converted;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            converted += ch;
        } else {
            converted += static_cast<char>(0xC0 | (c >> 6));
            converted += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return converted;
}

bool writeSheet(lxw_workbook* workbook, const ReportTable& table, lxw_format* header)
{
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.name.c_str());
    if (sheet == nullptr)
        return false;
    bool ok = true;
    auto check = [&ok](lxw_error error) { ok = ok && error == LXW_NO_ERROR; };
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                     workbookText(table.columns[c]).c_str(), header));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ReportTable::Row& row = table.rows[r];
        const auto at = static_cast<lxw_row_t>(r + 1);
        lxw_col_t c = 0;
        for (const std::string& key : row.keys)
            check(worksheet_write_string(sheet, at, c++, workbookText(key).c_str(), nullptr));
        for (double v : row.values) {
            check(std::isfinite(v) ? worksheet_write_number(sheet, at, c, v, nullptr)
                                   : worksheet_write_string(sheet, at, c, "NA", nullptr));
            ++c;
        }
    }
    // Labels wide enough to read, numbers as Excel shows them by default.
    std::size_t widest = 8;
    for (const ReportTable::Row& row : table.rows)
        for (const std::string& key : row.keys)
            widest = std::max(widest, key.size());
    if (table.keyColumns > 0)
        check(worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(table.keyColumns - 1),
                                   static_cast<double>(std::min<std::size_t>(widest, 60)) + 2,
                                   nullptr));
    worksheet_freeze_panes(sheet, 1, static_cast<lxw_col_t>(table.keyColumns));
    return ok;
}

}  // namespace

bool writeWorkbook(const std::vector<ReportTable>& tables, const std::string& path)
{
    const std::string temporary = temporaryNameFor(path);
    lxw_workbook* workbook = workbook_new(temporary.c_str());
    if (workbook == nullptr)
        return false;
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    bool ok = true;
    for (const ReportTable& table : tables)
        ok = writeSheet(workbook, table, header) && ok;
    ok = workbook_close(workbook) == LXW_NO_ERROR && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace kestrova

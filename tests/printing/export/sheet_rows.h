#pragma once
// A worksheet typed as text for the import tests, row 1 the captions.

#include <QStringList>
#include <vector>

#include "printing/export/sheet.h"

namespace qv::test {

inline sheets::Sheet sheetOf(const QStringList &captions, const std::vector<QStringList> &rows) {
    using sheets::SheetCell;
    sheets::Sheet s;
    for (int c = 0; c < captions.size(); ++c) s.set(0, c, SheetCell::makeText(captions[c]));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) s.set(int(r) + 1, c, SheetCell::makeText(rows[r][c]));
    return s;
}

}  // namespace qv::test

#pragma once
// Fills a delivered workbook (.xlsx) cell by cell: its first sheet is repeated once per
// filled sheet, each copy with its own name and its own cell values, and everything
// else (styles, merged cells, widths, page setup, the other parts) is kept as the
// workbook's author left it.

#include <QList>
#include <QString>
#include <vector>

#include "app/result.h"

namespace qv::exams {

struct FilledCell {
    int row, col;  // from 1, as the form numbers its boxes
    QString text;  // empty: the cell is emptied (its style stays)
};

struct FilledSheet {
    QString name;  // a sheet name the spreadsheet accepts, unique in the workbook
    std::vector<FilledCell> cells;
};

// "A", "Z", "AA", ... for columns from 1.
QString columnLetters(int col);

// Writes path (replacing an old file) from the workbook at formPath.
Status fillWorkbook(const QString &formPath, const QList<FilledSheet> &sheets, const QString &path);

}  // namespace qv::exams

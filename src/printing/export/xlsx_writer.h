#pragma once
// The automation export's workbook (and the file export's, for a name ending in
// ".xlsx"): an .xlsx written with libxlsxwriter in place of driving a spreadsheet
// program. Numbers of number fields (amounts, counts) are number cells, so a spreadsheet
// sums them; every other cell is in the text format "@", so codes and ID numbers keep
// their leading zeros and digits.

#include <QString>

#include "app/result.h"
#include "printing/export/export_table.h"

class QAbstractItemModel;

namespace qv::sheets {

// Captions in row 1, visible columns side by side (hidden ones leave no gap), one row
// per record as the grid shows it, at most 65535 records; NULL leaves the cell empty.
Status writeXlsx(const QAbstractItemModel &grid, const GridExportOptions &options,
                 const QString &path);

}  // namespace qv::sheets

#pragma once
// The one spreadsheet export that list windows hand their grid to. Both kinds and the
// variants without the grid's first column are options of this one call; the grid for
// coach commissions is exported the same way as any other.

#include <QList>
#include <optional>

class QAbstractItemModel;
class QWidget;

namespace qv {

struct AppContext;

enum class SpreadsheetKind {
    File,        // .xls in the BIFF2 format, written by the program; then the folder is shown
    Automation,  // .xlsx opened in the desktop's spreadsheet program
};

struct SpreadsheetExport {
    SpreadsheetKind kind = SpreadsheetKind::File;
    // Leaves out the grid's first column (the "序号" row numbers).
    bool skipFirstColumn = false;
    // Model columns hidden in the view. Unset: read from the QTableView under the owner
    // that shows this model (with its column order), so a list window passes nothing.
    std::optional<QList<int>> hiddenColumns;
};

// Asks for the file, writes it and tells the operator, all through ctx.ui. An empty grid
// does nothing.
void exportSpreadsheet(AppContext &ctx, QWidget *owner, const QAbstractItemModel &grid,
                       const SpreadsheetExport &how = {});

// Hands every list window's export to the call above.
void installSpreadsheetExport(AppContext &ctx);

}  // namespace qv

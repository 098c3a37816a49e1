#pragma once
// A grid as both spreadsheet exports see it: which of its columns are written, in which
// worksheet column, under which caption, and every cell's value with the kind of field
// it came from. Works on any item model, so list windows hand over what they show.

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QAbstractItemModel;

namespace qv::sheets {

struct GridExportOptions {
    // The variants "without the first column": the grid's row-number column is left out.
    bool skipFirstColumn = false;
    // Grid columns hidden in the view (model column numbers).
    QList<int> hiddenColumns;
    // Model columns in the order the view shows them; empty = model order.
    QList<int> order;
    // Called every few hundred rows with the rows written so far; false cancels, and
    // the writer then removes what it wrote.
    std::function<bool(int rows)> progress;
};

// A write stopped by the operator: no file is left behind.
inline const QString kExportCancelled = QStringLiteral("导出已取消，没有生成文件。");

struct ExportColumn {
    int modelColumn = 0;
    // The file export places a column at its position in the grid, so a hidden column
    // leaves an empty worksheet column; the automation export packs them.
    int gridPosition = 0;
    int packedPosition = 0;
    QString caption;
    // Type of the SQL column behind it when the grid shows a query (through any proxies);
    // unknown (0) otherwise, and then each value's own type counts.
    int fieldType = 0;
};

enum class FieldKind { Null, Text, Integer, Real, Other };

struct ExportCell {
    FieldKind kind = FieldKind::Null;
    QString text;  // as the grid shows it (empty for NULL)
    qint64 integer = 0;
    double real = 0;
};

class GridExportTable {
public:
    GridExportTable(const QAbstractItemModel &grid, const GridExportOptions &options);

    const std::vector<ExportColumn> &columns() const { return columns_; }
    int rowCount() const;
    // The field kind comes from the column's SQL type, or else from the value the model
    // edits (the stored value); the text from what it displays, so exports show what the
    // grid shows. SQLite hands out 4200.00 as an integer and 3800.5 as a double from the
    // same column; the declared type keeps such a column one kind on both backends.
    ExportCell cell(int row, const ExportColumn &column) const;

private:
    const QAbstractItemModel &grid_;
    std::vector<ExportColumn> columns_;
};

// Records a worksheet holds below its caption row: 16-bit rows for the file export,
// the automation export stops after row 65536 as well.
inline constexpr int kMaxExportRecords = 65535;

}  // namespace qv::sheets

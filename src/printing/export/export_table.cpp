/*
 * Turns an item model into the columns and cells that the spreadsheet exports write. The
 * constructor fixes the exported columns once: it follows the view's column order, drops the
 * skipped first column and the hidden columns, and finds each column's SQL type through any chain
 * of proxies. cell() then reads one model index per call. It takes the cell's kind from that SQL
 * type, or else from the value's own type, and its text from the displayed value.
 */
#include "printing/export/export_table.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <limits>

#include "app/helpers.h"

namespace qv::sheets {

namespace {

// Maps row 0 of the column down through each proxy to the source model; only a QSqlQueryModel at
// the bottom yields a type. An empty grid has no index to map and gives 0, and so does any other
// kind of model.
int declaredType(const QAbstractItemModel &grid, int column) {
    if (grid.rowCount() == 0) return 0;
    QModelIndex index = grid.index(0, column);
    const QAbstractItemModel *model = &grid;
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        index = proxy->mapToSource(index);
        if (!index.isValid()) return 0;  // a column of the proxy's own, like the row numbers
        model = proxy->sourceModel();
    }
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(model))
        return sql->record().field(index.column()).metaType().id();
    return 0;
}

// Unsigned 64-bit values count as Integer here; cell() turns those beyond the qint64 range into
// Real.
FieldKind kindOfType(int type) {
    switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return FieldKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldKind::Real;
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::QByteArray:
            return FieldKind::Text;
        default:
            return FieldKind::Other;
    }
}

}  // namespace

GridExportTable::GridExportTable(const QAbstractItemModel &grid, const GridExportOptions &options)
    : grid_(grid) {
    QList<int> order = options.order;
    if (order.isEmpty())
        for (int c = 0; c < grid.columnCount(); ++c) order << c;
    // With skipFirstColumn, position 0 of the order is dropped and later positions shift down by
    // one, so view position 1 becomes gridPosition 0.
    const int first = options.skipFirstColumn ? 1 : 0;
    int packed = 0;
    for (int position = first; position < order.size(); ++position) {
        const int c = order.at(position);
        // Out-of-range and hidden columns are dropped but still advance position, which leaves a
        // gap in gridPosition; packedPosition counts only the columns kept. Example: order 0,1,2
        // with column 1 hidden gives gridPositions 0 and 2 and packed positions 0 and 1.
        if (c < 0 || c >= grid.columnCount() || options.hiddenColumns.contains(c)) continue;
        ExportColumn col;
        col.modelColumn = c;
        col.gridPosition = position - first;
        col.packedPosition = packed++;
        col.caption = grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.fieldType = declaredType(grid, c);
        columns_.push_back(col);
    }
}

int GridExportTable::rowCount() const {
    return grid_.rowCount();
}

namespace {
// Doubles are shown with 15 significant digits, so binary noise is hidden: 0.1 + 0.2 reads 0.3.
QString shownText(const QVariant &shown) {
    switch (shown.typeId()) {
        case QMetaType::QString:
            return shown.toString();
        case QMetaType::QDate:
            return shown.toDate().toString(kDateFormat);
        case QMetaType::QDateTime:
            return shown.toDateTime().toString(kDateTimeFormat);
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(shown.toDouble(), 'g', 15);
        default:
            return shown.toString();
    }
}
}  // namespace

ExportCell GridExportTable::cell(int row, const ExportColumn &column) const {
    const QModelIndex index = grid_.index(row, column.modelColumn);
    const QVariant shown = index.data(Qt::DisplayRole);
    QVariant value = index.data(Qt::EditRole);
    // Columns that only display (the row numbers) have no edit value.
    if (!value.isValid()) value = shown;
    ExportCell cell;
    // A NULL value gives a Null cell with empty text, whatever the column's type.
    if (value.isNull()) return cell;
    cell.text = shownText(shown);
    // A declared SQL type takes precedence over the value's own type; 0 means no type was found.
    cell.kind = kindOfType(column.fieldType ? column.fieldType : value.typeId());
    switch (cell.kind) {
        case FieldKind::Integer:
            // Values above the largest qint64 would wrap in toLongLong(), so they are kept as a
            // Real instead.
            if (value.typeId() == QMetaType::ULongLong &&
                value.toULongLong() > qulonglong(std::numeric_limits<qint64>::max())) {
                cell.kind = FieldKind::Real;
                cell.real = double(value.toULongLong());
            } else {
                cell.integer = value.toLongLong();
            }
            break;
        case FieldKind::Real:
            cell.real = value.toDouble();
            break;
        default:
            break;
    }
    return cell;
}

}  // namespace qv::sheets

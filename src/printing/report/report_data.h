#pragma once
// The rows a report prints: work tables read from a database by name (or any
// query's result), held in memory so a report can be prepared again (after a
// page setup) without reading the database a second time.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::report {

class DataTable {
public:
    DataTable() = default;
    explicit DataTable(QStringList columns) : columns_(std::move(columns)) {}

    // Every row of an executed query, with its column names.
    static DataTable fromQuery(Query &query);

    const QStringList &columns() const { return columns_; }
    // Case-insensitive, as every column lookup of the program; -1 when absent.
    int column(const QString &name) const;
    bool hasColumn(const QString &name) const { return column(name) >= 0; }

    int rowCount() const { return int(rows_.size()); }
    const std::vector<QVariant> &row(int r) const { return rows_[std::size_t(r)]; }
    QVariant value(int row, int column) const;
    void addRow(std::vector<QVariant> values);

private:
    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
};

// The tables a report reads, by (case-insensitive) name.
class ReportData {
public:
    void set(const QString &table, DataTable data) {
        tables_.insert(table.toLower(), std::move(data));
    }
    const DataTable *table(const QString &name) const;

private:
    QHash<QString, DataTable> tables_;
};

// Which rows of a work table belong to this print: the local print database is the
// workstation's own; a work table of the central database is shared, so only the
// rows this workstation put there (column gzz) are read.
enum class Rows { All, ThisWorkstation };

// "select * from <table> [where gzz = this workstation] order by <orderBy>".
// The table and order column are names, not values: they must be plain identifiers
// of an existing table, else the read is refused.
Result<DataTable> readWorkTable(const Db &db, const QString &table, const QString &orderBy,
                                Rows rows = Rows::All);

// Reads every table the given names list, ordered by iid (insertion order).
Result<ReportData> readTables(const Db &db, const QStringList &tables, Rows rows = Rows::All);

// The columns of a table, for the designer's column list.
QStringList tableColumns(const Db &db, const QString &table);

// Text of a value as a report prints it: dates as yyyy-MM-dd, date-times with
// their time, numbers in the shortest form, pictures not at all.
QString valueText(const QVariant &v);

}  // namespace qv::report

/*
 * Loads the rows a report prints into memory as DataTables, keyed by lower-cased table name in
 * ReportData. readTables calls readWorkTable once per name, and readWorkTable builds its SQL by
 * concatenating the table and order column. Both names must therefore pass the identifier check
 * before any query runs, while the workstation filter is bound as a value. valueText turns the
 * stored values into the text a report prints.
 */
#include "printing/report/report_data.h"

#include <QRegularExpression>
#include <QSqlField>

#include "app/workstation.h"

namespace qv::report {

// The query must already be executed. Column names come from its record, and each remaining row is
// copied in column order.
DataTable DataTable::fromQuery(Query &query) {
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    DataTable t(names);
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(std::size_t(names.size()));
        for (int i = 0; i < names.size(); ++i) row.push_back(query.value(i));
        t.rows_.push_back(std::move(row));
    }
    return t;
}

// A linear scan whose first case-insensitive match wins.
int DataTable::column(const QString &name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataTable::value(int row, int column) const {
    // An out-of-range row or negative column gives a null QVariant. A row shorter than the column
    // list also gives null for its missing cells.
    if (row < 0 || row >= rowCount() || column < 0) return {};
    const auto &r = rows_[std::size_t(row)];
    return column < int(r.size()) ? r[std::size_t(column)] : QVariant();
}

void DataTable::addRow(std::vector<QVariant> values) {
    // Pads with null values, or cuts off extras, so every row added this way has exactly one cell
    // per column.
    values.resize(std::size_t(columns_.size()));
    rows_.push_back(std::move(values));
}

const DataTable *ReportData::table(const QString &name) const {
    // Lower-casing matches set(), so a name finds its table regardless of case.
    auto it = tables_.constFind(name.toLower());
    return it == tables_.constEnd() ? nullptr : &*it;
}

namespace {
bool isIdentifier(const QString &name) {
    // A letter or underscore followed by at most 62 more letters, digits or underscores, 63
    // characters in all.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}
}  // namespace

Result<DataTable> readWorkTable(const Db &db, const QString &table, const QString &orderBy,
                                Rows rows) {
    // A malformed name and an absent table produce the same failure message.
    if (!isIdentifier(table) || !isIdentifier(orderBy) || !db.hasTable(table))
        return Status::failure(QStringLiteral("数据表不存在：") + table);
    QString sql = QStringLiteral("select * from ") + table;
    if (rows == Rows::ThisWorkstation) sql += QStringLiteral(" where gzz= :gzz");
    sql += QStringLiteral(" order by ") + orderBy;
    Query q(db, sql);
    if (rows == Rows::ThisWorkstation) q.bind(QStringLiteral(":gzz"), workstationId());
    if (!q.exec()) return q.status();
    return DataTable::fromQuery(q);
}

Result<ReportData> readTables(const Db &db, const QStringList &tables, Rows rows) {
    ReportData data;
    for (const QString &name : tables) {
        auto t = readWorkTable(db, name, QStringLiteral("iid"), rows);
        // The first table that fails stops the read, and its status is returned. A repeated name,
        // in any case, replaces the earlier table.
        if (!t) return t.status();
        data.set(name, std::move(t.value()));
    }
    return data;
}

QStringList tableColumns(const Db &db, const QString &table) {
    if (!isIdentifier(table) || !db.hasTable(table)) return {};
    // where 1=0 returns no rows, but the record still carries the column names.
    Query q(db, QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    if (!q.exec()) return {};
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString n = rec.fieldName(i);
        if (n.compare(QLatin1String("iid"), Qt::CaseInsensitive) != 0 &&
            n.compare(QLatin1String("gzz"), Qt::CaseInsensitive) != 0)
            names << n;
    }
    return names;
}

QString valueText(const QVariant &v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::QDate:
            return dbv::dateText(v);
        case QMetaType::QDateTime:
            return dbv::dateTimeText(v);
        case QMetaType::Double:
        case QMetaType::Float:
            // The double's Money form is used only when converting to Money and back gives the
            // identical double. Otherwise up to 15 significant digits are printed.
            return Money::fromDouble(v.toDouble()).toDouble() == v.toDouble()
                       ? Money::fromDouble(v.toDouble()).toText()
                       : QString::number(v.toDouble(), 'g', 15);
        case QMetaType::QByteArray:
            return {};
        default:
            return v.toString();
    }
}

}  // namespace qv::report

#pragma once
// Rows of the student tables as other windows and the older program leave them, and
// columns read back, for the training tests.

#include <gtest/gtest.h>

#include <QDate>
#include <QMap>

#include "app/db.h"
#include "app/paged_model.h"
#include "support/test_env.h"

namespace qv::test {

inline void run(const Db &db, const QString &sql, const QVariantMap &binds = {}) {
    Query q(db, sql);
    for (auto it = binds.begin(); it != binds.end(); ++it) q.bind(it.key(), it.value());
    ASSERT_TRUE(q.exec()) << q.error().toStdString() << " in " << sql.toStdString();
}

// Inserts one row: column -> value; QDate values bound as dates, Money as amounts.
inline void insertRow(const Db &db, const QString &table, const QVariantMap &row) {
    QStringList cols, params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        cols << it.key();
        params << QLatin1Char(':') + it.key();
    }
    Query q(db, QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().typeId() == QMetaType::QDate)
            q.bindDate(QLatin1Char(':') + it.key(), it.value().toDate());
        else
            q.bind(QLatin1Char(':') + it.key(), it.value());
    }
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// A student of the older table.
inline void addOlder(const Db &db, const QString &xybh, const QString &name, const QDate &bmrq,
                     const QString &sfby, QVariantMap more = {}) {
    more[QStringLiteral("xybh")] = xybh;
    more[QStringLiteral("xyxm")] = name;
    more[QStringLiteral("bmrq")] = bmrq;
    more[QStringLiteral("sfby")] = sfby;
    if (!more.contains(QStringLiteral("sftf"))) more[QStringLiteral("sftf")] = QStringLiteral("否");
    insertRow(db, QStringLiteral("jx_xyb"), more);
}

// A student of the current table.
inline void addCurrent(const Db &db, const QString &sfzh, const QString &name, const QDate &bmrq,
                       QVariantMap more = {}) {
    more[QStringLiteral("sfzh")] = sfzh;
    more[QStringLiteral("xyxm")] = name;
    more[QStringLiteral("bmrq")] = bmrq;
    insertRow(db, QStringLiteral("xjx_xyb"), more);
}

// The values of one column over a query's rows, in the list's order.
inline QStringList listed(const Db &db, const QString &table, const Condition &c,
                          const QString &column) {
    PagedTableModel m(db, table, {});
    const Status s = m.setQuery(c);
    EXPECT_TRUE(s.ok) << s.message.toStdString();
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.text(r, column);
    return out;
}

inline QString cell(const Db &db, const QString &sql, const QVariantMap &binds = {}) {
    Query q(db, sql);
    for (auto it = binds.begin(); it != binds.end(); ++it) q.bind(it.key(), it.value());
    if (!q.exec() || !q.next()) return QStringLiteral("?");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

inline int count(const Db &db, const QString &table, const QString &where = {},
                 const QVariantMap &binds = {}) {
    const QString sql = QStringLiteral("select count(*) from ") + table +
                        (where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
    return cell(db, sql, binds).toInt();
}

inline QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

inline QDate daysAgo(int n) {
    return QDate::currentDate().addDays(-n);
}

}  // namespace qv::test

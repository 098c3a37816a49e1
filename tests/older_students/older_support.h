#pragma once
// Rows of the older student table and its companions, written straight into the
// database for the tests.

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QVariantMap>

#include "app/db.h"

namespace qv::test::older {

// Inserts a row into a table; QDate values are dates, an invalid QVariant a NULL.
inline void insertRow(const Db &db, const QString &table, const QVariantMap &cols) {
    QStringList names, marks;
    for (auto it = cols.begin(); it != cols.end(); ++it) {
        names << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    Query q(db, QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (auto it = cols.begin(); it != cols.end(); ++it)
        q.bind(QLatin1Char(':') + it.key(), it.value().isValid() ? it.value() : Dialect::null());
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// A student in training ("在训") enrolled 30 days ago; cols adds or overrides columns.
inline void addStudent(const Db &db, const QString &xybh, const QString &name,
                       const QVariantMap &cols = {}) {
    QVariantMap all = {{"xybh", xybh},
                       {"xyxm", name},
                       {"pyzjh", QStringLiteral("xs")},
                       {"xb", QStringLiteral("男")},
                       {"sfzh", QStringLiteral("11010119900307") + xybh.right(4)},
                       {"dah", QStringLiteral("DA") + xybh},
                       {"xxcx", QStringLiteral("C1")},
                       {"fwlb", QStringLiteral("普通班")},
                       {"jlxm", QStringLiteral("王教练")},
                       {"sfby", QStringLiteral("在训")},
                       {"sftf", QStringLiteral("否")},
                       {"bmrq", QDate::currentDate().addDays(-30)}};
    for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
    insertRow(db, QStringLiteral("jx_xyb"), all);
}

// A booking row of the student for the subject, not yet booked.
inline void addBooking(const Db &db, const QString &xybh, const QString &name,
                       const QString &subject, const QVariantMap &cols = {}) {
    QVariantMap all = {{"xybh", xybh},
                       {"xyxm", name},
                       {"pyzjh", QStringLiteral("xs")},
                       {"xb", QStringLiteral("男")},
                       {"sfzh", QStringLiteral("11010119900307") + xybh.right(4)},
                       {"xxcx", QStringLiteral("C1")},
                       {"bz", subject},
                       {"xs", 12},
                       {"sfyk", QStringLiteral("否")}};
    for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
    insertRow(db, QStringLiteral("jx_ykb"), all);
}

inline QVariant value(const Db &db, const QString &sql, const QVariantMap &binds = {}) {
    Query q(db, sql);
    for (auto it = binds.begin(); it != binds.end(); ++it) q.bind(it.key(), it.value());
    if (!q.exec() || !q.next()) return {};
    return q.value(0);
}

inline int count(const Db &db, const QString &sql, const QVariantMap &binds = {}) {
    const QVariant v = value(db, sql, binds);
    return v.isValid() ? v.toInt() : -1;
}

// The values of one column of a query's rows, in order.
inline QStringList column(const Db &db, const Statement &s, const QString &name) {
    QStringList out;
    Query q(db, s);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    while (q.next()) out << q.text(name);
    return out;
}

inline QStringList distinct(const QStringList &values) {
    QStringList out;
    for (const QString &v : values)
        if (!out.contains(v)) out << v;
    return out;
}

}  // namespace qv::test::older

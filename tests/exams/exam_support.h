#pragma once
// Students with examination progress, written straight into xjx_xyb.

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QVariantMap>

#include "app/db.h"

namespace qv::test::exams {

// A student who passed subject 1 at the first attempt, has not collected his licence
// and belongs to "总校区"; cols adds or overrides columns (QDate values are dates, an
// invalid QVariant a NULL).
inline void addStudent(const Db &db, const QString &sfzh, const QVariantMap &cols = {},
                       const QString &name = QStringLiteral("张三")) {
    QVariantMap all = {{"xyxm", name},
                       {"pyzjh", QStringLiteral("zs")},
                       {"sfzh", sfzh},
                       {"dabh", QStringLiteral("DA") + sfzh.right(4)},
                       {"xb", QStringLiteral("男")},
                       {"bkcx", QStringLiteral("C1")},
                       {"lxdh", QStringLiteral("13900000000")},
                       {"jlcph", QStringLiteral("沪A1234学")},
                       {"fxmc", QStringLiteral("总校区")},
                       {"sflq", QStringLiteral("否")},
                       {"km1yyksrq", QDate(2026, 1, 5)},
                       {"km1yyksjgf", QStringLiteral("是")},
                       {"bmrq", QDate(2025, 12, 1)}};
    for (auto it = cols.begin(); it != cols.end(); ++it) all[it.key()] = it.value();
    QStringList names, marks;
    for (auto it = all.begin(); it != all.end(); ++it) {
        names << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    Query q(db, QStringLiteral("insert into xjx_xyb(%1) values(%2)")
                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (auto it = all.begin(); it != all.end(); ++it)
        q.bind(QLatin1Char(':') + it.key(), it.value().isValid() ? it.value() : Dialect::null());
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

inline int count(const Db &db, const QString &sql) {
    Query q(db, sql);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace qv::test::exams

#pragma once
// Rows and read-backs for the coach subsystem's tests.

#include <gtest/gtest.h>

#include <QStringList>

#include "app/db.h"
#include "support/test_env.h"

namespace qv::test::coaches {

inline void exec(const Db &db, const QString &sql,
                 const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[n, v] : binds) q.bind(n, v);
    ASSERT_TRUE(q.exec()) << q.error().toStdString() << " in " << sql.toStdString();
}

inline qint64 count(const Db &db, const QString &sql,
                    const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[n, v] : binds) q.bind(n, v);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << q.error().toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

// One column of every row, in the statement's order, "|"-joined.
inline QString column(const Db &db, const QString &sql,
                      const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[n, v] : binds) q.bind(n, v);
    if (!q.exec()) {
        ADD_FAILURE() << q.error().toStdString();
        return {};
    }
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out.join(QLatin1Char('|'));
}

// A student of the commission tests: passed subject 2 / 3 at the given attempt columns.
struct PassedStudent {
    QString name, sfzh, coach;
    QString km2Pass;  // column that holds "是" for subject 2, empty for none
    QString km3Pass;
    QString tcjs2 = QStringLiteral("否"), tcjs3 = QStringLiteral("否");
    QString coach3;  // jlxm3, the subject-3 coach; empty leaves the column empty
};

inline void addPassedStudent(const Db &db, const PassedStudent &s) {
    QString cols = QStringLiteral("xyxm,sfzh,jlxm,tcjs2,tcjs3");
    QString vals = QStringLiteral(":xyxm,:sfzh,:jlxm,:t2,:t3");
    QList<QPair<QString, QVariant>> binds{
        {":xyxm", s.name},
        {":sfzh", s.sfzh},
        {":jlxm", s.coach},
        {":t2", s.tcjs2.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.tcjs2)},
        {":t3", s.tcjs3.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.tcjs3)}};
    if (!s.coach3.isEmpty()) {
        cols += QStringLiteral(",jlxm3");
        vals += QStringLiteral(",:jlxm3");
        binds << qMakePair(QStringLiteral(":jlxm3"), QVariant(s.coach3));
    }
    for (const QString &c : {s.km2Pass, s.km3Pass}) {
        if (c.isEmpty()) continue;
        cols += QLatin1Char(',') + c;
        vals += QStringLiteral(",:") + c;
        binds << qMakePair(QLatin1Char(':') + c, QVariant(QStringLiteral("是")));
    }
    exec(db, QStringLiteral("insert into xjx_xyb(%1) values(%2)").arg(cols, vals), binds);
}

}  // namespace qv::test::coaches

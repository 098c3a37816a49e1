#pragma once
// Receipts and rows for the fee entry tests: a receipt that passes every check, rows
// written the way other windows write them, and columns read back.

#include <gtest/gtest.h>

#include <QSqlRecord>

#include "finance/fee_receipt.h"
#include "students/balance.h"
#include "support/test_env.h"

namespace qv::test {

inline const QString kStudentId = QStringLiteral("110101199003071234");

// One tuition receipt of a single line "学费" 1 x amount.
inline finance::FeeReceipt validReceipt(const QString &djh = QStringLiteral("CW240305001001"),
                                        const QString &amount = QStringLiteral("800"),
                                        const QString &sfzh = kStudentId) {
    finance::FeeReceipt r;
    r.djh = djh;
    r.date = QStringLiteral("2024-03-05");
    r.issuer = QStringLiteral("admin");
    r.studentName = QStringLiteral("张三");
    r.idNumber = sfzh;
    r.sex = QStringLiteral("男");
    r.phone = QStringLiteral("13800000000");
    r.address = QStringLiteral("北京市东城区");
    r.licenceClass = QStringLiteral("C1");
    r.paymentMethod = QStringLiteral("现金");
    r.feeKind = QStringLiteral("否");
    r.branch = QStringLiteral("总校区");
    r.rebateFlag = QStringLiteral("否");
    r.rebate = QStringLiteral("0");
    r.lines[0] = {QStringLiteral("学费"),
                  QStringLiteral("次"),
                  QStringLiteral("1"),
                  amount,
                  QString(),
                  QString()};
    r.recompute();
    return r;
}

inline finance::SaveRequest newReceipt() {
    finance::SaveRequest s;
    s.operatorCode = QStringLiteral("admin");
    s.operatorId = QStringLiteral("001");
    return s;
}

inline finance::SaveRequest changeOf(const QString &djh) {
    finance::SaveRequest s = newReceipt();
    s.changing = djh;
    return s;
}

inline void exec(const Db &db, const QString &sql,
                 const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    ASSERT_TRUE(q.exec()) << q.error().toStdString() << " in " << sql.toStdString();
}

inline void addStudent(const Db &db, const QString &sfzh, const QString &name,
                       const QString &tuition) {
    Query q(db, QStringLiteral("insert into xjx_xyb(xyxm,pyzjh,sfzh,xfje,bkcx,fxmc,lxdh,jtaddr,xb,"
                               "bjmc,skfs,tjr,skbz) values(:n,:p,:s,:x,'C2','总校区','139','上海',"
                               "'女','普通班','微信','李四','老学员')"));
    q.bind(":n", name);
    q.bind(":p", QStringLiteral("zs"));
    q.bind(":s", sfzh);
    q.bindMoney(":x", *Money::parse(tuition));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

inline void addStoredReceipt(const Db &db, const QString &djh, const QString &sfzh,
                             const QString &amount, const QString &kind) {
    Query q(db, QStringLiteral("insert into jx_fyb(djh,sfzh,zje,sfbk,sfzf,sqr) "
                               "values(:d,:s,:z,:k,'否','张三')"));
    q.bind(":d", djh);
    q.bind(":s", sfzh);
    q.bindMoney(":z", *Money::parse(amount));
    q.bind(":k", kind);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

inline void addOpening(const Db &db, const QString &sfzh, const QString &amount,
                       const QString &kind) {
    Query q(db, QStringLiteral("insert into x_qcjeb(sfzh,xm,qcje,sfbk) values(:s,'张三',:a,:k)"));
    q.bind(":s", sfzh);
    q.bindMoney(":a", *Money::parse(amount));
    q.bind(":k", kind);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// A money column of the student, as plain text; "?" without a student.
inline QString studentMoney(const Db &db, const QString &column, const QString &sfzh = kStudentId) {
    Query q(db, QStringLiteral("select %1 from xjx_xyb where sfzh=:s").arg(column));
    q.bind(":s", sfzh);
    if (!q.exec() || !q.next()) return QStringLiteral("?");
    return q.money(column).toText();
}

inline qlonglong count(const Db &db, const QString &sql,
                       const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// Rows of a statement, column names lower case, values as text (dates yyyy-MM-dd, NULL as
// "<null>").
inline std::vector<QMap<QString, QString>> rows(const Db &db, const QString &sql,
                                                const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    std::vector<QMap<QString, QString>> out;
    if (!q.exec()) {
        ADD_FAILURE() << q.error().toStdString();
        return out;
    }
    while (q.next()) {
        QMap<QString, QString> m;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = q.value(i);
            m.insert(rec.fieldName(i).toLower(),
                     v.isNull() ? QStringLiteral("<null>") : q.text(rec.fieldName(i)));
        }
        out.push_back(m);
    }
    return out;
}

}  // namespace qv::test

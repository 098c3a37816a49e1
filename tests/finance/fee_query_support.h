/*
 * Writes students, receipts with their lines, and opening amounts straight into the tables with
 * plain SQL through Query, bypassing the application's save path, so each test sets up exactly the
 * state it needs; the read helpers return columns as text for comparison. A failed insert is a
 * fatal gtest failure that returns from the helper only, and the calling test carries on. Every
 * amount is dereferenced straight from Money::parse, so it must be text Money::parse accepts.
 */
#pragma once
// Students, receipts with their lines and opening amounts written straight into the
// tables, and the balance columns read back, for the fee query tests.

#include <gtest/gtest.h>

#include <QDate>

#include "app/db.h"
#include "students/balance.h"

namespace qv::test::fees {

// Tests brace-initialise this in field order, e.g. {name, sfzh, "3000"}, or pass QString() fourth
// to leave the branch empty.
struct Student {
    QString name;
    QString sfzh;
    QString tuition = QStringLiteral("3000");
    QString branch = QStringLiteral("总校区");
    QString phone = {};
    QDate enrolled = QDate(2024, 1, 2);
};

inline void addStudent(const Db &db, const Student &s) {
    // The tuition goes into both xfje and qkje while yfkje, bkje and qtje are 0, so a new student
    // starts with qkje equal to xfje; pyzjh is 'zs' for every row written here.
    Query q(db,
            "insert into xjx_xyb(xyxm,pyzjh,sfzh,xfje,yfkje,qkje,bkje,qtje,fxmc,lxdh,bmrq) "
            "values(:n,'zs',:s,:x,0,:x2,0,0,:f,:l,:b)");
    q.bind(":n", s.name);
    q.bind(":s", s.sfzh);
    q.bindMoney(":x", *Money::parse(s.tuition));
    q.bindMoney(":x2", *Money::parse(s.tuition));
    q.bind(":f", s.branch);
    q.bind(":l", s.phone);
    q.bindDate(":b", s.enrolled);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// Filled positionally as {djh, name, sfzh, amount, kind, date, licence}; kind is written to sfbk,
// voided to sfzf and direction to fybz.
struct Receipt {
    QString djh;
    QString name;
    QString sfzh;
    QString amount;
    QString kind = QStringLiteral("否");
    QDate date = QDate(2024, 3, 5);
    QString licence = QStringLiteral("C1");
    QString branch = QStringLiteral("总校区");
    QString voided = QStringLiteral("否");
    QString direction = QStringLiteral("收入");
    QString service = {};
    QString rebateFlag = QStringLiteral("否");
    QString rebate = QStringLiteral("0");
    QString referrer = {};
    // Lines (item, amount); the header total is the receipt's amount whatever they hold.
    QList<QPair<QString, QString>> lines = {};
};

inline void addReceipt(const Db &db, const Receipt &r) {
    // zje takes amount as given, not the sum of the lines, and no student row is written, so tests
    // call refreshStudentBalance afterwards.
    Query q(db,
            "insert into jx_fyb(djh,djrq,sqr,sfzh,zje,sfbk,sfzf,fybz,bkcx,fxmc,fzr,sffd,fdje,"
            "tjr,jsr,fylx) values(:djh,:d,:n,:s,:z,:k,:v,:fybz,:c,:f,:fzr,:sffd,:fdje,:tjr,"
            "'admin','学员交费')");
    q.bind(":djh", r.djh);
    q.bindDate(":d", r.date);
    q.bind(":n", r.name);
    q.bind(":s", r.sfzh);
    q.bindMoney(":z", *Money::parse(r.amount));
    q.bind(":k", r.kind);
    q.bind(":v", r.voided);
    q.bind(":fybz", r.direction);
    q.bind(":c", r.licence);
    q.bind(":f", r.branch);
    q.bind(":fzr", r.service);
    q.bind(":sffd", r.rebateFlag);
    q.bindMoney(":fdje", *Money::parse(r.rebate));
    q.bind(":tjr", r.referrer);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
    // Each line is one 次 at quantity 1 with dj and je both set to its amount, and copies the
    // receipt's voided flag, so a voided receipt's lines are voided too.
    for (const auto &[item, amount] : r.lines) {
        Query l(db,
                "insert into jx_fymxb(djh,xyxm,cx,mc,dw,sl,dj,je,drq,sfzh,sfzf,fxmc,czy) "
                "values(:djh,:n,:c,:mc,'次',1,:je,:je2,:d,:s,:v,:f,'admin')");
        l.bind(":djh", r.djh);
        l.bind(":n", r.name);
        l.bind(":c", r.licence);
        l.bind(":mc", item);
        l.bindMoney(":je", *Money::parse(amount));
        l.bindMoney(":je2", *Money::parse(amount));
        l.bindDate(":d", r.date);
        l.bind(":s", r.sfzh);
        l.bind(":v", r.voided);
        l.bind(":f", r.branch);
        ASSERT_TRUE(l.exec()) << l.error().toStdString();
    }
}

inline void addOpeningRow(const Db &db, const QString &sfzh, const QString &name,
                          const QString &amount, const QString &kind,
                          const QString &branch = QStringLiteral("总校区")) {
    Query q(db, "insert into x_qcjeb(sfzh,xm,qcje,fdmc,sfbk) values(:s,:n,:a,:f,:k)");
    q.bind(":s", sfzh);
    q.bind(":n", name);
    q.bindMoney(":a", *Money::parse(amount));
    q.bind(":f", branch);
    q.bind(":k", kind);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// A money column of the student as text ("?" when the student is missing).
inline QString column(const Db &db, const QString &sfzh, const QString &col) {
    // col is pasted into the SQL text rather than bound, so it must be a bare column name of
    // xjx_xyb.
    Query q(db, QStringLiteral("select %1 from xjx_xyb where sfzh= :s").arg(col));
    q.bind(":s", sfzh);
    if (!q.exec() || !q.next()) return QStringLiteral("?");
    return q.money(col).toText();
}

// "yfkje/qkje/bkje/qtje" of the student.
inline QString balances(const Db &db, const QString &sfzh) {
    QStringList parts;
    for (const char *c : {"yfkje", "qkje", "bkje", "qtje"})
        parts << column(db, sfzh, QString::fromLatin1(c));
    return parts.join(QLatin1Char('/'));
}

inline int count(const Db &db, const QString &sql, const QString &value = {}) {
    // A failed query or an empty result gives -1; :v is bound only for a non-null value, so SQL
    // without :v runs with the default argument.
    Query q(db, sql);
    if (!value.isNull()) q.bind(":v", value);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace qv::test::fees

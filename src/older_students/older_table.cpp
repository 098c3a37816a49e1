/*
 * Builds where clauses piece by piece for the older-student windows, tests for a refund and fills
 * a roster work table. A Condition's where text grows by appending: addNameFilter writes its term
 * without a leading "and", and every other helper starts with " and ", so the name filter has to
 * be added first. The two refunded overloads share one template, so the refund test runs on a
 * plain connection or inside a transaction.
 */
#include "older_students/older_table.h"

#include <array>
#include <vector>

#include "app/dates.h"
#include "app/workstation.h"

namespace qv::applications {

namespace {

// True when any row with this number has sftf "是"; an unknown number yields false rather than an
// error.
template <typename Conn>
Result<bool> refundedOn(const Conn &conn, const QString &xybh) {
    Query q(conn, QStringLiteral("select count(*) as expr1001 from jx_xyb where xybh= :xybh and "
                                 "sftf= :sftf "));
    q.bind(QStringLiteral(":xybh"), xybh).bind(QStringLiteral(":sftf"), QStringLiteral("是"));
    if (!q.exec()) return q.status();
    return q.next() && q.value(0).toInt() > 0;
}

}  // namespace

// An empty name gives the pattern "%", which matches every non-null name.
void addNameFilter(Condition &c, const QString &name) {
    c.where += QStringLiteral(" (xyxm like :xyxm or pyzjh like :pyzjh ) ");
    c.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(name + QLatin1Char('%')))
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(name.toLower() + QLatin1Char('%')));
}

void addStillTraining(Condition &c) {
    c.where += QStringLiteral(" and (sfby= :sfby1 or sfby= :sfby2) ");
    c.binds << qMakePair(QStringLiteral(":sfby1"), QVariant(kWaiting))
            << qMakePair(QStringLiteral(":sfby2"), QVariant(kTraining));
}

// Example: column "ykksrq", op ">=", mark "rq0" appends " and ykksrq>= :rq0 " and binds ":rq0" to
// the parsed date. Marks must be unique within one condition, because every call adds its own
// bind.
Status addDateBound(Condition &c, const QString &column, const char *op, const QString &mark,
                    const QString &text, const QString &control) {
    if (text.trimmed().isEmpty()) return Status::success();
    const auto d = parseDateText(text);
    if (!d) return Status::failure(QStringLiteral("“%1”不是正确的日期！").arg(text), control);
    c.where += QStringLiteral(" and %1%2 :%3 ").arg(column, QString::fromLatin1(op), mark);
    c.binds << qMakePair(QString(QLatin1Char(':') + mark), QVariant(*d));
    return Status::success();
}

void addEquals(Condition &c, const QString &column, const QString &mark, const QVariant &value) {
    c.where += QStringLiteral(" and %1= :%2 ").arg(column, mark);
    c.binds << qMakePair(QString(QLatin1Char(':') + mark), value);
}

Result<bool> refunded(const Db &db, const QString &xybh) {
    return refundedOn(db, xybh);
}

Result<bool> refunded(const Transaction &tx, const QString &xybh) {
    return refundedOn(tx, xybh);
}

// The school name is read outside the transaction from the lowest-iid row of jx_dwmcb, and stays
// empty when that table is empty.
Result<int> fillRoster(const Db &db, const QString &workTable, const QString &sourceTable,
                       const Condition &roster) {
    QString school;
    {
        Query q(db, QStringLiteral("select dwmc from jx_dwmcb order by iid"));
        if (!q.exec()) return q.status();
        if (q.next()) school = q.text(QStringLiteral("dwmc"));
    }
    int written = 0;
    const QString gzz = workstationId();
    Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        // Only rows tagged with this workstation's gzz are cleared, so rosters of other
        // workstations in the same table stay.
        Query clear(tx, QStringLiteral("delete from %1 where gzz= :gzz").arg(workTable));
        clear.bind(QStringLiteral(":gzz"), gzz);
        if (!clear.exec()) return clear.status();
        // Read to the end before writing: one connection cannot hold a result open
        // while it runs another statement (PostgreSQL would drop the rest of it).
        const Statement source = roster.select(QStringLiteral("xyxm,xb,sfzh,xxcx"), sourceTable);
        Query read(tx.db(), source);
        if (!read.exec()) return read.status();
        std::vector<std::array<QString, 4>> students;
        while (read.next())
            students.push_back({read.text(QStringLiteral("xyxm")), read.text(QStringLiteral("xb")),
                                read.text(QStringLiteral("sfzh")),
                                read.text(QStringLiteral("xxcx"))});
        Query ins(tx, QStringLiteral("insert into %1(gzz,xh,xyxm,xb,sfzh,xxcx,hjaddr,bz,dwmc) "
                                     "values(:gzz,:xh,:xyxm,:xb,:sfzh,:xxcx,:hjaddr,:bz,:dwmc)")
                          .arg(workTable));
        // ++written numbers the rows 1..n in the roster's order; the count is returned only when
        // the transaction reports success.
        for (const auto &[name, sex, idNo, carClass] : students) {
            ins.bind(QStringLiteral(":gzz"), gzz)
                .bind(QStringLiteral(":xh"), ++written)
                .bind(QStringLiteral(":xyxm"), name)
                .bind(QStringLiteral(":xb"), sex)
                .bind(QStringLiteral(":sfzh"), idNo)
                .bind(QStringLiteral(":xxcx"), carClass)
                .bind(QStringLiteral(":hjaddr"), QString(""))
                .bind(QStringLiteral(":bz"), QString(""))
                .bind(QStringLiteral(":dwmc"), school);
            if (!ins.exec()) return ins.status();
        }
        return Status::success();
    });
    if (!s) return s;
    return written;
}

}  // namespace qv::applications

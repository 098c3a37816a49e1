#include "coaches/commissions.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/audit.h"
#include "app/dates.h"
#include "app/helpers.h"
#include "students/balance.h"

namespace qv::coaches {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kAll = QStringLiteral("所有");
constexpr int kSharePlaces = 4;

Result<Money> amountOf(const Db &db, const QString &subject) {
    Query q(db, QStringLiteral("select * from x_kmjeb where kmmc= :kmmc "));
    q.bind(QStringLiteral(":kmmc"), subject);
    if (!q.exec()) return q.status();
    return q.next() ? q.money(QStringLiteral("kmje")) : Money();
}

struct SubjectColumns {
    const QString &name;
    const char *prefix;  // km2 / km3
    const char *flag;    // tcjs2 / tcjs3
};

}  // namespace

Result<CommissionAmounts> readCommissionAmounts(const Db &db) {
    auto a2 = amountOf(db, commission::kSubject2);
    if (!a2) return a2.status();
    auto a3 = amountOf(db, commission::kSubject3);
    if (!a3) return a3.status();
    return CommissionAmounts{*a2, *a3};
}

Status saveCommissionAmounts(const Db &db, const QString &subject2, const QString &subject3) {
    if (subject2.isEmpty())
        return Status::failure(commission::kAmount2Empty, QStringLiteral("Edit1"));
    if (subject3.isEmpty())
        return Status::failure(commission::kAmount3Empty, QStringLiteral("Edit2"));
    const auto a2 = Money::parse(subject2);
    if (!a2)
        return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(subject2),
                               QStringLiteral("Edit1"));
    if (*a2 < Money())
        return Status::failure(QStringLiteral("科目二提成金额不能为负数！"),
                               QStringLiteral("Edit1"));
    const auto a3 = Money::parse(subject3);
    if (!a3)
        return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(subject3),
                               QStringLiteral("Edit2"));
    if (*a3 < Money())
        return Status::failure(QStringLiteral("科目三提成金额不能为负数！"),
                               QStringLiteral("Edit2"));
    return inTransaction(db, [&](Transaction &tx) -> Status {
        for (const auto &[subject, amount] :
             {std::pair{commission::kSubject2, *a2}, std::pair{commission::kSubject3, *a3}}) {
            Query up(tx, QStringLiteral("update x_kmjeb set kmje= :kmje where kmmc= :kmmc "));
            up.bindMoney(QStringLiteral(":kmje"), amount);
            up.bind(QStringLiteral(":kmmc"), subject);
            if (!up.exec()) return up.status();
            if (up.numRowsAffected() > 0) continue;
            // A database without the delivered row gets it.
            Query ins(tx, QStringLiteral("insert into x_kmjeb(kmmc,kmje) values(:kmmc,:kmje)"));
            ins.bind(QStringLiteral(":kmmc"), subject);
            ins.bindMoney(QStringLiteral(":kmje"), amount);
            if (!ins.exec()) return ins.status();
        }
        return Status::success();
    });
}

Result<int> buildCommissionList(const Db &central, const Db &local, const CommissionFilter &f,
                                const std::function<void(int, int)> &progress) {
    auto amounts = readCommissionAmounts(central);
    if (!amounts) return amounts.status();
    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    Query empty(*tx, QStringLiteral("delete from x_jltcb "));
    if (!empty.exec()) return empty.status();

    const SubjectColumns subjects[] = {{commission::kSubject2, "km2", "tcjs2"},
                                       {commission::kSubject3, "km3", "tcjs3"}};
    int written = 0;
    for (const SubjectColumns &s : subjects) {
        if (f.subject != kAll && f.subject != s.name) continue;
        const QString km = QString::fromLatin1(s.prefix);
        const QString flag = QString::fromLatin1(s.flag);
        QString sql = QStringLiteral(
                          "select jlxm,jlxm3,xyxm,sfzh,%2 from xjx_xyb where (%1yyksjgf= :a or "
                          "%1bkksjgf1= :b1 or %1bkksjgf2= :b2 or %1bkksjgf3= :b3 or "
                          "%1bkksjgf4= :b4)    ")
                          .arg(km, flag);
        Binds binds;
        for (const char *p : {":a", ":b1", ":b2", ":b3", ":b4"})
            binds << qMakePair(QString::fromLatin1(p), QVariant(kYes));
        if (!f.coach.isEmpty()) {
            sql += QStringLiteral(" and (jlxm like :jlxm or jlxm3 like :jlxm3) ");
            binds << qMakePair(QStringLiteral(":jlxm"), QVariant(f.coach + QLatin1Char('%')))
                  << qMakePair(QStringLiteral(":jlxm3"), QVariant(f.coach + QLatin1Char('%')));
        }
        if (!f.student.isEmpty()) {
            sql += QStringLiteral(" and  xyxm like :xyxm  ");
            binds << qMakePair(QStringLiteral(":xyxm"), QVariant(f.student + QLatin1Char('%')));
        }
        if (f.settled != kAll) {
            sql += QStringLiteral(" and  %1= :tcjs  ").arg(flag);
            binds << qMakePair(QStringLiteral(":tcjs"), QVariant(f.settled));
        }
        sql += QStringLiteral("  order by xyxm collate pinyin");
        Query students(central, Statement{sql, binds});
        if (!students.exec()) return students.status();
        struct Found {
            QString jlxm, xyxm, sfzh, tcjs;
        };
        std::vector<Found> found;
        while (students.next()) {
            // Subject 3 is credited to the subject-3 coach; a student without one was taught
            // it by the subject-2 coach.
            QString coach = students.text(QStringLiteral("jlxm"));
            if (s.name == commission::kSubject3) {
                const QString coach3 = students.text(QStringLiteral("jlxm3")).trimmed();
                if (!coach3.isEmpty()) coach = coach3;
            }
            found.push_back({coach, students.text(QStringLiteral("xyxm")),
                             students.text(QStringLiteral("sfzh")), students.text(flag)});
        }
        const Money amount =
            s.name == commission::kSubject2 ? amounts->subject2 : amounts->subject3;
        Query ins(*tx, QStringLiteral("insert into x_jltcb(jlxm,xyxm,kmmc,tcje,sfxz,tcjs,sfzh)") +
                           QStringLiteral(" values(:jlxm,:xyxm,:kmmc,:tcje,:sfxz,:tcjs,:sfzh) "));
        for (size_t i = 0; i < found.size(); ++i) {
            ins.bind(QStringLiteral(":jlxm"), found[i].jlxm);
            ins.bind(QStringLiteral(":xyxm"), found[i].xyxm);
            ins.bind(QStringLiteral(":kmmc"), s.name);
            ins.bindMoney(QStringLiteral(":tcje"), amount);
            ins.bind(QStringLiteral(":sfxz"), 0);
            ins.bind(QStringLiteral(":tcjs"), found[i].tcjs);
            ins.bind(QStringLiteral(":sfzh"), found[i].sfzh);
            if (!ins.exec()) return ins.status();
            ++written;
            if (progress && (i % 500 == 0 || i + 1 == found.size()))
                progress(int(i + 1), int(found.size()));
        }
    }
    if (auto s = tx->commit(); !s) return s;
    return written;
}

Result<std::vector<CommissionRow>> readCommissionList(const Db &local) {
    Query q(local, QStringLiteral("select iid,jlxm,xyxm,kmmc,tcje,sfxz,tcjs,sfzh from x_jltcb "
                                  "order by jlxm collate pinyin ,kmmc collate pinyin ,iid"));
    if (!q.exec()) return q.status();
    std::vector<CommissionRow> rows;
    while (q.next()) {
        CommissionRow r;
        r.iid = q.value(0).toLongLong();
        r.jlxm = q.value(1).toString();
        r.xyxm = q.value(2).toString();
        r.kmmc = q.value(3).toString();
        r.tcje = dbv::money(q.value(4));
        r.sfxz = q.value(5).toInt() != 0;
        r.tcjs = q.value(6).toString();
        r.sfzh = q.value(7).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

Result<Money> commissionTotal(const Db &local) {
    Query q(local, QStringLiteral("select sum(tcje) as expr1001 from x_jltcb   "));
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

Status setChecked(const Db &local, qint64 iid, bool checked) {
    Query q(local, QStringLiteral("update x_jltcb set sfxz= :t0 where iid= :iid "));
    q.bind(QStringLiteral(":t0"), checked ? 1 : 0);
    q.bind(QStringLiteral(":iid"), iid);
    return q.exec() ? Status::success() : q.status();
}

Status setAllChecked(const Db &local, bool checked) {
    Query q(local, QStringLiteral("update x_jltcb set sfxz= :t0 "));
    q.bind(QStringLiteral(":t0"), checked ? 1 : 0);
    return q.exec() ? Status::success() : q.status();
}

Result<qint64> checkedCount(const Db &local) {
    Query q(local, QStringLiteral("select count(*) as expr1001 from x_jltcb where sfxz= :sfxz "));
    q.bind(QStringLiteral(":sfxz"), 1);
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toLongLong() : 0;
}

Result<Settlement> settleStudents(const Db &central, const std::vector<CommissionRow> &rows,
                                  bool settle) {
    const QString to = settle ? kYes : kNo;
    Settlement result;
    // Students in one order whatever the list's order: two workstations going through
    // the same students lock them in the same sequence and never wait on each other
    // in a circle.
    std::vector<const CommissionRow *> ordered;
    for (const CommissionRow &r : rows) ordered.push_back(&r);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CommissionRow *a, const CommissionRow *b) {
                         return std::tie(a->sfzh, a->kmmc) < std::tie(b->sfzh, b->kmmc);
                     });
    Status s = inTransaction(central, [&](Transaction &tx) -> Status {
        // The students as the balance writers and the student editor lock them: a save
        // that is replacing a student's row finishes first, and the settlement then
        // changes the row it wrote.
        QStringList students;
        for (const CommissionRow *row : ordered) students << row->sfzh;
        if (Status locked = students::lockStudents(tx, students); !locked) return locked;
        QStringList before, after;
        for (const CommissionRow *row : ordered) {
            const CommissionRow &r = *row;
            const QString flag =
                r.kmmc == commission::kSubject2 ? QStringLiteral("tcjs2") : QStringLiteral("tcjs3");
            // Changed only from the other state: a row another workstation settled a
            // moment ago (its lock waited for) is not settled a second time. An empty
            // flag counts as unsettled.
            Query up(tx, QStringLiteral("update xjx_xyb set %1= :t0 where sfzh= :sfzh and "
                                        "coalesce(%1,'')<> :t1 ")
                             .arg(flag));
            up.bind(QStringLiteral(":t0"), to);
            up.bind(QStringLiteral(":sfzh"), r.sfzh);
            up.bind(QStringLiteral(":t1"), to);
            if (!up.exec()) return up.status();
            if (up.numRowsAffected() > 0) {
                ++result.changed;
                const QString what = QStringLiteral("sfzh=%1; kmmc=%2; jlxm=%3; tcje=%4; %5=")
                                         .arg(r.sfzh, r.kmmc, r.jlxm, r.tcje.toText(), flag);
                before << what + (settle ? kNo : kYes);
                after << what + to;
            } else {
                ++result.already;
            }
        }
        if (before.isEmpty()) return Status::success();
        // One entry per settlement, a line per commission it changed.
        return audit::record(
            tx, {settle ? QStringLiteral("提成结算") : QStringLiteral("提成取消结算"),
                 QStringLiteral("%1条").arg(before.size()), before.join(QLatin1Char('\n')),
                 after.join(QLatin1Char('\n'))});
    });
    if (!s) return s;
    return result;
}

Result<Settlement> settleRows(const Db &central, const Db &local,
                              const std::vector<CommissionRow> &rows, bool settle) {
    auto done = settleStudents(central, rows, settle);
    if (!done) return done;
    const QString to = settle ? kYes : kNo;
    Status s = inTransaction(local, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update x_jltcb set tcjs= :t0 where iid= :iid "));
        for (const CommissionRow &r : rows) {
            up.bind(QStringLiteral(":t0"), to);
            up.bind(QStringLiteral(":iid"), r.iid);
            if (!up.exec()) return up.status();
        }
        return Status::success();
    });
    if (!s) return s;
    return done;
}

Result<Settlement> settleChecked(const Db &central, const Db &local, bool settle) {
    auto all = readCommissionList(local);
    if (!all) return all.status();
    std::vector<CommissionRow> checked;
    for (const CommissionRow &r : *all)
        if (r.sfxz) checked.push_back(r);
    return settleRows(central, local, checked, settle);
}

// ---- wages -------------------------------------------------------------------------------

std::optional<qint64> parseRatio(const QString &text) {
    static constexpr int kPlaces = 6;
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() > 2) return std::nullopt;
    QString whole = parts.at(0), fraction = parts.size() == 2 ? parts.at(1) : QString();
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (const QString &p : {whole, fraction})
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
    if (fraction.size() > kPlaces) return std::nullopt;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong();
    const qint64 f = fraction.leftJustified(kPlaces, QLatin1Char('0')).toLongLong();
    const qint64 v = w * 1000000 + f;
    return negative ? -v : v;
}

Result<int> buildWageList(const Db &central, const Db &local, const WageFilter &f) {
    const QString ratioText = f.ratio.trimmed().isEmpty() ? QStringLiteral("0.05") : f.ratio;
    const auto ratio = parseRatio(ratioText);
    if (!ratio)
        return Status::failure(QStringLiteral("“%1”不是正确的提成比例").arg(ratioText),
                               QStringLiteral("Edit1"));
    if (*ratio < 0)
        return Status::failure(QStringLiteral("提成比例不能为负数！"), QStringLiteral("Edit1"));
    QString sql =
        QStringLiteral("select jlxm,sum(je) as expr1001 from x_gmsjb where jlxm like :jlxm  ");
    Binds binds{{QStringLiteral(":jlxm"), f.coach + QLatin1Char('%')}};
    if (f.branch != QStringLiteral("所有分校")) {
        sql += QStringLiteral(" and fxmc= :fxmc ");
        binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    if (!f.from.isEmpty()) {
        const auto d = parseDateText(f.from);
        if (!d)
            return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(f.from),
                                   QStringLiteral("Edit2"));
        sql += QStringLiteral(" and drq>= :rq0 ");
        binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d));
    }
    if (!f.to.isEmpty()) {
        const auto d = parseDateText(f.to);
        if (!d)
            return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(f.to),
                                   QStringLiteral("Edit3"));
        sql += QStringLiteral(" and drq<= :rq1 ");
        binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d));
    }
    sql += QStringLiteral(" and sfzf= :sfzf group by jlxm order by jlxm collate pinyin ");
    binds << qMakePair(QStringLiteral(":sfzf"), QVariant(kNo));

    Query sales(central, Statement{sql, binds});
    if (!sales.exec()) return sales.status();
    std::vector<std::pair<QString, Money>> coaches;
    while (sales.next())
        coaches.emplace_back(sales.text(QStringLiteral("jlxm")), dbv::money(sales.value(1)));

    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    Query empty(*tx, QStringLiteral("delete from tb_gzb "));
    if (!empty.exec()) return empty.status();
    Query ins(*tx, QStringLiteral("insert into tb_gzb(jlxm,je,xfje) values(:jlxm,:je,:xfje)"));
    for (const auto &[coach, sum] : coaches) {
        // cents x millionths = 1e-8 yuan; kept at 4 places, as the column holds them.
        const qint64 share = sum.cents() * *ratio / 10000;
        ins.bind(QStringLiteral(":jlxm"), coach);
        ins.bind(QStringLiteral(":je"), local.dialect().scaled(share, kSharePlaces));
        ins.bindMoney(QStringLiteral(":xfje"), sum);
        if (!ins.exec()) return ins.status();
    }
    if (auto s = tx->commit(); !s) return s;
    return int(coaches.size());
}

namespace {
QString shareText(const QVariant &v) {
    return scaledText(std::llround(v.toDouble() * 10000.0), kSharePlaces);
}
}  // namespace

Result<std::vector<WageRow>> readWageList(const Db &local) {
    Query q(local, QStringLiteral("select * from tb_gzb order by jlxm collate pinyin "));
    if (!q.exec()) return q.status();
    std::vector<WageRow> rows;
    while (q.next())
        rows.push_back({q.text(QStringLiteral("jlxm")), q.money(QStringLiteral("xfje")),
                        shareText(q.value(QStringLiteral("je")))});
    return rows;
}

Result<QString> wageTotal(const Db &local) {
    Query q(local, QStringLiteral("select sum(je) as expr1001 from tb_gzb "));
    if (!q.exec()) return q.status();
    return q.next() ? shareText(q.value(0)) : QStringLiteral("0");
}

}  // namespace qv::coaches

/*
 * Scans the central data for inconsistencies and can recompute students' money columns on request.
 * checkIntegrity runs a fixed series of read-only queries through eachRow and funnels every
 * mismatch into one IntegrityReport through a shared add callback. The first query that fails ends
 * the scan, and its status is returned instead of a partial report. The balance scan also lists
 * the ID numbers it flags. repairBalances takes such a list, locks those students in one
 * transaction, lets refreshBalance rewrite their columns and reports what moved, using the same
 * differences comparison.
 */
#include "finance/integrity.h"

#include <functional>
#include <map>

#include "app/money.h"
#include "students/balance.h"

namespace qv::finance {

using students::lockStudents;
using students::refreshBalance;

namespace {

// A stored amount; an empty column counts as nothing, as the balance rule's sums do.
Money stored(const QVariant &v) {
    // A NULL column, such as the left join's missing sums for a student with neither receipts nor
    // opening amounts, compares like an empty stored column instead of going through dbv::money.
    return v.isNull() ? Money() : dbv::money(v);
}

// An exec failure returns that query's status; an empty result is a success with no callbacks.
Status eachRow(const Db &db, const QString &sql, const std::function<void(Query &)> &row) {
    Query q(db, sql);
    if (!q.exec()) return q.status();
    while (q.next()) row(q);
    return Status::success();
}

// What the balance rule gives for every student: receipts and opening amounts by kind.
const char *kBalances =
    "select s.sfzh, s.xfje, s.yfkje, s.qkje, s.bkje, s.qtje, g.paid, g.makeup, g.other "
    "from xjx_xyb s left join ("
    "  select sfzh,"
    "    sum(case when sfbk='否' then t else 0 end) as paid,"
    "    sum(case when sfbk='是' then t else 0 end) as makeup,"
    "    sum(case when sfbk='其它' then t else 0 end) as other"
    "  from (select sfzh, sfbk, zje as t from jx_fyb"
    "        union all select sfzh, sfbk, qcje as t from x_qcjeb) f"
    "  group by sfzh) g on g.sfzh=s.sfzh "
    "order by s.sfzh";

// The four stored money columns in the order differences compares them: paid is yfkje, owed qkje,
// makeUp bkje, other qtje.
struct Columns {
    Money paid, owed, makeUp, other;
};

// An empty list means the row agrees. For example, have.owed 300 against want.owed 200 adds "qkje
// 300 -> 200", with the amounts as toText prints them.
QStringList differences(const Columns &have, const Columns &want) {
    QStringList out;
    const auto cmp = [&](const char *name, const Money &h, const Money &w) {
        if (h != w)
            out << QStringLiteral("%1 %2 -> %3")
                       .arg(QString::fromLatin1(name), h.toText(), w.toText());
    };
    cmp("yfkje", have.paid, want.paid);
    cmp("qkje", have.owed, want.owed);
    cmp("bkje", have.makeUp, want.makeUp);
    cmp("qtje", have.other, want.other);
    return out;
}

using AddFinding = std::function<void(const QString &, const QString &, const QString &)>;

// A commission is paid at most once: the audit trail holds every settlement and
// cancellation, one line per commission it changed ("sfzh=..; kmmc=..; ...; tcjs2=是").
// Gone through in the order they were written, a settlement of a commission that is
// settled already and not cancelled since paid it twice.
Status checkCommissionTrail(const Db &db, const AddFinding &add) {
    const QString settle = QStringLiteral("提成结算");
    // Each open settlement remembers the audit entry that made it, so a second settlement can name
    // both entries.
    std::map<std::pair<QString, QString>, qint64> settledBy;  // (sfzh, kmmc) -> entry
    // Ordering by iid replays the trail in the order it was written; otherwise a cancellation
    // could be met before the settlement it undoes.
    Query q(db, QStringLiteral("select iid, lx, hz from jx_czjl where lx in (:settle, :cancel) "
                               "order by iid"));
    q.bind(QStringLiteral(":settle"), settle);
    q.bind(QStringLiteral(":cancel"), QStringLiteral("提成取消结算"));
    if (!q.exec()) return q.status();
    while (q.next()) {
        const qint64 entry = q.value(0).toLongLong();
        const bool settling = q.value(1).toString() == settle;
        const QStringList lines =
            q.value(2).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            QString sfzh, kmmc;
            // Only the sfzh= and kmmc= fields are read. A line without sfzh is ignored, while a
            // missing kmmc keys on an empty subject.
            for (const QString &pair : line.split(QStringLiteral("; "))) {
                if (pair.startsWith(QLatin1String("sfzh="))) sfzh = pair.mid(5);
                if (pair.startsWith(QLatin1String("kmmc="))) kmmc = pair.mid(5);
            }
            if (sfzh.isEmpty()) continue;
            const auto key = std::make_pair(sfzh, kmmc);
            const auto found = settledBy.find(key);
            // Trace: a settlement at entry 10, a cancellation at 12 and a settlement at 15 give no
            // finding. Without the cancellation, entry 15 reports "settled by audit entries 10 and
            // 15".
            if (!settling) {
                if (found != settledBy.end()) settledBy.erase(found);
            } else if (found != settledBy.end()) {
                add(QStringLiteral("commission-settled-twice"), sfzh,
                    QStringLiteral("%1 settled by audit entries %2 and %3")
                        .arg(kmmc)
                        .arg(found->second)
                        .arg(entry));
            } else {
                settledBy.emplace(key, entry);
            }
        }
    }
    return Status::success();
}

// A training-hour purchase is one row, its own line: a number used once, an amount the
// wage list can sum, and the reason and subject it remembered once each.
Status checkPurchases(const Db &db, const AddFinding &add) {
    Status s = eachRow(
        db, QStringLiteral("select djh from x_gmsjb where je is null order by djh"), [&](Query &q) {
            add(QStringLiteral("purchase-without-amount"), q.value(0).toString(), QString());
        });
    if (!s) return s;
    // Each value in these lookup tables should appear once; any value grouped more than once is
    // reported with its count.
    const struct {
        const char *table, *column;
    } remembered[] = {{"x_bzb", "bzsm"}, {"x_kmmcb", "kmmc"}};
    for (const auto &r : remembered) {
        s = eachRow(db,
                    QStringLiteral("select %2, count(*) from %1 group by %2 having count(*)>1 "
                                   "order by %2")
                        .arg(QString::fromLatin1(r.table), QString::fromLatin1(r.column)),
                    [&](Query &q) {
                        add(QStringLiteral("remembered-twice"), q.value(0).toString(),
                            QStringLiteral("%1.%2 holds it %3 times")
                                .arg(QString::fromLatin1(r.table), QString::fromLatin1(r.column))
                                .arg(q.value(1).toInt()));
                    });
        if (!s) return s;
    }
    return Status::success();
}

}  // namespace

Result<IntegrityReport> checkIntegrity(const Db &db) {
    IntegrityReport report;
    auto add = [&](const QString &kind, const QString &record, const QString &details) {
        report.findings.push_back({kind, record, details});
    };

    // want takes paid from the '否' receipts plus opening amounts, owed as xfje minus that paid,
    // and makeUp and other from the '是' and '其它' sums. For example, xfje 3000 with '否' amounts
    // totalling 1000 wants yfkje 1000 and qkje 2000.
    Status s = eachRow(db, QString::fromUtf8(kBalances), [&](Query &q) {
        const Columns have{stored(q.value(2)), stored(q.value(3)), stored(q.value(4)),
                           stored(q.value(5))};
        const Money paid = stored(q.value(6));
        const Columns want{paid, stored(q.value(1)) - paid, stored(q.value(7)), stored(q.value(8))};
        const QStringList diff = differences(have, want);
        if (diff.isEmpty()) return;
        const QString sfzh = q.text(QStringLiteral("sfzh"));
        // Only balance findings feed this list, which is the input repairBalances takes.
        report.studentsOutOfBalance << sfzh;
        add(QStringLiteral("balance"), sfzh,
            QStringLiteral("stored -> by the receipts: ") + diff.join(QStringLiteral(", ")));
    });
    if (!s) return s;

    // The inner join drops receipts that have no lines, so they never appear here; the orphan
    // queries below report them instead.
    s = eachRow(
        db,
        QStringLiteral("select f.djh, f.zje, sum(m.je) from jx_fyb f join jx_fymxb m on "
                       "m.djh=f.djh group by f.iid, f.djh, f.zje order by f.djh"),
        [&](Query &q) {
            const Money total = stored(q.value(1)), lines = stored(q.value(2));
            if (total != lines)
                add(QStringLiteral("receipt-total"), q.text(QStringLiteral("djh")),
                    QStringLiteral("total %1, lines %2").arg(total.toText(), lines.toText()));
        });
    if (!s) return s;

    // Each query yields the number of a record whose counterpart is missing; the finding carries
    // only that number.
    const struct {
        const char *kind, *sql;
    } orphans[] = {
        {"receipt-without-lines",
         "select djh from jx_fyb f where not exists (select 1 from jx_fymxb m where "
         "m.djh=f.djh) order by djh"},
        {"lines-without-receipt",
         "select distinct djh from jx_fymxb m where not exists (select 1 from jx_fyb f where "
         "f.djh=m.djh) order by djh"},
        {"receipt-of-unknown-student",
         "select djh from jx_fyb f where not exists (select 1 from xjx_xyb s where "
         "s.sfzh=f.sfzh) order by djh"},
        {"repayment-without-debt",
         "select zddh from x_hkb h where not exists (select 1 from x_khqkmxb d where "
         "d.zddh=h.qkdh) order by zddh"},
    };
    for (const auto &o : orphans) {
        s = eachRow(db, QString::fromLatin1(o.sql), [&](Query &q) {
            add(QString::fromLatin1(o.kind), q.value(0).toString(), QString());
        });
        if (!s) return s;
    }

    // Document numbers of every kind are unique within their table.
    const struct {
        const char *table, *column;
    } numbers[] = {{"jx_fyb", "djh"},
                   {"jx_fybzc", "djh"},
                   {"x_khqkmxb", "zddh"},
                   {"x_hkb", "zddh"},
                   {"x_gmsjb", "djh"}};
    // Empty and NULL numbers are filtered out, so unnumbered rows are never reported as
    // duplicates.
    for (const auto &n : numbers) {
        s = eachRow(db,
                    QStringLiteral("select %2, count(*) from %1 where %2 is not null and %2<>'' "
                                   "group by %2 having count(*)>1 order by %2")
                        .arg(QString::fromLatin1(n.table), QString::fromLatin1(n.column)),
                    [&](Query &q) {
                        add(QStringLiteral("duplicate-number"), q.value(0).toString(),
                            QStringLiteral("%1.%2 used %3 times")
                                .arg(QString::fromLatin1(n.table), QString::fromLatin1(n.column))
                                .arg(q.value(1).toInt()));
                    });
        if (!s) return s;
    }

    // A debt's repaid and outstanding amounts follow its repayments.
    s = eachRow(db,
                QStringLiteral("select d.zddh, d.qkje, d.yhkje, d.whkje, h.repaid from x_khqkmxb d "
                               "left join (select qkdh, sum(hkje) as repaid from x_hkb group by "
                               "qkdh) h on h.qkdh=d.zddh order by d.zddh"),
                [&](Query &q) {
                    // A debt without repayments has a NULL sum, read as nothing, and a NULL whkje
                    // counts as the full qkje. For example, qkje 500 with repayments of 200 and
                    // 100 wants yhkje 300 and whkje 200.
                    const Money owed = stored(q.value(1)), repaid = stored(q.value(4));
                    const Money yhkje = stored(q.value(2));
                    const Money whkje = q.value(3).isNull() ? owed : stored(q.value(3));
                    if (yhkje != repaid || whkje != owed - repaid)
                        add(QStringLiteral("debt"), q.text(QStringLiteral("zddh")),
                            QStringLiteral("repaid %1 outstanding %2, by the repayments %3 and %4")
                                .arg(yhkje.toText(), whkje.toText(), repaid.toText(),
                                     (owed - repaid).toText()));
                });
    if (!s) return s;

    // The audit-trail and purchase checks run last and append to the same report; their failures
    // also stop the scan.
    s = checkCommissionTrail(db, add);
    if (!s) return s;
    s = checkPurchases(db, add);
    if (!s) return s;
    return report;
}

// All given students are locked before any is read, so the before values and the refresh see the
// same rows. Any failure rolls back every student's repair together.
Result<QStringList> repairBalances(const Db &db, const QStringList &sfzhs) {
    QStringList changes;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        if (Status locked = lockStudents(tx, sfzhs); !locked) return locked;
        for (const QString &sfzh : sfzhs) {
            Query before(tx, QStringLiteral("select yfkje,qkje,bkje,qtje from xjx_xyb where "
                                            "sfzh= :sfzh"));
            before.bind(QStringLiteral(":sfzh"), sfzh);
            if (!before.exec()) return before.status();
            // An ID number with no student row is skipped, not reported.
            if (!before.next()) continue;
            const Columns had{stored(before.value(0)), stored(before.value(1)),
                              stored(before.value(2)), stored(before.value(3))};
            auto now = refreshBalance(tx, sfzh);
            if (!now) return now.status();
            const QStringList diff =
                differences(had, {now->paid, now->owed, now->makeUp, now->other});
            // Each line is the ID number, a tab, then that student's differences. Students whose
            // columns already agreed produce no line.
            if (!diff.isEmpty()) changes << sfzh + QLatin1Char('\t') + diff.join(", ");
        }
        return Status::success();
    });
    if (!s) return s;
    return changes;
}

}  // namespace qv::finance

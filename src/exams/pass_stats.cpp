#include "exams/pass_stats.h"

#include <QMap>
#include <optional>

#include "app/dates.h"
#include "app/row_pairing.h"
#include "exams/exam_results.h"
#include "exams/rates.h"

namespace qv::exams {

namespace {

const QDate kZeroDate(1899, 12, 30);

// Every attempt column of a student row as one sitting: the row is read once and paired
// with each of the sixteen attempts (subject, whether it is the first attempt, the
// column pair). Each pairing gives the sitting's subject, whether it is the first
// attempt, its result, its coach, the branch and its date. An attempt booked but not
// yet taken (no result) is no sitting.
QString sittings(const Dialect &dialect, bool inParts) {
    QList<QStringList> attempts;
    for (int s = 1; s <= 4; ++s)
        for (int k = 0; k < attemptCount(s); ++k)
            attempts << QStringList{
                QString::number(s),
                QString::number(k == 0 ? 1 : 0),
                attemptResultColumn(s, k),
                s == 3 ? QStringLiteral("coalesce(nullif(jlxm3,''),jlxm)") : QStringLiteral("jlxm"),
                QStringLiteral("fxmc"),
                attemptDateColumn(s, k)};
    return pairedRows(
        dialect, QStringLiteral("xjx_xyb"),
        inParts ? QStringLiteral("xjx_xyb.iid>= :iid0 and xjx_xyb.iid<= :iid1") : QString(),
        {QStringLiteral("km"), QStringLiteral("f"), QStringLiteral("r"), QStringLiteral("jl"),
         QStringLiteral("fxmc"), QStringLiteral("rq")},
        attempts);
}

QString keyText(PassGrouping by, const QVariant &v) {
    switch (by) {
        case PassGrouping::Subject:
            return QStringLiteral("科目%1").arg(v.toInt());
        case PassGrouping::Month:
            return dbv::dateText(v).left(7);
        case PassGrouping::Coach:
        case PassGrouping::Branch: {
            const QString t = v.isNull() ? QString() : v.toString().trimmed();
            return t.isEmpty() ? passstats::kNoCoach : t;
        }
    }
    return {};
}

qint64 rateOf(qint64 num, qint64 den) {
    return den == 0 ? -1 : rateBasisPoints(num, den);
}

QString percent(qint64 bp) {
    return bp < 0 ? QString() : basisPointsText(bp) + QLatin1Char('%');
}

}  // namespace

qint64 PassStatsRow::firstRateBp() const {
    return rateOf(firstPasses, firstSittings);
}
qint64 PassStatsRow::overallRateBp() const {
    return rateOf(passes, sittings);
}
QString PassStatsRow::firstRateText() const {
    return percent(firstRateBp());
}
QString PassStatsRow::overallRateText() const {
    return percent(overallRateBp());
}

namespace {

// The statement over every student, or over those with iid from lo to hi. By month the
// sittings are paired out of the rows and grouped by their day (see sittings()). By
// subject, coach or branch each row is read once and its attempts summed per subject
// straight into the group's sixteen counts: per subject sittings, passes, first
// sittings and first passes, the columns 2 + 4 * (subject - 1) onwards after the two
// keys (the coach and the subject-3 coach, or the branch twice).
Result<Statement> statementOver(const Dialect &dialect, const PassStatsFilter &f,
                                std::optional<std::pair<qint64, qint64>> iids) {
    std::optional<QDate> from, to;
    if (!f.from.trimmed().isEmpty()) {
        from = parseDateText(f.from);
        if (!from) return Status::failure(passstats::kBadPeriod, QStringLiteral("Edit1"));
    }
    if (!f.to.trimmed().isEmpty()) {
        to = parseDateText(f.to);
        if (!to) return Status::failure(passstats::kBadPeriod, QStringLiteral("Edit2"));
    }
    const bool branch = !f.branch.isEmpty() && f.branch != QStringLiteral("所有分校");
    Statement s;
    if (f.by != PassGrouping::Month) {
        QStringList rowWhere;
        if (branch) {
            rowWhere << QStringLiteral("fxmc= :fxmc");
            s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
        }
        if (iids) {
            rowWhere << QStringLiteral("iid>= :iid0 and iid<= :iid1");
            s.binds << qMakePair(QStringLiteral(":iid0"), QVariant(iids->first))
                    << qMakePair(QStringLiteral(":iid1"), QVariant(iids->second));
        }
        // Each attempt's test with its own parameters: a sitting in the period, and a pass.
        QStringList sums;
        int i = 0;
        for (int subject = 1; subject <= 4; ++subject) {
            QStringList sat, passed;
            for (int k = 0; k < attemptCount(subject); ++k, ++i) {
                const QString d = attemptDateColumn(subject, k),
                              r = attemptResultColumn(subject, k);
                QString test = QStringLiteral("%1> :z%2").arg(d).arg(i);
                s.binds << qMakePair(QStringLiteral(":z%1").arg(i), QVariant(kZeroDate));
                if (from) {
                    test += QStringLiteral(" and %1>= :a%2").arg(d).arg(i);
                    s.binds << qMakePair(QStringLiteral(":a%1").arg(i), QVariant(*from));
                }
                if (to) {
                    test += QStringLiteral(" and %1<= :b%2").arg(d).arg(i);
                    s.binds << qMakePair(QStringLiteral(":b%1").arg(i), QVariant(*to));
                }
                sat << QStringLiteral("case when %1 and %2 in ('是','否') then 1 else 0 end")
                           .arg(test, r);
                passed << QStringLiteral("case when %1 and %2='是' then 1 else 0 end").arg(test, r);
            }
            sums << QStringLiteral("sum(%1)").arg(sat.join(QLatin1Char('+')))
                 << QStringLiteral("sum(%1)").arg(passed.join(QLatin1Char('+')))
                 << QStringLiteral("sum(%1)").arg(sat.first())
                 << QStringLiteral("sum(%1)").arg(passed.first());
        }
        const QString coach3 = QStringLiteral("coalesce(nullif(jlxm3,''),jlxm)");
        const QString keys = f.by == PassGrouping::Subject ? QStringLiteral("'' as k,'' as k3")
                             : f.by == PassGrouping::Coach
                                 ? QStringLiteral("jlxm as k,%1 as k3").arg(coach3)
                                 : QStringLiteral("fxmc as k,fxmc as k3");
        const QString groupBy = f.by == PassGrouping::Subject ? QString()
                                : f.by == PassGrouping::Coach
                                    ? QStringLiteral(" group by jlxm,%1").arg(coach3)
                                    : QStringLiteral(" group by fxmc");
        s.sql = QStringLiteral("select %1,%2 from xjx_xyb%3%4")
                    .arg(keys, sums.join(QLatin1Char(',')),
                         rowWhere.isEmpty()
                             ? QString()
                             : QStringLiteral(" where ") + rowWhere.join(QStringLiteral(" and ")),
                         groupBy);
        return s;
    }
    QStringList where{QStringLiteral("rq is not null and r in ('是','否') and rq> :zero")};
    s.binds << qMakePair(QStringLiteral(":zero"), QVariant(kZeroDate));
    if (from) {
        where << QStringLiteral("rq>= :rq0");
        s.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*from));
    }
    if (to) {
        where << QStringLiteral("rq<= :rq1");
        s.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*to));
    }
    if (branch) {
        where << QStringLiteral("fxmc= :fxmc");
        s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    s.sql = QStringLiteral(
                "select rq as k,count(*) as ks,sum(p) as hg,sum(f) as scks,sum(f*p) as schg from "
                "(select km,f,case when r='是' then 1 else 0 end as p,jl,fxmc,rq from %1 a "
                "where %2) t group by rq order by rq")
                .arg(sittings(dialect, bool(iids)), where.join(QStringLiteral(" and ")));
    if (iids)
        s.binds << qMakePair(QStringLiteral(":iid0"), QVariant(iids->first))
                << qMakePair(QStringLiteral(":iid1"), QVariant(iids->second));
    return s;
}

void add(QMap<QString, PassStatsRow> &byKey, PassStatsRow &total, const QString &key,
         const qint64 (&n)[4]) {
    if (n[0] == 0) return;  // no sitting: the key has no line
    PassStatsRow &r = byKey[key];
    r.key = key;
    for (PassStatsRow *t : {&r, &total}) {
        t->sittings += n[0];
        t->passes += n[1];
        t->firstSittings += n[2];
        t->firstPasses += n[3];
    }
}

// The counts of each row of q added to their keys' lines and to the total.
void addUp(PassGrouping by, Query &q, QMap<QString, PassStatsRow> &byKey, PassStatsRow &total) {
    while (q.next()) {
        if (by == PassGrouping::Month) {
            const qint64 n[4] = {q.value(1).toLongLong(), q.value(2).toLongLong(),
                                 q.value(3).toLongLong(), q.value(4).toLongLong()};
            add(byKey, total, keyText(by, q.value(0)), n);
            continue;
        }
        for (int subject = 1; subject <= 4; ++subject) {
            const int c = 2 + 4 * (subject - 1);
            const qint64 n[4] = {q.value(c).toLongLong(), q.value(c + 1).toLongLong(),
                                 q.value(c + 2).toLongLong(), q.value(c + 3).toLongLong()};
            const QString key = by == PassGrouping::Subject ? keyText(by, subject)
                                                            : keyText(by, q.value(subject == 3));
            add(byKey, total, key, n);
        }
    }
}

// Parts the students are read in when the count shows its progress.
constexpr int kParts = 10;

}  // namespace

Result<Statement> passStatsStatement(const Dialect &dialect, const PassStatsFilter &f) {
    return statementOver(dialect, f, std::nullopt);
}

Result<PassStats> passStats(const Db &db, const PassStatsFilter &f,
                            const PassStatsProgress &progress) {
    auto all = statementOver(db.dialect(), f, std::nullopt);
    if (!all) return all.status();
    // Months come back per day and are added up here; the other keys once each.
    QMap<QString, PassStatsRow> byKey;
    PassStats out;
    out.total.key = passstats::kTotal;
    if (!progress) {
        Query q(db, *all);
        if (!q.exec()) return q.status();
        addUp(f.by, q, byKey, out.total);
    } else {
        Query range(db, QStringLiteral("select min(iid),max(iid) from xjx_xyb"));
        if (!range.exec() || !range.next()) return range.status();
        const qint64 lo = range.value(0).toLongLong(), hi = range.value(1).toLongLong();
        const qint64 width = range.value(0).isNull() ? 0 : (hi - lo) / kParts + 1;
        for (int part = 0; part < kParts; ++part) {
            if (width > 0) {
                const qint64 from = lo + part * width;
                Query q(db, *statementOver(db.dialect(), f, std::pair{from, from + width - 1}));
                if (!q.exec()) return q.status();
                addUp(f.by, q, byKey, out.total);
            }
            if (!progress(part + 1, kParts)) return Status::failure(passstats::kCancelled);
        }
    }
    out.rows = byKey.values();
    return out;
}

QString groupingCaption(PassGrouping by) {
    switch (by) {
        case PassGrouping::Subject:
            return QStringLiteral("科目");
        case PassGrouping::Coach:
            return QStringLiteral("教练");
        case PassGrouping::Branch:
            return QStringLiteral("分校");
        case PassGrouping::Month:
            return QStringLiteral("月份");
    }
    return {};
}

}  // namespace qv::exams

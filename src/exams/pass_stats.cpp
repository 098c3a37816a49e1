#include "exams/pass_stats.h"

#include <QMap>
#include <optional>

#include "app/dates.h"
#include "exams/exam_results.h"
#include "exams/rates.h"

namespace qv::exams {

namespace {

const QDate kZeroDate(1899, 12, 30);

// Every attempt column of a student row as one sitting: the row is read once and paired
// with each of the sixteen attempts (subject, whether it is the first attempt, the
// column pair) instead of reading the table once per attempt column. Each pairing gives
// the sitting's date, whether it is the first attempt, whether it passed, its coach and
// branch. An attempt booked but not yet taken (no result) is no sitting.
QString sittings(bool inParts) {
    QStringList attempts, dates, results;
    int i = 0;
    for (int s = 1; s <= 4; ++s)
        for (int k = 0; k < attemptCount(s); ++k, ++i) {
            attempts << (i == 0 ? QStringLiteral("select %1 as i,%2 as km,%3 as f")
                                : QStringLiteral("select %1,%2,%3"))
                            .arg(i)
                            .arg(s)
                            .arg(k == 0 ? 1 : 0);
            dates << QStringLiteral(" when %1 then %2").arg(i).arg(attemptDateColumn(s, k));
            results << QStringLiteral(" when %1 then %2").arg(i).arg(attemptResultColumn(s, k));
        }
    // The student table is the left side of the cross join, so it is scanned once.
    return QStringLiteral(
               "select n.km as km,n.f as f,case n.i%1 end as r,case when n.km=3 then "
               "coalesce(nullif(jlxm3,''),jlxm) else jlxm end as jl,fxmc,case n.i%2 end as rq "
               "from xjx_xyb cross join (%3) n%4")
        .arg(results.join(QString()), dates.join(QString()),
             attempts.join(QStringLiteral(" union all ")),
             inParts ? QStringLiteral(" where xjx_xyb.iid>= :iid0 and xjx_xyb.iid<= :iid1")
                     : QString());
}

QString keyColumn(PassGrouping by) {
    switch (by) {
        case PassGrouping::Subject:
            return QStringLiteral("km");
        case PassGrouping::Coach:
            return QStringLiteral("jl");
        case PassGrouping::Branch:
            return QStringLiteral("fxmc");
        case PassGrouping::Month:
            return QStringLiteral("rq");
    }
    return {};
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

// The statement over every student, or over those with iid from lo to hi.
Result<Statement> statementOver(const PassStatsFilter &f,
                                std::optional<std::pair<qint64, qint64>> iids) {
    Statement s;
    QStringList where{QStringLiteral("rq is not null and r in ('是','否') and rq> :zero")};
    s.binds << qMakePair(QStringLiteral(":zero"), QVariant(kZeroDate));
    if (!f.from.trimmed().isEmpty()) {
        const auto d = parseDateText(f.from);
        if (!d) return Status::failure(passstats::kBadPeriod, QStringLiteral("Edit1"));
        where << QStringLiteral("rq>= :rq0");
        s.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d));
    }
    if (!f.to.trimmed().isEmpty()) {
        const auto d = parseDateText(f.to);
        if (!d) return Status::failure(passstats::kBadPeriod, QStringLiteral("Edit2"));
        where << QStringLiteral("rq<= :rq1");
        s.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d));
    }
    if (!f.branch.isEmpty() && f.branch != QStringLiteral("所有分校")) {
        where << QStringLiteral("fxmc= :fxmc");
        s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    const QString key = keyColumn(f.by);
    s.sql = QStringLiteral(
                "select %1 as k,count(*) as ks,sum(p) as hg,sum(f) as scks,sum(f*p) as schg from "
                "(select km,f,case when r='是' then 1 else 0 end as p,jl,fxmc,rq from (%2) a "
                "where %3) t group by %1 order by %1")
                .arg(key, sittings(bool(iids)), where.join(QStringLiteral(" and ")));
    if (iids)
        s.binds << qMakePair(QStringLiteral(":iid0"), QVariant(iids->first))
                << qMakePair(QStringLiteral(":iid1"), QVariant(iids->second));
    return s;
}

// The four counts of each row of q added to the key's row and to the total.
void addUp(PassGrouping by, Query &q, QMap<QString, PassStatsRow> &byKey, PassStatsRow &total) {
    while (q.next()) {
        const QString key = keyText(by, q.value(0));
        PassStatsRow &r = byKey[key];
        r.key = key;
        const qint64 n[4] = {q.value(1).toLongLong(), q.value(2).toLongLong(),
                             q.value(3).toLongLong(), q.value(4).toLongLong()};
        for (PassStatsRow *t : {&r, &total}) {
            t->sittings += n[0];
            t->passes += n[1];
            t->firstSittings += n[2];
            t->firstPasses += n[3];
        }
    }
}

// Parts the students are read in when the count shows its progress.
constexpr int kParts = 10;

}  // namespace

Result<Statement> passStatsStatement(const PassStatsFilter &f) {
    return statementOver(f, std::nullopt);
}

Result<PassStats> passStats(const Db &db, const PassStatsFilter &f,
                            const PassStatsProgress &progress) {
    auto all = statementOver(f, std::nullopt);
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
                Query q(db, *statementOver(f, std::pair{from, from + width - 1}));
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

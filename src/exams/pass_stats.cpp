#include "exams/pass_stats.h"

#include <QMap>

#include "app/dates.h"
#include "exams/exam_results.h"
#include "exams/rates.h"

namespace qv::exams {

namespace {

const QDate kZeroDate(1899, 12, 30);

// One branch of the union per attempt column: the sitting's date, whether it is the
// first attempt, whether it passed, its coach and branch. An attempt booked but not
// yet taken (no result) is no sitting.
QString sittingsUnion() {
    QStringList parts;
    for (int s = 1; s <= 4; ++s) {
        const QString coach =
            s == 3 ? QStringLiteral("coalesce(nullif(jlxm3,''),jlxm)") : QStringLiteral("jlxm");
        for (int k = 0; k < attemptCount(s); ++k)
            parts << QStringLiteral(
                         "select %1 as km,%2 as f,case when %3='是' then 1 else 0 end "
                         "as p,%4 as jl,fxmc,%5 as rq from xjx_xyb where %5 is not null and %3 in "
                         "('是','否')")
                         .arg(s)
                         .arg(k == 0 ? 1 : 0)
                         .arg(attemptResultColumn(s, k), coach, attemptDateColumn(s, k));
    }
    return parts.join(QStringLiteral(" union all "));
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

Result<Statement> passStatsStatement(const PassStatsFilter &f) {
    Statement s;
    QStringList where{QStringLiteral("rq> :zero")};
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
                "select %1 as k,count(*) as ks,sum(p) as hg,sum(f) as scks,sum(f*p) "
                "as schg from (%2) t where %3 group by %1 order by %1")
                .arg(key, sittingsUnion(), where.join(QStringLiteral(" and ")));
    return s;
}

Result<PassStats> passStats(const Db &db, const PassStatsFilter &f) {
    auto st = passStatsStatement(f);
    if (!st) return st.status();
    Query q(db, *st);
    if (!q.exec()) return q.status();
    // Months come back per day and are added up here; the other keys once each.
    QMap<QString, PassStatsRow> byKey;
    PassStats out;
    out.total.key = passstats::kTotal;
    while (q.next()) {
        const QString key = keyText(f.by, q.value(0));
        PassStatsRow &r = byKey[key];
        r.key = key;
        const qint64 n[4] = {q.value(1).toLongLong(), q.value(2).toLongLong(),
                             q.value(3).toLongLong(), q.value(4).toLongLong()};
        for (PassStatsRow *t : {&r, &out.total}) {
            t->sittings += n[0];
            t->passes += n[1];
            t->firstSittings += n[2];
            t->firstPasses += n[3];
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

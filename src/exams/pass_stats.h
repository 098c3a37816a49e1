#pragma once
// Pass rates worked out from the examination progress every student record holds
// (xjx_xyb): each dated attempt of each subject with its result ("是" or "否") is one
// sitting, the first attempt (kmNyyksrq) a first sitting, and a "是" a pass. The
// sittings are grouped by subject, coach, branch or month of the sitting.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "app/db.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::exams {

namespace passstats {
inline const QString kBadPeriod = QStringLiteral("考试日期不正确！");
inline const QString kTotal = QStringLiteral("合计");
inline const QString kNoCoach = QStringLiteral("(未填)");
inline const QString kCancelled = QStringLiteral("统计已取消。");
}  // namespace passstats

enum class PassGrouping { Subject, Coach, Branch, Month };

struct PassStatsFilter {
    PassGrouping by = PassGrouping::Subject;
    QString from, to;  // period of the sittings, both days included; each only when filled
    QString branch = QStringLiteral("所有分校");
};

struct PassStatsRow {
    QString key;  // "科目2", the coach, the branch or "2026-03"
    qint64 sittings = 0, passes = 0, firstSittings = 0, firstPasses = 0;
    // Hundredths of a percent; -1 when nobody sat (a total of 0 never divides).
    qint64 firstRateBp() const;
    qint64 overallRateBp() const;
    QString firstRateText() const;  // "66.67%", empty when nobody sat
    QString overallRateText() const;
};

struct PassStats {
    QList<PassStatsRow> rows;  // in key order
    PassStatsRow total;        // key "合计"
};

// The grouping statement itself (by month one row per day with the four counts; by
// subject, coach or branch one row per group with the four counts of each subject).
// The coach of subject 3 is jlxm3 when filled, otherwise jlxm; the other subjects'
// coach is jlxm.
Result<Statement> passStatsStatement(const Dialect &dialect, const PassStatsFilter &f);
// After each part of the students read: the parts done and how many there are; false
// stops the count.
using PassStatsProgress = std::function<bool(int done, int parts)>;

// Checks the period first, then groups the sittings. With a progress the students are
// read in parts by iid, the counts added up part by part; stopped, it fails with
// passstats::kCancelled.
Result<PassStats> passStats(const Db &db, const PassStatsFilter &f,
                            const PassStatsProgress &progress = {});
QString groupingCaption(PassGrouping by);

}  // namespace qv::exams

// Demo pass-rate records (jx_hgtjb) as a school types them after each month's
// examinations: per coach, subject and branch, the sittings of the month and how many
// passed, taken from the demo students' examination progress so that the typed
// records and the progress agree.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <tuple>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"

namespace qv::admin::demo {

namespace {

struct MonthFigures {
    qint64 sittings = 0, passes = 0;
    QDate last;  // the month's last examination day: the record's date
};

// Hundredths of a percent, a half rounded to the even neighbour.
qint64 basisPoints(qint64 num, qint64 den) {
    const qint64 n = num * 10000;
    qint64 q = n / den;
    const qint64 twice = 2 * (n % den);
    if (twice > den || (twice == den && q % 2 == 1)) ++q;
    return q;
}

}  // namespace

Status DemoGenerator::writePassRates() {
    // (coach, subject, month, branch) -> figures
    std::map<std::tuple<QString, int, QString, QString>, MonthFigures> months;
    {
        QSqlQuery q(db_.handle());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select * from xjx_xyb order by iid")))
            return Status::failure(q.lastError().text());
        const QSqlRecord rec = q.record();
        struct Column {
            int subject, date, result;
        };
        std::vector<Column> columns;
        for (int s = 1; s <= 4; ++s) {
            const int makeUps = s == 2 || s == 3 ? 4 : 2;
            for (int k = 0; k <= makeUps; ++k) {
                const QString date = k == 0 ? QStringLiteral("km%1yyksrq").arg(s)
                                            : QStringLiteral("km%1bkksrq%2").arg(s).arg(k);
                const QString result = k == 0 ? QStringLiteral("km%1yyksjgf").arg(s)
                                              : QStringLiteral("km%1bkksjgf%2").arg(s).arg(k);
                columns.push_back({s, rec.indexOf(date), rec.indexOf(result)});
            }
        }
        const int cCoach = rec.indexOf(QStringLiteral("jlxm")),
                  cCoach3 = rec.indexOf(QStringLiteral("jlxm3")),
                  cBranch = rec.indexOf(QStringLiteral("fxmc"));
        while (q.next()) {
            const QString coach = q.value(cCoach).toString();
            const QString coach3 = q.value(cCoach3).toString();
            const QString branch = q.value(cBranch).toString();
            for (const Column &c : columns) {
                const QString result = q.value(c.result).toString();
                if (result != kYes && result != kNo) continue;  // booked, not yet taken
                const QDate day =
                    QDate::fromString(dbv::dateText(q.value(c.date)), QStringLiteral("yyyy-MM-dd"));
                if (!day.isValid()) continue;
                const QString who = c.subject == 3 && !coach3.isEmpty() ? coach3 : coach;
                if (who.isEmpty()) continue;
                MonthFigures &m =
                    months[{who, c.subject, day.toString(QStringLiteral("yyyy-MM")), branch}];
                ++m.sittings;
                if (result == kYes) ++m.passes;
                if (day > m.last) m.last = day;
            }
        }
    }
    BulkInsert rows(db_, QStringLiteral("jx_hgtjb"),
                    {"djh", "drq", "jlxm", "kmmc", "zrs", "hgrs", "whgrs", "hgl", "fdmc"});
    const Dialect dialect = db_.dialect();
    std::map<QString, int> running;  // per day, for the record numbers
    for (const auto &[key, m] : months) {
        const auto &[coach, subject, month, branch] = key;
        const QString day = m.last.toString(QStringLiteral("yyMMdd"));
        const QString djh =
            QStringLiteral("HG%1%2").arg(day).arg(++running[day], 6, 10, QLatin1Char('0'));
        if (auto s =
                rows.add({djh, values_.date(m.last), coach, QStringLiteral("科目%1").arg(subject),
                          m.sittings, m.passes, m.sittings - m.passes,
                          dialect.scaled(basisPoints(m.passes, m.sittings), 2), branch});
            !s)
            return s;
    }
    if (auto s = rows.finish(); !s) return s;
    written_[rows.table()] += rows.rowsWritten();
    return Status::success();
}

}  // namespace qv::admin::demo

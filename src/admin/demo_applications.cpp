/*
 * Generates demo exam applications, subject bookings and attempt results from the student rows
 * already in jx_xyb. Students are read in iid order. A generator seeded from the caller's seed
 * then decides whether each student applied, how far they got through four subjects, and the dated
 * pass/fail attempts for each subject. These attempts feed three outputs: booking rows in jx_ykb
 * and attempt history in jx_kscjb, both through BulkInsert, and an update of the student's own
 * columns through one prepared query that is rebound per student. Both inserts are finished after
 * the loop, and only then are the per-table counts added to written.
 */
#include "admin/demo_applications.h"

#include <algorithm>
#include <random>
#include <vector>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"

namespace qv::admin::demo {

namespace {

struct Student {
    qint64 iid = 0;
    QString xybh, xyxm, pyzjh, xb, sfzh, dah, xxcx, hjaddr, jlxm, sfby, sftf;
    QDate bmrq;
    double hours[3] = {0, 0, 0};
};

// A subject's attempts: failures first, then perhaps the pass.
struct Outcome {
    std::vector<std::pair<QDate, bool>> attempts;
    // Reports on the last attempt only: an empty string when there were none, otherwise pass or
    // fail.
    QString result() const {
        if (attempts.empty()) return {};
        return attempts.back().second ? QStringLiteral("合格") : QStringLiteral("不及格");
    }
    // Returns a null QDate when there are no attempts, so an unreached subject binds a null date.
    QDate date() const { return attempts.empty() ? QDate() : attempts.back().first; }
};

// Clamps generated dates so none lies after today.
QDate atMost(const QDate &d, const QDate &today) {
    return d > today ? today : d;
}

}  // namespace

Status writeApplicationsDemo(const Db &db, unsigned seed, const QDate &today,
                             const QStringList &bookers, std::map<QString, qint64> *written) {
    std::vector<Student> students;
    {
        Query q(db, QStringLiteral("select iid,xybh,xyxm,pyzjh,xb,sfzh,dah,xxcx,hjaddr,jlxm,sfby,"
                                   "sftf,bmrq,ykxs,ekxs,skxs from jx_xyb order by iid"));
        if (!q.exec()) return q.status();
        while (q.next()) {
            Student s;
            s.iid = q.value(QStringLiteral("iid")).toLongLong();
            s.xybh = q.text(QStringLiteral("xybh"));
            s.xyxm = q.text(QStringLiteral("xyxm"));
            s.pyzjh = q.text(QStringLiteral("pyzjh"));
            s.xb = q.text(QStringLiteral("xb"));
            s.sfzh = q.text(QStringLiteral("sfzh"));
            s.dah = q.text(QStringLiteral("dah"));
            s.xxcx = q.text(QStringLiteral("xxcx"));
            s.hjaddr = q.text(QStringLiteral("hjaddr"));
            s.jlxm = q.text(QStringLiteral("jlxm"));
            s.sfby = q.text(QStringLiteral("sfby"));
            s.sftf = q.text(QStringLiteral("sftf"));
            s.bmrq = QDate::fromString(q.date(QStringLiteral("bmrq")), Qt::ISODate);
            // A missing or unparsable registration date falls back to 90 days before today, so
            // later date arithmetic has a valid base.
            if (!s.bmrq.isValid()) s.bmrq = today.addDays(-90);
            s.hours[0] = q.value(QStringLiteral("ykxs")).toDouble();
            s.hours[1] = q.value(QStringLiteral("ekxs")).toDouble();
            s.hours[2] = q.value(QStringLiteral("skxs")).toDouble();
            students.push_back(std::move(s));
        }
    }
    // With no students, nothing is inserted and written is left untouched.
    if (students.empty()) return Status::success();

    // Draws are taken in a fixed order per student, so the same seed over the same rows gives the
    // same output.
    std::mt19937 rng(seed ^ 0x5eed14u);
    auto chance = [&rng](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
    auto days = [&rng](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    // With no operator codes, bookings are confirmed by "admin".
    const QStringList who = bookers.isEmpty() ? QStringList{QStringLiteral("admin")} : bookers;
    const Dialect dialect = db.dialect();

    BulkInsert bookings(db, QStringLiteral("jx_ykb"),
                        {"xybh", "xyxm", "xb", "dah", "sfzh", "xxcx", "hjaddr", "xs", "bz", "sfyk",
                         "ykqrrq", "ykr", "pyzjh", "ykkscj", "ekkscj", "ekkscj2", "skkscj"});
    BulkInsert history(
        db, QStringLiteral("jx_kscjb"),
        {"xybh", "xyxm", "jlxm", "xxcx", "ykcj", "ykrq", "sfbk", "zcs", "kmmc", "bmrq"});
    Query update(
        db, QStringLiteral("update jx_xyb set sfkssq= :sfkssq,sqksrq= :sqksrq,ykkscj= :ykkscj,"
                           "ykksrq= :ykksrq,ekkscj= :ekkscj,ekksrq= :ekksrq,ekkscj2= :ekkscj2,"
                           "ekksrq2= :ekksrq2,skkscj= :skkscj,skksrq= :skksrq,ykxsjd= :ykxsjd,"
                           "ekxsjd= :ekxsjd,ekxsjd2= :ekxsjd2,skxsjd= :skxsjd where iid= :iid"));
    const QString subjects[4] = {QStringLiteral("一科"), QStringLiteral("二科桩考"),
                                 QStringLiteral("二科场考"), QStringLiteral("三科")};
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    qint64 updated = 0;

    for (const Student &s : students) {
        const bool refunded = s.sftf == yes;
        const bool finished = s.sfby == yes;
        // How far the student got: an application, then the subjects one after another.
        QString applied;
        QDate appliedOn;
        // Finished students always apply and refunded ones never do unless finished; others apply
        // 70% of the time. Non-appliers get "否" a quarter of the time, otherwise applied stays
        // empty.
        if (finished || (!refunded && chance(0.7))) {
            applied = yes;
            appliedOn = atMost(s.bmrq.addDays(days(15, 45)), today);
        } else if (chance(0.25)) {
            applied = no;  // withdrawn
        }
        Outcome outcomes[4];
        int reached = 0;  // booking subjects ("1".."3") the student reached
        if (applied == yes) {
            // The first exam falls 10 to 30 days after applying.
            QDate next = appliedOn.addDays(days(10, 30));
            int k = 0;
            bool stuck = false;
            // Subjects are taken in order and stop once the next date passes today or a subject
            // ends without a pass.
            for (; k < 4 && next <= today; ++k) {
                // Maps subject index to booking number: 0→1, 1→2, 3→3. The field test (k=2) shares
                // booking 2, so reached stays at 2.
                if (k == 0 || k == 1 || k == 3) reached = k == 0 ? 1 : k == 1 ? 2 : 3;
                const double passRate = k == 0 ? 0.85 : k == 3 ? 0.75 : 0.7;
                Outcome &o = outcomes[k];
                // Up to three tries per subject; finished students pass at once. A pass moves the
                // next date 20 to 60 days on, a failure 10 to 25.
                for (int tries = 0; tries < 3 && next <= today; ++tries) {
                    const bool passed = finished || chance(passRate);
                    o.attempts.push_back({next, passed});
                    next = next.addDays(passed ? days(20, 60) : days(10, 25));
                    if (passed) break;
                }
                // The outer condition guarantees at least one try, so this fires when the last try
                // failed: three failures, or a retry date that would fall after today.
                if (o.attempts.empty() || !o.attempts.back().second) {
                    stuck = true;
                    break;
                }
            }
            // A student waiting for the next subject already has its booking: confirmed
            // by the school or still waiting for that.
            if (!stuck && !finished && (k == 0 || k == 1 || k == 3))
                reached = std::max(reached, k == 0 ? 1 : k == 1 ? 2 : 3);
        }

        // A booking row for every subject reached: confirmed for the subjects taken.
        for (int b = 1; b <= reached; ++b) {
            // Booking 2 takes its confirmation from the pile test (k=1), its first exam.
            const int firstOfSubject = b == 1 ? 0 : b == 2 ? 1 : 3;
            const Outcome &o = outcomes[firstOfSubject];
            // A booking with attempts is always confirmed, 3 to 14 days before the first one. A
            // booking still waiting is confirmed half the time, dated 0 to 10 days before today.
            const bool confirmed = !o.attempts.empty() || chance(0.5);
            QDate confirmedOn;
            if (confirmed)
                confirmedOn = o.attempts.empty() ? today.addDays(-days(0, 10))
                                                 : o.attempts.front().first.addDays(-days(3, 14));
            // Values follow the column order given to bookings; an unconfirmed row gets a null
            // date and an empty confirmer. Every booking row carries all four current results.
            std::vector<QVariant> row = {
                s.xybh,
                s.xyxm,
                s.xb,
                s.dah,
                s.sfzh,
                s.xxcx,
                s.hjaddr,
                QVariant(s.hours[b - 1]),
                QString::number(b),
                confirmed ? yes : no,
                dialect.date(confirmedOn),
                confirmed ? who.at(int(rng() % unsigned(who.size()))) : QStringLiteral(""),
                s.pyzjh,
                outcomes[0].result(),
                outcomes[1].result(),
                outcomes[2].result(),
                outcomes[3].result()};
            // The first failing add aborts the whole step with its status.
            if (Status st = bookings.add(std::move(row)); !st) return st;
        }
        // One history row per attempt: sfbk is "是" for a failure, and zcs is always 1.
        for (int k = 0; k < 4; ++k)
            for (const auto &[date, passed] : outcomes[k].attempts) {
                std::vector<QVariant> row = {
                    s.xybh,
                    s.xyxm,
                    s.jlxm,
                    s.xxcx,
                    passed ? QStringLiteral("合格") : QStringLiteral("不及格"),
                    dialect.date(date),
                    passed ? no : yes,
                    1,
                    subjects[k],
                    dialect.date(s.bmrq)};
                if (Status st = history.add(std::move(row)); !st) return st;
            }

        // A student with no application decision and no booking keeps their jx_xyb row unchanged;
        // "否" still counts as a decision.
        if (applied.isEmpty() && reached == 0) continue;
        // An undecided student binds a null string, and a "否" student binds a null application
        // date.
        update.bind(QStringLiteral(":sfkssq"), applied.isEmpty() ? QVariant(QString()) : applied)
            .bind(QStringLiteral(":sqksrq"), appliedOn)
            .bind(QStringLiteral(":iid"), s.iid);
        const char *results[4] = {"ykkscj", "ekkscj", "ekkscj2", "skkscj"};
        const char *dates[4] = {"ykksrq", "ekksrq", "ekksrq2", "skksrq"};
        const char *progress[4] = {"ykxsjd", "ekxsjd", "ekxsjd2", "skxsjd"};
        // Every one of the four subjects is bound each time. For example, an unreached subject
        // gets an empty result, a null date and "未完成"; progress becomes "完成" only when the last
        // attempt passed.
        for (int k = 0; k < 4; ++k) {
            const Outcome &o = outcomes[k];
            update.bind(QLatin1Char(':') + QLatin1String(results[k]), o.result())
                .bind(QLatin1Char(':') + QLatin1String(dates[k]), o.date())
                .bind(QLatin1Char(':') + QLatin1String(progress[k]),
                      o.result() == QStringLiteral("合格") ? QStringLiteral("完成")
                                                           : QStringLiteral("未完成"));
        }
        if (!update.exec()) return update.status();
        // This count is reported under the "jx_xyb*" key.
        ++updated;
    }
    // Counts are only added after both finish calls succeed.
    if (Status st = bookings.finish(); !st) return st;
    if (Status st = history.finish(); !st) return st;
    if (written) {
        (*written)[bookings.table()] += bookings.rowsWritten();
        (*written)[history.table()] += history.rowsWritten();
        (*written)[QStringLiteral("jx_xyb*")] += updated;
    }
    return Status::success();
}

// Passes the operator codes, in operators_ order, as the confirmers, and adds the row counts to
// written_.
Status DemoGenerator::writeApplications() {
    QStringList bookers;
    for (const Operator &o : operators_) bookers << o.code;
    return writeApplicationsDemo(db_, unsigned(options_.seed), today_, bookers, &written_);
}

}  // namespace qv::admin::demo

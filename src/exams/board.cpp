#include "exams/board.h"

#include <QHash>
#include <algorithm>

#include <QRegularExpression>
#include "app/audit.h"

namespace qv::exams::board {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

bool passed(const Attempt (&a)[5]) {
    for (const Attempt &x : a)
        if (x.result.trimmed() == kYes) return true;
    return false;
}

}  // namespace

QString hoursText(qint64 tenThousandths) {
    return QString::number(double(tenThousandths) / 10000.0, 'f', 4)
        .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

namespace {

QDate readDate(const Query &q, const QString &column) {
    return QDate::fromString(q.date(column), QStringLiteral("yyyy-MM-dd"));
}

qint64 scaledOf(const QVariant &v) {
    return qint64(v.toString().toDouble() * 10000 + 0.5);
}

}  // namespace

const QStringList &reasonKinds() {
    static const QStringList kinds{kWaiting, kOwing, kHours, kPermit, kAttemptsUsed};
    return kinds;
}

Row assess(const Trainee &t, double days, const QDate &today) {
    Row r{t.sfzh, t.name, t.branch, t.phone, {}, 0, kMayBook, {}, {}};
    if (!passed(t.subject2))
        r.subject = 2;
    else if (!passed(t.subject3))
        r.subject = 3;
    else
        return r;
    const Attempt(&a)[5] = r.subject == 2 ? t.subject2 : t.subject3;
    r.coach = r.subject == 3 && !t.coach3.trimmed().isEmpty() ? t.coach3 : t.coach2;

    const auto block = [&](const QString &kind, const QString &reason) {
        r.kinds << kind;
        r.reasons << reason;
        r.status = kBlocked;
    };

    // The last attempt of the subject, if any.
    int last = -1;
    for (int k = 0; k < 5; ++k)
        if (a[k].date.isValid()) last = k;
    if (last >= 0 && a[last].result.trimmed().isEmpty()) {
        r.status = kBooked;  // booked, waiting for its result
    } else if (last == 4) {
        block(kAttemptsUsed, kAttemptsUsed);
    } else {
        QDate reference;
        if (last >= 0) {
            reference = a[last].date;
        } else {
            for (int k = 2; k >= 0 && !reference.isValid(); --k) reference = t.subject1[k].date;
        }
        if (reference.isValid() && double(reference.daysTo(today)) <= days) {
            const int left = int(days) + 1 - int(reference.daysTo(today));
            block(kWaiting, QStringLiteral("%1（还需%2天）").arg(kWaiting).arg(left));
        }
    }
    if (t.owed.cents() > 0)
        block(kOwing, QStringLiteral("%1（%2元）").arg(kOwing, t.owed.toText()));
    const qint64 required = t.required[r.subject];
    if (required > 0 && t.hours[r.subject] < required)
        block(kHours, QStringLiteral("%1（%2/%3）")
                          .arg(kHours, hoursText(t.hours[r.subject]), hoursText(required)));
    if (t.accepted.isValid()) {
        const QDate expires = t.accepted.addYears(3);
        if (expires < today) {
            block(kPermit, QStringLiteral("学习驾驶证明已过期"));
        } else if (today.daysTo(expires) <= kPermitNoticeDays) {
            // Named, not yet stopping the booking.
            r.kinds << kPermit;
            r.reasons << QStringLiteral("学习驾驶证明将于%1到期")
                             .arg(expires.toString(QStringLiteral("yyyy-MM-dd")));
        }
    }
    return r;
}

Result<std::vector<Row>> rows(const Db &db, const Filter &f) {
    // Required hours by class and subject, and the counted hours of every trainee: two
    // reads, each a few thousand rows at most per school.
    QHash<QString, qint64> required;
    {
        Query q(db, QStringLiteral("select bkcx,km,xs from jx_xsbzb"));
        if (!q.exec()) return q.status();
        while (q.next())
            required.insert(q.text(QStringLiteral("bkcx")).trimmed() + QLatin1Char('|') +
                                q.value(QStringLiteral("km")).toString(),
                            scaledOf(q.value(QStringLiteral("xs"))));
    }
    QHash<QString, qint64> hours;
    {
        Query q(db, QStringLiteral("select sfzh,km,ywcxs from jx_xsjlb"));
        if (!q.exec()) return q.status();
        while (q.next())
            hours.insert(q.text(QStringLiteral("sfzh")) + QLatin1Char('|') +
                             q.value(QStringLiteral("km")).toString(),
                         scaledOf(q.value(QStringLiteral("ywcxs"))));
    }

    QStringList columns{"sfzh",  "xyxm", "fxmc",    "lxdh",      "bkcx",       "jlxm",
                        "jlxm3", "qkje", "km1slrq", "km1yyksrq", "km1bkksrq1", "km1bkksrq2"};
    for (int n : {2, 3})
        for (int k = 0; k < 5; ++k)
            columns << (k == 0 ? QStringLiteral("km%1yyksrq").arg(n)
                               : QStringLiteral("km%1bkksrq%2").arg(n).arg(k))
                    << (k == 0 ? QStringLiteral("km%1yyksjgf").arg(n)
                               : QStringLiteral("km%1bkksjgf%2").arg(n).arg(k));
    QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(
                      " from xjx_xyb where (km1yyksjgf= :y1 or km1bkksjgf1= :y2 or "
                      "km1bkksjgf2= :y3) and sflq= :no and coalesce(sftx,'')<> :yes");
    const bool oneBranch = f.branch != QStringLiteral("所有分校") && !f.branch.isEmpty();
    if (oneBranch) sql += QStringLiteral(" and fxmc= :fxmc");
    sql += QStringLiteral(" order by bmrq,iid");
    Query q(db, sql);
    q.bind(QStringLiteral(":y1"), kYes).bind(QStringLiteral(":y2"), kYes);
    q.bind(QStringLiteral(":y3"), kYes).bind(QStringLiteral(":no"), kNo);
    q.bind(QStringLiteral(":yes"), kYes);
    if (oneBranch) q.bind(QStringLiteral(":fxmc"), f.branch);
    if (!q.exec()) return q.status();

    std::vector<Row> out;
    while (q.next()) {
        Trainee t;
        t.sfzh = q.text(QStringLiteral("sfzh"));
        t.name = q.text(QStringLiteral("xyxm"));
        t.branch = q.text(QStringLiteral("fxmc"));
        t.phone = q.text(QStringLiteral("lxdh"));
        t.licenceClass = q.text(QStringLiteral("bkcx")).trimmed();
        t.coach2 = q.text(QStringLiteral("jlxm"));
        t.coach3 = q.text(QStringLiteral("jlxm3"));
        t.owed = q.money(QStringLiteral("qkje"));
        t.accepted = readDate(q, QStringLiteral("km1slrq"));
        const char *s1[] = {"km1yyksrq", "km1bkksrq1", "km1bkksrq2"};
        for (int k = 0; k < 3; ++k) t.subject1[k].date = readDate(q, QLatin1String(s1[k]));
        for (int n : {2, 3}) {
            Attempt(&a)[5] = n == 2 ? t.subject2 : t.subject3;
            for (int k = 0; k < 5; ++k) {
                const QString d = k == 0 ? QStringLiteral("km%1yyksrq").arg(n)
                                         : QStringLiteral("km%1bkksrq%2").arg(n).arg(k);
                const QString g = k == 0 ? QStringLiteral("km%1yyksjgf").arg(n)
                                         : QStringLiteral("km%1bkksjgf%2").arg(n).arg(k);
                a[k] = {readDate(q, d), q.text(g)};
            }
            const QString key = QString::number(n);
            t.hours[n] = hours.value(t.sfzh + QLatin1Char('|') + key);
            t.required[n] = required.value(t.licenceClass + QLatin1Char('|') + key);
        }
        Row r = assess(t, f.days, f.today);
        if (r.subject == 0) continue;
        if (f.subject != 0 && r.subject != f.subject) continue;
        if (!f.coach.isEmpty() && r.coach != f.coach) continue;
        if (!f.kind.isEmpty() && r.status != f.kind && !r.kinds.contains(f.kind)) continue;
        out.push_back(std::move(r));
    }
    return out;
}

QMap<QString, int> counts(const std::vector<Row> &rows) {
    QMap<QString, int> c;
    for (const Row &r : rows) {
        ++c[r.status];
        QStringList seen;
        for (const QString &k : r.kinds)
            if (!seen.contains(k)) {
                seen << k;
                ++c[k];
            }
    }
    return c;
}

Result<std::vector<RequiredHours>> requiredHours(const Db &db) {
    std::vector<RequiredHours> out;
    Query classes(db, QStringLiteral("select distinct bkcx from x_bkcxb order by bkcx"));
    if (!classes.exec()) return classes.status();
    while (classes.next()) out.push_back({classes.text(QStringLiteral("bkcx")).trimmed()});
    Query q(db, QStringLiteral("select bkcx,km,xs from jx_xsbzb"));
    if (!q.exec()) return q.status();
    while (q.next()) {
        const QString cx = q.text(QStringLiteral("bkcx")).trimmed();
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const RequiredHours &r) { return r.licenceClass == cx; });
        if (it == out.end()) it = out.insert(out.end(), RequiredHours{cx});
        (q.value(QStringLiteral("km")).toInt() == 3 ? it->subject3 : it->subject2) =
            scaledOf(q.value(QStringLiteral("xs")));
    }
    return out;
}

Status saveRequiredHours(const Db &db, const std::vector<RequiredHours> &rows) {
    for (const RequiredHours &r : rows)
        if (r.subject2 < 0 || r.subject3 < 0)
            return Status::failure(QStringLiteral("学时不能是负数！"));
    return inTransaction(db, [&](Transaction &tx) -> Status {
        audit::Change trail(
            QStringLiteral("学时要求修改"), QStringLiteral("jx_xsbzb"),
            {QStringLiteral("select bkcx,km,xs from jx_xsbzb order by bkcx,km"), {}});
        if (Status s = trail.begin(tx); !s) return s;
        Query del(tx, QStringLiteral("delete from jx_xsbzb"));
        if (!del.exec()) return del.status();
        Query ins(tx, QStringLiteral("insert into jx_xsbzb(bkcx,km,xs) values(:bkcx,:km,:xs)"));
        for (const RequiredHours &r : rows)
            for (const auto &[km, hours] : {std::pair{2, r.subject2}, std::pair{3, r.subject3}}) {
                if (hours == 0) continue;
                ins.bind(QStringLiteral(":bkcx"), r.licenceClass)
                    .bind(QStringLiteral(":km"), km)
                    .bind(QStringLiteral(":xs"), tx.db().dialect().scaled(hours, 4));
                if (!ins.exec()) return ins.status();
            }
        return trail.finish(tx);
    });
}

QString reasonText(const Row &row) {
    return row.reasons.join(QStringLiteral("；"));
}

}  // namespace qv::exams::board

namespace qv::exams {

QString csvField(const QString &value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace qv::exams

// Demo audit trail: the latest receipts and repayments as their saves wrote them, and
// telephone numbers corrected in students' records, each dated on its day in office
// hours by the operator who did it. The "after" texts are read from the rows the demo
// wrote, so the trail agrees with the books.

#include <QTime>

#include "admin/demo_generator.h"
#include "app/audit.h"

namespace qv::admin::demo {

namespace {

const QStringList kWorkstations = {QStringLiteral("QIANTAI-1"), QStringLiteral("QIANTAI-2"),
                                   QStringLiteral("CAIWU-PC")};

struct Source {
    QString key;  // document number or ID number
    QDate day;
    QString op;
};

Result<std::vector<Source>> latest(const Transaction &tx, const QString &sql) {
    Query q(tx, sql);
    if (!q.exec()) return q.status();
    std::vector<Source> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(),
                        QDate::fromString(dbv::dateText(q.value(1)), Qt::ISODate),
                        q.value(2).toString()});
    return rows;
}

}  // namespace

Status DemoGenerator::writeAuditTrail(Transaction &tx) {
    Query ins(tx, QStringLiteral("insert into jx_czjl(czsj,czy,gzz,lx,dx,qz,hz) "
                                 "values(:czsj,:czy,:gzz,:lx,:dx,:qz,:hz)"));
    qint64 written = 0;
    auto add = [&](const Source &s, const QString &kind, const QString &before,
                   const QString &after) -> Status {
        const QTime at(uniform(8, 17), uniform(0, 59), uniform(0, 59));
        ins.bind(QStringLiteral(":czsj"), QDateTime(s.day.isValid() ? s.day : today_, at));
        ins.bind(QStringLiteral(":czy"), s.op);
        ins.bind(QStringLiteral(":gzz"), kWorkstations.at(uniform(0, 2)));
        ins.bind(QStringLiteral(":lx"), kind);
        ins.bind(QStringLiteral(":dx"), s.key);
        ins.bind(QStringLiteral(":qz"), before);
        ins.bind(QStringLiteral(":hz"), after);
        if (!ins.exec()) return ins.status();
        ++written;
        return Status::success();
    };
    auto rows = [&](const char *sql, const QString &key) {
        return audit::rowsText(
            tx, {QString::fromLatin1(sql), {qMakePair(QStringLiteral(":k"), QVariant(key))}});
    };

    auto receipts = latest(tx, QStringLiteral("select djh,djrq,jsr from jx_fyb "
                                              "order by djrq desc,djh desc limit 80"));
    if (!receipts) return receipts.status();
    for (const Source &r : *receipts) {
        auto header = rows("select * from jx_fyb where djh= :k", r.key);
        if (!header) return header.status();
        auto lines = rows("select * from jx_fymxb where djh= :k order by iid", r.key);
        if (!lines) return lines.status();
        const QString after = lines->isEmpty() ? *header : *header + QLatin1Char('\n') + *lines;
        if (auto s = add(r, QStringLiteral("收款单据保存"), {}, after); !s) return s;
    }

    auto repayments = latest(tx, QStringLiteral("select zddh,djrq,czy from x_hkb "
                                                "order by djrq desc,zddh desc limit 20"));
    if (!repayments) return repayments.status();
    for (const Source &r : *repayments) {
        auto after = rows("select * from x_hkb where zddh= :k", r.key);
        if (!after) return after.status();
        if (auto s = add(r, QStringLiteral("还款保存"), {}, *after); !s) return s;
    }

    // A wrong telephone number put right some days after enrolment.
    auto students = latest(tx, QStringLiteral("select sfzh,bmrq,czy,lxdh from xjx_xyb "
                                              "where lxdh is not null "
                                              "order by bmrq desc,sfzh desc limit 25"));
    if (!students) return students.status();
    for (size_t i = 0; i < students->size(); i += 2) {
        Source s = (*students)[i];
        auto now = rows("select lxdh from xjx_xyb where sfzh= :k", s.key);
        if (!now) return now.status();
        if (now->isEmpty()) continue;
        QString old = *now;
        const qsizetype last = old.size() - 1;
        old[last] = QLatin1Char(old[last] == QLatin1Char('7') ? '1' : '7');
        s.day = s.day.addDays(uniform(1, 6));
        if (s.day > today_) s.day = today_;
        if (auto st = add(s, QStringLiteral("学员资料修改"), old, *now); !st) return st;
    }
    written_[QStringLiteral("jx_czjl")] += written;
    return Status::success();
}

}  // namespace qv::admin::demo

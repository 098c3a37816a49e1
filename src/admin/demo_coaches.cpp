// Demo data of the coach subsystem: training-hour purchases of the students (numbered
// per operator and day like the receipts, some voided) and a portrait of every coach
// for the picture board. The commission amounts and the students' settlement flags
// are written with the catalogues and the students.

#include <QBuffer>
#include <QPainter>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"

namespace qv::admin::demo {

namespace {

// A plain portrait: a head and shoulders in colours of the coach's own.
QByteArray portrait(const QString &name, int seed) {
    QImage image(120, 150, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 47) % 360, 60, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((seed * 47) % 360, 120, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(30, 20, 60, 60));
    p.drawRoundedRect(QRect(15, 90, 90, 70), 30, 30);
    // No text: quorvel-admin runs without a window system, where fonts cannot be used.
    // The board writes the coach's name under the picture.
    p.setBrush(QColor::fromHsv((qHash(name) % 360 + 180) % 360, 90, 200));
    p.drawRect(QRect(52, 100, 16, 40));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

}  // namespace

Status DemoGenerator::writeCoachPay() {
    // Portraits of the coaches with a licence number.
    {
        Query coaches(db_, QStringLiteral("select jzbh,jlxm,zzzt,cphm from jx_jlb order by iid"));
        if (!coaches.exec()) return coaches.status();
        BulkInsert pictures(db_, QStringLiteral("jx_jlzpb"),
                            {QStringLiteral("jzbh"), QStringLiteral("jlxm"), QStringLiteral("zzzt"),
                             QStringLiteral("cphm"), QStringLiteral("zppic")});
        int n = 0;
        while (coaches.next()) {
            const QString jzbh = coaches.text(QStringLiteral("jzbh")).trimmed();
            if (jzbh.isEmpty()) continue;
            const QString name = coaches.text(QStringLiteral("jlxm"));
            if (auto s = pictures.add({jzbh, name, coaches.text(QStringLiteral("zzzt")),
                                       coaches.text(QStringLiteral("cphm")), portrait(name, n++)});
                !s)
                return s;
        }
        if (auto s = pictures.finish(); !s) return s;
        written_[pictures.table()] += pictures.rowsWritten();
    }

    // Purchases: about one student in four buys extra hours or lessons, one to three
    // times in the months after enrolling.
    struct Buyer {
        QString dabh, name, coach, branch;
        QDate enrolled;
    };
    std::vector<Buyer> buyers;
    {
        Query q(db_, QStringLiteral("select dabh,xyxm,jlxm,fxmc,bmrq from xjx_xyb order by iid"));
        if (!q.exec()) return q.status();
        while (q.next())
            if (chance(0.25) && !q.text(QStringLiteral("jlxm")).isEmpty())
                buyers.push_back({q.text(QStringLiteral("dabh")), q.text(QStringLiteral("xyxm")),
                                  q.text(QStringLiteral("jlxm")), q.text(QStringLiteral("fxmc")),
                                  QDate::fromString(q.date(QStringLiteral("bmrq")), Qt::ISODate)});
    }
    const std::vector<QString> reasons = {QStringLiteral("加练学时"), QStringLiteral("考前模拟"),
                                          QStringLiteral("夜间练车"), QStringLiteral("补考练车")};
    const std::vector<QString> subjects = {QStringLiteral("科目二"), QStringLiteral("科目三")};
    BulkInsert sales(
        db_, QStringLiteral("x_gmsjb"),
        QString::fromLatin1("djh,xybh,xyxm,jlxm,bzsm,kmmc,drq,je,czy,fxmc,qtsm,fylx,sfzf")
            .split(QLatin1Char(',')));
    std::map<std::pair<int, qint64>, int> counters;  // (operator, day) -> last number
    for (const Buyer &b : buyers) {
        if (!b.enrolled.isValid()) continue;
        const int times = uniform(1, 3);
        for (int k = 0; k < times; ++k) {
            const QDate day = b.enrolled.addDays(uniform(20, 200));
            if (day > today_) continue;
            const int op = uniform(0, int(operators_.size()) - 1);
            const int number = ++counters[{op, day.toJulianDay()}];
            const QString djh = QStringLiteral("HK") + day.toString(QStringLiteral("yyMMdd")) +
                                operators_[size_t(op)].userid +
                                QString::number(number).rightJustified(5, QLatin1Char('0'));
            const bool lessons = chance(0.3);
            const int hours = uniform(2, 10);
            const Money amount =
                lessons ? yuan(200.0 * uniform(1, 4)) : yuan(hours * (chance(0.5) ? 120.0 : 150.0));
            if (auto s = sales.add(
                    {djh, b.dabh, b.name, b.coach, pick(reasons), pick(subjects), values_.date(day),
                     values_.money(amount), operators_[size_t(op)].name, b.branch,
                     lessons ? QStringLiteral("%1次").arg(amount.cents() / 20000)
                             : QStringLiteral("%1学时").arg(hours),
                     lessons ? QStringLiteral("次数收费") : QStringLiteral("学时收费"),
                     chance(0.03) ? kYes : kNo});
                !s)
                return s;
        }
    }
    if (auto s = sales.finish(); !s) return s;
    written_[sales.table()] += sales.rowsWritten();
    for (const QString &r : reasons) {
        Query ins(db_, QStringLiteral("insert into x_bzb(bzsm) values(:bzsm)"));
        ins.bind(QStringLiteral(":bzsm"), r);
        if (!ins.exec()) return ins.status();
    }
    for (const QString &k : subjects) {
        Query ins(db_, QStringLiteral("insert into x_kmmcb(kmmc) values(:kmmc)"));
        ins.bind(QStringLiteral(":kmmc"), k);
        if (!ins.exec()) return ins.status();
    }
    return Status::success();
}

}  // namespace qv::admin::demo

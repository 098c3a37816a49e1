// The demo school's vehicle upkeep: the code lists of the vehicle record dialogs, the
// repairs of every training car, and a few insurance and inspection records that fall due
// in the coming days, so the reminders have something to say on the first login.

#include <QSqlError>
#include <QSqlQuery>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"
#include "app/pinyin.h"

namespace qv::admin::demo {

namespace {

struct Car {
    QString plate, user, branch;
    QDate bought;
};

}  // namespace

Status DemoGenerator::writeVehicleUpkeep() {
    // Code lists that only the vehicle record dialogs read.
    {
        QSet<QString> kinds;
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select distinct bz from jx_xtbmb")))
            return Status::failure(q.lastError().text());
        while (q.next()) kinds.insert(q.value(0).toString());
        BulkInsert codes(db_, QStringLiteral("jx_xtbmb"),
                         {QStringLiteral("xtbm"), QStringLiteral("bmmc"), QStringLiteral("pyzjh"),
                          QStringLiteral("bz")});
        const struct {
            const char *kind;
            std::vector<const char *> names;
        } lists[] = {
            {"车管所", {"市车管所", "区车管所"}},
            {"保险种类", {"交强险", "商业险"}},
            {"保险公司", {"中国人民财产保险", "中国平安财产保险", "中国太平洋财产保险"}},
            {"修理单位", {"城东汽车修理厂", "顺达汽修", "驾校自修车间"}},
        };
        int code = 900;
        for (const auto &l : lists) {
            const QString kind = QString::fromUtf8(l.kind);
            if (kinds.contains(kind)) continue;
            for (const char *n : l.names) {
                const QString name = QString::fromUtf8(n);
                if (auto s = codes.add({QString::number(++code), name, pinyinInitials(name), kind});
                    !s)
                    return s;
            }
        }
        if (auto s = codes.finish(); !s) return s;
        written_[codes.table()] += codes.rowsWritten();
    }

    std::vector<Car> cars;
    {
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select cphm,syr,fxmc,gmrq from jx_clb order by iid")))
            return Status::failure(q.lastError().text());
        while (q.next())
            cars.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            QDate::fromString(dbv::dateText(q.value(3)), Qt::ISODate)});
    }

    static const char *const shops[] = {"城东汽车修理厂", "顺达汽修", "驾校自修车间"};
    static const char *const reasons[] = {"换机油、机滤", "换刹车片",   "离合器片磨损",
                                          "更换轮胎",     "空调不制冷", "车身刮擦补漆",
                                          "更换蓄电池"};
    BulkInsert repairs(
        db_, QStringLiteral("cl_wbjlb"),
        QString::fromLatin1("cphm,sflxby,xlcmc,sxrq,jsr,yjqcrq,sxyy,bz,jlxm,sfje,fxmc")
            .split(QLatin1Char(',')));
    for (const Car &car : cars) {
        if (!car.bought.isValid()) continue;
        // Routine maintenance twice a year and a repair now and then; the last one of a
        // few cars is still in the shop, without collection date.
        for (QDate day = car.bought.addDays(uniform(60, 180)); day < today_;
             day = day.addDays(uniform(120, 240))) {
            const bool routine = chance(0.7);
            const bool inShop = day > today_.addDays(-4) && chance(0.5);
            const int reason = routine ? 0 : uniform(1, 6);
            const Money fee = routine ? yuan(uniform(2, 5) * 100) : yuan(uniform(3, 40) * 50);
            const Operator &clerk = operators_[size_t(uniform(0, int(operators_.size()) - 1))];
            if (auto s = repairs.add(
                    {car.plate, routine ? kYes : kNo, QString::fromUtf8(shops[uniform(0, 2)]),
                     values_.date(day), clerk.name,
                     inShop ? Values::null() : values_.date(day.addDays(uniform(0, 3))),
                     QString::fromUtf8(reasons[reason]), kEmpty, car.user, values_.money(fee),
                     car.branch});
                !s)
                return s;
        }
    }
    if (auto s = repairs.finish(); !s) return s;
    written_[repairs.table()] += repairs.rowsWritten();

    // One car in thirty (three at least) has its current insurance, and one in sixty its
    // inspection, running out within the next two weeks, not handled yet.
    const int dueCars = std::min(int(cars.size()), std::max(3, int(cars.size()) / 30));
    for (int i = 0; i < dueCars; ++i) {
        const Car &car = cars[size_t(i * int(cars.size()) / dueCars)];
        const QDate due = today_.addDays(uniform(2, 14));
        for (const char *table : {"cl_bxjlb", "cl_yjjlb"}) {
            if (QLatin1String(table) == QLatin1String("cl_yjjlb") && i % 2) continue;
            Query q(db_, QStringLiteral("update %1 set dqrq= :d, sfcl= :n where iid=(select "
                                        "max(iid) from %1 where cphm= :p)")
                             .arg(QLatin1String(table)));
            q.bindDate(QStringLiteral(":d"), due);
            q.bind(QStringLiteral(":n"), kNo);
            q.bind(QStringLiteral(":p"), car.plate);
            if (!q.exec()) return q.status();
        }
    }
    return Status::success();
}

}  // namespace qv::admin::demo

// Demo data for a freshly initialised central database: a school with several
// branches, operators, coaches and their cars, and up to 200,000 students enrolled
// over ten years with their exam progress, receipts and opening amounts
// (demo_students.cpp).
//
// Everything comes from one std::mt19937 seeded by the caller, so a seed and a day
// give the same school again. All rows go in through BulkInsert in one transaction.

#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>

#include "admin/admin_ops.h"
#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"
#include "admin/server_rights.h"
#include "app/grants.h"
#include "app/menu_permissions.h"
#include "app/password.h"
#include "app/pinyin.h"

namespace qv::admin {

namespace demo {

Values::Values(Backend backend, const QDate &today)
    : dialect_(backend), first_(today.addYears(-80)), days_(size_t(first_.daysTo(today) + 800)) {}

QVariant Values::date(const QDate &d) {
    if (!d.isValid()) return null();
    const qint64 i = first_.daysTo(d);
    if (i < 0 || i >= qint64(days_.size())) return dialect_.date(d);
    QVariant &v = days_[size_t(i)];
    if (!v.isValid()) v = dialect_.date(d);
    return v;
}

QVariant Values::money(Money m) const {
    return dialect_.money(m);
}

QVariant Values::quantity(int halves) const {
    return dialect_.scaled(qint64(halves) * 5, 1);
}

QString Values::text(const QDate &d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : kEmpty;
}

DemoGenerator::DemoGenerator(const Db &db, const DemoOptions &options)
    : db_(db),
      options_(options),
      today_(options.today.isValid() ? options.today : QDate::currentDate()),
      systemStart_(today_.addYears(-9)),
      rng_(options.seed),
      people_(rng_),
      values_(db.backend(), today_) {}

Status DemoGenerator::count(const QString &table, qint64 *n) {
    QSqlQuery q(db_.handle());
    if (!q.exec(QStringLiteral("select count(*) from %1").arg(table)) || !q.next())
        return Status::failure(q.lastError().text());
    *n = q.value(0).toLongLong();
    return Status::success();
}

// Demo data goes only into a school without data of its own: a second run would mix
// two made-up schools (and collide on the unique receipt and ID numbers).
Status DemoGenerator::checkEmpty() {
    static const char *const tables[] = {"xjx_xyb", "jx_fyb", "jx_fymxb", "x_qcjeb",  "jx_jlb",
                                         "jx_clb",  "jx_bjb", "cl_bxjlb", "cl_yjjlb", "x_txb"};
    for (const char *t : tables) {
        qint64 n = 0;
        if (auto s = count(QString::fromLatin1(t), &n); !s) return s;
        if (n > 0)
            return Status::failure(
                QStringLiteral("数据库中已有数据（表 %1 有 %2 行）；演示数据只能装入新建的数据库，"
                               "请先运行 quorvel-admin init --force")
                    .arg(QString::fromLatin1(t))
                    .arg(n));
    }
    return Status::success();
}

Status DemoGenerator::loadLicenceClasses() {
    // Shares of a typical school; classes the table lists but this map does not know get 1.
    static const std::map<QString, int> shares = {
        {"C1", 550}, {"C2", 280}, {"B2", 40}, {"A2", 15}, {"A1", 10}, {"B1", 5},
        {"D", 40},   {"E", 30},   {"C5", 5},  {"A3", 2},  {"F", 3},
    };
    QSqlQuery q(db_.handle());
    if (!q.exec(QStringLiteral("select bkcx from x_bkcxb order by bkcx")))
        return Status::failure(q.lastError().text());
    while (q.next()) {
        const QString c = q.value(0).toString();
        if (c.isEmpty()) continue;
        licenceClasses_.push_back(c);
        const auto it = shares.find(c);
        licenceWeights_.push_back(it == shares.end() ? 1 : it->second);
    }
    if (licenceClasses_.empty()) {
        licenceClasses_ = {QStringLiteral("C1"), QStringLiteral("C2")};
        licenceWeights_ = {2, 1};
    }
    return Status::success();
}

Status DemoGenerator::writeBranches() {
    static const char *const names[] = {"南山分校", "福田分校", "宝安分校", "龙岗分校", "罗湖分校",
                                        "龙华分校", "光明分校", "坪山分校", "盐田分校", "大鹏分校",
                                        "西丽分校", "松岗分校", "观澜分校", "横岗分校", "布吉分校",
                                        "沙井分校", "石岩分校", "坂田分校", "平湖分校"};
    // A larger school has more branches: 20 with the head office at 200,000 students.
    const int wanted = std::clamp(3 + options_.students / 10000, 4, int(std::size(names)));
    QSet<QString> existing;
    QSqlQuery q(db_.handle());
    if (!q.exec(QStringLiteral("select dwmc from jx_dwmcb")))
        return Status::failure(q.lastError().text());
    while (q.next()) existing.insert(q.value(0).toString());

    BulkInsert ins(db_, QStringLiteral("jx_dwmcb"), {QStringLiteral("dwmc")});
    branches_.push_back(kHeadBranch);
    if (!existing.contains(kHeadBranch))
        if (auto s = ins.add({kHeadBranch}); !s) return s;
    for (int i = 0; i < wanted; ++i) {
        const QString n = QString::fromUtf8(names[i]);
        branches_.push_back(n);
        if (!existing.contains(n))
            if (auto s = ins.add({n}); !s) return s;
    }
    if (auto s = ins.finish(); !s) return s;
    written_[QStringLiteral("jx_dwmcb")] += ins.rowsWritten();
    return Status::success();
}

Status DemoGenerator::writeOperators() {
    QSet<QString> usedIds;
    {
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select dm,loginuser,userid,fdmc,qxmc from userk order by iid")))
            return Status::failure(q.lastError().text());
        while (q.next()) {
            usedIds.insert(q.value(2).toString());
            // The installation's administrator issues receipts too.
            if (q.value(0).toString() == QLatin1String("admin"))
                operators_.push_back({q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString(), q.value(3).toString(),
                                      q.value(4).toString()});
        }
    }
    const Operator demo[] = {
        {QStringLiteral("wangli"),
         QStringLiteral("王丽"),
         {},
         kAllBranches,
         QStringLiteral("新增保存|修改|删除|导出Excel|")},
        {QStringLiteral("lina"),
         QStringLiteral("李娜"),
         {},
         branches_[1 % branches_.size()],
         QStringLiteral("新增保存|修改|")},
        {QStringLiteral("zhaomin"),
         QStringLiteral("赵敏"),
         {},
         branches_[2 % branches_.size()],
         QStringLiteral("新增保存|修改|导出Excel|")},
        {QStringLiteral("chenjie"),
         QStringLiteral("陈杰"),
         {},
         kHeadBranch,
         QStringLiteral("新增保存|")},
    };
    int next = 2;
    for (Operator o : demo) {
        Query exists(db_, QStringLiteral("select count(*) from userk where dm=:dm"));
        exists.bind(QStringLiteral(":dm"), o.code);
        if (!exists.exec() || !exists.next()) return exists.status();
        if (exists.value(0).toInt() > 0)
            return Status::failure(
                QStringLiteral("操作员 %1 已经存在；演示数据只能装入新建的数据库").arg(o.code));
        while (usedIds.contains(QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0')))) ++next;
        o.userid = QStringLiteral("%1").arg(next++, 3, 10, QLatin1Char('0'));
        usedIds.insert(o.userid);
        Query ins(
            db_, QStringLiteral("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx,fdmc,qxmc) "
                                "values(:dm,:loginuser,:pd,:grant1,:userid,:yfjejx,:fdmc,:qxmc)"));
        ins.bind(QStringLiteral(":dm"), o.code);
        ins.bind(QStringLiteral(":loginuser"), o.name);
        ins.bind(QStringLiteral(":pd"), hashPassword(kDemoPassword));
        ins.bind(QStringLiteral(":grant1"), kEmpty);
        ins.bind(QStringLiteral(":userid"), o.userid);
        ins.bindMoney(QStringLiteral(":yfjejx"), Money());
        ins.bind(QStringLiteral(":fdmc"), o.branch);
        ins.bind(QStringLiteral(":qxmc"), o.permissions);
        if (!ins.exec()) return ins.status();
        ++written_[QStringLiteral("userk")];
        operators_.push_back(o);
    }

    // One operator works only with students and fees: menu rows for those entries.
    BulkInsert grants(
        db_, QStringLiteral("yhqxb"),
        {QStringLiteral("loginuser"), QStringLiteral("funcename"), QStringLiteral("funccname")});
    for (const TopMenu &top : mainMenuDefinition()) {
        if (top.name != QLatin1String("m_rccl") && top.name != QLatin1String("m_fygl")) continue;
        for (const MenuEntry &e : top.entries) {
            if (e.separator || e.hidden) continue;
            if (auto s = grants.add({QStringLiteral("lina"), e.name, e.caption}); !s) return s;
        }
    }
    if (auto s = grants.finish(); !s) return s;
    written_[QStringLiteral("yhqxb")] += grants.rowsWritten();
    return Status::success();
}

Status DemoGenerator::writeOperatorRoles(Transaction &tx) {
    for (const Operator &o : operators_)
        if (!isAdministratorCode(o.code))
            if (Status s = setOperatorRole(tx, o.code, kDemoPassword, false); !s) return s;
    return Status::success();
}

Status DemoGenerator::writeTrainingHours(Transaction &tx) {
    // Subject 2 for those who passed subject 1, subject 3 for those who passed subject 2:
    // 8 to 20 hours and 12 to 28 hours, spread by the row number (C1 and C2 need 16 and 24).
    const struct {
        int subject;
        const char *passedBefore;
        const char *hours;
    } steps[] = {
        {2, "km1yyksjgf= :y0 or km1bkksjgf1= :y1 or km1bkksjgf2= :y2", "(iid * 7) % 13 + 8"},
        {3,
         "km2yyksjgf= :y0 or km2bkksjgf1= :y1 or km2bkksjgf2= :y2 or km2bkksjgf3= :y3 or "
         "km2bkksjgf4= :y4",
         "(iid * 5) % 17 + 12"},
    };
    for (const auto &step : steps) {
        Query q(tx, QStringLiteral("insert into jx_xsjlb(sfzh,km,ywcxs,gxrq,drsj) select sfzh, "
                                   ":km, %1, :gxrq, :drsj from xjx_xyb where (%2) and sflq= :n")
                        .arg(QLatin1String(step.hours), QLatin1String(step.passedBefore)));
        q.bind(QStringLiteral(":km"), step.subject);
        for (int k = 0; k < (step.subject == 2 ? 3 : 5); ++k)
            q.bind(QStringLiteral(":y%1").arg(k), QStringLiteral("是"));
        q.bind(QStringLiteral(":n"), QStringLiteral("否"));
        q.bindDate(QStringLiteral(":gxrq"), today_.addDays(-1));
        q.bind(QStringLiteral(":drsj"), db_.dialect().dateTime(QDateTime(today_, QTime(8, 0))));
        if (!q.exec()) return q.status();
        written_[QStringLiteral("jx_xsjlb")] += q.numRowsAffected();
    }
    return Status::success();
}

Status DemoGenerator::writeLessons(Transaction &tx) {
    struct Trainee {
        QString sfzh, car;
        int subject;
    };
    std::map<QString, std::vector<Trainee>> byCoach;
    {
        Query q(tx, QStringLiteral(
                        "select sfzh,jlxm,jlcph,km2yyksjgf,km2bkksjgf1,km2bkksjgf2 "
                        "from xjx_xyb where sflq= :n and (km1yyksjgf= :y0 or "
                        "km1bkksjgf1= :y1 or km1bkksjgf2= :y2) and coalesce(km3yyksjgf,'')<> :y3 "
                        "order by iid"));
        q.bind(QStringLiteral(":n"), QStringLiteral("否"));
        for (int k = 0; k < 4; ++k) q.bind(QStringLiteral(":y%1").arg(k), QStringLiteral("是"));
        if (!q.exec()) return q.status();
        while (q.next()) {
            const QString coach = q.text(QStringLiteral("jlxm")).trimmed();
            if (coach.isEmpty() || q.text(QStringLiteral("jlcph")).trimmed().isEmpty()) continue;
            bool passed2 = false;
            for (const char *c : {"km2yyksjgf", "km2bkksjgf1", "km2bkksjgf2"})
                passed2 = passed2 || q.text(QLatin1String(c)) == QStringLiteral("是");
            byCoach[coach].push_back(
                {q.text(QStringLiteral("sfzh")), q.text(QStringLiteral("jlcph")), passed2 ? 3 : 2});
        }
    }
    const int startHours[] = {8, 9, 10, 14};
    QSet<QString> taken;  // "car|slot" and "trainee|slot"
    Query ins(tx, QStringLiteral("insert into jx_ycb(sfzh,jlxm,cphm,km,kssj,jssj,czy,fxmc) "
                                 "values(:s,:j,:p,:k,:b,:e,:o,:f)"));
    qint64 rows = 0;
    for (const auto &[coach, trainees] : byCoach) {
        const QString car = trainees.front().car;
        int next = 0, weekday = 0;
        for (int d = 0; weekday < 20; ++d) {
            const QDate day = today_.addDays(d);
            if (day.dayOfWeek() > 5) continue;
            ++weekday;
            for (int h : startHours) {
                const QString slot = day.toString(Qt::ISODate) + QString::number(h);
                if (taken.contains(car + slot)) continue;
                const Trainee &t = trainees[size_t(next++ % int(trainees.size()))];
                if (taken.contains(t.sfzh + slot)) continue;
                taken << car + slot << t.sfzh + slot;
                ins.bind(QStringLiteral(":s"), t.sfzh).bind(QStringLiteral(":j"), coach);
                ins.bind(QStringLiteral(":p"), car).bind(QStringLiteral(":k"), t.subject);
                ins.bind(QStringLiteral(":b"), db_.dialect().dateTime(QDateTime(day, QTime(h, 0))));
                ins.bind(QStringLiteral(":e"),
                         db_.dialect().dateTime(QDateTime(day, QTime(h + 1, 0))));
                ins.bind(QStringLiteral(":o"), QStringLiteral("admin"));
                ins.bind(QStringLiteral(":f"), kHeadBranch);
                if (!ins.exec()) return ins.status();
                ++rows;
            }
        }
    }
    written_[QStringLiteral("jx_ycb")] += rows;
    return Status::success();
}

Status DemoGenerator::writeCatalogues() {
    // Class types and their prices, grouped by the licence classes they train for.
    classes_ = {
        {QStringLiteral("C1普通班"), yuan(3800), QStringLiteral("C1")},
        {QStringLiteral("C1周末班"), yuan(4200), QStringLiteral("C1")},
        {QStringLiteral("C1速成班"), yuan(5500), QStringLiteral("C1")},
        {QStringLiteral("C1VIP班"), yuan(6800), QStringLiteral("C1")},
        {QStringLiteral("C2自动挡班"), yuan(4300), QStringLiteral("C2")},
        {QStringLiteral("C2VIP班"), yuan(7200), QStringLiteral("C2")},
        {QStringLiteral("B2大货车班"), yuan(9800), QStringLiteral("B2")},
        {QStringLiteral("A证大客车班"), yuan(12800), QStringLiteral("A")},
        {QStringLiteral("摩托车班"), yuan(1800), QStringLiteral("MOTO")},
        {QStringLiteral("专项车型班"), yuan(3000), QStringLiteral("OTHER")},
    };
    {
        BulkInsert ins(db_, QStringLiteral("jx_bjb"),
                       {QStringLiteral("bjmc"), QStringLiteral("dj")});
        for (const ClassType &c : classes_)
            if (auto s = ins.add({c.name, values_.money(c.price)}); !s) return s;
        if (auto s = ins.finish(); !s) return s;
        written_[QStringLiteral("jx_bjb")] += ins.rowsWritten();
    }

    items_ = {
        {QStringLiteral("报名费"), QStringLiteral("次"), yuan(200)},
        {QStringLiteral("资料费"), QStringLiteral("套"), yuan(80)},
        {QStringLiteral("体检费"), QStringLiteral("次"), yuan(60)},
        {QStringLiteral("照像费"), QStringLiteral("次"), yuan(30)},
        {QStringLiteral("工本费"), QStringLiteral("份"), yuan(10.5)},
        {QStringLiteral("培训费"), QStringLiteral("次"), yuan(3000)},
        {QStringLiteral("科目一补考费"), QStringLiteral("次"), yuan(50)},
        {QStringLiteral("科目二补考费"), QStringLiteral("次"), yuan(200)},
        {QStringLiteral("科目三补考费"), QStringLiteral("次"), yuan(300)},
        {QStringLiteral("科目四补考费"), QStringLiteral("次"), yuan(50)},
        {QStringLiteral("练车加时费"), QStringLiteral("小时"), yuan(150)},
        {QStringLiteral("陪练费"), QStringLiteral("次"), yuan(300)},
        {QStringLiteral("考场模拟费"), QStringLiteral("次"), yuan(180)},
        {QStringLiteral("IC卡补办费"), QStringLiteral("张"), yuan(20)},
    };
    {
        QSet<QString> existing;
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select mc from jx_fymcb")))
            return Status::failure(q.lastError().text());
        while (q.next()) existing.insert(q.value(0).toString());
        BulkInsert ins(db_, QStringLiteral("jx_fymcb"),
                       {QStringLiteral("mc"), QStringLiteral("dw"), QStringLiteral("dj"),
                        QStringLiteral("pyzjh")});
        for (size_t i = 0; i < items_.size(); ++i) {
            const FeeItem &f = items_[i];
            itemIndex_.insert(f.name, int(i));
            if (existing.contains(f.name)) continue;
            if (auto s = ins.add({f.name, f.unit, values_.money(f.price), pinyinInitials(f.name)});
                !s)
                return s;
        }
        if (auto s = ins.finish(); !s) return s;
        written_[QStringLiteral("jx_fymcb")] += ins.rowsWritten();
    }

    auto reasons = [](std::initializer_list<const char *> list) {
        std::vector<QString> v;
        for (const char *r : list) v.push_back(QString::fromUtf8(r));
        return v;
    };
    subjects_ = {
        {2, 0.86, yuan(50), QStringLiteral("科目一补考费"),
         reasons({"理论考试成绩不足90分", "未按时参加考试"})},
        {4, 0.68, yuan(200), QStringLiteral("科目二补考费"),
         reasons({"倒车入库压线", "侧方停车出库失败", "坡道定点停车溜车", "直角转弯压线",
                  "曲线行驶压线", "考试紧张熄火"})},
        {4, 0.74, yuan(300), QStringLiteral("科目三补考费"),
         reasons({"起步未开转向灯", "变更车道未观察后方", "直线行驶偏离方向",
                  "靠边停车距离超过30厘米", "路口未减速观察", "夜间灯光操作错误"})},
        {2, 0.9, yuan(50), QStringLiteral("科目四补考费"),
         reasons({"安全文明常识不足90分", "未按时参加考试"})},
    };
    {
        QSet<QString> existing;
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select bkyy from xjx_bkyyb")))
            return Status::failure(q.lastError().text());
        while (q.next()) existing.insert(q.value(0).toString());
        BulkInsert ins(db_, QStringLiteral("xjx_bkyyb"), {QStringLiteral("bkyy")});
        for (const SubjectRule &r : subjects_)
            for (const QString &reason : r.reasons)
                if (!existing.contains(reason)) {
                    existing.insert(reason);
                    if (auto s = ins.add({reason}); !s) return s;
                }
        if (auto s = ins.finish(); !s) return s;
        written_[QStringLiteral("xjx_bkyyb")] += ins.rowsWritten();
    }
    {
        // Commission per passed student; the settlement windows read these two rows.
        for (const auto &[name, amount] : {std::pair{"科目二", 100}, {"科目三", 150}}) {
            Query c(db_, QStringLiteral("select count(*) from x_kmjeb where kmmc=:kmmc"));
            c.bind(QStringLiteral(":kmmc"), QString::fromUtf8(name));
            if (!c.exec() || !c.next()) return c.status();
            if (c.value(0).toInt() > 0) continue;
            Query ins(db_, QStringLiteral("insert into x_kmjeb(kmmc,kmje) values(:kmmc,:kmje)"));
            ins.bind(QStringLiteral(":kmmc"), QString::fromUtf8(name));
            ins.bindMoney(QStringLiteral(":kmje"), yuan(amount));
            if (!ins.exec()) return ins.status();
            ++written_[QStringLiteral("x_kmjeb")];
        }
    }
    {
        QSet<QString> existing;
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select fylx from jx_fylxb")))
            return Status::failure(q.lastError().text());
        while (q.next()) existing.insert(q.value(0).toString());
        BulkInsert ins(db_, QStringLiteral("jx_fylxb"), {QStringLiteral("fylx")});
        for (const char *k : {"办公费", "车辆维修费", "燃油费", "水电费", "工资", "考试场地费"}) {
            const QString kind = QString::fromUtf8(k);
            if (!existing.contains(kind))
                if (auto s = ins.add({kind}); !s) return s;
        }
        if (auto s = ins.finish(); !s) return s;
        written_[QStringLiteral("jx_fylxb")] += ins.rowsWritten();
    }
    return Status::success();
}

Status DemoGenerator::writeCoachesAndCars() {
    const int branchCount = int(branches_.size());
    const int coachCount = std::clamp(options_.students / 250, 2 * branchCount, 800);
    BulkInsert coaches(
        db_, QStringLiteral("jx_jlb"),
        QString::fromLatin1("jlbh,jlxm,pyzjh,xb,csrq,sgrq,jg,mz,zzzt,jzlx,jzbh,sfzh,zw,zc,lxdh,"
                            "cphm,zsaddr,lxdz,bz,sfjl,jlzh,dqxys,fxmc,wgjl")
            .split(QLatin1Char(',')));
    BulkInsert cars(db_, QStringLiteral("jx_clb"),
                    QString::fromLatin1("cphm,cx,clmc,gmrq,fdjh,cjh,syr,djrq,pl,clys,bz,fxmc")
                        .split(QLatin1Char(',')));
    BulkInsert insurance(
        db_, QStringLiteral("cl_bxjlb"),
        QString::fromLatin1("cphm,bsdh,tbrq,bszl,bsgsmc,tbje,jsr,dqrq,sscd,bz,czy,jlxm,fxmc,sfcl")
            .split(QLatin1Char(',')));
    BulkInsert inspections(
        db_, QStringLiteral("cl_yjjlb"),
        QString::fromLatin1("cphm,njh,njrq,njfy,cgsmc,jsr,dqrq,bz,sscd,czy,fs,jlxm,fxmc,sfcl")
            .split(QLatin1Char(',')));

    static const char *const titles[] = {"初级教练员", "中级教练员", "高级教练员"};
    static const char *const insurers[] = {"中国人民财产保险", "中国平安财产保险",
                                           "中国太平洋财产保险"};
    static const char *const colours[] = {"白色", "白色", "银色", "黑色", "红色", "蓝色"};
    static const char *const fleets[] = {"第一车队", "第二车队", "第三车队"};
    std::map<qint64, int> numbersPerDay;
    const Operator &admin = operators_.front();

    auto addPerson = [&](int branch, bool isCoach, const QString &carClass) -> Status {
        const bool male = chance(isCoach ? 0.85 : 0.4);
        const QDate birth = today_.addDays(-uniform(27 * 365, 56 * 365));
        const QString id = people_.idNumber(birth, male, chance(0.6));
        const QString name = people_.uniqueName(male);
        // Half the staff were there before the ten years of data; the rest joined since.
        const QDate started =
            chance(0.5) ? today_.addDays(-uniform(3650, 6000)) : today_.addDays(-uniform(30, 3650));
        const QDate registered = std::max(started, systemStart_);
        const qint64 dayKey = registered.toJulianDay();
        const int running = ++numbersPerDay[dayKey];
        const QString number = QStringLiteral("JL") +
                               registered.toString(QStringLiteral("yyMMdd")) + admin.userid +
                               QStringLiteral("%1").arg(running, 5, 10, QLatin1Char('0'));
        const bool left = isCoach && started < today_.addYears(-4) && chance(0.08);
        const QString plate = isCoach ? people_.plate() : kEmpty;
        const QString licence = carClass == QLatin1String("B2") ? QStringLiteral("A2")
                                : chance(0.7)                   ? QStringLiteral("B2")
                                                                : QStringLiteral("C1");
        const QString address = people_.address(id);
        std::vector<QVariant> row = {
            number,
            name,
            pinyinInitials(number),
            male ? QStringLiteral("男") : QStringLiteral("女"),
            values_.date(birth),
            values_.date(started),
            address.left(3),
            QStringLiteral("汉族"),
            left ? QStringLiteral("离职") : QStringLiteral("在职"),
            licence,
            id,
            id,
            isCoach ? QStringLiteral("教练员") : QStringLiteral("文员"),
            isCoach ? QString::fromUtf8(titles[uniform(0, 2)]) : kEmpty,
            people_.mobile(),
            plate,
            address,
            address,
            kEmpty,
            isCoach ? kYes : kNo,
            isCoach ? QStringLiteral("4403%1").arg(uniform(10000000, 99999999)) : kEmpty,
            0,
            branches_[size_t(branch)],
            kEmpty,
        };
        if (auto s = coaches.add(std::move(row)); !s) return s;
        if (!isCoach) return Status::success();

        const int index = int(coaches_.size());
        coaches_.push_back({number, name, plate, carClass, started, branch});
        coachPool_[{branch, carClass}].push_back(index);

        // The coach's training car, bought when the coach started or ten years ago at most.
        QDate bought = std::max(started, today_.addYears(-10)).addDays(uniform(-30, 30));
        if (bought >= today_) bought = today_.addDays(-uniform(1, 30));
        const bool truck = carClass == QLatin1String("B2");
        const QString model =
            truck ? (chance(0.5) ? QStringLiteral("解放J6") : QStringLiteral("东风天龙"))
            : carClass == QLatin1String("C2")
                ? (chance(0.5) ? QStringLiteral("大众朗逸(自动挡)")
                               : QStringLiteral("本田飞度(自动挡)"))
                : QString::fromUtf8(std::array{"桑塔纳", "捷达", "大众朗逸",
                                               "丰田卡罗拉"}[size_t(uniform(0, 3))]);
        const QString branchName = branches_[size_t(branch)];
        if (auto s = cars.add({plate,
                               truck                             ? QStringLiteral("大型货车")
                               : carClass == QLatin1String("C2") ? QStringLiteral("小型自动挡汽车")
                                                                 : QStringLiteral("小型汽车"),
                               model, values_.date(bought), people_.engineNumber(), people_.vin(),
                               name, values_.date(std::min(today_, bought.addDays(uniform(0, 10)))),
                               truck ? QStringLiteral("6.7L") : QStringLiteral("1.6L"),
                               QString::fromUtf8(colours[uniform(0, 5)]), kEmpty, branchName});
            !s)
            return s;

        // Yearly insurance and inspection; the current ones are still open for the reminder.
        const QString fleet = QString::fromUtf8(fleets[uniform(0, 2)]);
        const Operator &clerk = operators_[size_t(uniform(0, int(operators_.size()) - 1))];
        for (int year = 0;; ++year) {
            const QDate from = bought.addYears(year);
            if (from > today_) break;
            const QDate until = from.addYears(1).addDays(-1);
            const QString handled = until < today_ ? kYes : kNo;
            for (int kind = 0; kind < 2; ++kind) {
                if (kind == 1 && !chance(0.7)) continue;
                const Money premium =
                    kind == 0 ? yuan(truck ? 2800 : 950) : yuan(uniform(30, 60) * 100);
                if (auto s = insurance.add(
                        {plate,
                         QStringLiteral("P%1%2").arg(from.year()).arg(uniform(10000000, 99999999)),
                         values_.date(from),
                         kind == 0 ? QStringLiteral("交强险") : QStringLiteral("商业险"),
                         QString::fromUtf8(insurers[uniform(0, 2)]), values_.money(premium),
                         clerk.name, values_.date(until), fleet, kEmpty, clerk.code, name,
                         branchName, handled});
                    !s)
                    return s;
            }
            if (year == 0) continue;  // a new car is first inspected after a year
            const QDate inspected = from.addDays(-uniform(0, 20));
            const QDate due = inspected.addYears(1);
            if (auto s = inspections.add(
                    {plate,
                     QStringLiteral("NJ%1%2").arg(inspected.year()).arg(uniform(100000, 999999)),
                     values_.date(inspected), values_.money(yuan(uniform(28, 45) * 10)),
                     QStringLiteral("市车管所"), clerk.name, values_.date(due), kEmpty, fleet,
                     clerk.code, QStringLiteral("年检"), name, branchName,
                     due < today_ ? kYes : kNo});
                !s)
                return s;
        }
        return Status::success();
    };

    for (int b = 0; b < branchCount; ++b) {
        // Every branch teaches C1 and has a clerk who is not a coach.
        if (auto s = addPerson(b, true, QStringLiteral("C1")); !s) return s;
        if (auto s = addPerson(b, false, {}); !s) return s;
    }
    for (int i = branchCount; i < coachCount; ++i) {
        const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
        const QString cls = r < 0.7    ? QStringLiteral("C1")
                            : r < 0.94 ? QStringLiteral("C2")
                                       : QStringLiteral("B2");
        if (auto s = addPerson(i % branchCount, true, cls); !s) return s;
    }
    for (BulkInsert *b : {&coaches, &cars, &insurance, &inspections}) {
        if (auto s = b->finish(); !s) return s;
        written_[b->table()] += b->rowsWritten();
    }
    return Status::success();
}

Status DemoGenerator::run(QString *report) {
    if (options_.students < 0 || options_.students > 200000)
        return Status::failure(QStringLiteral("学员人数应在 0 到 200000 之间"));
    for (const DemoPerson &p : options_.named)
        if (p.idNumber.size() != 18 || !birthOf(p.idNumber).isValid())
            return Status::failure(QStringLiteral("示例学员%1的身份证号“%2”不是18位的身份证号")
                                       .arg(p.name, p.idNumber));
    QElapsedTimer timer;
    timer.start();
    if (auto s = checkEmpty(); !s) return s;

    const Dialect dialect = db_.dialect();
    for (const QString &sql : dialect.beforeBulkFill())
        if (auto s = execSql(db_, sql); !s) return s;
    const Status result = inTransaction(db_, [this](Transaction &tx) {
        for (auto step : {&DemoGenerator::loadLicenceClasses, &DemoGenerator::writeBranches,
                          &DemoGenerator::writeOperators, &DemoGenerator::writeCatalogues,
                          &DemoGenerator::writeCoachesAndCars, &DemoGenerator::writeStudents,
                          &DemoGenerator::writeVehicleUpkeep, &DemoGenerator::writeCoachPay})
            if (Status s = (this->*step)(); !s) return s;
        if (Status s = writeOperatorRoles(tx); !s) return s;
        if (Status s = writeTrainingHours(tx); !s) return s;
        if (Status s = writeLessons(tx); !s) return s;
        if (Status s = writeArrears(); !s) return s;
        if (Status s = writeExpenses(); !s) return s;
        if (Status s = writeOlderStudents(); !s) return s;
        if (Status s = writeApplications(); !s) return s;
        if (Status s = writePassRates(); !s) return s;
        if (Status s = writeAuditTrail(tx); !s) return s;
        progress(QStringLiteral("写入完成"), options_.students);
        return Status::success();
    });
    for (const QString &sql : dialect.afterBulkFill())
        if (auto s = execSql(db_, sql); !s && result) return s;
    if (!result) return result;

    if (report) {
        QString r = QStringLiteral("demo data (seed %1, %2 students) written in %3 s:\n")
                        .arg(options_.seed)
                        .arg(options_.students)
                        .arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        qint64 total = 0;
        for (const auto &[table, rows] : written_) {
            r += QStringLiteral("  %1 %2\n").arg(table, -10).arg(rows);
            total += rows;
        }
        r += QStringLiteral("  rows in all: %1\n").arg(total);
        r += QStringLiteral("operators wangli, lina, zhaomin, chenjie: password %1\n")
                 .arg(kDemoPassword);
        *report = r;
    }
    return Status::success();
}

}  // namespace demo

Status fillDemo(const Db &db, const DemoOptions &options, QString *report) {
    demo::DemoGenerator generator(db, options);
    return generator.run(report);
}

}  // namespace qv::admin

// Demo rows of the older student table jx_xyb, which the school carried over from its
// previous program: about half as many students as the current table, enrolled over the
// last three years, with training hours and progress, exam results of those who got
// further, a few refunds and collected licences; the study cards of jx_fkb for the
// students still training, and each student's coach in jx_xyjlb. Drop-outs with their
// refunds (x_txb) come with the current students (demo_students.cpp).

#include <QSqlError>
#include <QSqlQuery>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"
#include "app/pinyin.h"

namespace qv::admin::demo {

Status DemoGenerator::writeOlderStudents() {
    const int total = options_.students / 2;
    if (total == 0 || coaches_.empty()) return Status::success();
    static const char *const kinds[] = {"普通班", "周末班", "VIP班", "速成班"};
    static const char *const sources[] = {"门店报名", "老学员介绍", "网络报名", "校园招生"};
    static const char *const reasons[] = {"工作调动", "时间冲突", "身体原因", "转到外地学车"};
    static const char *const classes[] = {"C1", "C1", "C1", "C2", "C2", "B2"};

    BulkInsert students(
        db_, QStringLiteral("jx_xyb"),
        QString::fromLatin1(
            "xybh,xyxm,pyzjh,xb,csrq,sfzh,dah,xxcx,xczt,fwlb,zsly,sfbz,ssje,jbr,jsr,bmrq,hjaddr,"
            "jtaddr,yzbm,jlxm,cphm,jdy,xskh,ykxs,ekxs,skxs,ykxsjd,ekxsjd,ekxsjd2,skxsjd,sfscwb,"
            "ykkscj,ykksrq,ekkscj,ekksrq,ekkscj2,ekksrq2,skkscj,skksrq,sfkssq,sflqjz,sftf,tkje,"
            "tkyy,sfby,nl,lxdh1,hbjl,hjljl")
            .split(QLatin1Char(',')));
    BulkInsert cards(db_, QStringLiteral("jx_fkb"),
                     QString::fromLatin1("xybh,xyxm,pyzjh,dah,sfzh,xskh,jdy,cphm,bmrq,fwlb,sfby,"
                                         "ykjd,ekjd,skjd,ykxswcf,ykxswcr,ekxswcf,ekxswcr,skxswcf,"
                                         "skxswcr,scwbf,scwbr")
                         .split(QLatin1Char(',')));
    BulkInsert coaches(db_, QStringLiteral("jx_xyjlb"),
                       {QStringLiteral("xybh"), QStringLiteral("jlxm"), QStringLiteral("sfby"),
                        QStringLiteral("xys")});
    const QString pass = QStringLiteral("合格");
    const int span = 3 * 365;
    for (int i = 0; i < total; ++i) {
        // Enrolments spread evenly over three years; iid follows the enrolment date.
        const QDate bmrq = today_.addDays(-span + qint64(i) * span / total);
        const bool male = chance(0.62);
        const QDate birth = bmrq.addYears(-uniform(18, 50)).addDays(-uniform(0, 364));
        const QString sfzh = people_.idNumber(birth, male, chance(0.8));
        const QString name = people_.name(male);
        const QString xybh = QStringLiteral("XY%1%2")
                                 .arg(bmrq.toString(QStringLiteral("yyMMdd")))
                                 .arg(i % 100000, 5, 10, QLatin1Char('0'));
        const Coach &coach = pick(coaches_);
        const QString cls = QString::fromLatin1(classes[uniform(0, 5)]);
        const qint64 age = bmrq.daysTo(today_);
        // Older enrolments are mostly finished; the last months mostly wait or train.
        const double finished = std::clamp(double(age - 120) / 500.0, 0.0, 0.95);
        const QString sfby = chance(finished) ? kYes : (chance(0.6) ? QStringLiteral("在训") : kNo);
        const int stage = sfby == kYes ? 4 : (sfby == kNo ? 0 : uniform(1, 3));
        const Money standard = yuan(cls == QStringLiteral("B2") ? 7800 : uniform(38, 52) * 100);
        const bool refunded = sfby != kYes && chance(0.03);
        const Money refund = refunded ? yuan(uniform(5, 20) * 100) : Money();
        const bool carded = stage >= 1 || chance(0.3);
        const QString card = carded ? QStringLiteral("K%1").arg(100000 + i) : kEmpty;
        const int h1 = stage >= 1 ? uniform(10, 16) : uniform(0, 8);
        const int h2 = stage >= 2 ? uniform(16, 24) : (stage == 1 ? uniform(0, 12) : 0);
        const int h3 = stage >= 3 ? uniform(16, 24) : (stage == 2 ? uniform(0, 10) : 0);
        auto progress = [](bool done) {
            return done ? QStringLiteral("完成") : QStringLiteral("未完成");
        };
        auto result = [&](int needed) {
            return stage >= needed ? QVariant(pass) : QVariant(kEmpty);
        };
        auto examDate = [&](int needed, int days) {
            return stage >= needed ? values_.date(bmrq.addDays(days)) : Values::null();
        };
        const QString dah = QStringLiteral("D%1").arg(400000 + i);
        const QString jdy = carded ? coach.name : kEmpty;
        if (Status s =
                students.add({xybh,
                              name,
                              nameInitials(name),
                              male ? QStringLiteral("男") : QStringLiteral("女"),
                              values_.date(birth),
                              sfzh,
                              dah,
                              cls,
                              stage >= 4 ? QStringLiteral("已结业") : QStringLiteral("学车中"),
                              QString::fromUtf8(kinds[uniform(0, 3)]),
                              QString::fromUtf8(sources[uniform(0, 3)]),
                              values_.money(standard),
                              values_.money(standard - refund),
                              operators_.empty()
                                  ? kEmpty
                                  : operators_[size_t(uniform(0, int(operators_.size()) - 1))].name,
                              chance(0.3) ? people_.name(chance(0.5)) : kEmpty,
                              values_.date(bmrq),
                              people_.address(sfzh),
                              people_.address(sfzh),
                              people_.postcode(sfzh),
                              coach.name,
                              coach.plate,
                              jdy,
                              card,
                              values_.quantity(h1 * 2),
                              values_.quantity(h2 * 2),
                              values_.quantity(h3 * 2),
                              progress(stage >= 1),
                              progress(stage >= 2),
                              progress(stage >= 2),
                              progress(stage >= 3),
                              progress(stage >= 1),
                              result(2),
                              examDate(2, 40),
                              result(3),
                              examDate(3, 80),
                              result(3),
                              examDate(3, 85),
                              result(4),
                              examDate(4, 130),
                              stage >= 1 ? kYes : kNo,
                              stage >= 4 && chance(0.9) ? kYes : kNo,
                              refunded ? kYes : kNo,
                              values_.money(refund),
                              refunded ? QString::fromUtf8(reasons[uniform(0, 3)]) : kEmpty,
                              sfby,
                              int(birth.daysTo(bmrq) / 365),
                              people_.mobile(),
                              chance(0.05) ? QStringLiteral("由普通班转入") : kEmpty,
                              chance(0.05) ? QStringLiteral("更换教练一次") : kEmpty});
            !s)
            return s;
        if (Status s = coaches.add({xybh, coach.name, sfby, 0}); !s) return s;
        if (sfby == kYes) continue;
        // Study cards of the students still waiting or training.
        const QString reviewer =
            operators_.empty() ? kEmpty
                               : operators_[size_t(uniform(0, int(operators_.size()) - 1))].code;
        auto mark = [&](bool done) { return done ? kYes : kNo; };
        auto by = [&](bool done) { return done ? reviewer : kEmpty; };
        if (Status s = cards.add({xybh,
                                  name,
                                  nameInitials(name),
                                  dah,
                                  sfzh,
                                  card,
                                  jdy,
                                  coach.plate,
                                  values_.date(bmrq),
                                  QString::fromUtf8(kinds[uniform(0, 3)]),
                                  sfby,
                                  values_.quantity(h1 * 2),
                                  values_.quantity(h2 * 2),
                                  values_.quantity(h3 * 2),
                                  mark(stage >= 1),
                                  by(stage >= 1),
                                  mark(stage >= 2),
                                  by(stage >= 2),
                                  mark(stage >= 3),
                                  by(stage >= 3),
                                  mark(stage >= 1),
                                  by(stage >= 1)});
            !s)
            return s;
    }
    for (BulkInsert *b : {&students, &cards, &coaches}) {
        if (Status s = b->finish(); !s) return s;
        written_[b->table()] += b->rowsWritten();
    }
    return Status::success();
}

}  // namespace qv::admin::demo

// Demo students: enrolment over ten years, exam progress through the four subjects,
// receipts with their lines and opening amounts, and the balance columns computed
// here by the balance rule while the receipts are generated, so each student row is
// written once, complete.

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"
#include "app/pinyin.h"
#include "schema/tables.h"

namespace qv::admin::demo {

namespace {

const schema::Table &studentTable() {
    for (const schema::Table &t : schema::centralTables())
        if (QLatin1String(t.name) == QLatin1String("xjx_xyb")) return t;
    Q_UNREACHABLE();
}

// Column positions of xjx_xyb and the row the editor stores for an empty student:
// empty texts, NULL dates and pass dates, zero amounts (subject 1 make-up fees NULL,
// the second subject-4 make-up reason "0"), "否" for the flags.
struct StudentLayout {
    QStringList names;
    QHash<QString, int> at;
    std::vector<QVariant> blank;

    int operator()(const QString &n) const {
        const int i = at.value(n, -1);
        Q_ASSERT(i >= 0);
        return i;
    }
    int km(int subject, const char *what, int k = 0) const {
        return (*this)(k ? QStringLiteral("km%1%2%3").arg(subject).arg(QLatin1String(what)).arg(k)
                         : QStringLiteral("km%1%2").arg(subject).arg(QLatin1String(what)));
    }

    explicit StudentLayout(Values &values) {
        const schema::Table &t = studentTable();
        for (const schema::Column &c : t.columns) {
            at.insert(QString::fromLatin1(c.name), int(names.size()));
            names << QString::fromLatin1(c.name);
            switch (c.kind) {
                case schema::ColumnKind::Date:
                case schema::ColumnKind::DateTime:
                case schema::ColumnKind::Blob:
                    blank.push_back(Values::null());
                    break;
                case schema::ColumnKind::Amount:
                case schema::ColumnKind::Decimal:
                    blank.push_back(values.money(Money()));
                    break;
                case schema::ColumnKind::Integer:
                    blank.push_back(0);
                    break;
                default:
                    blank.push_back(kEmpty);
            }
        }
        for (const char *c : {"km1bkje1", "km1bkje2", "km1hgsj", "km2hgsj", "km3hgsj", "km4hgsj"})
            blank[size_t((*this)(QString::fromLatin1(c)))] = Values::null();
        blank[size_t((*this)(QStringLiteral("km4bkyy2")))] = QStringLiteral("0");
        blank[size_t((*this)(QStringLiteral("rs")))] = 1;
        for (const char *c : {"tcjs2", "tcjs3", "sftx", "sflq", "sffk", "sftj", "sfmq", "sfwd"})
            blank[size_t((*this)(QString::fromLatin1(c)))] = kNo;
    }
};

// Column positions of one subject's block.
struct SubjectColumns {
    int training = -1, attended = -1, firstDate, firstResult, passed;
    int date[5] = {}, result[5] = {}, reason[5] = {}, fee[5] = {};
};

// Positions of the columns each student row sets.
struct RowColumns {
    int xyxm, pyzjh, xb, csrq, sfzh, lxdh, gddh, jtaddr, yzbm, sfwd, bmrq, dabh, dacf, bkcx, bjmc,
        sylx, xxmc, xmz, nj, bj, tjr, tjje, fxmc, czy, bzsm, xfje, yfkje, qkje, bkje, qtje, skfs,
        skbz, jlcph, jlxm, jlxm3, cphm3, tcjs2, tcjs3, sftj, sfmq, crsj, km1slrq, km1pbrq, sffk,
        sftx, ksxh2, ksxh3, jszcbrq, qcsj, sflq, lqr;
    explicit RowColumns(const StudentLayout &l)
        : xyxm(l(QStringLiteral("xyxm"))),
          pyzjh(l(QStringLiteral("pyzjh"))),
          xb(l(QStringLiteral("xb"))),
          csrq(l(QStringLiteral("csrq"))),
          sfzh(l(QStringLiteral("sfzh"))),
          lxdh(l(QStringLiteral("lxdh"))),
          gddh(l(QStringLiteral("gddh"))),
          jtaddr(l(QStringLiteral("jtaddr"))),
          yzbm(l(QStringLiteral("yzbm"))),
          sfwd(l(QStringLiteral("sfwd"))),
          bmrq(l(QStringLiteral("bmrq"))),
          dabh(l(QStringLiteral("dabh"))),
          dacf(l(QStringLiteral("dacf"))),
          bkcx(l(QStringLiteral("bkcx"))),
          bjmc(l(QStringLiteral("bjmc"))),
          sylx(l(QStringLiteral("sylx"))),
          xxmc(l(QStringLiteral("xxmc"))),
          xmz(l(QStringLiteral("xmz"))),
          nj(l(QStringLiteral("nj"))),
          bj(l(QStringLiteral("bj"))),
          tjr(l(QStringLiteral("tjr"))),
          tjje(l(QStringLiteral("tjje"))),
          fxmc(l(QStringLiteral("fxmc"))),
          czy(l(QStringLiteral("czy"))),
          bzsm(l(QStringLiteral("bzsm"))),
          xfje(l(QStringLiteral("xfje"))),
          yfkje(l(QStringLiteral("yfkje"))),
          qkje(l(QStringLiteral("qkje"))),
          bkje(l(QStringLiteral("bkje"))),
          qtje(l(QStringLiteral("qtje"))),
          skfs(l(QStringLiteral("skfs"))),
          skbz(l(QStringLiteral("skbz"))),
          jlcph(l(QStringLiteral("jlcph"))),
          jlxm(l(QStringLiteral("jlxm"))),
          jlxm3(l(QStringLiteral("jlxm3"))),
          cphm3(l(QStringLiteral("cphm3"))),
          tcjs2(l(QStringLiteral("tcjs2"))),
          tcjs3(l(QStringLiteral("tcjs3"))),
          sftj(l(QStringLiteral("sftj"))),
          sfmq(l(QStringLiteral("sfmq"))),
          crsj(l(QStringLiteral("crsj"))),
          km1slrq(l(QStringLiteral("km1slrq"))),
          km1pbrq(l(QStringLiteral("km1pbrq"))),
          sffk(l(QStringLiteral("sffk"))),
          sftx(l(QStringLiteral("sftx"))),
          ksxh2(l(QStringLiteral("ksxh2"))),
          ksxh3(l(QStringLiteral("ksxh3"))),
          jszcbrq(l(QStringLiteral("jszcbrq"))),
          qcsj(l(QStringLiteral("qcsj"))),
          sflq(l(QStringLiteral("sflq"))),
          lqr(l(QStringLiteral("lqr"))) {}
};

}  // namespace

std::vector<DemoGenerator::Enrolment> DemoGenerator::planEnrolments() {
    const int n = options_.students;
    const QDate first = today_.addYears(-10);
    const int span = int(first.daysTo(today_));
    // The school grows: twice as many enrolments a day now as ten years ago (density
    // 1 + x over the span). Sorted, so iid follows the enrolment date.
    std::vector<int> offsets(static_cast<size_t>(n));
    for (int &o : offsets) o = std::min(span, int((-1.0 + std::sqrt(1.0 + 3.0 * unit())) * span));
    std::sort(offsets.begin(), offsets.end());

    std::vector<Enrolment> plan(static_cast<size_t>(n));
    if (n == 0) return plan;
    // The newest student enrolled yesterday and has not started yet.
    offsets.back() = std::max(offsets.back(), span - 1);
    plan.back().scenario = Scenario::NotStarted;
    // The others are steered among students old enough to have got that far.
    auto steer = [&](int minAgeDays, Scenario scenario) {
        int i = int(std::upper_bound(offsets.begin(), offsets.end(), span - minAgeDays) -
                    offsets.begin()) -
                1;
        while (i >= 0 && plan[size_t(i)].scenario != Scenario::Natural) --i;
        if (i >= 0) plan[size_t(i)].scenario = scenario;
    };
    steer(500, Scenario::AllPassed);
    steer(450, Scenario::Km2PassAtMakeUp1);
    steer(300, Scenario::Km3Pending);
    steer(250, Scenario::DroppedOut);
    steer(200, Scenario::FirstKm1Pass);
    for (int i = 0; i < n; ++i) plan[size_t(i)].date = first.addDays(offsets[size_t(i)]);
    return plan;
}

Subject DemoGenerator::simulateSubject(const SubjectRule &rule, const QDate &first,
                                       const QDate &cutoff, bool mayBook,
                                       const std::vector<int> &forced) {
    Subject s;
    QDate d = first;
    QString reason;
    for (int k = 0; k <= rule.makeUps; ++k) {
        if (d > cutoff) {
            // Booked within the next month: the date is known, the result not yet.
            if (mayBook && d > today_ && d <= today_.addDays(30))
                s.attempts.push_back({d, kEmpty, reason, k ? rule.fee : Money()});
            return s;
        }
        const bool pass = k < int(forced.size()) && forced[size_t(k)] >= 0 ? forced[size_t(k)] == 1
                                                                           : chance(rule.passRate);
        s.attempts.push_back({d, pass ? kYes : kNo, reason, k ? rule.fee : Money()});
        if (pass) {
            s.passed = d;
            return s;
        }
        reason = pick(rule.reasons);
        d = d.addDays(uniform(10, 30));
    }
    return s;  // every allowed attempt failed: the student has to enrol again
}

Progress DemoGenerator::simulateProgress(const QDate &enrolled, Scenario scenario) {
    Progress p;
    const bool steered = scenario != Scenario::Natural;
    if (scenario == Scenario::DroppedOut || (!steered && chance(0.04))) {
        // Most leave in the first year; a steered one surely before finishing.
        const int room = int(enrolled.daysTo(today_));
        const int latest = scenario == Scenario::DroppedOut ? 120 : 400;
        if (room >= 10) p.dropped = enrolled.addDays(uniform(10, std::min(room, latest)));
    }
    // Some stop coming for a long time before subject 2, 3 or 4.
    const int stallBefore = !steered && chance(0.05) ? uniform(2, 4) : 0;
    const QDate cutoff = p.dropped.isValid() ? std::min(today_, p.dropped.addDays(-1)) : today_;
    const bool mayBook = !p.dropped.isValid();

    // Subject 1: application accepted, assigned to a batch, theory training.
    QDate start = enrolled.addDays(chance(0.9) ? uniform(2, 20) : uniform(20, 60));
    if (scenario == Scenario::NotStarted) start = today_.addDays(uniform(3, 20));
    if (start > cutoff) return p;
    p.accepted = start;
    const QDate batch = start.addDays(uniform(1, 7));
    if (batch > cutoff) return p;
    p.batch = batch;
    const QDate theory = batch.addDays(uniform(0, 3));
    if (theory > cutoff) return p;
    p.subjects[0].training = theory;

    for (int s = 0; s < 4; ++s) {
        if (stallBefore == s + 1) break;
        std::vector<int> forced;  // per attempt: 1 pass, 0 fail, -1 the odds
        if (scenario == Scenario::AllPassed || scenario == Scenario::FirstKm1Pass) forced = {1};
        if (scenario == Scenario::Km2PassAtMakeUp1)
            forced = s == 1 ? std::vector<int>{0, 1} : std::vector<int>{1};
        if (scenario == Scenario::Km3Pending && s < 2) forced = {1};
        QDate firstAttempt;
        if (s == 0) {
            firstAttempt = theory.addDays(uniform(7, 25));
        } else if (s < 3) {
            const QDate trained = p.subjects[s - 1].passed.addDays(uniform(3, 15));
            if (trained > cutoff) break;
            p.subjects[s].training = trained;
            firstAttempt = trained.addDays(s == 1 ? uniform(20, 60) : uniform(15, 45));
            if (scenario == Scenario::Km3Pending && s == 2)
                firstAttempt = std::max(today_.addDays(uniform(3, 20)), trained.addDays(1));
        } else {
            firstAttempt = p.subjects[2].passed.addDays(uniform(0, 10));
        }
        Subject done = simulateSubject(subjects_[size_t(s)], firstAttempt, cutoff, mayBook, forced);
        done.training = p.subjects[s].training;
        p.subjects[s] = std::move(done);
        if (!p.subjects[s].passed.isValid()) break;
    }
    // A student who finished before the drop-out date did not drop out.
    if (p.dropped.isValid() && p.subjects[3].passed.isValid()) p.dropped = QDate();
    if (p.subjects[3].passed.isValid()) {
        const QDate licence = p.subjects[3].passed.addDays(uniform(3, 15));
        if (licence <= today_) {
            p.licence = licence;
            p.collected = licence.addDays(uniform(0, 20)) <= today_;
        }
    }
    return p;
}

std::vector<Receipt> DemoGenerator::planPayments(const QDate &enrolled, Money tuition,
                                                 const Progress &p, int registrar,
                                                 const std::vector<int> &ops,
                                                 const QString &referrer, bool *instalments) {
    const int registration = itemIndex_.value(QStringLiteral("报名费"));
    const int training = itemIndex_.value(QStringLiteral("培训费"));
    const int smallItems[] = {
        itemIndex_.value(QStringLiteral("资料费")), itemIndex_.value(QStringLiteral("体检费")),
        itemIndex_.value(QStringLiteral("照像费")), itemIndex_.value(QStringLiteral("工本费"))};
    const double smallOdds[] = {0.7, 0.5, 0.4, 0.25};
    const int otherItems[] = {itemIndex_.value(QStringLiteral("练车加时费")),
                              itemIndex_.value(QStringLiteral("陪练费")),
                              itemIndex_.value(QStringLiteral("考场模拟费")),
                              itemIndex_.value(QStringLiteral("IC卡补办费"))};
    const QDate cutoff = p.dropped.isValid() ? std::min(today_, p.dropped.addDays(-1)) : today_;

    std::vector<Receipt> rs;
    // Tuition at enrolment: in full (72%), or a deposit with the rest paid later (21%)
    // or still owed (7%).
    const double plan = unit();
    *instalments = plan >= 0.72;
    Receipt first{enrolled, kNo, registrar, {}, referrer, Money(), kNo};
    if (!referrer.isEmpty()) {
        first.rebate = yuan(uniform(1, 3) * 100);
        first.rebatePaid = chance(0.6) ? kYes : kNo;
    }
    Money paid = tuition;
    if (*instalments) {
        const double share = 0.3 + 0.3 * unit();
        paid = std::max(Money::fromCents(std::llround(tuition.cents() * share / 10000.0) * 10000),
                        yuan(1000));
    }
    Money smalls = items_[size_t(registration)].price;
    first.lines.push_back({registration, 2, smalls, kEmpty});
    for (int k = 0; k < 4; ++k)
        if (chance(smallOdds[k])) {
            const FeeItem &f = items_[size_t(smallItems[k])];
            first.lines.push_back({smallItems[k], 2, f.price, kEmpty});
            smalls += f.price;
        }
    first.lines.push_back(
        {training, 2, paid - smalls, *instalments ? QStringLiteral("定金") : kEmpty});
    rs.push_back(std::move(first));
    if (*instalments && plan < 0.93) {
        const QDate later = enrolled.addDays(uniform(30, 150));
        if (later <= cutoff)
            rs.push_back({later,
                          kNo,
                          pick(ops),
                          {{training, 2, tuition - paid, QStringLiteral("尾款")}},
                          kEmpty,
                          Money(),
                          kNo});
    }

    // A make-up fee is paid a few days after the failed attempt, when the make-up is booked.
    for (int s = 0; s < 4; ++s) {
        const auto &attempts = p.subjects[s].attempts;
        const int item = itemIndex_.value(subjects_[size_t(s)].feeItem);
        for (size_t k = 1; k < attempts.size(); ++k) {
            const QDate paidOn =
                std::min({attempts[k - 1].date.addDays(uniform(1, 5)), today_, attempts[k].date});
            rs.push_back({paidOn,
                          kYes,
                          pick(ops),
                          {{item, 2, attempts[k].fee, kEmpty}},
                          kEmpty,
                          Money(),
                          kNo});
        }
    }

    // Other fees during the driving lessons: extra hours, accompanied practice, ...
    const Subject &lessons = p.subjects[1];
    if (lessons.training.isValid() && chance(0.3)) {
        const QDate until = p.subjects[2].passed.isValid() ? p.subjects[2].passed : cutoff;
        const int days = std::max(0, int(lessons.training.daysTo(until)));
        Receipt r{lessons.training.addDays(uniform(0, days)),
                  kOtherKind,
                  pick(ops),
                  {},
                  kEmpty,
                  Money(),
                  kNo};
        const int count = chance(0.4) ? 2 : 1;
        for (int k = 0; k < count; ++k) {
            const int item = otherItems[uniform(0, 3)];
            const int halves = item == otherItems[0] ? uniform(3, 12) : uniform(1, 3) * 2;
            r.lines.push_back({item, halves, items_[size_t(item)].price, kEmpty});
        }
        rs.push_back(std::move(r));
    }
    return rs;
}

Result<DemoGenerator::Numbered> DemoGenerator::nextReceiptNumber(const QDate &day, int preferredOp,
                                                                 const std::vector<int> &ops) {
    // CW + yyMMdd + operator number + running number of that operator on that day; an
    // operator whose 999 numbers of a day are used up hands over to a colleague.
    std::vector<int> order = {preferredOp};
    order.insert(order.end(), ops.begin(), ops.end());
    for (int i = 0; i < int(operators_.size()); ++i) order.push_back(i);
    for (int op : order) {
        int &last = receiptCounters_[(qint64(op) << 32) | qint64(day.toJulianDay())];
        if (last >= 999) continue;
        ++last;
        return Numbered{QStringLiteral("CW") + day.toString(QStringLiteral("yyMMdd")) +
                            operators_[size_t(op)].userid +
                            QStringLiteral("%1").arg(last, 3, 10, QLatin1Char('0')),
                        op};
    }
    return Status::failure(QStringLiteral("演示数据在 %1 的收据号已经用完")
                               .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
}

Status DemoGenerator::writeStudents() {
    const StudentLayout col(values_);
    SubjectColumns sc[4];
    for (int s = 0; s < 4; ++s) {
        const int subject = s + 1;
        if (subject <= 3) {
            sc[s].training = col.km(subject, "pxrq");
            sc[s].attended = col.km(subject, "pxcjf");
        }
        sc[s].firstDate = col.km(subject, "yyksrq");
        sc[s].firstResult = col.km(subject, "yyksjgf");
        sc[s].passed = col.km(subject, "hgsj");
        for (int k = 1; k <= subjects_[size_t(s)].makeUps; ++k) {
            sc[s].date[k] = col.km(subject, "bkksrq", k);
            sc[s].result[k] = col.km(subject, "bkksjgf", k);
            sc[s].reason[k] = col.km(subject, "bkyy", k);
            sc[s].fee[k] = col.km(subject, "bkje", k);
        }
    }
    const RowColumns k(col);

    BulkInsert students(db_, QStringLiteral("xjx_xyb"), col.names);
    BulkInsert receipts(
        db_, QStringLiteral("jx_fyb"),
        QString::fromLatin1(
            "djh,djrq,jsr,sqr,fylx,je,bz,sfzf,fybz,sfzh,bkcx,pxfy,ksfy,bkfy,yzfwf,zlf,"
            "hpxfy,zxfy,zwfy,qtfy,zje,bzsm,lxdh,fxmc,sfbk,fzr,skfs,tjr,fdje,sffd,skbz")
            .split(QLatin1Char(',')));
    BulkInsert lines(
        db_, QStringLiteral("jx_fymxb"),
        QString::fromLatin1("djh,xyxm,lxdh,cx,mc,dw,sl,dj,je,drq,bz,czy,sfzh,sfzf,fxmc")
            .split(QLatin1Char(',')));
    BulkInsert openings(db_, QStringLiteral("x_qcjeb"),
                        {QStringLiteral("sfzh"), QStringLiteral("xm"), QStringLiteral("qcje"),
                         QStringLiteral("fdmc"), QStringLiteral("sfbk")});
    BulkInsert dropouts(
        db_, QStringLiteral("x_txb"),
        QString::fromLatin1("sfzh,xyxm,bmrq,drq,bkcx,txsm,tkje,czy").split(QLatin1Char(',')));

    // Operators who may take a branch's money: its own and those of all branches.
    std::vector<std::vector<int>> branchOps(branches_.size()), ownOps(branches_.size());
    for (size_t b = 0; b < branches_.size(); ++b)
        for (size_t o = 0; o < operators_.size(); ++o) {
            if (operators_[o].branch == kAllBranches) branchOps[b].push_back(int(o));
            if (operators_[o].branch == branches_[b]) {
                branchOps[b].push_back(int(o));
                ownOps[b].push_back(int(o));
            }
        }
    static const QString groups[] = {QStringLiteral("C1"),   QStringLiteral("C2"),
                                     QStringLiteral("B2"),   QStringLiteral("A"),
                                     QStringLiteral("MOTO"), QStringLiteral("OTHER")};
    std::vector<int> classByGroup[6];
    for (size_t i = 0; i < classes_.size(); ++i)
        for (int g = 0; g < 6; ++g)
            if (classes_[i].group == groups[g]) classByGroup[g].push_back(int(i));

    std::discrete_distribution<int> licencePick(licenceWeights_.begin(), licenceWeights_.end());
    std::vector<double> branchWeights(branches_.size(), 1.0);
    branchWeights[0] = 2.5;  // the head office takes the most students
    std::discrete_distribution<int> branchPick(branchWeights.begin(), branchWeights.end());

    static const char *const schools[] = {"深圳大学", "深圳职业技术学院", "南方科技大学",
                                          "深圳信息职业技术学院", "深圳技术大学"};
    static const char *const departments[] = {"计算机系", "机电系", "经济管理系", "外语系",
                                              "建筑系"};
    static const char *const remarks[] = {"周末练车", "只能下午练车", "需要接送", "夜班，上午练车"};
    static const char *const leaving[] = {"工作调动", "个人原因", "身体原因", "出国", "时间不够"};
    static const char *const payMethods[] = {"现金", "微信", "微信", "支付宝", "银行卡"};
    static const QString kinds[3] = {kNo, kYes, kOtherKind};
    QSet<QPair<QString, QString>> remembered;
    std::map<int, int> filesPerYear;

    for (const DemoPerson &p : options_.named) people_.reserve(p.idNumber);
    int enrolled = 0;
    for (const Enrolment &e : planEnrolments()) {
        if (enrolled++ % 5000 == 0) progress(QStringLiteral("学员及其收款"), enrolled - 1);
        const QDate bmrq = e.date;
        // The person; a named one takes what his ID number says, the draws are made all
        // the same so that the rest of the school is the seed's.
        bool male = chance(0.62);
        const bool studentTrainee = chance(0.18);
        const int age =
            studentTrainee ? uniform(18, 23) : (chance(0.8) ? uniform(18, 35) : uniform(36, 58));
        QDate birth = bmrq.addYears(-age).addDays(-uniform(0, 364));
        bool local = chance(0.55);
        QString sfzh = people_.idNumber(birth, male, local);
        QString name = people_.name(male);
        if (size_t(enrolled) <= options_.named.size()) {
            const DemoPerson &p = options_.named[size_t(enrolled - 1)];
            name = p.name;
            sfzh = p.idNumber;
            birth = birthOf(sfzh);
            male = isMale(sfzh);
            local = sfzh.startsWith(QLatin1String("4403"));
        }
        const QString phone = people_.mobile();

        // Branch, licence class, class type and tuition, the registering operator.
        const int branch = branchPick(rng_);
        const QString &branchName = branches_[size_t(branch)];
        const QString bkcx = licenceClasses_[size_t(licencePick(rng_))];
        int group = 0;
        if (bkcx == QLatin1String("C2"))
            group = 1;
        else if (bkcx == QLatin1String("B2"))
            group = 2;
        else if (bkcx.startsWith(QLatin1Char('A')) || bkcx == QLatin1String("B1"))
            group = 3;
        else if (bkcx == QLatin1String("D") || bkcx == QLatin1String("E") ||
                 bkcx == QLatin1String("F"))
            group = 4;
        else if (bkcx != QLatin1String("C1"))
            group = 5;
        const ClassType &cls = classes_[size_t(pick(classByGroup[group]))];
        const Money tuition = cls.price - (chance(0.15) ? yuan(uniform(1, 3) * 100) : Money());
        const std::vector<int> &ops = branchOps[size_t(branch)];
        const std::vector<int> &own = ownOps[size_t(branch)];
        const int registrar = !own.empty() && chance(0.7) ? pick(own) : pick(ops);

        // Coaches of the branch for the class who worked there at enrolment; the
        // branch's C1 coaches when it has none for the class.
        const QString carClass = group == 1                 ? QStringLiteral("C2")
                                 : group == 2 || group == 3 ? QStringLiteral("B2")
                                                            : QStringLiteral("C1");
        const std::vector<int> *pool = &coachPool_[{branch, carClass}];
        if (pool->empty()) pool = &coachPool_[{branch, QStringLiteral("C1")}];
        std::vector<int> active;
        for (int k : *pool)
            if (coaches_[size_t(k)].started <= bmrq) active.push_back(k);
        const std::vector<int> &choice = active.empty() ? *pool : active;
        const Coach &coach2 = coaches_[size_t(pick(choice))];
        const Coach &coach3 = chance(0.6) ? coach2 : coaches_[size_t(pick(choice))];

        const Progress p = simulateProgress(bmrq, e.scenario);
        const QString referrer =
            chance(0.12) ? (chance(0.6) ? coach2.name : people_.name(chance(0.5))) : kEmpty;
        bool instalments = false;
        const std::vector<Receipt> rs =
            planPayments(bmrq, tuition, p, registrar, ops, referrer, &instalments);

        // Receipts and opening amounts; the sums per fee kind give the balances.
        Money sums[3];  // 否, 是, 其它
        Money opening[3];
        for (const Receipt &r : rs) {
            Money total;
            for (const Line &l : r.lines) total += l.amount();
            const int kind = r.kind == kNo ? 0 : r.kind == kYes ? 1 : 2;
            sums[kind] += total;
            if (r.date < systemStart_) {
                opening[kind] += total;  // paid before the program was used
                continue;
            }
            const auto numbered = nextReceiptNumber(r.date, r.op, ops);
            if (!numbered) return numbered.status();
            const QString &djh = numbered->number;
            const Operator &op = operators_[size_t(numbered->op)];
            const QVariant day = values_.date(r.date);
            const QVariant zero = values_.money(Money());
            if (auto s = receipts.add({djh,
                                       day,
                                       op.code,
                                       name,
                                       QStringLiteral("学员交费"),
                                       zero,
                                       sfzh,
                                       kNo,
                                       QStringLiteral("收入"),
                                       sfzh,
                                       bkcx,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       zero,
                                       values_.money(total),
                                       kEmpty,
                                       phone,
                                       branchName,
                                       r.kind,
                                       coach2.name,
                                       QString::fromUtf8(payMethods[uniform(0, 4)]),
                                       r.referrer,
                                       values_.money(r.rebate),
                                       r.rebatePaid,
                                       kEmpty});
                !s)
                return s;
            for (const Line &l : r.lines) {
                const FeeItem &f = items_[size_t(l.item)];
                if (auto s = lines.add({djh, name, phone, bkcx, f.name, f.unit,
                                        values_.quantity(l.halves), values_.money(l.price),
                                        values_.money(l.amount()), day, l.remark, op.code, sfzh,
                                        kNo, branchName});
                    !s)
                    return s;
            }
        }
        for (int k = 0; k < 3; ++k)
            if (opening[k] != Money())
                if (auto s =
                        openings.add({sfzh, name, values_.money(opening[k]), branchName, kinds[k]});
                    !s)
                    return s;

        // The student row.
        std::vector<QVariant> row = col.blank;
        auto set = [&](int i, const QVariant &v) { row[size_t(i)] = v; };
        set(k.xyxm, name);
        set(k.pyzjh, nameInitials(name));
        set(k.xb, male ? QStringLiteral("男") : QStringLiteral("女"));
        set(k.csrq, Values::text(birth));
        set(k.sfzh, sfzh);
        set(k.lxdh, phone);
        if (chance(0.1)) set(k.gddh, QStringLiteral("0755-%1").arg(uniform(20000000, 89999999)));
        set(k.jtaddr, people_.address(sfzh));
        set(k.yzbm, people_.postcode(sfzh));
        set(k.sfwd, local ? kNo : kYes);
        set(k.bmrq, values_.date(bmrq));
        const int fileNo = ++filesPerYear[bmrq.year()];
        set(k.dabh, QStringLiteral("%1%2").arg(bmrq.year()).arg(fileNo, 5, 10, QLatin1Char('0')));
        set(k.dacf, QStringLiteral("档案室%1柜%2层")
                        .arg(QChar(QLatin1Char(char('A' + uniform(0, 5)))))
                        .arg(uniform(1, 6)));
        set(k.bkcx, bkcx);
        set(k.bjmc, cls.name);
        set(k.sylx, studentTrainee ? QStringLiteral("学生") : QStringLiteral("社会"));
        if (studentTrainee) {
            const QString school = QString::fromUtf8(schools[uniform(0, 4)]);
            const QString dept = QString::fromUtf8(departments[uniform(0, 4)]);
            const QString grade = QStringLiteral("%1级").arg(bmrq.year() - uniform(0, 3));
            const QString klass = QStringLiteral("%1班").arg(uniform(1, 6));
            set(k.xxmc, school);
            set(k.xmz, dept);
            set(k.nj, grade);
            set(k.bj, klass);
            remembered.insert({QStringLiteral("学校名称"), school});
            remembered.insert({QStringLiteral("系名"), dept});
            remembered.insert({QStringLiteral("年级"), grade});
            remembered.insert({QStringLiteral("班级"), klass});
        }
        set(k.tjr, referrer);
        if (!referrer.isEmpty()) set(k.tjje, values_.money(rs.front().rebate));
        set(k.fxmc, branchName);
        set(k.czy, operators_[size_t(registrar)].code);
        if (chance(0.08)) set(k.bzsm, QString::fromUtf8(remarks[uniform(0, 3)]));
        set(k.xfje, values_.money(tuition));
        set(k.yfkje, values_.money(sums[0]));
        set(k.qkje, values_.money(tuition - sums[0]));
        set(k.bkje, values_.money(sums[1]));
        set(k.qtje, values_.money(sums[2]));
        set(k.skfs, QString::fromUtf8(payMethods[uniform(0, 4)]));
        if (instalments) set(k.skbz, QStringLiteral("分期付款"));
        set(k.jlcph, coach2.plate);
        set(k.jlxm, coach2.name);
        set(k.jlxm3, coach3.name);
        set(k.cphm3, coach3.plate);
        // Commissions are settled monthly: subjects passed a month or more ago are paid.
        const QDate settledBefore = today_.addDays(-uniform(20, 50));
        if (p.subjects[1].passed.isValid() && p.subjects[1].passed < settledBefore)
            set(k.tcjs2, kYes);
        if (p.subjects[2].passed.isValid() && p.subjects[2].passed < settledBefore)
            set(k.tcjs3, kYes);
        if (p.accepted.isValid()) {
            set(k.sftj, kYes);
            set(k.sfmq, kYes);
            set(k.crsj, Values::text(p.accepted));
            set(k.km1slrq, values_.date(p.accepted));
        }
        set(k.km1pbrq, values_.date(p.batch));
        if (p.subjects[1].training.isValid()) set(k.sffk, kYes);
        if (p.dropped.isValid()) set(k.sftx, kYes);
        for (int s = 0; s < 4; ++s) {
            const Subject &su = p.subjects[s];
            if (sc[s].training >= 0 && su.training.isValid()) {
                set(sc[s].training, values_.date(su.training));
                set(sc[s].attended, kYes);
            }
            for (size_t k = 0; k < su.attempts.size(); ++k) {
                const Attempt &a = su.attempts[k];
                if (k == 0) {
                    set(sc[s].firstDate, values_.date(a.date));
                    set(sc[s].firstResult, a.result);
                    continue;
                }
                set(sc[s].date[k], values_.date(a.date));
                set(sc[s].result[k], a.result);
                set(sc[s].reason[k], a.reason);
                set(sc[s].fee[k], values_.money(a.fee));
            }
            if (su.passed.isValid()) set(sc[s].passed, Values::text(su.passed));
        }
        if (!p.subjects[1].attempts.empty()) set(k.ksxh2, QString::number(uniform(1, 60)));
        if (!p.subjects[2].attempts.empty()) set(k.ksxh3, QString::number(uniform(1, 60)));
        if (p.licence.isValid()) {
            set(k.jszcbrq, Values::text(p.licence));
            set(k.qcsj, Values::text(p.licence));
        }
        if (p.collected) {
            set(k.sflq, kYes);
            set(k.lqr, name);
        }
        if (auto s = students.add(std::move(row)); !s) return s;

        if (p.dropped.isValid()) {
            // Tuition back, less what registration and the lessons taken cost.
            const Money refund =
                Money::fromCents(std::max<qint64>(0, (sums[0] - yuan(1500)).cents() / 1000 * 1000));
            if (auto s = dropouts.add({sfzh, name, values_.date(bmrq), values_.date(p.dropped),
                                       bkcx, QString::fromUtf8(leaving[uniform(0, 4)]),
                                       values_.money(refund), operators_[size_t(pick(ops))].code});
                !s)
                return s;
        }
    }
    for (BulkInsert *b : {&students, &receipts, &lines, &openings, &dropouts}) {
        if (auto s = b->finish(); !s) return s;
        written_[b->table()] += b->rowsWritten();
    }

    // Values the editor remembers for its school fields.
    QSqlQuery q(db_.handle());
    if (!q.exec(QStringLiteral("select bz,nr from xjx_bzb")))
        return Status::failure(q.lastError().text());
    while (q.next()) remembered.remove({q.value(0).toString(), q.value(1).toString()});
    std::vector<QPair<QString, QString>> pairs(remembered.begin(), remembered.end());
    std::sort(pairs.begin(), pairs.end());
    BulkInsert ins(db_, QStringLiteral("xjx_bzb"), {QStringLiteral("bz"), QStringLiteral("nr")});
    for (const auto &pair : pairs)
        if (auto s = ins.add({pair.first, pair.second}); !s) return s;
    if (auto s = ins.finish(); !s) return s;
    written_[QStringLiteral("xjx_bzb")] += ins.rowsWritten();
    return Status::success();
}

}  // namespace qv::admin::demo

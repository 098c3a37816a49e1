// Demo data: what `quorvel-admin demo` writes must look like data the program itself
// would have stored, on both backends.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <map>

#include "admin/admin_ops.h"
#include "app/login_session.h"
#include "app/password.h"
#include "app/pinyin.h"
#include "schema/tables.h"
#include "support/test_env.h"

using namespace qv;

namespace {

constexpr int kStudents = 300;
const QDate kToday(2024, 3, 5);

// Written out here rather than taken from the generator, so the test checks the rule.
QChar expectedCheckCharacter(const QString &first17) {
    const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += first17.at(i).digitValue() * weights[i];
    return QLatin1Char("10X98765432"[sum % 11]);
}

qint64 scalar(const Db &db, const QString &sql, const std::map<QString, QVariant> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << q.error().toStdString() << " in " << sql.toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

class DemoTest : public test::BackendTest {
protected:
    void SetUp() override {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        admin::DemoOptions o;
        o.students = kStudents;
        o.seed = 7;
        o.today = kToday;
        const Status s = admin::fillDemo(env->db(), o, &report);
        ASSERT_TRUE(s.ok) << s.message.toStdString();
    }
    const Db &db() const { return env->db(); }
    QString report;
};

TEST_P(DemoTest, WritesTheRequestedStudentsAndReportsTheRows) {
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from xjx_xyb")), kStudents);
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("xjx_xyb\\s+300\\n"))))
        << report.toStdString();
    const qint64 lines = scalar(db(), QStringLiteral("select count(*) from jx_fymxb"));
    const qint64 receipts = scalar(db(), QStringLiteral("select count(*) from jx_fyb"));
    EXPECT_TRUE(
        report.contains(QRegularExpression(QStringLiteral("jx_fymxb\\s+%1\\n").arg(lines))));
    EXPECT_TRUE(
        report.contains(QRegularExpression(QStringLiteral("jx_fyb\\s+%1\\n").arg(receipts))));
    // About five receipt lines a student.
    EXPECT_GT(lines, 4 * kStudents);
    EXPECT_LT(lines, 6 * kStudents);
}

TEST_P(DemoTest, IdNumbersAreValidUniqueAndAgreeWithBirthDateAndSex) {
    Query q(db(), QStringLiteral("select sfzh,csrq,xb from xjx_xyb order by iid"));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
    QSet<QString> seen;
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString id = q.text(QStringLiteral("sfzh"));
        ASSERT_EQ(id.size(), 18) << id.toStdString();
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{17}[0-9X]$")).match(id).hasMatch())
            << id.toStdString();
        EXPECT_EQ(id.at(17), expectedCheckCharacter(id.left(17))) << id.toStdString();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        const QDate birth = QDate::fromString(id.mid(6, 8), QStringLiteral("yyyyMMdd"));
        ASSERT_TRUE(birth.isValid()) << id.toStdString();
        EXPECT_EQ(q.text(QStringLiteral("csrq")), birth.toString(QStringLiteral("yyyy-MM-dd")));
        const bool male = id.at(16).digitValue() % 2 == 1;
        EXPECT_EQ(q.text(QStringLiteral("xb")), male ? QStringLiteral("男") : QStringLiteral("女"));
    }
    EXPECT_EQ(rows, kStudents);
}

TEST_P(DemoTest, NamesCarryTheirPinyinInitials) {
    Query q(db(), QStringLiteral("select xyxm,pyzjh,lxdh from xjx_xyb"));
    ASSERT_TRUE(q.exec());
    const QRegularExpression mobile(QStringLiteral("^1[3-9][0-9]{9}$"));
    while (q.next()) {
        const QString name = q.text(QStringLiteral("xyxm"));
        const QString initials = q.text(QStringLiteral("pyzjh"));
        EXPECT_GE(name.size(), 2);
        EXPECT_EQ(initials, nameInitials(name));
        // Every character of a made-up name has a reading.
        EXPECT_EQ(initials.size(), name.size()) << name.toStdString();
        EXPECT_TRUE(mobile.match(q.text(QStringLiteral("lxdh"))).hasMatch());
    }
    Query c(db(), QStringLiteral("select jlbh,jlxm,pyzjh from jx_jlb"));
    ASSERT_TRUE(c.exec());
    QSet<QString> coaches;
    while (c.next()) {
        const QString number = c.text(QStringLiteral("jlbh"));
        EXPECT_TRUE(number.startsWith(QLatin1String("JL"))) << number.toStdString();
        EXPECT_EQ(c.text(QStringLiteral("pyzjh")), pinyinInitials(number));
        EXPECT_FALSE(coaches.contains(c.text(QStringLiteral("jlxm"))));
        coaches.insert(c.text(QStringLiteral("jlxm")));
    }
    EXPECT_FALSE(coaches.isEmpty());
}

TEST_P(DemoTest, BalancesFollowTheBalanceRule) {
    // The sums as the fee windows compute them, one student at a time.
    Query q(db(),
            QStringLiteral(
                "select s.sfzh, s.xfje, s.yfkje, s.qkje, s.bkje, s.qtje,"
                " (select sum(zje) from jx_fyb f where f.sfzh=s.sfzh and f.sfbk=:a1) as r_no,"
                " (select sum(qcje) from x_qcjeb o where o.sfzh=s.sfzh and o.sfbk=:a2) as o_no,"
                " (select sum(zje) from jx_fyb f where f.sfzh=s.sfzh and f.sfbk=:b1) as r_yes,"
                " (select sum(qcje) from x_qcjeb o where o.sfzh=s.sfzh and o.sfbk=:b2) as o_yes,"
                " (select sum(zje) from jx_fyb f where f.sfzh=s.sfzh and f.sfbk=:c1) as r_other,"
                " (select sum(qcje) from x_qcjeb o where o.sfzh=s.sfzh and o.sfbk=:c2) as o_other"
                " from xjx_xyb s"));
    for (const char *k : {":a1", ":a2"}) q.bind(QString::fromLatin1(k), QStringLiteral("否"));
    for (const char *k : {":b1", ":b2"}) q.bind(QString::fromLatin1(k), QStringLiteral("是"));
    for (const char *k : {":c1", ":c2"}) q.bind(QString::fromLatin1(k), QStringLiteral("其它"));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
    int rows = 0, owing = 0, withMakeUps = 0, withOther = 0;
    while (q.next()) {
        ++rows;
        const QString id = q.text(QStringLiteral("sfzh"));
        const Money paid = q.money(QStringLiteral("r_no")) + q.money(QStringLiteral("o_no"));
        EXPECT_EQ(q.money(QStringLiteral("yfkje")), paid) << id.toStdString();
        EXPECT_EQ(q.money(QStringLiteral("qkje")), q.money(QStringLiteral("xfje")) - paid)
            << id.toStdString();
        EXPECT_EQ(q.money(QStringLiteral("bkje")),
                  q.money(QStringLiteral("r_yes")) + q.money(QStringLiteral("o_yes")));
        EXPECT_EQ(q.money(QStringLiteral("qtje")),
                  q.money(QStringLiteral("r_other")) + q.money(QStringLiteral("o_other")));
        EXPECT_GT(q.money(QStringLiteral("xfje")), Money());
        if (q.money(QStringLiteral("qkje")) > Money()) ++owing;
        if (q.money(QStringLiteral("bkje")) > Money()) ++withMakeUps;
        if (q.money(QStringLiteral("qtje")) > Money()) ++withOther;
    }
    EXPECT_EQ(rows, kStudents);
    EXPECT_GT(owing, 0);
    EXPECT_GT(withMakeUps, 0);
    EXPECT_GT(withOther, 0);
    // Opening amounts: some students have them, never two of one kind.
    EXPECT_GT(scalar(db(), QStringLiteral("select count(*) from x_qcjeb")), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from (select sfzh,sfbk from x_qcjeb "
                                          "group by sfzh,sfbk having count(*)>1) d")),
              0);
    EXPECT_EQ(scalar(db(), QStringLiteral(
                               "select count(*) from x_qcjeb o where not exists "
                               "(select 1 from xjx_xyb s where s.sfzh=o.sfzh and s.fxmc=o.fdmc)")),
              0);
}

TEST_P(DemoTest, ReceiptLinesAddUpToTheirReceipt) {
    Query lines(db(), QStringLiteral("select djh,sl,dj,je from jx_fymxb"));
    ASSERT_TRUE(lines.exec());
    std::map<QString, Money> perReceipt;
    while (lines.next()) {
        const Money dj = lines.money(QStringLiteral("dj"));
        const Money je = lines.money(QStringLiteral("je"));
        const auto sl = Money::parse(lines.value(QStringLiteral("sl")).toString());  // hundredths
        ASSERT_TRUE(sl.has_value());
        EXPECT_EQ(je.cents() * 100, sl->cents() * dj.cents()) << "je = sl * dj";
        perReceipt[lines.text(QStringLiteral("djh"))] += je;
    }
    Query r(db(), QStringLiteral("select djh,zje,je,fylx,fybz,sfzf,sfbk,bz,sfzh,fxmc from jx_fyb"));
    ASSERT_TRUE(r.exec());
    int receipts = 0;
    QSet<QString> kinds;
    while (r.next()) {
        ++receipts;
        const QString djh = r.text(QStringLiteral("djh"));
        ASSERT_TRUE(perReceipt.count(djh)) << "receipt without lines " << djh.toStdString();
        EXPECT_EQ(perReceipt[djh], r.money(QStringLiteral("zje"))) << djh.toStdString();
        EXPECT_GT(r.money(QStringLiteral("zje")), Money());
        EXPECT_EQ(r.money(QStringLiteral("je")), Money());
        EXPECT_EQ(r.text(QStringLiteral("fylx")), QStringLiteral("学员交费"));
        EXPECT_EQ(r.text(QStringLiteral("fybz")), QStringLiteral("收入"));
        EXPECT_EQ(r.text(QStringLiteral("sfzf")), QStringLiteral("否"));
        EXPECT_EQ(r.text(QStringLiteral("bz")), r.text(QStringLiteral("sfzh")));
        EXPECT_NE(r.text(QStringLiteral("fxmc")), QStringLiteral("所有分校"));
        kinds.insert(r.text(QStringLiteral("sfbk")));
    }
    EXPECT_EQ(receipts, int(perReceipt.size()));
    EXPECT_EQ(kinds,
              (QSet<QString>{QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")}));
}

// The audit window has something to show, and what it shows is what the books hold:
// every receipt entry names a receipt, carries its lines and its operator.
TEST_P(DemoTest, AuditTrailDescribesRowsThatExist) {
    struct Entry {
        QString at, op, kind, subject, before, after;
    };
    std::vector<Entry> entries;  // read first: the server runs one query at a time
    Query q(db(), QStringLiteral("select czsj,czy,lx,dx,qz,hz from jx_czjl"));
    ASSERT_TRUE(q.exec());
    while (q.next())
        entries.push_back({q.text(QStringLiteral("czsj")), q.text(QStringLiteral("czy")),
                           q.text(QStringLiteral("lx")), q.text(QStringLiteral("dx")),
                           q.text(QStringLiteral("qz")), q.text(QStringLiteral("hz"))});
    std::map<QString, int> kinds;
    for (const Entry &e : entries) {
        ++kinds[e.kind];
        EXPECT_FALSE(e.op.isEmpty()) << e.subject.toStdString();
        EXPECT_LE(QDate::fromString(e.at.left(10), Qt::ISODate), kToday);
        if (e.kind == QStringLiteral("收款单据保存")) {
            Query r(db(), QStringLiteral("select jsr from jx_fyb where djh= :djh"));
            r.bind(QStringLiteral(":djh"), e.subject);
            ASSERT_TRUE(r.exec() && r.next()) << "no receipt " << e.subject.toStdString();
            EXPECT_TRUE(e.after.contains(QStringLiteral("djh=") + e.subject));
            EXPECT_TRUE(e.after.contains(QStringLiteral("\ndjh=") + e.subject)) << "and its lines";
            EXPECT_EQ(e.op, r.text(QStringLiteral("jsr")));
        } else if (e.kind == QStringLiteral("学员资料修改")) {
            Query r(db(), QStringLiteral("select lxdh from xjx_xyb where sfzh= :sfzh"));
            r.bind(QStringLiteral(":sfzh"), e.subject);
            ASSERT_TRUE(r.exec() && r.next());
            EXPECT_EQ(e.after, QStringLiteral("lxdh=") + r.text(QStringLiteral("lxdh")));
            EXPECT_NE(e.before, e.after);
        }
    }
    EXPECT_EQ(kinds[QStringLiteral("收款单据保存")], 80);
    EXPECT_GT(kinds[QStringLiteral("学员资料修改")], 5);
    EXPECT_GT(kinds[QStringLiteral("还款保存")], 0);
}

TEST_P(DemoTest, ReceiptNumbersFollowTheOperatorAndDay) {
    std::map<QString, QString> userIdOf;
    Query ops(db(), QStringLiteral("select dm,userid from userk"));
    ASSERT_TRUE(ops.exec());
    while (ops.next())
        userIdOf[ops.text(QStringLiteral("dm"))] = ops.text(QStringLiteral("userid"));

    Query q(db(), QStringLiteral("select djh,djrq,jsr from jx_fyb order by djh"));
    ASSERT_TRUE(q.exec());
    const QRegularExpression pattern(QStringLiteral("^CW([0-9]{6})([0-9]{3})([0-9]{3})$"));
    QSet<QString> numbers;
    std::map<QString, int> highest;  // stem -> last running number
    while (q.next()) {
        const QString djh = q.text(QStringLiteral("djh"));
        const auto m = pattern.match(djh);
        ASSERT_TRUE(m.hasMatch()) << djh.toStdString();
        const QDate day =
            QDate::fromString(q.date(QStringLiteral("djrq")), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(m.captured(1), day.toString(QStringLiteral("yyMMdd"))) << djh.toStdString();
        EXPECT_EQ(m.captured(2), userIdOf[q.text(QStringLiteral("jsr"))]) << djh.toStdString();
        EXPECT_FALSE(numbers.contains(djh));
        numbers.insert(djh);
        // Running numbers of one operator and day start at 001 and leave no gaps.
        const QString stem = djh.left(11);
        EXPECT_EQ(m.captured(3).toInt(), highest[stem] + 1) << djh.toStdString();
        highest[stem] = m.captured(3).toInt();
    }
    EXPECT_FALSE(numbers.isEmpty());
    // Receipt dates lie within the ten years up to the demo's day.
    EXPECT_EQ(
        scalar(db(), QStringLiteral("select count(*) from jx_fyb where djrq > :d or djrq < :e"),
               {{QStringLiteral(":d"), kToday}, {QStringLiteral(":e"), kToday.addYears(-10)}}),
        0);
}

struct Progress {
    bool started = false;
    bool allPassed = false;
};

TEST_P(DemoTest, ExamProgressIsConsistentAndCoversEveryState) {
    Query q(db(), QStringLiteral("select * from xjx_xyb order by iid"));
    ASSERT_TRUE(q.exec());
    const int makeUps[5] = {0, 2, 4, 4, 2};
    int notStarted = 0, km1First = 0, km2AtMakeUp1 = 0, km3Pending = 0, finished = 0, dropped = 0;
    while (q.next()) {
        const QString id = q.text(QStringLiteral("sfzh"));
        const QString bmrq = q.date(QStringLiteral("bmrq"));
        ASSERT_FALSE(bmrq.isEmpty());
        bool anyAttempt = false;
        QString passedDates[5];
        for (int s = 1; s <= 4; ++s) {
            // Attempts in order: dates rise, nothing follows a pass, results only with dates.
            std::vector<std::pair<QString, QString>> attempts = {
                {q.date(QStringLiteral("km%1yyksrq").arg(s)),
                 q.text(QStringLiteral("km%1yyksjgf").arg(s))}};
            for (int k = 1; k <= makeUps[s]; ++k)
                attempts.push_back({q.date(QStringLiteral("km%1bkksrq%2").arg(s).arg(k)),
                                    q.text(QStringLiteral("km%1bkksjgf%2").arg(s).arg(k))});
            QString passDate, previous = bmrq;
            bool over = false;
            for (size_t k = 0; k < attempts.size(); ++k) {
                const auto &[date, result] = attempts[k];
                if (date.isEmpty()) {
                    EXPECT_TRUE(result.isEmpty()) << id.toStdString();
                    over = true;
                    continue;
                }
                anyAttempt = true;
                EXPECT_FALSE(over) << "attempt after a gap " << id.toStdString() << " km" << s;
                EXPECT_GT(date, previous) << id.toStdString() << " km" << s;
                previous = date;
                if (k > 0) {
                    EXPECT_FALSE(q.text(QStringLiteral("km%1bkyy%2").arg(s).arg(k)).isEmpty());
                    EXPECT_GT(q.money(QStringLiteral("km%1bkje%2").arg(s).arg(k)), Money());
                }
                if (result == QStringLiteral("是")) {
                    passDate = date;
                    over = true;
                }
            }
            const QString stored = q.text(QStringLiteral("km%1hgsj").arg(s));
            EXPECT_EQ(stored, passDate) << id.toStdString() << " km" << s;
            // NULL exactly when the subject is not passed.
            EXPECT_EQ(q.value(QStringLiteral("km%1hgsj").arg(s)).isNull(), passDate.isEmpty());
            passedDates[s] = passDate;
        }
        // Subjects are passed in order.
        for (int s = 2; s <= 4; ++s) {
            if (passedDates[s].isEmpty()) continue;
            EXPECT_GE(passedDates[s], passedDates[s - 1]);
        }

        const bool out = q.text(QStringLiteral("sftx")) == QStringLiteral("是");
        const QString licence = q.text(QStringLiteral("jszcbrq"));
        if (!licence.isEmpty()) {
            EXPECT_FALSE(passedDates[4].isEmpty());
            EXPECT_GE(licence, passedDates[4]);
        }
        if (q.text(QStringLiteral("sflq")) == QStringLiteral("是")) {
            EXPECT_FALSE(licence.isEmpty());
        }

        if (out) ++dropped;
        if (!out && !anyAttempt && q.value(QStringLiteral("km1pxrq")).isNull() &&
            q.value(QStringLiteral("km1slrq")).isNull())
            ++notStarted;
        if (q.text(QStringLiteral("km1yyksjgf")) == QStringLiteral("是") &&
            passedDates[1] == q.date(QStringLiteral("km1yyksrq")))
            ++km1First;
        if (q.text(QStringLiteral("km2yyksjgf")) == QStringLiteral("否") &&
            q.text(QStringLiteral("km2bkksjgf1")) == QStringLiteral("是") &&
            passedDates[2] == q.date(QStringLiteral("km2bkksrq1")))
            ++km2AtMakeUp1;
        if (!out && !passedDates[2].isEmpty() && passedDates[3].isEmpty()) ++km3Pending;
        if (!passedDates[1].isEmpty() && !passedDates[2].isEmpty() && !passedDates[3].isEmpty() &&
            !passedDates[4].isEmpty() && !licence.isEmpty() &&
            q.text(QStringLiteral("sflq")) == QStringLiteral("是"))
            ++finished;
    }
    EXPECT_GT(notStarted, 0);
    EXPECT_GT(km1First, 0);
    EXPECT_GT(km2AtMakeUp1, 0);
    EXPECT_GT(km3Pending, 0);
    EXPECT_GT(finished, 0);
    EXPECT_GT(dropped, 0);
    // Every drop-out has its drop-out record, and nobody else has one.
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from x_txb")), dropped);
    EXPECT_EQ(scalar(db(),
                     QStringLiteral("select count(*) from x_txb t join xjx_xyb s on s.sfzh=t.sfzh "
                                    "where s.sftx=:y"),
                     {{QStringLiteral(":y"), QStringLiteral("是")}}),
              dropped);
}

TEST_P(DemoTest, DatesAreStoredAsDatesOnEitherBackend) {
    // A bound date compares with the stored ones the same way on both backends.
    const QDate middle = kToday.addYears(-5);
    Query q(db(), QStringLiteral("select bmrq from xjx_xyb"));
    ASSERT_TRUE(q.exec());
    int later = 0;
    while (q.next())
        if (QDate::fromString(q.date(QStringLiteral("bmrq")), QStringLiteral("yyyy-MM-dd")) >=
            middle)
            ++later;
    Query c(db(), QStringLiteral("select count(*) from xjx_xyb where bmrq >= :d"));
    c.bindDate(QStringLiteral(":d"), middle);
    ASSERT_TRUE(c.exec() && c.next());
    EXPECT_EQ(c.value(0).toInt(), later);
    EXPECT_GT(later, 0);
    EXPECT_LT(later, kStudents);
    // Enrolment spreads over the ten years before the day.
    EXPECT_EQ(
        scalar(db(), QStringLiteral("select count(*) from xjx_xyb where bmrq < :a or bmrq > :b"),
               {{QStringLiteral(":a"), kToday.addYears(-10)}, {QStringLiteral(":b"), kToday}}),
        0);
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(
            scalar(db(), QStringLiteral("select count(*) from xjx_xyb where length(bmrq)<>10")), 0);
        EXPECT_EQ(
            scalar(db(), QStringLiteral("select count(*) from jx_fymxb where length(drq)<>10")), 0);
    }
}

TEST_P(DemoTest, ReferencesPointAtRowsThatExist) {
    const Db &d = db();
    EXPECT_EQ(scalar(d, QStringLiteral(
                            "select count(*) from xjx_xyb s where not exists "
                            "(select 1 from jx_jlb c where c.jlxm=s.jlxm and c.cphm=s.jlcph)")),
              0);
    EXPECT_EQ(scalar(d, QStringLiteral(
                            "select count(*) from xjx_xyb s where not exists "
                            "(select 1 from jx_jlb c where c.jlxm=s.jlxm3 and c.cphm=s.cphm3)")),
              0);
    EXPECT_EQ(
        scalar(d, QStringLiteral("select count(*) from xjx_xyb s where not exists "
                                 "(select 1 from jx_bjb b where b.bjmc=s.bjmc and b.dj>=s.xfje)")),
        0);
    EXPECT_EQ(scalar(d, QStringLiteral("select count(*) from xjx_xyb s where not exists "
                                       "(select 1 from x_bkcxb b where b.bkcx=s.bkcx)")),
              0);
    EXPECT_EQ(
        scalar(d,
               QStringLiteral("select count(*) from xjx_xyb s where s.fxmc=:all or not exists "
                              "(select 1 from jx_dwmcb b where b.dwmc=s.fxmc)"),
               {{QStringLiteral(":all"), QStringLiteral("所有分校")}}),
        0);
    EXPECT_EQ(scalar(d, QStringLiteral("select count(*) from xjx_xyb s where not exists "
                                       "(select 1 from userk u where u.dm=s.czy)")),
              0);
    EXPECT_EQ(scalar(d, QStringLiteral("select count(*) from jx_fymxb m where not exists "
                                       "(select 1 from jx_fymcb i where i.mc=m.mc)")),
              0);
    EXPECT_EQ(
        scalar(d, QStringLiteral("select count(*) from jx_fyb f where not exists "
                                 "(select 1 from xjx_xyb s where s.sfzh=f.sfzh and s.xyxm=f.sqr)")),
        0);
    // Several branches besides the installation's two.
    EXPECT_GE(scalar(d, QStringLiteral("select count(*) from jx_dwmcb")), 5);
    EXPECT_GE(scalar(d, QStringLiteral("select count(distinct fxmc) from xjx_xyb")), 3);
}

TEST_P(DemoTest, VehiclesHaveDatedRecords) {
    const Db &d = db();
    EXPECT_GT(scalar(d, QStringLiteral("select count(*) from jx_clb")), 0);
    EXPECT_EQ(scalar(d, QStringLiteral("select count(*) from jx_clb v where not exists "
                                       "(select 1 from jx_jlb c where c.cphm=v.cphm)")),
              0);
    EXPECT_GT(scalar(d, QStringLiteral("select count(*) from cl_yjjlb")), 0);
    EXPECT_EQ(scalar(d, QStringLiteral("select count(*) from cl_yjjlb where fs<>:f or dqrq<=njrq"),
                     {{QStringLiteral(":f"), QStringLiteral("年检")}}),
              0);
    EXPECT_EQ(
        scalar(d, QStringLiteral("select count(*) from cl_bxjlb where dqrq<=tbrq or dqrq is null")),
        0);
    // The current insurance of each car is still open for the expiry reminder.
    EXPECT_GT(
        scalar(d, QStringLiteral("select count(*) from cl_bxjlb where dqrq>=:d and sfcl=:n"),
               {{QStringLiteral(":d"), kToday}, {QStringLiteral(":n"), QStringLiteral("否")}}),
        0);
}

TEST_P(DemoTest, OperatorsHaveHashedPasswordsAndOneHasMenuRows) {
    Query q(db(),
            QStringLiteral("select dm,userid,pd,fdmc from userk where dm<>:a order by userid"));
    q.bind(QStringLiteral(":a"), QStringLiteral("admin"));
    ASSERT_TRUE(q.exec());
    QSet<QString> ids;
    int n = 0;
    while (q.next()) {
        ++n;
        const QString id = q.text(QStringLiteral("userid"));
        EXPECT_EQ(id.size(), 3);
        EXPECT_FALSE(ids.contains(id));
        ids.insert(id);
        EXPECT_TRUE(isPasswordHash(q.text(QStringLiteral("pd"))));
        if (n == 1) {  // one full check is enough; hashing is slow on purpose
            EXPECT_TRUE(verifyPassword(q.text(QStringLiteral("pd")), QStringLiteral("1234")));
            EXPECT_FALSE(verifyPassword(q.text(QStringLiteral("pd")), QStringLiteral("1")));
        }
    }
    EXPECT_GE(n, 3);
    EXPECT_GT(
        scalar(db(),
               QStringLiteral("select count(*) from yhqxb y join scd s on s.funcename=y.funcename "
                              "where y.loginuser=:u"),
               {{QStringLiteral(":u"), QStringLiteral("lina")}}),
        0);
}

// Each login clears what ended workstations left in the work tables; the demo's audit
// trail was written at workstations that are not running, and must all survive.
TEST_P(DemoTest, LoggingInTwiceKeepsEveryAuditEntryAndBothLogins) {
    const qint64 entries = scalar(db(), QStringLiteral("select count(*) from jx_czjl"));
    ASSERT_GT(entries, 0);
    const qint64 logged = scalar(db(), QStringLiteral("select count(*) from yhczrz"));
    for (int i = 0; i < 2; ++i) {
        LoginSession s(env->dbhouse());
        EXPECT_EQ(s.attempt("lina", "1234", env->server()).outcome, LoginSession::Outcome::Success);
    }
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from jx_czjl")), entries);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from yhczrz")), logged + 2);
}

TEST_P(DemoTest, LeavesTheWorkTablesAlone) {
    for (const schema::Table &t : schema::localTables())
        EXPECT_EQ(scalar(env->local(),
                         QStringLiteral("select count(*) from %1").arg(QLatin1String(t.name))),
                  0)
            << t.name;
    for (const char *t : {"jx_sldyb", "jx_ykdyb", "xjx_dyb", "x_khqkb", "x_djhyl"})
        EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0)
            << t;
}

TEST_P(DemoTest, RefusesASecondRunAndChangesNothing) {
    const qint64 students = scalar(db(), QStringLiteral("select count(*) from xjx_xyb"));
    const qint64 operators = scalar(db(), QStringLiteral("select count(*) from userk"));
    const qint64 branches = scalar(db(), QStringLiteral("select count(*) from jx_dwmcb"));
    admin::DemoOptions o;
    o.students = 10;
    o.seed = 8;
    const Status s = admin::fillDemo(db(), o);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.message.contains(QStringLiteral("init --force"))) << s.message.toStdString();
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from xjx_xyb")), students);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from userk")), operators);
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from jx_dwmcb")), branches);
}

QV_BOTH_BACKENDS(DemoTest);

// The same seed and day give the same school; another seed another one.
QStringList fingerprint(const Db &db) {
    QStringList rows;
    Query q(db, QStringLiteral("select xyxm,sfzh,bmrq,yfkje,km2hgsj from xjx_xyb order by iid"));
    if (q.exec())
        while (q.next())
            rows << QStringList{q.text(QStringLiteral("xyxm")), q.text(QStringLiteral("sfzh")),
                                q.date(QStringLiteral("bmrq")),
                                q.money(QStringLiteral("yfkje")).toText(),
                                q.text(QStringLiteral("km2hgsj"))}
                        .join(QLatin1Char('|'));
    Query r(db, QStringLiteral("select djh,zje from jx_fyb order by djh"));
    if (r.exec())
        while (r.next())
            rows << r.text(QStringLiteral("djh")) + r.money(QStringLiteral("zje")).toText();
    return rows;
}

TEST(DemoSeed, SameSeedSameDataOtherSeedOtherData) {
    admin::DemoOptions o;
    o.students = 120;
    o.seed = 99;
    o.today = kToday;
    QStringList first, second, other;
    for (auto [seed, out] : {std::pair{99u, &first}, {99u, &second}, {100u, &other}}) {
        test::TestEnv env(Backend::Sqlite);
        ASSERT_TRUE(env.ok()) << env.error().toStdString();
        o.seed = seed;
        ASSERT_TRUE(admin::fillDemo(env.db(), o).ok);
        *out = fingerprint(env.db());
    }
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(DemoSize, RefusesMoreThanTwoHundredThousandStudents) {
    test::TestEnv env(Backend::Sqlite);
    ASSERT_TRUE(env.ok());
    admin::DemoOptions o;
    o.students = 200001;
    EXPECT_FALSE(admin::fillDemo(env.db(), o).ok);
    Query q(env.db(), QStringLiteral("select count(*) from userk"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

}  // namespace

// Study cards: the two lists, issuing a card, hours and the completion marks.

#include "training/study_cards.h"

#include "support/test_env.h"
#include "training_support.h"

namespace qv::test {
namespace {

using namespace qv::training;

class StudyCards : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addOlder(env->db(), "X1", "张三", daysAgo(5), "否",
                 {{"xb", "男"}, {"xxcx", "C1"}, {"hjaddr", "北京"}, {"jlxm", "王教练"}});
        addCard("X1", "张三", "否", {{"dah", "D1"}, {"sfzh", "110101199003071234"}});
    }
    void addCard(const QString &xybh, const QString &name, const QString &sfby,
                 QVariantMap more = {}) {
        more["xybh"] = xybh;
        more["xyxm"] = name;
        more["sfby"] = sfby;
        if (!more.contains("bmrq")) more["bmrq"] = daysAgo(5);
        insertRow(env->db(), "jx_fkb", more);
    }
    QString fk(const QString &c) const {
        return cell(env->db(), QStringLiteral("select %1 from jx_fkb where xybh='X1'").arg(c));
    }
    QString xy(const QString &c) const {
        return cell(env->db(), QStringLiteral("select %1 from jx_xyb where xybh='X1'").arg(c));
    }
    static double num(const QString &t) { return t.toDouble(); }
    QStringList bookings() const {
        Query q(env->db(),
                QStringLiteral("select bz,sfyk,ykqrrq,xs,xb,xxcx,dah,pyzjh from jx_ykb where "
                               "xybh='X1' order by bz"));
        QStringList out;
        if (!q.exec()) return {"?"};
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(q.text("bz"), q.text("sfyk"),
                            q.date("ykqrrq").isEmpty() ? QStringLiteral("-") : QStringLiteral("d"),
                            QString::number(q.value("xs").toDouble()), q.text("xb"), q.text("xxcx"),
                            q.text("dah"), q.text("pyzjh"));
        return out;
    }
};

TEST_P(StudyCards, IssuedAndUnissuedListsSplitByCardNumberCountingNoneAsEmpty) {
    addCard("X2", "李四", "在训", {{"xskh", "K2"}});
    addCard("X3", "王五", "否", {{"xskh", ""}});
    addCard("X4", "赵六", "是", {{"xskh", "K4"}});  // finished: not on the card list
    const DateBox none{};
    const struct {
        CardFilter filter;
        QStringList numbers;
    } cases[] = {{CardFilter::Unissued, {"X1", "X3"}},
                 {CardFilter::Issued, {"X2"}},
                 {CardFilter::All, {"X1", "X2", "X3"}}};
    for (const auto &k : cases)
        EXPECT_EQ(listed(env->db(), "jx_fkb", *cardList("", none, none, k.filter), "xybh"),
                  k.numbers)
            << int(k.filter);
    // The progress list shows carded students only.
    const struct {
        CardProgress filter;
        QStringList numbers;
    } progress[] = {{CardProgress::Qualified, {"X4"}},
                    {CardProgress::Unfinished, {}},
                    {CardProgress::All, {"X2", "X4"}}};
    for (const auto &k : progress)
        EXPECT_EQ(listed(env->db(), "jx_fkb", *cardProgressList("", none, none, k.filter), "xybh"),
                  k.numbers);
    EXPECT_EQ(
        listed(env->db(), "jx_fkb", cardsWhenOpened(daysAgo(180), QDate::currentDate()), "xybh"),
        (QStringList{"X1", "X2", "X3"}));
}

TEST_P(StudyCards, IssuingWritesCardAndStudentAndRefusesARefundedStudent) {
    const qint64 iid = cell(env->db(), "select iid from jx_fkb where xybh='X1'").toLongLong();
    EXPECT_EQ(*supervisorOf(env->db(), "X1", ""), "王教练");
    EXPECT_EQ(*supervisorOf(env->db(), "X1", "李教练"), "李教练");
    ASSERT_TRUE(issueCard(env->db(), iid, "X1", "K100", "李教练").ok);
    EXPECT_EQ(fk("xskh"), "K100");
    EXPECT_EQ(fk("jdy"), "李教练");
    EXPECT_EQ(xy("xskh"), "K100");
    EXPECT_EQ(xy("jdy"), "李教练");

    run(env->db(), "update jx_xyb set sftf='是' where xybh='X1'");
    EXPECT_EQ(issueCard(env->db(), iid, "X1", "K200", "王教练").message, texts::kCardRefunded);
    EXPECT_EQ(fk("xskh"), "K100");
    EXPECT_EQ(xy("xskh"), "K100");
}

TEST_P(StudyCards, ACardNumberIsIssuedToOneStudentOnly) {
    addOlder(env->db(), "X2", "李四", daysAgo(5), "否");
    addCard("X2", "李四", "否");
    const qint64 first = cell(env->db(), "select iid from jx_fkb where xybh='X1'").toLongLong();
    const qint64 second = cell(env->db(), "select iid from jx_fkb where xybh='X2'").toLongLong();
    ASSERT_TRUE(issueCard(env->db(), first, "X1", "K7", "王教练").ok);

    const Status taken = issueCard(env->db(), second, "X2", "K7", "王教练");
    EXPECT_EQ(taken.message, texts::cardTaken("K7", "张三"));
    EXPECT_EQ(taken.control, "Edit2");
    EXPECT_EQ(cell(env->db(), "select count(*) from jx_fkb where xskh='K7'"), "1");
    EXPECT_EQ(cell(env->db(), "select count(*) from jx_xyb where xskh='K7'"), "1");

    // The holder keeps the number when the card is issued again (another supervisor); a
    // number held only on a student row counts too; no number is no number to share.
    EXPECT_TRUE(issueCard(env->db(), first, "X1", "K7", "李教练").ok);
    run(env->db(), "update jx_xyb set xskh='K8' where xybh='X1'");
    EXPECT_EQ(issueCard(env->db(), second, "X2", "K8", "王教练").message,
              texts::cardTaken("K8", "张三"));
    run(env->db(), "update jx_fkb set xskh='' where xybh='X1'");
    EXPECT_TRUE(issueCard(env->db(), second, "X2", "", "王教练").ok);
    EXPECT_EQ(fk("jdy"), "李教练");
}

TEST_P(StudyCards, HoursAreAddedToTheCardAndStoredAsTypedOnTheStudent) {
    ASSERT_TRUE(addHours(env->db(), "X1", {"2", "", "1.5"}).ok);
    ASSERT_TRUE(addHours(env->db(), "X1", {"2", "", "1.5"}).ok);
    EXPECT_DOUBLE_EQ(num(fk("ykjd")), 4);
    EXPECT_DOUBLE_EQ(num(fk("ekjd")), 0);
    EXPECT_DOUBLE_EQ(num(fk("skjd")), 3);
    EXPECT_DOUBLE_EQ(num(xy("ykxs")), 2);
    EXPECT_DOUBLE_EQ(num(xy("ekxs")), 0);
    EXPECT_DOUBLE_EQ(num(xy("skxs")), 1.5);
    // A value that is no number stops before anything is written.
    const Status s = addHours(env->db(), "X1", {"1", "两", "1"});
    EXPECT_EQ(s.message, texts::kHoursWrong);
    EXPECT_EQ(s.control, "Edit4");
    EXPECT_DOUBLE_EQ(num(fk("ykjd")), 4);
}

TEST_P(StudyCards, MarksGiveOneFreshUnconfirmedBookingPerCompletedSubject) {
    ASSERT_TRUE(addHours(env->db(), "X1", {"12", "16", "8"}).ok);
    const Marks marks{{true, "001"}, {true, "001"}, {false, {}}, {true, "002"}};
    ASSERT_TRUE(saveMarks(env->db(), "X1", marks).ok);
    // Confirm one booking as the booking window would, then save the same ticks again.
    run(env->db(), "update jx_ykb set sfyk='是', ykqrrq=:d where xybh='X1'",
        {{"d", env->db().dialect().date(QDate(2024, 5, 1))}});
    ASSERT_TRUE(saveMarks(env->db(), "X1", marks).ok);
    EXPECT_EQ(bookings(), (QStringList{"1 否 - 12 男 C1 D1 zs", "3 否 - 8 男 C1 D1 zs"}));
    EXPECT_EQ(fk("scwbf"), "是");
    EXPECT_EQ(fk("scwbr"), "001");
    EXPECT_EQ(fk("ekxswcf"), "否");
    EXPECT_EQ(fk("ekxswcr"), "");
    EXPECT_EQ(fk("skxswcr"), "002");
    EXPECT_EQ(xy("ykxsjd"), "完成");
    EXPECT_EQ(xy("ekxsjd"), "未完成");
    EXPECT_EQ(xy("skxsjd"), "完成");
    EXPECT_EQ(xy("sfscwb"), "完成");
    // Read back for the dialog.
    Query row(env->db(), QStringLiteral("select * from jx_fkb where xybh='X1'"));
    ASSERT_TRUE(row.exec() && row.next());
    QVariantMap values;
    for (int i = 0; i < row.record().count(); ++i) values[row.record().fieldName(i)] = row.value(i);
    const Marks back = marksOf(values);
    EXPECT_TRUE(back.uploaded.done);
    EXPECT_EQ(back.subject3.by, "002");
    EXPECT_FALSE(back.subject2.done);
}

TEST_P(StudyCards, ClearingTheUploadRemovesEveryBookingWhateverTheSubjects) {
    ASSERT_TRUE(
        saveMarks(env->db(), "X1", {{true, "001"}, {true, "001"}, {true, "001"}, {true, "001"}})
            .ok);
    EXPECT_EQ(count(env->db(), "jx_ykb", "xybh='X1'"), 3);
    ASSERT_TRUE(
        saveMarks(env->db(), "X1", {{false, {}}, {true, "001"}, {true, "001"}, {true, "001"}}).ok);
    EXPECT_EQ(count(env->db(), "jx_ykb", "xybh='X1'"), 0);
    EXPECT_EQ(xy("sfscwb"), "未完成");
}

QV_BOTH_BACKENDS(StudyCards);

}  // namespace
}  // namespace qv::test

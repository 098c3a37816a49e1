// The lists of the progress and overview windows, on both backends.

#include "training/training_queries.h"

#include "support/test_env.h"
#include "training/refunds.h"
#include "training_support.h"

namespace qv::test {
namespace {

using namespace qv::training;

class ProgressQueries : public BackendTest {};

DateBox dateBox(const QDate &d, const char *control = "Edit2") {
    return {d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
            QString::fromLatin1(control), QStringLiteral("报名日期")};
}

TEST_P(ProgressQueries, ProgressListsTheNotFinishedOfTheLast180DaysOldestRegistrationFirst) {
    const Db &db = env->db();
    // Registration order is iid order, not the enrolment date.
    addOlder(db, "X3", "王五", daysAgo(10), "在训");
    addOlder(db, "X1", "张三", daysAgo(100), "否");
    addOlder(db, "X2", "李四", daysAgo(20), "是");     // finished: never listed here
    addOlder(db, "X4", "赵六", daysAgo(200), "否");    // enrolled too long ago
    addOlder(db, "X5", "钱七", daysAgo(180), "在训");  // the first day still counts
    ProgressFilter f;
    f.from = dateBox(daysAgo(180));
    f.to = dateBox(QDate::currentDate(), "Edit3");
    auto c = trainingProgress(f);
    ASSERT_TRUE(c.ok()) << c.message().toStdString();
    EXPECT_EQ(listed(db, "jx_xyb", *c, "xybh"), (QStringList{"X3", "X1", "X5"}));

    // "查询" with the coach and the file number narrows it; the initials match in any case.
    addOlder(db, "X6", "孙八", daysAgo(5), "否",
             {{"jlxm", "周教练"}, {"dah", "D6"}, {"pyzjh", "sb"}});
    f.byName = true;
    f.name = "SB";
    f.coach = "周教练";
    c = trainingProgress(f);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(listed(db, "jx_xyb", *c, "xybh"), QStringList{"X6"});
    f.dah = "D7";
    EXPECT_TRUE(listed(db, "jx_xyb", *trainingProgress(f), "xybh").isEmpty());
}

TEST_P(ProgressQueries, CoachListShowsSubject2StudentsAndTheQueryAddsHisSubject3Students) {
    const Db &db = env->db();
    addCurrent(db, "110101199001010011", "学员甲", daysAgo(3),
               {{"jlxm", "王教练"}, {"fxmc", "总校区"}});
    addCurrent(db, "110101199001010022", "学员乙", daysAgo(4),
               {{"jlxm", "李教练"}, {"jlxm3", "王教练"}, {"fxmc", "总校区"}});
    addCurrent(db, "110101199001010033", "学员丙", daysAgo(5),
               {{"jlxm", "李教练"}, {"fxmc", "一分校"}, {"jlxm3", "王教练"}});
    CoachStudentsFilter f;
    f.coach = "王教练";
    f.from = dateBox(daysAgo(180));
    f.to = dateBox(QDate::currentDate(), "Edit3");
    auto shown = coachStudents(f);
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(listed(db, "xjx_xyb", *shown, "xyxm"), QStringList{"学员甲"});

    f.subject3Too = true;
    f.datesRequired = true;
    f.branch = "所有分校";
    // The order of Chinese names is the backend's collation; the set is what counts here.
    EXPECT_EQ(sorted(listed(db, "xjx_xyb", *coachStudents(f), "xyxm")),
              sorted({"学员丙", "学员甲", "学员乙"}));
    f.branch = "总校区";
    EXPECT_EQ(sorted(listed(db, "xjx_xyb", *coachStudents(f), "xyxm")),
              sorted({"学员甲", "学员乙"}));
    // A box without its branch lists nothing rather than every branch.
    f.branch.clear();
    const auto noBranch = coachStudents(f);
    EXPECT_FALSE(noBranch.ok());
    EXPECT_EQ(noBranch.message(), texts::kNoBranch);
    f.branch = "总校区";

    // "查询" wants both dates.
    f.from.text.clear();
    EXPECT_EQ(coachStudents(f).message(), texts::kFromEmpty);
    f.from = dateBox(daysAgo(180));
    f.to.text.clear();
    EXPECT_EQ(coachStudents(f).message(), texts::kToEmpty);
}

TEST_P(ProgressQueries, CoachListSplitsFinishedByLicenceDateCountingAMissingDateAsNone) {
    const Db &db = env->db();
    addCurrent(db, "110101199001010011", "有证", daysAgo(3),
               {{"jlxm", "王教练"}, {"jszcbrq", "2024-05-01"}});
    addCurrent(db, "110101199001010022", "空日期", daysAgo(3),
               {{"jlxm", "王教练"}, {"jszcbrq", ""}});
    addCurrent(db, "110101199001010033", "没填", daysAgo(3), {{"jlxm", "王教练"}});
    const struct {
        LicenceState state;
        QStringList names;
    } cases[] = {{LicenceState::Finished, {"有证"}},
                 {LicenceState::NotFinished, {"没填", "空日期"}},
                 {LicenceState::All, {"有证", "没填", "空日期"}}};
    for (const auto &k : cases) {
        CoachStudentsFilter f;
        f.coach = "王教练";
        f.state = k.state;
        EXPECT_EQ(sorted(listed(db, "xjx_xyb", *coachStudents(f), "xyxm")), sorted(k.names))
            << int(k.state);
    }
}

TEST_P(ProgressQueries, HeadCountSumsTheHeadCountColumnPerGroupAndIsEmptyWithoutStudents) {
    const Db &db = env->db();
    const DateBox from = dateBox(daysAgo(30), "Edit1"), to = dateBox(QDate::currentDate());
    auto none = headCount(db, HeadCountBy::ClassType, from, to);
    ASSERT_TRUE(none.ok()) << none.message().toStdString();
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->total, QString());

    addCurrent(db, "1", "甲", daysAgo(1),
               {{"bjmc", "普通班"}, {"tjr", "李"}, {"bkcx", "C1"}, {"rs", 1}});
    addCurrent(db, "2", "乙", daysAgo(2),
               {{"bjmc", "普通班"}, {"tjr", "王"}, {"bkcx", "C1"}, {"rs", 2}});
    addCurrent(db, "3", "丙", daysAgo(3),
               {{"bjmc", "VIP班"}, {"tjr", "李"}, {"bkcx", "C2"}, {"rs", 1}});
    addCurrent(db, "4", "丁", daysAgo(40),
               {{"bjmc", "普通班"}, {"tjr", "李"}, {"bkcx", "C1"}, {"rs", 1}});
    const struct {
        HeadCountBy by;
        QStringList expected;  // group=count
    } cases[] = {{HeadCountBy::ClassType, {"VIP班=1", "普通班=3"}},
                 {HeadCountBy::Referrer, {"李=2", "王=2"}},
                 {HeadCountBy::LicenceClass, {"C1=3", "C2=1"}}};
    for (const auto &k : cases) {
        auto r = headCount(db, k.by, from, to);
        ASSERT_TRUE(r.ok());
        QStringList got;
        for (const auto &row : r->rows) got << row.group + "=" + QString::number(row.count);
        EXPECT_EQ(sorted(got), sorted(k.expected));
        EXPECT_EQ(r->total, "4");
    }
    // A box that is no date refuses and names the box.
    auto bad = headCount(db, HeadCountBy::ClassType, {"2024-13-45", "Edit1", "报名日期从"}, to);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.status().control, "Edit1");
}

TEST_P(ProgressQueries, OverviewFiltersByStateAndFileNumberUpToTheOneTyped) {
    const Db &db = env->db();
    addOlder(db, "X1", "甲", daysAgo(1), "是", {{"dah", "D001"}});
    addOlder(db, "X2", "乙", daysAgo(2), "否", {{"dah", "D002"}});
    addOlder(db, "X3", "丙", daysAgo(3), "在训", {{"dah", "D003"}});
    const struct {
        TrainingState state;
        QString dah;
        QStringList numbers;
    } cases[] = {{TrainingState::Finished, "", {"X1"}},
                 {TrainingState::Waiting, "", {"X2"}},
                 {TrainingState::InTraining, "", {"X3"}},
                 {TrainingState::All, "", {"X1", "X2", "X3"}},
                 {TrainingState::All, "D002", {"X1", "X2"}}};
    for (const auto &k : cases) {
        OverviewFilter f;
        f.byName = true;
        f.state = k.state;
        f.dah = k.dah;
        EXPECT_EQ(listed(db, "jx_xyb", *overview(f), "xybh"), k.numbers) << int(k.state);
    }
}

TEST_P(ProgressQueries, RefundListFindsTheStudentOfTheIdNumberAndTotalsExactly) {
    const Db &db = env->db();
    addOlder(db, "X1", "甲", daysAgo(1), "否",
             {{"sfzh", "110101199001010011"}, {"sftf", "是"}, {"tkje", 100.1}});
    addOlder(db, "X2", "乙", daysAgo(2), "否",
             {{"sfzh", "110101199001010022"}, {"sftf", "是"}, {"tkje", 200.2}});
    addOlder(db, "X3", "丙", daysAgo(3), "否", {{"sfzh", "110101199001010033"}});
    RefundFilter f;
    f.byName = true;
    f.sfzh = "110101199001010022";
    auto c = refundList(f);
    ASSERT_TRUE(c.ok());
    // Only that student, not every one whose number sorts before his.
    EXPECT_EQ(listed(db, "jx_xyb", *c, "xybh"), QStringList{"X2"});

    f.sfzh.clear();
    const struct {
        RefundState state;
        QStringList numbers;
        QString total;
    } cases[] = {{RefundState::Refunded, {"X1", "X2"}, "300.3"},
                 {RefundState::NotRefunded, {"X3"}, "0"},
                 {RefundState::All, {"X1", "X2", "X3"}, "300.3"}};
    for (const auto &k : cases) {
        f.state = k.state;
        auto rows = refundList(f);
        EXPECT_EQ(listed(db, "jx_xyb", *rows, "xybh"), k.numbers);
        EXPECT_EQ(refundTotal(db, *rows)->toText(), k.total);
    }
}

TEST_P(ProgressQueries, WithoutOlderStudentsEveryListIsEmptyAndNoUpdateChangesAnything) {
    const Db &db = env->db();
    EXPECT_TRUE(listed(db, "jx_xyb", *trainingProgress({}), "xybh").isEmpty());
    EXPECT_TRUE(listed(db, "jx_xyb", *overview({}), "xybh").isEmpty());
    EXPECT_TRUE(listed(db, "jx_xyb", *summary({}), "xybh").isEmpty());
    EXPECT_TRUE(listed(db, "jx_xyb", *refundList({}), "xybh").isEmpty());
    EXPECT_EQ(recordRefund(db, "X1", "300", "搬家").message, texts::kStudentGone);
    EXPECT_TRUE(setLicenceCollected(db, "X1", "是").ok);
    EXPECT_EQ(count(db, "jx_xyb"), 0);
    EXPECT_EQ(count(db, "jx_czjl"), 0);
    EXPECT_FALSE(*isRefunded(db, "X1"));
}

QV_BOTH_BACKENDS(ProgressQueries);

}  // namespace
}  // namespace qv::test

#include <gtest/gtest.h>

#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/reminders.h"

using namespace qv;
using namespace qv::vehicles;
using namespace qv::test::vehicles;
using qv::test::BackendTest;

namespace {

QStringList column(const Db &db, const QString &table, const QString &what, const Condition &c) {
    Query q(db, c.select(what, table));
    bindAll(q, c.binds);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

class Reminders : public BackendTest {
protected:
    const Db &db() { return env->db(); }
    const QDate today{2024, 6, 1};
    DueFilter filter(int days, const QString &processed = "否",
                     const QString &branch = "所有分校") {
        return {days, processed, branch, today};
    }
};

TEST_P(Reminders, RecordsDueWithinTheNoticeIncludeTheExpiredOnes) {
    addInsurance(db(), "粤A20天", today.addDays(20));
    addInsurance(db(), "粤A上周", today.addDays(-7));
    addInsurance(db(), "粤A40天", today.addDays(40));
    addInspection(db(), "粤A20天", "NJ1", today.addDays(20));
    addInspection(db(), "粤A上周", "NJ2", today.addDays(-7));
    addInspection(db(), "粤A40天", "NJ3", today.addDays(40));
    addInspection(db(), "粤A年审", "NS1", today.addDays(3), "年审");
    // Ordered by expiry date.
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30))),
              (QStringList{"粤A上周", "粤A20天"}));
    EXPECT_EQ(column(db(), "cl_yjjlb", "cphm", inspectionDueQuery(filter(30))),
              (QStringList{"粤A上周", "粤A20天"}));
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(40))).size(), 3);
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(0))),
              QStringList{"粤A上周"});
}

TEST_P(Reminders, AProcessedRecordLeavesTheListAndComesBackWhenUnmarked) {
    addInsurance(db(), "粤A0001", today.addDays(5));
    addInspection(db(), "粤A0001", "NJ1", today.addDays(5));
    const int bx = count(db(), "select iid from cl_bxjlb");
    const int nj = count(db(), "select iid from cl_yjjlb");
    ASSERT_TRUE(markProcessed(db(), DueTable::Insurance, bx, true).ok);
    ASSERT_TRUE(markProcessed(db(), DueTable::Inspection, nj, true).ok);
    EXPECT_TRUE(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30))).isEmpty());
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30, "是"))),
              QStringList{"粤A0001"});
    EXPECT_EQ(column(db(), "cl_yjjlb", "cphm", inspectionDueQuery(filter(30, "是"))),
              QStringList{"粤A0001"});
    ASSERT_TRUE(markProcessed(db(), DueTable::Insurance, bx, false).ok);
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30))),
              QStringList{"粤A0001"});
    EXPECT_EQ(markQuestion(DueTable::Insurance, true, "2024-06-06", "粤A0001"),
              "您确定要处理到期日期为：2024-06-06记录吗？");
    EXPECT_EQ(markQuestion(DueTable::Inspection, false, "2024-06-06", "粤A0001"),
              "您确定要取消车牌号为：粤A0001记录吗？");
}

TEST_P(Reminders, ABranchSeesOnlyItsOwnRecords) {
    addInsurance(db(), "粤A总", today.addDays(5), "总校区");
    addInsurance(db(), "粤A东", today.addDays(5), "东区");
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30, "否", "东区"))),
              QStringList{"粤A东"});
    EXPECT_EQ(column(db(), "cl_bxjlb", "cphm", insuranceDueQuery(filter(30))).size(), 2);
}

TEST_P(Reminders, StudentsNearThreeYearsWithoutLicence) {
    addStudent(db(), "1096", "满1096天", today.addDays(-1096));
    addStudent(db(), "1095", "满1095天", today.addDays(-1095));
    addStudent(db(), "1090", "满1090天", today.addDays(-1090));
    addStudent(db(), "2000", "已领证", today.addDays(-2000), "是");
    const struct {
        int days;
        QStringList expected;
    } cases[] = {
        {0, {"1096"}},
        {1, {"1096", "1095"}},
        {6, {"1096", "1095", "1090"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(column(db(), "xjx_xyb", "sfzh", threeYearQuery(c.days, today)), c.expected)
            << c.days;
}

TEST_P(Reminders, LoginCountsWhatTheWindowsList) {
    addInsurance(db(), "粤A总", today.addDays(5), "总校区");
    addInsurance(db(), "粤A东", today.addDays(5), "东区");
    addInsurance(db(), "粤A已处理", today.addDays(5), "总校区", "是");
    addInspection(db(), "粤A总", "NJ1", today.addDays(-1));
    addInspection(db(), "粤A总", "NS1", today.addDays(-1), "年审");
    addStudent(db(), "1", "甲", today.addDays(-1100));
    addStudent(db(), "2", "乙", today.addDays(-1000));
    auto all = countDue(db(), 30, 0, "所有分校", today);
    ASSERT_TRUE(all.ok()) << all.message().toStdString();
    EXPECT_EQ(all->insurance, 2);
    EXPECT_EQ(all->inspection, 1);
    EXPECT_EQ(all->threeYear, 1);
    auto east = countDue(db(), 30, 100, "东区", today);
    EXPECT_EQ(east->insurance, 1);
    EXPECT_EQ(east->inspection, 0);
    EXPECT_EQ(east->threeYear, 2);
}

TEST(AdvanceDays, AnythingButAWholeNumberIsNoNotice) {
    const struct {
        const char *typed;
        int days;
    } cases[] = {{"", 0}, {"7", 7}, {" 30 ", 30}, {"abc", 0}, {"1.5", 0}, {"-3", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(advanceDays(QString::fromUtf8(c.typed)), c.days) << c.typed;
}

TEST(AdvanceDays, ATypedFieldRefusesWhatIsNoWholeNumberOfDays) {
    const struct {
        const char *typed;
        int days;  // -1: refused
    } cases[] = {{"", 0}, {"0", 0}, {" 30 ", 30}, {"30.5", -1}, {"abc", -1}, {"-3", -1}};
    for (const auto &c : cases) {
        const auto days = typedAdvanceDays(QString::fromUtf8(c.typed), "Edit5");
        if (c.days < 0) {
            ASSERT_FALSE(days) << c.typed;
            EXPECT_EQ(days.message(), QStringLiteral("提前天数“%1”不是整数天数！")
                                          .arg(QString::fromUtf8(c.typed).trimmed()));
            EXPECT_EQ(days.status().control, "Edit5");
        } else {
            ASSERT_TRUE(days) << c.typed;
            EXPECT_EQ(*days, c.days) << c.typed;
        }
    }
}

QV_BOTH_BACKENDS(Reminders);

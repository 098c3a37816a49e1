/*
 * Tests the older-students application queries and updates without any window. applicationQuery,
 * rosterQuery and their opening-day forms return a Condition, which numbers turns into the student
 * numbers it selects from jx_xyb. fileApplication and withdrawApplication change one student's
 * flag and date. The fixture enrols six students: filed, not filed, blank, marked sfby, refunded
 * and filed, and enrolled 400 days ago. fillApplicationRoster is checked for numbering its rows
 * into jx_sldyb under this workstation only.
 */
#include <gtest/gtest.h>

#include "app/workstation.h"
#include "older_students/exam_applications.h"
#include "older_support.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::applications;
using namespace qv::test::older;
using qv::test::BackendTest;

namespace {

// When the condition is an error, fails the test with its message and returns no numbers.
// Otherwise selects xybh from jx_xyb under the condition.
QStringList numbers(const Db &db, const Result<Condition> &c) {
    EXPECT_TRUE(c.ok()) << c.message().toStdString();
    if (!c) return {};
    return column(db, c->select(QStringLiteral("xybh"), QStringLiteral("jx_xyb")),
                  QStringLiteral("xybh"));
}

}  // namespace

class Applications : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        const Db &db = env->db();
        // X001 filed three days ago with initials zs. The refunded X005 filed ten days ago. X006,
        // enrolled 400 days ago, falls outside the 180-day opening period.
        addStudent(db, "X001", QStringLiteral("张三"),
                   {{"sfkssq", QStringLiteral("是")},
                    {"sqksrq", QDate::currentDate().addDays(-3)},
                    {"pyzjh", QStringLiteral("zs")}});
        addStudent(db, "X002", QStringLiteral("李四"),
                   {{"sfkssq", QStringLiteral("否")}, {"pyzjh", QStringLiteral("ls")}});
        // X004 is the only student with sfby set to 是, and although he has filed, no list in these
        // tests includes him.
        addStudent(db, "X003", QStringLiteral("王五"), {{"sfby", QStringLiteral("否")}});
        addStudent(db, "X004", QStringLiteral("赵六"),
                   {{"sfby", QStringLiteral("是")}, {"sfkssq", QStringLiteral("是")}});
        addStudent(db, "X005", QStringLiteral("钱七"),
                   {{"sftf", QStringLiteral("是")},
                    {"sfkssq", QStringLiteral("是")},
                    {"sqksrq", QDate::currentDate().addDays(-10)}});
        addStudent(db, "X006", QStringLiteral("孙八"),
                   {{"bmrq", QDate::currentDate().addDays(-400)}});
    }
};

// Only students still in training are listed; "未申请考试查询" takes only "否", so a
// student never handled appears under "所有数据" alone.
TEST_P(Applications, ListFiltersAsTheRadioButtonsAndEditsSay) {
    const QString longAgo = QDate::currentDate().addDays(-1000).toString(Qt::ISODate);
    // Filter fields run name or initials, enrolment from, enrolment to, id number, applied state.
    // The 180-day start leaves out X006, and a range ending a year back finds only him.
    const struct {
        const char *what;
        ApplicationFilter filter;
        QStringList expected;
    } cases[] = {
        {"all", {{}, {}, {}, {}, Applied::All}, {"X001", "X002", "X003", "X005", "X006"}},
        {"applied", {{}, {}, {}, {}, Applied::Yes}, {"X001", "X005"}},
        {"not applied", {{}, {}, {}, {}, Applied::No}, {"X002"}},
        {"initials typed in capitals", {QStringLiteral("ZS"), {}, {}, {}, Applied::All}, {"X001"}},
        {"name from its start", {QStringLiteral("李"), {}, {}, {}, Applied::All}, {"X002"}},
        {"enrolled in the last 180 days",
         {{}, QDate::currentDate().addDays(-180).toString(Qt::ISODate), {}, {}, Applied::All},
         {"X001", "X002", "X003", "X005"}},
        {"enrolled up to a year ago",
         {{}, longAgo, QDate::currentDate().addDays(-365).toString(Qt::ISODate), {}, Applied::All},
         {"X006"}},
        {"ID number", {{}, {}, {}, QStringLiteral("11010119900307X002"), Applied::All}, {"X002"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numbers(env->db(), applicationQuery(c.filter)), c.expected);
    }
    // The opening list applies the 180-day enrolment start, so X006 is left out.
    EXPECT_EQ(numbers(env->db(), applicationsAtOpen(QDate::currentDate())),
              (QStringList{"X001", "X002", "X003", "X005"}));
}

TEST_P(Applications, APeriodThatIsNoDateIsRefusedNamingItsEdit) {
    // Neither a day that does not exist nor a word is taken as a date. Both queries refuse and
    // name the edit of the bad bound: Edit2 for from, Edit3 for to.
    for (const auto &[from, to, control] :
         {std::tuple{"2024-02-30", "", "Edit2"}, std::tuple{"", "heute", "Edit3"}}) {
        ApplicationFilter f;
        f.from = QString::fromLatin1(from);
        f.to = QString::fromLatin1(to);
        for (const Result<Condition> &r : {applicationQuery(f), rosterQuery(f)}) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.status().control, QLatin1String(control));
        }
    }
}

TEST_P(Applications, FilingSetsTheFlagAndTodayAndFilingAgainOnlyMovesTheDate) {
    const Db &db = env->db();
    const QDate today = QDate::currentDate();
    // Filing sets sfkssq; filing again for the same student only replaces sqksrq.
    ASSERT_TRUE(fileApplication(db, "X002", today.addDays(-1)).ok);
    EXPECT_EQ(value(db, "select sfkssq from jx_xyb where xybh='X002'").toString(), "是");
    ASSERT_TRUE(fileApplication(db, "X002", today).ok);
    EXPECT_EQ(count(db,
                    "select count(*) from jx_xyb where xybh='X002' and sfkssq='是' and "
                    "sqksrq= :d",
                    {{":d", db.dialect().date(today)}}),
              1);
    // Nobody else changes.
    EXPECT_EQ(count(db, "select count(*) from jx_xyb where sfkssq='是'"), 4);
}

// A refunded student cannot be applied for, but his application can be withdrawn; the
// withdrawal clears the date, so he leaves every roster period.
TEST_P(Applications, RefundedStudentIsRefusedButHisApplicationCanBeWithdrawn) {
    const Db &db = env->db();
    // The refusal keeps the refunded student's date of ten days ago.
    const Status refused = fileApplication(db, "X005", QDate::currentDate());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, kRefundedNoApplication);
    EXPECT_EQ(count(db, "select count(*) from jx_xyb where xybh='X005' and sqksrq= :d",
                    {{":d", db.dialect().date(QDate::currentDate().addDays(-10))}}),
              1);

    // Withdrawal is allowed for him and nulls sqksrq, so neither the wide period nor the default
    // period lists him.
    ASSERT_TRUE(withdrawApplication(db, "X005").ok);
    EXPECT_EQ(value(db, "select sfkssq from jx_xyb where xybh='X005'").toString(), "否");
    EXPECT_TRUE(value(db, "select sqksrq from jx_xyb where xybh='X005'").isNull());
    ApplicationFilter wide;
    wide.from = QStringLiteral("2000-01-01");
    wide.to = QStringLiteral("2099-12-31");
    EXPECT_EQ(numbers(db, rosterQuery(wide)), QStringList{"X001"});
    ApplicationFilter open;
    // An empty filter still returns X001, filed three days ago.
    EXPECT_EQ(numbers(db, rosterQuery(open)), QStringList{"X001"});
}

TEST_P(Applications, RosterAtOpenHoldsTheApplicationsOfTheLast180Days) {
    const Db &db = env->db();
    // Filed 181 days ago, one day too early for the roster's 180-day window.
    addStudent(db, "X007", QStringLiteral("周九"),
               {{"sfkssq", QStringLiteral("是")}, {"sqksrq", QDate::currentDate().addDays(-181)}});
    EXPECT_EQ(numbers(db, rosterAtOpen(QDate::currentDate())), (QStringList{"X001", "X005"}));
}

// 25 applications print 1 to 25 in list order, with the school's name; the rows another
// workstation left in the work table stay where they are.
TEST_P(Applications, RosterNumbersItsRowsAndLeavesOtherWorkstationsRowsAlone) {
    const Db &db = env->db();
    ASSERT_TRUE(execSql(db, "delete from jx_xyb"));
    ASSERT_TRUE(execSql(db, "delete from jx_dwmcb"));
    // Of the two jx_dwmcb rows, only the first row's name is printed on the roster.
    insertRow(db, "jx_dwmcb", {{"dwmc", QStringLiteral("快乐驾校")}});
    insertRow(db, "jx_dwmcb", {{"dwmc", QStringLiteral("第二分校")}});
    QStringList names;
    for (int i = 1; i <= 25; ++i) {
        // Inserted out of name order: the roster keeps the list's order.
        const QString name = QStringLiteral("学员%1").arg(26 - i, 2, 10, QLatin1Char('0'));
        names << name;
        addStudent(db, QStringLiteral("Y%1").arg(i, 3, 10, QLatin1Char('0')), name,
                   {{"sfkssq", QStringLiteral("是")}, {"sqksrq", QDate::currentDate()}});
    }
    insertRow(
        db, "jx_sldyb",
        {{"gzz", QStringLiteral("other-desk#1")}, {"xh", 1}, {"xyxm", QStringLiteral("别人")}});
    // This leftover row of the same workstation is gone afterwards, since exactly 25 rows numbered
    // 1 to 25 remain.
    insertRow(db, "jx_sldyb",
              {{"gzz", workstationId()}, {"xh", 1}, {"xyxm", QStringLiteral("旧的")}});

    auto written = fillApplicationRoster(db, rosterAtOpen(QDate::currentDate()));
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    // The result is the number of rows written.
    EXPECT_EQ(*written, 25);
    Statement mine{QStringLiteral("select xh,xyxm,dwmc,hjaddr,bz from jx_sldyb where gzz= :gzz "
                                  "order by iid"),
                   {{QStringLiteral(":gzz"), workstationId()}}};
    QStringList numbersSeen;
    for (int i = 1; i <= 25; ++i) numbersSeen << QString::number(i);
    EXPECT_EQ(column(db, mine, "xh"), numbersSeen);
    EXPECT_EQ(column(db, mine, "xyxm"), names);
    EXPECT_EQ(distinct(column(db, mine, "dwmc")), QStringList{"快乐驾校"});
    // Every written row carries an empty hjaddr.
    EXPECT_EQ(distinct(column(db, mine, "hjaddr")), QStringList{""});
    // The other workstation's row survives the refill.
    EXPECT_EQ(count(db, "select count(*) from jx_sldyb where gzz='other-desk#1' and xyxm='别人'"),
              1);
}

// Without rows in jx_xyb every list is empty and no update changes anything.
TEST_P(Applications, EmptyOlderTableGivesEmptyListsAndChangesNothing) {
    const Db &db = env->db();
    ASSERT_TRUE(execSql(db, "delete from jx_xyb"));
    EXPECT_TRUE(numbers(db, applicationsAtOpen(QDate::currentDate())).isEmpty());
    EXPECT_TRUE(numbers(db, rosterAtOpen(QDate::currentDate())).isEmpty());
    // With no row to match, filing and withdrawing still report success and insert nothing.
    EXPECT_TRUE(fileApplication(db, "X001", QDate::currentDate()).ok);
    EXPECT_TRUE(withdrawApplication(db, "X001").ok);
    EXPECT_EQ(count(db, "select count(*) from jx_xyb"), 0);
    // Filling from an empty roster succeeds and writes zero rows.
    auto written = fillApplicationRoster(db, rosterAtOpen(QDate::currentDate()));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 0);
}

QV_BOTH_BACKENDS(Applications);

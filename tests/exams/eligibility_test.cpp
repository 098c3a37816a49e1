#include <gtest/gtest.h>

#include "exam_support.h"
#include "exams/eligibility.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {

const QDate kToday(2026, 3, 20);
QDate back(int days) {
    return kToday.addDays(-days);
}
QString backText(int days) {
    return back(days).toString(QStringLiteral("yyyy-MM-dd"));
}
const QString kId = QStringLiteral("110101199003071234");

// This workstation's rows as "sfbk|scbkrq|km1gsj", in list order.
QStringList listed(const Db &local) {
    const Statement s =
        bookingRows().select(QStringLiteral("sfbk,scbkrq,km1gsj,sfzh"), QStringLiteral("jx_yyksb"));
    Query q(local, s);
    QStringList out;
    if (!q.exec()) return {q.error()};
    while (q.next())
        out << q.text("sfbk") + '|' + q.text("scbkrq") + '|' + dbv::dateText(q.value("km1gsj"));
    return out;
}

QStringList listedIds(const Db &local) {
    Query q(local, bookingRows().select(QStringLiteral("sfzh"), QStringLiteral("jx_yyksb")));
    QStringList out;
    if (q.exec())
        while (q.next()) out << q.text("sfzh");
    return out;
}

struct Case {
    const char *name;
    BookingList list;
    QString subject;
    QVariantMap cols;
    QStringList expected;  // sfbk|scbkrq|km1gsj
};

const QString Y = QStringLiteral("是");
const QString N = QStringLiteral("否");
const QString S2 = QStringLiteral("科目2");
const QString S3 = QStringLiteral("科目3");

std::vector<Case> cases() {
    const QVariantMap km1MakeUp = {{"km1yyksjgf", N},
                                   {"km1yyksrq", back(60)},
                                   {"km1bkksrq1", back(30)},
                                   {"km1bkksjgf1", N},
                                   {"km1bkksjgf2", Y}};
    auto with = [](QVariantMap m, const QVariantMap &more) {
        for (auto it = more.begin(); it != more.end(); ++it) m[it.key()] = it.value();
        return m;
    };
    const QVariantMap failedTwice = {{"km2yyksrq", back(60)},
                                     {"km2yyksjgf", N},
                                     {"km2bkksrq1", back(40)},
                                     {"km2bkksjgf1", N},
                                     {"km2bkksrq2", back(12)}};
    const QVariantMap allFour = {
        {"km2yyksrq", back(100)}, {"km2yyksjgf", N},  {"km2bkksrq1", back(90)}, {"km2bkksjgf1", N},
        {"km2bkksrq2", back(80)}, {"km2bkksjgf2", N}, {"km2bkksrq3", back(70)}, {"km2bkksjgf3", N},
        {"km2bkksrq4", back(60)}, {"km2bkksjgf4", N}};
    return {
        {"Subject1PassedOnMakeUpTenDaysBackIsNotYetDue",
         BookingList::FirstBooking,
         S2,
         with(km1MakeUp, {{"km1bkksrq2", back(10)}}),
         {}},
        {"Subject1PassedOnMakeUpElevenDaysBackIsDue",
         BookingList::FirstBooking,
         S2,
         with(km1MakeUp, {{"km1bkksrq2", back(11)}}),
         {N + "||" + backText(11)}},
        {"FirstBookingTakesTheFirstAttemptWithoutMakeUps",
         BookingList::FirstBooking,
         S2,
         {},
         {N + "||2026-01-05"}},
        {"BookedSubjectIsNeverAFirstBooking",
         BookingList::FirstBooking,
         S2,
         {{"km2yyksrq", back(40)}, {"km2yyksjgf", N}},
         {}},
        {"BookedSubjectWithoutResultIsNeverAFirstBooking",
         BookingList::FirstBooking,
         S2,
         {{"km2yyksrq", back(40)}},
         {}},
        {"BookingOfTheOtherSubjectDoesNotMatter",
         BookingList::FirstBooking,
         S3,
         {{"km2yyksrq", back(5)}},
         {N + "||2026-01-05"}},
        {"BookedWithoutResultIsWaiting",
         BookingList::BookedNotExamined,
         S2,
         {{"km2yyksrq", back(3)}},
         {N + '|' + backText(3) + '|'}},
        {"BookedWithResultIsNotWaiting",
         BookingList::BookedNotExamined,
         S2,
         {{"km2yyksrq", back(3)}, {"km2yyksjgf", N}},
         {}},
        {"EveryAttemptWaitingForItsResultIsOneRow",
         BookingList::BookedNotExamined,
         S3,
         {{"km3yyksrq", back(50)},
          {"km3bkksrq1", back(30)},
          {"km3bkksrq2", back(20)},
          {"km3bkksjgf2", N},
          {"km3bkksrq3", back(5)}},
         {N + '|' + backText(50) + '|', Y + '|' + backText(30) + '|', Y + '|' + backText(5) + '|'}},
        {"MakeUp2FailedTwelveDaysBackIsARetake",
         BookingList::Retake,
         S2,
         with(failedTwice, {{"km2bkksjgf2", N}}),
         {Y + '|' + backText(12) + '|'}},
        {"MakeUp2WithoutResultIsNoRetake", BookingList::Retake, S2, failedTwice, {}},
        {"FailedFirstAttemptTenDaysBackIsNotYetDue",
         BookingList::Retake,
         S2,
         {{"km2yyksrq", back(10)}, {"km2yyksjgf", N}},
         {}},
        {"FailedFirstAttemptElevenDaysBackIsDue",
         BookingList::Retake,
         S3,
         {{"km3yyksrq", back(11)}, {"km3yyksjgf", N}},
         {Y + '|' + backText(11) + '|'}},
        {"NoAttemptIsNoRetake", BookingList::Retake, S2, {}, {}},
        {"AllFourMakeUpsDatedIsNoRetake", BookingList::Retake, S2, allFour, {}},
        {"AllFourMakeUpsDatedIsNoRetakeAfterFailure",
         BookingList::RetakeAfterFailure,
         S2,
         allFour,
         {}},
        {"FirstAttemptWithoutResultIsNoRetakeAfterFailure",
         BookingList::RetakeAfterFailure,
         S2,
         {{"km2yyksrq", back(60)}, {"km2bkksrq1", back(40)}, {"km2bkksjgf1", N}},
         {}},
        {"RetakeAfterFailureTakesTheLatestDateWhateverItsResult",
         BookingList::RetakeAfterFailure,
         S2,
         {{"km2yyksrq", back(60)}, {"km2yyksjgf", N}, {"km2bkksrq1", back(40)}},
         {Y + '|' + backText(40) + '|'}},
        {"RetakeAfterFailureTenDaysBackIsNotYetDue",
         BookingList::RetakeAfterFailure,
         S2,
         {{"km2yyksrq", back(10)}, {"km2yyksjgf", N}},
         {}},
        {"CollectedLicenceIsInNoList", BookingList::FirstBooking, S2, {{"sflq", Y}}, {}},
        {"Subject1NotPassedIsInNoList", BookingList::FirstBooking, S2, {{"km1yyksjgf", N}}, {}},
        {"Subject1PassedOnMakeUp1IsACandidate",
         BookingList::FirstBooking,
         S2,
         {{"km1yyksjgf", N}, {"km1bkksrq1", back(20)}, {"km1bkksjgf1", Y}},
         {N + "||" + backText(20)}},
    };
}

}  // namespace

class BookingEligibility : public BackendTest {
protected:
    Result<BookingRun> run(BookingList list, const QString &subject,
                           const QString &days = QStringLiteral("10"),
                           const QString &branch = QStringLiteral("所有分校")) {
        BookingRequest r;
        r.list = list;
        r.subject = subject;
        r.days = days;
        r.branch = branch;
        r.today = kToday;
        auto result = runBookingList(env->db(), env->local(), r);
        if (!result && result.status().control.isEmpty())
            ADD_FAILURE() << result.message().toStdString();
        return result;
    }
};

TEST_P(BookingEligibility, EdgeCases) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(execSql(env->db(), QStringLiteral("delete from xjx_xyb")));
        addStudent(env->db(), kId, c.cols);
        auto r = run(c.list, c.subject);
        ASSERT_TRUE(r) << r.message().toStdString();
        EXPECT_EQ(listed(env->local()), c.expected);
    }
}

TEST_P(BookingEligibility, PassedSubjectIsInNoListWhicheverAttemptPassed) {
    const QStringList resultColumns = {"km2yyksjgf", "km2bkksjgf1", "km2bkksjgf2", "km2bkksjgf3",
                                       "km2bkksjgf4"};
    for (const QString &column : resultColumns) {
        SCOPED_TRACE(column.toStdString());
        ASSERT_TRUE(execSql(env->db(), QStringLiteral("delete from xjx_xyb")));
        // Dated but unfinished everywhere, failed first: every list would take him.
        QVariantMap cols = {{"km2yyksrq", back(60)}, {"km2yyksjgf", N}, {"km2bkksrq1", back(30)}};
        cols[column] = Y;
        addStudent(env->db(), kId, cols);
        for (BookingList list : {BookingList::FirstBooking, BookingList::Retake,
                                 BookingList::RetakeAfterFailure, BookingList::BookedNotExamined}) {
            ASSERT_TRUE(run(list, S2));
            EXPECT_TRUE(listed(env->local()).isEmpty()) << int(list);
        }
    }
}

TEST_P(BookingEligibility, BranchChosenLeavesOtherBranchesOut) {
    addStudent(env->db(), "110101199003070001");
    addStudent(env->db(), "110101199003070002", {{"fxmc", QStringLiteral("东区")}});
    ASSERT_TRUE(run(BookingList::FirstBooking, S2, "10", QStringLiteral("东区")));
    EXPECT_EQ(listedIds(env->local()), QStringList{"110101199003070002"});
    ASSERT_TRUE(run(BookingList::FirstBooking, S2, "10", QStringLiteral("所有分校")));
    EXPECT_EQ(listedIds(env->local()).size(), 2);
}

TEST_P(BookingEligibility, RowsFollowEnrolmentAndACandidateWithoutReferenceIsNeverListed) {
    // Enrolled last, written first; the one in the middle has no result-bearing attempt.
    addStudent(env->db(), "C",
               {{"bmrq", QDate(2025, 12, 3)}, {"km2yyksrq", back(20)}, {"km2yyksjgf", N}});
    addStudent(env->db(), "B", {{"bmrq", QDate(2025, 12, 2)}, {"km2yyksrq", back(20)}});
    addStudent(env->db(), "A",
               {{"bmrq", QDate(2025, 12, 1)}, {"km2yyksrq", back(30)}, {"km2yyksjgf", N}});
    auto r = run(BookingList::Retake, S2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->candidates, 3);
    EXPECT_EQ(listedIds(env->local()), (QStringList{"A", "C"}));
}

TEST_P(BookingEligibility, DaysThatAreNoNumberAreRefusedAndTheLastListStays) {
    addStudent(env->db(), kId);
    ASSERT_TRUE(run(BookingList::FirstBooking, S2, "10"));
    const QStringList before = listed(env->local());
    ASSERT_EQ(before.size(), 1);
    // A second candidate who would be listed by any run, so a partial run would show.
    addStudent(env->db(), "110101199104052345");
    for (const char *days : {"abc", "1O", "10天"}) {
        auto r = run(BookingList::FirstBooking, S2, QString::fromUtf8(days));
        ASSERT_FALSE(r) << days;
        EXPECT_EQ(r.message(), eligibility::kDaysNotNumber);
        EXPECT_EQ(r.status().control, "Edit1");
        EXPECT_EQ(listed(env->local()), before) << days;
    }
    // An empty field counts as 10; a fraction is a number too.
    ASSERT_TRUE(run(BookingList::FirstBooking, S2, ""));
    EXPECT_EQ(listed(env->local()).size(), 2);
    ASSERT_TRUE(run(BookingList::Retake, S2, "2.5"));
    EXPECT_TRUE(listed(env->local()).isEmpty());
}

TEST_P(BookingEligibility, OtherWorkstationsKeepTheirRows) {
    addStudent(env->db(), kId);
    ASSERT_TRUE(execSql(env->local(), QStringLiteral("insert into jx_yyksb(gzz,sfzh,sfbk) "
                                                     "values('other#1','X','否')")));
    ASSERT_TRUE(run(BookingList::FirstBooking, S2));
    ASSERT_TRUE(run(BookingList::FirstBooking, S2));
    EXPECT_EQ(listedIds(env->local()), QStringList{kId});
    EXPECT_EQ(count(env->local(), "select count(*) from jx_yyksb where gzz='other#1'"), 1);
}

TEST_P(BookingEligibility, ChecksOfTheFirstWindow) {
    auto empty = firstWindowList("", N);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.message(), eligibility::kSubjectEmpty);
    auto noRetake = firstWindowList(S2, "");
    ASSERT_FALSE(noRetake);
    EXPECT_EQ(noRetake.message(), eligibility::kRetakeEmpty);
    EXPECT_EQ(*firstWindowList(S2, Y), BookingList::Retake);
    EXPECT_EQ(*firstWindowList(S3, N), BookingList::FirstBooking);
    auto r = run(BookingList::FirstBooking, "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), eligibility::kSubjectEmpty);
}

QV_BOTH_BACKENDS(BookingEligibility);

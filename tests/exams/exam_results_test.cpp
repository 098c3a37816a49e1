#include <gtest/gtest.h>

#include "exam_support.h"
#include "exams/exam_results.h"
#include "exams/rates.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {
const QString Y = QStringLiteral("是");
const QString N = QStringLiteral("否");

QStringList shownRecords(const Db &local, const QString &subject) {
    Query q(local, examRecordRows(subject).select("kmmc,ksrq,ksjg,czy", "x_ksjgb"));
    QStringList out;
    if (!q.exec()) return {q.error()};
    while (q.next())
        out << q.text("kmmc") + '|' + q.date("ksrq") + '|' + q.text("ksjg") + '|' + q.text("czy");
    return out;
}

QStringList countRows(const Db &local) {
    Query q(local, examCountRows().select("sfzh,km1cs,km2cs,km3cs,km4cs", "x_kscsb"));
    QStringList out;
    if (!q.exec()) return {q.error()};
    while (q.next())
        out << QStringLiteral("%1:%2%3%4%5")
                   .arg(q.text("sfzh"), q.text("km1cs"), q.text("km2cs"), q.text("km3cs"),
                        q.text("km4cs"));
    return out;
}
}  // namespace

TEST(PassRate, RoundsToFourPlacesHalfToEvenAndShowsTheShortestForm) {
    const struct {
        qint64 num, den;
        const char *text;
    } cases[] = {{2, 3, "66.67"}, {1, 2, "50"},    {3, 4, "75"},   {1, 32, "3.12"},
                 {3, 32, "9.38"}, {0, 5, "0"},     {5, 4, "125"},  {-1, 4, "-25"},
                 {1, 3, "33.33"}, {10, 10, "100"}, {1, 80, "1.25"}};
    for (const auto &c : cases)
        EXPECT_EQ(rateText(c.num, c.den), QString::fromLatin1(c.text)) << c.num << "/" << c.den;
}

class ExamResults : public BackendTest {
protected:
    RecordFilter period(const QString &from = "2026-03-01", const QString &to = "2026-03-31") {
        RecordFilter f;
        f.from = from;
        f.to = to;
        f.branch = QStringLiteral("所有分校");
        f.operatorCode = QStringLiteral("001");
        return f;
    }
};

TEST_P(ExamResults, EveryAttemptInThePeriodIsARowAndTheFiguresCountThoseWithAResult) {
    addStudent(env->db(), "A",
               {{"km1yyksrq", QDate(2026, 1, 5)},
                {"km2yyksrq", QDate(2026, 3, 2)},
                {"km2yyksjgf", N},
                {"km2bkksrq1", QDate(2026, 3, 31)},
                {"km2bkksjgf1", Y},
                {"km3yyksrq", QDate(2026, 3, 1)},  // booked, no result yet
                {"km4bkksrq2", QDate(2026, 3, 15)},
                {"km4bkksjgf2", Y}});
    auto n = runExamRecords(env->db(), env->local(), period());
    ASSERT_TRUE(n) << n.message().toStdString();
    EXPECT_EQ(*n, 4);  // the attempt without a result is written too
    EXPECT_EQ(shownRecords(env->local(), "科目2"),
              (QStringList{"科目2|2026-03-02|否|001", "科目2|2026-03-31|是|001"}));
    auto fig = examRecordFigures(env->local(), "科目2");
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->total, 2);
    EXPECT_EQ(fig->passed, 1);
    EXPECT_EQ(fig->failed, 1);
    EXPECT_EQ(fig->rate, "50%");
    // Every subject: the booked subject-3 attempt is neither shown nor counted.
    EXPECT_EQ(shownRecords(env->local(), "").size(), 3);
    EXPECT_EQ(examRecordFigures(env->local(), "")->rate, "66.67%");
    // No rows: no rate.
    auto none = examRecordFigures(env->local(), "科目1");
    EXPECT_EQ(none->total, 0);
    EXPECT_TRUE(none->rate.isEmpty());
}

TEST_P(ExamResults, FiltersNarrowTheStudents) {
    addStudent(env->db(), "A",
               {{"km2yyksrq", QDate(2026, 3, 2)},
                {"km2yyksjgf", Y},
                {"jlxm", QStringLiteral("王教练")},
                {"sfmq", Y}});
    addStudent(env->db(), "B",
               {{"km2yyksrq", QDate(2026, 3, 3)},
                {"km2yyksjgf", N},
                {"jlxm3", QStringLiteral("王师傅")},
                {"fxmc", QStringLiteral("东区")},
                {"pyzjh", QStringLiteral("ls")},
                {"sfmq", N}},
               QStringLiteral("李四"));
    const struct {
        const char *name;
        std::function<void(RecordFilter &)> set;
        int rows;
    } cases[] = {
        {"none", [](RecordFilter &) {}, 2},
        {"pinyin typed in capitals", [](RecordFilter &f) { f.name = "LS"; }, 1},
        {"name", [](RecordFilter &f) { f.name = QStringLiteral("张"); }, 1},
        {"file number", [](RecordFilter &f) { f.dabh = "DAB"; }, 1},
        {"either coach", [](RecordFilter &f) { f.coach = QStringLiteral("王"); }, 2},
        {"subject-3 coach", [](RecordFilter &f) { f.coach = QStringLiteral("王师"); }, 1},
        {"branch", [](RecordFilter &f) { f.branch = QStringLiteral("东区"); }, 1},
        {"interview", [](RecordFilter &f) { f.interview = Y; }, 1},
        {"period", [this](RecordFilter &f) { f = period("2026-03-03", "2026-03-03"); }, 1},
    };
    for (const auto &c : cases) {
        RecordFilter f = period();
        c.set(f);
        auto n = runExamRecords(env->db(), env->local(), f);
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(*n, c.rows) << c.name;
    }
}

TEST_P(ExamResults, APeriodThatIsNoDateIsRefusedAndTheLastListStays) {
    addStudent(env->db(), "A", {{"km2yyksrq", QDate(2026, 3, 2)}, {"km2yyksjgf", Y}});
    ASSERT_TRUE(runExamRecords(env->db(), env->local(), period()));
    for (const auto &[from, to] : {std::pair{"", "2026-03-31"}, std::pair{"2026-03-01", "三月"}}) {
        auto r = runExamRecords(env->db(), env->local(), period(from, to));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.message(), results::kBadPeriod);
        EXPECT_EQ(shownRecords(env->local(), "").size(), 1);
    }
}

TEST_P(ExamResults, CountsTakeEveryDatedAttemptButTheZeroDate) {
    const QDate zero(1899, 12, 30);
    addStudent(env->db(), "A", {{"km1yyksrq", Dialect::null()}, {"km1yyksjgf", Dialect::null()}});
    addStudent(env->db(), "B",
               {{"km1yyksrq", Dialect::null()},
                {"km3yyksrq", QDate(2026, 3, 1)},
                {"km3bkksrq4", QDate(2026, 3, 9)}});
    addStudent(env->db(), "C",
               {{"km1bkksrq1", zero},
                {"km2yyksrq", zero},
                {"km2bkksrq3", QDate(2026, 2, 1)},
                {"km3bkksrq2", zero},
                {"km4yyksrq", QDate(2026, 3, 1)},
                {"km4bkksrq2", QDate(2026, 3, 20)}});
    CountFilter f;
    auto n = runExamCounts(env->db(), env->local(), f);
    ASSERT_TRUE(n) << n.message().toStdString();
    // A has no dated attempt; names are all "张三", so the ID number orders them.
    EXPECT_EQ(countRows(env->local()), (QStringList{"B:0020", "C:1102"}));

    f.text = "C";
    f.from = "2025-12-01";
    f.to = "2025-12-01";
    ASSERT_TRUE(runExamCounts(env->db(), env->local(), f));
    EXPECT_EQ(countRows(env->local()), QStringList{"C:1102"});
    f.from = "2025-12-02";
    ASSERT_TRUE(runExamCounts(env->db(), env->local(), f));
    EXPECT_TRUE(countRows(env->local()).isEmpty());
    f.to = "明天";
    EXPECT_EQ(runExamCounts(env->db(), env->local(), f).message(), results::kBadEnrolment);
}

QV_BOTH_BACKENDS(ExamResults);

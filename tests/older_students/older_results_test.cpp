/*
 * Tests saveOlderResults and the history and make-up queries. The fixture leaves class C1 as the
 * only jx_xxcxb row with sx 3, one coach with dqxys 9, R1 to R3 in training and R4 and R5 waiting
 * with 否, each mirrored in jx_xyjlb, and R1 with bookings for subjects 1 and 2. resultsOf builds
 * the form that is saved. The tests then read jx_xyb, jx_ykb, jx_kscjb, jx_jlb and jx_xyjlb back
 * to check what a save wrote, or that a refused save wrote nothing.
 */
#include <gtest/gtest.h>

#include "older_students/older_results.h"
#include "older_support.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::applications;
using namespace qv::test::older;
using qv::test::BackendTest;

namespace {

const QString kCoach = QStringLiteral("王教练");

// Results fill the subjects in order, and QStringList::value returns an empty string past the end,
// so later subjects get neither result nor date; for example {"合格", "不及格"} sets subjects 0 and 1
// on the given date and leaves the rest empty.
OlderResults resultsOf(const QString &xybh, const QStringList &results, const QString &date) {
    OlderResults r;
    r.xybh = xybh;
    r.xyxm = QStringLiteral("张三");
    r.jlxm = kCoach;
    r.xxcx = QStringLiteral("C1");
    r.bmrq = QStringLiteral("2026-01-05");
    for (int s = 0; s < SubjectCount; ++s) {
        r.subjects[std::size_t(s)].result = results.value(s);
        r.subjects[std::size_t(s)].date = results.value(s).isEmpty() ? QString() : date;
    }
    return r;
}

const QStringList kAllPassed = {"合格", "合格", "合格", "合格"};

}  // namespace

class OlderResultsTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        const Db &db = env->db();
        // jx_xxcxb is emptied first so that C1's row with sx 3 is the only class row the promotion
        // test relies on.
        ASSERT_TRUE(execSql(db, "delete from jx_xxcxb"));
        insertRow(db, "jx_xxcxb", {{"xxcx", QStringLiteral("C1")}, {"sx", 3}});
        insertRow(db, "jx_jlb", {{"jlxm", kCoach}, {"dqxys", 9}});
        // R1..R3 in training with the coach, R4 and R5 waiting for a place (R4 first).
        for (const char *no : {"R1", "R2", "R3", "R4", "R5"}) {
            // QByteArray compares bytewise, so "R4" and "R5" compare at least "R4" and are
            // waiting, while R1 to R3 are in training.
            const bool waiting = QByteArray(no) >= "R4";
            const QString state = waiting ? QStringLiteral("否") : QStringLiteral("在训");
            addStudent(db, QLatin1String(no), QStringLiteral("学员") + QLatin1String(no),
                       {{"sfby", state}});
            // Each student also gets a jx_xyjlb row with the coach and the same sfby, which
            // promotion updates and the xys checks count.
            insertRow(db, "jx_xyjlb",
                      {{"xybh", QLatin1String(no)}, {"jlxm", kCoach}, {"sfby", state}});
        }
        // Only R1 has bookings, so saving R1 shows the results being copied onto both of them.
        addBooking(db, "R1", QStringLiteral("学员R1"), "1");
        addBooking(db, "R1", QStringLiteral("学员R1"), "2");
    }
    // Returns the student's sfby, or an empty string when the student has no row.
    QString state(const char *xybh) {
        return value(env->db(), "select sfby from jx_xyb where xybh= :x", {{":x", xybh}})
            .toString();
    }
};

TEST_P(OlderResultsTest, SavingStoresResultsCopiesThemToBookingsAndSetsProgress) {
    const Db &db = env->db();
    // Subject 1 passed and subject 2 failed on 2026-03-01: ykxsjd becomes 完成, while ekxsjd and the
    // later progress columns become 未完成 even without a result, and ekksrq2 stays NULL.
    ASSERT_TRUE(saveOlderResults(db, resultsOf("R1", {"合格", "不及格"}, "2026-03-01")).ok);
    EXPECT_EQ(count(db,
                    "select count(*) from jx_xyb where xybh='R1' and ykkscj='合格' and "
                    "ekkscj='不及格' and ykxsjd='完成' and ekxsjd='未完成' and "
                    "ekxsjd2='未完成' and skxsjd='未完成' and ykksrq= :d and ekksrq2 is null",
                    {{":d", db.dialect().date(QDate(2026, 3, 1))}}),
              1);
    // Both of R1's booking rows receive the same ykkscj and ekkscj.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_ykb where xybh='R1' and ykkscj='合格' and "
                    "ekkscj='不及格'"),
              2);
    // A partial pass leaves R1 in training.
    EXPECT_EQ(state("R1"), "在训");
}

// A failed result adds a history row each time it is saved; a pass once per subject.
TEST_P(OlderResultsTest, FailuresAddARowEachSaveAPassOnlyOnce) {
    const Db &db = env->db();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(saveOlderResults(db, resultsOf("R2", {"合格", "不及格"}, "2026-03-01")).ok);
    // Each of the two identical saves adds a 二科桩考 failure with sfbk 是 and zcs 1, so there are two
    // rows.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_kscjb where xybh='R2' and kmmc='二科桩考' and "
                    "ykcj='不及格' and sfbk='是' and zcs=1"),
              2);
    // The passed 一科 row is written once across both saves, which brings R2's total to three.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_kscjb where xybh='R2' and kmmc='一科' and "
                    "ykcj='合格' and sfbk='否'"),
              1);
    EXPECT_EQ(count(db, "select count(*) from jx_kscjb where xybh='R2'"), 3);
}

// When a student passes all four, the coach's free place goes to the first waiting
// student (lowest iid) as far as the class's capacity allows; a class without a row
// in jx_xxcxb has capacity 0 and promotes nobody.
TEST_P(OlderResultsTest, PassingAllFourFillsTheCoachsPlaceFromTheQueue) {
    // r4 and r5 are the expected sfby of the waiting students, and waitingCount the expected dqxys
    // and xys after the save: with capacity 3, R1 leaving lets R4 in and one still waits; without
    // a class row nobody moves and two wait.
    const struct {
        const char *what;
        bool classKnown;
        QString r4, r5;
        int waitingCount;
    } cases[] = {
        {"capacity 3", true, "在训", "否", 1},
        {"class missing", false, "否", "否", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown and SetUp are called by hand so that each case starts from freshly seeded rows
        // rather than from the previous case's promotion.
        TearDown();
        SetUp();
        const Db &db = env->db();
        if (!c.classKnown) {
            ASSERT_TRUE(execSql(db, "delete from jx_xxcxb"));
        }
        ASSERT_TRUE(saveOlderResults(db, resultsOf("R1", kAllPassed, "2026-03-01")).ok);
        // Passing all four subjects sets R1 to 是 in both jx_xyb and jx_xyjlb.
        EXPECT_EQ(state("R1"), "是");
        EXPECT_EQ(value(db, "select sfby from jx_xyjlb where xybh='R1'").toString(), "是");
        EXPECT_EQ(state("R2"), "在训");
        EXPECT_EQ(state("R4"), c.r4);
        EXPECT_EQ(state("R5"), c.r5);
        // The allocation of a promoted student follows, so the waiting count is true.
        EXPECT_EQ(value(db, "select sfby from jx_xyjlb where xybh='R4'").toString(), c.r4);
        // The coach's dqxys, seeded as 9, is rewritten to the number still waiting.
        EXPECT_EQ(value(db, "select dqxys from jx_jlb where jlxm= :j", {{":j", kCoach}}).toInt(),
                  c.waitingCount);
        // All five of the coach's jx_xyjlb rows get xys equal to that same count.
        EXPECT_EQ(count(db, "select count(*) from jx_xyjlb where jlxm= :j and xys= :n",
                        {{":j", kCoach}, {":n", c.waitingCount}}),
                  5);
    }
}

// A result without its date is refused before anything is written: no result without
// the attempt it belongs to, and the form stays to be corrected.
TEST_P(OlderResultsTest, AResultWithoutADateIsRefusedAndNothingIsWritten) {
    const Db &db = env->db();
    // control names the form field that the refusal must point to.
    const struct {
        const char *what;
        OlderResults r;
        QString control;
    } cases[] = {
        {"subject 1 failed, no date",
         [] {
             // Subject 1 has a result, but the date argument is empty, so its date is empty.
             auto r = resultsOf("R2", {"不及格"}, {});
             return r;
         }(),
         "Edit3"},
        {"road test with a date that is none",
         [] {
             auto r = resultsOf("R2", {"合格", "合格", "合格"}, "2026-03-01");
             // 2026-02-30 is not a calendar date, so the road-test date counts as missing although
             // text is present.
             r.subjects[Subject2Road].date = QStringLiteral("2026-02-30");
             return r;
         }(),
         "Edit6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Status s = saveOlderResults(db, c.r);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.control, c.control);
        // Neither case writes a history row or sets R2's ykkscj or ykxsjd.
        EXPECT_EQ(count(db, "select count(*) from jx_kscjb"), 0);
        EXPECT_EQ(count(db,
                        "select count(*) from jx_xyb where xybh='R2' and (ykkscj is not null "
                        "or ykxsjd is not null)"),
                  0);
    }
}

TEST_P(OlderResultsTest, ResultsOfAStudentTheTableDoesNotHoldChangeNothing) {
    const Db &db = env->db();
    // NOBODY has no jx_xyb row, so the save fails without writing history or setting anyone to 是.
    EXPECT_FALSE(saveOlderResults(db, resultsOf("NOBODY", kAllPassed, "2026-03-01")).ok);
    EXPECT_EQ(count(db, "select count(*) from jx_kscjb"), 0);
    EXPECT_EQ(count(db, "select count(*) from jx_xyb where sfby='是'"), 0);
}

TEST_P(OlderResultsTest, HistoryRowsAreListedPerStudentAndDeletedOneAtATime) {
    const Db &db = env->db();
    ASSERT_TRUE(saveOlderResults(db, resultsOf("R2", {"不及格"}, "2026-03-01")).ok);
    ASSERT_TRUE(saveOlderResults(db, resultsOf("R3", {"合格"}, "2026-03-02")).ok);
    // The statement is rerun after the deletion, so the same query shows R2's row gone.
    const Statement mine = historyOf("R2").select("iid,kmmc", "jx_kscjb");
    ASSERT_EQ(column(db, mine, "kmmc"), QStringList{"一科"});
    // Deletes by the iid of R2's only history row; R3's row must stay.
    ASSERT_TRUE(deleteHistoryRow(db, column(db, mine, "iid").first().toLongLong()).ok);
    EXPECT_TRUE(column(db, mine, "kmmc").isEmpty());
    EXPECT_EQ(count(db, "select count(*) from jx_kscjb where xybh='R3'"), 1);
}

// Unchanged, the make-up list shows every student in training with any failed
// result, the road test included; the subject choices filter on result and date.
TEST_P(OlderResultsTest, MakeUpListFindsFailedResultsOfStudentsInTraining) {
    const Db &db = env->db();
    const QDate d(2026, 3, 1);
    // Writes 不及格 and date d into the named result and date columns of one student; the column
    // names are spliced in with arg, and the values are bound.
    auto set = [&](const char *no, const char *result, const char *date) {
        Query q(db, QStringLiteral("update jx_xyb set %1='不及格', %2= :d where xybh= :x")
                        .arg(QLatin1String(result), QLatin1String(date)));
        q.bind(":d", d).bind(":x", QLatin1String(no));
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    };
    set("R1", "ekkscj2", "ekksrq2");
    set("R2", "ykkscj", "ykksrq");
    set("R4", "skkscj", "skksrq");
    set("R5", "ykkscj", "ykksrq");
    // R5 failed ykkscj like R2, but setting its sfby to 是 keeps it out of every expected list.
    ASSERT_TRUE(execSql(db, "update jx_xyb set sfby='是' where xybh='R5'"));
    // R2's failure on 2026-03-01 falls before the 2026-03-02 start, so that case is empty;
    // Subject2 finds nobody because R1's failure is in ekkscj2, and Subject3 finds R4 through
    // skkscj.
    const struct {
        MakeUp which;
        QString from, to;
        QStringList expected;
    } cases[] = {
        {MakeUp::Any, "2025-09-01", "2026-09-01", {"R1", "R2", "R4"}},
        {MakeUp::Subject1, "2025-09-01", "2026-09-01", {"R2"}},
        {MakeUp::Subject1, "2026-03-02", "2026-09-01", {}},
        {MakeUp::Subject2, {}, {}, {}},
        {MakeUp::Subject3, {}, {}, {"R4"}},
    };
    for (const auto &c : cases) {
        MakeUpFilter f;
        f.which = c.which;
        f.from = c.from;
        f.to = c.to;
        // makeUpQuery can fail, so ok() is asserted before the condition is turned into a select.
        auto q = makeUpQuery(f);
        ASSERT_TRUE(q.ok()) << q.message().toStdString();
        EXPECT_EQ(column(db, q->select("xybh", "jx_xyb"), "xybh"), c.expected);
    }
}

QV_BOTH_BACKENDS(OlderResultsTest);

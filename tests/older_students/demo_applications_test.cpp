/*
 * Checks admin::demo::writeApplicationsDemo, which the fixture runs inside a transaction with 7,
 * today's date and operators 001 and 002, collecting per-table counts in written. One test shows
 * that an empty jx_xyb gets no bookings or history. The other seeds 120 students and checks,
 * purely in SQL, that the generated jx_xyb flags, jx_ykb bookings and jx_kscjb history agree with
 * one another.
 */
#include <gtest/gtest.h>

#include "admin/demo_applications.h"
#include "older_students/exam_applications.h"
#include "older_students/exam_bookings.h"
#include "older_support.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::test::older;
using qv::test::BackendTest;

class DemoApplications : public BackendTest {
protected:
    // Wraps the writer in inTransaction and returns its Status; written is a member so that a test
    // can read the counts after the call.
    Status run() {
        return inTransaction(env->db(), [&](Transaction &) {
            return admin::demo::writeApplicationsDemo(env->db(), 7, QDate::currentDate(),
                                                      {"001", "002"}, &written);
        });
    }
    std::map<QString, qint64> written;
};

// With no students the writer must still succeed and add no booking or history rows.
TEST_P(DemoApplications, AnEmptyOlderTableGetsNothing) {
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(count(env->db(), "select count(*) from jx_ykb"), 0);
    EXPECT_EQ(count(env->db(), "select count(*) from jx_kscjb"), 0);
}

// The rows that are there get applications, bookings and results that agree with
// one another, so every window has something believable to show.
TEST_P(DemoApplications, FillsConsistentApplicationsBookingsAndResults) {
    const Db &db = env->db();
    const QString states[] = {"否", "在训", "在训", "是"};
    // The 120 students D000 to D119 cycle sfby through 否, 在训, 在训, 是; every tenth one (i % 10 == 9)
    // has sftf 是; bmrq steps back 3 days per student from 20 days ago, so D119 enrolled 20 + 3 ×
    // 119 = 377 days ago.
    for (int i = 0; i < 120; ++i)
        addStudent(db, QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("学员%1").arg(i),
                   {{"sfby", states[i % 4]},
                    {"sftf", i % 10 == 9 ? QStringLiteral("是") : QStringLiteral("否")},
                    {"bmrq", QDate::currentDate().addDays(-20 - 3 * i)}});
    ASSERT_TRUE(run().ok);

    // More than 30 students must get sfkssq 是 with an sqksrq date, and a student marked 否 never
    // carries one.
    EXPECT_GT(count(db, "select count(*) from jx_xyb where sfkssq='是' and sqksrq is not null"),
              30);
    EXPECT_GT(count(db, "select count(*) from jx_xyb where sfkssq='否' and sqksrq is null"), 0);
    EXPECT_EQ(count(db, "select count(*) from jx_xyb where sfkssq='否' and sqksrq is not null"), 0);
    // A student with sftf 是 whose sfby is not 是 must never be given sfkssq 是.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_xyb where sftf='是' and sfby<>'是' and "
                    "sfkssq='是'"),
              0);
    // Bookings of every subject, confirmed ones dated and signed, belonging to students.
    for (const char *bz : {"1", "2", "3"})
        EXPECT_GT(count(db, "select count(*) from jx_ykb where bz= :b", {{":b", bz}}), 0) << bz;
    // Confirmed bookings always carry ykqrrq and an ykr taken from the two operators passed in
    // run().
    EXPECT_EQ(count(db,
                    "select count(*) from jx_ykb where sfyk='是' and (ykqrrq is null or "
                    "ykr not in ('001','002'))"),
              0);
    EXPECT_EQ(count(db, "select count(*) from jx_ykb where sfyk='否' and ykqrrq is not null"), 0);
    // Students waiting for their next subject: some bookings not confirmed yet.
    EXPECT_GT(count(db, "select count(*) from jx_ykb where sfyk='否'"), 0);
    // Every booking's xybh must exist in jx_xyb.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_ykb k where not exists (select 1 from jx_xyb x "
                    "where x.xybh=k.xybh)"),
              0);
    // Subject 1 bookings must number as many as the distinct students with any booking.
    EXPECT_EQ(count(db, "select count(*) from jx_ykb where bz='1'"),
              count(db, "select count(*) from (select distinct xybh from jx_ykb) t"));
    // History: a failure calls for a make-up; the result on the student is his last attempt.
    EXPECT_GT(count(db, "select count(*) from jx_kscjb where ykcj='不及格' and sfbk='是'"), 0);
    // In jx_kscjb, ykcj 合格 goes with sfbk 否 and any other result with sfbk 是; the query counts
    // rows where the two comparisons disagree.
    EXPECT_EQ(count(db, "select count(*) from jx_kscjb where (ykcj='合格') <> (sfbk='否')"), 0);
    // When ykkscj is set on a student, it must equal the ykcj of his latest 一科 row in jx_kscjb,
    // ordered by ykrq and then iid.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_xyb x where ykkscj is not null and ykkscj<>'' "
                    "and ykkscj <> (select h.ykcj from jx_kscjb h where h.xybh=x.xybh and "
                    "h.kmmc='一科' order by h.ykrq desc, h.iid desc limit 1)"),
              0);
    // A student with ykkscj 合格 must have ykxsjd 完成.
    EXPECT_EQ(count(db, "select count(*) from jx_xyb where ykkscj='合格' and ykxsjd<>'完成'"), 0);
    EXPECT_GT(written[QStringLiteral("jx_kscjb")], 0);
}

QV_BOTH_BACKENDS(DemoApplications);

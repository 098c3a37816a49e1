// The initialisation of the books: the listed tables are emptied in order with their
// progress positions; everything else keeps its rows; a stopping failure changes nothing.

#include <gtest/gtest.h>

#include "admin/reset_books.h"
#include "finance/fee_support.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::admin;
using qv::test::BackendTest;

namespace {
qlonglong rowsIn(const Db &db, const QString &table) {
    return test::count(db, QStringLiteral("select count(*) from ") + table);
}
}  // namespace

class ResetBooks : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::addStudent(env->db(), test::kStudentId, "张三", "3000");
        auto saved = finance::saveFeeReceipt(env->db(), test::validReceipt(), test::newReceipt());
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
        test::exec(env->db(), "insert into jx_clb(cphm) values('京A12345')");
        test::exec(env->db(), "insert into x_gmsjb(xyxm) values('李四')");
        test::exec(env->db(), "insert into jx_xyb(xyxm) values('王五')");
        test::exec(env->db(), "insert into jx_ykdyb(xyxm) values('王五')");
    }
    // Tables with rows before the run that the initialisation empties.
    const QStringList emptied{"x_gmsjb",  "jx_clb",   "jx_dwmcb", "jx_fyb",
                              "jx_fymxb", "jx_xtbmb", "jx_xyb",   "jx_ykdyb"};
};

TEST_P(ResetBooks, EmptiesTheListedTablesAndKeepsTheRest) {
    for (const QString &t : emptied) ASSERT_GT(rowsIn(env->db(), t), 0) << t.toStdString();
    QList<int> positions;
    ASSERT_TRUE(resetBooks(env->db(), [&](int p) { positions << p; }).ok);
    EXPECT_EQ(positions, (QList<int>{10, 30, 30, 50, 60, 70, 100}));
    for (const ResetStep &s : resetSteps())
        EXPECT_EQ(rowsIn(env->db(), s.table), 0) << s.table.toStdString();
    for (const char *kept : {"xjx_xyb", "userk", "scd", "fcd", "lbb", "x_bkcxb"})
        EXPECT_GT(rowsIn(env->db(), kept), 0) << kept;
    // Run again at once: nothing more to delete, no failure.
    EXPECT_TRUE(resetBooks(env->db()).ok);
}

TEST_P(ResetBooks, AMissingTableWhoseFailureIsIgnoredDoesNotStopIt) {
    ASSERT_TRUE(execSql(env->db(), "drop table jx_fymxb").ok);
    ASSERT_TRUE(resetBooks(env->db()).ok);
    for (const QString &t : emptied)
        if (t != "jx_fymxb") EXPECT_EQ(rowsIn(env->db(), t), 0) << t.toStdString();
}

// A failure halfway used to leave the books half-emptied: the tables before the failing
// step were empty, those after kept their rows.
TEST_P(ResetBooks, AStoppingFailureHalfwayChangesNothing) {
    std::map<QString, qlonglong> before;
    for (const QString &t : emptied) before[t] = rowsIn(env->db(), t);
    // Step 14 of 19 fails.
    ASSERT_TRUE(execSql(env->db(), "drop table jx_xyb").ok);

    QList<int> positions;
    const Status s = resetBooks(env->db(), [&](int p) { positions << p; });
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.message.isEmpty());
    EXPECT_EQ(positions, (QList<int>{10, 30, 30, 50}));
    for (const QString &t : emptied)
        if (t != "jx_xyb") EXPECT_EQ(rowsIn(env->db(), t), before[t]) << t.toStdString();
}

QV_BOTH_BACKENDS(ResetBooks);

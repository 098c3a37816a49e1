// A receipt deleted on one workstation while another takes money from the same student,
// and opening amounts entered meanwhile: the stored balance counts exactly what is left.
#include <gtest/gtest.h>

#include "balance_support.h"
#include "fee_query_support.h"
#include "fee_support.h"
#include "finance/fee_queries.h"
#include "finance/integrity.h"
#include "finance/opening_balances.h"
#include "support/test_env.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

const QString kId = QStringLiteral("110101199003071234");
constexpr int kRounds = 12;

// A tuition receipt of 100 saved through the fee window's own save path.
QString takeMoney(const Db &db, const QString &djh) {
    auto saved =
        saveFeeReceipt(db, test::validReceipt(djh, QStringLiteral("100"), kId), test::newReceipt());
    return saved ? QString() : saved.message();
}

// Round i: workstation 0 deletes receipt OLD<i> (and enters opening amounts of the
// other kinds in the first two rounds), workstation 1 takes a new tuition receipt.
QString deleteOrTakeMoney(const Db &db, int which, int i) {
    if (which == 1) return takeMoney(db, QStringLiteral("NEW%1").arg(i));
    if (auto s = deleteReceipt(db, QStringLiteral("OLD%1").arg(i)); !s) return s.message;
    const QString kind = i % 2 ? QStringLiteral("是") : QStringLiteral("其它");
    if (i < 2)
        if (auto s = addOpening(db, {kId, "张三", "10", "总校区", kind}); !s) return s.message;
    return {};
}

}  // namespace

class FeeQueryConcurrency : public BackendTest {};

TEST_P(FeeQueryConcurrency, DeletingWhileAnotherWorkstationTakesMoneyKeepsTheBalanceRight) {
    const Db &db = env->db();
    addStudent(db, {QStringLiteral("张三"), kId, "5000"});
    for (int i = 0; i < kRounds; ++i)
        addReceipt(db, {QStringLiteral("OLD%1").arg(i), "张三", kId, "100"});
    ASSERT_TRUE(refreshStudentBalance(db, kId));

    const DbConfig config = env->dbhouse().centralConfig(env->server());
    const auto errors = test::runTwoWorkstations(config, "feeq_ws", kRounds, deleteOrTakeMoney);
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();

    // Every old receipt gone, every new one counted; one opening amount of each other kind.
    EXPECT_EQ(count(db, "select count(*) from jx_fyb where djh like 'OLD%'"), 0);
    EXPECT_EQ(balances(db, kId),
              QStringLiteral("%1/%2/10/10").arg(100 * kRounds).arg(5000 - 100 * kRounds));
}

namespace {

// Round i: one workstation changes receipt R<i> (two lines of 100 become three of 50),
// the other deletes it, both at once through the windows' own paths.
QString changeOrDelete(const Db &db, int which, int i) {
    const QString djh = QStringLiteral("CW240305001%1").arg(i, 3, 10, QLatin1Char('0'));
    if (which == 0) {
        const Status s = deleteReceipt(db, djh);
        return s ? QString() : s.message;
    }
    FeeReceipt r = test::validReceipt(djh, QStringLiteral("50"), kId);
    for (int l = 1; l < 3; ++l) {
        r.lines[l] = r.lines[0];
        r.lines[l].name = QStringLiteral("学费%1").arg(l);
    }
    r.recompute();
    auto saved = saveFeeReceipt(db, r, test::changeOf(djh));
    return saved ? QString() : saved.message();
}

}  // namespace

TEST_P(FeeQueryConcurrency, ChangingAndDeletingOneReceiptAtOnceLeavesItWholeOrGone) {
    const Db &db = env->db();
    addStudent(db, {QStringLiteral("张三"), kId, "5000"});
    for (int i = 0; i < kRounds; ++i) {
        FeeReceipt r = test::validReceipt(
            QStringLiteral("CW240305001%1").arg(i, 3, 10, QLatin1Char('0')), "100", kId);
        r.lines[1] = r.lines[0];
        r.lines[1].name = QStringLiteral("资料费");
        r.recompute();
        ASSERT_TRUE(saveFeeReceipt(db, r, test::newReceipt()));
    }

    const DbConfig config = env->dbhouse().centralConfig(env->server());
    const auto errors = test::runTwoWorkstations(config, "feeq_cd", kRounds, changeOrDelete);
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();

    // Every receipt is either the whole change (three lines summing to its total) or gone
    // with all its lines; no header without lines, no lines without a header.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_fymxb m where not exists "
                    "(select 1 from jx_fyb h where h.djh=m.djh)"),
              0);
    EXPECT_EQ(count(db,
                    "select count(*) from jx_fyb h where not exists "
                    "(select 1 from jx_fymxb m where m.djh=h.djh)"),
              0);
    EXPECT_EQ(count(db,
                    "select count(*) from jx_fyb h where zje <> "
                    "(select sum(je) from jx_fymxb m where m.djh=h.djh)"),
              0);
    EXPECT_EQ(count(db, "select count(*) from jx_fymxb where mc='资料费'"), 0);
    const qlonglong kept = count(db, "select count(*) from jx_fyb");
    EXPECT_EQ(balances(db, kId).section('/', 0, 1),
              QStringLiteral("%1/%2").arg(150 * kept).arg(5000 - 150 * kept));
}

namespace {

const QString kToA = QStringLiteral("110101199003071111");
const QString kToB = QStringLiteral("110101199003072222");

// Round i: both workstations change receipt M<i> at once, each moving it to a student of
// its own.
QString moveToOwnStudent(const Db &db, int which, int i) {
    const QString djh = QStringLiteral("CW240305002%1").arg(i, 3, 10, QLatin1Char('0'));
    auto r = loadFeeReceipt(db, djh);
    if (!r) return r.message();
    r->idNumber = which == 0 ? kToA : kToB;
    r->recompute();
    auto saved = saveFeeReceipt(db, *r, test::changeOf(djh));
    return saved ? QString() : saved.message();
}

}  // namespace

// The second change waits for the first, which replaced the receipt meanwhile: it takes
// the receipt from the student the first one gave it to, whose balance follows.
TEST_P(FeeQueryConcurrency, TwoChangesMovingOneReceiptAtOnceLeaveEveryBalanceRight) {
    const Db &db = env->db();
    addStudent(db, {QStringLiteral("张三"), kId, "5000"});
    addStudent(db, {QStringLiteral("李四"), kToA, "5000"});
    addStudent(db, {QStringLiteral("王五"), kToB, "5000"});
    for (int i = 0; i < kRounds; ++i)
        ASSERT_TRUE(saveFeeReceipt(
            db,
            test::validReceipt(QStringLiteral("CW240305002%1").arg(i, 3, 10, QLatin1Char('0')),
                               "100", kId),
            test::newReceipt()));

    const DbConfig config = env->dbhouse().centralConfig(env->server());
    const auto errors = test::runTwoWorkstations(config, "feeq_mv", kRounds, moveToOwnStudent);
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();

    EXPECT_EQ(count(db, "select count(*) from jx_fyb"), kRounds);
    auto report = checkIntegrity(db);
    ASSERT_TRUE(report) << report.message().toStdString();
    QStringList findings;
    for (const Finding &f : report->findings) findings << f.line();
    EXPECT_EQ(findings, QStringList());
}

QV_BOTH_BACKENDS(FeeQueryConcurrency);

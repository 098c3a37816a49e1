// The debt register: debts, repayments, the paid and unpaid lists, the statistics, and
// two workstations repaying one debt at once.
#include <gtest/gtest.h>

#include "app/docnumber.h"
#include "fee_support.h"
#include "finance/arrears.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

Debt debt(const QString &zddh, const QString &name, const QString &amount,
          const QString &djrq = QStringLiteral("2024-03-01")) {
    Debt d;
    d.zddh = zddh;
    d.khmc = name;
    d.lxdh = QStringLiteral("13900000000");
    d.sfzh = QStringLiteral("110101199003071234");
    d.zy = QStringLiteral("借款");
    d.qkje = amount;
    d.yghrq = QStringLiteral("2024-06-30");
    d.djrq = djrq;
    d.fxmc = QStringLiteral("总校区");
    return d;
}

// What the repayment dialog saves for a debt: opened on the debt, an amount typed.
Result<DebtAmounts> repay(const Db &db, const QString &qkdh, const QString &zddh,
                          const QString &amount,
                          const QString &date = QStringLiteral("2024-03-10")) {
    auto r = newRepayment(db, qkdh);
    if (!r) return r.status();
    r->zddh = zddh;
    r->hkje = amount;
    r->djrq = date;
    return saveRepayment(db, *r, QStringLiteral("admin"));
}

QString amounts(const Db &db, const QString &zddh) {
    auto a = debtAmounts(db, zddh);
    if (!a) return a.message();
    return a->repaid.toText() + "/" + a->open.toText();
}

QStringList listed(const Db &db, DebtState state) {
    DebtFilter f;
    f.state = state;
    auto q = debtQuery(f);
    QStringList out;
    if (!q) return {q.message()};
    for (const auto &row : rows(db, q->select("zddh", "x_khqkmxb").sql, q->binds))
        out << row.value("zddh");
    return out;
}

}  // namespace

class Arrears : public BackendTest {
protected:
    const Db &db() { return env->db(); }
};

TEST_P(Arrears, RepaymentsAddUpAndMoveTheDebtBetweenOpenAndPaidOff) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK2", "赵六", "80"), "admin"));
    // Not repaid yet: nothing repaid stored, all of it outstanding.
    EXPECT_EQ(rows(db(), "select yhkje,whkje from x_khqkmxb where zddh='QK1'")[0].value("yhkje"),
              "<null>");
    EXPECT_EQ(amounts(db(), "QK1"), "0/1000");

    ASSERT_TRUE(repay(db(), "QK1", "HK1", "300"));
    auto second = repay(db(), "QK1", "HK2", "200");
    ASSERT_TRUE(second) << second.message().toStdString();
    EXPECT_EQ(second->repaid.toText(), "500");
    EXPECT_EQ(amounts(db(), "QK1"), "500/500");
    EXPECT_EQ(listed(db(), DebtState::Open), (QStringList{"QK1", "QK2"}));
    EXPECT_EQ(listed(db(), DebtState::PaidOff), QStringList());

    ASSERT_TRUE(repay(db(), "QK1", "HK3", "600"));
    EXPECT_EQ(amounts(db(), "QK1"), "1100/-100");
    EXPECT_EQ(listed(db(), DebtState::Open), QStringList{"QK2"});
    EXPECT_EQ(listed(db(), DebtState::PaidOff), QStringList{"QK1"});
    EXPECT_EQ(listed(db(), DebtState::All), (QStringList{"QK1", "QK2"}));

    // Deleting the 600 opens it again.
    auto back = deleteRepayment(db(), "HK3");
    ASSERT_TRUE(back) << back.message().toStdString();
    EXPECT_EQ(back->open.toText(), "500");
    EXPECT_EQ(amounts(db(), "QK1"), "500/500");
    EXPECT_EQ(listed(db(), DebtState::Open), (QStringList{"QK1", "QK2"}));
    // The student balance is not part of the register.
    EXPECT_EQ(count(db(), "select count(*) from xjx_xyb"), 0);
}

TEST_P(Arrears, ARepaymentSavedWhileAnotherDialogWasOpenIsCounted) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    // Two dialogs open on the same debt (two workstations), then both save.
    auto first = newRepayment(db(), "QK1");
    auto second = newRepayment(db(), "QK1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->owedShown, "1000");
    EXPECT_EQ(second->repaidShown, "");
    first->zddh = "HK1";
    first->hkje = "300";
    second->zddh = "HK2";
    second->hkje = "200.5";
    ASSERT_TRUE(saveRepayment(db(), *first, "admin"));
    auto saved = saveRepayment(db(), *second, "admin");
    ASSERT_TRUE(saved);
    EXPECT_EQ(amounts(db(), "QK1"), "500.5/499.5");
    EXPECT_EQ(saved->open.toText(), "499.5");
}

TEST_P(Arrears, RepaymentChecksAndValuesStored) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    auto r = newRepayment(db(), "QK1");
    ASSERT_TRUE(r);
    r->zddh = "HK1";
    struct Case {
        QString qkdh, khmc, hkje, djrq, message;
    } cases[] = {
        {"", "王五", "1", "", "欠款单号不能为空！"},
        {"QK1", "", "1", "", "客户名称单号不能为空！"},
        {"QK1", "王五", "", "", "还款金额不能为空！"},
        {"QK1", "王五", "1x", "", "“1x”不是正确的金额"},
        {"QK1", "王五", "-1", "", "还款金额不能为负数！"},
        {"QK1", "王五", "1", "2024-13-45", "“2024-13-45”不是正确的日期"},
        {"QK9", "王五", "1", "", "这笔欠款已被删除，不能还款！"},
    };
    for (const Case &c : cases) {
        Repayment x = *r;
        x.qkdh = c.qkdh;
        x.khmc = c.khmc;
        x.hkje = c.hkje;
        x.djrq = c.djrq;
        const auto s = saveRepayment(db(), x, "admin");
        EXPECT_FALSE(s) << c.message.toStdString();
        EXPECT_EQ(s.message(), c.message);
    }
    EXPECT_EQ(count(db(), "select count(*) from x_hkb"), 0);

    // A repayment of 0 is stored like any other; its branch is its debt's.
    r->hkje = "0";
    r->sddh = "P-7";
    r->zy = "现金还款";
    r->djrq = "2024-03-10";
    ASSERT_TRUE(saveRepayment(db(), *r, "op1"));
    const auto row = rows(db(), "select * from x_hkb")[0];
    EXPECT_EQ(row.value("qkdh"), "QK1");
    EXPECT_EQ(row.value("sddh"), "P-7");
    EXPECT_EQ(row.value("khmc"), "王五");
    EXPECT_EQ(row.value("sfzh"), "110101199003071234");
    EXPECT_EQ(row.value("djrq"), "2024-03-10");
    EXPECT_EQ(row.value("czy"), "op1");
    EXPECT_EQ(row.value("fxmc"), "总校区");
    EXPECT_EQ(amounts(db(), "QK1"), "0/1000");
}

TEST_P(Arrears, RepaymentsShownWithTheFirstDebtFollowTheBranch) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    ASSERT_TRUE(repay(db(), "QK1", "HK1", "100", "2024-03-10"));
    ASSERT_TRUE(repay(db(), "QK1", "HK2", "50", "2024-03-09"));
    // A repayment stored under another name than its debt's branch.
    ASSERT_TRUE(execSql(db(), "update x_hkb set fxmc='所有分校' where zddh='HK1'").ok);
    const Condition any = repaymentsOf("QK1");
    EXPECT_EQ(count(db(), any.select("count(*)", "x_hkb", false).sql, any.binds), 2);
    const auto all = rows(db(), any.select("zddh", "x_hkb").sql, any.binds);
    EXPECT_EQ(all[0].value("zddh"), "HK2");  // by date
    const Condition branch = repaymentsOf("QK1", "总校区");
    EXPECT_EQ(count(db(), branch.select("count(*)", "x_hkb", false).sql, branch.binds), 1);
}

TEST_P(Arrears, DebtChecksComeInOrderAndWriteNothing) {
    struct Case {
        QString khmc, qkje, yghrq, fxmc, message, control, djrq = QStringLiteral("2024-03-01");
    } cases[] = {
        {"", "1", "2024-06-30", "总校区", "客户名称不能为空！", "Edit3"},
        {"王五", "", "2024-06-30", "总校区", "欠款金额不能为空！", "Edit5"},
        {"王五", "1", "", "总校区", "应归还日期不能为空！", "Edit6"},
        {"王五", "0.00", "2024-06-30", "总校区", "欠款金额不能为零！", "Edit5"},
        {"王五", "1", "2024-06-30", "", "分校名称不能为空！", "ComboBox8"},
        {"王五", "1", "2024-06-30", "所有分校", "分校名称不能为所有分校！", "ComboBox8"},
        {"王五", "1 000x", "2024-06-30", "总校区", "“1 000x”不是正确的金额", "Edit5"},
        {"王五", "-1000", "2024-06-30", "总校区", "欠款金额不能为负数！", "Edit5"},
        {"王五", "1", "明天", "总校区", "“明天”不是正确的日期", "Edit6"},
        // Without its registration date a debt is missing from every list of a period.
        {"王五", "1", "2024-06-30", "总校区", "登记日期不能为空！", "Edit7", ""},
    };
    for (const Case &c : cases) {
        Debt d = debt("QK1", c.khmc, c.qkje, c.djrq);
        d.yghrq = c.yghrq;
        d.fxmc = c.fxmc;
        const auto s = saveDebt(db(), d, "admin");
        EXPECT_FALSE(s) << c.message.toStdString();
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(s.status().control, c.control);
    }
    EXPECT_EQ(count(db(), "select count(*) from x_khqkmxb"), 0);
    EXPECT_EQ(count(db(), "select count(*) from x_zyb"), 0);
}

TEST_P(Arrears, ChangingADebtWithABadValueKeepsTheStoredDebt) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    for (const auto &[amount, due, registered] :
         {std::tuple{"12x", "2024-06-30", "2024-03-01"}, std::tuple{"900", "2024-02-30", ""},
          std::tuple{"900", "2024-06-30", "昨天"}}) {
        Debt changed = debt("QK1", "王五改", amount);
        changed.yghrq = due;
        changed.djrq = registered;
        EXPECT_FALSE(saveDebt(db(), changed, "admin"));
        const auto stored = rows(db(), "select khmc from x_khqkmxb");
        ASSERT_EQ(stored.size(), 1u) << amount;
        EXPECT_EQ(stored[0].value("khmc"), "王五");
        EXPECT_EQ(amounts(db(), "QK1"), "0/1000");
    }
    // A good change replaces it.
    auto saved = saveDebt(db(), debt("QK1", "王五改", "900"), "op1");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->changed);
    const auto stored = rows(db(), "select khmc,czy from x_khqkmxb");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value("khmc"), "王五改");
    EXPECT_EQ(stored[0].value("czy"), "op1");
    EXPECT_EQ(amounts(db(), "QK1"), "0/900");
}

TEST_P(Arrears, ADebtWithRepaymentsIsNotReplacedAndDeletingItTakesThemAlong) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK2", "赵六", "50"), "admin"));
    ASSERT_TRUE(repay(db(), "QK1", "HK1", "300"));
    ASSERT_TRUE(repay(db(), "QK2", "HK2", "10"));
    EXPECT_EQ(*debtHasRepayments(db(), "QK1"), true);
    // A change dialog opened before the repayment came in cannot undo it.
    const auto refused = saveDebt(db(), debt("QK1", "王五", "2000"), "admin");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "存在还款记录了，不能修改了！");
    EXPECT_EQ(amounts(db(), "QK1"), "300/700");

    ASSERT_TRUE(deleteDebt(db(), "QK1"));
    EXPECT_EQ(count(db(), "select count(*) from x_khqkmxb"), 1);
    EXPECT_EQ(count(db(), "select count(*) from x_hkb where qkdh='QK1'"), 0);
    EXPECT_EQ(count(db(), "select count(*) from x_hkb"), 1);
}

TEST_P(Arrears, SummariesAreRememberedOnce) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK2", "赵六", "80"), "admin"));
    auto r = newRepayment(db(), "QK1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->debtSummary, "借款");
    r->zddh = "HK1";
    r->hkje = "1";
    r->zy = "转账";
    ASSERT_TRUE(saveRepayment(db(), *r, "admin"));
    EXPECT_EQ(rows(db(), "select zymc from x_zyb order by zymc").size(), 2u);
    EXPECT_EQ(count(db(), "select count(*) from x_zyb where zymc='借款'"), 1);
}

TEST_P(Arrears, StatisticsOweWhatTheDebtsLessTheRepaymentsInTheRange) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "800", "2024-03-01"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK2", "王五", "400", "2024-03-05"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK3", "赵六", "70", "2024-03-05"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK4", "王五", "999", "2023-01-01"), "admin"));  // outside
    ASSERT_TRUE(repay(db(), "QK1", "HK1", "300", "2024-03-10"));
    ASSERT_TRUE(repay(db(), "QK2", "HK2", "200", "2024-03-11"));
    ASSERT_TRUE(repay(db(), "QK1", "HK3", "5", "2024-05-01"));  // outside

    StatisticsRange range;
    range.from = "2024-03-01";
    range.to = "2024-03-31";
    QList<QPair<int, int>> steps;
    ASSERT_TRUE(fillArrearsStatistics(
        db(), range, "ws-a", [&](int done, int total) { steps << qMakePair(done, total); }));
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    const Condition shown = statisticsRows("ws-a");
    const auto out = rows(db(), shown.select("khmc,yqkje,fxmc", "x_khqkb").sql, shown.binds);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value("khmc"), "王五");
    EXPECT_EQ(Money::parse(out[0].value("yqkje"))->toText(), "700");
    EXPECT_EQ(out[0].value("fxmc"), "总校区");
    EXPECT_EQ(Money::parse(out[1].value("yqkje"))->toText(), "70");
    EXPECT_EQ(statisticsTotal(db(), "ws-a")->toText(), "770");
}

// A repayment belongs to its debt's branch, whoever typed it: the administrator's
// "所有分校" is no branch and is neither stored nor shown as one.
TEST_P(Arrears, RepaymentsCountUnderTheirDebtsBranch) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "1000"), "admin"));
    Debt east = debt("QK2", "王五", "400");
    east.fxmc = "宝安分校";
    ASSERT_TRUE(saveDebt(db(), east, "admin"));
    ASSERT_TRUE(repay(db(), "QK1", "HK1", "300", "2024-03-10"));
    ASSERT_TRUE(repay(db(), "QK2", "HK2", "100", "2024-03-10"));
    QStringList stored;
    for (const auto &row : rows(db(), "select fxmc from x_hkb order by zddh"))
        stored << row.value("fxmc");
    EXPECT_EQ(stored.join('|'), "总校区|宝安分校");
    const Condition first = repaymentsOf("QK1", "总校区");
    EXPECT_EQ(count(db(), first.select("count(*)", "x_hkb", false).sql, first.binds), 1);

    const struct {
        QString branch, rows;
    } cases[] = {
        {"总校区", "王五/700/总校区"},
        {"宝安分校", "王五/300/宝安分校"},
        {"所有分校", "王五/300/宝安分校|王五/700/总校区"},
    };
    for (const auto &c : cases) {
        StatisticsRange range;
        range.branch = c.branch;
        ASSERT_TRUE(fillArrearsStatistics(db(), range, "ws-a"));
        QStringList out;
        for (const auto &row : rows(db(), "select khmc,yqkje,fxmc from x_khqkb order by iid"))
            out << row.value("khmc") + "/" + Money::parse(row.value("yqkje"))->toText() + "/" +
                       row.value("fxmc");
        EXPECT_EQ(out.join('|'), c.rows) << c.branch.toStdString();
    }
}

TEST_P(Arrears, StatisticsOfTwoWorkstationsOfOneBranchStayApart) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "800"), "admin"));
    ASSERT_TRUE(saveDebt(db(), debt("QK2", "赵六", "70"), "admin"));
    StatisticsRange wang, zhao;
    wang.name = "王";
    zhao.name = "赵";
    ASSERT_TRUE(fillArrearsStatistics(db(), wang, "ws-a"));
    ASSERT_TRUE(fillArrearsStatistics(db(), zhao, "ws-b"));
    const Condition a = statisticsRows("ws-a");
    const auto rowsA = rows(db(), a.select("khmc", "x_khqkb").sql, a.binds);
    ASSERT_EQ(rowsA.size(), 1u);
    EXPECT_EQ(rowsA[0].value("khmc"), "王五");
    EXPECT_EQ(statisticsTotal(db(), "ws-a")->toText(), "800");
    EXPECT_EQ(statisticsTotal(db(), "ws-b")->toText(), "70");
    // Running it again replaces only this workstation's rows.
    ASSERT_TRUE(fillArrearsStatistics(db(), wang, "ws-a"));
    EXPECT_EQ(count(db(), "select count(*) from x_khqkb"), 2);
}

TEST_P(Arrears, TwoWorkstationsRepayingOneDebtAtOnceAreBothCounted) {
    ASSERT_TRUE(saveDebt(db(), debt("QK1", "王五", "100000"), "admin"));
    const DbConfig config = env->dbhouse().centralConfig(env->server());
    constexpr int kRounds = 50;
    // Each round both open the repayment dialog and save it, as the window does.
    const auto errors =
        runTwoWorkstations(config, "arrears_ws", kRounds, [](const Db &ws, int which, int round) {
            auto number = nextDocumentNumber(ws, DocKind::Repayment, which == 0 ? "001" : "002");
            if (!number) return number.message();
            auto r = newRepayment(ws, "QK1");
            if (!r) return r.message();
            r->zddh = *number;
            r->hkje = QString::number(which == 0 ? 10 : 1) + "." + QString::number(round % 10);
            r->djrq = "2024-03-10";
            auto saved = saveRepayment(ws, *r, "admin");
            return saved ? QString() : saved.message();
        });
    EXPECT_EQ(errors[0], QStringList());
    EXPECT_EQ(errors[1], QStringList());
    EXPECT_EQ(count(db(), "select count(*) from x_hkb where qkdh='QK1'"), 2 * kRounds);
    const auto sum = rows(db(), "select sum(hkje) as s from x_hkb")[0].value("s");
    const Money repaid = *Money::parse(sum);
    EXPECT_EQ(amounts(db(), "QK1"),
              repaid.toText() + "/" + (Money::fromCents(10000000) - repaid).toText());
    // 50 x 10.x + 50 x 1.x: every tenth counted once per round of each.
    EXPECT_EQ(repaid.toText(), "595");
}

QV_BOTH_BACKENDS(Arrears);

/*
 * Checks the balance rule for one student: the rows are written by plain SQL into xjx_xyb, jx_fyb
 * and x_qcjeb, then the rule is run and the money columns are read back. Tuition receipts and
 * tuition opening amounts add up to yfkje, and qkje is xfje minus that sum; make-up fees go to
 * bkje and other fees to qtje. updateBalanceNow recomputes one fee kind under the student's lock,
 * while refreshStudentBalance recomputes every column at once. Sums are compared as text, so exact
 * cents matter.
 */
#include <gtest/gtest.h>

#include "balance_support.h"
#include "students/balance.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {
// Every row the helpers write uses this one sfzh, so each test concerns a single student.
const QString kId = QStringLiteral("110101199003071234");

void student(const Db &db, const QString &tuition) {
    Query q(db, "insert into xjx_xyb(xyxm,sfzh,xfje) values('张三',:s,:x)");
    q.bind(":s", kId);
    // The amount is dereferenced straight after parsing, so callers pass only valid amounts.
    q.bindMoney(":x", *Money::parse(tuition));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
void receipt(const Db &db, const QString &djh, const QString &amount, FeeKind kind) {
    // sfzf is always '否' here, and sfbk carries the fee kind as text, which is what the rule
    // splits the sums by.
    Query q(db, "insert into jx_fyb(djh,sfzh,zje,sfbk,sfzf) values(:d,:s,:z,:k,'否')");
    q.bind(":d", djh);
    q.bind(":s", kId);
    q.bindMoney(":z", *Money::parse(amount));
    q.bind(":k", feeKindText(kind));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
void opening(const Db &db, const QString &amount, FeeKind kind) {
    Query q(db, "insert into x_qcjeb(sfzh,xm,qcje,sfbk) values(:s,'张三',:a,:k)");
    q.bind(":s", kId);
    q.bindMoney(":a", *Money::parse(amount));
    q.bind(":k", feeKindText(kind));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
// Returns "?" when the query fails or there is no student row, so the comparison fails visibly;
// col is spliced into the SQL text, so callers pass only literal column names.
QString column(const Db &db, const QString &col) {
    Query q(db, QStringLiteral("select %1 from xjx_xyb where sfzh=:s").arg(col));
    q.bind(":s", kId);
    if (!q.exec() || !q.next()) return "?";
    return q.money(col).toText();
}
}  // namespace

class BalanceRule : public BackendTest {};

TEST_P(BalanceRule, TuitionReceiptsAndOpeningAmountsCountAsPaid) {
    const Db &db = env->db();
    student(db, "3000");
    receipt(db, "CW1", "1000", FeeKind::Tuition);
    opening(db, "500", FeeKind::Tuition);
    receipt(db, "CW2", "800", FeeKind::Tuition);
    ASSERT_TRUE(test::updateBalanceNow(db, kId, FeeKind::Tuition));
    // 1000 + 500 + 800 = 2300 is paid against a tuition of 3000, leaving 700 owed; without the 800
    // receipt both columns come to 1500.
    EXPECT_EQ(column(db, "yfkje"), "2300");
    EXPECT_EQ(column(db, "qkje"), "700");
    // Deleting the 800 receipt brings the balance back.
    Query del(db, "delete from jx_fyb where djh='CW2'");
    ASSERT_TRUE(del.exec());
    ASSERT_TRUE(test::updateBalanceNow(db, kId, FeeKind::Tuition));
    EXPECT_EQ(column(db, "yfkje"), "1500");
    EXPECT_EQ(column(db, "qkje"), "1500");
}

TEST_P(BalanceRule, MakeUpAndOtherFeesNeverTouchTheDebt) {
    const Db &db = env->db();
    student(db, "3000");
    receipt(db, "CW1", "200", FeeKind::MakeUp);
    opening(db, "50.5", FeeKind::MakeUp);
    receipt(db, "CW2", "99.99", FeeKind::Other);
    for (FeeKind k : {FeeKind::Tuition, FeeKind::MakeUp, FeeKind::Other})
        ASSERT_TRUE(test::updateBalanceNow(db, kId, k));
    // No tuition was paid, so yfkje stays 0 and qkje stays at the full 3000; make-up is 200 + 50.5
    // = 250.5 and other fees 99.99.
    EXPECT_EQ(column(db, "yfkje"), "0");
    EXPECT_EQ(column(db, "qkje"), "3000");
    EXPECT_EQ(column(db, "bkje"), "250.5");
    EXPECT_EQ(column(db, "qtje"), "99.99");
}

TEST_P(BalanceRule, OpeningAmountThenReceiptAndNegativeAmounts) {
    const Db &db = env->db();
    student(db, "3000");
    opening(db, "1200", FeeKind::Tuition);
    ASSERT_TRUE(test::updateBalanceNow(db, kId, FeeKind::Tuition));
    EXPECT_EQ(column(db, "yfkje"), "1200");
    // 3000 − 1200 = 1800 owed; the 300 receipt brings both columns to 1500, and the −200
    // correction gives 1300 paid and 1700 owed.
    EXPECT_EQ(column(db, "qkje"), "1800");
    receipt(db, "CW1", "300", FeeKind::Tuition);
    ASSERT_TRUE(test::updateBalanceNow(db, kId, FeeKind::Tuition));
    EXPECT_EQ(column(db, "yfkje"), "1500");
    EXPECT_EQ(column(db, "qkje"), "1500");
    // A correction entered as a negative amount lowers what was paid.
    receipt(db, "CW2", "-200", FeeKind::Tuition);
    ASSERT_TRUE(test::updateBalanceNow(db, kId, FeeKind::Tuition));
    EXPECT_EQ(column(db, "yfkje"), "1300");
    EXPECT_EQ(column(db, "qkje"), "1700");
}

TEST_P(BalanceRule, RefreshRecomputesEveryColumnExactly) {
    const Db &db = env->db();
    student(db, "3000.10");
    for (int i = 0; i < 30; ++i)
        receipt(db, QStringLiteral("CW%1").arg(i), "0.1", FeeKind::Tuition);
    receipt(db, "CWx", "3100", FeeKind::Tuition);  // overpaid
    // refreshStudentBalance runs without updateBalanceNow and without the student lock, and
    // returns the sums it wrote as well as storing them.
    auto b = refreshStudentBalance(db, kId);
    ASSERT_TRUE(b) << b.message().toStdString();
    // Thirty receipts of 0.1 add up to exactly 3 plus 3100, which is 3103, and 3000.10 − 3103 =
    // −102.9: an overpayment shows as a negative debt, with no rounding drift.
    EXPECT_EQ(b->paid.toText(), "3103");
    EXPECT_EQ(b->owed.toText(), "-102.9");
    EXPECT_EQ(column(db, "qkje"), "-102.9");
    EXPECT_EQ(column(db, "bkje"), "0");
}

QV_BOTH_BACKENDS(BalanceRule);

// Refunds and licence pick-up on the older student table.

#include "training/refunds.h"

#include "support/test_env.h"
#include "training/training_queries.h"
#include "training_support.h"

namespace qv::test {
namespace {

using namespace qv::training;

class Refunds : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addOlder(env->db(), "X1", "张三", daysAgo(5), "否",
                 {{"sfbz", 3000}, {"ssje", 3000}, {"sftf", "否"}, {"sflqjz", "否"}});
    }
    QString column(const QString &c) const {
        Query q(env->db(), QStringLiteral("select %1 from jx_xyb where xybh='X1'").arg(c));
        if (!q.exec() || !q.next()) return "?";
        return c == "ssje" || c == "tkje" ? q.money(c).toText() : q.text(c);
    }
};

TEST_P(Refunds, ARefundOf300OnAStandardOf3000Leaves2700Received) {
    ASSERT_TRUE(recordRefund(env->db(), "X1", "300", "搬家").ok);
    EXPECT_EQ(column("tkje"), "300");
    EXPECT_EQ(column("ssje"), "2700");
    EXPECT_EQ(column("sftf"), "是");
    EXPECT_EQ(column("tkyy"), "搬家");
    EXPECT_TRUE(*isRefunded(env->db(), "X1"));
    EXPECT_EQ(count(env->db(), "jx_czjl", "lx=:k and dx=:d", {{"k", "学员退款"}, {"d", "X1"}}), 1);
}

TEST_P(Refunds, CentsStayExactAndTheStandardIsReadAsStoredNow) {
    // The fee standard changed after the list was read: the refund uses today's value.
    run(env->db(), "update jx_xyb set sfbz=:s where xybh='X1'", {{"s", QStringLiteral("2999.99")}});
    ASSERT_TRUE(recordRefund(env->db(), "X1", "0.1", "").ok);
    EXPECT_EQ(column("ssje"), "2999.89");
    // A second refund replaces the first, it does not add up.
    ASSERT_TRUE(recordRefund(env->db(), "X1", "1000.2", "").ok);
    EXPECT_EQ(column("tkje"), "1000.2");
    EXPECT_EQ(column("ssje"), "1999.79");
}

TEST_P(Refunds, RefusesAnEmptyZeroOrWrongAmountAndChangesNothing) {
    const struct {
        QString amount, message;
    } cases[] = {{"", texts::kRefundEmpty},
                 {"0", texts::kRefundZero},
                 {"0.00", texts::kRefundZero},
                 {"1-2", texts::kRefundWrong},
                 {"1,5", texts::kRefundWrong},
                 {"-300", texts::kRefundNegative},
                 {"3000.01", texts::kRefundOverStandard}};
    for (const auto &k : cases) {
        const Status s = recordRefund(env->db(), "X1", k.amount, "");
        EXPECT_EQ(s.message, k.message) << k.amount.toStdString();
        EXPECT_EQ(s.control, "Edit3");
    }
    EXPECT_EQ(column("sftf"), "否");
    EXPECT_EQ(column("ssje"), "3000");
}

TEST_P(Refunds, AFailedAuditLeavesTheStudentAsHeWas) {
    ASSERT_TRUE(execSql(env->db(), "drop table jx_czjl").ok);
    EXPECT_FALSE(recordRefund(env->db(), "X1", "300", "").ok);
    EXPECT_EQ(column("sftf"), "否");
    EXPECT_EQ(column("ssje"), "3000");
    EXPECT_EQ(column("tkje"), "0");
}

TEST_P(Refunds, LicencePickUpStoresTheChoiceAndRefusesNone) {
    EXPECT_EQ(setLicenceCollected(env->db(), "X1", "").message, texts::kLicenceEmpty);
    EXPECT_EQ(column("sflqjz"), "否");
    ASSERT_TRUE(setLicenceCollected(env->db(), "X1", "是").ok);
    EXPECT_EQ(column("sflqjz"), "是");
}

QV_BOTH_BACKENDS(Refunds);

}  // namespace
}  // namespace qv::test

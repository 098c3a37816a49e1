// Demo debts, repayments and expense vouchers look like what the program stores.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "admin/admin_ops.h"
#include "support/test_env.h"

using namespace qv;

namespace {

const QDate kToday(2024, 3, 5);

qint64 scalar(const Db &db, const QString &sql) {
    Query q(db, sql);
    if (!q.exec() || !q.next()) {
        ADD_FAILURE() << q.error().toStdString() << " in " << sql.toStdString();
        return -1;
    }
    return q.value(0).toLongLong();
}

class DemoArrears : public test::BackendTest {
protected:
    void SetUp() override {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        admin::DemoOptions o;
        o.students = 300;
        o.seed = 11;
        o.today = kToday;
        const Status s = admin::fillDemo(env->db(), o, &report);
        ASSERT_TRUE(s.ok) << s.message.toStdString();
    }
    const Db &db() const { return env->db(); }
    QString report;
};

TEST_P(DemoArrears, DebtsAgreeWithTheirRepaymentsAndShowEveryState) {
    const qint64 debts = scalar(db(), "select count(*) from x_khqkmxb");
    EXPECT_GE(debts, 12);
    EXPECT_TRUE(
        report.contains(QRegularExpression(QStringLiteral("x_khqkmxb\\s+%1\\n").arg(debts))))
        << report.toStdString();
    // Repaid is the sum of the repayments, outstanding what is owed less that.
    Query q(db(),
            "select d.zddh,d.qkje,d.yhkje,d.whkje,sum(h.hkje) as paid from x_khqkmxb d "
            "left join x_hkb h on h.qkdh=d.zddh group by d.zddh,d.qkje,d.yhkje,d.whkje");
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
    int open = 0, paidOff = 0, untouched = 0;
    while (q.next()) {
        const Money owed = q.money("qkje"), repaid = dbv::money(q.value("paid"));
        EXPECT_EQ(q.money("yhkje"), repaid) << q.text("zddh").toStdString();
        EXPECT_EQ(q.money("whkje"), owed - repaid) << q.text("zddh").toStdString();
        EXPECT_EQ(q.value("yhkje").isNull(), q.value("paid").isNull());
        if (q.value("paid").isNull()) ++untouched;
        (owed - repaid > Money() ? open : paidOff)++;
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(paidOff, 0);
    EXPECT_GT(untouched, 0);
    EXPECT_EQ(scalar(db(),
                     "select count(*) from x_hkb h where not exists "
                     "(select 1 from x_khqkmxb d where d.zddh=h.qkdh)"),
              0);
    EXPECT_EQ(scalar(db(),
                     "select count(*) from x_khqkmxb where zddh not like 'QK%' or "
                     "djrq > yghrq or fxmc='所有分校'"),
              0);
    EXPECT_GT(scalar(db(), "select count(*) from x_zyb"), 5);
}

TEST_P(DemoArrears, ExpenseVouchersAreNumberedAndComplete) {
    EXPECT_GT(scalar(db(), "select count(*) from jx_fybzc"), 100);
    EXPECT_EQ(scalar(db(),
                     "select count(*) from jx_fybzc where djh not like 'ZC%' or je<=0 or "
                     "je<>zje or fybz<>'支出' or sfzf<>'否' or fxmc='所有分校' or "
                     "fylx not in (select fylx from jx_fylxb)"),
              0);
    EXPECT_EQ(scalar(db(), "select count(*) from jx_fybzc where djrq > '2024-03-05'"), 0);
}

}  // namespace

QV_BOTH_BACKENDS(DemoArrears);

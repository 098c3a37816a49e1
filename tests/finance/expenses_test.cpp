// The fee-item catalogue and the expense vouchers.
#include <gtest/gtest.h>

#include "fee_support.h"
#include "finance/expenses.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

// A valid voucher; each test changes only the fields it is about.
Voucher voucher(const QString &djh, const QString &amount = QStringLiteral("350.5")) {
    Voucher v;
    v.djh = djh;
    v.date = QStringLiteral("2024-03-05");
    v.handler = QStringLiteral("admin");
    v.applicant = QStringLiteral("刘教练");
    v.kind = QStringLiteral("燃油费");
    v.amount = amount;
    v.remark = QStringLiteral("3月加油");
    v.branch = QStringLiteral("总校区");
    return v;
}

// Gives "N rows" unless exactly one voucher matches, so a missing or duplicated voucher shows in
// the compared string; amounts go through Money::parse so that stored text such as 350.50 compares
// as 350.5.
QString stored(const Db &db, const QString &djh) {
    const auto r =
        rows(db, "select sqr,je,zje,djrq,fybz,sfzf from jx_fybzc where djh=:d", {{":d", djh}});
    if (r.size() != 1) return QString::number(r.size()) + " rows";
    const auto &row = r[0];
    return row.value("sqr") + "/" + Money::parse(row.value("je"))->toText() + "/" +
           Money::parse(row.value("zje"))->toText() + "/" + row.value("djrq") + "/" +
           row.value("fybz") + "/" + row.value("sfzf");
}

}  // namespace

class Expenses : public BackendTest {
protected:
    const Db &db() { return env->db(); }
};

TEST_P(Expenses, FeeItemsWithEmptyPriceAndTwiceTheSameName) {
    ASSERT_TRUE(addFeeItem(db(), {"资料费", "套", ""}));
    ASSERT_TRUE(addFeeItem(db(), {"资料费", "本", "12.5"}));
    ASSERT_TRUE(addFeeItem(db(), {"学费", "次", "3000"}));
    // Failures name the control to focus as well as the message; the two 资料费 items above are both
    // kept, and the one with an empty price is stored with dj=0.
    const auto empty = addFeeItem(db(), {"", "次", "1"});
    EXPECT_EQ(empty.message, "费用名称不能为空！");
    EXPECT_EQ(empty.control, "Edit1");
    EXPECT_EQ(addFeeItem(db(), {"照相费", "次", "2x"}).message, "“2x”不是正确的金额");
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='资料费'"), 2);
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='资料费' and dj=0"), 1);
    // The unit list holds each unit once; it is sorted because its order is not fixed.
    QStringList units = *feeItemUnits(db());
    units.sort();
    EXPECT_EQ(units, (QStringList{"套", "本", "次"}));

    const qint64 iid =
        rows(db(), "select iid from jx_fymcb where mc='学费'")[0].value("iid").toLongLong();
    ASSERT_TRUE(changeFeeItem(db(), iid, {"学费C1", "次", "3200"}));
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='学费C1' and dj=3200"), 1);
    // A bad price fails the change and leaves the earlier 3200 row as it was.
    EXPECT_FALSE(changeFeeItem(db(), iid, {"学费C1", "次", "abc"}));
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='学费C1' and dj=3200"), 1);
    ASSERT_TRUE(deleteFeeItem(db(), iid));
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb"), 2);
}

TEST_P(Expenses, VoucherChecksComeInOrderAndWriteNothing) {
    struct Case {
        const char *field;
        QString value, message, control;
    } cases[] = {
        {"date", "", "单据日期不能为空！", "Edit1"},
        {"applicant", "", "申请人不能为空！", "ComboBox1"},
        {"kind", "", "费用类型不能为空！", "ComboBox2"},
        {"amount", "", "金额不能为空！", "Edit3"},
        {"amount", "0.00", "金额不能为零！", "Edit3"},
        {"branch", "", "分校名称不能为空！", "ComboBox8"},
        {"branch", "所有分校", "分校名称不能为所有分校！", "ComboBox8"},
        {"amount", "1.2.3", "“1.2.3”不是正确的金额", "Edit3"},
        {"date", "2024-02-30", "“2024-02-30”不是正确的日期", "Edit1"},
    };
    for (const Case &c : cases) {
        // Each case breaks one field of an otherwise valid voucher, so the message and the control
        // show which check fired; the final count shows that none of them wrote a row.
        Voucher v = voucher("ZC1");
        const QString f = QString::fromLatin1(c.field);
        if (f == "date") v.date = c.value;
        if (f == "applicant") v.applicant = c.value;
        if (f == "kind") v.kind = c.value;
        if (f == "amount") v.amount = c.value;
        if (f == "branch") v.branch = c.value;
        const auto s = saveVoucher(db(), v);
        EXPECT_FALSE(s) << c.message.toStdString();
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(s.status().control, c.control);
    }
    EXPECT_EQ(count(db(), "select count(*) from jx_fybzc"), 0);
}

TEST_P(Expenses, ChangingAVoucherWithABadValueLosesNothing) {
    auto first = saveVoucher(db(), voucher("ZC1"));
    ASSERT_TRUE(first);
    // Saving a djh that is not yet stored is a new voucher; saving the same djh again is a change,
    // reported through changed.
    EXPECT_FALSE(first->changed);
    EXPECT_EQ(stored(db(), "ZC1"), "刘教练/350.5/350.5/2024-03-05/支出/否");

    for (const auto &[amount, date] :
         {std::pair{"1.2.3", "2024-03-06"}, std::pair{"90", "2024-13-45"}}) {
        Voucher bad = voucher("ZC1", amount);
        bad.date = date;
        bad.applicant = "王会计";
        EXPECT_FALSE(saveVoucher(db(), bad));
        EXPECT_EQ(stored(db(), "ZC1"), "刘教练/350.5/350.5/2024-03-05/支出/否");
    }

    Voucher good = voucher("ZC1", "90");
    good.applicant = "王会计";
    auto changed = saveVoucher(db(), good);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->changed);
    // Both je and zje become 90, while the date stays the voucher's own 2024-03-05.
    EXPECT_EQ(stored(db(), "ZC1"), "王会计/90/90/2024-03-05/支出/否");
    EXPECT_EQ(count(db(), "select count(*) from jx_fybzc"), 1);
}

TEST_P(Expenses, ListFiltersAndTotal) {
    ASSERT_TRUE(saveVoucher(db(), voucher("ZC1", "100")));
    Voucher other = voucher("ZC2", "20.25");
    other.kind = "办公费";
    other.date = "2024-04-01";
    ASSERT_TRUE(saveVoucher(db(), other));
    Voucher east = voucher("ZC3", "7");
    east.branch = "东区";
    east.applicant = "张三";
    ASSERT_TRUE(saveVoucher(db(), east));

    struct Case {
        ExpenseFilter filter;
        QString total;
    } cases[] = {
        {{}, "127.25"},
        {{"刘", "", "", kAllBranches, kAll}, "120.25"},
        {{"", "2024-03-01", "2024-03-31", kAllBranches, kAll}, "107"},
        {{"", "", "", "东区", kAll}, "7"},
        {{"", "", "", kAllBranches, "办公费"}, "20.25"},
        {{"", "", "2024-01-01", kAllBranches, kAll}, "0"},
    };
    for (const Case &c : cases) {
        auto q = expenseQuery(c.filter);
        ASSERT_TRUE(q);
        EXPECT_EQ(expenseTotal(db(), *q)->toText(), c.total);
    }
    // A start date that cannot be parsed fails in expenseQuery itself and names Edit2.
    EXPECT_EQ(expenseQuery({"", "2024-3-x", "", kAllBranches, kAll}).status().control, "Edit2");
}

TEST_P(Expenses, VoucherPrintTableHoldsOneVoucher) {
    // Each fill replaces the table's content, so after two fills only ZC2 remains.
    for (const char *djh : {"ZC1", "ZC2"})
        ASSERT_TRUE(fillVoucherPrint(env->local(), voucher(djh, "1234.5")));
    const auto r = rows(env->local(), "select * from tb_hzb");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("djh"), "ZC2");
    EXPECT_EQ(r[0].value("je"), "1234.50");
    EXPECT_EQ(r[0].value("jedx"), "壹仟贰佰叁拾肆元伍角整");
    EXPECT_EQ(r[0].value("drq"), "2024年03月05日");
    EXPECT_EQ(r[0].value("dwmc"), "总校区");
    EXPECT_EQ(r[0].value("kpr"), "admin");
    EXPECT_EQ(r[0].value("bzsm"), "燃油费：3月加油");
    // A zero amount is refused and leaves ZC2's row in place.
    EXPECT_FALSE(fillVoucherPrint(env->local(), voucher("ZC3", "0")));
    EXPECT_EQ(rows(env->local(), "select djh from tb_hzb")[0].value("djh"), "ZC2");
}

QV_BOTH_BACKENDS(Expenses);

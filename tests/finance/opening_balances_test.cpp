/*
 * Tests the opening-balance entries in x_qcjeb, registered with QV_BOTH_BACKENDS. Adding, changing
 * or deleting an entry recomputes the student's balances. Each test reads those balances back
 * through the balances helper as four slash-separated figures. The fixture enrols two students
 * with totals of 3000 and 5000 before each test. The entry and iidOf helpers build an entry or
 * find the row key that deleteOpening takes. Validation order, the one-row-per-student-and-kind
 * rule, list filters and totals, and the student search are checked as well.
 */
#include <gtest/gtest.h>

#include "balance_support.h"
#include "fee_query_support.h"
#include "finance/opening_balances.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {
const QString kId = QStringLiteral("110101199003071234");
const QString kOther = QStringLiteral("110101199104052345");

// Builds an entry for the first student at the main branch. Its fields run id, name, amount,
// branch, kind, as in the brace lists of ChecksComeInOrderAndWriteNothing.
OpeningEntry entry(const QString &amount, const QString &kind, const QString &id = kId) {
    return {id, QStringLiteral("张三"), amount, QStringLiteral("总校区"), kind};
}

// Returns the iid of the student's row of that kind. It gives -1 when the query fails or finds no
// row, so a missing row reaches deleteOpening as -1.
qint64 iidOf(const Db &db, const QString &sfzh, const QString &kind) {
    Query q(db, "select iid from x_qcjeb where sfzh= :s and sfbk= :k");
    q.bind(":s", sfzh);
    q.bind(":k", kind);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}
}  // namespace

class OpeningBalances : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // With no env the fixture adds no students and db() must not be called.
        if (!env) return;
        // The third field is the total due: 3000 for the first student and 5000 for the second.
        // The second is also put in another branch, which the branch filter test relies on.
        addStudent(db(), {QStringLiteral("张三"), kId, "3000"});
        addStudent(db(), {QStringLiteral("李四"), kOther, "5000", "东区"});
    }
    const Db &db() { return env->db(); }
};

TEST_P(OpeningBalances, TuitionAmountCountsAsPaidAndLaterReceiptsAddToIt) {
    ASSERT_TRUE(addOpening(db(), entry("1200", "否")));
    // Paid is 1200 and owed is 3000 - 1200 = 1800. A '否' entry feeds only these first two figures.
    EXPECT_EQ(balances(db(), kId), "1200/1800/0/0");
    // A tuition receipt of 300 saved by the fee window, which recomputes by the same rule.
    addReceipt(db(), {"CW1", "张三", kId, "300"});
    // After the recompute, paid is 1200 + 300 = 1500 and owed is 3000 - 1500 = 1500.
    ASSERT_TRUE(test::updateBalanceNow(db(), kId, FeeKind::Tuition));
    EXPECT_EQ(balances(db(), kId), "1500/1500/0/0");

    ASSERT_TRUE(deleteOpening(db(), iidOf(db(), kId, "否")));
    // Deleting the entry recomputes from the receipt alone: 300 paid and 2700 owed. It also leaves
    // the table empty.
    EXPECT_EQ(balances(db(), kId), "300/2700/0/0");
    EXPECT_EQ(count(db(), "select count(*) from x_qcjeb"), 0);
}

TEST_P(OpeningBalances, MakeUpAndOtherAmountsNeverTouchTheDebt) {
    ASSERT_TRUE(addOpening(db(), entry("200", "是")));
    // A '是' entry of 200 lands in the third figure, and paid 0 and owed 3000 are unchanged.
    EXPECT_EQ(balances(db(), kId), "0/3000/200/0");
    ASSERT_TRUE(addOpening(db(), entry("35.5", "其它")));
    EXPECT_EQ(balances(db(), kId), "0/3000/200/35.5");
    ASSERT_TRUE(deleteOpening(db(), iidOf(db(), kId, "是")));
    // Only the '是' row is removed, so its figure drops to 0 while the '其它' 35.5 stays.
    EXPECT_EQ(balances(db(), kId), "0/3000/0/35.5");
}

TEST_P(OpeningBalances, ANegativeAmountLowersWhatWasPaid) {
    addReceipt(db(), {"CW1", "张三", kId, "1000"});
    ASSERT_TRUE(addOpening(db(), entry("-150.25", "否")));
    // addOpening recomputes together with the existing receipt: 1000 - 150.25 = 849.75 paid and
    // 3000 - 849.75 = 2150.25 owed.
    EXPECT_EQ(balances(db(), kId), "849.75/2150.25/0/0");
}

TEST_P(OpeningBalances, OneRowPerStudentAndKind) {
    ASSERT_TRUE(addOpening(db(), entry("1200", "否")));
    // A second '否' entry for the same id is refused and the first balance is kept. A different
    // kind or another student is still accepted, which gives three rows.
    const Status again = addOpening(db(), entry("99", "否"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.message, "此身份证号，已经输入过期初金额，不能再保存！");
    EXPECT_EQ(balances(db(), kId), "1200/1800/0/0");
    EXPECT_TRUE(addOpening(db(), entry("50", "是")));
    EXPECT_TRUE(addOpening(db(), entry("800", "否", kOther)));
    EXPECT_EQ(count(db(), "select count(*) from x_qcjeb"), 3);
    // 800 paid out of the second student's 5000 leaves 4200 owed.
    EXPECT_EQ(balances(db(), kOther), "800/4200/0/0");
}

TEST_P(OpeningBalances, ChecksComeInOrderAndWriteNothing) {
    // Each case fills one more field than the case before, so the list shows the order of
    // addOpening's checks and the control each failure names. The last case has every field filled
    // but an amount that does not parse.
    const struct {
        OpeningEntry entry;
        const char *message;
        const char *control;
    } cases[] = {
        {{"", "", "", "", ""}, "身份证号不能为空！", "Edit1"},
        {{kId, "", "", "", ""}, "姓名不能为空！", "Edit2"},
        {{kId, "张三", "", "", ""}, "期初金额不能为空！", "Edit3"},
        {{kId, "张三", "12", "", ""}, "是否补考费不能为空！", "ComboBox1"},
        {{kId, "张三", "12a", "", "否"}, "“12a”不是正确的金额", "Edit3"},
    };
    for (const auto &c : cases) {
        const Status s = addOpening(db(), c.entry);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.message, QString::fromUtf8(c.message));
        EXPECT_EQ(s.control, QString::fromLatin1(c.control));
    }
    // None of the refused calls wrote a row or moved the balance.
    EXPECT_EQ(count(db(), "select count(*) from x_qcjeb"), 0);
    EXPECT_EQ(balances(db(), kId), "0/3000/0/0");
}

TEST_P(OpeningBalances, ListFiltersAndTotal) {
    ASSERT_TRUE(addOpening(db(), entry("1200", "否")));
    ASSERT_TRUE(addOpening(db(), entry("50.5", "是")));
    ASSERT_TRUE(addOpening(db(), {kOther, "李四", "800", "东区", "否"}));
    // Runs the filter's where and order by against x_qcjeb and returns the names in that order.
    auto ids = [&](const OpeningFilter &f) {
        const Condition q = openingQuery(f);
        Query query(db(), "select xm from x_qcjeb where " + q.where + " order by " + q.orderBy);
        bindAll(query, q.binds);
        EXPECT_TRUE(query.exec());
        QStringList out;
        while (query.next()) out << query.text("xm");
        return out;
    };
    EXPECT_EQ(ids({}), (QStringList{"张三", "张三", "李四"}));
    // With no filter the total sums every row: 1200 + 50.5 + 800 = 2050.5.
    EXPECT_EQ(openingTotal(db(), openingQuery({}))->toText(), "2050.5");
    EXPECT_EQ(ids({"李"}), QStringList{"李四"});
    // A leading part of the id matches both of the first student's rows but not the second
    // student, whose id differs within those digits.
    EXPECT_EQ(ids({"1101011990"}), (QStringList{"张三", "张三"}));
    OpeningFilter f;
    f.branch = "东区";
    EXPECT_EQ(ids(f), QStringList{"李四"});
    f = {};
    f.kind = "否";
    // The '否' filter sums only the two tuition rows: 1200 + 800 = 2000.
    EXPECT_EQ(openingTotal(db(), openingQuery(f))->toText(), "2000");
}

TEST_P(OpeningBalances, ChangingAnAmountRecomputesEachKindFromItsOwnRows) {
    addReceipt(db(), {"CW1", "张三", kId, "1000"});
    addReceipt(db(), {"CW2", "张三", kId, "400", "是"});
    ASSERT_TRUE(addOpening(db(), entry("500", "否")));
    // After the refresh: paid 1000 + 500 = 1500, owed 1500, and the '是' receipt of 400 in the
    // third figure.
    ASSERT_TRUE(refreshStudentBalance(db(), kId));
    EXPECT_EQ(balances(db(), kId), "1500/1500/400/0");

    // The change carries no kind. The amount 700 replaces 500, so paid becomes 1000 + 700 = 1700
    // and owed 1300, and the row's name is rewritten too.
    ASSERT_TRUE(changeOpening(db(), {kId, "张三丰", "700", "总校区"}));
    // The make-up receipt of 400 does not count toward tuition.
    EXPECT_EQ(balances(db(), kId), "1700/1300/400/0");
    Query q(db(), "select xm,qcje from x_qcjeb where sfzh= :s");
    q.bind(":s", kId);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("xm"), "张三丰");
    EXPECT_EQ(q.money("qcje").toText(), "700");

    // Refused changes give the same messages as addOpening and leave the balances as they were.
    const Status bad = changeOpening(db(), {kId, "张三", "x", "总校区"});
    EXPECT_EQ(bad.message, "“x”不是正确的金额");
    EXPECT_EQ(changeOpening(db(), {kId, "", "1", ""}).message, "姓名不能为空！");
    EXPECT_EQ(balances(db(), kId), "1700/1300/400/0");
}

TEST_P(OpeningBalances, StudentSearchMatchesNameInitialsOrIdBeginning) {
    const Statement s = openingStudentSearch("ZS");
    // The second bind is the initials pattern: the typed text in lower case with a trailing % for
    // a prefix match.
    EXPECT_EQ(s.binds.at(1).second.toString(), "zs%");  // initials are stored lower case
    Query q(db(), s.sql);
    bindAll(q, s.binds);
    ASSERT_TRUE(q.exec());
    int rows = 0;
    while (q.next()) ++rows;
    EXPECT_EQ(rows, 2);  // both test students carry the initials "zs"
    // This id prefix belongs only to the second student, so exactly one row comes back.
    const Statement byId = openingStudentSearch("1101011991");
    Query q2(db(), byId.sql);
    bindAll(q2, byId.binds);
    ASSERT_TRUE(q2.exec() && q2.next());
    EXPECT_EQ(q2.text("xyxm"), "李四");
    EXPECT_FALSE(q2.next());
}

QV_BOTH_BACKENDS(OpeningBalances);

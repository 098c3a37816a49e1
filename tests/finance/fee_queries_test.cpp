/*
 * Tests the fee queries on both database backends: receipt filters, their sums, date checking,
 * deletion with balance recomputing, the line query, per-day payment statistics and the payment
 * position. SetUp stores three students, and each test adds its own receipts through addReceipt. A
 * query function turns a filter into a Condition that carries a where clause, an optional order
 * and bound values. The local select helper runs that Condition against a table and returns one
 * column, so every expectation compares plain strings. A filter that cannot be read returns a
 * failed result whose status names the input control.
 */
#include <gtest/gtest.h>

#include "fee_query_support.h"
#include "finance/fee_queries.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

// kLi alone starts with 1101011991, which is the prefix the statistics test searches for.
const QString kZhang = QStringLiteral("110101199003071234");
const QString kLi = QStringLiteral("110101199104052345");
const QString kWang = QStringLiteral("110101199205063456");

// One column of the rows a bound statement selects, in its order.
QStringList select(const Db &db, const QString &table, const QString &column, const Condition &q) {
    // Only the Condition's where and order text are spliced into the SQL; its values are bound by
    // name afterwards.
    QString sql = QStringLiteral("select %1 from %2 where %3").arg(column, table, q.where);
    if (!q.orderBy.isEmpty()) sql += QStringLiteral(" order by ") + q.orderBy;
    Query query(db, sql);
    bindAll(query, q.binds);
    // EXPECT rather than ASSERT lets a failed statement yield an empty list, so the comparison
    // that follows reports the mismatch.
    EXPECT_TRUE(query.exec()) << query.error().toStdString();
    QStringList out;
    while (query.next()) out << query.text(column);
    return out;
}

}  // namespace

class FeeQueries : public BackendTest {
protected:
    // BackendTest::SetUp can leave env null, and seeding is then skipped. The three students owe
    // tuition of 3000, 4000 and 2000, and 李四 alone is in 东区.
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addStudent(db(), {QStringLiteral("张三"), kZhang, "3000", "总校区", "13800000001",
                          QDate(2024, 1, 2)});
        addStudent(db(),
                   {QStringLiteral("李四"), kLi, "4000", "东区", "13900000002", QDate(2024, 1, 3)});
        addStudent(db(), {QStringLiteral("王五"), kWang, "2000", "总校区", "02088880000",
                          QDate(2024, 1, 4)});
    }
    const Db &db() { return env->db(); }

    // A query that cannot be built returns {"failed"}, so the test compares lists instead of
    // dereferencing an empty result.
    QStringList receipts(const ReceiptFilter &f) {
        auto q = receiptQuery(f);
        EXPECT_TRUE(q) << q.message().toStdString();
        return q ? select(db(), "jx_fyb", "djh", *q) : QStringList{"failed"};
    }
};

// Receipt a keeps its defaults. The date cases show that its date is 2024-03-05, and the C1 case
// shows that its class is C1. Name, class and referrer only match whole values, so "张" and "赵"
// find nothing.
TEST_P(FeeQueries, ReceiptFiltersMatchWholeValuesAndEveryCondition) {
    Receipt a{"CW003", "张三", kZhang, "800"};
    a.service = "刘教练";
    a.referrer = "赵六";
    a.rebateFlag = "是";
    Receipt b{"CW001", "李四", kLi, "500", "是", QDate(2024, 4, 1), "C2", "东区"};
    Receipt c{"CW002", "张三", kZhang, "100", "其它", QDate(2024, 2, 1)};
    for (const Receipt &r : {a, b, c}) addReceipt(db(), r);

    // Results come back ordered by receipt number, not by insertion.
    EXPECT_EQ(receipts({}), (QStringList{"CW001", "CW002", "CW003"}));
    ReceiptFilter f;
    f.idNameClass = "张";  // part of a name finds nothing
    EXPECT_TRUE(receipts(f).isEmpty());
    f.idNameClass = "张三";
    EXPECT_EQ(receipts(f), (QStringList{"CW002", "CW003"}));
    f.idNameClass = "C1";
    EXPECT_EQ(receipts(f), (QStringList{"CW002", "CW003"}));
    f.idNameClass = kLi;
    EXPECT_EQ(receipts(f), QStringList{"CW001"});

    // Each case sets one field on a fresh filter, so only that condition acts. Both date bounds
    // include the day itself: from 2024-03-05 keeps CW003, which is dated 2024-03-05.
    const struct {
        void (*set)(ReceiptFilter &);
        QStringList expected;
    } cases[] = {
        {[](ReceiptFilter &f) { f.from = "2024-03-05"; }, {"CW001", "CW003"}},
        {[](ReceiptFilter &f) { f.to = "2024-03-05"; }, {"CW002", "CW003"}},
        {[](ReceiptFilter &f) { f.from = "2024-03-01", f.to = "2024-03-31"; }, {"CW003"}},
        {[](ReceiptFilter &f) { f.branch = "东区"; }, {"CW001"}},
        {[](ReceiptFilter &f) { f.kind = "其它"; }, {"CW002"}},
        {[](ReceiptFilter &f) { f.service = "刘教练"; }, {"CW003"}},
        {[](ReceiptFilter &f) { f.rebate = "否"; }, {"CW001", "CW002"}},
        {[](ReceiptFilter &f) { f.referrer = "赵六"; }, {"CW003"}},
        {[](ReceiptFilter &f) { f.referrer = "赵"; }, {}},
    };
    for (const auto &c : cases) {
        ReceiptFilter one;
        c.set(one);
        EXPECT_EQ(receipts(one), c.expected);
    }
}

// Totals are one sum over the rows the same condition selects: 800.10 + 0.2 = 800.3 and 20.05 +
// 0.1 = 20.15, with trailing zeros dropped. A filter that matches nothing sums to 0, not to an
// empty value.
TEST_P(FeeQueries, ReceiptTotalsAreOneSumOverTheSameConditions) {
    Receipt a{"CW1", "张三", kZhang, "800.10"};
    a.rebate = "20.05";
    Receipt b{"CW2", "李四", kLi, "0.2", "是", QDate(2024, 4, 1)};
    b.rebate = "0.1";
    addReceipt(db(), a);
    addReceipt(db(), b);
    auto all = receiptTotals(db(), *receiptQuery({}));
    ASSERT_TRUE(all) << all.message().toStdString();
    EXPECT_EQ(all->total.toText(), "800.3");
    EXPECT_EQ(all->rebate.toText(), "20.15");
    ReceiptFilter f;
    f.from = "2024-04-01";
    auto april = receiptTotals(db(), *receiptQuery(f));
    EXPECT_EQ(april->total.toText(), "0.2");
    f.from = "2030-01-01";
    auto none = receiptTotals(db(), *receiptQuery(f));
    EXPECT_EQ(none->total.toText(), "0");
    EXPECT_EQ(none->rebate.toText(), "0");
}

// 30 February fails, and the message quotes the value as typed. The receipt query's to-date
// control is Edit3, and the line query's from-date control is Edit2. A value with a time of day is
// read by its date.
TEST_P(FeeQueries, ADateFilterThatIsNoDateStopsTheQuery) {
    ReceiptFilter f;
    f.to = "2024-02-30";
    auto q = receiptQuery(f);
    ASSERT_FALSE(q);
    EXPECT_EQ(q.message(), "“2024-02-30”不是正确的日期");
    EXPECT_EQ(q.status().control, "Edit3");
    LineFilter l;
    l.from = "abc";
    EXPECT_EQ(lineQuery(l).status().control, "Edit2");
    // A date-time counts by its day.
    f.to = "2024-03-05 00:00:00";
    EXPECT_TRUE(receiptQuery(f));
}

// balances reads paid/owed/make-up/other. Paid is 1800, the sum of the tuition receipts' totals
// (1000 + 800, not just their tuition lines). Owed is 3000 − 1800 = 1200.
TEST_P(FeeQueries, DeletingATuitionReceiptRecomputesPaidAndOwed) {
    addReceipt(db(), {"CW1",
                      "张三",
                      kZhang,
                      "1000",
                      "否",
                      QDate(2024, 3, 1),
                      "C1",
                      "总校区",
                      "否",
                      "收入",
                      {},
                      "否",
                      "0",
                      {},
                      {{"学费", "1000"}}});
    addReceipt(db(), {"CW2",
                      "张三",
                      kZhang,
                      "800",
                      "否",
                      QDate(2024, 3, 2),
                      "C1",
                      "总校区",
                      "否",
                      "收入",
                      {},
                      "否",
                      "0",
                      {},
                      {{"学费", "500"}, {"资料费", "300"}}});
    addReceipt(db(), {"CW3", "张三", kZhang, "50", "是"});
    ASSERT_TRUE(refreshStudentBalance(db(), kZhang));
    EXPECT_EQ(balances(db(), kZhang), "1800/1200/50/0");

    // Deleting CW2 removes its header and its lines. Paid drops to 1000 and owed rises to 2000,
    // while CW1's line stays.
    ASSERT_TRUE(deleteReceipt(db(), "CW2"));
    EXPECT_EQ(column(db(), kZhang, "yfkje"), "1000");
    EXPECT_EQ(column(db(), kZhang, "qkje"), "2000");
    EXPECT_EQ(column(db(), kZhang, "bkje"), "50");
    EXPECT_EQ(count(db(), "select count(*) from jx_fymxb where djh= :v", "CW2"), 0);
    EXPECT_EQ(count(db(), "select count(*) from jx_fyb where djh= :v", "CW2"), 0);
    EXPECT_EQ(count(db(), "select count(*) from jx_fymxb where djh= :v", "CW1"), 1);

    // A make-up fee receipt gives back only the make-up column; the debt stays.
    ASSERT_TRUE(deleteReceipt(db(), "CW3"));
    EXPECT_EQ(balances(db(), kZhang), "1000/2000/0/0");
    // An unknown number changes nothing.
    ASSERT_TRUE(deleteReceipt(db(), "CW9"));
    EXPECT_EQ(balances(db(), kZhang), "1000/2000/0/0");
}

// The opening amount of kind 否 counts toward paid. After CW1 is deleted, paid is 500 + 800 = 1300
// and owed is 3000 − 1300 = 1700.
TEST_P(FeeQueries, DeletingCountsOpeningAmountsOfTheKind) {
    addOpeningRow(db(), kZhang, "张三", "500", "否");
    addReceipt(db(), {"CW1", "张三", kZhang, "1000"});
    addReceipt(db(), {"CW2", "张三", kZhang, "800"});
    ASSERT_TRUE(deleteReceipt(db(), "CW1"));
    EXPECT_EQ(balances(db(), kZhang), "1300/1700/0/0");
}

// Unlike the receipt filter, the name here matches part of a name, so "张" finds 张三 and 张小明. The
// list leaves out the voided receipt's line, but the total keeps it: 500 + 300 + 200 = 1000.
TEST_P(FeeQueries, TheLineQueryListsValidLinesButTotalsAllOfThem) {
    Receipt ok{"CW1", "张三", kZhang, "800", "否", QDate(2024, 3, 5)};
    ok.lines = {{"学费", "500"}, {"资料费", "300"}};
    Receipt voided{"CW2", "张小明", kWang, "200", "否", QDate(2024, 3, 6)};
    voided.voided = "是";
    voided.lines = {{"学费", "200"}};
    Receipt other{"CW3", "李四", kLi, "100", "否", QDate(2024, 5, 1), "C1", "东区"};
    other.lines = {{"学费", "100"}};
    for (const Receipt &r : {ok, voided, other}) addReceipt(db(), r);

    LineFilter f;
    f.name = "张";
    auto q = lineQuery(f);
    ASSERT_TRUE(q) << q.message().toStdString();
    EXPECT_EQ(select(db(), "jx_fymxb", "mc", q->list), (QStringList{"学费", "资料费"}));
    EXPECT_EQ(lineTotal(db(), q->total)->toText(), "1000");

    f.name.clear();
    f.item = "学费";
    q = lineQuery(f);
    // By name in pinyin: 李 lǐ before 张 zhāng.
    EXPECT_EQ(select(db(), "jx_fymxb", "xyxm", q->list), (QStringList{"李四", "张三"}));
    // The tuition total is 500 + 200 + 100 = 800, the voided line included.
    EXPECT_EQ(lineTotal(db(), q->total)->toText(), "800");
    f.branch = "东区";
    q = lineQuery(f);
    EXPECT_EQ(select(db(), "jx_fymxb", "xyxm", q->list), QStringList{"李四"});
    f = {};
    f.from = "2024-03-06";
    f.to = "2024-04-30";
    q = lineQuery(f);
    EXPECT_TRUE(select(db(), "jx_fymxb", "xyxm", q->list).isEmpty());
    // Only the voided CW2 falls between 03-06 and 04-30, so the list is empty while the total is
    // 200.
    EXPECT_EQ(lineTotal(db(), q->total)->toText(), "200");
}

// Receipts of kinds 否 and 是 add up per student and day: 800 + 150.5 = 950.5 on 2024-03-05. The
// voided CW5 and the expense CW6 are left out.
TEST_P(FeeQueries, StatisticsSumAStudentsIncomeReceiptsPerDay) {
    const QDate day(2024, 3, 5);
    addReceipt(db(), {"CW1", "张三", kZhang, "800", "否", day});
    addReceipt(db(), {"CW2", "张三", kZhang, "150.5", "是", day});
    addReceipt(db(), {"CW3", "张三", kZhang, "100", "否", day.addDays(1)});
    addReceipt(db(), {"CW4", "李四", kLi, "300", "否", day});
    Receipt voided{"CW5", "李四", kLi, "999", "否", day};
    voided.voided = "是";
    Receipt expense{"CW6", "李四", kLi, "77", "否", day};
    expense.direction = "支出";
    addReceipt(db(), voided);
    addReceipt(db(), expense);

    StatisticsFilter f;
    auto rows = paymentStatistics(db(), f);
    ASSERT_TRUE(rows) << rows.message().toStdString();
    QStringList shown;
    for (const StatisticsRow &r : *rows)
        shown << QStringList{r.sqr, r.sfzh, r.djrq, r.amount.toText()}.join('|');
    EXPECT_EQ(shown, (QStringList{"张三|" + kZhang + "|2024-03-05|950.5",
                                  "张三|" + kZhang + "|2024-03-06|100",
                                  "李四|" + kLi + "|2024-03-05|300"}));

    f.kind = "否";
    EXPECT_EQ(paymentStatistics(db(), f)->front().amount.toText(), "800");
    f = {};
    // kZhang begins 1101011990, so this prefix matches only 李四's single row.
    f.nameOrId = "1101011991";  // the beginning of an ID-card number
    EXPECT_EQ(paymentStatistics(db(), f)->size(), 1u);
    f.nameOrId = "张";
    // "张" matches both of 张三's days, so it yields two rows.
    EXPECT_EQ(paymentStatistics(db(), f)->size(), 2u);
    f = {};
    f.from = "2024-03-06";
    EXPECT_EQ(paymentStatistics(db(), f)->size(), 1u);
}

// 王五 has paid 2500 against 2000 of tuition, and Paid lists him alongside 张三. Owed sums to 0 + 3000
// − 500 = 2500, so overpayment counts as negative debt. Paid sums to 3000 + 1000 + 2500 = 6500.
TEST_P(FeeQueries, PaymentPositionSplitsPaidAndOwingAndSumsFiveColumns) {
    addReceipt(db(), {"CW1", "张三", kZhang, "3000"});  // paid off
    addReceipt(db(), {"CW2", "李四", kLi, "1000"});     // owes 3000
    addReceipt(db(), {"CW3", "王五", kWang, "2500"});   // overpaid by 500
    addReceipt(db(), {"CW4", "李四", kLi, "120", "是"});
    addReceipt(db(), {"CW5", "王五", kWang, "30.5", "其它"});
    for (const QString &id : {kZhang, kLi, kWang}) ASSERT_TRUE(refreshStudentBalance(db(), id));

    PositionFilter f;
    EXPECT_EQ(select(db(), "xjx_xyb", "xyxm", positionQuery(f)).size(), 3);
    f.settled = Settled::Owing;
    EXPECT_EQ(select(db(), "xjx_xyb", "xyxm", positionQuery(f)), QStringList{"李四"});
    f.settled = Settled::Paid;
    EXPECT_EQ(select(db(), "xjx_xyb", "xyxm", positionQuery(f)), (QStringList{"张三", "王五"}));

    f.settled = Settled::All;
    auto sums = positionSums(db(), positionQuery(f));
    ASSERT_TRUE(sums) << sums.message().toStdString();
    EXPECT_EQ(sums->tuition.toText(), "9000");
    EXPECT_EQ(sums->paid.toText(), "6500");
    EXPECT_EQ(sums->owed.toText(), "2500");
    EXPECT_EQ(sums->makeUp.toText(), "120");
    EXPECT_EQ(sums->other.toText(), "30.5");

    // The text also matches the beginning of a phone number: 139 finds only 李四.
    f.text = "139";  // the beginning of a telephone number
    EXPECT_EQ(select(db(), "xjx_xyb", "xyxm", positionQuery(f)), QStringList{"李四"});
    f.text = "020";  // fixed-line numbers count too
    // Setting the gddh column makes 张三 match 020 as well, next to 王五's 02088880000.
    Query q(db(), "update xjx_xyb set gddh='020-1234' where sfzh= :s");
    q.bind(":s", kZhang);
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(select(db(), "xjx_xyb", "xyxm", positionQuery(f)), (QStringList{"张三", "王五"}));
    f.text.clear();
    f.branch = "东区";
    sums = positionSums(db(), positionQuery(f));
    // Only 李四 is in 东区, so the sums are his 4000 tuition and 3000 debt.
    EXPECT_EQ(sums->tuition.toText(), "4000");
    EXPECT_EQ(sums->owed.toText(), "3000");
}

// The whole suite runs once for each backend.
QV_BOTH_BACKENDS(FeeQueries);

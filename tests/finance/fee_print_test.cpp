// What the receipt puts into the local print tables: "0.00" amounts, one box per digit,
// the date in Chinese and the total in capitals.
#include <gtest/gtest.h>

#include "app/helpers.h"
#include "fee_support.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;

// Each case lists the eight boxes from fen up to shi-wan. For "1234.5" that gives fen 0, jiao 5,
// yuan 4, shi 3, bai 2 and qian 1. The boxes above the leading digit hold a single space.
// "1234567" needs nine boxes, so only fen and jiao are filled and the six others are empty
// strings. "99.999" becomes 100 before it is split, so the bai box holds 1.
TEST(FeeDigitBoxes, EveryDigitInItsBoxFromFenToShiWan) {
    struct Case {
        const char *amount;
        // f1 j1 y1 s1 b1 q1 w1 sw1
        std::array<const char *, 8> boxes;
    };
    const Case cases[] = {
        {"1234.5", {"0", "5", "4", "3", "2", "1", " ", " "}},
        {"800", {"0", "0", "0", "0", "8", " ", " ", " "}},
        {"0.05", {"5", "0", "0", " ", " ", " ", " ", " "}},
        {"12.3", {"0", "3", "2", "1", " ", " ", " ", " "}},
        {"123456.78", {"8", "7", "6", "5", "4", "3", "2", "1"}},
        {"1234567", {"0", "0", "", "", "", "", "", ""}},       // too wide for the boxes
        {"99.999", {"0", "0", "0", "0", "1", " ", " ", " "}},  // rounded to 100 first
    };
    for (const Case &c : cases) {
        // Every case string must parse, since the parse result is dereferenced without a check.
        const DigitBoxes b = digitBoxes(*Money::parse(QString::fromLatin1(c.amount)));
        // The order here matches the box order in Case, so index i in a failure message names the
        // same box in both.
        const std::array<QString, 8> got = {b.f1, b.j1, b.y1, b.s1, b.b1, b.q1, b.w1, b.sw1};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], QString::fromLatin1(c.boxes[i])) << c.amount << " box " << i;
    }
}

TEST(FeePrintedDate, YearMonthAndDayInChinese) {
    // Month and day are zero-padded to two digits, so 5 March prints as 03月05日.
    EXPECT_EQ(printedDate(QDate(2024, 3, 5)), "2024年03月05日");
    EXPECT_EQ(printedDate(QDate(2023, 12, 31)), "2023年12月31日");
}

class FeePrint : public ::testing::Test {
protected:
    // Each test gets a fresh SQLite environment, and a failed start stops the test before it
    // reaches a missing database.
    void SetUp() override {
        env = std::make_unique<TestEnv>(Backend::Sqlite);
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
    }
    std::unique_ptr<TestEnv> env;
};

// Line index 2 is replaced by a line of quantity 2 at price 0. recompute derives the total again
// after the lines are edited, and the total stays 1234.5 because a zero line adds nothing.
TEST_F(FeePrint, TheTablesHoldTheReceiptWithFixedAmountsDigitsAndCapitals) {
    FeeReceipt r = validReceipt("CW240305001001", "1234.5");
    r.lines[0].remark = QStringLiteral("首付");
    r.lines[2] = {"资料费", "本", "2", "0", "", ""};  // amount 0: printed empty
    r.recompute();
    ASSERT_EQ(r.total, "1234.5");
    ASSERT_TRUE(fillPrintTables(env->local(), r));

    // The head table holds exactly one row per fill.
    const auto head = rows(env->local(), "select * from tb_khb");
    ASSERT_EQ(head.size(), 1u);
    const auto &h = head.front();
    EXPECT_EQ(h["djh"], "CW240305001001");
    EXPECT_EQ(h["jkdw"], "张三");
    EXPECT_EQ(h["drq"], "2024年03月05日");
    EXPECT_EQ(h["skfs"], "现金");  // the receipt prints how it was paid
    EXPECT_EQ(h["kj"], "");
    EXPECT_EQ(h["bt"], "");
    EXPECT_EQ(h["welc"], "");
    EXPECT_EQ(h["zdr"], "admin");
    // Amounts are written with two decimals, so 1234.5 becomes 1234.50. The capitals are checked
    // both literally and against amountInCapitals, so the table must use that same conversion.
    EXPECT_EQ(h["zje"], "1234.50");
    EXPECT_EQ(h["zjedx"], "壹仟贰佰叁拾肆元伍角整");
    EXPECT_EQ(h["zjedx"], amountInCapitals("1234.5"));
    EXPECT_EQ(h["cx"], "C1");
    EXPECT_EQ(h["lxdh"], "13800000000");

    // The second row is the line set at index 2, so the receipt's line at index 1 gives no row
    // here.
    const auto lines = rows(env->local(), "select * from tb_mxb order by iid");
    ASSERT_EQ(lines.size(), 2u);
    const auto &a = lines[0];
    EXPECT_EQ(a["djh"], "CW240305001001");
    EXPECT_EQ(a["dwmc"], "张三");
    EXPECT_EQ(a["gg"], "学费");
    EXPECT_EQ(a["dw"], "次");
    EXPECT_EQ(a["sl"], "1.00");
    EXPECT_EQ(a["dj"], "1234.50");
    EXPECT_EQ(a["je"], "1234.50");
    EXPECT_EQ(a["bzsm"], "首付");
    // These boxes are the same ones digitBoxes gives 1234.5 in the first test.
    EXPECT_EQ(a["f1"], "0");
    EXPECT_EQ(a["j1"], "5");
    EXPECT_EQ(a["y1"], "4");
    EXPECT_EQ(a["s1"], "3");
    EXPECT_EQ(a["b1"], "2");
    EXPECT_EQ(a["q1"], "1");
    EXPECT_EQ(a["w1"], " ");
    EXPECT_EQ(a["sw1"], " ");
    const auto &b = lines[1];
    EXPECT_EQ(b["gg"], "资料费");
    EXPECT_EQ(b["sl"], "2.00");
    // With price and amount 0, both are printed empty, yet the yuan box still holds a 0.
    EXPECT_EQ(b["dj"], "");
    EXPECT_EQ(b["je"], "");
    EXPECT_EQ(b["y1"], "0");
}

// A second fill replaces the first one rather than adding to it. For 10.05, the missing jiao is
// written as 零 before the fen, and no 整 follows when there are fen.
TEST_F(FeePrint, PrintingTwiceHoldsOneReceipt) {
    ASSERT_TRUE(fillPrintTables(env->local(), validReceipt("CW240305001001", "800")));
    FeeReceipt second = validReceipt("CW240305001002", "10.05");
    ASSERT_TRUE(fillPrintTables(env->local(), second));
    const auto head = rows(env->local(), "select * from tb_khb");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head.front()["djh"], "CW240305001002");
    EXPECT_EQ(head.front()["zjedx"], "壹拾元零伍分");
    EXPECT_EQ(count(env->local(), "select count(*) from tb_mxb"), 1);
}

TEST_F(FeePrint, AReceiptThatCannotBeReadLeavesThePreviousPrintAlone) {
    ASSERT_TRUE(fillPrintTables(env->local(), validReceipt("CW240305001001", "800")));
    FeeReceipt bad = validReceipt("CW240305001002", "800");
    bad.lines[1] = {"资料费", "本", "一", "5", "5", ""};
    const Status s = fillPrintTables(env->local(), bad);
    ASSERT_FALSE(s.ok);
    EXPECT_EQ(s.message, texts::lineValueInvalid(2, "数量"));
    EXPECT_EQ(rows(env->local(), "select * from tb_khb").front()["djh"], "CW240305001001");
}

// Name, date and licence class are checked in that order in both modes. Only Preview refuses an
// empty total; it also sets the total to "0" as it does so. An empty control means no field is
// named for the licence-class message.
TEST(FeePrintCheck, NameDateAndClassFirstThenThePreviewWantsAnAmount) {
    FeeReceipt r = validReceipt();
    r.studentName.clear();
    EXPECT_EQ(r.checkPrint(FeeReceipt::PrintCheck::AfterSave).message, texts::kNameEmpty);
    r = validReceipt();
    r.date.clear();
    EXPECT_EQ(r.checkPrint(FeeReceipt::PrintCheck::Preview).message, texts::kDateEmpty);
    r = validReceipt();
    r.licenceClass.clear();
    EXPECT_EQ(r.checkPrint(FeeReceipt::PrintCheck::Preview).message, texts::kLicenceEmpty);
    EXPECT_TRUE(r.checkPrint(FeeReceipt::PrintCheck::Preview).control.isEmpty());
    r = validReceipt();
    r.total.clear();
    EXPECT_TRUE(r.checkPrint(FeeReceipt::PrintCheck::AfterSave).ok);
    const Status s = r.checkPrint(FeeReceipt::PrintCheck::Preview);
    EXPECT_EQ(s.message, texts::kNoAmount);
    EXPECT_EQ(r.total, "0");
}

// A negative total is prefixed with 负, and "1200.00" is read as 1200. Fourteen digits are refused,
// and the message quotes the total as given. A fresh receipt is built for each case.
TEST_F(FeePrint, TheTotalInCapitalsIsPrintedOnlyWhenItCanBeWrittenTruly) {
    const struct {
        const char *total;
        const char *capitals;  // nullptr: refused
    } cases[] = {
        {"-800", "负捌佰元整"}, {"1200.00", "壹仟贰佰元整"}, {"1,200", nullptr},
        {"12,00", nullptr},     {"10000000000000", nullptr},
    };
    for (const auto &c : cases) {
        FeeReceipt r = validReceipt("CW240305001001", "800");
        r.total = QString::fromLatin1(c.total);
        const Status s = fillPrintTables(env->local(), r);
        // The comma cases are checked before the refusal branch, so "1,200" and "12,00" only ever
        // expect the not-a-number message.
        if (QString::fromLatin1(c.total).contains(',')) {
            // A comma is no amount, whatever it separates.
            EXPECT_EQ(s.message, QStringLiteral("合计金额必须是数字！")) << c.total;
            continue;
        }
        if (!c.capitals) {
            EXPECT_FALSE(s.ok) << c.total;
            EXPECT_EQ(s.message, QStringLiteral("合计金额“%1”无法写成大写金额！").arg(c.total));
            continue;
        }
        ASSERT_TRUE(s.ok) << c.total << ": " << s.message.toStdString();
        // After a successful fill the head table again holds a single row.
        const auto head = rows(env->local(), "select zjedx from tb_khb");
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head.front()["zjedx"], QString::fromUtf8(c.capitals)) << c.total;
    }
}

// The fee receipt rules: the recomputation of the lines, the checks in the order the
// operator meets them, and the save in one transaction with the student balance.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/docnumber.h"
#include "fee_support.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

// ---- recomputation -------------------------------------------------------------------

TEST(FeeRecompute, EmptyFieldsBecomeZeroAndTheTotalIsTheSumOfTheLines) {
    FeeReceipt r;
    EXPECT_TRUE(r.recompute());
    for (const FeeLine &l : r.lines) {
        EXPECT_EQ(l.quantity, "0");
        EXPECT_EQ(l.price, "0");
        EXPECT_EQ(l.amount, "0");
        EXPECT_EQ(l.name, "");
    }
    EXPECT_EQ(r.total, "0");
}

TEST(FeeRecompute, AmountsAreQuantityTimesPriceAsShortestPlainDecimals) {
    struct Case {
        const char *quantity, *price, *amount;
    };
    const Case cases[] = {
        {"1", "3000", "3000"},  {"2", "33.5", "67"},
        {"1.5", "33.33", "50"},                           // 49.995 half-even
        {"3", "0.1", "0.3"},    {"0.5", "0.25", "0.12"},  // 0.125 -> 0.12
        {"10", "12.30", "123"}, {"-1", "200", "-200"},
        {"", "5", "0"},
    };
    for (const Case &c : cases) {
        FeeReceipt r;
        r.lines[0].quantity = QString::fromLatin1(c.quantity);
        r.lines[0].price = QString::fromLatin1(c.price);
        EXPECT_TRUE(r.recompute()) << c.quantity << " x " << c.price;
        EXPECT_EQ(r.lines[0].amount, QString::fromLatin1(c.amount))
            << c.quantity << " x " << c.price;
        EXPECT_EQ(r.total, QString::fromLatin1(c.amount));
    }
    FeeReceipt r;
    r.lines[0] = {"学费", "次", "1", "3000", "", ""};
    // Lines need not be adjacent: 3000 + 2 × 25.5 + 60.05 = 3111.05.
    r.lines[1] = {"资料费", "本", "2", "25.5", "", ""};
    r.lines[5] = {"体检费", "次", "1", "60.05", "", ""};
    EXPECT_TRUE(r.recompute());
    EXPECT_EQ(r.lines[1].amount, "51");
    EXPECT_EQ(r.total, "3111.05");
}

TEST(FeeRecompute, AValueThatIsNoNumberStopsSilentlyWhereItStands) {
    FeeReceipt r;
    r.lines[0] = {"学费", "次", "2", "100", "", ""};
    r.lines[1] = {"资料费", "本", "abc", "20", "7", ""};
    r.lines[2] = {"体检费", "次", "1", "60", "", ""};
    r.total = QStringLiteral("999");
    EXPECT_FALSE(r.recompute());
    EXPECT_EQ(r.lines[0].amount, "200");  // done before the bad line
    EXPECT_EQ(r.lines[1].amount, "7");    // kept
    EXPECT_EQ(r.lines[2].amount, "0");    // only emptied to "0"
    EXPECT_EQ(r.total, "999");
}

// ---- checks ---------------------------------------------------------------------------

TEST(FeeCheck, MessagesComeInTheOrderTheOperatorMeetsThem) {
    FeeReceipt r;
    // With no number, the last check, kNumberEmpty, is reached only after everything else is put
    // right.
    r.djh = QString();
    struct Step {
        std::function<void(FeeReceipt &)> fix;  // what the operator does next
        QString message;
        QString control;
    };
    // The order: name, date, a date that does not exist, licence, rebate, branch, 所有分校, kind, kind
    // outside the list, id number, its length, a zero total, a non-numeric total, a line value,
    // then the number. Checks without a field to focus have an empty control.
    const std::vector<Step> steps = {
        {[](FeeReceipt &) {}, texts::kNameEmpty, "Edit3"},
        {[](FeeReceipt &x) { x.studentName = "张三"; }, texts::kDateEmpty, "Edit1"},
        {[](FeeReceipt &x) { x.date = "2024-02-30"; }, texts::kDateInvalid, "Edit1"},
        {[](FeeReceipt &x) { x.date = "2024-03-05"; }, texts::kLicenceEmpty, "ComboBox1"},
        {[](FeeReceipt &x) {
             x.licenceClass = "C1";
             x.rebate = "abc";
         },
         texts::kRebateInvalid, "Edit45"},
        {[](FeeReceipt &x) { x.rebate = ""; }, texts::kBranchEmpty, "ComboBox8"},
        {[](FeeReceipt &x) { x.branch = "所有分校"; }, texts::kBranchAll, "ComboBox8"},
        {[](FeeReceipt &x) { x.branch = "总校区"; }, texts::kKindEmpty, "ComboBox2"},
        {[](FeeReceipt &x) { x.feeKind = "退费"; }, texts::kKindInvalid, "ComboBox2"},
        {[](FeeReceipt &x) { x.feeKind = "否"; }, texts::kIdEmpty, ""},
        {[](FeeReceipt &x) { x.idNumber = "1101011990030712"; }, texts::kIdLength, ""},
        {[](FeeReceipt &x) { x.idNumber = kStudentId; }, texts::kNoAmount, ""},
        {[](FeeReceipt &x) { x.total = "八百"; }, texts::kTotalInvalid, "Edit46"},
        {[](FeeReceipt &x) {
             x.total = "800";
             x.lines[2] = {"学费", "次", "x", "800", "800", ""};
         },
         texts::lineValueInvalid(3, "数量"), "Edit31"},
        {[](FeeReceipt &x) { x.lines[2].quantity = "1"; }, texts::kNumberEmpty, ""},
    };
    for (const Step &s : steps) {
        s.fix(r);
        FeeReceipt copy = r;
        const Status st = copy.check();
        EXPECT_FALSE(st.ok) << s.message.toStdString();
        EXPECT_EQ(st.message, s.message);
        EXPECT_EQ(st.control, s.control) << s.message.toStdString();
        r = copy;  // the defaults filled on the way stay, as in the window
    }
    r.djh = QStringLiteral("CW240305001001");
    EXPECT_TRUE(r.check().ok);
    // Filled in by the checks themselves.
    EXPECT_EQ(r.rebateFlag, "否");
    EXPECT_EQ(r.rebate, "0");
    EXPECT_EQ(r.tuitionShown, "0");
}

TEST(FeeCheck, AnEmptyTotalBecomesZeroAndIsRefused) {
    // check writes '0' into an empty total before the amount check refuses it, so the caller sees
    // the normalised value.
    FeeReceipt r = validReceipt();
    r.lines[0] = {};
    r.total = QString();
    const Status s = r.check();
    EXPECT_EQ(s.message, texts::kNoAmount);
    EXPECT_EQ(r.total, "0");
}

TEST(FeeCheck, IdNumbersOfFifteenOrEighteenCharactersOnly) {
    // The cases differ only in length: 15 or 18 characters, a trailing X included, pass; 14, 16,
    // 17 and 19 give kIdLength.
    const std::pair<const char *, bool> cases[] = {
        {"110101900307123", true},      {"110101199003071234", true}, {"11010119900307123X", true},
        {"1101011990030712", false},    {"11010119900307123", false}, {"11010190030712", false},
        {"1101011990030712345", false},
    };
    for (const auto &[id, accepted] : cases) {
        FeeReceipt r = validReceipt();
        r.idNumber = QString::fromLatin1(id);
        const Status s = r.check();
        EXPECT_EQ(s.ok, accepted) << id;
        if (!accepted) {
            EXPECT_EQ(s.message, texts::kIdLength);
        }
    }
}

TEST(FeeCheck, BadNumbersInAFilledLineAreRefusedWithTheirField) {
    const std::tuple<int, const char *, const char *, const char *> cases[] = {
        {0, "数量", "Edit19", "quantity"},
        {3, "单价", "Edit38", "price"},
        {5, "金额", "Edit97", "amount"}};
    for (const auto &[line, what, control, field] : cases) {
        FeeReceipt r = validReceipt();
        r.lines[line] = {"资料费", "本", "1", "20", "20", ""};
        FeeLine &l = r.lines[line];
        // Picks the field by name so that one case table can break any of the three.
        QString &bad = QLatin1String(field) == QLatin1String("quantity") ? l.quantity
                       : QLatin1String(field) == QLatin1String("price")  ? l.price
                                                                         : l.amount;
        bad = QStringLiteral("1..2");
        const Status s = r.check();
        EXPECT_EQ(s.message, texts::lineValueInvalid(line + 1, QString::fromUtf8(what)));
        EXPECT_EQ(s.control, QString::fromLatin1(control));
    }
    // A line without a name is not saved, whatever it holds.
    FeeReceipt r = validReceipt();
    // A nameless line is skipped by the checks even when its values are not numbers.
    r.lines[4] = {"", "", "x", "y", "z", ""};
    EXPECT_TRUE(r.check().ok);
}

// ---- saving ---------------------------------------------------------------------------

class FeeSave : public BackendTest {
protected:
    // Saves as a new receipt unless a change request is given.
    Result<SaveResult> save(const FeeReceipt &r, const SaveRequest &req = newReceipt()) {
        return saveFeeReceipt(env->db(), r, req);
    }
    qlonglong receipts() { return count(env->db(), "select count(*) from jx_fyb"); }
    qlonglong lines() { return count(env->db(), "select count(*) from jx_fymxb"); }
    qlonglong students() { return count(env->db(), "select count(*) from xjx_xyb"); }
    qlonglong items() { return count(env->db(), "select count(*) from jx_fymcb"); }
};

TEST_P(FeeSave, ANewIdNumberRegistersTheStudentWithTheReceiptTotalAsTuition) {
    const auto saved = save(validReceipt());
    ASSERT_TRUE(saved) << saved.message().toStdString();
    // The receipt's number is kept, and a new id number both registers the student and reports
    // studentRegistered.
    EXPECT_EQ(saved->outcome, SaveResult::Outcome::Saved);
    EXPECT_TRUE(saved->studentRegistered);
    EXPECT_FALSE(saved->changed);
    EXPECT_EQ(saved->djh, "CW240305001001");

    const auto st = rows(env->db(), "select * from xjx_xyb");
    ASSERT_EQ(st.size(), 1u);
    const auto &s = st.front();
    EXPECT_EQ(s["xyxm"], "张三");
    EXPECT_EQ(s["pyzjh"], "zs");
    EXPECT_EQ(s["xb"], "男");
    EXPECT_EQ(s["bkcx"], "C1");
    EXPECT_EQ(s["jtaddr"], "北京市东城区");
    EXPECT_EQ(s["bmrq"], "2024-03-05");
    EXPECT_EQ(s["lxdh"], "13800000000");
    EXPECT_EQ(s["fxmc"], "总校区");
    EXPECT_EQ(s["skfs"], "现金");
    EXPECT_EQ(s["czy"], "admin");
    EXPECT_EQ(s["sflq"], "否");
    EXPECT_EQ(s["sffk"], "否");
    // The receipt total 800 becomes both xfje and yfkje, so qkje starts at 0.
    EXPECT_EQ(studentMoney(env->db(), "xfje"), "800");
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "800");
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "0");
    EXPECT_EQ(studentMoney(env->db(), "bkje"), "0");
    EXPECT_EQ(studentMoney(env->db(), "qtje"), "0");
    EXPECT_EQ(studentMoney(env->db(), "km2bkje3"), "0");
    // rows() renders SQL NULL as "<null>", so these columns are NULL while the next ones hold
    // empty text.
    for (const char *nullColumn : {"km1bkje1", "km1bkje2", "km4bkje2", "km1yyksrq", "km2bkksrq4",
                                   "km3pxrq", "km1slrq", "km2hgsj"})
        EXPECT_EQ(s[nullColumn], "<null>") << nullColumn;
    for (const char *emptyColumn :
         {"gddh", "dabh", "jszcbrq", "csrq", "km1yyksjgf", "jlxm", "bzsm"})
        EXPECT_EQ(s[emptyColumn], "") << emptyColumn;
    // Flags other windows own start as the database has them.
    EXPECT_EQ(s["sftx"], "否");
    EXPECT_EQ(s["tcjs2"], "否");
    EXPECT_EQ(s["rs"], "1");
}

TEST_P(FeeSave, ARegisteredStudentsInitialsReadTheFirstCharacterAsASurname) {
    FeeReceipt r = validReceipt();
    r.studentName = QStringLiteral("曾小贤");
    ASSERT_TRUE(save(r));
    // 曾 has another reading, but as the first character it is read as a surname, giving zxx.
    EXPECT_EQ(rows(env->db(), "select pyzjh from xjx_xyb").front()["pyzjh"], "zxx");
}

TEST_P(FeeSave, TheHeaderAndLinesCarryTheReceiptAndTheCatalogueLearnsTheItems) {
    FeeReceipt r = validReceipt();
    r.lines[1] = {"资料费", "本", "2", "25.5", "", "两本"};
    r.lines[3] = {"体检费", "次", "1", "60", "", ""};
    r.recompute();
    r.servicePerson = QStringLiteral("王教练");
    r.referrer = QStringLiteral("李四");
    r.rebate = QStringLiteral("50.5");
    r.rebateFlag = QStringLiteral("是");
    r.paymentRemark = QStringLiteral("分两次付");
    ASSERT_TRUE(save(r));

    const auto h = rows(env->db(), "select * from jx_fyb");
    ASSERT_EQ(h.size(), 1u);
    const auto &head = h.front();
    EXPECT_EQ(head["djh"], "CW240305001001");
    EXPECT_EQ(head["djrq"], "2024-03-05");
    EXPECT_EQ(head["jsr"], "admin");
    EXPECT_EQ(head["sqr"], "张三");
    EXPECT_EQ(head["fylx"], "学员交费");
    // bz of the header repeats the id number.
    EXPECT_EQ(head["bz"], kStudentId);
    EXPECT_EQ(head["sfzh"], kStudentId);
    EXPECT_EQ(head["sfzf"], "否");
    EXPECT_EQ(head["fybz"], "收入");
    EXPECT_EQ(head["bkcx"], "C1");
    EXPECT_EQ(head["bzsm"], "");
    EXPECT_EQ(head["lxdh"], "13800000000");
    EXPECT_EQ(head["fxmc"], "总校区");
    EXPECT_EQ(head["sfbk"], "否");
    EXPECT_EQ(head["fzr"], "王教练");
    EXPECT_EQ(head["skfs"], "现金");
    EXPECT_EQ(head["tjr"], "李四");
    EXPECT_EQ(head["sffd"], "是");
    EXPECT_EQ(head["skbz"], "分两次付");
    Query money(env->db(), "select * from jx_fyb");
    ASSERT_TRUE(money.exec() && money.next());
    EXPECT_EQ(money.money("zje").toText(), "911");
    EXPECT_EQ(money.money("fdje").toText(), "50.5");
    // Only zje carries the amount; the header's other money columns stay 0.
    for (const char *zero :
         {"je", "pxfy", "yzfwf", "zlf", "hpxfy", "zxfy", "zwfy", "qtfy", "bkfy", "ksfy"})
        EXPECT_EQ(money.money(zero).toText(), "0") << zero;

    Query l(env->db(), "select * from jx_fymxb order by iid");
    ASSERT_TRUE(l.exec());
    QStringList seen;
    while (l.next()) {
        seen << l.text("mc") + "|" + l.text("dw") + "|" + l.money("sl").toText() + "|" +
                    l.money("dj").toText() + "|" + l.money("je").toText() + "|" + l.text("bz");
        EXPECT_EQ(l.text("djh"), "CW240305001001");
        EXPECT_EQ(l.text("xyxm"), "张三");
        EXPECT_EQ(l.text("cx"), "C1");
        EXPECT_EQ(l.date("drq"), "2024-03-05");
        EXPECT_EQ(l.text("czy"), "admin");
        EXPECT_EQ(l.text("sfzh"), kStudentId);
        EXPECT_EQ(l.text("sfzf"), "否");
        EXPECT_EQ(l.text("fxmc"), "总校区");
        EXPECT_EQ(l.text("lxdh"), "13800000000");
    }
    // Empty line slots write no row, so three rows come back in iid order with the gap at index 2
    // closed.
    EXPECT_EQ(seen, QStringList(
                        {"学费|次|1|800|800|", "资料费|本|2|25.5|51|两本", "体检费|次|1|60|60|"}));

    Query c(env->db(), "select * from jx_fymcb order by mc");
    ASSERT_TRUE(c.exec());
    QStringList catalogue;
    while (c.next()) catalogue << c.text("mc") + "|" + c.text("dw") + "|" + c.money("dj").toText();
    // Sorted on both sides so the comparison does not depend on how the database orders mc.
    catalogue.sort();
    QStringList expected = {"学费|次|800", "资料费|本|25.5", "体检费|次|60"};
    expected.sort();
    EXPECT_EQ(catalogue, expected);
}

TEST_P(FeeSave, EarlierReceiptsAndOpeningAmountsCountTowardWhatWasPaid) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    addStoredReceipt(env->db(), "CW240301001001", kStudentId, "1000", "否");
    addOpening(env->db(), kStudentId, "500", "否");
    const auto saved = save(validReceipt("CW240305001001", "800"));
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_FALSE(saved->studentRegistered);
    EXPECT_EQ(studentMoney(env->db(), "xfje"), "3000");
    // 2300 = 1000 from the stored receipt + 500 opening + 800 new; qkje = 3000 − 2300 = 700, and
    // xfje keeps the agreed 3000.
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "2300");
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "700");
    EXPECT_EQ(students(), 1);
}

TEST_P(FeeSave, MakeUpAndOtherFeesNeverTouchWhatIsOwed) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    ASSERT_TRUE(save(validReceipt("CW240305001001", "1000")));
    // Tuition 1000 of 3000 leaves qkje 2000.
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "2000");

    FeeReceipt makeUp = validReceipt("CW240305001002", "200");
    makeUp.feeKind = QStringLiteral("是");
    ASSERT_TRUE(save(makeUp));
    addOpening(env->db(), kStudentId, "30", "其它");
    FeeReceipt other = validReceipt("CW240305001003", "50.5");
    other.feeKind = QStringLiteral("其它");
    ASSERT_TRUE(save(other));

    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "1000");
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "2000");
    EXPECT_EQ(studentMoney(env->db(), "bkje"), "200");
    // The make-up receipt goes to bkje alone; qtje = 50.5 receipt + 30 opening of kind 其它 = 80.5,
    // while yfkje and qkje are untouched.
    EXPECT_EQ(studentMoney(env->db(), "qtje"), "80.5");
}

TEST_P(FeeSave, ChangingTheAmountOfAStoredReceiptMovesTheBalance) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    FeeReceipt r = validReceipt("CW240305001001", "800");
    r.lines[1] = {"资料费", "本", "1", "100", "", ""};
    r.recompute();
    ASSERT_TRUE(save(r));
    // 800 + 100 = 900 over two lines.
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "900");
    EXPECT_EQ(lines(), 2);

    FeeReceipt changed = validReceipt("CW240305001001", "500");
    changed.lines[0].unit = QStringLiteral("期");
    changed.lines[0].remark = QStringLiteral("优惠");
    const auto saved = save(changed, changeOf("CW240305001001"));
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_TRUE(saved->changed);
    EXPECT_EQ(receipts(), 1);
    // A change replaces the stored lines rather than adding to them: one header, and two lines
    // become one.
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "500");
    // yfkje 500 and qkje 3000 − 500 = 2500.
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "2500");
    // The catalogue row of the item is rewritten with the line's unit and price.
    const auto item = rows(env->db(), "select * from jx_fymcb where mc='学费'");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item.front()["dw"], "期");
    // The 资料费 item stays in the catalogue although no line uses it any more.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymcb where mc='资料费'"), 1);
}

TEST_P(FeeSave, AChangeToAnotherKindOrStudentAlsoTakesTheReceiptOutOfTheOldOne) {
    const QString other = QStringLiteral("11010119850101002X");
    addStudent(env->db(), kStudentId, "张三", "3000");
    addStudent(env->db(), other, "李四", "2000");
    ASSERT_TRUE(save(validReceipt("CW240305001001", "800")));
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "800");

    // Tuition -> make-up fee: the tuition paid falls back.
    FeeReceipt makeUp = validReceipt("CW240305001001", "800");
    makeUp.feeKind = QStringLiteral("是");
    ASSERT_TRUE(save(makeUp, changeOf("CW240305001001")));
    // Changing the kind from 否 to 是 moves the 800 from yfkje to bkje, so qkje is back to 3000.
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "0");
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "3000");
    EXPECT_EQ(studentMoney(env->db(), "bkje"), "800");

    // Make-up fee of 张三 -> tuition of 李四.
    FeeReceipt moved = validReceipt("CW240305001001", "800", other);
    moved.studentName = QStringLiteral("李四");
    ASSERT_TRUE(save(moved, changeOf("CW240305001001")));
    // Moving the receipt to 李四 as tuition clears 张三's bkje, and 李四 owes 2000 − 800 = 1200.
    EXPECT_EQ(studentMoney(env->db(), "bkje"), "0");
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "3000");
    EXPECT_EQ(studentMoney(env->db(), "yfkje", other), "800");
    EXPECT_EQ(studentMoney(env->db(), "qkje", other), "1200");
}

TEST_P(FeeSave, ANumberStoredMeanwhileByAnotherWorkstationIsNeverOverwritten) {
    const QString today = QDate::currentDate().toString("yyMMdd");
    // The number is the one the save would claim today: CW, yyMMdd, operator 001, running number
    // 001.
    const QString taken = "CW" + today + "001001";
    addStoredReceipt(env->db(), taken, "220101199001010011", "123", "否");

    const auto first = save(validReceipt(taken, "800"));
    ASSERT_TRUE(first) << first.message().toStdString();
    EXPECT_EQ(first->outcome, SaveResult::Outcome::NumberTaken);
    EXPECT_NE(first->djh, taken);
    // The new number keeps today's date and operator 001 and takes another three-digit running
    // number.
    EXPECT_TRUE(QRegularExpression("^CW" + today + "001\\d{3}$").match(first->djh).hasMatch())
        << first->djh.toStdString();
    EXPECT_EQ(texts::numberTaken(first->djh),
              "单据号已被其它电脑使用，已改为新单据号：" + first->djh + "，请再保存一次。");
    // Nothing of this receipt was written, and the other one is untouched.
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(students(), 0);
    EXPECT_EQ(items(), 0);
    const auto stored = rows(env->db(), "select * from jx_fyb");
    EXPECT_EQ(stored.front()["sfzh"], "220101199001010011");

    // Saving again with the offered number goes through.
    const auto second = save(validReceipt(first->djh, "800"));
    ASSERT_TRUE(second) << second.message().toStdString();
    EXPECT_EQ(second->outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(receipts(), 2);
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "800");
}

TEST_P(FeeSave, AHandTypedTotalWithoutLinesIsSavedWithoutLineRows) {
    FeeReceipt r = validReceipt();
    r.lines[0] = {};
    // recompute sets the total to 0 from the empty lines, so the hand-typed 300 has to come after
    // it.
    r.recompute();
    r.total = QStringLiteral("300");
    ASSERT_TRUE(save(r));
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(items(), 0);
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "300");
}

TEST_P(FeeSave, AnItemTypedByHandBecomesACatalogueItemWithPriceZero) {
    FeeReceipt r = validReceipt();
    r.lines[1] = {"上门接送", "次", "1", "", "", ""};
    r.recompute();
    // An empty price becomes '0' at recompute, and the item is stored in the catalogue at that
    // price.
    EXPECT_EQ(r.lines[1].price, "0");
    ASSERT_TRUE(save(r));
    const auto item = rows(env->db(), "select * from jx_fymcb where mc='上门接送'");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(dbv::money(item.front()["dj"]).toText(), "0");
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymxb where mc='上门接送' and dj=0"), 1);
}

TEST_P(FeeSave, AFailureHalfWayLeavesNothingWritten) {
    // The database refuses one item name, after header, student and first line went in.
    if (GetParam() == Backend::Sqlite) {
        ASSERT_TRUE(execSql(env->db(),
                            "create trigger qv_refuse before insert on jx_fymxb "
                            "when new.mc='坏' begin select raise(abort,'refused'); end"));
    } else {
        ASSERT_TRUE(execSql(env->db(),
                            "create function qv_refuse() returns trigger language plpgsql as $$ "
                            "begin if new.mc = '坏' then raise exception 'refused'; end if; "
                            "return new; end $$"));
        ASSERT_TRUE(execSql(env->db(),
                            "create trigger qv_refuse before insert on jx_fymxb "
                            "for each row execute function qv_refuse()"));
    }
    FeeReceipt bad = validReceipt();
    bad.lines[1] = {"坏", "个", "1", "5", "", ""};
    bad.recompute();
    const auto failed = save(bad);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.message().contains("refused")) << failed.message().toStdString();
    // Header, student row, first line and catalogue entries were all written before the refused
    // line, and none of them remains.
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(students(), 0);
    EXPECT_EQ(items(), 0);

    // A change that fails keeps the stored receipt and the balance as they were.
    ASSERT_TRUE(save(validReceipt()));
    FeeReceipt change = validReceipt("CW240305001001", "300");
    change.lines[1] = {"坏", "个", "1", "5", "", ""};
    change.feeKind = QStringLiteral("其它");
    change.recompute();
    // The change would set kind 其它 and total 300; after the failure the receipt still has sfbk 否,
    // one line, yfkje 800 and qtje 0.
    ASSERT_FALSE(save(change, changeOf("CW240305001001")));
    const auto head = rows(env->db(), "select * from jx_fyb");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head.front()["sfbk"], "否");
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "800");
    EXPECT_EQ(studentMoney(env->db(), "qtje"), "0");
    EXPECT_EQ(items(), 1);
}

TEST_P(FeeSave, ARefusedReceiptWritesNothing) {
    FeeReceipt r = validReceipt();
    r.idNumber = QStringLiteral("1101011990030712");
    // The check refuses before anything is written, and save returns the check's message.
    const auto s = save(r);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.message(), texts::kIdLength);
    EXPECT_EQ(receipts() + lines() + students() + items(), 0);
}

TEST_P(FeeSave, ReceiptNumbersAreCwDateOperatorAndARunningNumber) {
    const QDate day(2024, 3, 5);
    auto first = nextDocumentNumber(env->db(), DocKind::Receipt, "001", day);
    ASSERT_TRUE(first);
    // CW, date 240305, operator 001, running number 001.
    EXPECT_EQ(*first, "CW240305001001");
    ASSERT_TRUE(save(validReceipt(*first)));
    auto second = nextDocumentNumber(env->db(), DocKind::Receipt, "001", day);
    // The running number follows the receipts already stored for that operator and day.
    EXPECT_EQ(*second, "CW240305001002");
    // Another operator's numbers run on their own.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "002", day), "CW240305002001");
}

TEST_P(FeeSave, AStoredReceiptLoadsWithItsStudentLinesAndStoredTotal) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    // classType must come from this class row through the student, since the receipt holds none.
    exec(env->db(), "insert into jx_bjb(bjmc,dj) values('普通班',3500)");
    FeeReceipt r = validReceipt("CW240305001001", "800");
    r.lines[1] = {"资料费", "本", "1.5", "20", "", "备注"};
    r.recompute();
    // The lines give 800 + 1.5 × 20 = 830; loading returns the stored 820, not a recomputed sum.
    r.total = QStringLiteral("820");  // typed over the lines' 830
    r.servicePerson = QStringLiteral("王教练");
    r.paymentRemark = QStringLiteral("本次备注");
    r.rebate = QStringLiteral("10");
    r.rebateFlag = QStringLiteral("是");
    ASSERT_TRUE(save(r));

    const auto loaded = loadFeeReceipt(env->db(), "CW240305001001");
    ASSERT_TRUE(loaded) << loaded.message().toStdString();
    const FeeReceipt &l = *loaded;
    EXPECT_EQ(l.djh, "CW240305001001");
    EXPECT_EQ(l.date, "2024-03-05");
    EXPECT_EQ(l.issuer, "admin");
    EXPECT_EQ(l.studentName, "张三");
    EXPECT_EQ(l.idNumber, kStudentId);
    EXPECT_EQ(l.phone, "13800000000");
    EXPECT_EQ(l.licenceClass, "C1");
    EXPECT_EQ(l.feeKind, "否");
    EXPECT_EQ(l.branch, "总校区");
    EXPECT_EQ(l.servicePerson, "王教练");
    EXPECT_EQ(l.paymentMethod, "现金");
    EXPECT_EQ(l.rebate, "10");
    EXPECT_EQ(l.rebateFlag, "是");
    EXPECT_EQ(l.paymentRemark, "本次备注");
    // From the student row.
    EXPECT_EQ(l.address, "上海");
    EXPECT_EQ(l.sex, "女");
    EXPECT_EQ(l.classType, "普通班");
    EXPECT_EQ(l.lines[0].name, "学费");
    EXPECT_EQ(l.lines[1].quantity, "1.5");
    EXPECT_EQ(l.lines[1].price, "20");
    EXPECT_EQ(l.lines[1].amount, "30");
    EXPECT_EQ(l.lines[1].remark, "备注");
    EXPECT_EQ(l.lines[2].name, "");
    EXPECT_EQ(l.total, "820");

    const auto missing = loadFeeReceipt(env->db(), "CW000000000000");
    ASSERT_FALSE(missing);
    // An unknown number is a failure carrying kNothingFound.
    EXPECT_EQ(missing.message(), texts::kNothingFound);
}

TEST_P(FeeSave, AFeeOfAnotherKindRegisteringANewStudentIsNoTuition) {
    // The receipt registers the student, but a make-up or other fee is not what the
    // course costs: the tuition due stays 0, so a later tuition receipt owes nothing odd.
    const struct { const char *kind, *column; } cases[] = {{"是", "bkje"}, {"其它", "qtje"}};
    // n counts the receipt numbers: the first case uses id …1234 with 001 and 002, the second id
    // …1236 with 003 and 004.
    int n = 0;
    for (const auto &c : cases) {
        const QString sfzh =
            QStringLiteral("11010119900307%1").arg(1234 + n, 4, 10, QLatin1Char('0'));
        FeeReceipt r = validReceipt(QStringLiteral("CW24030500100%1").arg(++n), "200", sfzh);
        r.feeKind = QString::fromUtf8(c.kind);
        ASSERT_TRUE(save(r)) << c.kind;
        EXPECT_EQ(studentMoney(env->db(), "xfje", sfzh), "0") << c.kind;
        EXPECT_EQ(studentMoney(env->db(), c.column, sfzh), "200") << c.kind;
        EXPECT_EQ(studentMoney(env->db(), "yfkje", sfzh), "0") << c.kind;
        EXPECT_EQ(studentMoney(env->db(), "qkje", sfzh), "0") << c.kind;

        // Then the tuition: the student owes what was agreed minus what was paid.
        Query agreed(env->db(), "update xjx_xyb set xfje=3000 where sfzh=:s");
        agreed.bind(":s", sfzh);
        ASSERT_TRUE(agreed.exec());
        FeeReceipt tuition = validReceipt(QStringLiteral("CW24030500100%1").arg(++n), "1000", sfzh);
        ASSERT_TRUE(save(tuition)) << c.kind;
        EXPECT_EQ(studentMoney(env->db(), "yfkje", sfzh), "1000") << c.kind;
        // 3000 − 1000 = 2000 owed, while the first receipt's 200 stays in its own column.
        EXPECT_EQ(studentMoney(env->db(), "qkje", sfzh), "2000") << c.kind;
        EXPECT_EQ(studentMoney(env->db(), c.column, sfzh), "200") << c.kind;
    }
}

QV_BOTH_BACKENDS(FeeSave);

#include <gtest/gtest.h>

#include "app/helpers.h"
#include "app/money.h"
#include "app/pinyin.h"
#include "support/printers.h"

using namespace qv;

TEST(AmountInCapitals, WritesFinancialCapitals) {
    const struct {
        const char *amount;
        const char *capitals;
    } cases[] = {
        {"1234", "壹仟贰佰叁拾肆元整"},
        {"100100", "壹拾万零壹佰元整"},
        {"10.05", "壹拾元零伍分"},
        {"0.5", "零元伍角整"},
        {"0.05", "零元零伍分"},
        {"0", "零元整"},
        {"3000.00", "叁仟元整"},
        {"200000000", "贰亿元整"},
        {"120000001.23", "壹亿贰仟万零壹元贰角叁分"},
        {"1005", "壹仟零伍元整"},
        {"1000000000", "壹拾亿元整"},
        {"10000000000", "壹佰亿元整"},
        {"123456789012.3", "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角整"},
        {"100000010000", "壹仟亿零壹万元整"},
        {"-5", "负伍元整"},
        {"-1234.56", "负壹仟贰佰叁拾肆元伍角陆分"},
        {"-0.05", "负零元零伍分"},
        {"-0", "零元整"},
        {"1,200.00", "壹仟贰佰元整"},
        {" 12,345,678 ", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元整"},
        {"1.005", "壹元整"},  // rounded to the cent, half to even, as amounts are
        {"1.015", "壹元零贰分"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(amountInCapitals(QString::fromUtf8(c.amount)), QString::fromUtf8(c.capitals))
            << c.amount;
}

TEST(AmountInCapitals, RefusesWhatItCannotWriteTruly) {
    for (const char *amount :
         {"1,20.00", "12,00", ",200", "1,2000", "1.2,5", "1,200,00.5", "12a", "abc", "1..2", "--5",
          "1000000000000", "-1000000000000", "99999999999999"})
        EXPECT_EQ(amountInCapitals(QString::fromUtf8(amount)), QString()) << amount;
}

// One rule for every amount typed or pasted: a comma is no decimal point nor a
// separator to drop ("1,5" is not 15), and a sign alone is no amount.
TEST(Money, RefusesCommasAndALoneSign) {
    for (const char *text : {"1,5", "1,200.5", ",", "-", "+", "-.", "+.", "1-", "--5", "1.2.3"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(text))) << text;
    for (const auto &[text, cents] :
         {std::pair{"-5", -500}, std::pair{"+5", 500}, std::pair{".5", 50}, std::pair{"5.", 500}})
        EXPECT_EQ(Money::parse(QString::fromUtf8(text))->cents(), cents) << text;
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(2.5, 0), 2.0);
    EXPECT_EQ(roundHalfEven(3.5, 0), 4.0);
    EXPECT_EQ(roundHalfEven(-2.5, 0), -2.0);
    EXPECT_DOUBLE_EQ(roundHalfEven(1.005, 2), 1.0);  // 100.5 cents is a tie
    EXPECT_DOUBLE_EQ(roundHalfEven(1.015, 2), 1.02);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.6751, 2), 2.68);
}

TEST(SplitText, KeepsTheEmptyLastPiece) {
    EXPECT_EQ(splitText(QStringLiteral("所有|修改|"), QLatin1Char('|')),
              (QStringList{"所有", "修改", ""}));
    EXPECT_EQ(splitText(QStringLiteral("所有"), QLatin1Char('|')), QStringList{"所有"});
    EXPECT_EQ(splitText(QString(), QLatin1Char('|')), QStringList{""});
}

TEST(NumericKeyFilter, KeepsNumberKeysAndSwallowsTheRest) {
    for (QChar c : QStringLiteral("-.0123456789")) EXPECT_EQ(numericKey(c), c) << int(c.unicode());
    EXPECT_EQ(numericKey(QChar(8)), QChar(8));
    EXPECT_EQ(numericKey(QChar(27)), QChar(27));
    for (QChar c : QStringLiteral("aZ+ ,元ａ＋，"))
        EXPECT_TRUE(numericKey(c).isNull()) << int(c.unicode());
    EXPECT_TRUE(numericKey(QLatin1Char('-'), NumberSign::Refused).isNull());
    EXPECT_EQ(numericKey(QLatin1Char('5'), NumberSign::Refused), QLatin1Char('5'));
}

TEST(NumericKeyFilter, FullWidthKeysOfAChineseInputMethodBecomeAscii) {
    const QString typed = QStringLiteral("０１２３４５６７８９．。－");
    const QString ascii = QStringLiteral("0123456789..-");
    for (int i = 0; i < typed.size(); ++i)
        EXPECT_EQ(numericKey(typed.at(i)), ascii.at(i)) << int(typed.at(i).unicode());
    EXPECT_TRUE(numericKey(QChar(u'－'), NumberSign::Refused).isNull());
}

TEST(IdNumberCheckCharacter, EighteenCharacterNumbersMustEndInTheirCheckCharacter) {
    const struct {
        const char *id;
        bool wrong;
    } cases[] = {
        {"11010519491231002X", false},  // check character X
        {"11010519491231002x", false},  // typed in lower case
        {"110105194912310020", true},
        {"440524188001010014", false},
        {"440524188001010015", true},  // last digit mistyped
        {"440524188001100014", true},  // two digits swapped
        {"110101199003071233", false},
        {" 110101199003071233 ", false},
        {"11010119900307123X", true},
        {"11010119900307A232", true},  // a letter among the first 17
        {"110101900307123", false},    // 15 characters: no check character
        {"1101011990030712", false},   // other lengths: the length check answers
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(idCheckCharacterWrong(QString::fromUtf8(c.id)), c.wrong) << c.id;
}

TEST(Money, ParsesAndPrintsExactCents) {
    EXPECT_EQ(Money::parse("12")->cents(), 1200);
    EXPECT_EQ(Money::parse(" 1200.5 ")->cents(), 120050);
    EXPECT_EQ(Money::parse("-0.05")->cents(), -5);
    EXPECT_EQ(Money::parse("")->cents(), 0);
    EXPECT_EQ(Money::parse("0.125")->cents(), 12);  // half to even
    EXPECT_EQ(Money::parse("0.135")->cents(), 14);
    EXPECT_FALSE(Money::parse("12a"));
    EXPECT_FALSE(Money::parse("."));
    EXPECT_EQ(Money::fromCents(120050).toText(), "1200.5");
    EXPECT_EQ(Money::fromCents(1200).toText(), "12");
    EXPECT_EQ(Money::fromCents(-5).toText(), "-0.05");
    EXPECT_EQ(Money::fromCents(1200).toFixed2(), "12.00");
    // Ten thousand times 0.1 is exactly 1000 here, unlike in binary floating point.
    Money sum;
    for (int i = 0; i < 10000; ++i) sum += *Money::parse("0.1");
    EXPECT_EQ(sum.toText(), "1000");
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).toText(), "0.3");
}

TEST(Pinyin, InitialsOfNamesWithLettersAndDigitsPassingThrough) {
    const struct {
        const char *text;
        const char *initials;
    } cases[] = {
        {"张三", "zs"}, {"欧阳娜娜", "oynn"}, {"李小龙", "lxl"}, {"王2号A", "w2ha"},
        {"爱", "a"},    {"吕", "l"},          {"Abc", "abc"},    {"李 四", "ls"},
        {"𠀀", "h"},    {"龘", "d"},          {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials))
            << c.text;
}

TEST(Pinyin, APersonsNameReadsItsFirstCharacterAsASurname) {
    const struct {
        const char *name;
        const char *initials;
    } cases[] = {
        {"曾国藩", "zgf"},
        {"单田芳", "stf"},
        {"仇英", "qy"},
        {"查良镛", "zly"},
        {"区志坚", "ozj"},
        {"翟志刚", "zzg"},
        {"覃明", "qm"},
        {"解缙", "xj"},
        {"乐嘉", "yj"},
        {"繁钦", "pq"},
        {"秘丽", "bl"},
        {"种师道", "csd"},
        {"朴槿惠", "pjh"},
        {"盖聂", "gn"},
        {"缪小平", "mxp"},
        {"员华", "yh"},
        {"长孙无忌", "zswj"},
        {"长平", "cp"},
        {"尉迟恭", "ycg"},
        {"尉缭", "wl"},
        {"万俟卨", "mqx"},
        {"单于成", "cyc"},
        {"澹台灭明", "ttmm"},
        {" 曾 国藩", "zgf"},
        // Only the first character is a surname.
        {"张曾", "zc"},
        {"王单", "wd"},
        {"张三", "zs"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
    // Names of things keep the everyday reading.
    EXPECT_EQ(pinyinInitials(QStringLiteral("单价")), "dj");
    EXPECT_EQ(pinyinInitials(QStringLiteral("曾经")), "cj");
}

// The reminder outbox: the day's messages from the students' records, for an SMS gateway
// and to paste into a chat, each produced once a day.

#include <gtest/gtest.h>

#include "exam_support.h"
#include "exams/outbox.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using qv::test::BackendTest;

class Outbox : public BackendTest {};

TEST_P(Outbox, TheDaysMessagesAreProducedOnceAndOnlyMobileNumbersGoToTheGateway) {
    const QDate today(2026, 6, 1);
    test::exams::addStudent(env->db(), QStringLiteral("110101199001011234"),
                            {{"km2yyksrq", today.addDays(1)}, {"qkje", QStringLiteral("0")}});
    test::exams::addStudent(
        env->db(), QStringLiteral("110101199202022345"),
        {{"qkje", QStringLiteral("800")}, {"lxdh", QStringLiteral("0755-1234567")}},
        QStringLiteral("李四"));
    test::exams::addStudent(env->db(), QStringLiteral("110101199303033456"),
                            {{"km1slrq", today.addYears(-3).addDays(10)},
                             {"qkje", QStringLiteral("0")},
                             {"lxdh", QStringLiteral("139 1111 2222")}},
                            QStringLiteral("王五"));
    // Tomorrow's exam already taken with a result is no reminder; nor is a drop-out.
    test::exams::addStudent(env->db(), QStringLiteral("110101199404044567"),
                            {{"km2yyksrq", today.addDays(1)},
                             {"km2yyksjgf", QStringLiteral("是")},
                             {"qkje", QStringLiteral("0")}},
                            QStringLiteral("赵六"));
    test::exams::addStudent(env->db(), QStringLiteral("110101199505055678"),
                            {{"qkje", QStringLiteral("300")}, {"sftx", QStringLiteral("是")}},
                            QStringLiteral("退学生"));
    ASSERT_TRUE(execSql(env->db(), QStringLiteral("insert into jx_txmbb(lx,mb) values('欠费提醒',"
                                                  "'{姓名}：欠{金额}元')"))
                    .ok);

    outbox::Options o;
    o.day = today;
    o.schoolName = QStringLiteral("顺达驾校");
    auto first = outbox::produce(env->db(), o);
    ASSERT_TRUE(first) << first.message().toStdString();
    ASSERT_EQ(first->size(), 3u);
    const outbox::Message &exam = (*first)[0];
    EXPECT_EQ(exam.kind, outbox::kExamTomorrow);
    EXPECT_EQ(exam.text, QStringLiteral("张三您好，您的科目2考试在2026-06-02，请带好身份证，"
                                        "提前到达考场。顺达驾校"));
    EXPECT_EQ((*first)[1].text, QStringLiteral("李四：欠800元"));
    EXPECT_FALSE((*first)[1].mobile);
    EXPECT_EQ((*first)[2].kind, outbox::kPermit);
    EXPECT_TRUE((*first)[2].text.contains(QStringLiteral("2026-06-11")));

    const QString csv = QString::fromUtf8(outbox::gatewayCsv(*first)).remove(QChar(0xFEFF));
    EXPECT_EQ(csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("手机号码,内容,类别"),
                           QStringLiteral("13900000000,") + exam.text + QStringLiteral(",明日考试"),
                           QStringLiteral("13911112222,") + (*first)[2].text +
                               QStringLiteral(",证明到期")}));
    const QString list = outbox::plainList(*first);
    EXPECT_TRUE(list.contains(QStringLiteral("以下号码不是手机号码")));
    EXPECT_GT(list.indexOf(QStringLiteral("0755-1234567")),
              list.indexOf(QStringLiteral("以下号码不是手机号码")));

    // A second run of the day adds nothing; the next day's run produces them again.
    auto again = outbox::produce(env->db(), o);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty());
    o.day = today.addDays(1);
    auto next = outbox::produce(env->db(), o);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), 2u) << "money owed and the permit; the exam is today now";
}

TEST(OutboxNumbers, MobileNumbersAreElevenDigitsStartingWithOne) {
    for (const char *yes : {"13900000000", "139 0000 0000", "199-0000-0000"})
        EXPECT_TRUE(outbox::isMobileNumber(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "0755-1234567", "1390000000", "12900000000", "139000000001", "x"})
        EXPECT_FALSE(outbox::isMobileNumber(QString::fromLatin1(no))) << no;
}

QV_BOTH_BACKENDS(Outbox);

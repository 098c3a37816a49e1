// Lists ordered by a name follow pinyin, the same on both backends: the same rows as the
// plain order of code points, only in the order a Chinese reader expects, and that
// order is read from an index instead of sorting the table.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <iterator>

#include "app/db.h"
#include "app/lookups.h"
#include "app/pinyin.h"
#include "students/student_query.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {

// The expected order, written by hand. Polyphonic surnames go by the character's
// customary reading (曾 céng, 单 dān, 仇 chóu, 区 qū, 长 zhǎng), tones order one
// syllable (张 zhāng before 长 zhǎng), characters of one reading go by code point
// (李 before 理, 张 before 章), ü after u (卢 lú, 吕 lǚ; 努 nǔ, 女 nǚ); digits come
// before Chinese, Latin letters after it without regard to case or width; a space
// before any character; a shorter name before a longer one. "张三" twice: the earlier
// enrolment first.
const char *const kExpected[] = {
    "",       "100号", "2号",   "阿明", "安娜",   "白雪",     "曾国藩", "陈红",     "仇英",
    "单雄信", "丁一",  "龚明",  "李",   "理",     "卢俊义",   "吕布",   "绿",       "努尔",
    "女",     "区华",  "张 三", "张三", "张三",   "张三丰",   "章子怡", "长孙无忌", "Anna",
    "bob",    "Bob",   "zhang", "Zoe",  "ZS汽修", "Ｚｓ全角",
};

// Enrolment dates told apart, so the second "张三" is the later one.
QDate enrolled(int i) {
    return QDate(2024, 1, 1).addDays(i);
}

// A day whose start list holds every student of the fixture.
const QDate kStartListDay(2025, 1, 1);

class NameOrder : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        const Db &db = env->db();
        // Inserted in an order far from both the code-point order and the expected one.
        const int n = int(std::size(kExpected));
        for (int k = 0; k < n; ++k) {
            const int i = (k * 7) % n;  // 7 and the count share no factor
            Query s(db, QStringLiteral("insert into xjx_xyb(xyxm,pyzjh,sfzh,bmrq,fxmc) "
                                       "values(:xyxm,:pyzjh,:sfzh,:bmrq,:fxmc)"));
            const QString name = QString::fromUtf8(kExpected[i]);
            s.bind(":xyxm", name);
            s.bind(":pyzjh", nameInitials(name));
            s.bind(":sfzh", QStringLiteral("4401061990%1").arg(i, 8, 10, QLatin1Char('0')));
            s.bind(":bmrq", db.dialect().date(enrolled(i)));
            s.bind(":fxmc", QStringLiteral("总校区"));
            ASSERT_TRUE(s.exec()) << s.error().toStdString();
            Query c(db, QStringLiteral("insert into jx_jlb(jlxm) values(:jlxm)"));
            c.bind(":jlxm", name);
            ASSERT_TRUE(c.exec()) << c.error().toStdString();
        }
    }

    QStringList column(const Statement &s, const char *field) {
        Query q(env->db(), s.sql);
        bindAll(q, s.binds);
        EXPECT_TRUE(q.exec()) << q.error().toStdString() << "\n" << s.sql.toStdString();
        QStringList out;
        while (q.next()) out << q.value(QString::fromLatin1(field)).toString();
        return out;
    }
};

QStringList expected() {
    QStringList out;
    for (const char *name : kExpected) out << QString::fromUtf8(name);
    return out;
}

Condition byName() {
    return *students::conditionQuery(
        {-1, {}, {}, QStringLiteral("所有分校"), students::SortOrder::ByName});
}

TEST_P(NameOrder, ListsByNameFollowPinyinWithTheSameRowsAsTheCodePointOrder) {
    const QStringList ordered =
        column(byName().select(QStringLiteral("*"), QStringLiteral("xjx_xyb")), "xyxm");
    EXPECT_EQ(ordered, expected());

    // The same rows as the order by code point, which puts them otherwise.
    const QStringList before =
        column({QStringLiteral("select xyxm from xjx_xyb order by xyxm"), {}}, "xyxm");
    EXPECT_NE(before, ordered);
    QStringList a = before, b = ordered;
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);

    // The two students of one name: the earlier enrolment first.
    const QStringList dates =
        column(byName().select(QStringLiteral("*"), QStringLiteral("xjx_xyb")), "bmrq");
    const qsizetype first = ordered.indexOf(QStringLiteral("张三"));
    EXPECT_LT(dbv::dateText(dates[first]), dbv::dateText(dates[first + 1]));

    // The start list: the same names, all enrolled in its 1600 days.
    EXPECT_EQ(column(students::startList(kStartListDay)
                         .select(QStringLiteral("*"), QStringLiteral("xjx_xyb")),
                     "xyxm"),
              expected());

    // The coach list of the pick boxes.
    auto coaches = lookups::coachNames(env->db());
    ASSERT_TRUE(coaches) << coaches.message().toStdString();
    QStringList uniqueExpected = expected();
    uniqueExpected.removeDuplicates();
    QStringList uniqueCoaches = *coaches;
    uniqueCoaches.removeDuplicates();
    EXPECT_EQ(uniqueCoaches, uniqueExpected);
}

// The whole student list by name reads its order from the index on the name instead
// of sorting the table.
TEST_P(NameOrder, ListsByNameReadTheirOrderFromTheIndex) {
    const Db &db = env->db();
    const bool sqlite = GetParam() == Backend::Sqlite;
    if (!sqlite) {
        // On a table this small a server would rather sort; forbid it where it can.
        ASSERT_TRUE(execSql(db, QStringLiteral("set enable_seqscan = off")).ok);
        ASSERT_TRUE(execSql(db, QStringLiteral("set enable_sort = off")).ok);
    }
    const struct {
        const char *what;
        Statement statement;
    } lists[] = {
        {"student list by name", byName().select(QStringLiteral("*"), QStringLiteral("xjx_xyb"))},
        {"start list",
         students::startList(kStartListDay).select(QStringLiteral("*"), QStringLiteral("xjx_xyb"))},
    };
    for (const auto &list : lists) {
        Statement s = list.statement;
        QString sql = s.sql;
        // PostgreSQL explains only a statement with its values written in.
        if (!sqlite)
            for (const auto &[name, value] : s.binds)
                sql.replace(name, QLatin1Char('\'') + dbv::dateText(value) + QLatin1Char('\''));
        QSqlQuery q(db.handle());
        if (sqlite) {
            q.prepare(QStringLiteral("explain query plan ") + sql);
            for (const auto &[name, value] : s.binds) q.bindValue(name, value);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("explain ") + sql))
                << q.lastError().text().toStdString() << "\n"
                << sql.toStdString();
        }
        QStringList plan;
        while (q.next()) plan << q.value(q.record().count() - 1).toString();
        const QString text = plan.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("nx_xjx_xyb_xyxm_bmrq_iid")))
            << list.what << ":\n"
            << text.toStdString();
        static const QRegularExpression sorting(
            QStringLiteral("TEMP B-TREE FOR ORDER BY|^\\s*(->\\s*)?Sort\\b"),
            QRegularExpression::MultilineOption);
        EXPECT_FALSE(sorting.match(text).hasMatch()) << list.what << ":\n" << text.toStdString();
    }
}

QV_BOTH_BACKENDS(NameOrder);

// Pairs in the order, each also checked the other way round and against itself.
TEST(PinyinCompare, OrdersPairsAsAChineseReaderExpects) {
    const struct {
        const char *before, *after;
    } cases[] = {
        {"安", "白"},    {"白", "陈"},       {"陈", "丁"},      {"丁", "龚"}, {"龚", "张"},
        {"张", "长"},    {"李", "理"},       {"卢", "吕"},      {"吕", "绿"}, {"努", "女"},
        {"9", "阿"},     {"龚", "a"},        {"a", "B"},        {"b", "B"},   {"Z", "Ｚ"},
        {"Ｚ", "ｚa"},   {"张三", "张三丰"}, {"张 三", "张三"}, {"", "a"},    {"张三", "章"},
        {"张", "zhang"},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.before), b = QString::fromUtf8(c.after);
        EXPECT_LT(comparePinyin(a, b), 0) << c.before << " < " << c.after;
        EXPECT_GT(comparePinyin(b, a), 0) << c.after << " > " << c.before;
        EXPECT_EQ(comparePinyin(a, a), 0) << c.before;
    }
}

}  // namespace

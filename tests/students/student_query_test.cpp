#include <gtest/gtest.h>

#include "app/paged_model.h"
#include "students/student_query.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {
// Inserts a student; values given as text, dates as "yyyy-MM-dd", null as absent.
void addStudent(const Db &db, const QVariantMap &values) {
    QStringList cols, marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        marks << ":" + it.key();
    }
    Query q(
        db,
        QStringLiteral("insert into xjx_xyb(%1) values(%2)").arg(cols.join(','), marks.join(',')));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString v = it.value().toString();
        const bool isDate = it.key().contains("rq") && QDate::fromString(v, "yyyy-MM-dd").isValid();
        if (isDate)
            q.bindDate(":" + it.key(), v);
        else
            q.bind(":" + it.key(), it.value());
    }
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

QStringList names(const Db &db, const Condition &sql) {
    PagedTableModel model(db, "xjx_xyb", gridColumns());
    EXPECT_TRUE(model.setQuery(sql)) << sql.where.toStdString();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.text(r, "xyxm");
    return out;
}

QStringList run(const Db &db, int condition, const QString &value, const QString &op = {},
                const QString &branch = "所有分校", SortOrder sort = SortOrder::ByName) {
    auto q = conditionQuery({condition, value, op, branch, sort});
    EXPECT_TRUE(q) << q.message().toStdString();
    if (!q) return {};
    return names(db, *q);
}

int indexOf(const QString &text) {
    const auto &c = conditions();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].text == text) return int(i);
    return -1;
}
}  // namespace

class StudentQuery : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        const Db &db = env->db();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        addStudent(db, {{"xyxm", "张三"},
                        {"pyzjh", "zs"},
                        {"sfzh", "A1"},
                        {"xb", "男"},
                        {"bkcx", "C1"},
                        {"czy", "li"},
                        {"fxmc", "东城"},
                        {"bmrq", today},
                        {"km1pxcjf", "否"},
                        {"km1yyksjgf", "是"},
                        {"km2yyksjgf", "否"},
                        {"km2bkksjgf1", "否"},
                        {"km2bkksjgf2", "否"},
                        {"km2bkksjgf3", "否"},
                        {"km2bkksjgf4", "否"},
                        {"km2bkksrq3", "2024-05-06"},
                        {"sffk", "是"},
                        {"jszcbrq", ""}});
        addStudent(db, {{"xyxm", "赵四"},
                        {"pyzjh", "zs"},
                        {"sfzh", "A2"},
                        {"xb", "男"},
                        {"bkcx", "C2"},
                        {"czy", "wang"},
                        {"fxmc", "西城"},
                        {"bmrq", QDate::currentDate().addDays(-1600).toString("yyyy-MM-dd")},
                        {"km1pxcjf", ""},
                        {"km1yyksjgf", "否"},
                        {"km1bkksjgf1", "否"},
                        {"km1bkksjgf2", "否"},
                        {"km2yyksrq", "2024-05-06"},
                        {"sffk", "否"},
                        {"jszcbrq", "2024-09-01"}});
        addStudent(db, {{"xyxm", "李五"},
                        {"pyzjh", "lw"},
                        {"sfzh", "B3"},
                        {"xb", "女"},
                        {"bkcx", "B2"},
                        {"czy", "li"},
                        {"fxmc", "东城"},
                        {"bmrq", QDate::currentDate().addDays(-1601).toString("yyyy-MM-dd")},
                        {"sftx", "是"},
                        {"bjmc", "VIP快班"}});
    }
};

TEST_P(StudentQuery, StartListIsTheLast1600DaysByNameThenDate) {
    // 李五 enrolled 1601 days ago and stays out.
    EXPECT_EQ(names(env->db(), startList()), (QStringList{"张三", "赵四"}));
}

TEST_P(StudentQuery, NameOrInitialsWithAnyOperatorUnlessOneIsChosen) {
    const int c = indexOf("姓名或拼音助记符");
    ASSERT_EQ(c, 0);
    EXPECT_EQ(run(env->db(), c, "zs"), (QStringList{"张三", "赵四"}));
    EXPECT_EQ(run(env->db(), c, "ZS"), (QStringList{"张三", "赵四"}));  // typed upper case
    EXPECT_EQ(run(env->db(), c, "张"), QStringList{"张三"});
    EXPECT_EQ(run(env->db(), c, "zs", "li"), QStringList{"张三"});
    EXPECT_EQ(run(env->db(), c, "zs", "", "西城"), QStringList{"赵四"});
}

TEST_P(StudentQuery, TrainingNotTakenMeansNoOrEmptyButNotNull) {
    EXPECT_EQ(run(env->db(), indexOf("科目1培训未参加"), ""), (QStringList{"张三", "赵四"}));
}

TEST_P(StudentQuery, PassConditionsReadTheAttemptFlags) {
    const struct {
        const char *condition;
        QStringList expected;
    } cases[] = {
        // NULL flags of 李五 are not "not passed".
        {"科目1已通过", {"张三"}},
        {"科目1未通过", {"赵四"}},
        // Passed subject 1, failed every subject-2 attempt.
        {"科目2未通过", {"张三"}},
        {"学员已学完", {"赵四"}},
        {"学员未学完", {"张三"}},
        {"已发卡", {"张三"}},
        {"未发卡", {"赵四"}},
        {"学员退学", {"李五"}},
        {"男", {"张三", "赵四"}},
        {"女", {"李五"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(env->db(), indexOf(QString::fromUtf8(c.condition)), ""), c.expected)
            << c.condition;
    // The licence class narrows the "class" conditions.
    EXPECT_EQ(run(env->db(), indexOf("男"), "C2"), QStringList{"赵四"});
    EXPECT_EQ(run(env->db(), indexOf("班型"), "快"), QStringList{"李五"});
}

TEST_P(StudentQuery, SomeConditionsIgnoreTheOperatorButAllHonourTheBranch) {
    EXPECT_EQ(run(env->db(), indexOf("科目2未通过"), "", "wang"), QStringList{"张三"});
    EXPECT_EQ(run(env->db(), indexOf("科目1已通过"), "", "wang"), QStringList{});
    EXPECT_EQ(run(env->db(), indexOf("科目2未通过"), "", "", "西城"), QStringList{});
    EXPECT_EQ(run(env->db(), indexOf("学员退学"), "", "nobody"), QStringList{"李五"});
    for (const auto &[text, ignores] : {std::pair{"科目2未通过", true},
                                        {"科目3未通过", true},
                                        {"科目2已通过", true},
                                        {"科目3已通过", true},
                                        {"科目二三考试时间", true},
                                        {"科目4未通过", true},
                                        {"班型", true},
                                        {"学员退学", true},
                                        {"科目1已通过", false},
                                        {"报名时间", false}})
        EXPECT_EQ(conditions()[indexOf(QString::fromUtf8(text))].operatorFilter, !ignores) << text;
    EXPECT_EQ(conditions().size(), 42u);
}

TEST_P(StudentQuery, DateConditionsNeedADateAndCompareWholeDays) {
    const int exam23 = indexOf("科目二三考试时间");
    auto empty = conditionQuery({exam23, "", "", "所有分校", SortOrder::ByName});
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.message(), "日期不能为空！");
    EXPECT_FALSE(conditionQuery({exam23, "2024-13-45", "", "所有分校", SortOrder::ByName}));
    EXPECT_EQ(run(env->db(), exam23, "2024-05-06"), (QStringList{"张三", "赵四"}));
    EXPECT_EQ(run(env->db(), indexOf("科目二考试时间"), "2024-05-06"),
              (QStringList{"张三", "赵四"}));
    EXPECT_EQ(run(env->db(), indexOf("报名时间"), QDate::currentDate().toString("yyyy-MM-dd")),
              QStringList{"张三"});
    EXPECT_TRUE(conditions()[exam23].date);
    EXPECT_FALSE(conditions()[0].date);
}

TEST_P(StudentQuery, SortOrdersAndTheEmptyCondition) {
    auto all = conditionQuery({-1, "", "", "所有分校", SortOrder::ByRegistration});
    ASSERT_TRUE(all);
    EXPECT_EQ(names(env->db(), *all), (QStringList{"张三", "赵四", "李五"}));
    auto byDate = conditionQuery({-1, "", "", "所有分校", SortOrder::ByEnrolment});
    EXPECT_EQ(names(env->db(), *byDate), (QStringList{"李五", "赵四", "张三"}));
    auto branch = conditionQuery({-1, "", "", "东城", SortOrder::ByRegistration});
    EXPECT_EQ(names(env->db(), *branch), (QStringList{"张三", "李五"}));
}

TEST_P(StudentQuery, AdvancedQueryCombinesTheFilledFields) {
    AdvancedFilter f;
    f.from = QDate::currentDate().addDays(-2000).toString("yyyy/M/d");
    f.to = QDate::currentDate().toString("yyyyMMdd");
    f.bkcx = "C1";
    EXPECT_EQ(names(env->db(), *advancedQuery(f)), QStringList{"张三"});
    f.bkcx = "所有";
    f.branch = "东城";
    EXPECT_EQ(names(env->db(), *advancedQuery(f)), (QStringList{"李五", "张三"}));
}

TEST(StudentAdvancedQuery, AMissingOrWrongDateGivesTheMessageAndItsBox) {
    const struct {
        const char *from, *to, *message, *control;
    } cases[] = {
        {"", "2024-03-06", "日期不能为空！", "Edit1"},
        {"  ", "2024-03-06", "日期不能为空！", "Edit1"},
        {"2024-03-06", "", "日期不能为空！", "Edit2"},
        {"2024-02-30", "2024-03-06", "“2024-02-30”不是正确的日期", "Edit1"},
        {"2024-03-06", "明天", "“明天”不是正确的日期", "Edit2"},
    };
    for (const auto &c : cases) {
        AdvancedFilter f;
        f.from = QString::fromUtf8(c.from);
        f.to = QString::fromUtf8(c.to);
        const auto q = advancedQuery(f);
        ASSERT_FALSE(q) << c.from << " " << c.to;
        EXPECT_EQ(q.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(q.status().control, QString::fromLatin1(c.control));
    }
}

TEST_P(StudentQuery, PagedModelFindsARowByIdNumberWhateverItsCase) {
    PagedTableModel model(env->db(), "xjx_xyb", gridColumns());
    ASSERT_TRUE(
        model.setQuery(*conditionQuery({-1, "", "", "所有分校", SortOrder::ByRegistration})));
    EXPECT_EQ(model.findRow("sfzh", "b3"), 2);
    EXPECT_EQ(model.findRow("sfzh", "nope"), -1);
    EXPECT_EQ(model.text(1, "bmrq"), QDate::currentDate().addDays(-1600).toString("yyyy-MM-dd"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "学员姓名");
}

QV_BOTH_BACKENDS(StudentQuery);

TEST(StudentQueryBranch, AnEmptyBranchIsRefusedNeverTakenForEveryBranch) {
    for (int condition : {-1, 0, 19}) {
        const auto q = conditionQuery({condition, "张", "", "", SortOrder::ByName});
        EXPECT_FALSE(q) << condition;
        EXPECT_EQ(q.status().control, "ComboBox8") << condition;
        EXPECT_TRUE(conditionQuery({condition, "张", "", "所有分校", SortOrder::ByName}))
            << condition;
    }
    AdvancedFilter f;
    f.from = "2024-01-01";
    f.to = "2024-12-31";
    EXPECT_TRUE(advancedQuery(f));  // "所有分校" unless a branch is chosen
    f.branch.clear();
    const auto q = advancedQuery(f);
    EXPECT_FALSE(q);
    EXPECT_EQ(q.status().control, "ComboBox8");
}

TEST(SignUpSheet, ExamDateFollowsTheSearchedDateUnderTheExamConditions) {
    QVariantMap row{{"km2yyksrq", "2024-05-01"},
                    {"km3yyksrq", "2024-05-06"},
                    {"km2bkksrq3", "2024-05-09"},
                    {"km1yyksrq", "2024-04-01"},
                    {"km1bkksrq2", "2024-04-01"}};
    EXPECT_EQ(signUpExamDate(row, 27, "2024-05-06"), "2024-05-06");
    EXPECT_EQ(signUpExamDate(row, 27, "2024-05-09"), "");  // third make-up is not looked at
    EXPECT_EQ(signUpExamDate(row, 32, "2024-04-01"), "2024-04-01");
    EXPECT_EQ(signUpExamDate(row, 5, "C1"), "2024-05-01");
}

TEST(PagedModel, ReadsLargeResultsPageByPage) {
    qv::test::TestEnv env(Backend::Sqlite);
    ASSERT_TRUE(env.ok());
    {
        auto tx = Transaction::begin(env.db());
        ASSERT_TRUE(tx) << tx.message().toStdString();
        Query q(env.db(), "insert into xjx_xyb(xyxm,sfzh) values(:n,:s)");
        for (int i = 0; i < 1000; ++i) {
            q.bind(":n", QStringLiteral("学员%1").arg(i, 4, 10, QLatin1Char('0')));
            q.bind(":s", QString::number(100000 + i));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(tx->commit());
    }
    PagedTableModel model(env.db(), "xjx_xyb", gridColumns());
    ASSERT_TRUE(model.setQuery({"", {}, "xyxm desc"}));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.text(0, "xyxm"), "学员0999");
    EXPECT_EQ(model.text(999, "xyxm"), "学员0000");
    EXPECT_EQ(model.text(PagedTableModel::kPageSize, "xyxm"), "学员0799");
    // Every row where it belongs, across the edges of the pages, read in any order and
    // through the grid's column as well.
    int nameColumn = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal).toString() == "学员姓名") nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    for (int r = 999; r >= 0; r -= 7) {
        const QString expected = QStringLiteral("学员%1").arg(999 - r, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(model.text(r, "xyxm"), expected) << r;
        EXPECT_EQ(model.data(model.index(r, nameColumn)).toString(), expected) << r;
    }
    for (int r = 0; r < 1000; ++r)
        EXPECT_EQ(model.data(model.index(r, nameColumn)).toString(),
                  QStringLiteral("学员%1").arg(999 - r, 4, 10, QLatin1Char('0')))
            << r;
}

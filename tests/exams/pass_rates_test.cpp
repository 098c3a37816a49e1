#include <gtest/gtest.h>

#include "exam_support.h"
#include "exams/pass_rates.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {
PassRateRecord record(const QString &djh, const QString &total, const QString &passed,
                      const QString &coach = QStringLiteral("王教练")) {
    PassRateRecord r;
    r.djh = djh;
    r.jlxm = coach;
    r.kmmc = QStringLiteral("科目2");
    r.figures = *recomputeFigures({total, passed, {}, {}});
    r.drq = QStringLiteral("2026-03-01");
    r.fdmc = QStringLiteral("总校区");
    return r;
}

PassRateFilter all() {
    PassRateFilter f;
    f.branch = QStringLiteral("所有分校");
    return f;
}
}  // namespace

TEST(PassRateFigures, FailedAndRateFollowTheTotalAndPassedCounts) {
    const struct {
        FigureTexts typed;
        std::optional<FigureTexts> shown;
    } cases[] = {
        {{"4", "3", "9", ""}, FigureTexts{"4", "3", "1", "75"}},
        {{"3", "2", "", ""}, FigureTexts{"3", "2", "1", "66.67"}},
        {{"", "", "", ""}, FigureTexts{"1", "0", "1", "0"}},
        {{"10", "12", "", ""}, FigureTexts{"10", "12", "-2", "120"}},
        {{"0", "0", "", "50"}, FigureTexts{"0", "0", "0", "50"}},  // 0 never divides
        {{"十", "3", "1", "75"}, std::nullopt},
        {{"4", "3x", "1", "75"}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recomputeFigures(c.typed), c.shown) << c.typed.total.toStdString();
}

class PassRates : public BackendTest {};

TEST_P(PassRates, OverallRateIsTheRealDivisionOfTheSums) {
    ASSERT_TRUE(savePassRate(env->db(), record("HG260301001001", "10", "9")));
    ASSERT_TRUE(savePassRate(env->db(), record("HG260301001002", "30", "15")));
    auto q = passRateQuery(all());
    ASSERT_TRUE(q);
    auto t = passRateTotals(env->db(), *q);
    ASSERT_TRUE(t) << t.message().toStdString();
    EXPECT_EQ(t->zrs, "40");
    EXPECT_EQ(t->hgrs, "24");
    EXPECT_EQ(t->whgrs, "16");
    EXPECT_EQ(t->rate, "60%");  // not the mean 67.5 of the two rates, and not 0

    PassRateFilter none = all();
    none.coach = QStringLiteral("李");
    auto empty = passRateTotals(env->db(), *passRateQuery(none));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->zrs, "0");
    EXPECT_EQ(empty->rate, "0%");
}

TEST_P(PassRates, SavingChecksInOrderAndAcceptsMorePassedThanExamined) {
    const struct {
        std::function<void(PassRateRecord &)> set;
        QString message, control;
    } cases[] = {
        {[](PassRateRecord &r) { r.jlxm.clear(); }, passrate::kCoachEmpty, "Edit1"},
        {[](PassRateRecord &r) {
             r.figures.total.clear();
             r.kmmc.clear();
         },
         passrate::kTotalEmpty, "Edit2"},
        {[](PassRateRecord &r) {
             r.figures.total = "0";
             r.kmmc.clear();
         },
         passrate::kTotalZero, "Edit2"},
        {[](PassRateRecord &r) {
             r.kmmc.clear();
             r.fdmc.clear();
         },
         passrate::kSubjectEmpty, "ComboBox1"},
        {[](PassRateRecord &r) { r.fdmc.clear(); }, passrate::kBranchEmpty, "ComboBox2"},
        {[](PassRateRecord &r) { r.fdmc = QStringLiteral("所有分校"); }, passrate::kBranchAll,
         "ComboBox2"},
        {[](PassRateRecord &r) {
             r.figures.total = "-3";
             r.kmmc.clear();
         },
         passrate::kTotalNegative, "Edit2"},
        {[](PassRateRecord &r) { r.figures.passed = "x"; }, passrate::kNotNumber, "Edit3"},
        {[](PassRateRecord &r) { r.djh.clear(); }, passrate::kNoNumber, ""},
        {[](PassRateRecord &r) { r.drq = "2026-02-30"; }, passrate::kBadDate, "Edit6"},
    };
    for (const auto &c : cases) {
        PassRateRecord r = record("HG260301001001", "4", "3");
        c.set(r);
        auto s = savePassRate(env->db(), r);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(s.status().control, c.control);
    }
    EXPECT_EQ(count(env->db(), "select count(*) from jx_hgtjb"), 0);
    auto over = savePassRate(env->db(), record("HG260301001001", "10", "12"));
    ASSERT_TRUE(over);
    EXPECT_EQ(*over, Saved::Added);
    Query q(env->db(), "select whgrs,hgl from jx_hgtjb");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), -2);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 120.0);
}

TEST_P(PassRates, ChangeReplacesTheRowUnderTheSameNumberAndDeleteGoesByIid) {
    ASSERT_TRUE(savePassRate(env->db(), record("HG260301001001", "3", "2")));
    const int iid = count(env->db(), "select iid from jx_hgtjb");
    auto changed = savePassRate(env->db(), record("HG260301001001", "4", "3"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, Saved::Changed);
    EXPECT_EQ(count(env->db(), "select count(*) from jx_hgtjb where djh='HG260301001001'"), 1);
    const int newIid = count(env->db(), "select iid from jx_hgtjb");
    EXPECT_NE(newIid, iid);
    EXPECT_EQ(count(env->db(), "select hgrs from jx_hgtjb"), 3);
    ASSERT_TRUE(savePassRate(env->db(), [] {
        auto r = record("HG260301001002", "5", "5");
        r.kmmc = QStringLiteral("科目3");
        return r;
    }()));
    EXPECT_EQ(*usedSubjects(env->db()), (QStringList{"科目2", "科目3"}));
    ASSERT_TRUE(deletePassRate(env->db(), newIid));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_hgtjb"), 1);
}

TEST_P(PassRates, ListFiltersByCoachPeriodSubjectAndBranch) {
    ASSERT_TRUE(savePassRate(env->db(), record("HG1", "10", "9")));
    auto other = record("HG2", "30", "15", QStringLiteral("李教练"));
    other.drq = "2026-03-10";
    other.fdmc = QStringLiteral("东区");
    ASSERT_TRUE(savePassRate(env->db(), other));
    const struct {
        std::function<void(PassRateFilter &)> set;
        const char *zrs;
    } cases[] = {
        {[](PassRateFilter &) {}, "40"},
        {[](PassRateFilter &f) { f.coach = QStringLiteral("李"); }, "30"},
        {[](PassRateFilter &f) { f.from = "2026-03-02"; }, "30"},
        {[](PassRateFilter &f) { f.to = "2026-03-01"; }, "10"},
        {[](PassRateFilter &f) { f.subject = QStringLiteral("科目"); }, "0"},
        {[](PassRateFilter &f) { f.branch = QStringLiteral("东区"); }, "30"},
    };
    for (const auto &c : cases) {
        PassRateFilter f = all();
        c.set(f);
        auto q = passRateQuery(f);
        ASSERT_TRUE(q);
        EXPECT_EQ(passRateTotals(env->db(), *q)->zrs, c.zrs);
    }
    PassRateFilter bad = all();
    bad.from = "三月";
    EXPECT_EQ(passRateQuery(bad).message(), passrate::kBadDate);
}

QV_BOTH_BACKENDS(PassRates);

#include <gtest/gtest.h>

#include "app/ui/branch_combo.h"
#include "support/test_env.h"
#include "ui_rows.h"

using namespace qv;
using qv::test::BackendTest;

class BranchBox : public BackendTest {};

TEST_P(BranchBox, LockedToTheOperatorsBranchUnlessAllBranches) {
    for (const char *b : {"东区分校", "西区分校"})
        test::addRow(env->db(), "insert into jx_dwmcb(dwmc) values(:d)", {{":d", b}});
    const struct {
        const char *strfgs;
        bool enabled;
        int index;  // -1: no selection
        bool limits;
    } cases[] = {
        {"东区分校", false, -1, true},
        {"所有分校", true, -1, false},
        {"已撤销的分校", false, -1, true},  // not in the list: nothing selected
    };
    for (const auto &c : cases) {
        const QString branch = QString::fromUtf8(c.strfgs);
        env->settings().setValue("strfgs", branch);
        BranchCombo box(env->ctx(), "ComboBox8");
        ASSERT_TRUE(box.fill()) << c.strfgs;
        EXPECT_EQ(box.objectName(), QStringLiteral("ComboBox8"));
        EXPECT_EQ(box.count(), 4) << "every row of jx_dwmcb";
        EXPECT_EQ(box.isEnabled(), c.enabled) << c.strfgs;
        if (box.findText(branch) >= 0) {
            EXPECT_EQ(box.branch(), branch);
            EXPECT_EQ(box.limitsQuery(), c.limits) << c.strfgs;
        } else {
            EXPECT_EQ(box.currentIndex(), c.index) << c.strfgs;
        }
    }
}

TEST_P(BranchBox, AnEmptyBoxIsNeverEveryBranchAndSaysWhy) {
    test::addRow(env->db(), "insert into jx_dwmcb(dwmc) values('东区分校')");
    const struct {
        const char *strfgs;
        bool usable;
    } cases[] = {
        {"东区分校", true},
        {"所有分校", true},
        {"已撤销的分校", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const QString branch = QString::fromUtf8(c.strfgs);
        env->settings().setValue("strfgs", branch);
        BranchCombo box(env->ctx(), "ComboBox8");
        ASSERT_TRUE(box.fill()) << c.strfgs;
        const Status s = box.check();
        EXPECT_EQ(s.ok, c.usable) << c.strfgs;
        if (c.usable) {
            EXPECT_EQ(box.branch(), branch);
            EXPECT_EQ(box.placeholderText(), QString()) << c.strfgs;
            continue;
        }
        EXPECT_EQ(box.branch(), QString()) << c.strfgs;
        EXPECT_FALSE(box.isEnabled()) << c.strfgs;
        EXPECT_EQ(s.message,
                  QStringLiteral("当前分校“%1”不在分校名称表中，不能查询。").arg(branch));
        EXPECT_EQ(s.control, QStringLiteral("ComboBox8"));
        // The empty box itself tells the operator why.
        EXPECT_EQ(box.placeholderText(), QStringLiteral("“%1”不在分校名称表中").arg(branch));
        EXPECT_EQ(box.toolTip(), box.placeholderText());
    }
}

TEST_P(BranchBox, EditorsMayProposeAnotherEntry) {
    env->settings().setValue("strfgs", "所有分校");
    BranchCombo box(env->ctx(), "ComboBox29");
    ASSERT_TRUE(box.fill("总校区"));
    EXPECT_EQ(box.branch(), QStringLiteral("总校区"));
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(BranchCombo::appliesAsCondition("总校区"));
    EXPECT_FALSE(BranchCombo::appliesAsCondition("所有分校"));
}

QV_BOTH_BACKENDS(BranchBox);

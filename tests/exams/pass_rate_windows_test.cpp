#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "exam_support.h"
#include "exams/pass_rates.h"
#include "exams/ui/pass_rate_windows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {
void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
void type(QWidget &w, const char *name, const QString &text) {
    w.findChild<QLineEdit *>(name)->setText(text);
}
}  // namespace

class PassRateWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
    }
    // Enters records in the editor, one save each: coach, total, passed.
    void enter(TFormhggl &list, const QList<QStringList> &records) {
        env->ui().onExec = [&](QDialog *d) {
            for (const QStringList &r : records) {
                type(*d, "Edit1", r[0]);
                d->findChild<QComboBox *>("ComboBox1")->setCurrentText("科目2");
                // The operator works for every branch: the record must name one.
                d->findChild<QComboBox *>("ComboBox2")->setCurrentText("总校区");
                type(*d, "Edit2", r[1]);
                type(*d, "Edit3", r[2]);
                click(*d, "BitBtn2");
            }
            return int(QDialog::Rejected);
        };
        click(list, "spSkinButton3");
        env->ui().onExec = {};
    }
};

TEST_P(PassRateWindows, TypedFiguresAreSavedAndSummedWithTheWeightedRate) {
    env->ctx().lines = PermissionLines({"新增保存"});
    TFormhggl list(env->ctx());
    TFormxzhgl editor(env->ctx(), {});
    editor.reset();
    type(editor, "Edit2", "4");
    type(editor, "Edit3", "3");
    EXPECT_EQ(editor.findChild<QLineEdit *>("Edit4")->text(), "1");
    EXPECT_EQ(editor.findChild<QLineEdit *>("Edit5")->text(), "75");
    EXPECT_TRUE(editor.findChild<QLineEdit *>("edjh")->text().startsWith("HG"));

    enter(list, {{"王教练", "10", "9"}, {"李教练", "30", "15"}});
    EXPECT_EQ(env->ui().texts().count(passrate::kAdded), 2);
    EXPECT_EQ(list.rows().rowCount(), 2);
    EXPECT_EQ(list.totals(), (QStringList{"总人数", "40", "合格人数", "24", "未合格人数", "16",
                                          "总合格率", "60%"}));
    // Without the lines for them, changing, deleting and exporting are refused.
    const auto before = env->ui().messages.size();
    for (const char *b : {"spSkinButton4", "spSkinButton5", "spSkinButton6"}) click(list, b);
    EXPECT_EQ(env->ui().messages.size(), before + 3);
    EXPECT_EQ(env->ui().lastText(), PermissionLines::kDenied);
    EXPECT_EQ(list.rows().rowCount(), 2);
}

// A number drawn for a new record that is never saved goes back; when no next number
// can be drawn after a save, the editor does not keep the saved record's number and so
// cannot overwrite that record with the next one.
TEST_P(PassRateWindows, TheEditorNeverReusesASavedNumberAndGivesBackAnUnsavedOne) {
    QString drawn;
    {
        TFormxzhgl editor(env->ctx(), {});
        editor.reset();
        drawn = editor.findChild<QLineEdit *>("edjh")->text();
        ASSERT_TRUE(drawn.startsWith("HG"));
    }
    TFormxzhgl editor(env->ctx(), {});
    editor.reset();
    EXPECT_EQ(editor.findChild<QLineEdit *>("edjh")->text(), drawn);

    auto fill = [&](const QString &coach) {
        type(editor, "Edit1", coach);
        editor.findChild<QComboBox *>("ComboBox1")->setCurrentText("科目2");
        editor.findChild<QComboBox *>("ComboBox2")->setCurrentText("总校区");
        type(editor, "Edit2", "4");
        type(editor, "Edit3", "3");
    };
    fill("王教练");
    // The numbers cannot be drawn any more.
    ASSERT_TRUE(execSql(env->db(), "drop table x_djhyl").ok);
    click(editor, "BitBtn2");
    EXPECT_TRUE(env->ui().texts().contains(passrate::kAdded));
    EXPECT_NE(editor.findChild<QLineEdit *>("edjh")->text(), drawn);
    fill("李教练");
    click(editor, "BitBtn2");
    EXPECT_FALSE(env->ui().texts().contains(passrate::kChanged));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_hgtjb where jlxm='王教练'"), 1);
}

TEST_P(PassRateWindows, DeleteAsksAndRemovesTheCurrentRow) {
    env->ctx().lines = PermissionLines({"所有"});
    TFormhggl list(env->ctx());
    enter(list, {{"王教练", "10", "9"}});
    env->ui().answers = {false};
    click(list, "spSkinButton5");
    EXPECT_EQ(list.rows().rowCount(), 1);
    EXPECT_EQ(env->ui().lastText(), passrate::kDeleteQuestion);
    env->ui().answers = {true};
    click(list, "spSkinButton5");
    EXPECT_EQ(list.rows().rowCount(), 0);
    EXPECT_EQ(list.totals().at(7), "0%");
}

QV_BOTH_BACKENDS(PassRateWindows);

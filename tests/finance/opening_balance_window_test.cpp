#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "fee_query_support.h"
#include "finance/ui/opening_balance_window.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

const QString kZhang = QStringLiteral("110101199003071234");
const QString kLi = QStringLiteral("110101199104052345");

void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}

QStringList statusTexts(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChild<QStatusBar *>("sb1")->findChildren<QLabel *>()) out << l->text();
    return out;
}

}  // namespace

class OpeningBalanceWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        addStudent(db(), {QStringLiteral("张三"), kZhang, "3000"});
        addStudent(db(), {QStringLiteral("李四"), kLi, "4000", "东区", "", QDate(2024, 1, 3)});
    }
    const Db &db() { return env->db(); }

    // What the operator does in the new-amount dialog, one save per entry.
    std::function<int(QDialog *)> enter(QList<QStringList> entries) {
        return [this, entries](QDialog *d) {
            if (d->objectName() != "TFormxzqcje") return int(QDialog::Rejected);
            for (const QStringList &e : entries) {
                edit(d, "Edit1")->setText(e.at(0));
                edit(d, "Edit2")->setText(e.at(1));
                edit(d, "Edit3")->setText(e.at(2));
                d->findChild<QComboBox *>("ComboBox1")->setCurrentText(e.at(3));
                d->findChild<QPushButton *>("BitBtn2")->click();
                fieldsAfterSave << edit(d, "Edit1")->text() + edit(d, "Edit2")->text() +
                                       edit(d, "Edit3")->text() +
                                       d->findChild<QComboBox *>("ComboBox1")->currentText();
            }
            return int(QDialog::Rejected);
        };
    }
    QStringList fieldsAfterSave;
};

TEST_P(OpeningBalanceWindows, ListShowsRowsCountAndTotal) {
    addOpeningRow(db(), kZhang, "张三", "1200", "否");
    addOpeningRow(db(), kLi, "李四", "300.5", "是", "东区");
    TFormqcjegl w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "学员使用软件前已交费用管理(期初金额)");
    EXPECT_EQ(statusTexts(&w), (QStringList{"总人数", "2", "总金额", "1500.5"}));
    EXPECT_EQ(w.gridModel()->headerData(5, Qt::Horizontal).toString(), "是否补考费(费用类型)");
    EXPECT_FALSE(w.findChild<QPushButton *>("spSkinButton6")->isVisibleTo(&w));
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("是");
    click(w, "spSkinButton1");
    EXPECT_EQ(statusTexts(&w).mid(1), (QStringList{"1", "总金额", "300.5"}));
}

TEST_P(OpeningBalanceWindows, NewAmountsAreSavedOneAfterAnotherAndTheListFollows) {
    TFormqcjegl w(env->ctx());
    env->ui().onExec = enter({{kZhang, "张三", "1200", "否"},
                              {kZhang, "张三", "99", "否"},
                              {kZhang, "张三", "50", "是"}});
    click(w, "spSkinButton2");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxzqcje"});
    // No message after a save; the repeated kind is refused.
    EXPECT_EQ(env->ui().texts(), QStringList{"此身份证号，已经输入过期初金额，不能再保存！"});
    EXPECT_EQ(fieldsAfterSave.at(0), "");
    EXPECT_EQ(fieldsAfterSave.at(1), kZhang + "张三99否");  // kept for correction
    EXPECT_EQ(statusTexts(&w).mid(1), (QStringList{"2", "总金额", "1250"}));
    EXPECT_EQ(balances(db(), kZhang), "1200/1800/50/0");
}

TEST_P(OpeningBalanceWindows, ChecksOfTheDialogFocusTheirField) {
    TFormqcjegl w(env->ctx());
    QString focused;
    env->ui().onExec = [&](QDialog *d) {
        edit(d, "Edit1")->setText(kZhang);
        edit(d, "Edit2")->setText("张三");
        edit(d, "Edit3")->setText("100");
        d->findChild<QPushButton *>("BitBtn2")->click();
        if (QWidget *f = d->focusWidget()) focused = f->objectName();
        return int(QDialog::Rejected);
    };
    click(w, "spSkinButton2");
    EXPECT_EQ(env->ui().texts(), QStringList{"是否补考费不能为空！"});
    EXPECT_EQ(focused, "ComboBox1");
    EXPECT_EQ(count(db(), "select count(*) from x_qcjeb"), 0);
}

TEST_P(OpeningBalanceWindows, AmountFieldTakesOnlyNumberKeys) {
    TFormxzqcje d(env->ctx(), {});
    QLineEdit *amount = edit(&d, "Edit3");
    QTest::keyClicks(amount, "-1a2.5x");
    EXPECT_EQ(amount->text(), "-12.5");
    EXPECT_TRUE(edit(&d, "Edit4")->isReadOnly());
}

TEST_P(OpeningBalanceWindows, StudentSearchFillsOrSaysNothingWasFound) {
    TFormxzqcje d(env->ctx(), {});
    edit(&d, "Edit1")->setText("王");
    click(d, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), "没有查询到您要的数据！");
    EXPECT_TRUE(env->ui().execed.isEmpty());

    edit(&d, "Edit1")->setText("1101011991");
    click(d, "BitBtn1");
    EXPECT_EQ(edit(&d, "Edit1")->text(), kLi);
    EXPECT_EQ(edit(&d, "Edit2")->text(), "李四");
    EXPECT_EQ(edit(&d, "Edit4")->text(), "东区");
    EXPECT_TRUE(env->ui().execed.isEmpty());  // one student: no picker

    // Several students: the picker chooses.
    env->ui().onExec = [](QDialog *picker) {
        auto *grid = picker->findChild<QTableView *>("DBGrid1");
        grid->setCurrentIndex(grid->model()->index(1, 0));
        return int(QDialog::Accepted);
    };
    edit(&d, "Edit1")->setText("ZS");
    click(d, "BitBtn1");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormdcxy"});
    EXPECT_EQ(edit(&d, "Edit2")->text(), "李四");
}

TEST_P(OpeningBalanceWindows, DeleteAsksAndRecomputesFromTheReceipts) {
    addReceipt(db(), {"CW1", "张三", kZhang, "300"});
    addOpeningRow(db(), kZhang, "张三", "1200", "否");
    ASSERT_TRUE(refreshStudentBalance(db(), kZhang));
    TFormqcjegl w(env->ctx());
    env->ui().answers = {false};
    click(w, "spSkinButton3");
    EXPECT_EQ(env->ui().messages.back().text, "您确定要删除你选择的这条记录吗？");
    EXPECT_EQ(env->ui().messages.back().title, "询问");
    EXPECT_EQ(w.recordCount(), 1);
    env->ui().answers = {true};
    click(w, "spSkinButton3");
    EXPECT_EQ(w.recordCount(), 0);
    EXPECT_EQ(w.totalText(), "0");
    EXPECT_EQ(balances(db(), kZhang), "300/2700/0/0");
    // Nothing left: delete and export do nothing.
    env->ui().messages.clear();
    click(w, "spSkinButton3");
    click(w, "spSkinButton4");
    EXPECT_TRUE(env->ui().messages.empty());
}

TEST_P(OpeningBalanceWindows, PermissionsOfTheList) {
    addOpeningRow(db(), kZhang, "张三", "1200", "否");
    env->ctx().lines = PermissionLines::fromList("导出Excel|");
    TFormqcjegl w(env->ctx());
    for (const char *b : {"spSkinButton2", "spSkinButton3", "spSkinButton6"}) {
        env->ui().messages.clear();
        click(w, b);
        EXPECT_EQ(env->ui().lastText(), "您没有此权限！") << b;
    }
    EXPECT_TRUE(env->ui().execed.isEmpty());
    EXPECT_EQ(count(db(), "select count(*) from x_qcjeb"), 1);
}

TEST_P(OpeningBalanceWindows, HiddenChangeDialogAppliesTheBalanceRule) {
    addReceipt(db(), {"CW1", "张三", kZhang, "1000"});
    addReceipt(db(), {"CW2", "张三", kZhang, "400", "是"});
    addOpeningRow(db(), kZhang, "张三", "500", "否");
    ASSERT_TRUE(refreshStudentBalance(db(), kZhang));
    TFormqcjegl w(env->ctx());
    QStringList shown;
    env->ui().onExec = [&](QDialog *d) {
        for (const char *e : {"Edit1", "Edit2", "Edit3", "Edit4"}) shown << edit(d, e)->text();
        edit(d, "Edit3")->setText("700");
        d->findChild<QPushButton *>("BitBtn2")->click();
        return d->result();
    };
    click(w, "spSkinButton6");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxgqcje"});
    EXPECT_EQ(shown, (QStringList{kZhang, "张三", "500", "总校区"}));
    EXPECT_EQ(w.totalText(), "700");
    // Tuition receipts and the tuition opening amount only: 1000 + 700.
    EXPECT_EQ(balances(db(), kZhang), "1700/1300/400/0");
}

QV_BOTH_BACKENDS(OpeningBalanceWindows);

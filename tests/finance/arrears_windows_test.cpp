// The arrears windows driven by their controls: register a debt, repay it in two parts,
// see it paid off, delete a repayment and see it open again; the statistics window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

#include "app/ui/window_registry.h"
#include "fee_support.h"
#include "finance/ui/arrears_windows.h"
#include "quorvel/windows.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}

QString cell(QTableView *grid, int row, const QString &caption) {
    auto *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->index(row, c).data().toString();
    return "no column " + caption;
}

}  // namespace

class ArrearsWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
    }
    const Db &db() { return env->db(); }
};

TEST_P(ArrearsWindows, RegisterRepayInTwoPartsDeleteOneAndSeeItOpenAgain) {
    TFormkhqkcx w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "欠款还款管理");
    EXPECT_EQ(w.debts().rowCount(), 0);

    // 新增欠款: two debts in a row; the dialog stays open with a fresh number and nothing
    // of the debtor before.
    QStringList numbers;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormqkdj");
        for (const auto &[name, amount] : {std::pair{"王五", "1000"}, std::pair{"赵六", "80"}}) {
            numbers << edit(d, "Edit1")->text();
            EXPECT_EQ(edit(d, "Edit7")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
            for (const char *empty :
                 {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit8", "Edit9"})
                EXPECT_EQ(edit(d, empty)->text(), "") << empty;
            edit(d, "Edit8")->setText(QString::fromUtf8(name) + "的电话");
            edit(d, "Edit9")->setText(QString::fromUtf8(name) + "的证件");
            edit(d, "Edit3")->setText(name);
            edit(d, "Edit5")->setText(amount);
            edit(d, "Edit6")->setText("2030-01-31");
            edit(d, "Edit4")->setText("学费分期");
            d->findChild<QComboBox *>("ComboBox8")->setCurrentText("总校区");
            click(d, "BitBtn1");
        }
        EXPECT_EQ(edit(d, "Edit3")->text(), "");
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton2");
    EXPECT_EQ(env->ui().texts(), QStringList());
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_TRUE(numbers[0].startsWith("QK")) << numbers[0].toStdString();
    EXPECT_NE(numbers[0], numbers[1]);
    ASSERT_EQ(w.debts().rowCount(), 2);

    // 新增还款 twice on the first debt (王五), 300 then 700: paid off.
    w.setCurrentRow(0);
    ASSERT_EQ(w.debts().text(0, "khmc"), "王五");
    QStringList shownRepaid;
    for (const char *amount : {"300", "700"}) {
        env->ui().onExec = [&, amount](QDialog *d) {
            EXPECT_EQ(d->objectName(), "TFormxzhk");
            EXPECT_EQ(edit(d, "Edit1")->text(), numbers[0]);
            EXPECT_EQ(edit(d, "Edit4")->text(), "1000");
            shownRepaid << edit(d, "Edit5")->text();
            EXPECT_TRUE(edit(d, "Edit6")->text().startsWith("HK"));
            edit(d, "Edit9")->setText(amount);
            click(d, "BitBtn1");
            return d->result();
        };
        click(&w, "spSkinButton7");
    }
    EXPECT_EQ(shownRepaid, (QStringList{"", "300"}));
    EXPECT_EQ(env->ui().texts(), (QStringList{"还款保存成功！", "还款保存成功！"}));
    EXPECT_EQ(w.repayments().rowCount(), 2);
    EXPECT_EQ(cell(w.grid(), w.currentRow(), "未还款金额"), "0");

    w.findChild<QRadioButton *>("rrbyf")->setChecked(true);
    click(&w, "spSkinButton1");
    ASSERT_EQ(w.debts().rowCount(), 1);
    EXPECT_EQ(w.debts().text(0, "khmc"), "王五");
    EXPECT_EQ(cell(w.grid(), 0, "已还款金额"), "1000");

    // 修改 is refused once there are repayments.
    env->ui().messages.clear();
    click(&w, "spSkinButton3");
    EXPECT_EQ(env->ui().texts(), QStringList{"存在还款记录了，不能修改了！"});

    // 删除还款 of the 700: the debt is open again.
    w.findChild<QRadioButton *>("rrball")->setChecked(true);
    click(&w, "spSkinButton1");
    w.setCurrentRow(0);
    w.debtChosen(0);
    ASSERT_EQ(w.repayments().rowCount(), 2);
    const int row700 = w.repayments().text(0, "hkje") == "700" ? 0 : 1;
    const QString hk = w.repayments().text(row700, "zddh");
    w.repaymentGrid()->setCurrentIndex(w.repaymentGrid()->model()->index(row700, 1));
    env->ui().messages.clear();
    env->ui().answers = {true};
    click(&w, "spSkinButton8");
    EXPECT_EQ(env->ui().texts(), QStringList{"您确定要删除自动单号为：" + hk + "记录吗？"});
    EXPECT_EQ(w.repayments().rowCount(), 1);
    EXPECT_EQ(cell(w.grid(), w.currentRow(), "未还款金额"), "700");
    w.findChild<QRadioButton *>("rrbwf")->setChecked(true);
    click(&w, "spSkinButton1");
    EXPECT_EQ(w.debts().rowCount(), 2);
}

TEST_P(ArrearsWindows, ChangingADebtWithABadAmountKeepsItAndAGoodChangeCloses) {
    Debt d;
    d.zddh = "QK2403010010001";
    d.khmc = "王五";
    d.qkje = "1000";
    d.yghrq = "2030-01-31";
    d.djrq = QDate::currentDate().toString("yyyy-MM-dd");
    d.fxmc = "总校区";
    ASSERT_TRUE(saveDebt(db(), d, "admin"));
    TFormkhqkcx w(env->ctx());
    ASSERT_EQ(w.debts().rowCount(), 1);
    w.setCurrentRow(0);
    bool closed = false;
    env->ui().onExec = [&](QDialog *dlg) {
        EXPECT_EQ(edit(dlg, "Edit1")->text(), d.zddh);
        EXPECT_EQ(edit(dlg, "Edit5")->text(), "1000");
        edit(dlg, "Edit5")->setText("1O00");  // a letter O
        click(dlg, "BitBtn1");
        EXPECT_EQ(dlg->focusWidget(), edit(dlg, "Edit5"));
        edit(dlg, "Edit5")->setText("1200");
        click(dlg, "BitBtn1");
        closed = dlg->result() == QDialog::Accepted;
        return dlg->result();
    };
    click(&w, "spSkinButton3");
    EXPECT_EQ(env->ui().texts(), (QStringList{"“1O00”不是正确的金额", "修改成功！"}));
    EXPECT_TRUE(closed);
    EXPECT_EQ(cell(w.grid(), 0, "欠款金额"), "1200");
    EXPECT_EQ(cell(w.grid(), 0, "未还款金额"), "1200");
}

TEST_P(ArrearsWindows, PermissionWordsGuardTheDebtAndRepaymentButtons) {
    // A debt with one repayment, stored by someone who may.
    Debt debt{"QK-T1", "",           "王五",
              "",      "",           "学费",
              "1000",  "2030-01-31", QDate::currentDate().toString("yyyy-MM-dd"),
              "总校区"};
    ASSERT_TRUE(saveDebt(env->db(), debt, "admin").ok());
    auto repayment = newRepayment(env->db(), "QK-T1");
    ASSERT_TRUE(repayment.ok());
    repayment->zddh = "HK-T1";
    repayment->hkje = "300";
    repayment->djrq = QDate::currentDate().toString("yyyy-MM-dd");
    ASSERT_TRUE(saveRepayment(env->db(), *repayment, "admin").ok());

    env->ctx().lines = PermissionLines({"查询"});
    TFormkhqkcx w(env->ctx());
    for (const char *button : {"spSkinButton2", "spSkinButton3", "spSkinButton4", "spSkinButton5"})
        click(&w, button);
    EXPECT_EQ(env->ui().texts(), QStringList(4, "您没有此权限！"));
    env->ui().messages.clear();
    // Repayments move money as the debts do: the same words, and nothing happens.
    w.setCurrentRow(0);
    w.debtChosen(0);
    ASSERT_EQ(w.repayments().rowCount(), 1);
    w.repaymentGrid()->setCurrentIndex(w.repaymentGrid()->model()->index(0, 1));
    env->ui().answers = {true};
    for (const char *button : {"spSkinButton7", "spSkinButton8", "spSkinButton9"})
        click(&w, button);
    EXPECT_EQ(env->ui().texts(), QStringList(3, "您没有此权限！"));
    EXPECT_TRUE(env->ui().execed.isEmpty());
    EXPECT_EQ(debtAmounts(env->db(), "QK-T1")->repaid, Money::fromCents(30000));
}

TEST_P(ArrearsWindows, StatisticsWindowShowsThisWorkstationsTotals) {
    for (const auto &[zddh, name, amount] :
         {std::tuple{"QK1", "王五", "800"}, std::tuple{"QK2", "王五", "400"},
          std::tuple{"QK3", "赵六", "70"}}) {
        Debt d;
        d.zddh = zddh;
        d.khmc = name;
        d.qkje = amount;
        d.yghrq = "2030-01-31";
        d.djrq = QDate::currentDate().toString("yyyy-MM-dd");
        d.fxmc = "总校区";
        ASSERT_TRUE(saveDebt(db(), d, "admin"));
    }
    auto r = newRepayment(db(), "QK1");
    ASSERT_TRUE(r);
    r->zddh = "HK1";
    r->hkje = "500";
    r->djrq = QDate::currentDate().toString("yyyy-MM-dd");
    ASSERT_TRUE(saveRepayment(db(), *r, "admin"));

    TFormqktj w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "欠款统计");
    ASSERT_EQ(w.rows().rowCount(), 2);
    EXPECT_EQ(cell(w.grid(), 0, "姓名"), "王五");
    EXPECT_EQ(cell(w.grid(), 0, "总欠款金额"), "700");
    EXPECT_EQ(w.totalText(), "770");
    QStringList status;
    for (QLabel *l : w.statusBar()->findChildren<QLabel *>()) status << l->text();
    EXPECT_EQ(status, (QStringList{"总记录数：", "2", "总欠金额：", "770"}));
    edit(&w, "Edit1")->setText("赵");
    click(&w, "spSkinButton1");
    EXPECT_EQ(w.totalText(), "70");
}

TEST_P(ArrearsWindows, MenuEntriesOpenTheWindows) {
    WindowRegistry registry;
    registerWindows(registry);
    for (const auto &[entry, cls] :
         {std::pair{"N11", "TFormkhqkcx"}, std::pair{"N12", "TFormqktj"},
          std::pair{"N90", "TFormfymcgl"}, std::pair{"s_fylr", "TFormfyzcgl"}}) {
        const WindowEntry *e = registry.find(entry);
        ASSERT_NE(e, nullptr) << entry;
        EXPECT_EQ(e->className, cls);
        std::unique_ptr<QWidget> w(e->create(env->ctx(), nullptr));
        EXPECT_EQ(w->objectName(), cls);
    }
}

QV_BOTH_BACKENDS(ArrearsWindows);

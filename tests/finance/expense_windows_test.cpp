// The fee-item catalogue and expense windows driven by their controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "fee_support.h"
#include "finance/ui/expense_windows.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

// A missing button fails the test through ASSERT_NE and returns from this helper without clicking.
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Returns null when no QLineEdit of that name exists, and callers dereference the result directly;
// box below behaves the same way for combo boxes.
QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}

QComboBox *box(QWidget *w, const char *name) {
    return w->findChild<QComboBox *>(name);
}

// Fills the voucher dialog as an operator would.
void fillVoucher(QDialog *d, const QString &applicant, const QString &amount) {
    box(d, "ComboBox1")->setEditText(applicant);
    box(d, "ComboBox2")->setEditText("燃油费");
    edit(d, "Edit3")->setText(amount);
    edit(d, "Edit4")->setText("教练车加油");
    // A concrete branch is needed, because the voucher check rejects the all-branches choice, as
    // the last case of the focus test shows.
    box(d, "ComboBox8")->setCurrentText("总校区");
}

}  // namespace

class ExpenseWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        // Logs in as admin and seeds two expense kinds; the voucher dialog's handler field is
        // expected to show admin.
        env->loginAs("admin");
        exec(db(), "insert into jx_fylxb(fylx) values('燃油费')");
        exec(db(), "insert into jx_fylxb(fylx) values('办公费')");
    }
    const Db &db() { return env->db(); }
};

TEST_P(ExpenseWindows, CatalogueSavesChangesAndDeletesItems) {
    TFormfymcgl w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "费用名称管理");
    edit(&w, "Edit1")->setText("资料费");
    box(&w, "ComboBox1")->setEditText("套");
    click(&w, "spSkinButton1");  // 保存, empty price
    edit(&w, "Edit1")->setText("资料费");
    edit(&w, "Edit3")->setText("80");
    click(&w, "spSkinButton1");
    click(&w, "spSkinButton1");  // empty name
    // Only the third click produced a message, so the first two saves both went through and the
    // name field was emptied after the second; the same name saved twice gives two rows.
    EXPECT_EQ(env->ui().texts(), QStringList{"费用名称不能为空！"});
    ASSERT_EQ(w.items().rowCount(), 2);
    EXPECT_EQ(w.recordCount(), 2);
    EXPECT_EQ(box(&w, "ComboBox1")->count(), 1);

    // 修改 through the dialog: 确定 writes what it holds, 返回 nothing.
    w.setCurrentRow(0);
    // onExec runs in place of the dialog's exec: returning Accepted stands for 确定, and the
    // rejected run further down shows that an edited name is not written.
    env->ui().onExec = [](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormxgmc");
        EXPECT_EQ(edit(d, "Edit1")->text(), "资料费");
        edit(d, "Edit1")->setText("教材费");
        edit(d, "Edit3")->setText("95.5");
        return int(QDialog::Accepted);
    };
    click(&w, "spSkinButton3");
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='教材费' and dj=95.5"), 1);
    env->ui().onExec = [](QDialog *d) {
        edit(d, "Edit1")->setText("不要");
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton3");
    EXPECT_EQ(count(db(), "select count(*) from jx_fymcb where mc='不要'"), 0);

    // The first delete confirmation is answered no and leaves both rows; the second is answered
    // yes and removes one.
    env->ui().answers = {false, true};
    click(&w, "spSkinButton2");
    EXPECT_EQ(w.items().rowCount(), 2);
    click(&w, "spSkinButton2");
    EXPECT_EQ(w.items().rowCount(), 1);
    EXPECT_EQ(env->ui().lastText(), "您确定要删除你选择的这条记录吗？");
}

TEST_P(ExpenseWindows, EnterVouchersChangeOneWithABadAmountAndLoseNothing) {
    TFormfyzcgl w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "费用支出管理");
    // The list's start date defaults to thirty days before today.
    EXPECT_EQ(edit(&w, "Edit2")->text(), QDate::currentDate().addDays(-30).toString("yyyy-MM-dd"));
    QStringList numbers;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormxzfy");
        EXPECT_EQ(edit(d, "Edit2")->text(), "admin");
        // Both vouchers are entered in one dialog session; the number in Edit5 is read before each
        // save, which gives two distinct numbers starting with ZC, and Edit3 is cleared after each
        // save.
        for (const char *amount : {"120.5", "80"}) {
            numbers << edit(d, "Edit5")->text();
            fillVoucher(d, "刘教练", amount);
            click(d, "BitBtn1");
        }
        EXPECT_EQ(edit(d, "Edit3")->text(), "");
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton4");
    EXPECT_EQ(env->ui().texts(), (QStringList{"新增成功！", "新增成功！"}));
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_TRUE(numbers[0].startsWith("ZC"));
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_EQ(w.vouchers().rowCount(), 2);
    // 120.5 + 80 = 200.5; the status bar's third and fourth labels show the caption and this sum.
    EXPECT_EQ(w.totalText(), "200.5");
    QStringList status;
    for (QLabel *l : w.statusBar()->findChildren<QLabel *>()) status << l->text();
    EXPECT_EQ(status.mid(2), (QStringList{"合计支出金额：", "200.5"}));

    // 修改 the first with an amount that is no number, then with a good one.
    w.setCurrentRow(0);
    env->ui().messages.clear();
    bool closed = false;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(edit(d, "Edit5")->text(), numbers[0]);
        EXPECT_EQ(edit(d, "Edit3")->text(), "120.5");
        // A malformed amount shows its message and keeps the dialog open, and the table still
        // holds two rows; 125 then saves and closes it, making the total 125 + 80 = 205.
        edit(d, "Edit3")->setText("1.2.5");
        click(d, "BitBtn1");
        EXPECT_EQ(count(db(), "select count(*) from jx_fybzc"), 2);
        edit(d, "Edit3")->setText("125");
        click(d, "BitBtn1");
        closed = d->result() == QDialog::Accepted;
        return d->result();
    };
    click(&w, "spSkinButton5");
    EXPECT_EQ(env->ui().texts(), (QStringList{"“1.2.5”不是正确的金额", "修改成功！"}));
    EXPECT_TRUE(closed);
    EXPECT_EQ(w.totalText(), "205");
    EXPECT_EQ(w.vouchers().text(0, "djh"), numbers[0]);

    // With only the 修改 permission, each of the three other buttons answers with the no-permission
    // message.
    env->ctx().lines = PermissionLines({"修改"});
    TFormfyzcgl limited(env->ctx());
    env->ui().messages.clear();
    for (const char *b : {"spSkinButton2", "spSkinButton4", "spSkinButton6"}) click(&limited, b);
    EXPECT_EQ(env->ui().texts(), QStringList(3, "您没有此权限！"));
}

TEST_P(ExpenseWindows, VoucherChecksFocusTheirField) {
    TFormxzfy d(env->ctx());
    d.prepareNew();
    struct Case {
        QString applicant, kind, amount, message, focus;
    } cases[] = {
        {"", "燃油费", "1", "申请人不能为空！", "ComboBox1"},
        {"刘", "", "1", "费用类型不能为空！", "ComboBox2"},
        {"刘", "燃油费", "", "金额不能为空！", "Edit3"},
        {"刘", "燃油费", "0", "金额不能为零！", "Edit3"},
        {"刘", "燃油费", "1", "分校名称不能为所有分校！", "ComboBox8"},
    };
    d.show();
    for (const Case &c : cases) {
        box(&d, "ComboBox1")->setEditText(c.applicant);
        box(&d, "ComboBox2")->setEditText(c.kind);
        edit(&d, "Edit3")->setText(c.amount);
        click(&d, "BitBtn1");
        EXPECT_EQ(env->ui().lastText(), c.message);
        ASSERT_NE(d.focusWidget(), nullptr);
        // The focus may land on an inner widget with no object name, such as a combo box's editor,
        // in which case its parent's name is compared instead.
        const QString focused = d.focusWidget()->objectName().isEmpty()
                                    ? d.focusWidget()->parentWidget()->objectName()
                                    : d.focusWidget()->objectName();
        EXPECT_EQ(focused, c.focus);
    }
    EXPECT_EQ(count(db(), "select count(*) from jx_fybzc"), 0);
}

TEST_P(ExpenseWindows, VoucherPrintsThroughItsTemplate) {
    // Printing needs the stbx.qvr template under the home's report folder; it writes one row into
    // tb_hzb on the local database with the amount at two decimals.
    QDir().mkpath(env->home() + "/report");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/report/stbx.qvr"),
                            env->home() + "/report/stbx.qvr"));
    TFormxzfy d(env->ctx());
    d.prepareNew();
    fillVoucher(&d, "刘教练", "88");
    env->ui().onExec = [](QDialog *) { return int(QDialog::Rejected); };
    click(&d, "BitBtn4");
    EXPECT_TRUE(env->ui().execed.contains("printDialog"))
        << env->ui().execed.join(",").toStdString();
    const auto printed = rows(env->local(), "select djh,je,jedx from tb_hzb");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].value("djh"), edit(&d, "Edit5")->text());
    EXPECT_EQ(printed[0].value("je"), "88.00");

    // Without the template, the print shows its message and never reaches the print dialog.
    ASSERT_TRUE(QFile::remove(QDir(env->home()).filePath("report/stbx.qvr")));
    env->ui().execed.clear();
    click(&d, "BitBtn4");
    EXPECT_EQ(env->ui().lastText(), "报表模板没有找到！");
    EXPECT_FALSE(env->ui().execed.contains("printDialog"));
}

QV_BOTH_BACKENDS(ExpenseWindows);

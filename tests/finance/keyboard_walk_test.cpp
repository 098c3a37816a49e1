// A fee taken at the keyboard alone: the fee entry opens as the menu opens it, Tab and
// Enter pass over the read-only boxes, the item picker takes the typed name and returns
// its row by Enter, Ctrl+S saves and Esc leaves the emptied window without a question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "app/ui/pick_list.h"
#include "fee_support.h"
#include "finance/ui/fee_entry_window.h"
#include "support/keyboard.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;

namespace {

const QString kId = QStringLiteral("110101199001011237");

}  // namespace

class KeyboardWalk : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        exec(env->db(), "insert into jx_fymcb(mc,dw,dj) values('学费','期',3000)");
    }
};

TEST_P(KeyboardWalk, AFeeIsTakenAndSavedInTheFeeEntryByKeysAlone) {
    QStringList path, pickers;
    QString pickerSearch;
    QWidget *entry = nullptr;
    env->ui().onExec = [&](QDialog *d) -> int {
        if (auto *p = qobject_cast<PickList *>(d)) {
            // The item picker: the typed name is its search; Enter takes the row in view.
            pickers << p->objectName();
            pickerSearch = p->searchField()->text();
            QApplication::setActiveWindow(p);
            key(Qt::Key_Return);
            QApplication::setActiveWindow(entry);
            return p->result();
        }
        if (!qobject_cast<TFormxysfgl *>(d)) return int(QDialog::Rejected);
        entry = d;
        QApplication::setActiveWindow(d);
        auto step = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            key(k, mods);
            path << focused();
        };
        path << focused();  // 单据日期
        step(Qt::Key_Tab);  // 开票人: the receipt number is read-only
        step(Qt::Key_Tab, Qt::ShiftModifier);
        step(Qt::Key_Return);
        step(Qt::Key_Return);  // 是否补考费
        step(Qt::Key_Return);  // 学员姓名
        typeText("王五");
        step(Qt::Key_Return);  // nobody found: on to the ID number
        typeText(kId);
        step(Qt::Key_Return);  // 性别
        key(Qt::Key_Down);     // 男
        step(Qt::Key_Return);
        typeText("13900000000");
        step(Qt::Key_Return);  // 地址
        step(Qt::Key_Return);
        typeText("C1");
        step(Qt::Key_Return);                              // 班型
        step(Qt::Key_Return);                              // 驾校名称: 学费 is read-only
        key(Qt::Key_Down);                                 // from 所有分校 to 总校区
        for (int i = 0; i < 8; ++i) step(Qt::Key_Return);  // 收款方式 ... 合计金额, 名称
        typeText("学费");
        step(Qt::Key_Return);  // the picker, then the unit
        step(Qt::Key_Return);  // 数量
        step(Qt::Key_Tab);     // 备注: 单价 and 金额 are read-only
        step(Qt::Key_Return, Qt::ShiftModifier);
        key(Qt::Key_S, Qt::ControlModifier);
        path << focused();  // ready for the next receipt
        key(Qt::Key_Escape);
        return d->result();
    };
    openFeeEntryNew(env->ctx(), nullptr);

    EXPECT_EQ(path, (QStringList{"Edit1",     "Edit2",      "Edit1",     "Edit2",     "ComboBox2",
                                 "Edit3",     "Edit4",      "ComboBox4", "Edit41",    "Edit43",
                                 "ComboBox1", "ComboBox31", "ComboBox8", "cbfs",      "eskbz",
                                 "ComboBox3", "Edit44",     "Edit45",    "ComboBox5", "Edit46",
                                 "Edit17",    "Edit18",     "Edit19",    "Edit22",    "Edit19",
                                 "Edit1"}));
    EXPECT_EQ(pickers, QStringList{"TFormdcsp"});
    EXPECT_EQ(pickerSearch, "学费");
    EXPECT_EQ(env->ui().texts(), (QStringList{"没有查询到您要的数据！", "您确定要打印收款收据吗？",
                                              "新增保存成功！"}));

    const auto receipts = rows(env->db(), "select * from jx_fyb");
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts.front().value("sqr"), "王五");
    EXPECT_EQ(receipts.front().value("sfzh"), kId);
    EXPECT_EQ(receipts.front().value("bkcx"), "C1");
    EXPECT_EQ(receipts.front().value("lxdh"), "13900000000");
    EXPECT_EQ(receipts.front().value("fxmc"), "总校区");
    EXPECT_EQ(receipts.front().value("zje").toDouble(), 3000.0);
    const auto lines = rows(env->db(), "select * from jx_fymxb");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().value("mc"), "学费");
    EXPECT_EQ(lines.front().value("dw"), "期");
    EXPECT_EQ(lines.front().value("sl").toDouble(), 1.0);
    EXPECT_EQ(lines.front().value("je").toDouble(), 3000.0);
    const auto students = rows(env->db(), "select * from xjx_xyb");
    ASSERT_EQ(students.size(), 1u);
    EXPECT_EQ(students.front().value("xyxm"), "王五");
}

QV_BOTH_BACKENDS(KeyboardWalk);

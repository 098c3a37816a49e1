// A trainee registered at the keyboard alone: the student list opens the editor, every
// field is reached by Enter in reading order, Chinese arrives as an input method commits
// it, Ctrl+S saves and Esc leaves the emptied form without a question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "student_support.h"
#include "students/ui/student_editor.h"
#include "students/ui/student_list_window.h"
#include "support/keyboard.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;
using qv::test::focused;
using qv::test::key;
using qv::test::run;
using qv::test::storedRow;
using qv::test::typeText;

namespace {

const QString kId = QStringLiteral("110101199003071233");

}  // namespace

class KeyboardWalk : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::installPlaceholder(env->home());
        env->loginAs("admin");
        run(env->db(), "insert into jx_bjb(bjmc,dj) values('标准班',3800)");
    }
};

TEST_P(KeyboardWalk, ATraineeIsRegisteredInTheStudentEditorByKeysAlone) {
    TFormxyzlx list(env->ctx());
    QStringList path;
    QString tuitionShown;
    int editors = 0;
    env->ui().onExec = [&](QDialog *d) -> int {
        if (!qobject_cast<TFormxzxyqk *>(d)) return int(QDialog::Rejected);
        ++editors;
        QApplication::setActiveWindow(d);
        path << focused();  // where the editor opens
        auto enter = [&] {
            key(Qt::Key_Return);
            path << focused();
        };
        typeText("王小明");
        enter();  // 性别, filled from the ID number below
        enter();  // 出生日期, likewise
        enter();
        typeText(kId);
        enter();  // 报名日期: today
        enter();
        typeText("C1");
        enter();
        typeText("13800000000");
        enter();  // 固定电话
        enter();  // 邮编
        enter();
        typeText("北京市海淀区");
        enter();  // 是否外地
        enter();
        typeText("标准班");  // the class type brings its price
        enter();
        tuitionShown = focused() == "Edit8"
                           ? static_cast<QLineEdit *>(QApplication::focusWidget())->text()
                           : QString();
        // Back and forth: Shift+Enter and Shift+Tab go the same way back.
        key(Qt::Key_Return, Qt::ShiftModifier);
        path << focused();
        key(Qt::Key_Tab, Qt::ShiftModifier);
        path << focused();
        key(Qt::Key_Tab);
        path << focused();
        key(Qt::Key_S, Qt::ControlModifier);
        // The saved form starts again, with nothing of the operator's to lose.
        path << focused();
        key(Qt::Key_Escape);
        return d->result();
    };
    list.addStudent();
    ASSERT_EQ(editors, 1);

    EXPECT_EQ(path, (QStringList{"Edit1", "ComboBox1", "Edit16", "Edit4", "Edit3", "ComboBox2",
                                 "Edit5", "Edit57", "Edit58", "Edit2", "ComboBox3", "ComboBox31",
                                 "Edit8", "ComboBox31", "ComboBox3", "ComboBox31", "Edit1"}));
    EXPECT_EQ(tuitionShown, "3800");
    EXPECT_EQ(env->ui().texts(), QStringList{"新增成功！"});

    const QVariantMap row = storedRow(env->db(), kId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("xyxm").toString(), "王小明");
    EXPECT_EQ(row.value("xb").toString(), "男");
    EXPECT_EQ(row.value("csrq").toString().left(10), "1990-03-07");
    EXPECT_EQ(row.value("bmrq").toString().left(10), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(row.value("bkcx").toString(), "C1");
    EXPECT_EQ(row.value("lxdh").toString(), "13800000000");
    EXPECT_EQ(row.value("jtaddr").toString(), "北京市海淀区");
    EXPECT_EQ(row.value("bjmc").toString(), "标准班");
    EXPECT_EQ(row.value("xfje").toDouble(), 3800.0);
    EXPECT_EQ(row.value("fxmc").toString(), "总校区");
}

QV_BOTH_BACKENDS(KeyboardWalk);

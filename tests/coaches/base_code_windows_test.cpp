#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "coach_support.h"
#include "coaches/base_codes.h"
#include "coaches/ui/base_code_windows.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

namespace {
QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
QString recordCount(QWidget *w) {
    return w->findChild<QStatusBar *>("sb1")->findChildren<QLabel *>().value(1)->text();
}
}  // namespace

class BaseCodeWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (env) env->loginAs("admin");
    }
    const Db &db() { return env->db(); }
};

TEST_P(BaseCodeWindows, EntriesOfOneKindInARowKeepTheKindAndInitialsFollowTheName) {
    TFormxtbmcx w(env->ctx());
    const qint64 before = count(db(), "select count(*) from jx_xtbmb");
    EXPECT_EQ(recordCount(&w), QString::number(before));
    QStringList kindsAfterSave, initialsAfterLeaving;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "新增系统编码");
        d->findChild<QComboBox *>("ComboBox1")->setCurrentText("职称");
        for (const char *name : {"特级教练员", "见习教练员"}) {
            edit(d, "Edit2")->setText(QString::fromUtf8(name));
            edit(d, "Edit3")->setText("typed");
            click(d, "spSkinButton2");
            kindsAfterSave << d->findChild<QComboBox *>("ComboBox1")->currentText();
        }
        // Typed initials stay while there is no name.
        edit(d, "Edit3")->setText("abc");
        click(d, "spSkinButton2");
        initialsAfterLeaving << edit(d, "Edit3")->text();
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton3");
    EXPECT_EQ(kindsAfterSave, (QStringList{"职称", "职称"}));
    EXPECT_EQ(initialsAfterLeaving, QStringList{"abc"});
    EXPECT_EQ(env->ui().texts(), QStringList{codes::kNameEmpty});
    EXPECT_EQ(column(db(),
                     "select pyzjh from jx_xtbmb where bz='职称' "
                     "and (bmmc='特级教练员' or bmmc='见习教练员') order by iid"),
              "tjjly|jxjly");
    EXPECT_EQ(recordCount(&w), QString::number(before + 2));
}

TEST_P(BaseCodeWindows, DeleteAsksWithTheCountOfRecordsUsingTheCode) {
    exec(db(), "delete from jx_xtbmb");
    ASSERT_TRUE(addSystemCode(db(), {"", "回族", "hz", "民族"}).ok);
    exec(db(), "insert into jx_jlb(jlxm,mz) values('王一','回族')");
    TFormxtbmcx w(env->ctx());
    env->ui().answers = {false, true};
    click(&w, "spSkinButton5");  // no: nothing happens
    EXPECT_EQ(count(db(), "select count(*) from jx_xtbmb"), 1);
    click(&w, "spSkinButton5");
    ASSERT_EQ(env->ui().messages.size(), 2u);
    EXPECT_EQ(env->ui().messages[0].text,
              "“回族”正被1条记录使用（教练1条）。\n您确定要删除回族记录吗？");
    EXPECT_EQ(env->ui().messages[0].title, "询问");
    EXPECT_EQ(count(db(), "select count(*) from jx_xtbmb"), 0);
    EXPECT_EQ(recordCount(&w), "0");
    // An empty list: delete asks nothing.
    click(&w, "spSkinButton5");
    EXPECT_EQ(env->ui().messages.size(), 2u);
}

TEST_P(BaseCodeWindows, ClassTypeWindowReplacesByName) {
    TFormbjgl w(env->ctx());
    edit(&w, "Edit1")->setText("A");
    click(&w, "BitBtn1");
    edit(&w, "Edit1")->setText("A");
    edit(&w, "Edit2")->setText("3000");
    click(&w, "BitBtn1");
    EXPECT_EQ(w.rows().rowCount(), 1);
    EXPECT_EQ(w.rows().text(0, "dj"), "3000");
    EXPECT_TRUE(edit(&w, "Edit1")->text().isEmpty());
    click(&w, "BitBtn1");
    EXPECT_EQ(env->ui().texts(), QStringList{codes::kClassNameEmpty});
}

TEST_P(BaseCodeWindows, ServiceTypeChangeKeepsTheNameAndReturnsToTheRow) {
    ASSERT_TRUE(addServiceType(db(), {"陪练", "pl", "100", "", ""}).ok);
    ASSERT_TRUE(addServiceType(db(), {"住宿", "zs", "80", "", ""}).ok);
    TFormfwlx w(env->ctx());
    ASSERT_EQ(w.rows().rowCount(), 2);
    const QModelIndex second = w.gridModel()->index(1, 2);
    w.grid()->setCurrentIndex(second);
    Q_EMIT w.grid()->clicked(second);
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormxgfwlx");
        EXPECT_TRUE(edit(d, "Edit2")->isReadOnly());
        edit(d, "Edit4")->setText("95");
        click(d, "spSkinButton2");
        return d->result();
    };
    click(&w, "spSkinButton4");
    EXPECT_EQ(env->ui().texts(), QStringList{codes::kChanged});
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(w.rows().text(1, "sfbz"), "95");
    EXPECT_EQ(w.rows().text(1, "lxmc"), "陪练");  // by name: 住宿 < 陪练
}

QV_BOTH_BACKENDS(BaseCodeWindows);

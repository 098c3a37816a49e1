#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <functional>

#include "app/workstation.h"
#include "students/ui/student_editor.h"
#include "students/ui/student_list_window.h"
#include "support/test_env.h"
#include "ui/ui_rows.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {
void addStudent(const Db &db, const QString &name, const QString &id, const QDate &enrolled) {
    Query q(
        db,
        "insert into xjx_xyb(xyxm,pyzjh,sfzh,bmrq,czy,fxmc) values(:n,'x',:s,:b,'admin','总校区')");
    q.bind(":n", name);
    q.bind(":s", id);
    q.bindDate(":b", enrolled);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
QString countText(QWidget *w) {
    auto labels = w->findChild<QStatusBar *>("sb1")->findChildren<QLabel *>();
    return labels.size() > 1 ? labels.at(1)->text() : QString();
}
}  // namespace

class StudentListWindow : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addStudent(env->db(), "张三", "110101199003071234", QDate::currentDate());
        addStudent(env->db(), "赵四", "110101199003071235", QDate::currentDate().addDays(-10));
        env->loginAs("admin");
    }
    void click(QWidget &w, const char *name) { w.findChild<QPushButton *>(name)->click(); }
};

TEST_P(StudentListWindow, OpensOnTheStartListWithItsCount) {
    TFormxyzlx w(env->ctx());
    EXPECT_EQ(countText(&w), "2");
    EXPECT_EQ(w.model().text(0, "xyxm"), "张三");
    EXPECT_EQ(w.gridModel()->headerData(0, Qt::Horizontal).toString(), "序号");
    EXPECT_EQ(w.gridModel()->headerData(1, Qt::Horizontal).toString(), "学员姓名");
}

TEST_P(StudentListWindow, ConditionBoxSetsLabelDateButtonAndClearsTheValue) {
    TFormxyzlx w(env->ctx());
    w.show();
    auto *box = w.findChild<QComboBox *>("ComboBox1");
    auto *edit = w.findChild<QLineEdit *>("Edit1");
    edit->setText("abc");
    box->setCurrentText("报名时间");
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(w.findChild<QPushButton *>("brq")->isVisible());
    EXPECT_EQ(w.findChild<QLabel *>("Label2")->text(), "包含");
    box->setCurrentText("男");
    EXPECT_FALSE(w.findChild<QPushButton *>("brq")->isVisible());
    EXPECT_EQ(w.findChild<QLabel *>("Label2")->text(), "车型");
}

TEST_P(StudentListWindow, QueriesSayWhenNothingIsFoundOrTheDateIsMissing) {
    TFormxyzlx w(env->ctx());
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("报名时间");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), "日期不能为空！");
    env->ui().dates.push_back(QDate(2001, 1, 1));
    click(w, "brq");
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit1")->text(), "2001-01-01");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), "没有查询到您需要的记录!");
    EXPECT_EQ(countText(&w), "0");
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("姓名或拼音助记符");
    w.findChild<QLineEdit *>("Edit1")->setText("赵");
    click(w, "spSkinButton1");
    EXPECT_EQ(countText(&w), "1");
}

// A database made before the ID-number search had an index of its own: the search still
// answers, by reading the table.
TEST_P(StudentListWindow, TheIdNumberSearchAnswersWithOrWithoutItsIndex) {
    for (const bool indexed : {true, false}) {
        if (!indexed) {
            const QString index = QStringLiteral("tx_xjx_xyb_sfzh");
            for (const char *drop : {"drop trigger if exists tx_xjx_xyb_sfzh_ai",
                                     "drop trigger if exists tx_xjx_xyb_sfzh_ad",
                                     "drop trigger if exists tx_xjx_xyb_sfzh_au"})
                if (GetParam() == Backend::Sqlite) ASSERT_TRUE(execSql(env->db(), drop));
            ASSERT_TRUE(execSql(env->db(), GetParam() == Backend::Sqlite ? "drop table " + index
                                                                         : "drop index " + index));
        }
        EXPECT_EQ(idNumberSearchIndexed(env->db()), indexed);
        TFormxyzlx w(env->ctx());
        w.findChild<QComboBox *>("ComboBox1")->setCurrentText("身份证号");
        w.findChild<QLineEdit *>("Edit1")->setText("071235");
        click(w, "spSkinButton1");
        EXPECT_TRUE(env->ui().messages.empty())
            << indexed << " " << env->ui().lastText().toStdString();
        EXPECT_EQ(countText(&w), "1") << indexed;
        EXPECT_EQ(w.model().text(0, "xyxm"), "赵四") << indexed;
    }
}

TEST_P(StudentListWindow, DateConditionsTakeTheDateFormsStaffType) {
    TFormxyzlx w(env->ctx());
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("报名时间");
    const QDate today = QDate::currentDate();
    for (const QString &typed :
         {today.toString("yyyy-MM-dd"), today.toString("yyyy-M-d"), today.toString("yyyy/M/d"),
          today.toString("yyyy.M.d"), today.toString("yyyyMMdd")}) {
        env->ui().messages.clear();
        w.findChild<QLineEdit *>("Edit1")->setText(typed);
        click(w, "spSkinButton1");
        EXPECT_TRUE(env->ui().messages.empty()) << typed.toStdString();
        EXPECT_EQ(countText(&w), "1") << typed.toStdString();
    }
    w.findChild<QLineEdit *>("Edit1")->setText("2024-13-45");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), "“2024-13-45”不是正确的日期");
}

TEST_P(StudentListWindow, TheAdvancedQueryRefusesAMissingOrWrongDateInItsDialog) {
    TFormxyzlx w(env->ctx());
    const struct {
        const char *from, *to, *message, *focus;
    } cases[] = {
        {"", "2099-01-01", "日期不能为空！", "Edit1"},
        {"2000-01-01", "", "日期不能为空！", "Edit2"},
        {"2000-01-01", "2024-13-45", "“2024-13-45”不是正确的日期", "Edit2"},
    };
    for (const auto &c : cases) {
        env->ui().messages.clear();
        int result = -1;
        // Read while the dialog lives: the window deletes it once it is closed.
        QString focused;
        env->ui().onExec = [&](QDialog *d) {
            d->findChild<QLineEdit *>("Edit1")->setText(QString::fromUtf8(c.from));
            d->findChild<QLineEdit *>("Edit2")->setText(QString::fromUtf8(c.to));
            click(*d, "BitBtn1");
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            result = d->result();
            return result;
        };
        click(w, "spSkinButton11");
        EXPECT_EQ(env->ui().texts(), QStringList{QString::fromUtf8(c.message)}) << c.focus;
        EXPECT_EQ(result, int(QDialog::Rejected)) << c.focus;  // the dialog stays open
        EXPECT_EQ(focused, QString::fromLatin1(c.focus));
        EXPECT_EQ(countText(&w), "2");  // the list as it was
    }
    // Dates in any form staff type.
    env->ui().messages.clear();
    env->ui().onExec = [&](QDialog *d) {
        d->findChild<QLineEdit *>("Edit1")->setText("2000/1/1");
        d->findChild<QLineEdit *>("Edit2")->setText(QDate::currentDate().toString("yyyyMMdd"));
        click(*d, "BitBtn1");
        return d->result();
    };
    click(w, "spSkinButton11");
    EXPECT_TRUE(env->ui().messages.empty()) << env->ui().lastText().toStdString();
    EXPECT_EQ(countText(&w), "2");
}

TEST_P(StudentListWindow, GuardedButtonsNeedThePermissionWords) {
    env->ctx().lines = PermissionLines::fromList("修改|");
    TFormxyzlx w(env->ctx());
    for (const char *b : {"spSkinButton3", "spSkinButton5", "spSkinButton6"}) {
        env->ui().messages.clear();
        click(w, b);
        EXPECT_EQ(env->ui().lastText(), "您没有此权限！") << b;
    }
}

TEST_P(StudentListWindow, DeleteAsksAndIsRefusedForStudentsWithReceipts) {
    Query r(env->db(),
            "insert into jx_fyb(djh,sfzh,zje,sfbk) values('CW1','110101199003071234',100,'否')");
    ASSERT_TRUE(r.exec());
    TFormxyzlx w(env->ctx());
    ASSERT_EQ(w.model().text(0, "xyxm"), "张三");
    env->ui().answers.push_back(true);
    click(w, "spSkinButton5");
    EXPECT_EQ(env->ui().lastText(), "该学员已有收费记录，不能删除！");
    EXPECT_EQ(countText(&w), "2");

    w.cursor().setRow(1);  // 赵四 has none
    env->ui().answers.push_back(false);
    click(w, "spSkinButton5");
    EXPECT_EQ(countText(&w), "2");  // answered No
    env->ui().answers.push_back(true);
    click(w, "spSkinButton5");
    EXPECT_EQ(countText(&w), "1");
    EXPECT_EQ(w.model().text(0, "xyxm"), "张三");
}

TEST_P(StudentListWindow, ChangeAndDeleteActOnTheCurrentRowHoweverItWasReached) {
    addStudent(env->db(), "钟五", "110101199003071236", QDate::currentDate().addDays(-20));
    TFormxyzlx w(env->ctx());
    w.resize(900, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView *grid = w.grid();
    ASSERT_EQ(w.model().text(2, "xyxm"), "钟五");
    QString edited;
    env->ui().onExec = [&edited](QDialog *d) {
        if (auto *e = qobject_cast<TFormxzxyqk *>(d))
            edited = e->findChild<QLineEdit *>("Edit1")->text();
        return int(QDialog::Rejected);
    };
    const struct {
        const char *move;
        std::function<void()> go;
        const char *student;
    } steps[] = {
        {"click on the last row",
         [grid] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(2, 1)).center());
         },
         "钟五"},
        {"Up key", [grid] { QTest::keyClick(grid, Qt::Key_Up); }, "赵四"},
        {"wheel away from the user", [grid] { test::turnWheel(grid, 120); }, "张三"},
        {"Down key", [grid] { QTest::keyClick(grid, Qt::Key_Down); }, "赵四"},
    };
    for (const auto &s : steps) {
        s.go();
        const QString name = QString::fromUtf8(s.student);
        ASSERT_EQ(w.model().text(grid->currentIndex().row(), "xyxm"), name) << s.move;
        edited.clear();
        click(w, "spSkinButton4");
        EXPECT_EQ(edited, name) << s.move;
        // Back from the editor the list stands where it was.
        EXPECT_EQ(w.model().text(grid->currentIndex().row(), "xyxm"), name) << s.move;
        env->ui().answers.push_back(false);
        click(w, "spSkinButton5");
        EXPECT_TRUE(env->ui().lastText().contains("“" + name + "”")) << s.move;
    }
    // Yes deletes the highlighted student and no other.
    env->ui().answers.push_back(true);
    click(w, "spSkinButton5");
    EXPECT_EQ(countText(&w), "2");
    for (int r = 0; r < w.model().rowCount(); ++r) EXPECT_NE(w.model().text(r, "xyxm"), "赵四");
}

// An operator whose branch is missing from jx_dwmcb has an empty, locked branch box.
// No query takes it for every branch: the list shows nothing and says why.
TEST_P(StudentListWindow, AnUnknownBranchQueriesNothingAndSaysWhy) {
    env->settings().setValue("strfgs", "已撤销的分校");
    const QString why = "当前分校“已撤销的分校”不在分校名称表中，不能查询。";
    TFormxyzlx w(env->ctx());
    auto *branch = w.findChild<QComboBox *>("ComboBox8");
    EXPECT_FALSE(branch->isEnabled());
    EXPECT_EQ(branch->currentText(), "");
    const struct {
        const char *query;
        const char *condition;
        const char *value;
        const char *button;
    } queries[] = {
        {"no condition", "", "", "spSkinButton1"},
        {"name", "姓名或拼音助记符", "张", "spSkinButton1"},
        {"advanced query", "", "", "spSkinButton11"},
    };
    env->ui().onExec = [](QDialog *) { return int(QDialog::Accepted); };
    for (const auto &q : queries) {
        click(w, "spSkinButton10");  // "全部" lists the start list again
        ASSERT_EQ(countText(&w), "2") << q.query;
        w.findChild<QComboBox *>("ComboBox1")->setCurrentText(QString::fromUtf8(q.condition));
        w.findChild<QLineEdit *>("Edit1")->setText(QString::fromUtf8(q.value));
        env->ui().messages.clear();
        click(w, q.button);
        EXPECT_EQ(countText(&w), "0") << q.query;
        EXPECT_EQ(w.model().rowCount(), 0) << q.query;
        EXPECT_EQ(env->ui().texts(), QStringList{why}) << q.query;
    }
    // With nothing listed, changing and deleting have nobody to act on.
    env->ui().messages.clear();
    env->ui().execed.clear();
    env->ui().answers.push_back(true);
    click(w, "spSkinButton4");
    click(w, "spSkinButton5");
    EXPECT_TRUE(env->ui().execed.isEmpty());
    EXPECT_TRUE(env->ui().messages.empty());
    Query n(env->db(), "select count(*) from xjx_xyb");
    ASSERT_TRUE(n.exec() && n.next());
    EXPECT_EQ(n.value(0).toInt(), 2);
}

TEST_P(StudentListWindow, PrintFillsThisWorkstationsSheetAndPreviewsIt) {
    TFormxyzlx w(env->ctx());
    // Another workstation's rows stay where they are.
    Query other(env->db(), "insert into xjx_dyb(gzz,xh,xyxm) values('elsewhere#1',1,'别人')");
    ASSERT_TRUE(other.exec());
    w.findChild<QPushButton *>("spSkinButton8")->click();
    EXPECT_EQ(env->ui().execed, QStringList{"ReportPreview"});
    Query q(env->db(), "select xh,xyxm,gzz from xjx_dyb order by gzz,xh");
    ASSERT_TRUE(q.exec());
    QStringList rows;
    while (q.next()) rows << q.text("gzz").left(9) + "/" + q.text("xh") + "/" + q.text("xyxm");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), "elsewhere/1/别人");
    EXPECT_TRUE(rows.at(1).endsWith("/1/张三"));
    EXPECT_TRUE(rows.at(2).endsWith("/2/赵四"));
}

// A long list shows how far the sheet is filled; stopped, the sheet keeps the rows it had
// and nothing is previewed.
TEST_P(StudentListWindow, PrintCanBeStoppedWhileTheSheetIsFilled) {
    TFormxyzlx w(env->ctx());
    const QString rowsBefore = "select gzz,xh,xyxm from xjx_dyb order by gzz,xh";
    Query mine(env->db(), "insert into xjx_dyb(gzz,xh,xyxm) values(:g,1,'上次')");
    mine.bind(":g", workstationId());
    ASSERT_TRUE(mine.exec());
    auto sheet = [&] {
        Query q(env->db(), rowsBefore);
        EXPECT_TRUE(q.exec());
        QStringList rows;
        while (q.next()) rows << q.text("gzz") + "/" + q.text("xh") + "/" + q.text("xyxm");
        return rows;
    };
    const QStringList before = sheet();
    auto &ui = env->ui();
    ui.cancelAt = 2;
    w.findChild<QPushButton *>("spSkinButton8")->click();
    EXPECT_EQ(ui.progressLabels, QStringList({"正在准备打印数据，共 2 条……"}));
    EXPECT_EQ(ui.progressSteps, std::vector<int>({2}));
    EXPECT_EQ(ui.lastText(), "已取消打印。");
    EXPECT_EQ(ui.messages.back().kind, "inform");
    EXPECT_TRUE(ui.execed.isEmpty());
    EXPECT_EQ(sheet(), before);
}

QV_BOTH_BACKENDS(StudentListWindow);

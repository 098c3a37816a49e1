// The windows of "系统维护" driven by their controls: operators, grants, backup and
// restore, and the initialisation.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "admin/backup.h"
#include "admin/operators.h"
#include "admin/ui/data_windows.h"
#include "admin/ui/grant_window.h"
#include "admin/ui/operator_window.h"
#include "app/password.h"
#include "app/ui/main_window.h"
#include "finance/fee_support.h"
#include "quorvel/windows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::admin;
using qv::test::BackendTest;

namespace {

template <typename T>
T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget *w, const char *name) {
    if (auto *b = child<QPushButton>(w, name)) b->click();
}

// Types the password into TDialogfm whenever it shows.
std::function<int(QDialog *)> typePassword(const QString &pw) {
    return [pw](QDialog *d) {
        if (d->objectName() != QLatin1String("TDialogfm")) return int(QDialog::Rejected);
        d->findChild<QLineEdit *>("Edit1")->setText(pw);
        return int(QDialog::Accepted);
    };
}

qlonglong rowsIn(const Db &db, const QString &table) {
    return test::count(db, QStringLiteral("select count(*) from ") + table);
}

}  // namespace

class AdminWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
    }
};

TEST_P(AdminWindows, OperatorWindowAddsAnOperatorWithTheWordsTicked) {
    Tuserfm w(env->ctx());
    // Opens on a new row at once.
    EXPECT_TRUE(child<QPushButton>(&w, "BitBtn5")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, "BitBtn1")->isEnabled());

    child<QLineEdit>(&w, "DBEdit1")->setText("reg");
    child<QLineEdit>(&w, "DBEdit2")->setText("李明");
    child<QLineEdit>(&w, "DBEdit3")->setText("01");
    child<QComboBox>(&w, "ComboBox1")->setCurrentText("总校区");
    click(&w, "BitBtn5");
    EXPECT_EQ(env->ui().lastText(), "输入用户ID号长度应为3位!");
    child<QLineEdit>(&w, "DBEdit3")->setText("004");
    click(&w, "BitBtn5");
    EXPECT_EQ(env->ui().lastText(), "至少要选择一项权限！");
    EXPECT_TRUE(env->ui().execed.isEmpty());  // no password asked yet

    child<QCheckBox>(&w, "cqx2")->setChecked(true);
    env->ui().onExec = typePassword("246");
    click(&w, "BitBtn5");
    EXPECT_EQ(env->ui().execed, QStringList{"TDialogfm"});
    ASSERT_EQ(w.rows().size(), 2u);
    EXPECT_EQ(w.rows()[1].words, "新增保存|");
    EXPECT_EQ(child<QTableWidget>(&w, "DBGrid1")->item(1, 0)->text(), "reg");
    Query q(env->db(), "select pd from userk where dm='reg'");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(verifyPassword(q.text("pd"), "246"));
    // No cell of the grid shows the password or its hash.
    auto *grid = child<QTableWidget>(&w, "DBGrid1");
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_FALSE(grid->item(r, c)->text().startsWith("$argon2"));
}

TEST_P(AdminWindows, OperatorWindowProtectsAdmin) {
    Tuserfm w(env->ctx());
    click(&w, "BitBtn4");  // leave the new row it opens on
    w.selectRow(0);        // admin
    click(&w, "BitBtn2");
    EXPECT_EQ(env->ui().lastText(), "超级用户不能修改！");
    EXPECT_TRUE(child<QLineEdit>(&w, "DBEdit1")->isReadOnly());
    click(&w, "BitBtn3");
    EXPECT_EQ(env->ui().lastText(), "系统至少要有一条用户登录记录!");

    ASSERT_TRUE(saveOperator(env->db(), {"reg", "李明", "004", "总校区", {"所有"}}, "1", 0).ok);
    Tuserfm again(env->ctx());
    click(&again, "BitBtn4");
    again.selectRow(0);
    env->ui().answers = {true};
    click(&again, "BitBtn3");
    EXPECT_EQ(env->ui().lastText(), "超级用户，不能删除!");
    EXPECT_EQ(rowsIn(env->db(), "userk"), 2);
}

// The fields, 修改 and 保存 follow the current row however it moved: moved by the arrow
// keys onto the administrator, 修改 refuses, instead of editing the administrator's row
// through the fields of the row clicked before.
TEST_P(AdminWindows, OperatorWindowActsOnTheCurrentRowReachedByKeys) {
    ASSERT_TRUE(saveOperator(env->db(), {"reg", "李明", "004", "总校区", {"所有"}}, "246", 0).ok);
    Tuserfm w(env->ctx());
    auto *grid = child<QTableWidget>(&w, "DBGrid1");
    click(&w, "BitBtn4");
    w.selectRow(1);
    EXPECT_EQ(child<QLineEdit>(&w, "DBEdit1")->text(), "reg");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(child<QLineEdit>(&w, "DBEdit1")->text(), "admin");
    click(&w, "BitBtn2");
    EXPECT_EQ(env->ui().lastText(), "超级用户不能修改！");
    EXPECT_FALSE(child<QPushButton>(&w, "BitBtn5")->isEnabled());

    // Back on reg by key, 修改 edits reg; moving away drops the change.
    QTest::keyClick(grid, Qt::Key_Down);
    click(&w, "BitBtn2");
    EXPECT_TRUE(child<QPushButton>(&w, "BitBtn5")->isEnabled());
    child<QLineEdit>(&w, "DBEdit2")->setText("改过");
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_FALSE(child<QPushButton>(&w, "BitBtn5")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&w, "DBEdit2")->text(), w.rows()[0].name);
    EXPECT_EQ(w.rows()[1].name, "李明");
}

// Esc or 取消 in the password box cancels the save; it used to store the default "1".
TEST_P(AdminWindows, EscapeInThePasswordBoxKeepsTheOperatorAsItWas) {
    ASSERT_TRUE(saveOperator(env->db(), {"reg", "李明", "004", "总校区", {"所有"}}, "246", 0).ok);
    Tuserfm w(env->ctx());
    click(&w, "BitBtn4");
    w.selectRow(1);
    click(&w, "BitBtn2");
    child<QLineEdit>(&w, "DBEdit2")->setText("改过");
    env->ui().onExec = [](QDialog *d) {
        QTest::keyClick(d->findChild<QLineEdit *>("Edit1"), Qt::Key_Escape);
        return d->result();
    };
    click(&w, "BitBtn5");
    EXPECT_EQ(env->ui().execed, QStringList{"TDialogfm"});
    Query q(env->db(), "select loginuser,pd from userk where dm='reg'");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("loginuser"), "李明");
    EXPECT_TRUE(verifyPassword(q.text("pd"), "246"));
    EXPECT_FALSE(verifyPassword(q.text("pd"), "1"));
    EXPECT_TRUE(child<QPushButton>(&w, "BitBtn5")->isEnabled());  // still editing
}

TEST_P(AdminWindows, PasswordDialogChecksThenChangesThePassword) {
    Tuserfm w(env->ctx());
    w.selectRow(0);
    struct Typed {
        const char *old, *fresh, *again;
    };
    std::deque<Typed> typed{{"", "5", "5"}, {"9", "5", "6"}, {"9", "5", "5"}, {"1", "55", "55"}};
    env->ui().onExec = [&](QDialog *d) {
        const Typed t = typed.front();
        d->findChild<QLineEdit *>("Edit1")->setText(QString::fromLatin1(t.old));
        d->findChild<QLineEdit *>("Edit2")->setText(QString::fromLatin1(t.fresh));
        d->findChild<QLineEdit *>("Edit3")->setText(QString::fromLatin1(t.again));
        d->findChild<QPushButton *>("BitBtn1")->click();
        return d->result();
    };
    QStringList seen;
    while (!typed.empty()) {
        click(&w, "BitBtn6");
        seen << env->ui().lastText();
        typed.pop_front();
    }
    EXPECT_EQ(seen, (QStringList{"请重输新密码！", "新密码与确认密码不相符,请重输！",
                                 "原密码输入不对！", "密码成功更改！"}));
    Query q(env->db(), "select pd from userk where dm='admin'");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(verifyPassword(q.text("pd"), "55"));
}

TEST_P(AdminWindows, GrantWindowFollowsTheFocusedListAndGrantsAll) {
    ASSERT_TRUE(saveOperator(env->db(), {"reg", "李明", "004", "总校区", {"所有"}}, "1", 0).ok);
    Tyhsqglfm w(env->ctx());
    child<QComboBox>(&w, "ComboBox1")->setCurrentText("reg");
    EXPECT_EQ(child<QLineEdit>(&w, "Edit1")->text(), "李明");

    w.listEntered(w.grantList());
    EXPECT_TRUE(child<QLabel>(&w, "Label3")->styleSheet().contains("red"));
    EXPECT_FALSE(child<QLabel>(&w, "Label1")->styleSheet().contains("red"));
    EXPECT_FALSE(child<QPushButton>(&w, "SB1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&w, "SB4")->isEnabled());

    w.listEntered(w.mainList());
    EXPECT_TRUE(child<QPushButton>(&w, "sb2")->isEnabled());
    click(&w, "sb2");
    const int all = int(rowsIn(env->db(), "fcd") + rowsIn(env->db(), "scd"));
    EXPECT_EQ(w.grantList()->count(), all);

    // Double-click on a sub-function keeps it listed once.
    w.mainList()->setCurrentRow(1);
    w.grantByDoubleClick(w.subList());
    EXPECT_EQ(w.grantList()->count(), all);

    w.listEntered(w.grantList());
    env->ui().messages.clear();
    click(&w, "SB4");
    EXPECT_EQ(env->ui().lastText(), "用户权限删除成功！");
    EXPECT_EQ(w.grantList()->count(), 0);

    child<QComboBox>(&w, "ComboBox1")->setCurrentText("admin");
    w.listEntered(w.grantList());
    click(&w, "SB4");
    EXPECT_EQ(env->ui().lastText(), "超级用户不能修改!");
}

TEST_P(AdminWindows, BackupWindowShowsRestoreOnlyToTheAdministrator) {
    for (const char *code : {"admin", "Admin", "clerk"}) {
        env->dbhouse().login.operatorCode = QString::fromLatin1(code);
        TFormxtbf w(env->ctx());
        const bool admin = QString::fromLatin1(code) != "clerk";
        EXPECT_EQ(child<QPushButton>(&w, "BitBtn2")->isVisibleTo(&w), admin) << code;
        EXPECT_EQ(child<QRadioButton>(&w, "RadioButton3")->isVisibleTo(&w), admin) << code;
        EXPECT_EQ(child<QLineEdit>(&w, "Edit1")->text(), QDir(env->home()).filePath("backup"));
    }
}

// Back up, delete a receipt, restore: the receipt and the balances are back.
TEST_P(AdminWindows, BackupWindowBacksUpAndRestoresTheCentralData) {
    test::addStudent(env->db(), test::kStudentId, "张三", "3000");
    auto saved = finance::saveFeeReceipt(env->db(), test::validReceipt(), test::newReceipt());
    ASSERT_TRUE(saved.ok());
    auto w = std::make_unique<TFormxtbf>(env->ctx());
    // Never into the database's own folder.
    child<QRadioButton>(w.get(), "RadioButton2")->setChecked(true);
    w->setFolder(QDir(env->home()).filePath("dat"));
    click(w.get(), "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), "备份路径不对，不能备份！");

    child<QRadioButton>(w.get(), "RadioButton1")->setChecked(true);
    click(w.get(), "BitBtn1");
    ASSERT_EQ(env->ui().lastText(), "数据备份完毕");
    const QString file = w->lastBackup();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(file.startsWith(QDir(env->home()).filePath("backup")));

    test::exec(env->db(), "delete from jx_fymxb");
    test::exec(env->db(), "delete from jx_fyb");
    test::exec(env->db(), "update xjx_xyb set yfkje=0");

    TFormxtbf r(env->ctx());
    child<QRadioButton>(&r, "RadioButton3")->setChecked(true);
    child<QLineEdit>(&r, "Edit2")->setText(file);
    env->ui().answers = {false};
    click(&r, "BitBtn2");
    EXPECT_EQ(rowsIn(env->db(), "jx_fyb"), 0);  // answered No
    env->ui().answers = {true};
    click(&r, "BitBtn2");
    EXPECT_EQ(env->ui().lastText(), "数据已经恢复!");
    EXPECT_EQ(rowsIn(env->db(), "jx_fyb"), 1);
    EXPECT_EQ(test::studentMoney(env->db(), "yfkje"), "800");
    // What the restore replaced went into a backup of its own first (never over the
    // file restored, even within the same second), and the trail says where.
    const QStringList backups =
        QDir(QDir(env->home()).filePath("backup")).entryList({"*.qvbak"}, QDir::Files);
    ASSERT_EQ(backups.size(), 2) << backups.join(",").toStdString();
    Query q(env->db(), "select dx,hz from jx_czjl where lx='数据恢复'");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("dx"), QFileInfo(file).fileName());
    const QString noted = q.text("hz");
    EXPECT_TRUE(noted.startsWith("从" + QFileInfo(file).absoluteFilePath() +
                                 "恢复；恢复前的数据已备份到："))
        << noted.toStdString();
    EXPECT_FALSE(noted.endsWith(file)) << noted.toStdString();
}

// A backup of some size shows how far it is; stopped on the way it leaves no file, and
// the backups already made stay as they were.
TEST_P(AdminWindows, BackupShowsProgressAndAStoppedOneLeavesNoFile) {
    for (int i = 0; i < 3; ++i) {  // photos: a few megabytes to copy
        QByteArray photo(1 << 20, char(i));
        for (int k = 0; k < photo.size(); k += 97) photo[k] = char(k * 31 + i);
        Query q(env->db(), QStringLiteral("insert into x_xpb(sfzh,xp) values(:sfzh,:xp)"));
        q.bind(QStringLiteral(":sfzh"), QStringLiteral("11010119900101000%1").arg(i));
        q.bind(QStringLiteral(":xp"), photo);
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    }
    const QDir folder(QDir(env->home()).filePath("backup"));
    TFormxtbf w(env->ctx());
    child<QRadioButton>(&w, "RadioButton1")->setChecked(true);
    click(&w, "BitBtn1");
    ASSERT_EQ(env->ui().lastText(), "数据备份完毕");
    const QStringList made =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    if (!env->db().dialect().embedded()) return;  // the dump says only that it is working

    const std::vector<int> steps = env->ui().progressSteps;
    ASSERT_GE(steps.size(), 3u) << "a step every megabyte";
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 100);

    env->ui().cancelAt = 40;
    TFormxtbf again(env->ctx());
    child<QRadioButton>(&again, "RadioButton1")->setChecked(true);
    click(&again, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), kBackupCancelled);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
              made)
        << "no file and no half-written work folder";
}

TEST_P(AdminWindows, RestoringADamagedFileIsRefusedAndChangesNothing) {
    const QString bad = QDir(env->home()).filePath("bad.qvbak");
    const auto key = backupKey(backupKeyFile(env->home(), {}));
    ASSERT_TRUE(key);
    ASSERT_TRUE(backupCentral(env->dbhouse().centralConfig(env->server()), bad, *key).ok);
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2);
    f.close();
    test::exec(env->db(), "insert into jx_clb(cphm) values('京A12345')");

    TFormxtbf w(env->ctx());
    child<QRadioButton>(&w, "RadioButton3")->setChecked(true);
    child<QLineEdit>(&w, "Edit2")->setText(bad);
    env->ui().answers = {true};
    click(&w, "BitBtn2");
    EXPECT_EQ(env->ui().lastText(), "备份文件已损坏，不能恢复！");
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 1);

    child<QLineEdit>(&w, "Edit2")->setText(env->dbhouse().centralFile());
    env->ui().answers = {true};
    click(&w, "BitBtn2");
    if (env->db().dialect().embedded())
        EXPECT_EQ(env->ui().lastText(), "以前备份的路径或文件不对，不能备份！");
    else
        EXPECT_EQ(env->ui().lastText(), "以前备份的路径或文件找不到,不能恢复！");
}

TEST_P(AdminWindows, InitialisationAsksBacksUpFirstAndStopsWithoutChanges) {
    test::exec(env->db(), "insert into jx_clb(cphm) values('京A12345')");
    TFormcsh w(env->ctx());
    env->ui().answers = {false};
    click(&w, "BitBtn1");
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 1);
    EXPECT_FALSE(QDir(env->home()).exists("backup"));

    // A fault halfway: the table of step 14 is missing.
    ASSERT_TRUE(execSql(env->db(), "drop table jx_xyb").ok);
    env->ui().answers = {true};
    click(&w, "BitBtn1");
    EXPECT_TRUE(env->ui().lastText().startsWith("系统初始化没有完成，数据没有改动："));
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 1);
    EXPECT_GT(rowsIn(env->db(), "jx_dwmcb"), 0);
    EXPECT_EQ(QDir(env->home()).entryList({"*.qvbak"}, QDir::Files).size() +
                  QDir(env->home() + "/backup").entryList({"*.qvbak"}, QDir::Files).size(),
              1);

    ASSERT_TRUE(execSql(env->db(), "create table jx_xyb(iid integer, xyxm varchar(20))").ok);
    env->ui().answers = {true};
    click(&w, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), "系统初始化完毕!");
    EXPECT_EQ(child<QProgressBar>(&w, "ProgressBar1")->value(), 0);
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 0);
    EXPECT_EQ(rowsIn(env->db(), "jx_dwmcb"), 0);
}

// As a new user would: add an operator who may only register students, grant two menu
// entries in the grant window, log in as them: only those entries (and help, exit) work.
TEST_P(AdminWindows, NewOperatorSeesOnlyTheEntriesGrantedInTheWindows) {
    {
        Tuserfm users(env->ctx());
        child<QLineEdit>(&users, "DBEdit1")->setText("reg");
        child<QLineEdit>(&users, "DBEdit2")->setText("李明");
        child<QLineEdit>(&users, "DBEdit3")->setText("004");
        child<QComboBox>(&users, "ComboBox1")->setCurrentText("总校区");
        child<QCheckBox>(&users, "cqx2")->setChecked(true);
        env->ui().onExec = typePassword("246");
        click(&users, "BitBtn5");
        ASSERT_EQ(users.rows().size(), 2u);
    }
    {
        Tyhsqglfm grants(env->ctx());
        child<QComboBox>(&grants, "ComboBox1")->setCurrentText("reg");
        const auto mains = mainFunctions(env->db());
        const auto daily = std::find_if(mains.begin(), mains.end(),
                                        [](const Function &f) { return f.ename == "m_rccl"; });
        ASSERT_NE(daily, mains.end());
        grants.mainList()->setCurrentRow(int(daily - mains.begin()));
        for (int row : {0, 1}) {  // 学员登记, 体检单打印
            grants.subList()->setCurrentRow(row);
            grants.grantByDoubleClick(grants.subList());
        }
        EXPECT_EQ(grants.grantList()->count(), 3);  // the main function once, two entries
    }
    env->ui().onExec = [](QDialog *d) {
        if (d->objectName() != QLatin1String("Tloginfm")) return int(QDialog::Rejected);
        d->findChild<QLineEdit *>("Edit1")->setText("reg");
        d->findChild<QLineEdit *>("Edit2")->setText("246");
        d->findChild<QPushButton *>("spSkinButton3")->click();
        return d->result();
    };
    WindowRegistry registry;
    TFormmainjx main(env->ctx(), registry);
    ASSERT_TRUE(main.runLogin());
    QStringList enabled;
    for (const TopMenu &top : mainMenuDefinition())
        for (const MenuEntry &e : top.entries)
            if (!e.separator && main.action(e.name)->isEnabled()) enabled << e.name;
    EXPECT_EQ(enabled, (QStringList{"s_xydj", "s_zlsl", "N9", "N4", "s_tc"}));
}

QV_BOTH_BACKENDS(AdminWindows);

TEST(AdminWindowRegistry, TheMaintenanceEntriesOpenTheirWindows) {
    WindowRegistry registry;
    registerWindows(registry);
    const struct {
        const char *entry, *window;
    } cases[] = {{"s_czygl", "Tuserfm"},
                 {"s_sqgl", "Tyhsqglfm"},
                 {"s_sjbf", "TFormxtbf"},
                 {"s_csh", "TFormcsh"}};
    for (const auto &c : cases) {
        const WindowEntry *w = registry.find(QLatin1String(c.entry));
        ASSERT_NE(w, nullptr) << c.entry;
        EXPECT_EQ(w->className, QLatin1String(c.window));
    }
}

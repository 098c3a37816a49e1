#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include "app/org_settings_store.h"
#include "app/ui/org_settings.h"
#include "app/ui/window_registry.h"
#include "quorvel/windows.h"
#include "support/test_env.h"
#include "ui_rows.h"

using namespace qv;
using qv::test::addRow;
using qv::test::BackendTest;
using qv::test::countRows;

namespace {

QStringList gridColumn(const QTableView *grid, int column = 0) {
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

QSet<QString> asSetOf(const QStringList &l) {
    return QSet<QString>(l.begin(), l.end());
}

int pairs(const Db &db, const QString &kind, const QString &value) {
    Query q(db, "select count(*) from xjx_bzb where bz= :bz and nr= :nr");
    q.bind(":bz", kind).bind(":nr", value);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

class OrgSettings : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        env->dbhouse().login.allOperatorsFlag = "是";
    }
    // The window as the main window opens it, shown so its opening steps have run.
    std::unique_ptr<TFormdwmcsz> open() {
        auto w = std::make_unique<TFormdwmcsz>(env->ctx());
        w->show();
        env->ui().messages.clear();
        return w;
    }
    template <typename T>
    T *child(QWidget *w, const char *name) {
        T *c = w->findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(QWidget *w, const char *name) { child<QPushButton>(w, name)->click(); }
};

TEST_P(OrgSettings, OpeningFillsFieldsListsAndKeepsTheHiddenGroupsHidden) {
    env->settings().setValue("strfsk", "school.example.net");
    addRow(env->db(), "insert into jx_fylxb(fylx) values(:f)", {{":f", "房租"}});
    addRow(env->db(), "insert into xjx_bzb(bz,nr) values('年级','2023级')", {});
    auto w = open();

    EXPECT_EQ(w->windowTitle(), QStringLiteral("使用单位设置"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "Edit1")->text(), QStringLiteral("所有分校"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "Edit4")->text(), env->settings().str("strjbt"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "Edit12")->text(), QStringLiteral("school.example.net"));
    EXPECT_EQ(child<QComboBox>(w.get(), "ComboBox1")->currentText(), QStringLiteral("是"));
    EXPECT_EQ(asSetOf(gridColumn(child<QTableView>(w.get(), "DBGrid1"))),
              asSetOf(QStringList{"所有分校", "总校区"}));
    EXPECT_EQ(gridColumn(child<QTableView>(w.get(), "DBGrid2")), QStringList{"房租"});
    EXPECT_EQ(gridColumn(child<QTableView>(w.get(), "DBGrid3"), 1), QStringList{"2023级"});

    for (const char *hidden : {"Edit12", "BitBtn3", "ComboBox1", "BitBtn4"})
        EXPECT_FALSE(w->findChild<QWidget *>(hidden)->isVisibleTo(w.get())) << hidden;
    for (const char *shown :
         {"Edit1", "Edit2", "Edit3", "Edit4", "ComboBox2", "BitBtn1", "BitBtn2", "BitBtn5",
          "BitBtn6", "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn10", "BitBtn11"})
        EXPECT_TRUE(w->findChild<QWidget *>(shown)->isVisibleTo(w.get())) << shown;
}

TEST_P(OrgSettings, AllBranchesRowIsRefusedBeforeAnyQuestion) {
    auto w = open();
    auto *grid = child<QTableView>(w.get(), "DBGrid1");
    const int all = gridColumn(grid).indexOf("所有分校");
    ASSERT_GE(all, 0);
    grid->setCurrentIndex(grid->model()->index(all, 0));
    env->ui().answers = {true};
    click(w.get(), "BitBtn7");
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_EQ(env->ui().messages[0].kind, QStringLiteral("inform"));
    EXPECT_EQ(env->ui().messages[0].text, QStringLiteral("所有分校是软件默认记录，不能删除！"));
    EXPECT_EQ(countRows(env->db(), "jx_dwmcb"), 2);

    // Any other branch: asked, and deleted only on Yes.
    const int other = gridColumn(grid).indexOf("总校区");
    for (bool yes : {false, true}) {
        grid->setCurrentIndex(grid->model()->index(other, 0));
        env->ui().messages.clear();
        env->ui().answers = {yes};
        click(w.get(), "BitBtn7");
        ASSERT_EQ(env->ui().messages.size(), 1u);
        EXPECT_EQ(env->ui().messages[0].text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
        EXPECT_EQ(env->ui().messages[0].title, QStringLiteral("询问"));
        EXPECT_EQ(countRows(env->db(), "jx_dwmcb"), yes ? 1 : 2);
    }
    EXPECT_EQ(gridColumn(grid), QStringList{"所有分校"});
}

TEST_P(OrgSettings, BranchAndExpenseNamesAreSavedUnlessEmpty) {
    auto w = open();
    const struct {
        const char *edit, *save, *remove, *grid, *table, *empty;
    } cases[] = {
        {"Edit1", "BitBtn1", "BitBtn7", "DBGrid1", "jx_dwmcb", "单位名称不能为空！"},
        {"Edit2", "BitBtn5", "BitBtn6", "DBGrid2", "jx_fylxb", "费用类型不能为空！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        auto *edit = child<QLineEdit>(w.get(), c.edit);
        const int before = countRows(env->db(), c.table);
        edit->clear();
        env->ui().messages.clear();
        click(w.get(), c.save);
        EXPECT_EQ(env->ui().texts(), QStringList{QString::fromUtf8(c.empty)});
        EXPECT_EQ(countRows(env->db(), c.table), before);

        // Stored as typed, twice if typed twice; the field empties after each save.
        for (int i = 0; i < 2; ++i) {
            edit->setText(" 北区 ");
            click(w.get(), c.save);
            EXPECT_TRUE(edit->text().isEmpty());
        }
        EXPECT_EQ(countRows(env->db(), c.table), before + 2);
        auto *grid = child<QTableView>(w.get(), c.grid);
        EXPECT_EQ(gridColumn(grid).count(" 北区 "), 2);

        grid->setCurrentIndex(grid->model()->index(gridColumn(grid).indexOf(" 北区 "), 0));
        env->ui().messages.clear();
        env->ui().answers = {true};
        click(w.get(), c.remove);
        EXPECT_EQ(env->ui().texts(), QStringList{"您确定要删除你选择的这条记录吗？"});
        EXPECT_EQ(countRows(env->db(), c.table), before + 1);
        EXPECT_EQ(gridColumn(grid).count(" 北区 "), 1);
    }
}

TEST_P(OrgSettings, SameKindAndValueSavedTwiceLeaveOneRow) {
    auto w = open();
    auto *kind = child<QComboBox>(w.get(), "ComboBox2");
    auto *value = child<QLineEdit>(w.get(), "Edit3");
    for (int i = 0; i < 2; ++i) {
        kind->setCurrentText("推荐人");
        value->setText("王老师");
        click(w.get(), "BitBtn9");
        EXPECT_TRUE(value->text().isEmpty());
    }
    EXPECT_TRUE(env->ui().messages.empty());
    EXPECT_EQ(pairs(env->db(), "推荐人", "王老师"), 1);
    EXPECT_EQ(countRows(env->db(), "xjx_bzb"), 1);
    EXPECT_EQ(gridColumn(child<QTableView>(w.get(), "DBGrid3"), 1), QStringList{"王老师"});

    // The store keeps the rule without the window too.
    OrgSettingsStore store(env->db());
    ASSERT_TRUE(store.saveValue("推荐人", "王老师"));
    ASSERT_TRUE(store.saveValue("推荐人", "李老师"));
    EXPECT_EQ(pairs(env->db(), "推荐人", "王老师"), 1);
    EXPECT_EQ(countRows(env->db(), "xjx_bzb"), 2);
}

TEST_P(OrgSettings, KindMustBeARealKind) {
    auto w = open();
    const struct {
        const char *kind, *message;
    } cases[] = {{"所有", "标志不能为所有！"}, {"", "标志不能为空！"}};
    for (const auto &c : cases) {
        env->ui().messages.clear();
        child<QComboBox>(w.get(), "ComboBox2")->setCurrentText(QString::fromUtf8(c.kind));
        child<QLineEdit>(w.get(), "Edit3")->setText("某大学");
        click(w.get(), "BitBtn9");
        EXPECT_EQ(env->ui().texts(), QStringList{QString::fromUtf8(c.message)}) << c.kind;
        EXPECT_EQ(child<QLineEdit>(w.get(), "Edit3")->text(), QStringLiteral("某大学"));
    }
    EXPECT_EQ(countRows(env->db(), "xjx_bzb"), 0);
}

TEST_P(OrgSettings, ChoosingAKindFiltersTheValues) {
    for (const auto &[bz, nr] :
         QList<QPair<QString, QString>>{{"年级", "2023级"}, {"年级", "2024级"}, {"班级", "一班"}})
        addRow(env->db(), "insert into xjx_bzb(bz,nr) values(:b,:n)", {{":b", bz}, {":n", nr}});
    auto w = open();
    auto *kind = child<QComboBox>(w.get(), "ComboBox2");
    auto *grid = child<QTableView>(w.get(), "DBGrid3");
    EXPECT_EQ(kind->currentText(), QStringLiteral("所有"));
    EXPECT_EQ(grid->model()->rowCount(), 3);

    kind->setCurrentIndex(kind->findText("年级"));
    Q_EMIT kind->textActivated("年级");
    EXPECT_EQ(asSetOf(gridColumn(grid, 1)), asSetOf(QStringList{"2023级", "2024级"}));

    // Deleting refreshes with the chosen kind; "刷新数据" brings back every kind.
    env->ui().answers = {true};
    click(w.get(), "BitBtn10");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(gridColumn(grid, 0), QStringList{"年级"});
    click(w.get(), "BitBtn8");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(kind->currentText(), QStringLiteral("年级"));
}

TEST_P(OrgSettings, DeleteOnAnEmptyListAsksNothing) {
    execSql(env->db(), "delete from jx_dwmcb");
    auto w = open();
    for (const char *button : {"BitBtn7", "BitBtn6", "BitBtn10"}) {
        env->ui().answers = {true};
        click(w.get(), button);
        EXPECT_TRUE(env->ui().messages.empty()) << button;
    }
}

TEST_P(OrgSettings, TitleIsWrittenToTheSettingsFileAtOnce) {
    auto w = open();
    auto *title = child<QLineEdit>(w.get(), "Edit4");
    title->clear();
    click(w.get(), "BitBtn11");
    EXPECT_EQ(env->ui().texts(), QStringList{"标题不能为空！"});

    title->setText("东方驾校管理系统");
    env->ui().messages.clear();
    click(w.get(), "BitBtn11");
    EXPECT_EQ(env->ui().texts(), QStringList{"保存成功！"});
    TGlobal reread(env->settings().path());
    EXPECT_EQ(reread.str("strjbt"), QStringLiteral("东方驾校管理系统"));
}

TEST_P(OrgSettings, HiddenGroupsSaveDomainAndFlag) {
    auto w = open();
    child<QLineEdit>(w.get(), "Edit12")->setText("qv.oray.net");
    click(w.get(), "BitBtn3");
    EXPECT_EQ(env->ui().texts(), QStringList{"设置成功！"});
    EXPECT_EQ(TGlobal(env->settings().path()).str("strfsk"), QStringLiteral("qv.oray.net"));

    auto *flag = child<QComboBox>(w.get(), "ComboBox1");
    flag->setCurrentIndex(-1);
    env->ui().messages.clear();
    click(w.get(), "BitBtn4");
    EXPECT_EQ(env->ui().texts(), QStringList{"数据不能为空！"});

    flag->setCurrentIndex(flag->findText("否"));
    env->ui().messages.clear();
    click(w.get(), "BitBtn4");
    EXPECT_EQ(env->ui().texts(), QStringList{"保存成功！"});
    EXPECT_EQ(env->dbhouse().login.allOperatorsFlag, QStringLiteral("否"));
    Query q(env->db(), "select lbmc from lbb where iid= :iid");
    q.bind(":iid", 1);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("lbmc"), QStringLiteral("否"));
}

TEST_P(OrgSettings, RegisteredAsTheModalWindowOfTheBranchButton) {
    WindowRegistry registry;
    registerWindows(registry);
    const WindowEntry *win = registry.find("spSkinSpeedButton6");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->className, QStringLiteral("TFormdwmcsz"));
    EXPECT_TRUE(win->modal);
    std::unique_ptr<QWidget> w(win->create(env->ctx(), nullptr));
    EXPECT_EQ(w->objectName(), QStringLiteral("TFormdwmcsz"));
    EXPECT_NE(qobject_cast<QDialog *>(w.get()), nullptr);
    // "返回" closes it.
    env->ui().onExec = [](QDialog *d) {
        d->findChild<QPushButton *>("BitBtn2")->click();
        return d->result();
    };
    EXPECT_EQ(env->ui().exec(static_cast<QDialog *>(w.get())), int(QDialog::Rejected));
    EXPECT_FALSE(w->isVisible());
}

QV_BOTH_BACKENDS(OrgSettings);

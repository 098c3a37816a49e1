#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/password.h"
#include "app/ui/help_window.h"
#include "app/ui/login_window.h"
#include "app/ui/main_window.h"
#include "schema/ddl.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {
const QString kNewAdminPassword = QStringLiteral("2468");

// Answers the login dialog with the given attempts, one click each, and the request for
// a new password after the initial one with kNewAdminPassword.
std::function<int(QDialog *)> typeLogins(QList<QPair<QString, QString>> attempts) {
    return [attempts](QDialog *d) {
        if (d->objectName() == QLatin1String("TFormcsmm")) {
            d->findChild<QLineEdit *>("Edit1")->setText(kNewAdminPassword);
            d->findChild<QLineEdit *>("Edit2")->setText(kNewAdminPassword);
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        }
        if (d->objectName() != QLatin1String("Tloginfm")) return int(QDialog::Rejected);
        for (const auto &[code, pw] : attempts) {
            d->findChild<QLineEdit *>("Edit1")->setText(code);
            d->findChild<QLineEdit *>("Edit2")->setText(pw);
            d->findChild<QPushButton *>("spSkinButton3")->click();
            if (d->result() != 0 || !d->isVisible()) {
                // accept()/reject() ran: the dialog is done.
                if (d->result() != 0) break;
            }
        }
        return d->result();
    };
}

void grant(const Db &db, const QString &op, const QStringList &entries) {
    for (const QString &e : entries) {
        Query q(db, "insert into yhqxb(loginuser,funcename,funccname) values(:u,:f,'')");
        q.bind(":u", op);
        q.bind(":f", e);
        ASSERT_TRUE(q.exec());
    }
}

void addOperator(const Db &db, const QString &code, const QString &pw) {
    Query q(db,
            "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
            "values(:dm,'员工',:pd,'005','总校区','新增保存|')");
    q.bind(":dm", code);
    q.bind(":pd", hashPassword(pw));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

class FakeWindow : public QWidget {
public:
    explicit FakeWindow(const QString &name) { setObjectName(name); }
};
}  // namespace

class MainWindow : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        for (const char *name : {"s_xtbmsz", "s_jldj", "s_clxxsz"}) {
            const QString cls = QStringLiteral("Fake_") + QLatin1String(name);
            registry.add(QLatin1String(name),
                         {cls, false, true, [cls](AppContext &, QWidget *) {
                              return static_cast<QWidget *>(new FakeWindow(cls));
                          }});
        }
        window = std::make_unique<TFormmainjx>(env->ctx(), registry);
        // Admitted as the administrator unless a test logs in through the window.
        env->loginAs("admin");
    }
    void TearDown() override {
        window.reset();
        BackendTest::TearDown();
    }
    bool loginWith(QList<QPair<QString, QString>> attempts) {
        env->ui().onExec = typeLogins(attempts);
        return window->runLogin();
    }
    WindowRegistry registry;
    std::unique_ptr<TFormmainjx> window;
};

TEST_P(MainWindow, StartUpOpensTheLocalDatabaseSetsTheCaptionAndArmsTheLoginTimer) {
    env->settings().setValue("strjbt", QStringLiteral("东城驾校管理"));
    window->startUp();
    EXPECT_EQ(window->windowTitle(), "东城驾校管理");
    EXPECT_TRUE(QDir(env->home()).exists("jlpic"));
    auto *timer = window->findChild<QTimer *>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(env->ui().terminated, -1);
}

TEST_P(MainWindow, MissingLocalDatabaseEndsTheProgramBeforeTheLogin) {
    Db::close(Tdbhouse::kLocal);
    ASSERT_TRUE(QFile::remove(env->dbhouse().localFile()));
    for (int run = 0; run < 2; ++run) {
        env->ui().messages.clear();
        env->ui().terminated = -1;
        window->startUp();
        EXPECT_EQ(env->ui().texts(), QStringList{"bd_data error"});
        EXPECT_EQ(env->ui().terminated, 1);
        EXPECT_FALSE(window->findChild<QTimer *>("Timer1")->isActive());
        EXPECT_TRUE(env->ui().execed.isEmpty());  // the login window never showed
    }
}

TEST_P(MainWindow, AdminLogsInAndEveryEntryIsUsable) {
    ASSERT_TRUE(loginWith({{"admin", schema::kInitialPassword}}));
    EXPECT_EQ(window->findChild<QPlainTextEdit *>("Memo2")->toPlainText(), "所有\n");
    EXPECT_EQ(window->findChild<QLabel *>("sb1_1")->text(), "admin");
    EXPECT_EQ(window->findChild<QLabel *>("sb1_3")->text(),
              QDate::currentDate().toString("yyyy-MM-dd"));
    for (QAction *a : window->findChildren<QAction *>())
        if (!a->isSeparator() && !a->objectName().isEmpty() && a->isVisible())
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_P(MainWindow, AnotherOperatorTakesOverWithoutTheProgramEnding) {
    addOperator(env->db(), "clerk", "4");
    grant(env->db(), "clerk", {"s_xydj"});
    window->show();
    ASSERT_TRUE(loginWith({{"admin", schema::kInitialPassword}}));
    window->openEntry("s_jldj");
    ASSERT_NE(window->openWindow("Fake_s_jldj"), nullptr);

    auto *change = window->findChild<QAction *>("s_zx");
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->text(), "注销");
    EXPECT_TRUE(change->isEnabled());
    env->ui().onExec = typeLogins({{"clerk", "4"}});
    change->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(env->ui().terminated, -1);
    EXPECT_EQ(window->openWindow("Fake_s_jldj"), nullptr) << "the work windows close";
    EXPECT_EQ(window->findChild<QLabel *>("sb1_1")->text(), "clerk");
    EXPECT_EQ(window->findChild<QPlainTextEdit *>("Memo2")->toPlainText(), "新增保存\n");
    EXPECT_TRUE(window->action("s_xydj")->isEnabled());
    EXPECT_FALSE(window->action("s_jldj")->isEnabled());
    // The administrator's session ended in the operator log.
    Query ended(env->db(), "select count(*) from yhczrz where yhmc='admin' and xbsj<>sbsj");
    ASSERT_TRUE(ended.exec() && ended.next());
    EXPECT_EQ(ended.value(0).toInt(), 1);
}

TEST_P(MainWindow, ThreeFailedLoginsCloseTheMainWindow) {
    window->show();
    EXPECT_FALSE(loginWith({{"admin", "7"}, {"admin", "8"}, {"admin", "9"}}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(env->ui().texts().count("口令错误!,请核对后重新输入！"), 3);
}

TEST_P(MainWindow, TwoFailuresThenTheRightPasswordGetIn) {
    EXPECT_TRUE(loginWith({{"admin", "7"}, {"admin", "8"}, {"admin", schema::kInitialPassword}}));
}

TEST_P(MainWindow, OperatorGrantedOnlyStudentRegistrationSeesTheRestGreyed) {
    addOperator(env->db(), "clerk", "4");
    grant(env->db(), "clerk", {"s_xydj"});
    ASSERT_TRUE(loginWith({{"clerk", "4"}}));
    QStringList enabled;
    for (const TopMenu &top : mainMenuDefinition()) {
        QMenu *m = window->findChild<QMenu *>(top.name);
        ASSERT_NE(m, nullptr);
        if (!top.hidden) EXPECT_TRUE(m->menuAction()->isEnabled()) << top.name.toStdString();
        for (const MenuEntry &e : top.entries)
            if (!e.separator && window->action(e.name)->isEnabled()) enabled << e.name;
    }
    EXPECT_EQ(enabled, (QStringList{"s_xydj", "N9", "N4", "s_tc"}));
    EXPECT_EQ(window->findChild<QPlainTextEdit *>("Memo2")->toPlainText(), "新增保存\n");

    // A greyed entry reached through its button: refused with the notice.
    window->findChild<QToolButton *>("spSkinSpeedButton3")->click();
    EXPECT_EQ(env->ui().lastText(), "您没有此使用权限，请和管理员联系！");
    // A button that performs a greyed entry does nothing at all.
    env->ui().messages.clear();
    window->findChild<QToolButton *>("spSkinSpeedButton2")->click();
    EXPECT_TRUE(env->ui().messages.empty());
}

TEST_P(MainWindow, HiddenEntriesArePresentButNeverShown) {
    for (const char *name : {"s_fwlxsz", "s_fkgl", "s_yk", "s_nsjl"}) {
        QAction *a = window->action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isVisible()) << name;
    }
    EXPECT_FALSE(window->findChild<QMenu *>("m_cxcjbb")->menuAction()->isVisible());
    EXPECT_FALSE(window->findChild<QToolButton *>("spSkinSpeedButton9")->isVisibleTo(window.get()));
    EXPECT_TRUE(window->findChild<QToolButton *>("spSkinSpeedButton4")->isVisibleTo(window.get()));
}

TEST_P(MainWindow, OpeningAWindowClosesTheOthersAndKeepsOneInstance) {
    window->show();
    window->openEntry("s_xtbmsz");
    QWidget *codes = window->openWindow("Fake_s_xtbmsz");
    ASSERT_NE(codes, nullptr);
    window->openEntry("s_xtbmsz");
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    window->openEntry("s_clxxsz");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->openWindow("Fake_s_xtbmsz"), nullptr);  // closed and freed
    EXPECT_NE(window->openWindow("Fake_s_clxxsz"), nullptr);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_P(MainWindow, EntryWithoutItsWindowSaysSoInOneNotice) {
    window->openEntry("N27");
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_TRUE(env->ui().lastText().contains("学员人数统计"));
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
}

TEST_P(MainWindow, OnlyTheAdminOperatorOpensTheOrganisationSettings) {
    const struct {
        const char *code;
        bool refused;
    } cases[] = {{"Admin", false}, {"ADMIN", false}, {"admin2", true}, {"li", true}};
    for (const auto &c : cases) {
        env->dbhouse().login.operatorCode = QLatin1String(c.code);
        env->ctx().grants = *LoginSession::grantsOf(env->db(), QLatin1String(c.code));
        env->ui().messages.clear();
        window->findChild<QToolButton *>("spSkinSpeedButton6")->click();
        EXPECT_EQ(env->ui().lastText() == "您不是admin操作员不能使用本功能！", c.refused) << c.code;
    }
}

TEST_P(MainWindow, HelpOpensTheGuideOrElseItsFolder) {
    const QDir home(env->home());
    window->openEntry("N9");
    ASSERT_EQ(env->ui().opened.size(), 1);
    EXPECT_EQ(env->ui().opened.last(), home.filePath("帮助说明"));

    ASSERT_TRUE(home.mkpath("帮助说明"));
    QFile index(home.filePath("帮助说明/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    window->openEntry("N9");
    ASSERT_EQ(env->ui().opened.size(), 2);
    EXPECT_EQ(env->ui().opened.last(), home.filePath("帮助说明/index.html"));
}

TEST_P(MainWindow, WithoutABrowserTheGuideOpensInsideTheProgram) {
    const QDir home(env->home());
    env->ui().desktopWorks = false;
    // No guide, no file manager: the message says where the folder is.
    window->openEntry("N9");
    EXPECT_EQ(env->ui().texts(), QStringList{"无法打开帮助文件夹：" +
                                             QDir::toNativeSeparators(home.filePath("帮助说明"))});
    EXPECT_EQ(window->findChild<HelpWindow *>(), nullptr);

    ASSERT_TRUE(home.mkpath("帮助说明"));
    for (const auto &[name, html] :
         {std::pair<const char *, const char *>{"index.html",
                                                "<h1>使用说明</h1><a href=\"fee.html\">收费</a>"},
          {"fee.html", "<h1>学员收费录入</h1>"}}) {
        QFile page(home.filePath(QStringLiteral("帮助说明/") + name));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(html);
    }
    env->ui().messages.clear();
    window->openEntry("N9");
    EXPECT_TRUE(env->ui().messages.empty());
    auto *help = window->findChild<HelpWindow *>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->browser()->toPlainText().contains("使用说明"));
    // The guide's own links stay in the window.
    help->browser()->setSource(QUrl("fee.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains("学员收费录入"));
    // F1 again brings the same window forward.
    window->openEntry("N9");
    EXPECT_EQ(window->findChildren<HelpWindow *>().size(), 1);
}

TEST_P(MainWindow, ExitEndsTheProgram) {
    window->show();
    window->openEntry("s_tc");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(env->ui().terminated, 0);
}

QV_BOTH_BACKENDS(MainWindow);

TEST(LoginWindow, EmbeddedBackendShowsTheDatabaseFileReadOnly) {
    qv::test::TestEnv env(Backend::Sqlite);
    ASSERT_TRUE(env.ok());
    WindowRegistry registry;
    TFormmainjx main(env.ctx(), registry);
    Tloginfm login(env.ctx(), &main);
    login.show();
    auto *server = login.findChild<QLineEdit *>("Edit3");
    EXPECT_EQ(server->text(), env.dbhouse().centralFile());
    EXPECT_TRUE(server->isReadOnly());
    EXPECT_EQ(login.findChild<QLineEdit *>("Edit1")->text(), "admin");  // strjczyz
    EXPECT_EQ(login.findChild<QLineEdit *>("Edit2")->echoMode(), QLineEdit::Password);
    login.reject();
}

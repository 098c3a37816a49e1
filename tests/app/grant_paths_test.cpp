// The ways around a grant, tried as an operator granted only "学员收费录入" would try
// them: buttons of the main window, the reminder link, windows opened from windows.
// Each must end at the same gate as the menu.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>

#include "app/password.h"
#include "app/ui/main_window.h"
#include "app/ui/window_registry.h"
#include "finance/ui/expense_windows.h"
#include "quorvel/windows.h"
#include "students/ui/student_editor_launch.h"
#include "support/test_env.h"
#include "training/ui/progress_windows.h"

using namespace qv;
using qv::test::BackendTest;

namespace {
const QString kNotGranted = QStringLiteral("您没有此使用权限，请和管理员联系！");

void run(const Db &db, const QString &sql) {
    Query q(db, sql);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
}  // namespace

class GrantPaths : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        Query q(env->db(),
                "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
                "values('clerk','收费员',:pd,'009','总校区','所有|')");
        q.bind(":pd", hashPassword("4"));
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
        run(env->db(),
            "insert into yhqxb(loginuser,funcename,funccname) "
            "values('clerk','N13','学员收费录入')");
        registerWindows(registry);
        main = std::make_unique<TFormmainjx>(env->ctx(), registry);
        env->ui().onExec = [](QDialog *d) {
            if (d->objectName() != QLatin1String("Tloginfm")) return int(QDialog::Rejected);
            d->findChild<QLineEdit *>("Edit1")->setText("clerk");
            d->findChild<QLineEdit *>("Edit2")->setText("4");
            d->findChild<QPushButton *>("spSkinButton3")->click();
            return d->result();
        };
        ASSERT_TRUE(main->runLogin());
        env->ui().onExec = nullptr;
        env->ui().messages.clear();
        env->ui().execed.clear();
    }
    void TearDown() override {
        main.reset();
        BackendTest::TearDown();
    }
    WindowRegistry registry;
    std::unique_ptr<TFormmainjx> main;
};

TEST_P(GrantPaths, ButtonsOfTheMainWindowAskTheGrantOfWhatTheyShow) {
    const struct {
        const char *button;
        const char *window;
        const char *refusal;
    } cases[] = {
        {"spSkinSpeedButton1", "TFormftgl", "您没有此使用权限，请和管理员联系！"},   // coach board
        {"spSkinSpeedButton12", "TFormlnts", "您没有此使用权限，请和管理员联系！"},  // 3-year list
        {"spSkinSpeedButton11", "TFormxycscx",
         "您没有此使用权限，请和管理员联系！"},                                      // exam counts
        {"spSkinSpeedButton6", "TFormdwmcsz", "您不是admin操作员不能使用本功能！"},  // organisation
    };
    for (const auto &c : cases) {
        env->ui().messages.clear();
        main->findChild<QToolButton *>(QLatin1String(c.button))->click();
        EXPECT_EQ(env->ui().lastText(), QString::fromUtf8(c.refusal)) << c.button;
        EXPECT_EQ(main->openWindow(QLatin1String(c.window)), nullptr) << c.button;
        EXPECT_TRUE(env->ui().execed.isEmpty()) << c.button;
    }
}

TEST_P(GrantPaths, EntriesReachedOtherwiseThanByTheMenuAreRefusedToo) {
    // A status-bar link or a script calls the entry directly, greyed or not.
    for (const char *entry : {"s_czygl", "s_sqgl", "s_csh", "s_sjbf", "N27", "s_xydj"}) {
        env->ui().messages.clear();
        main->openEntry(QLatin1String(entry));
        EXPECT_EQ(env->ui().lastText(), kNotGranted) << entry;
    }
    for (const char *entry : {"s_czjl", "s_czrz"}) {
        env->ui().messages.clear();
        main->openEntry(QLatin1String(entry));
        EXPECT_EQ(env->ui().lastText(), "您不是admin操作员不能使用本功能！") << entry;
    }
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_P(GrantPaths, WindowsOpenedFromOtherWindowsAskTheSameGate) {
    // A coach's students (the coach board's double click) and the student editor (their
    // double click, the reminder's 详细信息).
    training::showCoachProgress(env->ctx(), nullptr, QStringLiteral("王教练"));
    EXPECT_EQ(env->ui().lastText(), kNotGranted);
    env->ui().messages.clear();
    students::openStudentEditor(env->ctx(), nullptr, nullptr, false);
    EXPECT_EQ(env->ui().lastText(), kNotGranted);
    EXPECT_TRUE(env->ui().execed.isEmpty());

    // The voucher dialog's "费用设置" is the administrator's organisation window.
    env->ui().messages.clear();
    finance::TFormxzfy voucher(env->ctx());
    voucher.findChild<QPushButton *>("BitBtn3")->click();
    EXPECT_EQ(env->ui().lastText(), "您不是admin操作员不能使用本功能！");
    EXPECT_TRUE(env->ui().execed.isEmpty());
}

QV_BOTH_BACKENDS(GrantPaths);

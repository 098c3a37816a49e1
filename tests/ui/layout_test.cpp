// Every caption of the shared dialogs fits its control with the CJK font, so no Chinese
// text is cut. With QUORVEL_SCREENSHOT_DIR set the windows are also saved as PNG files
// for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "app/ui/date_picker.h"
#include "app/ui/org_settings.h"
#include "app/ui/password_dialog.h"
#include "app/ui/pick_list.h"
#include "support/test_env.h"
#include "ui_rows.h"

using namespace qv;
using qv::test::BackendTest;

namespace {

// Captions whose text is wider than the room the control gives it.
QStringList cutCaptions(QWidget *window) {
    QStringList cut;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap()) continue;
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            cut << l->text();
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        const QString plain = QString(b->text()).remove(QLatin1Char('&'));
        if (b->fontMetrics().horizontalAdvance(plain) > b->width() - 4) cut << b->text();
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!g->isVisibleTo(window)) continue;
        if (g->fontMetrics().horizontalAdvance(g->title()) > g->width() - 16) cut << g->title();
    }
    return cut;
}

void keepPicture(QWidget *window, const QString &name) {
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

}  // namespace

class Layout : public BackendTest {
protected:
    void check(QWidget *window, const QString &name) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(cutCaptions(window), QStringList()) << name.toStdString();
        keepPicture(window, name);
    }
};

TEST_P(Layout, SharedDialogsShowTheirCaptionsWhole) {
    test::addRow(env->db(), "insert into jx_fymcb(mc,dw,dj) values('教材费','本',35.5)", {});
    test::addRow(env->db(), "insert into jx_fylxb(fylx) values('车辆维修')", {});
    test::addRow(env->db(), "insert into xjx_bzb(bz,nr) values('学校名称','城市职业学院')", {});
    env->loginAs("admin");

    TFormdwmcsz settings(env->ctx());
    check(&settings, "TFormdwmcsz");

    // The calendar names months and days in the program's language.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    TBrDateForm picker;
    QLocale::setDefault(previous);
    picker.setDate(QDate(2024, 3, 6));
    check(&picker, "TBrDateForm");

    TFormdcsp items(env->ctx());
    ASSERT_TRUE(items.search(""));
    check(&items, "TFormdcsp");

    TFormdczyxx summaries(env->ctx());
    check(&summaries, "TFormdczyxx");

    TDialogfm password(env->ctx());
    password.setOperatorCode("admin");
    check(&password, "TDialogfm");
}

INSTANTIATE_TEST_SUITE_P(Db, Layout, ::testing::Values(qv::Backend::Sqlite), qv::test::backendName);

// Every caption of the fee query and opening amount windows fits its control with the
// CJK font, column titles included. With QUORVEL_SCREENSHOT_DIR set the windows are
// also saved as PNG files for a look by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "fee_query_support.h"
#include "finance/ui/fee_query_window.h"
#include "finance/ui/line_query_window.h"
#include "finance/ui/opening_balance_window.h"
#include "finance/ui/payment_position_window.h"
#include "finance/ui/payment_stats_window.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

// Collects every visible caption whose measured width exceeds the room its control gives it.
// Labels that wrap are skipped, since they break onto new lines instead of being cut. Buttons
// allow 4 pixels for their frame, group titles 16 and header sections 6. Hidden table columns are
// not measured.
QStringList cutCaptions(QWidget *window) {
    QStringList cut;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap()) continue;
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            cut << l->text();
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        if (b->fontMetrics().horizontalAdvance(b->text()) > b->width() - 4) cut << b->text();
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!g->isVisibleTo(window)) continue;
        if (g->fontMetrics().horizontalAdvance(g->title()) > g->width() - 16) cut << g->title();
    }
    for (QTableView *t : window->findChildren<QTableView *>()) {
        const QHeaderView *h = t->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (t->isColumnHidden(c)) continue;
            const QString title = t->model()->headerData(c, Qt::Horizontal).toString();
            if (h->fontMetrics().horizontalAdvance(title) > h->sectionSize(c) - 6) cut << title;
        }
    }
    return cut;
}

}  // namespace

class FeeQueryLayout : public BackendTest {
protected:
    // The window is resized only when a valid size is given, and otherwise keeps its own size.
    // Waiting until it is exposed ensures the widths are measured after layout.
    void check(QWidget *window, const QString &name, QSize size = {}) {
        if (size.isValid()) window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(cutCaptions(window), QStringList()) << name.toStdString();
        const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
        // Without the screenshot directory the check ends after the measurement. With it, the
        // image is saved under the window's name.
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
};

// The student, a voided receipt and an opening amount are stored first, so the windows have rows
// to show.
TEST_P(FeeQueryLayout, WindowsShowTheirCaptionsWhole) {
    env->loginAs("admin");
    const QString id = QStringLiteral("110101199003071234");
    addStudent(env->db(), {QStringLiteral("欧阳明"), id, "3000", "总校区", "13800000001"});
    Receipt r{"CW2403050001", "欧阳明", id, "1280.5", "否", QDate::currentDate()};
    r.lines = {{"培训费", "1200"}, {"资料费", "80.5"}};
    r.service = "刘教练";
    addReceipt(env->db(), r);
    Receipt v{"CW2403050002", "欧阳明", id, "200", "是", QDate::currentDate()};
    v.voided = "是";
    v.lines = {{"补考费", "200"}};
    addReceipt(env->db(), v);
    addOpeningRow(env->db(), id, "欧阳明", "1200", "否");
    ASSERT_TRUE(refreshStudentBalance(env->db(), id));

    // The main window shows its work windows maximized; a modest screen.
    const QSize screen(1280, 720);
    TFormfycx fees(env->ctx());
    check(&fees, "TFormfycx", screen);
    TFormqcjegl openings(env->ctx());
    check(&openings, "TFormqcjegl", screen);
    TFormxyjfqkcx position(env->ctx());
    // The position, line and statistics windows are checked only after their spSkinButton1 is
    // clicked, so they are measured in the state that click leaves.
    position.findChild<QAbstractButton *>("spSkinButton1")->click();
    check(&position, "TFormxyjfqkcx", screen);

    TFormjfmxcx lines(env->ctx());
    lines.findChild<QAbstractButton *>("spSkinButton1")->click();
    // The line, statistics and entry windows are checked at their own size, not the 1280×720
    // screen.
    check(&lines, "TFormjfmxcx");
    TFormxyjftj stats(env->ctx());
    stats.findChild<QAbstractButton *>("spSkinButton1")->click();
    check(&stats, "TFormxyjftj");
    TFormxzqcje entry(env->ctx(), {});
    check(&entry, "TFormxzqcje");
    TFormxgqcje change(env->ctx(), {});
    // The change window is given a student's values before it is checked, so its fields show text.
    change.setValues(id, "欧阳明", "1200", "总校区");
    check(&change, "TFormxgqcje");
}

// The layout suite runs on SQLite only.
INSTANTIATE_TEST_SUITE_P(Db, FeeQueryLayout, ::testing::Values(qv::Backend::Sqlite),
                         qv::test::backendName);

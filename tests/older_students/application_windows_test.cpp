/*
 * Drives the older-students windows through their named widgets, with the test environment's ui
 * object handling user interaction. Its answers field queues replies to confirmations, and
 * messages and lastText record what was shown. onExec handles each dialog opened modally, and
 * execed lists those dialogs' names. The fixture logs in as admin and enrols three students, the
 * second marked refunded. Tests cover filing and withdrawing applications, printing rosters
 * through the report preview to PDF, and the subject-2 booking list opened from the main menu.
 * They also cover saving and deleting results, the make-up list, and reaching every window through
 * the registry.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "app/ui/date_field.h"
#include "app/ui/main_window.h"
#include "older_students/exam_applications.h"
#include "older_students/exam_bookings.h"
#include "older_students/ui/application_windows.h"
#include "older_students/ui/booking_windows.h"
#include "older_students/ui/result_windows.h"
#include "older_support.h"
#include "printing/report/preview_window.h"
#include "printing/report/render.h"
#include "quorvel/windows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::applications;
using namespace qv::test::older;
using qv::test::BackendTest;

namespace {

// Fails the current test, naming the button, when no push button has that object name. An ASSERT
// in a void helper returns only from the helper, so the calling test goes on.
void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Reads the row-count label sb1_1. The label must exist, since the lookup is not checked for null.
QString countText(QWidget &w) {
    return w.findChild<QLabel *>("sb1_1")->text();
}

// Returns the row index of the student number in the list's current rows, or -1 when it is absent.
int rowOf(PagedList &list, const QString &xybh) {
    for (int r = 0; r < list.rows().rowCount(); ++r)
        if (list.rows().text(r, "xybh") == xybh) return r;
    return -1;
}

}  // namespace

class ApplicationWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        // Logs in as admin, so the operator code stored by a confirmed booking is known.
        env->loginAs("admin");
        const Db &db = env->db();
        addStudent(db, "X001", QStringLiteral("张三"));
        // The second student is marked sftf, and the windows refuse to apply or book for him.
        addStudent(db, "X002", QStringLiteral("李四"), {{"sftf", QStringLiteral("是")}});
        addStudent(db, "X003", QStringLiteral("王五"));
    }
};

// The list opens on the last 180 days; "申请考试" asks, files and returns to the row;
// "取消申请考试" asks the same way and withdraws.
TEST_P(ApplicationWindows, ApplicationListFilesAndWithdrawsOnTheCurrentRow) {
    TFormkssqcx w(env->ctx());
    // The start date is 180 days before today and rbb3 is checked, so all three students are
    // listed.
    EXPECT_EQ(w.findChild<DateField *>()->date(), QDate::currentDate().addDays(-180));
    EXPECT_TRUE(w.findChild<QRadioButton *>("rbb3")->isChecked());
    ASSERT_EQ(w.rows().rowCount(), 3);
    EXPECT_EQ(countText(w), "3");

    // With no current row the button neither asks nor tells anything.
    click(w, "spSkinButton4");  // no row chosen: nothing happens
    EXPECT_TRUE(env->ui().messages.empty());

    w.setCurrentRow(rowOf(w, "X003"));
    // The one queued answer confirms the question. The same student stays current after the
    // refresh and now shows sfkssq set.
    env->ui().answers = {true};
    click(w, "spSkinButton4");
    EXPECT_EQ(env->ui().lastText(), QStringLiteral("您确定要学员姓名为：王五申请考试吗?"));
    EXPECT_EQ(w.rows().text(w.currentRow(), "xybh"), "X003");
    EXPECT_EQ(w.rows().text(w.currentRow(), "sfkssq"), "是");

    // A declined confirmation leaves the flag unchanged; only the confirmed second click clears
    // it.
    env->ui().answers = {false};
    click(w, "spSkinButton3");
    EXPECT_EQ(env->ui().lastText(), QStringLiteral("您确定要学员姓名为：王五取消申请考试吗?"));
    EXPECT_EQ(w.rows().text(w.currentRow(), "sfkssq"), "是");
    env->ui().answers = {true};
    click(w, "spSkinButton3");
    EXPECT_EQ(w.rows().text(w.currentRow(), "sfkssq"), "否");

    // The refunded student: told, and not asked.
    w.setCurrentRow(rowOf(w, "X002"));
    env->ui().messages.clear();
    click(w, "spSkinButton4");
    // The messages hold exactly the refusal text, so no confirmation was shown.
    EXPECT_EQ(env->ui().texts(), QStringList{kRefundedNoApplication});

    // "已申请考试查询" after a query; a bad date is told and the list is closed.
    w.findChild<QRadioButton *>("rbb2")->setChecked(true);
    click(w, "spSkinButton1");
    // Only the third student has filed at this point, so the applied query finds one row.
    EXPECT_EQ(w.rows().rowCount(), 1);
    EXPECT_EQ(countText(w), "1");
    // A month of 13 makes the query fail, and the list is closed rather than left showing the
    // earlier rows.
    w.findChild<QLineEdit *>("Edit2")->setText("2026-13-01");
    click(w, "spSkinButton1");
    EXPECT_EQ(w.rows().rowCount(), 0);
    EXPECT_FALSE(w.rows().isOpen());
}

// "打印考试申请" opens the roster; "打印受理表" fills the work table and previews
// TFormksslbb, which prints to PDF.
TEST_P(ApplicationWindows, RosterPrintsTheApplicationsToPdf) {
    // Two students are filed with today's date so they fall in the roster's default period. The
    // refunded second student is left out.
    ASSERT_TRUE(execSql(env->db(), "update jx_xyb set sfkssq='是' where xybh in ('X001','X003')"));
    Query q(env->db(), "update jx_xyb set sqksrq= :d");
    q.bind(":d", QDate::currentDate());
    ASSERT_TRUE(q.exec());
    const QString pdf = env->home() + QStringLiteral("/roster.pdf");
    QStringList texts;
    int rosterRows = -1;
    // Each modal dialog comes through here. The roster's print button leads on to the preview,
    // whose report texts are captured and written to PDF. Returning Rejected ends each dialog.
    env->ui().onExec = [&](QDialog *d) {
        if (auto *roster = qobject_cast<TFormkssqtj *>(d)) {
            rosterRows = roster->list()->rows().rowCount();
            click(*roster, "spSkinButton4");
        } else if (auto *preview = qobject_cast<report::PreviewWindow *>(d)) {
            texts = preview->report().texts(0);
            EXPECT_TRUE(report::writePdf(preview->report(), pdf).ok);
        }
        return int(QDialog::Rejected);
    };
    TFormkssqcx w(env->ctx());
    click(w, "spSkinButton5");
    // The roster opened first, then the preview, and the roster listed the two filed students.
    EXPECT_EQ(env->ui().execed, (QStringList{"TFormkssqtj", "ReportPreview"}));
    EXPECT_EQ(rosterRows, 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("申请受理驾驶员考试资格审查花名册")));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("王五")));
    EXPECT_FALSE(texts.contains(QStringLiteral("李四")));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with the %PDF signature.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

TEST_P(ApplicationWindows, EmptyRosterQueryTellsAndPrintsNothing) {
    // With nobody filed the roster opens empty. Querying reports that there is nothing to print,
    // and printing opens no dialog.
    TFormkssqtj roster(env->ctx());
    EXPECT_EQ(roster.list()->rows().rowCount(), 0);
    click(roster, "spSkinButton1");
    EXPECT_EQ(env->ui().texts(), QStringList{kNothingToPrint});
    click(roster, "spSkinButton4");
    EXPECT_TRUE(env->ui().execed.isEmpty());
}

// "二科约考" of the main menu opens the booking list on subject 2.
TEST_P(ApplicationWindows, SecondSubjectEntryOpensTheBookingListOnSubjectTwo) {
    // Each student gets a booking for subjects 1, 2 and 3, so the subject-2 list must pick out two
    // of the six rows.
    for (const char *s : {"1", "2", "3"}) {
        addBooking(env->db(), "X001", QStringLiteral("张三"), QLatin1String(s));
        addBooking(env->db(), "X002", QStringLiteral("李四"), QLatin1String(s));
    }
    WindowRegistry registry;
    registerWindows(registry);
    TFormmainjx main(env->ctx(), registry);
    main.action("s_ek")->setVisible(true);  // hidden entries are never enabled
    // Granting only s_ek enables just this entry.
    main.applyPermissions(Grants::of({"s_ek"}));
    main.openEntry("s_ek");
    // openWindow returns the window the entry opened; on failure the messages shown are printed
    // with the assertion.
    auto *w = qobject_cast<TFormykcx *>(main.openWindow("TFormykcx"));
    ASSERT_NE(w, nullptr) << env->ui().texts().join(" / ").toStdString();
    EXPECT_EQ(w->subject(), "2");
    EXPECT_EQ(w->rows().rowCount(), 2);
    EXPECT_EQ(distinct({w->rows().text(0, "bz"), w->rows().text(1, "bz")}), QStringList{"2"});
    // The grid has one more column than the rows, so this index points into the grid rather than
    // the rows.
    const int xs = w->rows().columns().size() - 4 + 1;  // after the "序号" column
    EXPECT_EQ(w->gridModel()->headerData(xs, Qt::Horizontal).toString(), "二科学时");

    // Confirm on Zhang's row, as the operator logged in.
    w->setCurrentRow(rowOf(*w, "X001"));
    env->ui().answers = {true};
    // A confirmed booking sets sfyk and stores the logged-in operator's code in ykr.
    click(*w, "spSkinButton4");
    EXPECT_EQ(env->ui().lastText(),
              QStringLiteral("您确定要约考学员编号为：X001学员姓名为：张三的记录吗？"));
    EXPECT_EQ(w->rows().text(w->currentRow(), "sfyk"), "是");
    EXPECT_EQ(w->rows().text(w->currentRow(), "ykr"), env->ctx().login().operatorCode);
    // The refunded one is told.
    w->setCurrentRow(rowOf(*w, "X002"));
    // The refunded student gets the refusal message, and no answer is queued for him.
    click(*w, "spSkinButton4");
    EXPECT_EQ(env->ui().lastText(), kRefundedNoBooking);

    // The roster of the confirmed bookings, printed.
    QStringList texts;
    // The bookings roster holds only the one confirmed booking. Its print button leads to the
    // preview, whose texts are captured.
    env->ui().onExec = [&](QDialog *d) {
        if (auto *roster = qobject_cast<TFormyktj *>(d)) {
            EXPECT_EQ(roster->list()->rows().rowCount(), 1);
            click(*roster, "spSkinButton4");
        } else if (auto *preview = qobject_cast<report::PreviewWindow *>(d)) {
            texts = preview->report().texts(0);
        }
        return int(QDialog::Rejected);
    };
    click(*w, "spSkinButton5");
    EXPECT_TRUE(texts.contains(QStringLiteral("车管所约考花名册")));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
}

// Results are saved with the history; "该学员考试情况" shows it, a row can be deleted.
TEST_P(ApplicationWindows, ResultsFormSavesAndShowsTheHistory) {
    // The form opens for one student and fills in his name. With no saved results, the history
    // button only reports that there is none.
    TFormxykscj w(env->ctx(), "X001");
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit2")->text(), QStringLiteral("张三"));
    click(w, "spSkinButton3");
    EXPECT_EQ(env->ui().texts(), QStringList{kNoHistory});

    // A failed result relabels the subject-1 date as the make-up date, which must then be filled
    // in before saving.
    w.resultBox(Subject1)->setEditText(kFailed);
    EXPECT_EQ(w.dateLabel(Subject1)->text(), QStringLiteral("补考日期"));
    env->ui().messages.clear();
    click(w, "spSkinButton2");  // no date: told, nothing saved, the form stays
    // Exactly one warning is shown, and no student row has a result stored.
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_EQ(env->ui().messages[0].kind, "warn");
    EXPECT_EQ(count(env->db(), "select count(*) from jx_xyb where ykkscj is not null"), 0);

    w.dateField(Subject1)->setText("2026-03-01");
    env->ui().messages.clear();
    // The form is shown first so the test can check that a successful save hides it.
    w.show();
    click(w, "spSkinButton2");
    EXPECT_EQ(env->ui().texts(), QStringList{kSaved});
    EXPECT_FALSE(w.isVisible());

    int historyRows = -1;
    // The history dialog is driven while it is open: its one row is chosen and deleted after
    // confirmation. This empties both the list and jx_kscjb.
    env->ui().onExec = [&](QDialog *d) {
        if (auto *h = qobject_cast<TFormdgxycj *>(d)) {
            historyRows = h->list()->rows().rowCount();
            h->list()->setCurrentRow(0);
            env->ui().answers = {true};
            click(*h, "spSkinButton1");
            EXPECT_EQ(h->list()->rows().rowCount(), 0);
        }
        return int(QDialog::Rejected);
    };
    click(w, "spSkinButton3");
    EXPECT_EQ(historyRows, 1);
    EXPECT_EQ(env->ui().lastText(), QStringLiteral("您确定要删除选择的记录吗？"));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_kscjb"), 0);
}

TEST_P(ApplicationWindows, MakeUpListOpensOnEveryFailedResult) {
    // A failed second-subject result on the third student is enough to list him. The window opens
    // with rb1 checked.
    ASSERT_TRUE(execSql(env->db(), "update jx_xyb set ekkscj2='不及格' where xybh='X003'"));
    TFormbkcx w(env->ctx());
    EXPECT_TRUE(w.findChild<QRadioButton *>("rb1")->isChecked());
    ASSERT_EQ(w.list()->rows().rowCount(), 1);
    EXPECT_EQ(w.list()->rows().text(0, "xybh"), "X003");
    EXPECT_EQ(countText(w), "1");
}

// Every window of these tables can be reached through the registry, the menu's hidden
// entries included.
TEST_P(ApplicationWindows, EveryWindowIsRegistered) {
    // Menu entries and window class names both map to registry entries. s_yk, s_ek and s_sk all
    // create the booking list, and each created window's object name is its class name.
    WindowRegistry registry;
    registerWindows(registry);
    const std::pair<const char *, const char *> entries[] = {
        {"s_kssq", "TFormkssqcx"},      {"s_yk", "TFormykcx"},          {"s_ek", "TFormykcx"},
        {"s_sk", "TFormykcx"},          {"TFormkssqtj", "TFormkssqtj"}, {"TFormyktj", "TFormyktj"},
        {"TFormxykscj", "TFormxykscj"}, {"TFormdgxycj", "TFormdgxycj"}, {"TFormbkcx", "TFormbkcx"},
    };
    for (const auto &[entry, cls] : entries) {
        SCOPED_TRACE(entry);
        const WindowEntry *win = registry.find(QLatin1String(entry));
        ASSERT_NE(win, nullptr);
        // create is given no parent, so the unique_ptr owns and deletes each window.
        std::unique_ptr<QWidget> w(win->create(env->ctx(), nullptr));
        EXPECT_EQ(w->objectName(), QLatin1String(cls));
    }
    TFormmainjx main(env->ctx(), registry);
    // These four menu actions start hidden in the main window.
    for (const char *entry : {"s_kssq", "s_yk", "s_ek", "s_sk"})
        EXPECT_FALSE(main.action(QLatin1String(entry))->isVisible()) << entry;
}

QV_BOTH_BACKENDS(ApplicationWindows);

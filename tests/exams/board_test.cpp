// The eligibility board: the next subject of every trainee in training and every reason
// that stops its booking, worked out from the record, the money owed, the hours the
// timed-training platform counted and the learner's permit.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <QTableWidget>
#include "exam_support.h"
#include "exams/board.h"
#include "exams/hours_import.h"
#include "exams/ui/board_window.h"
#include "exams/ui/hours_window.h"
#include "printing/export/sheet.h"
#include "printing/export/sheet_import.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using qv::test::BackendTest;

namespace {

const QDate kToday(2026, 6, 1);

board::Trainee trainee() {
    board::Trainee t;
    t.sfzh = QStringLiteral("110101199001011234");
    t.name = QStringLiteral("张三");
    t.coach2 = QStringLiteral("李教练");
    t.coach3 = QStringLiteral("王教练");
    t.licenceClass = QStringLiteral("C1");
    t.subject1[0] = {kToday.addDays(-30), QStringLiteral("是")};
    t.required[2] = 16 * 10000;
    t.hours[2] = 16 * 10000;
    t.required[3] = 24 * 10000;
    t.hours[3] = 30 * 10000;
    return t;
}

Attempt failed(int daysAgo) {
    return {kToday.addDays(-daysAgo), QStringLiteral("否")};
}

}  // namespace

TEST(EligibilityBoard, EveryReasonThatStopsABookingIsNamed) {
    struct Case {
        const char *what;
        std::function<void(board::Trainee &)> change;
        int subject;
        QString status;
        QStringList reasons;
    };
    const Case cases[] = {
        {"ready", [](board::Trainee &) {}, 2, board::kMayBook, {}},
        {"subject 1 passed five days ago",
         [](board::Trainee &t) { t.subject1[0].date = kToday.addDays(-5); },
         2,
         board::kBlocked,
         {QStringLiteral("等待天数未到（还需6天）")}},
        {"failed three days ago",
         [](board::Trainee &t) { t.subject2[0] = failed(3); },
         2,
         board::kBlocked,
         {QStringLiteral("等待天数未到（还需8天）")}},
        {"failed eleven days ago",
         [](board::Trainee &t) { t.subject2[0] = failed(11); },
         2,
         board::kMayBook,
         {}},
        {"booked, no result yet",
         [](board::Trainee &t) {
             t.subject2[0] = {kToday.addDays(2), QString()};
         },
         2,
         board::kBooked,
         {}},
        {"every attempt failed",
         [](board::Trainee &t) {
             for (int k = 0; k < 5; ++k) t.subject2[k] = failed(100 - k * 20);
         },
         2,
         board::kBlocked,
         {QStringLiteral("补考次数已满")}},
        {"owes money",
         [](board::Trainee &t) { t.owed = *Money::parse(QStringLiteral("1200.5")); },
         2,
         board::kBlocked,
         {QStringLiteral("欠费（1200.5元）")}},
        {"hours short",
         [](board::Trainee &t) { t.hours[2] = 105000; },
         2,
         board::kBlocked,
         {QStringLiteral("学时不足（10.5/16）")}},
        {"class without required hours",
         [](board::Trainee &t) {
             t.hours[2] = 0;
             t.required[2] = 0;
         },
         2,
         board::kMayBook,
         {}},
        {"permit expired",
         [](board::Trainee &t) { t.accepted = kToday.addYears(-3).addDays(-1); },
         2,
         board::kBlocked,
         {QStringLiteral("学习驾驶证明已过期")}},
        {"permit expiring soon does not stop it",
         [](board::Trainee &t) { t.accepted = kToday.addYears(-3).addDays(30); },
         2,
         board::kMayBook,
         {QStringLiteral("学习驾驶证明将于2026-07-01到期")}},
        {"subject 2 passed: subject 3 with its own hours",
         [](board::Trainee &t) {
             t.subject2[0] = {kToday.addDays(-40), QStringLiteral("是")};
             t.hours[3] = 20 * 10000;
         },
         3,
         board::kBlocked,
         {QStringLiteral("学时不足（20/24）")}},
        {"several at once",
         [](board::Trainee &t) {
             t.subject2[0] = failed(1);
             t.owed = *Money::parse(QStringLiteral("300"));
             t.hours[2] = 0;
         },
         2,
         board::kBlocked,
         {QStringLiteral("等待天数未到（还需10天）"), QStringLiteral("欠费（300元）"),
          QStringLiteral("学时不足（0/16）")}},
        {"both passed: not listed",
         [](board::Trainee &t) {
             t.subject2[0] = {kToday.addDays(-40), QStringLiteral("是")};
             t.subject3[1] = {kToday.addDays(-4), QStringLiteral("是")};
         },
         0,
         board::kMayBook,
         {}},
    };
    for (const Case &c : cases) {
        board::Trainee t = trainee();
        c.change(t);
        const board::Row r = board::assess(t, 10, kToday);
        EXPECT_EQ(r.subject, c.subject) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.reasons, c.reasons) << c.what;
    }
    // The subject-3 row names the subject-3 coach.
    board::Trainee three = trainee();
    three.subject2[0] = {kToday.addDays(-40), QStringLiteral("是")};
    EXPECT_EQ(board::assess(three, 10, kToday).coach, QStringLiteral("王教练"));
}

class BoardOnDatabase : public BackendTest {
protected:
    sheets::ImportReport importHours(const QList<QStringList> &lines) {
        sheets::Sheet sheet;
        for (int r = 0; r < lines.size(); ++r)
            for (int c = 0; c < lines[r].size(); ++c)
                sheet.set(r, c, sheets::SheetCell::makeText(lines[r][c]));
        return sheets::importSheet(hoursImport(), env->db(), sheet, sheets::ImportScope{});
    }
    board::Row rowOf(const QString &sfzh) {
        board::Filter f;
        f.today = kToday;
        auto rows = board::rows(env->db(), f);
        EXPECT_TRUE(rows) << rows.message().toStdString();
        if (rows)
            for (const board::Row &r : *rows)
                if (r.sfzh == sfzh) return r;
        return {};
    }
};

TEST_P(BoardOnDatabase, ImportedHoursMoveATraineeFromShortOfHoursToMayBook) {
    const QString id = QStringLiteral("110101199001011234");
    test::exams::addStudent(env->db(), id,
                            {{"km1yyksrq", kToday.addDays(-30)}, {"qkje", QStringLiteral("0")}});
    test::exams::addStudent(env->db(), QStringLiteral("110101199202022345"),
                            {{"km1yyksrq", kToday.addDays(-30)}, {"qkje", QStringLiteral("800")}},
                            QStringLiteral("李四"));
    EXPECT_EQ(rowOf(id).reasons, QStringList{QStringLiteral("学时不足（0/16）")});
    EXPECT_EQ(rowOf(QStringLiteral("110101199202022345")).kinds,
              (QStringList{board::kOwing, board::kHours}));

    const QStringList head{"姓名", "已完成学时", "身份证号", "更新日期", "科目"};
    auto report = importHours({head, {"张三", "12", id, "2026-05-20", "二"}});
    ASSERT_TRUE(report.ok()) << (report.problems.empty() ? report.failure.toStdString()
                                                         : report.problems[0].reason.toStdString());
    EXPECT_EQ(rowOf(id).reasons, QStringList{QStringLiteral("学时不足（12/16）")});
    // A later file replaces the figure; an older one leaves it.
    ASSERT_TRUE(importHours({head, {"张三", "16.5", id, "2026-05-30", "科目2"}}).ok());
    EXPECT_EQ(rowOf(id).status, board::kMayBook);
    ASSERT_TRUE(importHours({head, {"张三", "3", id, "2026-05-01", "2"}}).ok());
    EXPECT_EQ(rowOf(id).status, board::kMayBook);
    EXPECT_EQ(test::exams::count(env->db(), QStringLiteral("select count(*) from jx_xsjlb")), 1);

    // Unknown students, wrong names and unreadable cells: every row named, nothing written.
    const auto refused = importHours({head,
                                      {"张三", "20", id, "2026-06-01", "二"},
                                      {"王五", "20", "110101199909099999", "2026-06-01", "二"},
                                      {"张四", "20", id, "2026-06-01", "三"},
                                      {"张三", "很多", id, "昨天", "四"}});
    ASSERT_EQ(refused.problems.size(), 5u);
    EXPECT_EQ(refused.problems[0].row, 3);
    EXPECT_EQ(refused.problems[0].reason,
              QStringLiteral("没有身份证号为“110101199909099999”的学员"));
    EXPECT_EQ(refused.problems[1].row, 4);
    EXPECT_EQ(refused.problems[2].row, 5);
    EXPECT_EQ(test::exams::count(env->db(), QStringLiteral("select count(*) from jx_xsjlb")), 1);
    // A file without the platform's captions.
    const auto wrong = importHours({{"身份证号", "学时"}, {id, "20"}});
    ASSERT_FALSE(wrong.problems.empty());
    EXPECT_EQ(wrong.problems[0].row, 1);
}

TEST_P(BoardOnDatabase, FiltersAndCountsAgree) {
    test::exams::addStudent(env->db(), QStringLiteral("110101199001011234"),
                            {{"km1yyksrq", kToday.addDays(-30)}, {"qkje", QStringLiteral("0")}});
    test::exams::addStudent(env->db(), QStringLiteral("110101199202022345"),
                            {{"km1yyksrq", kToday.addDays(-3)},
                             {"qkje", QStringLiteral("500")},
                             {"fxmc", QStringLiteral("宝安分校")}},
                            QStringLiteral("李四"));
    test::exams::addStudent(env->db(), QStringLiteral("110101199303033456"),
                            {{"km1yyksrq", kToday.addDays(-30)}, {"sftx", QStringLiteral("是")}},
                            QStringLiteral("退学生"));
    board::Filter all;
    all.today = kToday;
    auto rows = board::rows(env->db(), all);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u) << "a drop-out is not in training";
    const auto c = board::counts(*rows);
    EXPECT_EQ(c.value(board::kBlocked), 2);
    EXPECT_EQ(c.value(board::kHours), 2);
    EXPECT_EQ(c.value(board::kOwing), 1);
    EXPECT_EQ(c.value(board::kWaiting), 1);

    board::Filter owing = all;
    owing.kind = board::kOwing;
    EXPECT_EQ(board::rows(env->db(), owing)->size(), 1u);
    board::Filter branch = all;
    branch.branch = QStringLiteral("宝安分校");
    ASSERT_EQ(board::rows(env->db(), branch)->size(), 1u);
    EXPECT_EQ(board::rows(env->db(), branch)->front().name, QStringLiteral("李四"));
    board::Filter three = all;
    three.subject = 3;
    EXPECT_TRUE(board::rows(env->db(), three)->empty());
}

TEST_P(BoardOnDatabase, TheWindowListsCountsAndFiltersFromTheKeyboard) {
    const QDate today = QDate::currentDate();
    test::exams::addStudent(env->db(), QStringLiteral("110101199001011234"),
                            {{"km1yyksrq", today.addDays(-30)}, {"qkje", QStringLiteral("0")}});
    test::exams::addStudent(env->db(), QStringLiteral("110101199202022345"),
                            {{"km1yyksrq", today.addDays(-30)}, {"qkje", QStringLiteral("500")}},
                            QStringLiteral("李四"));
    env->loginAs(QStringLiteral("admin"));
    TFormyyzg w(env->ctx());
    EXPECT_EQ(w.rows().size(), 2u);
    const QString counts = w.statusBar()->findChildren<QLabel *>().last()->text();
    EXPECT_TRUE(counts.contains(QStringLiteral("欠费 1"))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral("学时不足 2"))) << counts.toStdString();

    auto *kind = w.findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    kind->setCurrentIndex(kind->findData(board::kOwing));
    auto *coach = w.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QTest::keyClick(coach, Qt::Key_Return);
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(w.rows().front().name, QStringLiteral("李四"));
    EXPECT_EQ(w.grid()->model()->rowCount(), 1);

    // A days box that is no number is said, and the list stays.
    auto *days = w.findChild<QLineEdit *>(QStringLiteral("Edit2"));
    days->setText(QStringLiteral("十"));
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(env->ui().lastText(), eligibility::kDaysNotNumber);
    EXPECT_EQ(w.rows().size(), 1u);
}

TEST_P(BoardOnDatabase, TheRequiredHoursAreSetInTheirWindowAndTheBoardFollows) {
    const QString id = QStringLiteral("110101199001011234");
    test::exams::addStudent(env->db(), id,
                            {{"km1yyksrq", kToday.addDays(-30)}, {"qkje", QStringLiteral("0")}});
    TFormxsbz w(env->ctx());
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("StringGrid1"));
    int c1 = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == QStringLiteral("C1")) c1 = r;
    ASSERT_GE(c1, 0);
    EXPECT_EQ(grid->item(c1, 1)->text(), QStringLiteral("16"));
    EXPECT_EQ(grid->item(c1, 2)->text(), QStringLiteral("24"));

    grid->item(c1, 1)->setText(QStringLiteral("-3"));
    w.save();
    EXPECT_EQ(env->ui().lastText(), QStringLiteral("C1的学时“-3”不是数字！"));
    EXPECT_EQ(rowOf(id).reasons, QStringList{QStringLiteral("学时不足（0/16）")});

    grid->item(c1, 1)->setText(QString());
    w.save();
    EXPECT_EQ(env->ui().lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(rowOf(id).status, board::kMayBook) << "no hours required any more";
    EXPECT_EQ(
        test::exams::count(env->db(),
                           QStringLiteral("select count(*) from jx_czjl where lx='学时要求修改'")),
        1);
}

QV_BOTH_BACKENDS(BoardOnDatabase);

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "app/ui/grid.h"
#include "app/ui/list_window.h"
#include "printing/export/sheet.h"
#include "support/test_env.h"
#include "ui_context.h"
#include "ui_rows.h"

using namespace qv;
using qv::test::BackendTest;

namespace {

QStandardItemModel *names(QObject *parent, const QStringList &values) {
    auto *m = new QStandardItemModel(parent);
    m->setHorizontalHeaderLabels({"xyxm", "sfzh"});
    for (const QString &v : values)
        m->appendRow({new QStandardItem(v), new QStandardItem(v + "-id")});
    return m;
}

QStringList column(const QAbstractItemModel *m, int c) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
}

QString count(const ListWindow &w) {
    return w.statusBar()->findChild<QLabel *>("sb1_1")->text();
}

}  // namespace

class ListWindowTest : public ::testing::Test {
protected:
    test::LocalContext<> local;
    AppContext &ctx = local.ctx;
    test::ScriptedInteraction &ui = local.ui;
};
class ListWindowDb : public BackendTest {};

TEST_F(ListWindowTest, FirstColumnNumbersTheRowsAsTheyAre) {
    ListWindow w(ctx, "TFormtest", "DBGrid1");
    auto *source = names(&w, {"甲", "乙", "丙"});
    w.setModel(source, {{"XYXM", "学员姓名"}});
    const QAbstractItemModel *grid = w.grid()->model();

    EXPECT_EQ(w.grid()->objectName(), QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("学员姓名"));
    EXPECT_EQ(grid->columnCount(), 2) << "sfzh was not asked for";
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(grid, 1), (QStringList{"甲", "乙", "丙"}));
    EXPECT_EQ(w.statusBar()->findChild<QLabel *>("sb1_0")->text(), QStringLiteral("记录数："));
    EXPECT_EQ(count(w), QStringLiteral("3"));

    // The rows that moved down are told their numbers changed, so a view repaints them.
    QSignalSpy changed(grid, &QAbstractItemModel::dataChanged);
    source->insertRow(0, {new QStandardItem("丁"), new QStandardItem("x")});
    ASSERT_EQ(changed.size(), 1);
    const auto from = changed[0][0].value<QModelIndex>(), to = changed[0][1].value<QModelIndex>();
    EXPECT_EQ(from.column(), 0);
    EXPECT_LE(from.row(), 1);
    EXPECT_EQ(to.row(), 3);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(grid, 1), (QStringList{"丁", "甲", "乙", "丙"}));
    EXPECT_EQ(count(w), QStringLiteral("4"));

    source->removeRows(1, 2);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(column(grid, 1), (QStringList{"丁", "丙"}));
    EXPECT_EQ(count(w), QStringLiteral("2"));

    // Sorting the source keeps the numbers in grid order and the current row on its record.
    w.grid()->setCurrentIndex(grid->index(1, 1));
    source->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(grid->index(w.grid()->currentIndex().row(), 1).data().toString(),
              QStringLiteral("丙"));
}

TEST_P(ListWindowDb, CountsEveryRowOfALazyQuery) {
    // More rows than a QSqlQueryModel fetches at first.
    {
        auto tx = Transaction::begin(env->db());
        ASSERT_TRUE(tx) << tx.message().toStdString();
        for (int i = 0; i < 300; ++i)
            test::addRow(env->db(), "insert into x_zyb(zymc) values(:z)",
                         {{":z", QStringLiteral("摘要%1").arg(i, 3, 10, QLatin1Char('0'))}});
        ASSERT_TRUE(tx->commit());
    }
    QSqlQueryModel model;
    ListWindow w(env->ctx(), "TFormtest", "DBGrid1");
    QSqlQuery q(env->db().handle());
    ASSERT_TRUE(q.exec("select * from x_zyb order by zymc"));
    model.setQuery(std::move(q));
    w.setModel(&model, {{"zymc", "摘要名称"}});
    EXPECT_EQ(count(w), QStringLiteral("300"));
    EXPECT_EQ(w.grid()->model()->index(299, 0).data().toInt(), 300);
    EXPECT_EQ(w.grid()->model()->index(299, 1).data().toString(), QStringLiteral("摘要299"));
}

TEST_F(ListWindowTest, WheelMovesOneRowPerNotch) {
    ListWindow w(ctx, "TFormtest", "DBGrid1");
    QStringList values;
    for (int i = 0; i < 10; ++i) values << QString::number(i);
    w.setModel(names(&w, values));
    w.resize(500, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView *grid = w.grid();
    grid->setCurrentIndex(grid->model()->index(0, 1));

    const struct {
        QList<int> deltas;
        int row;
    } steps[] = {
        {{-120}, 1},      // towards the user: down
        {{-240}, 3},      // two notches at once
        {{120}, 2},       // away: up
        {{-40, -40}, 2},  // touch pad steps below a notch
        {{-40}, 3},       // ... until they add up to one
        {{1200}, 0},      // stops at the first row
    };
    for (const auto &s : steps) {
        for (int d : s.deltas) test::turnWheel(grid, d);
        EXPECT_EQ(grid->currentIndex().row(), s.row);
    }
}

TEST_F(ListWindowTest, GuardedActionsFollowThePermissionLines) {
    const struct {
        const char *permissionList;
        ListWindow::Lines lines;
        const char *word;
        bool allowed;
    } cases[] = {
        {"所有|", ListWindow::Lines::Copied, "删除", true},
        {"新增保存|修改|", ListWindow::Lines::Copied, "修改", true},
        {"新增保存|修改|", ListWindow::Lines::Copied, "删除", false},
        {"新增保存|修改|", ListWindow::Lines::Copied, "导出Excel", false},
        {"修改删除|", ListWindow::Lines::Copied, "删除", false},  // whole lines only
        {"所有|", ListWindow::Lines::None, "修改", false},        // opened without the lines
    };
    for (const auto &c : cases) {
        ctx.lines = PermissionLines::fromList(QString::fromUtf8(c.permissionList));
        ui.messages.clear();
        ListWindow w(ctx, "TFormtest", "DBGrid1", c.lines);
        EXPECT_EQ(w.allowed(QString::fromUtf8(c.word)), c.allowed)
            << c.permissionList << " " << c.word;
        if (c.allowed) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            EXPECT_EQ(ui.texts(), QStringList{"您没有此权限！"});
        }
    }

    // The lines are the window's own copy, kept in its hidden Memo2.
    ctx.lines = PermissionLines::fromList("修改|");
    ListWindow w(ctx, "TFormtest", "DBGrid1");
    auto *memo = w.findChild<QPlainTextEdit *>("Memo2");
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->isVisibleTo(&w));
    ctx.lines = PermissionLines::fromList("所有|");
    EXPECT_FALSE(w.allowed("删除"));
}

TEST_F(ListWindowTest, ExportWritesTheGridWithoutItsRowNumbers) {
    ListWindow w(ctx, "TFormtest", "DBGrid1");
    w.setModel(names(&w, {"甲", "乙"}));
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xls");
    ui.files.push_back(path);
    w.exportGrid(ListWindow::Export::File, true);
    EXPECT_EQ(ui.lastText(), "数据导出完毕！");
    auto sheet = sheets::readFirstWorksheet(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    EXPECT_EQ(sheet->cell(0, 0).toText(), "xyxm");
    EXPECT_EQ(sheet->cell(1, 0).toText(), "甲");
    EXPECT_EQ(sheet->cell(2, 0).toText(), "乙");
    EXPECT_EQ(sheet->rowCount(), 3);
}

QV_BOTH_BACKENDS(ListWindowDb);

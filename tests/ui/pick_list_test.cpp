#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>

#include "app/ui/pick_list.h"
#include "support/test_env.h"
#include "ui_rows.h"

using namespace qv;
using qv::test::addRow;
using qv::test::addStudent;
using qv::test::BackendTest;
using qv::test::countRows;

namespace {

// Names in the grid's first shown column, in grid order.
QStringList shown(const PickList &list, int column = 0) {
    QStringList out;
    const QAbstractItemModel *m = list.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

QSet<QString> asSet(const QStringList &l) {
    return QSet<QString>(l.begin(), l.end());
}

}  // namespace

class PickLists : public BackendTest {
protected:
    void addStudents() {
        addStudent(env->db(), "张三", "110101199001011234", "13800000001", "D001",
                   QDate(2024, 1, 10));
        addStudent(env->db(), "张三丰", "110101199001012345", "13800000002", "D002",
                   QDate(2024, 1, 5));
        addStudent(env->db(), "李四", "110101199001013456", "13900000003", "E003",
                   QDate(2024, 2, 1));
    }
};

TEST_P(PickLists, StudentSearchFindsByNameAndByInitialsInAnyCase) {
    addStudents();
    TFormdcxy list(env->ctx());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("学员信息查询"));
    EXPECT_EQ(list.grid()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("姓名"));

    const struct {
        const char *typed;
        QStringList names;  // in bmrq order
    } cases[] = {
        {"张", {"张三丰", "张三"}},
        {"张三丰", {"张三丰"}},
        {"zs", {"张三丰", "张三"}},
        {"ZSF", {"张三丰"}},  // initials are stored in lower case
        {"Ls", {"李四"}},
        {"四", {}},  // names match from the start only
        {"", {"张三丰", "张三", "李四"}},
    };
    for (const auto &c : cases) {
        list.searchField()->setText(QString::fromUtf8(c.typed));
        list.searchButton()->click();
        EXPECT_EQ(shown(list), c.names) << c.typed;
    }
}

TEST_P(PickLists, EachListSearchesItsOwnStatement) {
    addStudents();
    const Db &db = env->db();
    addRow(db, "insert into jx_fymcb(mc,dw,dj) values(:mc,:dw,:dj)",
           {{":mc", "补考费"}, {":dw", "次"}, {":dj", 50}});
    addRow(db, "insert into jx_fymcb(mc,dw,dj) values(:mc,:dw,:dj)",
           {{":mc", "学费"}, {":dw", "人"}, {":dj", 3000}});
    for (const char *plate : {"粤A1234学", "粤A5678学", "粤B0001学"})
        addRow(db, "insert into jx_clb(cphm,cx,syr) values(:p,'C1','王教练')", {{":p", plate}});
    for (const char *reason : {"科目二未通过", "缺考"})
        addRow(db, "insert into xjx_bkyyb(bkyy) values(:r)", {{":r", reason}});
    for (const char *zy : {"学费欠款", "补考欠款"})
        addRow(db, "insert into x_zyb(zymc) values(:z)", {{":z", zy}});
    addRow(db, "insert into jx_jlb(jlxm,cphm,lxdh) values('王教练','粤A1234学','1')", {});
    addRow(db, "insert into jx_jlb(jlxm,cphm,lxdh) values('赵教练','粤B0001学','2')", {});

    struct Case {
        std::function<PickList *(AppContext &)> make;
        const char *typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {[](AppContext &c) { return new TFormdcsp(c); }, "考", {"补考费"}},  // any part
        {[](AppContext &c) { return new TFormdcbkyy(c); }, "未通", {"科目二未通过"}},
        {[](AppContext &c) { return new TFormdckhxx(c); }, "粤A", {"粤A1234学", "粤A5678学"}},
        {[](AppContext &c) { return new TFormdcclxx(c); }, "粤B", {"粤B0001学"}},
        {[](AppContext &c) { return new TFormdczyxx(c); }, "学费", {"学费欠款"}},
        {[](AppContext &c) { return new TFormdczyxx(c); }, "欠款", {}},  // from the start
        {[](AppContext &c) { return new TFormdcjlxx(c); }, "粤B", {"赵教练"}},
        {[](AppContext &c) { return new TFormdcjlxx(c); }, "王", {"王教练"}},
        {[](AppContext &c) { return new Tformdcxyxx(c); }, "139", {"李四"}},            // phone
        {[](AppContext &c) { return new Tformdcxyxx(c); }, "D00", {"张三", "张三丰"}},  // file no
        {[](AppContext &c) { return new Tformdcxyxx(c); }, "李", {"李四"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<PickList> list(c.make(env->ctx()));
        ASSERT_TRUE(list->search(QString::fromUtf8(c.typed)));
        EXPECT_EQ(asSet(shown(*list)), asSet(c.expected))
            << list->objectName().toStdString() << " " << c.typed;
    }
}

TEST_P(PickLists, GridShowsTheNamedColumnsAsTheProgramWritesThem) {
    const Db &db = env->db();
    Query car(db, "insert into jx_clb(cphm,cx,clmc,gmrq,syr) values(:p,'C1','捷达',:d,'王教练')");
    car.bind(":p", "粤A1234学").bindDate(":d", QDate(2024, 3, 6));
    ASSERT_TRUE(car.exec()) << car.error().toStdString();
    addRow(db, "insert into jx_fymcb(mc,dw,dj,pyzjh) values('学费','人',:dj,'xf')",
           {{":dj", 12.5}});

    TFormdckhxx cars(env->ctx());
    ASSERT_TRUE(cars.search("粤"));
    const QAbstractItemModel *m = cars.grid()->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"车牌号", "车型", "车辆名称", "购买日期", "使用人"}));
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("2024-03-06"));
    EXPECT_EQ(cars.text("GMRQ"), QStringLiteral("2024-03-06"));

    // The column is named Cphm here; names match whatever their case.
    TFormdcclxx plates(env->ctx());
    ASSERT_TRUE(plates.search("粤"));
    EXPECT_EQ(plates.grid()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("车牌号码"));
    EXPECT_EQ(plates.grid()->model()->index(0, 0).data().toString(), QStringLiteral("粤A1234学"));
    EXPECT_EQ(plates.value("Cphm").toString(), QStringLiteral("粤A1234学"));
    EXPECT_EQ(plates.value("SYR").toString(), QStringLiteral("王教练"));

    TFormdcsp items(env->ctx());
    ASSERT_TRUE(items.search(""));
    EXPECT_EQ(items.grid()->model()->index(0, 2).data().toString(), QStringLiteral("12.5"));
    QStringList visible;
    for (int c = 0; c < items.grid()->model()->columnCount(); ++c)
        if (!items.grid()->isColumnHidden(c))
            visible << items.grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(visible, (QStringList{"名称", "单位", "单价"}));
    EXPECT_EQ(items.grid()->model()->columnCount(), 4) << "pinyin initials: in the grid, hidden";
    EXPECT_EQ(items.grid()->model()->index(0, 3).data().toString(), QStringLiteral("xf"));
    // Hidden columns stay hidden when the list is searched again.
    ASSERT_TRUE(items.search("学"));
    EXPECT_TRUE(items.grid()->isColumnHidden(3));
}

TEST_P(PickLists, CallerStatementsBindDatesInTheBackendsForm) {
    addStudents();
    TFormdcxy list(env->ctx());
    ASSERT_TRUE(list.open({"select * from xjx_xyb where bmrq>= :rq0 and bmrq<= :rq1 order by bmrq",
                           {{":rq0", QDate(2024, 1, 6)}, {":rq1", QDate(2024, 2, 1)}}}));
    EXPECT_EQ(shown(list), (QStringList{"张三", "李四"}));
}

TEST_P(PickLists, DeleteAsksWhereItShouldAndReopensTheList) {
    env->loginAs("admin");
    const Db &db = env->db();
    struct Case {
        std::function<PickList *(AppContext &)> make;
        const char *table;
        const char *insert;
        const char *question;  // empty: deletes without asking
    };
    const Case cases[] = {
        {[](AppContext &c) { return new TFormdcsp(c); }, "jx_fymcb",
         "insert into jx_fymcb(mc,dw,dj) values(:v,'次',1)", "您确定要删除你选择的这条记录吗"},
        {[](AppContext &c) { return new TFormdcbkyy(c); }, "xjx_bkyyb",
         "insert into xjx_bkyyb(bkyy) values(:v)", "您确定要删除此条记录吗？"},
        {[](AppContext &c) { return new TFormdczyxx(c); }, "x_zyb",
         "insert into x_zyb(zymc) values(:v)", ""},
    };
    for (const Case &c : cases) {
        for (const char *v : {"甲一", "甲二", "乙三"}) addRow(db, c.insert, {{":v", v}});
        std::unique_ptr<PickList> list(c.make(env->ctx()));
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_NE(list->deleteButton(), nullptr);
        ASSERT_TRUE(list->search("甲"));
        ASSERT_EQ(list->rowCount(), 2);
        list->setCurrentRow(1);
        const QString victim = shown(*list).at(1);
        const QString question = QString::fromUtf8(c.question);

        env->ui().messages.clear();
        if (!question.isEmpty()) {
            env->ui().answers = {false};
            list->deleteButton()->click();
            ASSERT_EQ(env->ui().messages.size(), 1u);
            EXPECT_EQ(env->ui().messages[0].kind, QStringLiteral("ask"));
            EXPECT_EQ(env->ui().messages[0].text, question);
            EXPECT_EQ(env->ui().messages[0].title, QStringLiteral("询问"));
            EXPECT_EQ(countRows(db, c.table), 3) << "No keeps the row";
            env->ui().answers = {true};
        }
        list->deleteButton()->click();
        EXPECT_EQ(env->ui().messages.size(), question.isEmpty() ? 0u : 2u);
        EXPECT_EQ(countRows(db, c.table), 2);
        EXPECT_EQ(shown(*list).size(), 1) << "the list is reopened with the same search";
        EXPECT_FALSE(shown(*list).contains(victim));
        EXPECT_EQ(list->currentRow(), 0);

        // The last row, then an empty list: nothing to delete, nothing asked.
        env->ui().answers = {true};
        list->deleteButton()->click();
        EXPECT_TRUE(list->isEmpty());
        env->ui().messages.clear();
        list->deleteButton()->click();
        EXPECT_TRUE(env->ui().messages.empty());
        EXPECT_EQ(countRows(db, c.table), 1) << "乙三 was never in the list";
    }
}

TEST_P(PickLists, EnterAndDoubleClickChooseOnlyWithARow) {
    addStudents();
    TFormdcxy list(env->ctx());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_TRUE(list.grid()->hasFocus()) << "the grid has the focus on opening";

    ASSERT_TRUE(list.search("没有这个人"));
    QTest::keyClick(list.grid(), Qt::Key_Return);
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.result(), 0);

    ASSERT_TRUE(list.search("李"));
    QTest::keyClick(list.grid(), Qt::Key_Enter);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), PickList::Yes);
    EXPECT_EQ(list.text("xyxm"), QStringLiteral("李四"));

    list.setResult(0);
    list.show();
    ASSERT_TRUE(list.search("张"));
    const QTableView *grid = list.grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    // A double click as the platform delivers it: press, release, then the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.result(), 0) << "a single click only moves the current row";
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.result(), PickList::Yes);
    EXPECT_EQ(list.text("xyxm"), QStringLiteral("张三"));

    list.setResult(0);
    list.show();
    list.backButton()->click();
    EXPECT_EQ(list.result(), PickList::No);
}

TEST_P(PickLists, TheTypedTextIsTheSearchAndEnterChoosesTheRowFound) {
    addStudents();
    const Db &db = env->db();
    addRow(db, "insert into jx_jlb(jlxm,cphm) values(:a,:b)", {{":a", "王教练"}, {":b", "粤A1"}});
    addRow(db, "insert into jx_jlb(jlxm,cphm) values(:a,:b)", {{":a", "李教练"}, {":b", "粤A2"}});
    // A list that shows every row when opened shows what was typed instead.
    TFormdcjlxx coaches(env->ctx());
    coaches.startWith(QStringLiteral(" 李 "));
    coaches.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&coaches));
    EXPECT_EQ(coaches.searchField()->text(), QStringLiteral("李"));
    EXPECT_EQ(shown(coaches), QStringList{"李教练"});
    QTest::keyClick(coaches.grid(), Qt::Key_Return);
    EXPECT_EQ(coaches.result(), PickList::Yes);
    EXPECT_EQ(coaches.text("cphm"), QStringLiteral("粤A2"));

    // Typed, Enter searches and hands the rows to the grid, Enter again chooses; Down
    // also goes from the search field to the rows.
    TFormdcxy students(env->ctx());
    students.show();
    QApplication::setActiveWindow(&students);
    students.searchField()->setFocus();
    QTest::keyClicks(students.searchField(), QStringLiteral("ls"));
    QTest::keyClick(students.searchField(), Qt::Key_Return);
    EXPECT_EQ(shown(students), QStringList{"李四"});
    EXPECT_TRUE(students.grid()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(students.result(), PickList::Yes);
    EXPECT_EQ(students.text("xyxm"), QStringLiteral("李四"));

    students.setResult(0);
    students.show();
    QApplication::setActiveWindow(&students);
    students.searchField()->setFocus();
    ASSERT_TRUE(students.searchField()->hasFocus());
    QTest::keyClick(students.searchField(), Qt::Key_Down);
    EXPECT_TRUE(students.grid()->hasFocus());
}

TEST_P(PickLists, CountingCallerTakesASingleRowWithoutShowing) {
    addStudents();
    auto query = [](const QString &typed) { return *PickSource::students().search(typed); };
    TFormdcxy list(env->ctx());

    EXPECT_EQ(list.pick(query("王"), PickList::Counting::TakeSingleRow), PickList::Outcome::NoRows);
    EXPECT_EQ(list.pick(query("李"), PickList::Counting::TakeSingleRow), PickList::Outcome::OneRow);
    EXPECT_EQ(list.text("sfzh"), QStringLiteral("110101199001013456"));
    EXPECT_TRUE(env->ui().execed.isEmpty());

    // Several rows: shown; the operator moves to the second row and chooses it.
    env->ui().onExec = [](QDialog *d) {
        auto *l = static_cast<PickList *>(d);
        l->setCurrentRow(1);
        l->chooseButton()->click();
        return d->result();
    };
    const auto outcome = list.pick(query("Z"), PickList::Counting::TakeSingleRow);
    EXPECT_EQ(outcome, PickList::Outcome::Chosen);
    EXPECT_TRUE(PickList::taken(outcome));
    EXPECT_EQ(env->ui().execed, QStringList{"TFormdcxy"});
    EXPECT_EQ(list.text("xyxm"), QStringLiteral("张三"));

    // A caller that always shows, closed with back: nothing taken.
    env->ui().onExec = [](QDialog *d) {
        static_cast<PickList *>(d)->backButton()->click();
        return d->result();
    };
    EXPECT_EQ(list.pick(query("李")), PickList::Outcome::Cancelled);
    EXPECT_EQ(env->ui().execed.size(), 2);
}

TEST_P(PickLists, CoachListShowsEveryCoachWhenOpened) {
    for (const char *name : {"王教练", "赵教练", "钱教练"})
        addRow(env->db(), "insert into jx_jlb(jlxm) values(:n)", {{":n", name}});
    TFormdcjlxx list(env->ctx());
    ASSERT_TRUE(list.search("王"));
    EXPECT_EQ(list.rowCount(), 1);
    int rowsWhenShown = -1;
    env->ui().onExec = [&](QDialog *) {
        rowsWhenShown = list.rowCount();
        return int(PickList::No);
    };
    env->ui().exec(&list);
    EXPECT_EQ(rowsWhenShown, 3);
}

TEST_P(PickLists, WheelMovesTheCurrentRowInTheListsThatHaveIt) {
    addStudents();
    for (const char *plate : {"粤A1", "粤A2", "粤A3"})
        addRow(env->db(), "insert into jx_clb(cphm) values(:p)", {{":p", plate}});

    struct Case {
        std::function<PickList *(AppContext &)> make;
        bool moves;
    };
    const Case cases[] = {
        {[](AppContext &c) { return new TFormdcxy(c); }, true},
        {[](AppContext &c) { return new Tformdcxyxx(c); }, true},
        {[](AppContext &c) { return new TFormdcclxx(c); }, false},
    };
    for (const Case &c : cases) {
        std::unique_ptr<PickList> list(c.make(env->ctx()));
        SCOPED_TRACE(list->objectName().toStdString());
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        ASSERT_TRUE(list->search(""));
        ASSERT_EQ(list->rowCount(), 3);
        ASSERT_EQ(list->currentRow(), 0);
        test::turnWheel(list->grid(), -120);
        EXPECT_EQ(list->currentRow(), c.moves ? 1 : 0);
        test::turnWheel(list->grid(), -120);
        test::turnWheel(list->grid(), 120);
        EXPECT_EQ(list->currentRow(), c.moves ? 1 : 0);
        list->hide();
    }
}

// A picker's delete is a change of its rows: the fee catalogue belongs to
// "收费项目名称设置", and every delete needs the operator's word "删除".
TEST_P(PickLists, DeletesAskTheGrantOfTheirRowsAndTheDeleteWord) {
    const Db &db = env->db();
    addRow(db,
           "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
           "values('clerk','收费员','x','009','总校区','所有|')");
    addRow(db, "insert into yhqxb(loginuser,funcename,funccname) values('clerk','N13','')");
    addRow(db, "insert into jx_fymcb(mc,dw,dj) values('学费','次',1)");
    addRow(db, "insert into xjx_bkyyb(bkyy) values('桩考')");
    env->loginAs("clerk");
    env->ui().answers = {true, true, true};

    TFormdcsp items(env->ctx());
    ASSERT_TRUE(items.search(""));
    items.setCurrentRow(0);
    items.deleteButton()->click();
    EXPECT_EQ(env->ui().lastText(), "您没有此使用权限，请和管理员联系！");
    EXPECT_EQ(countRows(db, "jx_fymcb"), 1);

    addRow(db, "insert into yhqxb(loginuser,funcename,funccname) values('clerk','N90','')");
    env->loginAs("clerk");
    items.deleteButton()->click();
    EXPECT_EQ(countRows(db, "jx_fymcb"), 0);

    addRow(db, "update userk set qxmc='新增保存|' where dm='clerk'");
    env->loginAs("clerk");
    TFormdcbkyy reasons(env->ctx());
    ASSERT_TRUE(reasons.search(""));
    reasons.setCurrentRow(0);
    reasons.deleteButton()->click();
    EXPECT_EQ(env->ui().lastText(), "您没有此权限！");
    EXPECT_EQ(countRows(db, "xjx_bkyyb"), 1);
}

QV_BOTH_BACKENDS(PickLists);

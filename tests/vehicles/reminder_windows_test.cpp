#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "app/ui/main_window.h"
#include "quorvel/windows.h"
#include "schema/ddl.h"
#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/ui/reminder_windows.h"

using namespace qv;
using namespace qv::vehicles;
using namespace qv::test::vehicles;
using qv::test::BackendTest;

namespace {

void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

QStringList plates(QTableView *grid) {
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    int plateColumn = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == "车牌号") plateColumn = c;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, plateColumn).data().toString();
    return out;
}

}  // namespace

class ReminderWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        addBranch(db(), "东区");
    }
    const Db &db() { return env->db(); }
    const QDate today = QDate::currentDate();
};

TEST_P(ReminderWindows, MarkingARecordProcessedTakesItOffTheListAndPaintsItRed) {
    addInsurance(db(), "粤A5天", today.addDays(5));
    addInsurance(db(), "粤A60天", today.addDays(60));
    addInspection(db(), "粤A5天", "NJ1", today.addDays(-2));
    TFormdqts w(env->ctx());
    EXPECT_EQ(w.pages()->tabText(w.pages()->currentIndex()), "保险到期");
    auto *grid = w.findChild<QTableView *>("DBGrid1");
    // Listed as soon as the window opens.
    EXPECT_EQ(plates(grid), QStringList{"粤A5天"});
    EXPECT_EQ(plates(w.findChild<QTableView *>("DBGrid3")), QStringList{"粤A5天"});

    env->ui().answers = {true};
    click(&w, "spSkinButton4");
    EXPECT_EQ(env->ui().lastText(),
              "您确定要处理到期日期为：" + today.addDays(5).toString(Qt::ISODate) + "记录吗？");
    EXPECT_TRUE(plates(grid).isEmpty());
    EXPECT_EQ(text(db(), "select sfcl from cl_bxjlb where cphm='粤A5天'"), "是");

    w.findChild<QComboBox *>("ComboBox4")->setCurrentText("是");
    click(&w, "spSkinButton1");
    ASSERT_EQ(plates(grid), QStringList{"粤A5天"});
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // Unmarking on the inspection page asks with the plate.
    env->ui().answers = {false};
    w.findChild<QComboBox *>("ComboBox10")->setCurrentText("否");
    click(&w, "spSkinButton10");
    EXPECT_EQ(env->ui().lastText(), "您确定要取消车牌号为：粤A5天记录吗？");
}

TEST_P(ReminderWindows, EmptyDaysCountAsNoneAndABranchOperatorIsHeldToItsBranch) {
    addInsurance(db(), "粤A东", today.addDays(5), "东区");
    addInsurance(db(), "粤A总", today.addDays(5), "总校区");
    addInsurance(db(), "粤A过期", today.addDays(-5), "东区");
    env->settings().setValue("strfgs", "东区");
    TFormdqts w(env->ctx());
    for (const char *box : {"ComboBox3", "ComboBox2"})
        EXPECT_FALSE(w.findChild<QComboBox *>(box)->isEnabled()) << box;
    auto *grid = w.findChild<QTableView *>("DBGrid1");
    EXPECT_EQ(plates(grid), (QStringList{"粤A过期", "粤A东"}));
    w.findChild<QLineEdit *>("Edit1")->clear();
    click(&w, "spSkinButton1");
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit1")->text(), "0");
    EXPECT_EQ(plates(grid), QStringList{"粤A过期"});
    // Part of a day is not taken as none: the window says so and the list stays.
    w.findChild<QLineEdit *>("Edit1")->setText("30.5");
    click(&w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), "提前天数“30.5”不是整数天数！");
    EXPECT_EQ(plates(grid), QStringList{"粤A过期"});
}

TEST_P(ReminderWindows, ThreeYearListOpensTheStudentEditorOnTheChosenStudent) {
    addStudent(db(), "110101199003071234", "张三", today.addDays(-1100));
    addStudent(db(), "110101199104052345", "李四", today.addDays(-1096));
    addStudent(db(), "110101199205063456", "王五", today.addDays(-1095));
    env->settings().setValue("str_tqs", "0");
    WindowRegistry registry;
    registerWindows(registry);
    const WindowEntry *entry = registry.find("spSkinSpeedButton12");
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<QWidget> created(entry->create(env->ctx(), nullptr));
    auto *w = qobject_cast<TFormlnts *>(created.get());
    ASSERT_NE(w, nullptr);
    // The button's window queries at once.
    EXPECT_EQ(w->students().rowCount(), 2);
    EXPECT_EQ(w->findChild<QLineEdit *>("Edit1")->text(), "0");

    QString shown;
    env->ui().onExec = [&](QDialog *d) {
        if (auto *id = d->findChild<QLineEdit *>("Edit2")) shown = id->text();
        return int(QDialog::Rejected);
    };
    w->grid()->setCurrentIndex(w->grid()->model()->index(1, 1));
    click(w, "BitBtn3");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxzxyqk"});
    EXPECT_EQ(w->grid()->currentIndex().row(), 1);

    w->findChild<QLineEdit *>("Edit1")->setText("1");
    click(w, "BitBtn1");
    EXPECT_EQ(w->students().rowCount(), 3);

    w->findChild<QLineEdit *>("Edit2")->setText("");
    click(w, "BitBtn4");
    EXPECT_EQ(env->settings().str("str_tqs"), "0");
    EXPECT_EQ(env->ui().lastText(), "保存成功");
}

TEST_P(ReminderWindows, LoginSaysWhatIsDueAndOneClickOpensTheList) {
    addVehicle(db(), "粤A0001学");
    addInsurance(db(), "粤A0001学", today.addDays(5));
    addStudent(db(), "110101199003071234", "张三", today.addDays(-1100));
    installServices(env->ctx());
    WindowRegistry registry;
    registerWindows(registry);
    TFormmainjx main(env->ctx(), registry);
    // The first login replaces the initial password; the next one uses the new one.
    QString password = schema::kInitialPassword;
    env->ui().onExec = [&password](QDialog *d) {
        if (d->objectName() == "TFormcsmm") {
            password = QStringLiteral("2468");
            d->findChild<QLineEdit *>("Edit1")->setText(password);
            d->findChild<QLineEdit *>("Edit2")->setText(password);
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        }
        if (d->objectName() != "Tloginfm") return int(QDialog::Rejected);
        d->findChild<QLineEdit *>("Edit1")->setText("admin");
        d->findChild<QLineEdit *>("Edit2")->setText(password);
        d->findChild<QPushButton *>("spSkinButton3")->click();
        return d->result();
    };
    ASSERT_TRUE(main.runLogin());
    QLabel *notice = main.dueNotice();
    ASSERT_TRUE(notice->isVisibleTo(&main));
    EXPECT_TRUE(notice->text().contains("保险到期1条、年检到期0条"))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains("报名近3年未领证学员1名"));

    Q_EMIT notice->linkActivated("s_dqts");
    auto *dqts = main.openWindow("TFormdqts");
    ASSERT_NE(dqts, nullptr);
    EXPECT_EQ(plates(dqts->findChild<QTableView *>("DBGrid1")), QStringList{"粤A0001学"});
    // The three-year list opens beside it: the vehicle list stays open.
    Q_EMIT notice->linkActivated("spSkinSpeedButton12");
    EXPECT_NE(main.openWindow("TFormlnts"), nullptr);
    EXPECT_EQ(main.openWindow("TFormdqts"), dqts);

    // Marked processed, nothing is due at the next login.
    env->ui().answers = {true};
    click(dqts, "spSkinButton4");
    exec(db(), "update xjx_xyb set sflq='是'");
    ASSERT_TRUE(main.runLogin());
    EXPECT_FALSE(notice->isVisibleTo(&main));
}

QV_BOTH_BACKENDS(ReminderWindows);

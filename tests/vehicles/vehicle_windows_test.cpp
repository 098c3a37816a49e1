#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/pick_list.h"
#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/ui/record_windows.h"
#include "vehicles/ui/vehicle_register_window.h"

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

QLineEdit *edit(QWidget *w, const char *name) {
    auto *e = w->findChild<QLineEdit *>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
}

QString countShown(QWidget *w) {
    return w->findChild<QStatusBar *>("sb1")->findChild<QLabel *>("sb1_1")->text();
}

void setOperator(qv::test::TestEnv &env, const QString &branch, const QString &lines) {
    env.settings().setValue("strfgs", branch);
    env.ctx().lines = PermissionLines::fromList(lines);
}

}  // namespace

class VehicleWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        addBranch(db(), "东区");
    }
    const Db &db() { return env->db(); }
};

TEST_P(VehicleWindows, ThreeVehiclesAddedWithOneDialogAreListedAfterwards) {
    TFormclcx w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "车辆查询信息");
    QStringList afterSave;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormxzcl2");
        EXPECT_EQ(d->windowTitle(), "新增车辆");
        for (const char *plate : {"粤A0001学", "粤A0002学", "", "粤A0003学"}) {
            edit(d, "Edit1")->setText(QString::fromUtf8(plate));
            d->findChild<QComboBox *>("ComboBox1")->setEditText("小型汽车");
            d->findChild<QComboBox *>("ComboBox8")->setCurrentText("东区");
            click(d, "BitBtn1");
            afterSave << edit(d, "Edit1")->text() + "|" +
                             d->findChild<QComboBox *>("ComboBox1")->currentText();
        }
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton2");
    // The refused empty plate says so; the saved ones leave empty fields behind.
    EXPECT_EQ(env->ui().texts(), QStringList{"车牌号不能为空！"});
    EXPECT_EQ(afterSave, (QStringList{"|", "|", "|小型汽车", "|"}));
    EXPECT_EQ(w.vehicles().rowCount(), 3);
    EXPECT_EQ(countShown(&w), "3");
    EXPECT_EQ(text(db(), "select gmrq from jx_clb where cphm='粤A0002学'"), "<null>");
}

TEST_P(VehicleWindows, OneBranchOperatorSeesEveryBranchOnOpeningAndOwnAfterQuery) {
    addVehicle(db(), "粤A总", "总校区");
    addVehicle(db(), "粤A东", "东区");
    setOperator(*env, "东区", "所有");
    TFormclcx w(env->ctx());
    auto *branch = w.findChild<QComboBox *>("ComboBox8");
    EXPECT_FALSE(branch->isEnabled());
    EXPECT_EQ(branch->currentText(), "东区");
    EXPECT_EQ(w.vehicles().rowCount(), 2);
    click(&w, "spSkinButton1");
    ASSERT_EQ(w.vehicles().rowCount(), 1);
    EXPECT_EQ(w.vehicles().text(0, "cphm"), "粤A东");
}

TEST_P(VehicleWindows, ChangeKeepsThePlateAndDeleteAsksWithIt) {
    addVehicle(db(), "粤A0001学", "总校区");
    addVehicle(db(), "粤A0002学", "总校区");
    TFormclcx w(env->ctx());
    w.setCurrentRow(1);
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), "TFormxgcl2");
        EXPECT_TRUE(edit(d, "Edit1")->isReadOnly());
        EXPECT_EQ(edit(d, "Edit1")->text(), "粤A0002学");
        // The purchase date is typed here: no date button.
        EXPECT_EQ(d->findChild<DateField *>(), nullptr);
        edit(d, "Edit3")->setText("捷达");
        d->findChild<QComboBox *>("ComboBox8")->setCurrentText("东区");
        click(d, "BitBtn1");
        return int(QDialog::Accepted);
    };
    click(&w, "spSkinButton3");
    EXPECT_EQ(env->ui().texts(), QStringList{"数据保存成功！"});
    EXPECT_EQ(text(db(), "select clmc from jx_clb where cphm='粤A0002学'"), "捷达");
    EXPECT_EQ(text(db(), "select fxmc from jx_clb where cphm='粤A0002学'"), "东区");
    EXPECT_EQ(w.currentRow(), 1);

    env->ui().messages.clear();
    env->ui().answers = {true};
    click(&w, "spSkinButton4");
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_EQ(env->ui().messages[0].text, "您确定要删除车牌号码为：粤A0002学的记录吗？");
    EXPECT_EQ(env->ui().messages[0].title, "询问");
    EXPECT_EQ(count(db(), "select count(*) from jx_clb"), 1);
    EXPECT_EQ(countShown(&w), "1");
}

// ---- the record windows -------------------------------------------------------------------

TEST_P(VehicleWindows, WithoutTheWordDeleteEveryRecordListRefuses) {
    addVehicle(db(), "粤A0001学");
    addInsurance(db(), "粤A0001学", QDate::currentDate().addDays(10));
    setOperator(*env, "所有分校", "新增保存|修改|");
    TFormnjcx inspections(env->ctx(), InspectionMode::Inspection, ListWindow::Lines::Copied);
    TFormbxcx insurance(env->ctx());
    TFormwbcx repairs(env->ctx());
    for (RecordListWindow *w :
         {static_cast<RecordListWindow *>(&inspections),
          static_cast<RecordListWindow *>(&insurance), static_cast<RecordListWindow *>(&repairs)}) {
        env->ui().messages.clear();
        click(w, "spSkinButton4");
        EXPECT_EQ(env->ui().texts(), QStringList{"您没有此权限！"})
            << w->objectName().toStdString();
    }
    EXPECT_EQ(count(db(), "select count(*) from cl_bxjlb"), 1);
}

TEST_P(VehicleWindows, ThePickListFillsPlateAndCoach) {
    addVehicle(db(), "粤A0001学", "总校区", "王师傅");
    addVehicle(db(), "粤B0002学", "总校区", "赵师傅");
    TFormbxcx list(env->ctx());
    QString plate, coach;
    env->ui().onExec = [&](QDialog *d) {
        if (d->objectName() == "TFormdcclxx") {
            auto *pick = static_cast<PickList *>(d);
            pick->setCurrentRow(0);
            return PickList::Yes;
        }
        edit(d, "Edit1")->setText("粤B");
        click(d, "SpeedButton1");
        plate = edit(d, "Edit1")->text();
        coach = edit(d, "Edit8")->text();
        return int(QDialog::Rejected);
    };
    click(&list, "spSkinButton2");
    EXPECT_EQ(env->ui().execed, (QStringList{"TFormxzbx", "TFormdcclxx"}));
    EXPECT_EQ(plate, "粤B0002学");
    EXPECT_EQ(coach, "赵师傅");
}

TEST_P(VehicleWindows, ReviewModeStoresAndListsReviewsOnly) {
    addVehicle(db(), "粤A0001学");
    addInspection(db(), "粤A0001学", "NJ-OLD", QDate::currentDate().addDays(100));
    // The hidden entry hands no permission lines over; the review list is reached with them
    // here to see what it stores.
    TFormnjcx w(env->ctx(), InspectionMode::Review, ListWindow::Lines::Copied);
    EXPECT_EQ(w.gridModel()->headerData(2, Qt::Horizontal).toString(), "年审号");
    EXPECT_EQ(w.records().rowCount(), 0);
    QStringList labels;
    env->ui().onExec = [&](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>()) labels << l->text();
        edit(d, "Edit1")->setText("粤A0001学");
        edit(d, "Edit2")->setText("NS-1");
        edit(d, "Edit4")->setText("80");
        edit(d, "Edit7")->setText(QDate::currentDate().addYears(1).toString(Qt::ISODate));
        d->findChild<QComboBox *>("ComboBox8")->setCurrentText("总校区");
        click(d, "BitBtn1");
        // The dialog stays for the next record: fields empty, the date today again.
        EXPECT_EQ(edit(d, "Edit2")->text(), "");
        EXPECT_EQ(edit(d, "Edit3")->text(), QDate::currentDate().toString(Qt::ISODate));
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton2");
    EXPECT_TRUE(labels.contains("年审单位"));
    EXPECT_TRUE(env->ui().texts().isEmpty()) << env->ui().lastText().toStdString();
    EXPECT_EQ(text(db(), "select fs from cl_yjjlb where njh='NS-1'"), "年审");
    ASSERT_EQ(w.records().rowCount(), 1);
    EXPECT_EQ(w.records().text(0, "njh"), "NS-1");
}

TEST_P(VehicleWindows, ARepairIsSavedToldAndTheDialogCloses) {
    addVehicle(db(), "粤A0001学");
    TFormwbcx w(env->ctx());
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit2")->text(), "");  // every record, no dates
    int result = -1;
    env->ui().onExec = [&](QDialog *d) {
        edit(d, "Edit1")->setText("粤A0001学");
        d->findChild<QComboBox *>("ComboBox1")->setEditText("城东修理厂");
        edit(d, "Edit8")->setText("300");
        d->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        d->findChild<QComboBox *>("ComboBox8")->setCurrentText("总校区");
        click(d, "BitBtn1");
        result = d->result();
        return d->result();
    };
    click(&w, "spSkinButton2");
    EXPECT_EQ(env->ui().texts(), QStringList{"数据保存成功！"});
    EXPECT_EQ(result, int(QDialog::Accepted));
    ASSERT_EQ(w.records().rowCount(), 1);
    EXPECT_EQ(w.records().text(0, "yjqcrq"), "");
    EXPECT_EQ(w.records().text(0, "sflxby"), "是");
}

QV_BOTH_BACKENDS(VehicleWindows);

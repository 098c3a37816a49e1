#include <gtest/gtest.h>

#include "imports/import_kinds.h"
#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/vehicle_register.h"

using namespace qv;
using namespace qv::vehicles;
using namespace qv::test::vehicles;
using qv::test::BackendTest;

namespace {

Vehicle car(const QString &plate, const QString &branch = "总校区", const QString &bought = "") {
    Vehicle v;
    v.cphm = plate;
    v.cx = "小型汽车";
    v.clmc = "桑塔纳";
    v.gmrq = bought;
    v.syr = "王师傅";
    v.clys = "白色";
    v.fxmc = branch;
    return v;
}

QStringList plates(const Db &db, const Condition &c) {
    Query q(db, c.select("cphm", "jx_clb"));
    bindAll(q, c.binds);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace

class VehicleRegister : public BackendTest {
protected:
    const Db &db() { return env->db(); }
    const QDate today{2024, 6, 1};
};

TEST_P(VehicleRegister, AddedVehicleIsRegisteredTodayAndAnEmptyPurchaseDateStaysEmpty) {
    ASSERT_TRUE(addVehicle(db(), car("粤A1001学"), today).ok);
    EXPECT_EQ(text(db(), "select djrq from jx_clb where cphm='粤A1001学'"), "2024-06-01");
    EXPECT_EQ(text(db(), "select gmrq from jx_clb where cphm='粤A1001学'"), "<null>");

    // Changed later, still without a purchase date; the typed one is stored as a date.
    Vehicle changed = car("粤A1001学", "总校区", "");
    changed.clmc = "捷达";
    ASSERT_TRUE(changeVehicle(db(), changed).ok);
    EXPECT_EQ(text(db(), "select clmc from jx_clb where cphm='粤A1001学'"), "捷达");
    EXPECT_EQ(text(db(), "select gmrq from jx_clb where cphm='粤A1001学'"), "<null>");
    changed.gmrq = "2023/3/5";
    ASSERT_TRUE(changeVehicle(db(), changed).ok);
    EXPECT_EQ(text(db(), "select gmrq from jx_clb where cphm='粤A1001学'"), "2023-03-05");
}

TEST_P(VehicleRegister, RefusedSavesNameTheFieldAndWriteNothing) {
    addBranch(db(), "东区");
    ASSERT_TRUE(addVehicle(db(), car("粤A1001学"), today).ok);
    const struct {
        Vehicle v;
        QString message;
        QString control;
    } cases[] = {
        {car("粤A2002学", ""), "分校名称不能为空！", "ComboBox8"},
        {car("粤A2002学", "所有分校"), "分校名称不能为所有分校！", "ComboBox8"},
        {car("粤A2002学", "西区"), "分校名称“西区”不存在", "ComboBox8"},
        {car("  ", "东区"), "车牌号不能为空！", "Edit1"},
        {car("粤A2002学", "东区", "2023-02-30"), "购买日期格式不对！", "Edit4"},
        {car("粤A1001学", "东区"), "车牌号码粤A1001学已登记！", "Edit1"},
        {car(QString(30, QChar('A')), "东区"), "车牌号码超过20个字符", "Edit1"},
    };
    for (const auto &c : cases) {
        const Status s = addVehicle(db(), c.v, today);
        EXPECT_FALSE(s.ok) << c.message.toStdString();
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.control, c.control) << c.message.toStdString();
    }
    EXPECT_EQ(count(db(), "select count(*) from jx_clb"), 1);
}

TEST_P(VehicleRegister, ImportAndDialogRefuseTheSamePlateTwice) {
    using namespace qv::sheets;
    using namespace qv::imports;
    ASSERT_TRUE(addVehicle(db(), car("粤A1001学"), today).ok);
    Sheet sheet;
    const QStringList captions = importLayout(ImportKind::Vehicles).captions;
    for (int c = 0; c < captions.size(); ++c) sheet.set(0, c, SheetCell::makeText(captions[c]));
    const QStringList row = {"粤A1001学", "小型汽车", "桑塔纳", "", "",      "",
                             "",          "",         "",       "", "总校区"};
    for (int c = 0; c < row.size(); ++c)
        if (!row[c].isEmpty()) sheet.set(1, c, SheetCell::makeText(row[c]));
    const ImportReport r = importSheet(ImportKind::Vehicles, db(), sheet, {"所有分校", today});
    ASSERT_EQ(r.problems.size(), 1u);
    // The dialog's refusal is the import's reason with the dialog's full stop.
    EXPECT_EQ(r.problems[0].reason + "！", addVehicle(db(), car("粤A1001学"), today).message);

    // A plate the import registered is refused by the dialog too.
    sheet.set(1, 0, SheetCell::makeText("粤A3003学"));
    ASSERT_TRUE(importSheet(ImportKind::Vehicles, db(), sheet, {"所有分校", today}).ok());
    EXPECT_EQ(addVehicle(db(), car("粤A3003学"), today).message, "车牌号码粤A3003学已登记！");
}

TEST_P(VehicleRegister, ListFiltersByPlateRegistrationDatesAndBranch) {
    addBranch(db(), "东区");
    addVehicle(db(), "粤A1001学", "总校区", "王", QDate(2024, 1, 10));
    addVehicle(db(), "粤A1002学", "东区", "王", QDate(2024, 5, 20));
    addVehicle(db(), "粤B2001学", "东区", "王", QDate(2023, 5, 20));
    const struct {
        VehicleFilter f;
        QStringList expected;
    } cases[] = {
        {{"", "", "", "所有分校"}, {"粤A1001学", "粤A1002学", "粤B2001学"}},
        {{"粤A", "", "", "所有分校"}, {"粤A1001学", "粤A1002学"}},
        {{"", "2024-01-10", "2024-05-19", "所有分校"}, {"粤A1001学"}},
        {{"", "2024-1-11", "", "所有分校"}, {"粤A1002学"}},
        {{"", "", "", "东区"}, {"粤A1002学", "粤B2001学"}},
    };
    for (const auto &c : cases) {
        auto q = vehicleQuery(c.f);
        ASSERT_TRUE(q.ok());
        EXPECT_EQ(plates(db(), *q), c.expected)
            << c.f.plate.toStdString() << c.f.from.toStdString();
    }
    // The opening list: the last 180 days of every branch.
    EXPECT_EQ(plates(db(), vehicleOpeningQuery(QDate(2024, 6, 1))),
              (QStringList{"粤A1001学", "粤A1002学"}));
    auto bad = vehicleQuery({"", "2024-13-01", "", "所有分校"});
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.status().control, "Edit2");
}

TEST_P(VehicleRegister, DeleteRemovesTheVehicleButKeepsItsRecords) {
    addVehicle(db(), "粤A1001学");
    addInsurance(db(), "粤A1001学", QDate(2024, 7, 1));
    const int iid = count(db(), "select iid from jx_clb");
    ASSERT_TRUE(deleteVehicle(db(), iid).ok);
    EXPECT_EQ(count(db(), "select count(*) from jx_clb"), 0);
    EXPECT_EQ(count(db(), "select count(*) from cl_bxjlb"), 1);
    EXPECT_EQ(deleteVehicleQuestion("粤A1001学"), "您确定要删除车牌号码为：粤A1001学的记录吗？");
}

TEST_P(VehicleRegister, PickListsReadTheColoursAndModelsAsTheCodeWindowStoresThem) {
    // The code window stores the kind without a trailing blank, and neither backend
    // ignores one when comparing: asked with "车辆颜色 " the list would stay empty.
    exec(db(), "insert into jx_xtbmb(bmmc,bz) values('珍珠白','车辆颜色')");
    exec(db(), "insert into jx_xtbmb(bmmc,bz) values('教练车型','车型')");
    exec(db(), "insert into jx_jlb(jlxm,sfjl) values('王师傅','是')");
    exec(db(), "insert into jx_jlb(jlxm,sfjl) values('李会计','否')");
    EXPECT_TRUE(systemCodes(db(), kColourKind)->contains("珍珠白"));
    EXPECT_TRUE(systemCodes(db(), kModelKind)->contains("教练车型"));
    EXPECT_FALSE(systemCodes(db(), kModelKind)->contains("珍珠白"));
    EXPECT_TRUE(systemCodes(db(), QStringLiteral("车辆颜色 "))->isEmpty());
    EXPECT_EQ(*vehicleUsers(db()), QStringList{"王师傅"});
}

QV_BOTH_BACKENDS(VehicleRegister);

#include <gtest/gtest.h>

#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/reminders.h"
#include "vehicles/vehicle_records.h"

using namespace qv;
using namespace qv::vehicles;
using namespace qv::test::vehicles;
using qv::test::BackendTest;

namespace {

RecordValues inspection(const QString &number = "NJ-1") {
    return {{"cphm", "粤A1001学"}, {"njh", number},   {"njrq", "2024-03-01"}, {"njfy", "120.50"},
            {"cgsmc", "市车管所"}, {"jsr", "李"},     {"dqrq", "2025-03-01"}, {"bz", ""},
            {"jlxm", "王师傅"},    {"fxmc", "总校区"}};
}

RecordValues insurance() {
    return {{"cphm", "粤A1001学"}, {"bsdh", "BD-7"},       {"tbrq", "2024-03-01"},
            {"bszl", "商业保险"},  {"bsgsmc", "平安保险"}, {"tbje", "3200"},
            {"jsr", "李"},         {"dqrq", "2025-02-28"}, {"bz", ""},
            {"jlxm", "王师傅"},    {"fxmc", "总校区"}};
}

RecordValues repair() {
    return {{"cphm", "粤A1001学"},  {"sflxby", "是"},  {"xlcmc", "城东修理厂"},
            {"sxrq", "2024-03-01"}, {"jsr", "李"},     {"yjqcrq", ""},
            {"sxyy", "换刹车片"},   {"bz", ""},        {"jlxm", "王师傅"},
            {"sfje", "450"},        {"fxmc", "总校区"}};
}

RecordValues with(RecordValues v, const QString &column, const QString &value) {
    v[column] = value;
    return v;
}

}  // namespace

class VehicleRecords : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addVehicle(db(), "粤A1001学");
        addVehicle(db(), "粤A1002学");
    }
    const Db &db() { return env->db(); }
    Status add(RecordKind k, const RecordValues &v, InspectionMode m = InspectionMode::Inspection) {
        return addRecord(db(), k, m, v, "admin");
    }
};

TEST_P(VehicleRecords, EveryCheckRunsBeforeAnythingIsWritten) {
    const auto I = RecordKind::Inspection, B = RecordKind::Insurance, W = RecordKind::Repair;
    const struct {
        RecordKind kind;
        RecordValues v;
        QString message;
        QString control;
    } cases[] = {
        {I, with(inspection(), "cphm", ""), "车牌号不能为空！", "Edit1"},
        {I, with(inspection(), "njh", ""), "年检/年审号不能为空！", "Edit2"},
        {I, with(inspection(), "njrq", ""), "年检/年审日期不能为空！", "Edit3"},
        {I, with(inspection(), "dqrq", " "), "到期日期不能为空！", "Edit7"},
        {I, with(inspection(), "njrq", "2024-02-30"), "年检/年审日期格式不对！", "Edit3"},
        {I, with(inspection(), "dqrq", "明年"), "到期日期格式不对！", "Edit7"},
        {I, with(inspection(), "fxmc", "所有分校"), "分校名称不能为所有分校！", "ComboBox8"},
        {I, with(inspection(), "njfy", ""), "年检费用不能为空！", "Edit4"},
        {I, with(inspection(), "njfy", "12..5"), "年检费用格式不对！", "Edit4"},
        {I, with(inspection(), "dqrq", "2024-02-01"), "到期日期不能早于年检日期！", "Edit7"},
        {I, with(inspection(), "cphm", "粤Z9999学"), "车牌号码粤Z9999学未登记！", "Edit1"},
        {B, with(insurance(), "cphm", ""), "车牌号码不能为空！", "Edit1"},
        {B, with(insurance(), "bsdh", ""), "单号不能为空！", "Edit2"},
        {B, with(insurance(), "bszl", ""), "项目种类不能为空！", "ComboBox1"},
        {B, with(insurance(), "bsgsmc", ""), "公司不能为空！", "ComboBox2"},
        {B, with(insurance(), "tbje", ""), "金额不能为空,可以填0！", "Edit4"},
        {B, with(insurance(), "tbje", "-5"), "金额不能小于0！", "Edit4"},
        {B, with(insurance(), "tbrq", "2024/13/01"), "日期格式不对！", "Edit3"},
        {B, with(insurance(), "dqrq", "2023-12-31"), "到期日期不能早于日期！", "Edit6"},
        {B, with(insurance(), "fxmc", ""), "分校名称不能为空！", "ComboBox8"},
        {W, with(repair(), "sfje", ""), "金额不能为空！", "Edit8"},
        {W, with(repair(), "xlcmc", ""), "修理厂不能为空！", "ComboBox1"},
        {W, with(repair(), "yjqcrq", "下周"), "取车日期格式不对！", "Edit4"},
        {W, with(repair(), "yjqcrq", "2024-02-01"), "取车日期不能早于修理日期！", "Edit4"},
        {W, with(repair(), "sfje", "abc"), "金额格式不对！", "Edit8"},
    };
    for (const auto &c : cases) {
        const Status s = add(c.kind, c.v);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.control, c.control) << c.message.toStdString();
    }
    EXPECT_EQ(count(db(), "select count(*) from cl_yjjlb"), 0);
    EXPECT_EQ(count(db(), "select count(*) from cl_bxjlb"), 0);
    EXPECT_EQ(count(db(), "select count(*) from cl_wbjlb"), 0);
}

TEST_P(VehicleRecords, InspectionNumbersAreUniqueInsuranceAndRepairNumbersMayRepeat) {
    ASSERT_TRUE(add(RecordKind::Inspection, inspection("NJ-1")).ok);
    EXPECT_EQ(add(RecordKind::Inspection, with(inspection("NJ-1"), "cphm", "粤A1002学")).message,
              "存在年检号相同记录，不能保存！");
    // A review with the same number is refused as well: the number is the table's.
    EXPECT_EQ(add(RecordKind::Inspection, inspection("NJ-1"), InspectionMode::Review).message,
              "存在年检号相同记录，不能保存！");
    ASSERT_TRUE(add(RecordKind::Inspection, inspection("NJ-2")).ok);
    // A change may keep its own number but not take another record's.
    const int second = count(db(), "select iid from cl_yjjlb where njh='NJ-2'");
    EXPECT_TRUE(changeRecord(db(), RecordKind::Inspection, InspectionMode::Inspection,
                             with(inspection("NJ-2"), "bz", "复检"), second, "op2")
                    .ok);
    EXPECT_EQ(changeRecord(db(), RecordKind::Inspection, InspectionMode::Inspection,
                           inspection("NJ-1"), second, "op2")
                  .message,
              "存在年检号相同记录，不能保存！");
    EXPECT_EQ(text(db(), "select czy from cl_yjjlb where iid=:i", {{":i", second}}), "op2");

    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    ASSERT_TRUE(add(RecordKind::Repair, repair()).ok);
    ASSERT_TRUE(add(RecordKind::Repair, repair()).ok);
    EXPECT_EQ(count(db(), "select count(*) from cl_bxjlb where bsdh='BD-7'"), 2);
}

TEST_P(VehicleRecords, StoredValuesAreExactAndModeSelectsTheKind) {
    ASSERT_TRUE(add(RecordKind::Inspection, inspection("NJ-1")).ok);
    ASSERT_TRUE(add(RecordKind::Inspection, inspection("NS-1"), InspectionMode::Review).ok);
    EXPECT_EQ(text(db(), "select fs from cl_yjjlb where njh='NS-1'"), "年审");
    EXPECT_EQ(text(db(), "select sfcl from cl_yjjlb where njh='NJ-1'"), "否");
    EXPECT_EQ(text(db(), "select sscd from cl_yjjlb where njh='NJ-1'"), "");
    EXPECT_EQ(text(db(), "select czy from cl_yjjlb where njh='NJ-1'"), "admin");
    EXPECT_EQ(count(db(), "select count(*) from cl_yjjlb where njh='NJ-1' and njfy=120.5"), 1);
    EXPECT_EQ(text(db(), "select dqrq from cl_yjjlb where njh='NJ-1'"), "2025-03-01");

    // Each mode lists only its own kind.
    for (const auto &[mode, number] : {std::pair{InspectionMode::Inspection, "NJ-1"},
                                       std::pair{InspectionMode::Review, "NS-1"}}) {
        const Condition c = recordOpeningQuery(RecordKind::Inspection, mode, QDate(2024, 6, 1));
        Query q(db(), c.select("njh", "cl_yjjlb"));
        bindAll(q, c.binds);
        ASSERT_TRUE(q.exec());
        QStringList got;
        while (q.next()) got << q.value(0).toString();
        EXPECT_EQ(got, QStringList{number});
    }

    // A repair without collection date keeps none.
    ASSERT_TRUE(add(RecordKind::Repair, repair()).ok);
    EXPECT_EQ(text(db(), "select yjqcrq from cl_wbjlb"), "<null>");
    EXPECT_EQ(text(db(), "select sflxby from cl_wbjlb"), "是");
}

TEST_P(VehicleRecords, ChangesStoreEveryFieldTheDialogShows) {
    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    ASSERT_TRUE(add(RecordKind::Repair, repair()).ok);
    const int bx = count(db(), "select iid from cl_bxjlb");
    const int wb = count(db(), "select iid from cl_wbjlb");
    RecordValues b = with(insurance(), "jlxm", "赵师傅");
    b["bsgsmc"] = "";
    EXPECT_EQ(
        changeRecord(db(), RecordKind::Insurance, InspectionMode::Inspection, b, bx, "op2").message,
        "公司名称不能为空！");
    b["bsgsmc"] = "人保";
    ASSERT_TRUE(
        changeRecord(db(), RecordKind::Insurance, InspectionMode::Inspection, b, bx, "op2").ok);
    EXPECT_EQ(text(db(), "select jlxm from cl_bxjlb"), "赵师傅");
    EXPECT_EQ(text(db(), "select czy from cl_bxjlb"), "admin");  // the one who entered it
    ASSERT_TRUE(changeRecord(db(), RecordKind::Repair, InspectionMode::Inspection,
                             with(repair(), "jlxm", "赵师傅"), wb, "op2")
                    .ok);
    EXPECT_EQ(text(db(), "select jlxm from cl_wbjlb"), "赵师傅");
}

// The processed mark answers one expiry: a record renewed to a new expiry date reminds
// again, while any other change keeps the mark.
TEST_P(VehicleRecords, ANewExpiryDateClearsTheProcessedMark) {
    const struct {
        RecordKind kind;
        DueTable due;
        QString table;
        RecordValues values;
    } kinds[] = {
        {RecordKind::Inspection, DueTable::Inspection, "cl_yjjlb", inspection()},
        {RecordKind::Insurance, DueTable::Insurance, "cl_bxjlb", insurance()},
    };
    for (const auto &k : kinds) {
        ASSERT_TRUE(add(k.kind, k.values).ok);
        const int iid = count(db(), "select max(iid) from " + k.table);
        const QString mark = "select sfcl from " + k.table;
        ASSERT_TRUE(markProcessed(db(), k.due, iid, true).ok);
        ASSERT_TRUE(changeRecord(db(), k.kind, InspectionMode::Inspection,
                                 with(k.values, "bz", "已通知"), iid, "admin")
                        .ok);
        EXPECT_EQ(text(db(), mark), "是") << k.table.toStdString();
        ASSERT_TRUE(changeRecord(db(), k.kind, InspectionMode::Inspection,
                                 with(k.values, "dqrq", "2026-03-01"), iid, "admin")
                        .ok);
        EXPECT_EQ(text(db(), mark), "否") << k.table.toStdString();
    }
}

TEST_P(VehicleRecords, AChangeKeepsThePlateOfAVehicleDeletedSince) {
    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    exec(db(), "delete from jx_clb where cphm='粤A1001学'");
    const int bx = count(db(), "select iid from cl_bxjlb");
    EXPECT_TRUE(changeRecord(db(), RecordKind::Insurance, InspectionMode::Inspection,
                             with(insurance(), "bz", "续保"), bx, "admin")
                    .ok);
    EXPECT_EQ(changeRecord(db(), RecordKind::Insurance, InspectionMode::Inspection,
                           with(insurance(), "cphm", "粤Z1学"), bx, "admin")
                  .message,
              "车牌号码粤Z1学未登记！");
}

TEST_P(VehicleRecords, QueriesFilterByPlateDatesAndBranch) {
    addBranch(db(), "东区");
    addVehicle(db(), "粤B2001学", "东区");
    ASSERT_TRUE(add(RecordKind::Repair, repair()).ok);
    ASSERT_TRUE(
        add(RecordKind::Repair, with(with(repair(), "cphm", "粤B2001学"), "fxmc", "东区")).ok);
    ASSERT_TRUE(add(RecordKind::Repair, with(repair(), "sxrq", "2023-01-05")).ok);
    auto plates = [&](const RecordFilter &f) {
        auto c = recordQuery(RecordKind::Repair, InspectionMode::Inspection, f);
        EXPECT_TRUE(c.ok());
        Query q(db(), c->select("cphm", "cl_wbjlb"));
        bindAll(q, c->binds);
        EXPECT_TRUE(q.exec());
        QStringList got;
        while (q.next()) got << q.value(0).toString();
        return got;
    };
    EXPECT_EQ(plates({"粤B", "", "", "所有分校"}), QStringList{"粤B2001学"});
    EXPECT_EQ(plates({"", "2024-01-01", "", "所有分校"}), (QStringList{"粤A1001学", "粤B2001学"}));
    EXPECT_EQ(plates({"", "", "2023-12-31", "所有分校"}), QStringList{"粤A1001学"});
    EXPECT_EQ(plates({"", "", "", "总校区"}), (QStringList{"粤A1001学", "粤A1001学"}));
    // Repairs open on every record.
    EXPECT_TRUE(
        recordOpeningQuery(RecordKind::Repair, InspectionMode::Inspection, {}).where.isEmpty());
}

TEST_P(VehicleRecords, DeleteRemovesOneRecord) {
    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    ASSERT_TRUE(add(RecordKind::Insurance, insurance()).ok);
    const int first = count(db(), "select min(iid) from cl_bxjlb");
    ASSERT_TRUE(deleteRecord(db(), RecordKind::Insurance, first).ok);
    EXPECT_EQ(count(db(), "select count(*) from cl_bxjlb"), 1);
    EXPECT_EQ(deleteRecordQuestion("粤A1001学"), "您确定要删除粤A1001学记录吗？");
}

QV_BOTH_BACKENDS(VehicleRecords);

#include <gtest/gtest.h>

#include "app/paged_model.h"
#include "coach_support.h"
#include "coaches/base_codes.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

class BaseCodes : public BackendTest {
protected:
    const Db &db() { return env->db(); }
    QString namesOf(const Condition &c, const QString &table, const QString &column) {
        PagedTableModel m(db(), table, {{column, column}});
        EXPECT_TRUE(m.setQuery(c).ok);
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.text(r, column);
        return out.join(QLatin1Char('|'));
    }
};

TEST_P(BaseCodes, SystemCodeChecksInOrderAndNamesAreUniqueOverEveryKind) {
    const struct {
        SystemCode code;
        QString message, control;
    } cases[] = {
        {{"", "", "", "民族"}, codes::kNameEmpty, "Edit2"},
        {{"", "测试族", "csz", ""}, codes::kKindEmpty, "ComboBox1"},
        // 汉族 is delivered as a 民族; the same name under another kind is still refused.
        {{"900", "汉族", "hz", "职称"}, codes::kDuplicate, "Edit2"},
    };
    const qint64 before = count(db(), "select count(*) from jx_xtbmb");
    for (const auto &c : cases) {
        const Status s = addSystemCode(db(), c.code);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.control, c.control);
    }
    EXPECT_EQ(count(db(), "select count(*) from jx_xtbmb"), before);
    // An empty code is fine, and a second entry of the new name is refused.
    ASSERT_TRUE(addSystemCode(db(), {"", "金牌教练", "jpjl", "职称"}).ok);
    EXPECT_EQ(addSystemCode(db(), {"", "金牌教练", "jpjl", "职务"}).message, codes::kDuplicate);
    EXPECT_EQ(count(db(), "select count(*) from jx_xtbmb where bmmc= :n", {{":n", "金牌教练"}}), 1);
}

TEST_P(BaseCodes, SystemCodeSearchByCodeNameOrInitials) {
    exec(db(), "delete from jx_xtbmb");
    ASSERT_TRUE(addSystemCode(db(), {"", "中级教练员", "zjjly", "职称"}).ok);
    ASSERT_TRUE(addSystemCode(db(), {"A1", "张家口车管所", "zjkcgs", "车管所"}).ok);
    ASSERT_TRUE(addSystemCode(db(), {"A2", "白色", "bs", "车辆颜色"}).ok);
    exec(db(), "insert into jx_xtbmb(bmmc,bz) values('无编码','民族')");  // code NULL
    const struct {
        QString code, name, expected;
    } cases[] = {
        // By name in pinyin: 白 bái, 张 zhāng, 中 zhōng.
        {"", "", "白色|张家口车管所|中级教练员"},  // NULL codes drop out of "like '%'"
        {"A", "", "白色|张家口车管所"},
        {"", "ZJ", "张家口车管所|中级教练员"},  // initials typed in capitals
        {"", "白", "白色"},
        {"A", "zj", "张家口车管所"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(systemCodesQuery(c.code, c.name), "jx_xtbmb", "bmmc"), c.expected)
            << c.code.toStdString() << "/" << c.name.toStdString();
    EXPECT_EQ(namesOf(systemCodesOnShow(), "jx_xtbmb", "bmmc").count('|'), 3);
}

TEST_P(BaseCodes, KindListsIgnoreTrailingBlanks) {
    exec(db(), "delete from jx_xtbmb");
    ASSERT_TRUE(addSystemCode(db(), {"", "白色", "bs", "车辆颜色"}).ok);
    ASSERT_TRUE(addSystemCode(db(), {"", "黑色", "hs", "车辆颜色"}).ok);
    ASSERT_TRUE(addSystemCode(db(), {"", "汉族", "hz", "民族"}).ok);
    EXPECT_EQ(systemCodeValues(db(), "车辆颜色 ")->join('|'), "白色|黑色");
    EXPECT_EQ(systemCodeValues(db(), "民族")->join('|'), "汉族");
}

TEST_P(BaseCodes, ServiceTypesSaveChangeAndSearchInTheirOrders) {
    EXPECT_EQ(addServiceType(db(), {"", "", "1", "", ""}).message, codes::kTypeNameEmpty);
    EXPECT_EQ(addServiceType(db(), {"陪练", "pl", "", "", ""}).message, codes::kChargeEmpty);
    EXPECT_FALSE(addServiceType(db(), {"陪练", "pl", "1x", "", ""}).ok);
    ASSERT_TRUE(addServiceType(db(), {"专车接送", "zcjs", "300", "上门接送", ""}).ok);
    ASSERT_TRUE(addServiceType(db(), {"陪练", "pl", "120.5", "", ""}).ok);
    ASSERT_TRUE(addServiceType(db(), {"住宿", "zs", "80", "", "含早餐"}).ok);
    EXPECT_EQ(addServiceType(db(), {"陪练", "pl", "1", "", ""}).message, codes::kDuplicate);
    EXPECT_EQ(namesOf(serviceTypesQuery("zs"), "jx_fwlxb", "lxmc"), "住宿");
    EXPECT_EQ(namesOf(serviceTypesQuery("Z"), "jx_fwlxb", "lxmc"), "专车接送|住宿");  // by iid
    EXPECT_EQ(namesOf(serviceTypesOnShow(), "jx_fwlxb", "lxmc").count('|'), 2);

    const qint64 iid = count(db(), "select iid from jx_fwlxb where lxmc='陪练'");
    EXPECT_EQ(changeServiceType(db(), iid, {"陪练", "pl", "", "x", ""}).message,
              codes::kChargeEmpty);
    ASSERT_TRUE(changeServiceType(db(), iid, {"陪练", "pl", "150", "两小时", "周末"}).ok);
    EXPECT_EQ(column(db(), "select sfbz from jx_fwlxb where iid= :i", {{":i", iid}}).toDouble(),
              150.0);
    EXPECT_EQ(column(db(), "select fwbz||bz from jx_fwlxb where iid= :i", {{":i", iid}}),
              "两小时周末");
}

TEST_P(BaseCodes, LicenceClassesMayRepeat) {
    const qint64 before = count(db(), "select count(*) from x_bkcxb where bkcx='C1'");
    EXPECT_EQ(addLicenceClass(db(), "").message, codes::kLicenceEmpty);
    ASSERT_TRUE(addLicenceClass(db(), "C1").ok);
    EXPECT_EQ(count(db(), "select count(*) from x_bkcxb where bkcx='C1'"), before + 1);
}

TEST_P(BaseCodes, ClassTypeSaveReplacesByName) {
    EXPECT_EQ(saveClassType(db(), "", "100").message, codes::kClassNameEmpty);
    ASSERT_TRUE(saveClassType(db(), "A", "").ok);
    EXPECT_EQ(column(db(), "select dj from jx_bjb where bjmc='A'").toDouble(), 0.0);
    ASSERT_TRUE(saveClassType(db(), "A", "3000").ok);
    EXPECT_EQ(column(db(), "select dj from jx_bjb where bjmc='A'").toDouble(), 3000.0);
    EXPECT_EQ(count(db(), "select count(*) from jx_bjb where bjmc='A'"), 1);
    // Not a number: nothing is written, the old price stays.
    EXPECT_FALSE(saveClassType(db(), "A", "abc").ok);
    EXPECT_EQ(column(db(), "select dj from jx_bjb where bjmc='A'").toDouble(), 3000.0);
    ASSERT_TRUE(deleteClassType(db(), "A").ok);
    EXPECT_EQ(count(db(), "select count(*) from jx_bjb"), 0);
}

TEST_P(BaseCodes, NamesAreStoredWithoutTheBlanksAroundThemAndBlanksAloneAreNoName) {
    const qint64 codesBefore = count(db(), "select count(*) from jx_xtbmb");
    const qint64 licencesBefore = count(db(), "select count(*) from x_bkcxb");
    const struct {
        const char *what;
        Status refused;
        QString message;
    } blanks[] = {
        {"system code", addSystemCode(db(), {"", "   ", "", "职称"}), codes::kNameEmpty},
        {"system code kind", addSystemCode(db(), {"", "金牌", "jp", "  "}), codes::kKindEmpty},
        {"service type", addServiceType(db(), {"  ", "", "1", "", ""}), codes::kTypeNameEmpty},
        {"licence class", addLicenceClass(db(), " "), codes::kLicenceEmpty},
        {"class type", saveClassType(db(), "  ", "100"), codes::kClassNameEmpty},
    };
    for (const auto &b : blanks) EXPECT_EQ(b.refused.message, b.message) << b.what;
    EXPECT_EQ(count(db(), "select count(*) from jx_xtbmb"), codesBefore);
    EXPECT_EQ(count(db(), "select count(*) from jx_fwlxb"), 0);
    EXPECT_EQ(count(db(), "select count(*) from x_bkcxb"), licencesBefore);
    EXPECT_EQ(count(db(), "select count(*) from jx_bjb"), 0);

    // "A " is the class type "A": the second save changes its price.
    ASSERT_TRUE(saveClassType(db(), "A", "3000").ok);
    ASSERT_TRUE(saveClassType(db(), "A ", "3200").ok);
    EXPECT_EQ(count(db(), "select count(*) from jx_bjb"), 1);
    EXPECT_EQ(column(db(), "select dj from jx_bjb where bjmc='A'").toDouble(), 3200.0);
    ASSERT_TRUE(addSystemCode(db(), {"", "金牌教练", "jpjl", "职称"}).ok);
    EXPECT_EQ(addSystemCode(db(), {"", " 金牌教练 ", "jpjl", "职称"}).message, codes::kDuplicate);
    ASSERT_TRUE(addServiceType(db(), {"陪练 ", "pl", "100", "", ""}).ok);
    EXPECT_EQ(addServiceType(db(), {"陪练", "pl", "1", "", ""}).message, codes::kDuplicate);
    ASSERT_TRUE(addLicenceClass(db(), " Z9 ").ok);
    EXPECT_EQ(count(db(), "select count(*) from x_bkcxb where bkcx='Z9'"), 1);
}

TEST_P(BaseCodes, UsageCountsTheRecordsThatNameTheEntry) {
    exec(db(), "insert into jx_jlb(jlxm,mz,zc,jzlx) values('王一','回族','中级教练员','C1')");
    exec(db(), "insert into jx_jlb(jlxm,mz,zc,jzlx) values('王二','回族','初级教练员','B2')");
    exec(db(), "insert into xjx_xyb(xyxm,sfzh,bkcx,bjmc) values('学一','1','B2','快班')");
    exec(db(), "insert into jx_fyb(djh,bkcx) values('CW1','B2')");
    ASSERT_TRUE(saveClassType(db(), "快班", "4000").ok);
    auto iidOf = [&](const char *sql) { return count(db(), sql); };

    auto hui =
        codeUsage(db(), CodeTable::SystemCode, iidOf("select iid from jx_xtbmb where bmmc='回族'"));
    ASSERT_TRUE(hui.ok());
    EXPECT_EQ(hui->total(), 2);
    EXPECT_EQ(deleteQuestion(*hui, "回族", "您确定要删除回族记录吗？"),
              "“回族”正被2条记录使用（教练2条）。\n您确定要删除回族记录吗？");
    auto han =
        codeUsage(db(), CodeTable::SystemCode, iidOf("select iid from jx_xtbmb where bmmc='汉族'"));
    EXPECT_EQ(deleteQuestion(*han, "汉族", "Q"), "Q");

    // B2 is used by a student, a receipt and a coach.
    auto b2 =
        codeUsage(db(), CodeTable::LicenceClass, iidOf("select iid from x_bkcxb where bkcx='B2'"));
    EXPECT_EQ(b2->total(), 3);
    // With B2 entered twice, deleting one row orphans nothing.
    ASSERT_TRUE(addLicenceClass(db(), "B2").ok);
    b2 = codeUsage(db(), CodeTable::LicenceClass,
                   iidOf("select min(iid) from x_bkcxb where bkcx='B2'"));
    EXPECT_EQ(b2->total(), 0);

    auto fast = classTypeUsage(db(), "快班");
    EXPECT_EQ(fast->total(), 1);
    EXPECT_EQ(fast->sentence("快班"), "“快班”正被1条记录使用（学员1条）。");
}

QV_BOTH_BACKENDS(BaseCodes);

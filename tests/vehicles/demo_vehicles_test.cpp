#include <gtest/gtest.h>

#include "admin/admin_ops.h"
#include "support/test_env.h"
#include "vehicle_support.h"
#include "vehicles/reminders.h"

using namespace qv;
using namespace qv::test::vehicles;
using qv::test::BackendTest;

class DemoVehicles : public BackendTest {};

TEST_P(DemoVehicles, TheDemoSchoolHasRepairsCodesAndSomethingDueOnFirstLogin) {
    admin::DemoOptions o;
    o.students = 1500;
    o.today = QDate(2024, 6, 1);
    ASSERT_TRUE(admin::fillDemo(env->db(), o).ok);
    const Db &db = env->db();
    EXPECT_GT(count(db, "select count(*) from cl_wbjlb"), count(db, "select count(*) from jx_clb"));
    EXPECT_EQ(count(db,
                    "select count(*) from cl_wbjlb w where not exists "
                    "(select 1 from jx_clb v where v.cphm=w.cphm)"),
              0);
    EXPECT_EQ(count(db, "select count(*) from cl_wbjlb where yjqcrq<sxrq"), 0);
    for (const char *kind : {"车管所", "保险种类", "保险公司", "修理单位"})
        EXPECT_GT(count(db, "select count(*) from jx_xtbmb where bz=:k", {{":k", kind}}), 0)
            << kind;
    // Within the two weeks' notice some insurance and inspection records are due, and a
    // few students registered almost three years ago still have no licence.
    auto due = vehicles::countDue(db, 14, 30, "所有分校", o.today);
    ASSERT_TRUE(due.ok());
    EXPECT_GE(due->insurance, 3);
    EXPECT_GE(due->inspection, 1);
    EXPECT_GT(due->threeYear, 0);
}

QV_BOTH_BACKENDS(DemoVehicles);

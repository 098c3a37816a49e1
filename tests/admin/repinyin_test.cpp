// `quorvel-admin repinyin`: the stored initials of people's names are brought in line
// with the surname readings once after an upgrade, in one transaction.

#include <gtest/gtest.h>

#include "admin/admin_ops.h"
#include "support/test_env.h"

using namespace qv;

namespace {

class Repinyin : public test::BackendTest {
protected:
    void insert(const QString &table, const QString &name, const QVariant &initials) {
        Query q(env->db(), QStringLiteral("insert into %1(xyxm,pyzjh) values(:n,:p)").arg(table));
        q.bind(":n", name).bind(":p", initials);
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    }
    QString initials(const QString &table, const QString &name) {
        Query q(env->db(), QStringLiteral("select pyzjh from %1 where xyxm= :n").arg(table));
        q.bind(":n", name);
        if (!q.exec() || !q.next()) return QStringLiteral("<none>");
        return q.text("pyzjh");
    }
};

TEST_P(Repinyin, RewritesThePeoplesInitialsThatChangedAndCountsThem) {
    // As an earlier version stored them: every character on its everyday reading.
    insert("xjx_xyb", "曾国藩", "cgf");
    insert("xjx_xyb", "单田芳", "dtf");
    insert("xjx_xyb", "张三", "zs");
    insert("xjx_xyb", "长孙无忌", "zswj");  // right already
    insert("jx_xyb", "区志坚", "qzj");
    insert("jx_ykb", "翟志刚", "dzg");
    insert("jx_fkb", "查良镛", QVariant());  // never computed
    // Names of things keep the everyday reading.
    Query item(env->db(),
               "insert into jx_fymcb(mc,dw,dj,pyzjh) values('单人辅导','次',100,'drfd')");
    ASSERT_TRUE(item.exec()) << item.error().toStdString();

    const auto counts = admin::recomputeNameInitials(env->db());
    ASSERT_TRUE(counts) << counts.message().toStdString();
    std::map<QString, std::pair<int, int>> byTable;
    for (const admin::RepinyinCount &c : *counts) byTable[c.table] = {c.rows, c.changed};
    EXPECT_EQ(byTable["xjx_xyb"], std::make_pair(4, 2));
    EXPECT_EQ(byTable["jx_xyb"], std::make_pair(1, 1));
    EXPECT_EQ(byTable["jx_ykb"], std::make_pair(1, 1));
    EXPECT_EQ(byTable["jx_fkb"], std::make_pair(1, 1));

    EXPECT_EQ(initials("xjx_xyb", "曾国藩"), "zgf");
    EXPECT_EQ(initials("xjx_xyb", "单田芳"), "stf");
    EXPECT_EQ(initials("xjx_xyb", "张三"), "zs");
    EXPECT_EQ(initials("xjx_xyb", "长孙无忌"), "zswj");
    EXPECT_EQ(initials("jx_xyb", "区志坚"), "ozj");
    EXPECT_EQ(initials("jx_ykb", "翟志刚"), "zzg");
    EXPECT_EQ(initials("jx_fkb", "查良镛"), "zly");
    Query kept(env->db(), "select pyzjh from jx_fymcb where mc='单人辅导'");
    ASSERT_TRUE(kept.exec() && kept.next());
    EXPECT_EQ(kept.text("pyzjh"), "drfd");

    // Run once more: nothing left to change.
    const auto again = admin::recomputeNameInitials(env->db());
    ASSERT_TRUE(again);
    for (const admin::RepinyinCount &c : *again) EXPECT_EQ(c.changed, 0) << c.table.toStdString();
}

TEST_P(Repinyin, AFailureLeavesEveryTableAsItWas) {
    insert("xjx_xyb", "曾国藩", "cgf");
    // The last table cannot be read: the rows already rewritten go back.
    ASSERT_TRUE(execSql(env->db(), "drop table jx_fkb"));
    const auto counts = admin::recomputeNameInitials(env->db());
    EXPECT_FALSE(counts);
    EXPECT_EQ(initials("xjx_xyb", "曾国藩"), "cgf");
}

QV_BOTH_BACKENDS(Repinyin);

}  // namespace

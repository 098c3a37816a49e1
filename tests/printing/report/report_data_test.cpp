// Reading what a report prints from the databases: the list reports take only the
// rows this workstation put into the shared work tables, in their order, on both
// backends; names that are not plain table names are refused.

#include <gtest/gtest.h>

#include "app/workstation.h"
#include "printing/report/builtin_reports.h"
#include "printing/report/layout.h"
#include "report_fixtures.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::report;
using qv::test::BackendTest;

namespace {

// Each TEST_P runs once per database backend through QV_BOTH_BACKENDS, and env supplies that
// backend's database.
class RosterRows : public BackendTest {};

// The sign-up table names its licence-class column bkcx, while the rosters use xxcx. sfzh ends in
// xh padded to two digits, so xh 3 gives "110105199001010003". Both workstations therefore reuse
// the same numbers.
Status insertRosterRow(const Db &db, const QString &table, const QString &gzz, int xh,
                       const QString &name) {
    const bool signUp = table == QLatin1String("xjx_dyb");
    Query q(db, QStringLiteral("insert into %1(gzz,xh,xyxm,xb,sfzh,%2) values(:gzz,:xh,:xyxm,'男',"
                               ":sfzh,'C1')")
                    .arg(table, signUp ? QStringLiteral("bkcx") : QStringLiteral("xxcx")));
    q.bind(":gzz", gzz).bind(":xh", xh).bind(":xyxm", name);
    q.bind(":sfzh", QStringLiteral("1101051990010100%1").arg(xh, 2, 10, QLatin1Char('0')));
    if (!q.exec()) return q.status();
    return Status::success();
}

}  // namespace

TEST_P(RosterRows, ListReportsReadOnlyThisWorkstationsRowsInTheirOrder) {
    struct Case {
        QString table;
        std::function<Result<builtin::BuiltinReport>(const Db &)> load;
        bool byXh;  // the sign-up sheet is ordered by xh, the rosters by iid
    };
    const Case cases[] = {
        {"xjx_dyb",
         [](const Db &db) { return builtin::signUpSheet(db, QStringLiteral("快乐驾校")); }, true},
        {"jx_sldyb", [](const Db &db) { return builtin::examApplicationRoster(db); }, false},
        {"jx_ykdyb", [](const Db &db) { return builtin::bookingRoster(db); }, false},
    };
    const QString me = workstationId();
    const QString other = QStringLiteral("另一台#4711");
    // Each case writes a different table, so rows from earlier cases cannot show up in later ones.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // Inserted out of xh order, interleaved with another workstation's rows.
        ASSERT_TRUE(insertRosterRow(env->db(), c.table, me, 2, "乙").ok);
        ASSERT_TRUE(insertRosterRow(env->db(), c.table, other, 1, "别人甲").ok);
        ASSERT_TRUE(insertRosterRow(env->db(), c.table, me, 1, "甲").ok);
        ASSERT_TRUE(insertRosterRow(env->db(), c.table, other, 2, "别人乙").ok);
        ASSERT_TRUE(insertRosterRow(env->db(), c.table, me, 3, "丙").ok);

        auto r = c.load(env->db());
        ASSERT_TRUE(r.ok()) << r.message().toStdString();
        const DataTable *rows = r->data.table(c.table);
        ASSERT_NE(rows, nullptr);
        QStringList names;
        for (int i = 0; i < rows->rowCount(); ++i)
            names << rows->value(i, rows->column("xyxm")).toString();
        // This workstation inserted xh 2, 1, 3. Ordered by xh this gives 甲, 乙, 丙. The rosters keep
        // insertion order, giving 乙, 甲, 丙.
        EXPECT_EQ(names,
                  c.byXh ? QStringList({"甲", "乙", "丙"}) : QStringList({"乙", "甲", "丙"}));

        // The printed pages are checked as well, so the other workstation's names must not reach
        // the output either.
        const PreparedReport printed = prepare(r->layout, r->data);
        QStringList texts;
        for (int p = 0; p < printed.pageCount(); ++p) texts += printed.texts(p);
        EXPECT_TRUE(texts.contains("丙"));
        EXPECT_FALSE(texts.contains("别人甲"));
        EXPECT_FALSE(texts.contains("别人乙"));
    }
}

TEST_P(RosterRows, TheSignUpSheetIsHeadedWithTheSchoolName) {
    auto r = builtin::signUpSheet(env->db(), QStringLiteral("阳光驾校"));
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    const PreparedReport printed = prepare(r->layout, r->data);
    // The table is empty here, yet the sheet still prints one page with its headings and page
    // number.
    ASSERT_EQ(printed.pageCount(), 1);
    const QStringList texts = printed.texts(0);
    EXPECT_EQ(texts.at(0), QStringLiteral("阳光驾校驾驶员申请登记表"));
    EXPECT_EQ(texts.at(1), QStringLiteral("阳光驾校第     期"));
    EXPECT_EQ(texts.last(), QStringLiteral("第1页"));
}

TEST_P(RosterRows, OnlyPlainNamesOfExistingTablesAreRead) {
    // Refused in turn: a table name carrying a second statement, an order with a direction, an
    // unknown table and an empty name.
    const std::pair<const char *, const char *> refused[] = {
        {"jx_sldyb; delete from userk", "iid"},
        {"jx_sldyb", "iid desc"},
        {"no_such_table", "iid"},
        {"", "iid"},
    };
    for (const auto &[table, order] : refused) {
        auto t = readWorkTable(env->db(), QString::fromUtf8(table), QString::fromUtf8(order));
        EXPECT_FALSE(t.ok()) << table << " / " << order;
    }
    // The upper-case name is accepted. In a fresh environment the table has no rows, but its
    // columns are still reported.
    auto ok = readWorkTable(env->db(), "JX_SLDYB", "iid", Rows::ThisWorkstation);
    ASSERT_TRUE(ok.ok()) << ok.message().toStdString();
    EXPECT_TRUE(ok->hasColumn("xyxm"));
    EXPECT_EQ(ok->rowCount(), 0);
}

QV_BOTH_BACKENDS(RosterRows);

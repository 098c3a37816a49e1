#include <gtest/gtest.h>

#include "app/menu_permissions.h"
#include "app/permission_lines.h"
#include "support/printers.h"

using namespace qv;

namespace {
QStringList enabledEntries(const std::vector<TopMenu> &menus) {
    QStringList out;
    for (const auto &t : menus)
        for (const auto &e : t.entries)
            if (!e.separator && e.enabled) out << e.name;
    return out;
}
}  // namespace

TEST(MenuPermissions, OperatorWithOnlyStudentRegistrationKeepsTopMenusHelpAndExit) {
    auto menus = mainMenuDefinition();
    applyMenuPermissions(menus, Grants::of({"s_xydj"}));
    enableHelpAndExit(menus);
    EXPECT_EQ(enabledEntries(menus), (QStringList{"s_xydj", "N9", "N4", "s_tc"}));
    for (const auto &t : menus) EXPECT_TRUE(t.enabled) << t.name.toStdString();
}

// A new operator, or one after "全部撤消", holds nothing: the menu must not fail open.
TEST(MenuPermissions, OperatorWithoutRowsGetsOnlyHelpAndExit) {
    auto menus = mainMenuDefinition();
    applyMenuPermissions(menus, Grants());
    enableHelpAndExit(menus);
    EXPECT_EQ(enabledEntries(menus), (QStringList{"N9", "N4", "s_tc"}));
    for (const char *entry : {"s_czygl", "s_sqgl", "s_csh", "s_sjbf"})
        EXPECT_FALSE(findEntry(menus, entry)->enabled) << entry;
}

TEST(MenuPermissions, OnlyTheAdministratorSeesEveryEntry) {
    auto menus = mainMenuDefinition();
    applyMenuPermissions(menus, Grants::administrator());
    int total = 0;
    for (const auto &t : menus)
        for (const auto &e : t.entries) total += e.separator ? 0 : 1;
    EXPECT_EQ(enabledEntries(menus).size(), total);
    // Granting every function by name is not the same as being the administrator.
    QStringList all;
    for (const auto &t : menus)
        for (const auto &e : t.entries) all << e.name;
    EXPECT_FALSE(Grants::of(all).isAdministrator());
}

TEST(Administrator, IsOneCodeInAnyLetterCase) {
    for (const char *code : {"admin", "Admin", "ADMIN", " aDmIn "})
        EXPECT_TRUE(isAdministratorCode(QString::fromLatin1(code))) << code;
    for (const char *code : {"admin1", "adm", "", "root", "ad min"})
        EXPECT_FALSE(isAdministratorCode(QString::fromLatin1(code))) << code;
}

TEST(MenuPermissions, RowsOrderDoesNotMatterAndUnknownNamesAreIgnored) {
    auto a = mainMenuDefinition();
    auto b = mainMenuDefinition();
    applyMenuPermissions(a, Grants::of({"N13", "s_fycxtj", "nonsense", "m_fygl"}));
    applyMenuPermissions(b, Grants::of({"m_fygl", "nonsense", "s_fycxtj", "N13"}));
    EXPECT_EQ(enabledEntries(a), enabledEntries(b));
    // Help and exit are never gated.
    EXPECT_EQ(enabledEntries(a), (QStringList{"N13", "s_fycxtj", "N9", "N4", "s_tc"}));
}

TEST(MenuPermissions, ExitMenuIsNeverGated) {
    auto menus = mainMenuDefinition();
    applyMenuPermissions(menus, Grants::of({"s_xydj"}));
    ASSERT_EQ(menus.back().name, "m_tcgl");
    EXPECT_TRUE(menus.back().entries.front().enabled);
}

TEST(MenuDefinition, HasSevenTopMenusWithHiddenEntriesPresent) {
    const auto menus = mainMenuDefinition();
    ASSERT_EQ(menus.size(), 7u);
    const QStringList hidden = {"s_fwlxsz", "s_fkgl", "s_xskjdgl", "s_kssq", "s_yk",  "s_ek",
                                "s_sk",     "s_xygl", "s_xyjdgl",  "s_tkgl", "s_nsjl"};
    for (const QString &h : hidden) {
        const MenuEntry *e = findEntry(menus, h);
        ASSERT_NE(e, nullptr) << h.toStdString();
        EXPECT_TRUE(e->hidden) << h.toStdString();
    }
    EXPECT_TRUE(menus[3].hidden);  // 查询统计报表管理
    EXPECT_FALSE(findEntry(menus, "s_xydj")->hidden);
    EXPECT_FALSE(findEntry(menus, "s_sjbf")->hidden);  // backs up the real data
}

TEST(PermissionLines, AllowsByAllOrTheActionsWord) {
    const struct {
        const char *list;
        const char *word;
        bool allowed;
    } cases[] = {
        {"所有|", "删除", true},           {"新增保存|修改|", "修改", true},
        {"新增保存|修改|", "删除", false}, {"", "修改", false},
        {"修改保存|", "修改", false},  // whole lines only
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            PermissionLines::fromList(QString::fromUtf8(c.list)).allows(QString::fromUtf8(c.word)),
            c.allowed)
            << c.list << " / " << c.word;
    EXPECT_EQ(PermissionLines::fromList("所有|修改|").lines(), (QStringList{"所有", "修改", ""}));
}

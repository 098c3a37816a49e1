// Operators and grants: the checks of a save, the protection of "admin", passwords kept
// as hashes, and grant-all / revoke-all as single steps.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "admin/operators.h"
#include "app/audit.h"
#include "app/menu_permissions.h"
#include "app/password.h"
#include "app/ui/main_window.h"
#include "schema/ddl.h"
#include "support/test_env.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::admin;
using qv::test::BackendTest;

namespace {

OperatorDraft clerk(const QString &code = QStringLiteral("clerk"),
                    const QString &number = QStringLiteral("002")) {
    return {code,
            QStringLiteral("王芳"),
            number,
            QStringLiteral("总校区"),
            {QStringLiteral("修改"), QStringLiteral("新增保存")}};
}

int count(const Db &db, const QString &sql, const QString &bindName = {},
          const QVariant &value = {}) {
    Query q(db, sql);
    if (!bindName.isEmpty()) q.bind(bindName, value);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

QStringList grantNames(const Db &db, const QString &code) {
    QStringList names;
    for (const Grant &g : grantsOf(db, code)) names << g.ename;
    return names;
}

int catalogueSize(const Db &db) {
    return count(db, "select count(*) from fcd") + count(db, "select count(*) from scd");
}

}  // namespace

class Operators : public BackendTest {};

TEST_P(Operators, SaveChecksComeInOrderAndNameTheirField) {
    const struct {
        OperatorDraft draft;
        const char *message;
        const char *control;
    } cases[] = {
        {{"", "王芳", "002", "总校区", {"所有"}}, "请输入用户代号!", "DBEdit1"},
        {{"c1", " ", "002", "总校区", {"所有"}}, "请输入用户姓名!", "DBEdit2"},
        {{"c1", "王芳", "", "总校区", {"所有"}}, "请输入用户ID号!", "DBEdit3"},
        {{"c1", "王芳", "01", "总校区", {"所有"}}, "输入用户ID号长度应为3位!", "DBEdit3"},
        {{"c1", "王芳", "0012", "总校区", {"所有"}}, "输入用户ID号长度应为3位!", "DBEdit3"},
        {{"c1", "王芳", "002", "", {"所有"}}, "分校名称不能为空!", "ComboBox1"},
        {{"c1", "王芳", "002", "总校区", {}}, "至少要选择一项权限！", "cqx1"},
        {{"c1", "王芳", "001", "总校区", {"所有"}}, "用户ID不能重复！", "DBEdit3"},  // admin's
    };
    for (const auto &c : cases) {
        const Status s = saveOperator(env->db(), c.draft, "5", 0);
        EXPECT_FALSE(s.ok) << c.message;
        EXPECT_EQ(s.message, QString::fromUtf8(c.message));
        EXPECT_EQ(s.control, QLatin1String(c.control)) << c.message;
    }
    EXPECT_EQ(count(env->db(), "select count(*) from userk"), 1);
}

TEST_P(Operators, NewOperatorKeepsOnlyAHashAndTheWordsInTheirFixedOrder) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4321", 0).ok);
    const auto rows = listOperators(env->db());
    ASSERT_EQ(rows.size(), 2u);
    const OperatorRow &r = rows[1];
    EXPECT_EQ(r.words, "新增保存|修改|");
    EXPECT_EQ(r.number, "002");
    Query q(env->db(), "select pd from userk where dm='clerk'");
    ASSERT_TRUE(q.exec() && q.next());
    const QString stored = q.text("pd");
    EXPECT_FALSE(stored.contains("4321"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, "4321"));

    // The same number a second time is refused; a duplicate code fails at the store.
    EXPECT_EQ(saveOperator(env->db(), clerk("other", "002"), "1", 0).message, "用户ID不能重复！");
    EXPECT_EQ(saveOperator(env->db(), clerk("clerk", "003"), "1", 0).message,
              "用户重复，请重新输入!");
}

// One administrator, recognised in any letter case: nobody becomes it by a change of
// code, none is created beside it, and its own code stays.
TEST_P(Operators, TheAdministratorIsOneWhateverTheLetterCase) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    const int clerkIid = listOperators(env->db())[1].iid;
    const int adminIid = listOperators(env->db())[0].iid;
    for (const char *code : {"Admin", "ADMIN", " admin "}) {
        OperatorDraft renamed = clerk(QString::fromLatin1(code));
        EXPECT_EQ(saveOperator(env->db(), renamed, "4", clerkIid).message, "超级用户不能修改！")
            << code;
        EXPECT_FALSE(saveOperator(env->db(), clerk(QString::fromLatin1(code), "009"), "4", 0).ok)
            << code;
        OperatorDraft admin{QString::fromLatin1(code), "管理员", "001", "所有分校", {"所有"}};
        if (QString::fromLatin1(code).trimmed() != "admin")
            EXPECT_EQ(saveOperator(env->db(), admin, "4", adminIid).message, "超级用户不能修改！")
                << code;
    }
    const auto rows = listOperators(env->db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, "admin");
    EXPECT_EQ(rows[1].code, "clerk");
    // Its name, number, branch and password may still change; the code may not.
    OperatorDraft same{"admin", "系统管理员", "001", "所有分校", {"所有"}};
    EXPECT_TRUE(saveOperator(env->db(), same, "4", adminIid).ok);
}

TEST_P(Operators, ChangesOfOperatorsAndGrantsAreInTheAuditTrail) {
    audit::setOperator(env->db(), "admin");
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    ASSERT_TRUE(grantAll(env->db(), "clerk").ok);
    ASSERT_TRUE(revokeAll(env->db(), "clerk").ok);
    ASSERT_TRUE(changePassword(env->db(), "clerk", "4", "5").ok);
    Query q(env->db(), "select lx,dx,czy,qz,hz from jx_czjl order by iid");
    ASSERT_TRUE(q.exec());
    QStringList kinds;
    while (q.next()) {
        kinds << q.text("lx");
        EXPECT_EQ(q.text("czy"), "admin");
        // No password and no hash in the trail.
        EXPECT_FALSE(q.text("qz").contains("argon2") || q.text("hz").contains("argon2"));
        EXPECT_FALSE(q.text("hz").contains("pd="));
    }
    EXPECT_EQ(kinds, (QStringList{"操作员新增", "操作授权", "撤消授权", "操作员口令修改"}));
}

TEST_P(Operators, AdminAndTheLastOperatorAreNeverDeleted) {
    const int adminIid = listOperators(env->db())[0].iid;
    EXPECT_EQ(checkDelete(env->db(), true).message, "系统至少要有一条用户登录记录!");
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    EXPECT_TRUE(checkDelete(env->db(), true).ok);
    EXPECT_EQ(checkDelete(env->db(), false).message, "没有数据记录可删除了!");
    EXPECT_EQ(deleteOperator(env->db(), adminIid).message, "超级用户，不能删除!");
    const int clerkIid = listOperators(env->db())[1].iid;
    ASSERT_TRUE(deleteOperator(env->db(), clerkIid).ok);
    EXPECT_EQ(listOperators(env->db()).size(), 1u);
}

TEST_P(Operators, PasswordChangeNeedsTheOldPassword) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    EXPECT_EQ(changePassword(env->db(), "clerk", "5", "77").message, "原密码输入不对！");
    Query q(env->db(), "select pd from userk where dm='clerk'");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(verifyPassword(q.text("pd"), "4"));

    ASSERT_TRUE(changePassword(env->db(), "clerk", "4", "77").ok);
    Query again(env->db(), "select pd from userk where dm='clerk'");
    ASSERT_TRUE(again.exec() && again.next());
    EXPECT_TRUE(verifyPassword(again.text("pd"), "77"));
    EXPECT_FALSE(verifyPassword(again.text("pd"), "4"));
}

TEST_P(Operators, GrantByButtonAddsAgainWhileReplacingKeepsOneRow) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    const Function main{"m_rccl", "日常处理"};
    const Function sub{"s_xydj", "学员登记"};
    ASSERT_TRUE(grantFunctions(env->db(), "clerk", main, &sub, false).ok);
    ASSERT_TRUE(grantFunctions(env->db(), "clerk", main, &sub, false).ok);
    EXPECT_EQ(grantNames(env->db(), "clerk").count("s_xydj"), 2);
    ASSERT_TRUE(grantFunctions(env->db(), "clerk", main, &sub, true).ok);
    EXPECT_EQ(grantNames(env->db(), "clerk").count("s_xydj"), 1);
    EXPECT_EQ(grantNames(env->db(), "clerk").count("m_rccl"), 1);

    // A main function brings every sub-function of its menu.
    ASSERT_TRUE(grantFunctions(env->db(), "clerk", {"m_xtwh", "系统维护"}, nullptr, true).ok);
    const QStringList names = grantNames(env->db(), "clerk");
    for (const char *e : {"m_xtwh", "s_czygl", "s_sqgl", "s_sjbf", "s_csh"})
        EXPECT_TRUE(names.contains(QLatin1String(e))) << e;
    EXPECT_EQ(grantFunctions(env->db(), " ", main, &sub, false).message, "代号不能为空！");
}

// The administrator holds every right by being the administrator: granting to it could
// only ever narrow what it sees, so its grants and words are not edited at all.
TEST_P(Operators, TheAdministratorsRightsAreNotEditable) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    ASSERT_TRUE(grantAll(env->db(), "clerk").ok);
    const Function rccl{"m_rccl", "日常处理"};
    const Function xydj{"s_xydj", "学员登记"};
    const int clerkGrantIid = grantsOf(env->db(), "clerk").front().iid;
    for (const char *code : {"admin", " ADMIN ", "Admin"}) {
        EXPECT_EQ(grantAll(env->db(), code).message, "超级用户不能修改!") << code;
        EXPECT_EQ(grantFunctions(env->db(), code, rccl, &xydj, true).message, "超级用户不能修改!");
        EXPECT_EQ(revokeGrant(env->db(), code, clerkGrantIid).message, "超级用户不能修改!");
        EXPECT_EQ(revokeAll(env->db(), code).message, "超级用户不能修改!");
    }
    EXPECT_TRUE(grantsOf(env->db(), "admin").empty());
    const int adminIid = listOperators(env->db())[0].iid;
    EXPECT_EQ(setPermissionWords(env->db(), adminIid, {"修改"}).message, "超级用户不能修改!");
    EXPECT_EQ(listOperators(env->db())[0].words, "所有|");

    const int clerkGrant = grantsOf(env->db(), "clerk").front().iid;
    ASSERT_TRUE(revokeGrant(env->db(), "clerk", clerkGrant).ok);
    EXPECT_EQ(int(grantsOf(env->db(), "clerk").size()), catalogueSize(env->db()) - 1);
    ASSERT_TRUE(revokeAll(env->db(), "clerk").ok);
    EXPECT_TRUE(grantsOf(env->db(), "clerk").empty());
}

// Grant-all used to park its rows under the code "K" and rename them at the end: the
// grants of an operator whose code is "K" moved to whoever was granted next.
TEST_P(Operators, GrantAllLeavesEveryOtherOperatorsGrantsAlone) {
    ASSERT_TRUE(saveOperator(env->db(), clerk("K", "003"), "4", 0).ok);
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    const Function main{"m_rccl", "日常处理"};
    const Function sub{"s_xydj", "学员登记"};
    ASSERT_TRUE(grantFunctions(env->db(), "K", main, &sub, true).ok);

    ASSERT_TRUE(grantAll(env->db(), "clerk").ok);
    EXPECT_EQ(grantNames(env->db(), "K"), (QStringList{"m_rccl", "s_xydj"}));
    EXPECT_EQ(int(grantsOf(env->db(), "clerk").size()), catalogueSize(env->db()));
}

// A failure halfway through grant-all must leave the operator's grants as they were,
// with no rows left under any other code.
TEST_P(Operators, GrantAllFailingHalfwayChangesNothing) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    const Function main{"m_rccl", "日常处理"};
    const Function sub{"s_xydj", "学员登记"};
    ASSERT_TRUE(grantFunctions(env->db(), "clerk", main, &sub, true).ok);
    // The sub-function catalogue goes missing: the second half of the work fails.
    ASSERT_TRUE(execSql(env->db(), "drop table scd").ok);

    EXPECT_FALSE(grantAll(env->db(), "clerk").ok);
    EXPECT_EQ(grantNames(env->db(), "clerk"), (QStringList{"m_rccl", "s_xydj"}));
    EXPECT_EQ(count(env->db(), "select count(*) from yhqxb"), 2);
}

TEST_P(Operators, TwoAdministratorsGrantingAllAtOnceLeaveOneSetEach) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    ASSERT_TRUE(saveOperator(env->db(), clerk("clerk2", "003"), "4", 0).ok);
    const QString codes[] = {"clerk", "clerk2"};
    const auto errors = test::runTwoWorkstations(env->dbhouse().centralConfig(env->server()),
                                                 "grant_all", 8, [&](const Db &db, int which, int) {
                                                     const Status s = grantAll(db, codes[which]);
                                                     return s ? QString() : s.message;
                                                 });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join("; ").toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join("; ").toStdString();
    EXPECT_EQ(int(grantsOf(env->db(), "clerk").size()), catalogueSize(env->db()));
    EXPECT_EQ(int(grantsOf(env->db(), "clerk2").size()), catalogueSize(env->db()));
    EXPECT_EQ(count(env->db(), "select count(*) from yhqxb where loginuser='K'"), 0);
}

TEST_P(Operators, PermissionWordsAndBranchAreChangedInPlace) {
    ASSERT_TRUE(saveOperator(env->db(), clerk(), "4", 0).ok);
    const int iid = listOperators(env->db())[1].iid;
    EXPECT_EQ(setPermissionWords(env->db(), iid, {}).message, "至少要选择一项权限！");
    ASSERT_TRUE(setPermissionWords(env->db(), iid, {"导出Excel", "所有"}).ok);
    ASSERT_TRUE(setBranch(env->db(), "clerk", "所有分校").ok);
    const OperatorRow r = listOperators(env->db())[1];
    EXPECT_EQ(r.words, "所有|导出Excel|");
    EXPECT_EQ(r.branch, "所有分校");
    EXPECT_EQ(wordsOf(r.words), (QStringList{"所有", "导出Excel"}));
}

QV_BOTH_BACKENDS(Operators);

// The main window gates its menu by the grants read at login: a change of grants shows
// at the operator's next login.
class OperatorLogin : public BackendTest {
protected:
    bool login(TFormmainjx &window, const QString &code, const QString &pw) {
        env->ui().onExec = [code, pw](QDialog *d) {
            if (d->objectName() != QLatin1String("Tloginfm")) return int(QDialog::Rejected);
            d->findChild<QLineEdit *>("Edit1")->setText(code);
            d->findChild<QLineEdit *>("Edit2")->setText(pw);
            d->findChild<QPushButton *>("spSkinButton3")->click();
            return d->result();
        };
        return window.runLogin();
    }
    static QStringList enabledEntries(TFormmainjx &window) {
        QStringList enabled;
        for (const TopMenu &top : mainMenuDefinition())
            for (const MenuEntry &e : top.entries)
                if (!e.separator && window.action(e.name)->isEnabled()) enabled << e.name;
        return enabled;
    }
    WindowRegistry registry;
};

TEST_P(OperatorLogin, MenuFollowsTheGrantsAtTheNextLogin) {
    OperatorDraft d{"reg", "李明", "004", "总校区", {"新增保存"}};
    ASSERT_TRUE(saveOperator(env->db(), d, "246", 0).ok);
    const Function rccl{"m_rccl", "日常处理"};
    const Function xydj{"s_xydj", "学员登记"};
    const Function zlsl{"s_zlsl", "体检单打印"};
    ASSERT_TRUE(grantFunctions(env->db(), "reg", rccl, &xydj, true).ok);
    ASSERT_TRUE(grantFunctions(env->db(), "reg", rccl, &zlsl, true).ok);
    {
        TFormmainjx window(env->ctx(), registry);
        ASSERT_TRUE(login(window, "reg", "246"));
        EXPECT_EQ(enabledEntries(window), (QStringList{"s_xydj", "s_zlsl", "N9", "N4", "s_tc"}));

        // Granted while logged in: nothing changes until the next login.
        ASSERT_TRUE(grantAll(env->db(), "reg").ok);
        EXPECT_FALSE(window.action("s_csh")->isEnabled());
    }
    TFormmainjx next(env->ctx(), registry);
    ASSERT_TRUE(login(next, "reg", "246"));
    for (const TopMenu &top : mainMenuDefinition())
        for (const MenuEntry &e : top.entries)
            if (!e.separator && !e.hidden)
                EXPECT_TRUE(next.action(e.name)->isEnabled()) << e.name.toStdString();
}

QV_BOTH_BACKENDS(OperatorLogin);

#include "admin/operators.h"

#include <functional>

#include "admin/server_rights.h"

#include "app/audit.h"
#include "app/grants.h"
#include "app/password.h"

namespace qv::admin {

namespace {
const QString kTip = QStringLiteral("提示");
// The administrator holds every right by being the administrator; nothing to edit.
const QString kAdministratorFixed = QStringLiteral("超级用户不能修改!");

Status run(Query &q) {
    return q.exec() ? Status::success() : q.status();
}

// Holds the operator's row until the transaction ends, so two administrators changing
// the same operator's grants take turns instead of mixing their rows.
Status lockOperator(Transaction &tx, const QString &code) {
    Query q(tx,
            QStringLiteral("select dm from userk where dm=:dm") + tx.db().dialect().forUpdate());
    q.bind(QStringLiteral(":dm"), code);
    return run(q);
}

Status addGrant(Transaction &tx, const QString &code, const QString &ename, const QString &cname) {
    Query q(tx, QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) "
                               "values(:t0,:t1,:t2)"));
    q.bind(QStringLiteral(":t0"), code);
    q.bind(QStringLiteral(":t1"), ename);
    q.bind(QStringLiteral(":t2"), cname);
    return run(q);
}

Status removeGrant(Transaction &tx, const QString &code, const QString &ename) {
    Query q(tx, QStringLiteral("delete from yhqxb where funcename=:fdde and loginuser= :user"));
    q.bind(QStringLiteral(":fdde"), ename);
    q.bind(QStringLiteral(":user"), code);
    return run(q);
}

// An operator's row as the audit trail shows it: never the password's hash.
Statement operatorRow(const QString &code) {
    return {QStringLiteral("select dm,loginuser,userid,fdmc,qxmc from userk where dm=:dm"),
            {{QStringLiteral(":dm"), code}}};
}
Statement operatorRowById(int iid) {
    return {QStringLiteral("select dm,loginuser,userid,fdmc,qxmc from userk where iid=:iid"),
            {{QStringLiteral(":iid"), iid}}};
}
Statement grantRows(const QString &code) {
    return {QStringLiteral("select funcename from yhqxb where loginuser=:u order by funcename"),
            {{QStringLiteral(":u"), code}}};
}

// Runs a change of operators or grants with its entry in the audit trail, in one
// transaction: the rows `select` returns before and after.
Status audited(const Db &db, const QString &kind, const QString &subject, const Statement &select,
               const std::function<Status(Transaction &)> &change) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        audit::Change trail(kind, subject, select);
        if (Status s = trail.begin(tx); !s) return s;
        if (Status s = change(tx); !s) return s;
        return trail.finish(tx);
    });
}

int operatorCount(const Db &db) {
    Query q(db, QStringLiteral("select count(*) from userk"));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}
}  // namespace

const QStringList &permissionWords() {
    static const QStringList words{QStringLiteral("所有"), QStringLiteral("新增保存"),
                                   QStringLiteral("修改"), QStringLiteral("删除"),
                                   QStringLiteral("导出Excel")};
    return words;
}

QString permissionText(const QStringList &chosen) {
    QString text;
    for (const QString &w : permissionWords())
        if (chosen.contains(w)) text += w + QLatin1Char('|');
    return text;
}

QStringList wordsOf(const QString &permissionText) {
    QStringList words;
    for (const QString &w : permissionText.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        words << w.trimmed();
    return words;
}

bool isAdminCode(const QString &code) {
    return isAdministratorCode(code);
}

std::vector<OperatorRow> listOperators(const Db &db) {
    std::vector<OperatorRow> rows;
    Query q(db, QStringLiteral("select iid,dm,loginuser,userid,fdmc,qxmc from userk order by iid"));
    if (!q.exec()) return rows;
    while (q.next())
        rows.push_back({q.value(QStringLiteral("iid")).toInt(), q.text(QStringLiteral("dm")),
                        q.text(QStringLiteral("loginuser")), q.text(QStringLiteral("userid")),
                        q.text(QStringLiteral("fdmc")), q.text(QStringLiteral("qxmc"))});
    return rows;
}

QStringList branchNames(const Db &db) {
    QStringList names;
    Query q(db, QStringLiteral("select * from jx_dwmcb order by dwmc collate pinyin"));
    if (q.exec())
        while (q.next()) names << q.text(QStringLiteral("dwmc"));
    return names;
}

Status checkOperator(const Db &db, const OperatorDraft &d, bool isNew) {
    if (d.code.trimmed().isEmpty())
        return Status::failure(QStringLiteral("请输入用户代号!"), QStringLiteral("DBEdit1"));
    if (d.name.trimmed().isEmpty())
        return Status::failure(QStringLiteral("请输入用户姓名!"), QStringLiteral("DBEdit2"));
    if (d.number.isEmpty())
        return Status::failure(QStringLiteral("请输入用户ID号!"), QStringLiteral("DBEdit3"));
    if (d.number.size() != 3)
        return Status::failure(QStringLiteral("输入用户ID号长度应为3位!"),
                               QStringLiteral("DBEdit3"));
    if (d.branch.trimmed().isEmpty())
        return Status::failure(QStringLiteral("分校名称不能为空!"), QStringLiteral("ComboBox1"));
    if (permissionText(d.words).isEmpty())
        return Status::failure(QStringLiteral("至少要选择一项权限！"), QStringLiteral("cqx1"));
    if (isNew) {
        Query q(db, QStringLiteral("select * from userk where userid=:userid"));
        q.bind(QStringLiteral(":userid"), d.number);
        if (!q.exec()) return q.status();
        if (q.next())
            return Status::failure(QStringLiteral("用户ID不能重复！"), QStringLiteral("DBEdit3"));
    }
    return Status::success();
}

Status saveOperator(const Db &db, const OperatorDraft &d, const QString &password, int iid) {
    if (Status s = checkOperator(db, d, iid == 0); !s) return s;
    const QString hash = hashPassword(password.isEmpty() ? kDefaultPassword : password);
    const QString kind = iid == 0 ? QStringLiteral("操作员新增") : QStringLiteral("操作员修改");
    const Statement row = iid == 0 ? operatorRow(d.code.trimmed()) : operatorRowById(iid);
    Status stored = audited(db, kind, d.code.trimmed(), row, [&](Transaction &tx) -> Status {
        if (iid != 0) {
            // The administrator's code stays as it is whatever the form says.
            Query old(tx, QStringLiteral("select dm from userk where iid=:iid"));
            old.bind(QStringLiteral(":iid"), iid);
            if (!old.exec()) return old.status();
            if (!old.next()) return Status::failure(QStringLiteral("记录已被删除"));
            // There is one administrator: its code is never changed, and no other
            // operator becomes it by a change of letter case.
            const QString oldCode = old.text(QStringLiteral("dm"));
            if (isAdminCode(oldCode) ? oldCode != d.code.trimmed() : isAdminCode(d.code))
                return Status::failure(QStringLiteral("超级用户不能修改！"),
                                       QStringLiteral("DBEdit1"));
            if (Status r = renameOperatorRole(tx, oldCode, d.code.trimmed()); !r) return r;
        } else if (isAdminCode(d.code)) {
            return Status::failure(QStringLiteral("用户重复，请重新输入!"));
        }
        Query q(tx, iid == 0
                        ? QStringLiteral("insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
                                         "values(:dm,:loginuser,:pd,:userid,:fdmc,:qxmc)")
                        : QStringLiteral("update userk set dm=:dm,loginuser=:loginuser,pd=:pd,"
                                         "userid=:userid,fdmc=:fdmc,qxmc=:qxmc where iid=:iid"));
        q.bind(QStringLiteral(":dm"), d.code.trimmed());
        q.bind(QStringLiteral(":loginuser"), d.name.trimmed());
        q.bind(QStringLiteral(":pd"), hash);
        q.bind(QStringLiteral(":userid"), d.number);
        q.bind(QStringLiteral(":fdmc"), d.branch);
        q.bind(QStringLiteral(":qxmc"), permissionText(d.words));
        if (iid != 0) q.bind(QStringLiteral(":iid"), iid);
        if (!q.exec()) {
            if (q.isUniqueViolation())
                return Status::failure(QStringLiteral("用户重复，请重新输入!"));
            return q.status();
        }
        // The server's role of the operator changes with the row, or neither does.
        return setOperatorRole(tx, d.code.trimmed(),
                               password.isEmpty() ? kDefaultPassword : password,
                               isAdminCode(d.code));
    });
    return stored;
}

Status checkDelete(const Db &db, bool rowShown) {
    if (operatorCount(db) == 1)
        return Status::failure(QStringLiteral("系统至少要有一条用户登录记录!"));
    if (!rowShown) return Status::failure(QStringLiteral("没有数据记录可删除了!"));
    return Status::success();
}

Status deleteOperator(const Db &db, int iid) {
    return audited(db, QStringLiteral("操作员删除"), QString(), operatorRowById(iid),
                   [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("select dm from userk where iid=:iid") +
                                       db.dialect().forUpdate());
                       q.bind(QStringLiteral(":iid"), iid);
                       if (!q.exec()) return q.status();
                       if (!q.next()) return Status::success();  // already gone
                       if (isAdminCode(q.text(QStringLiteral("dm"))))
                           return Status::failure(QStringLiteral("超级用户，不能删除!"));
                       // Counted inside the transaction: two workstations deleting the last two
                       // operators at once must not leave none.
                       Query all(
                           tx, QStringLiteral("select iid from userk") + db.dialect().forUpdate());
                       if (!all.exec()) return all.status();
                       int n = 0;
                       while (all.next()) ++n;
                       if (n <= 1)
                           return Status::failure(QStringLiteral("系统至少要有一条用户登录记录!"));
                       const QString code = q.text(QStringLiteral("dm"));
                       Query del(tx, QStringLiteral("delete from userk where iid=:iid"));
                       del.bind(QStringLiteral(":iid"), iid);
                       if (Status s = run(del); !s) return s;
                       return dropOperatorRole(tx, code);
                   });
}

Status changePassword(const Db &db, const QString &code, const QString &oldPassword,
                      const QString &newPassword) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        // The trail says that it changed and who did it; what it became is nobody's to read.
        if (Status s = audit::record(tx, {QStringLiteral("操作员口令修改"), code, {}, {}}); !s)
            return s;
        Query q(tx,
                QStringLiteral("select pd from userk where dm= :sm") + db.dialect().forUpdate());
        q.bind(QStringLiteral(":sm"), code);
        if (!q.exec()) return q.status();
        if (!q.next() || !verifyPassword(q.text(QStringLiteral("pd")), oldPassword))
            return Status::failure(QStringLiteral("原密码输入不对！"));
        Query up(tx, QStringLiteral("update userk set pd=:aaspd where dm=:qdsm"));
        up.bind(QStringLiteral(":aaspd"), hashPassword(newPassword));
        up.bind(QStringLiteral(":qdsm"), code);
        if (Status s = run(up); !s) return s;
        return setOperatorRole(tx, code, newPassword, isAdminCode(code));
    });
}

Status setPassword(const Db &db, const QString &code, const QString &newPassword) {
    const QString c = code.trimmed();
    return inTransaction(db, [&](Transaction &tx) -> Status {
        if (Status s = lockOperator(tx, c); !s) return s;
        Query up(tx, QStringLiteral("update userk set pd=:pd where dm=:dm"));
        up.bind(QStringLiteral(":pd"), hashPassword(newPassword));
        up.bind(QStringLiteral(":dm"), c);
        if (!up.exec()) return up.status();
        if (up.numRowsAffected() != 1)
            return Status::failure(QStringLiteral("没有这个操作员：") + c);
        if (Status s = audit::record(tx, {QStringLiteral("操作员口令修改"), c, {}, {}}); !s)
            return s;
        return setOperatorRole(tx, c, newPassword, isAdminCode(c));
    });
}

Status disableOperator(const Db &db, const QString &code) {
    const QString c = code.trimmed();
    if (isAdminCode(c)) return Status::failure(QStringLiteral("超级用户不能停用！"));
    return audited(db, QStringLiteral("操作员停用"), c, operatorRow(c),
                   [&](Transaction &tx) -> Status {
                       if (Status s = lockOperator(tx, c); !s) return s;
                       // A stored value that is not a hash never matches a typed password.
                       Query up(tx, QStringLiteral("update userk set pd=:pd where dm=:dm"));
                       up.bind(QStringLiteral(":pd"), kDisabledPassword);
                       up.bind(QStringLiteral(":dm"), c);
                       if (!up.exec()) return up.status();
                       if (up.numRowsAffected() != 1)
                           return Status::failure(QStringLiteral("没有这个操作员：") + c);
                       return disableOperatorRole(tx, c);
                   });
}

Status setPermissionWords(const Db &db, int iid, const QStringList &words) {
    const QString text = permissionText(words);
    if (text.isEmpty()) return Status::failure(QStringLiteral("至少要选择一项权限！"));
    return audited(db, QStringLiteral("操作员权限修改"), QString(), operatorRowById(iid),
                   [&](Transaction &tx) -> Status {
                       Query dm(tx, QStringLiteral("select dm from userk where iid=:iid"));
                       dm.bind(QStringLiteral(":iid"), iid);
                       if (!dm.exec()) return dm.status();
                       if (dm.next() && isAdminCode(dm.text(QStringLiteral("dm"))))
                           return Status::failure(kAdministratorFixed);
                       Query q(tx, QStringLiteral("update userk set qxmc= :qxmc where iid= :iid "));
                       q.bind(QStringLiteral(":qxmc"), text);
                       q.bind(QStringLiteral(":iid"), iid);
                       return run(q);
                   });
}

Status setBranch(const Db &db, const QString &code, const QString &branch) {
    return audited(db, QStringLiteral("操作员分校修改"), code, operatorRow(code),
                   [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("update userk set fdmc= :fdmc where dm= :dm "));
                       q.bind(QStringLiteral(":fdmc"), branch);
                       q.bind(QStringLiteral(":dm"), code);
                       return run(q);
                   });
}

Result<int> hashPlainPasswords(const Db &db) {
    int changed = 0;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx,
                QStringLiteral("select iid,pd from userk order by iid") + db.dialect().forUpdate());
        if (!q.exec()) return q.status();
        std::vector<std::pair<QVariant, QString>> plain;
        while (q.next())
            if (!isPasswordHash(q.text(QStringLiteral("pd"))))
                plain.emplace_back(q.value(QStringLiteral("iid")), q.text(QStringLiteral("pd")));
        for (const auto &[iid, pd] : plain) {
            // An empty stored password becomes the one an operator has when none was typed.
            Query up(tx, QStringLiteral("update userk set pd=:pd where iid=:iid"));
            up.bind(QStringLiteral(":pd"), hashPassword(pd.isEmpty() ? kDefaultPassword : pd));
            up.bind(QStringLiteral(":iid"), iid);
            if (!up.exec()) return up.status();
            ++changed;
        }
        return Status::success();
    });
    if (!s) return s;
    return changed;
}

std::vector<Function> mainFunctions(const Db &db) {
    std::vector<Function> f;
    Query q(db, QStringLiteral("select * from fcd order by iid"));
    if (q.exec())
        while (q.next())
            f.push_back(
                {q.text(QStringLiteral("ownerename")), q.text(QStringLiteral("ownercname"))});
    return f;
}

std::vector<Function> subFunctions(const Db &db, const QString &mainEname) {
    std::vector<Function> f;
    Query q(db, QStringLiteral("select * from scd where ownerename=:o order by iid"));
    q.bind(QStringLiteral(":o"), mainEname);
    if (q.exec())
        while (q.next())
            f.push_back({q.text(QStringLiteral("funcename")), q.text(QStringLiteral("funccname"))});
    return f;
}

std::vector<Grant> grantsOf(const Db &db, const QString &code) {
    std::vector<Grant> g;
    Query q(db, QStringLiteral("select * from yhqxb where loginuser= :tj order by iid"));
    q.bind(QStringLiteral(":tj"), code);
    if (q.exec())
        while (q.next())
            g.push_back({q.value(QStringLiteral("iid")).toInt(),
                         q.text(QStringLiteral("funcename")), q.text(QStringLiteral("funccname"))});
    return g;
}

QStringList operatorCodes(const Db &db) {
    QStringList codes;
    Query q(db, QStringLiteral("select loginuser,dm from userk order by iid"));
    if (q.exec())
        while (q.next()) codes << q.text(QStringLiteral("dm"));
    return codes;
}

QString operatorName(const Db &db, const QString &code) {
    Query q(db, QStringLiteral("select loginuser,dm from userk where dm like :tj order by iid"));
    q.bind(QStringLiteral(":tj"), code + QLatin1Char('%'));
    return q.exec() && q.next() ? q.text(QStringLiteral("loginuser")) : QString();
}

Status grantFunctions(const Db &db, const QString &code, const Function &main, const Function *sub,
                      bool replace) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return Status::failure(QStringLiteral("代号不能为空！"));
    if (isAdminCode(c)) return Status::failure(kAdministratorFixed);
    std::vector<Function> rows{main};
    if (sub)
        rows.push_back(*sub);
    else
        for (const Function &f : subFunctions(db, main.ename)) rows.push_back(f);
    return audited(db, QStringLiteral("操作授权"), c, grantRows(c), [&](Transaction &tx) -> Status {
        if (Status s = lockOperator(tx, c); !s) return s;
        for (const Function &f : rows) {
            if (replace)
                if (Status s = removeGrant(tx, c, f.ename); !s) return s;
            if (Status s = addGrant(tx, c, f.ename, f.cname); !s) return s;
        }
        return Status::success();
    });
}

Status revokeGrant(const Db &db, const QString &code, int grantIid) {
    if (isAdminCode(code)) return Status::failure(kAdministratorFixed);
    return audited(db, QStringLiteral("撤消授权"), code.trimmed(), grantRows(code.trimmed()),
                   [&](Transaction &tx) -> Status {
                       Query q(tx,
                               QStringLiteral("delete from yhqxb where iid=:iid and loginuser=:u"));
                       q.bind(QStringLiteral(":iid"), grantIid);
                       q.bind(QStringLiteral(":u"), code.trimmed());
                       return run(q);
                   });
}

Status revokeAll(const Db &db, const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return Status::failure(QStringLiteral("代号不能为空！"));
    if (isAdminCode(c)) return Status::failure(kAdministratorFixed);
    return audited(db, QStringLiteral("撤消授权"), c, grantRows(c), [&](Transaction &tx) -> Status {
        if (Status s = lockOperator(tx, c); !s) return s;
        Query q(tx, QStringLiteral("delete from yhqxb where loginuser=:ssw2"));
        q.bind(QStringLiteral(":ssw2"), c);
        return run(q);
    });
}

Status grantAll(const Db &db, const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty()) return Status::failure(QStringLiteral("代号不能为空！"));
    if (isAdminCode(c)) return Status::failure(kAdministratorFixed);
    // One step under the operator's lock: the rows go in under the operator's own code,
    // so another operator's grants are never touched and a failure leaves the old ones.
    return audited(db, QStringLiteral("操作授权"), c, grantRows(c), [&](Transaction &tx) -> Status {
        if (Status s = lockOperator(tx, c); !s) return s;
        Query del(tx, QStringLiteral("delete from yhqxb where loginuser=:swqdqq"));
        del.bind(QStringLiteral(":swqdqq"), c);
        if (Status s = run(del); !s) return s;
        Query mains(tx, QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) "
                                       "select :t0,ownerename,ownercname from fcd order by iid"));
        mains.bind(QStringLiteral(":t0"), c);
        if (Status s = run(mains); !s) return s;
        Query subs(tx, QStringLiteral("insert into yhqxb(loginuser,funcename,funccname) "
                                      "select :t0,funcename,funccname from scd order by iid"));
        subs.bind(QStringLiteral(":t0"), c);
        return run(subs);
    });
}

}  // namespace qv::admin

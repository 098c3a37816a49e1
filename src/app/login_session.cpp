#include "app/login_session.h"

#include "app/workstation.h"

#include <QDateTime>
#include <QRegularExpression>

#include "app/audit.h"
#include "app/password.h"
#include "schema/ddl.h"

namespace qv {

bool LoginSession::isIntegerText(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(text).hasMatch()) return false;
    bool ok = false;
    text.toInt(&ok);  // within the range of a 32-bit integer, as before
    return ok;
}

Result<QStringList> LoginSession::menuRows(const Db &db, const QString &operatorCode) {
    QStringList rows;
    Query q(db, QStringLiteral("select * from yhqxb where loginuser=:tjq1 order by iid"));
    q.bind(QStringLiteral(":tjq1"), operatorCode);
    if (!q.exec()) return q.status();
    while (q.next()) rows << q.text(QStringLiteral("funcename"));
    return rows;
}

Result<Grants> LoginSession::grantsOf(const Db &db, const QString &operatorCode) {
    if (isAdministratorCode(operatorCode)) return Grants::administrator();
    auto rows = menuRows(db, operatorCode);
    if (!rows) return rows.status();
    return Grants::of(*rows);
}

int LoginSession::waitSeconds(int failuresInARow) {
    if (failuresInARow < kFreeFailures) return 0;
    qint64 wait = kFirstWaitSeconds;
    for (int n = kFreeFailures; n < failuresInARow && wait < kLongestWaitSeconds; ++n) wait *= 2;
    return int(std::min<qint64>(wait, kLongestWaitSeconds));
}

void LoginSession::countFailure(const QString &code) {
    ++failures_;
    if (auto logged = audit::logFailedLogin(dbhouse_.central(), code, clock_()); !logged)
        qWarning("operator log: %s", qPrintable(logged.message));
}

LoginSession::Step LoginSession::admit(Step step) {
    const Db &db = dbhouse_.central();
    succeeded_ = true;
    // Housekeeping only: a failure here must not keep the operator out.
    if (auto cleared = clearEndedWorkstations(db); !cleared)
        qWarning("clearing ended workstations: %s", qPrintable(cleared.message()));
    audit::setOperator(db, dbhouse_.login.operatorCode);
    if (auto logged = audit::logLogin(db, dbhouse_.login.operatorCode, clock_()); !logged)
        qWarning("operator log: %s", qPrintable(logged.message));
    step.outcome = Outcome::Success;
    step.applyMenu = true;
    step.closeWindow = true;
    return step;
}

LoginSession::Step LoginSession::attempt(const QString &code, const QString &password,
                                         const QString &server) {
    TGlobal &settings = dbhouse_.settings();
    settings.setValue(QStringLiteral("str_pass"), QStringLiteral("905718"));
    if (dbhouse_.operatorLogins()) return attemptAsRole(code, password, server);

    // The server's own words follow, so a school can tell a wrong address from a wrong
    // password or a server that is down.
    if (const Status opened = dbhouse_.openCentral(server); !opened)
        return {Outcome::ConnectFailed, opened.message, QStringLiteral("提示")};

    // Saved before the operator is checked, so a failed login still remembers them.
    settings.setValue(QStringLiteral("str_server"), server);
    settings.setValue(QStringLiteral("strjczyz"), code);
    settings.save();

    const Db &db = dbhouse_.central();
    readScopeFlag();

    if (password.isEmpty() || code.isEmpty())
        return {Outcome::Incomplete, QStringLiteral("请输和用户名和密码"), QStringLiteral("提示"),
                QStringLiteral("Edit1")};
    if (!isIntegerText(password))
        return {Outcome::NotNumeric, QStringLiteral("密码必须为数字值！"), QStringLiteral("提示"),
                QStringLiteral("Edit2")};

    attemptMade_ = true;
    // Failures are counted in the operator log, so ending the program and starting it
    // again does not start the count again.
    if (auto run = audit::failuresInARow(db, code); !run) {
        qWarning("operator log: %s", qPrintable(run.message()));
    } else if (const int wait = waitSeconds(run->count); wait > 0) {
        const qint64 left = clock_().secsTo(run->last.addSecs(wait));
        if (left > 0)
            return {Outcome::Waiting,
                    QStringLiteral("用户“%1”已连续%2次登录失败，请%3秒后再试。")
                        .arg(code)
                        .arg(run->count)
                        .arg(left),
                    QStringLiteral("提示"), QStringLiteral("Edit2")};
    }

    Step step{Outcome::Success, {}, QStringLiteral("提示")};
    step.applyMenu = true;
    Query q(db, QStringLiteral("select * from userk where dm=:tj1 "));
    q.bind(QStringLiteral(":tj1"), code);
    if (q.exec() && q.next()) {
        LoginValues &v = dbhouse_.login;
        v.operatorPassword = q.text(QStringLiteral("pd"));
        v.operatorCode = q.text(QStringLiteral("dm"));
        v.operatorId = q.text(QStringLiteral("userid"));
        v.operatorName = q.text(QStringLiteral("loginuser"));
        v.permissionList = q.text(QStringLiteral("qxmc"));
        settings.setValue(QStringLiteral("strfgs"), q.text(QStringLiteral("fdmc")));
        settings.setValue(QStringLiteral("str_jxmc"), q.text(QStringLiteral("fdmc")));
        if (!verifyPassword(v.operatorPassword, password)) {
            step = {Outcome::WrongPassword, QStringLiteral("口令错误!,请核对后重新输入！"),
                    QStringLiteral("提示")};
            step.applyMenu = true;
            countFailure(code);
        }
    } else {
        step = {Outcome::UnknownOperator, QStringLiteral("用户或密码输入不对！"),
                QStringLiteral("提示")};
        step.applyMenu = true;
        countFailure(code);
    }

    if (step.outcome == Outcome::Success) return admitOperator(step, password);
    if (failures_ > 2) {
        succeeded_ = false;
        step.closeWindow = true;
    }
    return step;
}

void LoginSession::readScopeFlag() {
    const Db &db = dbhouse_.central();
    Query q(db, QStringLiteral("select * from lbb where iid= :iid "));
    q.bind(QStringLiteral(":iid"), 1);
    if (q.exec() && q.next() && q.text(QStringLiteral("lbmc")) == QStringLiteral("普通收据")) {
        // Written where the login may (the administrator's, or a shared login).
        Query up(db, QStringLiteral("update lbb set lbmc= :lbmc where iid= :iid "));
        up.bind(QStringLiteral(":lbmc"), QStringLiteral("是"));
        up.bind(QStringLiteral(":iid"), 1);
        up.exec();
    }
    Query again(db, QStringLiteral("select * from lbb where iid= :iid "));
    again.bind(QStringLiteral(":iid"), 1);
    dbhouse_.login.allOperatorsFlag =
        again.exec() && again.next() ? again.text(QStringLiteral("lbmc")) : QString();
}

LoginSession::Step LoginSession::attemptAsRole(const QString &code, const QString &password,
                                               const QString &server) {
    if (password.isEmpty() || code.isEmpty())
        return {Outcome::Incomplete, QStringLiteral("请输和用户名和密码"), QStringLiteral("提示"),
                QStringLiteral("Edit1")};
    if (!isIntegerText(password))
        return {Outcome::NotNumeric, QStringLiteral("密码必须为数字值！"), QStringLiteral("提示"),
                QStringLiteral("Edit2")};
    attemptMade_ = true;
    const auto refused = [&] {
        // The server says the same for an unknown operator and a wrong password.
        Step step{Outcome::WrongPassword, QStringLiteral("用户或密码输入不对！"),
                  QStringLiteral("提示")};
        step.applyMenu = true;
        if (++failures_ > 2) {
            succeeded_ = false;
            step.closeWindow = true;
        }
        return step;
    };
    if (const Status opened = dbhouse_.openCentral(server, code, password); !opened) {
        if (Dialect::isLoginRefused(opened.message)) return refused();
        return {Outcome::ConnectFailed, opened.message, QStringLiteral("提示")};
    }
    TGlobal &settings = dbhouse_.settings();
    settings.setValue(QStringLiteral("str_server"), server);
    settings.setValue(QStringLiteral("strjczyz"), code);
    settings.save();
    readScopeFlag();

    const Db &db = dbhouse_.central();
    // The password's hash is nobody's to read here: the server has checked it.
    Query q(db, QStringLiteral("select dm,userid,loginuser,qxmc,fdmc from userk where dm=:tj1 "));
    q.bind(QStringLiteral(":tj1"), code);
    if (!q.exec()) return {Outcome::GrantsUnreadable, q.status().message, QStringLiteral("提示")};
    // A role of the server that is not an operator of this database.
    if (!q.next()) return refused();
    LoginValues &v = dbhouse_.login;
    v.operatorPassword.clear();
    v.operatorCode = q.text(QStringLiteral("dm"));
    v.operatorId = q.text(QStringLiteral("userid"));
    v.operatorName = q.text(QStringLiteral("loginuser"));
    v.permissionList = q.text(QStringLiteral("qxmc"));
    settings.setValue(QStringLiteral("strfgs"), q.text(QStringLiteral("fdmc")));
    settings.setValue(QStringLiteral("str_jxmc"), q.text(QStringLiteral("fdmc")));
    Step step{Outcome::Success, {}, QStringLiteral("提示")};
    step.applyMenu = true;
    return admitOperator(step, password);
}

LoginSession::Step LoginSession::admitOperator(Step step, const QString &password) {
    auto grants = grantsOf(dbhouse_.central(), dbhouse_.login.operatorCode);
    if (!grants) {
        // Without its grants the menu cannot be gated: nobody is let in blind.
        return {Outcome::GrantsUnreadable,
                QStringLiteral("无法读取操作员的权限，不能登录：") + grants.message(),
                QStringLiteral("提示"), QStringLiteral("Edit1")};
    }
    step.grants = *grants;
    if (grants->isAdministrator() && password == schema::kInitialPassword) {
        pending_ = step;
        return {Outcome::MustChangePassword,
                QStringLiteral("admin还在使用初始口令，请先设置新口令。"), QStringLiteral("提示")};
    }
    return admit(step);
}

Status LoginSession::setOwnServerPassword(Transaction &tx, const QString &password) {
    const QString verifier = scramVerifier(password);
    // Base64, digits and "$:=+/" only: nothing in it can end the literal.
    static const QRegularExpression form(QStringLiteral(
        "^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$"));
    if (!form.match(verifier).hasMatch())
        return Status::failure(QStringLiteral("无法计算口令的校验值"));
    return execSql(tx.db(), QStringLiteral("alter role current_user password '%1'").arg(verifier));
}

LoginSession::Step LoginSession::finishWithNewPassword(const QString &newPassword) {
    const QString title = QStringLiteral("提示");
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
    if (pending_.outcome != Outcome::Success || dbhouse_.login.operatorCode.isEmpty())
        return {Outcome::Incomplete, QStringLiteral("请先登录。"), title};
    if (!digits.match(newPassword).hasMatch())
        return {Outcome::MustChangePassword, QStringLiteral("密码为数字且最大长度为7位"), title};
    if (newPassword == schema::kInitialPassword)
        return {Outcome::MustChangePassword, QStringLiteral("新口令不能与初始口令相同！"), title};
    const QString hash = hashPassword(newPassword);
    const QString code = dbhouse_.login.operatorCode;
    audit::setOperator(dbhouse_.central(), code);
    const Status s = inTransaction(dbhouse_.central(), [&](Transaction &tx) -> Status {
        if (dbhouse_.operatorLogins()) {
            if (Status s = setOwnServerPassword(tx, newPassword); !s) return s;
        } else {
            Query up(tx, QStringLiteral("update userk set pd=:pd where dm=:dm"));
            up.bind(QStringLiteral(":pd"), hash);
            up.bind(QStringLiteral(":dm"), code);
            if (!up.exec()) return up.status();
        }
        return audit::record(tx, {QStringLiteral("操作员口令修改"), code, {}, {}});
    });
    if (!s)
        return {Outcome::MustChangePassword, QStringLiteral("新口令没有保存：") + s.message, title};
    dbhouse_.login.operatorPassword = hash;
    Step step = pending_;
    pending_ = {};
    return admit(step);
}

}  // namespace qv

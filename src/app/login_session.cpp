#include "app/login_session.h"

#include "app/workstation.h"

#include <QDateTime>
#include <QRegularExpression>

#include "app/audit.h"
#include "app/password.h"

namespace qv {

bool LoginSession::isIntegerText(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(text).hasMatch()) return false;
    bool ok = false;
    text.toInt(&ok);  // within the range of a 32-bit integer, as before
    return ok;
}

QStringList LoginSession::menuRows(const Db &db, const QString &operatorCode) {
    QStringList rows;
    Query q(db, QStringLiteral("select * from yhqxb where loginuser=:tjq1 order by iid"));
    q.bind(QStringLiteral(":tjq1"), operatorCode);
    if (!q.exec()) return rows;
    while (q.next()) rows << q.text(QStringLiteral("funcename"));
    return rows;
}

LoginSession::Step LoginSession::attempt(const QString &code, const QString &password,
                                         const QString &server) {
    TGlobal &settings = dbhouse_.settings();
    settings.setValue(QStringLiteral("str_pass"), QStringLiteral("905718"));

    if (!dbhouse_.openCentral(server))
        return {Outcome::ConnectFailed, QStringLiteral("SQL数据库连接不对！"),
                QStringLiteral("提示")};

    // Saved before the operator is checked, so a failed login still remembers them.
    settings.setValue(QStringLiteral("str_server"), server);
    settings.setValue(QStringLiteral("strjczyz"), code);
    settings.save();

    const Db &db = dbhouse_.central();
    {
        Query q(db, QStringLiteral("select * from lbb where iid= :iid "));
        q.bind(QStringLiteral(":iid"), 1);
        if (q.exec() && q.next() && q.text(QStringLiteral("lbmc")) == QStringLiteral("普通收据")) {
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

    if (password.isEmpty() || code.isEmpty())
        return {Outcome::Incomplete, QStringLiteral("请输和用户名和密码"), QStringLiteral("提示"),
                QStringLiteral("Edit1")};
    if (!isIntegerText(password))
        return {Outcome::NotNumeric, QStringLiteral("密码必须为数字值！"), QStringLiteral("提示"),
                QStringLiteral("Edit2")};

    attemptMade_ = true;
    Step step{Outcome::Success, {}, QStringLiteral("提示")};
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
            ++failures_;
        }
    } else {
        step = {Outcome::UnknownOperator, QStringLiteral("用户或密码输入不对！"),
                QStringLiteral("提示")};
        ++failures_;
    }

    step.applyMenu = true;
    step.menuRows = menuRows(db, dbhouse_.login.operatorCode);
    if (step.outcome == Outcome::Success) {
        succeeded_ = true;
        // Housekeeping only: a failure here must not keep the operator out.
        if (auto cleared = clearEndedWorkstations(db); !cleared)
            qWarning("clearing ended workstations: %s", qPrintable(cleared.message()));
        audit::setOperator(db, dbhouse_.login.operatorCode);
        if (auto logged =
                audit::logLogin(db, dbhouse_.login.operatorCode, QDateTime::currentDateTime());
            !logged)
            qWarning("operator log: %s", qPrintable(logged.message));
        step.closeWindow = true;
    } else if (failures_ > 2) {
        succeeded_ = false;
        step.closeWindow = true;
    }
    return step;
}

}  // namespace qv

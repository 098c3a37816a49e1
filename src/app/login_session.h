#pragma once
// The login steps of Tloginfm without the window: connect, check the operator,
// count failures, fill the login values. The window shows what this returns.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/dbhouse.h"
#include "app/grants.h"
#include "app/result.h"

namespace qv {

class LoginSession {
public:
    enum class Outcome {
        ConnectFailed,       // "SQL数据库连接不对！" and the reason: the program ends
        Incomplete,          // code or password empty; not counted
        NotNumeric,          // password not an integer; not counted
        UnknownOperator,     // counted
        WrongPassword,       // counted
        GrantsUnreadable,    // the operator's grants could not be read: not admitted
        Waiting,             // too many failures in a row: the next attempt must wait
        MustChangePassword,  // right password, but still the initial one: change it first
        Success,
    };
    struct Step {
        Outcome outcome;
        QString message;           // what the window shows, empty for none
        QString title;             // message box title
        QString focus;             // control to focus afterwards
        bool closeWindow = false;  // success, or the third failure
        Grants grants;             // what the menu enables; nothing unless admitted
        bool applyMenu = false;
    };

    explicit LoginSession(Tdbhouse &dbhouse) : dbhouse_(dbhouse) {}

    // One press of "登录" with the texts of Edit1 (code), Edit2 (password), Edit3 (server).
    Step attempt(const QString &code, const QString &password, const QString &server);

    int failures() const { return failures_; }
    bool succeeded() const { return succeeded_; }
    bool attemptMade() const { return attemptMade_; }
    void resetAttemptFlag() { attemptMade_ = false; }

    // The operator who has just given the initial password sets a new one (digits, at
    // most 7) and is admitted; a failure keeps them out and says why.
    Step finishWithNewPassword(const QString &newPassword);

    // Rows of yhqxb for an operator code (the menu entries granted).
    static Result<QStringList> menuRows(const Db &db, const QString &operatorCode);
    // The administrator holds every entry; anyone else what their rows name.
    static Result<Grants> grantsOf(const Db &db, const QString &operatorCode);
    static bool isIntegerText(const QString &text);

    // After this many failed logins of one code in a row, each further attempt waits:
    // kFirstWaitSeconds, doubling with every failure, at most kLongestWaitSeconds.
    static constexpr int kFreeFailures = 5;
    static constexpr int kFirstWaitSeconds = 30;
    static constexpr int kLongestWaitSeconds = 15 * 60;
    static int waitSeconds(int failuresInARow);
    // The clock the waits are measured with (tests set their own).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // The operator's own password on the server (the network edition's login), changed
    // in the caller's transaction; sent as its SCRAM verifier, never as typed.
    static Status setOwnServerPassword(Transaction &tx, const QString &password);

private:
    Step admit(Step step);
    // The network edition: the server checks the password by logging the operator in
    // as their own role; the operator table then gives name, branch and grants.
    Step attemptAsRole(const QString &code, const QString &password, const QString &server);
    Step admitOperator(Step step, const QString &password);
    void readScopeFlag();
    void countFailure(const QString &code);

    Tdbhouse &dbhouse_;
    Step pending_{Outcome::Incomplete, {}, {}};  // admitted once the new password is set
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    int failures_ = 0;
    bool succeeded_ = false;
    bool attemptMade_ = false;
};

}  // namespace qv

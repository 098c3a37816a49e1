#pragma once
// The login steps of Tloginfm without the window: connect, check the operator,
// count failures, fill the login values. The window shows what this returns.

#include <QString>
#include <QStringList>

#include "app/dbhouse.h"

namespace qv {

class LoginSession {
public:
    enum class Outcome {
        ConnectFailed,    // "SQL数据库连接不对！": the program ends
        Incomplete,       // code or password empty; not counted
        NotNumeric,       // password not an integer; not counted
        UnknownOperator,  // counted
        WrongPassword,    // counted
        Success,
    };
    struct Step {
        Outcome outcome;
        QString message;           // what the window shows, empty for none
        QString title;             // message box title
        QString focus;             // control to focus afterwards
        bool closeWindow = false;  // success, or the third failure
        QStringList menuRows;      // funcename rows of yhqxb to apply to the menu
        bool applyMenu = false;
    };

    explicit LoginSession(Tdbhouse &dbhouse) : dbhouse_(dbhouse) {}

    // One press of "登录" with the texts of Edit1 (code), Edit2 (password), Edit3 (server).
    Step attempt(const QString &code, const QString &password, const QString &server);

    int failures() const { return failures_; }
    bool succeeded() const { return succeeded_; }
    bool attemptMade() const { return attemptMade_; }
    void resetAttemptFlag() { attemptMade_ = false; }

    // Rows of yhqxb for an operator code (the menu entries granted).
    static QStringList menuRows(const Db &db, const QString &operatorCode);
    static bool isIntegerText(const QString &text);

private:
    Tdbhouse &dbhouse_;
    int failures_ = 0;
    bool succeeded_ = false;
    bool attemptMade_ = false;
};

}  // namespace qv

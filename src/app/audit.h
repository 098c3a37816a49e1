#pragma once
// The audit trail: who changed money or a student's record, when, at which workstation,
// and what the rows held before and after. An entry is written in the transaction of
// the change it describes, so there is never one without the other.

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::audit {

// The operator working on a connection, set at login; entries name them.
void setOperator(const Db &db, const QString &operatorCode);
QString operatorOf(const Db &db);

// The rows a select returns, as text for an entry: one line per row, "column=value"
// pairs separated by "; ", the identity column left out, pictures as their size.
Result<QString> rowsText(const Transaction &tx, const Statement &select);

// What a change did: a kind such as "收款单据修改", the record (a document number, an
// ID number) and the rows before and after.
struct Entry {
    QString kind;
    QString subject;
    QString before;
    QString after;
};
Status record(Transaction &tx, const Entry &entry);

// Rows before and after a change of the rows `select` returns: read before with
// begin(), then written with finish() after the change, in the same transaction.
class Change {
public:
    Change(QString kind, QString subject, Statement select)
        : kind_(std::move(kind)), subject_(std::move(subject)), select_(std::move(select)) {}
    Status begin(const Transaction &tx);
    Status finish(Transaction &tx);
    // Another kind once the change turns out to be, say, a new receipt, not a change.
    void setKind(const QString &kind) { kind_ = kind; }

private:
    QString kind_, subject_;
    Statement select_;
    QString before_;
};

// The trail for the audit window, newest first.
struct Filter {
    QDate from, to;        // of czsj; invalid = open
    QString operatorCode;  // empty = every operator
    QString kind;          // empty = every kind
    QString contains;      // in the record, before or after; empty = all
};
Condition listCondition(const Filter &filter);

// The operator log for its window, newest first: the days of drq, one code or all.
Condition operatorLogCondition(const QDate &from, const QDate &to, const QString &operatorCode);

// Login and logout in yhczrz: one row per login of an operator at a workstation, its
// logout time filled in when the program ends.
Status logLogin(const Db &db, const QString &operatorCode, const QDateTime &at);
Status logLogout(const Db &db, const QString &operatorCode, const QDateTime &at);

// The operators still logged in at other workstations of this machine whose programs run
// ("code（workstation）"), from the logins without a logout; other machines cannot be
// asked, so this is for the embedded database, which lives on one machine.
Result<QStringList> otherOpenSessions(const Db &db);

// A refused login in yhczrz as well ("登录失败：" and the time), under the code typed, so
// failures outlive the client that saw them and the administrator can read them.
Status logFailedLogin(const Db &db, const QString &typedCode, const QDateTime &at);
// The failed logins of a code since its last successful one, and when the last was.
struct FailureRun {
    int count = 0;
    QDateTime last;
};
Result<FailureRun> failuresInARow(const Db &db, const QString &typedCode);

}  // namespace qv::audit

#pragma once
// The operators (userk) and their menu grants (yhqxb) without the windows: the
// checks of a save, the protection of "admin", password changes through the salted
// hash, permission words, branch, and granting or revoking menu functions. Every
// change that touches several rows runs in one transaction.

#include <QString>
#include <QStringList>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

// The five permission words, in the order they are always written.
const QStringList &permissionWords();
// "所有|修改|" from the chosen words, in the fixed order whatever order they came in.
QString permissionText(const QStringList &chosen);
// The words found in a stored text (split at "|").
QStringList wordsOf(const QString &permissionText);

// "admin" in any case, with spaces around it.
bool isAdminCode(const QString &code);

struct OperatorRow {
    int iid = 0;
    QString code;    // dm
    QString name;    // loginuser
    QString number;  // userid, three characters
    QString branch;  // fdmc
    QString words;   // qxmc
};

struct OperatorDraft {
    QString code;
    QString name;
    QString number;
    QString branch;
    QStringList words;
};

std::vector<OperatorRow> listOperators(const Db &db);
QStringList branchNames(const Db &db);  // jx_dwmcb by name

// The checks of a save in their order; a failure names the control to focus.
Status checkOperator(const Db &db, const OperatorDraft &draft, bool isNew);
// Stores a new operator (iid 0) or changes one; the password is kept only as a hash.
// An empty password becomes kDefaultPassword.
Status saveOperator(const Db &db, const OperatorDraft &draft, const QString &password, int iid);
inline const QString kDefaultPassword = QStringLiteral("1");

// Before the question: refused when only one operator is left or none is shown.
Status checkDelete(const Db &db, bool rowShown);
// After the question: "admin" is never deleted; nor is the last operator.
Status deleteOperator(const Db &db, int iid);

// Old password checked against the stored hash; the new one stored as a hash.
Status changePassword(const Db &db, const QString &code, const QString &oldPassword,
                      const QString &newPassword);
// The administrator (or the owner's command line) sets a password without the old one.
Status setPassword(const Db &db, const QString &code, const QString &newPassword);
// A leaver: no login any more, on the embedded database and on the server, where a
// session still open is refused at its next statement. The row and its history stay.
Status disableOperator(const Db &db, const QString &code);
inline const QString kDisabledPassword = QStringLiteral("已停用");
Status setPermissionWords(const Db &db, int iid, const QStringList &words);
Status setBranch(const Db &db, const QString &code, const QString &branch);

// Passwords an older installation stored as plain text are hashed, once, in one
// transaction; the login never compares a stored plain value. Returns how many changed.
Result<int> hashPlainPasswords(const Db &db);

// Menu functions and grants.
struct Function {
    QString ename;  // component name of the menu entry
    QString cname;  // its caption
};
struct Grant {
    int iid = 0;
    QString ename;
    QString cname;
};
std::vector<Function> mainFunctions(const Db &db);                           // fcd
std::vector<Function> subFunctions(const Db &db, const QString &mainEname);  // scd
std::vector<Grant> grantsOf(const Db &db, const QString &code);
QStringList operatorCodes(const Db &db);
QString operatorName(const Db &db, const QString &code);  // first name whose code starts so

// Grants a main function with all its sub-functions, or a main function with one
// sub-function (sub non-empty). replace: an existing grant of the same function is
// removed first, so it stays listed once; otherwise it is added again.
Status grantFunctions(const Db &db, const QString &code, const Function &main, const Function *sub,
                      bool replace);
// Revoking is refused for "admin".
Status revokeGrant(const Db &db, const QString &code, int grantIid);
Status revokeAll(const Db &db, const QString &code);
// Every function of both catalogues, replacing what the operator had, in one step.
Status grantAll(const Db &db, const QString &code);

}  // namespace qv::admin

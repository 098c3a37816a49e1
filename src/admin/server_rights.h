#pragma once
// The network edition's rights, held by the server itself: every operator logs in as a
// role of their own, and group roles carry what a role may do. A clerk reads and writes
// the school's tables; only the administrator's group writes operators, grants and the
// function catalogues; the audit trail and the operator log take new rows only; nobody
// but the database's owner creates, alters or drops anything. A change to money or to a
// student's record made around the program still leaves its entry, written by the server.
//
// Set up by the database's owner (a role with CREATEDB and CREATEROLE, not a superuser);
// the operators' roles are then made and changed through functions the owner's rights
// stand behind, which only the administrator's group may call and which touch no role
// but the school's operators.

#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

// The group roles of one school database, named after it so two databases on one
// server keep their rights apart.
struct ServerGroups {
    QString operators;  // every operator, enabled or not: marks the school's roles
    QString clerk;      // the business tables
    QString admin;      // clerk, plus operators, grants and the function catalogues
};
ServerGroups serverGroups(const QString &database);

// The tables only the administrator's group writes.
const QStringList &administratorTables();
// The tables operators may add to but never change: the audit trail and the operator log.
const QStringList &appendOnlyTables();
// The tables whose changes the server records itself when the program did not: the
// student record and every table holding money (work tables aside).
QStringList serverAuditedTables();
// The lx of the entries the server writes.
inline const QString kServerEntryKind = QStringLiteral("服务器记录");

// Creates or brings up to date the group roles, privileges, triggers and functions.
// Run by the database's owner; running it again changes nothing that is right.
Status installServerRights(const Db &owner);

// For a restore: the operators may not connect until installServerRights runs again,
// and their open sessions are ended (where the owner may end them).
Status closeToOperators(const Db &owner);

// The operators' roles, inside the caller's transaction, so the operator table and the
// server's roles change together or not at all. An empty password keeps the role's
// password (a new role then cannot log in until it is given one).
Status setOperatorRole(Transaction &tx, const QString &code, const QString &password,
                       bool administrator);
Status renameOperatorRole(Transaction &tx, const QString &from, const QString &to);
// The role may not log in again and loses its groups' rights at once, so a session
// still open is refused at its next statement.
Status disableOperatorRole(Transaction &tx, const QString &code);
Status dropOperatorRole(Transaction &tx, const QString &code);

// The administrator's role for a new database: made with the initial password, or,
// where the server already has it (a second database on one server), kept with its
// password and given this database's rights. True when it was made.
Result<bool> setUpAdministratorRole(const Db &owner, const QString &code,
                                    const QString &initialPassword);

// Operators of the table without a role of their own get one that cannot log in until
// the administrator gives it a password (upgrading a database made before roles); the
// codes given a role.
Result<QStringList> addMissingOperatorRoles(const Db &owner);

}  // namespace qv::admin

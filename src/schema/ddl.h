#pragma once
// Creates the tables of the central and the local database for either backend,
// and loads the installation data a new school starts with.

#include <QStringList>

#include "app/db.h"
#include "app/result.h"
#include "schema/tables.h"

namespace qv::schema {

// Tables the program itself needs beyond the school's (number reservations).
const std::vector<Table> &programTables();

QStringList createStatements(const Table &table, Backend backend);
Status createTables(Transaction &tx, const std::vector<Table> &tables);
Status createCentralSchema(const Db &db);
Status createLocalSchema(const Db &db);
// The program's central tables a database made by an older version lacks, created in one
// transaction (their indexes with them); the names made.
Result<QStringList> addMissingTables(const Db &db);

// Installation data of the central database. The operator "admin" gets the
// initial password kInitialPassword.
inline const QString kInitialPassword = QStringLiteral("1");
Status loadInstallationData(const Db &db);

// Indexes of the program's central tables that the database lacks, by name: a database
// made by an older program misses the indexes added since.
Result<QStringList> missingIndexes(const Db &db);
// Creates the indexes missingIndexes names, in one transaction (and the collation
// they are ordered by on a server); the names created.
Result<QStringList> addMissingIndexes(const Db &db);
// What the database reports wrong in its indexes (an index that disagrees with its
// table, as one written without the program's name collation), one text per problem.
Result<QStringList> indexProblems(const Db &db);

const Table *findTable(const std::vector<Table> &tables, const QString &name);

}  // namespace qv::schema

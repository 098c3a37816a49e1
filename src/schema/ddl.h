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

// Installation data of the central database. The operator "admin" gets the
// initial password kInitialPassword.
inline const QString kInitialPassword = QStringLiteral("1");
Status loadInstallationData(const Db &db);

const Table *findTable(const std::vector<Table> &tables, const QString &name);

}  // namespace qv::schema

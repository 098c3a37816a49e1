#pragma once
// Operations of quorvel-admin, callable from tests: create the databases of an
// installation and fill demo data.

#include <QString>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

struct InitOptions {
    QString home;
    DbConfig central;  // backend, file or server
    bool force = false;
};

// Creates the central database (file or server database) with its tables and the
// installation data, and the local print database kelDemo.db with its work tables.
// Refuses to overwrite either unless force is set.
Status initialise(const InitOptions &options, QString *report = nullptr);

// Creates only the local print database.
Status initialiseLocal(const QString &home, bool force);

// Opens the central database of an installation for the admin tool.
Result<Db> openCentral(const DbConfig &config, const QString &connectionName);

struct DemoOptions {
    int students = 1000;
    unsigned seed = 20240305;
};
// Fills believable demo data into an initialised central database.
Status fillDemo(const Db &db, const DemoOptions &options, QString *report = nullptr);

}  // namespace qv::admin

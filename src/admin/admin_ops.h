#pragma once
// Operations of quorvel-admin, callable from tests: create the databases of an
// installation, fill demo data and recompute stored pinyin initials.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

struct InitOptions {
    QString home;
    DbConfig central;  // backend, file or server
    bool force = false;
    QString programDir;  // where the shipped files are; empty: none are copied
    // A server database that exists is replaced only when its name is typed here, and
    // only after a backup of it went into this folder (empty: HOME/backup).
    QString confirmedName;
    QString backupFolder;
};

// Copies the shipped files into the home folder (seedHome), then creates the central
// database (file or server database) with its tables and the installation data, and
// the local print database kelDemo.db with its work tables. Refuses to overwrite
// either database unless force is set.
Status initialise(const InitOptions &options, QString *report = nullptr);

// The files shipped beside the program that a home folder needs: the placeholder
// photo zhaop.bmp, the report templates, the spreadsheet templates and the help folder.
const QStringList &shippedFiles();
// Copies the shipped files from the program's folder into the home folder, folders
// with everything in them. A file the home folder already has is kept as it is: the
// school may have changed it. What the program's folder lacks is left out.
Status seedHome(const QString &programDir, const QString &home, QString *report = nullptr);

// Creates only the local print database.
Status initialiseLocal(const QString &home, bool force);

// A workstation of a school on a server: the shipped files and the local print
// database (kept when it is there, unless force); the server is not touched.
Status joinWorkstation(const QString &home, const QString &programDir, const DbConfig &central,
                       bool force, QString *report = nullptr);

// Opens the central database of an installation for the admin tool.
// The value after a command-line option ("--to FILE"), or fallback when it is not given.
QString commandOption(const QStringList &args, const QString &name, const QString &fallback = {});

Result<Db> openCentral(const DbConfig &config, const QString &connectionName);

// A demo student with a given name and ID number.
struct DemoPerson {
    QString name, idNumber;  // an 18-character ID number with its birth date and sex
};

struct DemoOptions {
    int students = 1000;  // up to 200,000
    // The first students enrolled carry these names and ID numbers (the students the
    // shipped sample workbooks name, so the samples can be tried on the demo school).
    std::vector<DemoPerson> named;
    unsigned seed = 20240305;
    QDate today;  // the day the school's ten years end; invalid = the current date
    // How far the fill is: a step of the fill, and the students written of all of them.
    // Stopping the process on the way loses nothing: the fill is one transaction.
    std::function<void(const QString &step, int students, int total)> progress;
};
// Fills believable demo data into an initialised central database, in one
// transaction. Refuses a database that already holds students, receipts, coaches or
// vehicles (or the demo operators), so it never mixes with a school's own data.
// The report lists the rows written per table.
Status fillDemo(const Db &db, const DemoOptions &options, QString *report = nullptr);

// The tables that keep the pinyin initials (pyzjh) of a person's name (xyxm).
const QStringList &personInitialsTables();

struct RepinyinCount {
    QString table;
    int rows = 0;     // rows read
    int changed = 0;  // rows whose initials were rewritten
};
// Recomputes the stored initials of every person's name with the current reading
// rules (nameInitials), after an upgrade that changed them. One transaction: all
// tables are rewritten or none. Only rows whose initials differ are written.
Result<std::vector<RepinyinCount>> recomputeNameInitials(const Db &db);

}  // namespace qv::admin

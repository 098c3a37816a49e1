#pragma once
// Name of this workstation, stored with the rows it puts into the work tables of
// the central database so one workstation never prints another's selection, and with
// the document numbers it holds.

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/result.h"

namespace qv {

QString workstationId();

// True when a workstation name is a program of this machine that still runs. Programs
// of other machines cannot be asked and count as not running.
bool workstationRunning(const QString &workstation);

// The central tables whose rows one workstation holds for itself (its work tables and
// the document numbers it drew) and another may clear once that workstation has ended.
const QStringList &workstationWorkTables();

// Clears what workstations that have ended left behind: their rows in the work tables,
// and document numbers they drew but never saved (and every reservation of an earlier
// day, whose numbers can no longer be drawn). A workstation has ended when the server
// no longer has its connection (network edition), or when it ran on this machine and
// its process is gone (embedded database, where other machines cannot be asked).
// Returns the number of rows removed.
Result<int> clearEndedWorkstations(const Db &db, const QDate &today = QDate::currentDate());

}  // namespace qv

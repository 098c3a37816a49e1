#pragma once
// The initialisation of the books: empties a fixed list of central tables so a school
// can start again. The steps whose failure stops the run and those whose failure is
// ignored all run in one transaction, so a run that stops has changed nothing.

#include <QString>
#include <functional>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

struct ResetStep {
    QString table;
    bool stopsOnFailure = true;
    int progress = -1;  // position of the progress bar after the step; -1 none
};

// The tables in the order they are emptied.
const std::vector<ResetStep> &resetSteps();

// Runs every step; progress is told each position as its step is done. On a stopping
// failure the database's text comes back and nothing is changed.
// The audit trail records the initialisation with where the data went before it
// (safetyBackup, the backup taken first).
Status resetBooks(const Db &db, const std::function<void(int)> &progress = {},
                  const QString &safetyBackup = {});

}  // namespace qv::admin

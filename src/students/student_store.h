#pragma once
// Writes to the student table that belong together.

#include <QString>
#include <functional>

#include "app/db.h"
#include "app/paged_model.h"
#include "app/result.h"

namespace qv::students {

// Removes a student and the photo in one transaction. Refused while receipts or
// opening amounts of the student exist: they would lose their owner.
Status deleteStudent(const Db &db, const QString &sfzh);

// Fills the sign-up sheet's work table with the listed students, numbered from 1,
// as this workstation's rows (the rows it left there before are replaced).
// progress is told how many rows are copied; false stops the copy, which then fails with
// kSignUpSheetStopped and leaves the table as it was.
Status fillSignUpSheet(const Db &db, const PagedTableModel &list, int condition,
                       const QString &searched, const QString &workstation,
                       const std::function<bool(int done)> &progress = {});
extern const QString kSignUpSheetStopped;

}  // namespace qv::students

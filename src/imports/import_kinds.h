#pragma once
// The spreadsheet imports of every entity, by kind: the import window offers three of
// them, the student list the fourth, and quorvel-admin import any of the four. Each
// import's rules live with the entity it writes.

#include <QString>

#include "app/db.h"
#include "app/result.h"
#include "printing/export/sheet_import.h"

namespace qv::imports {

enum class ImportKind { Vehicles, ExamResults, LicenceClasses, Students, TrainingHours };

const sheets::SheetImport &sheetImport(ImportKind kind);

const sheets::ImportLayout &importLayout(ImportKind kind);
sheets::ImportReport importSheet(ImportKind kind, const Db &db, const sheets::Sheet &sheet,
                                 const sheets::ImportScope &scope);
QString importMessage(ImportKind kind, const sheets::ImportReport &report);
Status writeImportSample(ImportKind kind, const QString &path);

}  // namespace qv::imports

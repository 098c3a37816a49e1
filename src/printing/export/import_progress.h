#pragma once
// A spreadsheet import as the windows run it: the workbook is read, its rows checked and
// then written, each step with its progress shown; the operator may stop any step, and
// then nothing is written.

#include "printing/export/sheet_import.h"

class QWidget;

namespace qv {

struct AppContext;

sheets::ImportReport importWithProgress(AppContext &ctx, QWidget *owner,
                                        const sheets::SheetImport &import, const QString &file,
                                        sheets::ImportScope scope);

// The operator is told the outcome: a warning for a refused file, a note otherwise.
void tellImportOutcome(AppContext &ctx, QWidget *owner, const sheets::SheetImport &import,
                       const sheets::ImportReport &report);

}  // namespace qv

#pragma once
// The sample workbooks the import window and the student list open: each import's
// captions and a few rows of made-up examples, written as .xls in the file export's
// format so they open in any spreadsheet program and read back with our own reader.

#include <QString>

#include "app/result.h"
#include "printing/export/sheet_import.h"

namespace qv::sheets {

Status writeImportSample(const SheetImport &import, const QString &path);

}  // namespace qv::sheets

#pragma once
// The student import of the student list: new students into xjx_xyb, each row checked
// as the editor checks a student and written by the student row's one writer.

#include "printing/export/sheet_import.h"

namespace qv::students {

const sheets::SheetImport &studentImport();

}  // namespace qv::students

#pragma once
// The examination-result import: each row one attempt of one student (date and result)
// into the progress columns of xjx_xyb, and the subject's pass date worked out again.

#include "printing/export/sheet_import.h"

namespace qv::exams {

const sheets::SheetImport &examResultImport();

}  // namespace qv::exams

#pragma once
// Training hours from the timed-training platform: its spreadsheet of counted hours per
// trainee and subject, columns found by their captions in any order (身份证号, 姓名, 科目,
// 已完成学时, 更新日期). A later file replaces an earlier figure of the same subject.

#include "printing/export/sheet_import.h"

namespace qv::exams {

const sheets::SheetImport &hoursImport();

// "二", "2", "科目二", "科目2" (and the same for three) as 2 or 3; 0 for anything else.
int subjectOfCell(const QString &text);

}  // namespace qv::exams

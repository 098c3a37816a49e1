#pragma once
// The licence-class import: the learning classes and their fees (jx_xxcxb), read by
// position from a workbook laid out like the sample "学习车型.xls".

#include "printing/export/sheet_import.h"

namespace qv::training {

const sheets::SheetImport &licenceClassImport();

}  // namespace qv::training

#pragma once
// The vehicle import: new vehicles into jx_clb from a workbook laid out like the sample
// "车辆信息.xls" (the import window and quorvel-admin import).

#include "printing/export/sheet_import.h"

namespace qv::vehicles {

const sheets::SheetImport &vehicleImport();

}  // namespace qv::vehicles

#pragma once
// The .xlsx reader on QXmlStreamReader that the tests hold the program's reader against.

#include "printing/export/sheet.h"

namespace qv::sheets::reference {

Result<Sheet> readXlsx(const QString &path, const ReadProgress &progress = {});

}  // namespace qv::sheets::reference

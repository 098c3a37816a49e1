// A bare BIFF2 stream as the file export writes it, and anything else.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "printing/export/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto sheet = qv::sheets::readBiff2(bytes);
    if (sheet)
        for (int r = 0; r < sheet->rowCount(); ++r)
            for (int c = 0; c < sheet->columnCount(r); ++c) (void)sheet->cell(r, c).toText();
    return 0;
}

// Any bytes under a spreadsheet's name: read, or refused with a message.
#include "fuzz_file.h"
#include "printing/export/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = qv::fuzz::writeScratch("book.xlsx", data, size);
    auto sheet = qv::sheets::readFirstWorksheet(path);
    if (!sheet && sheet.message().isEmpty()) __builtin_trap();  // refused without a word
    if (sheet) (void)sheet->cell(sheet->rowCount() - 1, 0).toText();
    return 0;
}

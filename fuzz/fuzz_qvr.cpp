// A report template (.qvr) as the designer saves it, and anything else: parsed, or
// refused with the line at fault. What parses is written back and must parse again.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "printing/report/template_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    auto parsed = qv::report::parseTemplate(text);
    if (!parsed) {
        if (parsed.message().isEmpty()) __builtin_trap();
        return 0;
    }
    auto again = qv::report::parseTemplate(qv::report::writeTemplate(*parsed));
    if (!again) __builtin_trap();  // the designer could not open what it saved
    return 0;
}

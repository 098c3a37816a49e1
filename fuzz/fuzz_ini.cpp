// The settings file: read whatever it holds, then write it back and read it again.
#include "app/settings.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = qv::fuzz::writeScratch("client.ini", data, size);
    QString first;
    {
        qv::TGlobal settings(path);
        first = settings.str("strfgs");
    }
    qv::TGlobal again(path);
    if (again.str("strfgs") != first) __builtin_trap();  // a round trip must keep the value
    return 0;
}

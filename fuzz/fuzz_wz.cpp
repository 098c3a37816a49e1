// The card text the ID-card reader's library leaves in wz.txt.
#include "fuzz_file.h"
#include "students/idcard_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = qv::fuzz::writeScratch("wz.txt", data, size);
    auto card = qv::students::readCardFile(path);
    if (!card && card.message().isEmpty()) __builtin_trap();
    return 0;
}

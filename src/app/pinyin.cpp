#include "app/pinyin.h"

#include <algorithm>

namespace qv {
namespace {
struct PinyinEntry {
    char32_t cp;
    char letter;
};
#include "pinyin_table.inc"
}  // namespace

char pinyinInitial(char32_t cp)
{
    const auto *end = std::end(kPinyinTable);
    const auto *it = std::lower_bound(std::begin(kPinyinTable), end, cp,
                                      [](const PinyinEntry &e, char32_t c) { return e.cp < c; });
    return (it != end && it->cp == cp) ? it->letter : 0;
}

QString pinyinInitials(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        if (cp < 0x80) {
            const QChar c(static_cast<char16_t>(cp));
            if (c.isLetterOrNumber()) out += c.toLower();
            continue;
        }
        // Full-width letters and digits count as their ASCII forms.
        if (cp >= 0xFF10 && cp <= 0xFF5A) {
            const QChar c(static_cast<char16_t>(cp - 0xFEE0));
            if (c.isLetterOrNumber()) out += c.toLower();
            continue;
        }
        if (const char l = pinyinInitial(cp)) out += QLatin1Char(l);
    }
    return out;
}

}  // namespace qv

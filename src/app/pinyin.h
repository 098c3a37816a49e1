#pragma once
// Pinyin initials of Chinese text (拼音助记符), from a table generated out of the
// Unihan kMandarin readings. Letters and digits pass through; the result is lower
// case so searches behave the same on both database backends.

#include <QString>

namespace qv {

QString pinyinInitials(const QString &text);
// Initial letter of one code point, or 0 when it has no Mandarin reading.
char pinyinInitial(char32_t codePoint);

}  // namespace qv

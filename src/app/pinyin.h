#pragma once
// Pinyin initials of Chinese text (拼音助记符), from a table generated out of the
// Unihan kMandarin readings. Letters and digits pass through; the result is lower
// case so searches behave the same on both database backends.

#include <QString>
#include <string_view>

namespace qv {

QString pinyinInitials(const QString &text);
// Initials of a person's name: as pinyinInitials, except that the name's first
// character, or two for a compound surname, is read as a surname where the surname
// reading starts with another letter than the everyday one (曾 z, 单 s, 仇 q, 查 z,
// 区 o, 长孙 zs, 尉迟 yc). Names of things keep the plain reading.
QString nameInitials(const QString &name);
// Initial letter of one code point, or 0 when it has no Mandarin reading.
char pinyinInitial(char32_t codePoint);

// The order of names for a Chinese reader (the "pinyin" collation of both databases):
// character by character, spaces and punctuation first, then digits, then Chinese
// characters by their customary reading (syllable, then tone; characters of one
// reading by code point), then Latin letters without regard to case (full-width as
// ASCII), then everything else by code point. Texts equal so far: the shorter first,
// then small letters before capitals and ASCII before full-width, so only equal texts
// compare equal. Negative, zero or positive like strcmp.
int comparePinyin(std::string_view utf8a, std::string_view utf8b);
int comparePinyin(const QString &a, const QString &b);

}  // namespace qv

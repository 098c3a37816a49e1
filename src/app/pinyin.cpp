#include "app/pinyin.h"

#include <QList>

#include <algorithm>

namespace qv {
namespace {
struct PinyinEntry {
    char32_t cp;
    char letter;
};
#include "pinyin_table.inc"
}  // namespace

// Surnames read otherwise than the character's first Unihan reading, with the
// initials of their surname reading. The common compound surnames come first so
// they win over their first character alone (长孙 zs, but 长 c). Readings that start
// with the same letter as the everyday one (朴 piáo, 盖 gě, 缪 miào, 员 yùn, 宿, 眭)
// are listed too, so the table says what a surname reads whatever Unihan puts first.
struct Surname {
    const char16_t *text;
    const char *initials;
};
constexpr Surname kCompoundSurnames[] = {
    {u"长孙", "zs"}, {u"長孫", "zs"}, {u"尉迟", "yc"}, {u"尉遲", "yc"}, {u"万俟", "mq"},
    {u"萬俟", "mq"}, {u"单于", "cy"}, {u"單于", "cy"}, {u"澹台", "tt"},
};
constexpr Surname kSurnames[] = {
    {u"曾", "z"}, {u"单", "s"}, {u"單", "s"}, {u"仇", "q"}, {u"查", "z"}, {u"区", "o"},
    {u"區", "o"}, {u"翟", "z"}, {u"覃", "q"}, {u"解", "x"}, {u"朴", "p"}, {u"繁", "p"},
    {u"乐", "y"}, {u"樂", "y"}, {u"盖", "g"}, {u"蓋", "g"}, {u"缪", "m"}, {u"繆", "m"},
    {u"秘", "b"}, {u"种", "c"}, {u"種", "c"}, {u"员", "y"}, {u"員", "y"}, {u"宿", "s"},
    {u"眭", "s"}, {u"长", "c"}, {u"長", "c"}, {u"阚", "k"}, {u"闞", "k"}, {u"句", "g"},
    {u"召", "s"}, {u"折", "s"}, {u"祭", "z"}, {u"蕃", "p"}, {u"重", "c"}, {u"粘", "n"},
    {u"藏", "z"}, {u"隗", "w"},
};

char pinyinInitial(char32_t cp) {
    const auto *end = std::end(kPinyinTable);
    const auto *it = std::lower_bound(std::begin(kPinyinTable), end, cp,
                                      [](const PinyinEntry &e, char32_t c) { return e.cp < c; });
    return (it != end && it->cp == cp) ? it->letter : 0;
}

QString pinyinInitials(const QString &text) {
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

QString nameInitials(const QString &name) {
    const QString n = name.trimmed();
    for (const Surname &s : kCompoundSurnames) {
        const QString surname = QString::fromUtf16(s.text);
        if (n.startsWith(surname))
            return QLatin1String(s.initials) + pinyinInitials(n.mid(surname.size()));
    }
    for (const Surname &s : kSurnames)
        if (!n.isEmpty() && n.at(0) == QChar(s.text[0]))
            return QLatin1String(s.initials) + pinyinInitials(n.mid(1));
    return pinyinInitials(n);
}

}  // namespace qv

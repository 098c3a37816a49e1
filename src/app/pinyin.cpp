#include "app/pinyin.h"

#include <QList>

#include <algorithm>

namespace qv {
namespace {
struct PinyinEntry {
    char32_t cp;
    char letter;
};
struct PinyinReading {
    char32_t cp;
    quint16 reading;  // syllable's place in alphabetical order * 8 + tone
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

namespace {
// The next code point of UTF-8 text (a malformed byte stands for itself).
char32_t nextCodePoint(std::string_view s, size_t &i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
    for (; more > 0 && i < s.size(); --more) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) break;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

// Small letters in place of capitals and back (ASCII and full-width).
char32_t caseSwapped(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xFF21 && cp <= 0xFF3A)) return cp + 0x20;
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xFF41 && cp <= 0xFF5A)) return cp - 0x20;
    return cp;
}

// Where a code point goes in the order; equal weights are equal for the order.
quint64 weight(char32_t cp) {
    enum : quint64 { Separator, Digit, Han, Latin, Other };
    const auto of = [](quint64 group, quint64 value) { return (group << 40) | value; };
    if (cp >= 0xFF10 && cp <= 0xFF5A) cp -= 0xFEE0;  // full-width letters and digits
    if (cp >= '0' && cp <= '9') return of(Digit, cp);
    if (cp >= 'A' && cp <= 'Z') return of(Latin, cp + ('a' - 'A'));
    if (cp >= 'a' && cp <= 'z') return of(Latin, cp);
    if (cp >= 0x3400) {
        const auto *end = std::end(kPinyinReadings);
        const auto *it =
            std::lower_bound(std::begin(kPinyinReadings), end, cp,
                             [](const PinyinReading &e, char32_t c) { return e.cp < c; });
        if (it != end && it->cp == cp) return of(Han, (quint64(it->reading) << 21) | cp);
    }
    if (QChar::isSpace(cp) || QChar::isPunct(cp) || QChar::isSymbol(cp)) return of(Separator, cp);
    return of(Other, cp);
}
}  // namespace

int comparePinyin(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = nextCodePoint(a, i);
        const char32_t cb = nextCodePoint(b, j);
        if (ca == cb) continue;
        const quint64 wa = weight(ca), wb = weight(cb);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal but for case or width: small letters before capitals, ASCII before
    // full-width, as the Chinese order of PostgreSQL's ICU has them.
    i = j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = caseSwapped(nextCodePoint(a, i));
        const char32_t cb = caseSwapped(nextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

int comparePinyin(const QString &a, const QString &b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return comparePinyin(std::string_view(ua.constData(), size_t(ua.size())),
                         std::string_view(ub.constData(), size_t(ub.size())));
}

}  // namespace qv

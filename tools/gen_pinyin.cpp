// Reads Unihan_Readings.txt on standard input and writes the C++ tables of the
// first pinyin letter of every character that has a kMandarin reading, and of its
// whole customary reading (syllable without tone mark, and tone) for ordering names.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

int main() {
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QMap<uint, char> letters;
    QMap<uint, QPair<QString, int>> readings;  // syllable (ü written v), tone 1-5
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(QLatin1String("U+"))) continue;
        const auto fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3 || fields[1] != QLatin1String("kMandarin")) continue;
        bool ok = false;
        const uint cp = fields[0].mid(2).toUInt(&ok, 16);
        if (!ok) continue;
        // The first reading is the customary one; its first letter without tone mark.
        const QString reading = fields[2].section(QLatin1Char(' '), 0, 0);
        const QString bare = reading.normalized(QString::NormalizationForm_D);
        if (bare.isEmpty()) continue;
        const QChar c = bare.at(0).toLower();
        if (c < QLatin1Char('a') || c > QLatin1Char('z')) continue;
        letters.insert(cp, char(c.unicode()));
        QString syllable;
        int tone = 5;
        for (const QChar ch : bare) {
            switch (ch.unicode()) {
                case 0x0304:
                    tone = 1;
                    break;
                case 0x0301:
                    tone = 2;
                    break;
                case 0x030C:
                    tone = 3;
                    break;
                case 0x0300:
                    tone = 4;
                    break;
                case 0x0308:
                    if (syllable.endsWith(QLatin1Char('u'))) syllable.back() = QLatin1Char('v');
                    break;
                default:
                    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) syllable += ch;
            }
        }
        readings.insert(cp, {syllable, tone});
    }
    std::printf("// Generated from Unihan kMandarin readings; do not edit.\n");
    std::printf("static const PinyinEntry kPinyinTable[] = {\n");
    int n = 0;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        std::printf("{0x%X,'%c'},", it.key(), it.value());
        if (++n % 8 == 0) std::printf("\n");
    }
    std::printf("};\n");

    QStringList syllables;
    for (const auto &r : std::as_const(readings)) syllables << r.first;
    syllables.sort();
    syllables.removeDuplicates();
    // The reading as one number: the syllable's place in alphabetical order, times 8,
    // plus the tone, so numbers order like the readings.
    std::printf("static const PinyinReading kPinyinReadings[] = {\n");
    n = 0;
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        const auto syllable = std::lower_bound(syllables.cbegin(), syllables.cend(), it->first);
        std::printf("{0x%X,%d},", it.key(), int(syllable - syllables.cbegin()) * 8 + it->second);
        if (++n % 8 == 0) std::printf("\n");
    }
    std::printf("};\n");
    return letters.size() > 20000 ? 0 : 1;
}

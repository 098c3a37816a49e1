// Reads Unihan_Readings.txt on standard input and writes the C++ table of the
// first pinyin letter of every character that has a kMandarin reading.
#include <QMap>
#include <QString>
#include <QTextStream>
#include <cstdio>

int main() {
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QMap<uint, char> letters;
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
    }
    std::printf("// Generated from Unihan kMandarin readings; do not edit.\n");
    std::printf("static const PinyinEntry kPinyinTable[] = {\n");
    int n = 0;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        std::printf("{0x%X,'%c'},", it.key(), it.value());
        if (++n % 8 == 0) std::printf("\n");
    }
    std::printf("};\n");
    return letters.size() > 20000 ? 0 : 1;
}

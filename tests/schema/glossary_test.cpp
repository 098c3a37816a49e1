// The column glossary beside the table definitions names every column of every table
// with what it holds, so a new column cannot be added without saying what it is.

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "schema/tables.h"

using namespace qv;

namespace {

// Table -> column -> meaning, as the glossary lists them.
QHash<QString, QHash<QString, QString>> readGlossary() {
    QHash<QString, QHash<QString, QString>> glossary;
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/src/schema/COLUMNS.md"));
    if (!file.open(QIODevice::ReadOnly)) return glossary;
    static const QRegularExpression table(QStringLiteral("^## `(\\w+)`"));
    static const QRegularExpression row(QStringLiteral("^\\| `(\\w+)` \\|[^|]*\\|(.*)\\|$"));
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (const auto m = table.match(line); m.hasMatch())
            current = m.captured(1);
        else if (const auto r = row.match(line); r.hasMatch() && !current.isEmpty())
            glossary[current].insert(r.captured(1), r.captured(2).trimmed());
    }
    return glossary;
}

}  // namespace

TEST(ColumnGlossary, SaysWhatEveryColumnOfEveryTableHolds) {
    const auto glossary = readGlossary();
    ASSERT_FALSE(glossary.isEmpty());
    for (const auto *tables : {&schema::centralTables(), &schema::localTables()}) {
        for (const schema::Table &t : *tables) {
            const QString name = QString::fromLatin1(t.name);
            ASSERT_TRUE(glossary.contains(name)) << t.name;
            for (const schema::Column &c : t.columns) {
                const QString column = QString::fromLatin1(c.name);
                ASSERT_TRUE(glossary[name].contains(column)) << t.name << "." << c.name;
                EXPECT_FALSE(glossary[name][column].isEmpty()) << t.name << "." << c.name;
            }
        }
    }
}

TEST(ColumnGlossary, ListsNoColumnTheTablesDoNotHave) {
    QSet<QString> defined;
    for (const auto *tables : {&schema::centralTables(), &schema::localTables()})
        for (const schema::Table &t : *tables)
            for (const schema::Column &c : t.columns)
                defined.insert(QString::fromLatin1(t.name) + QLatin1Char('.') +
                               QString::fromLatin1(c.name));
    const auto glossary = readGlossary();
    for (auto t = glossary.begin(); t != glossary.end(); ++t)
        for (auto c = t->begin(); c != t->end(); ++c)
            EXPECT_TRUE(defined.contains(t.key() + QLatin1Char('.') + c.key()))
                << (t.key() + QLatin1Char('.') + c.key()).toStdString();
}

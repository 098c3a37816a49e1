#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/settings.h"
#include "support/printers.h"

using namespace qv;

namespace {
QString readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}
void write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(Settings, IniIsNamedAfterTheProgramInItsOwnFolder) {
    EXPECT_EQ(TGlobal::iniPathFor("/opt/school/quorvel"), "/opt/school/quorvel.ini");
    EXPECT_EQ(TGlobal::iniPathFor("/opt/copy/jxgl2.exe"), "/opt/copy/jxgl2.ini");
    EXPECT_EQ(TGlobal::iniPathFor("/opt/school/quorvel", "/home/x"), "/home/x/quorvel.ini");
}

TEST(Settings, RenamedProgramStartsWithDefaultsAndWritesItsOwnFile) {
    QTemporaryDir dir;
    const QString original = TGlobal::iniPathFor(dir.filePath("quorvel"));
    const QString renamed = TGlobal::iniPathFor(dir.filePath("jxgl2"));
    {
        TGlobal s(original);
        s.setValue("strfgs", "一分校");
    }
    {
        TGlobal s(renamed);
        EXPECT_EQ(s.str("strfgs"), "");  // defaults, not the other program's values
        EXPECT_EQ(s.str("str_server"), "127.0.0.1");
    }
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_TRUE(readAll(original).contains("strfgs=一分校"));
    EXPECT_FALSE(readAll(renamed).contains("一分校"));
}

TEST(Settings, WritesAllNineteenKeysBackUnderJudge) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    {
        TGlobal s(path);
        s.setValue("str_pass", "905718");
    }
    const QString text = readAll(path);
    EXPECT_TRUE(text.startsWith("[Judge]\n"));
    ASSERT_EQ(TGlobal::legacyKeys().size(), 19);
    for (const QString &k : TGlobal::legacyKeys())
        EXPECT_TRUE(text.contains("\n" + k + "=")) << k.toStdString();
    EXPECT_TRUE(text.contains("\nstr_pass=905718\n"));
    EXPECT_TRUE(text.contains("\nstrkm=科目2\n"));
    // Operators log in to a server as themselves: no database password by default, and
    // none written unless a workstation was given one.
    EXPECT_FALSE(text.contains("db_password"));
    EXPECT_TRUE(text.contains("\ndb_user=\n"));
}

TEST(Settings, ReadsSectionWithoutRegardToCaseAndKeepsOtherSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    write(path,
          "[Other]\nfoo=bar\n[JUDGE]\nstr_server=192.168.1.9\nstrjczyz=li\n"
          "garbage line without equals\nstrgts=\n");
    {
        TGlobal s(path);
        EXPECT_EQ(s.str("str_server"), "192.168.1.9");
        EXPECT_EQ(s.str("strjczyz"), "li");
        EXPECT_EQ(s.str("strgts"), "");  // present but empty stays empty
        EXPECT_EQ(s.str("strkm"), "科目2");
    }
    TGlobal again(path);
    EXPECT_EQ(again.str("str_server"), "192.168.1.9");
    EXPECT_TRUE(readAll(path).contains("[Other]\nfoo=bar"));
}

TEST(Settings, LinesOutsideOurSectionStayOutsideItAfterASave) {
    struct Case {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"before any section", "strfgs=城东分校\n[judge]\nstr_server=10.0.0.1\n"},
        {"after a broken section line", "[judge%\nstrfgs=城东分校\n"},
        {"in another section", "[judge]\nstr_server=10.0.0.1\n[x]\nstrfgs=城东分校\n"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("quorvel.ini");
        write(path, c.text);
        { TGlobal first(path); }  // read, then written back
        TGlobal again(path);
        EXPECT_EQ(again.str("strfgs"), TGlobal::defaultValue("strfgs")) << c.what;
        EXPECT_TRUE(readAll(path).contains("strfgs=城东分校")) << c.what;  // kept as it was
    }
}

TEST(Settings, UnreadableFileFallsBackToDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    write(path, QByteArray("\xff\xfe\x00\x01garbage\x00\x00[", 14));
    TGlobal s(path);
    EXPECT_EQ(s.str("str_jxmc"), "Quorvel驾校培训学校");
    EXPECT_EQ(s.str("strjlbl"), "0.05");
}

TEST(Settings, ReadsOlderFilesWrittenInTheChineseCodePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    // "str_jxmc=东城分校" in GBK.
    write(path, QByteArray("[judge]\nstr_jxmc=\xb6\xab\xb3\xc7\xb7\xd6\xd0\xa3\n"));
    TGlobal s(path);
    EXPECT_EQ(s.str("str_jxmc"), "东城分校");
}

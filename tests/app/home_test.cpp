// Where the program keeps its files: the program's folder when run portable or from the
// build tree; the user's XDG data folder when installed, with the shipped files read from
// ../share/quorvel.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/home.h"
#include "app/translations.h"

using namespace qv;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(HomeFolder, PortableAndInstalledLayouts) {
    QTemporaryDir root;
    const QDir r(root.path());
    // portable: everything in one folder; installed: bin/ beside share/quorvel/report.
    ASSERT_TRUE(r.mkpath("portable/report"));
    ASSERT_TRUE(r.mkpath("usr/bin"));
    ASSERT_TRUE(r.mkpath("usr/share/quorvel/report"));
    const QString portable = r.filePath("portable");
    const QString installed = r.filePath("usr/bin");
    ScopedEnv noHome("QUORVEL_HOME", QByteArray());
    ScopedEnv xdg("XDG_DATA_HOME", QFile::encodeName(r.filePath("xdg")));

    EXPECT_FALSE(runsInstalled(portable));
    EXPECT_TRUE(runsInstalled(installed));
    EXPECT_EQ(shippedFilesDir(portable), portable);
    EXPECT_EQ(shippedFilesDir(installed), r.filePath("usr/share/quorvel"));

    EXPECT_EQ(resolveHome({"quorvel"}, portable), portable);
    EXPECT_EQ(resolveHome({"quorvel"}, installed), r.filePath("xdg/quorvel"));
    // An explicit home wins over both layouts.
    EXPECT_EQ(resolveHome({"quorvel", "--home", r.filePath("mine")}, installed),
              r.filePath("mine"));
    {
        ScopedEnv env("QUORVEL_HOME", QFile::encodeName(r.filePath("env")));
        EXPECT_EQ(resolveHome({"quorvel"}, installed), r.filePath("env"));
    }
}

TEST(HomeFolder, FirstRunSetUpOnlyForAnInstalledProgramWithoutSettings) {
    QTemporaryDir root;
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath("usr/bin"));
    ASSERT_TRUE(r.mkpath("usr/share/quorvel/report"));
    ASSERT_TRUE(r.mkpath("home"));
    const QString installed = r.filePath("usr/bin");
    const QString home = r.filePath("home");

    EXPECT_TRUE(needsFirstRunSetUp(installed, home));
    // The portable folder is set up by hand with quorvel-admin, as before.
    EXPECT_FALSE(needsFirstRunSetUp(home, home));
    QFile ini(clientIniPath(home));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    EXPECT_FALSE(needsFirstRunSetUp(installed, home));
}

TEST(QtTranslations, QuestionButtonsSpeakChinese) {
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()))
        << "Qt's Chinese catalogue is missing (Debian qt6-translations-l10n)";
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    EXPECT_NE(yes, QStringLiteral("&Yes"));
    EXPECT_TRUE(yes.contains(QStringLiteral("是"))) << yes.toStdString();
}

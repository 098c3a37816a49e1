// The production seam's own behaviour: a progress box makes way for what its work leads
// to, and opening a file with the desktop says whether a program took it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/interaction.h"

using namespace qv;

namespace {

// Closes whatever modal window is up once it shows, noting whether the progress box
// was on screen at that moment.
void closeModalWhenShown(const QProgressDialog *box, bool &boxSeen, bool &modalSeen) {
    QTimer::singleShot(0, [box, &boxSeen, &modalSeen] {
        QWidget *modal = QApplication::activeModalWidget();
        modalSeen = modal != nullptr && modal != box;
        boxSeen = box->isVisible();
        if (auto *m = qobject_cast<QMessageBox *>(modal))
            m->done(QMessageBox::No);
        else if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
    });
}

}  // namespace

TEST(DesktopInteraction, AProgressBoxMakesWayForTheWindowOrMessageItsWorkLeadsTo) {
    DesktopInteraction desktop;
    Interaction &ui = desktop;  // with the seam's default titles
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    const struct {
        const char *what;
        std::function<void()> open;
    } cases[] = {
        {"a dialog (the print preview)",
         [&] {
             QDialog preview(&owner);
             ui.exec(&preview);
         }},
        {"a message (the backup's 数据备份完毕)",
         [&] { ui.inform(&owner, QStringLiteral("数据备份完毕")); }},
        {"a warning", [&] { ui.warn(&owner, QStringLiteral("x")); }},
        {"a question", [&] { ui.ask(&owner, QStringLiteral("x")); }},
    };
    for (const auto &c : cases) {
        auto progress = ui.progress(&owner, QStringLiteral("正在准备打印数据"), 10);
        auto *box = owner.findChild<QProgressDialog *>();
        ASSERT_NE(box, nullptr) << c.what;
        box->show();  // as it is once the work has lasted a moment
        ASSERT_TRUE(box->isVisible());
        bool boxSeen = true, modalSeen = false;
        closeModalWhenShown(box, boxSeen, modalSeen);
        c.open();
        EXPECT_TRUE(modalSeen) << c.what;
        EXPECT_FALSE(boxSeen) << c.what << ": the progress box stayed over it";
        // Work that goes on after it shows its progress again.
        EXPECT_TRUE(progress->step(5)) << c.what;
        EXPECT_TRUE(box->isVisible()) << c.what;
        progress.reset();
        EXPECT_EQ(owner.findChild<QProgressDialog *>(), nullptr) << c.what;
    }
}

TEST(DesktopInteraction, OpeningWithTheDesktopSucceedsOnlyWhenAProgramTakesTheFile) {
    QTemporaryDir bin;
    QTemporaryDir files;
    const QString file = files.filePath("工作簿.xlsx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The desktop's opener: xdg-open exits 0 when a program took the file, 3 when a
    // needed tool is missing and 4 when no program takes it.
    auto opener = [&](const QByteArray &body) {
        QFile f(bin.filePath("xdg-open"));
        f.remove();
        if (body.isEmpty()) return;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":/usr/bin:/bin");
    DesktopInteraction ui;
    const struct {
        const char *what;
        QByteArray script;
        QString path;
        bool opened;
    } cases[] = {
        {"a program takes it", "exit 0", file, true},
        {"no program for the file", "exit 4", file, false},
        {"a tool of the opener missing", "exit 3", file, false},
        {"no opener at all", "", file, false},
        {"a file that is not there", "exit 0", files.filePath("没有.xlsx"), false},
        {"a folder", "exit 0", files.path(), true},
    };
    for (const auto &c : cases) {
        opener(c.script);
        EXPECT_EQ(ui.openWithDesktop(c.path), c.opened) << c.what;
    }
    qputenv("PATH", path);
}

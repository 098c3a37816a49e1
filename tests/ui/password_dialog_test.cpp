#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/ui/password_dialog.h"
#include "support/printers.h"
#include "ui_context.h"

using namespace qv;

TEST(PasswordDialog, TakesUpToSevenDigitsAndRefusesOtherKeys) {
    test::LocalContext<> local;
    TDialogfm dialog(local.ctx);
    dialog.setOperatorCode("zhang");
    QLineEdit *field = dialog.findChild<QLineEdit *>("Edit1");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("对话输入框"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLabel *>("Label3")->text(), QStringLiteral("用户代号：zhang"));

    QTest::keyClicks(field, "12a3.");
    EXPECT_EQ(dialog.text(), QStringLiteral("123"));
    EXPECT_EQ(local.ui.texts(),
              (QStringList{"密码为数字且最大长度为7位", "密码为数字且最大长度为7位"}));

    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "456789");
    EXPECT_EQ(dialog.text(), QStringLiteral("1245678"));
}

TEST(PasswordDialog, EveryWayOutLeavesTheTextToRead) {
    test::LocalContext<> local;
    const struct {
        const char *typed;
        std::function<void(TDialogfm &)> close;
        int result;
    } cases[] = {
        {"123", [](TDialogfm &d) { d.findChild<QPushButton *>("OKBtn")->click(); },
         QDialog::Accepted},
        {"456", [](TDialogfm &d) { d.findChild<QPushButton *>("CancelBtn")->click(); },
         QDialog::Rejected},
        {"789", [](TDialogfm &d) { QTest::keyClick(d.field(), Qt::Key_Return); },
         QDialog::Accepted},
    };
    for (const auto &c : cases) {
        TDialogfm dialog(local.ctx);
        dialog.show();
        QTest::keyClicks(dialog.field(), c.typed);
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.typed;
        EXPECT_EQ(dialog.result(), c.result) << c.typed;
        EXPECT_EQ(dialog.text(), QString::fromLatin1(c.typed));
    }

    // Enter in an empty field does not close the dialog.
    TDialogfm dialog(local.ctx);
    dialog.show();
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(local.ui.messages.empty());
}

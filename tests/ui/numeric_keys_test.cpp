#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>

#include "app/ui/numeric_keys.h"

using namespace qv;

// A number field takes from the clipboard what it takes from the keys, and nothing of
// a text it would not take key by key.
TEST(NumericKeys, PastedTextFollowsTheRuleOfTypedText) {
    const struct {
        NumberSign sign;
        QString pasted, kept;
    } cases[] = {
        {NumberSign::Allowed, "12.5", "12.5"},     {NumberSign::Allowed, "-3", "-3"},
        {NumberSign::Allowed, "１２．５", "12.5"},  // full-width, as the keys of an input method
        {NumberSign::Allowed, "1,5", ""},          {NumberSign::Allowed, "12元", ""},
        {NumberSign::Allowed, "abc", ""},          {NumberSign::Refused, "-3", ""},
        {NumberSign::Refused, "30", "30"},
    };
    for (const auto &c : cases) {
        QLineEdit edit;
        acceptNumericKeysOnly(&edit, c.sign);
        QApplication::clipboard()->setText(c.pasted);
        edit.paste();
        EXPECT_EQ(edit.text(), c.kept) << c.pasted.toStdString();
        // Typed, the same text keeps the same characters (the test's key events are
        // ASCII only).
        bool ascii = true;
        for (QChar ch : c.pasted) ascii = ascii && ch.unicode() < 128;
        if (!ascii || c.kept.isEmpty()) continue;
        QLineEdit typed;
        acceptNumericKeysOnly(&typed, c.sign);
        QTest::keyClicks(&typed, c.pasted);
        EXPECT_EQ(typed.text(), c.kept) << c.pasted.toStdString();
    }
}

TEST(NumericKeys, ShortcutsPassToTheWindowWhileLettersAreSwallowed) {
    struct Window : QWidget {
        QStringList keys;
        void keyPressEvent(QKeyEvent *e) override {
            if (e->key() != Qt::Key_Control) keys << QKeySequence(e->keyCombination()).toString();
        }
    } window;
    auto *edit = new QLineEdit(&window);
    acceptNumericKeysOnly(edit);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);  // the window's save
    QTest::keyClick(edit, Qt::Key_S);
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(window.keys, QStringList{"Ctrl+S"});
    EXPECT_EQ(edit->text(), "5");
}

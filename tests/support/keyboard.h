#pragma once
// The operator at the keyboard, for tests that work a window by keys alone: every key
// goes to whatever has the focus, as it does on a real desktop.

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>

namespace qv::test {

// The control with the focus by its name; an editable box's own edit stands for the box.
inline QString focused() {
    QWidget *w = QApplication::focusWidget();
    if (!w) return QStringLiteral("(none)");
    if (auto *c = qobject_cast<QComboBox *>(w->parentWidget())) return c->objectName();
    return w->objectName();
}

inline void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

// Latin text typed key by key; Chinese committed as an input method commits it.
inline void typeText(const QString &text) {
    QWidget *w = QApplication::focusWidget();
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

// The names focused by pressing `k` `times` times, starting where the focus is.
inline QStringList walk(Qt::Key k, int times, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QStringList out;
    for (int i = 0; i < times; ++i) {
        key(k, mods);
        out << focused();
    }
    return out;
}

}  // namespace qv::test

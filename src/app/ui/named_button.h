#pragma once
// A push button known by its control name, that never turns into the dialog's
// default button when it gets the focus (Enter belongs to the fields).

#include <QPushButton>

namespace qv {

inline QPushButton *namedButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QPushButton *namedButton(QWidget *parent, const char *name, const QString &caption) {
    return namedButton(parent, QString::fromLatin1(name), caption);
}

}  // namespace qv

#pragma once
// Small pieces the coach windows share: labelled edits in a form grid, named buttons,
// and telling a failed check with the focus on its control.

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/result.h"
#include "app/ui/named_button.h"
#include "app/ui/refusal.h"

namespace qv::coaches::ui {

inline QLineEdit *edit(QWidget *parent, const char *name, int width = 160) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(width);
    return e;
}

inline QComboBox *combo(QWidget *parent, const char *name, const QStringList &items = {},
                        bool editable = false) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    c->setMinimumWidth(120);
    return c;
}

inline QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// label, field in the next free cell pair of a grid with `pairs` pairs per row.
inline void addField(QGridLayout *grid, int index, int pairs, const QString &caption,
                     QWidget *field) {
    const int row = index / pairs, col = (index % pairs) * 2;
    grid->addWidget(label(field->parentWidget(), caption), row, col);
    grid->addWidget(field, row, col + 1);
}

}  // namespace qv::coaches::ui

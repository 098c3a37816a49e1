#pragma once
// Small pieces the fee query and opening amount windows share: named buttons and
// labels, the fee-kind box.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"

namespace qv::finance::ui {

inline QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption) {
    return qv::namedButton(parent, name, caption);
}

inline QLabel *makeLabel(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

inline QComboBox *makeFixedBox(QWidget *parent, const QString &name, const QStringList &items) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

}  // namespace qv::finance::ui

#pragma once
// Small pieces the fee query and opening amount windows share: named buttons and
// labels, the fee-kind box.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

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

// Columns as wide as their captions and the rows in view (Qt looks at a bounded number
// of rows, so a paged list of any length costs the same).
// Qt's own resizeColumnsToContents ignores the captions until the grid is shown. A
// little room is added so a caption does not touch the next one.
inline void fitColumns(QTableView *grid) {
    constexpr int kRoom = 12;
    const QAbstractItemView *view = grid;
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(
            c, std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)) + kRoom);
}

}  // namespace qv::finance::ui

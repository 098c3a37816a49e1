#include "vehicles/ui/form_helpers.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include "app/app_context.h"
#include "app/paged_model.h"
#include "app/ui/date_field.h"
#include "app/ui/refusal.h"

namespace qv::vehicles::ui {

QLabel *makeLabel(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

namespace {
QWidget *focusTarget(QWidget *w) {
    if (auto *d = qobject_cast<DateField *>(w)) return d->edit();
    return w;
}
}  // namespace

void chainEnter(const QList<QWidget *> &fields) {
    for (int i = 0; i + 1 < fields.size(); ++i) {
        QWidget *next = focusTarget(fields.at(i + 1));
        QWidget::setTabOrder(focusTarget(fields.at(i)), next);
        QLineEdit *edit = qobject_cast<QLineEdit *>(fields.at(i));
        if (auto *box = qobject_cast<QComboBox *>(fields.at(i)); box && box->isEditable())
            edit = box->lineEdit();
        // A date field moves on by itself, along the tab order.
        if (edit)
            QObject::connect(edit, &QLineEdit::returnPressed, next,
                             [next] { next->setFocus(Qt::TabFocusReason); });
    }
}

int rowOfIid(const PagedTableModel &model, qint64 iid) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.iidAt(r) == iid) return r;
    return -1;
}

void selectRow(QTableView *grid, int row) {
    const QAbstractItemModel *m = grid->model();
    if (row < 0 || row >= m->rowCount()) return;
    grid->setCurrentIndex(m->index(row, m->columnCount() > 1 ? 1 : 0));
}

}  // namespace qv::vehicles::ui

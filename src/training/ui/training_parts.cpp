#include "training/ui/training_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

#include "app/app_context.h"
#include "app/paged_model.h"
#include "app/ui/date_field.h"
#include "app/ui/named_button.h"
#include "app/ui/refusal.h"

namespace qv::training::ui {

QLineEdit *edit(QWidget *parent, const char *name, int minWidth) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(minWidth);
    return e;
}

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption) {
    return namedButton(parent, name, caption);
}

QRadioButton *radio(QWidget *parent, const char *name, const QString &caption) {
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QHBoxLayout *dialogButtons(QDialog *dialog, std::function<void()> ok) {
    auto *okButton = button(dialog, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    auto *cancel = button(dialog, QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancel);
    return row;
}

int currentRow(const QTableView *grid) {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void selectRow(QTableView *grid, int row) {
    if (!grid->model() || row < 0 || row >= grid->model()->rowCount()) return;
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

void selectIid(QTableView *grid, const PagedTableModel &model, qint64 iid) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.iidAt(r) == iid) {
            selectRow(grid, r);
            return;
        }
}

DateBox box(const DateField *field, const char *caption) {
    return {field->text(), field->edit()->objectName(), QString::fromUtf8(caption)};
}

bool showRows(AppContext &ctx, QWidget *window, PagedTableModel &model,
              const Result<Condition> &query) {
    if (!query) {
        reportRefusal(ctx, window, query.status());
        return false;
    }
    if (Status s = model.setQuery(*query); !s) {
        ctx.ui.warn(window, s.message);
        return false;
    }
    return true;
}

qint64 &rememberedIid() {
    static qint64 iid = -1;
    return iid;
}

}  // namespace qv::training::ui

#include "applications/ui/older_list.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/date_field.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"

namespace qv::applications {

PagedList::PagedList(AppContext &context, const QString &className, const QString &table,
                     const QList<GridColumn> &columns, QWidget *parent)
    : ListWindow(context, className, QStringLiteral("DBGrid1"), Lines::Copied, parent),
      rows_(context.central(), table, columns, this) {
    setModel(&rows_, {}, false);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) rememberedIid_ = rows_.iidAt(current.row());
            });
}

bool PagedList::showQuery(const Result<Condition> &query) {
    if (!query) {
        rows_.clear();
        ctx_.ui.warn(this, query.message());
        if (auto *w = findChild<QWidget *>(query.status().control)) w->setFocus();
        return false;
    }
    if (Status s = rows_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return false;
    }
    fitColumns(grid());
    return true;
}

int PagedList::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() && current.row() < rows_.rowCount() ? current.row() : -1;
}

void PagedList::setCurrentRow(int row) {
    if (row < 0 || row >= rows_.rowCount()) return;
    const QModelIndex index = gridModel()->index(row, 1);
    grid()->setCurrentIndex(index);
    grid()->scrollTo(index);
}

void PagedList::reopen() {
    const qint64 iid = rememberedIid_;
    if (Status s = rows_.refresh(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    for (int r = 0; r < rows_.rowCount(); ++r)
        if (rows_.iidAt(r) == iid) {
            setCurrentRow(r);
            return;
        }
}

void PagedList::exportRows() {
    if (hasRows()) exportGrid(Export::Automation);
}

QLineEdit *PagedList::lineEdit(const char *name) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

DateField *PagedList::dateField(const char *editName, const char *buttonName) {
    return new DateField(ctx_, QString::fromLatin1(editName), this,
                         QString::fromLatin1(buttonName));
}

QRadioButton *PagedList::radio(const char *name, const QString &caption, bool checked) {
    auto *r = new QRadioButton(caption, this);
    r->setObjectName(QString::fromLatin1(name));
    r->setChecked(checked);
    return r;
}

QPushButton *PagedList::button(QHBoxLayout *row, const char *name, const QString &caption) {
    QPushButton *b = namedButton(this, name, caption);
    row->addWidget(b);
    return b;
}

ListDialog::ListDialog(const QString &className, const QString &title, PagedList *list,
                       QWidget *parent)
    : QDialog(parent) {
    setObjectName(className);
    setWindowTitle(title);
    list->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    resize(960, 600);
}

}  // namespace qv::applications

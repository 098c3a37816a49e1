/*
 * Implements the shared list base. PagedList owns a PagedTableModel over one table, shows it in
 * ListWindow's DBGrid1 grid, and tracks the iid of the current row as the selection moves. Windows
 * build their controls with the helper factories, pass a Result<Condition> to showQuery, and call
 * reopen() after a change so the model is refreshed and the remembered row is selected again.
 * RosterList adds the common name, date and ID filters and the buttons, and sends 查询 and 打印受理表 to
 * its subclass. ListDialog places a PagedList inside a dialog.
 */
#include "older_students/ui/older_list.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
    // A valid current index records its row's iid; a move to an invalid index keeps the previous
    // iid, so reopen can still find the last real row.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) rememberedIid_ = rows_.iidAt(current.row());
            });
}

bool PagedList::showQuery(const Result<Condition> &query) {
    // A failed query empties the model, warns, and focuses the widget whose object name the status
    // gives. This is why the factories below set names such as Edit1. Returning false lets callers
    // skip their follow-up notices.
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
    // Columns are fitted only after rows have loaded, because their width depends on the content.
    fitColumns(grid());
    return true;
}

int PagedList::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    // Example: a current index on row 5 when only 5 rows are loaded gives -1.
    return current.isValid() && current.row() < rows_.rowCount() ? current.row() : -1;
}

void PagedList::setCurrentRow(int row) {
    // Rows out of range are ignored, so callers may pass any int.
    if (row < 0 || row >= rows_.rowCount()) return;
    const QModelIndex index = gridModel()->index(row, 1);
    grid()->setCurrentIndex(index);
    grid()->scrollTo(index);
}

void PagedList::reopen() {
    // The iid is taken before the refresh, so the row sought is the one chosen before the change.
    const qint64 iid = rememberedIid_;
    if (Status s = rows_.refresh(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // A linear search over the loaded rows. If the remembered iid is gone, or is still -1, the
    // selection is left as the refresh left it.
    for (int r = 0; r < rows_.rowCount(); ++r)
        if (rows_.iidAt(r) == iid) {
            setCurrentRow(r);
            return;
        }
}

void PagedList::exportRows() {
    // Exports only when the model is open and holds at least one row.
    if (hasRows()) exportGrid(Export::Automation);
}

QLineEdit *PagedList::lineEdit(const char *name) {
    auto *e = new QLineEdit(this);
    // The object name is what showQuery and save use to find and focus the control a failed status
    // names.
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
    // The button is named so it can be found like the other controls, and it is placed in the
    // given row in call order.
    QPushButton *b = namedButton(this, name, caption);
    row->addWidget(b);
    return b;
}

ListDialog::ListDialog(const QString &className, const QString &title, PagedList *list,
                       QWidget *parent)
    : QDialog(parent) {
    setObjectName(className);
    setWindowTitle(title);
    // Reparenting hands ownership of a list built without a parent to this dialog. The zero
    // margins let the list fill the dialog, which starts at 960×600.
    list->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    resize(960, 600);
}

QLabel *caption(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The base builds the grid first, then the filters are added above it. The dates are set last from
// daysBack: for example, 180 sets from to 180 days before today and to to today.
RosterList::RosterList(AppContext &context, const QString &className, const QString &table,
                       const QList<GridColumn> &columns, int daysBack, QWidget *parent)
    : PagedList(context, className, table, columns, parent) {
    nameEdit_ = lineEdit("Edit1");
    from_ = dateField("Edit2", "BitBtn1");
    to_ = dateField("Edit3", "BitBtn2");
    idEdit_ = lineEdit("Edit4");
    auto *filters = new QGridLayout;
    filters->addWidget(caption(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(caption(this, QStringLiteral("申请日期从")), 0, 2);
    filters->addWidget(from_, 0, 3);
    filters->addWidget(caption(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(to_, 0, 5);
    filters->addWidget(caption(this, QStringLiteral("身份证号")), 0, 6);
    filters->addWidget(idEdit_, 0, 7);

    auto *buttons = new QHBoxLayout;
    connect(button(buttons, "spSkinButton1", QStringLiteral("查询")), &QPushButton::clicked, this,
            [this] { runQuery(); });
    connect(button(buttons, "spSkinButton4", QStringLiteral("打印受理表")), &QPushButton::clicked,
            this, [this] { printRoster(); });
    connect(button(buttons, "spSkinButton6", QStringLiteral("导出Excel")), &QPushButton::clicked,
            this, &PagedList::exportRows);
    connect(button(buttons, "spSkinButton2", QStringLiteral("返回")), &QPushButton::clicked, this,
            [this] { window()->close(); });
    buttons->addStretch();
    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);

    const QDate today = QDate::currentDate();
    from_->setDate(today.addDays(-daysBack));
    to_->setDate(today);
}

}  // namespace qv::applications

#include "app/ui/list_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/grid.h"

namespace qv {

ListWindow::ListWindow(AppContext &context, const QString &className, const QString &gridName,
                       Lines lines, QWidget *parent)
    : QWidget(parent), ctx_(context) {
    setObjectName(className);

    memo2_ = new QPlainTextEdit(this);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->setVisible(false);
    if (lines == Lines::Copied) setPermissionLines(ctx_.lines);

    proxy_ = new GridProxy(this);
    proxy_->setRowNumberCaption(GridProxy::kRowNumberCaption);
    grid_ = new QTableView(this);
    grid_->setObjectName(gridName);
    grid_->setModel(proxy_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    installWheelAsArrowKeys(grid_);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("sb1"));
    statusBar_->setSizeGripEnabled(false);
    addStatusPanel(QStringLiteral("记录数："));
    addStatusPanel(QStringLiteral("0"))->setMinimumWidth(80);

    top_ = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(top_);
    layout->addWidget(grid_, 1);
    layout->addWidget(statusBar_);

    auto fetchAndCount = [this] {
        if (fetchAll_)
            while (proxy_->canFetchMore({})) proxy_->fetchMore({});
        updateRecordCount();
    };
    // On the proxy, not the source: the proxy must have finished its own reset first.
    connect(proxy_, &QAbstractItemModel::modelReset, this, fetchAndCount);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateRecordCount);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &ListWindow::updateRecordCount);
}

QAbstractItemModel *ListWindow::gridModel() const {
    return proxy_;
}

void ListWindow::setModel(QAbstractItemModel *model, const QList<GridColumn> &columns,
                          bool fetchAll) {
    fetchAll_ = fetchAll;
    proxy_->setColumns(columns);
    proxy_->setSourceModel(model);
}

int ListWindow::recordCount() const {
    return proxy_->rowCount();
}

void ListWindow::updateRecordCount() {
    statusPanel(1)->setText(QString::number(recordCount()));
}

QLabel *ListWindow::statusPanel(int index) const {
    return panels_.value(index);
}

QLabel *ListWindow::addStatusPanel(const QString &text) {
    auto *label = new QLabel(text, statusBar_);
    label->setObjectName(QStringLiteral("sb1_%1").arg(panels_.size()));
    statusBar_->addWidget(label);
    panels_ << label;
    return label;
}

void ListWindow::setPermissionLines(const PermissionLines &lines) {
    memo2_->clear();
    memo2_->setPlainText(lines.text());
}

PermissionLines ListWindow::permissionLines() const {
    return PermissionLines(memo2_->toPlainText().split(QLatin1Char('\n')));
}

bool ListWindow::allowed(const QString &word) {
    if (permissionLines().allows(word)) return true;
    ctx_.ui.inform(this, PermissionLines::kDenied);
    return false;
}

void ListWindow::exportGrid(Export kind, bool skipFirstColumn) {
    if (!ctx_.exportGrid) {
        ctx_.ui.warn(this, QStringLiteral("导出功能没有安装。"));
        return;
    }
    ctx_.exportGrid(this, *proxy_, {kind == Export::File, skipFirstColumn});
}

}  // namespace qv

#include "app/ui/list_window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/fit_columns.h"
#include "app/ui/grid.h"

namespace qv {

namespace {

// What the list window does on its own events: Enter typed in a search box of the
// filter panel presses the window's "查询" (or, in a statistics window, "统计"), which
// says so in its tip; the first show fits the grid's columns and scrolls every grid to
// its first column.
class ListWindowEvents : public QObject {
public:
    ListWindowEvents(QWidget *window, QTableView *grid)
        : QObject(window), window_(window), grid_(grid) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show) {
            queryButton();  // its tip
            // Widths taken before the window showed may not know its font.
            if (!fitted_) {
                fitted_ = true;
                fitColumns(grid_);
                // A row made current while the window was still unshown, and so tiny,
                // scrolled its grid sideways: every grid opens at its first column.
                for (QTableView *t : window_->findChildren<QTableView *>())
                    t->horizontalScrollBar()->setValue(0);
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget *focus = window_->focusWidget();
        const bool searchBox = qobject_cast<QLineEdit *>(focus) ||
                               qobject_cast<QComboBox *>(focus) ||
                               (focus && qobject_cast<QComboBox *>(focus->parentWidget()));
        if (!searchBox) return false;
        QPushButton *query = queryButton();
        if (!query) return false;
        query->click();
        return true;
    }

private:
    QPushButton *queryButton() const {
        for (const QString &caption : {QStringLiteral("查询"), QStringLiteral("统计")})
            for (QPushButton *b : window_->findChildren<QPushButton *>())
                if (b->text() == caption && b->isVisibleTo(window_) && b->isEnabled()) {
                    if (b->toolTip().isEmpty())
                        b->setToolTip(QStringLiteral("在查询条件中按回车即可") + caption);
                    return b;
                }
        return nullptr;
    }

    QWidget *window_;
    QTableView *grid_;
    bool fitted_ = false;
};

}  // namespace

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
        // Each new result gets columns as wide as its captions and the rows in view.
        if (isVisible()) fitColumns(grid_);
    };
    // On the proxy, not the source: the proxy must have finished its own reset first.
    connect(proxy_, &QAbstractItemModel::modelReset, this, fetchAndCount);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateRecordCount);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &ListWindow::updateRecordCount);
    new ListWindowEvents(this, grid_);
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

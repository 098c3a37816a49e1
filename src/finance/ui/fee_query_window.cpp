/*
 * Lists fee receipts with filters for date range, ID/name/class text, branch, resit kind, service
 * person, rebate and referrer. The chosen receipt's lines show in a second grid below, and two
 * status panels show the totals. ReceiptListModel pages the receipt table and paints voided rows
 * red. runQuery builds the list from the filters. receiptChosen loads one receipt's lines. reopen
 * refreshes the list after the modal fee entry window saves or a delete, then finds the row again
 * by its iid. Every action button first checks the operator's permission through allowed.
 */
#include "finance/ui/fee_query_window.h"
#include "app/lookups.h"

#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/grid.h"
#include "finance/ui/fee_entry_window.h"
#include "finance/ui/line_query_window.h"
#include "finance/ui/payment_stats_window.h"
#include "finance/ui/query_controls.h"
#include "printing/export/spreadsheet_export.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeFixedBox;
using ui::makeLabel;

namespace {

// The model gets the receipt columns plus "sfzf" as the last column. The grid is given
// receiptColumns() alone, so this column serves only isVoided and the row colouring.
QList<GridColumn> receiptModelColumns() {
    QList<GridColumn> c = receiptColumns();
    c << GridColumn{QStringLiteral("sfzf"), QStringLiteral("是否作废")};
    return c;
}

// The paged model names its columns by caption, so the grid picks them by caption.
QList<GridColumn> byCaption(const QList<GridColumn> &columns) {
    // Both the field and the caption become the caption, and the format is kept. A column whose
    // caption is "单据号" is then looked up in the model as "单据号".
    QList<GridColumn> out;
    for (const GridColumn &c : columns) out << GridColumn{c.caption, c.caption, c.format};
    return out;
}

}  // namespace

// The voided column is the last of receiptModelColumns(). If receiptColumns() has 12 entries,
// "sfzf" sits at index 12, which is size 13 minus 1.
ReceiptListModel::ReceiptListModel(const Db &db, QObject *parent)
    : PagedTableModel(db, QStringLiteral("jx_fyb"), receiptModelColumns(), parent),
      voidedColumn_(int(receiptModelColumns().size()) - 1) {}

// Only the exact text "是" counts as voided. Any other value, including an empty one, leaves the
// row black.
bool ReceiptListModel::isVoided(int row) const {
    return PagedTableModel::data(index(row, voidedColumn_), Qt::EditRole).toString() ==
           QStringLiteral("是");
}

// Only the foreground colour is added. Every other role, and the text of the voided column, comes
// from the paged model unchanged.
QVariant ReceiptListModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::ForegroundRole) {
        if (!index.isValid()) return {};
        return QColor(isVoided(index.row()) ? Qt::red : Qt::black);
    }
    return PagedTableModel::data(index, role);
}

// The receipt and line models both read from the central database. The filters are built first
// because the constructor ends by filling the branch box and running the query with them.
TFormfycx::TFormfycx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormfycx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      receipts_(context.central(), this),
      lines_(context.central(), QStringLiteral("jx_fymxb"), receiptLineColumns(), this) {
    setWindowTitle(QStringLiteral("费用信息管理"));
    buildFilters();

    setModel(&receipts_, byCaption(receiptColumns()), false);
    grid()->setToolTip(QStringLiteral("点击一条记录，下面网格会显示收据明细信息"));

    // The line grid goes through GridProxy, and exportLines exports that same proxy. The grid is
    // read-only with one selected row.
    lineProxy_ = new GridProxy(this);
    lineProxy_->setSourceModel(&lines_);
    lineGrid_ = new QTableView(this);
    lineGrid_->setObjectName(QStringLiteral("DBGrid2"));
    lineGrid_->setModel(lineProxy_);
    lineGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lineGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lineGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lineGrid_->verticalHeader()->setVisible(false);
    lineGrid_->verticalHeader()->setDefaultSectionSize(lineGrid_->fontMetrics().height() + 8);
    installWheelAsArrowKeys(lineGrid_);

    // The receipt grid goes into its group, the line grid's group under it.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    // The grid's position is taken before it is removed, so the two groups go exactly where it
    // was, stretched 3 to 2.
    const int at = main->indexOf(grid());
    main->removeWidget(grid());
    auto *summary = new QGroupBox(QStringLiteral("收据汇总"), this);
    (new QVBoxLayout(summary))->addWidget(grid());
    auto *detail = new QGroupBox(QStringLiteral("收据明细信息"), this);
    (new QVBoxLayout(detail))->addWidget(lineGrid_);
    main->insertWidget(at, summary, 3);
    main->insertWidget(at + 1, detail, 2);

    // Each caption panel is followed by a value panel. showTotals and runQuery address the value
    // panels as 3 and 5, so adding panels before them shifts those numbers.
    addStatusPanel(QStringLiteral("总金额："));
    addStatusPanel()->setMinimumWidth(100);
    addStatusPanel(QStringLiteral("总返点金额"));
    addStatusPanel()->setMinimumWidth(100);

    // Moving the current row, by hand or through setCurrentRow, loads that receipt's lines. An
    // invalid index leaves the line grid as it is.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) receiptChosen(current.row());
            });

    // The branch box must be filled before runQuery, which refuses to query without a valid
    // branch.
    branchBox_->fill();
    runQuery();
}

void TFormfycx::buildFilters() {
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    idNameClassEdit_ = new QLineEdit(this);
    idNameClassEdit_->setObjectName(QStringLiteral("Edit1"));
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    kindBox_ =
        makeFixedBox(this, QStringLiteral("ComboBox1"),
                     {kAll, QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")});
    serviceBox_ = makeFixedBox(this, QStringLiteral("ComboBox2"), {kAll});
    serviceBox_->setMinimumContentsLength(6);
    // When the coach names cannot be read, the operator is warned and the box keeps only kAll, so
    // that filter can only match everything.
    if (auto coaches = lookups::coachNames(ctx_.central()))
        serviceBox_->addItems(*coaches);
    else
        ctx_.ui.warn(this, coaches.message());
    // The current text is set back to kAll after the names are added.
    serviceBox_->setCurrentText(kAll);
    rebateBox_ = makeFixedBox(this, QStringLiteral("ComboBox3"),
                              {kAll, QStringLiteral("否"), QStringLiteral("是")});
    referrerEdit_ = new QLineEdit(this);
    referrerEdit_->setObjectName(QStringLiteral("Edit4"));

    auto *filters = new QGridLayout;
    filters->addWidget(makeLabel(this, QStringLiteral("单据日期从")), 0, 0);
    filters->addWidget(fromField_, 0, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("到")), 0, 2);
    filters->addWidget(toField_, 0, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("身份证号或姓名或车型")), 0, 4);
    filters->addWidget(idNameClassEdit_, 0, 5);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")), 0, 6);
    filters->addWidget(branchBox_, 0, 7);
    filters->addWidget(makeLabel(this, QStringLiteral("是否补考费")), 1, 0);
    filters->addWidget(kindBox_, 1, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("服务责任人")), 1, 2);
    filters->addWidget(serviceBox_, 1, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("是否返点")), 1, 4);
    filters->addWidget(rebateBox_, 1, 5, Qt::AlignLeft);
    filters->addWidget(makeLabel(this, QStringLiteral("推荐人")), 1, 6);
    filters->addWidget(referrerEdit_, 1, 7);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, 1);
    filters->setColumnStretch(7, 1);

    auto *buttons = new QHBoxLayout;
    // Buttons are named spSkinButton1 to spSkinButton9 in table order, so inserting or moving an
    // entry renames every button after it. A null slot means the button closes the window.
    const struct {
        const char *caption;
        void (TFormfycx::*slot)();
    } defs[] = {
        {"查询", &TFormfycx::runQuery},
        {"学员收费新增", &TFormfycx::addReceipt},
        {"修改", &TFormfycx::changeReceipt},
        {"删除", &TFormfycx::deleteReceipt},
        {"导出汇总", &TFormfycx::exportReceipts},
        {"导出明细", &TFormfycx::exportLines},
        {"返回", nullptr},
        {"交费统计", &TFormfycx::showStatistics},
        {"费用明费查询", &TFormfycx::showLineQuery},
    };
    int n = 0;
    for (const auto &d : defs) {
        auto *b = makeButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                             QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);
}

int TFormfycx::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// A row outside the list does nothing, so an empty list leaves no current index.
void TFormfycx::setCurrentRow(int row) {
    if (row < 0 || row >= receipts_.rowCount()) return;
    const QModelIndex index = gridModel()->index(row, 1);
    grid()->setCurrentIndex(index);
    grid()->scrollTo(index);
}

// The receipt's iid is remembered so addReceipt can return to it after a save. The lines are then
// queried by the receipt number "djh".
void TFormfycx::receiptChosen(int row) {
    if (!receipts_.isOpen() || row < 0 || row >= receipts_.rowCount()) return;
    rememberedIid_ = receipts_.iidAt(row);
    if (auto s = lines_.setQuery(receiptLines(receipts_.text(row, QStringLiteral("djh")))); !s)
        ctx_.ui.warn(this, s.message);
}

// The panels are cleared first, so a failed or empty query never leaves totals from an earlier
// list on screen.
void TFormfycx::showTotals() {
    for (int i : {3, 5}) statusPanel(i)->clear();
    // An empty list (no branch to query by) has no totals either.
    if (!receipts_.isOpen()) return;
    // The totals are computed over the same query the model holds, so they match the listed rows
    // across all pages.
    auto totals = receiptTotals(ctx_.central(), receipts_.query());
    if (!totals) {
        ctx_.ui.warn(this, totals.message());
        return;
    }
    statusPanel(3)->setText(totals->total.toText());
    statusPanel(5)->setText(totals->rebate.toText());
}

void TFormfycx::runQuery() {
    // Without its branch the list would hold every branch's receipts: it shows none.
    if (auto s = branchBox_->check(); !s) {
        receipts_.clear();
        lines_.clear();
        for (int i : {3, 5}) statusPanel(i)->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    // The filter takes the raw text of every control. receiptQuery checks it and builds the SQL.
    ReceiptFilter f;
    f.from = fromField_->text();
    f.to = toField_->text();
    f.idNameClass = idNameClassEdit_->text();
    f.branch = branchBox_->branch();
    f.kind = kindBox_->currentText();
    f.service = serviceBox_->currentText();
    f.rebate = rebateBox_->currentText();
    f.referrer = referrerEdit_->text();
    auto query = receiptQuery(f);
    // An invalid filter is reported as information, and focus moves to the control the status
    // names, such as a bad date field.
    if (!query) {
        ctx_.ui.inform(this, query.message());
        if (auto *w = findChild<QWidget *>(query.status().control)) w->setFocus();
        return;
    }
    if (auto s = receipts_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // The lines are cleared, and setCurrentRow(0) then fires currentRowChanged, which loads the
    // first receipt's lines.
    lines_.clear();
    showTotals();
    setCurrentRow(0);
    fitColumns(grid());
    fitColumns(lineGrid_);
}

// The refresh keeps the current query. If the iid is not found, the first row is chosen. For
// example, reopen(-1) after a delete lands on row 0 when the list has any rows.
void TFormfycx::reopen(qint64 iid) {
    if (auto s = receipts_.refresh(); !s) ctx_.ui.warn(this, s.message);
    lines_.clear();
    showTotals();
    int row = 0;
    for (int r = 0; r < receipts_.rowCount(); ++r) {
        if (receipts_.iidAt(r) == iid) {
            row = r;
            break;
        }
    }
    setCurrentRow(row);
}

void TFormfycx::addReceipt() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    bool saved = false;
    // The saved hook only sets a flag. A cancelled window leaves the list untouched, while a save
    // returns to the receipt chosen before, not the new one.
    openFeeEntryNew(ctx_, this, [&saved](const QString &) { saved = true; });
    if (saved) reopen(rememberedIid_);
}

void TFormfycx::changeReceipt() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!receipts_.isOpen() || receipts_.rowCount() == 0 || row < 0) return;
    // The iid is captured before the modal window runs, because its save hook may fire while the
    // window is open.
    const qint64 back = rememberedIid_;
    bool saved = false;
    openFeeEntryForReceipt(ctx_, this, receipts_.text(row, QStringLiteral("djh")),
                           [&saved](const QString &) { saved = true; });
    // A saved change stores the receipt under a new identity, so the list goes back
    // to the first row then; unchanged, it stays where the operator was.
    if (saved) reopen(back);
}

void TFormfycx::deleteReceipt() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!receipts_.isOpen() || receipts_.rowCount() == 0 || row < 0) return;
    // The payer "sqr" is read only for the confirmation text. The delete itself goes by the
    // receipt number.
    const QString payer = receipts_.text(row, QStringLiteral("sqr"));
    if (!ctx_.ui.ask(
            this,
            QStringLiteral("您确定要删除(交款人)为：") + payer + QStringLiteral("的费用记录吗？"),
            QStringLiteral("询问")))
        return;
    if (auto s = finance::deleteReceipt(ctx_.central(), receipts_.text(row, QStringLiteral("djh")));
        !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // After a delete the old iid is gone, so -1 sends the list to its first row.
    reopen(-1);
}

void TFormfycx::exportReceipts() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!receipts_.isOpen() || receipts_.rowCount() == 0) return;
    // The row numbers are the grid's own, not part of the receipt list.
    exportGrid(Export::File, true);
}

// Only a line list that is open and not empty is exported, written to a file without extra
// options.
void TFormfycx::exportLines() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!lines_.isOpen() || lines_.rowCount() == 0) return;
    exportSpreadsheet(ctx_, this, *lineProxy_, {SpreadsheetKind::File, false, {}});
}

// Both statistics windows are modal and are destroyed when ctx_.ui.exec returns.
void TFormfycx::showStatistics() {
    TFormxyjftj dialog(ctx_, this);
    ctx_.ui.exec(&dialog);
}

void TFormfycx::showLineQuery() {
    TFormjfmxcx dialog(ctx_, this);
    ctx_.ui.exec(&dialog);
}

}  // namespace qv::finance

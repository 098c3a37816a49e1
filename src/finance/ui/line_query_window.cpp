#include "finance/ui/line_query_window.h"
#include "app/lookups.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/grid.h"
#include "finance/fee_queries.h"
#include "finance/ui/query_controls.h"
#include "printing/export/spreadsheet_export.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

TFormjfmxcx::TFormjfmxcx(AppContext &context, QWidget *parent)
    : QDialog(parent),
      ctx_(context),
      lines_(context.central(), QStringLiteral("jx_fymxb"), lineQueryColumns(), this) {
    setObjectName(QStringLiteral("TFormjfmxcx"));
    setWindowTitle(QStringLiteral("交费明细查询"));

    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    itemBox_ = ui::makeFixedBox(this, QStringLiteral("ComboBox1"), {kAll});
    itemBox_->setMinimumContentsLength(8);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *filters = new QGridLayout(conditions);
    filters->addWidget(makeLabel(this, QStringLiteral("学员姓名")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("交费日期从")), 0, 2);
    filters->addWidget(fromField_, 0, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(toField_, 0, 5);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")), 1, 0);
    filters->addWidget(branchBox_, 1, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("费用名称")), 1, 2);
    filters->addWidget(itemBox_, 1, 3);
    auto *buttons = new QHBoxLayout;
    auto *query = makeButton(this, QStringLiteral("spSkinButton1"), QStringLiteral("查询"));
    auto *exportButton =
        makeButton(this, QStringLiteral("spSkinButton2"), QStringLiteral("导出Excel"));
    auto *back = makeButton(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"));
    connect(query, &QPushButton::clicked, this, &TFormjfmxcx::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &TFormjfmxcx::exportExcel);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    for (auto *b : {query, exportButton, back}) buttons->addWidget(b);
    filters->addLayout(buttons, 1, 4, 1, 2);

    proxy_ = new GridProxy(this);
    proxy_->setSourceModel(&lines_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid2"));
    grid_->setModel(proxy_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sb1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("合计金额"), status));
    total_ = new QLabel(status);
    total_->setObjectName(QStringLiteral("sb1_1"));
    total_->setMinimumWidth(100);
    status->addWidget(total_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(grid_, 1);
    layout->addWidget(status);
    resize(980, 600);

    branchBox_->fill();
    if (auto items = lookups::feeItemNames(ctx_.central()))
        itemBox_->addItems(*items);
    else
        ctx_.ui.warn(this, items.message());
    itemBox_->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    fromField_->setDate(today.addDays(-180));
    toField_->setDate(today);
    fitColumns(grid_);
}

QString TFormjfmxcx::totalText() const {
    return total_->text();
}

void TFormjfmxcx::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        lines_.clear();
        total_->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    LineFilter f;
    f.name = nameEdit_->text();
    f.from = fromField_->text();
    f.to = toField_->text();
    f.branch = branchBox_->branch();
    f.item = itemBox_->currentText();
    auto query = lineQuery(f);
    if (!query) {
        ctx_.ui.inform(this, query.message());
        if (auto *w = findChild<QWidget *>(query.status().control)) w->setFocus();
        return;
    }
    if (auto s = lines_.setQuery(query->list); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto total = lineTotal(ctx_.central(), query->total);
    if (!total) {
        ctx_.ui.warn(this, total.message());
        return;
    }
    total_->setText(total->toText());
    fitColumns(grid_);
}

void TFormjfmxcx::exportExcel() {
    if (!lines_.isOpen() || lines_.rowCount() == 0) return;
    exportSpreadsheet(ctx_, this, *proxy_, {SpreadsheetKind::Automation, false, {}});
}

}  // namespace qv::finance

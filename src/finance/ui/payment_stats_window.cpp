#include "finance/ui/payment_stats_window.h"

#include <QDate>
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
#include "finance/ui/query_controls.h"
#include "printing/export/spreadsheet_export.h"
#include "printing/report/report_data.h"
#include "printing/report/report_printing.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

namespace {
const char *const kColumns[] = {"sqr", "sfzh", "djrq", "expr1001"};
const char *const kCaptions[] = {"姓名", "身份证号", "日期", "金额"};
}  // namespace

void StatisticsModel::setRows(std::vector<StatisticsRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    open_ = true;
    endResetModel();
}

void StatisticsModel::close() {
    beginResetModel();
    rows_.clear();
    open_ = false;
    endResetModel();
}

report::DataTable StatisticsModel::table() const {
    QStringList columns;
    for (const char *c : kColumns) columns << QString::fromLatin1(c);
    report::DataTable t(columns);
    for (const StatisticsRow &r : rows_)
        t.addRow({r.sqr, r.sfzh, QDate::fromString(r.djrq, QStringLiteral("yyyy-MM-dd")),
                  r.amount.toDouble()});
    return t;
}

int StatisticsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int StatisticsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const StatisticsRow &r = rows_[std::size_t(index.row())];
    switch (index.column()) {
        case 0:
            return r.sqr;
        case 1:
            return r.sfzh;
        case 2:
            return r.djrq;
        default:
            return r.amount.toText();
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return section >= 0 && section < 4 ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

TFormxyjftj::TFormxyjftj(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context), model_(this) {
    setObjectName(QStringLiteral("TFormxyjftj"));
    setWindowTitle(QStringLiteral("交费情况统计"));

    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    kindBox_ = ui::makeFixedBox(
        this, QStringLiteral("ComboBox1"),
        {kAll, QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")});

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *filters = new QGridLayout(conditions);
    filters->addWidget(makeLabel(this, QStringLiteral("学生姓名或身份证号")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("交费日期从")), 0, 2);
    filters->addWidget(fromField_, 0, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(toField_, 0, 5);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")), 1, 0);
    filters->addWidget(branchBox_, 1, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("是否补考费")), 1, 2);
    filters->addWidget(kindBox_, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct {
        const char *caption;
        void (TFormxyjftj::*slot)();
    } defs[] = {{"查询", &TFormxyjftj::runQuery},
                {"导出", &TFormxyjftj::exportExcel},
                {"打印预览", &TFormxyjftj::preview},
                {"返回", nullptr}};
    int n = 0;
    for (const auto &d : defs) {
        auto *b = makeButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                             QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(b);
    }
    filters->addLayout(buttons, 1, 4, 1, 2);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(&model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setDefaultSectionSize(160);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(grid_, 1);
    resize(900, 600);

    kindBox_->setCurrentText(kAll);
    branchBox_->fill();
    const QDate today = QDate::currentDate();
    fromField_->setDate(today.addDays(-180));
    toField_->setDate(today);
}

void TFormxyjftj::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        model_.close();
        ctx_.ui.warn(this, s.message);
        return;
    }
    StatisticsFilter f;
    f.nameOrId = nameEdit_->text();
    f.from = fromField_->text();
    f.to = toField_->text();
    f.branch = branchBox_->branch();
    f.kind = kindBox_->currentText();
    auto rows = paymentStatistics(ctx_.central(), f);
    if (!rows) {
        ctx_.ui.inform(this, rows.message());
        if (auto *w = findChild<QWidget *>(rows.status().control)) w->setFocus();
        return;
    }
    model_.setRows(std::move(rows.value()));
    fitColumns(grid_);
}

void TFormxyjftj::exportExcel() {
    if (!model_.isOpen() || model_.rowCount() == 0) return;
    exportSpreadsheet(ctx_, this, model_, {SpreadsheetKind::Automation, false, {}});
}

void TFormxyjftj::preview() {
    if (!model_.isOpen() || model_.rowCount() == 0) return;
    report::showTFormgzsckbbtong1(ctx_, this, model_.table());
}

}  // namespace qv::finance

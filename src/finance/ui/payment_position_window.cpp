#include "finance/ui/payment_position_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "finance/fee_queries.h"
#include "finance/ui/query_controls.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

namespace {
// Status panels: 0 and 1 are the base's record count, then caption and sum in turn.
constexpr int kFirstSumPanel = 3;
}  // namespace

TFormxyjfqkcx::TFormxyjfqkcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyjfqkcx"), QStringLiteral("DBGrid1"), Lines::None,
                 parent),
      students_(context.central(), QStringLiteral("xjx_xyb"), positionColumns(), this) {
    setWindowTitle(QStringLiteral("学员缴费情况查询"));

    textEdit_ = new QLineEdit(this);
    textEdit_->setObjectName(QStringLiteral("Edit1"));
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    all_ = new QRadioButton(QStringLiteral("所有"), this);
    all_->setObjectName(QStringLiteral("rb1"));
    all_->setChecked(true);
    paid_ = new QRadioButton(QStringLiteral("已付清"), this);
    paid_->setObjectName(QStringLiteral("rb2"));
    owing_ = new QRadioButton(QStringLiteral("未付清"), this);
    owing_->setObjectName(QStringLiteral("rb3"));

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(makeLabel(this, QStringLiteral("学员姓名身份证号或电话")));
    row->addWidget(textEdit_, 1);
    row->addWidget(makeLabel(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    for (auto *rb : {all_, paid_, owing_}) row->addWidget(rb);
    auto *query = makeButton(this, QStringLiteral("spSkinButton1"), QStringLiteral("查询"));
    auto *exportButton =
        makeButton(this, QStringLiteral("spSkinButton2"), QStringLiteral("导出Excel"));
    auto *back = makeButton(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"));
    connect(query, &QPushButton::clicked, this, &TFormxyjfqkcx::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &TFormxyjfqkcx::exportExcel);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    for (auto *b : {query, exportButton, back}) row->addWidget(b);
    auto *hint = new QLabel(QStringLiteral("提示：请先点查询按钮！"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    row->addWidget(hint);
    topArea()->addWidget(conditions);

    setModel(&students_, {}, false);
    for (const char *caption :
         {"学费合计", "已付款金额合计", "欠款金额合计", "补考费合计", "其它金额合计"}) {
        addStatusPanel(QString::fromUtf8(caption));
        addStatusPanel()->setMinimumWidth(90);
    }

    branchBox_->fill();
    fitColumns(grid());
}

QStringList TFormxyjfqkcx::sumTexts() const {
    QStringList out;
    for (int i = 0; i < 5; ++i) out << statusPanel(kFirstSumPanel + 2 * i)->text();
    return out;
}

void TFormxyjfqkcx::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        students_.clear();
        for (int i = 0; i < 5; ++i) statusPanel(kFirstSumPanel + 2 * i)->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    PositionFilter f;
    f.text = textEdit_->text();
    f.branch = branchBox_->branch();
    f.settled = paid_->isChecked()    ? Settled::Paid
                : owing_->isChecked() ? Settled::Owing
                                      : Settled::All;
    const Condition query = positionQuery(f);
    if (auto s = students_.setQuery(query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto sums = positionSums(ctx_.central(), query);
    if (!sums) {
        ctx_.ui.warn(this, sums.message());
        return;
    }
    const Money values[] = {sums->tuition, sums->paid, sums->owed, sums->makeUp, sums->other};
    for (int i = 0; i < 5; ++i) statusPanel(kFirstSumPanel + 2 * i)->setText(values[i].toText());
    if (students_.rowCount() > 0) grid()->setCurrentIndex(gridModel()->index(0, 1));
    fitColumns(grid());
}

void TFormxyjfqkcx::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

}  // namespace qv::finance

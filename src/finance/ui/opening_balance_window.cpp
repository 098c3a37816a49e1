#include "finance/ui/opening_balance_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/pick_list.h"
#include "app/ui/refusal.h"
#include "finance/opening_balances.h"
#include "finance/ui/query_controls.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(200);
    return e;
}

}  // namespace

// ---- the list ------------------------------------------------------------------------

TFormqcjegl::TFormqcjegl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormqcjegl"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      amounts_(context.central(), QStringLiteral("x_qcjeb"), openingColumns(), this) {
    setWindowTitle(QStringLiteral("学员使用软件前已交费用管理(期初金额)"));

    textEdit_ = new QLineEdit(this);
    textEdit_->setObjectName(QStringLiteral("Edit1"));
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    kindBox_ = ui::makeFixedBox(
        this, QStringLiteral("ComboBox1"),
        {kAll, QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")});

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(makeLabel(this, QStringLiteral("身份证号或姓名")));
    row->addWidget(textEdit_, 1);
    row->addWidget(makeLabel(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    row->addWidget(makeLabel(this, QStringLiteral("是否补考费")));
    row->addWidget(kindBox_);
    const struct {
        const char *caption;
        void (TFormqcjegl::*slot)();
    } defs[] = {{"查询", &TFormqcjegl::runQuery},
                {"新增", &TFormqcjegl::addAmount},
                {"删除", &TFormqcjegl::deleteAmount},
                {"导出Excel", &TFormqcjegl::exportExcel},
                {"返回", nullptr},
                {"修改", &TFormqcjegl::changeAmount}};
    int n = 0;
    for (const auto &d : defs) {
        auto *b = makeButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                             QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        row->addWidget(b);
        // The change button exists but is never shown.
        if (n == 6) b->setVisible(false);
    }
    topArea()->addWidget(conditions);

    statusPanel(0)->setText(QStringLiteral("总人数"));
    addStatusPanel(QStringLiteral("总金额"));
    addStatusPanel()->setMinimumWidth(100);
    setModel(&amounts_, {}, false);

    kindBox_->setCurrentText(kAll);
    branchBox_->fill();
    runQuery();
}

int TFormqcjegl::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormqcjegl::setCurrentRow(int row) {
    if (row < 0 || row >= amounts_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

QString TFormqcjegl::totalText() const {
    return statusPanel(3)->text();
}

void TFormqcjegl::showTotal() {
    statusPanel(3)->clear();
    // An empty list (no branch to query by) has no total either.
    if (!amounts_.isOpen()) return;
    auto total = openingTotal(ctx_.central(), amounts_.query());
    if (!total) {
        ctx_.ui.warn(this, total.message());
        return;
    }
    statusPanel(3)->setText(total->toText());
}

void TFormqcjegl::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        amounts_.clear();
        statusPanel(3)->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    OpeningFilter f;
    f.text = textEdit_->text();
    f.branch = branchBox_->branch();
    f.kind = kindBox_->currentText();
    if (auto s = amounts_.setQuery(openingQuery(f)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    showTotal();
    setCurrentRow(0);
    fitColumns(grid());
}

void TFormqcjegl::addAmount() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    TFormxzqcje dialog(
        ctx_,
        [this] {
            amounts_.refresh();
            showTotal();
            setCurrentRow(0);
        },
        this);
    ctx_.ui.exec(&dialog);
}

void TFormqcjegl::deleteAmount() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!amounts_.isOpen() || amounts_.rowCount() == 0 || row < 0) return;
    if (!ctx_.ui.ask(this, opening::kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = deleteOpening(ctx_.central(), amounts_.iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    amounts_.refresh();
    showTotal();
    setCurrentRow(0);
}

void TFormqcjegl::exportExcel() {
    if (!amounts_.isOpen() || amounts_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

void TFormqcjegl::changeAmount() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!amounts_.isOpen() || amounts_.rowCount() == 0 || row < 0) return;
    TFormxgqcje dialog(
        ctx_,
        [this] {
            amounts_.refresh();
            showTotal();
            setCurrentRow(0);
        },
        this);
    dialog.setValues(
        amounts_.text(row, QStringLiteral("sfzh")), amounts_.text(row, QStringLiteral("xm")),
        amounts_.text(row, QStringLiteral("qcje")), amounts_.text(row, QStringLiteral("fdmc")));
    ctx_.ui.exec(&dialog);
}

// ---- the new-amount dialog -------------------------------------------------------------

TFormxzqcje::TFormxzqcje(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxzqcje"));
    setWindowTitle(QStringLiteral("新增期初金额"));

    idEdit_ = makeEdit(this, "Edit1");
    nameEdit_ = makeEdit(this, "Edit2");
    branchEdit_ = makeEdit(this, "Edit4");
    branchEdit_->setReadOnly(true);
    amountEdit_ = makeEdit(this, "Edit3");
    acceptNumericKeysOnly(amountEdit_);
    kindBox_ = ui::makeFixedBox(
        this, QStringLiteral("ComboBox1"),
        {QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它"), QString()});
    kindBox_->setCurrentIndex(-1);

    auto *search = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral(">>>"));
    auto *save = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("保存"));
    auto *back = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("返回"));
    connect(search, &QPushButton::clicked, this, &TFormxzqcje::findStudent);
    connect(save, &QPushButton::clicked, this, &TFormxzqcje::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QGridLayout;
    form->addWidget(makeLabel(this, QStringLiteral("身份证号")), 0, 0);
    form->addWidget(idEdit_, 0, 1);
    form->addWidget(search, 0, 2);
    form->addWidget(makeLabel(this, QStringLiteral("姓名")), 1, 0);
    form->addWidget(nameEdit_, 1, 1);
    form->addWidget(makeLabel(this, QStringLiteral("所在驾校")), 2, 0);
    form->addWidget(branchEdit_, 2, 1);
    form->addWidget(makeLabel(this, QStringLiteral("期初金额")), 3, 0);
    form->addWidget(amountEdit_, 3, 1);
    form->addWidget(makeLabel(this, QStringLiteral("是否补考费")), 4, 0);
    form->addWidget(kindBox_, 4, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormxzqcje::findStudent() {
    const Statement search = openingStudentSearch(idEdit_->text());
    TFormdcxy picker(ctx_, this);
    picker.startWith(idEdit_->text());
    const auto outcome = picker.pick(search, PickList::Counting::TakeSingleRow);
    if (outcome == PickList::Outcome::NoRows) {
        ctx_.ui.inform(this, PickList::kNothingFound);
        return;
    }
    if (!PickList::taken(outcome)) return;
    nameEdit_->setText(picker.text(QStringLiteral("xyxm")));
    idEdit_->setText(picker.text(QStringLiteral("sfzh")));
    branchEdit_->setText(picker.text(QStringLiteral("fxmc")));
}

void TFormxzqcje::save() {
    OpeningEntry e;
    e.sfzh = idEdit_->text();
    e.xm = nameEdit_->text();
    e.amount = amountEdit_->text();
    e.fdmc = branchEdit_->text();
    e.kind = kindBox_->currentText();
    if (auto s = addOpening(ctx_.central(), e); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    // Ready for the next student, without a message.
    for (QLineEdit *edit : {idEdit_, nameEdit_, amountEdit_, branchEdit_}) edit->clear();
    kindBox_->setCurrentIndex(-1);
    idEdit_->setFocus();
}

// ---- the hidden change dialog ----------------------------------------------------------

TFormxgqcje::TFormxgqcje(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxgqcje"));
    setWindowTitle(QStringLiteral("修改期初金额"));

    idEdit_ = makeEdit(this, "Edit1");
    nameEdit_ = makeEdit(this, "Edit2");
    amountEdit_ = makeEdit(this, "Edit3");
    branchEdit_ = makeEdit(this, "Edit4");
    acceptNumericKeysOnly(amountEdit_);
    acceptNumericKeysOnly(branchEdit_);

    auto *save = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("保存"));
    auto *back = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("返回"));
    connect(save, &QPushButton::clicked, this, &TFormxgqcje::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QGridLayout;
    const struct {
        const char *caption;
        QLineEdit *edit;
    } rows[] = {{"身份证号", idEdit_},
                {"姓名", nameEdit_},
                {"期初金额", amountEdit_},
                {"学员所在分校", branchEdit_}};
    int r = 0;
    for (const auto &row : rows) {
        form->addWidget(makeLabel(this, QString::fromUtf8(row.caption)), r, 0);
        form->addWidget(row.edit, r++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TFormxgqcje::setValues(const QString &sfzh, const QString &xm, const QString &qcje,
                            const QString &fdmc) {
    idEdit_->setText(sfzh);
    nameEdit_->setText(xm);
    amountEdit_->setText(qcje);
    branchEdit_->setText(fdmc);
}

void TFormxgqcje::save() {
    OpeningChange c{idEdit_->text(), nameEdit_->text(), amountEdit_->text(), branchEdit_->text()};
    if (auto s = changeOpening(ctx_.central(), c); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    accept();
}

}  // namespace qv::finance

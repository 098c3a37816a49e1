#include "finance/ui/expense_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/docnumber.h"
#include "app/lookups.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/org_settings.h"
#include "app/ui/refusal.h"
#include "finance/ui/query_controls.h"
#include "printing/report/report_printing.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(180);
    return e;
}

QComboBox *makeEditableBox(QWidget *parent, const char *name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(180);
    return box;
}

void setBoxItems(QComboBox *box, const QStringList &items) {
    const QString typed = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

}  // namespace

// ---- the fee-item catalogue ------------------------------------------------------------

TFormfymcgl::TFormfymcgl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormfymcgl"), QStringLiteral("DBGrid1"), Lines::None,
                 parent),
      items_(context.central(), QStringLiteral("jx_fymcb"), feeItemColumns(), this) {
    setWindowTitle(QStringLiteral("费用名称管理"));

    nameEdit_ = makeEdit(this, "Edit1");
    unitBox_ = makeEditableBox(this, "ComboBox1");
    unitBox_->setMinimumWidth(100);
    priceEdit_ = makeEdit(this, "Edit3");
    priceEdit_->setMinimumWidth(100);
    acceptNumericKeysOnly(priceEdit_);

    auto *entry = new QGroupBox(QStringLiteral("费用项目名称录入"), this);
    auto *row = new QHBoxLayout(entry);
    row->addWidget(makeLabel(this, QStringLiteral("费用名称")));
    row->addWidget(nameEdit_);
    row->addWidget(makeLabel(this, QStringLiteral("单位")));
    row->addWidget(unitBox_);
    row->addWidget(makeLabel(this, QStringLiteral("单价")));
    row->addWidget(priceEdit_);
    const struct {
        const char *caption;
        void (TFormfymcgl::*slot)();
    } defs[] = {{"保存", &TFormfymcgl::addItem},
                {"删除", &TFormfymcgl::removeItem},
                {"修改", &TFormfymcgl::changeItem},
                {"刷新", &TFormfymcgl::refresh},
                {"返回", nullptr}};
    auto *outer = new QHBoxLayout;
    outer->addWidget(entry);
    int n = 0;
    for (const auto &d : defs) {
        auto *b = makeButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                             QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        if (n <= 3)
            row->addWidget(b);
        else
            outer->addWidget(b);
    }
    outer->addStretch();
    topArea()->addLayout(outer);

    statusPanel(0)->setText(QStringLiteral("总记录数："));
    setModel(&items_, {}, false);
    refresh();
}

void TFormfymcgl::fillUnits() {
    auto units = feeItemUnits(ctx_.central());
    if (!units) {
        ctx_.ui.warn(this, units.message());
        return;
    }
    setBoxItems(unitBox_, *units);
}

void TFormfymcgl::setCurrentRow(int row) {
    if (row < 0 || row >= items_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

void TFormfymcgl::refresh() {
    fillUnits();
    if (auto s = items_.setQuery(feeItemList()); !s) ctx_.ui.warn(this, s.message);
    setCurrentRow(0);
    fitColumns(grid());
}

void TFormfymcgl::addItem() {
    if (auto s = addFeeItem(ctx_.central(),
                            {nameEdit_->text(), unitBox_->currentText(), priceEdit_->text()});
        !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    nameEdit_->clear();
    priceEdit_->clear();
    nameEdit_->setFocus();
    refresh();
}

void TFormfymcgl::changeItem() {
    const QModelIndex current = grid()->currentIndex();
    if (!items_.isOpen() || items_.rowCount() == 0 || !current.isValid()) return;
    const int row = current.row();
    QStringList units;
    for (int i = 0; i < unitBox_->count(); ++i) units << unitBox_->itemText(i);
    TFormxgmc dialog(
        units,
        {items_.text(row, QStringLiteral("mc")), items_.text(row, QStringLiteral("dw")),
         items_.text(row, QStringLiteral("dj"))},
        this);
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    if (auto s = changeFeeItem(ctx_.central(), items_.iidAt(row), dialog.item()); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    refresh();
    nameEdit_->clear();
    priceEdit_->clear();
}

void TFormfymcgl::removeItem() {
    const QModelIndex current = grid()->currentIndex();
    if (!items_.isOpen() || items_.rowCount() == 0 || !current.isValid()) return;
    if (!ctx_.ui.ask(this, expenses::kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = deleteFeeItem(ctx_.central(), items_.iidAt(current.row())); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    nameEdit_->clear();
    priceEdit_->clear();
    refresh();
}

TFormxgmc::TFormxgmc(const QStringList &units, const FeeItem &item, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormxgmc"));
    setWindowTitle(QStringLiteral("编辑费用名称"));
    nameEdit_ = makeEdit(this, "Edit1");
    unitBox_ = makeEditableBox(this, "ComboBox1");
    unitBox_->addItems(units);
    priceEdit_ = makeEdit(this, "Edit3");
    acceptNumericKeysOnly(priceEdit_);
    nameEdit_->setText(item.mc);
    unitBox_->setCurrentIndex(unitBox_->findText(item.dw, Qt::MatchExactly));
    unitBox_->setEditText(item.dw);
    priceEdit_->setText(item.dj);

    auto *ok = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    auto *back = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("返回"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *form = new QGridLayout;
    form->addWidget(makeLabel(this, QStringLiteral("费用名称")), 0, 0);
    form->addWidget(nameEdit_, 0, 1);
    form->addWidget(makeLabel(this, QStringLiteral("单位")), 1, 0);
    form->addWidget(unitBox_, 1, 1);
    form->addWidget(makeLabel(this, QStringLiteral("单价")), 2, 0);
    form->addWidget(priceEdit_, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

FeeItem TFormxgmc::item() const {
    return {nameEdit_->text(), unitBox_->currentText(), priceEdit_->text()};
}

// ---- the expense list ------------------------------------------------------------------

TFormfyzcgl::TFormfyzcgl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormfyzcgl"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      vouchers_(context.central(), QStringLiteral("jx_fybzc"), expenseColumns(), this) {
    setWindowTitle(QStringLiteral("费用支出管理"));

    applicantEdit_ = makeEdit(this, "Edit1");
    applicantEdit_->setMinimumWidth(120);
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    kindBox_ = ui::makeFixedBox(this, QStringLiteral("ComboBox1"), {kAll});
    kindBox_->setMinimumContentsLength(6);
    if (auto kinds = expenseKinds(ctx_.central()))
        kindBox_->addItems(*kinds);
    else
        ctx_.ui.warn(this, kinds.message());
    kindBox_->setCurrentText(kAll);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *filters = new QGridLayout(conditions);
    filters->addWidget(makeLabel(this, QStringLiteral("申请人姓名")), 0, 0);
    filters->addWidget(applicantEdit_, 0, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("日期从")), 0, 2);
    filters->addWidget(fromField_, 0, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(toField_, 0, 5);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")), 1, 0);
    filters->addWidget(branchBox_, 1, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("费用类别")), 1, 2);
    filters->addWidget(kindBox_, 1, 3);
    const struct {
        const char *caption;
        void (TFormfyzcgl::*slot)();
    } defs[] = {{"查询", &TFormfyzcgl::runQuery},
                {"导出Excel", &TFormfyzcgl::exportExcel},
                {"返回", nullptr},
                {"新增", &TFormfyzcgl::addVoucher},
                {"修改", &TFormfyzcgl::changeVoucher},
                {"删除", &TFormfyzcgl::removeVoucher}};
    auto *buttons = new QHBoxLayout;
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
    filters->addLayout(buttons, 1, 4, 1, 3);
    filters->setColumnStretch(7, 1);
    topArea()->addWidget(conditions);

    addStatusPanel(expenses::kTotalCaption);
    addStatusPanel()->setMinimumWidth(100);
    setModel(&vouchers_, {}, false);

    applicantEdit_->clear();
    fromField_->setDate(QDate::currentDate().addDays(-30));
    toField_->setDate(QDate::currentDate());
    branchBox_->fill();
    runQuery();
}

int TFormfyzcgl::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormfyzcgl::setCurrentRow(int row) {
    if (row < 0 || row >= vouchers_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

QString TFormfyzcgl::totalText() const {
    return statusPanel(3)->text();
}

void TFormfyzcgl::runQuery() {
    statusPanel(3)->clear();
    if (auto s = branchBox_->check(); !s) {
        vouchers_.clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    ExpenseFilter f;
    f.applicant = applicantEdit_->text();
    f.from = fromField_->text();
    f.to = toField_->text();
    f.branch = branchBox_->branch();
    f.kind = kindBox_->currentText();
    auto query = expenseQuery(f);
    if (!query) {
        reportRefusal(ctx_, this, query.status());
        return;
    }
    if (auto s = vouchers_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto total = expenseTotal(ctx_.central(), *query);
    if (!total) {
        ctx_.ui.warn(this, total.message());
        return;
    }
    statusPanel(3)->setText(total->toText());
    setCurrentRow(0);
    fitColumns(grid());
}

void TFormfyzcgl::exportExcel() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!vouchers_.isOpen() || vouchers_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

void TFormfyzcgl::addVoucher() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    TFormxzfy dialog(ctx_, this);
    dialog.prepareNew();
    ctx_.ui.exec(&dialog);
    runQuery();
}

void TFormfyzcgl::changeVoucher() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!vouchers_.isOpen() || vouchers_.rowCount() == 0 || row < 0) return;
    auto v = loadVoucher(ctx_.central(), vouchers_.iidAt(row));
    if (!v) {
        ctx_.ui.warn(this, v.message());
        runQuery();
        return;
    }
    TFormxzfy dialog(ctx_, this);
    dialog.setVoucher(*v);
    ctx_.ui.exec(&dialog);
    runQuery();
}

void TFormfyzcgl::removeVoucher() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!vouchers_.isOpen() || vouchers_.rowCount() == 0 || row < 0) return;
    if (!ctx_.ui.ask(this, expenses::kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = deleteVoucher(ctx_.central(), vouchers_.iidAt(row)); !s)
        ctx_.ui.warn(this, s.message);
    runQuery();
}

// ---- the voucher dialog ----------------------------------------------------------------

TFormxzfy::TFormxzfy(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxzfy"));
    setWindowTitle(QStringLiteral("新增费用"));

    numberEdit_ = makeEdit(this, "Edit5");
    numberEdit_->setReadOnly(true);
    dateField_ = new DateField(ctx_, QStringLiteral("Edit1"), this);
    handlerEdit_ = makeEdit(this, "Edit2");
    applicantBox_ = makeEditableBox(this, "ComboBox1");
    kindBox_ = makeEditableBox(this, "ComboBox2");
    amountEdit_ = makeEdit(this, "Edit3");
    acceptNumericKeysOnly(amountEdit_, NumberSign::Refused);
    idEdit_ = makeEdit(this, "Edit7");
    idEdit_->setMaxLength(18);
    remarkEdit_ = makeEdit(this, "Edit4");
    remarkEdit_->setMaxLength(225);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);

    auto *settings = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("费用设置"));
    auto *save = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    auto *print = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("打印"));
    auto *back = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("返回"));
    connect(settings, &QPushButton::clicked, this, &TFormxzfy::openSettings);
    connect(save, &QPushButton::clicked, this, &TFormxzfy::save);
    connect(print, &QPushButton::clicked, this, &TFormxzfy::print);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on: date, handler, applicant, kind, amount, ID-card number, remark.
    const QList<QWidget *> order = {dateField_->edit(), handlerEdit_, applicantBox_, kindBox_,
                                    amountEdit_,        idEdit_,      remarkEdit_};
    for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
    auto moveTo = [](QWidget *next) { return [next] { next->setFocus(); }; };
    connect(handlerEdit_, &QLineEdit::returnPressed, this, moveTo(applicantBox_));
    connect(applicantBox_->lineEdit(), &QLineEdit::returnPressed, this, moveTo(kindBox_));
    connect(kindBox_->lineEdit(), &QLineEdit::returnPressed, this, moveTo(amountEdit_));
    connect(amountEdit_, &QLineEdit::returnPressed, this, moveTo(idEdit_));
    connect(idEdit_, &QLineEdit::returnPressed, this, moveTo(remarkEdit_));

    auto *form = new QGridLayout;
    form->addWidget(makeLabel(this, QStringLiteral("单据编号")), 0, 0);
    form->addWidget(numberEdit_, 0, 1);
    form->addWidget(makeLabel(this, QStringLiteral("单据日期")), 1, 0);
    form->addWidget(dateField_, 1, 1);
    form->addWidget(makeLabel(this, QStringLiteral("经手人")), 2, 0);
    form->addWidget(handlerEdit_, 2, 1);
    form->addWidget(makeLabel(this, QStringLiteral("申请人")), 3, 0);
    form->addWidget(applicantBox_, 3, 1);
    form->addWidget(makeLabel(this, QStringLiteral("费用类型")), 4, 0);
    form->addWidget(kindBox_, 4, 1);
    form->addWidget(settings, 4, 2);
    form->addWidget(makeLabel(this, QStringLiteral("金额")), 5, 0);
    form->addWidget(amountEdit_, 5, 1);
    form->addWidget(makeLabel(this, QStringLiteral("身份证号")), 6, 0);
    form->addWidget(idEdit_, 6, 1);
    auto *optional = new QLabel(QStringLiteral("(可不填写)"), this);
    form->addWidget(optional, 6, 2);
    form->addWidget(makeLabel(this, QStringLiteral("备注")), 7, 0);
    form->addWidget(remarkEdit_, 7, 1, 1, 2);
    form->addWidget(makeLabel(this, QStringLiteral("分校名称")), 8, 0);
    form->addWidget(branchBox_, 8, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    if (auto coaches = lookups::coachNames(ctx_.central()))
        applicantBox_->addItems(*coaches);
    else
        ctx_.ui.warn(this, coaches.message());
    if (auto kinds = expenseKinds(ctx_.central()))
        kindBox_->addItems(*kinds);
    else
        ctx_.ui.warn(this, kinds.message());
    for (QComboBox *box : {applicantBox_, kindBox_}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

TFormxzfy::~TFormxzfy() {
    releaseUnsaved();
}

void TFormxzfy::releaseUnsaved() {
    if (unsaved_.isEmpty()) return;
    (void)releaseDocumentNumber(ctx_.central(), DocKind::Expense, unsaved_);
    unsaved_.clear();
}

void TFormxzfy::drawNumber() {
    releaseUnsaved();
    auto number = nextDocumentNumber(ctx_.central(), DocKind::Expense, ctx_.login().operatorId);
    if (!number) {
        numberEdit_->clear();
        ctx_.ui.warn(this, number.message());
        return;
    }
    unsaved_ = *number;
    numberEdit_->setText(*number);
}

void TFormxzfy::prepareNew() {
    drawNumber();
    dateField_->setDate(QDate::currentDate());
    handlerEdit_->setText(ctx_.login().operatorCode);
    for (QComboBox *box : {applicantBox_, kindBox_}) box->setEditText(QString());
    amountEdit_->clear();
    remarkEdit_->clear();
    if (auto s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
}

void TFormxzfy::setVoucher(const Voucher &v) {
    releaseUnsaved();
    numberEdit_->setText(v.djh);
    dateField_->setText(v.date);
    handlerEdit_->setText(v.handler);
    applicantBox_->setEditText(v.applicant);
    kindBox_->setEditText(v.kind);
    amountEdit_->setText(v.amount);
    idEdit_->setText(v.idNumber);
    remarkEdit_->setText(v.remark);
    if (auto s = branchBox_->fill(v.branch); !s) ctx_.ui.warn(this, s.message);
}

Voucher TFormxzfy::voucher() const {
    Voucher v;
    v.djh = numberEdit_->text();
    v.date = dateField_->text();
    v.handler = handlerEdit_->text();
    v.applicant = applicantBox_->currentText();
    v.kind = kindBox_->currentText();
    v.amount = amountEdit_->text();
    v.idNumber = idEdit_->text();
    v.remark = remarkEdit_->text();
    v.branch = branchBox_->branch();
    return v;
}

void TFormxzfy::save() {
    const Voucher v = voucher();
    auto saved = saveVoucher(ctx_.central(), v);
    if (!saved) {
        reportRefusal(ctx_, this, saved.status());
        return;
    }
    if (v.djh == unsaved_) unsaved_.clear();  // the voucher holds it now
    if (saved->changed) {
        ctx_.ui.inform(this, expenses::kChanged);
        accept();
        return;
    }
    ctx_.ui.inform(this, expenses::kAdded);
    for (QComboBox *box : {applicantBox_, kindBox_}) box->setEditText(QString());
    for (QLineEdit *e : {amountEdit_, remarkEdit_, idEdit_}) e->clear();
    drawNumber();
    dateField_->edit()->setFocus();
}

void TFormxzfy::print() {
    if (auto s = fillVoucherPrint(ctx_.local(), voucher()); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    report::printTemplate(ctx_, this, kVoucherTemplate, report::IfMissing::Refuse);
}

void TFormxzfy::openSettings() {
    // The organisation settings are the administrator's, from here as from the main window.
    if (!ctx_.mayOpen(this, gate::kAdministrator)) return;
    TFormdwmcsz settings(ctx_, this);
    ctx_.ui.exec(&settings);
}

}  // namespace qv::finance

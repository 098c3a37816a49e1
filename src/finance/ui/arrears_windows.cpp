#include "finance/ui/arrears_windows.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/docnumber.h"
#include "app/pick_sources.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/grid.h"
#include "app/ui/pick_list.h"
#include "app/ui/refusal.h"
#include "app/workstation.h"
#include "finance/ui/query_controls.h"

namespace qv::finance {

using ui::makeButton;
using ui::makeLabel;

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name, bool readOnly = false) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(160);
    e->setReadOnly(readOnly);
    return e;
}

QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// "选择" beside a summary: one match is taken as it stands, several are offered.
void pickSummary(AppContext &ctx, QWidget *parent, QLineEdit *edit) {
    const auto search = PickSource::summaries().search(edit->text());
    if (!search) return;
    TFormdczyxx picker(ctx, parent);
    picker.startWith(edit->text());
    const auto outcome = picker.pick(*search, PickList::Counting::TakeSingleRow);
    if (PickList::taken(outcome)) edit->setText(picker.text(QStringLiteral("zymc")));
}

// Repeats the draw the fee window does: the number stays reserved until it is stored
// or given back.
QString draw(AppContext &ctx, QWidget *parent, DocKind kind) {
    auto number = nextDocumentNumber(ctx.central(), kind, ctx.login().operatorId);
    if (!number) {
        ctx.ui.warn(parent, number.message());
        return {};
    }
    return *number;
}

QTableView *makeGrid(QWidget *parent, const char *name, QAbstractItemModel *model) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    installWheelAsArrowKeys(grid);
    return grid;
}

}  // namespace

// ---- the list ------------------------------------------------------------------------

TFormkhqkcx::TFormkhqkcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormkhqkcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      debts_(context.central(), QStringLiteral("x_khqkmxb"), debtColumns(), this),
      repayments_(context.central(), QStringLiteral("x_hkb"), repaymentColumns(), this) {
    setWindowTitle(QStringLiteral("欠款还款管理"));

    nameEdit_ = makeEdit(this, "Edit1");
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    allButton_ = new QRadioButton(QStringLiteral("所有"), this);
    allButton_->setObjectName(QStringLiteral("rrball"));
    paidButton_ = new QRadioButton(QStringLiteral("已付清"), this);
    paidButton_->setObjectName(QStringLiteral("rrbyf"));
    openButton_ = new QRadioButton(QStringLiteral("未付清"), this);
    openButton_->setObjectName(QStringLiteral("rrbwf"));
    auto *states = new QButtonGroup(this);
    for (QRadioButton *b : {allButton_, paidButton_, openButton_}) states->addButton(b);
    allButton_->setChecked(true);

    auto *filters = new QGridLayout;
    filters->addWidget(makeLabel(this, QStringLiteral("客户名称")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(makeLabel(this, QStringLiteral("登记日期从")), 0, 2);
    filters->addWidget(fromField_, 0, 3);
    filters->addWidget(makeLabel(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(toField_, 0, 5);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")), 0, 6);
    filters->addWidget(branchBox_, 0, 7);
    auto *stateRow = new QHBoxLayout;
    for (QRadioButton *b : {allButton_, paidButton_, openButton_}) stateRow->addWidget(b);
    filters->addLayout(stateRow, 0, 8);
    filters->setColumnStretch(9, 1);

    const struct {
        const char *caption;
        void (TFormkhqkcx::*slot)();
    } defs[] = {{"查询", &TFormkhqkcx::runQuery},         {"新增欠款", &TFormkhqkcx::addDebt},
                {"修改", &TFormkhqkcx::changeDebt},       {"删除", &TFormkhqkcx::removeDebt},
                {"导出Excel", &TFormkhqkcx::exportDebts}, {"返回", nullptr}};
    auto *buttons = new QHBoxLayout;
    auto *hint =
        new QLabel(QStringLiteral("提示:先选中一条要还款的记录，再点下面的“新增还款”按钮"), this);
    hint->setObjectName(QStringLiteral("Label_hint"));
    hint->setStyleSheet(QStringLiteral("color: #b00000"));
    buttons->addWidget(hint);
    buttons->addStretch();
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
    topArea()->addLayout(filters);
    topArea()->addLayout(buttons);

    setModel(&debts_, {}, false);

    repaymentProxy_ = new GridProxy(this);
    repaymentProxy_->setSourceModel(&repayments_);
    repaymentGrid_ = makeGrid(this, "DBGrid2", repaymentProxy_);
    auto *lower = new QGroupBox(QStringLiteral("还款明细记录"), this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addWidget(repaymentGrid_, 1);
    auto *lowerButtons = new QHBoxLayout;
    lowerButtons->addStretch();
    const struct {
        const char *caption;
        void (TFormkhqkcx::*slot)();
    } lowerDefs[] = {{"新增还款", &TFormkhqkcx::addRepayment},
                     {"删除还款", &TFormkhqkcx::removeRepayment},
                     {"导出还款", &TFormkhqkcx::exportRepayments}};
    for (const auto &d : lowerDefs) {
        auto *b = makeButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                             QString::fromUtf8(d.caption));
        connect(b, &QPushButton::clicked, this, d.slot);
        lowerButtons->addWidget(b);
    }
    lowerLayout->addLayout(lowerButtons);
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    main->insertWidget(main->indexOf(grid()) + 1, lower, 1);
    main->setStretchFactor(grid(), 2);

    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && !quiet_) debtChosen(current.row());
            });

    fromField_->setDate(QDate::currentDate().addDays(-180));
    toField_->setDate(QDate::currentDate());
    branchBox_->fill();
    runQuery();
}

int TFormkhqkcx::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormkhqkcx::setCurrentRow(int row) {
    if (row < 0 || row >= debts_.rowCount()) return;
    const QModelIndex index = gridModel()->index(row, 1);
    grid()->setCurrentIndex(index);
    grid()->scrollTo(index);
}

void TFormkhqkcx::debtChosen(int row) {
    if (!debts_.isOpen() || row < 0 || row >= debts_.rowCount()) return;
    remembered_ = debts_.text(row, QStringLiteral("zddh"));
    showRepayments(repaymentsOf(remembered_));
}

void TFormkhqkcx::showRepayments(const Condition &query) {
    if (auto s = repayments_.setQuery(query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    fitColumns(repaymentGrid_);
}

void TFormkhqkcx::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        debts_.clear();
        repayments_.clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    DebtFilter f;
    f.name = nameEdit_->text();
    f.from = fromField_->text();
    f.to = toField_->text();
    f.branch = branchBox_->branch();
    f.state = paidButton_->isChecked()   ? DebtState::PaidOff
              : openButton_->isChecked() ? DebtState::Open
                                         : DebtState::All;
    auto query = debtQuery(f);
    if (!query) {
        reportRefusal(ctx_, this, query.status());
        return;
    }
    quiet_ = true;
    const Status s = debts_.setQuery(*query);
    setCurrentRow(0);
    quiet_ = false;
    if (!s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // The first debt's repayments, under the branch chosen for the list.
    repayments_.clear();
    if (debts_.rowCount() > 0)
        showRepayments(repaymentsOf(debts_.text(0, QStringLiteral("zddh")), f.branch));
    fitColumns(grid());
}

void TFormkhqkcx::reopen() {
    quiet_ = true;
    debts_.refresh();
    quiet_ = false;
    const int row =
        remembered_.isEmpty() ? -1 : debts_.findRow(QStringLiteral("zddh"), remembered_);
    if (row >= 0) {
        quiet_ = true;
        setCurrentRow(row);
        quiet_ = false;
        debtChosen(row);
    } else {
        repayments_.clear();
        if (debts_.rowCount() > 0) {
            setCurrentRow(0);
            debtChosen(0);
        }
    }
}

void TFormkhqkcx::addDebt() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    TFormqkdj dialog(
        ctx_, [this] { reopen(); }, this);
    dialog.prepareNew();
    ctx_.ui.exec(&dialog);
}

void TFormkhqkcx::changeDebt() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!debts_.isOpen() || debts_.rowCount() == 0 || row < 0) return;
    const QString zddh = debts_.text(row, QStringLiteral("zddh"));
    auto has = debtHasRepayments(ctx_.central(), zddh);
    if (!has) {
        ctx_.ui.warn(this, has.message());
        return;
    }
    if (*has) {
        ctx_.ui.inform(this, arrears::kHasRepayments);
        return;
    }
    auto debt = loadDebt(ctx_.central(), zddh);
    if (!debt || !debt->has_value()) {
        if (!debt) ctx_.ui.warn(this, debt.message());
        reopen();
        return;
    }
    remembered_ = zddh;
    TFormqkdj dialog(
        ctx_, [this] { reopen(); }, this);
    dialog.setDebt(**debt);
    ctx_.ui.exec(&dialog);
    reopen();
}

void TFormkhqkcx::removeDebt() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!debts_.isOpen() || debts_.rowCount() == 0 || row < 0) return;
    const QString zddh = debts_.text(row, QStringLiteral("zddh"));
    if (!ctx_.ui.ask(this, arrears::deleteQuestion(zddh), QStringLiteral("询问"))) return;
    if (auto s = deleteDebt(ctx_.central(), zddh); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
}

void TFormkhqkcx::exportDebts() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!debts_.isOpen() || debts_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

void TFormkhqkcx::addRepayment() {
    const int row = currentRow();
    if (!debts_.isOpen() || debts_.rowCount() == 0 || row < 0) return;
    // Repayments move money as debts do: the same words as the debts above them.
    if (!allowed(QStringLiteral("新增保存"))) return;
    const QString zddh = debts_.text(row, QStringLiteral("zddh"));
    remembered_ = zddh;
    auto debt = newRepayment(ctx_.central(), zddh);
    if (!debt) {
        ctx_.ui.warn(this, debt.message());
        reopen();
        return;
    }
    TFormxzhk dialog(
        ctx_, [this] { reopen(); }, this);
    dialog.prepare(*debt);
    ctx_.ui.exec(&dialog);
    showRepayments(repaymentsOf(zddh));
}

void TFormkhqkcx::removeRepayment() {
    const QModelIndex current = repaymentGrid_->currentIndex();
    if (!repayments_.isOpen() || repayments_.rowCount() == 0 || !current.isValid()) return;
    if (!allowed(QStringLiteral("删除"))) return;
    const QString zddh = repayments_.text(current.row(), QStringLiteral("zddh"));
    if (!ctx_.ui.ask(this, arrears::deleteQuestion(zddh), QStringLiteral("询问"))) return;
    if (auto s = deleteRepayment(ctx_.central(), zddh); !s) ctx_.ui.warn(this, s.message());
    reopen();
}

void TFormkhqkcx::exportRepayments() {
    if (!repayments_.isOpen() || repayments_.rowCount() == 0) return;
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (ctx_.exportGrid) ctx_.exportGrid(this, *repaymentProxy_, {true, false});
}

// ---- the debt dialog --------------------------------------------------------------------

TFormqkdj::TFormqkdj(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormqkdj"));
    setWindowTitle(QStringLiteral("欠款登记"));

    numberEdit_ = makeEdit(this, "Edit1", true);
    typedNumberEdit_ = makeEdit(this, "Edit2");
    nameEdit_ = makeEdit(this, "Edit3");
    phoneEdit_ = makeEdit(this, "Edit8");
    idEdit_ = makeEdit(this, "Edit9");
    summaryEdit_ = makeEdit(this, "Edit4");
    summaryEdit_->setMaxLength(255);
    amountEdit_ = makeEdit(this, "Edit5");
    dueField_ = new DateField(ctx_, QStringLiteral("Edit6"), this);
    dateField_ = new DateField(ctx_, QStringLiteral("Edit7"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);

    auto *debtor = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("选择"));
    auto *summary = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("选择"));
    auto *save = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    auto *back = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("返回"));
    connect(debtor, &QPushButton::clicked, this, &TFormqkdj::chooseDebtor);
    connect(summary, &QPushButton::clicked, this, &TFormqkdj::chooseSummary);
    connect(save, &QPushButton::clicked, this, &TFormqkdj::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QGridLayout;
    const struct {
        const char *caption;
        QWidget *field;
        QWidget *button;
    } rows[] = {{"自动单号", numberEdit_, nullptr}, {"手动单号", typedNumberEdit_, nullptr},
                {"学员姓名", nameEdit_, debtor},    {"联系电话", phoneEdit_, nullptr},
                {"身份证号", idEdit_, nullptr},     {"摘要", summaryEdit_, summary},
                {"欠款金额", amountEdit_, nullptr}, {"应归还日期", dueField_, nullptr},
                {"登记日期", dateField_, nullptr},  {"驾校名称", branchBox_, nullptr}};
    int r = 0;
    for (const auto &row : rows) {
        form->addWidget(makeLabel(this, QString::fromUtf8(row.caption)), r, 0);
        form->addWidget(row.field, r, 1);
        if (row.button) form->addWidget(row.button, r, 2);
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    if (auto s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
}

TFormqkdj::~TFormqkdj() {
    releaseUnsaved();
}

void TFormqkdj::releaseUnsaved() {
    if (unsaved_.isEmpty()) return;
    (void)releaseDocumentNumber(ctx_.central(), DocKind::Arrears, unsaved_);
    unsaved_.clear();
}

void TFormqkdj::drawNumber() {
    releaseUnsaved();
    unsaved_ = draw(ctx_, this, DocKind::Arrears);
    numberEdit_->setText(unsaved_);
}

void TFormqkdj::prepareNew() {
    drawNumber();
    for (QLineEdit *e :
         {typedNumberEdit_, nameEdit_, summaryEdit_, amountEdit_, phoneEdit_, idEdit_})
        e->clear();
    dueField_->setText(QString());
    dateField_->setText(today());
}

void TFormqkdj::setDebt(const Debt &d) {
    releaseUnsaved();
    numberEdit_->setText(d.zddh);
    typedNumberEdit_->setText(d.sddh);
    nameEdit_->setText(d.khmc);
    phoneEdit_->setText(d.lxdh);
    idEdit_->setText(d.sfzh);
    summaryEdit_->setText(d.zy);
    amountEdit_->setText(d.qkje);
    dueField_->setText(d.yghrq);
    dateField_->setText(d.djrq);
    branchBox_->fill(d.fxmc);
}

void TFormqkdj::save() {
    Debt d;
    d.zddh = numberEdit_->text();
    d.sddh = typedNumberEdit_->text();
    d.khmc = nameEdit_->text();
    d.lxdh = phoneEdit_->text();
    d.sfzh = idEdit_->text();
    d.zy = summaryEdit_->text();
    d.qkje = amountEdit_->text();
    d.yghrq = dueField_->text();
    d.djrq = dateField_->text();
    d.fxmc = branchBox_->branch();
    auto saved = saveDebt(ctx_.central(), d, ctx_.login().operatorCode);
    if (!saved) {
        reportRefusal(ctx_, this, saved.status());
        return;
    }
    if (d.zddh == unsaved_) unsaved_.clear();  // the debt holds it now
    if (saved_) saved_();
    if (saved->changed) {
        ctx_.ui.inform(this, arrears::kChanged);
        accept();
        return;
    }
    // Ready for the next debt, without a message; nothing of this debtor stays.
    prepareNew();
    typedNumberEdit_->setFocus();
}

void TFormqkdj::chooseDebtor() {
    Tformdcxyxx picker(ctx_, this);
    // A name typed first narrows the list to it.
    picker.startWith(nameEdit_->text());
    const auto typed = picker.config().source.search(nameEdit_->text().trimmed());
    const bool narrowed = typed && !nameEdit_->text().trimmed().isEmpty();
    if (!PickList::taken(picker.pick(narrowed ? *typed : allStudents()))) return;
    nameEdit_->setText(picker.text(QStringLiteral("xyxm")));
    phoneEdit_->setText(picker.text(QStringLiteral("lxdh")));
    idEdit_->setText(picker.text(QStringLiteral("sfzh")));
    phoneEdit_->setFocus();
}

void TFormqkdj::chooseSummary() {
    pickSummary(ctx_, this, summaryEdit_);
}

// ---- the repayment dialog ---------------------------------------------------------------

TFormxzhk::TFormxzhk(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxzhk"));
    setWindowTitle(QStringLiteral("还款管理"));

    debtEdit_ = makeEdit(this, "Edit1", true);
    nameEdit_ = makeEdit(this, "Edit2", true);
    owedEdit_ = makeEdit(this, "Edit4", true);
    repaidEdit_ = makeEdit(this, "Edit5", true);
    phoneEdit_ = makeEdit(this, "Edit11", true);
    debtSummaryEdit_ = makeEdit(this, "Edit3", true);
    idEdit_ = makeEdit(this, "Edit12", true);
    numberEdit_ = makeEdit(this, "Edit6", true);
    typedNumberEdit_ = makeEdit(this, "Edit7");
    amountEdit_ = makeEdit(this, "Edit9");
    summaryEdit_ = makeEdit(this, "Edit8");
    summaryEdit_->setMaxLength(255);
    dateField_ = new DateField(ctx_, QStringLiteral("Edit10"), this);

    auto *summary = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("选择"));
    auto *save = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    auto *back = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("返回"));
    connect(summary, &QPushButton::clicked, this, &TFormxzhk::chooseSummary);
    connect(save, &QPushButton::clicked, this, &TFormxzhk::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *debt = new QGroupBox(this);
    auto *upper = new QGridLayout(debt);
    const struct {
        const char *caption;
        QLineEdit *edit;
        int row, column;
    } shown[] = {{"欠款单号", debtEdit_, 0, 0},     {"姓名", nameEdit_, 0, 2},
                 {"本张单据总欠", owedEdit_, 1, 0}, {"本张单据已还款", repaidEdit_, 1, 2},
                 {"联系电话", phoneEdit_, 2, 0},    {"摘要", debtSummaryEdit_, 2, 2},
                 {"身份证号", idEdit_, 3, 0}};
    for (const auto &s : shown) {
        upper->addWidget(makeLabel(this, QString::fromUtf8(s.caption)), s.row, s.column);
        upper->addWidget(s.edit, s.row, s.column + 1);
    }
    auto *form = new QGridLayout;
    const struct {
        const char *caption;
        QWidget *field;
        QWidget *button;
    } rows[] = {{"自动单号", numberEdit_, nullptr},
                {"手工单号", typedNumberEdit_, nullptr},
                {"还款金额", amountEdit_, nullptr},
                {"还款摘要", summaryEdit_, summary},
                {"登记日期", dateField_, nullptr}};
    int r = 0;
    for (const auto &row : rows) {
        form->addWidget(makeLabel(this, QString::fromUtf8(row.caption)), r, 0);
        form->addWidget(row.field, r, 1);
        if (row.button) form->addWidget(row.button, r, 2);
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(debt);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

TFormxzhk::~TFormxzhk() {
    if (!unsaved_.isEmpty())
        (void)releaseDocumentNumber(ctx_.central(), DocKind::Repayment, unsaved_);
}

void TFormxzhk::prepare(const Repayment &debt) {
    shown_ = debt;
    debtEdit_->setText(debt.qkdh);
    nameEdit_->setText(debt.khmc);
    owedEdit_->setText(debt.owedShown);
    repaidEdit_->setText(debt.repaidShown);
    phoneEdit_->setText(debt.lxdh);
    debtSummaryEdit_->setText(debt.debtSummary);
    idEdit_->setText(debt.sfzh);
    unsaved_ = draw(ctx_, this, DocKind::Repayment);
    numberEdit_->setText(unsaved_);
    for (QLineEdit *e : {typedNumberEdit_, amountEdit_, summaryEdit_}) e->clear();
    dateField_->setText(today());
}

void TFormxzhk::save() {
    Repayment r = shown_;
    r.qkdh = debtEdit_->text();
    r.khmc = nameEdit_->text();
    r.zddh = numberEdit_->text();
    r.sddh = typedNumberEdit_->text();
    r.hkje = amountEdit_->text();
    r.zy = summaryEdit_->text();
    r.djrq = dateField_->text();
    auto saved = saveRepayment(ctx_.central(), r, ctx_.login().operatorCode);
    if (!saved) {
        reportRefusal(ctx_, this, saved.status());
        return;
    }
    if (r.zddh == unsaved_) unsaved_.clear();
    ctx_.ui.inform(this, arrears::kRepaymentSaved);
    if (saved_) saved_();
    accept();
}

void TFormxzhk::chooseSummary() {
    pickSummary(ctx_, this, summaryEdit_);
}

// ---- the statistics --------------------------------------------------------------------

TFormqktj::TFormqktj(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormqktj"), QStringLiteral("DBGrid1"), Lines::None,
                 parent),
      rows_(context.central(), QStringLiteral("x_khqkb"), statisticsColumns(), this) {
    setWindowTitle(QStringLiteral("欠款统计"));

    nameEdit_ = makeEdit(this, "Edit1");
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setValue(0);

    auto *filters = new QHBoxLayout;
    filters->addWidget(makeLabel(this, QStringLiteral("姓名")));
    filters->addWidget(nameEdit_);
    filters->addWidget(makeLabel(this, QStringLiteral("登记日期从")));
    filters->addWidget(fromField_);
    filters->addWidget(makeLabel(this, QStringLiteral("到")));
    filters->addWidget(toField_);
    filters->addWidget(makeLabel(this, QStringLiteral("驾校名称")));
    filters->addWidget(branchBox_);
    int n = 0;
    for (const char *caption : {"查询", "导出Excel", "返回"}) {
        auto *b =
            makeButton(this, QStringLiteral("spSkinButton%1").arg(++n), QString::fromUtf8(caption));
        filters->addWidget(b);
        if (n == 1) connect(b, &QPushButton::clicked, this, &TFormqktj::runQuery);
        if (n == 2) connect(b, &QPushButton::clicked, this, &TFormqktj::exportExcel);
        if (n == 3) connect(b, &QPushButton::clicked, this, &QWidget::close);
    }
    filters->addStretch();
    topArea()->addLayout(filters);
    topArea()->addWidget(progress_);

    statusPanel(0)->setText(QStringLiteral("总记录数："));
    addStatusPanel(QStringLiteral("总欠金额："));
    addStatusPanel()->setMinimumWidth(100);
    setModel(&rows_, {}, false);

    fromField_->setDate(QDate::currentDate().addDays(-180));
    toField_->setDate(QDate::currentDate());
    branchBox_->fill();
    runQuery();
}

QString TFormqktj::totalText() const {
    return statusPanel(3)->text();
}

void TFormqktj::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        rows_.clear();
        statusPanel(3)->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    StatisticsRange range;
    range.name = nameEdit_->text();
    range.from = fromField_->text();
    range.to = toField_->text();
    range.branch = branchBox_->branch();
    const Status filled =
        fillArrearsStatistics(ctx_.central(), range, workstationId(), [this](int done, int total) {
            progress_->setMaximum(total);
            progress_->setValue(done);
        });
    progress_->setValue(0);
    if (!filled) {
        reportRefusal(ctx_, this, filled);
        return;
    }
    if (auto s = rows_.setQuery(statisticsRows(workstationId())); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto total = statisticsTotal(ctx_.central(), workstationId());
    statusPanel(3)->setText(total ? total->toText() : QString());
    if (!total) ctx_.ui.warn(this, total.message());
    fitColumns(grid());
}

void TFormqktj::exportExcel() {
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

}  // namespace qv::finance

#include "coaches/ui/purchase_windows.h"

#include <QBrush>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/docnumber.h"
#include "app/lookups.h"
#include "app/pick_sources.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/pick_list.h"
#include "coaches/ui/form_parts.h"
#include "printing/report/report_printing.h"

namespace qv::coaches {

using ui::edit;
using ui::label;

namespace {
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const char *caption) {
    auto *b = namedButton(parent, name, QString::fromUtf8(caption));
    layout->addWidget(b);
    return b;
}
Status refill(QComboBox *box, const Result<QStringList> &items, bool leadingEmpty = false) {
    box->clear();
    if (leadingEmpty) box->addItem(QString());
    if (items) box->addItems(*items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return items ? Status::success() : items.status();
}
}  // namespace

PurchaseModel::PurchaseModel(const Db &db, QObject *parent)
    : PagedTableModel(db, QStringLiteral("x_gmsjb"), purchaseColumns(), parent) {}

QVariant PurchaseModel::data(const QModelIndex &index, int role) const {
    if (role == Qt::ForegroundRole && index.isValid() &&
        text(index.row(), QStringLiteral("sfzf")) == QStringLiteral("是"))
        return QBrush(Qt::red);
    return PagedTableModel::data(index, role);
}

// ---- the list -------------------------------------------------------------------------

TFormgmjscx::TFormgmjscx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormgmjscx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      purchases_(context.central(), this) {
    setWindowTitle(QStringLiteral("计时管理"));
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *rows = new QVBoxLayout(panel);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    textEdit_ = edit(this, "Edit1", 120);
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    coachBox_ = ui::combo(this, "ComboBox1", {}, true);
    kindBox_ =
        ui::combo(this, "ComboBox2",
                  {QStringLiteral("所有"), QStringLiteral("学时收费"), QStringLiteral("次数收费")});
    first->addWidget(label(this, QStringLiteral("学员编号或姓名")));
    first->addWidget(textEdit_);
    first->addWidget(label(this, QStringLiteral("缴费日期从")));
    first->addWidget(fromField_);
    first->addWidget(label(this, QStringLiteral("到")));
    first->addWidget(toField_);
    first->addWidget(label(this, QStringLiteral("驾校名称")));
    first->addWidget(branchBox_);
    first->addStretch();
    second->addWidget(label(this, QStringLiteral("教练姓名")));
    second->addWidget(coachBox_);
    second->addWidget(label(this, QStringLiteral("费用类型")));
    second->addWidget(kindBox_);
    validButton_ = new QRadioButton(QStringLiteral("未作废"), this);
    validButton_->setObjectName(QStringLiteral("RadioButton1"));
    voidedButton_ = new QRadioButton(QStringLiteral("已作废"), this);
    voidedButton_->setObjectName(QStringLiteral("RadioButton2"));
    allButton_ = new QRadioButton(QStringLiteral("所有"), this);
    allButton_->setObjectName(QStringLiteral("RadioButton3"));
    for (QRadioButton *b : {validButton_, voidedButton_, allButton_}) second->addWidget(b);
    connect(button(this, second, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormgmjscx::runQuery);
    connect(button(this, second, "spSkinButton3", "新增"), &QPushButton::clicked, this,
            &TFormgmjscx::addPurchase);
    connect(button(this, second, "spSkinButton4", "修改"), &QPushButton::clicked, this,
            &TFormgmjscx::changePurchase);
    connect(button(this, second, "spSkinButton5", "作废"), &QPushButton::clicked, this,
            &TFormgmjscx::voidCurrent);
    connect(button(this, second, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormgmjscx::exportExcel);
    connect(button(this, second, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    second->addStretch();
    topArea()->addWidget(panel);
    statusPanel(0)->setText(QStringLiteral("合计金额："));
    setModel(&purchases_, {}, false);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { lastClicked_ = purchases_.iidAt(i.row()); });

    if (Status s = refill(coachBox_, lookups::coachNames(ctx_.central()), true); !s)
        ctx_.ui.warn(this, s.message);
    fromField_->setDate(QDate::currentDate().addDays(-30));
    toField_->setDate(QDate::currentDate());
    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
    runQuery();
}

int TFormgmjscx::currentRow() const {
    const QModelIndex i = grid()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFormgmjscx::setCurrentRow(int row) {
    if (row < 0 || row >= purchases_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

QString TFormgmjscx::totalText() const {
    return statusPanel(1)->text();
}

void TFormgmjscx::runQuery() {
    if (Status s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    for (DateField *f : {fromField_, toField_}) {
        if (!f->text().isEmpty() && !f->date().isValid()) {
            ctx_.ui.warn(this, QStringLiteral("“%1”不是正确的日期").arg(f->text()));
            return;
        }
    }
    PurchaseFilter f;
    f.text = textEdit_->text();
    f.from = fromField_->text().isEmpty() ? QString() : fromField_->date().toString(Qt::ISODate);
    f.to = toField_->text().isEmpty() ? QString() : toField_->date().toString(Qt::ISODate);
    f.branch = branchBox_->branch();
    f.coach = coachBox_->currentText();
    f.feeKind = kindBox_->currentText();
    f.state = validButton_->isChecked()    ? VoidState::Valid
              : voidedButton_->isChecked() ? VoidState::Voided
                                           : VoidState::Any;
    if (Status s = purchases_.setQuery(purchasesQuery(f)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
    setCurrentRow(0);
}

void TFormgmjscx::reopen() {
    if (!purchases_.isOpen()) return;
    purchases_.refresh();
    // The count panel shows the total of the same rows.
    auto total = purchasesTotal(ctx_.central(), purchases_.query());
    statusPanel(1)->setText(total ? total->toText() : QString());
    if (!total) ctx_.ui.warn(this, total.message());
}

void TFormgmjscx::returnToClicked() {
    for (int r = 0; r < purchases_.rowCount(); ++r)
        if (purchases_.iidAt(r) == lastClicked_) setCurrentRow(r);
}

void TFormgmjscx::addPurchase() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    TFormxzjs dialog(
        ctx_, [this] { reopen(); }, this);
    dialog.ini();
    ctx_.ui.exec(&dialog);
}

void TFormgmjscx::changePurchase() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!purchases_.isOpen() || purchases_.rowCount() == 0 || row < 0) return;
    lastClicked_ = purchases_.iidAt(row);  // the list comes back on the row changed
    auto p = readPurchase(ctx_.central(), purchases_.iidAt(row));
    if (!p) {
        ctx_.ui.warn(this, p.message());
        return;
    }
    TFormxzjs dialog(
        ctx_, [this] { reopen(); }, this);
    dialog.load(*p);
    ctx_.ui.exec(&dialog);
    returnToClicked();
}

void TFormgmjscx::voidCurrent() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!purchases_.isOpen() || purchases_.rowCount() == 0 || row < 0) return;
    if (!ctx_.ui.ask(this, purchase::voidQuestion(purchases_.text(row, QStringLiteral("xyxm"))),
                     QStringLiteral("询问")))
        return;
    lastClicked_ = purchases_.iidAt(row);
    if (Status s = voidPurchase(ctx_.central(), purchases_.iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
    returnToClicked();
}

void TFormgmjscx::exportExcel() {
    if (!purchases_.isOpen() || purchases_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

// ---- the dialog ------------------------------------------------------------------------

TFormxzjs::TFormxzjs(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxzjs"));
    setWindowTitle(QStringLiteral("计时管理"));
    numberEdit_ = edit(this, "Edit4");
    numberEdit_->setReadOnly(true);
    studentNoEdit_ = edit(this, "Edit1");
    nameEdit_ = edit(this, "Edit2");
    coachBox_ = ui::combo(this, "ComboBox2", {}, true);
    reasonBox_ = ui::combo(this, "ComboBox1", {}, true);
    subjectBox_ = ui::combo(this, "ComboBox3", {}, true);
    dateField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    amountEdit_ = edit(this, "Edit5");
    acceptNumericKeysOnly(amountEdit_);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    remarkEdit_ = edit(this, "Edit6", 320);
    remarkEdit_->setMaxLength(245);
    kindBox_ = ui::combo(this, "ComboBox4", purchase::kFeeKinds);

    auto withButton = [this](QWidget *field, const char *name, const char *caption,
                             void (TFormxzjs::*slot)()) {
        auto *w = new QWidget(this);
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(field, 1);
        connect(button(this, row, name, caption), &QPushButton::clicked, this, slot);
        return w;
    };
    auto *grid = new QGridLayout;
    const std::pair<const char *, QWidget *> fields[] = {
        {"单据号", numberEdit_},
        {"日期", dateField_},
        {"学员编号", withButton(studentNoEdit_, "BitBtn1", "选择", &TFormxzjs::chooseStudent)},
        {"学员姓名", nameEdit_},
        {"教练姓名", coachBox_},
        {"费用类型", kindBox_},
        {"收款事由", withButton(reasonBox_, "BitBtn6", "删除", &TFormxzjs::forgetReason)},
        {"缴费科目", withButton(subjectBox_, "BitBtn7", "删除", &TFormxzjs::forgetSubject)},
        {"缴款金额", amountEdit_},
        {"分校名称", branchBox_},
    };
    int i = 0;
    for (const auto &[caption, w] : fields)
        ui::addField(grid, i++, 2, QString::fromUtf8(caption), w);
    grid->addWidget(label(this, QStringLiteral("其它说明")), 5, 0);
    grid->addWidget(remarkEdit_, 5, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, buttons, "BitBtn2", "保存"), &QPushButton::clicked, this,
            &TFormxzjs::save);
    connect(button(this, buttons, "BitBtn3", "打印预览"), &QPushButton::clicked, this,
            &TFormxzjs::preview);
    connect(button(this, buttons, "BitBtn4", "报表设计"), &QPushButton::clicked, this,
            &TFormxzjs::design);
    connect(button(this, buttons, "BitBtn5", "返回"), &QPushButton::clicked, this,
            &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    studentNoEdit_->installEventFilter(this);
}

TFormxzjs::~TFormxzjs() {
    giveBackNumber();
}

void TFormxzjs::giveBackNumber() {
    if (drawnNumber_.isEmpty()) return;
    releaseDocumentNumber(ctx_.central(), DocKind::TrainingHours, drawnNumber_);
    drawnNumber_.clear();
}

void TFormxzjs::fillLists() {
    const Db &db = ctx_.central();
    // Every list is filled that can be; the first failure is told.
    for (const Status &s :
         {refill(coachBox_, lookups::coachNames(db)), refill(subjectBox_, purchaseSubjects(db)),
          refill(reasonBox_, purchaseReasons(db)), branchBox_->fill()})
        if (!s) {
            ctx_.ui.warn(this, s.message);
            break;
        }
}

void TFormxzjs::ini() {
    changing_ = false;
    giveBackNumber();
    for (QLineEdit *e : {studentNoEdit_, nameEdit_, amountEdit_, remarkEdit_}) e->clear();
    auto n = newPurchaseNumber(ctx_.central(), ctx_.login().operatorId);
    if (n) {
        drawnNumber_ = *n;
        numberEdit_->setText(*n);
    } else {
        numberEdit_->clear();
        ctx_.ui.warn(this, n.message());
    }
    dateField_->setDate(QDate::currentDate());
    fillLists();
    kindBox_->setCurrentIndex(-1);
}

void TFormxzjs::load(const Purchase &p) {
    changing_ = true;
    giveBackNumber();
    fillLists();
    numberEdit_->setText(p.djh);
    studentNoEdit_->setText(p.xybh);
    nameEdit_->setText(p.xyxm);
    dateField_->setText(p.drq);
    coachBox_->setCurrentText(p.jlxm);
    reasonBox_->setCurrentText(p.bzsm);
    subjectBox_->setCurrentText(p.kmmc);
    kindBox_->setCurrentText(p.fylx);
    amountEdit_->setText(p.je);
    remarkEdit_->setText(p.qtsm);
    if (Status s = branchBox_->fill(p.fxmc); !s) ctx_.ui.warn(this, s.message);
}

Purchase TFormxzjs::purchase() const {
    Purchase p;
    p.djh = numberEdit_->text();
    p.xybh = studentNoEdit_->text();
    p.xyxm = nameEdit_->text();
    p.jlxm = coachBox_->currentText();
    p.bzsm = reasonBox_->currentText();
    p.kmmc = subjectBox_->currentText();
    p.drq = dateField_->text();
    p.je = amountEdit_->text();
    p.fxmc = branchBox_->branch();
    p.qtsm = remarkEdit_->text();
    p.fylx = kindBox_->currentText();
    return p;
}

bool TFormxzjs::eventFilter(QObject *watched, QEvent *event) {
    if (watched == studentNoEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseStudent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxzjs::chooseStudent() {
    Tformdcxyxx pick(ctx_, this);
    // A name typed first narrows the list to it.
    pick.startWith(nameEdit_->text());
    const auto typed = pick.config().source.search(nameEdit_->text().trimmed());
    const bool narrowed = typed && !nameEdit_->text().trimmed().isEmpty();
    const auto outcome = pick.pick(narrowed ? *typed : allStudents());
    if (outcome != PickList::Outcome::Chosen) return;
    nameEdit_->setText(pick.text(QStringLiteral("xyxm")));
    studentNoEdit_->setText(pick.text(QStringLiteral("dabh")));
    coachBox_->setFocus();
}

void TFormxzjs::save() {
    auto saved = savePurchase(ctx_.central(), purchase(), ctx_.login().operatorName);
    if (!saved) {
        reportRefusal(ctx_, this, saved.status());
        return;
    }
    drawnNumber_.clear();  // the receipt holds its number now
    if (saved_) saved_();
    if (*saved == Saved::Updated) {
        ctx_.ui.inform(this, purchase::kChanged);
        accept();
        return;
    }
    ini();
}

void TFormxzjs::preview() {
    if (Status s = fillReceiptTable(ctx_.local(), purchase(), ctx_.login().operatorName); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    report::previewTemplate(ctx_, this, purchase::kTemplate, report::IfMissing::Refuse);
}

void TFormxzjs::design() {
    report::designTemplate(ctx_, this, purchase::kTemplate);
}

void TFormxzjs::forgetReason() {
    if (reasonBox_->currentText().isEmpty()) return;
    if (Status s = qv::coaches::forgetReason(ctx_.central(), reasonBox_->currentText()); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (Status s = refill(reasonBox_, purchaseReasons(ctx_.central())); !s)
        ctx_.ui.warn(this, s.message);
}

void TFormxzjs::forgetSubject() {
    if (subjectBox_->currentText().isEmpty()) return;
    if (Status s = qv::coaches::forgetSubject(ctx_.central(), subjectBox_->currentText()); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (Status s = refill(subjectBox_, purchaseSubjects(ctx_.central())); !s)
        ctx_.ui.warn(this, s.message);
}

}  // namespace qv::coaches

#include "finance/ui/fee_entry_window.h"
#include "app/lookups.h"
#include "app/ui/named_button.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/docnumber.h"
#include "app/helpers.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/form_keys.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/pick_list.h"
#include "printing/report/report_printing.h"
#include "students/idcard_reader.h"

namespace qv::finance {

namespace {

const QString kIdCheckQuestion = QStringLiteral("身份证号码校验位不正确，确定要保存吗？");

QLabel *caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

TFormxysfgl::TFormxysfgl(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxysfgl"));
    setWindowTitle(QStringLiteral("学员收费录入"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    idCardHook_ = [this](QWidget *) -> Result<students::IdCard> {
        const students::IdCardReader reader(ctx_.settings.str("idcard_library"),
                                            ctx_.dbhouse.homeDir());
        return reader.read();
    };
    build();
    setFixedSize(908, 594);
}

QLineEdit *TFormxysfgl::edit(const char *name) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox *TFormxysfgl::combo(const char *name, const QStringList &items, bool editable) {
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

QPushButton *TFormxysfgl::button(const char *name, const QString &text) {
    return namedButton(this, name, text);
}

void TFormxysfgl::build() {
    dateField_ = new DateField(ctx_, QStringLiteral("Edit1"), this, QStringLiteral("BitBtn1"));
    numberEdit_ = edit("Edit5");
    numberEdit_->setReadOnly(true);
    issuerEdit_ = edit("Edit2");
    nameEdit_ = edit("Edit3");
    auto *findButton = new QToolButton(this);
    findButton->setObjectName(QStringLiteral("BitBtn2"));
    findButton->setText(QStringLiteral(">>>"));
    findButton->setFocusPolicy(Qt::NoFocus);
    auto *cardButton = button("BitBtn5", QStringLiteral("读身份证"));
    idEdit_ = edit("Edit4");
    sexBox_ = combo("ComboBox4", {QStringLiteral("男"), QStringLiteral("女")}, false);
    phoneEdit_ = edit("Edit41");
    addressEdit_ = edit("Edit43");
    licenceBox_ = combo("ComboBox1",
                        {"C1", "C2", "B1", "B2", "A1", "A2", "A3", QStringLiteral("增C1"),
                         QStringLiteral("增B2"), QStringLiteral("增A2"), "D", "E", "F"},
                        true);
    classTypeBox_ = combo("ComboBox31", {}, true);
    tuitionEdit_ = edit("Edit42");
    tuitionEdit_->setReadOnly(true);
    paymentBox_ = combo("cbfs",
                        {QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("银行卡"),
                         QStringLiteral("现金"), QStringLiteral("其它")},
                        true);
    remarkEdit_ = edit("eskbz");
    kindBox_ = combo("ComboBox2",
                     {QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")}, false);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    serviceBox_ = combo("ComboBox3", {}, true);
    referrerEdit_ = edit("Edit44");
    rebateEdit_ = edit("Edit45");
    rebateBox_ = combo("ComboBox5", {QStringLiteral("否"), QStringLiteral("是"), QString()}, false);
    totalEdit_ = edit("Edit46");
    for (QLineEdit *e : {rebateEdit_, totalEdit_}) acceptNumericKeysOnly(e);

    // The header fields, four caption/field pairs a row.
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(6);
    auto pair = [&](int row, int col, const QString &text, QWidget *w, int span = 1) {
        form->addWidget(caption(text, this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1, 1, span);
    };
    pair(0, 0, QStringLiteral("单据日期"), dateField_);
    pair(0, 1, QStringLiteral("单据编号"), numberEdit_);
    pair(0, 2, QStringLiteral("开票人"), issuerEdit_);
    pair(0, 3, QStringLiteral("是否补考费"), kindBox_);
    {
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(2);
        nameRow->addWidget(nameEdit_, 1);
        nameRow->addWidget(findButton);
        nameRow->addWidget(cardButton);
        form->addWidget(caption(QStringLiteral("学员姓名"), this), 1, 0);
        form->addLayout(nameRow, 1, 1, 1, 3);
    }
    pair(1, 2, QStringLiteral("身份证号"), idEdit_);
    pair(1, 3, QStringLiteral("性别"), sexBox_);
    pair(2, 0, QStringLiteral("联系电话"), phoneEdit_);
    pair(2, 1, QStringLiteral("地址"), addressEdit_, 5);
    pair(3, 0, QStringLiteral("报考车型"), licenceBox_);
    pair(3, 1, QStringLiteral("班型"), classTypeBox_);
    pair(3, 2, QStringLiteral("学费"), tuitionEdit_);
    pair(3, 3, QStringLiteral("驾校名称"), branchBox_);
    pair(4, 0, QStringLiteral("收款方式"), paymentBox_);
    pair(4, 1, QStringLiteral("收款备注"), remarkEdit_, 3);
    pair(4, 3, QStringLiteral("服务责任人"), serviceBox_);
    pair(5, 0, QStringLiteral("推荐人"), referrerEdit_);
    pair(5, 1, QStringLiteral("返点金额"), rebateEdit_);
    pair(5, 2, QStringLiteral("是否返点"), rebateBox_);
    pair(5, 3, QStringLiteral("合计金额"), totalEdit_);
    for (int c : {1, 3, 5, 7}) form->setColumnStretch(c, 1);

    // The six fee lines under their headings.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel2"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList headings = {QStringLiteral("名称"), QString(),
                                  QStringLiteral("单位"), QStringLiteral("数量"),
                                  QStringLiteral("单价"), QStringLiteral("金额"),
                                  QStringLiteral("备注")};
    for (int c = 0; c < headings.size(); ++c) {
        if (headings.at(c).isEmpty()) continue;
        auto *h = new QLabel(headings.at(c), frame);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, c);
    }
    for (int i = 0; i < kFeeLineCount; ++i) {
        const FeeLineControls &n = feeLineControls()[i];
        LineWidgets &l = lines_[i];
        l.name = edit(n.name);
        l.choose = button(n.choose, QStringLiteral("选择"));
        l.unit = edit(n.unit);
        l.quantity = edit(n.quantity);
        l.price = edit(n.price);
        l.amount = edit(n.amount);
        l.remark = edit(n.remark);
        l.price->setReadOnly(true);
        l.amount->setReadOnly(true);
        acceptNumericKeysOnly(l.quantity);
        for (QLineEdit *e : {l.quantity, l.price, l.amount}) e->setAlignment(Qt::AlignRight);
        const QList<QWidget *> row = {l.name,  l.choose, l.unit,  l.quantity,
                                      l.price, l.amount, l.remark};
        for (int c = 0; c < row.size(); ++c) {
            row.at(c)->setParent(frame);
            grid->addWidget(row.at(c), i + 1, c);
        }
        connect(l.choose, &QPushButton::clicked, this, [this, i] { chooseItem(i); });
        connect(l.name, &QLineEdit::returnPressed, this, [this, i] { chooseItem(i); });
        for (QLineEdit *e : {l.quantity, l.price})
            connect(e, &QLineEdit::textChanged, this, [this] {
                if (!quiet_) com2();
            });
    }
    grid->setRowStretch(kFeeLineCount + 1, 1);  // spare height below the lines
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(6, 3);

    auto *hint = new QLabel(
        QStringLiteral(
            "提示：如果学员信息没有事先登记过，在收费保存后学员信息自动保存到学员表中！"),
        this);
    hint->setObjectName(QStringLiteral("Label33"));

    auto *previewButton = button("sp3", QStringLiteral("打印收款单据"));
    auto *templateButton = button("sp4", QStringLiteral("修改单据模板"));
    auto *saveButton = button("spSkinButton2", QStringLiteral("保存"));
    auto *backButton = button("spSkinButton1", QStringLiteral("返回"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(previewButton);
    buttons->addWidget(templateButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(backButton);
    for (QPushButton *b : {previewButton, templateButton, saveButton, backButton})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 32);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(frame, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    // A picked date hands on to the issuer.
    setTabOrder(dateField_->edit(), issuerEdit_);

    connect(findButton, &QToolButton::clicked, this, &TFormxysfgl::findStudent);
    connect(nameEdit_, &QLineEdit::returnPressed, this, &TFormxysfgl::findStudent);
    connect(cardButton, &QPushButton::clicked, this, &TFormxysfgl::readIdCard);
    connect(classTypeBox_, &QComboBox::currentTextChanged, this, &TFormxysfgl::classTypeChosen);
    connect(previewButton, &QPushButton::clicked, this, &TFormxysfgl::preview);
    connect(templateButton, &QPushButton::clicked, this, &TFormxysfgl::editTemplate);
    connect(saveButton, &QPushButton::clicked, this, &TFormxysfgl::save);
    connect(backButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormxysfgl::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (const QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TFormxysfgl::setCombo(QComboBox *box, const QString &text) {
    if (box->isEditable()) {
        const int i = box->findText(text, Qt::MatchExactly);
        box->setCurrentIndex(i);
        if (i < 0) box->setEditText(text);
        return;
    }
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly));
}

void TFormxysfgl::focusControl(const QString &name) {
    if (name.isEmpty()) return;
    if (auto *w = findChild<QWidget *>(name)) w->setFocus();
}

TFormxysfgl::~TFormxysfgl() {
    releaseUnsaved();
}

void TFormxysfgl::releaseUnsaved() {
    if (unsaved_.isEmpty()) return;
    // Best effort: a number not given back is only a gap, never a clash.
    (void)releaseDocumentNumber(ctx_.central(), DocKind::Receipt, unsaved_);
    unsaved_.clear();
}

void TFormxysfgl::drawNumber() {
    releaseUnsaved();
    auto number = nextDocumentNumber(ctx_.central(), DocKind::Receipt, ctx_.login().operatorId);
    if (!number) {
        numberEdit_->clear();
        ctx_.ui.warn(this, number.message());
        return;
    }
    numberEdit_->setText(*number);
    unsaved_ = *number;
}

void TFormxysfgl::prepareNew() {
    changing_.clear();
    drawNumber();
    dateField_->setDate(QDate::currentDate());
    issuerEdit_->setText(ctx_.login().operatorCode);
    ini();
}

Status TFormxysfgl::loadReceipt(const QString &djh) {
    dateField_->setDate(QDate::currentDate());
    issuerEdit_->setText(ctx_.login().operatorCode);
    ini();
    auto r = loadFeeReceipt(ctx_.central(), djh);
    if (!r) return r.status();
    setReceipt(*r);
    changing_ = djh;
    storedId_ = r->idNumber.trimmed();
    return Status::success();
}

void TFormxysfgl::ini() {
    quiet_ = true;
    for (LineWidgets &l : lines_)
        for (QLineEdit *e : {l.name, l.unit, l.quantity, l.price, l.amount, l.remark}) e->clear();
    for (QLineEdit *e :
         {phoneEdit_, tuitionEdit_, addressEdit_, referrerEdit_, rebateEdit_, remarkEdit_})
        e->clear();
    sexBox_->setCurrentIndex(-1);
    kindBox_->setCurrentIndex(0);
    rebateBox_->setCurrentIndex(-1);
    quiet_ = false;

    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
    serviceBox_->clear();
    if (auto names = lookups::coachNames(ctx_.central()))
        serviceBox_->addItems(*names);
    else
        ctx_.ui.warn(this, names.message());
    serviceBox_->setCurrentIndex(-1);
    classTypeBox_->clear();
    if (auto names = lookups::classTypes(ctx_.central()))
        classTypeBox_->addItems(*names);
    else
        ctx_.ui.warn(this, names.message());
    classTypeBox_->setCurrentIndex(-1);
    com2();
}

void TFormxysfgl::com2() {
    FeeReceipt r = receipt();
    r.recompute();  // stops silently at a value that is not a number
    quiet_ = true;
    for (int i = 0; i < kFeeLineCount; ++i) {
        lines_[i].quantity->setText(r.lines[i].quantity);
        lines_[i].price->setText(r.lines[i].price);
        lines_[i].amount->setText(r.lines[i].amount);
    }
    totalEdit_->setText(r.total);
    quiet_ = false;
}

void TFormxysfgl::classTypeChosen(const QString &bjmc) {
    auto price = classTypePrice(ctx_.central(), bjmc);
    if (!price) {
        ctx_.ui.warn(this, price.message());
        return;
    }
    tuitionEdit_->setText(*price);
}

void TFormxysfgl::fillFromStudent(const PickList &picker) {
    nameEdit_->setText(picker.text(QStringLiteral("xyxm")));
    idEdit_->setText(picker.text(QStringLiteral("sfzh")));
    setCombo(licenceBox_, picker.text(QStringLiteral("bkcx")));
    phoneEdit_->setText(picker.text(QStringLiteral("lxdh")));
    addressEdit_->setText(picker.text(QStringLiteral("jtaddr")));
    setCombo(sexBox_, picker.text(QStringLiteral("xb")));
    setCombo(classTypeBox_, picker.text(QStringLiteral("bjmc")));
    classTypeChosen(classTypeBox_->currentText());
    setCombo(branchBox_, picker.text(QStringLiteral("fxmc")));
    setCombo(paymentBox_, picker.text(QStringLiteral("skfs")));
    referrerEdit_->setText(picker.text(QStringLiteral("tjr")));
    remarkEdit_->setText(picker.text(QStringLiteral("skbz")));
}

void TFormxysfgl::findStudent() {
    const QString typed = nameEdit_->text();
    TFormdcxy picker(ctx_, this);
    picker.startWith(typed);
    const PickList::Outcome outcome =
        picker.pick(studentsByNameOrInitials(typed), PickList::Counting::TakeSingleRow);
    if (outcome == PickList::Outcome::NoRows)
        ctx_.ui.inform(this, texts::kNothingFound);
    else if (PickList::taken(outcome))
        fillFromStudent(picker);
    picker.closeResult();
}

void TFormxysfgl::readIdCard() {
    const Result<students::IdCard> card =
        idCardHook_ ? idCardHook_(this)
                    : Result<students::IdCard>(Status::failure(texts::kReaderFailed));
    if (!card) {
        // "打开设备失败" when there is no reader, or what went wrong with the card.
        ctx_.ui.inform(this, card.message());
        return;
    }
    // The card pads name and address with blanks; they would be stored with the receipt
    // and the student and keep exact searches by name from finding them.
    const students::IdCardTexts t = students::idCardTexts(*card);
    nameEdit_->setText(t.name);
    setCombo(sexBox_, t.sex);
    addressEdit_->setText(t.address);
    idEdit_->setText(card->idNumber);
    auto student = studentById(ctx_.central(), card->idNumber);
    if (!student) {
        ctx_.ui.warn(this, student.message());
        return;
    }
    if (!*student) return;
    const StudentFacts &s = **student;
    setCombo(licenceBox_, s.bkcx);
    phoneEdit_->setText(s.lxdh);
    addressEdit_->setText(s.jtaddr);
    setCombo(classTypeBox_, s.bjmc);
    classTypeChosen(classTypeBox_->currentText());
    setCombo(branchBox_, s.fxmc);
}

void TFormxysfgl::chooseItem(int line) {
    LineWidgets &l = lines_[line];
    TFormdcsp picker(ctx_, this);
    picker.startWith(l.name->text());
    if (!picker.open(feeItemsStartingWith(l.name->text()))) return;
    if (picker.isEmpty()) {
        // A new item: saved into the catalogue with the line.
        l.quantity->setText(QStringLiteral("1"));
        l.unit->setFocus();
    } else if (ctx_.ui.exec(&picker) == PickList::Yes && picker.currentRow() >= 0) {
        l.name->setText(picker.text(QStringLiteral("mc")));
        l.unit->setText(picker.text(QStringLiteral("dw")));
        l.quantity->setText(QStringLiteral("1"));
        l.price->setText(dbv::money(picker.value(QStringLiteral("dj"))).toText());
        l.unit->setFocus();
    }
    picker.closeResult();
}

FeeReceipt TFormxysfgl::receipt() const {
    FeeReceipt r;
    r.djh = numberEdit_->text();
    r.date = dateField_->text();
    r.issuer = issuerEdit_->text();
    r.studentName = nameEdit_->text();
    r.idNumber = idEdit_->text();
    r.sex = sexBox_->currentText();
    r.phone = phoneEdit_->text();
    r.address = addressEdit_->text();
    r.licenceClass = licenceBox_->currentText();
    r.classType = classTypeBox_->currentText();
    r.tuitionShown = tuitionEdit_->text();
    r.paymentMethod = paymentBox_->currentText();
    r.paymentRemark = remarkEdit_->text();
    r.feeKind = kindBox_->currentText();
    r.branch = branchBox_->currentText();
    r.servicePerson = serviceBox_->currentText();
    r.referrer = referrerEdit_->text();
    r.rebate = rebateEdit_->text();
    r.rebateFlag = rebateBox_->currentText();
    r.total = totalEdit_->text();
    for (int i = 0; i < kFeeLineCount; ++i) {
        const LineWidgets &l = lines_[i];
        r.lines[i] = {l.name->text(),  l.unit->text(),   l.quantity->text(),
                      l.price->text(), l.amount->text(), l.remark->text()};
    }
    return r;
}

void TFormxysfgl::setReceipt(const FeeReceipt &r) {
    quiet_ = true;
    numberEdit_->setText(r.djh);
    dateField_->setText(r.date);
    issuerEdit_->setText(r.issuer);
    nameEdit_->setText(r.studentName);
    idEdit_->setText(r.idNumber);
    setCombo(sexBox_, r.sex);
    phoneEdit_->setText(r.phone);
    addressEdit_->setText(r.address);
    setCombo(licenceBox_, r.licenceClass);
    setCombo(classTypeBox_, r.classType);
    setCombo(paymentBox_, r.paymentMethod);
    remarkEdit_->setText(r.paymentRemark);
    setCombo(kindBox_, r.feeKind);
    setCombo(branchBox_, r.branch);
    setCombo(serviceBox_, r.servicePerson);
    referrerEdit_->setText(r.referrer);
    rebateEdit_->setText(r.rebate);
    setCombo(rebateBox_, r.rebateFlag);
    for (int i = 0; i < kFeeLineCount; ++i) {
        const FeeLine &f = r.lines[i];
        LineWidgets &l = lines_[i];
        l.name->setText(f.name);
        l.unit->setText(f.unit);
        l.quantity->setText(f.quantity);
        l.price->setText(f.price);
        l.amount->setText(f.amount);
        l.remark->setText(f.remark);
    }
    totalEdit_->setText(r.total);
    quiet_ = false;
    classTypeChosen(classTypeBox_->currentText());
}

void TFormxysfgl::showDefaults(const FeeReceipt &r) {
    setCombo(rebateBox_, r.rebateFlag);
    rebateEdit_->setText(r.rebate);
    tuitionEdit_->setText(r.tuitionShown);
    totalEdit_->setText(r.total);
}

void TFormxysfgl::save() {
    if (!isChanging() && numberEdit_->text().isEmpty()) drawNumber();
    FeeReceipt r = receipt();
    const Status checked = r.check();
    showDefaults(r);
    if (!checked) {
        ctx_.ui.inform(this, checked.message);
        focusControl(checked.control);
        return;
    }
    // A mistyped ID number is caught here; a real one the operator confirms goes in.
    // The number a stored receipt already has was confirmed when it was saved.
    const bool typedNow = !isChanging() || r.idNumber.trimmed() != storedId_;
    if (typedNow && idCheckCharacterWrong(r.idNumber) &&
        !ctx_.ui.ask(this, kIdCheckQuestion, QStringLiteral("询问"))) {
        focusControl(QStringLiteral("Edit4"));
        return;
    }
    SaveRequest request;
    request.operatorCode = ctx_.login().operatorCode;
    request.operatorId = ctx_.login().operatorId;
    request.changing = changing_;
    const auto saved = saveFeeReceipt(ctx_.central(), r, request);
    if (!saved) {
        ctx_.ui.warn(this, saved.message());
        focusControl(saved.status().control);
        return;
    }
    if (saved->outcome == SaveResult::Outcome::NumberTaken) {
        releaseUnsaved();
        unsaved_ = saved->djh;  // drawn by the save for the next try
        numberEdit_->setText(saved->djh);
        ctx_.ui.inform(this, texts::numberTaken(saved->djh));
        return;
    }

    if (saved->djh == unsaved_) unsaved_.clear();  // the receipt holds it now
    if (ctx_.ui.ask(this, texts::kPrintQuestion, QStringLiteral("询问"))) printAfterSave();
    if (savedHook_) savedHook_(saved->djh);

    if (isChanging()) {
        ctx_.ui.inform(this, texts::kChanged);
        done(QDialog::Accepted);
        return;
    }
    // Ready for the next receipt; date, issuer and payment method stay.
    nameEdit_->clear();
    idEdit_->clear();
    licenceBox_->setCurrentIndex(-1);
    licenceBox_->setEditText(QString());
    drawNumber();
    serviceBox_->setCurrentIndex(-1);
    ini();
    ctx_.ui.inform(this, texts::kAdded);
    markFormSaved(this);
    dateField_->edit()->setFocus();
}

Status TFormxysfgl::fillPrintTables(FeeReceipt::PrintCheck kind) {
    FeeReceipt r = receipt();
    Status s = r.checkPrint(kind);
    if (kind == FeeReceipt::PrintCheck::Preview) totalEdit_->setText(r.total);
    if (s) s = finance::fillPrintTables(ctx_.local(), r);
    if (!s) ctx_.ui.inform(this, s.message);
    return s;
}

void TFormxysfgl::preview() {
    if (fillPrintTables(FeeReceipt::PrintCheck::Preview))
        report::previewTemplate(ctx_, this, kReceiptTemplate);
}

void TFormxysfgl::printAfterSave() {
    if (fillPrintTables(FeeReceipt::PrintCheck::AfterSave))
        report::printTemplate(ctx_, this, kReceiptTemplate);
}

void TFormxysfgl::editTemplate() {
    report::designTemplate(ctx_, this, kReceiptTemplate);
}

int openFeeEntryNew(AppContext &ctx, QWidget *parent, TFormxysfgl::SavedHook saved) {
    TFormxysfgl w(ctx, parent);
    w.setSavedHook(std::move(saved));
    w.prepareNew();
    return ctx.ui.exec(&w);
}

int openFeeEntryForReceipt(AppContext &ctx, QWidget *parent, const QString &djh,
                           TFormxysfgl::SavedHook saved) {
    TFormxysfgl w(ctx, parent);
    w.setSavedHook(std::move(saved));
    if (Status s = w.loadReceipt(djh); !s) {
        ctx.ui.inform(parent, s.message);
        return QDialog::Rejected;
    }
    return ctx.ui.exec(&w);
}

}  // namespace qv::finance

#include "vehicles/ui/vehicle_register_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/named_button.h"
#include "vehicles/ui/form_helpers.h"
#include "vehicles/vehicle_register.h"

namespace qv::vehicles {

using ui::makeLabel;

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(180);
    return e;
}

QComboBox *makeFreeBox(QWidget *parent, const char *name) {
    auto *b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMinimumWidth(180);
    return b;
}

void refill(QComboBox *box, const Result<QStringList> &items, AppContext &ctx, QWidget *w) {
    const QString typed = box->currentText();
    box->clear();
    if (!items) {
        ctx.ui.warn(w, items.message());
        return;
    }
    box->addItems(*items);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

}  // namespace

// ---- the list ------------------------------------------------------------------------

TFormclcx::TFormclcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormclcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      vehicles_(context.central(), QStringLiteral("jx_clb"), vehicleColumns(), this) {
    setWindowTitle(QStringLiteral("车辆查询信息"));

    plateEdit_ = new QLineEdit(this);
    plateEdit_->setObjectName(QStringLiteral("Edit1"));
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    // Room for a plate and a whole yyyy-MM-dd date.
    plateEdit_->setMinimumWidth(120);
    for (DateField *d : {fromField_, toField_}) d->edit()->setMinimumWidth(100);

    // The conditions on one line, the buttons under them: side by side they are wider
    // than a 1366-pixel screen.
    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *rows = new QVBoxLayout(conditions);
    auto *row = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(buttons);
    row->addWidget(makeLabel(this, QStringLiteral("车牌号码")));
    row->addWidget(plateEdit_, 1);
    row->addWidget(makeLabel(this, QStringLiteral("登记日期从")));
    row->addWidget(fromField_);
    row->addWidget(makeLabel(this, QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(makeLabel(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    const struct {
        const char *caption;
        void (TFormclcx::*slot)();
    } defs[] = {{"查询", &TFormclcx::runQuery},         {"新增", &TFormclcx::addVehicle},
                {"修改", &TFormclcx::changeVehicle},    {"删除", &TFormclcx::deleteVehicle},
                {"导出Excel", &TFormclcx::exportExcel}, {"返回", nullptr}};
    int n = 0;
    for (const auto &d : defs) {
        auto *b = namedButton(this, QStringLiteral("spSkinButton%1").arg(++n),
                              QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    topArea()->addWidget(conditions);
    setModel(&vehicles_, {}, false);

    branchBox_->fill();
    const QDate today = QDate::currentDate();
    fromField_->setDate(today.addDays(-180));
    toField_->setDate(today);
    // Opening lists every branch; "查询" applies the branch.
    if (auto s = vehicles_.setQuery(vehicleOpeningQuery(today)); !s) ctx_.ui.warn(this, s.message);
    setCurrentRow(0);
    fitColumns(grid());
}

int TFormclcx::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormclcx::setCurrentRow(int row) {
    ui::selectRow(grid(), row);
}

void TFormclcx::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        vehicles_.clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    VehicleFilter f{plateEdit_->text(), fromField_->text(), toField_->text(), branchBox_->branch()};
    auto query = vehicleQuery(f);
    if (!query) {
        reportRefusal(ctx_, this, query.status());
        return;
    }
    if (auto s = vehicles_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    setCurrentRow(0);
}

void TFormclcx::reopen() {
    if (auto s = vehicles_.refresh(); !s) ctx_.ui.warn(this, s.message);
}

void TFormclcx::addVehicle() {
    VehicleDialog dialog(
        ctx_, VehicleDialog::Mode::Add, [this] { reopen(); }, this);
    dialog.prepare();
    ctx_.ui.exec(&dialog);
}

void TFormclcx::changeVehicle() {
    const int row = currentRow();
    if (!vehicles_.isOpen() || vehicles_.rowCount() == 0 || row < 0) return;
    const qint64 iid = vehicles_.iidAt(row);
    const QVariantMap values = vehicles_.rowValues(row);
    VehicleDialog dialog(
        ctx_, VehicleDialog::Mode::Change, [this] { reopen(); }, this);
    dialog.prepare(values.value(QStringLiteral("fxmc")).toString());
    dialog.setValues(values);
    ctx_.ui.exec(&dialog);
    setCurrentRow(ui::rowOfIid(vehicles_, iid));
}

void TFormclcx::deleteVehicle() {
    const int row = currentRow();
    if (!vehicles_.isOpen() || vehicles_.rowCount() == 0 || row < 0) return;
    const QString plate = vehicles_.text(row, QStringLiteral("cphm"));
    if (!ctx_.ui.ask(this, deleteVehicleQuestion(plate), QStringLiteral("询问"))) return;
    if (auto s = vehicles::deleteVehicle(ctx_.central(), vehicles_.iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
    setCurrentRow(std::min(row, vehicles_.rowCount() - 1));
}

void TFormclcx::exportExcel() {
    if (!vehicles_.isOpen() || vehicles_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

// ---- the two dialogs ---------------------------------------------------------------------

VehicleDialog::VehicleDialog(AppContext &context, Mode mode, std::function<void()> saved,
                             QWidget *parent)
    : QDialog(parent), ctx_(context), mode_(mode), saved_(std::move(saved)) {
    const bool adding = mode == Mode::Add;
    setObjectName(adding ? QStringLiteral("TFormxzcl2") : QStringLiteral("TFormxgcl2"));
    setWindowTitle(adding ? QStringLiteral("新增车辆") : QStringLiteral("车辆信息修改"));

    plateEdit_ = makeEdit(this, "Edit1");
    plateEdit_->setReadOnly(!adding);
    modelBox_ = makeFreeBox(this, "ComboBox1");
    nameEdit_ = makeEdit(this, "Edit3");
    QWidget *bought = nullptr;
    if (adding) {
        boughtField_ = new DateField(ctx_, QStringLiteral("Edit4"), this);
        boughtEdit_ = boughtField_->edit();
        bought = boughtField_;
    } else {
        // Typed when changing: no date button.
        boughtEdit_ = makeEdit(this, "Edit4");
        bought = boughtEdit_;
    }
    engineEdit_ = makeEdit(this, "Edit5");
    chassisEdit_ = makeEdit(this, "Edit6");
    userBox_ = makeFreeBox(this, "ComboBox2");
    colourBox_ = makeFreeBox(this, "ComboBox3");
    displacementEdit_ = makeEdit(this, "Edit7");
    remarkEdit_ = makeEdit(this, "Edit8");
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);

    auto *save = namedButton(this, "BitBtn1", QStringLiteral("保存"));
    auto *back = namedButton(this, "BitBtn2", QStringLiteral("返回"));
    connect(save, &QPushButton::clicked, this, &VehicleDialog::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    const struct {
        const char *caption;
        QWidget *field;
    } rows[] = {{"车牌号码", plateEdit_}, {"车型", modelBox_},       {"车辆名称", nameEdit_},
                {"购买日期", bought},     {"发动机号", engineEdit_}, {"车架号", chassisEdit_},
                {"使用人", userBox_},     {"颜色", colourBox_},      {"排量", displacementEdit_},
                {"备注", remarkEdit_},    {"分校名称", branchBox_}};
    auto *form = new QGridLayout;
    int r = 0;
    QList<QWidget *> order;
    for (const auto &row : rows) {
        form->addWidget(makeLabel(this, QString::fromUtf8(row.caption)), r / 2, (r % 2) * 2);
        form->addWidget(row.field, r / 2, (r % 2) * 2 + 1);
        ++r;
        if (row.field != branchBox_) order << row.field;
    }
    ui::chainEnter(order);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void VehicleDialog::fillPickLists() {
    refill(modelBox_, systemCodes(ctx_.central(), kModelKind), ctx_, this);
    refill(colourBox_, systemCodes(ctx_.central(), kColourKind), ctx_, this);
    refill(userBox_, vehicleUsers(ctx_.central()), ctx_, this);
}

void VehicleDialog::prepare(const QString &branch) {
    for (QLineEdit *e : {plateEdit_, nameEdit_, boughtEdit_, engineEdit_, chassisEdit_,
                         displacementEdit_, remarkEdit_})
        e->clear();
    for (QComboBox *b : {modelBox_, userBox_, colourBox_}) b->setEditText(QString());
    fillPickLists();
    if (mode_ == Mode::Add) {
        branchBox_->fill();
    } else {
        branchBox_->fill(branch);
        // A vehicle may be moved to another branch.
        branchBox_->setEnabled(true);
    }
    plateEdit_->setFocus();
}

void VehicleDialog::setValues(const QVariantMap &row) {
    auto v = [&](const char *column) { return row.value(QString::fromLatin1(column)).toString(); };
    plateEdit_->setText(v("cphm"));
    modelBox_->setEditText(v("cx"));
    nameEdit_->setText(v("clmc"));
    boughtEdit_->setText(v("gmrq"));
    engineEdit_->setText(v("fdjh"));
    chassisEdit_->setText(v("cjh"));
    userBox_->setEditText(v("syr"));
    colourBox_->setEditText(v("clys"));
    displacementEdit_->setText(v("pl"));
    remarkEdit_->setText(v("bz"));
}

void VehicleDialog::save() {
    Vehicle v;
    v.cphm = plateEdit_->text().trimmed();
    v.cx = modelBox_->currentText();
    v.clmc = nameEdit_->text();
    v.gmrq = boughtEdit_->text();
    v.fdjh = engineEdit_->text();
    v.cjh = chassisEdit_->text();
    v.syr = userBox_->currentText();
    v.pl = displacementEdit_->text();
    v.clys = colourBox_->currentText();
    v.bz = remarkEdit_->text();
    v.fxmc = branchBox_->branch();
    if (mode_ == Mode::Add) {
        if (auto s = vehicles::addVehicle(ctx_.central(), v, QDate::currentDate()); !s) {
            reportRefusal(ctx_, this, s);
            return;
        }
        if (saved_) saved_();
        // Ready for the next vehicle; the dialog stays until "返回".
        prepare();
        return;
    }
    if (auto s = vehicles::changeVehicle(ctx_.central(), v); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    ctx_.ui.inform(this, msg::kSaved);
    accept();
}

}  // namespace qv::vehicles

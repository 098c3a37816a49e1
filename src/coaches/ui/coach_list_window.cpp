#include "coaches/ui/coach_list_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/docnumber.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/pick_list.h"
#include "coaches/base_codes.h"
#include "coaches/ui/form_parts.h"

namespace qv::coaches {

using ui::edit;
using ui::label;

namespace {
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const char *caption) {
    auto *b = namedButton(parent, name, QString::fromUtf8(caption));
    layout->addWidget(b);
    return b;
}
Status fillBox(QComboBox *box, const Result<QStringList> &items) {
    box->clear();
    if (items) box->addItems(*items);
    box->setCurrentIndex(-1);
    return items ? Status::success() : items.status();
}
}  // namespace

// ---- the list -------------------------------------------------------------------------

TFormjlcx::TFormjlcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormjlcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      coaches_(context.central(), QStringLiteral("jx_jlb"), coachColumns(), this) {
    setWindowTitle(QStringLiteral("教练信息管理"));
    auto *panel = new QGroupBox(this);
    auto *row = new QHBoxLayout(panel);
    nameEdit_ = edit(this, "Edit1", 100);
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    row->addWidget(label(this, QStringLiteral("教练姓名")));
    row->addWidget(nameEdit_);
    row->addWidget(label(this, QStringLiteral("上岗日期从")));
    row->addWidget(fromField_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(label(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    connect(button(this, row, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormjlcx::runQuery);
    connect(button(this, row, "spSkinButton3", "新增"), &QPushButton::clicked, this,
            &TFormjlcx::addCoach);
    connect(button(this, row, "spSkinButton4", "修改"), &QPushButton::clicked, this,
            &TFormjlcx::changeCoach);
    connect(button(this, row, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormjlcx::exportExcel);
    connect(button(this, row, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    row->addStretch();
    topArea()->addWidget(panel);
    setModel(&coaches_, {}, false);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { lastClicked_ = coaches_.iidAt(i.row()); });
    // Every branch's coaches first, whatever the branch box will say.
    if (Status s = coaches_.setQuery(coachesOnShow()); !s) ctx_.ui.warn(this, s.message);
    updateRecordCount();
    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
}

int TFormjlcx::currentRow() const {
    const QModelIndex i = grid()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TFormjlcx::setCurrentRow(int row) {
    if (row < 0 || row >= coaches_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

void TFormjlcx::runQuery() {
    if (Status s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    for (DateField *f : {fromField_, toField_}) {
        if (!f->text().isEmpty() && !f->date().isValid()) {
            ctx_.ui.warn(this, QStringLiteral("“%1”不是正确的日期").arg(f->text()));
            f->edit()->setFocus();
            return;
        }
    }
    const CoachFilter f{
        nameEdit_->text(), fromField_->date().toString(QStringLiteral("yyyy-MM-dd")),
        toField_->date().toString(QStringLiteral("yyyy-MM-dd")), branchBox_->branch()};
    if (Status s = coaches_.setQuery(coachesQuery(f)); !s) ctx_.ui.warn(this, s.message);
    updateRecordCount();
    setCurrentRow(0);
}

void TFormjlcx::reopen() {
    coaches_.refresh();
    updateRecordCount();
}

void TFormjlcx::addCoach() {
    CoachDialog dialog(
        ctx_, -1, [this] { reopen(); }, this);
    dialog.prepareNew();
    ctx_.ui.exec(&dialog);
}

void TFormjlcx::changeCoach() {
    const int row = currentRow();
    if (!coaches_.isOpen() || coaches_.rowCount() == 0 || row < 0) return;
    // The list comes back on the coach changed, however the row was reached.
    lastClicked_ = coaches_.iidAt(row);
    CoachDialog dialog(
        ctx_, coaches_.iidAt(row), [this] { reopen(); }, this);
    if (Status s = dialog.load(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    ctx_.ui.exec(&dialog);
    for (int r = 0; r < coaches_.rowCount(); ++r)
        if (coaches_.iidAt(r) == lastClicked_) setCurrentRow(r);
}

void TFormjlcx::exportExcel() {
    if (!coaches_.isOpen() || coaches_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

// ---- the dialog ------------------------------------------------------------------------

CoachDialog::CoachDialog(AppContext &context, qint64 changing, std::function<void()> saved,
                         QWidget *parent)
    : QDialog(parent), ctx_(context), changing_(changing), saved_(std::move(saved)) {
    const bool adding = changing_ < 0;
    setObjectName(adding ? QStringLiteral("TFormxzjl") : QStringLiteral("TFormxgjl"));
    setWindowTitle(adding ? QStringLiteral("新增教练") : QStringLiteral("教练信息修改"));

    numberEdit_ = edit(this, "Edit1");
    numberEdit_->setReadOnly(true);
    nameEdit_ = edit(this, "Edit2");
    nameEdit_->setReadOnly(!adding);
    sexBox_ = ui::combo(this, "ComboBox1", {QStringLiteral("男"), QStringLiteral("女")});
    startField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    originEdit_ = edit(this, "Edit4");
    nationBox_ = ui::combo(this, "ComboBox2", {}, true);
    stateBox_ = ui::combo(this, "ComboBox3", {QStringLiteral("在职"), QStringLiteral("离职")});
    licenceTypeBox_ = ui::combo(this, "ComboBox4", {}, true);
    licenceEdit_ = edit(this, "Edit5");
    idEdit_ = edit(this, "Edit6");
    positionBox_ = ui::combo(this, "ComboBox5", {}, true);
    titleBox_ = ui::combo(this, "ComboBox6", {}, true);
    phoneEdit_ = edit(this, "Edit7");
    plateEdit_ = edit(this, "Edit8");
    birthField_ = new DateField(ctx_, QStringLiteral("Edit12"), this);
    homeEdit_ = edit(this, "Edit9", 300);
    addressEdit_ = edit(this, "Edit10", 300);
    remarkEdit_ = edit(this, "Edit11", 300);
    remarkEdit_->setMaxLength(255);
    coachBox_ = new QCheckBox(QStringLiteral("是否教练"), this);
    coachBox_->setObjectName(QStringLiteral("cbb1"));
    cardEdit_ = edit(this, "Edit14");
    cardEdit_->setVisible(false);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    pathEdit_ = edit(this, "Edit13", 300);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setFixedSize(150, 190);
    image_->setFrameShape(QFrame::Box);
    image_->setAlignment(Qt::AlignCenter);

    vehicleButton_ = new QToolButton(this);
    vehicleButton_->setObjectName(QStringLiteral("Edit8Button"));
    vehicleButton_->setText(QStringLiteral(">>>"));
    vehicleButton_->setFocusPolicy(Qt::NoFocus);
    vehicleButton_->setVisible(false);
    connect(vehicleButton_, &QToolButton::clicked, this, &CoachDialog::chooseVehicle);
    auto *plate = new QWidget(this);
    auto *plateRow = new QHBoxLayout(plate);
    plateRow->setContentsMargins(0, 0, 0, 0);
    plateRow->addWidget(plateEdit_);
    plateRow->addWidget(vehicleButton_);

    auto *grid = new QGridLayout;
    const std::pair<const char *, QWidget *> fields[] = {
        {"教练编号", numberEdit_}, {"教练姓名", nameEdit_},       {"性别", sexBox_},
        {"上岗日期", startField_}, {"籍    贯", originEdit_},     {"民族", nationBox_},
        {"    状态", stateBox_},   {"驾照类型", licenceTypeBox_}, {"驾照编号", licenceEdit_},
        {"身份证号", idEdit_},     {"职    务", positionBox_},    {"    职称", titleBox_},
        {"联系电话", phoneEdit_},  {"车牌号码", plate},           {"出生日期", birthField_},
        {"分校名称", branchBox_},
    };
    int i = 0;
    for (const auto &[caption, w] : fields)
        ui::addField(grid, i++, 2, QString::fromUtf8(caption), w);
    int row = (i + 1) / 2;
    grid->addWidget(label(this, QStringLiteral("住所地址")), row, 0);
    grid->addWidget(homeEdit_, row++, 1, 1, 3);
    grid->addWidget(label(this, QStringLiteral("联系地址")), row, 0);
    grid->addWidget(addressEdit_, row++, 1, 1, 3);
    grid->addWidget(label(this, QStringLiteral("    备注")), row, 0);
    grid->addWidget(remarkEdit_, row++, 1, 1, 3);
    grid->addWidget(label(this, QStringLiteral("选择照片路径：")), row, 0);
    grid->addWidget(pathEdit_, row++, 1, 1, 3);
    grid->addWidget(coachBox_, row, 1);

    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(image_);
    connect(button(this, pictureColumn, "BitBtn1", "照片"), &QPushButton::clicked, this,
            &CoachDialog::choosePicture);
    connect(button(this, pictureColumn, "spSkinButton2", "删除图片"), &QPushButton::clicked, this,
            &CoachDialog::clearPicture);
    pictureColumn->addStretch();

    auto *body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addLayout(pictureColumn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, buttons, "spSkinButton1", "保存"), &QPushButton::clicked, this,
            &CoachDialog::save);
    connect(button(this, buttons, "spSkinButton3", "返回"), &QPushButton::clicked, this,
            &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    plateEdit_->installEventFilter(this);
    const QList<QWidget *> order{nameEdit_->isReadOnly() ? nullptr : nameEdit_,
                                 sexBox_,
                                 startField_->edit(),
                                 originEdit_,
                                 nationBox_,
                                 stateBox_,
                                 licenceTypeBox_,
                                 licenceEdit_,
                                 idEdit_,
                                 positionBox_,
                                 titleBox_,
                                 phoneEdit_,
                                 plateEdit_,
                                 pathEdit_,
                                 birthField_->edit(),
                                 homeEdit_,
                                 addressEdit_,
                                 remarkEdit_};
    for (QWidget *w : order)
        if (w) w->installEventFilter(this);
    // The lists are filled by prepareNew or load, whichever the opener calls.
}

CoachDialog::~CoachDialog() {
    giveBackNumber();
}

void CoachDialog::giveBackNumber() {
    if (drawnNumber_.isEmpty()) return;
    releaseDocumentNumber(ctx_.central(), DocKind::Coach, drawnNumber_);
    drawnNumber_.clear();
}

void CoachDialog::fillLists() {
    const Db &db = ctx_.central();
    // Every list is filled that can be; the first failure is told.
    for (const Status &s : {fillBox(nationBox_, systemCodeValues(db, QStringLiteral("民族"))),
                            fillBox(positionBox_, systemCodeValues(db, QStringLiteral("职务"))),
                            fillBox(titleBox_, systemCodeValues(db, QStringLiteral("职称"))),
                            fillBox(licenceTypeBox_, licenceTypes(db)), branchBox_->fill()})
        if (!s) {
            ctx_.ui.warn(this, s.message);
            break;
        }
}

void CoachDialog::prepareNew() {
    giveBackNumber();
    auto n = newCoachNumber(ctx_.central(), ctx_.login().operatorId);
    if (n) {
        drawnNumber_ = *n;
        numberEdit_->setText(*n);
    } else {
        numberEdit_->clear();
        ctx_.ui.warn(this, n.message());
    }
    for (QLineEdit *e : {nameEdit_, originEdit_, licenceEdit_, idEdit_, phoneEdit_, plateEdit_,
                         homeEdit_, addressEdit_, remarkEdit_, pathEdit_, cardEdit_})
        e->clear();
    for (QComboBox *b : {sexBox_, stateBox_}) b->setCurrentIndex(-1);
    fillLists();
    startField_->setDate(QDate::currentDate());
    birthField_->setDate(QDate::currentDate());
    coachBox_->setChecked(true);
    clearPicture();
    nameEdit_->setFocus();
}

Status CoachDialog::load() {
    auto r = readCoach(ctx_.central(), changing_);
    if (!r) return r.status();
    fillLists();
    numberEdit_->setText(r->jlbh);
    nameEdit_->setText(r->jlxm);
    sexBox_->setCurrentText(r->xb);
    startField_->setText(r->sgrq);
    originEdit_->setText(r->jg);
    nationBox_->setCurrentText(r->mz);
    stateBox_->setCurrentText(r->zzzt);
    licenceTypeBox_->setCurrentText(r->jzlx);
    licenceEdit_->setText(r->jzbh);
    idEdit_->setText(r->sfzh);
    positionBox_->setCurrentText(r->zw);
    titleBox_->setCurrentText(r->zc);
    phoneEdit_->setText(r->lxdh);
    plateEdit_->setText(r->cphm);
    birthField_->setText(r->csrq);
    homeEdit_->setText(r->zsaddr);
    addressEdit_->setText(r->lxdz);
    remarkEdit_->setText(r->bz);
    coachBox_->setChecked(r->sfjl == QStringLiteral("是"));
    cardEdit_->setText(r->jlzh);
    if (Status s = branchBox_->fill(r->fxmc); !s) ctx_.ui.warn(this, s.message);
    branchBox_->setEnabled(ctx_.allBranches());
    pathEdit_->clear();
    picture_.reset();
    image_->clear();
    if (auto stored = storedPicture(ctx_.central(), r->jzbh); stored && !stored->isEmpty()) {
        const QImage image = decodePicture(*stored);
        if (!image.isNull())
            image_->setPixmap(QPixmap::fromImage(image).scaled(image_->size(), Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation));
    }
    return Status::success();
}

bool CoachDialog::hasPicture() const {
    return !image_->pixmap().isNull();
}

void CoachDialog::choosePicture() {
    const QString path = ctx_.ui.openFileName(
        this, QStringLiteral("照片"), QString(),
        QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png);;JPEG (*.jpg *.jpeg);;Bitmaps (*.bmp)"));
    if (path.isEmpty()) return;
    auto p = loadPictureFile(path);
    if (!p) {
        ctx_.ui.warn(this, p.message());
        return;
    }
    picture_ = *p;
    pathEdit_->setText(path);
    image_->setPixmap(QPixmap::fromImage(decodePicture(p->jpeg))
                          .scaled(image_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CoachDialog::clearPicture() {
    picture_.reset();
    pathEdit_->clear();
    image_->clear();
}

void CoachDialog::chooseVehicle() {
    TFormdckhxx pick(ctx_, this);
    const auto outcome = pick.pick(vehiclesByPlate(), PickList::Counting::TakeSingleRow);
    if (outcome == PickList::Outcome::NoRows) {
        ctx_.ui.inform(this, QStringLiteral("没有您需要查询的数据！"));
        return;
    }
    if (!PickList::taken(outcome)) return;
    plateEdit_->setText(pick.text(QStringLiteral("cphm")));
    pathEdit_->setFocus();
}

bool CoachDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == plateEdit_) {
        if (event->type() == QEvent::FocusIn) vehicleButton_->setVisible(true);
        if (event->type() == QEvent::FocusOut) vehicleButton_->setVisible(false);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

CoachRecord CoachDialog::record() const {
    CoachRecord r;
    r.jlbh = numberEdit_->text();
    r.jlxm = nameEdit_->text();
    r.xb = sexBox_->currentText();
    r.sgrq = startField_->text();
    r.jg = originEdit_->text();
    r.mz = nationBox_->currentText();
    r.zzzt = stateBox_->currentText();
    r.jzlx = licenceTypeBox_->currentText();
    r.jzbh = licenceEdit_->text();
    r.sfzh = idEdit_->text();
    r.zw = positionBox_->currentText();
    r.zc = titleBox_->currentText();
    r.lxdh = phoneEdit_->text();
    r.cphm = plateEdit_->text();
    r.csrq = birthField_->text();
    r.zsaddr = homeEdit_->text();
    r.lxdz = addressEdit_->text();
    r.bz = remarkEdit_->text();
    r.sfjl = coachBox_->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    r.jlzh = QString();  // the field is hidden in both dialogs
    r.fxmc = branchBox_->branch();
    return r;
}

void CoachDialog::save() {
    const CoachRecord r = record();
    const Status s = changing_ < 0
                         ? qv::coaches::addCoach(ctx_.central(), r, picture_)
                         : qv::coaches::changeCoach(ctx_.central(), changing_, r, picture_);
    if (!s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    if (changing_ >= 0) {
        ctx_.ui.inform(this, coach::kChanged);
        accept();
        return;
    }
    drawnNumber_.clear();  // the number is the coach's now
    prepareNew();
}

}  // namespace qv::coaches

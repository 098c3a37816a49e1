#include "vehicles/ui/record_windows.h"

#include <QCheckBox>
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
#include "app/ui/numeric_keys.h"
#include "app/ui/pick_list.h"
#include "vehicles/ui/form_helpers.h"
#include "vehicles/vehicle_register.h"

namespace qv::vehicles {

using ui::makeLabel;

// ---- the list ------------------------------------------------------------------------

RecordListWindow::RecordListWindow(AppContext &context, RecordKind kind, InspectionMode mode,
                                   Lines lines, QWidget *parent)
    : ListWindow(context, recordFamily(kind).listClass, recordFamily(kind).gridName, lines, parent),
      kind_(kind),
      mode_(mode),
      records_(context.central(), recordFamily(kind).table, recordColumns(kind, mode), this) {
    const RecordFamily &fam = recordFamily(kind);
    setWindowTitle(fam.listTitle);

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
    row->addWidget(makeLabel(this, fam.plateLabel));
    row->addWidget(plateEdit_, 1);
    row->addWidget(makeLabel(this, fam.dateFromLabel));
    row->addWidget(fromField_);
    row->addWidget(makeLabel(this, QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(makeLabel(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    const struct {
        const char *caption;
        void (RecordListWindow::*slot)();
    } defs[] = {
        {"查询", &RecordListWindow::runQuery},         {"新增", &RecordListWindow::addRecord},
        {"修改", &RecordListWindow::changeRecord},     {"删除", &RecordListWindow::deleteRecord},
        {"导出Excel", &RecordListWindow::exportExcel}, {"返回", nullptr}};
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
    setModel(&records_, {}, false);

    showOpening();
    branchBox_->fill();
    fitColumns(grid());
}

void RecordListWindow::showOpening() {
    const QDate today = QDate::currentDate();
    plateEdit_->clear();
    if (recordFamily(kind_).openingShowsAll) {
        fromField_->setText(QString());
        toField_->setText(QString());
    } else {
        fromField_->setDate(today.addDays(-360));
        toField_->setDate(today);
    }
    if (auto s = records_.setQuery(recordOpeningQuery(kind_, mode_, today)); !s)
        ctx_.ui.warn(this, s.message);
    setCurrentRow(0);
}

int RecordListWindow::currentRow() const {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordListWindow::setCurrentRow(int row) {
    ui::selectRow(grid(), row);
}

void RecordListWindow::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        records_.clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    RecordFilter f{plateEdit_->text(), fromField_->text(), toField_->text(), branchBox_->branch()};
    auto query = recordQuery(kind_, mode_, f);
    if (!query) {
        reportRefusal(ctx_, this, query.status());
        return;
    }
    if (auto s = records_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    setCurrentRow(0);
}

void RecordListWindow::addRecord() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    RecordDialog dialog(
        ctx_, kind_, mode_, false, [this] { showOpening(); }, this);
    dialog.prepare();
    ctx_.ui.exec(&dialog);
}

void RecordListWindow::changeRecord() {
    if (!allowed(QStringLiteral("修改"))) return;
    const int row = currentRow();
    if (!records_.isOpen() || records_.rowCount() == 0 || row < 0) return;
    const qint64 iid = records_.iidAt(row);
    const QVariantMap stored = records_.rowValues(row);
    RecordDialog dialog(
        ctx_, kind_, mode_, true, [this] { showOpening(); }, this);
    dialog.prepare(stored.value(QStringLiteral("fxmc")).toString());
    dialog.setValues(recordValuesOf(kind_, mode_, stored), iid);
    ctx_.ui.exec(&dialog);
    setCurrentRow(ui::rowOfIid(records_, iid));
}

void RecordListWindow::deleteRecord() {
    if (!allowed(QStringLiteral("删除"))) return;
    const int row = currentRow();
    if (!records_.isOpen() || records_.rowCount() == 0 || row < 0) return;
    const QString plate = records_.text(row, QStringLiteral("cphm"));
    if (!ctx_.ui.ask(this, deleteRecordQuestion(plate), QStringLiteral("询问"))) return;
    if (auto s = vehicles::deleteRecord(ctx_.central(), kind_, records_.iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (auto s = records_.refresh(); !s) ctx_.ui.warn(this, s.message);
    setCurrentRow(std::min(row, records_.rowCount() - 1));
}

void RecordListWindow::exportExcel() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!records_.isOpen() || records_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

// ---- the dialogs -----------------------------------------------------------------------

RecordDialog::RecordDialog(AppContext &context, RecordKind kind, InspectionMode mode, bool change,
                           std::function<void()> saved, QWidget *parent)
    : QDialog(parent),
      ctx_(context),
      kind_(kind),
      mode_(mode),
      change_(change),
      saved_(std::move(saved)),
      fields_(recordFields(kind, mode, change)) {
    const RecordFamily &fam = recordFamily(kind);
    setObjectName(change ? fam.changeClass : fam.addClass);
    setWindowTitle(change ? fam.changeTitle : fam.addTitle);

    auto *form = new QGridLayout;
    QList<QWidget *> order;
    int r = 0;
    for (const RecordField &f : fields_) {
        QWidget *w = nullptr;
        QWidget *cell = nullptr;
        switch (f.type) {
            case FieldType::Plate: {
                auto *edit = new QLineEdit(this);
                auto *pick = namedButton(this, "SpeedButton1", QStringLiteral(">>>"));
                connect(pick, &QPushButton::clicked, this, &RecordDialog::pickVehicle);
                cell = new QWidget(this);
                auto *line = new QHBoxLayout(cell);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(edit, 1);
                line->addWidget(pick);
                w = edit;
                break;
            }
            case FieldType::Date:
                w = new DateField(ctx_, f.control, this);
                break;
            case FieldType::Amount: {
                auto *edit = new QLineEdit(this);
                acceptNumericKeysOnly(edit, NumberSign::Refused);
                w = edit;
                break;
            }
            case FieldType::Code: {
                auto *box = new QComboBox(this);
                box->setEditable(true);
                box->setInsertPolicy(QComboBox::NoInsert);
                w = box;
                break;
            }
            case FieldType::YesNo:
                w = new QCheckBox(f.caption, this);
                break;
            case FieldType::Branch:
                w = new BranchCombo(ctx_, f.control, this);
                break;
            case FieldType::Text:
                w = new QLineEdit(this);
                break;
        }
        if (f.type != FieldType::Date) w->setObjectName(f.control);
        w->setMinimumWidth(180);
        widgets_.insert(f.column, w);
        if (f.type != FieldType::Branch && f.type != FieldType::YesNo) order << w;
        if (f.type != FieldType::YesNo) form->addWidget(makeLabel(this, f.caption), r, 0);
        form->addWidget(cell ? cell : w, r, 1);
        if (!f.hint.isEmpty()) form->addWidget(new QLabel(f.hint, this), r, 2);
        ++r;
    }
    ui::chainEnter(order);

    auto *save = namedButton(this, "BitBtn1", QStringLiteral("保存"));
    auto *back = namedButton(this, "BitBtn2", QStringLiteral("返回"));
    connect(save, &QPushButton::clicked, this, &RecordDialog::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void RecordDialog::prepare(const QString &branch) {
    const QString dateColumn = recordFamily(kind_).dateColumn;
    for (const RecordField &f : fields_) {
        QWidget *w = widgets_.value(f.column);
        switch (f.type) {
            case FieldType::Date: {
                auto *d = static_cast<DateField *>(w);
                if (!change_ && f.column == dateColumn)
                    d->setDate(QDate::currentDate());
                else
                    d->setText(QString());
                break;
            }
            case FieldType::Code: {
                auto *box = static_cast<QComboBox *>(w);
                box->clear();
                auto codes = systemCodes(ctx_.central(), f.codeKind);
                if (!codes) ctx_.ui.warn(this, codes.message());
                box->addItems(codes ? *codes + f.fixedItems : f.fixedItems);
                box->setCurrentIndex(-1);
                box->setEditText(QString());
                break;
            }
            case FieldType::YesNo:
                static_cast<QCheckBox *>(w)->setChecked(false);
                break;
            case FieldType::Branch: {
                auto *box = static_cast<BranchCombo *>(w);
                if (auto s = branch.isEmpty() ? box->fill() : box->fill(branch); !s)
                    ctx_.ui.warn(this, s.message);
                break;
            }
            case FieldType::Plate:
            case FieldType::Amount:
            case FieldType::Text:
                static_cast<QLineEdit *>(w)->clear();
                break;
        }
    }
    if (QWidget *first = widgets_.value(QStringLiteral("cphm"))) first->setFocus();
}

void RecordDialog::setValues(const RecordValues &values, qint64 iid) {
    iid_ = iid;
    for (const RecordField &f : fields_) {
        QWidget *w = widgets_.value(f.column);
        const QString v = values.value(f.column);
        switch (f.type) {
            case FieldType::Date:
                static_cast<DateField *>(w)->setText(v);
                break;
            case FieldType::Code:
                static_cast<QComboBox *>(w)->setEditText(v);
                break;
            case FieldType::YesNo:
                static_cast<QCheckBox *>(w)->setChecked(v == QStringLiteral("是"));
                break;
            case FieldType::Branch:
                break;  // prepare() selected it
            case FieldType::Plate:
            case FieldType::Amount:
            case FieldType::Text:
                static_cast<QLineEdit *>(w)->setText(v);
                break;
        }
    }
}

RecordValues RecordDialog::values() const {
    RecordValues out;
    for (const RecordField &f : fields_) {
        QWidget *w = widgets_.value(f.column);
        QString v;
        switch (f.type) {
            case FieldType::Date:
                v = static_cast<DateField *>(w)->text();
                break;
            case FieldType::Code:
                v = static_cast<QComboBox *>(w)->currentText();
                break;
            case FieldType::YesNo:
                v = static_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("是")
                                                             : QStringLiteral("否");
                break;
            case FieldType::Branch:
                v = static_cast<BranchCombo *>(w)->branch();
                break;
            case FieldType::Plate:
            case FieldType::Amount:
            case FieldType::Text:
                v = static_cast<QLineEdit *>(w)->text();
                break;
        }
        out.insert(f.column, v);
    }
    return out;
}

void RecordDialog::pickVehicle() {
    auto *plate = static_cast<QLineEdit *>(widgets_.value(QStringLiteral("cphm")));
    TFormdcclxx picker(ctx_, this);
    picker.startWith(plate->text());
    const auto search = PickSource::cars().search(plate->text());
    if (!search) return;
    if (!PickList::taken(picker.pick(*search))) return;
    plate->setText(picker.text(QStringLiteral("cphm")));
    // The vehicle's user is the coach of the record.
    if (auto *coach = qobject_cast<QLineEdit *>(widgets_.value(QStringLiteral("jlxm"))))
        coach->setText(picker.text(QStringLiteral("syr")));
}

void RecordDialog::save() {
    const RecordValues v = values();
    const QString op = ctx_.login().operatorCode;
    if (change_) {
        if (auto s = vehicles::changeRecord(ctx_.central(), kind_, mode_, v, iid_, op); !s) {
            reportRefusal(ctx_, this, s);
            return;
        }
        if (saved_) saved_();
        ctx_.ui.inform(this, QStringLiteral("修改成功！"));
        accept();
        return;
    }
    if (auto s = vehicles::addRecord(ctx_.central(), kind_, mode_, v, op); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    if (recordFamily(kind_).addStaysOpen) {
        // Ready for the next record of the same vehicle or another.
        prepare();
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("数据保存成功！"));
    accept();
}

}  // namespace qv::vehicles

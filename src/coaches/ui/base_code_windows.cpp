#include "coaches/ui/base_code_windows.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/pinyin.h"
#include "app/ui/numeric_keys.h"
#include "coaches/base_codes.h"
#include "coaches/ui/form_parts.h"

namespace qv::coaches {

using ui::edit;
using ui::label;

namespace {

bool isEnter(QEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const char *caption) {
    auto *b = namedButton(parent, name, QString::fromUtf8(caption));
    layout->addWidget(b);
    return b;
}

}  // namespace

// ---- the list base -------------------------------------------------------------------

CodeListWindow::CodeListWindow(AppContext &context, const QString &className, const QString &table,
                               const QList<GridColumn> &columns, QWidget *parent)
    : ListWindow(context, className, QStringLiteral("DBGrid1"), Lines::Copied, parent),
      rows_(context.central(), table, columns, this) {
    setModel(&rows_, {}, false);
}

int CodeListWindow::currentRow() const {
    const QModelIndex i = grid()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void CodeListWindow::setCurrentRow(int row) {
    if (row < 0 || row >= rows_.rowCount()) return;
    grid()->setCurrentIndex(gridModel()->index(row, 1));
}

bool CodeListWindow::open(const Condition &c) {
    if (Status s = rows_.setQuery(c); !s) {
        ctx_.ui.warn(this, s.message);
        return false;
    }
    updateRecordCount();
    setCurrentRow(0);
    return true;
}

void CodeListWindow::exportExcel() {
    if (!hasRows()) return;
    exportGrid(Export::File, true);
}

// ---- system codes ---------------------------------------------------------------------

TFormxtbmcx::TFormxtbmcx(AppContext &context, QWidget *parent)
    : CodeListWindow(context, QStringLiteral("TFormxtbmcx"), QStringLiteral("jx_xtbmb"),
                     systemCodeColumns(), parent) {
    setWindowTitle(QStringLiteral("系统编码信息管理"));
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    codeEdit_ = edit(this, "Edit1", 100);
    nameEdit_ = edit(this, "Edit2", 140);
    row->addWidget(label(this, QStringLiteral("编码")));
    row->addWidget(codeEdit_);
    row->addWidget(label(this, QStringLiteral("名称(助记符)")));
    row->addWidget(nameEdit_);
    connect(button(this, row, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormxtbmcx::runQuery);
    connect(button(this, row, "spSkinButton3", "新增"), &QPushButton::clicked, this,
            &TFormxtbmcx::addCode);
    connect(button(this, row, "spSkinButton5", "删除"), &QPushButton::clicked, this,
            &TFormxtbmcx::deleteCode);
    connect(button(this, row, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormxtbmcx::exportExcel);
    connect(button(this, row, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    row->addStretch();
    topArea()->addWidget(panel);
    showAll();
}

void TFormxtbmcx::showAll() {
    lastQuery_ = systemCodesOnShow();
    open(lastQuery_);
}

void TFormxtbmcx::runQuery() {
    lastQuery_ = systemCodesQuery(codeEdit_->text(), nameEdit_->text());
    open(lastQuery_);
}

void TFormxtbmcx::addCode() {
    TFormxzxtbm dialog(
        ctx_, [this] { showAll(); }, this);
    ctx_.ui.exec(&dialog);
}

void TFormxtbmcx::deleteCode() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const qint64 iid = rows_.iidAt(row);
    const QString name = rows_.text(row, QStringLiteral("bmmc"));
    auto usage = codeUsage(ctx_.central(), CodeTable::SystemCode, iid);
    if (!usage) {
        ctx_.ui.warn(this, usage.message());
        return;
    }
    const QString question = QStringLiteral("您确定要删除") + name + QStringLiteral("记录吗？");
    if (!ctx_.ui.ask(this, deleteQuestion(*usage, name, question), QStringLiteral("询问"))) return;
    if (Status s = deleteSystemCode(ctx_.central(), iid); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    open(lastQuery_);
}

TFormxzxtbm::TFormxzxtbm(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxzxtbm"));
    setWindowTitle(QStringLiteral("新增系统编码"));
    codeEdit_ = edit(this, "Edit1");
    nameEdit_ = edit(this, "Edit2");
    initialsEdit_ = edit(this, "Edit3");
    kindBox_ = ui::combo(this, "ComboBox1", offeredCodeKinds(), true);
    auto *grid = new QGridLayout;
    ui::addField(grid, 0, 1, QStringLiteral("编码"), codeEdit_);
    ui::addField(grid, 1, 1, QStringLiteral("名称"), nameEdit_);
    ui::addField(grid, 2, 1, QStringLiteral("拼音助记符"), initialsEdit_);
    ui::addField(grid, 3, 1, QStringLiteral("名称类别"), kindBox_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, buttons, "spSkinButton2", "确定"), &QPushButton::clicked, this,
            &TFormxzxtbm::save);
    connect(button(this, buttons, "spSkinButton1", "取消"), &QPushButton::clicked, this,
            &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    for (QWidget *w : {static_cast<QWidget *>(codeEdit_), static_cast<QWidget *>(nameEdit_),
                       static_cast<QWidget *>(initialsEdit_)})
        w->installEventFilter(this);
}

void TFormxzxtbm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    kindBox_->setCurrentIndex(-1);
    kindBox_->setEditText(QString());
    codeEdit_->clear();
    nameEdit_->clear();
    initialsEdit_->clear();
    codeEdit_->setFocus();
}

void TFormxzxtbm::followName() {
    if (!nameEdit_->text().isEmpty()) initialsEdit_->setText(pinyinInitials(nameEdit_->text()));
}

bool TFormxzxtbm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && (watched == nameEdit_ || watched == initialsEdit_))
        followName();
    if (isEnter(event)) {
        if (watched == codeEdit_) nameEdit_->setFocus();
        if (watched == nameEdit_) initialsEdit_->setFocus();
        if (watched == initialsEdit_) kindBox_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxzxtbm::save() {
    followName();
    const SystemCode code{codeEdit_->text(), nameEdit_->text(), initialsEdit_->text(),
                          kindBox_->currentText()};
    if (Status s = addSystemCode(ctx_.central(), code); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    codeEdit_->clear();
    nameEdit_->clear();
    initialsEdit_->clear();
    codeEdit_->setFocus();
}

// ---- service types --------------------------------------------------------------------

TFormfwlx::TFormfwlx(AppContext &context, QWidget *parent)
    : CodeListWindow(context, QStringLiteral("TFormfwlx"), QStringLiteral("jx_fwlxb"),
                     serviceTypeColumns(), parent) {
    setWindowTitle(QStringLiteral("服务类型信息"));
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    nameEdit_ = edit(this, "Edit2", 140);
    row->addWidget(label(this, QStringLiteral("名称(助记符)")));
    row->addWidget(nameEdit_);
    connect(button(this, row, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormfwlx::runQuery);
    connect(button(this, row, "spSkinButton3", "新增"), &QPushButton::clicked, this,
            &TFormfwlx::addType);
    connect(button(this, row, "spSkinButton4", "修改"), &QPushButton::clicked, this,
            &TFormfwlx::changeType);
    connect(button(this, row, "spSkinButton5", "删除"), &QPushButton::clicked, this,
            &TFormfwlx::deleteType);
    connect(button(this, row, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormfwlx::exportExcel);
    connect(button(this, row, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    row->addStretch();
    topArea()->addWidget(panel);
    // The type code column is part of the grid but never shown.
    grid()->setColumnHidden(1, true);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { lastClicked_ = rows_.iidAt(i.row()); });
    lastQuery_ = serviceTypesOnShow();
    open(lastQuery_);
}

void TFormfwlx::runQuery() {
    lastQuery_ = serviceTypesQuery(nameEdit_->text());
    open(lastQuery_);
}

void TFormfwlx::addType() {
    ServiceTypeDialog dialog(
        ctx_, -1, [this] { open(lastQuery_); }, this);
    ctx_.ui.exec(&dialog);
}

void TFormfwlx::changeType() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    // The list comes back on the row changed, however it was reached.
    const qint64 changed = rows_.iidAt(row);
    ServiceTypeDialog dialog(
        ctx_, changed, [this] { open(lastQuery_); }, this);
    dialog.setValues(rows_.rowValues(row));
    ctx_.ui.exec(&dialog);
    for (int r = 0; r < rows_.rowCount(); ++r)
        if (rows_.iidAt(r) == changed) setCurrentRow(r);
}

void TFormfwlx::deleteType() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const qint64 iid = rows_.iidAt(row);
    const QString name = rows_.text(row, QStringLiteral("lxmc"));
    auto usage = codeUsage(ctx_.central(), CodeTable::ServiceType, iid);
    if (!usage) {
        ctx_.ui.warn(this, usage.message());
        return;
    }
    if (!ctx_.ui.ask(this, deleteQuestion(*usage, name, QStringLiteral("您确定要删除") + name),
                     QStringLiteral("询问")))
        return;
    if (Status s = deleteServiceType(ctx_.central(), iid); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    open(lastQuery_);
}

ServiceTypeDialog::ServiceTypeDialog(AppContext &context, qint64 changing,
                                     std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), changing_(changing), saved_(std::move(saved)) {
    const bool adding = changing_ < 0;
    setObjectName(adding ? QStringLiteral("TFormxzfwlx") : QStringLiteral("TFormxgfwlx"));
    setWindowTitle(adding ? QStringLiteral("新增服务类型") : QStringLiteral("修改服务类型"));
    nameEdit_ = edit(this, "Edit2");
    initialsEdit_ = edit(this, "Edit3");
    chargeEdit_ = edit(this, "Edit4");
    standardEdit_ = edit(this, "Edit5", 260);
    remarkEdit_ = edit(this, "Edit6", 260);
    standardEdit_->setMaxLength(255);
    remarkEdit_->setMaxLength(255);
    acceptNumericKeysOnly(chargeEdit_);
    nameEdit_->setReadOnly(!adding);
    initialsEdit_->setReadOnly(!adding);
    auto *grid = new QGridLayout;
    ui::addField(grid, 0, 1, QStringLiteral("类型名称"), nameEdit_);
    ui::addField(grid, 1, 1, QStringLiteral("拼音助记符"), initialsEdit_);
    ui::addField(grid, 2, 1, QStringLiteral("收费标准"), chargeEdit_);
    ui::addField(grid, 3, 1, QStringLiteral("服务标准"), standardEdit_);
    ui::addField(grid, 4, 1, QStringLiteral("    备注"), remarkEdit_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, buttons, "spSkinButton2", "确定"), &QPushButton::clicked, this,
            &ServiceTypeDialog::save);
    connect(button(this, buttons, "spSkinButton1", "取消"), &QPushButton::clicked, this,
            &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    for (QLineEdit *e : {nameEdit_, initialsEdit_, chargeEdit_, standardEdit_, remarkEdit_})
        e->installEventFilter(this);
}

void ServiceTypeDialog::setValues(const QVariantMap &row) {
    auto text = [&](const char *k) {
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.key().compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    };
    nameEdit_->setText(text("lxmc"));
    initialsEdit_->setText(text("pyzjh"));
    chargeEdit_->setText(text("sfbz"));
    standardEdit_->setText(text("fwbz"));
    remarkEdit_->setText(text("bz"));
}

bool ServiceTypeDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && watched == nameEdit_ && changing_ < 0 &&
        !nameEdit_->text().isEmpty())
        initialsEdit_->setText(pinyinInitials(nameEdit_->text()));
    if (isEnter(event)) {
        const QList<QLineEdit *> order{nameEdit_, initialsEdit_, chargeEdit_, standardEdit_,
                                       remarkEdit_};
        const int i = order.indexOf(static_cast<QLineEdit *>(watched));
        if (i >= 0 && i + 1 < order.size()) order[i + 1]->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ServiceTypeDialog::save() {
    ServiceType t{nameEdit_->text(), initialsEdit_->text(), chargeEdit_->text(),
                  standardEdit_->text(), remarkEdit_->text()};
    if (changing_ < 0 && !t.lxmc.isEmpty()) t.pyzjh = pinyinInitials(t.lxmc);
    const Status s = changing_ < 0 ? addServiceType(ctx_.central(), t)
                                   : changeServiceType(ctx_.central(), changing_, t);
    if (!s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    if (saved_) saved_();
    if (changing_ >= 0) {
        ctx_.ui.inform(this, codes::kChanged);
        accept();
        return;
    }
    for (QLineEdit *e : {nameEdit_, initialsEdit_, chargeEdit_, standardEdit_, remarkEdit_})
        e->clear();
    nameEdit_->setFocus();
}

// ---- licence classes ------------------------------------------------------------------

TFormxxcx::TFormxxcx(AppContext &context, QWidget *parent)
    : CodeListWindow(context, QStringLiteral("TFormxxcx"), QStringLiteral("x_bkcxb"),
                     licenceClassColumns(), parent) {
    setWindowTitle(QStringLiteral("报考车型管理"));
    auto *panel = new QWidget(this);
    auto *row = new QHBoxLayout(panel);
    connect(button(this, row, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormxxcx::runQuery);
    connect(button(this, row, "spSkinButton3", "新增"), &QPushButton::clicked, this,
            &TFormxxcx::addClass);
    connect(button(this, row, "spSkinButton5", "删除"), &QPushButton::clicked, this,
            &TFormxxcx::deleteClass);
    connect(button(this, row, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormxxcx::exportExcel);
    connect(button(this, row, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    row->addStretch();
    topArea()->addWidget(panel);
    runQuery();
}

void TFormxxcx::runQuery() {
    open(licenceClassesOnShow());
}

void TFormxxcx::addClass() {
    TFormxzcx dialog(ctx_, this);
    ctx_.ui.exec(&dialog);
    runQuery();
}

void TFormxxcx::deleteClass() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const qint64 iid = rows_.iidAt(row);
    const QString name = rows_.text(row, QStringLiteral("bkcx"));
    auto usage = codeUsage(ctx_.central(), CodeTable::LicenceClass, iid);
    if (!usage) {
        ctx_.ui.warn(this, usage.message());
        return;
    }
    const QString question = QStringLiteral("您确定要删除") + name + QStringLiteral("记录吗？");
    if (!ctx_.ui.ask(this, deleteQuestion(*usage, name, question), QStringLiteral("询问"))) return;
    if (Status s = deleteLicenceClass(ctx_.central(), iid); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    runQuery();
}

TFormxzcx::TFormxzcx(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxzcx"));
    setWindowTitle(QStringLiteral("新增报考车型"));
    edit_ = edit(this, "Edit1");
    auto *grid = new QGridLayout;
    ui::addField(grid, 0, 1, QStringLiteral("报考车型"), edit_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(this, buttons, "spSkinButton2", "确定"), &QPushButton::clicked, this,
            &TFormxzcx::save);
    connect(button(this, buttons, "spSkinButton1", "取消"), &QPushButton::clicked, this,
            &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TFormxzcx::save() {
    if (Status s = addLicenceClass(ctx_.central(), edit_->text()); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    edit_->clear();
    edit_->setFocus();
}

// ---- class types ----------------------------------------------------------------------

TFormbjgl::TFormbjgl(AppContext &context, QWidget *parent)
    : CodeListWindow(context, QStringLiteral("TFormbjgl"), QStringLiteral("jx_bjb"),
                     classTypeColumns(), parent) {
    setWindowTitle(QStringLiteral("班型设置"));
    auto *box = new QGroupBox(this);
    auto *row = new QHBoxLayout(box);
    nameEdit_ = edit(this, "Edit1", 140);
    amountEdit_ = edit(this, "Edit2", 100);
    row->addWidget(label(this, QStringLiteral("班型名称")));
    row->addWidget(nameEdit_);
    row->addWidget(label(this, QStringLiteral("金额")));
    row->addWidget(amountEdit_);
    connect(button(this, row, "BitBtn1", "保存"), &QPushButton::clicked, this, &TFormbjgl::save);
    connect(button(this, row, "BitBtn2", "删除"), &QPushButton::clicked, this,
            &TFormbjgl::deleteClass);
    connect(button(this, row, "BitBtn3", "返回"), &QPushButton::clicked, this, &QWidget::close);
    row->addStretch();
    topArea()->addWidget(box);
    statusBar()->setVisible(false);
    open(classTypesOnShow());
}

void TFormbjgl::save() {
    if (amountEdit_->text().isEmpty() && !nameEdit_->text().isEmpty())
        amountEdit_->setText(QStringLiteral("0"));
    if (Status s = saveClassType(ctx_.central(), nameEdit_->text(), amountEdit_->text()); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    nameEdit_->clear();
    amountEdit_->clear();
    open(classTypesOnShow());
}

void TFormbjgl::deleteClass() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const QString name = rows_.text(row, QStringLiteral("bjmc"));
    auto usage = classTypeUsage(ctx_.central(), name);
    if (!usage) {
        ctx_.ui.warn(this, usage.message());
        return;
    }
    if (!ctx_.ui.ask(this, deleteQuestion(*usage, name, codes::kDeleteClassType),
                     QStringLiteral("询问")))
        return;
    if (Status s = deleteClassType(ctx_.central(), name); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    open(classTypesOnShow());
}

}  // namespace qv::coaches

#include "students/ui/student_list_window.h"
#include "app/lookups.h"
#include "app/ui/named_button.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/branch_combo.h"
#include "app/workstation.h"
#include "printing/export/import_progress.h"
#include "printing/report/report_printing.h"
#include "students/student_import.h"
#include "students/student_store.h"
#include "students/ui/advanced_query_dialog.h"
#include "students/ui/student_editor_launch.h"

namespace qv::students {

TFormxyzlx::TFormxyzlx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyzlx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      model_(context.central(), QStringLiteral("xjx_xyb"), gridColumns(), this),
      cursor_(model_, this) {
    setWindowTitle(QStringLiteral("学员信息查询"));

    conditionBox_ = new QComboBox(this);
    conditionBox_->setObjectName(QStringLiteral("ComboBox1"));
    conditionBox_->setMaxVisibleItems(40);
    conditionBox_->addItem(QString());
    for (const ConditionInfo &c : conditions()) conditionBox_->addItem(c.text);
    conditionBox_->setMinimumContentsLength(14);
    valueEdit_ = new QLineEdit(this);
    valueEdit_->setObjectName(QStringLiteral("Edit1"));
    valueLabel_ = new QLabel(QStringLiteral("包含"), this);
    valueLabel_->setObjectName(QStringLiteral("Label2"));
    dateButton_ = namedButton(this, "brq", QStringLiteral("日期"));
    dateButton_->setVisible(false);
    operatorBox_ = new QComboBox(this);
    operatorBox_->setObjectName(QStringLiteral("ComboBox2"));
    operatorBox_->setEditable(true);
    operatorBox_->setMinimumContentsLength(8);
    branchBox_ = new BranchCombo(context, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(10);
    byEnrolment_ = new QRadioButton(QStringLiteral("按报名日期排序"), this);
    byEnrolment_->setObjectName(QStringLiteral("rb1"));
    byEnrolment_->setChecked(true);
    byRegistration_ = new QRadioButton(QStringLiteral("按登记顺序排序"), this);
    byRegistration_->setObjectName(QStringLiteral("rb2"));
    byName_ = new QRadioButton(QStringLiteral("按姓名排序"), this);
    byName_->setObjectName(QStringLiteral("rb3"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("查询条件"), this), 0, 0);
    filters->addWidget(conditionBox_, 0, 1);
    filters->addWidget(valueLabel_, 0, 2);
    filters->addWidget(valueEdit_, 0, 3);
    filters->addWidget(dateButton_, 0, 4);
    filters->addWidget(new QLabel(QStringLiteral("操作员"), this), 0, 5);
    filters->addWidget(operatorBox_, 0, 6);
    filters->addWidget(new QLabel(QStringLiteral("(为空则查询所有)"), this), 0, 7);
    filters->addWidget(new QLabel(QStringLiteral("驾校名称"), this), 1, 0);
    filters->addWidget(branchBox_, 1, 1);
    auto *sorts = new QHBoxLayout;
    for (auto *rb : {byEnrolment_, byRegistration_, byName_}) sorts->addWidget(rb);
    sorts->addStretch();
    filters->addLayout(sorts, 1, 2, 1, 6);
    filters->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    const struct {
        const char *name;
        const char *caption;
        void (TFormxyzlx::*slot)();
    } defs[] = {
        {"spSkinButton1", "查询", &TFormxyzlx::runQuery},
        {"spSkinButton10", "全部", &TFormxyzlx::showStartList},
        {"spSkinButton11", "高级查询", &TFormxyzlx::advancedQuery},
        {"spSkinButton3", "新增", &TFormxyzlx::addStudent},
        {"spSkinButton4", "修改", &TFormxyzlx::changeStudent},
        {"spSkinButton5", "删除", &TFormxyzlx::deleteStudent},
        {"spSkinButton6", "导出Excel", &TFormxyzlx::exportExcel},
        {"spSkinButton8", "打印", &TFormxyzlx::printSheet},
        {"spSkinButton12", "导入学员信息", &TFormxyzlx::importStudents},
        {"spSkinButton13", "导入学员信息格式", &TFormxyzlx::openImportSample},
    };
    for (const auto &d : defs) {
        auto *b = namedButton(this, d.name, QString::fromUtf8(d.caption));
        connect(b, &QPushButton::clicked, this, d.slot);
        buttons->addWidget(b);
    }
    // "全部" is the start list, not the whole school: the tip says which students it holds.
    findChild<QPushButton *>(QStringLiteral("spSkinButton10"))
        ->setToolTip(QStringLiteral("显示最近%1天内报名的学员（按姓名排列）；"
                                    "更早报名的学员请用查询条件查找")
                         .arg(kStartListDays));
    auto *close = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    buttons->addStretch();

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);

    statusPanel(0)->setText(QStringLiteral("合计记录数："));
    addStatusPanel()->setObjectName(QStringLiteral("sb1_2"));
    addStatusPanel()->setObjectName(QStringLiteral("sb1_3"));

    setModel(&model_, {}, false);
    // ID numbers are read whole; widths come from the font, not from reading every row.
    const int idWidth =
        grid()->fontMetrics().horizontalAdvance(QStringLiteral("000000000000000000")) + 16;
    for (int c = 0; c < gridColumns().size(); ++c)
        if (gridColumns().at(c).name == QLatin1String("sfzh"))
            grid()->setColumnWidth(c + 1, idWidth);

    connect(conditionBox_, &QComboBox::currentIndexChanged, this, &TFormxyzlx::conditionChanged);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        if (auto d = ctx_.ui.pickDate(this, QDate::currentDate()))
            valueEdit_->setText(d->toString(kDateFormat));
    });
    // The grid's current row is the student "修改" and "删除" act on, however it was
    // reached: a click, the arrow keys or the wheel.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (cursor_.isEmpty() || !current.isValid() || current.row() == cursor_.row())
                    return;
                cursor_.setRow(current.row());
                selectedId_ = cursor_.sfzh();
            });
    connect(grid(), &QTableView::doubleClicked, this, [this] { openEditor(true); });
    connect(&cursor_, &StudentCursor::rowChanged, this, &TFormxyzlx::followCursor);

    // Operator codes and branches, then the start list.
    operatorBox_->addItem(QString());
    if (auto codes = lookups::operatorCodes(ctx_.central()))
        operatorBox_->addItems(*codes);
    else
        ctx_.ui.warn(this, codes.message());
    operatorBox_->setCurrentIndex(0);
    branchBox_->fill();
    showStartList();
}

void TFormxyzlx::conditionChanged(int index) {
    valueEdit_->clear();
    const int c = index - 1;
    const bool valid = c >= 0 && c < int(conditions().size());
    dateButton_->setVisible(valid && conditions()[c].date);
    valueLabel_->setText(valid && conditions()[c].licenceClass ? QStringLiteral("车型")
                                                               : QStringLiteral("包含"));
}

void TFormxyzlx::showCount() {
    statusPanel(1)->setText(QString::number(model_.rowCount()));
}

void TFormxyzlx::followCursor(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const QModelIndex current = gridModel()->index(row, 1);
    grid()->setCurrentIndex(current);
    grid()->scrollTo(current);
}

void TFormxyzlx::standOn(int row) {
    // A new result leaves the grid without a current row; it shows the cursor's.
    cursor_.setRow(row);
    followCursor(cursor_.row());
}

bool TFormxyzlx::refusedBranch(const Status &branch) {
    // Without its branch the query would list every branch: the list shows nothing.
    if (branch) return false;
    model_.clear();
    showCount();
    ctx_.ui.warn(this, branch.message);
    return true;
}

void TFormxyzlx::showStartList() {
    lastCondition_ = -1;
    if (auto s = model_.setQuery(startList()); !s) ctx_.ui.warn(this, s.message);
    standOn(0);
    showCount();
}

void TFormxyzlx::runQuery() {
    statusPanel(2)->clear();
    statusPanel(3)->clear();
    if (refusedBranch(branchBox_->check())) return;
    ListFilter f;
    f.condition = conditionBox_->currentIndex() - 1;
    f.value = valueEdit_->text();
    f.operatorCode = operatorBox_->currentText();
    f.branch = branchBox_->branch();
    f.sort = byRegistration_->isChecked() ? SortOrder::ByRegistration
             : byName_->isChecked()       ? SortOrder::ByName
                                          : SortOrder::ByEnrolment;
    if (!idSearchIndexed_) idSearchIndexed_ = idNumberSearchIndexed(ctx_.central());
    auto query =
        *idSearchIndexed_ ? conditionQuery(f, ctx_.central().dialect()) : conditionQuery(f);
    if (!query) {
        ctx_.ui.inform(this, query.message());
        valueEdit_->setFocus();
        return;
    }
    if (auto s = model_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    lastCondition_ = f.condition;
    lastValue_ = f.value;
    standOn(0);
    if (f.condition >= 0 && model_.rowCount() == 0)
        ctx_.ui.inform(this, QStringLiteral("没有查询到您需要的记录!"));
    showCount();
}

void TFormxyzlx::advancedQuery() {
    TFormgjcx dialog(ctx_, this);
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    if (refusedBranch(dialog.checkBranch())) return;
    statusPanel(2)->setText(QStringLiteral("合成提成金额"));
    statusPanel(3)->clear();
    const auto query = students::advancedQuery(dialog.filter());
    if (!query) {
        ctx_.ui.inform(this, query.message());
        return;
    }
    if (auto s = model_.setQuery(*query); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    lastCondition_ = -1;
    standOn(0);
    showCount();
    auto total = students::commissionTotal(ctx_.central(), *query);
    if (!total) {
        ctx_.ui.warn(this, total.message());
        return;
    }
    statusPanel(3)->setText(total->toText());
}

void TFormxyzlx::addStudent() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    openStudentEditor(ctx_, this, &cursor_, false);
}

void TFormxyzlx::changeStudent() {
    if (!allowed(QStringLiteral("修改"))) return;
    openEditor(true);
}

void TFormxyzlx::openEditor(bool changeMode) {
    if (cursor_.isEmpty()) return;
    selectedId_ = cursor_.sfzh();
    openStudentEditor(ctx_, this, &cursor_, changeMode);
    cursor_.refreshOn(selectedId_);
    showCount();
}

void TFormxyzlx::deleteStudent() {
    if (!allowed(QStringLiteral("删除"))) return;
    if (cursor_.isEmpty()) return;
    const QVariantMap row = cursor_.current();
    const QString name = row.value(QStringLiteral("xyxm")).toString();
    const QString id = row.value(QStringLiteral("sfzh")).toString();
    if (!ctx_.ui.ask(this,
                     QStringLiteral("您确定要删除学员“%1”(身份证号%2)的记录吗？").arg(name, id)))
        return;
    if (auto s = students::deleteStudent(ctx_.central(), id); !s) {
        ctx_.ui.inform(this, s.message);
        return;
    }
    const int row_ = cursor_.row();
    model_.refresh();
    standOn(row_);
    showCount();
}

void TFormxyzlx::exportExcel() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (cursor_.isEmpty()) return;
    exportGrid(Export::File, true);
}

void TFormxyzlx::printSheet() {
    if (cursor_.isEmpty()) return;
    const int rows = model_.rowCount();
    const auto progress =
        ctx_.ui.progress(this, QStringLiteral("正在准备打印数据，共 %1 条……").arg(rows), rows);
    const Status s =
        fillSignUpSheet(ctx_.central(), model_, lastCondition_, lastValue_, workstationId(),
                        [&progress](int done) { return progress->step(done); });
    if (s.message == kSignUpSheetStopped) {
        ctx_.ui.inform(this, s.message);
        return;
    }
    if (!s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    report::showTFormxxybb(ctx_, this);
}

void TFormxyzlx::importStudents() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    const QString file = ctx_.ui.openFileName(this, studentImport().layout.button, QString(),
                                              QStringLiteral("Excel文件(*.xls *.xlsx)"));
    if (file.isEmpty()) return;
    const sheets::ImportScope scope{ctx_.branch(), QDate::currentDate(), ctx_.login().operatorCode};
    const sheets::ImportReport report =
        importWithProgress(ctx_, this, studentImport(), file, scope);
    tellImportOutcome(ctx_, this, studentImport(), report);
    if (!report.ok() || report.imported == 0) return;
    if (auto s = cursor_.refresh(); !s) ctx_.ui.warn(this, s.message);
    showCount();
}

QString TFormxyzlx::importSamplePath() const {
    return QDir(ctx_.dbhouse.homeDir())
        .filePath(QStringLiteral("excel/dygs/") + studentImport().layout.sampleFile);
}

void TFormxyzlx::openImportSample() {
    const QString path = importSamplePath();
    if (!QFileInfo::exists(path)) {
        ctx_.ui.warn(this, QStringLiteral("样例文件不存在：") + QDir::toNativeSeparators(path));
        return;
    }
    if (!ctx_.ui.openWithDesktop(path))
        ctx_.ui.warn(
            this, QStringLiteral("没有可以打开Excel文件的程序：") + QDir::toNativeSeparators(path));
}

}  // namespace qv::students

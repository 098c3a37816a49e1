#include "coaches/ui/commission_windows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/lookups.h"
#include "app/pinyin.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/grid.h"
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
const QString kAll = QStringLiteral("所有");
enum Column { Number, Checked, Coach, Student, Subject, Amount, Settled, ColumnCount };
}  // namespace

// ---- commission amounts -----------------------------------------------------------------

TFormkmtjgl::TFormkmtjgl(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormkmtjgl"));
    setWindowTitle(QStringLiteral("科目提成设置"));
    subject2Edit_ = edit(this, "Edit1");
    subject3Edit_ = edit(this, "Edit2");
    auto *grid = new QGridLayout;
    ui::addField(grid, 0, 1, QStringLiteral("科目二提成金额"), subject2Edit_);
    ui::addField(grid, 1, 1, QStringLiteral("科目三提成金额"), subject3Edit_);
    auto *buttons = new QHBoxLayout;
    connect(button(this, buttons, "BitBtn1", "保存"), &QPushButton::clicked, this,
            &TFormkmtjgl::save);
    connect(button(this, buttons, "BitBtn2", "返回"), &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch();
    auto *box = new QGroupBox(this);
    auto *inner = new QVBoxLayout(box);
    inner->addLayout(grid);
    inner->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addStretch();
    auto amounts = readCommissionAmounts(ctx_.central());
    if (!amounts) {
        ctx_.ui.warn(this, amounts.message());
        return;
    }
    subject2Edit_->setText(amounts->subject2.toText());
    subject3Edit_->setText(amounts->subject3.toText());
}

void TFormkmtjgl::save() {
    if (Status s =
            saveCommissionAmounts(ctx_.central(), subject2Edit_->text(), subject3Edit_->text());
        !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    ctx_.ui.inform(this, commission::kSaved);
}

// ---- the commission model ----------------------------------------------------------------

CommissionModel::CommissionModel(const Db &local, QObject *parent)
    : QAbstractTableModel(parent), local_(local) {}

Status CommissionModel::reload() {
    auto rows = readCommissionList(local_);
    beginResetModel();
    rows_ = rows ? std::move(*rows) : std::vector<CommissionRow>{};
    endResetModel();
    return rows ? Status::success() : rows.status();
}

int CommissionModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int CommissionModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CommissionModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const CommissionRow &r = rows_[size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == Checked)
        return r.sfxz ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case Number:
            return index.row() + 1;
        case Coach:
            return r.jlxm;
        case Student:
            return r.xyxm;
        case Subject:
            return r.kmmc;
        case Amount:
            return r.tcje.toText();
        case Settled:
            return r.tcjs;
        default:
            return {};
    }
}

bool CommissionModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.column() != Checked || role != Qt::CheckStateRole) return false;
    CommissionRow &r = rows_[size_t(index.row())];
    const bool checked = value.toInt() == Qt::Checked;
    if (Status s = setChecked(local_, r.iid, checked); !s) {
        Q_EMIT failed(s.message);
        return false;
    }
    r.sfxz = checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CommissionModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Checked) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CommissionModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char *const captions[] = {"序号",     "选择",     "教练姓名", "学员姓名",
                                           "科目名称", "提成金额", "结算否"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section])
                                                 : QVariant();
}

void CommissionModel::sort(int column, Qt::SortOrder order) {
    if (column <= Number || column >= ColumnCount) return;
    auto key = [column](const CommissionRow &r) -> QString {
        switch (column) {
            case Checked:
                return r.sfxz ? QStringLiteral("1") : QStringLiteral("0");
            case Coach:
                return r.jlxm;
            case Student:
                return r.xyxm;
            case Subject:
                return r.kmmc;
            case Settled:
                return r.tcjs;
            default:
                return {};
        }
    };
    Q_EMIT layoutAboutToBeChanged();
    // Names in pinyin order, as the list's statement orders them.
    auto less = [&](const CommissionRow &a, const CommissionRow &b) {
        if (column == Amount) return a.tcje < b.tcje;
        if (column == Coach || column == Student) return comparePinyin(key(a), key(b)) < 0;
        return key(a) < key(b);
    };
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const CommissionRow &a, const CommissionRow &b) {
                         return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
                     });
    Q_EMIT layoutChanged();
}

// ---- the commission list -------------------------------------------------------------------

TFormjltcgl::TFormjltcgl(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormjltcgl"));
    setWindowTitle(QStringLiteral("科目二科目三教练提成查询"));
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(panel);
    coachEdit_ = edit(this, "Edit1", 90);
    studentEdit_ = edit(this, "Edit2", 90);
    subjectBox_ =
        ui::combo(this, "ComboBox1", {kAll, commission::kSubject2, commission::kSubject3});
    settledBox_ = ui::combo(this, "ComboBox2", {kAll, QStringLiteral("是"), QStringLiteral("否")});
    row->addWidget(label(this, QStringLiteral("教练姓名")));
    row->addWidget(coachEdit_);
    row->addWidget(label(this, QStringLiteral("学员姓名")));
    row->addWidget(studentEdit_);
    row->addWidget(label(this, QStringLiteral("科目名称")));
    row->addWidget(subjectBox_);
    row->addWidget(label(this, QStringLiteral("是否结算")));
    row->addWidget(settledBox_);
    allBox_ = new QCheckBox(QStringLiteral("全选"), this);
    allBox_->setObjectName(QStringLiteral("cb1"));
    row->addWidget(allBox_);
    connect(allBox_, &QCheckBox::clicked, this, &TFormjltcgl::checkAll);
    connect(button(this, row, "BitBtn1", "查询"), &QPushButton::clicked, this,
            &TFormjltcgl::runQuery);
    connect(button(this, row, "BitBtn4", "结算"), &QPushButton::clicked, this,
            &TFormjltcgl::settle);
    connect(button(this, row, "BitBtn5", "取消结算"), &QPushButton::clicked, this,
            &TFormjltcgl::cancelSettlement);
    connect(button(this, row, "BitBtn2", "导出Excel"), &QPushButton::clicked, this,
            &TFormjltcgl::exportExcel);
    connect(button(this, row, "BitBtn3", "返回"), &QPushButton::clicked, this, &QWidget::close);
    row->addStretch();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pg1"));
    progress_->setValue(0);

    model_ = new CommissionModel(ctx_.local(), this);
    connect(model_, &CommissionModel::failed, this,
            [this](const QString &message) { ctx_.ui.warn(this, message); });
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("dbgrid3"));
    grid_->setModel(model_);
    grid_->setSortingEnabled(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto order =
            grid_->horizontalHeader()->sortIndicatorSection() == column &&
                    grid_->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        grid_->horizontalHeader()->setSortIndicator(column, order);
        model_->sort(column, order);
    });
    installWheelAsArrowKeys(grid_);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sb1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("总记录"), status));
    count_ = new QLabel(status);
    count_->setMinimumWidth(80);
    status->addWidget(count_);
    status->addWidget(new QLabel(QStringLiteral("总金额"), status));
    total_ = new QLabel(status);
    total_->setMinimumWidth(100);
    status->addWidget(total_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(progress_);
    layout->addWidget(grid_, 1);
    layout->addWidget(status);
    reread();
}

QString TFormjltcgl::countText() const {
    return count_->text();
}

QString TFormjltcgl::totalText() const {
    return total_->text();
}

void TFormjltcgl::reread() {
    if (Status s = model_->reload(); !s) ctx_.ui.warn(this, s.message);
    count_->setText(QString::number(model_->rowCount()));
    auto total = commissionTotal(ctx_.local());
    total_->setText(total ? total->toText() : QString());
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    grid_->resizeColumnsToContents();
}

void TFormjltcgl::runQuery() {
    const CommissionFilter f{coachEdit_->text(), studentEdit_->text(), subjectBox_->currentText(),
                             settledBox_->currentText()};
    progress_->setValue(0);
    auto built = buildCommissionList(ctx_.central(), ctx_.local(), f, [this](int done, int all) {
        progress_->setMaximum(std::max(all, 1));
        progress_->setValue(done);
    });
    if (!built) ctx_.ui.warn(this, built.message());
    allBox_->setChecked(false);
    reread();
}

void TFormjltcgl::checkAll(bool checked) {
    if (Status s = setAllChecked(ctx_.local(), checked); !s) ctx_.ui.warn(this, s.message);
    reread();
}

void TFormjltcgl::settleChecked(bool settle) {
    if (model_->rowCount() == 0) return;
    auto checked = checkedCount(ctx_.local());
    if (!checked) {
        ctx_.ui.warn(this, checked.message());
        return;
    }
    if (*checked == 0) {
        ctx_.ui.inform(this, commission::kNothingChecked);
        return;
    }
    if (!ctx_.ui.ask(this, settle ? commission::kSettleQuestion : commission::kCancelQuestion,
                     QStringLiteral("询问")))
        return;
    auto done = qv::coaches::settleChecked(ctx_.central(), ctx_.local(), settle);
    reread();
    if (!done) {
        ctx_.ui.warn(this, done.message());
        return;
    }
    QString text = settle ? commission::kSettled : commission::kCancelled;
    if (done->already > 0)
        text += (settle ? QStringLiteral("\n其中%1条已由其他工作站结算。")
                        : QStringLiteral("\n其中%1条已由其他工作站取消结算。"))
                    .arg(done->already);
    ctx_.ui.inform(this, text);
}

void TFormjltcgl::settle() {
    settleChecked(true);
}

void TFormjltcgl::cancelSettlement() {
    settleChecked(false);
}

void TFormjltcgl::exportExcel() {
    if (model_->rowCount() == 0 || !ctx_.exportGrid) return;
    ctx_.exportGrid(this, *model_, GridExport{false, true});
}

// ---- wages -----------------------------------------------------------------------------

TFormjlgzcx::TFormjlgzcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormjlgzcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      wages_(context.local(), QStringLiteral("tb_gzb"),
             {{QStringLiteral("jlxm"), QStringLiteral("教练姓名")},
              {QStringLiteral("xfje"), QStringLiteral("金额"), GridFormat::Amount},
              {QStringLiteral("je"), QStringLiteral("提成金额")}},
             this) {
    setWindowTitle(QStringLiteral("教练工资管理"));
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(panel);
    fromField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    coachBox_ = ui::combo(this, "ComboBox1", {}, true);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    ratioEdit_ = edit(this, "Edit1", 60);
    row->addWidget(label(this, QStringLiteral("缴费日期从")));
    row->addWidget(fromField_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(label(this, QStringLiteral("教练姓名")));
    row->addWidget(coachBox_);
    row->addWidget(label(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    row->addWidget(label(this, QStringLiteral("教练提成比例")));
    row->addWidget(ratioEdit_);
    connect(button(this, row, "spSkinButton1", "查询"), &QPushButton::clicked, this,
            &TFormjlgzcx::runQuery);
    connect(button(this, row, "spSkinButton6", "导出Excel"), &QPushButton::clicked, this,
            &TFormjlgzcx::exportExcel);
    connect(button(this, row, "spSkinButton2", "返回"), &QPushButton::clicked, this,
            &QWidget::close);
    row->addStretch();
    topArea()->addWidget(panel);
    statusPanel(0)->setText(QStringLiteral("总提成金额："));
    setModel(&wages_, {}, false);

    if (auto names = lookups::coachNames(ctx_.central()))
        coachBox_->addItems(*names);
    else
        ctx_.ui.warn(this, names.message());
    coachBox_->setCurrentIndex(-1);
    coachBox_->setEditText(QString());
    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
    fromField_->setDate(QDate::currentDate().addDays(-30));
    toField_->setDate(QDate::currentDate());
    ratioEdit_->setText(ctx_.settings.str("strjlbl"));
    runQuery();
}

QString TFormjlgzcx::totalText() const {
    return statusPanel(1)->text();
}

void TFormjlgzcx::runQuery() {
    if (Status s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (ratioEdit_->text().trimmed().isEmpty()) ratioEdit_->setText(QStringLiteral("0.05"));
    if (parseRatio(ratioEdit_->text()))
        ctx_.settings.setValue(QStringLiteral("strjlbl"), ratioEdit_->text().trimmed());
    WageFilter f;
    f.coach = coachBox_->currentText();
    f.branch = branchBox_->branch();
    f.from = fromField_->text();
    f.to = toField_->text();
    f.ratio = ratioEdit_->text();
    auto built = buildWageList(ctx_.central(), ctx_.local(), f);
    if (!built) {
        reportRefusal(ctx_, this, built.status());
        return;
    }
    if (Status s = wages_.setQuery({QString(), {}, QStringLiteral("jlxm collate pinyin")}); !s)
        ctx_.ui.warn(this, s.message);
    auto total = wageTotal(ctx_.local());
    statusPanel(1)->setText(total ? *total : QString());
}

void TFormjlgzcx::exportExcel() {
    if (!wages_.isOpen() || wages_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

}  // namespace qv::coaches

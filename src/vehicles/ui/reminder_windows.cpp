#include "vehicles/ui/reminder_windows.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/grid.h"
#include "app/ui/named_button.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/refusal.h"
#include "students/student_cursor.h"
#include "students/ui/student_editor_launch.h"
#include "vehicles/ui/form_helpers.h"

namespace qv::vehicles {

using ui::makeLabel;

namespace {

const QString kYes = QStringLiteral("是");

// Records already handled are drawn in red.
class ProcessedProxy : public GridProxy {
public:
    ProcessedProxy(PagedTableModel *records, QObject *parent)
        : GridProxy(parent), records_(records) {
        setSourceModel(records);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::ForegroundRole && index.isValid())
            return records_->text(index.row(), QStringLiteral("sfcl")) == kYes ? QColor(Qt::red)
                                                                               : QColor(Qt::black);
        return GridProxy::data(index, role);
    }

private:
    PagedTableModel *records_;
};

QTableView *makeGrid(QWidget *parent, const QString &name, GridProxy *proxy) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(proxy);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    installWheelAsArrowKeys(grid);
    return grid;
}

int currentRow(const QTableView *grid) {
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// An empty days field counts as 0, and shows it; other text than a whole number of days
// is refused with the field's word (nullopt: nothing is queried).
std::optional<int> daysOf(AppContext &ctx, QWidget *window, QLineEdit *edit) {
    if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
    const auto days = typedAdvanceDays(edit->text(), edit->objectName());
    if (!days) {
        reportRefusal(ctx, window, days.status());
        return std::nullopt;
    }
    return *days;
}

}  // namespace

// ---- vehicle records due -------------------------------------------------------------

TFormdqts::TFormdqts(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormdqts"));
    setWindowTitle(QStringLiteral("到期提示信息"));
    insurance_.model = new PagedTableModel(ctx_.central(), QStringLiteral("cl_bxjlb"),
                                           insuranceDueColumns(), this);
    inspection_.model = new PagedTableModel(ctx_.central(), QStringLiteral("cl_yjjlb"),
                                            inspectionDueColumns(), this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    tabs_->addTab(buildPage(insurance_, "Edit1", "ComboBox3", "ComboBox4", "DBGrid1", 1),
                  QStringLiteral("保险到期"));
    tabs_->addTab(buildPage(inspection_, "Edit5", "ComboBox2", "ComboBox10", "DBGrid3", 6),
                  QStringLiteral("年检到期"));
    tabs_->widget(0)->setObjectName(QStringLiteral("TabSheet1"));
    tabs_->widget(1)->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs_);
    tabs_->setCurrentIndex(0);

    // What is due shows at once: the window is where the login reminder leads.
    runQuery(DueTable::Insurance);
    runQuery(DueTable::Inspection);
}

QWidget *TFormdqts::buildPage(Page &p, const char *days, const char *branch, const char *processed,
                              const char *grid, int firstButton) {
    auto *page = new QWidget(this);
    p.days = new QLineEdit(QString::number(kVehicleNoticeDays), page);
    p.days->setObjectName(QString::fromLatin1(days));
    p.days->setMaximumWidth(60);
    acceptNumericKeysOnly(p.days, NumberSign::Refused);
    p.branch = new BranchCombo(ctx_, QString::fromLatin1(branch), page);
    p.branch->setMinimumContentsLength(8);
    p.processed = new QComboBox(page);
    p.processed->setObjectName(QString::fromLatin1(processed));
    p.processed->addItems({kYes, QStringLiteral("否")});
    p.processed->setCurrentText(QStringLiteral("否"));
    p.proxy = new ProcessedProxy(p.model, this);
    p.grid = makeGrid(page, QString::fromLatin1(grid), p.proxy);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("提前"), page));
    row->addWidget(p.days);
    row->addWidget(new QLabel(QStringLiteral("天到期提醒"), page));
    row->addWidget(makeLabel(page, QStringLiteral("驾校名称")));
    row->addWidget(p.branch);
    row->addWidget(makeLabel(page, QStringLiteral("是否处理")));
    row->addWidget(p.processed);
    const DueTable table = p.table;
    const struct {
        const char *caption;
        std::function<void()> action;
    } defs[] = {{"查询", [this, table] { runQuery(table); }},
                {"导出Excel", [this, table] { exportExcel(table); }},
                {"返回", [this] { close(); }},
                {"处理", [this, table] { mark(table, true); }},
                {"取消处理", [this, table] { mark(table, false); }}};
    int n = firstButton;
    for (const auto &d : defs) {
        auto *b = namedButton(page, QStringLiteral("spSkinButton%1").arg(n++),
                              QString::fromUtf8(d.caption));
        connect(b, &QPushButton::clicked, this, d.action);
        row->addWidget(b);
    }
    row->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(p.grid, 1);

    if (auto s = p.branch->fill(); !s) ctx_.ui.warn(this, s.message);
    return page;
}

void TFormdqts::runQuery(DueTable table) {
    Page &p = page(table);
    if (auto s = p.branch->check(); !s) {
        p.model->clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    const auto days = daysOf(ctx_, this, p.days);
    if (!days) return;
    DueFilter f;
    f.days = *days;
    f.processed = p.processed->currentText();
    f.branch = p.branch->branch();
    f.today = QDate::currentDate();
    const Condition c = table == DueTable::Insurance ? insuranceDueQuery(f) : inspectionDueQuery(f);
    if (auto s = p.model->setQuery(c); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    ui::selectRow(p.grid, 0);
    fitColumns(p.grid);
}

void TFormdqts::mark(DueTable table, bool processed) {
    Page &p = page(table);
    const int row = currentRow(p.grid);
    if (!p.model->isOpen() || p.model->rowCount() == 0 || row < 0) return;
    const QString question =
        markQuestion(table, processed, p.model->text(row, QStringLiteral("dqrq")),
                     p.model->text(row, QStringLiteral("cphm")));
    if (!ctx_.ui.ask(this, question, QStringLiteral("询问"))) return;
    if (auto s = markProcessed(ctx_.central(), table, p.model->iidAt(row), processed); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (auto s = p.model->refresh(); !s) ctx_.ui.warn(this, s.message);
    ui::selectRow(p.grid, std::min(row, p.model->rowCount() - 1));
}

void TFormdqts::exportExcel(DueTable table) {
    Page &p = page(table);
    if (!p.model->isOpen() || p.model->rowCount() == 0) return;
    if (!ctx_.exportGrid) {
        ctx_.ui.warn(this, QStringLiteral("导出功能没有安装。"));
        return;
    }
    // The insurance page writes the file itself; the inspection page hands the grid
    // to the spreadsheet program.
    ctx_.exportGrid(this, *p.proxy, {table == DueTable::Insurance, false});
}

// ---- students near the three-year limit ----------------------------------------------

TFormlnts::TFormlnts(AppContext &context, QWidget *parent)
    : QWidget(parent),
      ctx_(context),
      students_(context.central(), QStringLiteral("xjx_xyb"), threeYearColumns(), this) {
    setObjectName(QStringLiteral("TFormlnts"));
    setWindowTitle(QStringLiteral("到期提示"));
    cursor_ = new students::StudentCursor(students_, this);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    const QString days = ctx_.settings.str("str_tqs");
    auto *digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);

    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("TabSheet1"));
    daysEdit_ = new QLineEdit(days, list);
    daysEdit_->setObjectName(QStringLiteral("Edit1"));
    daysEdit_->setMaximumWidth(60);
    daysEdit_->setValidator(digits);
    proxy_ = new GridProxy(this);
    proxy_->setRowNumberCaption(GridProxy::kRowNumberCaption);
    proxy_->setSourceModel(&students_);
    grid_ = makeGrid(list, QStringLiteral("DBGrid1"), proxy_);
    grid_->setToolTip(QStringLiteral("双击可以查询详细信息"));
    connect(grid_, &QTableView::doubleClicked, this, &TFormlnts::showDetails);
    auto *row = new QHBoxLayout;
    row->addWidget(makeLabel(list, QStringLiteral("提前天数")));
    row->addWidget(daysEdit_);
    row->addWidget(new QLabel(QStringLiteral("(0为不提前天数)"), list));
    const struct {
        const char *name;
        const char *caption;
        void (TFormlnts::*slot)();
    } defs[] = {{"BitBtn1", "查询", &TFormlnts::runQuery},
                {"BitBtn2", "导出Excel", &TFormlnts::exportExcel},
                {"BitBtn3", "详细信息", &TFormlnts::showDetails}};
    for (const auto &d : defs) {
        auto *b = namedButton(list, d.name, QString::fromUtf8(d.caption));
        connect(b, &QPushButton::clicked, this, d.slot);
        row->addWidget(b);
    }
    row->addStretch();
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addLayout(row);
    listLayout->addWidget(grid_, 1);
    listLayout->addWidget(new QLabel(QStringLiteral("双击可以查询详细信息"), list));

    auto *setting = new QWidget(this);
    setting->setObjectName(QStringLiteral("TabSheet2"));
    settingEdit_ = new QLineEdit(days, setting);
    settingEdit_->setObjectName(QStringLiteral("Edit2"));
    settingEdit_->setMaximumWidth(60);
    settingEdit_->setValidator(digits);
    auto *save = namedButton(setting, "BitBtn4", QStringLiteral("保存"));
    connect(save, &QPushButton::clicked, this, &TFormlnts::saveDays);
    auto *settingRow = new QHBoxLayout;
    settingRow->addWidget(makeLabel(setting, QStringLiteral("提前提醒天数")));
    settingRow->addWidget(settingEdit_);
    settingRow->addWidget(save);
    settingRow->addStretch();
    auto *settingLayout = new QVBoxLayout(setting);
    settingLayout->addLayout(settingRow);
    settingLayout->addStretch();

    tabs_->addTab(list, QStringLiteral("到期提示"));
    tabs_->addTab(setting, QStringLiteral("提前天数设置"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs_);
}

TFormlnts::~TFormlnts() = default;

void TFormlnts::runQuery() {
    const auto days = daysOf(ctx_, this, daysEdit_);
    if (!days) return;
    if (auto s = students_.setQuery(threeYearQuery(*days, QDate::currentDate())); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    ui::selectRow(grid_, 0);
    fitColumns(grid_);
}

void TFormlnts::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    // Names, ID numbers and telephones leave the program: the operator's export word.
    if (!ctx_.mayDo(this, QStringLiteral("导出Excel"))) return;
    if (!ctx_.exportGrid) {
        ctx_.ui.warn(this, QStringLiteral("导出功能没有安装。"));
        return;
    }
    ctx_.exportGrid(this, *proxy_, {false, true});
}

void TFormlnts::showDetails() {
    const int row = currentRow(grid_);
    if (cursor_->isEmpty() || row < 0) return;
    cursor_->setRow(row);
    const QString sfzh = cursor_->sfzh();
    // As the student list changes a student: amounts brought up to date, the editor on
    // this student, and afterwards the list again on the same ID number.
    students::openStudentEditor(ctx_, this, cursor_, true);
    if (auto s = cursor_->refreshOn(sfzh); !s) ctx_.ui.warn(this, s.message);
    ui::selectRow(grid_, cursor_->row());
}

void TFormlnts::saveDays() {
    if (settingEdit_->text().trimmed().isEmpty()) settingEdit_->setText(QStringLiteral("0"));
    ctx_.settings.setValue(QStringLiteral("str_tqs"), settingEdit_->text().trimmed());
    ctx_.ui.inform(this, QStringLiteral("保存成功"));
}

}  // namespace qv::vehicles

#include "training/ui/progress_windows.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/refusal.h"
#include "students/student_cursor.h"
#include "students/ui/student_editor_launch.h"
#include "training/refunds.h"
#include "training/training_queries.h"
#include "training/ui/training_parts.h"

namespace qv::training {

using ui::box;
using ui::button;
using ui::edit;
using ui::label;
using ui::radio;

namespace {

QString daysAgo(int days) {
    return QDate::currentDate().addDays(-days).toString(kDateFormat);
}

QString dateTimeDaysAgo(int days) {
    return QDateTime::currentDateTime().addDays(-days).toString(kDateTimeFormat);
}

// Buttons spSkinButton1.. in a row, each running a member (nullptr closes the window).
template <typename W>
void addButtons(W *window, QBoxLayout *row,
                std::initializer_list<std::pair<const char *, void (W::*)()>> defs,
                QWidget *closes) {
    int n = 0;
    for (const auto &[caption, slot] : defs) {
        auto *b =
            button(window, QStringLiteral("spSkinButton%1").arg(++n), QString::fromUtf8(caption));
        if (slot)
            QObject::connect(b, &QPushButton::clicked, window, slot);
        else
            QObject::connect(b, &QPushButton::clicked, closes, &QWidget::close);
        row->addWidget(b);
    }
}

}  // namespace

// ---- head count ----------------------------------------------------------------------

TFormxytj::TFormxytj(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxytj"));
    setWindowTitle(QStringLiteral("学员人数统计"));
    from_ = new DateField(ctx_, QStringLiteral("Edit1"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(label(this, QStringLiteral("报名日期从")));
    top->addWidget(from_);
    top->addWidget(label(this, QStringLiteral("到")));
    top->addWidget(to_);
    const char *captions[3] = {"按班型", "按推荐人", "按报考车型"};
    const char *heads[3] = {"班型", "推荐人", "报考车型"};
    auto *grids = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        by_[i] = radio(this, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                       QString::fromUtf8(captions[i]));
        top->addWidget(by_[i]);
        connect(by_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) choose(i);
        });
        models_[i] = new QStandardItemModel(0, 2, this);
        models_[i]->setHorizontalHeaderLabels(
            {QString::fromUtf8(heads[i]), QStringLiteral("人数")});
        grids_[i] = new QTableView(this);
        grids_[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grids_[i]->setModel(models_[i]);
        grids_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[i]->verticalHeader()->hide();
        grids_[i]->horizontalHeader()->setStretchLastSection(true);
        grids->addWidget(grids_[i]);
    }
    addButtons<TFormxytj>(
        this, top,
        {{"统计", &TFormxytj::count}, {"导出Excel", &TFormxytj::exportExcel}, {"返回", nullptr}},
        this);
    top->addStretch();
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("sb1"));
    status_->setSizeGripEnabled(false);
    status_->addWidget(new QLabel(QStringLiteral("总人数"), status_));
    total_ = new QLabel(status_);
    total_->setObjectName(QStringLiteral("sb1_1"));
    total_->setMinimumWidth(80);
    status_->addWidget(total_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addWidget(status_);

    from_->setText(dateTimeDaysAgo(30));
    to_->setText(QDateTime::currentDateTime().toString(kDateTimeFormat));
    by_[0]->setChecked(true);
    choose(0);
    count();
    resize(760, 480);
}

int TFormxytj::shownGrid() const {
    for (int i = 0; i < 3; ++i)
        if (by_[i]->isChecked()) return i;
    return 0;
}

void TFormxytj::choose(int which) {
    for (int i = 0; i < 3; ++i) {
        grids_[i]->setVisible(i == which);
        models_[i]->removeRows(0, models_[i]->rowCount());
    }
    total_->clear();
}

void TFormxytj::count() {
    const int which = shownGrid();
    choose(which);
    const HeadCountBy by[3] = {HeadCountBy::ClassType, HeadCountBy::Referrer,
                               HeadCountBy::LicenceClass};
    auto result =
        headCount(ctx_.central(), by[which], box(from_, "报名日期从"), box(to_, "报名日期到"));
    if (!result) {
        reportRefusal(ctx_, this, result.status());
        return;
    }
    for (const HeadCountRow &r : result->rows)
        models_[which]->appendRow(
            {new QStandardItem(r.group), new QStandardItem(QString::number(r.count))});
    total_->setText(result->total);
}

QString TFormxytj::totalText() const {
    return total_->text();
}

void TFormxytj::exportExcel() {
    // Only the class-type grid is handed to the spreadsheet.
    if (shownGrid() != 0 || models_[0]->rowCount() == 0 || !ctx_.exportGrid) return;
    ctx_.exportGrid(this, *models_[0], GridExport{false, false});
}

// ---- one coach's students ------------------------------------------------------------

CoachStudentList::CoachStudentList(AppContext &context, const QString &coach, QWidget *parent)
    : ListWindow(context, QStringLiteral("CoachStudentList"), QStringLiteral("DBGrid1"),
                 Lines::None, parent),
      students_(context.central(), QStringLiteral("xjx_xyb"), coachStudentColumns(), this) {
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    coachEdit_ = edit(this, "Edit4");
    coachEdit_->setText(coach);
    coachEdit_->setReadOnly(true);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    all_ = radio(this, "RadioButton1", QStringLiteral("所有学员"));
    finished_ = radio(this, "RadioButton2", QStringLiteral("已学完学员"));
    unfinished_ = radio(this, "RadioButton3", QStringLiteral("未学完学员"));
    all_->setChecked(true);

    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    g->addWidget(label(this, QStringLiteral("教练姓名")), 1, 0);
    g->addWidget(coachEdit_, 1, 1);
    g->addWidget(label(this, QStringLiteral("驾校名称")), 1, 2);
    g->addWidget(branchBox_, 1, 3);
    auto *radios = new QHBoxLayout;
    radios->addWidget(all_);
    radios->addWidget(finished_);
    radios->addWidget(unfinished_);
    g->addLayout(radios, 1, 4, 1, 2);
    auto *buttons = new QHBoxLayout;
    addButtons<CoachStudentList>(this, buttons,
                                 {{"查询", &CoachStudentList::runQuery},
                                  {"详细信息", &CoachStudentList::details},
                                  {"导出Excel", &CoachStudentList::exportExcel},
                                  {"返回", nullptr}},
                                 parent ? parent : this);
    auto *hint = new QLabel(QStringLiteral("双击可以查询详细信息"), this);
    buttons->addWidget(hint);
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 6);
    topArea()->addWidget(panel);
    grid()->setToolTip(QStringLiteral("双击可以查询详细信息"));
    connect(grid(), &QTableView::doubleClicked, this, &CoachStudentList::details);
    setModel(&students_, {}, false);

    from_->setText(daysAgo(180));
    to_->setText(daysAgo(0));
    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
}

void CoachStudentList::list(bool byQuery) {
    CoachStudentsFilter f;
    f.name = nameEdit_->text();
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    f.coach = coachEdit_->text();
    f.subject3Too = byQuery;
    f.datesRequired = byQuery;
    if (byQuery) {
        if (Status s = branchBox_->check(); !s) {
            students_.clear();
            reportRefusal(ctx_, this, s);
            return;
        }
        f.branch = branchBox_->branch();
    }
    f.state = finished_->isChecked()     ? LicenceState::Finished
              : unfinished_->isChecked() ? LicenceState::NotFinished
                                         : LicenceState::All;
    auto c = coachStudents(f);
    if (!ui::showRows(ctx_, this, students_, c)) return;
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

void CoachStudentList::showCoach() {
    list(false);
}

void CoachStudentList::runQuery() {
    list(true);
}

void CoachStudentList::details() {
    const int row = ui::currentRow(grid());
    if (!students_.isOpen() || students_.rowCount() == 0 || row < 0) return;
    students::StudentCursor cursor(students_);
    cursor.setRow(row);
    students::openStudentEditor(ctx_, this, &cursor, true);
}

void CoachStudentList::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    if (!ctx_.mayDo(this, QStringLiteral("导出Excel"))) return;
    exportGrid(Export::File, true);
}

TFormxyjdcx2::TFormxyjdcx2(AppContext &context, const QString &coach, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormxyjdcx2"));
    setWindowTitle(QStringLiteral("学员进度查询信息"));
    list_ = new CoachStudentList(context, coach, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(1000, 600);
}

void TFormxyjdcx2::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    list_->showCoach();
}

void showCoachProgress(AppContext &context, QWidget *parent, const QString &coach) {
    // A coach's students are student records: the register's grant.
    if (!context.mayOpen(parent, gate::kStudents)) return;
    TFormxyjdcx2 dialog(context, coach, parent);
    context.ui.exec(&dialog);
}

// ---- training progress ---------------------------------------------------------------

TFormxyjdcx::TFormxyjdcx(AppContext &context, QWidget *parent, bool coachEditable,
                         const QString &coach)
    : ListWindow(context, QStringLiteral("TFormxyjdcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      students_(context.central(), QStringLiteral("jx_xyb"), progressColumns(), this) {
    setWindowTitle(QStringLiteral("学员进度查询"));
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    dahEdit_ = edit(this, "Edit4");
    coachEdit_ = edit(this, "Edit5");
    coachEdit_->setText(coach);
    coachEdit_->setReadOnly(!coachEditable);

    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    g->addWidget(label(this, QStringLiteral("档案号")), 1, 0);
    g->addWidget(dahEdit_, 1, 1);
    g->addWidget(label(this, QStringLiteral("教练姓名")), 1, 2);
    g->addWidget(coachEdit_, 1, 3);
    auto *buttons = new QHBoxLayout;
    addButtons<TFormxyjdcx>(this, buttons,
                            {{"查询", &TFormxyjdcx::runQuery},
                             {"导出Excel", &TFormxyjdcx::exportExcel},
                             {"返回", nullptr}},
                            this);
    auto *hint = new QLabel(QStringLiteral("提示：已毕业的学员这里不显示"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    buttons->addWidget(hint);
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 6);
    topArea()->addWidget(panel);
    setModel(&students_, {}, false);

    from_->setText(daysAgo(180));
    to_->setText(daysAgo(0));
    ProgressFilter f;
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    ui::showRows(ctx_, this, students_, trainingProgress(f));
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

void TFormxyjdcx::runQuery() {
    ProgressFilter f;
    f.byName = true;
    f.name = nameEdit_->text();
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    f.dah = dahEdit_->text();
    f.coach = coachEdit_->text();
    auto c = trainingProgress(f);
    if (!ui::showRows(ctx_, this, students_, c)) return;
    ui::selectRow(grid(), 0);
}

void TFormxyjdcx::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

// ---- overall management --------------------------------------------------------------

TFormxyzhglcx::TFormxyzhglcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyzhglcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      students_(context.central(), QStringLiteral("jx_xyb"), overviewColumns(), this) {
    setWindowTitle(QStringLiteral("学员综合管理信息"));
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    dahEdit_ = edit(this, "Edit4");
    const char *captions[4] = {"已合格学员", "等待排队学员", "在训学员", "所有学员"};
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    g->addWidget(label(this, QStringLiteral("档案号")), 1, 0);
    g->addWidget(dahEdit_, 1, 1);
    auto *radios = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        states_[i] = radio(this, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                           QString::fromUtf8(captions[i]));
        radios->addWidget(states_[i]);
    }
    states_[3]->setChecked(true);
    g->addLayout(radios, 1, 2, 1, 4);
    auto *buttons = new QHBoxLayout;
    addButtons<TFormxyzhglcx>(this, buttons,
                              {{"查询", &TFormxyzhglcx::runQuery},
                               {"考试状况", &TFormxyzhglcx::examResults},
                               {"领取驾照", &TFormxyzhglcx::licence},
                               {"补考查询", &TFormxyzhglcx::makeUpQuery},
                               {"导出Excel", &TFormxyzhglcx::exportExcel},
                               {"返回", nullptr}},
                              this);
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 6);
    topArea()->addWidget(panel);
    setModel(&students_, {}, false);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { ui::rememberedIid() = students_.iidAt(i.row()); });

    from_->setText(daysAgo(180));
    to_->setText(daysAgo(0));
    OverviewFilter f;
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    ui::showRows(ctx_, this, students_, overview(f));
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

void TFormxyzhglcx::runQuery() {
    OverviewFilter f;
    f.byName = true;
    f.name = nameEdit_->text();
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    f.dah = dahEdit_->text();
    const TrainingState states[4] = {TrainingState::Finished, TrainingState::Waiting,
                                     TrainingState::InTraining, TrainingState::All};
    for (int i = 0; i < 4; ++i)
        if (states_[i]->isChecked()) f.state = states[i];
    auto c = overview(f);
    if (!ui::showRows(ctx_, this, students_, c)) return;
    ui::selectRow(grid(), 0);
}

bool TFormxyzhglcx::refusedRefunded(int row) {
    auto refunded = isRefunded(ctx_.central(), students_.text(row, QStringLiteral("xybh")));
    if (!refunded) {
        ctx_.ui.warn(this, refunded.message());
        return true;
    }
    if (*refunded) {
        ctx_.ui.inform(this, texts::kRefunded);
        return true;
    }
    return false;
}

void TFormxyzhglcx::examResults() {
    const int row = ui::currentRow(grid());
    if (!students_.isOpen() || students_.rowCount() == 0 || row < 0) return;
    if (refusedRefunded(row)) return;
    const qint64 iid = students_.iidAt(row);
    Q_EMIT examResultsRequested(students_.rowValues(row));
    // The results window has closed: the list shows what it saved, on the same student.
    if (Status s = students_.refresh(); !s) ctx_.ui.warn(this, s.message);
    ui::rememberedIid() = iid;
    ui::selectIid(grid(), students_, iid);
}

void TFormxyzhglcx::licence() {
    const int row = ui::currentRow(grid());
    if (!students_.isOpen() || students_.rowCount() == 0 || row < 0) return;
    if (refusedRefunded(row)) return;
    const qint64 iid = students_.iidAt(row);
    TFormlqjz dialog(ctx_, students_.text(row, QStringLiteral("xybh")),
                     students_.text(row, QStringLiteral("xyxm")),
                     students_.text(row, QStringLiteral("Sflqjz")), this);
    if (ctx_.ui.exec(&dialog) == QDialog::Accepted) students_.refresh();
    // Back on the student acted on, however the row was reached.
    ui::rememberedIid() = iid;
    ui::selectIid(grid(), students_, iid);
}

void TFormxyzhglcx::makeUpQuery() {
    Q_EMIT makeUpQueryRequested();
}

void TFormxyzhglcx::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

TFormlqjz::TFormlqjz(AppContext &context, const QString &xybh, const QString &xyxm,
                     const QString &collected, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormlqjz"));
    setWindowTitle(QStringLiteral("领取驾照"));
    numberEdit_ = edit(this, "Edit1", 160);
    nameEdit_ = edit(this, "Edit2", 160);
    numberEdit_->setText(xybh);
    nameEdit_->setText(xyxm);
    numberEdit_->setReadOnly(true);
    nameEdit_->setReadOnly(true);
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("ComboBox1"));
    choice_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    choice_->setCurrentIndex(choice_->findText(collected));
    auto *form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("学员编号")), 0, 0);
    form->addWidget(numberEdit_, 0, 1);
    form->addWidget(label(this, QStringLiteral("学员姓名")), 1, 0);
    form->addWidget(nameEdit_, 1, 1);
    form->addWidget(label(this, QStringLiteral("  领取驾照")), 2, 0);
    form->addWidget(choice_, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::dialogButtons(this, [this] { confirm(); }));
}

void TFormlqjz::confirm() {
    if (Status s = setLicenceCollected(ctx_.central(), numberEdit_->text(), choice_->currentText());
        !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    accept();
}

// ---- summary -------------------------------------------------------------------------

TFormxyhzcx::TFormxyhzcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyhzcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      students_(context.central(), QStringLiteral("jx_xyb"), summaryColumns(), this) {
    setWindowTitle(QStringLiteral("学员汇总查询信息"));
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    idEdit_ = edit(this, "Edit4", 160);
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(90);
        c->addItem(QString());
        return c;
    };
    kind_ = combo("ComboBox1");
    cls_ = combo("ComboBox2");
    licence_ = combo("ComboBox3");
    licence_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    if (auto kinds = serviceKinds(ctx_.central()))
        kind_->addItems(*kinds);
    else
        ctx_.ui.warn(this, kinds.message());
    if (auto classes = learningClasses(ctx_.central()))
        cls_->addItems(*classes);
    else
        ctx_.ui.warn(this, classes.message());
    const char *captions[3] = {"已合格学员", "未学完学员", "所有学员"};
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    g->addWidget(label(this, QStringLiteral("身份证号")), 0, 6);
    g->addWidget(idEdit_, 0, 7);
    g->addWidget(label(this, QStringLiteral("服务类别")), 1, 0);
    g->addWidget(kind_, 1, 1);
    g->addWidget(label(this, QStringLiteral("学习车型")), 1, 2);
    g->addWidget(cls_, 1, 3);
    g->addWidget(label(this, QStringLiteral("是否领证")), 1, 4);
    g->addWidget(licence_, 1, 5);
    auto *radios = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        states_[i] = radio(this, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                           QString::fromUtf8(captions[i]));
        radios->addWidget(states_[i]);
    }
    states_[2]->setChecked(true);
    g->addLayout(radios, 1, 6, 1, 2);
    auto *buttons = new QHBoxLayout;
    addButtons<TFormxyhzcx>(this, buttons,
                            {{"查询", &TFormxyhzcx::runQuery},
                             {"导出Excel", &TFormxyhzcx::exportExcel},
                             {"返回", nullptr}},
                            this);
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 8);
    topArea()->addWidget(panel);
    setModel(&students_, {}, false);

    from_->setText(daysAgo(180));
    to_->setText(daysAgo(0));
    SummaryFilter f;
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    ui::showRows(ctx_, this, students_, summary(f));
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

void TFormxyhzcx::runQuery() {
    SummaryFilter f;
    f.byName = true;
    f.name = nameEdit_->text();
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    f.sfzh = idEdit_->text();
    f.fwlb = kind_->currentText();
    f.xxcx = cls_->currentText();
    f.sflqjz = licence_->currentText();
    f.state = states_[0]->isChecked()   ? SummaryState::Finished
              : states_[1]->isChecked() ? SummaryState::NotFinished
                                        : SummaryState::All;
    auto c = summary(f);
    if (!ui::showRows(ctx_, this, students_, c)) return;
    ui::selectRow(grid(), 0);
}

void TFormxyhzcx::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

}  // namespace qv::training

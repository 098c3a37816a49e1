#include "exams/ui/booking_windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"
#include "students/student_cursor.h"
#include "students/ui/student_editor_launch.h"

namespace qv::exams {

namespace {

QComboBox *listBox(QWidget *parent, const char *name, const QStringList &items) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QLineEdit *daysEdit(QWidget *parent) {
    auto *e = new QLineEdit(eligibility::kDefaultDays, parent);
    e->setObjectName(QStringLiteral("Edit1"));
    e->setMaximumWidth(60);
    return e;
}

const QStringList kSubjects = {QStringLiteral("科目2"), QStringLiteral("科目3")};

}  // namespace

BookingListWindow::BookingListWindow(AppContext &context, const QString &className,
                                     BookingList columns, QWidget *parent)
    : ListWindow(context, className, QStringLiteral("DBGrid1"), Lines::None, parent),
      rows_(context.local(), QStringLiteral("jx_yyksb"), bookingColumns(columns), this) {
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    subjectBox_ = listBox(this, "ComboBox1", kSubjects);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pg1"));
    progress_->setValue(0);

    row_ = new QHBoxLayout;
    topArea()->addLayout(row_);
    topArea()->addWidget(progress_);
    statusPanel(0)->setText(QStringLiteral("总记录数："));
    setModel(&rows_, {}, false);
}

QLabel *BookingListWindow::hint(const QString &text) {
    auto *l = new QLabel(text, this);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #a00000"));
    topArea()->addWidget(l);
    return l;
}

void BookingListWindow::showRows() {
    if (auto s = rows_.setQuery(bookingRows()); !s) ctx_.ui.warn(this, s.message);
    if (rows_.rowCount() > 0) grid()->setCurrentIndex(gridModel()->index(0, 1));
    fitColumns(grid());
}

void BookingListWindow::runQuery() {
    auto list = chosenList();
    if (!list) {
        ctx_.ui.inform(this, list.message());
        return;
    }
    if (auto s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    BookingRequest r;
    r.list = *list;
    r.subject = subjectBox_->currentText();
    r.days = daysText();
    r.branch = branchBox_->branch();
    auto run = runBookingList(ctx_.central(), ctx_.local(), r, [this](int done, int total) {
        progress_->setMaximum(total);
        progress_->setValue(done);
    });
    if (!run) {
        ctx_.ui.warn(this, run.message());
        if (!run.status().control.isEmpty())
            if (auto *w = findChild<QWidget *>(run.status().control)) w->setFocus();
        return;
    }
    lastRun_ = *run;
    showRows();
}

void BookingListWindow::exportList() {
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    exportGrid(Export::File);
}

void BookingListWindow::showStudent() {
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    const QModelIndex current = grid()->currentIndex();
    const QString sfzh = rows_.text(current.isValid() ? current.row() : 0, QStringLiteral("sfzh"));
    PagedTableModel student(ctx_.central(), QStringLiteral("xjx_xyb"), {});
    Condition c;
    c.where = QStringLiteral("sfzh= :sfzh");
    c.binds << qMakePair(QStringLiteral(":sfzh"), QVariant(sfzh));
    c.orderBy = QStringLiteral("iid");
    if (auto s = student.setQuery(c); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // The editor refreshes the student's amounts before it shows him; the list itself
    // is not worked out again.
    students::StudentCursor cursor(student);
    students::openStudentEditor(ctx_, this, &cursor, true);
}

// ---- TFormyycx -----------------------------------------------------------------------

TFormyycx::TFormyycx(AppContext &context, QWidget *parent)
    : BookingListWindow(context, QStringLiteral("TFormyycx"), BookingList::FirstBooking, parent) {
    setWindowTitle(QStringLiteral("学员约考查询(可预约考试的学员记录)"));
    daysEdit_ = daysEdit(this);
    retakeBox_ = listBox(this, "ComboBox2", {QStringLiteral("否"), QStringLiteral("是")});

    QHBoxLayout *row = controlRow();
    row->addWidget(new QLabel(QStringLiteral("可预约的学员科目1通过后"), this));
    row->addWidget(daysEdit_);
    row->addWidget(new QLabel(QStringLiteral("天"), this));
    row->addWidget(new QLabel(QStringLiteral("科目名称"), this));
    row->addWidget(subjectBox_);
    row->addWidget(new QLabel(QStringLiteral("是否补考"), this));
    row->addWidget(retakeBox_);
    row->addWidget(new QLabel(QStringLiteral("驾校名称"), this));
    row->addWidget(branchBox_);
    auto *query = namedButton(this, "BitBtn1", QStringLiteral("查询"));
    auto *info = namedButton(this, "BitBtn4", QStringLiteral("学员信息"));
    auto *booked = namedButton(this, "BitBtn5", QStringLiteral("已约考还没有考试学员"));
    auto *exp = namedButton(this, "BitBtn2", QStringLiteral("导出Excel"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));
    for (QWidget *b : {query, info, booked, exp, back}) row->addWidget(b);
    row->addStretch(1);
    connect(query, &QPushButton::clicked, this, &TFormyycx::runQuery);
    connect(info, &QPushButton::clicked, this, &TFormyycx::showStudent);
    connect(booked, &QPushButton::clicked, this, &TFormyycx::showBooked);
    connect(exp, &QPushButton::clicked, this, &TFormyycx::exportList);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    hint(
        QStringLiteral("提示：本模板功能主要用于查询科目1考试通过了，10天后可以预约考试的记录（"
                       "包括补考没通过10天后可以约考的记录）！"));
    hint(QStringLiteral(
        "(显示出来的记录是那些没有填好考试日期的学员，已经填好预约考勤日期的学员不显示出来)"));

    branchBox_->fill();
    showRows();
    subjectBox_->setCurrentText(kSubjects.first());
    retakeBox_->setCurrentText(QStringLiteral("否"));
    daysEdit_->setText(ctx_.settings.str("strgts"));
    // A stored value that is not in a list leaves that box empty.
    subjectBox_->setCurrentIndex(subjectBox_->findText(ctx_.settings.str("strkm")));
    retakeBox_->setCurrentIndex(retakeBox_->findText(ctx_.settings.str("strbk")));
}

Result<BookingList> TFormyycx::chosenList() const {
    return firstWindowList(subjectBox_->currentText(), retakeBox_->currentText());
}

QString TFormyycx::daysText() const {
    return daysEdit_->text();
}

void TFormyycx::showBooked() {
    rows().clear();
    TFormyykwkscx dialog(ctx_, this);
    ctx_.ui.exec(&dialog);
}

void TFormyycx::storeSettings() {
    if (daysEdit_->text().isEmpty()) daysEdit_->setText(eligibility::kDefaultDays);
    ctx_.settings.setValue(QStringLiteral("strgts"), daysEdit_->text());
    ctx_.settings.setValue(QStringLiteral("strkm"), subjectBox_->currentText());
    ctx_.settings.setValue(QStringLiteral("strbk"), retakeBox_->currentText());
    if (!ctx_.settings.save()) ctx_.ui.warn(this, QStringLiteral("设置文件无法写入！"));
}

void TFormyycx::closeEvent(QCloseEvent *event) {
    storeSettings();
    BookingListWindow::closeEvent(event);
}

// ---- TFormyycx2 ----------------------------------------------------------------------

TFormyycx2::TFormyycx2(AppContext &context, QWidget *parent)
    : BookingListWindow(context, QStringLiteral("TFormyycx2"), BookingList::RetakeAfterFailure,
                        parent) {
    setWindowTitle(QStringLiteral("科目2科目3考试没通过后超过10天的可以约考的学员查询"));
    daysEdit_ = daysEdit(this);
    QHBoxLayout *row = controlRow();
    row->addWidget(new QLabel(QStringLiteral("科目2科目3考试没过超过"), this));
    row->addWidget(daysEdit_);
    row->addWidget(new QLabel(QStringLiteral("天"), this));
    row->addWidget(new QLabel(QStringLiteral("科目名称"), this));
    row->addWidget(subjectBox_);
    row->addWidget(new QLabel(QStringLiteral("驾校名称"), this));
    row->addWidget(branchBox_);
    auto *query = namedButton(this, "BitBtn1", QStringLiteral("查询"));
    auto *info = namedButton(this, "BitBtn4", QStringLiteral("学员信息"));
    auto *exp = namedButton(this, "BitBtn2", QStringLiteral("导出Excel"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));
    for (QWidget *b : {query, info, exp, back}) row->addWidget(b);
    row->addStretch(1);
    connect(query, &QPushButton::clicked, this, &TFormyycx2::runQuery);
    connect(info, &QPushButton::clicked, this, &TFormyycx2::showStudent);
    connect(exp, &QPushButton::clicked, this, &TFormyycx2::exportList);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    hint(QStringLiteral("提示：本模板功能主要用于查询科目2考试没通过超过10天可以约考学员！"));

    subjectBox_->setCurrentIndex(-1);
    branchBox_->fill();
}

Result<BookingList> TFormyycx2::chosenList() const {
    if (subjectBox_->currentText().isEmpty())
        return Status::failure(eligibility::kSubjectEmpty, QStringLiteral("ComboBox1"));
    return BookingList::RetakeAfterFailure;
}

QString TFormyycx2::daysText() const {
    return daysEdit_->text();
}

// ---- TFormyykwkscx -------------------------------------------------------------------

BookedList::BookedList(AppContext &context, QWidget *parent)
    : BookingListWindow(context, QStringLiteral("BookedList"), BookingList::BookedNotExamined,
                        parent) {
    QHBoxLayout *row = controlRow();
    row->addWidget(new QLabel(QStringLiteral("科目名称"), this));
    row->addWidget(subjectBox_);
    row->addWidget(new QLabel(QStringLiteral("驾校名称"), this));
    row->addWidget(branchBox_);
    auto *query = namedButton(this, "BitBtn1", QStringLiteral("查询"));
    auto *exp = namedButton(this, "BitBtn2", QStringLiteral("导出Excel"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));
    for (QWidget *b : {query, exp, back}) row->addWidget(b);
    row->addStretch(1);
    connect(query, &QPushButton::clicked, this, &BookedList::runQuery);
    connect(exp, &QPushButton::clicked, this, &BookedList::exportList);
    connect(back, &QPushButton::clicked, this, [this] { window()->close(); });
    hint(QStringLiteral("提示：以下显示的是填好考试日期(约考日期)还没有考试的学员！"));

    subjectBox_->setCurrentText(kSubjects.first());
    branchBox_->fill();
    // Choosing another subject runs the list at once.
    connect(subjectBox_, &QComboBox::currentIndexChanged, this, &BookedList::runQuery);
}

Result<BookingList> BookedList::chosenList() const {
    if (subjectBox_->currentText().isEmpty())
        return Status::failure(eligibility::kSubjectEmpty, QStringLiteral("ComboBox1"));
    return BookingList::BookedNotExamined;
}

TFormyykwkscx::TFormyykwkscx(AppContext &context, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormyykwkscx"));
    setWindowTitle(QStringLiteral("已约考未考试学员记录"));
    list_ = new BookedList(context, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(900, 560);
}

}  // namespace qv::exams

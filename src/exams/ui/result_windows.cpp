#include "exams/ui/result_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"
#include "exams/exam_results.h"

namespace qv::exams {

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox *editableBox(QWidget *parent, const char *name, const QStringList &items) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->addItems(items);
    return box;
}

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QProgressBar *progressBar(QWidget *parent) {
    auto *p = new QProgressBar(parent);
    p->setObjectName(QStringLiteral("pg1"));
    p->setValue(0);
    return p;
}

}  // namespace

// ---- examination records -------------------------------------------------------------

TFormxyksqk::TFormxyksqk(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyksqk"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      rows_(context.local(), QStringLiteral("x_ksjgb"), examRecordColumns(), this) {
    setWindowTitle(QStringLiteral("学员考试情况查询"));
    nameEdit_ = lineEdit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    dabhEdit_ = lineEdit(this, "Edit4");
    coachEdit_ = lineEdit(this, "Edit5");
    subjectBox_ = editableBox(this, "ComboBox1",
                              {QStringLiteral("科目1"), QStringLiteral("科目2"),
                               QStringLiteral("科目3"), QStringLiteral("科目4")});
    subjectBox_->setCurrentIndex(-1);
    interviewBox_ = editableBox(
        this, "ComboBox3", {QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")});
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    progress_ = progressBar(this);

    auto *grid = new QGridLayout;
    grid->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    grid->addWidget(nameEdit_, 0, 1);
    grid->addWidget(label(this, QStringLiteral("考试日期从")), 0, 2);
    grid->addWidget(from_, 0, 3);
    grid->addWidget(label(this, QStringLiteral("到")), 0, 4);
    grid->addWidget(to_, 0, 5);
    grid->addWidget(label(this, QStringLiteral("档案编号")), 0, 6);
    grid->addWidget(dabhEdit_, 0, 7);
    grid->addWidget(label(this, QStringLiteral("教练姓名")), 1, 0);
    grid->addWidget(coachEdit_, 1, 1);
    grid->addWidget(label(this, QStringLiteral("科目名称")), 1, 2);
    grid->addWidget(subjectBox_, 1, 3);
    grid->addWidget(label(this, QStringLiteral("是否面签")), 1, 4);
    grid->addWidget(interviewBox_, 1, 5);
    grid->addWidget(label(this, QStringLiteral("驾校名称")), 1, 6);
    grid->addWidget(branchBox_, 1, 7);
    auto *query = namedButton(this, "spSkinButton1", QStringLiteral("查询"));
    auto *exp = namedButton(this, "spSkinButton3", QStringLiteral("导出"));
    auto *back = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    grid->addWidget(query, 0, 8);
    grid->addWidget(exp, 0, 9);
    grid->addWidget(back, 1, 8);
    grid->setColumnStretch(10, 1);
    topArea()->addLayout(grid);
    auto *hint = new QLabel(QStringLiteral("提示：不输入查询条件则查询所有数据"), this);
    hint->setStyleSheet(QStringLiteral("color: #a00000"));
    topArea()->addWidget(hint);
    topArea()->addWidget(progress_);
    connect(query, &QPushButton::clicked, this, &TFormxyksqk::runQuery);
    connect(exp, &QPushButton::clicked, this, &TFormxyksqk::exportList);
    connect(back, &QPushButton::clicked, this, &QWidget::close);

    statusPanel(0)->setText(QStringLiteral("总记录数："));
    for (const char *caption : {"合格记录数：", "", "不合格记录数：", "", "通过率：", ""})
        addStatusPanel(QString::fromUtf8(caption))->setMinimumWidth(*caption ? 0 : 60);
    setModel(&rows_, {}, false);

    const QDate today = QDate::currentDate();
    from_->setDate(today.addDays(-30));
    to_->setDate(today);
    branchBox_->fill();
}

QStringList TFormxyksqk::figures() const {
    QStringList out;
    for (int i = 0; i < 8; ++i) out << statusPanel(i)->text();
    return out;
}

void TFormxyksqk::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    RecordFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.dabh = dabhEdit_->text();
    f.coach = coachEdit_->text();
    f.subject = subjectBox_->currentText();
    f.interview = interviewBox_->currentText();
    f.branch = branchBox_->branch();
    f.operatorCode = ctx_.login().operatorCode;
    auto run = runExamRecords(ctx_.central(), ctx_.local(), f, [this](int done, int total) {
        progress_->setMaximum(total);
        progress_->setValue(done);
    });
    if (!run) {
        ctx_.ui.warn(this, run.message());
        if (auto *w = findChild<QWidget *>(run.status().control)) w->setFocus();
        return;
    }
    if (auto s = rows_.setQuery(examRecordRows(f.subject)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    fitColumns(grid());
    for (int i = 3; i < 8; i += 2) statusPanel(i)->clear();
    auto fig = examRecordFigures(ctx_.local(), f.subject);
    if (!fig) {
        ctx_.ui.warn(this, fig.message());
        return;
    }
    statusPanel(3)->setText(QString::number(fig->passed));
    statusPanel(5)->setText(QString::number(fig->failed));
    statusPanel(7)->setText(fig->rate);
}

void TFormxyksqk::exportList() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    exportGrid(Export::File);
}

// ---- examination counts --------------------------------------------------------------

TFormxycscx::TFormxycscx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxycscx"), QStringLiteral("DBGrid2"), Lines::None,
                 parent),
      rows_(context.local(), QStringLiteral("x_kscsb"), examCountColumns(), this) {
    setWindowTitle(QStringLiteral("学员考试次数查询"));
    textEdit_ = lineEdit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this, QStringLiteral("BitBtn4"));
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this, QStringLiteral("BitBtn5"));
    progress_ = progressBar(this);
    auto *row = new QHBoxLayout;
    row->addWidget(label(this, QStringLiteral("学员姓名或身份证号")));
    row->addWidget(textEdit_);
    row->addWidget(label(this, QStringLiteral("报名日期从")));
    row->addWidget(from_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(to_);
    auto *count = namedButton(this, "BitBtn1", QStringLiteral("统计"));
    auto *exp = namedButton(this, "BitBtn2", QStringLiteral("导出"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));
    for (QWidget *b : {count, exp, back}) row->addWidget(b);
    row->addStretch(1);
    topArea()->addLayout(row);
    topArea()->addWidget(progress_);
    connect(count, &QPushButton::clicked, this, &TFormxycscx::count);
    connect(exp, &QPushButton::clicked, this, &TFormxycscx::exportList);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    setModel(&rows_, {}, false);

    const QDate today = QDate::currentDate();
    textEdit_->clear();
    from_->setDate(today.addDays(-365));
    to_->setDate(today);
}

void TFormxycscx::count() {
    CountFilter f;
    f.text = textEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    auto run = runExamCounts(ctx_.central(), ctx_.local(), f, [this](int done, int total) {
        progress_->setMaximum(total);
        progress_->setValue(done);
    });
    if (!run) {
        ctx_.ui.warn(this, run.message());
        if (auto *w = findChild<QWidget *>(run.status().control)) w->setFocus();
        return;
    }
    if (auto s = rows_.setQuery(examCountRows()); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    fitColumns(grid());
    ctx_.ui.inform(this, results::kCounted);
}

void TFormxycscx::exportList() {
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    if (!ctx_.mayDo(this, QStringLiteral("导出Excel"))) return;
    exportGrid(Export::File);
}

}  // namespace qv::exams

#include "exams/ui/form_print_window.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"
#include "printing/report/report_printing.h"
#include "students/student_record.h"
#include "students/ui/image_view.h"

namespace qv::exams {

namespace {

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QToolButton *menuButton(QWidget *parent, const char *name, const QString &caption) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMenu(new QMenu(b));
    return b;
}

QAction *entry(QToolButton *button, const char *name, const QString &caption) {
    QAction *a = button->menu()->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

TFormxyzlsl::TFormxyzlsl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxyzlsl"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      rows_(context.central(), QStringLiteral("xjx_xyb"), formStudentColumns(), this) {
    setWindowTitle(QStringLiteral("体检办理"));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    idEdit_ = new QLineEdit(this);
    idEdit_->setObjectName(QStringLiteral("Edit4"));
    idEdit_->setMinimumWidth(idEdit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);

    auto *filters = new QHBoxLayout;
    filters->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")));
    filters->addWidget(nameEdit_);
    filters->addWidget(label(this, QStringLiteral("报名日期从")));
    filters->addWidget(from_);
    filters->addWidget(label(this, QStringLiteral("到")));
    filters->addWidget(to_);
    filters->addWidget(label(this, QStringLiteral("身份证号")));
    filters->addWidget(idEdit_);
    filters->addWidget(label(this, QStringLiteral("分校名称")));
    filters->addWidget(branchBox_);
    filters->addStretch(1);
    topArea()->addLayout(filters);

    auto *buttons = new QHBoxLayout;
    auto *query = namedButton(this, "spSkinButton1", QStringLiteral("查询"));
    connect(query, &QPushButton::clicked, this, &TFormxyzlsl::runQuery);
    buttons->addWidget(query);
    auto *hint = new QLabel(QStringLiteral("提示：请先点击“查询”按钮"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setStyleSheet(QStringLiteral("color: #b00000"));
    buttons->addWidget(hint);

    auto *medical = menuButton(this, "FileToolButton10", QStringLiteral("体检打印"));
    connect(entry(medical, "N7", QStringLiteral("单个打印")), &QAction::triggered, this,
            [this] { printReport(true, false); });
    connect(entry(medical, "N8", QStringLiteral("批量打印")), &QAction::triggered, this,
            [this] { printReport(true, true); });
    connect(entry(medical, "N13", QStringLiteral("反面报表打印")), &QAction::triggered, this,
            [this] { printBacks(true); });
    connect(entry(medical, "N1", QStringLiteral("体检办理正面打印")), &QAction::triggered, this,
            [this] { printWorkbook(FormSheet::MedicalFront); });
    connect(entry(medical, "N2", QStringLiteral("体检办理反面打印")), &QAction::triggered, this,
            [this] { printWorkbook(FormSheet::MedicalBack); });
    connect(entry(medical, "N10", QStringLiteral("报表设计")), &QAction::triggered, this,
            [this] { designReport(true); });
    connect(entry(medical, "N11", QStringLiteral("反面报表设计")), &QAction::triggered, this,
            [this] { designReport(true, true); });
    buttons->addWidget(medical);

    auto *application = menuButton(this, "spSkinMenuButton1", QStringLiteral("申请单管理"));
    connect(entry(application, "N3", QStringLiteral("单个打印")), &QAction::triggered, this,
            [this] { printReport(false, false); });
    connect(entry(application, "N4", QStringLiteral("批量打印")), &QAction::triggered, this,
            [this] { printReport(false, true); });
    connect(entry(application, "N14", QStringLiteral("申请单反面报表打印")), &QAction::triggered,
            this, [this] { printBacks(false); });
    connect(entry(application, "MenuItem2", QStringLiteral("申请办理反面打印")),
            &QAction::triggered, this, [this] { printWorkbook(FormSheet::ApplicationBack); });
    connect(entry(application, "MenuItem1", QStringLiteral("申请办理正面打印")),
            &QAction::triggered, this, [this] { printWorkbook(FormSheet::ApplicationFront); });
    connect(entry(application, "N6", QStringLiteral("申请单报表设计")), &QAction::triggered, this,
            [this] { designReport(false); });
    connect(entry(application, "N12", QStringLiteral("申请单反面报表设计")), &QAction::triggered,
            this, [this] { designReport(false, true); });
    buttons->addWidget(application);

    auto *back = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);
    buttons->addStretch(1);
    topArea()->addLayout(buttons);

    // The photo of the clicked student beside the grid.
    photo_ = new students::ImageView(students::ImageView::Scaling::FitWidget, this);
    photo_->setObjectName(QStringLiteral("Image1"));
    photo_->setFixedSize(120, 160);
    auto *pane = new QWidget(this);
    delete layout()->replaceWidget(grid(), pane);
    auto *beside = new QHBoxLayout(pane);
    beside->setContentsMargins(0, 0, 0, 0);
    beside->addWidget(grid(), 1);
    beside->addWidget(photo_, 0, Qt::AlignTop);
    statusPanel(0)->setText(QStringLiteral("总记录数："));
    setModel(&rows_, {}, false);
    connect(grid(), &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid()) showPhoto(i.row());
    });
    branchBox_->fill();
}

void TFormxyzlsl::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    FormFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.sfzh = idEdit_->text();
    f.branch = branchBox_->branch();
    auto q = formStudentQuery(f);
    if (!q) {
        ctx_.ui.warn(this, q.message());
        if (auto *w = findChild<QLineEdit *>(q.status().control)) w->setFocus();
        return;
    }
    if (auto s = rows_.setQuery(*q); !s)
        ctx_.ui.warn(this, s.message);
    else
        fitColumns(grid());
    photo_->clear();
}

void TFormxyzlsl::showPhoto(int row) {
    if (rows_.rowCount() == 0) return;
    auto data = students::loadPhoto(ctx_.central(), rows_.text(row, QStringLiteral("sfzh")));
    if (data && !data->isEmpty())
        photo_->setImage(QImage::fromData(*data));
    else
        photo_->clear();
}

QList<QVariantMap> TFormxyzlsl::taken(bool batch) const {
    QList<QVariantMap> out;
    if (!rows_.isOpen() || rows_.rowCount() == 0) return out;
    if (batch) {
        for (int r = 0; r < rows_.rowCount(); ++r) out << rows_.rowValues(r);
    } else {
        const int r = std::max(grid()->currentIndex().row(), 0);
        out << rows_.rowValues(r);
    }
    return out;
}

void TFormxyzlsl::printReport(bool medical, bool batch) {
    const QList<QVariantMap> students = taken(batch);
    if (students.isEmpty()) return;
    if (auto s = fillFormTable(ctx_.central(), ctx_.local(), students); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // A batch leaves the list on its first row.
    if (batch) grid()->setCurrentIndex(grid()->model()->index(0, 1));
    report::previewTemplate(ctx_, this,
                            medical ? forms::kMedicalTemplate : forms::kApplicationTemplate);
}

void TFormxyzlsl::printBacks(bool medical) {
    // The backs of every listed student, as the workbook backs are printed.
    const QList<QVariantMap> students = taken(true);
    if (students.isEmpty()) return;
    if (auto s = fillFormTable(ctx_.central(), ctx_.local(), students); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    report::previewTemplate(
        ctx_, this, medical ? forms::kMedicalBackTemplate : forms::kApplicationBackTemplate);
}

void TFormxyzlsl::designReport(bool medical, bool back) {
    report::designTemplate(
        ctx_, this,
        medical ? (back ? forms::kMedicalBackTemplate : forms::kMedicalTemplate)
                : (back ? forms::kApplicationBackTemplate : forms::kApplicationTemplate));
}

void TFormxyzlsl::printWorkbook(FormSheet form) {
    const QList<QVariantMap> students = taken(true);
    if (students.isEmpty()) return;
    const QDir home(ctx_.dbhouse.homeDir());
    const QString path = home.filePath(workingCopyName(form));
    const QString formPath = home.filePath(QStringLiteral("excel/") + formWorkbookName(form));
    if (auto s = writeFormWorkbook(form, students, formPath, path); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // The workbook stays in the home folder whether or not a spreadsheet program opens it.
    if (!ctx_.ui.openWithDesktop(path))
        ctx_.ui.warn(this, forms::kNoSpreadsheet + QLatin1Char('\n') +
                               forms::kKeptFile.arg(QDir::toNativeSeparators(path)));
}

}  // namespace qv::exams

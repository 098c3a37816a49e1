#include "exams/ui/board_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "app/ui/named_button.h"

namespace qv::exams {

namespace {
QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
}  // namespace

TFormyyzg::TFormyyzg(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormyyzg"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent) {
    setWindowTitle(QStringLiteral("学员约考资格一览"));
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);
    subjectBox_ = new QComboBox(this);
    subjectBox_->setObjectName(QStringLiteral("ComboBox1"));
    subjectBox_->addItem(QStringLiteral("全部"), 0);
    subjectBox_->addItem(QStringLiteral("科目2"), 2);
    subjectBox_->addItem(QStringLiteral("科目3"), 3);
    coachEdit_ = new QLineEdit(this);
    coachEdit_->setObjectName(QStringLiteral("Edit1"));
    coachEdit_->setPlaceholderText(QStringLiteral("全部教练"));
    kindBox_ = new QComboBox(this);
    kindBox_->setObjectName(QStringLiteral("ComboBox2"));
    kindBox_->addItem(QStringLiteral("全部"), QString());
    for (const QString &k : QStringList{board::kMayBook, board::kBooked} + board::reasonKinds())
        kindBox_->addItem(k, k);
    daysEdit_ = new QLineEdit(QStringLiteral("10"), this);
    daysEdit_->setObjectName(QStringLiteral("Edit2"));
    daysEdit_->setMaximumWidth(60);

    auto *row = new QHBoxLayout;
    row->addWidget(caption(this, QStringLiteral("分校(&B)"), branchBox_));
    row->addWidget(branchBox_);
    row->addWidget(caption(this, QStringLiteral("科目(&K)"), subjectBox_));
    row->addWidget(subjectBox_);
    row->addWidget(caption(this, QStringLiteral("教练(&J)"), coachEdit_));
    row->addWidget(coachEdit_);
    row->addWidget(caption(this, QStringLiteral("状态/原因(&Y)"), kindBox_));
    row->addWidget(kindBox_);
    row->addWidget(caption(this, QStringLiteral("等待天数(&D)"), daysEdit_));
    row->addWidget(daysEdit_);
    auto *query = namedButton(this, "spSkinButton1", QStringLiteral("查询(&Q)"));
    auto *exportButton = namedButton(this, "spSkinButton3", QStringLiteral("导出Excel(&E)"));
    auto *back = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    connect(query, &QPushButton::clicked, this, &TFormyyzg::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &TFormyyzg::exportList);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    // Enter in a typed box runs the query.
    for (QLineEdit *e : {coachEdit_, daysEdit_})
        connect(e, &QLineEdit::returnPressed, this, &TFormyyzg::runQuery);
    row->addWidget(query);
    row->addWidget(exportButton);
    row->addWidget(back);
    row->addStretch(1);
    topArea()->addLayout(row);
    addStatusPanel();

    setModel(&table_);
    branchBox_->fill();
    runQuery();
}

void TFormyyzg::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    bool ok = false;
    const double days = daysEdit_->text().trimmed().toDouble(&ok);
    if (!ok || days < 0) {
        ctx_.ui.warn(this, eligibility::kDaysNotNumber);
        daysEdit_->setFocus();
        return;
    }
    board::Filter f;
    f.branch = branchBox_->branch();
    f.subject = subjectBox_->currentData().toInt();
    f.coach = coachEdit_->text().trimmed();
    f.kind = kindBox_->currentData().toString();
    f.days = days;
    auto found = board::rows(ctx_.central(), f);
    if (!found) {
        ctx_.ui.warn(this, found.message());
        return;
    }
    rows_ = std::move(*found);
    table_.clear();
    table_.setHorizontalHeaderLabels({QStringLiteral("身份证号"), QStringLiteral("姓名"),
                                      QStringLiteral("分校"), QStringLiteral("教练"),
                                      QStringLiteral("手机号码"), QStringLiteral("科目"),
                                      QStringLiteral("状态"), QStringLiteral("原因")});
    for (const board::Row &r : rows_)
        table_.appendRow({new QStandardItem(r.sfzh), new QStandardItem(r.name),
                          new QStandardItem(r.branch), new QStandardItem(r.coach),
                          new QStandardItem(r.phone),
                          new QStandardItem(QStringLiteral("科目%1").arg(r.subject)),
                          new QStandardItem(r.status), new QStandardItem(board::reasonText(r))});
    setModel(&table_);
    const auto c = board::counts(rows_);
    QStringList parts;
    for (const QString &k : QStringList{board::kMayBook, board::kBooked} + board::reasonKinds())
        if (c.value(k) > 0) parts << QStringLiteral("%1 %2").arg(k).arg(c.value(k));
    statusPanel(2)->setText(parts.join(QStringLiteral("　")));
}

void TFormyyzg::exportList() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    exportGrid(Export::Automation);
}

}  // namespace qv::exams

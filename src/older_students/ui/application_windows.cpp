/*
 * Builds the two windows for exam applications on the jx_xyb table. TFormkssqcx is a PagedList
 * whose filter fields and radio buttons are read into an ApplicationFilter and passed to
 * applicationQuery. TFormkssqtj is a modal dialog that holds an ApplicationRosterList. Filing and
 * withdrawing follow the same path: read the current row's xybh and name, ask the user, call the
 * data function, then call reopen() so the list is read again and returns to the remembered row.
 * The roster prints in two steps: it fills the roster from the query behind the rows shown, then
 * shows TFormksslbb.
 */
#include "older_students/ui/application_windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/date_field.h"
#include "older_students/exam_applications.h"
#include "older_students/older_table.h"
#include "printing/report/report_printing.h"

namespace qv::applications {

// ---- the application list ------------------------------------------------------------

TFormkssqcx::TFormkssqcx(AppContext &context, QWidget *parent)
    : PagedList(context, QStringLiteral("TFormkssqcx"), QStringLiteral("jx_xyb"),
                applicationColumns(), parent) {
    setWindowTitle(QStringLiteral("考试申请信息管理"));
    nameEdit_ = lineEdit("Edit1");
    from_ = dateField("Edit2", "BitBtn1");
    to_ = dateField("Edit3", "BitBtn2");
    idEdit_ = lineEdit("Edit4");
    applied_ = radio("rbb1", QStringLiteral("已申请考试查询"));
    notApplied_ = radio("rbb2", QStringLiteral("未申请考试查询"));
    // 所有数据 starts checked, so the first 查询 uses Applied::All unless the user picks another button.
    QRadioButton *all = radio("rbb3", QStringLiteral("所有数据"), true);

    auto *filters = new QGridLayout;
    filters->addWidget(caption(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(caption(this, QStringLiteral("报名日期从")), 0, 2);
    filters->addWidget(from_, 0, 3);
    filters->addWidget(caption(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(to_, 0, 5);
    filters->addWidget(caption(this, QStringLiteral("身份证号")), 0, 6);
    filters->addWidget(idEdit_, 0, 7);
    auto *radios = new QHBoxLayout;
    radios->addWidget(applied_);
    radios->addWidget(notApplied_);
    radios->addWidget(all);
    auto *hint =
        new QLabel(QStringLiteral("提示：如果数据查询不到请选择“所有数据”查询条件！"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    radios->addWidget(hint);
    radios->addStretch();

    auto *buttons = new QHBoxLayout;
    connect(button(buttons, "spSkinButton1", QStringLiteral("查询")), &QPushButton::clicked, this,
            &TFormkssqcx::runQuery);
    connect(button(buttons, "spSkinButton4", QStringLiteral("申请考试")), &QPushButton::clicked,
            this, &TFormkssqcx::apply);
    connect(button(buttons, "spSkinButton3", QStringLiteral("取消申请考试")), &QPushButton::clicked,
            this, &TFormkssqcx::withdraw);
    connect(button(buttons, "spSkinButton5", QStringLiteral("打印考试申请")), &QPushButton::clicked,
            this, &TFormkssqcx::openRoster);
    connect(button(buttons, "spSkinButton6", QStringLiteral("导出Excel")), &QPushButton::clicked,
            this, &PagedList::exportRows);
    connect(button(buttons, "spSkinButton2", QStringLiteral("返回")), &QPushButton::clicked, this,
            &QWidget::close);
    buttons->addStretch();

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(radios);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);

    // The date fields show the last 180 days, but the opening list comes from
    // applicationsAtOpen(today), not from a filter read off these controls; the fields are read
    // only when 查询 is pressed.
    const QDate today = QDate::currentDate();
    from_->setDate(today.addDays(-180));
    to_->setDate(today);
    showQuery(applicationsAtOpen(today));
}

void TFormkssqcx::runQuery() {
    ApplicationFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.idNo = idEdit_->text();
    // Applied takes precedence over not-applied; with neither checked (the 所有数据 case) the filter
    // is Applied::All.
    f.applied = applied_->isChecked()      ? Applied::Yes
                : notApplied_->isChecked() ? Applied::No
                                           : Applied::All;
    showQuery(applicationQuery(f));
}

void TFormkssqcx::apply() {
    const int row = currentRow();
    // currentRow() is -1 when no cell is current or the index lies past the loaded rows, so an
    // empty or unselected list does nothing.
    if (!hasRows() || row < 0) return;
    const QString xybh = rows().text(row, QStringLiteral("xybh"));
    const QString name = rows().text(row, QStringLiteral("xyxm"));
    // refunded gives a Result. A failed lookup is shown as a warning and stops the action. A true
    // value means the student was refunded, so the student gets the kRefundedNoApplication notice
    // and no application is filed.
    auto isRefunded = refunded(ctx_.central(), xybh);
    if (!isRefunded) {
        ctx_.ui.warn(this, isRefunded.message());
        return;
    }
    if (*isRefunded) {
        ctx_.ui.inform(this, kRefundedNoApplication);
        return;
    }
    if (!ctx_.ui.ask(this,
                     QStringLiteral("您确定要学员姓名为：") + name + QStringLiteral("申请考试吗?"),
                     QString()))
        return;
    // The application is filed with today's date. On failure the list is not re-read and the row
    // stays as shown.
    if (Status s = fileApplication(ctx_.central(), xybh, QDate::currentDate()); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // Re-reads the list and reselects the row whose iid was remembered when it became current, so
    // the changed student stays selected.
    reopen();
}

void TFormkssqcx::withdraw() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const QString xybh = rows().text(row, QStringLiteral("xybh"));
    const QString name = rows().text(row, QStringLiteral("xyxm"));
    if (!ctx_.ui.ask(
            this, QStringLiteral("您确定要学员姓名为：") + name + QStringLiteral("取消申请考试吗?"),
            QString()))
        return;
    // Withdrawing only asks for confirmation; it makes no refund check, unlike apply.
    if (Status s = withdrawApplication(ctx_.central(), xybh); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
}

void TFormkssqcx::openRoster() {
    // The dialog lives on the stack for the length of the modal exec. It opens whether or not this
    // list has rows.
    TFormkssqtj roster(ctx_, this);
    ctx_.ui.exec(&roster);
}

// ---- the roster ------------------------------------------------------------------

ApplicationRosterList::ApplicationRosterList(AppContext &context, QWidget *parent)
    : RosterList(context, QStringLiteral("qsqdy"), QStringLiteral("jx_xyb"), rosterColumns(), 180,
                 parent) {
    // RosterList has already set the dates to the last 180 days; the opening rows come from
    // rosterAtOpen(today).
    showQuery(rosterAtOpen(QDate::currentDate()));
}

void ApplicationRosterList::runQuery() {
    ApplicationFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.idNo = idEdit_->text();
    // The nothing-to-print notice appears only when the query ran and returned zero rows; a failed
    // query has already warned inside showQuery.
    if (showQuery(rosterQuery(f)) && rows().rowCount() == 0) ctx_.ui.inform(this, kNothingToPrint);
}

void ApplicationRosterList::printRoster() {
    if (!hasRows()) return;
    // The roster is filled from the query behind the rows now shown, so the printout matches the
    // filter last applied. The report window opens only if that write succeeds.
    auto written = fillApplicationRoster(ctx_.central(), rows().query());
    if (!written) {
        ctx_.ui.warn(this, written.message());
        return;
    }
    report::showTFormksslbb(ctx_, this);
}

// The list is created without a parent and ListDialog reparents it to this dialog. The base is
// built before list_, so findChild can already find the list here.
TFormkssqtj::TFormkssqtj(AppContext &context, QWidget *parent)
    : ListDialog(QStringLiteral("TFormkssqtj"), QStringLiteral("考试申请打印"),
                 new ApplicationRosterList(context), parent),
      list_(findChild<ApplicationRosterList *>()) {}

}  // namespace qv::applications

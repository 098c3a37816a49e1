/*
 * Builds the booking windows on the jx_ykb table for one subject. TFormykcx lists bookings, with
 * name, ID-number and booked/not-booked filters. TFormyktj holds a BookingRosterList of a date
 * range. The subject fixed at construction is kept in subject_ and passed to every query, to the
 * column set and on to the roster, so all views stay on that subject. Confirming and withdrawing
 * act on the current row's iid: they ask first, then call reopen() to re-read and return to the
 * remembered row. The roster prints by filling from the shown query, then showing TFormykbb.
 */
#include "older_students/ui/booking_windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/booking_subject.h"
#include "app/ui/date_field.h"
#include "older_students/exam_bookings.h"
#include "older_students/older_table.h"
#include "printing/report/report_printing.h"

namespace qv::applications {

// An empty subject falls back to currentBookingSubject(). The fallback is written twice because
// the base, which needs the columns, is built before subject_ exists. subject is moved into
// subject_ only after the base has copied it, and the order of initialization guarantees this.
TFormykcx::TFormykcx(AppContext &context, QWidget *parent, QString subject)
    : PagedList(context, QStringLiteral("TFormykcx"), QStringLiteral("jx_ykb"),
                bookingColumns(subject.isEmpty() ? currentBookingSubject() : subject), parent),
      subject_(subject.isEmpty() ? currentBookingSubject() : std::move(subject)) {
    setWindowTitle(QStringLiteral("约考查询"));
    nameEdit_ = lineEdit("Edit1");
    idEdit_ = lineEdit("Edit2");
    booked_ = radio("rbb1", QStringLiteral("已约考学员"));
    notBooked_ = radio("rbb2", QStringLiteral("未约考学员"));
    QRadioButton *all = radio("rbb3", QStringLiteral("所有数据"), true);

    auto *filters = new QHBoxLayout;
    filters->addWidget(caption(this, QStringLiteral("学员姓名/拼音助记符")));
    filters->addWidget(nameEdit_, 1);
    filters->addWidget(caption(this, QStringLiteral("身份证号")));
    filters->addWidget(idEdit_, 1);
    filters->addWidget(booked_);
    filters->addWidget(notBooked_);
    filters->addWidget(all);
    filters->addStretch();

    auto *buttons = new QHBoxLayout;
    connect(button(buttons, "spSkinButton1", QStringLiteral("查询")), &QPushButton::clicked, this,
            &TFormykcx::runQuery);
    connect(button(buttons, "spSkinButton4", QStringLiteral("确认约考")), &QPushButton::clicked,
            this, &TFormykcx::confirm);
    connect(button(buttons, "spSkinButton3", QStringLiteral("取消约考")), &QPushButton::clicked,
            this, &TFormykcx::withdraw);
    connect(button(buttons, "spSkinButton5", QStringLiteral("约考表打印")), &QPushButton::clicked,
            this, &TFormykcx::openRoster);
    connect(button(buttons, "spSkinButton6", QStringLiteral("导出Excel")), &QPushButton::clicked,
            this, &PagedList::exportRows);
    connect(button(buttons, "spSkinButton2", QStringLiteral("返回")), &QPushButton::clicked, this,
            &QWidget::close);
    buttons->addStretch();

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);

    // Opens with bookingsAtOpen(subject_) rather than a filter read from the controls.
    showQuery(bookingsAtOpen(subject_));
}

void TFormykcx::runQuery() {
    BookingFilter f;
    f.name = nameEdit_->text();
    f.idNo = idEdit_->text();
    // Booked takes precedence over not-booked; when neither is checked (所有数据, checked at start)
    // the filter is Booked::All.
    f.booked = booked_->isChecked()      ? Booked::Yes
               : notBooked_->isChecked() ? Booked::No
                                         : Booked::All;
    showQuery(bookingQuery(f, subject_));
}

void TFormykcx::confirm() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const QString xybh = rows().text(row, QStringLiteral("xybh"));
    const QString name = rows().text(row, QStringLiteral("xyxm"));
    // A failed refund lookup is shown as a warning and stops the action. A refunded student gets
    // kRefundedNoBooking and the booking is not confirmed.
    auto isRefunded = refunded(ctx_.central(), xybh);
    if (!isRefunded) {
        ctx_.ui.warn(this, isRefunded.message());
        return;
    }
    if (*isRefunded) {
        ctx_.ui.inform(this, kRefundedNoBooking);
        return;
    }
    if (!ctx_.ui.ask(this,
                     QStringLiteral("您确定要约考学员编号为：") + xybh +
                         QStringLiteral("学员姓名为：") + name + QStringLiteral("的记录吗？"),
                     QStringLiteral("询问")))
        return;
    // The booking is identified by the row's iid, not by xybh, and is stamped with the logged-in
    // operator code and today's date.
    if (Status s = confirmBooking(ctx_.central(), rows().iidAt(row), ctx_.login().operatorCode,
                                  QDate::currentDate());
        !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
}

void TFormykcx::withdraw() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    const QString xybh = rows().text(row, QStringLiteral("xybh"));
    const QString name = rows().text(row, QStringLiteral("xyxm"));
    if (!ctx_.ui.ask(this,
                     QStringLiteral("您确定要取消已约考了的学员编号为：") + xybh +
                         QStringLiteral("学员姓名为：") + name + QStringLiteral("的记录吗？"),
                     QStringLiteral("询问")))
        return;
    // Withdrawing also goes by row iid, and it makes no refund check.
    if (Status s = withdrawBooking(ctx_.central(), rows().iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    reopen();
}

void TFormykcx::openRoster() {
    // The roster opens only when this list has rows, unlike the application list, and it is given
    // the same subject.
    if (!hasRows()) return;
    TFormyktj roster(ctx_, subject_, this);
    ctx_.ui.exec(&roster);
}

// The booking roster's date fields cover the last 360 days, and its columns depend on the subject.
BookingRosterList::BookingRosterList(AppContext &context, QString subject, QWidget *parent)
    : RosterList(context, QStringLiteral("qyktj"), QStringLiteral("jx_ykb"),
                 bookingRosterColumns(subject), 360, parent),
      subject_(std::move(subject)) {
    // Opens with bookingRosterAtOpen(today, subject_), not with the dates just set in the fields.
    showQuery(bookingRosterAtOpen(QDate::currentDate(), subject_));
}

void BookingRosterList::runQuery() {
    BookingFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.idNo = idEdit_->text();
    // Here the date range is part of the filter, unlike in TFormykcx, and there is no
    // booked/not-booked choice.
    showQuery(bookingRosterQuery(f, subject_));
}

void BookingRosterList::printRoster() {
    if (!hasRows()) return;
    // Fills the booking roster from the query behind the shown rows. TFormykbb opens only when
    // that succeeds.
    auto written = fillBookingRoster(ctx_.central(), rows().query());
    if (!written) {
        ctx_.ui.warn(this, written.message());
        return;
    }
    report::showTFormykbb(ctx_, this);
}

// ListDialog reparents the new list before list_ is initialised, so findChild returns it.
TFormyktj::TFormyktj(AppContext &context, const QString &subject, QWidget *parent)
    : ListDialog(QStringLiteral("TFormyktj"), QStringLiteral("约情况信息"),
                 new BookingRosterList(context, subject), parent),
      list_(findChild<BookingRosterList *>()) {}

}  // namespace qv::applications

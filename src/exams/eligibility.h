#pragma once
// Which trainees may be booked for the road-skill examinations (subject 2 or 3) now:
// the first booking some days after passing subject 1, the retake some days after
// the last attempt, and the bookings that still wait for a result. Worked out from
// the examination progress of xjx_xyb and written, per workstation, into the local
// work table jx_yyksb, which the windows show.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::exams {

namespace eligibility {
inline const QString kSubjectEmpty = QStringLiteral("科目名称不能为空！");
inline const QString kRetakeEmpty = QStringLiteral("是否补考不能为空！");
inline const QString kDaysNotNumber = QStringLiteral("天数必须是数字！");
inline const QString kDefaultDays = QStringLiteral("10");
}  // namespace eligibility

enum class BookingList {
    FirstBooking,        // TFormyycx, "是否补考" = "否"
    Retake,              // TFormyycx, "是否补考" = "是"
    RetakeAfterFailure,  // TFormyycx2
    BookedNotExamined,   // TFormyykwkscx
};

// One attempt of a subject: its date (invalid for NULL) and its result ("是", "否", "").
struct Attempt {
    QDate date;
    QString result;
};

// What the lists look at of one student: subject 1's three attempts and the chosen
// subject's five (first attempt, then make-ups 1 to 4).
struct Progress {
    Attempt subject1[3];
    Attempt subject[5];
};

// A row of jx_yyksb without the student's own columns.
struct Listing {
    QDate km1gsj;    // first booking: the date subject 1 was passed
    QString sfbk;    // "否" first booking or first attempt, "是" retake or make-up
    QString scbkrq;  // reference or booked date as text, or empty
};

// The rows the list gives for one student (none, one, or for BookedNotExamined one per
// attempt still waiting for its result). A student is listed when the days from the
// reference date to today are strictly more than days.
std::vector<Listing> listingsFor(BookingList list, const Progress &p, double days,
                                 const QDate &today);

// What the window hands over: its boxes as they read.
struct BookingRequest {
    BookingList list = BookingList::FirstBooking;
    QString subject;                           // ComboBox1: "科目2" or "科目3"
    QString days = eligibility::kDefaultDays;  // Edit1 as typed; empty counts as "10"
    QString branch;                            // ComboBox8: a branch or "所有分校"
    QDate today = QDate::currentDate();
};

// The TFormyycx checks in the order the window makes them; retake is the "是否补考" box.
Result<BookingList> firstWindowList(const QString &subject, const QString &retake);

// The candidates: students who passed subject 1, have not collected their licence,
// and have not passed the chosen subject, in enrolment order.
Statement candidateStatement(int subject, const QString &branch);

struct BookingRun {
    int candidates = 0;
    int rows = 0;
};

// Checks the request (a failure names its control and leaves the last list as it
// was), reads every candidate, then replaces this workstation's rows of jx_yyksb in one
// transaction. progress(done, total) is called while candidates are worked through.
Result<BookingRun> runBookingList(const Db &central, const Db &local, const BookingRequest &r,
                                  const std::function<void(int, int)> &progress = {});

// This workstation's rows of jx_yyksb in the order they were found.
Condition bookingRows();
// The grid columns of each window.
const QList<GridColumn> &bookingColumns(BookingList list);

}  // namespace qv::exams

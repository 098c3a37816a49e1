/*
 * Exercises the exam booking functions on a database seeded by the fixture: B001 has unconfirmed
 * bookings for subjects 1 to 3, and B002, marked sftf 是, has all three confirmed five days ago by
 * operator 001. Query builders such as bookingQuery and bookingRosterAtOpen return conditions or
 * statements that the helpers below run against jx_ykb, so every check executes the real SQL. The
 * confirm, withdraw and roster-fill calls are checked by reading jx_ykb and jx_ykdyb back.
 * QV_BOTH_BACKENDS at the end instantiates each test.
 */
#include <gtest/gtest.h>

#include "app/workstation.h"
#include "older_students/exam_bookings.h"
#include "older_support.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::applications;
using namespace qv::test::older;
using qv::test::BackendTest;

namespace {

// Runs the condition as a select over jx_ykb and returns each matching row's xybh in result order,
// so a student with two matching rows appears twice; bz is selected but not read.
QStringList bookedRows(const Db &db, const Condition &c) {
    return column(db, c.select(QStringLiteral("xybh,bz"), QStringLiteral("jx_ykb")),
                  QStringLiteral("xybh"));
}

// Returns the distinct bz values the condition lets through, in first-seen order; a result equal
// to {"2"} shows that no other subject leaked in and that at least one row matched.
QStringList subjectsOf(const Db &db, const Condition &c) {
    return distinct(
        column(db, c.select(QStringLiteral("bz"), QStringLiteral("jx_ykb")), QStringLiteral("bz")));
}

// Looks up the iid of one student's booking for one subject; if no row matches, value returns an
// invalid QVariant and toLongLong gives 0.
qint64 bookingIid(const Db &db, const QString &xybh, const QString &subject) {
    return value(db, "select iid from jx_ykb where xybh= :x and bz= :b",
                 {{":x", xybh}, {":b", subject}})
        .toLongLong();
}

}  // namespace

class Bookings : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // When BackendTest::SetUp leaves no env, seeding is skipped and the test body is not
        // expected to use the database.
        if (!env) return;
        const Db &db = env->db();
        addStudent(db, "B001", QStringLiteral("张三"), {{"pyzjh", QStringLiteral("zs")}});
        // B002's sftf 是 is what later makes confirmBooking refuse him as a refunded student.
        addStudent(db, "B002", QStringLiteral("李四"), {{"sftf", QStringLiteral("是")}});
        for (const char *subject : {"1", "2", "3"}) {
            addBooking(db, "B001", QStringLiteral("张三"), QLatin1String(subject),
                       {{"pyzjh", QStringLiteral("zs")}});
            // B002's rows are confirmed and dated five days back, so Booked::Yes and the rosters
            // pick them, while B001's unconfirmed rows fall under Booked::No.
            addBooking(db, "B002", QStringLiteral("李四"), QLatin1String(subject),
                       {{"sfyk", QStringLiteral("是")},
                        {"ykqrrq", QDate::currentDate().addDays(-5)},
                        {"ykr", QStringLiteral("001")}});
        }
    }
};

// The list of subject 2 never shows a row of subject 1 or 3, whatever the filters.
TEST_P(Bookings, EveryStatementKeepsToTheSubject) {
    const Db &db = env->db();
    EXPECT_EQ(subjectsOf(db, bookingsAtOpen("2")), QStringList{"2"});
    EXPECT_EQ(bookedRows(db, bookingsAtOpen("2")), (QStringList{"B001", "B002"}));
    // Each filter narrows on one field: pyzjh given as upper-case "ZS" against B001's stored "zs",
    // the sfzh addStudent builds from the fixed prefix plus the last four characters of xybh, and
    // the two Booked states. expected is matched to the filters by index.
    const BookingFilter filters[] = {
        {},
        {QStringLiteral("ZS"), {}, {}, {}, Booked::All},
        {{}, QStringLiteral("11010119900307B002"), {}, {}, Booked::All},
        {{}, {}, {}, {}, Booked::Yes},
        {{}, {}, {}, {}, Booked::No},
    };
    const QList<QStringList> expected = {{"B001", "B002"}, {"B001"}, {"B002"}, {"B002"}, {"B001"}};
    for (int i = 0; i < int(std::size(filters)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(subjectsOf(db, bookingQuery(filters[i], "2")), QStringList{"2"});
        EXPECT_EQ(bookedRows(db, bookingQuery(filters[i], "2")), expected[i]);
        // The roster query can fail, so ok() is asserted before it is dereferenced; only its
        // subjects are checked here, since which students it lists depends on confirmation dates.
        auto roster = bookingRosterQuery(filters[i], "2");
        ASSERT_TRUE(roster.ok());
        for (const QString &s : subjectsOf(db, *roster)) EXPECT_EQ(s, "2");
    }
    EXPECT_EQ(subjectsOf(db, bookingRosterAtOpen(QDate::currentDate(), "3")), QStringList{"3"});
}

TEST_P(Bookings, ConfirmingRecordsTodayAndTheOperatorOnThatRowOnly) {
    const Db &db = env->db();
    const qint64 iid = bookingIid(db, "B001", "2");
    // Confirming B001's subject 2 row must set sfyk to 是, ykr to the operator and ykqrrq to the
    // given date.
    ASSERT_TRUE(confirmBooking(db, iid, "007", QDate::currentDate()).ok);
    // The date is bound through the dialect so that it compares in the form the backend stores
    // dates.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_ykb where iid= :i and sfyk='是' and ykr='007' "
                    "and ykqrrq= :d",
                    {{":i", iid}, {":d", db.dialect().date(QDate::currentDate())}}),
              1);
    // Only one of B001's three rows is confirmed afterwards, so the update touched no other
    // subject of the same student.
    EXPECT_EQ(count(db, "select count(*) from jx_ykb where xybh='B001' and sfyk='是'"), 1);
}

// A refunded student cannot be booked; his booking can be withdrawn, which clears date
// and booker so that he leaves every roster period.
TEST_P(Bookings, RefundedStudentIsRefusedButHisBookingCanBeWithdrawn) {
    const Db &db = env->db();
    const qint64 iid = bookingIid(db, "B002", "1");
    // Withdrawal succeeds even though B002 is refunded; confirming the same row afterwards is
    // refused with kRefundedNoBooking.
    ASSERT_TRUE(withdrawBooking(db, iid).ok);
    const Status refused = confirmBooking(db, iid, "007", QDate::currentDate());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, kRefundedNoBooking);
    // After withdrawal the row has sfyk 否, an empty ykr and a NULL ykqrrq, and the refused confirm
    // left it that way.
    EXPECT_EQ(count(db,
                    "select count(*) from jx_ykb where iid= :i and sfyk='否' and ykr='' and "
                    "ykqrrq is null",
                    {{":i", iid}}),
              1);
    BookingFilter wide;
    // A from date in 2000 makes the period wide enough that only the cleared ykqrrq can keep B002
    // out of the subject 1 roster.
    wide.from = QStringLiteral("2000-01-01");
    auto roster = bookingRosterQuery(wide, "1");
    ASSERT_TRUE(roster.ok());
    EXPECT_TRUE(bookedRows(db, *roster).isEmpty());
    // Withdrawing subject 1 leaves B002's subject 2 booking, confirmed five days ago, on that
    // subject's open roster.
    EXPECT_EQ(bookedRows(db, bookingRosterAtOpen(QDate::currentDate(), "2")), QStringList{"B002"});
}

TEST_P(Bookings, RosterAtOpenTakesTheConfirmationsOfTheLast360Days) {
    const Db &db = env->db();
    // B003 gets two subject 1 bookings confirmed 361 and 360 days ago; only the 360-day one is
    // inside the window, so B003 appears once, next to B002's row from five days ago.
    addStudent(db, "B003", QStringLiteral("王五"));
    addBooking(db, "B003", QStringLiteral("王五"), "1",
               {{"sfyk", QStringLiteral("是")}, {"ykqrrq", QDate::currentDate().addDays(-361)}});
    addBooking(db, "B003", QStringLiteral("王五"), "1",
               {{"sfyk", QStringLiteral("是")}, {"ykqrrq", QDate::currentDate().addDays(-360)}});
    EXPECT_EQ(bookedRows(db, bookingRosterAtOpen(QDate::currentDate(), "1")),
              (QStringList{"B002", "B003"}));
}

TEST_P(Bookings, RosterFillsThisWorkstationsRowsNumberedInOrder) {
    const Db &db = env->db();
    // A row belonging to another gzz must survive the fill, so the fill may only clear and write
    // this workstation's rows.
    insertRow(db, "jx_ykdyb",
              {{"gzz", QStringLiteral("other-desk#2")}, {"xyxm", QStringLiteral("别人")}});
    addStudent(db, "B004", QStringLiteral("赵六"));
    addBooking(db, "B004", QStringLiteral("赵六"), "3",
               {{"sfyk", QStringLiteral("是")}, {"ykqrrq", QDate::currentDate()}});
    // Two runs that each report 2 rows and still leave numbers 1 and 2 show that a fill replaces
    // this workstation's earlier rows instead of appending to them.
    for (int run = 0; run < 2; ++run) {
        // Today's subject 3 roster holds B002, confirmed five days ago, and B004, confirmed today;
        // B001 is unconfirmed and left out.
        auto written = fillBookingRoster(db, bookingRosterAtOpen(QDate::currentDate(), "3"));
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
        EXPECT_EQ(*written, 2);
    }
    // Reads back only the rows whose gzz is workstationId(), in iid order, to check that xh counts
    // from 1 in insertion order.
    Statement mine{QStringLiteral("select xh,xyxm from jx_ykdyb where gzz= :g order by iid"),
                   {{QStringLiteral(":g"), workstationId()}}};
    EXPECT_EQ(column(db, mine, "xh"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(db, mine, "xyxm"), (QStringList{"李四", "赵六"}));
    EXPECT_EQ(count(db, "select count(*) from jx_ykdyb where gzz='other-desk#2'"), 1);
}

QV_BOTH_BACKENDS(Bookings);

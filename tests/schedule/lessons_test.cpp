// Practice lessons: the database refuses a second lesson of one coach, car or trainee in
// an hour already taken, even from two workstations at once, and the refusal names the
// lesson in the way; the booking rules as a table of cases.

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <atomic>

#include "exams/exam_support.h"
#include "schedule/lessons.h"
#include "schedule/ui/schedule_window.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::schedule;
using qv::test::BackendTest;

namespace {
const QDate kDay(2026, 6, 3);
QDateTime at(int hour, int minute = 0) {
    return QDateTime(kDay, QTime(hour, minute));
}
Lesson lesson(const QString &sfzh, const QString &coach, const QString &car, int from, int to) {
    Lesson l;
    l.sfzh = sfzh;
    l.jlxm = coach;
    l.cphm = car;
    l.start = at(from);
    l.end = at(to);
    return l;
}
const QString kZhang = QStringLiteral("110101199001011234");
const QString kLi = QStringLiteral("110101199202022345");
const QString kWang = QStringLiteral("110101199303033456");
}  // namespace

class Lessons : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::exams::addStudent(env->db(), kZhang);
        test::exams::addStudent(env->db(), kLi, {}, QStringLiteral("李四"));
        test::exams::addStudent(
            env->db(), kWang,
            {{"km2yyksrq", QDate(2026, 5, 1)}, {"km2yyksjgf", QStringLiteral("是")}},
            QStringLiteral("王五"));
    }
};

TEST_P(Lessons, OverlapsOfACoachACarOrATraineeAreRefusedNamingTheLessonInTheWay) {
    const QString coach = QStringLiteral("刘教练"), car = QStringLiteral("粤B1234学");
    ASSERT_TRUE(bookLesson(env->db(), lesson(kZhang, coach, car, 9, 10), "admin", "总校区"));
    const struct {
        const char *what;
        Lesson l;
        const char *starts;  // empty: booked
    } cases[] = {
        {"same coach, overlapping", lesson(kLi, coach, QStringLiteral("粤B9999学"), 9, 11),
         "教练刘教练在06-03 09:00至10:00已有学员张三"},
        {"same car", lesson(kLi, QStringLiteral("陈教练"), car, 9, 10), "车辆粤B1234学在"},
        {"same trainee",
         lesson(kZhang, QStringLiteral("陈教练"), QStringLiteral("粤B8888学"), 9, 10),
         "学员110101199001011234在"},
        {"back to back", lesson(kLi, coach, car, 10, 11), ""},
    };
    for (const auto &c : cases) {
        auto r = bookLesson(env->db(), c.l, "admin", "总校区");
        if (QByteArray(c.starts).isEmpty()) {
            EXPECT_TRUE(r) << c.what << r.message().toStdString();
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_TRUE(r.message().startsWith(QString::fromUtf8(c.starts)))
                << c.what << ": " << r.message().toStdString();
        }
    }
    // A cancelled lesson frees its hour; moving into a taken hour is refused the same way.
    auto first = week(env->db(), coach, kDay.addDays(-2));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    ASSERT_TRUE(cancelLesson(env->db(), first->front().iid).ok);
    EXPECT_TRUE(bookLesson(env->db(), lesson(kLi, QStringLiteral("陈教练"), car, 9, 10), "admin",
                           "总校区"));
    const Status moved = moveLesson(env->db(), first->back().iid, at(9, 30), at(10, 30));
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.message.contains(QStringLiteral("车辆粤B1234学")))
        << moved.message.toStdString();
}

TEST_P(Lessons, TheBookingRulesComeFirst) {
    ASSERT_TRUE(execSql(env->db(), QStringLiteral("insert into cl_bxjlb(cphm,dqrq) "
                                                  "values('粤B0001学','2026-06-01')"))
                    .ok);
    Lesson subject3 = lesson(kZhang, QStringLiteral("刘教练"), QStringLiteral("粤B1234学"), 9, 10);
    subject3.km = 3;
    Lesson wangTwo = lesson(kWang, QStringLiteral("刘教练"), QStringLiteral("粤B1234学"), 9, 10);
    Lesson wangThree = wangTwo;
    wangThree.km = 3;
    const struct {
        const char *what;
        Lesson l;
        QString message;
    } cases[] = {
        {"ends before it starts", lesson(kZhang, "刘教练", "粤B1234学", 10, 9),
         QStringLiteral("课时的开始和结束时间不对！")},
        {"unknown trainee", lesson(QStringLiteral("x"), "刘教练", "粤B1234学", 9, 10),
         QStringLiteral("没有这个学员：x")},
        {"subject 3 before subject 2 is passed", subject3,
         QStringLiteral("学员正在学科目2，不能预约科目3的课！")},
        {"subject 2 after it is passed", wangTwo,
         QStringLiteral("学员正在学科目3，不能预约科目2的课！")},
        {"insurance expired", lesson(kZhang, "刘教练", "粤B0001学", 9, 10),
         QStringLiteral("车辆粤B0001学的保险已于2026-06-01到期，不能排课！")},
        {"subject 3 after subject 2 is passed", wangThree, QString()},
    };
    for (const auto &c : cases) EXPECT_EQ(checkLesson(env->db(), c.l).message, c.message) << c.what;
}

TEST_P(Lessons, TwoWorkstationsBookingOneCoachAtOnceOneSucceeds) {
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> booked{0};
        auto worker = [&](int which) {
            const QString name = QStringLiteral("ws%1_%2").arg(which).arg(round);
            {
                auto db = Db::open(env->dbhouse().centralConfig(env->server()), name);
                if (!db) return;
                Lesson l = lesson(which == 0 ? kZhang : kLi, QStringLiteral("刘教练"),
                                  QStringLiteral("粤B%1学").arg(which), 8 + round, 9 + round);
                if (bookLesson(*db, l, "admin", "总校区")) ++booked;
            }
            Db::close(name);
        };
        QThread *a = QThread::create(worker, 0), *b = QThread::create(worker, 1);
        a->start();
        b->start();
        a->wait();
        b->wait();
        delete a;
        delete b;
        EXPECT_EQ(booked.load(), 1) << "round " << round;
    }
    EXPECT_EQ(test::exams::count(env->db(), QStringLiteral("select count(*) from jx_ycb")),
              kRounds);
}

TEST_P(Lessons, TheServerRefusesAnOverlapWrittenAroundTheProgram) {
    ASSERT_TRUE(bookLesson(env->db(), lesson(kZhang, "刘教练", "粤B1234学", 9, 10), "a", "b"));
    // A row of the five columns alone is a lesson, and the database refuses the overlap.
    const Status s =
        execSql(env->db(), QStringLiteral("insert into jx_ycb(sfzh,jlxm,cphm,kssj,jssj) values("
                                          "'110101199202022345','刘教练','粤B7777学',"
                                          "'2026-06-03 09:30:00','2026-06-03 10:30:00')"));
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(
        execSql(env->db(), QStringLiteral("insert into jx_ycb(sfzh,jlxm,cphm,kssj,jssj) values("
                                          "'110101199202022345','刘教练','粤B7777学',"
                                          "'2026-06-03 10:00:00','2026-06-03 11:00:00')"))
            .ok);
}

TEST_P(Lessons, TheWeekBoardBooksAndCancelsByKeys) {
    ASSERT_TRUE(execSql(env->db(), QStringLiteral("insert into jx_jlb(jlxm) values('刘教练')")).ok);
    ASSERT_TRUE(execSql(env->db(), QStringLiteral("update xjx_xyb set jlxm='刘教练', "
                                                  "jlcph='粤B1234学'"))
                    .ok);
    env->loginAs(QStringLiteral("admin"));
    TFormpkb w(env->ctx());
    QTableWidget *board = w.board();
    // Wednesday of this week, 09:00.
    board->setCurrentCell(9 - TFormpkb::kFirstHour, 2);
    board->setFocus();
    QTest::keyClick(board, Qt::Key_Return);
    ASSERT_EQ(w.lessons().size(), 1u) << env->ui().lastText().toStdString();
    EXPECT_EQ(w.lessons().front().start.time(), QTime(9, 0));
    EXPECT_EQ(w.lessons().front().cphm, QStringLiteral("粤B1234学"));
    EXPECT_FALSE(board->item(9 - TFormpkb::kFirstHour, 2)->text().isEmpty());
    // The same slot again: the coach is taken, said in words; nothing added.
    QTest::keyClick(board, Qt::Key_Return);
    EXPECT_TRUE(env->ui().lastText().startsWith(QStringLiteral("教练刘教练在")))
        << env->ui().lastText().toStdString();
    EXPECT_EQ(w.lessons().size(), 1u);

    env->ui().answers.push_back(true);
    QTest::keyClick(board, Qt::Key_Delete);
    EXPECT_TRUE(w.lessons().empty());
    QTest::keyClick(board, Qt::Key_PageDown);
    EXPECT_TRUE(w.lessons().empty());
}

TEST(LessonCalendar, ACoachsLessonsAsAnICalendarFile) {
    Lesson l = lesson(kZhang, QStringLiteral("刘教练"), QStringLiteral("粤B1234学"), 9, 10);
    l.iid = 7;
    l.name = QStringLiteral("张三");
    const QString ics = QString::fromUtf8(icsOf({l}, QStringLiteral("刘,教练")));
    EXPECT_TRUE(ics.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    EXPECT_TRUE(ics.contains(QStringLiteral("DTSTART:20260603T090000\r\n")));
    EXPECT_TRUE(ics.contains(QStringLiteral("DTEND:20260603T100000\r\n")));
    EXPECT_TRUE(ics.contains(QStringLiteral("SUMMARY:科目2 张三（粤B1234学）\r\n")));
    EXPECT_TRUE(ics.contains(QStringLiteral("DESCRIPTION:教练刘\\,教练\r\n")));
    EXPECT_TRUE(ics.endsWith(QStringLiteral("END:VCALENDAR\r\n")));
}

QV_BOTH_BACKENDS(Lessons);

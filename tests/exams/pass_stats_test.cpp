#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <QMap>
#include <array>

#include "admin/admin_ops.h"
#include "app/dates.h"
#include "exam_support.h"
#include "exams/exam_results.h"
#include "exams/pass_stats.h"
#include "exams/ui/pass_stats_window.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {

const QString kYes = QStringLiteral("是"), kNo = QStringLiteral("否");

// Four students whose sittings are counted by hand below:
//  A (王, subject 3 with 李, 总校区): subject 1 passed 01-05; subject 2 failed 02-10 and
//    passed its first make-up 03-01; subject 3 passed 03-15.
//  B (王, no subject-3 coach, 东校区): subject 1 failed 01-05 and 01-20, passed 02-03;
//    subject 2 passed 03-02; subject 3 failed 03-20.
//  C (赵, 总校区): subject 1 only on the zero date (no sitting); subject 4 passed 04-01.
//  D: a subject-1 result without a date, a subject-2 exam booked but not yet taken
//    (no sittings).
void addFixture(const Db &db) {
    addStudent(db, QStringLiteral("110101200001010001"),
               {{"jlxm", QStringLiteral("王")},
                {"jlxm3", QStringLiteral("李")},
                {"km2yyksrq", QDate(2026, 2, 10)},
                {"km2yyksjgf", kNo},
                {"km2bkksrq1", QDate(2026, 3, 1)},
                {"km2bkksjgf1", kYes},
                {"km3yyksrq", QDate(2026, 3, 15)},
                {"km3yyksjgf", kYes}},
               QStringLiteral("甲"));
    addStudent(db, QStringLiteral("110101200001010002"),
               {{"jlxm", QStringLiteral("王")},
                {"jlxm3", QStringLiteral("")},
                {"fxmc", QStringLiteral("东校区")},
                {"km1yyksjgf", kNo},
                {"km1bkksrq1", QDate(2026, 1, 20)},
                {"km1bkksjgf1", kNo},
                {"km1bkksrq2", QDate(2026, 2, 3)},
                {"km1bkksjgf2", kYes},
                {"km2yyksrq", QDate(2026, 3, 2)},
                {"km2yyksjgf", kYes},
                {"km3yyksrq", QDate(2026, 3, 20)},
                {"km3yyksjgf", kNo}},
               QStringLiteral("乙"));
    addStudent(db, QStringLiteral("110101200001010003"),
               {{"jlxm", QStringLiteral("赵")},
                {"km1yyksrq", QDate(1899, 12, 30)},
                {"km1yyksjgf", kNo},
                {"km4yyksrq", QDate(2026, 4, 1)},
                {"km4yyksjgf", kYes}},
               QStringLiteral("丙"));
    addStudent(db, QStringLiteral("110101200001010004"),
               {{"jlxm", QStringLiteral("赵")},
                {"km1yyksrq", QVariant()},
                {"km2yyksrq", QDate(2026, 3, 5)},
                {"km2yyksjgf", QStringLiteral("")}},
               QStringLiteral("丁"));
}

struct Expected {
    const char *key;
    qint64 sittings, passes, first, firstPasses;
    const char *firstRate, *overallRate;
};

PassStatsFilter filter(PassGrouping by, const QString &from = {}, const QString &to = {},
                       const QString &branch = QStringLiteral("所有分校")) {
    PassStatsFilter f;
    f.by = by;
    f.from = from;
    f.to = to;
    f.branch = branch;
    return f;
}

void expectRow(const PassStatsRow &r, const Expected &e) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(r.key, QString::fromUtf8(e.key));
    EXPECT_EQ(r.sittings, e.sittings);
    EXPECT_EQ(r.passes, e.passes);
    EXPECT_EQ(r.firstSittings, e.first);
    EXPECT_EQ(r.firstPasses, e.firstPasses);
    EXPECT_EQ(r.firstRateText(), QString::fromUtf8(e.firstRate));
    EXPECT_EQ(r.overallRateText(), QString::fromUtf8(e.overallRate));
}

}  // namespace

TEST(PassStatsRates, NoSittingGivesNoRateInsteadOfDividing) {
    PassStatsRow r;
    EXPECT_EQ(r.firstRateBp(), -1);
    EXPECT_EQ(r.overallRateText(), "");
    r.sittings = 7;
    r.passes = 4;
    EXPECT_EQ(r.overallRateText(), "57.14%");
    EXPECT_EQ(r.firstRateText(), "");
}

class PassStatsByKey : public BackendTest {};

TEST_P(PassStatsByKey, GroupsAgreeWithAHandCount) {
    addFixture(env->db());
    const struct {
        PassStatsFilter f;
        std::vector<Expected> rows;
        Expected total;
    } cases[] = {
        {filter(PassGrouping::Subject),
         {{"科目1", 4, 2, 2, 1, "50%", "50%"},
          {"科目2", 3, 2, 2, 1, "50%", "66.67%"},
          {"科目3", 2, 1, 2, 1, "50%", "50%"},
          {"科目4", 1, 1, 1, 1, "100%", "100%"}},
         {"合计", 10, 6, 7, 4, "57.14%", "60%"}},
        // Subject 3 of B falls back to his subject-2 coach.
        {filter(PassGrouping::Coach),
         {{"李", 1, 1, 1, 1, "100%", "100%"},
          {"王", 8, 4, 5, 2, "40%", "50%"},
          {"赵", 1, 1, 1, 1, "100%", "100%"}},
         {"合计", 10, 6, 7, 4, "57.14%", "60%"}},
        {filter(PassGrouping::Branch),
         {{"东校区", 5, 2, 3, 1, "33.33%", "40%"}, {"总校区", 5, 4, 4, 3, "75%", "80%"}},
         {"合计", 10, 6, 7, 4, "57.14%", "60%"}},
        {filter(PassGrouping::Month),
         {{"2026-01", 3, 1, 2, 1, "50%", "33.33%"},
          {"2026-02", 2, 1, 1, 0, "0%", "50%"},
          {"2026-03", 4, 3, 3, 2, "66.67%", "75%"},
          {"2026-04", 1, 1, 1, 1, "100%", "100%"}},
         {"合计", 10, 6, 7, 4, "57.14%", "60%"}},
        // Both ends of the period count; a key with make-ups only has no first rate.
        {filter(PassGrouping::Subject, "2026-02-03", "2026-03-20"),
         {{"科目1", 1, 1, 0, 0, "", "100%"},
          {"科目2", 3, 2, 2, 1, "50%", "66.67%"},
          {"科目3", 2, 1, 2, 1, "50%", "50%"}},
         {"合计", 6, 4, 4, 2, "50%", "66.67%"}},
        {filter(PassGrouping::Subject, {}, {}, QStringLiteral("东校区")),
         {{"科目1", 3, 1, 1, 0, "0%", "33.33%"},
          {"科目2", 1, 1, 1, 1, "100%", "100%"},
          {"科目3", 1, 0, 1, 0, "0%", "0%"}},
         {"合计", 5, 2, 3, 1, "33.33%", "40%"}},
        {filter(PassGrouping::Branch, "2027-01-01"), {}, {"合计", 0, 0, 0, 0, "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(groupingCaption(c.f.by).toStdString() + " " + c.f.from.toStdString() + " " +
                     c.f.branch.toStdString());
        auto s = passStats(env->db(), c.f);
        ASSERT_TRUE(s) << s.message().toStdString();
        ASSERT_EQ(s->rows.size(), qsizetype(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) expectRow(s->rows[qsizetype(i)], c.rows[i]);
        expectRow(s->total, c.total);
    }
}

TEST_P(PassStatsByKey, ADateThatIsNoDateIsRefusedBeforeAnyQuery) {
    addFixture(env->db());
    const struct {
        QString from, to, control;
    } cases[] = {{"2026-13-01", {}, "Edit1"}, {{}, "二月", "Edit2"}};
    for (const auto &c : cases) {
        auto s = passStats(env->db(), filter(PassGrouping::Subject, c.from, c.to));
        ASSERT_FALSE(s);
        EXPECT_EQ(s.message(), passstats::kBadPeriod);
        EXPECT_EQ(s.status().control, c.control);
    }
}

// The demo school's typed pass-rate records agree, coach by coach, with the sittings
// its students' examination progress holds.
TEST_P(PassStatsByKey, DemoRecordsAgreeWithTheProgressPerCoach) {
    admin::DemoOptions o;
    o.students = 80;
    o.today = QDate(2026, 3, 1);
    ASSERT_TRUE(admin::fillDemo(env->db(), o));
    auto stats = passStats(env->db(), filter(PassGrouping::Coach));
    ASSERT_TRUE(stats) << stats.message().toStdString();
    ASSERT_GT(stats->total.sittings, 0);
    int coaches = 0;
    for (const PassStatsRow &r : stats->rows) {
        if (r.key == passstats::kNoCoach) continue;
        ++coaches;
        Query q(env->db(), QStringLiteral("select sum(zrs),sum(hgrs),sum(whgrs) from jx_hgtjb "
                                          "where jlxm= :jlxm"));
        q.bind(QStringLiteral(":jlxm"), r.key);
        ASSERT_TRUE(q.exec() && q.next()) << q.error().toStdString();
        EXPECT_EQ(q.value(0).toLongLong(), r.sittings) << r.key.toStdString();
        EXPECT_EQ(q.value(1).toLongLong(), r.passes) << r.key.toStdString();
        EXPECT_EQ(q.value(2).toLongLong(), r.sittings - r.passes) << r.key.toStdString();
    }
    EXPECT_GT(coaches, 2);
}

// The sittings read the plain way, one select per attempt column joined by "union all"
// and grouped by key; its rows made into figures as the view shows them. The grouping
// statement must give exactly these.
QStringList unionFigures(const Db &db, const PassStatsFilter &f) {
    QStringList parts;
    for (int s = 1; s <= 4; ++s) {
        const QString coach =
            s == 3 ? QStringLiteral("coalesce(nullif(jlxm3,''),jlxm)") : QStringLiteral("jlxm");
        for (int k = 0; k < attemptCount(s); ++k)
            parts << QStringLiteral(
                         "select %1 as km,%2 as f,case when %3='是' then 1 else 0 end "
                         "as p,%4 as jl,fxmc,%5 as rq from xjx_xyb where %5 is not "
                         "null and %3 in ('是','否')")
                         .arg(s)
                         .arg(k == 0 ? 1 : 0)
                         .arg(attemptResultColumn(s, k), coach, attemptDateColumn(s, k));
    }
    const QString key = f.by == PassGrouping::Subject  ? "km"
                        : f.by == PassGrouping::Coach  ? "jl"
                        : f.by == PassGrouping::Branch ? "fxmc"
                                                       : "rq";
    QString where = "rq> :zero";
    if (!f.from.isEmpty()) where += " and rq>= :rq0";
    if (!f.to.isEmpty()) where += " and rq<= :rq1";
    if (f.branch != "所有分校") where += " and fxmc= :fxmc";
    Query q(db, QStringLiteral("select %1,count(*),sum(p),sum(f),sum(f*p) from (%2) t where %3 "
                               "group by %1 order by %1")
                    .arg(key, parts.join(" union all "), where));
    q.bind(":zero", QDate(1899, 12, 30));
    if (!f.from.isEmpty()) q.bind(":rq0", QDate::fromString(f.from, Qt::ISODate));
    if (!f.to.isEmpty()) q.bind(":rq1", QDate::fromString(f.to, Qt::ISODate));
    if (f.branch != "所有分校") q.bind(":fxmc", f.branch);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    QMap<QString, std::array<qint64, 4>> byKey;
    std::array<qint64, 4> total{};
    while (q.next()) {
        QString k = q.value(0).isNull() ? QString() : q.value(0).toString().trimmed();
        if (f.by == PassGrouping::Subject) k = "科目" + k;
        if (f.by == PassGrouping::Month) k = dbv::dateText(q.value(0)).left(7);
        if (k.isEmpty()) k = passstats::kNoCoach;
        for (int i = 0; i < 4; ++i) {
            byKey[k][i] += q.value(i + 1).toLongLong();
            total[i] += q.value(i + 1).toLongLong();
        }
    }
    QStringList out;
    byKey.insert(passstats::kTotal, total);
    for (auto it = byKey.begin(); it != byKey.end(); ++it)
        if (it.key() != passstats::kTotal)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(it.key())
                       .arg(it.value()[0])
                       .arg(it.value()[1])
                       .arg(it.value()[2])
                       .arg(it.value()[3]);
    out << QStringLiteral("%1 %2 %3 %4 %5")
               .arg(passstats::kTotal)
               .arg(total[0])
               .arg(total[1])
               .arg(total[2])
               .arg(total[3]);
    return out;
}

QStringList figures(const PassStats &s) {
    QStringList out;
    for (const PassStatsRow &r : s.rows + QList<PassStatsRow>{s.total})
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.key)
                   .arg(r.sittings)
                   .arg(r.passes)
                   .arg(r.firstSittings)
                   .arg(r.firstPasses);
    return out;
}

// Students whose sixteen attempts run through every kind of date (none, the zero date,
// both ends of the period, outside it) and result (none, empty, 是, 否, 缺考), with
// coaches and branches missing, empty or blank.
void addEveryKindOfAttempt(const Db &db) {
    const QVariant dates[] = {QVariant(),         QDate(1899, 12, 30), QDate(2026, 2, 1),
                              QDate(2026, 2, 28), QDate(2026, 1, 31),  QDate(2026, 3, 1),
                              QDate(2026, 2, 14)};
    const QVariant results[] = {QVariant(), QString(""), kYes, kNo, QStringLiteral("缺考"),
                                kYes,       kNo};
    const QVariant coaches[] = {QStringLiteral("王"), QVariant(), QString(""), QStringLiteral(" "),
                                QStringLiteral("赵")};
    const QVariant branches[] = {QStringLiteral("总校区"), QStringLiteral("东校区"), QVariant()};
    int n = 0;
    for (int i = 0; i < 35; ++i) {
        QVariantMap cols{
            {"jlxm", coaches[i % 5]}, {"jlxm3", coaches[(i / 5) % 5]}, {"fxmc", branches[i % 3]}};
        for (int s = 1; s <= 4; ++s)
            for (int k = 0; k < attemptCount(s); ++k, ++n) {
                cols[attemptDateColumn(s, k)] = dates[(n * 3 + i) % 7];
                cols[attemptResultColumn(s, k)] = results[(n + i * 2) % 7];
            }
        addStudent(db, QStringLiteral("2201012000010100%1").arg(i, 2, 10, QLatin1Char('0')), cols,
                   QStringLiteral("学员%1").arg(i));
    }
}

TEST_P(PassStatsByKey, GroupingCountsWhatOneSelectPerAttemptColumnCounts) {
    addFixture(env->db());
    addEveryKindOfAttempt(env->db());
    int compared = 0;
    for (PassGrouping by :
         {PassGrouping::Subject, PassGrouping::Coach, PassGrouping::Branch, PassGrouping::Month})
        for (const auto &[from, to, branch] :
             {std::tuple{"", "", "所有分校"}, std::tuple{"2026-02-01", "2026-02-28", "所有分校"},
              std::tuple{"", "2026-01-31", "东校区"}, std::tuple{"2026-03-01", "", "总校区"}}) {
            const PassStatsFilter f = filter(by, from, to, branch);
            SCOPED_TRACE(groupingCaption(by).toStdString() + " " + from + " " + to + " " + branch);
            const QStringList expected = unionFigures(env->db(), f);
            ASSERT_GT(expected.size(), 1);
            auto whole = passStats(env->db(), f);
            ASSERT_TRUE(whole) << whole.message().toStdString();
            EXPECT_EQ(figures(*whole), expected);
            // Read in parts, the students give the same figures as read at once.
            int parts = 0;
            auto inParts = passStats(env->db(), f, [&](int, int) { return ++parts > 0; });
            ASSERT_TRUE(inParts);
            EXPECT_EQ(parts, 10);
            EXPECT_EQ(figures(*inParts), expected);
            ++compared;
        }
    EXPECT_EQ(compared, 16);
}

class PassStatsWindow : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        env->ctx().lines = PermissionLines({"所有"});
        addFixture(env->db());
    }
    static void click(QWidget &w, const char *name) {
        auto *b = w.findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static QStringList column(const QTableView &grid, int col) {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, col).data().toString();
        return out;
    }
    static QList<qreal> bars(const TFormhgltj &w, int set) {
        auto series = w.chartView()->chart()->series();
        if (series.size() != 1) return {};
        auto *bars = qobject_cast<QBarSeries *>(series.first());
        QList<qreal> out;
        for (int i = 0; bars && i < bars->barSets().at(set)->count(); ++i)
            out << bars->barSets().at(set)->at(i);
        return out;
    }
};

TEST_P(PassStatsWindow, TableAndChartShowTheRatesOfTheChosenGrouping) {
    TFormhgltj w(env->ctx());
    auto *grid = w.findChild<QTableView *>("DBGrid1");
    ASSERT_NE(grid, nullptr);
    // Opened by subject: four subjects and the total line; column 0 is "序号".
    EXPECT_EQ(column(*grid, 1), (QStringList{"科目1", "科目2", "科目3", "科目4", "合计"}));
    EXPECT_EQ(column(*grid, 7), (QStringList{"50%", "66.67%", "50%", "100%", "60%"}));
    EXPECT_EQ(bars(w, 0), (QList<qreal>{50, 50, 50, 100}));
    EXPECT_EQ(bars(w, 1), (QList<qreal>{50, 66.67, 50, 100}));

    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("按分校");
    click(w, "spSkinButton1");
    EXPECT_EQ(column(*grid, 1), (QStringList{"东校区", "总校区", "合计"}));
    EXPECT_EQ(column(*grid, 6), (QStringList{"33.33%", "75%", "57.14%"}));
    EXPECT_EQ(bars(w, 0), (QList<qreal>{33.33, 75}));

    // A period that is no date is refused and the last figures stay.
    w.findChild<QLineEdit *>("Edit1")->setText("2026-02-30");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), passstats::kBadPeriod);
    EXPECT_EQ(column(*grid, 1), (QStringList{"东校区", "总校区", "合计"}));
}

// The count goes through the students part by part, showing how far it is; stopped, it
// leaves the last figures and says nothing.
TEST_P(PassStatsWindow, ACountShowsItsProgressAndStoppedLeavesTheLastFigures) {
    TFormhgltj w(env->ctx());
    auto *grid = w.findChild<QTableView *>("DBGrid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(env->ui().progressSteps, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(column(*grid, 2), (QStringList{"4", "3", "2", "1", "10"}));

    env->ui().progressSteps.clear();
    env->ui().cancelAt = 30;
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("按分校");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().progressSteps, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(column(*grid, 1), (QStringList{"科目1", "科目2", "科目3", "科目4", "合计"}));
    EXPECT_TRUE(env->ui().messages.empty());

    env->ui().cancelAt = -1;
    click(w, "spSkinButton1");
    EXPECT_EQ(column(*grid, 1), (QStringList{"东校区", "总校区", "合计"}));
}

TEST_P(PassStatsWindow, TheChartIsSavedAsAPicture) {
    TFormhgltj w(env->ctx());
    w.resize(1100, 500);
    QTemporaryDir dir;
    const QString path = dir.filePath("合格率");
    env->ui().files = {path, QString()};
    click(w, "spSkinButton4");
    QImage saved(path + ".png");
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(saved.width(), 100);
    // Cancelling the file dialog writes nothing.
    click(w, "spSkinButton4");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(env->ui().messages.empty());
}

// The figures stand above their bars in the text colour and never wider than a bar;
// with too many bars for them they are left to the hover and the table. The chart
// says what it shows on both axes.
TEST_P(PassStatsWindow, TheFiguresOnTheBarsStayReadableWhateverTheNumberOfBars) {
    TFormhgltj w(env->ctx());
    w.resize(1366, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct {
        const char *grouping, *axis;
        int coaches;  // added before the count, each with "66.67%"
        int shown;    // 1: figures shown, 0: left to the hover, -1: whichever fits
    } cases[] = {{"按科目", "科目", 0, 1}, {"按教练", "教练", 12, -1}, {"按教练", "教练", 60, 0}};
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.grouping) + " " + std::to_string(c.coaches));
        for (; added < c.coaches; ++added)
            for (int s = 0; s < 3; ++s)
                addStudent(env->db(),
                           QStringLiteral("3101012000%1%2")
                               .arg(added, 6, 10, QLatin1Char('0'))
                               .arg(s, 2, 10, QLatin1Char('0')),
                           {{"jlxm", QStringLiteral("教练%1").arg(added)},
                            {"km2yyksrq", QDate(2026, 3, 2)},
                            {"km2yyksjgf", s < 2 ? kYes : kNo}},
                           QStringLiteral("学员%1").arg(s));
        w.findChild<QComboBox *>("ComboBox1")->setCurrentText(QString::fromUtf8(c.grouping));
        click(w, "spSkinButton1");
        // The chart lays itself out, then the figures are fitted to it.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QChart *chart = w.chartView()->chart();
        ASSERT_EQ(chart->series().size(), 1);
        auto *series = qobject_cast<QBarSeries *>(chart->series().first());
        ASSERT_NE(series, nullptr);
        EXPECT_FALSE(chart->title().isEmpty());
        ASSERT_EQ(chart->axes(Qt::Horizontal).size(), 1);
        EXPECT_EQ(chart->axes(Qt::Horizontal).first()->titleText(), QString::fromUtf8(c.axis));
        ASSERT_EQ(chart->axes(Qt::Vertical).size(), 1);
        EXPECT_EQ(chart->axes(Qt::Vertical).first()->titleText(), "合格率");
        EXPECT_EQ(series->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
        for (QBarSet *set : series->barSets())
            EXPECT_EQ(set->labelColor(), w.palette().color(QPalette::WindowText));
        qreal widest = 0;
        const QFontMetricsF m(series->barSets().first()->labelFont());
        for (const PassStatsRow &r : w.stats().rows)
            for (const QString &t : {r.firstRateText(), r.overallRateText()})
                widest = std::max(widest, m.horizontalAdvance(t));
        const int bars = int(w.stats().rows.size());
        ASSERT_GE(bars, c.coaches);
        const qreal barWidth =
            chart->plotArea().width() / bars * series->barWidth() / series->count();
        if (c.shown >= 0) EXPECT_EQ(series->isLabelsVisible(), c.shown == 1);
        if (series->isLabelsVisible()) {
            EXPECT_TRUE(qFuzzyIsNull(series->labelsAngle()));
            EXPECT_LE(widest, barWidth);
        }
    }
}

QV_BOTH_BACKENDS(PassStatsByKey);
QV_BOTH_BACKENDS(PassStatsWindow);

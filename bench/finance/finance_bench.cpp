// The fee queries of a large school: 200,000 students over ten years with 400,000
// receipts and 1,000,000 receipt lines. Each program operation runs beside the same
// SQL sent directly through QSqlQuery, so the program's own share reads as a ratio:
//   - the receipt list of one year as the fee window opens it: the row identities, the
//     first page of rows and the two totals; and the same without a date filter (the
//     window's first opening);
//   - the payment statistics per student and day over half a year and a whole year;
//   - the payment position of every student: the row identities and the five sums;
//   - saving one tuition receipt with three lines and the student's balance.
//
//   finance_bench [--benchmark_filter=...]
// SQLite always; PostgreSQL as well when QUORVEL_BENCH_PG_PORT names a server (user
// postgres or QUORVEL_BENCH_PG_USER). The query plans of the statements are printed to
// stderr once per backend.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "admin/admin_ops.h"
#include "admin/bulk_insert.h"
#include "app/paged_model.h"
#include "finance/fee_queries.h"
#include "finance/fee_receipt.h"

using namespace qv;
using namespace qv::finance;

namespace {

// Fixed sizes of the generated data: each of the 200,000 students gets two receipts (400,000) with
// three and two lines (1,000,000), and i % kBranches picks one of 20 branches.
constexpr int kStudents = 200000;
constexpr int kBranches = 20;
// Every date in the data and the filters is counted from this fixed day, not the clock, so runs on
// different days fill and query identical rows.
const QDate kToday(2025, 6, 30);
// Ten years back plus one day, 2015-07-01, so the range kFirstDay..kToday holds 3,653 days (three
// leap days) with kToday as its last day.
const QDate kFirstDay = kToday.addYears(-10).addDays(1);

const char *backendName(Backend b) {
    return b == Backend::Sqlite ? "sqlite" : "postgres";
}

// Money goes to PostgreSQL as a two-decimal string and to SQLite as a double; every bound amount
// in the fill and the direct statements passes through here so both sides write the same
// representation.
QVariant money(Backend b, const Money &m) {
    return b == Backend::Postgres ? QVariant(m.toFixed2()) : QVariant(m.toDouble());
}

// Branch 0 gets its own name; the others are numbered with two zero-padded digits, so i = 5 gives
// 第05分校, and the same i yields the same string wherever branchName is called.
QString branchName(int i) {
    return i == 0 ? QStringLiteral("总校区")
                  : QStringLiteral("第%1分校").arg(i, 2, 10, QLatin1Char('0'));
}

// ---- the school ------------------------------------------------------------------------

struct School {
    // Holds the SQLite file and the directory admin::initialise works in; it is removed when the
    // School is destroyed.
    QTemporaryDir dir;
    Backend backend = Backend::Sqlite;
    // Name of the PostgreSQL database the fill creates; left empty for SQLite, and the destructor
    // only drops a database when it is set.
    QString database;
    Db db;
    // Set when setup failed; school() then returns null for this backend on every later call
    // instead of trying again.
    QString error;
    // Shared by both save benchmarks of a backend, so the receipt numbers and the students they
    // pick keep advancing across them and a second run never inserts a djh that is already there.
    int saved = 0;  // receipts the save benchmark has added

    ~School() {
        // The handle held in db is released before the named connection is closed, so no copy of
        // it is still alive at that point.
        const QString name = db.connectionName();
        db = Db();
        if (!name.isEmpty()) Db::close(name);
        // The benchmark database is dropped through a separate connection to the postgres
        // database, since a database cannot be dropped from a connection to itself; with (force)
        // ends any session still attached.
        if (backend == Backend::Postgres && !database.isEmpty()) {
            DbConfig admin = config(QStringLiteral("postgres"));
            if (auto d = Db::open(admin, QStringLiteral("finbench_drop")))
                execSql(
                    *d,
                    QStringLiteral("drop database if exists \"%1\" with (force)").arg(database));
            Db::close(QStringLiteral("finbench_drop"));
        }
    }

    // For SQLite the name is ignored and the file lives under dat/ in the temporary directory; for
    // PostgreSQL host, user and password come from the environment with defaults, and the port is
    // 0 when the variable is missing or not a number.
    DbConfig config(const QString &name) const {
        DbConfig c;
        c.backend = backend;
        if (backend == Backend::Sqlite) {
            c.file = QDir(dir.path()).filePath(QStringLiteral("dat/qvjxgl.db"));
        } else {
            c.host = qEnvironmentVariable("QUORVEL_BENCH_PG_HOST", QStringLiteral("127.0.0.1"));
            c.port = qEnvironmentVariable("QUORVEL_BENCH_PG_PORT").toInt();
            c.user = qEnvironmentVariable("QUORVEL_BENCH_PG_USER", QStringLiteral("postgres"));
            c.password = qEnvironmentVariable("QUORVEL_BENCH_PG_PASSWORD");
            c.database = name;
        }
        return c;
    }
};

// Writes all students, receipts, lines and opening amounts in one transaction through four bulk
// inserters; any failing add or finish returns its status at once and the transaction is left
// uncommitted.
Status fill(School &s) {
    const Backend b = s.backend;
    auto t = Transaction::begin(s.db);
    if (!t) return t.status();
    admin::BulkInsert students(
        s.db, QStringLiteral("xjx_xyb"),
        QString::fromLatin1("xyxm,pyzjh,xb,sfzh,lxdh,gddh,bmrq,dabh,bkcx,fxmc,czy,xfje,yfkje,qkje,"
                            "bkje,qtje,jlxm,sflq")
            .split(QLatin1Char(',')));
    admin::BulkInsert receipts(
        s.db, QStringLiteral("jx_fyb"),
        QString::fromLatin1("djh,djrq,jsr,sqr,fylx,je,bz,sfzf,fybz,sfzh,bkcx,zje,lxdh,fxmc,sfbk,"
                            "fzr,skfs,tjr,fdje,sffd,skbz")
            .split(QLatin1Char(',')));
    admin::BulkInsert lines(
        s.db, QStringLiteral("jx_fymxb"),
        QString::fromLatin1("djh,xyxm,lxdh,cx,mc,dw,sl,dj,je,drq,bz,czy,sfzh,sfzf,fxmc")
            .split(QLatin1Char(',')));
    admin::BulkInsert openings(
        s.db, QStringLiteral("x_qcjeb"),
        QString::fromLatin1("sfzh,xm,qcje,fdmc,sfbk").split(QLatin1Char(',')));

    // The name tables are indexed by i % 11 and (i / 11) % 12, so names repeat in a fixed pattern:
    // 王芳 is the name of every i with i % 11 == 1 and (i / 11) % 12 == 1.
    static const char *surnames[] = {"张", "王", "李", "赵", "刘",  "陈",
                                     "杨", "黄", "周", "吴", "欧阳"};
    static const char *given[] = {"伟", "芳", "娜", "秀英", "敏",   "静",
                                  "丽", "强", "磊", "明轩", "子涵", "浩然"};
    static const char *classes[] = {"C1", "C1", "C1", "C2", "B2", "A1"};
    static const char *coaches[] = {"刘建国", "陈志强", "王海涛", "李永刚", "赵明"};
    // Days in the ten-year range, 3,653; enrolment dates spread the students evenly across them.
    const int days = kFirstDay.daysTo(kToday) + 1;
    // Counts receipts per day so numbers on one day run 1, 2, 3; the map is keyed by the yyMMdd
    // text of the date.
    std::map<QString, int> perDay;  // receipts numbered per day, as the fee window does
    // Builds CW, the date as yyMMdd, 001 and a five-digit day counter: the first receipt on
    // 2024-01-01 becomes CW24010100100001, the second CW24010100100002.
    auto number = [&](const QDate &d) {
        const QString key = d.toString(QStringLiteral("yyMMdd"));
        return QStringLiteral("CW") + key +
               QStringLiteral("001%1").arg(++perDay[key], 5, 10, QLatin1Char('0'));
    };
    const QString no = QStringLiteral("否"), yes = QStringLiteral("是"),
                  other = QStringLiteral("其它");
    const QString income = QStringLiteral("收入");

    for (int i = 0; i < kStudents; ++i) {
        const QString name =
            QString::fromUtf8(surnames[i % 11]) + QString::fromUtf8(given[(i / 11) % 12]);
        // The 18-character sfzh is unique per student because i fills the last twelve digits;
        // receiptFor and the direct save rebuild it the same way to find existing students.
        const QString sfzh = QStringLiteral("440301%1").arg(i, 12, 10, QLatin1Char('0'));
        const QString phone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        // i * days / kStudents in 64 bits, since 199,999 × 3,653 exceeds the int range; i = 0
        // enrols on kFirstDay and i = 199,999 on day 3,652, which is kToday.
        const QDate enrolled = kFirstDay.addDays(qint64(i) * days / kStudents);
        const QString branch = branchName(i % kBranches);
        const QString cls = QString::fromLatin1(classes[i % 6]);
        const QString coach = QString::fromUtf8(coaches[i % 5]);
        // Tuition in cents from 300,000 to 420,000 in steps of 20,000: i = 0 gives 300,000, i = 1
        // gives 320,000, i = 6 gives 420,000.
        const Money tuition = Money::fromCents((3000 + (i % 7) * 200) * 100);

        // First receipt: tuition in three lines on the day of enrolment.
        const Money training = Money::fromCents(tuition.cents() * 6 / 10 - 18000);
        // For i = 0 the training line is 300,000 × 6 / 10 − 18,000 = 162,000 cents, so the first
        // receipt totals 162,000 + 15,000 + 3,000 = 180,000.
        const Money books = Money::fromCents(15000), photo = Money::fromCents(3000);
        const Money first = training + books + photo;
        // Second receipt: the rest of the tuition, or a make-up or other fee.
        const int kindPick = i % 4;
        // i % 4 of 0 or 1 picks the rest of the tuition (否), 2 a make-up fee (是), 3 another fee
        // (其它); half the students therefore pay the tuition off.
        const QString &kind2 = kindPick < 2 ? no : kindPick == 2 ? yes : other;
        // For 否 the second receipt is tuition minus first, 120,000 cents at i = 0; otherwise a fee
        // of 10,000, 15,000 or 20,000 cents by i % 3, e.g. 20,000 at i = 2.
        const Money second =
            kind2 == no ? tuition - first : Money::fromCents((100 + i % 3 * 50) * 100);
        // The second receipt falls 30 to 199 days after enrolment, clamped to kToday so students
        // enrolled in the last months get no receipt dated after it.
        const QDate later = std::min(kToday, enrolled.addDays(30 + i % 170));
        const bool opening = i % 20 == 0;  // paid before the program was used
        const Money openingAmount = Money::fromCents(50000);

        // Only 否 receipts and the opening amount count towards the paid sum; make-up and other
        // fees go to their own columns instead. At i = 0 paid is 180,000 + 120,000 + 50,000 =
        // 350,000 cents and owed is −50,000.
        Money paid = first + (kind2 == no ? second : Money());
        if (opening) paid += openingAmount;
        const Money owed = tuition - paid;
        // Values follow the column list given to the students inserter, position by position; a
        // student with i % 9 != 0 gets an empty second telephone.
        if (auto st = students.add(
                {name, QStringLiteral("zs"), i % 3 ? QStringLiteral("男") : QStringLiteral("女"),
                 sfzh, phone,
                 i % 9 ? QString() : QStringLiteral("0755%1").arg(i, 8, 10, QLatin1Char('0')),
                 dbv::date(b, enrolled), QStringLiteral("DA%1").arg(i, 8, 10, QLatin1Char('0')),
                 cls, branch, QStringLiteral("001"), money(b, tuition), money(b, paid),
                 money(b, owed), money(b, kind2 == yes ? second : Money()),
                 money(b, kind2 == other ? second : Money()), coach, no});
            !st)
            return st;

        // Both receipts of the student as one table, so the header and line loop below is written
        // once; each receipt's items sum to its total.
        const struct {
            QDate date;
            Money total;
            const QString &kind;
            std::vector<std::pair<QString, Money>> items;
        } rs[] = {
            {enrolled,
             first,
             no,
             {{QStringLiteral("培训费"), training},
              {QStringLiteral("资料费"), books},
              {QStringLiteral("照相费"), photo}}},
            {later, second, kind2,
             kind2 == no ? std::vector<std::pair<QString, Money>>{{QStringLiteral("培训费"),
                                                                   second - Money::fromCents(2000)},
                                                                  {QStringLiteral("体检费"),
                                                                   Money::fromCents(2000)}}
             : kind2 == yes
                 ? std::vector<std::pair<QString, Money>>{{QStringLiteral("补考费"),
                                                           second - Money::fromCents(1000)},
                                                          {QStringLiteral("服务费"),
                                                           Money::fromCents(1000)}}
                 : std::vector<std::pair<QString, Money>>{{QStringLiteral("其它费用"),
                                                           second - Money::fromCents(1000)},
                                                          {QStringLiteral("服务费"),
                                                           Money::fromCents(1000)}}},
        };
        for (const auto &r : rs) {
            // Numbers are drawn in student order, so a day's counter follows the order in which
            // students reach that day, not the order of their dates.
            const QString djh = number(r.date);
            // For every hundredth student (i % 100 == 7) both receipts and all their lines carry 是
            // in sfzf, the same value on header and lines.
            const QString voided = i % 100 == 7 ? yes : no;
            // The header amount je and fdje are zero; the receipt's total goes to zje, which is
            // what the totals and balance queries sum.
            if (auto st = receipts.add({djh,
                                        dbv::date(b, r.date),
                                        QStringLiteral("001"),
                                        name,
                                        QStringLiteral("学员交费"),
                                        money(b, Money()),
                                        sfzh,
                                        voided,
                                        income,
                                        sfzh,
                                        cls,
                                        money(b, r.total),
                                        phone,
                                        branch,
                                        r.kind,
                                        coach,
                                        QStringLiteral("现金"),
                                        QString(""),
                                        money(b, Money()),
                                        no,
                                        QString("")});
                !st)
                return st;
            for (const auto &[item, amount] : r.items) {
                // Quantity 1, so the unit price and the line amount are the same value.
                if (auto st = lines.add({djh, name, phone, cls, item, QStringLiteral("次"), 1.0,
                                         money(b, amount), money(b, amount), dbv::date(b, r.date),
                                         QString(""), QStringLiteral("001"), sfzh, voided, branch});
                    !st)
                    return st;
            }
        }
        // Every twentieth student (i % 20 == 0) gets an opening amount of 50,000 cents, 10,000
        // rows in all, matching the sum already added to paid.
        if (opening) {
            if (auto st = openings.add({sfzh, name, money(b, openingAmount), branch, no}); !st)
                return st;
        }
    }
    // Each inserter writes its remaining buffered rows before the commit; the first failure is
    // returned.
    for (admin::BulkInsert *bulk : {&students, &receipts, &lines, &openings})
        if (auto st = bulk->finish(); !st) return st;
    // The fill's commit waits for its log record even on a server that commits without
    // waiting (the test servers do): until the record is written no reader may mark the
    // rows committed in their pages, and the vacuum below could mark no page all-visible.
    if (b == Backend::Postgres)
        if (auto st = execSql(s.db, QStringLiteral("set local synchronous_commit = on")); !st)
            return st;
    // The commit sits after the set local, which only lasts for this transaction.
    if (Status c = t->commit(); !c) return c;
    // PostgreSQL's autovacuum analyses and vacuums new tables soon (the vacuum marks
    // their pages all-visible, which index-only scans rely on); do it now rather than
    // have it start in the middle of a measurement.
    if (b != Backend::Postgres) return Status::success();
    // A vacuum marks no page while a snapshot older than the fill is open anywhere on the
    // server (another client's transaction, an analyze autovacuum started during the
    // fill); autovacuum would come back later, the measurements do not wait for it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The vacuum runs after the commit and outside a transaction, which PostgreSQL requires; a
        // failing vacuum ends the fill with its status.
        if (Status v = execSql(s.db, QStringLiteral("vacuum analyze")); !v) return v;
        // Checks only the receipt table: pg_class must count at least as many all-visible pages as
        // pages before the loop stops; after ten tries the measurements start anyway.
        QSqlQuery marked(s.db.handle());
        if (marked.exec(QStringLiteral(
                "select relallvisible >= relpages from pg_class where relname = 'jx_fyb'")) &&
            marked.next() && marked.value(0).toBool())
            break;
        std::fprintf(stderr, "vacuum marked not every page all-visible; again in a second\n");
        QThread::sleep(1);
    }
    // The pages the fill and the vacuum changed are written out now, not by a checkpoint
    // in the middle of the measurements (a user without the right skips it).
    execSql(s.db, QStringLiteral("checkpoint"));
    return Status::success();
    return Status::success();
}

// Prints the plan of one statement to stderr once per backend; a failing explain prints the error
// and nothing else, and the benchmarks run regardless.
void printPlan(const School &s, const QString &title, const QString &sql,
               const QList<QPair<QString, QVariant>> &binds) {
    QSqlQuery q(s.db.handle());
    bool ok = false;
    if (s.backend == Backend::Sqlite) {
        // SQLite takes the same named binds as the measured statement, with dates converted as
        // runDirect converts them.
        q.prepare(QStringLiteral("explain query plan ") + sql);
        for (const auto &[name, value] : binds)
            q.bindValue(name, value.typeId() == QMetaType::QDate
                                  ? dbv::date(s.backend, value.toDate())
                                  : value);
        ok = q.exec();
    } else {
        // PostgreSQL does not prepare an EXPLAIN: the values go in as literals quoted by
        // the driver. Only this printout does so; the measured statements bind them.
        QString text = sql;
        // Longer names are replaced first so a name that is a prefix of another cannot be
        // substituted inside it: with :i1 and :i10, :i10 is replaced before :i1 would turn it into
        // a value followed by 0.
        auto sorted = binds;
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        for (const auto &[name, value] : sorted) {
            // Every value is formatted as a string field, dates as yyyy-MM-dd, so the driver adds
            // the quoting and escaping of a string literal.
            QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
            field.setValue(value.typeId() == QMetaType::QDate
                               ? value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                               : value.toString());
            text.replace(name, s.db.handle().driver()->formatValue(field));
        }
        // With analyze the statement is executed, so the printout includes real row counts and
        // timings.
        ok = q.exec(QStringLiteral("explain (analyze, buffers) ") + text);
    }
    if (!ok) {
        std::fprintf(stderr, "plan of %s failed: %s\n", qPrintable(title),
                     qPrintable(q.lastError().text()));
        return;
    }
    std::fprintf(stderr, "-- %s (%s)\n", qPrintable(title), backendName(s.backend));
    // SQLite's plan rows carry their text in the last column, PostgreSQL's in the only one.
    const int detail = s.backend == Backend::Sqlite ? q.record().count() - 1 : 0;
    while (q.next()) std::fprintf(stderr, "   %s\n", qPrintable(q.value(detail).toString()));
}

// The calendar year 2024, well inside the filled range, as text dates.
ReceiptFilter yearFilter() {
    ReceiptFilter f;
    f.from = QStringLiteral("2024-01-01");
    f.to = QStringLiteral("2024-12-31");
    return f;
}

// The ID/name/class box with a name: no date, so every receipt is looked at.
ReceiptFilter nameFilter() {
    ReceiptFilter f;
    f.idNameClass = QStringLiteral("王芳");
    return f;
}

// The last days days up to kToday: 180 gives 2025-01-01 to 2025-06-30, 365 gives 2024-06-30 to
// 2025-06-30.
StatisticsFilter statisticsFilter(int days) {
    StatisticsFilter f;
    f.from = kToday.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    f.to = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    return f;
}

// Prints the plans of the statements the benchmarks run, built from the same query functions and
// filters, so a plan can be matched to a measured statement.
void printPlans(const School &s) {
    // The optional from receiptQuery is dereferenced without a check, so a filter it rejects
    // cannot be used here.
    const Condition year = *receiptQuery(yearFilter());
    printPlan(s, "receipt ids of a year",
              "select iid from jx_fyb where " + year.where + " order by djh", year.binds);
    printPlan(s, "receipt totals of a year",
              "select sum(zje) as expr1001,sum(fdje) as expr1002 from jx_fyb where " + year.where,
              year.binds);
    const Condition byName = *receiptQuery(nameFilter());
    printPlan(s, "receipt ids by name",
              "select iid from jx_fyb where " + byName.where + " order by djh", byName.binds);
    printPlan(s, "receipt totals by name",
              "select sum(zje) as expr1001,sum(fdje) as expr1002 from jx_fyb where " + byName.where,
              byName.binds);
    const Condition all = *receiptQuery({});
    printPlan(s, "receipt ids, all dates",
              "select iid from jx_fyb where " + all.where + " order by djh", all.binds);
    // A fixed receipt number stands in for the first receipt of the list; the plan only depends on
    // the shape of the statement.
    printPlan(s, "lines of a receipt", "select iid from jx_fymxb where djh= :djh order by iid",
              {{":djh", QStringLiteral("CW240101001000001")}});
    const Statement stats = *statisticsStatement(statisticsFilter(180));
    printPlan(s, "payment statistics, 180 days", stats.sql, stats.binds);
    const Condition position = positionQuery({});
    printPlan(s, "payment position ids",
              "select iid from xjx_xyb where " + position.where + " order by bmrq", position.binds);
    LineFilter half;
    half.from = kToday.addDays(-180).toString(QStringLiteral("yyyy-MM-dd"));
    half.to = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    const Condition lineQ = lineQuery(half).value().list;
    printPlan(s, "line query, 180 days default",
              "select iid from jx_fymxb where " + lineQ.where + " order by mc,xyxm", lineQ.binds);
    // The balance statement the save runs, for one fixed existing student and the 否 flag.
    printPlan(s, "balance sum of a student",
              "select sum(zje) as expr1001 from jx_fyb where sfzh= :sfzh and sfbk= :sfbk ",
              {{":sfzh", QStringLiteral("440301000000001234")}, {":sfbk", QStringLiteral("否")}});
}

// Filled once per backend and dropped before the application object goes.
std::map<Backend, std::unique_ptr<School>> &schools() {
    // Function-local static, so the map exists before the first benchmark needs it; main clears it
    // before the application object and the benchmark library go.
    static std::map<Backend, std::unique_ptr<School>> all;
    return all;
}

// Creates, initialises and fills the database of a backend on first use and caches it; later calls
// return the cached School, or null when its setup failed.
School *school(Backend backend) {
    // operator[] inserts an empty slot on the first call, which is then filled below; a filled
    // slot means setup already ran.
    auto &slot = schools()[backend];
    if (slot) return slot->error.isEmpty() ? slot.get() : nullptr;
    slot = std::make_unique<School>();
    School &s = *slot;
    s.backend = backend;
    if (backend == Backend::Postgres) s.database = QStringLiteral("qvfinbench");
    QElapsedTimer timer;
    timer.start();
    // For SQLite database is empty, which config ignores; for PostgreSQL it names the database to
    // create.
    const DbConfig central = s.config(s.database);
    // Initialise sets up the schema in the temporary directory before the connection used for
    // filling and measuring is opened.
    if (auto st = admin::initialise({s.dir.path(), central, true}); !st) {
        s.error = st.message;
        std::fprintf(stderr, "%s\n", qPrintable(s.error));
        return nullptr;
    }
    // Each backend gets its own connection name, so SQLite and PostgreSQL connections can be open
    // at the same time.
    auto db = Db::open(central, QStringLiteral("finbench_%1").arg(backendName(backend)));
    if (!db) {
        s.error = db.message();
        return nullptr;
    }
    s.db = *db;
    if (auto st = fill(s); !st) {
        s.error = st.message;
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(s.error));
        return nullptr;
    }
    // The counts in the message are the fixed ones the fill produces, not counted from the tables.
    std::fprintf(stderr, "%s: %d students, 400000 receipts, 1000000 lines filled in %.1f s\n",
                 backendName(backend), kStudents, timer.elapsed() / 1000.0);
    printPlans(s);
    return &s;
}

// Skipping with an error lets the remaining benchmarks run when a backend has no database.
School *need(benchmark::State &state, Backend backend) {
    School *s = school(backend);
    if (!s) state.SkipWithError("no database");
    return s;
}

// Executes a statement with the binds and walks its rows; the number of rows.
qint64 runDirect(const School &s, const QString &sql, const QList<QPair<QString, QVariant>> &binds,
                 int columns = 1) {
    // Forward-only lets the driver stream rows without keeping them for scrolling back.
    QSqlQuery q(s.db.handle());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const auto &[name, value] : binds)
        q.bindValue(name, value.typeId() == QMetaType::QDate ? dbv::date(s.backend, value.toDate())
                                                             : value);
    // A failing statement prints its error and returns −1, which a caller storing rows reports as
    // its row counter.
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    qint64 rows = 0;
    while (q.next()) {
        // Only the first columns values are read; callers pass the column count of what they
        // select, e.g. 2 for the two totals.
        for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// The receipt columns plus sfzf, built once on first use and then returned by reference.
const QList<GridColumn> &receiptGrid() {
    static const QList<GridColumn> c = [] {
        QList<GridColumn> l = receiptColumns();
        l << GridColumn{QStringLiteral("sfzf"), QStringLiteral("是否作废")};
        return l;
    }();
    return c;
}

// What the fee window does when it opens a list: identities, the rows a screen shows
// (40 of the first page), the totals, and the lines of the first receipt.
void programReceiptList(benchmark::State &state, Backend backend, const ReceiptFilter &filter) {
    School *s = need(state, backend);
    if (!s) return;
    qint64 rows = 0;
    for (auto _ : state) {
        PagedTableModel list(s->db, QStringLiteral("jx_fyb"), receiptGrid());
        PagedTableModel lines(s->db, QStringLiteral("jx_fymxb"), receiptLineColumns());
        const auto query = receiptQuery(filter);
        list.setQuery(*query);
        // At most 40 rows of every column are read; when the result is shorter, all its rows are.
        for (int r = 0; r < std::min(40, list.rowCount()); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                benchmark::DoNotOptimize(list.data(list.index(r, c)));
        // The totals use the same condition as the list, so they cover every matching receipt, not
        // only the shown rows.
        benchmark::DoNotOptimize(receiptTotals(s->db, *query));
        // The lines shown are those of the list's first row, taken by its djh; the lines model
        // fetches all of them.
        lines.setQuery(receiptLines(list.text(0, QStringLiteral("djh"))));
        for (int r = 0; r < lines.rowCount(); ++r)
            for (int c = 0; c < lines.columnCount(); ++c)
                benchmark::DoNotOptimize(lines.data(lines.index(r, c)));
        // rowCount after setQuery is the number of identities, i.e. all matching receipts, which
        // becomes the rows counter.
        rows = list.rowCount();
    }
    state.counters["rows"] = double(rows);
}

// The same work as the program variant written directly: identities ordered by djh, up to 200 full
// rows by identity, the two totals, and the lines of one receipt.
void directReceiptList(benchmark::State &state, Backend backend, const ReceiptFilter &filter) {
    School *s = need(state, backend);
    if (!s) return;
    // The condition is built once outside the loop; the program variant builds it in every
    // iteration.
    const Condition q = *receiptQuery(filter);
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery ids(s->db.handle());
        ids.setForwardOnly(true);
        ids.prepare(QStringLiteral("select iid from jx_fyb where ") + q.where +
                    QStringLiteral(" order by djh"));
        for (const auto &[name, value] : q.binds)
            ids.bindValue(name, value.typeId() == QMetaType::QDate
                                    ? dbv::date(backend, value.toDate())
                                    : value);
        ids.exec();
        std::vector<qint64> all;
        while (ids.next()) all.push_back(ids.value(0).toLongLong());
        QStringList marks;
        // The first page holds at most 200 rows; one named mark per identity, :i0 to :i199.
        const int page = std::min<int>(200, int(all.size()));
        for (int i = 0; i < page; ++i) marks << QStringLiteral(":i%1").arg(i);
        QSqlQuery first(s->db.handle());
        first.setForwardOnly(true);
        first.prepare(
            QStringLiteral("select * from jx_fyb where iid in (%1)").arg(marks.join(',')));
        for (int i = 0; i < page; ++i)
            first.bindValue(QStringLiteral(":i%1").arg(i), all[size_t(i)]);
        first.exec();
        QString djh;
        while (first.next()) {
            for (int c = 0; c < first.record().count(); ++c)
                benchmark::DoNotOptimize(first.value(c));
            // djh is taken from the first row the database returns, which then selects the receipt
            // whose lines are read.
            if (djh.isEmpty()) djh = first.value(QStringLiteral("djh")).toString();
        }
        runDirect(
            *s,
            QStringLiteral("select sum(zje) as expr1001,sum(fdje) as expr1002 from jx_fyb where ") +
                q.where,
            q.binds, 2);
        // Sixteen columns of each line are read.
        runDirect(*s, QStringLiteral("select * from jx_fymxb where djh= :djh order by iid "),
                  {{":djh", djh}}, 16);
        rows = qint64(all.size());
    }
    state.counters["rows"] = double(rows);
}

void BM_ReceiptListYear_Program(benchmark::State &state, Backend b) {
    programReceiptList(state, b, yearFilter());
}
void BM_ReceiptListYear_Sql(benchmark::State &state, Backend b) {
    directReceiptList(state, b, yearFilter());
}
void BM_ReceiptListAll_Program(benchmark::State &state, Backend b) {
    programReceiptList(state, b, {});
}
void BM_ReceiptListByName_Program(benchmark::State &state, Backend b) {
    programReceiptList(state, b, nameFilter());
}
void BM_ReceiptListByName_Sql(benchmark::State &state, Backend b) {
    directReceiptList(state, b, nameFilter());
}
void BM_ReceiptListAll_Sql(benchmark::State &state, Backend b) {
    directReceiptList(state, b, {});
}
// What the first screen of the list is measured against: the whole result, every
// column of every receipt, read as a client that fetches all rows would.
void wholeReceiptList(benchmark::State &state, Backend backend, const ReceiptFilter &filter) {
    School *s = need(state, backend);
    if (!s) return;
    const Condition q = *receiptQuery(filter);
    qint64 rows = 0;
    for (auto _ : state)
        rows = runDirect(*s, q.select(QStringLiteral("*"), QStringLiteral("jx_fyb")).sql, q.binds,
                         int(receiptColumns().size()));
    state.counters["rows"] = double(rows);
}
// The first screen alone: the list's identities and the rows the screen shows; the
// totals and the first receipt's lines follow it.
void firstScreenReceiptList(benchmark::State &state, Backend backend, const ReceiptFilter &filter) {
    School *s = need(state, backend);
    if (!s) return;
    qint64 rows = 0;
    for (auto _ : state) {
        PagedTableModel list(s->db, QStringLiteral("jx_fyb"), receiptGrid());
        list.setQuery(*receiptQuery(filter));
        for (int r = 0; r < std::min(40, list.rowCount()); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                benchmark::DoNotOptimize(list.data(list.index(r, c)));
        rows = list.rowCount();
    }
    state.counters["rows"] = double(rows);
}
void BM_ReceiptListYear_FirstScreen(benchmark::State &state, Backend b) {
    firstScreenReceiptList(state, b, yearFilter());
}
void BM_ReceiptListAll_FirstScreen(benchmark::State &state, Backend b) {
    firstScreenReceiptList(state, b, {});
}
void BM_ReceiptListYear_WholeResult(benchmark::State &state, Backend b) {
    wholeReceiptList(state, b, yearFilter());
}
void BM_ReceiptListAll_WholeResult(benchmark::State &state, Backend b) {
    wholeReceiptList(state, b, {});
}

void BM_PaymentStatistics_Program(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    // The day count comes from the benchmark's argument, 180 or 365.
    const StatisticsFilter f = statisticsFilter(int(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        auto r = paymentStatistics(s->db, f);
        // A failed call reports zero rows rather than stopping the benchmark.
        rows = r ? r->size() : 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = double(rows);
}

void BM_PaymentStatistics_Sql(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    // The statement is built once; the loop executes it and reads four columns of each row.
    const Statement st = *statisticsStatement(statisticsFilter(int(state.range(0))));
    qint64 rows = 0;
    for (auto _ : state) rows = runDirect(*s, st.sql, st.binds, 4);
    state.counters["rows"] = double(rows);
}

// The line query with its default half year: identities, a screen of rows, the total.
LineFilter halfYearLines() {
    LineFilter f;
    f.from = kToday.addDays(-180).toString(QStringLiteral("yyyy-MM-dd"));
    f.to = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    return f;
}

void BM_LineQuery_Program(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    int rows = 0;
    for (auto _ : state) {
        PagedTableModel list(s->db, QStringLiteral("jx_fymxb"), lineQueryColumns());
        // The query is built inside the loop, as the window does when it opens; its list and total
        // conditions come from the same filter.
        const LineQuery q = *lineQuery(halfYearLines());
        list.setQuery(q.list);
        for (int r = 0; r < std::min(40, list.rowCount()); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                benchmark::DoNotOptimize(list.data(list.index(r, c)));
        // The total uses its own condition, q.total, not the list's.
        benchmark::DoNotOptimize(lineTotal(s->db, q.total));
        rows = list.rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_LineQuery_Sql(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    const LineQuery q = *lineQuery(halfYearLines());
    qint64 rows = 0;
    for (auto _ : state) {
        // The identities, ordered by mc then xyxm as the list orders them.
        rows = runDirect(*s,
                         QStringLiteral("select iid from jx_fymxb where ") + q.list.where +
                             QStringLiteral(" order by mc,xyxm"),
                         q.list.binds);
        // The first 200 rows in list order fetched in full through a subquery, with 16 columns
        // read.
        runDirect(
            *s,
            QStringLiteral("select * from jx_fymxb where iid in (select iid from jx_fymxb where ") +
                q.list.where + QStringLiteral(" order by mc,xyxm limit 200)"),
            q.list.binds, 16);
        runDirect(*s,
                  QStringLiteral("select sum(je) as expr1001 from jx_fymxb where ") + q.total.where,
                  q.total.binds);
    }
    state.counters["rows"] = double(rows);
}

// The payment position: the list's identities and the five sums.
void BM_PaymentPosition_Program(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    int rows = 0;
    for (auto _ : state) {
        PagedTableModel list(s->db, QStringLiteral("xjx_xyb"), positionColumns());
        // positionQuery returns its condition directly, with no check.
        const Condition q = positionQuery({});
        list.setQuery(q);
        for (int r = 0; r < std::min(40, list.rowCount()); ++r)
            for (int c = 0; c < list.columnCount(); ++c)
                benchmark::DoNotOptimize(list.data(list.index(r, c)));
        benchmark::DoNotOptimize(positionSums(s->db, q));
        rows = list.rowCount();
    }
    state.counters["rows"] = rows;
}

// The direct variant reads up to 200 full rows of 20 columns, then the five sums over the same
// condition.
void BM_PaymentPosition_Sql(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    const Condition q = positionQuery({});
    qint64 rows = 0;
    for (auto _ : state) {
        rows = runDirect(*s,
                         QStringLiteral("select iid from xjx_xyb where ") + q.where +
                             QStringLiteral(" order by bmrq"),
                         q.binds);
        runDirect(
            *s,
            QStringLiteral("select * from xjx_xyb where iid in (select iid from xjx_xyb where ") +
                q.where + QStringLiteral(" order by bmrq limit 200)"),
            q.binds, 20);
        runDirect(*s,
                  QStringLiteral(
                      "select sum(xfje) as expr1001,sum(yfkje) as expr1002,sum(qkje) as expr1003,"
                      "sum(bkje) as expr1004,sum(qtje) as expr1005  from xjx_xyb where ") +
                      q.where,
                  q.binds, 5);
    }
    state.counters["rows"] = double(rows);
}

// Only the five sums, without the list, to separate the sums from the list's cost.
void BM_PaymentPositionSums_Program(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    const Condition q = positionQuery({});
    for (auto _ : state) benchmark::DoNotOptimize(positionSums(s->db, q));
}

void BM_PaymentPositionSums_Sql(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    const Condition q = positionQuery({});
    for (auto _ : state)
        runDirect(*s,
                  QStringLiteral(
                      "select sum(xfje) as expr1001,sum(yfkje) as expr1002,sum(qkje) as expr1003,"
                      "sum(bkje) as expr1004,sum(qtje) as expr1005  from xjx_xyb where ") +
                      q.where,
                  q.binds, 5);
}

// One tuition receipt of three lines for an existing student, with the balance.
FeeReceipt receiptFor(int student, const QString &djh) {
    FeeReceipt r;
    r.djh = djh;
    r.date = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    r.issuer = QStringLiteral("001");
    r.studentName = QStringLiteral("张伟");
    r.idNumber = QStringLiteral("440301%1").arg(student, 12, 10, QLatin1Char('0'));
    r.licenceClass = QStringLiteral("C1");
    r.paymentMethod = QStringLiteral("现金");
    r.feeKind = QStringLiteral("否");
    r.branch = branchName(student % kBranches);
    r.rebateFlag = QStringLiteral("否");
    r.rebate = QStringLiteral("0");
    // Amount fields are left empty; the three lines come to 300 + 2 × 25.5 + 30 = 381, the zje the
    // direct variant inserts as 38,100 cents.
    r.lines[0] = {QStringLiteral("培训费"),
                  QStringLiteral("次"),
                  QStringLiteral("1"),
                  QStringLiteral("300"),
                  {},
                  {}};
    r.lines[1] = {QStringLiteral("资料费"),
                  QStringLiteral("本"),
                  QStringLiteral("2"),
                  QStringLiteral("25.5"),
                  {},
                  {}};
    r.lines[2] = {QStringLiteral("照相费"),
                  QStringLiteral("次"),
                  QStringLiteral("1"),
                  QStringLiteral("30"),
                  {},
                  {}};
    r.recompute();
    return r;
}

// Saves one receipt per iteration; each iteration adds rows, so later iterations work on slightly
// larger tables.
void BM_SaveReceipt_Program(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    SaveRequest request;
    request.operatorCode = QStringLiteral("001");
    request.operatorId = QStringLiteral("001");
    for (auto _ : state) {
        // n keeps growing across both save benchmarks through s->saved: n = 1 gives student 7,919
        // and CWB0000000001, n = 26 gives (26 × 7,919) % 200,000 = 5,894.
        const int n = ++s->saved;
        const FeeReceipt r = receiptFor((n * 7919) % kStudents,
                                        QStringLiteral("CWB%1").arg(n, 10, 10, QLatin1Char('0')));
        auto saved = saveFeeReceipt(s->db, r, request);
        // A failed save stops the loop and marks the benchmark skipped with the save's message.
        if (!saved) {
            state.SkipWithError(qPrintable(saved.message()));
            break;
        }
    }
}

// The same statements sent directly: student check, number check, header, per line the
// catalogue item and the line, the two balance sums and the update, in one transaction.
void BM_SaveReceipt_Sql(benchmark::State &state, Backend backend) {
    School *s = need(state, backend);
    if (!s) return;
    const QSqlDatabase h = s->db.handle();
    // Runs one statement with its binds and returns the first column of the first row, or an
    // invalid QVariant when there is none; a failure is printed but does not stop the iteration.
    auto exec = [&](const QString &sql, const QList<QPair<QString, QVariant>> &binds) {
        QSqlQuery q(h);
        q.setForwardOnly(true);
        q.prepare(sql);
        // Unlike runDirect, values are bound as given; dates are converted by the caller (day).
        for (const auto &[k, v] : binds) q.bindValue(k, v);
        if (!q.exec()) std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        QVariant first;
        if (q.next()) first = q.value(0);
        return first;
    };
    for (auto _ : state) {
        const int n = ++s->saved;
        const int student = (n * 7919) % kStudents;
        const QString sfzh = QStringLiteral("440301%1").arg(student, 12, 10, QLatin1Char('0'));
        const QString djh = QStringLiteral("CWB%1").arg(n, 10, 10, QLatin1Char('0'));
        const QVariant day = dbv::date(backend, kToday);
        const QString branch = branchName(student % kBranches);
        // A copy of the handle, since QSqlDatabase::transaction and commit are non-const; it
        // refers to the same connection.
        QSqlDatabase db = h;
        db.transaction();
        // The student check and number check are executed and their counts read, but their result
        // does not change what follows.
        exec(QStringLiteral("select count(*) as expr1001 from xjx_xyb where sfzh= :sfzh  "),
             {{":sfzh", sfzh}});
        exec(QStringLiteral("select count(*) as expr1001 from jx_fyb where djh= :djh "),
             {{":djh", djh}});
        // The header is inserted with zero in every itemised column and 38,100 cents in zje.
        exec(
            QStringLiteral(
                "insert into jx_fyb(djrq,jsr,sqr,fylx,je,bz,sfzf,djh,fybz,sfzh,bkcx,pxfy,yzfwf,zlf,"
                "hpxfy,zxfy,zwfy,qtfy,bkfy,zje,ksfy,bzsm,lxdh,fxmc,sfbk,fzr,skfs,tjr,fdje,sffd,"
                "skbz) "
                " values(:djrq,:jsr,:sqr,:fylx,:je,:bz,:sfzf,:djh,:fybz,:sfzh,:bkcx,:pxfy,:yzfwf,:"
                "zlf,"
                ":hpxfy,:zxfy,:zwfy,:qtfy,:bkfy,:zje,:ksfy,:bzsm,:lxdh,:fxmc,:sfbk,:fzr,:skfs,:tjr,"
                ":fdje,"
                ":sffd,:skbz )"),
            {{":djrq", day},
             {":jsr", "001"},
             {":sqr", "张伟"},
             {":fylx", "学员交费"},
             {":je", money(backend, {})},
             {":bz", sfzh},
             {":sfzf", "否"},
             {":djh", djh},
             {":fybz", "收入"},
             {":sfzh", sfzh},
             {":bkcx", "C1"},
             {":pxfy", money(backend, {})},
             {":yzfwf", money(backend, {})},
             {":zlf", money(backend, {})},
             {":hpxfy", money(backend, {})},
             {":zxfy", money(backend, {})},
             {":zwfy", money(backend, {})},
             {":qtfy", money(backend, {})},
             {":bkfy", money(backend, {})},
             {":zje", money(backend, Money::fromCents(38100))},
             {":ksfy", money(backend, {})},
             {":bzsm", ""},
             {":lxdh", ""},
             {":fxmc", branch},
             {":sfbk", "否"},
             {":fzr", ""},
             {":skfs", "现金"},
             {":tjr", ""},
             {":fdje", money(backend, {})},
             {":sffd", "否"},
             {":skbz", ""}});
        // The same three items as receiptFor, with prices in cents: 30,000, 2,550 and 3,000.
        const struct {
            const char *mc, *dw;
            double sl;
            qint64 dj;
        } items[] = {
            {"培训费", "次", 1, 30000}, {"资料费", "本", 2, 2550}, {"照相费", "次", 1, 3000}};
        for (const auto &it : items) {
            const QString mc = QString::fromUtf8(it.mc);
            // The catalogue entry of each item is deleted and inserted again, so repeated saves
            // keep exactly one row per mc.
            exec(QStringLiteral("delete from jx_fymcb where mc= :mc "), {{":mc", mc}});
            exec(QStringLiteral("insert into jx_fymcb(mc,dw,dj) values(:mc,:dw,:dj)"),
                 {{":mc", mc},
                  {":dw", QString::fromUtf8(it.dw)},
                  {":dj", money(backend, Money::fromCents(it.dj))}});
            exec(
                QStringLiteral("insert into "
                               "jx_fymxb(djh,xyxm,lxdh,cx,mc,dw,sl,dj,je,drq,bz,czy,sfzh,sfzf,fxmc)"
                               " values(:djh,:xyxm,:lxdh,:cx,:mc,:dw,:sl,:dj,:je,:drq,:bz,:czy,:"
                               "sfzh,:sfzf,:fxmc)"),
                {{":djh", djh},
                 {":xyxm", "张伟"},
                 {":lxdh", ""},
                 {":cx", "C1"},
                 {":mc", mc},
                 {":dw", QString::fromUtf8(it.dw)},
                 {":sl", it.sl},
                 {":dj", money(backend, Money::fromCents(it.dj))},
                 {":je", money(backend, Money::fromCents(qint64(it.dj * it.sl)))},
                 {":drq", day},
                 {":bz", ""},
                 {":czy", "001"},
                 {":sfzh", sfzh},
                 {":sfzf", "否"},
                 {":fxmc", branch}});
        }
        // Read within the transaction, so s1 already includes the header just inserted.
        const QVariant xfje =
            exec(QStringLiteral("select xfje from xjx_xyb where sfzh= :sfzh "), {{":sfzh", sfzh}});
        const QVariant s1 =
            exec(QStringLiteral(
                     "select sum(zje) as expr1001 from jx_fyb where sfzh= :sfzh and sfbk= :sfbk "),
                 {{":sfzh", sfzh}, {":sfbk", "否"}});
        const QVariant s2 = exec(
            QStringLiteral(
                "select sum(qcje) as expr1001 from x_qcjeb where sfzh= :sfzh and sfbk= :sfbk "),
            {{":sfzh", sfzh}, {":sfbk", "否"}});
        // Paid is the sum of the student's 否 receipts plus the opening amounts; qkje becomes xfje
        // minus that sum.
        const Money paid = dbv::money(s1) + dbv::money(s2);
        exec(QStringLiteral("update xjx_xyb set yfkje= :yfkje,qkje= :qkje where sfzh= :sfzh "),
             {{":yfkje", money(backend, paid)},
              {":qkje", money(backend, dbv::money(xfje) - paid)},
              {":sfzh", sfzh}});
        // One commit per iteration, as the program does for a save.
        db.commit();
    }
}

// Registers each benchmark once per backend, with /sqlite or /postgres appended to its name.
void registerAll() {
    std::vector<Backend> backends{Backend::Sqlite};
    // PostgreSQL is added only when a port is set; nothing is opened here, the database is filled
    // by the first benchmark that asks for it.
    if (!qEnvironmentVariable("QUORVEL_BENCH_PG_PORT").isEmpty())
        backends.push_back(Backend::Postgres);
    for (Backend b : backends) {
        const std::string suffix = std::string("/") + backendName(b);
        // Times are reported in milliseconds unless a benchmark sets its own unit afterwards.
        auto add = [&](const char *name, void (*fn)(benchmark::State &, Backend)) {
            return benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), fn, b)
                ->Unit(benchmark::kMillisecond);
        };
        add("ReceiptListYear_Program", BM_ReceiptListYear_Program);
        add("ReceiptListYear_Sql", BM_ReceiptListYear_Sql);
        add("ReceiptListAll_Program", BM_ReceiptListAll_Program);
        add("ReceiptListAll_Sql", BM_ReceiptListAll_Sql);
        add("ReceiptListByName_Program", BM_ReceiptListByName_Program);
        add("ReceiptListByName_Sql", BM_ReceiptListByName_Sql);
        add("ReceiptListYear_FirstScreen", BM_ReceiptListYear_FirstScreen);
        add("ReceiptListAll_FirstScreen", BM_ReceiptListAll_FirstScreen);
        add("ReceiptListYear_WholeResult", BM_ReceiptListYear_WholeResult);
        add("ReceiptListAll_WholeResult", BM_ReceiptListAll_WholeResult);
        // The argument becomes state.range(0), the number of days of the statistics filter.
        add("PaymentStatistics_Program", BM_PaymentStatistics_Program)->Arg(180)->Arg(365);
        add("PaymentStatistics_Sql", BM_PaymentStatistics_Sql)->Arg(180)->Arg(365);
        add("LineQuery_Program", BM_LineQuery_Program);
        add("LineQuery_Sql", BM_LineQuery_Sql);
        add("PaymentPosition_Program", BM_PaymentPosition_Program);
        add("PaymentPosition_Sql", BM_PaymentPosition_Sql);
        add("PaymentPositionSums_Program", BM_PaymentPositionSums_Program);
        add("PaymentPositionSums_Sql", BM_PaymentPositionSums_Sql);
        // A save takes far less time than a list, so it is reported in microseconds.
        add("SaveReceipt_Program", BM_SaveReceipt_Program)->Unit(benchmark::kMicrosecond);
        add("SaveReceipt_Sql", BM_SaveReceipt_Sql)->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The application object comes first because the Qt SQL drivers need it, and it must outlive
    // every database connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    // Closes the connections, removes the temporary directories and drops the PostgreSQL database
    // while the application object still exists, rather than at static destruction after main
    // returns.
    schools().clear();
    benchmark::Shutdown();
    return 0;
}

#pragma once
// The demo school generator behind admin::fillDemo. demo.cpp writes the school
// (branches, operators, catalogues, coaches and their cars); demo_students.cpp the
// students with their exam progress, receipts and opening amounts.

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "admin/admin_ops.h"
#include "admin/demo_people.h"
#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::admin::demo {

inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");
inline const QString kOtherKind = QStringLiteral("其它");
inline const QString kEmpty = QStringLiteral("");  // empty text, not NULL, as the editors store it
inline const QString kAllBranches = QStringLiteral("所有分校");
inline const QString kHeadBranch = QStringLiteral("总校区");
inline const QString kDemoPassword = QStringLiteral("1234");

inline Money yuan(double v) {
    return Money::fromCents(std::llround(v * 100));
}

// Values as the data module binds them, with dates cached per day: a 200,000-student
// school binds a few million dates.
class Values {
public:
    Values(Backend backend, const QDate &today);
    QVariant date(const QDate &d);  // dbv::date; invalid -> NULL
    QVariant money(Money m) const;  // as Query::bindMoney
    QVariant quantity(int halves) const;
    static QVariant null() { return QVariant(QMetaType(QMetaType::QString)); }
    static QString text(const QDate &d);  // "yyyy-MM-dd", or empty text

private:
    Dialect dialect_;
    QDate first_;
    std::vector<QVariant> days_;
};

struct Operator {
    QString code, name, userid, branch, permissions;
};

struct ClassType {
    QString name;
    Money price;
    QString group;  // C1, C2, B2, A, MOTO, OTHER
};

struct FeeItem {
    QString name, unit;
    Money price;
};

struct Coach {
    QString number, name, plate, carClass;  // carClass: C1, C2, B2
    QDate started;
    int branch = 0;
};

// An exam subject: make-ups allowed, pass rate of an attempt, make-up fee and its item.
struct SubjectRule {
    int makeUps;
    double passRate;
    Money fee;
    QString feeItem;
    std::vector<QString> reasons;
};

struct Attempt {
    QDate date;
    QString result;  // "是", "否", or empty while booked and not yet taken
    QString reason;  // make-ups only
    Money fee;
};

struct Subject {
    QDate training;
    std::vector<Attempt> attempts;  // [0] the booked exam, [k] make-up k
    QDate passed;
};

// Students steered into a state so that even a small demo shows every one.
enum class Scenario {
    Natural,
    NotStarted,
    FirstKm1Pass,
    Km2PassAtMakeUp1,
    Km3Pending,
    AllPassed,
    DroppedOut,
};

struct Progress {
    QDate accepted;  // km1slrq
    QDate batch;     // km1pbrq
    Subject subjects[4];
    QDate dropped;  // valid for students who left
    QDate licence;
    bool collected = false;
};

struct Line {
    int item;
    int halves;  // quantity in halves: 3 = 1.5
    Money price;
    QString remark;
    Money amount() const { return Money::fromCents(price.cents() * halves / 2); }
};

struct Receipt {
    QDate date;
    QString kind;  // sfbk
    int op;
    std::vector<Line> lines;
    QString referrer;
    Money rebate;
    QString rebatePaid;
};

class DemoGenerator {
public:
    DemoGenerator(const Db &db, const DemoOptions &options);
    Status run(QString *report);

private:
    int uniform(int lo, int hi) { return people_.uniform(lo, hi); }
    bool chance(double p) { return people_.chance(p); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    void progress(const QString &step, int students) {
        if (options_.progress) options_.progress(step, students, options_.students);
    }
    template <typename T>
    const T &pick(const std::vector<T> &v) {
        return v[size_t(uniform(0, int(v.size()) - 1))];
    }

    // demo.cpp
    Status count(const QString &table, qint64 *n);
    Status checkEmpty();
    Status loadLicenceClasses();
    Status writeBranches();
    Status writeOperators();
    // On a server, the demo operators log in as roles of their own, with the demo password.
    Status writeOperatorRoles(Transaction &tx);
    // The hours the timed-training platform has counted for trainees in training: some
    // short of their class's requirement, so the eligibility board has both kinds.
    Status writeTrainingHours(Transaction &tx);
    // Four weeks of practice lessons from today: each coach's trainees in turn, four slots
    // a weekday, in the coach's car; no coach, car or trainee twice in one slot.
    Status writeLessons(Transaction &tx);
    Status writeCatalogues();
    Status writeCoachesAndCars();
    // demo_vehicles.cpp
    Status writeVehicleUpkeep();

    // demo_students.cpp
    struct Enrolment {
        QDate date;
        Scenario scenario = Scenario::Natural;
    };
    std::vector<Enrolment> planEnrolments();
    Subject simulateSubject(const SubjectRule &rule, const QDate &first, const QDate &cutoff,
                            bool mayBook, const std::vector<int> &forced);
    Progress simulateProgress(const QDate &enrolled, Scenario scenario);
    std::vector<Receipt> planPayments(const QDate &enrolled, Money tuition, const Progress &p,
                                      int registrar, const std::vector<int> &ops,
                                      const QString &referrer, bool *instalments);
    struct Numbered {
        QString number;
        int op = -1;  // the operator whose number it is
    };
    Result<Numbered> nextReceiptNumber(const QDate &day, int preferredOp,
                                       const std::vector<int> &ops);
    Status writeStudents();

    // demo_arrears.cpp
    Status writeArrears();
    Status writeExpenses();
    // demo_coaches.cpp
    Status writeCoachPay();
    // demo_audit.cpp
    Status writeAuditTrail(Transaction &tx);
    // demo_training.cpp
    Status writeOlderStudents();
    // demo_applications.cpp
    Status writeApplications();
    // demo_pass_rates.cpp
    Status writePassRates();

    Db db_;
    DemoOptions options_;
    QDate today_;
    QDate systemStart_;  // receipts before it were entered as opening amounts
    std::mt19937 rng_;
    PeopleFactory people_;
    Values values_;

    std::vector<QString> branches_;  // where students enrol (never "所有分校")
    std::vector<Operator> operators_;
    std::vector<ClassType> classes_;
    std::vector<QString> licenceClasses_;
    std::vector<int> licenceWeights_;
    std::vector<FeeItem> items_;
    QHash<QString, int> itemIndex_;
    std::vector<Coach> coaches_;
    std::map<std::pair<int, QString>, std::vector<int>> coachPool_;  // (branch, class) -> coaches
    std::vector<SubjectRule> subjects_;
    std::map<qint64, int> receiptCounters_;  // (operator, day) -> last running number
    std::map<QString, qint64> written_;      // rows per table
};

}  // namespace qv::admin::demo

#include "students/student_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "students/student_record.h"
#include "students/student_row.h"

namespace qv::students {

using namespace sheets;

namespace {

const QString kYes = QStringLiteral("是");

// Columns of the student workbook, in the order of its captions.
enum StudentColumn {
    kColName,
    kColId,
    kColSex,
    kColBirth,
    kColPhone,
    kColLicence,
    kColClassType,
    kColTuition,
    kColEnrolled,
    kColBranch,
    kColAddress,
    kColFileNo,
    kColRemark,
};

// Text cells and the xjx_xyb columns they fill.
struct StudentText {
    StudentColumn cell;
    const char *column;
};
constexpr StudentText kStudentTexts[] = {
    {kColName, "xyxm"},      {kColId, "sfzh"},      {kColSex, "xb"},         {kColBirth, "csrq"},
    {kColPhone, "lxdh"},     {kColLicence, "bkcx"}, {kColClassType, "bjmc"}, {kColBranch, "fxmc"},
    {kColAddress, "jtaddr"}, {kColFileNo, "dabh"},  {kColRemark, "bzsm"},
};

QString studentCaption(StudentColumn c) {
    return studentImport().layout.captions.at(c);
}

// Digits only; an 18-character number may end in X. An 18-character number carries a
// real birth date in characters 7 to 14.
QString idNumberProblem(const QString &id) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{15}|\\d{17}[\\dXx])$"));
    if (!pattern.match(id).hasMatch())
        return QStringLiteral("身份证号“%1”只能由数字组成（18位的最后一位可为X）").arg(id);
    if (id.size() == 18) {
        const auto derived = deriveFromId(id);
        if (!derived ||
            !QDate::fromString(derived->birthDate, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("身份证号%1中的出生日期不是有效日期").arg(id);
    }
    return {};
}

// The numbers a registered student may be stored under for an ID number as typed: as
// typed, and with a final x in the other case.
QStringList registrationTries(const QString &id) {
    QStringList tries{id};
    if (id.endsWith(QLatin1Char('x'))) tries << id.toUpper();
    if (id.endsWith(QLatin1Char('X'))) tries << id.left(id.size() - 1) + QLatin1Char('x');
    return tries;
}

// The students already registered under the file's ID numbers. A short file asks for each
// number as its row is checked. A long one reads every registered number once when its
// first row needs them: that costs less than thousands of single queries, and unlike one
// query for many numbers at a time it leaves the server no plan to choose (PostgreSQL may
// take the trigram index for a list of numbers, and need seconds a list).
class RegisteredStudents {
public:
    RegisteredStudents(const Db &db, int rows)
        : single_(db, QStringLiteral("select xyxm from xjx_xyb where sfzh= :sfzh")),
          db_(db),
          readAll_(rows > kAskedSingly) {}

    // The name registered under exactly `sfzh` (nullopt: none). False when the database
    // did not answer (error() tells why).
    bool find(const QString &sfzh, std::optional<QString> &name) {
        name.reset();
        if (readAll_) {
            if (!loaded_ && !loadAll()) return false;
            if (!numbers_.contains(sfzh)) return true;
        }
        single_.bind(QStringLiteral(":sfzh"), sfzh);
        if (!single_.exec()) {
            error_ = single_.error();
            return false;
        }
        if (single_.next()) name = single_.text(QStringLiteral("xyxm"));
        return true;
    }
    QString error() const { return error_; }

private:
    static constexpr int kAskedSingly = 1000;  // rows of a file asked for one by one

    bool loadAll() {
        Query all(db_, QStringLiteral("select sfzh from xjx_xyb where sfzh is not null"));
        if (!all.exec()) {
            error_ = all.error();
            return false;
        }
        while (all.next()) numbers_.insert(all.value(0).toString());
        loaded_ = true;
        return true;
    }

    Query single_;
    const Db &db_;
    bool readAll_;
    bool loaded_ = false;
    QSet<QString> numbers_;
    QString error_;
};

ImportReport importStudents(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, studentImport().layout, report)) return report;
    Checker check(report);
    RegisteredStudents registered(db, sheet.rowCount() - 1);
    KnownValues branches(db, QStringLiteral("select count(*) from jx_dwmcb where dwmc= :v"));
    KnownValues licences(db, QStringLiteral("select count(*) from x_bkcxb where bkcx= :v"));
    KnownValues classTypes(db, QStringLiteral("select count(*) from jx_bjb where bjmc= :v"));
    QHash<QString, int> seen;  // ID number in upper case -> its first row
    std::vector<StudentRecord> rows;
    // A fresh editor form: the reset's "否" flags and zero amounts, and the medical check
    // box that a new form shows as "是". Each row starts from a copy.
    StudentRecord fresh;
    fresh.reset(scope.today);
    fresh.set(QStringLiteral("sftj"), kYes);
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!checking.at(r - 1)) return report;
        if (sheet.rowIsBlank(r)) continue;
        check.atRow(r);
        const size_t problemsBefore = report.problems.size();
        auto text = [&](StudentColumn c) { return sheet.cell(r, c).toText(); };
        auto lookupFailed = [&](const KnownValues &k) {
            report.failure = k.error();
            return report;
        };

        StudentRecord s = fresh;
        for (const StudentText &t : kStudentTexts) s.set(QLatin1String(t.column), text(t.cell));

        if (text(kColName).isEmpty()) check.fail(QStringLiteral("姓名不能为空"));

        const SheetCell &idCell = sheet.cell(r, kColId);
        const QString id = text(kColId);
        if (id.isEmpty()) {
            check.fail(QStringLiteral("身份证号不能为空"));
        } else if (idCell.kind == SheetCell::Kind::Number && std::fabs(idCell.number) >= 1e15) {
            check.fail(QStringLiteral("身份证号存成了数字，位数已丢失，请以文本格式输入"));
        } else if (id.size() != 15 && id.size() != 18) {
            check.fail(QStringLiteral("身份证号“%1”长度应为15位或18位").arg(id));
        } else if (const QString problem = idNumberProblem(id); !problem.isEmpty()) {
            check.fail(problem);
        } else if (const int first = seen.value(id.toUpper()); first > 0) {
            check.fail(QStringLiteral("身份证号%1与第%2行重复").arg(id, QString::number(first)));
        } else {
            seen.insert(id.toUpper(), check.row());
            // Stored as typed: a final x may be registered in either case.
            for (const QString &t : registrationTries(id)) {
                std::optional<QString> name;
                if (!registered.find(t, name)) {
                    report.failure = registered.error();
                    return report;
                }
                if (name) {
                    check.fail(QStringLiteral("身份证号%1已登记（学员“%2”）").arg(t, *name));
                    break;
                }
            }
        }

        // Sex and birth date as given; left empty, the editor's ID-number rule fills them.
        const QString sex = text(kColSex);
        if (!sex.isEmpty() && sex != QStringLiteral("男") && sex != QStringLiteral("女"))
            check.fail(QStringLiteral("性别“%1”应为“男”或“女”").arg(sex));
        if (const auto birth = cellDate(sheet.cell(r, kColBirth)); !birth)
            check.fail(
                QStringLiteral("出生日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(kColBirth)));
        else
            s.set(QStringLiteral("csrq"),
                  birth->isValid() ? birth->toString(QStringLiteral("yyyy-MM-dd")) : QString());
        if (const auto derived = deriveFromId(id)) {
            if (s.value(QStringLiteral("xb")).isEmpty()) s.set(QStringLiteral("xb"), derived->sex);
            if (s.value(QStringLiteral("csrq")).isEmpty())
                s.set(QStringLiteral("csrq"), derived->birthDate);
        }

        if (text(kColPhone).isEmpty()) check.fail(QStringLiteral("联系电话不能为空"));

        const QString licence = text(kColLicence);
        if (licence.isEmpty()) {
            check.fail(QStringLiteral("报考车型不能为空"));
        } else {
            const auto known = licences.contains(licence);
            if (!known) return lookupFailed(licences);
            if (!*known) check.fail(QStringLiteral("报考车型“%1”不在报考车型列表中").arg(licence));
        }
        if (const QString classType = text(kColClassType); !classType.isEmpty()) {
            const auto known = classTypes.contains(classType);
            if (!known) return lookupFailed(classTypes);
            if (!*known) check.fail(QStringLiteral("班型“%1”不存在").arg(classType));
        }

        // Nothing paid yet: the whole tuition is owed.
        const SheetCell &fee = sheet.cell(r, kColTuition);
        std::optional<Money> tuition;
        if (fee.kind == SheetCell::Kind::Number)
            tuition = Money::fromDouble(fee.number);
        else if (!fee.isBlank())
            tuition = Money::parse(fee.toText());
        if (fee.isBlank())
            check.fail(QStringLiteral("学费不能为空"));
        else if (!tuition)
            check.fail(QStringLiteral("学费“%1”不是数字").arg(fee.toText()));
        else if (*tuition == Money())
            check.fail(QStringLiteral("学费不能为0"));
        else if (*tuition < Money())
            check.fail(QStringLiteral("学费不能为负数"));
        if (tuition) {
            s.set(QStringLiteral("xfje"), tuition->toText());
            s.set(QStringLiteral("qkje"), tuition->toText());
            s.set(QStringLiteral("yfkje"), QStringLiteral("0"));
        }

        const auto enrolled = cellDate(sheet.cell(r, kColEnrolled));
        if (!enrolled)
            check.fail(
                QStringLiteral("报名日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(kColEnrolled)));
        else if (!enrolled->isValid())
            check.fail(QStringLiteral("报名日期不能为空"));
        s.set(QStringLiteral("bmrq"), enrolled && enrolled->isValid()
                                          ? enrolled->toString(QStringLiteral("yyyy-MM-dd"))
                                          : QString());

        QString branch = text(kColBranch);
        if (!checkBranch(check, branch, scope, branches, studentCaption(kColBranch),
                         QStringLiteral("学员"), report))
            return report;
        s.set(QStringLiteral("fxmc"), branch);

        for (const StudentText &t : kStudentTexts)
            check.checkLength(s.value(QLatin1String(t.column)), "xjx_xyb", t.column,
                              studentCaption(t.cell));

        // A row that passed every check above passes the editor's own checks as well.
        if (report.problems.size() == problemsBefore)
            if (const Status editor = s.check(); !editor) check.fail(editor.message);
        rows.push_back(std::move(s));
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        // Columns beyond the editor's start as the table has them: no make-up fees yet,
        // not dropped out, no commission settled.
        StudentRowInsert insert(tx);
        for (const StudentRecord &s : rows) {
            auto row = StudentRow::convert(s, scope.operatorCode);
            if (!row) return refused(tx, row.message());
            if (Status st = insert.insert(*row); !st) return refused(tx, st.message);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

const SheetImport &studentImport() {
    static const SheetImport import{
        {QStringLiteral("导入学员信息"),
         QStringLiteral("学员信息导入模板.xls"),
         {QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("性别"),
          QStringLiteral("出生日期"), QStringLiteral("联系电话"), QStringLiteral("报考车型"),
          QStringLiteral("班型"), QStringLiteral("学费"), QStringLiteral("报名日期"),
          QStringLiteral("驾校名称"), QStringLiteral("地址"), QStringLiteral("档案编号"),
          QStringLiteral("备注")},
         true},
        importStudents,
        QStringLiteral("成功导入%1条学员记录！"),
        {
            {QStringLiteral("王小明"), QStringLiteral("440106199806152315"), QString(), QString(),
             QStringLiteral("13800138000"), QStringLiteral("C1"), QStringLiteral("C1普通班"), 3800,
             QStringLiteral("2024-06-01"), QStringLiteral("总校区"),
             QStringLiteral("广州市天河区体育西路1号"), QStringLiteral("DA2024001"), QString()},
            {QStringLiteral("陈丽"), QStringLiteral("440111200001018826"), QString(), QString(),
             QStringLiteral("13912345678"), QStringLiteral("C2"), QString(), 4200,
             QStringLiteral("2024-06-03"), QStringLiteral("总校区"), QString(),
             QStringLiteral("DA2024002"), QStringLiteral("周末班")},
            {QStringLiteral("刘建华"), QStringLiteral("440106750512123"), QStringLiteral("男"),
             QStringLiteral("1975-05-12"), QStringLiteral("13600001111"), QStringLiteral("C1"),
             QString(), 3800, QStringLiteral("2024-06-05"), QStringLiteral("总校区"),
             QStringLiteral("广州市越秀区中山五路8号"), QString(), QString()},
        }};
    return import;
}

}  // namespace qv::students

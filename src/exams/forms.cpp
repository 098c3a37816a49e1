#include "exams/forms.h"

#include <QFile>

#include "app/dates.h"
#include "exams/workbook_fill.h"
#include "students/student_record.h"

namespace qv::exams {

namespace {

QString text(const QVariantMap &row, const char *column) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

QString dateColumn(const QVariantMap &row, const char *column) {
    return dbv::dateText(row.value(QString::fromLatin1(column)));
}

// ---- the form workbooks ---------------------------------------------------------------

// The ID number's boxes of a front side: 18 narrow columns.
constexpr int kMedicalIdCol = 11;     // first box (5, 11)
constexpr int kApplicationIdCol = 7;  // first box (5, 7)

// The student's data in the front sides' cells; "" empties a cell.
std::vector<std::tuple<int, int, QString>> studentCells(FormSheet form, const QVariantMap &s) {
    std::vector<std::tuple<int, int, QString>> out;
    const QString id = text(s, "sfzh").trimmed();
    const int idLength = id.size() == 18 || id.size() == 15 ? int(id.size()) : 0;
    if (form == FormSheet::MedicalFront) {
        out = {{4, 4, text(s, "xyxm")}, {4, 8, text(s, "xb")}, {4, 14, dateColumn(s, "csrq")}};
        for (int k = 1; k <= idLength; ++k)
            out.emplace_back(5, kMedicalIdCol - 1 + k, id.mid(k - 1, 1));
        if (idLength == 15)
            for (int c = 26; c <= 28; ++c) out.emplace_back(5, c, QString());
        out.emplace_back(6, 5, text(s, "bkcx"));
        out.emplace_back(6, 14, QString());
        out.emplace_back(7, 4, text(s, "jtaddr"));
        out.emplace_back(7, 14, text(s, "lxdh"));
    } else if (form == FormSheet::ApplicationFront) {
        out = {{1, 18, QString()},
               {3, 25, text(s, "dabh")},
               {4, 3, text(s, "xyxm")},
               {4, 14, text(s, "xb")},
               {4, 19, dateColumn(s, "csrq")}};
        for (int k = 1; k <= idLength; ++k)
            out.emplace_back(5, kApplicationIdCol - 1 + k, id.mid(k - 1, 1));
        if (idLength == 15)
            for (int c = 22; c <= 24; ++c) out.emplace_back(5, c, QString());
        for (int c = 3; c <= 24; ++c) out.emplace_back(6, c, QString());
        out.emplace_back(7, 3, text(s, "jtaddr"));
        out.emplace_back(8, 3, text(s, "lxdh"));
    }
    return out;
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, unique.
QString sheetName(const QString &wanted, QStringList &used) {
    QString name = wanted;
    for (QChar c : QStringLiteral("[]:*?/\\")) name.replace(c, QLatin1Char('_'));
    if (name.trimmed().isEmpty()) name = QStringLiteral("学员");
    name = name.left(24);
    QString candidate = name;
    for (int n = 2; used.contains(candidate, Qt::CaseInsensitive); ++n)
        candidate = QStringLiteral("%1(%2)").arg(name).arg(n);
    used << candidate;
    return candidate;
}

}  // namespace

Result<Condition> formStudentQuery(const FormFilter &f) {
    Condition c;
    c.where = QStringLiteral("(xyxm like :xyxm or pyzjh like :pyzjh )");
    c.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(f.name + QLatin1Char('%')))
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(f.name.toLower() + QLatin1Char('%')));
    if (!f.from.trimmed().isEmpty()) {
        const auto d = parseDateText(f.from);
        if (!d) return Status::failure(forms::kBadDate, QStringLiteral("Edit2"));
        c.where += QStringLiteral(" and bmrq>= :rq0 ");
        c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d));
    }
    if (!f.to.trimmed().isEmpty()) {
        const auto d = parseDateText(f.to);
        if (!d) return Status::failure(forms::kBadDate, QStringLiteral("Edit3"));
        c.where += QStringLiteral(" and bmrq<= :rq1 ");
        c.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d));
    }
    if (!f.sfzh.isEmpty()) {
        c.where += QStringLiteral(" and sfzh= :sfzh ");
        c.binds << qMakePair(QStringLiteral(":sfzh"), QVariant(f.sfzh));
    }
    if (f.branch != QStringLiteral("所有分校")) {
        c.where += QStringLiteral(" and fxmc= :fxmc ");
        c.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    c.orderBy = QStringLiteral("xyxm collate pinyin,bmrq");
    return c;
}

const QList<GridColumn> &formStudentColumns() {
    static const QList<GridColumn> columns = [] {
        QList<GridColumn> c;
        const char *defs[][2] = {{"xyxm", "学员姓名"},       {"xb", "性别"},
                                 {"sfzh", "身份证号"},       {"lxdh", "手机"},
                                 {"gddh", "固定电话"},       {"bkcx", "报考车型"},
                                 {"jlcph", "教练车号"},      {"jlxm", "教练姓名"},
                                 {"sfwd", "外地否"},         {"km1slrq", "受理时间"},
                                 {"km1jnzrq", "技能证时间"}, {"km1pbrq", "批班时间"},
                                 {"km2yyksrq", "考试时间"},  {"km3pxrq", "培训时间"},
                                 {"jtaddr", "地址"},         {"bmrq", "报名日期"},
                                 {"xfje", "学费金额"},       {"jszcbrq", "驾驶证出本日期"},
                                 {"sflq", "领取否"},         {"lqr", "领取人"},
                                 {"csrq", "出生日期"},       {"bzsm", "备注"},
                                 {"yzbm", "邮政编码"},       {"dabh", "档案编号"}};
        for (const auto &d : defs)
            c << GridColumn{QString::fromLatin1(d[0]), QString::fromUtf8(d[1])};
        return c;
    }();
    return columns;
}

QStringList idNumberBoxes(const QString &sfzh) {
    const QString id = sfzh.trimmed();
    QStringList boxes;
    for (int k = 0; k < 18; ++k) {
        if (id.size() == 18 || (id.size() == 15 && k < 15))
            boxes << id.mid(k, 1);
        else if (id.size() == 15)
            boxes << QStringLiteral("");
        else
            boxes << QString();
    }
    return boxes;
}

Status fillFormTable(const Db &central, const Db &local, const QList<QVariantMap> &rows) {
    return inTransaction(local, [&](Transaction &tx) -> Status {
        Query clear(tx, QStringLiteral("delete from tb_sqb"));
        if (!clear.exec()) return clear.status();
        QStringList hm, marks;
        for (int k = 1; k <= 18; ++k) {
            hm << QStringLiteral("hm%1").arg(k);
            marks << QStringLiteral(":hm%1").arg(k);
        }
        const QString insert =
            QStringLiteral(
                "insert into tb_sqb(xm,xb,csrq,cx,addr,lxdh,%1,gddh,yzbm,dabh,sfzh,xp)"
                " values(:xm,:xb,:csrq,:cx,:addr,:lxdh,%2,:gddh,:yzbm,:dabh,:sfzh,:xp)")
                .arg(hm.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        for (const QVariantMap &s : rows) {
            const QString sfzh = text(s, "sfzh");
            auto photo = students::loadPhoto(central, sfzh);
            if (!photo) return photo.status();
            Query q(tx, insert);
            q.bind(QStringLiteral(":xm"), text(s, "xyxm"));
            q.bind(QStringLiteral(":xb"), text(s, "xb"));
            q.bind(QStringLiteral(":csrq"), dateColumn(s, "csrq"));
            q.bind(QStringLiteral(":cx"), text(s, "bkcx"));
            q.bind(QStringLiteral(":addr"), text(s, "jtaddr"));
            q.bind(QStringLiteral(":lxdh"), text(s, "lxdh"));
            const QStringList boxes = idNumberBoxes(sfzh);
            for (int k = 0; k < 18; ++k)
                q.bind(marks[k], boxes[k].isNull() ? Dialect::null() : QVariant(boxes[k]));
            q.bind(QStringLiteral(":gddh"), text(s, "gddh"));
            q.bind(QStringLiteral(":yzbm"), text(s, "yzbm"));
            q.bind(QStringLiteral(":dabh"), text(s, "dabh"));
            q.bind(QStringLiteral(":sfzh"), sfzh);
            q.bind(QStringLiteral(":xp"), photo->isEmpty()
                                              ? QVariant(QMetaType(QMetaType::QByteArray))
                                              : QVariant(*photo));
            if (!q.exec()) return q.status();
        }
        return Status::success();
    });
}

QString workingCopyName(FormSheet form) {
    switch (form) {
        case FormSheet::MedicalFront:
            return QStringLiteral("3.xlsx");
        case FormSheet::MedicalBack:
            return QStringLiteral("6.xlsx");
        case FormSheet::ApplicationFront:
            return QStringLiteral("4.xlsx");
        case FormSheet::ApplicationBack:
            return QStringLiteral("5.xlsx");
    }
    return {};
}

QString formTitle(FormSheet form) {
    switch (form) {
        case FormSheet::MedicalFront:
            return QStringLiteral("机动车驾驶人身体条件证明");
        case FormSheet::MedicalBack:
            return QStringLiteral("机动车驾驶人身体条件证明（反面）");
        case FormSheet::ApplicationFront:
            return QStringLiteral("机动车驾驶证申请表");
        case FormSheet::ApplicationBack:
            return QStringLiteral("机动车驾驶证申请表（反面）");
    }
    return {};
}

QString formWorkbookName(FormSheet form) {
    switch (form) {
        case FormSheet::MedicalFront:
            return QStringLiteral("机动车驾驶人身体条件证明.xlsx");
        case FormSheet::MedicalBack:
            return QStringLiteral("机动车驾驶人身体条件证明反面.xlsx");
        case FormSheet::ApplicationFront:
            return QStringLiteral("机动车驾驶证申请表.xlsx");
        case FormSheet::ApplicationBack:
            return QStringLiteral("机动车驾驶证申请表反面.xlsx");
    }
    return {};
}

Status writeFormWorkbook(FormSheet form, const QList<QVariantMap> &students,
                         const QString &formPath, const QString &path) {
    QList<FilledSheet> sheets;
    QStringList used;
    for (const QVariantMap &s : students) {
        FilledSheet sheet{sheetName(text(s, "xyxm"), used), {}};
        for (const auto &[row, col, value] : studentCells(form, s))
            sheet.cells.push_back({row, col, value});
        sheets << sheet;
    }
    return fillWorkbook(formPath, sheets, path);
}

}  // namespace qv::exams

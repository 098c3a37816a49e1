#pragma once
// The medical certificate (体检) and the licence application (申请) printed for a
// student before the first examination: the students found, the local print table
// tb_sqb the report templates read, and the delivered workbooks of the official forms
// filled cell by cell, one sheet per student.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::exams {

namespace forms {
inline const QString kBadDate = QStringLiteral("报名日期不正确！");
inline const QString kNoSpreadsheet = QStringLiteral("请确认您已安装Excel");
inline const QString kKeptFile = QStringLiteral("表格已保存在：%1");
inline const QString kMedicalTemplate = QStringLiteral("stzm");
inline const QString kApplicationTemplate = QStringLiteral("stsq");
inline const QString kMedicalBackTemplate = QStringLiteral("stzmfm");
inline const QString kApplicationBackTemplate = QStringLiteral("stsqfm");
}  // namespace forms

struct FormFilter {
    QString name;      // Edit1: beginning of the name or of the pinyin initials
    QString from, to;  // Edit2, Edit3: enrolment dates, each only when filled
    QString sfzh;      // Edit4: exact ID number, only when filled
    QString branch = QStringLiteral("所有分校");  // ComboBox8
};
// The students listed, by name and enrolment date; a failure names the date box that
// holds no date.
Result<Condition> formStudentQuery(const FormFilter &f);
const QList<GridColumn> &formStudentColumns();

// The ID number one character per box: 18 characters fill all eighteen, 15 fill the
// first fifteen and leave the last three empty text; any other length gives no box at
// all (eighteen null strings). Blanks around the number do not count.
QStringList idNumberBoxes(const QString &sfzh);

// Empties tb_sqb and writes one row per student in the order given (the columns of
// xjx_xyb by name), each with its photo from x_xpb when there is one.
Status fillFormTable(const Db &central, const Db &local, const QList<QVariantMap> &students);

enum class FormSheet { MedicalFront, MedicalBack, ApplicationFront, ApplicationBack };
// The working copy's file name in the home folder ("3.xlsx", "6.xlsx", "4.xlsx", "5.xlsx").
QString workingCopyName(FormSheet form);
QString formTitle(FormSheet form);
// The form's workbook as delivered in the folder "excel" of the home folder, e.g.
// "机动车驾驶人身体条件证明.xlsx".
QString formWorkbookName(FormSheet form);

// Writes the workbook of the form at path from the delivered form workbook at formPath:
// its first sheet once per student, named after him, the front sides filled with his
// data in the form's cells (rows and columns counted from 1 as the form's boxes are
// numbered). Replaces an old file of that name.
Status writeFormWorkbook(FormSheet form, const QList<QVariantMap> &students,
                         const QString &formPath, const QString &path);

}  // namespace qv::exams

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include "exam_support.h"
#include "exams/forms.h"
#include "exams/ui/form_print_window.h"
#include "exams/workbook_fill.h"
#include "printing/export/sheet.h"
#include "printing/report/preview_window.h"
#include "printing/report/render.h"
#include "printing/report/template_report.h"
#include "students/ui/image_view.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {

const QString kId18 = QStringLiteral("11010119900307123X");
const QString kId15 = QStringLiteral("110101900307123");

QByteArray jpeg(QColor colour) {
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

void addPhoto(const Db &db, const QString &sfzh) {
    Query q(db, QStringLiteral("insert into x_xpb(sfzh,xp) values(:sfzh,:xp)"));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    q.bind(QStringLiteral(":xp"), jpeg(Qt::darkCyan));
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// Three students in name order: 李四 (18-digit number, photo), 王五 (15 digits, no
// photo), 赵六 (a number of 16 characters).
void addStudents(const Db &db) {
    addStudent(db, kId18,
               {{"jtaddr", QStringLiteral("北京市东城区一号")},
                {"csrq", QDate(1990, 3, 7)},
                {"bkcx", QStringLiteral("C1")},
                {"gddh", QStringLiteral("010-1234567")},
                {"yzbm", QStringLiteral("100010")},
                {"pyzjh", QStringLiteral("ls")}},
               QStringLiteral("李四"));
    addPhoto(db, kId18);
    addStudent(db, kId15,
               {{"jtaddr", QStringLiteral("北京市西城区二号")},
                {"xb", QStringLiteral("女")},
                {"csrq", QDate(1990, 3, 7)},
                {"bkcx", QStringLiteral("C2")},
                {"pyzjh", QStringLiteral("ww")}},
               QStringLiteral("王五"));
    addStudent(db, QStringLiteral("1101011990030712"), {{"pyzjh", QStringLiteral("zl")}},
               QStringLiteral("赵六"));
}

QString deliveredWorkbook(FormSheet form) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/excel/") + formWorkbookName(form);
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tableRows(const Db &local) {
    Query q(local, QStringLiteral("select xm,xb,csrq,cx,addr,lxdh,hm1,hm15,hm16,hm18,sfzh,"
                                  "gddh,yzbm,dabh,xp from tb_sqb order by iid"));
    QStringList out;
    if (!q.exec()) return {q.error()};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 14; ++i) row << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
        row << (q.value(14).isNull()                                   ? "no photo"
                : QImage::fromData(q.value(14).toByteArray()).isNull() ? "bad photo"
                                                                       : "photo");
        out << row.join('|');
    }
    return out;
}

}  // namespace

TEST(FormIdBoxes, EighteenOrFifteenCharactersFillTheBoxesAnyOtherLengthNone) {
    const struct {
        QString id;
        QString first, fifteenth, sixteenth, last;
        bool nulls;
    } cases[] = {
        {kId18, "1", "1", "2", "X", false},
        {"  " + kId15 + " ", "1", "3", "", "", false},
        {"1101011990030712", {}, {}, {}, {}, true},
        {"", {}, {}, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const QStringList boxes = idNumberBoxes(c.id);
        ASSERT_EQ(boxes.size(), 18);
        EXPECT_EQ(boxes[0], c.first);
        EXPECT_EQ(boxes[14], c.fifteenth);
        EXPECT_EQ(boxes[15], c.sixteenth);
        EXPECT_EQ(boxes[17], c.last);
        EXPECT_EQ(boxes[0].isNull(), c.nulls);
        // 15 characters leave the last three boxes empty text, not NULL.
        EXPECT_EQ(boxes[17].isNull(), c.nulls);
    }
}

class FormPrinting : public BackendTest {
protected:
    QList<QVariantMap> listed(const FormFilter &f = {}) {
        auto c = formStudentQuery(f);
        EXPECT_TRUE(c);
        Query q(env->db(), c->select(QStringLiteral("*"), QStringLiteral("xjx_xyb")));
        EXPECT_TRUE(q.exec()) << q.error().toStdString();
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) row[rec.fieldName(i).toLower()] = q.value(i);
            out << row;
        }
        return out;
    }
};

TEST_P(FormPrinting, PrintTableTakesEachStudentWithIdBoxesAndPhoto) {
    addStudents(env->db());
    // Something left from an earlier print goes first; what a student lacks stays NULL.
    ASSERT_TRUE(fillFormTable(env->db(), env->local(), listed()));
    ASSERT_TRUE(fillFormTable(env->db(), env->local(), listed()));
    EXPECT_EQ(tableRows(env->local()),
              (QStringList{"李四|男|1990-03-07|C1|北京市东城区一号|13900000000|1|1|2|X|" + kId18 +
                               "|010-1234567|100010|DA123X|photo",
                           "王五|女|1990-03-07|C2|北京市西城区二号|13900000000|1|3|||" + kId15 +
                               "|NULL|NULL|DA7123|no photo",
                           "赵六|男|NULL|C1|NULL|13900000000|NULL|NULL|NULL|NULL|1101011990030712|"
                           "NULL|NULL|DA0712|"
                           "no photo"}));
}

TEST_P(FormPrinting, QueryFiltersAndRefusesADateThatIsNoDate) {
    addStudents(env->db());
    FormFilter f;
    // Initials are stored in lower case: typed in capitals they find the same student.
    for (const QString typed : {QStringLiteral("w"), QStringLiteral("W")}) {
        f.name = typed;
        EXPECT_EQ(listed(f).size(), 1) << typed.toStdString();
    }
    f.name = {};
    f.sfzh = kId18;
    EXPECT_EQ(listed(f).size(), 1);
    f.sfzh = {};
    f.branch = QStringLiteral("东校区");
    EXPECT_EQ(listed(f).size(), 0);
    f.branch = QStringLiteral("所有分校");
    f.to = QStringLiteral("2025-13-40");
    auto c = formStudentQuery(f);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.status().control, "Edit3");
}

TEST_P(FormPrinting, WorkbookHasOneSheetPerStudentFilledInTheFormsCells) {
    addStudents(env->db());
    QList<QVariantMap> students = listed();
    std::swap(students[0], students[1]);  // the 15-digit student's sheet first
    QTemporaryDir dir;
    const struct {
        FormSheet form;
        std::vector<std::tuple<int, int, QString>> cells;  // rows and columns from 1
    } cases[] = {
        {FormSheet::MedicalFront,
         {{4, 4, "王五"},
          {4, 8, "女"},
          {4, 14, "1990-03-07"},
          {5, 11, "1"},
          {5, 25, "3"},
          {5, 26, ""},
          {5, 28, ""},
          {6, 5, "C2"},
          {6, 14, ""},
          {7, 4, "北京市西城区二号"},
          {7, 14, "13900000000"},
          {5, 1, "身份证明名称及号码"}}},
        {FormSheet::ApplicationFront,
         {{3, 25, "DA7123"},
          {4, 3, "王五"},
          {4, 14, "女"},
          {4, 19, "1990-03-07"},
          {5, 7, "1"},
          {5, 21, "3"},
          {5, 22, ""},
          {6, 3, ""},
          {7, 3, "北京市西城区二号"},
          {8, 3, "13900000000"},
          {1, 18, ""}}},
        {FormSheet::MedicalBack, {{4, 4, ""}, {1, 1, "机动车驾驶人身体条件证明（反面）"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(workingCopyName(c.form).toStdString());
        const QString path = dir.filePath(workingCopyName(c.form));
        QFile stale(path);  // an old working copy is replaced
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        const QString form = deliveredWorkbook(c.form);
        const QByteArray formBefore = fileBytes(form);
        ASSERT_TRUE(writeFormWorkbook(c.form, students, form, path));
        EXPECT_EQ(fileBytes(form), formBefore);  // the delivered form stays as it was
        auto sheet = sheets::readXlsx(path);
        ASSERT_TRUE(sheet) << sheet.message().toStdString();
        for (const auto &[row, col, text] : c.cells)
            EXPECT_EQ(sheet->cell(row - 1, col - 1).toText(), text) << row << "," << col;
        auto book = sheets::readZipEntry(path, QStringLiteral("xl/workbook.xml"));
        ASSERT_TRUE(book);
        const QString xml = QString::fromUtf8(*book);
        EXPECT_EQ(xml.count(QStringLiteral("<sheet ")), 3);
        for (const char *name : {"王五", "李四", "赵六"})
            EXPECT_TRUE(xml.contains(QString::fromUtf8(name)));
        // The other students' sheets carry their own data.
        if (c.form == FormSheet::MedicalFront)
            for (const auto &[part, name] : {std::pair{"xl/worksheets/qvsheet2.xml", "李四"},
                                             std::pair{"xl/worksheets/qvsheet3.xml", "赵六"}}) {
                auto xmlPart = sheets::readZipEntry(path, QString::fromLatin1(part));
                ASSERT_TRUE(xmlPart) << part;
                EXPECT_TRUE(QString::fromUtf8(*xmlPart).contains(QString::fromUtf8(name)));
                EXPECT_FALSE(QString::fromUtf8(*xmlPart).contains(QStringLiteral("王五")));
            }
    }
}

// Cells are written over the form's own cells, into rows and between cells the form
// lacks, and emptied; a missing form is said and writes nothing.
TEST(FormWorkbookFill, CellsGoWhereTheFormNumbersThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    const QString form = deliveredWorkbook(FormSheet::MedicalFront);
    const std::vector<FilledCell> cells = {{4, 4, "王五"},  {4, 2, "插入"}, {40, 3, "新行"},
                                           {2, 30, "远处"}, {1, 1, ""},     {7, 14, "1"},
                                           {5, 27, "X"},    {40, 1, "行首"}};
    ASSERT_TRUE(fillWorkbook(form, {{"甲", cells}}, path));
    auto sheet = sheets::readXlsx(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    for (const FilledCell &c : cells)
        EXPECT_EQ(sheet->cell(c.row - 1, c.col - 1).toText(), c.text) << c.row << "," << c.col;
    EXPECT_EQ(sheet->cell(4, 0).toText(), "身份证明名称及号码");  // the form's own labels stay

    EXPECT_EQ(columnLetters(1), "A");
    EXPECT_EQ(columnLetters(28), "AB");
    EXPECT_EQ(columnLetters(703), "AAA");

    const QString none = dir.filePath("none.xlsx");
    auto s = fillWorkbook(dir.filePath("缺少.xlsx"), {{"甲", cells}}, none);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.message.startsWith("表格模板没有找到")) << s.message.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

class FormPrintWindow : public FormPrinting {
protected:
    void SetUp() override {
        FormPrinting::SetUp();
        if (!env) return;
        env->loginAs("admin");
        env->ctx().lines = PermissionLines({"所有"});
        addStudents(env->db());
        QDir(env->home()).mkpath("report");
        for (const char *t : {"stzm", "stsq", "stzmfm", "stsqfm"})
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/report/%1.qvr").arg(t),
                QDir(env->home()).filePath(QStringLiteral("report/%1.qvr").arg(t))));
        QDir(env->home()).mkpath("excel");
        for (FormSheet f : {FormSheet::MedicalFront, FormSheet::ApplicationFront})
            ASSERT_TRUE(QFile::copy(deliveredWorkbook(f),
                                    QDir(env->home()).filePath("excel/" + formWorkbookName(f))));
    }
    static void trigger(QWidget &w, const char *name) {
        auto *a = w.findChild<QAction *>(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
};

TEST_P(FormPrintWindow, BatchPrintsEveryListedStudentAndSinglePrintsTheCurrentOne) {
    TFormxyzlsl w(env->ctx());
    // Nothing listed yet: printing does nothing.
    trigger(w, "N8");
    EXPECT_TRUE(env->ui().execed.isEmpty());
    w.findChild<QPushButton *>("spSkinButton1")->click();
    ASSERT_EQ(w.rows().rowCount(), 3);
    w.grid()->setCurrentIndex(w.grid()->model()->index(2, 1));
    trigger(w, "N8");
    EXPECT_EQ(env->ui().execed.size(), 1);  // the preview
    EXPECT_EQ(w.grid()->currentIndex().row(), 0);
    EXPECT_EQ(tableRows(env->local()).size(), 3);

    // The delivered medical template gives one page per student, printed to PDF.
    auto report = report::loadTemplateReport(env->home(), forms::kMedicalTemplate, env->local(),
                                             report::IfMissing::Refuse);
    ASSERT_TRUE(report.ok()) << report.message().toStdString();
    const report::PreparedReport prepared = report->prepare();
    EXPECT_EQ(prepared.pageCount(), 3);
    EXPECT_TRUE(prepared.find(QStringLiteral("王五")).has_value());
    const QString pdf = QDir(env->home()).filePath("stzm.pdf");
    ASSERT_TRUE(report::writePdf(prepared, pdf).ok);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    w.grid()->setCurrentIndex(w.grid()->model()->index(1, 1));
    trigger(w, "N3");
    const QStringList one = tableRows(env->local());
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].startsWith("王五|"));
}

// The print entries show the fronts from the delivered templates; the backs have an entry
// of their own, for every listed student.
TEST_P(FormPrintWindow, PrintsShowTheFrontsAndTheBackEntriesTheBacks) {
    TFormxyzlsl w(env->ctx());
    w.findChild<QPushButton *>("spSkinButton1")->click();
    ASSERT_EQ(w.rows().rowCount(), 3);
    QList<QStringList> shown;  // per preview, the first texts of each page
    env->ui().onExec = [&](QDialog *d) {
        auto *p = qobject_cast<report::PreviewWindow *>(d);
        EXPECT_NE(p, nullptr);
        if (!p) return int(QDialog::Rejected);
        QStringList pages;
        for (int i = 0; i < p->report().pageCount(); ++i) {
            const QStringList texts = p->report().texts(i);
            QString page = texts.value(0);
            for (const char *name : {"李四", "王五", "赵六"})
                if (texts.join(QLatin1Char('|')).contains(QString::fromUtf8(name)))
                    page += QLatin1Char('|') + QString::fromUtf8(name);
            pages << page;
        }
        shown << pages;
        return int(QDialog::Rejected);
    };
    const struct {
        const char *action;
        int row;
        QStringList pages;
    } cases[] = {
        {"N8",
         0,
         {"机动车驾驶人身体条件证明|李四", "机动车驾驶人身体条件证明|王五",
          "机动车驾驶人身体条件证明|赵六"}},
        {"N7", 2, {"机动车驾驶人身体条件证明|赵六"}},
        {"N3", 1, {"机动车驾驶证申请表|王五"}},
        {"N13",
         1,
         {"机动车驾驶人身体条件证明（反面）|李四", "机动车驾驶人身体条件证明（反面）|王五",
          "机动车驾驶人身体条件证明（反面）|赵六"}},
        {"N14",
         1,
         {"机动车驾驶证申请表（反面）|李四", "机动车驾驶证申请表（反面）|王五",
          "机动车驾驶证申请表（反面）|赵六"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        shown.clear();
        w.grid()->setCurrentIndex(w.grid()->model()->index(c.row, 1));
        trigger(w, c.action);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], c.pages);
    }
    EXPECT_TRUE(env->ui().messages.empty());
}

TEST_P(FormPrintWindow, WorkbookIsKeptAndReportedWhenNoSpreadsheetProgramOpensIt) {
    TFormxyzlsl w(env->ctx());
    w.findChild<QPushButton *>("spSkinButton1")->click();
    const QString path = QDir(env->home()).filePath("3.xlsx");
    env->ui().desktopWorks = true;
    trigger(w, "N1");
    EXPECT_EQ(env->ui().opened, QStringList{path});
    EXPECT_TRUE(env->ui().messages.empty());

    env->ui().desktopWorks = false;
    trigger(w, "MenuItem1");
    const QString kept = QDir(env->home()).filePath("4.xlsx");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(env->ui().lastText().startsWith(forms::kNoSpreadsheet));
    EXPECT_TRUE(env->ui().lastText().contains(QDir::toNativeSeparators(kept)));
}

TEST_P(FormPrintWindow, ClickingAStudentShowsHisPhotoOrNone) {
    TFormxyzlsl w(env->ctx());
    w.findChild<QPushButton *>("spSkinButton1")->click();
    w.showPhoto(0);
    EXPECT_FALSE(w.photo()->image().isNull());
    w.showPhoto(1);
    EXPECT_TRUE(w.photo()->image().isNull());
}

QV_BOTH_BACKENDS(FormPrinting);
QV_BOTH_BACKENDS(FormPrintWindow);

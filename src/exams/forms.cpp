#include "exams/forms.h"

#include <xlsxwriter.h>

#include <QFile>

#include "app/dates.h"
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

// ---- the form sheets ----------------------------------------------------------------

// A cell of the form, rows and columns from 1 as the form counts its boxes.
struct Cell {
    int row, col;
    int lastCol;  // merged to this column when greater than col
    const char *text;
    enum Style { Label, Title, Note, Box } style;
};

struct FormLayout {
    QString title;
    int columns;         // columns used, for their widths
    double columnWidth;  // characters
    std::vector<Cell> cells;
    std::vector<std::pair<int, double>> rowHeights;  // row from 1, points
};

// The ID number's boxes of a front side: 18 narrow columns.
constexpr int kMedicalIdCol = 11;     // first box (5, 11)
constexpr int kApplicationIdCol = 7;  // first box (5, 7)

const FormLayout &layout(FormSheet form) {
    static const FormLayout medicalFront{
        QStringLiteral("机动车驾驶人身体条件证明"),
        28,
        3.2,
        {{1, 1, 28, "机动车驾驶人身体条件证明", Cell::Title},
         {3, 1, 28, "申请人填写", Cell::Label},
         {4, 1, 3, "姓名", Cell::Label},
         {4, 4, 5, "", Cell::Box},
         {4, 6, 7, "性别", Cell::Label},
         {4, 8, 9, "", Cell::Box},
         {4, 10, 13, "出生日期", Cell::Label},
         {4, 14, 20, "", Cell::Box},
         {4, 21, 28, "照片", Cell::Label},
         {5, 1, 10, "身份证明名称及号码", Cell::Label},
         {6, 1, 4, "申请车型", Cell::Label},
         {6, 5, 9, "", Cell::Box},
         {6, 10, 13, "准驾车型代号", Cell::Label},
         {6, 14, 28, "", Cell::Box},
         {7, 1, 3, "住址", Cell::Label},
         {7, 4, 9, "", Cell::Box},
         {7, 10, 13, "联系电话", Cell::Label},
         {7, 14, 28, "", Cell::Box},
         {9, 1, 28, "本人是否患有下列妨碍安全驾驶机动车的疾病或者具有下列情形：", Cell::Note},
         {10, 1, 28,
          "器质性心脏病、癫痫病、美尼尔氏症、眩晕症、癔病、震颤麻痹、精神病、痴呆、"
          "影响肢体活动的神经系统疾病  □是  □否",
          Cell::Note},
         {11, 1, 28, "吸食、注射毒品或者长期服用依赖性精神药品成瘾尚未戒除  □是  □否", Cell::Note},
         {12, 1, 28, "本人对以上申告内容的真实性负责。        申请人签字：        年    月    日",
          Cell::Note},
         {14, 1, 28, "医疗机构填写", Cell::Title},
         {15, 1, 4, "身高", Cell::Label},
         {15, 5, 9, "厘米", Cell::Box},
         {15, 10, 13, "视力", Cell::Label},
         {15, 14, 28, "左眼        右眼", Cell::Box},
         {16, 1, 4, "辨色力", Cell::Label},
         {16, 5, 9, "", Cell::Box},
         {16, 10, 13, "听力", Cell::Label},
         {16, 14, 28, "左耳        右耳", Cell::Box},
         {17, 1, 4, "上肢", Cell::Label},
         {17, 5, 9, "", Cell::Box},
         {17, 10, 13, "下肢", Cell::Label},
         {17, 14, 28, "左下肢        右下肢", Cell::Box},
         {18, 1, 4, "躯干和颈部", Cell::Label},
         {18, 5, 28, "", Cell::Box},
         {19, 1, 4, "体检结论", Cell::Label},
         {19, 5, 28, "□合格    □不合格        医生签字：", Cell::Box},
         {20, 1, 4, "医疗机构意见", Cell::Label},
         {20, 5, 28, "体检日期：      年    月    日            （盖章）", Cell::Box},
         {22, 1, 28, "注：本证明自体检之日起6个月内有效。", Cell::Note}},
        {{1, 30}, {4, 22}, {5, 22}, {6, 22}, {7, 22}, {10, 30}}};
    static const FormLayout medicalBack{
        QStringLiteral("机动车驾驶人身体条件证明（反面）"),
        28,
        3.2,
        {{1, 1, 28, "机动车驾驶人身体条件证明（反面）", Cell::Title},
         {3, 1, 28, "填表说明", Cell::Label},
         {4, 1, 28, "1．申请人填写部分由申请人本人如实填写，不得代填。", Cell::Note},
         {5, 1, 28, "2．医疗机构填写部分由具有体检资格的医疗机构填写并盖章。", Cell::Note},
         {6, 1, 28, "3．视力以标准对数视力表为准；辨色力、听力按相应标准检查。", Cell::Note},
         {7, 1, 28, "4．申请人隐瞒病情或者提供虚假材料的，承担相应法律责任。", Cell::Note},
         {9, 1, 28, "复检记录", Cell::Label},
         {10, 1, 28, "", Cell::Box},
         {11, 1, 28, "", Cell::Box},
         {12, 1, 28, "复检日期：      年    月    日            （盖章）", Cell::Box}},
        {{1, 30}, {10, 40}, {11, 40}}};
    static const FormLayout applicationFront{
        QStringLiteral("机动车驾驶证申请表"),
        28,
        3.2,
        {{1, 1, 17, "机动车驾驶证申请表", Cell::Title},
         {1, 18, 28, "", Cell::Box},
         {3, 20, 24, "档案编号", Cell::Label},
         {3, 25, 28, "", Cell::Box},
         {4, 1, 2, "姓名", Cell::Label},
         {4, 3, 11, "", Cell::Box},
         {4, 12, 13, "性别", Cell::Label},
         {4, 14, 15, "", Cell::Box},
         {4, 16, 18, "出生日期", Cell::Label},
         {4, 19, 24, "", Cell::Box},
         {4, 25, 28, "照片", Cell::Label},
         {5, 1, 6, "身份证明号码", Cell::Label},
         {6, 1, 2, "登记住所", Cell::Label},
         {6, 3, 24, "", Cell::Box},
         {7, 1, 2, "联系住所", Cell::Label},
         {7, 3, 24, "", Cell::Box},
         {8, 1, 2, "联系电话", Cell::Label},
         {8, 3, 24, "", Cell::Box},
         {10, 1, 28, "申请事项：□初次申领  □增加准驾车型  □其他", Cell::Note},
         {11, 1, 28, "申请准驾车型代号：", Cell::Note},
         {13, 1, 28, "申请人声明：上述申请事项及所提交的材料真实有效。", Cell::Note},
         {14, 1, 28, "申请人签字：                    年    月    日", Cell::Note}},
        {{1, 30}, {4, 22}, {5, 22}, {6, 22}, {7, 22}, {8, 22}}};
    static const FormLayout applicationBack{
        QStringLiteral("机动车驾驶证申请表（反面）"),
        28,
        3.2,
        {{1, 1, 28, "机动车驾驶证申请表（反面）", Cell::Title},
         {3, 1, 28, "代理人填写", Cell::Label},
         {4, 1, 4, "代理人姓名", Cell::Label},
         {4, 5, 14, "", Cell::Box},
         {4, 15, 18, "联系电话", Cell::Label},
         {4, 19, 28, "", Cell::Box},
         {5, 1, 4, "身份证明号码", Cell::Label},
         {5, 5, 28, "", Cell::Box},
         {7, 1, 28, "受理记录（车辆管理所填写）", Cell::Label},
         {8, 1, 4, "受理人", Cell::Label},
         {8, 5, 14, "", Cell::Box},
         {8, 15, 18, "受理日期", Cell::Label},
         {8, 19, 28, "", Cell::Box},
         {9, 1, 4, "审核意见", Cell::Label},
         {9, 5, 28, "", Cell::Box},
         {11, 1, 28, "填表说明：用黑色、蓝色墨水笔填写，字迹工整，不得涂改。", Cell::Note}},
        {{1, 30}, {9, 40}}};
    switch (form) {
        case FormSheet::MedicalFront:
            return medicalFront;
        case FormSheet::MedicalBack:
            return medicalBack;
        case FormSheet::ApplicationFront:
            return applicationFront;
        case FormSheet::ApplicationBack:
            return applicationBack;
    }
    return medicalFront;
}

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
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(f.name + QLatin1Char('%')));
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
    c.orderBy = QStringLiteral("xyxm,bmrq");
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
    return layout(form).title;
}

Status writeFormWorkbook(FormSheet form, const QList<QVariantMap> &students, const QString &path) {
    if (QFile::exists(path) && !QFile::remove(path))
        return Status::failure(QStringLiteral("保存文件失败：%1").arg(path));
    const FormLayout &lay = layout(form);
    const QByteArray file = path.toUtf8();
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) return Status::failure(QStringLiteral("保存文件失败：%1").arg(path));
    auto format = [wb](bool bold, int size, bool border, bool center) {
        lxw_format *f = workbook_add_format(wb);
        format_set_font_name(f, "宋体");
        format_set_font_size(f, size);
        if (bold) format_set_bold(f);
        if (border) format_set_border(f, LXW_BORDER_THIN);
        format_set_align(f, center ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(f);
        return f;
    };
    lxw_format *title = format(true, 16, false, true);
    lxw_format *label = format(false, 10, true, true);
    lxw_format *note = format(false, 10, false, false);
    lxw_format *box = format(false, 11, true, true);

    QStringList used;
    lxw_error err = LXW_NO_ERROR;
    for (const QVariantMap &s : students) {
        const QByteArray name = sheetName(text(s, "xyxm"), used).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) return Status::failure(QStringLiteral("保存文件失败：%1").arg(path));
        worksheet_set_paper(ws, 9);  // A4
        worksheet_set_column(ws, 0, lxw_col_t(lay.columns - 1), lay.columnWidth, nullptr);
        for (const auto &[row, height] : lay.rowHeights)
            worksheet_set_row(ws, lxw_row_t(row - 1), height, nullptr);
        // The ID number's boxes of the front sides.
        if (form == FormSheet::MedicalFront || form == FormSheet::ApplicationFront) {
            const int first = form == FormSheet::MedicalFront ? kMedicalIdCol : kApplicationIdCol;
            for (int c = first; c < first + 18; ++c)
                worksheet_write_blank(ws, 4, lxw_col_t(c - 1), box);
        }
        for (const Cell &c : lay.cells) {
            lxw_format *f = c.style == Cell::Title   ? title
                            : c.style == Cell::Label ? label
                            : c.style == Cell::Note  ? note
                                                     : box;
            const auto r = lxw_row_t(c.row - 1);
            if (c.lastCol > c.col)
                err = worksheet_merge_range(ws, r, lxw_col_t(c.col - 1), r,
                                            lxw_col_t(c.lastCol - 1), c.text, f);
            else
                err = worksheet_write_string(ws, r, lxw_col_t(c.col - 1), c.text, f);
            if (err != LXW_NO_ERROR) break;
        }
        // The student's data over the form's cells (a merged range takes its first cell).
        for (const auto &[row, col, value] : studentCells(form, s)) {
            const QByteArray v = value.toUtf8();
            const auto r = lxw_row_t(row - 1);
            const auto cl = lxw_col_t(col - 1);
            err = value.isEmpty() ? worksheet_write_blank(ws, r, cl, box)
                                  : worksheet_write_string(ws, r, cl, v.constData(), box);
            if (err != LXW_NO_ERROR) break;
        }
        if (err != LXW_NO_ERROR) break;
    }
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    if (err != LXW_NO_ERROR)
        return Status::failure(
            QStringLiteral("保存文件失败：%1\n%2").arg(path, QString::fromUtf8(lxw_strerror(err))));
    return Status::success();
}

}  // namespace qv::exams

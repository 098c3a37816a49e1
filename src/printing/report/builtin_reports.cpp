/*
 * Builds the built-in list reports in code as ReportTemplate objects: bands of items placed in
 * millimetres, each paired with the data it prints. Small helpers in the anonymous namespace make
 * text, expression, line and ruled cell items. ruledColumns lays out a row of headings and the
 * matching row of detail cells from one column list. roster builds the B5 frame shared by the two
 * rosters. Each public TForm function returns only the layout; its companion wraps it in a
 * BuiltinReport, with rows read by readOwn or, for the payment summary, the table passed in.
 */
#include "printing/report/builtin_reports.h"

#include <utility>

namespace qv::report::builtin {

namespace {

// One family string holding several comma-separated names, used by every item below that gets an
// explicit font and as the default font of every template built here.
const QString kSongti = QStringLiteral("宋体,SimSun,Noto Serif CJK SC");

// Makes a Text item at the given millimetre rectangle. A font is attached only when a size or bold
// is asked for, so text(…, s) leaves the font unset.
Item text(double x, double y, double w, double h, const QString &s, double size = 0,
          bool bold = false, HAlign align = HAlign::Left) {
    Item i;
    i.kind = ItemKind::Text;
    i.rectMm = QRectF(x, y, w, h);
    i.text = s;
    i.align = align;
    // Bold with no size gets size 10: text(0, 0, 20, 6, s, 0, true) yields {kSongti, 10, bold}.
    if (size > 0 || bold) i.font = FontStyle{kSongti, size > 0 ? size : 10, bold};
    return i;
}

// Like text, but the kind is Expression. The alignment comes before size and bold here, the
// reverse of text's order.
Item expr(double x, double y, double w, double h, const QString &s, HAlign align = HAlign::Left,
          double size = 0, bool bold = false) {
    Item i = text(x, y, w, h, s, size, bold, align);
    i.kind = ItemKind::Expression;
    return i;
}

// A Line item. A rectangle of height 0, as every caller here passes, gives a horizontal rule of
// width w. The pen width is in millimetres.
Item line(double x, double y, double w, double h, double pen = 0.3) {
    Item i;
    i.kind = ItemKind::Line;
    i.rectMm = QRectF(x, y, w, h);
    i.penMm = pen;
    return i;
}

// A ruled cell: centred text (or a field) with all four borders.
Item cell(double x, double y, double w, double h, const QString &s, double size,
          ItemKind kind = ItemKind::Text, HAlign align = HAlign::Center) {
    // Passes bold as false and leaves the font unset when size is 0, so bold must be set on the
    // item afterwards, as the payment summary does. Every cell is ruled on all sides and marked
    // fit.
    Item i = text(x, y, w, h, s, size, false, align);
    i.kind = kind;
    i.borders = border::All;
    i.fit = true;
    return i;
}

// One table column: the heading caption, the field name shown in the detail row, and the shared
// width in millimetres.
struct Column {
    const char *caption;
    const char *field;  // empty: a box left for the authority to fill by hand
    double width;
};

// A row of heading cells and the matching detail row of fields.
void ruledColumns(Band &header, double headerY, double headerH, Band &detail,
                  const std::vector<Column> &columns, double size) {
    // x adds up the widths from the left edge; nothing checks the total. The sign-up sheet's
    // fifteen widths sum to 277 mm, and each roster's to 156 mm.
    double x = 0;
    for (const Column &c : columns) {
        header.items.push_back(
            cell(x, headerY, c.width, headerH, QString::fromUtf8(c.caption), size));
        // An empty field string gives an empty QString, which makes a blank ruled cell in the
        // detail row instead of a Field item.
        const QString field = QString::fromUtf8(c.field);
        if (field.isEmpty())
            detail.items.push_back(cell(x, 0, c.width, detail.heightMm, QString(), size));
        else
            detail.items.push_back(
                cell(x, 0, c.width, detail.heightMm, field, size, ItemKind::Field));
        x += c.width;
    }
}

// The hand-over block of the rosters: a label column and two pairs of rows, captions
// over blank boxes filled in by hand.
void handOverBlock(Band &header, double y, const QStringList &first, const QStringList &second,
                   double width) {
    // The block is four rows of 6 mm, 24 mm tall in all. The roster calls it at y 17, so it ends
    // at 41, just above the column headings at 43.
    constexpr double labelW = 14, rowH = 6;
    Item label;
    label.kind = ItemKind::Box;
    label.rectMm = QRectF(0, y, labelW, rowH * 4);
    header.items.push_back(label);
    // The label is split into two 10 mm halves, each starting 2 mm below its pair of rows, so the
    // two words stand one above the other inside the box.
    header.items.push_back(text(0, y + 2, labelW, rowH * 2 - 2, QStringLiteral("交接登记"), 7.5,
                                false, HAlign::Center));
    header.items.push_back(text(0, y + rowH * 2, labelW, rowH * 2 - 2, QStringLiteral("记    录"),
                                7.5, false, HAlign::Center));
    // The first caption list starts at y and the second at y + 12, each taking a caption row and a
    // blank row below it.
    const auto rows = {std::pair{&first, y}, std::pair{&second, y + rowH * 2}};
    for (const auto &[captions, top] : rows) {
        // The width after the label column is shared equally. For a roster (width 156) that gives
        // 142 / 4 = 35.5 mm per cell in the first pair and 142 / 6 ≈ 23.67 mm in the second.
        const double w = (width - labelW) / captions->size();
        for (int k = 0; k < captions->size(); ++k) {
            const double x = labelW + k * w;
            header.items.push_back(cell(x, top, w, rowH, captions->at(k), 7));
            header.items.push_back(cell(x, top + rowH, w, rowH, QString(), 7));
        }
    }
}

// The common frame of the two B5 rosters.
ReportTemplate roster(const QString &title, const QString &schoolCaption, const QString &table,
                      const QStringList &first, const QStringList &second,
                      const std::vector<Column> &columns) {
    // B5 portrait with 10 mm margins. The 52 mm page header stacks the title (0–9), the school and
    // handler line at 10, the hand-over block (17–41) and the column headings (43–52).
    ReportTemplate t;
    t.font = FontStyle{kSongti, 9};
    t.page.size = PaperSize::B5;
    t.page.marginsMm = QMarginsF(10, 10, 10, 10);
    const double width = t.page.contentWidthMm();

    Band header;
    header.kind = BandKind::PageHeader;
    header.heightMm = 52;
    header.items.push_back(text(0, 0, width, 9, title, 14, true, HAlign::Center));
    // The school caption is joined to the bracketed [dwmc] token and printed as an Expression
    // item, not as literal text.
    header.items.push_back(expr(0, 10, 86, 6, schoolCaption + QStringLiteral("：[dwmc]")));
    header.items.push_back(text(88, 10, 14, 6, QStringLiteral("经办人：")));
    // An 18 mm underline from x 102 to 120, just under the handler label, left blank for a
    // handwritten name.
    header.items.push_back(line(102, 15, 18, 0, 0.2));
    header.items.push_back(
        expr(width - 40, 10, 40, 6, QStringLiteral("第[page]页  共[pages]页"), HAlign::Right));
    handOverBlock(header, 17, first, second, width);

    Band detail;
    detail.kind = BandKind::MasterData;
    detail.table = table;
    // Must be set before ruledColumns, which sizes the detail cells from it.
    detail.heightMm = 7;
    // The headings run from 43 to 52, ending exactly at the header's 52 mm height.
    ruledColumns(header, 43, 9, detail, columns, 8);

    t.bands.push_back(std::move(header));
    t.bands.push_back(std::move(detail));
    return t;
}

// Reads only the rows this workstation filled from the given work table, in orderBy order. A
// failed read returns its status unchanged. The rows are stored under the table's own name, so the
// caller must pass the same name its MasterData band uses.
Result<BuiltinReport> readOwn(ReportTemplate layout, const Db &central, const QString &table,
                              const QString &orderBy) {
    auto rows = readWorkTable(central, table, orderBy, Rows::ThisWorkstation);
    if (!rows) return rows.status();
    BuiltinReport r{std::move(layout), {}};
    r.data.set(table, std::move(rows.value()));
    return r;
}

}  // namespace

// A4 landscape at font 9. The 29 mm header holds the two headings, the print date and the column
// headings (19–29). The detail row is 7 mm and a summary band prints the page number.
ReportTemplate TFormxxybb(const QString &schoolName) {
    ReportTemplate t;
    t.font = FontStyle{kSongti, 9};
    t.page.size = PaperSize::A4;
    t.page.landscape = true;
    t.page.marginsMm = QMarginsF(10, 10, 10, 10);
    const double width = t.page.contentWidthMm();

    Band header;
    header.kind = BandKind::PageHeader;
    header.heightMm = 29;
    // Both headings take the school name as a prefix and carry fixed item names.
    Item title = text(0, 0, width, 10, schoolName + QStringLiteral("驾驶员申请登记表"), 16, true,
                      HAlign::Center);
    title.name = QStringLiteral("QRLabel1");
    Item issue =
        text(0, 10, width, 7, schoolName + QStringLiteral("第     期"), 11, false, HAlign::Center);
    issue.name = QStringLiteral("QRLabel2");
    header.items.push_back(title);
    header.items.push_back(issue);
    header.items.push_back(
        expr(width - 70, 11, 70, 6, QStringLiteral("打印日期：[date]"), HAlign::Right));

    Band detail;
    detail.kind = BandKind::MasterData;
    detail.table = QStringLiteral("xjx_dyb");
    detail.heightMm = 7;
    // The fifteen widths sum to 277 mm. The headings start at 19 with height 10 and end at the
    // header's 29 mm.
    ruledColumns(header, 19, 10, detail,
                 {{"序号", "xh", 10},
                  {"姓名", "xyxm", 18},
                  {"性别", "xb", 9},
                  {"身份证号", "sfzh", 38},
                  {"联系电话", "lxdh", 24},
                  {"车型", "bkcx", 10},
                  {"教练车号", "jlcph", 18},
                  {"教练员", "jlxm", 16},
                  {"外地否", "sfwd", 11},
                  {"受理时间", "km1slrq", 20},
                  {"技能证时间", "km1jnzrq", 20},
                  {"批班时间", "km1pbrq", 20},
                  {"考试时间", "km3yyksrq", 20},
                  {"培训时间", "km3pxrq", 20},
                  {"备注", "bzsm", 23}},
                 9);
    // back() is the last detail cell pushed, the bzsm field. It is left-aligned, unlike the
    // centred cells before it.
    detail.items.back().align = HAlign::Left;

    Band summary;
    summary.kind = BandKind::Summary;
    summary.heightMm = 10;
    summary.items.push_back(expr(0, 3, width, 6, QStringLiteral("第[page]页"), HAlign::Center));

    t.bands.push_back(std::move(header));
    t.bands.push_back(std::move(detail));
    t.bands.push_back(std::move(summary));
    return t;
}

// Sign-up rows are read from xjx_dyb, the detail band's table, ordered by xh.
Result<BuiltinReport> signUpSheet(const Db &central, const QString &schoolName) {
    return readOwn(TFormxxybb(schoolName), central, QStringLiteral("xjx_dyb"),
                   QStringLiteral("xh"));
}

// Columns with an empty field name (约考, 受理号, 户籍所在地, 备注) print as blank ruled boxes on each row.
ReportTemplate TFormksslbb() {
    return roster(
        QStringLiteral("申请受理驾驶员考试资格审查花名册"), QStringLiteral("驾  校"),
        QStringLiteral("jx_sldyb"),
        {QStringLiteral("申请受理驾校"), QStringLiteral("档案份数(份)"),
         QStringLiteral("经办人签名"), QStringLiteral("交接日期")},
        {QStringLiteral("移交人"), QStringLiteral("签  名"), QStringLiteral("退档份数(份)"),
         QStringLiteral("档案份数(份)"), QStringLiteral("接收人签名"), QStringLiteral("接收日期")},
        {{"序号", "xh", 9},
         {"约  考", "", 10},
         {"受理号", "", 14},
         {"申请人姓名", "xyxm", 18},
         {"性别", "xb", 8},
         {"身份证号", "sfzh", 36},
         {"车型", "xxcx", 9},
         {"户籍所在地", "", 30},
         {"备注", "", 22}});
}

// Ordered by iid, over the same jx_sldyb table the layout binds.
Result<BuiltinReport> examApplicationRoster(const Db &central) {
    return readOwn(TFormksslbb(), central, QStringLiteral("jx_sldyb"), QStringLiteral("iid"));
}

// Same frame as TFormksslbb but with twelve columns; seven of them, from 约考 through 备注 except the
// data fields, are blank boxes.
ReportTemplate TFormykbb() {
    return roster(QStringLiteral("车管所约考花名册"), QStringLiteral("申请约考驾校"),
                  QStringLiteral("jx_ykdyb"),
                  {QStringLiteral("申请科目"), QStringLiteral("约考人数(人)"),
                   QStringLiteral("驾校经办人签名"), QStringLiteral("申请约考日期")},
                  {QStringLiteral("受理人"), QStringLiteral("签  名"),
                   QStringLiteral("退办约考人数(人)"), QStringLiteral("受理约考人数(人)"),
                   QStringLiteral("驾校经办人签名"), QStringLiteral("受理约考日期")},
                  {{"序号", "xh", 8},
                   {"约  考", "", 9},
                   {"受理号", "", 12},
                   {"申请人姓名", "xyxm", 15},
                   {"性别", "xb", 7},
                   {"身份证号", "sfzh", 33},
                   {"车型", "xxcx", 8},
                   {"审查是否", "", 12},
                   {"申请考试", "", 12},
                   {"各项汇总", "", 12},
                   {"合格√×", "", 12},
                   {"备注", "", 16}});
}

// Ordered by iid, over jx_ykdyb, the layout's table.
Result<BuiltinReport> bookingRoster(const Db &central) {
    return readOwn(TFormykbb(), central, QStringLiteral("jx_ykdyb"), QStringLiteral("iid"));
}

// A4 portrait split into two page columns. Each column's width is halved between a date cell and
// an amount cell. Items in the group, detail and footer bands stay within one column, while the
// page header and its rule span the full width.
ReportTemplate TFormgzsckbbtong1() {
    ReportTemplate t;
    t.font = FontStyle{kSongti, 10};
    t.page.size = PaperSize::A4;
    t.page.marginsMm = QMarginsF(15, 12, 15, 12);
    t.page.columns = 2;
    t.page.columnGapMm = 8;
    const double width = t.page.contentWidthMm();
    const double col = t.page.columnWidthMm();
    const double half = col / 2;

    Band header;
    header.kind = BandKind::PageHeader;
    header.heightMm = 18;
    header.items.push_back(
        text(0, 0, width, 12, QStringLiteral("交费汇总明细表"), 20, true, HAlign::Center));
    header.items.push_back(line(0, 14, width, 0, 0.5));

    Band group;
    group.kind = BandKind::GroupHeader;
    // A group header starts for each sfzh value, showing the name, the ID and the two column
    // headings.
    group.groupBy = QStringLiteral("sfzh");
    group.heightMm = 15;
    Item name = expr(0, 2, 32, 6, QStringLiteral("姓名:[sqr]"));
    name.fit = true;
    Item id = expr(32, 2, col - 32, 6, QStringLiteral("身份证号:[sfzh]"));
    id.fit = true;
    group.items.push_back(name);
    group.items.push_back(id);
    group.items.push_back(cell(0, 9, half, 6, QStringLiteral("日期"), 10));
    group.items.push_back(cell(half, 9, half, 6, QStringLiteral("金额"), 10));

    Band rows;
    rows.kind = BandKind::MasterData;
    rows.table = kPaymentStatistics;
    rows.heightMm = 6;
    // ItemKind::Field makes the cell text the column name djrq, printed with the date format
    // below.
    rows.items.push_back(cell(0, 0, half, 6, QStringLiteral("djrq"), 10, ItemKind::Field));
    rows.items.back().format = QStringLiteral("yyyy-MM-dd");
    // The amount column expr1001 is right-aligned and printed with two decimals.
    rows.items.push_back(
        cell(half, 0, half, 6, QStringLiteral("expr1001"), 10, ItemKind::Field, HAlign::Right));
    rows.items.back().format = QStringLiteral("0.00");

    Band groupFooter;
    groupFooter.kind = BandKind::GroupFooter;
    groupFooter.heightMm = 9;
    groupFooter.items.push_back(
        cell(0, 0, half, 6, QStringLiteral("合计栏："), 10, ItemKind::Text, HAlign::Right));
    // The group footer sums expr1001 within the group. The summary band below uses the same
    // expression for the grand total.
    groupFooter.items.push_back(cell(half, 0, half, 6, QStringLiteral("[sum(expr1001):0.00]"), 10,
                                     ItemKind::Expression, HAlign::Right));

    Band summary;
    summary.kind = BandKind::Summary;
    summary.heightMm = 10;
    Item total = cell(0, 2, half, 7, QStringLiteral("总计栏"), 11);
    // This dereference relies on cell having set a font because size 11 is non-zero; with size 0
    // the font would be empty.
    total.font->bold = true;
    Item sum = cell(half, 2, half, 7, QStringLiteral("[sum(expr1001):0.00]"), 11,
                    ItemKind::Expression, HAlign::Right);
    sum.font->bold = true;
    summary.items.push_back(total);
    summary.items.push_back(sum);

    t.bands.push_back(std::move(header));
    t.bands.push_back(std::move(group));
    t.bands.push_back(std::move(rows));
    t.bands.push_back(std::move(groupFooter));
    t.bands.push_back(std::move(summary));
    return t;
}

// Needs no database: the given statistics table is stored under kPaymentStatistics, the same name
// the detail band binds, and it cannot fail.
BuiltinReport paymentSummary(const DataTable &statistics) {
    BuiltinReport r{TFormgzsckbbtong1(), {}};
    r.data.set(kPaymentStatistics, statistics);
    return r;
}

}  // namespace qv::report::builtin

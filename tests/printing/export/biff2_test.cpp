/*
 * Tests writeBiff2, which writes a grid model as a BIFF2 worksheet to a device or to a file path.
 * The helpers split the output into records with test::biffRecords and decode the cell records,
 * types 2 to 4, with biffCell. The tests cover the fixed leading records, the cell type chosen per
 * value, column placement under GridExportOptions, GBK text and its byte limit, the last row
 * written, failure on an unwritable path, and identical output from a database-backed grid on each
 * backend.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStringEncoder>

#include "app/ui/grid.h"
#include "biff_records.h"
#include "grid_models.h"
#include "printing/export/biff2_writer.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::sheets;
using qv::test::biffCell;
using qv::test::BiffCell;
using qv::test::BiffRecord;

namespace {

// Writes into a QBuffer, marks a failed Status as a non-fatal test failure, and returns whatever
// bytes were written.
QByteArray exportBytes(const QAbstractItemModel &m, const GridExportOptions &o = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const Status s = writeBiff2(m, o, buffer);
    EXPECT_TRUE(s.ok) << s.message.toStdString();
    return buffer.data();
}

// biffRecords returns no value when a record's length runs past the stream; the test then fails
// and an empty list is returned, so callers see no records.
std::vector<BiffRecord> records(const QByteArray &bytes) {
    auto r = test::biffRecords(bytes);
    EXPECT_TRUE(r.has_value()) << "records overrun the stream";
    return r ? *r : std::vector<BiffRecord>{};
}

// The cell records, in file order.
std::vector<BiffCell> cells(const QByteArray &bytes) {
    // Only record types 2, 3 and 4 are decoded as cells; all other records are skipped.
    std::vector<BiffCell> out;
    for (const BiffRecord &r : records(bytes))
        if (r.type >= 2 && r.type <= 4) out.push_back(biffCell(r));
    return out;
}

// Returns the first cell at that worksheet row and column, or nullptr; captions sit in row 0, so
// data row i is worksheet row i.
const BiffCell *cellAt(const std::vector<BiffCell> &all, int row, int column) {
    for (const BiffCell &c : all)
        if (c.row == row && c.column == column) return &c;
    return nullptr;
}

}  // namespace

TEST(Biff2FileExport, WritesTheWorksheetRecordsInTheirOrder) {
    auto *m = test::gridModel({"车牌号码", "座位"}, {{QStringLiteral("粤A1234"), 5}});
    const auto recs = records(exportBytes(*m));
    delete m;
    // Three leading records, 22 format records matching the strings below, two caption cells, two
    // value cells for the one data row and the end record: 29 in all.
    ASSERT_EQ(recs.size(), 1u + 1u + 1u + 22u + 2u + 2u + 1u);

    EXPECT_EQ(recs[0].type, 9);
    EXPECT_EQ(recs[0].body, QByteArray::fromHex("05001000"));  // version 5, worksheet
    EXPECT_EQ(recs[1].type, 0x42);
    EXPECT_EQ(recs[1].body, QByteArray::fromHex("a803"));  // code page 936
    EXPECT_EQ(recs[2].type, 31);
    EXPECT_EQ(recs[2].body, QByteArray::fromHex("1500"));  // 21 built-in formats

    // Raw strings keep the // and /" sequences exactly as each record must hold them.
    const QStringList expected = {"General",
                                  "0",
                                  "0.00",
                                  "#,##0",
                                  "#,##0.00",
                                  R"(/"$/"#,##0_);//(/"$/"#,##0//))",
                                  R"(/"$/"#,##0_);[Red]//(/"$/"#,##0//))",
                                  R"(/"$/"#,##0.00_);//(/"$/"#,##0.00//))",
                                  R"(/"$/"#,##0.00_);[Red]//(/"$/"#,##0.00//))",
                                  "0%",
                                  "0.00%",
                                  "0.00E+00",
                                  "m/d/yy",
                                  "d//-mmm//-yy",
                                  "d//-mmm",
                                  "mmm//-yy",
                                  "h:mm// AM/PM",
                                  "h:mm:ss// AM/PM",
                                  "h:mm",
                                  "h:mm:ss",
                                  "m/d/yy// h:mm",
                                  "yyyy-mm-dd hh:mm:ss"};
    for (int i = 0; i < expected.size(); ++i) {
        const BiffRecord &f = recs[size_t(3 + i)];
        EXPECT_EQ(f.type, 30) << i;
        ASSERT_FALSE(f.body.isEmpty());
        // The first body byte holds the length of the rest, so a body of n + 1 bytes starts with
        // n.
        EXPECT_EQ(int(uchar(f.body[0])), f.body.size() - 1) << i;
        EXPECT_EQ(QString::fromLatin1(f.body.mid(1)), expected[i]) << i;
    }
    EXPECT_EQ(recs.back().type, 10);
    EXPECT_TRUE(recs.back().body.isEmpty());
    // Indexes 25 up to the record before the last (3 leading plus 22 formats come first) are the
    // cells; each must have a consistent length and three zero attribute bytes.
    for (size_t i = 25; i + 1 < recs.size(); ++i) {
        const BiffCell c = biffCell(recs[i]);
        EXPECT_TRUE(c.lengthOk) << "record " << i;
        EXPECT_EQ(c.attributes, QByteArray(3, '\0')) << "record " << i;
    }
}

TEST(Biff2FileExport, CellRecordFollowsTheFieldType) {
    struct Case {
        const char *what;
        QVariant value;
        quint16 type;
        QString text;
        double number;
    };
    // 65535 is the largest value still written as type 2; 70000 and -5 become type 3, while a
    // 64-bit 1234 stays type 2; dates, date-times, booleans and nulls become text, with the hour
    // written without a leading zero.
    const std::vector<Case> cases = {
        {"text", QStringLiteral("张三"), 4, QStringLiteral("张三"), 0},
        {"empty text", QString(""), 4, QString(), 0},
        {"small integer", 42, 2, {}, 42},
        {"largest INTEGER", 65535, 2, {}, 65535},
        {"integer above 16 bits", 70000, 3, {}, 70000},
        {"negative integer", -5, 3, {}, -5},
        {"64-bit integer", qlonglong(1234), 2, {}, 1234},
        {"floating point", 12.5, 3, {}, 12.5},
        {"date", QDate(2024, 3, 6), 4, QStringLiteral("2024-03-06"), 0},
        {"date-time", QDateTime(QDate(2024, 3, 6), QTime(8, 5, 0)), 4,
         QStringLiteral("2024-03-06 8:05:00"), 0},
        {"boolean", true, 4, QStringLiteral("true"), 0},
        {"null", QVariant(), 4, QString(), 0},
    };
    // One model row per case under caption 值, so case i lands in worksheet row i + 1, column 0.
    std::vector<std::vector<QVariant>> rows;
    for (const Case &c : cases) rows.push_back({c.value});
    auto *m = test::gridModel({"值"}, rows);
    const auto all = cells(exportBytes(*m));
    delete m;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const BiffCell *cell = cellAt(all, int(i) + 1, 0);
        ASSERT_NE(cell, nullptr) << c.what;
        EXPECT_EQ(cell->type, c.type) << c.what;
        EXPECT_TRUE(cell->lengthOk) << c.what;
        // Type 4 compares the decoded text, type 2 the integer field, and any other type the
        // number field.
        if (c.type == 4) {
            EXPECT_EQ(cell->text, c.text) << c.what;
        } else if (c.type == 2) {
            EXPECT_EQ(cell->integer, c.number) << c.what;
        } else {
            EXPECT_EQ(cell->number, c.number) << c.what;
        }
    }
}

TEST(Biff2FileExport, ColumnsKeepTheirGridPositions) {
    struct Case {
        const char *what;
        GridExportOptions options;
        std::vector<std::pair<int, QString>> captions;  // worksheet column, caption
    };
    // Going by the case names, the options drop the first model column, list hidden model columns
    // and give the view order; a hidden column leaves its worksheet column empty, while dropping
    // the first column shifts the rest left by one, so {true, {2}, {}} puts 姓名 at 0 and 日期 at 2.
    const std::vector<Case> cases = {
        {"all columns", {}, {{0, "序号"}, {1, "姓名"}, {2, "金额"}, {3, "日期"}}},
        {"hidden second column leaves a gap",
         {false, {1}, {}},
         {{0, "序号"}, {2, "金额"}, {3, "日期"}}},
        {"without the first column", {true, {}, {}}, {{0, "姓名"}, {1, "金额"}, {2, "日期"}}},
        {"without the first column, third hidden", {true, {2}, {}}, {{0, "姓名"}, {2, "日期"}}},
        {"moved columns in view order",
         {false, {}, {0, 3, 1, 2}},
         {{0, "序号"}, {1, "日期"}, {2, "姓名"}, {3, "金额"}}},
    };
    // The second row's 日期 is NULL yet must still produce a cell, since each row has to cover every
    // caption column.
    auto *m = test::gridModel({"序号", "姓名", "金额", "日期"},
                              {{1, QStringLiteral("李四"), 12.5, QStringLiteral("2024-01-02")},
                               {2, QStringLiteral("王五"), 3.0, QVariant()}});
    for (const Case &c : cases) {
        const auto all = cells(exportBytes(*m, c.options));
        std::vector<std::pair<int, QString>> captions;
        for (const BiffCell &cell : all)
            if (cell.row == 0) captions.push_back({cell.column, cell.text});
        EXPECT_EQ(captions, c.captions) << c.what;
        // Every record row uses the caption row's columns and nothing else.
        for (int row = 1; row <= 2; ++row) {
            std::vector<int> cols;
            for (const BiffCell &cell : all)
                if (cell.row == row) cols.push_back(cell.column);
            std::vector<int> want;
            for (const auto &p : c.captions) want.push_back(p.first);
            EXPECT_EQ(cols, want) << c.what << " row " << row;
        }
    }
    // Values sit under their captions: the amount column holds NUMBER 12.5 in row 1.
    const auto all = cells(exportBytes(*m, {false, {1}, {}}));
    const BiffCell *amount = cellAt(all, 1, 2);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->type, 3);
    EXPECT_EQ(amount->number, 12.5);
    // m is deleted only after the last export, because every case reuses it.
    delete m;
}

TEST(Biff2FileExport, ChineseTextIsGbkAndLongTextStopsAtACharacterBoundary) {
    const QString chinese = QStringLiteral("驾校学员：张三丰（科目二）");
    const QString longText = QString(200, QChar(0x4E2D));  // 200 x "中" = 400 bytes
    const QString mixed = QStringLiteral("a") + QString(200, QChar(0x6587));  // odd start
    auto *m = test::gridModel({"说明"}, {{chinese}, {longText}, {mixed}});
    const auto all = cells(exportBytes(*m));
    delete m;

    const BiffCell *caption = cellAt(all, 0, 0);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->raw, QByteArray::fromHex("cbb5c3f7"));  // 说明 in GBK
    EXPECT_EQ(cellAt(all, 1, 0)->text, chinese);
    // Each of the 13 characters takes two bytes in GBK, giving 26.
    EXPECT_EQ(cellAt(all, 1, 0)->raw.size(), 26);

    const BiffCell *cut = cellAt(all, 2, 0);
    EXPECT_EQ(cut->raw.size(), 254);  // 127 whole characters; the 128th would need byte 256
    EXPECT_EQ(cut->text, QString(127, QChar(0x4E2D)));
    const BiffCell *odd = cellAt(all, 3, 0);
    // The leading "a" takes one byte, so 127 two-byte characters end exactly at byte 255, and the
    // next one would need 257.
    EXPECT_EQ(odd->raw.size(), 255);
    EXPECT_EQ(odd->text, QStringLiteral("a") + QString(127, QChar(0x6587)));
}

TEST(Biff2FileExport, StopsAfterRow65535) {
    // 70000 rows of two columns; the export stops at worksheet row 65535, giving the caption row
    // plus 65535 data rows, two cells each.
    test::CountingModel m(70000, 2);
    const auto recs = records(exportBytes(m));
    int cellsWritten = 0;
    int lastRow = 0;
    for (const BiffRecord &r : recs) {
        if (r.type < 2 || r.type > 4) continue;
        ++cellsWritten;
        lastRow = std::max<int>(lastRow, biffCell(r).row);
    }
    EXPECT_EQ(cellsWritten, 2 * (1 + 65535));
    EXPECT_EQ(lastRow, 65535);
    EXPECT_EQ(recs.back().type, 10);
    // The integer column holds the record's row number up to the end.
    const BiffCell last = biffCell(recs[recs.size() - 2]);
    EXPECT_EQ(last.type, 2);
    // The last cell before the end record holds 65534, one less than its worksheet row.
    EXPECT_EQ(last.integer, 65534);
}

TEST(Biff2FileExport, WriteFailureIsReported) {
    auto *m = test::gridModel({"a"}, {{1}});
    // A file in a folder that does not exist cannot be opened, and writeBiff2 must report this
    // with a non-empty message.
    const Status s = writeBiff2(*m, {}, QStringLiteral("/nonexistent-folder/x.xls"));
    delete m;
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.message.isEmpty());
}

// A list grid over the database: what each backend returns lands in the same records.
class Biff2DatabaseGrid : public qv::test::BackendTest {};

TEST_P(Biff2DatabaseGrid, VehicleListGivesTheSameRecordsOnBothBackends) {
    const Db &db = env->db();
    // One vehicle has a purchase date and one an empty string passed to bindDate, which the check
    // below expects to be exported as a NULL date.
    for (auto [plate, bought] : {std::pair{"粤B00001", "2023-03-15"}, std::pair{"粤B00002", ""}}) {
        Query q(db, "insert into jx_clb(cphm,gmrq,fxmc) values(:cphm,:gmrq,:fxmc)");
        q.bind(":cphm", QString::fromUtf8(plate))
            .bindDate(":gmrq", QString::fromLatin1(bought))
            .bind(":fxmc", QStringLiteral("总校区"));
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    }
    QSqlQueryModel source;
    source.setQuery(QSqlQuery("select cphm,gmrq,iid from jx_clb order by iid", db.handle()));
    ASSERT_FALSE(source.lastError().isValid());
    GridProxy grid;
    grid.setRowNumberCaption(GridProxy::kRowNumberCaption);
    grid.setColumns({{"Cphm", "车牌号码"}, {"gmrq", "购买日期"}, {"iid", "编号"}});
    grid.setSourceModel(&source);

    // The first option drops the grid's first column, the row-number column set up above, so the
    // three mapped columns start at worksheet column 0.
    const auto all = cells(exportBytes(grid, {true, {}, {}, {}}));
    std::vector<std::pair<int, QString>> captions;
    for (const BiffCell &c : all)
        if (c.row == 0) captions.push_back({c.column, c.text});
    EXPECT_EQ(captions, (std::vector<std::pair<int, QString>>{
                            {0, "车牌号码"}, {1, "购买日期"}, {2, "编号"}}));
    EXPECT_EQ(cellAt(all, 1, 0)->text, QStringLiteral("粤B00001"));
    EXPECT_EQ(cellAt(all, 1, 1)->type, 4);
    EXPECT_EQ(cellAt(all, 1, 1)->text, QStringLiteral("2023-03-15"));
    EXPECT_EQ(cellAt(all, 2, 1)->type, 4);  // NULL date: an empty text cell
    EXPECT_EQ(cellAt(all, 2, 1)->text, QString());
    EXPECT_EQ(cellAt(all, 1, 2)->type, 2);  // identity: an INTEGER cell
    // The two rows were inserted one after the other, so their iid values differ by one.
    EXPECT_EQ(cellAt(all, 2, 2)->integer, cellAt(all, 1, 2)->integer + 1);
}

// SQLite hands out 4200.00 as a whole number and 3800.5 as a double from one amount column;
// the column's declared type makes both NUMBER cells, as on PostgreSQL.
TEST_P(Biff2DatabaseGrid, AmountColumnIsNumberCellsWhateverTheValue) {
    const Db &db = env->db();
    // C1 gets 420000 cents (4200.00) and sx 4; C2 gets 380050 cents (3800.50) and a NULL sx bound
    // as an Int-typed null QVariant.
    for (auto [cls, cents, seats] :
         {std::tuple{"C1", 420000, QVariant(4)}, std::tuple{"C2", 380050, QVariant()}}) {
        Query q(db, "insert into jx_xxcxb(xxcx,sfbz,sx) values(:x,:s,:sx)");
        q.bind(":x", QString::fromLatin1(cls)).bindMoney(":s", Money::fromCents(cents));
        q.bind(":sx", seats.isValid() ? seats : QVariant(QMetaType(QMetaType::Int)));
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    }
    QSqlQueryModel source;
    source.setQuery(QSqlQuery("select xxcx,sfbz,sx from jx_xxcxb order by iid", db.handle()));
    const auto all = cells(exportBytes(source));
    struct Want {
        int row, column;
        quint16 type;
        double number;
    };
    // Both amounts must be type 3, the whole 4200 included, while sx 4 is type 2.
    for (const Want &w : {Want{1, 1, 3, 4200}, Want{2, 1, 3, 3800.5}, Want{1, 2, 2, 4}}) {
        const BiffCell *c = cellAt(all, w.row, w.column);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, w.type) << w.row << "," << w.column;
        EXPECT_EQ(c->type == 2 ? double(c->integer) : c->number, w.number);
    }
    const BiffCell *noSeats = cellAt(all, 2, 2);  // NULL integer: an empty text cell
    ASSERT_NE(noSeats, nullptr);
    EXPECT_EQ(noSeats->type, 4);
    // The NULL sx gives a text cell with no bytes at all.
    EXPECT_TRUE(noSeats->raw.isEmpty());
}
QV_BOTH_BACKENDS(Biff2DatabaseGrid);

// Spreadsheet exports of the largest grid a worksheet takes: 65,535 records of 20
// columns (text with Chinese, whole numbers, amounts and dates), written to a file.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "printing/export/biff2_writer.h"
#include "printing/export/sheet.h"
#include "printing/export/xlsx_writer.h"

#include <xlsxwriter.h>

namespace {

constexpr int kRows = 65535;
constexpr int kColumns = 20;

// Values are made on request, as a query model hands them out, so the model costs no
// memory; columns 0-11 text, 12-15 whole numbers, 16-17 amounts, 18-19 dates.
class StudentGrid : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex & = {}) const override { return kRows; }
    int columnCount(const QModelIndex & = {}) const override { return kColumns; }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        const int r = i.row(), c = i.column();
        if (c < 12) {
            static const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"),
                                            QStringLiteral("王小五"), QStringLiteral("欧阳明")};
            switch (c % 4) {
                case 0:
                    return names[r % 4];
                case 1:
                    return QStringLiteral("4401061990%1").arg(r, 8, 10, QLatin1Char('0'));
                case 2:
                    return QStringLiteral("总校区");
                default:
                    return QStringLiteral("科目二补考%1次，需再约").arg(r % 5);
            }
        }
        if (c < 16) return c == 12 ? r + 1 : (r * 7 + c) % 100000;
        if (c < 18) return (r % 9000) + 0.5;
        if (r % 10 == 0) return QVariant(QMetaType(QMetaType::QDate));  // NULL date
        return QDate(2020, 1, 1).addDays(r % 1500);
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QStringLiteral("列%1").arg(s + 1);
    }
};

void exportBench(benchmark::State &state,
                 qv::Status (*write)(const QAbstractItemModel &,
                                     const qv::sheets::GridExportOptions &, const QString &),
                 const char *name) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
    StudentGrid grid;
    for (auto _ : state) {
        const qv::Status s = write(grid, {}, path);
        if (!s.ok) state.SkipWithError(s.message.toUtf8().constData());
    }
    state.counters["rows"] = kRows;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["cells/s"] =
        benchmark::Counter(double(kRows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FileExportBiff2(benchmark::State &state) {
    exportBench(state, &qv::sheets::writeBiff2, "grid.xls");
}
BENCHMARK(BM_FileExportBiff2)->Unit(benchmark::kMillisecond);

void BM_AutomationExportXlsx(benchmark::State &state) {
    exportBench(state, &qv::sheets::writeXlsx, "grid.xlsx");
}
BENCHMARK(BM_AutomationExportXlsx)->Unit(benchmark::kMillisecond);

// The floor for the export above: the same cells, read from the same model as the grid
// shows them, written straight through libxlsxwriter in constant-memory mode, every cell
// text in the text format, with none of the export's column handling or checks.
qv::Status writeRawXlsx(const QAbstractItemModel &grid, const qv::sheets::GridExportOptions &,
                        const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb) return qv::Status::failure(QStringLiteral("workbook_new_opt"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format_index(text, 49);
    const int columns = grid.columnCount();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c),
                               grid.headerData(c, Qt::Horizontal).toString().toUtf8().constData(),
                               text);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QVariant v = grid.index(r, c).data(Qt::DisplayRole);
            if (v.isNull())
                worksheet_write_blank(ws, lxw_row_t(r + 1), lxw_col_t(c), text);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), text);
        }
    return workbook_close(wb) == LXW_NO_ERROR ? qv::Status::success()
                                              : qv::Status::failure(QStringLiteral("close"));
}

void BM_RawXlsxWriter(benchmark::State &state) {
    exportBench(state, &writeRawXlsx, "raw.xlsx");
}
BENCHMARK(BM_RawXlsxWriter)->Unit(benchmark::kMillisecond);

// Reading the exported workbook back, as an import of that size would.
void BM_ReadXlsx(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("grid.xlsx"));
    StudentGrid grid;
    if (!qv::sheets::writeXlsx(grid, {}, path).ok) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        auto sheet = qv::sheets::readFirstWorksheet(path);
        if (!sheet.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include "printing/export/xlsx_writer.h"

#include <xlsxwriter.h>
#include <QFile>

namespace qv::sheets {

namespace {
// The longest text a cell takes.
constexpr qsizetype kMaxCellText = 32767;
// How often the progress is told, in rows.
constexpr int kProgressRows = 256;

QByteArray cellText(const QString &text) {
    return (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
}
}  // namespace

Status writeXlsx(const QAbstractItemModel &grid, const GridExportOptions &options,
                 const QString &path) {
    const GridExportTable table(grid, options);
    const QByteArray file = QFile::encodeName(path);
    // Rows are written in order, so the worksheet need not be held in memory.
    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(file.constData(), &wbOptions);
    if (!wb) return Status::failure(QStringLiteral("无法创建文件：%1").arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *textFormat = workbook_add_format(wb);
    format_set_num_format_index(textFormat, 49);  // the built-in text format "@"

    lxw_error err = LXW_NO_ERROR;
    for (const ExportColumn &c : table.columns()) {
        const QByteArray caption = cellText(c.caption);
        err = worksheet_write_string(ws, 0, lxw_col_t(c.packedPosition), caption.constData(),
                                     textFormat);
        if (err != LXW_NO_ERROR) break;
    }
    const int rows = std::min(table.rowCount(), kMaxExportRecords);
    bool cancelled = false;
    for (int r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        if (r % kProgressRows == 0 && options.progress && !options.progress(r)) {
            cancelled = true;
            break;
        }
        for (const ExportColumn &c : table.columns()) {
            const ExportCell cell = table.cell(r, c);
            const auto col = lxw_col_t(c.packedPosition);
            if (cell.kind == FieldKind::Null) {
                err = worksheet_write_blank(ws, lxw_row_t(r + 1), col, textFormat);
            } else if (cell.kind == FieldKind::Integer) {
                err = worksheet_write_number(ws, lxw_row_t(r + 1), col, double(cell.integer),
                                             nullptr);
            } else if (cell.kind == FieldKind::Real) {
                err = worksheet_write_number(ws, lxw_row_t(r + 1), col, cell.real, nullptr);
            } else {
                const QByteArray text = cellText(cell.text);
                err =
                    worksheet_write_string(ws, lxw_row_t(r + 1), col, text.constData(), textFormat);
            }
            if (err != LXW_NO_ERROR) break;
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    if (cancelled || err != LXW_NO_ERROR) QFile::remove(path);
    if (cancelled) return Status::failure(kExportCancelled);
    if (err != LXW_NO_ERROR)
        return Status::failure(
            QStringLiteral("保存文件失败：%1\n%2").arg(path, QString::fromUtf8(lxw_strerror(err))));
    if (options.progress) options.progress(rows);
    return Status::success();
}

}  // namespace qv::sheets

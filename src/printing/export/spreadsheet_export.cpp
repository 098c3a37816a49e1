#include "printing/export/spreadsheet_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "app/app_context.h"
#include "printing/export/biff2_writer.h"
#include "printing/export/wait_cursor.h"
#include "printing/export/xlsx_writer.h"

namespace qv {

namespace {

// Where the written file is, for a desktop on which nothing opens it.
const QString kExportedTo = QStringLiteral("文件保存在：%1");

const QTableView *viewShowing(QWidget *owner, const QAbstractItemModel &grid) {
    if (!owner) return nullptr;
    if (auto *v = qobject_cast<QTableView *>(owner); v && v->model() == &grid) return v;
    for (const QTableView *v : owner->findChildren<QTableView *>())
        if (v->model() == &grid) return v;
    return nullptr;
}

sheets::GridExportOptions optionsFor(QWidget *owner, const QAbstractItemModel &grid,
                                     const SpreadsheetExport &how) {
    sheets::GridExportOptions options;
    options.skipFirstColumn = how.skipFirstColumn;
    const QTableView *view = viewShowing(owner, grid);
    if (how.hiddenColumns) {
        options.hiddenColumns = *how.hiddenColumns;
    } else if (view) {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (view->isColumnHidden(c)) options.hiddenColumns << c;
    }
    if (view && view->horizontalHeader()->sectionsMoved()) {
        const QHeaderView *header = view->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual)
            options.order << header->logicalIndex(visual);
    }
    return options;
}

// The options with the progress of the write shown to the operator, who may cancel it.
sheets::GridExportOptions withProgress(AppContext &ctx, QWidget *owner,
                                       const QAbstractItemModel &grid,
                                       sheets::GridExportOptions options) {
    const int rows = std::min(grid.rowCount(), sheets::kMaxExportRecords);
    std::shared_ptr<Progress> progress =
        ctx.ui.progress(owner, QStringLiteral("正在导出数据，共 %1 条……").arg(rows), rows);
    options.progress = [progress](int done) { return progress->step(done); };
    return options;
}

void fileExport(AppContext &ctx, QWidget *owner, const QAbstractItemModel &grid,
                const sheets::GridExportOptions &options) {
    if (grid.rowCount() == 0) return;
    QString path = ctx.ui.saveFileName(owner, QString(), QString(),
                                       QStringLiteral("Excel文件(*.xls);;Excel文件(*.xlsx)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    // A name ending in ".xlsx" gets the workbook its name promises, not the old format.
    const bool workbook =
        QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    Status written;
    {
        WaitCursor wait;
        const auto shown = withProgress(ctx, owner, grid, options);
        written =
            workbook ? sheets::writeXlsx(grid, shown, path) : sheets::writeBiff2(grid, shown, path);
    }
    if (!written) {
        ctx.ui.warn(owner, written.message);
        return;
    }
    ctx.ui.inform(owner, QStringLiteral("数据导出完毕！"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!ctx.ui.openWithDesktop(folder))
        ctx.ui.inform(owner, kExportedTo.arg(QDir::toNativeSeparators(path)));
}

void automationExport(AppContext &ctx, QWidget *owner, const QAbstractItemModel &grid,
                      const sheets::GridExportOptions &options) {
    const int records = grid.rowCount();
    if (records == 0) return;
    if (records > sheets::kMaxExportRecords + 1 &&
        !ctx.ui.ask(owner,
                    QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"),
                    QStringLiteral("询问")))
        return;
    QString path = ctx.ui.saveFileName(owner, QString(), QString(),
                                       QStringLiteral("Excel文件(*.xlsx)"), false);
    if (path.isEmpty()) return;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        path += QLatin1Char('x');
    else if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path)) {
        if (!ctx.ui.ask(owner, QStringLiteral("该文件已经存在，要覆盖吗？"),
                        QStringLiteral("询问")))
            return;
        if (QFile old(path); !old.remove()) {
            ctx.ui.warn(owner, old.errorString());
            return;
        }
    }
    Status written;
    {
        WaitCursor wait;
        written = sheets::writeXlsx(grid, withProgress(ctx, owner, grid, options), path);
    }
    if (!written) {
        ctx.ui.warn(owner, written.message);
        return;
    }
    // The workbook is saved either way; without a spreadsheet program it stays unopened.
    if (!ctx.ui.openWithDesktop(path))
        ctx.ui.warn(owner, QStringLiteral(
                               "无法调用Excel/Excel没有安装office办公软件Excel或没有安装正确！") +
                               QLatin1Char('\n') + kExportedTo.arg(QDir::toNativeSeparators(path)));
}

}  // namespace

void exportSpreadsheet(AppContext &ctx, QWidget *owner, const QAbstractItemModel &grid,
                       const SpreadsheetExport &how) {
    const sheets::GridExportOptions options = optionsFor(owner, grid, how);
    if (how.kind == SpreadsheetKind::File)
        fileExport(ctx, owner, grid, options);
    else
        automationExport(ctx, owner, grid, options);
}

void installSpreadsheetExport(AppContext &ctx) {
    ctx.exportGrid = [&ctx](QWidget *owner, const QAbstractItemModel &grid, const GridExport &how) {
        SpreadsheetExport e;
        e.kind = how.file ? SpreadsheetKind::File : SpreadsheetKind::Automation;
        e.skipFirstColumn = how.skipFirstColumn;
        exportSpreadsheet(ctx, owner, grid, e);
    };
}

}  // namespace qv

#pragma once
// The file export: an Excel 2.x (BIFF2) worksheet written record by record, without a
// spreadsheet program. Text is in the ANSI code page of a Chinese system (GBK).

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include "app/result.h"
#include "printing/export/export_table.h"

class QAbstractItemModel;
class QIODevice;

namespace qv::sheets {

class Biff2Writer {
public:
    // Record types of the worksheet stream.
    enum Record : quint16 {
        kInteger = 0x0002,
        kNumber = 0x0003,
        kLabel = 0x0004,
        kBof = 0x0009,
        kEof = 0x000A,
        kFormat = 0x001E,
        kCodePage = 0x0042,
        kBuiltinFormatCount = 0x001F,
    };

    explicit Biff2Writer(QIODevice &out);

    // BOF, the code page (936: the text is GBK), the count of built-in formats and the
    // 21 + 1 FORMAT records.
    void begin();
    void label(quint16 row, quint16 column, const QString &text);
    void integer(quint16 row, quint16 column, quint16 value);
    void number(quint16 row, quint16 column, double value);
    // EOF and the last bytes to the device; false with error() when writing failed.
    bool finish();
    bool failed() const { return failed_; }
    QString error() const { return error_; }

    // Text in the file's code page, at most 255 bytes, never cutting a character in two.
    QByteArray encode(const QString &text);

    // The FORMAT texts, as the file carries them.
    static const QStringList &formatTexts();

private:
    void record(quint16 type, const QByteArray &body);
    void cellHeader(quint16 type, quint16 length, quint16 row, quint16 column);
    void flushIfFull();

    QIODevice &out_;
    QStringEncoder encoder_;
    QByteArray buffer_;
    bool failed_ = false;
    QString error_;
};

// Writes the grid as the file export does: captions in row 0, one row per record (at
// most 65535), a column's worksheet column its position in the grid; INTEGER for whole
// numbers 0..65535, NUMBER for other numbers, LABEL for everything else.
Status writeBiff2(const QAbstractItemModel &grid, const GridExportOptions &options,
                  const QString &path);
// The same into any device (tests and benchmarks).
Status writeBiff2(const QAbstractItemModel &grid, const GridExportOptions &options, QIODevice &out);

}  // namespace qv::sheets

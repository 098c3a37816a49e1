/*
 * Writes a grid model as a BIFF2 worksheet. Biff2Writer appends each record, little-endian, to an
 * in-memory buffer and passes the buffer to the device once it holds 64 KiB; it records the first
 * write failure and writes nothing to the device after that. begin() must be called first and
 * finish() last. writeBiff2 walks a GridExportTable and picks a cell record by field kind. The
 * path overload opens the file and deletes it again when writing fails or the operator cancels.
 */
#include "printing/export/biff2_writer.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

namespace qv::sheets {

namespace {
// flushIfFull writes the buffer to the device once it reaches 65536 bytes. The constructor
// reserves 512 bytes more, which leaves room for the record that crosses the mark, since a cell
// record stays under 300 bytes.
constexpr qsizetype kFlushAt = 1 << 16;
// How often the progress is told, in rows.
constexpr int kProgressRows = 256;

// Puts the low byte first, the byte order of every 16-bit field in the file; for example 0x0204 is
// appended as 04 02.
void put16(QByteArray &b, quint16 v) {
    const char bytes[2] = {char(v & 0xff), char(v >> 8)};
    b.append(bytes, 2);
}
}  // namespace

// The list is built once, on first use, and shared. begin() writes one FORMAT record per entry, in
// list order.
const QStringList &Biff2Writer::formatTexts() {
    // The built-in formats in the order Excel numbers them, then our date-time format.
    static const QStringList texts = {
        QStringLiteral("General"),
        QStringLiteral("0"),
        QStringLiteral("0.00"),
        QStringLiteral("#,##0"),
        QStringLiteral("#,##0.00"),
        QStringLiteral("/\"$/\"#,##0_);//(/\"$/\"#,##0//)"),
        QStringLiteral("/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)"),
        QStringLiteral("/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)"),
        QStringLiteral("/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)"),
        QStringLiteral("0%"),
        QStringLiteral("0.00%"),
        QStringLiteral("0.00E+00"),
        QStringLiteral("m/d/yy"),
        QStringLiteral("d//-mmm//-yy"),
        QStringLiteral("d//-mmm"),
        QStringLiteral("mmm//-yy"),
        QStringLiteral("h:mm// AM/PM"),
        QStringLiteral("h:mm:ss// AM/PM"),
        QStringLiteral("h:mm"),
        QStringLiteral("h:mm:ss"),
        QStringLiteral("m/d/yy// h:mm"),
        QStringLiteral("yyyy-mm-dd hh:mm:ss"),
    };
    return texts;
}

// The encoder is fixed to GBK, which matches the code page 936 that begin() declares in the file.
Biff2Writer::Biff2Writer(QIODevice &out) : out_(out), encoder_("GBK") {
    buffer_.reserve(kFlushAt + 512);
}

// LABEL and FORMAT store their text length in a single byte. Longer text is therefore cut to the
// longest prefix that ends on a character boundary. Example: 254 single-byte characters followed
// by one two-byte character give keep = 254, then 254 + 2 > 255 stops the loop, so 254 bytes are
// returned.
QByteArray Biff2Writer::encode(const QString &text) {
    QByteArray bytes = encoder_.encode(text);
    // Clears whatever state the encoder kept, so one call's text cannot change how the next call
    // is encoded.
    encoder_.resetState();
    if (bytes.size() <= 255) return bytes;
    // GBK: a byte 0x81..0xFE starts a two-byte character.
    qsizetype keep = 0;
    while (keep < bytes.size()) {
        const uchar b = uchar(bytes.at(keep));
        const qsizetype len = (b >= 0x81 && b <= 0xfe) ? 2 : 1;
        if (keep + len > 255) break;
        keep += len;
    }
    bytes.truncate(keep);
    return bytes;
}

// Writes the header (type, then body length) and then the body. The length is cast to 16 bits,
// which the short bodies written here always fit.
void Biff2Writer::record(quint16 type, const QByteArray &body) {
    put16(buffer_, type);
    put16(buffer_, quint16(body.size()));
    buffer_.append(body);
    flushIfFull();
}

// This header is shared by the three cell records. length covers row, column, the three attribute
// bytes and the value the caller appends next. For INTEGER that is 2 + 2 + 3 + 2 = 9, and for
// NUMBER 7 + 8 = 15.
void Biff2Writer::cellHeader(quint16 type, quint16 length, quint16 row, quint16 column) {
    put16(buffer_, type);
    put16(buffer_, length);
    put16(buffer_, row);
    put16(buffer_, column);
    buffer_.append(3, '\0');  // attributes: no cell refers to a format or font
}

// The order is fixed: BOF, then the code page, then the format count, then the formats, all before
// any cell.
void Biff2Writer::begin() {
    QByteArray bof;
    put16(bof, 5);     // version
    put16(bof, 0x10);  // worksheet
    record(kBof, bof);
    // Without it a spreadsheet program reads the labels in its own locale's code page,
    // and the Chinese text of a file opened outside a Chinese locale comes out garbled.
    QByteArray codePage;
    put16(codePage, 936);
    record(kCodePage, codePage);
    QByteArray count;
    // Declares 21 built-in formats. formatTexts() holds one more entry, the date-time format at
    // the end.
    put16(count, 21);
    record(kBuiltinFormatCount, count);
    for (const QString &f : formatTexts()) {
        QByteArray body = encode(f);
        // A FORMAT body is a one-byte length followed by the text. encode() keeps the text to at
        // most 255 bytes, so the length fits in that byte.
        body.prepend(char(body.size()));
        record(kFormat, body);
    }
}

void Biff2Writer::label(quint16 row, quint16 column, const QString &text) {
    const QByteArray bytes = encode(text);
    // 8 counts row, column, the attribute bytes and the length byte; the text bytes come on top of
    // that.
    cellHeader(kLabel, quint16(8 + bytes.size()), row, column);
    buffer_.append(char(bytes.size()));
    buffer_.append(bytes);
    flushIfFull();
}

void Biff2Writer::integer(quint16 row, quint16 column, quint16 value) {
    cellHeader(kInteger, 9, row, column);
    put16(buffer_, value);
    flushIfFull();
}

void Biff2Writer::number(quint16 row, quint16 column, double value) {
    cellHeader(kNumber, 15, row, column);
    char bytes[8];
    qToLittleEndian(value, bytes);
    buffer_.append(bytes, 8);
    flushIfFull();
}

// Writes only once the buffer holds at least kFlushAt bytes. After a failed write it returns
// early, so nothing more reaches the device; writeBiff2 stops adding rows as soon as failed() is
// true.
void Biff2Writer::flushIfFull() {
    if (buffer_.size() < kFlushAt || failed_) return;
    // A short write counts as a failure. The device's error text is kept for error().
    if (out_.write(buffer_) != buffer_.size()) {
        failed_ = true;
        error_ = out_.errorString();
    }
    buffer_.clear();
}

// Appends EOF, then writes whatever is left unless an earlier write failed. The result is false if
// any write failed.
bool Biff2Writer::finish() {
    record(kEof, {});
    if (!failed_ && !buffer_.isEmpty() && out_.write(buffer_) != buffer_.size()) {
        failed_ = true;
        error_ = out_.errorString();
    }
    buffer_.clear();
    return !failed_;
}

// Row 0 holds the captions and record r goes to worksheet row r + 1. That is why at most
// kMaxExportRecords rows are written: the last one lands on row 65535, the largest 16-bit row
// number.
Status writeBiff2(const QAbstractItemModel &grid, const GridExportOptions &options,
                  QIODevice &out) {
    const GridExportTable table(grid, options);
    Biff2Writer w(out);
    w.begin();
    // 256 worksheet columns and 16-bit row numbers are all the format has.
    std::vector<ExportColumn> columns;
    for (const ExportColumn &c : table.columns())
        if (c.gridPosition <= 255) columns.push_back(c);
    for (const ExportColumn &c : columns) w.label(0, quint16(c.gridPosition), c.caption);
    const int rows = std::min(table.rowCount(), kMaxExportRecords);
    for (int r = 0; r < rows && !w.failed(); ++r) {
        // Progress is asked at rows 0, 256, 512 and so on. A false answer returns at once, without
        // finish(), and the path overload then removes the file.
        if (r % kProgressRows == 0 && options.progress && !options.progress(r))
            return Status::failure(kExportCancelled);
        const auto row = quint16(r + 1);
        for (const ExportColumn &c : columns) {
            const ExportCell cell = table.cell(r, c);
            const auto col = quint16(c.gridPosition);
            switch (cell.kind) {
                case FieldKind::Integer:
                    // INTEGER holds an unsigned 16-bit value, so a value such as 70000 or -1 is
                    // written as a NUMBER double instead.
                    if (cell.integer >= 0 && cell.integer <= 0xffff)
                        w.integer(row, col, quint16(cell.integer));
                    else
                        w.number(row, col, double(cell.integer));
                    break;
                case FieldKind::Real:
                    w.number(row, col, cell.real);
                    break;
                // Text, Other and Null kinds all become LABEL. A Null cell has empty text, so it
                // writes an empty label.
                default:
                    w.label(row, col, cell.text);
                    break;
            }
        }
    }
    // A write failure that ended the loop early is reported here, with the device's error text.
    if (!w.finish()) return Status::failure(w.error());
    // A final progress call with the number of rows written. Its answer is ignored because the
    // file is already complete.
    if (options.progress) options.progress(rows);
    return Status::success();
}

Status writeBiff2(const QAbstractItemModel &grid, const GridExportOptions &options,
                  const QString &path) {
    QFile file(path);
    // The file is opened truncated, so any earlier file at the path is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(file.errorString());
    Status s = writeBiff2(grid, options, file);
    // The write's status is checked again at flush and close, because buffered bytes can still
    // fail to reach the disk there.
    if (s && !file.flush()) s = Status::failure(file.errorString());
    file.close();
    if (s && file.error() != QFileDevice::NoError) s = Status::failure(file.errorString());
    // Half a workbook is no workbook: whatever stopped the write, nothing stays.
    if (!s) file.remove();
    return s;
}

}  // namespace qv::sheets

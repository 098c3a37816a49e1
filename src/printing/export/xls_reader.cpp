// .xls files: Excel 97-2003 workbooks live in a compound document, which freexl reads.
// Bare BIFF2 streams (our own file export and Excel 2.x) are not compound documents;
// freexl refuses them, so their handful of cell records is read here.

#include <freexl.h>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "printing/export/sheet.h"

namespace qv::sheets {

namespace {

// Columns a BIFF2 sheet can address; put refuses any column at or past it, and the refusal quotes
// it as the limit.
constexpr int kBiff2Columns = 256;

// Integers and doubles become numbers, both text kinds become UTF-8 text, dates become dates when
// they parse, and any other type (null included) becomes the default empty cell, which callers
// skip.
SheetCell fromFreexl(const FreeXL_CellValue &v) {
    switch (v.type) {
        case FREEXL_CELL_INT:
            return SheetCell::makeNumber(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return SheetCell::makeNumber(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return SheetCell::makeText(QString::fromUtf8(v.value.text_value));
        // Date-only values are parsed as ISO dates and set at midnight.
        case FREEXL_CELL_DATE:
            return SheetCell::makeDate(
                QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate),
                          QTime(0, 0)));
        // A date-time that does not match the pattern keeps its original text, so the value is
        // still shown.
        case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.isValid() ? SheetCell::makeDate(dt)
                                : SheetCell::makeText(QString::fromLatin1(v.value.text_value));
        }
        case FREEXL_CELL_TIME:
            return SheetCell::makeText(QString::fromLatin1(v.value.text_value));
        default:
            return {};
    }
}

// The code page a BIFF2 file declares; files without one were written in the ANSI code
// page of the system that wrote them, which for this program is GBK.
QByteArray codecFor(quint16 codePage) {
    // Other values from 874 to 1258 become "windows-N" (1250 gives "windows-1250"); anything else,
    // including the 0 that readBiff2 starts with, falls back to GBK.
    switch (codePage) {
        case 367:
            return "US-ASCII";
        case 0x8000:
            return "macintosh";
        case 0x8001:
        case 1252:
            return "windows-1252";
        case 936:
            return "GBK";
        default:
            return codePage >= 874 && codePage <= 1258 ? "windows-" + QByteArray::number(codePage)
                                                       : QByteArray("GBK");
    }
}

}  // namespace

namespace {

// freexl reads Excel 97-2003 files in a child process. A file crafted against it can make
// freexl write past its own buffers (a fuzzer found such a file); in the child that costs
// the child, and the operator is told the file cannot be read. The child sends the cells
// down a pipe: 'C' row(u32) column(u16) type(u8) then a double or a length(u32) and text;
// and last 'E' with what happened (ChildEnd) and two details. How far it is goes down a
// second pipe, one byte a percent.
enum ChildEnd : qint32 { kEndOk, kEndOpen, kEndNoSheet, kEndSheet, kEndTooBig };

// Collects the child's records and writes them in blocks once more than 64 KiB piles up, so a cell
// does not cost a system call; whatever is still buffered is lost unless flush runs before exit.
class PipeWriter {
public:
    explicit PipeWriter(int fd) : fd_(fd) {}
    template <typename T>
    void put(T v) {
        // Values go in native byte order and layout; the parent is the same program after fork, so
        // it reads them back the same way.
        buffer_.append(reinterpret_cast<const char *>(&v), sizeof v);
        if (buffer_.size() > (1 << 16)) flush();
    }
    void putText(const char *text) {
        // A null text is sent as length 0, so the record stays well formed.
        const quint32 n = text ? quint32(strlen(text)) : 0;
        put(n);
        buffer_.append(text, qsizetype(n));
    }
    void flush() {
        const char *p = buffer_.constData();
        qsizetype left = buffer_.size();
        // write may take only part of the block, so it loops until all is written.
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, size_t(left));
            // A failed write ends the child with status 1, which the parent turns into the
            // damaged-file message.
            if (n <= 0) _exit(1);
            p += n;
            left -= n;
        }
        buffer_.clear();
    }

private:
    int fd_;
    QByteArray buffer_;
};

// Runs only in the forked child and never returns: every path ends in _exit. It streams the
// non-empty cells of the first worksheet in row order and ends with one 'E' record.
[[noreturn]] void readInChild(const QByteArray &localPath, int fd, int progressFd) {
    PipeWriter out(fd);
    // Every outcome goes through end, which appends the 'E' record after the buffered cells,
    // flushes, and exits with 0, so only a crash or a failed write gives a nonzero status.
    auto end = [&out](qint32 what, qint32 a = 0, qint32 b = 0) {
        out.put('E');
        out.put(what);
        out.put(a);
        out.put(b);
        out.flush();
        _exit(0);
    };
    const void *raw = nullptr;
    const int opened = freexl_open(localPath.constData(), &raw);
    // freexl's own error code travels as the first detail and appears in the message.
    if (opened != FREEXL_OK) end(kEndOpen, opened);
    unsigned int sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        end(kEndNoSheet);
    if (freexl_select_active_worksheet(raw, 0) != FREEXL_OK) end(kEndSheet);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK) end(kEndSheet);
    // Reports the last row and column, each dimension minus one: a sheet of 70,000 rows and 40
    // columns sends 69999 and 39.
    if (rows > unsigned(Sheet::kMaxRows) || columns > Sheet::kMaxColumns)
        end(kEndTooBig, qint32(std::min(rows, unsigned(INT_MAX))) - 1, columns - 1);
    int cells = 0;
    int percent = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        // A byte goes only when the whole percent changes; row 250 of 1000 sends 25. The quint64
        // product keeps r*100 from overflowing.
        if (const int p = int(quint64(r) * 100 / rows); p != percent) {
            percent = p;
            const char byte = char(p);
            if (::write(progressFd, &byte, 1) != 1) _exit(1);
        }
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // Cells freexl cannot read are skipped like empty ones.
            if (freexl_get_cell_value(raw, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                continue;
            // Only filled cells count, so a wide sparse sheet passes, and the refusal names the
            // cell that crosses kMaxCells.
            if (++cells > Sheet::kMaxCells) end(kEndTooBig, qint32(r), c);
            out.put('C');
            out.put(quint32(r));
            out.put(quint16(c));
            out.put(quint8(v.type));
            // Integers travel as doubles, so every number body is 8 bytes; the parent casts INT
            // back with int().
            if (v.type == FREEXL_CELL_INT)
                out.put(double(v.value.int_value));
            else if (v.type == FREEXL_CELL_DOUBLE)
                out.put(v.value.double_value);
            else
                out.putText(v.value.text_value);
        }
    }
    freexl_close(raw);
    end(kEndOk);
    _exit(0);
}

// Reads what the child sent on fd, and meanwhile how far it is on progressFd; nullopt when
// the child stopped short or the reading is to stop (cancelled is then set).
std::optional<QByteArray> readAllFrom(int fd, int progressFd, PercentSteps &steps,
                                      bool &cancelled) {
    QByteArray data;
    char buffer[1 << 16];
    // Both pipes are watched at once, so progress bytes are drained and the child does not stall
    // on a full progress pipe while cells are read.
    pollfd fds[2] = {{fd, POLLIN, 0}, {progressFd, POLLIN, 0}};
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (fds[1].revents != 0) {
            char percent[128];
            // Several progress bytes may arrive together; only the last one read matters.
            const ssize_t n = ::read(progressFd, percent, sizeof percent);
            if (n > 0 && !steps.at(percent[n - 1], 100)) {
                cancelled = true;
                return std::nullopt;
            }
            // An fd of -1 is ignored by poll, so the closed progress pipe stops waking the loop.
            if (n == 0) fds[1].fd = -1;  // the child has ended
        }
        if (fds[0].revents == 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file means the child's write end is closed; whether the data is whole is decided
        // later, from the exit status and the end record.
        if (n == 0) return data;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        data.append(buffer, n);
    }
}

}  // namespace

// Any pipe, fork or read trouble gives the same damaged-file status.
Result<Sheet> readXlsWithFreexl(const QString &path, const ReadProgress &progress) {
    const Status damaged = Status::failure(QStringLiteral("文件已损坏，无法读取：%1").arg(path));
    int fds[2];
    int progressFds[2];
    if (pipe(fds) != 0) return damaged;
    if (pipe(progressFds) != 0) {
        close(fds[0]);
        close(fds[1]);
        return damaged;
    }
    const QByteArray local = QFile::encodeName(path);
    const pid_t child = fork();
    if (child < 0) {
        for (int fd : {fds[0], fds[1], progressFds[0], progressFds[1]}) close(fd);
        return damaged;
    }
    // The child closes the read ends it does not use and never comes back from readInChild.
    if (child == 0) {
        close(fds[0]);
        close(progressFds[0]);
        readInChild(local, fds[1], progressFds[1]);
    }
    // The parent must close its write ends, or the pipes keep a writer and read never sees end of
    // file.
    close(fds[1]);
    close(progressFds[1]);
    PercentSteps steps(progress);
    bool cancelled = false;
    const std::optional<QByteArray> data = readAllFrom(fds[0], progressFds[0], steps, cancelled);
    // Killed only on cancel; otherwise the child has closed its pipe and is reaped below.
    if (cancelled) kill(child, SIGKILL);
    close(fds[0]);
    close(progressFds[0]);
    int status = 0;
    // Always reaps the child, retrying when a signal interrupts waitpid.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (cancelled) return Status::failure(kReadCancelled);
    // A crash or nonzero exit gives the damaged message even when some cells arrived.
    if (!data || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return damaged;

    Sheet sheet;
    const char *p = data->constData();
    const char *const stop = p + data->size();
    // take copies one value of its own size and returns false when fewer bytes remain, so a cut
    // stream ends as damage.
    auto take = [&](auto &v) {
        if (stop - p < qsizetype(sizeof v)) return false;
        memcpy(&v, p, sizeof v);
        p += sizeof v;
        return true;
    };
    for (char kind = 0; take(kind);) {
        if (kind == 'E') {
            qint32 what = 0, a = 0, b = 0;
            if (!take(what) || !take(a) || !take(b)) return damaged;
            switch (what) {
                case kEndOk:
                    steps.at(100, 100);
                    return sheet;
                case kEndOpen:
                    return Status::failure(
                        QStringLiteral("无法读取Excel文件（错误%1）：%2").arg(a).arg(path));
                case kEndNoSheet:
                    return Status::failure(QStringLiteral("文件中没有工作表：%1").arg(path));
                case kEndSheet:
                    return Status::failure(QStringLiteral("无法读取第一个工作表：%1").arg(path));
                // kEndTooBig, or any unknown code, carries the row and column where the limit was
                // crossed.
                default:
                    return Status::failure(Sheet::refusal(a, b));
            }
        }
        quint32 row = 0;
        quint16 column = 0;
        quint8 type = 0;
        if (kind != 'C' || !take(row) || !take(column) || !take(type)) return damaged;
        // The record is rebuilt as a FreeXL_CellValue so it goes through the same fromFreexl
        // conversion.
        FreeXL_CellValue v{};
        v.type = type;
        QByteArray text;
        if (type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE) {
            double number = 0;
            if (!take(number)) return damaged;
            if (type == FREEXL_CELL_INT)
                v.value.int_value = int(number);
            else
                v.value.double_value = number;
        } else {
            quint32 length = 0;
            // The length is checked against the bytes left before the copy.
            if (!take(length) || quint64(stop - p) < length) return damaged;
            text = QByteArray(p, qsizetype(length));  // zero-terminated copy
            p += length;
            // text_value points into text, which lives until fromFreexl has converted it.
            v.value.text_value = text.constData();
        }
        SheetCell cell = fromFreexl(v);
        if (cell.kind != SheetCell::Kind::Empty && !sheet.set(int(row), column, std::move(cell)))
            return Status::failure(Sheet::refusal(int(row), column));
    }
    return damaged;  // the child ended without saying how
}

// Each record is a 16-bit type, a 16-bit body length and the body, all little-endian. Text is
// decoded as GBK until a CODEPAGE record names another code page, and numbers whose FORMAT is a
// date format become dates.
Result<Sheet> readBiff2(const QByteArray &bytes, const ReadProgress &progress) {
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    auto u16 = [p](qsizetype at) { return qFromLittleEndian<quint16>(p + at); };
    const Status damaged = Status::failure(QStringLiteral("文件已损坏，无法读取。"));

    QStringDecoder decoder(codecFor(0).constData());
    auto decode = [&decoder](const uchar *text, int length) {
        QString s = decoder.decode(QByteArrayView(text, length));
        // Each string is decoded on its own, so a cut multibyte sequence does not carry into the
        // next.
        decoder.resetState();
        return s;
    };
    QStringList formats;  // FORMAT records in file order; a cell names one by index
    Sheet sheet;
    // A BIFF2 worksheet has 256 columns (A to IV), whatever the 16 bits of a record say.
    int refusedRow = -1, refusedColumn = -1;
    // Only the first refused position is kept; the loop reports it before the next record.
    auto put = [&](int row, int col, SheetCell cell) {
        if (col < kBiff2Columns && sheet.set(row, col, std::move(cell))) return;
        if (refusedRow < 0) {
            refusedRow = row;
            refusedColumn = col;
        }
    };
    auto store = [&](quint16 row, quint16 col, quint8 formatByte, double value) {
        // The low six bits of the format byte index the FORMAT records: a byte of 0x45 gives
        // format 5. An unknown index or an invalid date stores the plain number.
        const int format = formatByte & 0x3f;
        if (format < formats.size() && isDateFormatCode(formats.at(format))) {
            if (const QDateTime d = dateFromSerial(value); d.isValid()) {
                put(row, col, SheetCell::makeDate(d));
                return;
            }
        }
        put(row, col, SheetCell::makeNumber(value));
    };
    int pendingStringRow = -1, pendingStringCol = -1;  // a FORMULA whose text follows

    PercentSteps steps(progress);
    qsizetype at = 0;
    bool first = true;
    // Fewer than 4 bytes left ends the loop without EOF, which counts as damage.
    while (at + 4 <= size) {
        if (!steps.at(at, size)) return Status::failure(kReadCancelled);
        const quint16 type = u16(at);
        const quint16 length = u16(at + 2);
        const qsizetype body = at + 4;
        // A body past the end is damage: length 20 at offset 10 of a 25-byte file needs 34 bytes.
        if (body + length > size) return damaged;
        // The stream must open with a record of type 0x0009.
        if (first && type != 0x0009) return damaged;
        first = false;
        // Checked before every record, EOF included, so a refused cell is never followed by a
        // successful return.
        if (refusedRow >= 0)
            return Status::failure(
                Sheet::refusal(refusedRow, refusedColumn, Sheet::kMaxRows, kBiff2Columns));
        switch (type) {
            case 0x000A:  // EOF
                steps.at(size, size);
                return sheet;
            case 0x0042:  // CODEPAGE
                // The new decoder applies only to text after this record.
                if (length >= 2) decoder = QStringDecoder(codecFor(u16(body)).constData());
                break;
            case 0x001E:  // FORMAT
                // The first body byte is the text length and must fit in the body; length 5 with a
                // count of 10 is damage.
                if (length >= 1 && 1 + p[body] > length) return damaged;
                if (length >= 1) formats << decode(p + body + 1, p[body]);
                break;
            case 0x0002:  // INTEGER
                // Row and column, the format byte at offset 5, then a 16-bit unsigned value at
                // offset 7.
                if (length >= 9) store(u16(body), u16(body + 2), p[body + 5], u16(body + 7));
                break;
            case 0x0003:  // NUMBER
                if (length >= 15)
                    store(u16(body), u16(body + 2), p[body + 5],
                          qFromLittleEndian<double>(p + body + 7));
                break;
            case 0x0004:  // LABEL
                // The text length is at offset 7 and the text follows at 8.
                if (length >= 8 && 8 + p[body + 7] > length) return damaged;
                if (length >= 8)
                    put(u16(body), u16(body + 2),
                        SheetCell::makeText(decode(p + body + 8, p[body + 7])));
                break;
            case 0x0005:  // BOOLERR
                if (length >= 9) {
                    // A non-zero byte 8 stores "#ERR" without a code; otherwise byte 7 gives a
                    // boolean of 1 or 0.
                    if (p[body + 8])
                        put(u16(body), u16(body + 2),
                            {SheetCell::Kind::Error, QStringLiteral("#ERR"), 0, {}});
                    else
                        put(u16(body), u16(body + 2),
                            {SheetCell::Kind::Boolean, {}, double(p[body + 7] != 0), {}});
                }
                break;
            case 0x0006:  // FORMULA: its last result
                if (length >= 15) {
                    // 0xffff at offset 13 with byte 7 zero marks a text result in the next STRING
                    // record, so the position is remembered; other 0xffff results are dropped.
                    if (u16(body + 13) == 0xffff && p[body + 7] == 0) {
                        pendingStringRow = u16(body);
                        pendingStringCol = u16(body + 2);
                    } else if (u16(body + 13) != 0xffff) {
                        store(u16(body), u16(body + 2), p[body + 5],
                              qFromLittleEndian<double>(p + body + 7));
                    }
                }
                break;
            case 0x0007:  // STRING: text result of the FORMULA before it
                if (length >= 1 && 1 + p[body] > length) return damaged;
                if (pendingStringRow >= 0 && length >= 1)
                    put(pendingStringRow, pendingStringCol,
                        SheetCell::makeText(decode(p + body + 1, p[body])));
                // A STRING serves one formula only; clearing it makes a later stray STRING
                // ignored.
                pendingStringRow = -1;
                break;
            default:
                break;
        }
        // Other record types were skipped by the default case; this moves past any body.
        at = body + length;
    }
    return damaged;  // no EOF: the file was cut short
}

}  // namespace qv::sheets

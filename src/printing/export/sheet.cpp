#include "printing/export/sheet.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace qv::sheets {

bool SheetCell::isBlank() const {
    switch (kind) {
        case Kind::Empty:
            return true;
        case Kind::Text:
            return text.trimmed().isEmpty();
        default:
            return false;
    }
}

QString SheetCell::toText() const {
    switch (kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
        case Kind::Error:
            return text.trimmed();
        case Kind::Number: {
            // Codes and numbers typed into number cells: 12345 stays "12345", not "12345.0".
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
                return QString::number(qint64(number));
            return QString::number(number, 'g', 15);
        }
        case Kind::Boolean:
            return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case Kind::Date:
            if (date.time() == QTime(0, 0))
                return date.date().toString(QStringLiteral("yyyy-MM-dd"));
            return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

namespace {

template <typename Pairs>
auto lowerBound(Pairs &pairs, int key) {
    return std::lower_bound(pairs.begin(), pairs.end(), key,
                            [](const auto &p, int k) { return p.first < k; });
}

}  // namespace

const Sheet::Row *Sheet::findRow(int row) const {
    const auto it = lowerBound(rows_, row);
    return it != rows_.end() && it->first == row ? &it->second : nullptr;
}

int Sheet::columnCount(int row) const {
    const Row *r = findRow(row);
    return r && !r->empty() ? r->back().first + 1 : 0;
}

const SheetCell &Sheet::cell(int row, int column) const {
    static const SheetCell empty;
    const Row *r = findRow(row);
    if (!r) return empty;
    const auto it = lowerBound(*r, column);
    return it != r->end() && it->first == column ? it->second : empty;
}

bool Sheet::set(int row, int column, SheetCell cell) {
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns) return false;
    // Readers go through a sheet row by row, left to right: appending is the usual case.
    auto rowIt =
        !rows_.empty() && rows_.back().first == row ? rows_.end() - 1 : lowerBound(rows_, row);
    if (rowIt == rows_.end() || rowIt->first != row) {
        if (cells_ >= kMaxCells) return false;
        // A row appended below the others is made as wide as the one above it, so a
        // sheet's rows grow in one step each.
        Row fresh;
        if (rowIt == rows_.end() && !rows_.empty())
            fresh.reserve(std::min<size_t>(rows_.back().second.size(), 256));
        rowIt = rows_.insert(rowIt, {row, std::move(fresh)});
    }
    Row &r = rowIt->second;
    auto it = !r.empty() && r.back().first < column ? r.end() : lowerBound(r, column);
    if (it != r.end() && it->first == column) {
        it->second = std::move(cell);
        return true;
    }
    if (cells_ >= kMaxCells) return false;
    r.insert(it, {column, std::move(cell)});
    ++cells_;
    return true;
}

bool Sheet::rowIsBlank(int row) const {
    if (const Row *r = findRow(row))
        for (const auto &c : *r)
            if (!c.second.isBlank()) return false;
    return true;
}

QString Sheet::refusal(int row, int column, int maxRows, int maxColumns) {
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        return QStringLiteral("文件中的单元格位置超出工作表范围（第%1行第%2列），无法读取。")
            .arg(qint64(row) + 1)
            .arg(qint64(column) + 1);
    return QStringLiteral("文件的单元格超过%1个，无法读取。").arg(kMaxCells);
}

bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString &code) {
    bool inQuotes = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) inQuotes = false;
            continue;
        }
        switch (c.unicode()) {
            case '"':
                inQuotes = true;
                break;
            case '\\':
            case '_':
            case '*':
                ++i;  // the next character is shown as it stands (or is padding)
                break;
            case '[': {
                // [Red], [$-804] are not dates; [h], [mm], [ss] are elapsed times.
                const qsizetype end = code.indexOf(QLatin1Char(']'), i);
                if (end < 0) return false;
                const QString inner = code.mid(i + 1, end - i - 1).toLower();
                if (!inner.isEmpty() && (inner.count(inner.at(0)) == inner.size()) &&
                    (inner.at(0) == QLatin1Char('h') || inner.at(0) == QLatin1Char('m') ||
                     inner.at(0) == QLatin1Char('s')))
                    return true;
                i = end;
                break;
            }
            default: {
                if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
                    i += 6;
                    break;
                }
                const char16_t l = c.toLower().unicode();
                if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's') return true;
                break;
            }
        }
    }
    return false;
}

QDateTime dateFromSerial(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    double days = std::floor(serial);
    const double fraction = serial - days;
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else if (days >= 61) {
        base = QDate(1899, 12, 30);  // past the 29 Feb 1900 that the 1900 system counts
    } else {
        base = QDate(1899, 12, 31);
        if (days == 60) days = 59;  // that day does not exist; show it as 28 Feb
    }
    const int seconds = int(std::lround(fraction * 86400.0));
    QDateTime dt(base.addDays(qint64(days)), QTime(0, 0));
    return dt.addSecs(seconds);
}

const QString kReadCancelled = QStringLiteral("已停止读取文件。");

Result<Sheet> readFirstWorksheet(const QString &path, const ReadProgress &progress) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("无法打开文件：%1\n%2").arg(path, f.errorString()));
    const QByteArray head = f.peek(8);
    if (head.startsWith("PK\x03\x04")) {
        f.close();
        return readXlsx(path, progress);
    }
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
        f.close();
        return readXlsWithFreexl(path, progress);
    }
    // A bare BIFF2 stream starts with its BOF record: type 9, length 4.
    if (head.startsWith(QByteArray::fromHex("09000400"))) return readBiff2(f.readAll(), progress);
    return Status::failure(QStringLiteral("不是Excel文件：%1").arg(path));
}

}  // namespace qv::sheets

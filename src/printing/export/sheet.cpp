#include "printing/export/sheet.h"

#include <QFile>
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

int Sheet::columnCount(int row) const {
    return row >= 0 && row < rowCount() ? int(rows_[size_t(row)].size()) : 0;
}

const SheetCell &Sheet::cell(int row, int column) const {
    static const SheetCell empty;
    if (row < 0 || row >= rowCount() || column < 0) return empty;
    const auto &r = rows_[size_t(row)];
    return column < int(r.size()) ? r[size_t(column)] : empty;
}

void Sheet::set(int row, int column, SheetCell cell) {
    if (row < 0 || column < 0) return;
    if (row >= rowCount()) rows_.resize(size_t(row) + 1);
    auto &r = rows_[size_t(row)];
    if (column >= int(r.size())) r.resize(size_t(column) + 1);
    r[size_t(column)] = std::move(cell);
}

bool Sheet::rowIsBlank(int row) const {
    for (int c = 0; c < columnCount(row); ++c)
        if (!cell(row, c).isBlank()) return false;
    return true;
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

Result<Sheet> readFirstWorksheet(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("无法打开文件：%1\n%2").arg(path, f.errorString()));
    const QByteArray head = f.peek(8);
    if (head.startsWith("PK\x03\x04")) {
        f.close();
        return readXlsx(path);
    }
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) {
        f.close();
        return readXlsWithFreexl(path);
    }
    // A bare BIFF2 stream starts with its BOF record: type 9, length 4.
    if (head.startsWith(QByteArray::fromHex("09000400"))) return readBiff2(f.readAll());
    return Status::failure(QStringLiteral("不是Excel文件：%1").arg(path));
}

}  // namespace qv::sheets

#pragma once
// Reads a BIFF2 stream back record by record, independently of the program's reader, so
// the tests check the bytes the file export wrote rather than our own interpretation.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QtEndian>
#include <optional>
#include <vector>

namespace qv::test {

struct BiffRecord {
    quint16 type = 0;
    QByteArray body;
};

// nullopt when a record runs past the end or bytes are left over.
inline std::optional<std::vector<BiffRecord>> biffRecords(const QByteArray &bytes) {
    std::vector<BiffRecord> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (at + 4 > bytes.size()) return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        const quint16 type = qFromLittleEndian<quint16>(p);
        const quint16 length = qFromLittleEndian<quint16>(p + 2);
        if (at + 4 + length > bytes.size()) return std::nullopt;
        out.push_back({type, bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return out;
}

struct BiffCell {
    quint16 type = 0;  // 2 INTEGER, 3 NUMBER, 4 LABEL
    quint16 row = 0;
    quint16 column = 0;
    QByteArray attributes;
    QByteArray raw;  // LABEL bytes as stored
    QString text;    // LABEL decoded as GBK
    quint16 integer = 0;
    double number = 0;
    bool lengthOk = false;  // the record's length matches its type
};

inline BiffCell biffCell(const BiffRecord &r) {
    BiffCell c;
    c.type = r.type;
    const auto *p = reinterpret_cast<const uchar *>(r.body.constData());
    if (r.body.size() < 7) return c;
    c.row = qFromLittleEndian<quint16>(p);
    c.column = qFromLittleEndian<quint16>(p + 2);
    c.attributes = r.body.mid(4, 3);
    switch (r.type) {
        case 2:
            c.lengthOk = r.body.size() == 9;
            if (c.lengthOk) c.integer = qFromLittleEndian<quint16>(p + 7);
            break;
        case 3:
            c.lengthOk = r.body.size() == 15;
            if (c.lengthOk) c.number = qFromLittleEndian<double>(p + 7);
            break;
        case 4: {
            const int n = r.body.size() >= 8 ? p[7] : -1;
            c.lengthOk = n >= 0 && r.body.size() == 8 + n;
            if (c.lengthOk) {
                c.raw = r.body.mid(8, n);
                QStringDecoder gbk("GBK");
                c.text = gbk.decode(c.raw);
            }
            break;
        }
        default:
            break;
    }
    return c;
}

}  // namespace qv::test

#include "printing/export/import_samples.h"

#include <QFile>
#include <QVariant>

#include "printing/export/biff2_writer.h"

namespace qv::sheets {

Status writeImportSample(const SheetImport &import, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(file.errorString());
    Biff2Writer w(file);
    w.begin();
    const QStringList &captions = import.layout.captions;
    for (int c = 0; c < captions.size(); ++c) w.label(0, quint16(c), captions.at(c));
    const auto &rows = import.samples;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::Int)
                w.integer(quint16(r + 1), quint16(c), quint16(v.toInt()));
            else if (!v.toString().isEmpty())
                w.label(quint16(r + 1), quint16(c), v.toString());
        }
    }
    if (!w.finish()) return Status::failure(w.error());
    file.close();
    if (file.error() != QFileDevice::NoError) return Status::failure(file.errorString());
    return Status::success();
}

}  // namespace qv::sheets

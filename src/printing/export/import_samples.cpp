#include "printing/export/import_samples.h"

#include <QFile>
#include <QVariant>
#include <vector>

#include "printing/export/biff2_writer.h"

namespace qv::sheets {

namespace {

using SampleRow = std::vector<QVariant>;

std::vector<SampleRow> sampleRows(ImportKind kind) {
    switch (kind) {
        case ImportKind::Vehicles:
            return {
                {QStringLiteral("粤A1234学"), QStringLiteral("小型汽车"), QStringLiteral("桑塔纳"),
                 QStringLiteral("2023-03-15"), QStringLiteral("6A12345"),
                 QStringLiteral("LSVAA2180E2123456"), QStringLiteral("张建国"),
                 QStringLiteral("1.6L"), QStringLiteral("白色"), QStringLiteral("手动挡教练车"),
                 QStringLiteral("总校区")},
                {QStringLiteral("粤A5678学"), QStringLiteral("小型汽车"), QStringLiteral("捷达"),
                 QStringLiteral("2022-09-01"), QStringLiteral("EA211998"),
                 QStringLiteral("LFV2A2157K3045678"), QStringLiteral("李明"),
                 QStringLiteral("1.5L"), QStringLiteral("银色"), QString(),
                 QStringLiteral("总校区")},
            };
        case ImportKind::ExamResults:
            return {
                {QStringLiteral("440106199001011234"), QStringLiteral("张三"),
                 QStringLiteral("科目1"), QStringLiteral("预约考试"), QStringLiteral("2024-05-10"),
                 QStringLiteral("是")},
                {QStringLiteral("44010619920303567X"), QStringLiteral("李四"),
                 QStringLiteral("科目2"), QStringLiteral("预约考试"), QStringLiteral("2024-05-12"),
                 QStringLiteral("否")},
                {QStringLiteral("44010619920303567X"), QStringLiteral("李四"),
                 QStringLiteral("科目2"), QStringLiteral("补考1"), QStringLiteral("2024-05-26"),
                 QStringLiteral("是")},
            };
        case ImportKind::Students:
            // Sex and birth date follow from an 18-digit ID number; a 15-digit one needs them.
            return {
                {QStringLiteral("王小明"), QStringLiteral("440106199806152315"), QString(),
                 QString(), QStringLiteral("13800138000"), QStringLiteral("C1"),
                 QStringLiteral("普通班"), 3800, QStringLiteral("2024-06-01"),
                 QStringLiteral("总校区"), QStringLiteral("广州市天河区体育西路1号"),
                 QStringLiteral("DA2024001"), QString()},
                {QStringLiteral("陈丽"), QStringLiteral("440111200001018826"), QString(), QString(),
                 QStringLiteral("13912345678"), QStringLiteral("C2"), QString(), 4200,
                 QStringLiteral("2024-06-03"), QStringLiteral("总校区"), QString(),
                 QStringLiteral("DA2024002"), QStringLiteral("周末班")},
                {QStringLiteral("刘建华"), QStringLiteral("440106750512123"), QStringLiteral("男"),
                 QStringLiteral("1975-05-12"), QStringLiteral("13600001111"), QStringLiteral("C1"),
                 QString(), 3800, QStringLiteral("2024-06-05"), QStringLiteral("总校区"),
                 QStringLiteral("广州市越秀区中山五路8号"), QString(), QString()},
            };
        case ImportKind::LicenceClasses:
            break;
    }
    return {
        {QStringLiteral("C1"), 3800, QStringLiteral("小型汽车手动挡")},
        {QStringLiteral("C2"), 4200, QStringLiteral("小型汽车自动挡")},
    };
}

}  // namespace

Status writeImportSample(ImportKind kind, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(file.errorString());
    Biff2Writer w(file);
    w.begin();
    const QStringList &captions = importLayout(kind).captions;
    for (int c = 0; c < captions.size(); ++c) w.label(0, quint16(c), captions.at(c));
    const auto rows = sampleRows(kind);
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

#include "training/licence_class_import.h"

namespace qv::training {

using namespace sheets;

namespace {

struct LicenceRow {
    QString xxcx, bz;
    Money sfbz;
};

ImportReport importLicenceClasses(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    Checker check(report);
    std::vector<LicenceRow> rows;
    // From row 2 to the first row whose first cell is empty.
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount() && !sheet.cell(r, 0).isBlank(); ++r) {
        if (!checking.at(r - 1)) return report;
        check.atRow(r);
        LicenceRow l{sheet.cell(r, 0).toText(), sheet.cell(r, 2).toText(), {}};
        const SheetCell &fee = sheet.cell(r, 1);
        if (fee.kind == SheetCell::Kind::Number) {
            l.sfbz = Money::fromDouble(fee.number);
        } else if (const auto m = Money::parse(fee.toText()); m && !fee.toText().isEmpty()) {
            l.sfbz = *m;
        } else if (!fee.isBlank()) {
            check.fail(QStringLiteral("收费标准“%1”不是数字").arg(fee.toText()));
        }
        check.checkLength(l.xxcx, "jx_xxcxb", "xxcx", QStringLiteral("学习车型"));
        check.checkLength(l.bz, "jx_xxcxb", "bz", QStringLiteral("备注"));
        rows.push_back(l);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        Query remove(tx, QStringLiteral("delete from jx_xxcxb where xxcx= :xxcx "));
        Query insert(tx,
                     QStringLiteral("insert into jx_xxcxb(xxcx,sfbz,bz ) values(:xxcx,:sfbz,:bz)"));
        for (const LicenceRow &l : rows) {
            remove.bind(":xxcx", l.xxcx);
            if (!remove.exec()) return refused(tx, remove);
            insert.bind(":xxcx", l.xxcx).bindMoney(":sfbz", l.sfbz).bind(":bz", l.bz);
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

const SheetImport &licenceClassImport() {
    static const SheetImport import{
        {QStringLiteral("导入学习车型"),
         QStringLiteral("学习车型.xls"),
         {QStringLiteral("学习车型"), QStringLiteral("收费标准"), QStringLiteral("备注")},
         false},
        importLicenceClasses,
        QStringLiteral("导入成功！"),
        {
            {QStringLiteral("C1"), 3800, QStringLiteral("小型汽车手动挡")},
            {QStringLiteral("C2"), 4200, QStringLiteral("小型汽车自动挡")},
        }};
    return import;
}

}  // namespace qv::training

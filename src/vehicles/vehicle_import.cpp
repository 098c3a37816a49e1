#include "vehicles/vehicle_import.h"

#include <QHash>

namespace qv::vehicles {

using namespace sheets;

namespace {

struct VehicleRow {
    QString cphm, cx, clmc, fdjh, cjh, syr, pl, clys, bz, fxmc;
    QDate gmrq;
};

ImportReport importVehicles(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, vehicleImport().layout, report)) return report;
    Checker check(report);
    Query registered(db, QStringLiteral("select count(*) from jx_clb where cphm= :cphm"));
    KnownValues branches(db, QStringLiteral("select count(*) from jx_dwmcb where dwmc= :v"));
    QHash<QString, int> seen;
    std::vector<VehicleRow> rows;
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!checking.at(r - 1)) return report;
        if (sheet.rowIsBlank(r)) continue;
        check.atRow(r);
        auto text = [&](int c) { return sheet.cell(r, c).toText(); };
        VehicleRow v{text(0), text(1), text(2), text(4),  text(5), text(6),
                     text(7), text(8), text(9), text(10), {}};
        if (v.cphm.isEmpty()) {
            check.fail(QStringLiteral("车牌号码不能为空"));
        } else if (const int first = seen.value(v.cphm); first > 0) {
            check.fail(
                QStringLiteral("车牌号码%1与第%2行重复").arg(v.cphm, QString::number(first)));
        } else {
            seen.insert(v.cphm, check.row());
            registered.bind(":cphm", v.cphm);
            if (!registered.exec() || !registered.next()) {
                report.failure = registered.error();
                return report;
            }
            if (registered.value(0).toInt() > 0)
                check.fail(QStringLiteral("车牌号码%1已登记").arg(v.cphm));
        }
        check.checkLength(v.cphm, "jx_clb", "cphm", QStringLiteral("车牌号码"));
        check.checkLength(v.cx, "jx_clb", "cx", QStringLiteral("车型"));
        check.checkLength(v.clmc, "jx_clb", "clmc", QStringLiteral("车辆名称"));
        check.checkLength(v.fdjh, "jx_clb", "fdjh", QStringLiteral("发动机号"));
        check.checkLength(v.cjh, "jx_clb", "cjh", QStringLiteral("车架号"));
        check.checkLength(v.syr, "jx_clb", "syr", QStringLiteral("使用人"));
        check.checkLength(v.pl, "jx_clb", "pl", QStringLiteral("排量"));
        check.checkLength(v.clys, "jx_clb", "clys", QStringLiteral("颜色"));
        check.checkLength(v.bz, "jx_clb", "bz", QStringLiteral("备注"));
        if (const auto d = cellDate(sheet.cell(r, 3)))
            v.gmrq = *d;
        else
            check.fail(QStringLiteral("购买日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(3)));

        if (!checkBranch(check, v.fxmc, scope, branches, QStringLiteral("分校名称"),
                         QStringLiteral("车辆"), report))
            return report;
        rows.push_back(v);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        Query insert(tx, QStringLiteral("insert into jx_clb(cphm,cx,clmc,Gmrq,Fdjh,Cjh,syr,Djrq,pl,"
                                        "bz,clys,fxmc) values(:cphm,:cx,:clmc,:Gmrq,:Fdjh,:Cjh,"
                                        ":syr,:Djrq,:pl,:bz,:clys,:fxmc)"));
        for (const VehicleRow &v : rows) {
            insert.bind(":cphm", v.cphm)
                .bind(":cx", v.cx)
                .bind(":clmc", v.clmc)
                .bindDate(":Gmrq", v.gmrq)
                .bind(":Fdjh", v.fdjh)
                .bind(":Cjh", v.cjh)
                .bind(":syr", v.syr)
                .bindDate(":Djrq", scope.today)
                .bind(":pl", v.pl)
                .bind(":bz", v.bz)
                .bind(":clys", v.clys)
                .bind(":fxmc", v.fxmc);
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

const SheetImport &vehicleImport() {
    static const SheetImport import{
        {QStringLiteral("导入车辆信息"),
         QStringLiteral("车辆信息.xls"),
         {QStringLiteral("车牌号码"), QStringLiteral("车型"), QStringLiteral("车辆名称"),
          QStringLiteral("购买日期"), QStringLiteral("发动机号"), QStringLiteral("车架号"),
          QStringLiteral("使用人"), QStringLiteral("排量"), QStringLiteral("颜色"),
          QStringLiteral("备注"), QStringLiteral("分校名称")},
         true},
        importVehicles,
        QStringLiteral("导入完毕！共导入%1条车辆信息。"),
        {
            {QStringLiteral("粤A1234学"), QStringLiteral("小型汽车"), QStringLiteral("桑塔纳"),
             QStringLiteral("2023-03-15"), QStringLiteral("6A12345"),
             QStringLiteral("LSVAA2180E2123456"), QStringLiteral("张建国"), QStringLiteral("1.6L"),
             QStringLiteral("白色"), QStringLiteral("手动挡教练车"), QStringLiteral("总校区")},
            {QStringLiteral("粤A5678学"), QStringLiteral("小型汽车"), QStringLiteral("捷达"),
             QStringLiteral("2022-09-01"), QStringLiteral("EA211998"),
             QStringLiteral("LFV2A2157K3045678"), QStringLiteral("李明"), QStringLiteral("1.5L"),
             QStringLiteral("银色"), QString(), QStringLiteral("总校区")},
        }};
    return import;
}

}  // namespace qv::vehicles

#include "app/menu_permissions.h"
#include "app/password.h"
#include "app/pinyin.h"
#include "schema/ddl.h"

namespace qv::schema {

namespace {
Status run(Query &q) {
    if (!q.exec()) return q.status();
    return Status::success();
}
}  // namespace

namespace {
Status writeInstallationData(Transaction &tx) {
    const Db &db = tx.db();
    {
        Query q(db,
                QStringLiteral("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx,fdmc,qxmc) "
                               "values(:dm,:loginuser,:pd,:grant1,:userid,:yfjejx,:fdmc,:qxmc)"));
        q.bind(":dm", QStringLiteral("admin"));
        q.bind(":loginuser", QStringLiteral("系统管理员"));
        q.bind(":pd", hashPassword(kInitialPassword));
        q.bind(":grant1", QString());
        q.bind(":userid", QStringLiteral("001"));
        q.bindMoney(":yfjejx", Money());
        q.bind(":fdmc", QStringLiteral("所有分校"));
        q.bind(":qxmc", QStringLiteral("所有|"));
        if (auto s = run(q); !s) return s;
    }
    for (const char *branch : {"所有分校", "总校区"}) {
        Query q(db, QStringLiteral("insert into jx_dwmcb(dwmc) values(:dwmc)"));
        q.bind(":dwmc", QString::fromUtf8(branch));
        if (auto s = run(q); !s) return s;
    }
    {
        Query q(db, QStringLiteral("insert into lbb(iid,lbmc) values(:iid,:lbmc)"));
        q.bind(":iid", 1);
        q.bind(":lbmc", QStringLiteral("是"));
        if (auto s = run(q); !s) return s;
    }
    for (const TopMenu &top : mainMenuDefinition()) {
        Query f(db, QStringLiteral("insert into fcd(ownerename,ownercname) values(:e,:c)"));
        f.bind(":e", top.name);
        f.bind(":c", top.caption);
        if (auto s = run(f); !s) return s;
        for (const MenuEntry &e : top.entries) {
            if (e.separator) continue;
            Query sq(db, QStringLiteral(
                             "insert into scd(ownerename,funcename,funccname) values(:o,:e,:c)"));
            sq.bind(":o", top.name);
            sq.bind(":e", e.name);
            sq.bind(":c", e.caption);
            if (auto s = run(sq); !s) return s;
        }
    }
    for (const char *cx : {"A1", "A2", "A3", "B1", "B2", "C1", "C2", "C3", "C4", "C5", "D", "E",
                           "F", "M", "N", "P"}) {
        Query q(db, QStringLiteral("insert into x_bkcxb(bkcx) values(:bkcx)"));
        q.bind(":bkcx", QString::fromLatin1(cx));
        if (auto s = run(q); !s) return s;
    }
    // Hours a small car's trainee trains before the subject's exam (the national
    // syllabus's second and third parts); the administrator sets the province's own.
    for (const char *cx : {"C1", "C2"}) {
        for (const auto &[km, hours] : {std::pair{2, 16}, std::pair{3, 24}}) {
            Query q(db, QStringLiteral("insert into jx_xsbzb(bkcx,km,xs) values(:bkcx,:km,:xs)"));
            q.bind(":bkcx", QString::fromLatin1(cx));
            q.bind(":km", km);
            q.bind(":xs", db.dialect().scaled(qint64(hours) * 10000, 4));
            if (auto s = run(q); !s) return s;
        }
    }
    struct Code {
        const char *kind;
        std::initializer_list<const char *> names;
    };
    const Code codes[] = {
        {"民族",
         {"汉族", "回族", "满族", "壮族", "蒙古族", "藏族", "维吾尔族", "苗族", "彝族", "土家族"}},
        {"职务", {"教练员", "校长", "副校长", "财务", "文员", "安全员"}},
        {"职称", {"初级教练员", "中级教练员", "高级教练员"}},
        {"车型", {"小型汽车", "大型客车", "中型客车", "大型货车", "普通二轮摩托车"}},
        {"车辆颜色", {"白色", "黑色", "红色", "蓝色", "银色", "黄色"}},
        {"车管所", {"市车管所"}},
        {"保险种类", {"交强险", "商业险", "第三者责任险"}},
        {"保险公司", {"中国人民财产保险", "中国平安财产保险", "中国太平洋财产保险"}},
        {"修理单位", {"驾校修理厂"}},
    };
    int code = 1;
    for (const Code &c : codes) {
        for (const char *name : c.names) {
            Query q(db,
                    QStringLiteral(
                        "insert into jx_xtbmb(xtbm,bmmc,pyzjh,bz) values(:xtbm,:bmmc,:pyzjh,:bz)"));
            const QString n = QString::fromUtf8(name);
            q.bind(":xtbm", QStringLiteral("%1").arg(code++, 3, 10, QLatin1Char('0')));
            q.bind(":bmmc", n);
            q.bind(":pyzjh", pinyinInitials(n));
            q.bind(":bz", QString::fromUtf8(c.kind));
            if (auto s = run(q); !s) return s;
        }
    }
    return Status::success();
}

}  // namespace

Status loadInstallationData(const Db &db) {
    return inTransaction(db, writeInstallationData);
}

}  // namespace qv::schema

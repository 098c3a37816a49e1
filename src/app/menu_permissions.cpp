#include "app/menu_permissions.h"

namespace qv {

namespace {
MenuEntry item(const char *name, const char *caption, bool hidden = false) {
    return MenuEntry{QString::fromUtf8(name), QString::fromUtf8(caption), false, hidden, true};
}
MenuEntry sep(const char *name) {
    return MenuEntry{QString::fromUtf8(name), {}, true, false, true};
}
}  // namespace

std::vector<TopMenu> mainMenuDefinition() {
    std::vector<TopMenu> m;
    m.push_back({"m_jcsjgl",
                 "基础数据管理",
                 false,
                 true,
                 {item("s_xtbmsz", "系统编码设置"), item("s_fwlxsz", "服务类型设置", true),
                  item("s_xxcx", "报考车型设置"), sep("N1"), item("s_jldj", "教练(职工)登记"),
                  item("s_clxxsz", "车辆信息设置"), sep("N2"), item("N19", "班型设置"),
                  item("N22", "科目二科目三提成金额设置"), item("N90", "收费项目名称设置"),
                  item("s_xsbz", "培训学时要求设置"), sep("N3"),
                  item("s_dyjz", "导入基础资料(从Excel导入)")}});
    m.push_back({"m_rccl",
                 "日常处理",
                 false,
                 true,
                 {item("s_xydj", "学员登记"),
                  item("s_zlsl", "体检单打印"),
                  item("N20", "学员约考管理(科目一通过10天后可约考管理)"),
                  item("N101", "学员科目二科目三考试补考没通过10天以后可约考管理"),
                  item("s_fpjl", "学员考试情况查询"),
                  item("s_yyzg", "学员约考资格一览"),
                  item("N27", "学员人数统计"),
                  sep("N5"),
                  item("s_fkgl", "发卡管理", true),
                  item("s_xskjdgl", "学习卡进度管理", true),
                  item("s_kssq", "学员考试申请", true),
                  item("s_yk", "一科约考", true),
                  item("s_ek", "二科约考", true),
                  item("s_sk", "三科约考", true),
                  item("s_xygl", "学员管理", true),
                  item("s_xyjdgl", "学员进度查询", true),
                  item("s_tkgl", "学员退费管理", true),
                  sep("N6"),
                  item("s_nsjl", "年审记录", true),
                  item("s_njjl", "年检记录"),
                  item("s_bxjl", "保险记录/二级维护记录/等评记录"),
                  item("s_wxjl", "维修记录"),
                  item("s_dqts", "车辆记录到期提醒"),
                  sep("N7"),
                  item("N11", "欠款还款管理"),
                  item("N12", "欠款金额查询"),
                  sep("N8"),
                  item("N15", "考试合格率管理"),
                  item("s_hgltj", "考试合格率统计"),
                  item("N26", "学员退学管理"),
                  item("s_lcpk", "练车排课")}});
    m.push_back({"m_fygl",
                 "费用管理",
                 false,
                 true,
                 {item("N18", "使用软件前学员已交费用管理"), item("N13", "学员收费录入"),
                  item("s_fylr", "支出费用管理"), item("s_fycxtj", "收款费用查询统计"), sep("N10"),
                  item("s_gmxs", "购买学时管理"), item("s_jlgz", "教练工资管理"),
                  item("N17", "学员缴费情况查询"), item("N24", "科目二科目三教练提成管理")}});
    m.push_back(
        {"m_cxcjbb", "查询统计报表管理", true, true, {item("s_xyzlhzcx", "学员资料汇总表")}});
    m.push_back({"m_xtwh",
                 "系统维护",
                 false,
                 true,
                 {item("s_czygl", "操作员管理"), item("s_sqgl", "操作授权管理"), sep("N14"),
                  item("s_sjbf", "数据备份恢复"), item("s_csh", "系统初始化"),
                  item("s_czjl", "操作审计记录"), item("s_czrz", "操作员登录日志")}});
    m.push_back({"About", "帮助", false, true, {item("N9", "帮助"), item("N4", "在线帮助")}});
    m.push_back({"m_tcgl", "退出管理", false, true, {item("s_tc", "退出")}});
    return m;
}

void applyMenuPermissions(std::vector<TopMenu> &menus, const Grants &grants) {
    if (menus.empty()) return;
    const size_t gated = menus.size() - 1;  // the exit menu is never touched
    for (size_t i = 0; i < gated; ++i) {
        menus[i].enabled = true;
        for (auto &e : menus[i].entries) e.enabled = e.separator || grants.mayOpen(e.name);
    }
}

void enableHelpAndExit(std::vector<TopMenu> &menus) {
    for (auto &top : menus) {
        if (top.name == QLatin1String("About") || top.name == QLatin1String("m_tcgl")) {
            top.enabled = true;
            for (auto &e : top.entries)
                if (openToEveryone(e.name)) e.enabled = true;
        }
    }
}

const MenuEntry *findEntry(const std::vector<TopMenu> &menus, const QString &name) {
    for (const auto &top : menus)
        for (const auto &e : top.entries)
            if (e.name == name) return &e;
    return nullptr;
}

}  // namespace qv

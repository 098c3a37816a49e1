#include "schema/tables.h"

#include <initializer_list>

namespace qv::schema {

namespace {

using K = ColumnKind;

// Text lengths used across tables, so the same kind of value fits everywhere it is copied to.
constexpr int kName = 50;  // person names, coach names, item names
constexpr int kIdNo = 30;  // ID-card numbers
constexpr int kPhone = 50;
constexpr int kAddress = 200;
constexpr int kRemark = 500;
constexpr int kDocNo = 30;     // document, file and card numbers
constexpr int kBranch = 220;   // as wide as userk.fdmc, which feeds every branch column
constexpr int kCode = 20;      // short codes: licence class, plate, operator code, sex, states
constexpr int kDateText = 20;  // dates stored as the text the windows show
constexpr int kReason = 255;   // summaries and reasons typed into 250/255-character boxes

Column text(const char *name, int length) {
    return {name, K::Text, length};
}
Column yesNo(const char *name, const char *def = nullptr) {
    return {name, K::YesNo, 0, def};
}
Column integer(const char *name, const char *def = nullptr) {
    return {name, K::Integer, 0, def};
}
Column amount(const char *name, const char *def = nullptr) {
    return {name, K::Amount, 0, def};
}
Column decimal(const char *name, const char *def = nullptr) {
    return {name, K::Decimal, 0, def};
}
Column date(const char *name) {
    return {name, K::Date};
}
Column blob(const char *name) {
    return {name, K::Blob};
}
Column dateText(const char *name) {
    return text(name, kDateText);
}

Index makeIndex(std::initializer_list<const char *> columns, bool isUnique) {
    Index result;
    for (const char *column : columns) result.columns << QString::fromLatin1(column);
    result.unique = isUnique;
    return result;
}
Index index(std::initializer_list<const char *> columns) {
    return makeIndex(columns, false);
}
Index unique(std::initializer_list<const char *> columns) {
    return makeIndex(columns, true);
}
// A column that lists search by its beginning ("like :x" with x = typed + "%").
Index prefixSearch(const char *column) {
    Index result = makeIndex({column}, false);
    result.prefixSearch = true;
    return result;
}

// A list ordered by a name in the Chinese order, then the other columns.
Index nameOrder(std::initializer_list<const char *> columns) {
    Index result = makeIndex(columns, false);
    result.nameOrder = true;
    return result;
}

// A list's identities in the order of these columns, read from the index alone.
Index identityOrder(std::initializer_list<const char *> columns) {
    Index result = makeIndex(columns, false);
    result.identityOrder = true;
    return result;
}

// A column that lists search for a part anywhere in it ("like :x" with x = "%" + typed + "%").
Index containsSearch(const char *column) {
    Index result = makeIndex({column}, false);
    result.containsSearch = true;
    return result;
}

std::vector<Table> buildCentral() {
    std::vector<Table> t;

    // Current student table: one row per trainee, keyed by the ID-card number.
    t.push_back({"xjx_xyb",
                 {
                     text("xyxm", kName),
                     text("pyzjh", kName),
                     text("xb", kCode),
                     dateText("csrq"),
                     text("sfzh", kIdNo),
                     text("lxdh", kPhone),
                     text("gddh", kPhone),
                     text("jtaddr", kAddress),
                     text("yzbm", kCode),
                     yesNo("sfwd"),
                     date("bmrq"),
                     text("dabh", kDocNo),
                     text("dacf", 100),
                     text("bkcx", kCode),
                     text("bjmc", kName),
                     text("sylx", kCode),
                     text("xxmc", 100),
                     text("xmz", 100),
                     text("nj", kName),
                     text("bj", kName),
                     text("tjr", kName),
                     amount("tjje", "0"),
                     text("fxmc", kBranch),
                     text("czy", kCode),
                     text("bzsm", kRemark),
                     amount("xfje"),
                     amount("yfkje", "0"),
                     amount("qkje", "0"),
                     amount("bkje", "0"),
                     amount("qtje", "0"),
                     text("skfs", kName),
                     text("skbz", kAddress),
                     text("jlcph", kCode),
                     text("jlxm", kName),
                     text("jlxm3", kName),
                     text("cphm3", kCode),
                     // Not carried by the editor's insert; a new row starts with "否".
                     yesNo("tcjs2", "'否'"),
                     yesNo("tcjs3", "'否'"),
                     yesNo("sftj"),
                     yesNo("sffk"),
                     yesNo("sftx", "'否'"),
                     yesNo("sfmq"),
                     dateText("crsj"),
                     dateText("qcsj"),
                     // Head count summed by the statistics; no window writes it.
                     integer("rs", "1"),
                     dateText("jszcbrq"),
                     yesNo("sflq"),
                     text("lqr", kName),
                     // Subject 1: administration dates, training, first attempt, two make-ups.
                     date("km1slrq"),
                     date("km1jnzrq"),
                     date("km1pbrq"),
                     date("km1pxrq"),
                     yesNo("km1pxcjf"),
                     date("km1yyksrq"),
                     yesNo("km1yyksjgf"),
                     date("km1bkksrq1"),
                     yesNo("km1bkksjgf1"),
                     text("km1bkyy1", kReason),
                     amount("km1bkje1"),
                     date("km1bkksrq2"),
                     yesNo("km1bkksjgf2"),
                     text("km1bkyy2", kReason),
                     amount("km1bkje2"),
                     dateText("km1hgsj"),
                     // Subject 2: training, first attempt, four make-ups, exam sequence number.
                     date("km2pxrq"),
                     yesNo("km2pxcjf"),
                     date("km2yyksrq"),
                     yesNo("km2yyksjgf"),
                     date("km2bkksrq1"),
                     yesNo("km2bkksjgf1"),
                     text("km2bkyy1", kReason),
                     amount("km2bkje1"),
                     date("km2bkksrq2"),
                     yesNo("km2bkksjgf2"),
                     text("km2bkyy2", kReason),
                     amount("km2bkje2"),
                     date("km2bkksrq3"),
                     yesNo("km2bkksjgf3"),
                     text("km2bkyy3", kReason),
                     amount("km2bkje3"),
                     date("km2bkksrq4"),
                     yesNo("km2bkksjgf4"),
                     text("km2bkyy4", kReason),
                     amount("km2bkje4"),
                     dateText("km2hgsj"),
                     text("ksxh2", kDocNo),
                     // Subject 3: as subject 2.
                     date("km3pxrq"),
                     yesNo("km3pxcjf"),
                     date("km3yyksrq"),
                     yesNo("km3yyksjgf"),
                     date("km3bkksrq1"),
                     yesNo("km3bkksjgf1"),
                     text("km3bkyy1", kReason),
                     amount("km3bkje1"),
                     date("km3bkksrq2"),
                     yesNo("km3bkksjgf2"),
                     text("km3bkyy2", kReason),
                     amount("km3bkje2"),
                     date("km3bkksrq3"),
                     yesNo("km3bkksjgf3"),
                     text("km3bkyy3", kReason),
                     amount("km3bkje3"),
                     date("km3bkksrq4"),
                     yesNo("km3bkksjgf4"),
                     text("km3bkyy4", kReason),
                     amount("km3bkje4"),
                     dateText("km3hgsj"),
                     text("ksxh3", kDocNo),
                     // Subject 4: first attempt and two make-ups, no training.
                     date("km4yyksrq"),
                     yesNo("km4yyksjgf"),
                     date("km4bkksrq1"),
                     yesNo("km4bkksjgf1"),
                     text("km4bkyy1", kReason),
                     amount("km4bkje1"),
                     date("km4bkksrq2"),
                     yesNo("km4bkksjgf2"),
                     text("km4bkyy2", kReason),
                     amount("km4bkje2"),
                     dateText("km4hgsj"),
                 },
                 {
                     // The editor deletes before it inserts, so one row per ID number holds.
                     unique({"sfzh"}),
                     index({"bmrq"}),
                     index({"xyxm"}),
                     index({"pyzjh"}),
                     index({"jlxm"}),
                     index({"jlxm3"}),
                     index({"dabh"}),
                     // The three-year reminder and the login count: no licence yet, by date.
                     index({"sflq", "bmrq"}),
                     // Lookups by telephone, and the searches by the beginning of the name,
                     // initials, ID number, telephones or file number.
                     index({"lxdh"}),
                     // One branch's students by enrolment date.
                     index({"fxmc", "bmrq"}),
                     prefixSearch("xyxm"),
                     prefixSearch("pyzjh"),
                     prefixSearch("sfzh"),
                     prefixSearch("lxdh"),
                     prefixSearch("gddh"),
                     prefixSearch("dabh"),
                     nameOrder({"xyxm", "bmrq", "iid"}),
                     containsSearch("sfzh"),
                 }});

    // Pick lists of the student editor.
    t.push_back({"xjx_bzb", {text("bz", kCode), text("nr", 100)}, {unique({"bz", "nr"})}});
    t.push_back({"xjx_bkyyb", {text("bkyy", kReason)}, {index({"bkyy"})}});
    t.push_back({"x_bkcxb", {text("bkcx", kCode)}, {}});
    t.push_back({"x_xpb", {text("sfzh", kIdNo), blob("xp")}, {unique({"sfzh"})}});

    // Student fee receipts: header, lines, fee item catalogue, opening amounts.
    t.push_back({"jx_fyb",
                 {
                     text("djh", kDocNo),
                     date("djrq"),
                     text("jsr", kCode),
                     text("sqr", kName),
                     text("fylx", kName),
                     amount("je"),
                     text("bz", kAddress),
                     yesNo("sfzf"),
                     text("fybz", kCode),
                     text("sfzh", kIdNo),
                     text("bkcx", kCode),
                     amount("pxfy"),
                     amount("ksfy"),
                     amount("bkfy"),
                     amount("yzfwf"),
                     amount("zlf"),
                     amount("hpxfy"),
                     amount("zxfy"),
                     amount("zwfy"),
                     amount("qtfy"),
                     amount("zje"),
                     text("bzsm", kRemark),
                     text("lxdh", kPhone),
                     text("fxmc", kBranch),
                     // Fee kind "否", "是" or "其它": three values, so not a yes/no column
                     text("sfbk", kCode),
                     text("fzr", kName),
                     text("skfs", kName),
                     text("tjr", kName),
                     amount("fdje"),
                     yesNo("sffd"),
                     text("skbz", kAddress),
                 },
                 // By date: the list of a period reads its receipt numbers from the index.
                 {unique({"djh"}), index({"djrq", "djh"}), index({"sfzh"}),
                  // The receipt list by ID number, name or licence class; the statistics
                  // by the beginning of the name or ID number.
                  index({"sqr"}), index({"bkcx"}), prefixSearch("sqr"), prefixSearch("sfzh"),
                  // The whole list's receipt numbers in order, without reading every receipt.
                  identityOrder({"djh"})}});
    t.push_back({"jx_fymxb",
                 {
                     text("djh", kDocNo),
                     text("xyxm", kName),
                     text("lxdh", kPhone),
                     text("cx", kCode),
                     text("mc", 100),
                     text("dw", kCode),
                     decimal("sl"),
                     amount("dj"),
                     amount("je"),
                     date("drq"),
                     text("bz", kAddress),
                     text("czy", kCode),
                     text("sfzh", kIdNo),
                     yesNo("sfzf"),
                     text("fxmc", kBranch),
                 },
                 {index({"djh"}), index({"drq"}), index({"xyxm"}), prefixSearch("xyxm")}});
    // The catalogue window may store a name twice; the fee window keeps one row per name it saves.
    t.push_back({"jx_fymcb",
                 {text("mc", 100), text("dw", kCode), amount("dj"), text("pyzjh", kName)},
                 {index({"mc"})}});
    t.push_back({"x_qcjeb",
                 {
                     text("sfzh", kIdNo),
                     text("xm", kName),
                     amount("qcje"),
                     text("fdmc", kBranch),
                     text("sfbk", kCode),
                 },
                 {unique({"sfzh", "sfbk"})}});

    // Expense vouchers.
    t.push_back({"jx_fybzc",
                 {
                     text("djh", kDocNo),
                     date("djrq"),
                     text("jsr", kCode),
                     text("sqr", kName),
                     text("fylx", kName),
                     amount("je"),
                     amount("zje"),
                     text("bzsm", kRemark),
                     yesNo("sfzf"),
                     text("fybz", kCode),
                     text("sfzh", kIdNo),
                     text("bkcx", kCode),
                     text("fxmc", kBranch),
                     // Shown by the expense grid; the voucher dialog leaves them empty.
                     text("lxdh", kPhone),
                     amount("pxfy"),
                     amount("ksfy"),
                     amount("bkfy"),
                     amount("yzfwf"),
                     amount("zlf"),
                     amount("zxfy"),
                     amount("zwfy"),
                     amount("qtfy"),
                 },
                 {unique({"djh"}), index({"djrq"})}});

    // Arrears register: debts, repayments, remembered summaries.
    t.push_back({"x_khqkmxb",
                 {
                     text("zddh", kDocNo),
                     text("sddh", kDocNo),
                     text("khmc", kName),
                     text("zy", kReason),
                     amount("qkje"),
                     // NULL until the first repayment
                     amount("yhkje"),
                     amount("whkje"),
                     date("yghrq"),
                     date("djrq"),
                     text("czy", kCode),
                     text("lxdh", kPhone),
                     text("sfzh", kIdNo),
                     text("fxmc", kBranch),
                 },
                 {unique({"zddh"}), index({"khmc"}), index({"djrq"})}});
    t.push_back({"x_hkb",
                 {
                     text("zddh", kDocNo),
                     text("sddh", kDocNo),
                     text("qkdh", kDocNo),
                     text("zy", kReason),
                     amount("hkje"),
                     date("djrq"),
                     text("czy", kCode),
                     text("lxdh", kPhone),
                     text("khmc", kName),
                     text("sfzh", kIdNo),
                     text("fxmc", kBranch),
                 },
                 {unique({"zddh"}), index({"qkdh"}), index({"khmc"})}});
    t.push_back({"x_zyb", {text("zymc", kReason)}, {index({"zymc"})}});

    // Training-hour purchases with their remembered subjects and reasons.
    t.push_back({"x_gmsjb",
                 {
                     text("djh", kDocNo),
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("jlxm", kName),
                     text("kmmc", kName),
                     text("bzsm", kAddress),
                     text("fylx", kCode),
                     amount("je"),
                     date("drq"),
                     text("czy", kCode),
                     text("qtsm", kReason),
                     // Valid sales are selected with "否"; the insert does not write the flag.
                     yesNo("sfzf", "'否'"),
                     text("fxmc", kBranch),
                 },
                 {unique({"djh"}), index({"drq"}), index({"jlxm"})}});
    t.push_back({"x_kmmcb", {text("kmmc", kName)}, {}});
    t.push_back({"x_bzb", {text("bzsm", kAddress)}, {}});

    // Class-type prices and commission amounts per subject.
    t.push_back({"jx_bjb", {text("bjmc", kName), amount("dj")}, {unique({"bjmc"})}});
    t.push_back({"x_kmjeb", {text("kmmc", kCode), amount("kmje")}, {unique({"kmmc"})}});

    // Branches and code lists.
    t.push_back({"jx_dwmcb", {text("dwmc", kBranch)}, {}});
    t.push_back({"jx_xtbmb",
                 {text("xtbm", kDocNo), text("bmmc", 100), text("pyzjh", kName), text("bz", kCode)},
                 {index({"bmmc"}), index({"bz"})}});
    t.push_back({"jx_fwlxb",
                 {
                     // Hidden column of the service-type grid; nothing writes it
                     text("lxbh", kDocNo),
                     text("lxmc", 100),
                     text("pyzjh", kName),
                     text("fwbz", kReason),
                     amount("sfbz"),
                     text("bz", kReason),
                 },
                 {}});
    t.push_back({"jx_xxcxb",
                 {text("xxcx", kCode), amount("sfbz"), text("bz", kReason), integer("sx")},
                 {index({"xxcx"})}});
    t.push_back({"jx_fylxb", {text("fylx", kName)}, {}});
    // Training hours: what the timed-training platform has counted for a student and a
    // subject (2 or 3), and what a licence class needs before the exam may be booked.
    t.push_back({"jx_xsjlb",
                 {text("sfzh", kIdNo),
                  integer("km"),
                  decimal("ywcxs"),
                  date("gxrq"),
                  {"drsj", K::DateTime}},
                 {unique({"sfzh", "km"})}});
    // The reminder outbox: every message produced for a day, so a second run of the day
    // adds only what is new; and the text of each kind of message.
    t.push_back({"jx_txfsb",
                 {date("rq"),
                  text("lx", kName),
                  text("dx", kName),
                  text("sjhm", kName),
                  text("nr", 0),
                  {"scsj", K::DateTime}},
                 {unique({"rq", "lx", "dx"})}});
    t.push_back({"jx_txmbb", {text("lx", kName), text("mb", 0)}, {unique({"lx"})}});
    // Practice lessons: a trainee, a coach and a car in a slot of one day. A row of sfzh,
    // jlxm, cphm, kssj and jssj is a lesson; the others have their defaults. Overlaps of
    // one coach, car or trainee are refused by the database (ddl.cpp).
    t.push_back({"jx_ycb",
                 {text("sfzh", kIdNo),
                  text("jlxm", kName),
                  text("cphm", kCode),
                  {"km", K::Integer, 0, "2"},
                  {"kssj", K::DateTime},
                  {"jssj", K::DateTime},
                  {"zt", K::Text, kCode, "'已约'"},
                  {"czy", K::Text, kCode, "''"},
                  {"fxmc", K::Text, kBranch, "''"}},
                 {index({"jlxm", "kssj"}), index({"cphm", "kssj"}), index({"sfzh", "kssj"})}});
    t.push_back({"jx_xsbzb",
                 {text("bkcx", kCode), integer("km"), decimal("xs")},
                 {unique({"bkcx", "km"})}});

    // Coaches and other staff, with one picture per driving-licence number.
    t.push_back({"jx_jlb",
                 {
                     text("jlbh", kDocNo),
                     text("jlxm", kName),
                     text("pyzjh", kName),
                     text("xb", kCode),
                     date("csrq"),
                     date("sgrq"),
                     text("jg", kName),
                     text("mz", kCode),
                     text("zzzt", kCode),
                     text("jzlx", kCode),
                     text("jzbh", kDocNo),
                     text("sfzh", kIdNo),
                     text("zw", kName),
                     text("zc", kName),
                     text("lxdh", kPhone),
                     text("cphm", kCode),
                     text("zsaddr", kAddress),
                     text("lxdz", kAddress),
                     text("bz", kReason),
                     yesNo("sfjl"),
                     text("jlzh", kDocNo),
                     integer("dqxys"),
                     text("fxmc", kBranch),
                     // Hidden column of the coach grid
                     text("wgjl", kRemark),
                 },
                 // Imported or delivered coaches may lack a number, so jlbh is not unique.
                 {index({"jlbh"}), index({"jlxm"})}});
    t.push_back({"jx_jlzpb",
                 {
                     text("jzbh", kDocNo),
                     text("jlxm", kName),
                     text("zzzt", kCode),
                     text("cphm", kCode),
                     blob("zppic"),
                 },
                 {index({"jzbh"})}});

    // Vehicles, their pictures and their dated records.
    t.push_back({"jx_clb",
                 {
                     text("cphm", kCode),
                     text("cx", kCode),
                     text("clmc", kName),
                     date("gmrq"),
                     text("fdjh", kName),
                     text("cjh", kName),
                     text("syr", kName),
                     date("djrq"),
                     text("pl", kCode),
                     text("clys", kCode),
                     text("bz", kReason),
                     text("fxmc", kBranch),
                 },
                 {index({"cphm"}), index({"djrq"})}});
    // Vehicle pictures: held by the data module, read by no window.
    t.push_back({"cl_jsytpb", {text("cphm", kCode), blob("zppic")}, {index({"cphm"})}});
    t.push_back({"cl_sgzpb", {text("cphm", kCode), blob("zppic")}, {index({"cphm"})}});
    t.push_back({"cl_yjjlb",
                 {
                     text("cphm", kCode),
                     text("njh", kName),
                     date("njrq"),
                     amount("njfy"),
                     text("cgsmc", 100),
                     text("jsr", kName),
                     date("dqrq"),
                     text("bz", kReason),
                     text("sscd", kName),
                     text("czy", kCode),
                     text("fs", kCode),
                     text("jlxm", kName),
                     text("fxmc", kBranch),
                     // The reminder lists unhandled records ("否"); the insert leaves it out.
                     yesNo("sfcl", "'否'"),
                 },
                 {index({"cphm"}), index({"njh"}), index({"njrq"}), index({"dqrq"}),
                  // The reminder lists what is not handled yet, by expiry date.
                  index({"sfcl", "dqrq"})}});
    t.push_back({"cl_bxjlb",
                 {
                     text("cphm", kCode),
                     text("bsdh", kName),
                     date("tbrq"),
                     text("bszl", kName),
                     text("bsgsmc", 100),
                     amount("tbje"),
                     text("jsr", kName),
                     date("dqrq"),
                     text("sscd", kName),
                     text("bz", kReason),
                     text("czy", kCode),
                     text("jlxm", kName),
                     text("fxmc", kBranch),
                     yesNo("sfcl", "'否'"),
                 },
                 {index({"cphm"}), index({"tbrq"}), index({"dqrq"}), index({"sfcl", "dqrq"})}});
    t.push_back({"cl_wbjlb",
                 {
                     text("cphm", kCode),
                     yesNo("sflxby"),
                     text("xlcmc", 100),
                     date("sxrq"),
                     text("jsr", kName),
                     date("yjqcrq"),
                     text("sxyy", kReason),
                     text("bz", kReason),
                     text("jlxm", kName),
                     amount("sfje"),
                     text("fxmc", kBranch),
                 },
                 {index({"cphm"}), index({"sxrq"})}});

    // Pass-rate records typed per coach and subject; each record draws its own number.
    t.push_back({"jx_hgtjb",
                 {
                     text("djh", kDocNo),
                     date("drq"),
                     text("jlxm", kName),
                     text("kmmc", kName),
                     integer("zrs"),
                     integer("hgrs"),
                     integer("whgrs"),
                     decimal("hgl"),
                     text("fdmc", kBranch),
                 },
                 {unique({"djh"}), index({"drq"}), index({"jlxm"})}});

    // Older student table, keyed by the student number.
    t.push_back({"jx_xyb",
                 {
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("pyzjh", kName),
                     text("xb", kCode),
                     dateText("csrq"),
                     text("sfzh", kIdNo),
                     text("dah", kDocNo),
                     text("xxcx", kCode),
                     text("xczt", kCode),
                     text("fwlb", 100),
                     text("zsly", kName),
                     amount("sfbz"),
                     amount("ssje"),
                     text("jbr", kName),
                     text("jsr", kName),
                     date("bmrq"),
                     text("hjaddr", kAddress),
                     text("jtaddr", kAddress),
                     text("yzbm", kCode),
                     text("email", 100),
                     text("jlxm", kName),
                     text("cphm", kCode),
                     text("jdy", kName),
                     text("xskh", kDocNo),
                     decimal("ykxs"),
                     decimal("ekxs"),
                     decimal("skxs"),
                     text("ykxsjd", kCode),
                     text("ekxsjd", kCode),
                     text("ekxsjd2", kCode),
                     text("skxsjd", kCode),
                     // Written "完成" / "未完成" by the study-card window
                     text("sfscwb", kCode),
                     text("ykkscj", kCode),
                     date("ykksrq"),
                     text("ekkscj", kCode),
                     date("ekksrq"),
                     text("ekkscj2", kCode),
                     date("ekksrq2"),
                     text("skkscj", kCode),
                     date("skksrq"),
                     yesNo("sfkssq"),
                     date("sqksrq"),
                     yesNo("sflqjz"),
                     yesNo("sftf"),
                     amount("tkje"),
                     text("tkyy", kReason),
                     // Training state "否", "在训" or "是"
                     text("sfby", kCode),
                     text("sfby2", kCode),
                     // Further columns of the summary grid.
                     integer("nl"),
                     text("ywlx", kName),
                     text("yjszh", kDocNo),
                     text("ydah", kDocNo),
                     text("zzzh", kDocNo),
                     text("lxdh1", kPhone),
                     text("lxdh2", kPhone),
                     yesNo("sfjzjzp"),
                     yesNo("sfjsfzyj"),
                     yesNo("sfjsjjz"),
                     yesNo("tgscf"),
                     yesNo("zrzf"),
                     yesNo("zrwcf"),
                     yesNo("zpsmf"),
                     yesNo("dawzf"),
                     yesNo("scwbf"),
                     yesNo("ykykf"),
                     yesNo("ekykf"),
                     yesNo("skykf"),
                     text("hbjl", kRemark),
                     text("hjljl", kRemark),
                     yesNo("sftsfz"),
                 },
                 {index({"xybh"}), index({"bmrq"}), index({"jlxm"}), index({"sfzh"})}});
    t.push_back({"jx_ykb",
                 {
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("xb", kCode),
                     text("dah", kDocNo),
                     text("sfzh", kIdNo),
                     text("xxcx", kCode),
                     text("hjaddr", kAddress),
                     decimal("xs"),
                     // Booking subject "1", "2" or "3"
                     text("bz", kCode),
                     yesNo("sfyk"),
                     date("ykqrrq"),
                     text("ykr", kCode),
                     text("pyzjh", kName),
                     text("ykkscj", kCode),
                     text("ekkscj", kCode),
                     text("ekkscj2", kCode),
                     text("skkscj", kCode),
                 },
                 {index({"xybh"}), index({"bz"}), index({"ykqrrq"})}});
    t.push_back({"jx_fkb",
                 {
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("pyzjh", kName),
                     text("dah", kDocNo),
                     text("sfzh", kIdNo),
                     text("xskh", kDocNo),
                     text("jdy", kName),
                     text("cphm", kCode),
                     date("bmrq"),
                     text("fwlb", 100),
                     text("sfby", kCode),
                     text("sfby2", kCode),
                     // Hours are added to in place, so they must not start as NULL.
                     decimal("ykjd", "0"),
                     decimal("ekjd", "0"),
                     decimal("skjd", "0"),
                     yesNo("ykxswcf"),
                     text("ykxswcr", kCode),
                     yesNo("ekxswcf"),
                     text("ekxswcr", kCode),
                     yesNo("skxswcf"),
                     text("skxswcr", kCode),
                     yesNo("scwbf"),
                     text("scwbr", kCode),
                 },
                 {index({"xybh"}), index({"bmrq"})}});
    t.push_back({"jx_kscjb",
                 {
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("jlxm", kName),
                     text("xxcx", kCode),
                     text("ykcj", kCode),
                     date("ykrq"),
                     yesNo("sfbk"),
                     integer("zcs"),
                     text("kmmc", kCode),
                     date("bmrq"),
                 },
                 {index({"xybh"})}});
    t.push_back({"jx_xyjlb",
                 {text("xybh", kDocNo), text("jlxm", kName), text("sfby", kCode), integer("xys")},
                 {index({"xybh"}), index({"jlxm"})}});
    // Only emptied by the initialisation; kept minimal.
    t.push_back({"jx_xytfb",
                 {
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     amount("tkje"),
                     text("tkyy", kReason),
                     date("drq"),
                 },
                 {}});
    t.push_back({"jx_xyzpb", {text("xybh", kDocNo), blob("zp")}, {}});

    // Drop-outs of the current student table, one row per ID number.
    t.push_back({"x_txb",
                 {
                     text("sfzh", kIdNo),
                     text("xyxm", kName),
                     date("bmrq"),
                     date("drq"),
                     text("bkcx", kCode),
                     text("txsm", kRemark),
                     amount("tkje"),
                     text("czy", kCode),
                 },
                 {unique({"sfzh"}), index({"drq"})}});

    // Operators, menu grants, function catalogues, scope flag and log.
    t.push_back({"userk",
                 {
                     text("dm", 7),
                     text("loginuser", 10),
                     // Salted password hash
                     text("pd", 255),
                     text("grant1", 50),
                     text("userid", 3),
                     decimal("yfjejx"),
                     text("fdmc", kBranch),
                     text("qxmc", 255),
                 },
                 {unique({"dm"}), unique({"userid"})}});
    // loginuser holds the operator code; "K" parks rows while all functions are granted.
    t.push_back({"yhqxb",
                 {text("loginuser", 10), text("funcename", 50), text("funccname", 50)},
                 {index({"loginuser"})}});
    t.push_back({"fcd", {text("ownerename", 50), text("ownercname", 50)}, {}});
    t.push_back({"scd",
                 {text("ownerename", 50), text("funcename", 50), text("funccname", 50)},
                 {index({"ownerename"})}});
    t.push_back({"lbb", {text("lbmc", kCode)}, {}});  // may still hold the older "普通收据"
    // sbsj/xbsj hold "登录时间：HH:MM:SS" as prepared by the login, xbsj then the time of
    // logging off; gzz is the workstation.
    t.push_back({"yhczrz",
                 {text("yhmc", kCode), text("sbsj", kName), text("xbsj", kName), date("drq"),
                  text("gzz", 64)},
                 {}});
    // Audit trail: every change to money and to a student's record, written in the
    // transaction of the change. qz/hz hold the rows before and after as text.
    t.push_back({"jx_czjl",
                 {{"czsj", K::DateTime},
                  text("czy", kCode),
                  text("gzz", 64),
                  text("lx", kName),
                  text("dx", kName),
                  text("qz", 0),
                  text("hz", 0)},
                 {index({"czsj"}), index({"dx"})}});

    // Central work tables: emptied and refilled by one window, read back by iid.
    t.push_back({"jx_sldyb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     integer("xh"),
                     text("xyxm", kName),
                     text("xb", kCode),
                     text("sfzh", kIdNo),
                     text("xxcx", kCode),
                     text("hjaddr", kAddress),
                     text("bz", kAddress),
                     text("dwmc", kBranch),
                 },
                 {index({"gzz"})}});
    t.push_back({"jx_ykdyb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     integer("xh"),
                     text("xyxm", kName),
                     text("xb", kCode),
                     text("sfzh", kIdNo),
                     text("xxcx", kCode),
                     text("hjaddr", kAddress),
                     text("bz", kAddress),
                     text("dwmc", kBranch),
                 },
                 {index({"gzz"})}});
    // The sign-up sheet takes every student value as text, dates included.
    t.push_back({"xjx_dyb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     integer("xh"),
                     text("xyxm", kName),
                     text("xb", kCode),
                     text("sfzh", kIdNo),
                     text("lxdh", kPhone),
                     text("bkcx", kCode),
                     text("jlcph", kCode),
                     text("jlxm", kName),
                     yesNo("sfwd"),
                     dateText("km1slrq"),
                     dateText("km1jnzrq"),
                     dateText("km1pbrq"),
                     dateText("km3yyksrq"),
                     dateText("km3pxrq"),
                     text("bzsm", kRemark),
                 },
                 {index({"gzz"})}});
    // Emptied per branch, so several branches can keep their totals side by side.
    t.push_back({"x_khqkb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     text("khmc", kName),
                     text("lxdh", kPhone),
                     amount("yqkje"),
                     text("sfzh", kIdNo),
                     text("fxmc", kBranch),
                 },
                 {index({"gzz"}), index({"fxmc"})}});

    return t;
}

std::vector<Table> buildLocal() {
    std::vector<Table> t;

    // Medical-check and application forms: the ID number one character per box.
    t.push_back({"tb_sqb",
                 {
                     text("xm", kName),
                     text("xb", kCode),
                     dateText("csrq"),
                     text("cx", kCode),
                     text("addr", kAddress),
                     text("lxdh", kPhone),
                     text("hm1", 2),
                     text("hm2", 2),
                     text("hm3", 2),
                     text("hm4", 2),
                     text("hm5", 2),
                     text("hm6", 2),
                     text("hm7", 2),
                     text("hm8", 2),
                     text("hm9", 2),
                     text("hm10", 2),
                     text("hm11", 2),
                     text("hm12", 2),
                     text("hm13", 2),
                     text("hm14", 2),
                     text("hm15", 2),
                     text("hm16", 2),
                     text("hm17", 2),
                     text("hm18", 2),
                     text("gddh", kPhone),
                     text("yzbm", kCode),
                     text("dabh", kDocNo),
                     text("sfzh", kIdNo),
                     blob("xp"),
                 },
                 {}});

    // Fee receipt: the print fills amounts and dates as formatted text ("0.00", "2024年03月05日").
    t.push_back({"tb_khb",
                 {
                     text("djh", kDocNo),
                     text("jkdw", kName),
                     text("drq", kDateText),
                     text("skfs", kName),
                     text("kj", kName),
                     text("zdr", kCode),
                     text("zje", kCode),
                     text("zjedx", 100),
                     text("bt", 100),
                     text("welc", 100),
                     text("cx", kCode),
                     text("lxdh", kPhone),
                 },
                 {}});
    // Receipt lines with one box per digit of the amount (分 to 拾万).
    t.push_back({"tb_mxb",
                 {
                     text("djh", kDocNo),
                     text("dwmc", kName),
                     text("gg", 100),
                     text("dw", kCode),
                     text("sl", kCode),
                     text("dj", kCode),
                     text("je", kCode),
                     text("bzsm", kAddress),
                     text("f1", 2),
                     text("j1", 2),
                     text("y1", 2),
                     text("s1", 2),
                     text("b1", 2),
                     text("q1", 2),
                     text("w1", 2),
                     text("sw1", 2),
                 },
                 {index({"djh"})}});
    // Expense voucher.
    t.push_back({"tb_hzb",
                 {
                     text("dwmc", kBranch),
                     text("drq", kDateText),
                     text("djh", kDocNo),
                     text("jedx", 100),
                     text("je", kCode),
                     text("bzsm", kRemark),
                     text("kpr", kCode),
                     text("bkcx", kCode),
                 },
                 {}});
    // Training-hour receipt.
    t.push_back({"tb_xsb",
                 {
                     text("djh", kDocNo),
                     text("xybh", kDocNo),
                     text("xyxm", kName),
                     text("jlxm", kName),
                     text("bzsm", kAddress),
                     text("kmmc", kName),
                     text("drq", kDateText),
                     text("je", kCode),
                     text("czy", kCode),
                     text("qtsm", kReason),
                     text("jedx", 100),
                 },
                 {}});
    // Coach wages: the share is ratio times sales, kept unrounded.
    t.push_back({"tb_gzb", {text("jlxm", kName), decimal("je"), amount("xfje")}, {}});
    // Drop-out notice, filled with the dialog's texts.
    t.push_back({"x_txbdy",
                 {
                     text("sfzh", kIdNo),
                     text("xyxm", kName),
                     text("bmrq", kDateText),
                     text("drq", kDateText),
                     text("bkcx", kCode),
                     text("txsm", kRemark),
                     text("tkje", kCode),
                     text("czy", kCode),
                     text("jedx", 100),
                 },
                 {}});

    // Booking eligibility lists.
    t.push_back({"jx_yyksb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     text("dabh", kDocNo),
                     text("xyxm", kName),
                     text("bkcx", kCode),
                     text("sfzh", kIdNo),
                     text("lxdh", kPhone),
                     text("jlcph", kCode),
                     date("km1gsj"),
                     yesNo("sfbk"),
                     text("xb", kCode),
                     dateText("scbkrq"),
                 },
                 {index({"gzz"})}});
    // Examination records, one row per attempt.
    t.push_back({"x_ksjgb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     text("xyxm", kName),
                     text("dabh", kDocNo),
                     text("lxdh", kPhone),
                     text("jlxm", kName),
                     date("ksrq"),
                     yesNo("ksjg"),
                     text("kmmc", kCode),
                     text("czy", kCode),
                     text("jlxm3", kName),
                 },
                 {index({"gzz"})}});
    // Examination counts, one row per student.
    t.push_back({"x_kscsb",
                 {
                     text("gzz", 64),  // workstation that filled the row
                     text("xyxm", kName),
                     text("sfzh", kIdNo),
                     text("bkcx", kCode),
                     date("bmrq"),
                     integer("km1cs"),
                     integer("km2cs"),
                     integer("km3cs"),
                     integer("km4cs"),
                 },
                 {index({"sfzh"}), index({"gzz"})}});
    // Coach commissions; sfxz is the grid's check mark (0/1).
    t.push_back({"x_jltcb",
                 {
                     text("jlxm", kName),
                     text("xyxm", kName),
                     text("kmmc", kCode),
                     amount("tcje"),
                     integer("sfxz", "0"),
                     yesNo("tcjs"),
                     text("sfzh", kIdNo),
                 },
                 {}});

    return t;
}

}  // namespace

const std::vector<Table> &centralTables() {
    static const std::vector<Table> tables = buildCentral();
    return tables;
}

const std::vector<Table> &localTables() {
    static const std::vector<Table> tables = buildLocal();
    return tables;
}

}  // namespace qv::schema

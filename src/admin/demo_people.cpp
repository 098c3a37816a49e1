#include "admin/demo_people.h"

#include <array>

namespace qv::admin {

namespace {

// Common surnames, most frequent first; the draw favours the front of the list.
const char kSurnames[] =
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕"
    "丁"
    "任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴"
    "莫"
    "孔向汤";
const char kMaleGiven[] =
    "伟强磊军勇杰涛斌超明刚平辉鹏华飞鑫波宇浩凯健俊帆帅旭宁龙林阳峰建文志海东亮成晨博豪然轩睿哲翔昊"
    "栋鸿振国庆春永德";
const char kFemaleGiven[] =
    "芳娜敏静丽艳娟霞秀玲桂燕红梅琳雪婷倩颖慧萍洁琴云莉欣怡佳悦晶妍茜璐蕾薇瑶雯晓丹月兰凤婉诗";

struct Region {
    const char *code;
    const char *place;
    const char *postcode;
};
// The school's own city: its districts.
const Region kLocal[] = {
    {"440303", "深圳市罗湖区", "518001"}, {"440304", "深圳市福田区", "518033"},
    {"440305", "深圳市南山区", "518052"}, {"440306", "深圳市宝安区", "518101"},
    {"440307", "深圳市龙岗区", "518116"}, {"440308", "深圳市盐田区", "518081"},
    {"440309", "深圳市龙华区", "518109"}, {"440310", "深圳市坪山区", "518118"},
    {"440311", "深圳市光明区", "518106"},
};
// Home places of students from elsewhere.
const Region kElsewhere[] = {
    {"430102", "湖南省长沙市芙蓉区", "410011"},
    {"360102", "江西省南昌市东湖区", "330006"},
    {"450102", "广西壮族自治区南宁市兴宁区", "530012"},
    {"420102", "湖北省武汉市江岸区", "430014"},
    {"510104", "四川省成都市锦江区", "610021"},
    {"350102", "福建省福州市鼓楼区", "350001"},
    {"410102", "河南省郑州市中原区", "450007"},
    {"440981", "广东省高州市", "525200"},
    {"441302", "广东省惠州市惠城区", "516001"},
    {"445202", "广东省揭阳市榕城区", "522000"},
    {"440882", "广东省雷州市", "524200"},
    {"441581", "广东省陆丰市", "516500"},
    {"430521", "湖南省邵东县", "422800"},
    {"450881", "广西壮族自治区桂平市", "537200"},
    {"522601", "贵州省凯里市", "556000"},
    {"511623", "四川省邻水县", "638500"},
    {"420982", "湖北省安陆市", "432600"},
    {"362201", "江西省宜春市", "336000"},
};
const char *const kLocalStreets[] = {"深南大道", "建设路",   "人民南路", "宝安大道", "龙岗大道",
                                     "南海大道", "沙河西路", "梅林路",   "布吉路",   "民治大道",
                                     "观澜大道", "松白路",   "新湖路",   "红荔路",   "沙井路"};
const char *const kVillageParts[] = {"新村",   "东街",   "西街",   "中心村", "解放路",
                                     "建设路", "胜利路", "和平路", "朝阳街", "人民路"};

const Region *findRegion(const QString &code) {
    for (const Region &r : kLocal)
        if (code == QLatin1String(r.code)) return &r;
    for (const Region &r : kElsewhere)
        if (code == QLatin1String(r.code)) return &r;
    return nullptr;
}

QString pickChar(std::mt19937 &rng, const QString &chars) {
    std::uniform_int_distribution<int> d(0, int(chars.size()) - 1);
    return chars.mid(d(rng), 1);
}

}  // namespace

QChar idNumberCheckCharacter(const QString &first17) {
    static constexpr std::array<int, 17> weights = {7, 9, 10, 5,  8, 4, 2, 1, 6,
                                                    3, 7, 9,  10, 5, 8, 4, 2};
    static const char *const checks = "10X98765432";
    if (first17.size() != 17) return QChar();
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = first17.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QChar();
        sum += (c.unicode() - '0') * weights[size_t(i)];
    }
    return QLatin1Char(checks[sum % 11]);
}

int PeopleFactory::uniform(int lo, int hi) {
    std::uniform_int_distribution<int> d(lo, hi);
    return d(rng_);
}

bool PeopleFactory::chance(double p) {
    std::bernoulli_distribution d(p);
    return d(rng_);
}

QString PeopleFactory::name(bool male) {
    static const QString surnames = QString::fromUtf8(kSurnames);
    static const QString maleGiven = QString::fromUtf8(kMaleGiven);
    static const QString femaleGiven = QString::fromUtf8(kFemaleGiven);
    // Rank-weighted surname: index = n * u^2 puts most people under the frequent names.
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double x = u(rng_);
    const int si = std::min(int(surnames.size()) - 1, int(surnames.size() * x * x));
    QString result = surnames.mid(si, 1);
    const QString &given = male ? maleGiven : femaleGiven;
    result += pickChar(rng_, given);
    if (chance(0.7)) result += pickChar(rng_, given);
    return result;
}

QString PeopleFactory::uniqueName(bool male) {
    for (;;) {
        QString n = name(male);
        if (!names_.contains(n)) {
            names_.insert(n);
            return n;
        }
    }
}

QString PeopleFactory::idNumber(const QDate &birth, bool male, bool local) {
    for (;;) {
        const Region &r = local ? kLocal[uniform(0, int(std::size(kLocal)) - 1)]
                                : kElsewhere[uniform(0, int(std::size(kElsewhere)) - 1)];
        // Sequence: two digits of the registration office, then the sex digit.
        const int office = uniform(0, 99);
        const int sexDigit = 2 * uniform(0, 4) + (male ? 1 : 0);
        const QString first17 =
            QString::fromLatin1(r.code) + birth.toString(QStringLiteral("yyyyMMdd")) +
            QStringLiteral("%1").arg(office, 2, 10, QLatin1Char('0')) + QString::number(sexDigit);
        const qint64 key = first17.toLongLong();
        if (ids_.count(key)) continue;
        ids_.insert(key);
        return first17 + idNumberCheckCharacter(first17);
    }
}

void PeopleFactory::reserve(const QString &idNumber) {
    bool ok = false;
    const qint64 key = idNumber.left(17).toLongLong(&ok);
    if (ok) ids_.insert(key);
}

QDate birthOf(const QString &idNumber) {
    return QDate::fromString(idNumber.mid(6, 8), QStringLiteral("yyyyMMdd"));
}

bool isMale(const QString &idNumber) {
    return idNumber.size() >= 17 && idNumber.at(16).digitValue() % 2 == 1;
}

QString PeopleFactory::address(const QString &idNumber) {
    const Region *r = findRegion(idNumber.left(6));
    if (!r || r->code[3] == '3') {
        const QString place = r ? QString::fromUtf8(r->place) : QStringLiteral("深圳市福田区");
        return place +
               QString::fromUtf8(kLocalStreets[uniform(0, int(std::size(kLocalStreets)) - 1)]) +
               QString::number(uniform(1, 399)) + QStringLiteral("号");
    }
    return QString::fromUtf8(r->place) +
           QString::fromUtf8(kVillageParts[uniform(0, int(std::size(kVillageParts)) - 1)]) +
           QString::number(uniform(1, 120)) + QStringLiteral("号");
}

QString PeopleFactory::postcode(const QString &idNumber) {
    const Region *r = findRegion(idNumber.left(6));
    return r ? QString::fromLatin1(r->postcode) : QStringLiteral("518000");
}

QString PeopleFactory::mobile() {
    static const char *const prefixes[] = {"130", "131", "132", "133", "135", "136", "137",
                                           "138", "139", "150", "151", "152", "155", "157",
                                           "158", "159", "166", "173", "177", "180", "181",
                                           "182", "186", "187", "188", "189", "198", "199"};
    QString m = QString::fromLatin1(prefixes[uniform(0, int(std::size(prefixes)) - 1)]);
    for (int i = 0; i < 8; ++i) m += QChar(QLatin1Char(char('0' + uniform(0, 9))));
    return m;
}

QString PeopleFactory::plate() {
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    for (;;) {
        QString p = QStringLiteral("粤B");
        for (int i = 0; i < 4; ++i) {
            // Mostly digits, now and then a letter, as the city issues them.
            if (i < 2 && chance(0.25))
                p += QLatin1Char(letters[uniform(0, int(sizeof(letters)) - 2)]);
            else
                p += QLatin1Char(char('0' + uniform(0, 9)));
        }
        p += QStringLiteral("学");
        if (!plates_.contains(p)) {
            plates_.insert(p);
            return p;
        }
    }
}

QString PeopleFactory::engineNumber() {
    static const char letters[] = "ABCDEFGHJKLMNPRSTUVWXYZ";
    QString e;
    for (int i = 0; i < 3; ++i) e += QLatin1Char(letters[uniform(0, int(sizeof(letters)) - 2)]);
    for (int i = 0; i < 6; ++i) e += QLatin1Char(char('0' + uniform(0, 9)));
    return e;
}

QString PeopleFactory::vin() {
    static const char chars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
    for (;;) {
        QString v = QStringLiteral("LSV");
        for (int i = 0; i < 14; ++i) v += QLatin1Char(chars[uniform(0, int(sizeof(chars)) - 2)]);
        if (!vins_.contains(v)) {
            vins_.insert(v);
            return v;
        }
    }
}

}  // namespace qv::admin

#include "coaches/coach_store.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include "app/dates.h"
#include "app/docnumber.h"
#include "app/paged_model.h"
#include "app/pinyin.h"

namespace qv::coaches {

namespace {

const QString kAll = QStringLiteral("所有");
const QString kAllBranches = QStringLiteral("所有分校");

QPair<QString, QVariant> bindOf(const char *name, const QVariant &v) {
    return qMakePair(QString::fromLatin1(name), v);
}

QByteArray toJpeg(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A date box's text as the value to bind: empty is NULL, anything else must be a date.
Result<QVariant> dateValue(const QString &text, const QString &control) {
    if (text.trimmed().isEmpty()) return QVariant(QMetaType(QMetaType::QDate));
    const auto d = parseDateText(text);
    if (!d) return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(text), control);
    return QVariant(*d);
}

// The coach's columns in the order of the insert, with the dialog's values. The
// initials are the name's, so the picture board finds a coach by them.
struct Columns {
    QList<QPair<QString, QVariant>> values;
};

Result<Columns> columnsOf(const CoachRecord &r) {
    auto csrq = dateValue(r.csrq, QStringLiteral("Edit12"));
    if (!csrq) return csrq.status();
    auto sgrq = dateValue(r.sgrq, QStringLiteral("Edit3"));
    if (!sgrq) return sgrq.status();
    Columns c;
    c.values = {{"jlbh", r.jlbh}, {"Jlxm", r.jlxm},     {"pyzjh", nameInitials(r.jlxm)},
                {"Xb", r.xb},     {"Csrq", *csrq},      {"Sgrq", *sgrq},
                {"Jg", r.jg},     {"Mz", r.mz},         {"Zzzt", r.zzzt},
                {"Jzlx", r.jzlx}, {"Jzbh", r.jzbh},     {"Sfzh", r.sfzh},
                {"Zw", r.zw},     {"Zc", r.zc},         {"Lxdh", r.lxdh},
                {"Cphm", r.cphm}, {"Zsaddr", r.zsaddr}, {"Lxdz", r.lxdz},
                {"bz", r.bz},     {"Sfjl", r.sfjl},     {"jlzh", r.jlzh},
                {"fxmc", r.fxmc}};
    return c;
}

Status storePicture(Transaction &tx, const CoachRecord &r, const CoachPicture &p) {
    Query del(tx, QStringLiteral("delete from jx_jlzpb where Jzbh= :Jzbh "));
    del.bind(QStringLiteral(":Jzbh"), r.jzbh.trimmed());
    if (!del.exec()) return del.status();
    Query ins(tx, QStringLiteral("insert into jx_jlzpb(jzbh,jlxm,zzzt,cphm,zppic) "
                                 "values(:jzbh,:jlxm,:zzzt,:cphm,:zppic)"));
    ins.bind(QStringLiteral(":jzbh"), r.jzbh.trimmed());
    ins.bind(QStringLiteral(":jlxm"), r.jlxm.trimmed());
    ins.bind(QStringLiteral(":zzzt"), r.zzzt);
    ins.bind(QStringLiteral(":cphm"), r.cphm);
    ins.bind(QStringLiteral(":zppic"), p.jpeg);
    return ins.exec() ? Status::success() : ins.status();
}

}  // namespace

Result<CoachPicture> loadPictureFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile()) return Status::failure(coach::kPictureUnreadable, QStringLiteral("Edit13"));
    if (info.size() > coach::kMaxPictureBytes)
        return Status::failure(coach::kPictureTooBig.arg(coach::kMaxPictureBytes / (1024 * 1024)),
                               QStringLiteral("Edit13"));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() &&
        (size.width() > coach::kMaxPictureSide || size.height() > coach::kMaxPictureSide))
        return Status::failure(coach::kPictureTooBig.arg(coach::kMaxPictureBytes / (1024 * 1024)),
                               QStringLiteral("Edit13"));
    QImage image = reader.read();
    if (image.isNull()) return Status::failure(coach::kPictureUnreadable, QStringLiteral("Edit13"));
    if (std::max(image.width(), image.height()) > coach::kStoredPictureSide)
        image = image.scaled(coach::kStoredPictureSide, coach::kStoredPictureSide,
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return CoachPicture{toJpeg(image)};
}

QImage decodePicture(const QByteArray &bytes) {
    QImage image;
    if (!bytes.isEmpty()) image.loadFromData(bytes);
    return image;
}

Result<QString> newCoachNumber(const Db &db, const QString &operatorId, const QDate &day) {
    return nextDocumentNumber(db, DocKind::Coach, operatorId, day);
}

Status checkCoach(const CoachRecord &r) {
    const struct {
        const QString &value;
        const QString &message;
        const char *control;
    } required[] = {
        {r.jlxm, coach::kNameEmpty, "Edit2"},      {r.xb, coach::kSexEmpty, "ComboBox1"},
        {r.sgrq, coach::kStartEmpty, "Edit3"},     {r.sfzh, coach::kIdEmpty, "Edit6"},
        {r.zzzt, coach::kStateEmpty, "ComboBox3"}, {r.fxmc, coach::kBranchEmpty, "ComboBox8"}};
    for (const auto &f : required)
        if (f.value.trimmed().isEmpty())
            return Status::failure(f.message, QString::fromLatin1(f.control));
    if (r.fxmc == kAllBranches)
        return Status::failure(coach::kBranchAll, QStringLiteral("ComboBox8"));
    return Status::success();
}

Status addCoach(const Db &db, const CoachRecord &r, const std::optional<CoachPicture> &picture) {
    if (auto s = checkCoach(r); !s) return s;
    auto cols = columnsOf(r);
    if (!cols) return cols.status();
    QStringList names, params;
    for (const auto &[n, v] : cols->values) {
        names << n;
        params << QLatin1Char(':') + n;
    }
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query ins(tx, QStringLiteral("insert into jx_jlb(%1 ) values(%2  )")
                          .arg(names.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        for (const auto &[n, v] : cols->values) ins.bind(n, v);
        if (!ins.exec()) return ins.status();
        return picture ? storePicture(tx, r, *picture) : Status::success();
    });
}

Status changeCoach(const Db &db, qint64 iid, const CoachRecord &r,
                   const std::optional<CoachPicture> &picture) {
    if (auto s = checkCoach(r); !s) return s;
    auto cols = columnsOf(r);
    if (!cols) return cols.status();
    QStringList sets;
    for (const auto &[n, v] : cols->values) sets << QStringLiteral("%1= :%1").arg(n);
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update jx_jlb set %1 where iid= :iid ")
                         .arg(sets.join(QLatin1Char(','))));
        for (const auto &[n, v] : cols->values) up.bind(n, v);
        up.bind(QStringLiteral(":iid"), iid);
        if (!up.exec()) return up.status();
        return picture ? storePicture(tx, r, *picture) : Status::success();
    });
}

Result<QStringList> licenceTypes(const Db &db) {
    Query q(db, QStringLiteral("select * from jx_xxcxb order by xxcx  "));
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("xxcx"));
    return out;
}

Statement vehiclesByPlate() {
    return {QStringLiteral("select * from jx_clb  order by cphm"), {}};
}

Result<CoachRecord> readCoach(const Db &db, qint64 iid) {
    Query q(db, QStringLiteral("select * from jx_jlb where iid= :iid "));
    q.bind(QStringLiteral(":iid"), iid);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(QStringLiteral("没有找到这个教练的记录！"));
    CoachRecord r;
    auto t = [&](const char *c) { return q.text(QString::fromLatin1(c)); };
    r.jlbh = t("jlbh"), r.jlxm = t("jlxm"), r.pyzjh = t("pyzjh"), r.xb = t("xb");
    r.csrq = q.date(QStringLiteral("csrq")), r.sgrq = q.date(QStringLiteral("sgrq"));
    r.jg = t("jg"), r.mz = t("mz"), r.zzzt = t("zzzt"), r.jzlx = t("jzlx"), r.jzbh = t("jzbh");
    r.sfzh = t("sfzh"), r.zw = t("zw"), r.zc = t("zc"), r.lxdh = t("lxdh"), r.cphm = t("cphm");
    r.zsaddr = t("zsaddr"), r.lxdz = t("lxdz"), r.bz = t("bz"), r.sfjl = t("sfjl");
    r.jlzh = t("jlzh"), r.fxmc = t("fxmc");
    return r;
}

Result<QByteArray> storedPicture(const Db &db, const QString &jzbh) {
    Query q(db, QStringLiteral("select zppic from jx_jlzpb where Jzbh= :Jzbh "));
    q.bind(QStringLiteral(":Jzbh"), jzbh.trimmed());
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

// ---- the coach list ------------------------------------------------------------------

Condition coachesOnShow() {
    return {QString(), {}, QStringLiteral("iid")};
}

Condition coachesQuery(const CoachFilter &f) {
    Condition c;
    c.where = QStringLiteral("jlxm like :jlxm  ");
    c.binds << bindOf(":jlxm", f.name + QLatin1Char('%'));
    if (!f.from.isEmpty()) {
        c.where += QStringLiteral(" and sgrq>= :rq0 ");
        c.binds << bindOf(":rq0", parseDateText(f.from).value_or(QDate()));
    }
    if (!f.to.isEmpty()) {
        c.where += QStringLiteral(" and sgrq<= :rq1 ");
        c.binds << bindOf(":rq1", parseDateText(f.to).value_or(QDate()));
    }
    if (f.branch != kAllBranches) {
        c.where += QStringLiteral(" and fxmc= :fxmc ");
        c.binds << bindOf(":fxmc", f.branch);
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &coachColumns() {
    static const QList<GridColumn> columns = {
        {"jlbh", "教练编号"}, {"Jlxm", "教练姓名"}, {"Xb", "性别"},       {"Csrq", "出生日期"},
        {"Sgrq", "上岗日期"}, {"Jg", "籍贯"},       {"Mz", "民族"},       {"Zzzt", "在职状态"},
        {"Jzlx", "驾照类型"}, {"Jzbh", "驾照编号"}, {"Sfzh", "身份证号"}, {"Zw", "职务"},
        {"Zc", "职称"},       {"Lxdh", "联系电话"}, {"Cphm", "车牌号码"}, {"Zsaddr", "住所地址"},
        {"Lxdz", "联系地址"}, {"bz", "备注"},       {"Sfjl", "教练否"},   {"jlzh", "教练证号"},
        {"fxmc", "驾校名称"},
    };
    return columns;
}

// ---- the picture board ---------------------------------------------------------------

QString BoardCoach::caption() const {
    return jlxm.trimmed() + QLatin1Char(' ') + cphm.trimmed();
}

QString coachOfCaption(const QString &caption) {
    return caption.section(QLatin1Char(' '), 0, 0);
}

namespace {
Result<std::vector<BoardCoach>> boardRows(const Db &db, const Statement &s, bool withPictures) {
    Query q(db, s);
    if (!q.exec()) return q.status();
    std::vector<BoardCoach> out;
    while (q.next()) {
        BoardCoach c;
        c.iid = q.value(QStringLiteral("iid")).toLongLong();
        c.jlxm = q.text(QStringLiteral("jlxm"));
        c.cphm = q.text(QStringLiteral("cphm"));
        c.jzbh = q.text(QStringLiteral("jzbh"));
        c.withPicture = withPictures;
        out.push_back(c);
    }
    return out;
}
}  // namespace

Result<std::vector<BoardCoach>> boardOnShow(const Db &db, const QString &branch) {
    Statement s{QStringLiteral("select iid,jlxm,cphm,jzbh from jx_jlb where zzzt= :zzzt  "),
                {bindOf(":zzzt", coach::kInService)}};
    if (branch != kAllBranches) {
        s.sql += QStringLiteral(" and fxmc= :fxmc ");
        s.binds << bindOf(":fxmc", branch);
    }
    s.sql += QStringLiteral("  order by iid ");
    return boardRows(db, s, true);
}

Result<std::vector<BoardCoach>> boardQuery(const Db &db, const BoardFilter &f) {
    Statement s{QStringLiteral("select iid,jlxm,cphm,jzbh from jx_jlb where (jlxm like :jlxm or "
                               "pyzjh like :pyzjh  )  "),
                {bindOf(":jlxm", f.nameOrInitials + QLatin1Char('%')),
                 bindOf(":pyzjh", f.nameOrInitials.toLower() + QLatin1Char('%'))}};
    if (f.title != kAll) {
        s.sql += QStringLiteral(" and zc= :zc ");
        s.binds << bindOf(":zc", f.title);
    }
    if (f.state != kAll) {
        s.sql += QStringLiteral(" and zzzt= :zzzt ");
        s.binds << bindOf(":zzzt", f.state);
    }
    if (!f.phone.isEmpty()) {
        s.sql += QStringLiteral(" and lxdh= :lxdh ");
        s.binds << bindOf(":lxdh", f.phone);
    }
    if (f.branch != kAllBranches) {
        s.sql += QStringLiteral(" and fxmc= :fxmc ");
        s.binds << bindOf(":fxmc", f.branch);
    }
    s.sql += QStringLiteral(" order by iid ");
    return boardRows(db, s, false);
}

Result<CoachCard> coachCard(const Db &db, const QString &jlxm) {
    Query q(db, QStringLiteral("select * from jx_jlb where jlxm= :jlxm order by iid"));
    q.bind(QStringLiteral(":jlxm"), jlxm);
    if (!q.exec()) return q.status();
    if (!q.next()) return CoachCard{};
    auto count = [&](const QString &op) -> Result<qint64> {
        Query c(db, QStringLiteral("select count(*) as expr1001 from xjx_xyb where jszcbrq%1 "
                                   ":jszcbrq and jlxm= :jlxm ")
                        .arg(op));
        c.bind(QStringLiteral(":jszcbrq"), QString(QLatin1String("")));
        c.bind(QStringLiteral(":jlxm"), jlxm);
        if (!c.exec()) return c.status();
        return c.next() ? c.value(0).toLongLong() : 0;
    };
    auto done = count(QStringLiteral("<>"));
    if (!done) return done.status();
    auto open = count(QStringLiteral("="));
    if (!open) return open.status();
    auto t = [&](const char *c) { return q.text(QString::fromLatin1(c)); };
    CoachCard card;
    card.title = QStringLiteral("在职状态：") + t("zzzt");
    card.text = QStringList{QStringLiteral("教练姓名：") + t("jlxm"),
                            QStringLiteral("民族：") + t("mz"),
                            QStringLiteral("籍贯：") + t("jg"),
                            QStringLiteral("驾照类型：") + t("jzlx"),
                            QStringLiteral("职称：") + t("zc"),
                            QStringLiteral("联系电话：") + t("lxdh"),
                            QString(),
                            QStringLiteral("已学完学员：%1人").arg(*done),
                            QStringLiteral("未学完学员：%1人").arg(*open)}
                    .join(QLatin1Char('\n'));
    return card;
}

}  // namespace qv::coaches

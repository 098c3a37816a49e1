#include "students/student_record.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlError>
#include <QSqlRecord>

#include "app/audit.h"
#include "app/dates.h"
#include "app/money.h"
#include "app/pinyin.h"
#include "students/balance.h"
#include "students/student_row.h"

namespace qv::students {

namespace {

using S = Storage;
using R = OnReset;

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kAllBranches = QStringLiteral("所有分校");
// Boxes with a date picker whose columns keep the text as typed.
const QStringList kDateTextColumns = {QStringLiteral("csrq"), QStringLiteral("crsj"),
                                      QStringLiteral("qcsj"), QStringLiteral("jszcbrq")};

}  // namespace

const std::vector<EditorField> &editorFields() {
    static const std::vector<EditorField> fields = {
        // Registration ("学员基本信息", "学员类型").
        {"Edit1", "xyxm"},
        {"ComboBox1", "xb"},
        {"Edit16", "csrq"},
        {"ComboBox2", "bkcx"},
        {"Edit2", "jtaddr"},
        {"Edit3", "bmrq", S::Date, R::Today},
        {"Edit4", "sfzh"},
        {"Edit5", "lxdh"},
        {"Edit57", "gddh"},
        {"Edit58", "yzbm"},
        {"cbtj", "sftj", S::Text, R::Keep},
        {"ComboBox31", "bjmc", S::Text, R::Keep},
        {"Edit8", "xfje", S::Amount},
        {"cbfs", "skfs", S::Text, R::Keep},
        {"eskbz", "skbz"},
        {"cbfk", "sffk", S::Text, R::No},
        {"Edit56", "dabh"},
        {"Edit33", "dacf"},
        {"Edit42", "crsj"},
        {"Edit43", "qcsj"},
        {"Edit6", "jlcph"},
        {"Edit7", "jlxm"},
        {"Edit62", "cphm3"},
        {"Edit59", "jlxm3"},
        {"ComboBox3", "sfwd"},
        {"Edit40", "jszcbrq"},
        {"cblz", "sflq", S::Text, R::No},
        {"Edit41", "lqr"},
        {"Memo1", "bzsm"},
        // The branch box is set by the pick-list load, not by the reset.
        {"ComboBox29", "fxmc", S::Text, R::Keep},
        {"ComboBox23", "sylx", S::Text, R::Keep},
        {"ComboBox24", "xxmc", S::Text, R::Keep},
        {"ComboBox25", "xmz", S::Text, R::Keep},
        {"ComboBox26", "nj", S::Text, R::Keep},
        {"ComboBox27", "bj", S::Text, R::Keep},
        {"ComboBox28", "tjr", S::Text, R::Keep},
        // Hidden boxes, loaded and saved so that their columns survive.
        {"Edit10", "km1jnzrq", S::Date},
        {"Edit68", "tjje", S::Amount},
        {"ComboBox30", "sfmq"},
        {"Edit69", "yfkje", S::Amount},
        {"Edit70", "qkje", S::Amount},
        {"Edit71", "bkje", S::Shown},
        {"Edit72", "qtje", S::Amount, R::Zero},
        // Subject 1.
        {"Edit9", "km1slrq", S::Date},
        {"Edit21", "km1pbrq", S::Date},
        {"Edit11", "km1pxrq", S::Date},
        {"ComboBox4", "km1pxcjf"},
        {"Edit14", "km1yyksrq", S::Date},
        {"ComboBox7", "km1yyksjgf"},
        {"Edit15", "km1bkksrq1", S::Date},
        {"ComboBox8", "km1bkksjgf1"},
        {"Edit17", "km1bkyy1"},
        {"Edit60", "km1bkje1", S::AmountOrNull},
        {"Edit18", "km1bkksrq2", S::Date},
        {"ComboBox9", "km1bkksjgf2"},
        {"Edit20", "km1bkyy2"},
        {"Edit61", "km1bkje2", S::AmountOrNull},
        // Subject 2.
        {"Edit12", "km2pxrq", S::Date},
        {"ComboBox5", "km2pxcjf"},
        {"Edit22", "km2yyksrq", S::Date},
        {"ComboBox10", "km2yyksjgf"},
        {"Edit25", "km2bkksrq1", S::Date},
        {"ComboBox11", "km2bkksjgf1"},
        {"Edit27", "km2bkyy1"},
        {"Edit26", "km2bkje1", S::Amount},
        {"Edit28", "km2bkksrq2", S::Date},
        {"ComboBox12", "km2bkksjgf2"},
        {"Edit30", "km2bkyy2"},
        {"Edit29", "km2bkje2", S::Amount},
        {"Edit44", "km2bkksrq3", S::Date},
        {"ComboBox18", "km2bkksjgf3"},
        {"Edit49", "km2bkyy3"},
        {"Edit47", "km2bkje3", S::Amount},
        {"Edit45", "km2bkksrq4", S::Date},
        {"ComboBox19", "km2bkksjgf4"},
        {"Edit48", "km2bkyy4"},
        {"Edit46", "km2bkje4", S::Amount},
        {"Edit63", "ksxh2"},
        // Subject 3.
        {"Edit13", "km3pxrq", S::Date},
        {"ComboBox6", "km3pxcjf"},
        {"Edit31", "km3yyksrq", S::Date},
        {"ComboBox13", "km3yyksjgf"},
        {"Edit35", "km3bkksrq1", S::Date},
        {"ComboBox15", "km3bkksjgf1"},
        {"Edit38", "km3bkyy1"},
        {"Edit37", "km3bkje1", S::Amount},
        {"Edit34", "km3bkksrq2", S::Date},
        {"ComboBox14", "km3bkksjgf2"},
        {"Edit39", "km3bkyy2"},
        {"Edit36", "km3bkje2", S::Amount},
        {"Edit51", "km3bkksrq3", S::Date},
        {"ComboBox20", "km3bkksjgf3"},
        {"Edit54", "km3bkyy3"},
        {"Edit52", "km3bkje3", S::Amount},
        {"Edit50", "km3bkksrq4", S::Date},
        {"ComboBox21", "km3bkksjgf4"},
        {"Edit55", "km3bkyy4"},
        {"Edit53", "km3bkje4", S::Amount},
        {"Edit64", "ksxh3"},
        // Subject 4.
        {"Edit19", "km4yyksrq", S::Date},
        {"ComboBox16", "km4yyksjgf"},
        {"Edit23", "km4bkksrq1", S::Date},
        {"ComboBox17", "km4bkksjgf1"},
        {"Edit32", "km4bkyy1"},
        {"Edit24", "km4bkje1", S::Amount},
        {"Edit65", "km4bkksrq2", S::Date},
        {"ComboBox22", "km4bkksjgf2"},
        {"Edit67", "km4bkyy2", S::Text, R::Clear, "0"},
        {"Edit66", "km4bkje2", S::Amount, R::Clear, "", true},
    };
    return fields;
}

const EditorField *fieldOfControl(const QString &control) {
    for (const EditorField &f : editorFields())
        if (control == QLatin1String(f.control)) return &f;
    return nullptr;
}

const EditorField *fieldOfColumn(const QString &column) {
    for (const EditorField &f : editorFields())
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const QStringList &insertColumns() {
    static const QStringList columns =
        QStringLiteral(
            "xyxm,pyzjh,xb,bkcx,jtaddr,bmrq,sfzh,lxdh,jlcph,jlxm,sfwd,xfje,km1slrq,km1jnzrq,"
            "km1pxrq,"
            "km1pxcjf,km2pxrq,km2pxcjf,km3pxrq,km3pxcjf,"
            "km1yyksrq,km1yyksjgf,km1bkksrq1,km1bkksjgf1,km1bkyy1,km1bkksrq2,km1bkksjgf2,km1bkyy2,"
            "km1pbrq,km2yyksrq,km2yyksjgf,km2bkksrq1,km2bkje1,km2bkksjgf1,km2bkyy1,km2bkksrq2,"
            "km2bkje2,km2bkksjgf2,km2bkyy2,"
            "km3yyksrq,km3yyksjgf,km3bkksrq1,km3bkje1,km3bkksjgf1,km3bkyy1,km3bkksrq2,km3bkje2,"
            "km3bkksjgf2,km3bkyy2,jszcbrq,sflq,lqr,bzsm,csrq,km4yyksrq,km4yyksjgf,km4bkksrq1,"
            "km4bkje1,km4bkksjgf1,km4bkyy1,dacf,crsj,qcsj,"
            "km2bkksrq3,km2bkje3,km2bkksjgf3,km2bkyy3,km2bkksrq4,km2bkje4,km2bkksjgf4,km2bkyy4,"
            "km3bkksrq3,km3bkje3,km3bkksjgf3,km3bkyy3,km3bkksrq4,km3bkje4,km3bkksjgf4,km3bkyy4,"
            "dabh,czy,sffk,fxmc,gddh,yzbm,jlxm3,"
            "km1bkje1,km1bkje2,km4bkksrq2,km4bkje2,km4bkksjgf2,km4bkyy2,cphm3,ksxh2,ksxh3,"
            "sylx,xxmc,xmz,nj,bj,tjr,tjje,yfkje,qkje,bjmc,sfmq,qtje,skfs,skbz,sftj")
            .split(QLatin1Char(','));
    return columns;
}

const QStringList &carriedColumns() {
    // The money columns are not among them: the balance rule recomputes them at the end.
    static const QStringList columns = {QStringLiteral("sftx"), QStringLiteral("tcjs2"),
                                        QStringLiteral("tcjs3"), QStringLiteral("rs")};
    return columns;
}

const std::vector<Attempt> &attemptsOf(int subject) {
    static const std::array<std::vector<Attempt>, 4> all = [] {
        std::array<std::vector<Attempt>, 4> a;
        for (int n = 1; n <= 4; ++n) {
            const QString km = QStringLiteral("km%1").arg(n);
            a[n - 1].push_back({km + QStringLiteral("yyksrq"), km + QStringLiteral("yyksjgf")});
            const int makeUps = (n == 2 || n == 3) ? 4 : 2;
            for (int k = 1; k <= makeUps; ++k)
                a[n - 1].push_back({km + QStringLiteral("bkksrq%1").arg(k),
                                    km + QStringLiteral("bkksjgf%1").arg(k)});
        }
        return a;
    }();
    static const std::vector<Attempt> none;
    return subject >= 1 && subject <= 4 ? all[subject - 1] : none;
}

const QStringList &rememberedReasonColumns() {
    // The first two make-ups of subjects 1 to 3 only.
    static const QStringList columns = {QStringLiteral("km1bkyy1"), QStringLiteral("km1bkyy2"),
                                        QStringLiteral("km2bkyy1"), QStringLiteral("km2bkyy2"),
                                        QStringLiteral("km3bkyy1"), QStringLiteral("km3bkyy2")};
    return columns;
}

const std::vector<CodeCategory> &codeCategories() {
    static const std::vector<CodeCategory> categories = {
        {QStringLiteral("学校名称"), QStringLiteral("xxmc"), QStringLiteral("ComboBox24")},
        {QStringLiteral("系名"), QStringLiteral("xmz"), QStringLiteral("ComboBox25")},
        {QStringLiteral("年级"), QStringLiteral("nj"), QStringLiteral("ComboBox26")},
        {QStringLiteral("班级"), QStringLiteral("bj"), QStringLiteral("ComboBox27")},
        {QStringLiteral("推荐人"), QStringLiteral("tjr"), QStringLiteral("ComboBox28")},
    };
    return categories;
}

std::optional<IdDerived> deriveFromId(const QString &id) {
    if (id.length() != 18 || !id.at(16).isDigit()) return std::nullopt;
    IdDerived d;
    d.sex = id.at(16).digitValue() % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
    d.birthDate =
        id.mid(6, 4) + QLatin1Char('-') + id.mid(10, 2) + QLatin1Char('-') + id.mid(12, 2);
    return d;
}

IdCardTexts idCardTexts(const IdCard &card) {
    IdCardTexts t;
    t.name = card.name.trimmed();
    t.sex = card.sexCode == QLatin1String("1") ? QStringLiteral("男") : QStringLiteral("女");
    t.birthDate = card.birth.mid(0, 4) + QStringLiteral("年") + card.birth.mid(4, 2) +
                  QStringLiteral("月") + card.birth.mid(6, 2) + QStringLiteral("日");
    t.address = card.address.trimmed();
    t.idNumber = card.idNumber.trimmed();
    return t;
}

void StudentRecord::reset(const QDate &today) {
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        switch (f.reset) {
            case R::Keep:
                break;
            case R::Clear:
                set(column, QString());
                break;
            case R::Today:
                set(column, today.toString(QStringLiteral("yyyy-MM-dd")));
                break;
            case R::Zero:
                set(column, QStringLiteral("0"));
                break;
            case R::No:
                set(column, kNo);
                break;
        }
    }
}

Result<StudentRecord> StudentRecord::load(const Db &db, const QString &sfzh) {
    Query q(db, QStringLiteral("select * from xjx_xyb where sfzh= :sfzh "));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(QStringLiteral("没有找到身份证号为%1的学员！").arg(sfzh));
    StudentRecord r;
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        const QVariant v = q.value(column);
        QString text;
        if (!v.isNull()) {
            switch (f.storage) {
                case S::Date:
                    text = dbv::dateText(v);
                    break;
                case S::Amount:
                case S::AmountOrNull:
                case S::Shown:
                    text = dbv::money(v).toText();
                    break;
                case S::Text:
                    text = q.text(column);
                    break;
            }
        }
        r.set(column, text);
    }
    // The zero date of the old program stands for "no date".
    if (r.value(QStringLiteral("km4bkksrq2")) == QLatin1String("1899-12-30"))
        r.set(QStringLiteral("km4bkksrq2"), QString());
    return r;
}

Status StudentRecord::check() const {
    auto empty = [this](const char *column) { return value(QLatin1String(column)).isEmpty(); };
    if (empty("sffk")) return Status::failure(QStringLiteral("是否发卡不能为空！"), "cbfk");
    if (empty("xyxm")) return Status::failure(QStringLiteral("姓名不能为空！"));
    if (empty("bmrq")) return Status::failure(QStringLiteral("报名日期不能为空！"));
    if (empty("sfzh")) return Status::failure(QStringLiteral("身份证号不能为空！"));
    const int idLength = value(QStringLiteral("sfzh")).length();
    if (idLength != 15 && idLength != 18)
        return Status::failure(QStringLiteral("身份证号长度应为15位或18位！"));
    if (empty("bkcx")) return Status::failure(QStringLiteral("报考车型不能为空！"), "ComboBox2");
    if (empty("lxdh")) return Status::failure(QStringLiteral("联系电话不能为空！"), "Edit5");
    if (empty("fxmc")) return Status::failure(QStringLiteral("分校名称不能为空！"), "ComboBox29");
    if (value(QStringLiteral("fxmc")) == kAllBranches)
        return Status::failure(QStringLiteral("分校名称不能为所有分校！"), "ComboBox29");
    if (empty("xfje")) return Status::failure(QStringLiteral("学费不能为空！"), "Edit8");
    const QString tuition = value(QStringLiteral("xfje"));
    const std::optional<Money> m = Money::parse(tuition);
    if (!m) return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(tuition), "Edit8");
    if (*m == Money()) return Status::failure(QStringLiteral("学费不能为0"), "Edit8");
    // The yes/no boxes take their own values only (or none); typed text is refused.
    const struct {
        const char *column, *control, *caption;
        QString first, second;
    } choices[] = {{"xb", "ComboBox1", "性别", QStringLiteral("男"), QStringLiteral("女")},
                   {"sfwd", "ComboBox3", "是否外地", kYes, kNo},
                   {"sftj", "cbtj", "是否已体检", kYes, kNo}};
    for (const auto &c : choices) {
        const QString v = value(QLatin1String(c.column));
        if (!v.isEmpty() && v != c.first && v != c.second)
            return Status::failure(QStringLiteral("%1只能是“%2”或“%3”！")
                                       .arg(QString::fromUtf8(c.caption), c.first, c.second),
                                   QString::fromLatin1(c.control));
    }
    // A filled date box holds a real date, whatever its column keeps.
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        if (f.storage != S::Date && !kDateTextColumns.contains(column)) continue;
        const QString text = value(column);
        if (!text.trimmed().isEmpty() && !parseDateText(text))
            return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(text),
                                   QString::fromLatin1(f.control));
    }
    return Status::success();
}

std::array<std::optional<QString>, 4> StudentRecord::passDates() const {
    std::array<std::optional<QString>, 4> dates;
    for (int n = 1; n <= 4; ++n) {
        for (const Attempt &a : attemptsOf(n)) {
            if (value(a.resultColumn) != kYes) continue;
            // A date box holds the date in any accepted form; the pass date is kept in one.
            const QString text = value(a.dateColumn);
            const std::optional<QDate> d = parseDateText(text);
            dates[n - 1] = d ? d->toString(QStringLiteral("yyyy-MM-dd")) : text;
        }
    }
    return dates;
}

namespace {

Status failed(const Query &q) {
    return Status::failure(q.error());
}

}  // namespace

Status StudentRecord::save(const Db &db, const SaveRequest &request) const {
    if (Status s = check(); !s) return s;
    const QString sfzh = value(QStringLiteral("sfzh"));
    if (request.mode == EditMode::Change && !request.changing.isEmpty() && request.changing != sfzh)
        return Status::failure(QStringLiteral("身份证号不能修改！"), "Edit4");

    // Everything that can be refused is converted before the first statement.
    auto row = StudentRow::convert(*this, request.operatorCode);
    if (!row) return row.status();
    QByteArray photo = request.photo;
    if (photo.isEmpty()) {
        auto placeholder = placeholderPhoto(request.homeDir);
        if (!placeholder) return placeholder.status();
        photo = *placeholder;
    }
    const auto passes = passDates();

    auto tx = Transaction::begin(db);
    if (!tx) return Status::failure(QStringLiteral("保存失败：") + tx.message());
    // The student's row is locked before it is read: a receipt saved at another
    // workstation meanwhile either waits for this save or is counted by it.
    if (Status s = lockStudents(*tx, {sfzh}); !s) return s;
    audit::Change trail(QStringLiteral("学员资料修改"), sfzh,
                        {QStringLiteral("select * from xjx_xyb where sfzh= :sfzh"),
                         {qMakePair(QStringLiteral(":sfzh"), QVariant(sfzh))}});
    if (Status s = trail.begin(*tx); !s) return s;

    // Columns other windows own come over from the row being replaced.
    QList<QPair<QString, QVariant>> carried;
    {
        Query old(*tx, QStringLiteral("select %1 from xjx_xyb where sfzh= :sfzh ")
                           .arg(carriedColumns().join(QLatin1Char(','))));
        old.bind(QStringLiteral(":sfzh"), sfzh);
        if (!old.exec()) return failed(old);
        if (old.next())
            for (const QString &c : carriedColumns()) carried.append({c, old.value(c)});
    }
    if (carried.isEmpty()) trail.setKind(QStringLiteral("学员登记"));
    if (!carried.isEmpty()) {
        Query del(*tx, QStringLiteral("delete from xjx_xyb where sfzh= :sfzh "));
        del.bind(QStringLiteral(":sfzh"), sfzh);
        if (!del.exec()) return failed(del);
    }

    {
        QStringList carriedNames;
        QVariantList carriedValues;
        for (const auto &[c, v] : carried) {
            carriedNames << c;
            carriedValues << v;
        }
        StudentRowInsert insert(*tx, carriedNames);
        if (Status s = insert.insert(*row, carriedValues); !s) return s;
    }

    // Each value is remembered once. Two workstations saving the same new value at once
    // both insert it: the second waits for the first and then leaves its row as it is
    // (the same statement on both backends).
    for (const CodeCategory &cat : codeCategories()) {
        const QVariant nr = textValue(value(cat.column));
        Query add(*tx, QStringLiteral("insert into xjx_bzb(bz,nr) values(:bz,:nr) "
                                      "on conflict do nothing"));
        add.bind(QStringLiteral(":bz"), cat.name);
        add.bind(QStringLiteral(":nr"), nr);
        if (!add.exec()) return failed(add);
    }

    for (int n = 0; n < 4; ++n) {
        if (!passes[n]) continue;
        Query up(*tx,
                 QStringLiteral("update xjx_xyb set km%1hgsj= :t0 where sfzh= :sfzh ").arg(n + 1));
        up.bind(QStringLiteral(":t0"), textValue(*passes[n]));
        up.bind(QStringLiteral(":sfzh"), sfzh);
        if (!up.exec()) return failed(up);
    }

    for (const QString &column : rememberedReasonColumns()) {
        const QVariant reason = textValue(value(column));
        Query count(
            *tx, QStringLiteral("select count(*) as expr1001 from xjx_bkyyb where bkyy= :bkyy "));
        count.bind(QStringLiteral(":bkyy"), reason);
        if (!count.exec() || !count.next()) return failed(count);
        if (count.value(0).toInt() > 0) continue;
        Query add(*tx, QStringLiteral("insert into xjx_bkyyb(bkyy) values(:bkyy)"));
        add.bind(QStringLiteral(":bkyy"), reason);
        if (!add.exec()) return failed(add);
    }

    {
        Query del(*tx, QStringLiteral("delete from x_xpb where sfzh= :sfzh "));
        del.bind(QStringLiteral(":sfzh"), sfzh);
        if (!del.exec()) return failed(del);
    }
    // Without a photo and without the placeholder picture the student has no photo row.
    if (!photo.isEmpty()) {
        Query add(*tx, QStringLiteral("insert into x_xpb(sfzh,xp) values(:sfzh,:xp)"));
        add.bind(QStringLiteral(":sfzh"), sfzh);
        add.bind(QStringLiteral(":xp"), photo);
        if (!add.exec()) return failed(add);
    }

    // The money columns the form showed may be stale by now: paid, owed, make-up and
    // other amounts always come from the receipts and opening amounts.
    if (auto balance = refreshBalance(*tx, sfzh); !balance) return balance.status();
    if (Status s = trail.finish(*tx); !s) return s;

    return tx->commit();
}

Result<std::optional<QString>> registeredStudent(const Db &db, const QString &sfzh) {
    // The same match as the save's, which replaces the row it finds.
    Query q(db, QStringLiteral("select xyxm from xjx_xyb where sfzh= :sfzh "));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    if (!q.exec()) return q.status();
    if (!q.next()) return std::optional<QString>();
    return std::optional<QString>(q.text(QStringLiteral("xyxm")));
}

Status forgetCodeValue(const Db &db, const QString &category, const QString &value) {
    Query q(db, QStringLiteral("delete from xjx_bzb where bz= :bz and nr= :nr "));
    q.bind(QStringLiteral(":bz"), category);
    q.bind(QStringLiteral(":nr"), textValue(value));
    return q.exec() ? Status::success() : q.status();
}

Result<QByteArray> loadPhoto(const Db &db, const QString &sfzh) {
    Query q(db, QStringLiteral("select * from x_xpb where sfzh= :sfzh "));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    if (!q.exec()) return q.status();
    if (!q.next()) return QByteArray();
    const QByteArray data = q.value(QStringLiteral("xp")).toByteArray();
    // Data that is no picture shows as no photo.
    return QImage::fromData(data).isNull() ? QByteArray() : data;
}

QByteArray toJpeg(const QImage &image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 90)) return {};
    return data;
}

Result<QByteArray> placeholderPhoto(const QString &homeDir) {
    const QString path = QDir(homeDir).filePath(QStringLiteral("zhaop.bmp"));
    if (!QFileInfo::exists(path)) return QByteArray();
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return Status::failure(
            QStringLiteral("无法读取照片文件%1：%2").arg(path, reader.errorString()));
    const QByteArray jpeg = toJpeg(image);
    if (jpeg.isEmpty()) return Status::failure(QStringLiteral("照片无法转换为JPEG格式"));
    return jpeg;
}

}  // namespace qv::students

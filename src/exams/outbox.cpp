#include "exams/outbox.h"

#include "exams/board.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

namespace qv::exams::outbox {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString dateText(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QMap<QString, QString> templates(const Db &db) {
    QMap<QString, QString> t;
    for (const QString &k : kinds()) t.insert(k, defaultTemplate(k));
    Query q(db, QStringLiteral("select lx,mb from jx_txmbb"));
    if (q.exec())
        while (q.next())
            if (!q.text(QStringLiteral("mb")).trimmed().isEmpty())
                t.insert(q.text(QStringLiteral("lx")), q.text(QStringLiteral("mb")));
    return t;
}

// Who is in training: not collected the licence, not dropped out.
const QString kInTraining = QStringLiteral("sflq= :no and coalesce(sftx,'')<> :yes");

}  // namespace

const QStringList &kinds() {
    static const QStringList k{kExamTomorrow, kOwing, kPermit};
    return k;
}

QString defaultTemplate(const QString &kind) {
    if (kind == kExamTomorrow)
        return QStringLiteral(
            "{姓名}您好，您的{科目}考试在{日期}，请带好身份证，提前到达考场。{驾校}");
    if (kind == kOwing)
        return QStringLiteral("{姓名}您好，您还有学费{金额}元未交，请尽快到驾校办理。{驾校}");
    if (kind == kPermit)
        return QStringLiteral("{姓名}您好，您的学习驾驶证明将于{日期}到期，请抓紧预约考试。{驾校}");
    return {};
}

QString fill(const QString &text, const QMap<QString, QString> &fields) {
    QString out = text;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return out;
}

bool isMobileNumber(const QString &number) {
    QString digits = number.trimmed();
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    static const QRegularExpression mobile(QStringLiteral("^1[3-9][0-9]{9}$"));
    return mobile.match(digits).hasMatch();
}

Result<std::vector<Message>> produce(const Db &db, const Options &o) {
    const QMap<QString, QString> text = templates(db);
    std::vector<Message> found;
    const auto add = [&](const QString &kind, const QString &subject, const QString &name,
                         const QString &phone, QMap<QString, QString> fields) {
        fields.insert(QStringLiteral("姓名"), name);
        fields.insert(QStringLiteral("驾校"), o.schoolName);
        found.push_back({kind, subject, name, phone.trimmed(), fill(text.value(kind), fields),
                         isMobileNumber(phone)});
    };

    // Tomorrow's exams: an attempt dated tomorrow without its result yet.
    const QDate tomorrow = o.day.addDays(1);
    for (int n = 1; n <= 3; ++n) {
        for (int k = 0; k < (n == 1 ? 3 : 5); ++k) {
            const QString date = k == 0 ? QStringLiteral("km%1yyksrq").arg(n)
                                        : QStringLiteral("km%1bkksrq%2").arg(n).arg(k);
            const QString result = k == 0 ? QStringLiteral("km%1yyksjgf").arg(n)
                                          : QStringLiteral("km%1bkksjgf%2").arg(n).arg(k);
            Query q(db, QStringLiteral("select sfzh,xyxm,lxdh from xjx_xyb where %1= :d and "
                                       "coalesce(%2,'')= :empty and %3 order by iid")
                            .arg(date, result, kInTraining));
            q.bindDate(QStringLiteral(":d"), tomorrow);
            q.bind(QStringLiteral(":empty"), QStringLiteral(""));
            q.bind(QStringLiteral(":no"), kNo).bind(QStringLiteral(":yes"), kYes);
            if (!q.exec()) return q.status();
            while (q.next())
                add(kExamTomorrow,
                    QStringLiteral("%1 科目%2 %3")
                        .arg(q.text(QStringLiteral("sfzh")))
                        .arg(n)
                        .arg(dateText(tomorrow)),
                    q.text(QStringLiteral("xyxm")), q.text(QStringLiteral("lxdh")),
                    {{QStringLiteral("科目"), QStringLiteral("科目%1").arg(n)},
                     {QStringLiteral("日期"), dateText(tomorrow)}});
        }
    }
    // Money owed.
    {
        Query q(db, QStringLiteral("select sfzh,xyxm,lxdh,qkje from xjx_xyb where qkje> :above "
                                   "and %1 order by iid")
                        .arg(kInTraining));
        q.bindMoney(QStringLiteral(":above"), o.owedAbove);
        q.bind(QStringLiteral(":no"), kNo).bind(QStringLiteral(":yes"), kYes);
        if (!q.exec()) return q.status();
        while (q.next())
            add(kOwing, q.text(QStringLiteral("sfzh")), q.text(QStringLiteral("xyxm")),
                q.text(QStringLiteral("lxdh")),
                {{QStringLiteral("金额"), q.money(QStringLiteral("qkje")).toText()}});
    }
    // Learner's permits (three years from acceptance) expiring within the days given.
    {
        Query q(db, QStringLiteral("select sfzh,xyxm,lxdh,km1slrq from xjx_xyb where "
                                   "km1slrq> :from and km1slrq<= :to and %1 order by iid")
                        .arg(kInTraining));
        q.bindDate(QStringLiteral(":from"), o.day.addYears(-3));
        q.bindDate(QStringLiteral(":to"), o.day.addDays(o.permitDays).addYears(-3));
        q.bind(QStringLiteral(":no"), kNo).bind(QStringLiteral(":yes"), kYes);
        if (!q.exec()) return q.status();
        while (q.next()) {
            const QDate accepted =
                QDate::fromString(q.date(QStringLiteral("km1slrq")), QStringLiteral("yyyy-MM-dd"));
            add(kPermit, q.text(QStringLiteral("sfzh")), q.text(QStringLiteral("xyxm")),
                q.text(QStringLiteral("lxdh")),
                {{QStringLiteral("日期"), dateText(accepted.addYears(3))}});
        }
    }

    // What this day's runs produced already is not produced again.
    std::vector<Message> fresh;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        QSet<QString> before;
        Query done(tx, QStringLiteral("select lx,dx from jx_txfsb where rq= :rq"));
        done.bindDate(QStringLiteral(":rq"), o.day);
        if (!done.exec()) return done.status();
        while (done.next())
            before.insert(done.text(QStringLiteral("lx")) + QLatin1Char('|') +
                          done.text(QStringLiteral("dx")));
        Query record(tx, QStringLiteral("insert into jx_txfsb(rq,lx,dx,sjhm,nr,scsj) "
                                        "values(:rq,:lx,:dx,:sjhm,:nr,:scsj)"));
        const QVariant now = tx.db().dialect().dateTime(QDateTime::currentDateTime());
        for (Message &m : found) {
            const QString key = m.kind + QLatin1Char('|') + m.subject.left(50);
            if (before.contains(key)) continue;
            before.insert(key);
            if (o.record) {
                record.bindDate(QStringLiteral(":rq"), o.day)
                    .bind(QStringLiteral(":lx"), m.kind)
                    .bind(QStringLiteral(":dx"), m.subject.left(50))
                    .bind(QStringLiteral(":sjhm"), m.phone.left(50))
                    .bind(QStringLiteral(":nr"), m.text)
                    .bind(QStringLiteral(":scsj"), now);
                if (!record.exec()) return record.status();
            }
            fresh.push_back(std::move(m));
        }
        return Status::success();
    });
    if (!s) return s;
    return fresh;
}

QByteArray gatewayCsv(const std::vector<Message> &messages) {
    QStringList lines{QStringLiteral("手机号码,内容,类别")};
    for (const Message &m : messages)
        if (m.mobile) {
            QString phone = m.phone;
            phone.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
            lines << csvField(phone) + QLatin1Char(',') + csvField(m.text) + QLatin1Char(',') +
                         csvField(m.kind);
        }
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QString plainList(const std::vector<Message> &messages) {
    QStringList lines, apart;
    for (const Message &m : messages) {
        const QString line = QStringLiteral("【%1】%2 %3：%4").arg(m.kind, m.name, m.phone, m.text);
        (m.mobile ? lines : apart) << line;
    }
    if (!apart.isEmpty())
        lines << QString() << QStringLiteral("以下号码不是手机号码，没有写入短信文件：") << apart;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace qv::exams::outbox

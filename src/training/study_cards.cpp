#include "training/study_cards.h"

#include "app/paged_model.h"
#include "app/pinyin.h"

namespace qv::training {

namespace {

using Col = GridColumn;

const QString kEmpty = QStringLiteral("");

Condition notFinishedBetween(const QString &name, bool byName) {
    Condition c;
    if (byName) {
        c.where = QStringLiteral("(xyxm like :xyxm or pyzjh like :pyzjh )");
        c.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(name + QLatin1Char('%')))
                << qMakePair(QStringLiteral(":pyzjh"), QVariant(name.toLower() + QLatin1Char('%')));
    }
    return c;
}

Status addDates(Condition &c, const DateBox &from, const DateBox &to) {
    auto d0 = readDate(from);
    if (!d0) return d0.status();
    auto d1 = readDate(to);
    if (!d1) return d1.status();
    if (d0->isValid()) {
        c.where += QStringLiteral(" and bmrq>= :rq0 ");
        c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d0));
    }
    if (d1->isValid()) {
        c.where += QStringLiteral(" and bmrq<= :rq1 ");
        c.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d1));
    }
    return Status::success();
}

// Hours exact to the hundredth, as the decimal columns hold them.
std::optional<qint64> hundredths(const QString &text) {
    if (text.trimmed().isEmpty()) return 0;
    const auto m = Money::parse(text);
    if (!m) return std::nullopt;
    return m->cents();
}

QString flag(bool on) {
    return on ? kYes : kNo;
}

// The student who already holds a card number, other than the card row iid and its
// student; empty when the number is free. The number's lock keeps two workstations from
// issuing it at once; the embedded database's write transaction already does.
Result<QString> holderOf(Transaction &tx, const QString &cardNumber, qint64 iid,
                         const QString &xybh) {
    if (const QString lock = tx.db().dialect().namedLockStatement(); !lock.isEmpty()) {
        Query q(tx, lock);
        q.bind(QStringLiteral(":key1"), 8101);
        q.bind(QStringLiteral(":key2"), cardNumber);
        if (!q.exec()) return q.status();
    }
    Query q(tx, QStringLiteral("select xyxm from jx_fkb where xskh= :k1 and iid<> :iid and "
                               "xybh<> :b1 union select xyxm from jx_xyb where xskh= :k2 and "
                               "xybh<> :b2"));
    q.bind(QStringLiteral(":k1"), cardNumber);
    q.bind(QStringLiteral(":iid"), iid);
    q.bind(QStringLiteral(":b1"), xybh);
    q.bind(QStringLiteral(":k2"), cardNumber);
    q.bind(QStringLiteral(":b2"), xybh);
    if (!q.exec()) return q.status();
    if (!q.next()) return QString();
    const QString name = q.value(0).toString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

}  // namespace

Condition cardsWhenOpened(const QDate &from, const QDate &to) {
    Condition c;
    c.where = QStringLiteral("bmrq>= :rq0 and bmrq<= :rq1 and (sfby= :sfby1 or sfby= :sfby2) ");
    c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(from))
            << qMakePair(QStringLiteral(":rq1"), QVariant(to))
            << qMakePair(QStringLiteral(":sfby1"), QVariant(kNotFinished))
            << qMakePair(QStringLiteral(":sfby2"), QVariant(kInTraining));
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &cardColumns() {
    static const QList<GridColumn> columns = {
        Col{"xybh", "学员编号"},   Col{"xyxm", "学员姓名"}, Col{"pyzjh", "拼音助记符"},
        Col{"dah", "档案号"},      Col{"xskh", "卡号"},     Col{"jdy", "监督员(教练)"},
        Col{"cphm", "教练车牌号"}, Col{"bmrq", "报名日期"}, Col{"fwlb", "服务类别"},
        Col{"ykjd", "一科进度"},   Col{"ekjd", "二科进度"}, Col{"skjd", "三科进度"},
    };
    return columns;
}

Result<Condition> cardList(const QString &name, const DateBox &from, const DateBox &to,
                           CardFilter filter) {
    Condition c = notFinishedBetween(name, true);
    if (Status s = addDates(c, from, to); !s) return s;
    c.where += QStringLiteral(" and (sfby= :sfby1 or sfby= :sfby2) ");
    c.binds << qMakePair(QStringLiteral(":sfby1"), QVariant(kNotFinished))
            << qMakePair(QStringLiteral(":sfby2"), QVariant(kInTraining));
    // A card number never stored counts as empty.
    if (filter == CardFilter::Unissued) {
        c.where += QStringLiteral(" and coalesce(xskh,'')= :xskh ");
        c.binds << qMakePair(QStringLiteral(":xskh"), QVariant(kEmpty));
    } else if (filter == CardFilter::Issued) {
        c.where += QStringLiteral(" and coalesce(xskh,'')<> :xskh ");
        c.binds << qMakePair(QStringLiteral(":xskh"), QVariant(kEmpty));
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<Condition> cardProgressList(const QString &name, const DateBox &from, const DateBox &to,
                                   CardProgress filter) {
    Condition c = notFinishedBetween(name, true);
    if (Status s = addDates(c, from, to); !s) return s;
    if (filter != CardProgress::All) {
        c.where += QStringLiteral(" and sfby= :sfby ");
        c.binds << qMakePair(
            QStringLiteral(":sfby"),
            QVariant(filter == CardProgress::Qualified ? kFinished : kNotFinished));
    }
    c.where += QStringLiteral(" and coalesce(xskh,'')<> :xskh ");
    c.binds << qMakePair(QStringLiteral(":xskh"), QVariant(kEmpty));
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<QStringList> supervisors(const Db &db) {
    Query q(db, QStringLiteral("select jlxm from jx_jlb "));
    if (!q.exec()) return q.status();
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

Result<QString> supervisorOf(const Db &db, const QString &xybh, const QString &cardSupervisor) {
    if (!cardSupervisor.isEmpty()) return cardSupervisor;
    Query q(db, QStringLiteral("select jlxm from jx_xyb where xybh= :xybh"));
    q.bind(QStringLiteral(":xybh"), xybh);
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toString() : QString();
}

Status issueCard(const Db &db, qint64 iid, const QString &xybh, const QString &cardNumber,
                 const QString &supervisor) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        auto refunded = isRefunded(db, xybh);
        if (!refunded) return refunded.status();
        if (*refunded) return Status::failure(texts::kCardRefunded);
        if (!cardNumber.isEmpty()) {
            auto holder = holderOf(tx, cardNumber, iid, xybh);
            if (!holder) return holder.status();
            if (!holder->isEmpty())
                return Status::failure(texts::cardTaken(cardNumber, *holder),
                                       QStringLiteral("Edit2"));
        }
        Query card(tx, QStringLiteral("update jx_fkb set xskh= :xskh ,jdy= :jdy where iid= :iid "));
        card.bind(QStringLiteral(":xskh"), cardNumber.isNull() ? kEmpty : cardNumber);
        card.bind(QStringLiteral(":jdy"), supervisor.isNull() ? kEmpty : supervisor);
        card.bind(QStringLiteral(":iid"), iid);
        if (!card.exec()) return card.status();
        Query student(
            tx, QStringLiteral("update jx_xyb set xskh= :xskh ,jdy= :jdy where xybh= :xybh "));
        student.bind(QStringLiteral(":xskh"), cardNumber.isNull() ? kEmpty : cardNumber);
        student.bind(QStringLiteral(":jdy"), supervisor.isNull() ? kEmpty : supervisor);
        student.bind(QStringLiteral(":xybh"), xybh);
        return student.exec() ? Status::success() : student.status();
    });
}

Status addHours(const Db &db, const QString &xybh, const Hours &hours) {
    const struct {
        const QString &text;
        const char *control;
    } boxes[] = {{hours.theory, "Edit3"}, {hours.practice, "Edit4"}, {hours.simulation, "Edit5"}};
    qint64 value[3];
    int i = 0;
    for (const auto &b : boxes) {
        const auto h = hundredths(b.text);
        if (!h) return Status::failure(texts::kHoursWrong, QString::fromLatin1(b.control));
        value[i++] = *h;
    }
    const Dialect d = db.dialect();
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query card(tx,
                   QStringLiteral("update jx_fkb set ykjd=ykjd+ :ykjd,ekjd=ekjd+ :ekjd,skjd=skjd+ "
                                  ":skjd where xybh= :xybh "));
        card.bind(QStringLiteral(":ykjd"), d.scaled(value[0], 2));
        card.bind(QStringLiteral(":ekjd"), d.scaled(value[1], 2));
        card.bind(QStringLiteral(":skjd"), d.scaled(value[2], 2));
        card.bind(QStringLiteral(":xybh"), xybh);
        if (!card.exec()) return card.status();
        Query student(tx, QStringLiteral("update jx_xyb set ykxs= :ykxs,ekxs= :ekxs,skxs= :skxs "
                                         "where xybh= :xybh "));
        student.bind(QStringLiteral(":ykxs"), d.scaled(value[0], 2));
        student.bind(QStringLiteral(":ekxs"), d.scaled(value[1], 2));
        student.bind(QStringLiteral(":skxs"), d.scaled(value[2], 2));
        student.bind(QStringLiteral(":xybh"), xybh);
        return student.exec() ? Status::success() : student.status();
    });
}

Marks marksOf(const QVariantMap &row) {
    auto mark = [&row](const char *f, const char *by) {
        Mark m;
        auto value = [&row](const char *name) {
            for (auto it = row.begin(); it != row.end(); ++it)
                if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return it.value().toString();
            return QString();
        };
        m.done = value(f) == kYes;
        if (m.done) m.by = value(by);
        return m;
    };
    return {mark("scwbf", "scwbr"), mark("ykxswcf", "ykxswcr"), mark("ekxswcf", "ekxswcr"),
            mark("skxswcf", "skxswcr")};
}

Status saveMarks(const Db &db, const QString &xybh, const Marks &m) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update jx_fkb set scwbf= :scwbf,scwbr= :scwbr,ykxswcf= "
                                    ":ykxswcf,ykxswcr= :ykxswcr,ekxswcf= :ekxswcf,ekxswcr= "
                                    ":ekxswcr,skxswcf= :skxswcf,skxswcr= :skxswcr where xybh= "
                                    ":xybh "));
        const struct {
            const char *flag;
            const char *by;
            const Mark &mark;
        } marks[] = {{":scwbf", ":scwbr", m.uploaded},
                     {":ykxswcf", ":ykxswcr", m.subject1},
                     {":ekxswcf", ":ekxswcr", m.subject2},
                     {":skxswcf", ":skxswcr", m.subject3}};
        for (const auto &k : marks) {
            up.bind(QString::fromLatin1(k.flag), flag(k.mark.done));
            up.bind(QString::fromLatin1(k.by), k.mark.done ? k.mark.by : kEmpty);
        }
        up.bind(QStringLiteral(":xybh"), xybh);
        if (!up.exec()) return up.status();

        Query card(tx, QStringLiteral("select * from jx_fkb where xybh= :xybh "));
        card.bind(QStringLiteral(":xybh"), xybh);
        if (!card.exec()) return card.status();
        const bool hasCard = card.next();
        Query student(tx, QStringLiteral("select xb,xxcx,hjaddr from jx_xyb where xybh= :xybh "));
        student.bind(QStringLiteral(":xybh"), xybh);
        if (!student.exec()) return student.status();
        const bool hasStudent = student.next();

        const struct {
            const char *bz;
            const char *hours;
            const Mark &mark;
        } subjects[] = {
            {"1", "ykjd", m.subject1}, {"2", "ekjd", m.subject2}, {"3", "skjd", m.subject3}};
        if (!m.uploaded.done) {
            Query del(tx, QStringLiteral("delete from jx_ykb where xybh= :xybh "));
            del.bind(QStringLiteral(":xybh"), xybh);
            if (!del.exec()) return del.status();
        }
        for (const auto &s : subjects) {
            const QString bz = QString::fromLatin1(s.bz);
            Query del(tx, QStringLiteral("delete  from jx_ykb where bz= :bz and xybh= :xybh "));
            del.bind(QStringLiteral(":bz"), bz);
            del.bind(QStringLiteral(":xybh"), xybh);
            if (!del.exec()) return del.status();
            if (!(m.uploaded.done && s.mark.done) || !hasCard) continue;
            Query ins(tx,
                      QStringLiteral("insert into jx_ykb(xybh,xyxm,xb,dah,sfzh,xxcx,hjaddr,xs,bz,"
                                     "sfyk,ykqrrq,pyzjh)") +
                          QStringLiteral(" values(:xybh,:xyxm,:xb,:dah,:sfzh,:xxcx,:hjaddr,:xs,"
                                         ":bz,:sfyk,:ykqrrq,:pyzjh)"));
            const QString name = card.text(QStringLiteral("xyxm"));
            ins.bind(QStringLiteral(":xybh"), xybh);
            ins.bind(QStringLiteral(":xyxm"), name);
            ins.bind(QStringLiteral(":xb"),
                     hasStudent ? student.text(QStringLiteral("xb")) : kEmpty);
            ins.bind(QStringLiteral(":dah"), card.text(QStringLiteral("dah")));
            ins.bind(QStringLiteral(":sfzh"), card.text(QStringLiteral("sfzh")));
            ins.bind(QStringLiteral(":xxcx"),
                     hasStudent ? student.text(QStringLiteral("xxcx")) : kEmpty);
            ins.bind(QStringLiteral(":hjaddr"),
                     hasStudent ? student.text(QStringLiteral("hjaddr")) : kEmpty);
            ins.bind(QStringLiteral(":xs"), card.value(QString::fromLatin1(s.hours)));
            ins.bind(QStringLiteral(":bz"), bz);
            ins.bind(QStringLiteral(":sfyk"), kNo);
            ins.bindDate(QStringLiteral(":ykqrrq"), QDate());
            ins.bind(QStringLiteral(":pyzjh"), nameInitials(name));
            if (!ins.exec()) return ins.status();
        }
        Query progress(tx,
                       QStringLiteral("update jx_xyb set ykxsjd= :ykxsjd,ekxsjd= :ekxsjd,skxsjd= "
                                      ":skxsjd,sfscwb= :sfscwb where xybh= :xybh "));
        auto state = [](const Mark &k) { return k.done ? texts::kDone : texts::kNotDone; };
        progress.bind(QStringLiteral(":ykxsjd"), state(m.subject1));
        progress.bind(QStringLiteral(":ekxsjd"), state(m.subject2));
        progress.bind(QStringLiteral(":skxsjd"), state(m.subject3));
        progress.bind(QStringLiteral(":sfscwb"), state(m.uploaded));
        progress.bind(QStringLiteral(":xybh"), xybh);
        return progress.exec() ? Status::success() : progress.status();
    });
}

}  // namespace qv::training

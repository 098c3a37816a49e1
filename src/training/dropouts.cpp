#include "training/dropouts.h"

#include "app/audit.h"
#include "app/dates.h"
#include "app/helpers.h"
#include "app/paged_model.h"
#include "students/balance.h"

namespace qv::training {

namespace {

using Col = GridColumn;

Statement dropoutRows(const QString &sfzh) {
    return {QStringLiteral("select * from x_txb where sfzh= :sfzh"),
            {qMakePair(QStringLiteral(":sfzh"), QVariant(sfzh))}};
}

Status setDropoutFlag(const Transaction &tx, const QString &sfzh, const QString &flag) {
    Query q(tx, QStringLiteral("update xjx_xyb set sftx= :t0 where sfzh= :sfzh "));
    q.bind(QStringLiteral(":t0"), flag);
    q.bind(QStringLiteral(":sfzh"), sfzh);
    return q.exec() ? Status::success() : q.status();
}

Status removeDropout(const Transaction &tx, const QString &sfzh) {
    Query del(tx, QStringLiteral("delete from x_txb where sfzh= :sfzh "));
    del.bind(QStringLiteral(":sfzh"), sfzh);
    return del.exec() ? Status::success() : del.status();
}

struct Checked {
    Money amount;
    QDate bmrq;
    QDate drq;
};

Result<Checked> readDropout(const Dropout &d) {
    if (Status s = checkDropout(d); !s) return s;
    Checked c;
    c.amount = *Money::parse(d.tkje);
    if (!d.bmrq.trimmed().isEmpty()) c.bmrq = *parseDateText(d.bmrq);
    if (!d.drq.trimmed().isEmpty()) c.drq = *parseDateText(d.drq);
    return c;
}

}  // namespace

Result<Condition> dropoutList(const DropoutFilter &f) {
    Condition c;
    c.where = QStringLiteral("(sfzh like :sfzh or xyxm like :xyxm )");
    const QString like = f.text + QLatin1Char('%');
    c.binds << qMakePair(QStringLiteral(":sfzh"), QVariant(like))
            << qMakePair(QStringLiteral(":xyxm"), QVariant(like));
    auto d0 = readDate(f.from);
    if (!d0) return d0.status();
    auto d1 = readDate(f.to);
    if (!d1) return d1.status();
    if (d0->isValid()) {
        c.where += QStringLiteral(" and drq>= :rq0 ");
        c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d0));
    }
    if (d1->isValid()) {
        c.where += QStringLiteral(" and drq<= :rq1 ");
        c.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d1));
    }
    c.orderBy = QStringLiteral("drq,xyxm collate pinyin");
    return c;
}

Result<Money> dropoutTotal(const Db &db, const Condition &rows) {
    Query q(db,
            rows.select(QStringLiteral("sum(tkje) as expr1001"), QStringLiteral("x_txb"), false));
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

const QList<GridColumn> &dropoutColumns() {
    static const QList<GridColumn> columns = {
        Col{"sfzh", "身份证号"},
        Col{"xyxm", "学员姓名"},
        Col{"bkcx", "报考车型"},
        Col{"bmrq", "报名日期"},
        Col{"tkje", "退款金额", GridFormat::Amount},
        Col{"txsm", "备注"},
        Col{"drq", "日期"},
    };
    return columns;
}

Status checkDropout(const Dropout &d) {
    if (d.xyxm.trimmed().isEmpty())
        return Status::failure(texts::kDropoutNameEmpty, QStringLiteral("Edit1"));
    if (d.sfzh.trimmed().isEmpty())
        return Status::failure(texts::kDropoutIdEmpty, QStringLiteral("Edit2"));
    if (d.tkje.trimmed().isEmpty())
        return Status::failure(texts::kDropoutAmountEmpty, QStringLiteral("Edit5"));
    const auto amount = Money::parse(d.tkje);
    if (!amount) return Status::failure(texts::kDropoutAmountWrong, QStringLiteral("Edit5"));
    if (*amount < Money())
        return Status::failure(texts::kDropoutAmountNegative, QStringLiteral("Edit5"));
    if (!d.bmrq.trimmed().isEmpty() && !parseDateText(d.bmrq))
        return Status::failure(QStringLiteral("报名日期不是有效的日期！"), QStringLiteral("Edit3"));
    // A drop-out without its date would be missing from every list of a period.
    if (d.drq.trimmed().isEmpty())
        return Status::failure(texts::kDropoutDateEmpty, QStringLiteral("Edit6"));
    if (!parseDateText(d.drq))
        return Status::failure(QStringLiteral("日期不是有效的日期！"), QStringLiteral("Edit6"));
    return Status::success();
}

Result<DropoutSaved> saveDropout(const Db &db, const Dropout &d, const QString &operatorName) {
    auto checked = readDropout(d);
    if (!checked) return checked.status();
    const QString sfzh = d.sfzh.trimmed();
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // The student first, as the editor and the balance lock him: two workstations
    // recording the same drop-out queue, and a student save in progress finishes first.
    if (Status s = students::lockStudents(*tx, {sfzh}); !s) return s;

    audit::Change trail(QStringLiteral("学员退学修改"), sfzh, dropoutRows(sfzh));
    if (Status s = trail.begin(*tx); !s) return s;
    Query count(*tx, QStringLiteral("select count(*) as expr1001 from x_txb where sfzh= :sfzh "));
    count.bind(QStringLiteral(":sfzh"), sfzh);
    if (!count.exec()) return count.status();
    const bool existed = count.next() && count.value(0).toLongLong() > 0;
    if (existed) {
        if (Status s = removeDropout(*tx, sfzh); !s) return s;
    } else {
        trail.setKind(QStringLiteral("学员退学新增"));
    }
    Query insert(*tx,
                 QStringLiteral("insert into x_txb(sfzh,xyxm,bmrq,drq,bkcx,txsm,tkje,czy)") +
                     QStringLiteral(" values(:sfzh,:xyxm,:bmrq,:drq,:bkcx,:txsm,:tkje,:czy) "));
    insert.bind(QStringLiteral(":sfzh"), sfzh);
    insert.bind(QStringLiteral(":xyxm"), d.xyxm.trimmed());
    insert.bindDate(QStringLiteral(":bmrq"), checked->bmrq);
    insert.bindDate(QStringLiteral(":drq"), checked->drq);
    insert.bind(QStringLiteral(":bkcx"), d.bkcx);
    insert.bind(QStringLiteral(":txsm"), d.txsm);
    insert.bindMoney(QStringLiteral(":tkje"), checked->amount);
    insert.bind(QStringLiteral(":czy"), operatorName);
    if (!insert.exec()) return insert.status();
    if (Status s = setDropoutFlag(*tx, sfzh, kYes); !s) return s;
    if (Status s = trail.finish(*tx); !s) return s;
    if (Status s = tx->commit(); !s) return s;
    return existed ? DropoutSaved::Replaced : DropoutSaved::Added;
}

Status deleteDropout(const Db &db, const QString &sfzh) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // A student save replacing the row finishes first; the flag then goes on the row it
    // wrote.
    if (Status s = students::lockStudents(*tx, {sfzh}); !s) return s;
    audit::Change trail(QStringLiteral("学员退学删除"), sfzh, dropoutRows(sfzh));
    if (Status s = trail.begin(*tx); !s) return s;
    if (Status s = setDropoutFlag(*tx, sfzh, kNo); !s) return s;
    if (Status s = removeDropout(*tx, sfzh); !s) return s;
    if (Status s = trail.finish(*tx); !s) return s;
    return tx->commit();
}

Status fillDropoutNotice(const Db &local, const Dropout &d, const QString &operatorName) {
    auto checked = readDropout(d);
    if (!checked) return checked.status();
    return inTransaction(local, [&](Transaction &tx) -> Status {
        Query del(tx, QStringLiteral("delete from x_txbdy  "));
        if (!del.exec()) return del.status();
        Query ins(
            tx,
            QStringLiteral("insert into x_txbdy(sfzh,xyxm,bmrq,drq,bkcx,txsm,tkje,czy,jedx)") +
                QStringLiteral(" values(:sfzh,:xyxm,:bmrq,:drq,:bkcx,:txsm,:tkje,:czy,:jedx ) "));
        ins.bind(QStringLiteral(":sfzh"), d.sfzh.trimmed());
        ins.bind(QStringLiteral(":xyxm"), d.xyxm.trimmed());
        ins.bind(QStringLiteral(":bmrq"), checked->bmrq.isValid()
                                              ? checked->bmrq.toString(kDateFormat)
                                              : QString(QLatin1String("")));
        ins.bind(QStringLiteral(":drq"), checked->drq.isValid() ? checked->drq.toString(kDateFormat)
                                                                : QString(QLatin1String("")));
        ins.bind(QStringLiteral(":bkcx"), d.bkcx);
        ins.bind(QStringLiteral(":txsm"), d.txsm);
        ins.bind(QStringLiteral(":tkje"), checked->amount.toText());
        ins.bind(QStringLiteral(":czy"), operatorName);
        ins.bind(QStringLiteral(":jedx"), amountInCapitals(checked->amount.toText()));
        return ins.exec() ? Status::success() : ins.status();
    });
}

Statement dropoutStudentSearch(const QString &name) {
    return {QStringLiteral("select * from xjx_xyb where xyxm like :xyxm or pyzjh like :pyzjh "),
            {qMakePair(QStringLiteral(":xyxm"), QVariant(name + QLatin1Char('%'))),
             qMakePair(QStringLiteral(":pyzjh"), QVariant(name.toLower() + QLatin1Char('%')))}};
}

}  // namespace qv::training

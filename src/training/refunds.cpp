#include "training/refunds.h"

#include "app/audit.h"
#include "training/training_queries.h"

namespace qv::training {

Status recordRefund(const Db &db, const QString &xybh, const QString &amount,
                    const QString &reason) {
    const QString control = QStringLiteral("Edit3");
    if (amount.trimmed().isEmpty()) return Status::failure(texts::kRefundEmpty, control);
    const auto refund = Money::parse(amount);
    if (!refund) return Status::failure(texts::kRefundWrong, control);
    if (*refund == Money()) return Status::failure(texts::kRefundZero, control);
    if (*refund < Money()) return Status::failure(texts::kRefundNegative, control);

    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    Query row(*tx, QStringLiteral("select sfbz from jx_xyb where xybh= :xybh") +
                       db.dialect().forUpdate());
    row.bind(QStringLiteral(":xybh"), xybh);
    if (!row.exec()) return row.status();
    if (!row.next()) return Status::failure(texts::kStudentGone);
    const Money standard = row.money(QStringLiteral("sfbz"));
    if (*refund > standard) return Status::failure(texts::kRefundOverStandard, control);

    const Statement rows{QStringLiteral("select xybh,xyxm,sfbz,ssje,tkje,tkyy,sftf from jx_xyb "
                                        "where xybh= :xybh"),
                         {qMakePair(QStringLiteral(":xybh"), QVariant(xybh))}};
    audit::Change trail(QStringLiteral("学员退款"), xybh, rows);
    if (Status s = trail.begin(*tx); !s) return s;
    Query up(*tx, QStringLiteral("update jx_xyb set tkje= :tkje,ssje= :ssje,tkyy= :tkyy,sftf= "
                                 ":sftf where xybh= :xybh "));
    up.bindMoney(QStringLiteral(":tkje"), *refund);
    up.bindMoney(QStringLiteral(":ssje"), standard - *refund);
    up.bind(QStringLiteral(":tkyy"), reason);
    up.bind(QStringLiteral(":sftf"), kYes);
    up.bind(QStringLiteral(":xybh"), xybh);
    if (!up.exec()) return up.status();
    if (Status s = trail.finish(*tx); !s) return s;
    return tx->commit();
}

Status setLicenceCollected(const Db &db, const QString &xybh, const QString &choice) {
    if (choice.trimmed().isEmpty())
        return Status::failure(texts::kLicenceEmpty, QStringLiteral("ComboBox1"));
    Query up(db, QStringLiteral("update jx_xyb set sflqjz= :sflqjz where xybh= :xybh "));
    up.bind(QStringLiteral(":sflqjz"), choice);
    up.bind(QStringLiteral(":xybh"), xybh);
    return up.exec() ? Status::success() : up.status();
}

}  // namespace qv::training

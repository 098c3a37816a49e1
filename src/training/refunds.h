#pragma once
// Refunds and licence pick-up on the older student table jx_xyb.

#include <QString>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::training {

namespace texts {
inline const QString kRefundEmpty = QStringLiteral("退款金额不能为空！");
inline const QString kRefundZero = QStringLiteral("退款金额不能为零！");
inline const QString kRefundWrong = QStringLiteral("退款金额必须是数字！");
inline const QString kRefundNegative = QStringLiteral("退款金额不能为负数！");
inline const QString kRefundOverStandard = QStringLiteral("退款金额不能大于收费标准！");
inline const QString kRefundDone = QStringLiteral("退款成功！");
inline const QString kStudentGone = QStringLiteral("没有找到这个学员！");
inline const QString kLicenceEmpty = QStringLiteral("领取驾照否不能为空！");
}  // namespace texts

// Records the refund of the student of this number: tkje, tkyy, sftf "是" and the
// amount actually received ssje = the fee standard sfbz (as stored now, read under a
// row lock) minus the refund, with an audit entry, in one transaction. The amount
// control of the dialog is "Edit3".
Status recordRefund(const Db &db, const QString &xybh, const QString &amount,
                    const QString &reason);

// Stores whether the student collected his licence ("是" or "否"); the choice box is
// "ComboBox1".
Status setLicenceCollected(const Db &db, const QString &xybh, const QString &choice);

}  // namespace qv::training

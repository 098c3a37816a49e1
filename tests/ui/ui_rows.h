#pragma once
// Rows the grid tests need, written through the same bound statements the program uses.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDate>
#include <QWheelEvent>

#include "app/db.h"
#include "app/pinyin.h"

namespace qv::test {

inline void addStudent(const Db &db, const QString &name, const QString &idNo,
                       const QString &phone = {}, const QString &fileNo = {},
                       const QDate &signedUp = QDate(2024, 3, 1)) {
    Query q(db, QStringLiteral("insert into xjx_xyb(xyxm,pyzjh,sfzh,lxdh,dabh,bkcx,bmrq) "
                               "values(:xyxm,:pyzjh,:sfzh,:lxdh,:dabh,:bkcx,:bmrq)"));
    q.bind(":xyxm", name).bind(":pyzjh", nameInitials(name)).bind(":sfzh", idNo);
    q.bind(":lxdh", phone).bind(":dabh", fileNo).bind(":bkcx", QStringLiteral("C1"));
    q.bindDate(":bmrq", signedUp);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

inline void addRow(const Db &db, const QString &sql,
                   const QList<QPair<QString, QVariant>> &values = {}) {
    Query q(db, sql);
    for (const auto &[name, value] : values) q.bind(name, value);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

inline int countRows(const Db &db, const QString &table) {
    Query q(db, QStringLiteral("select count(*) from ") + table);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// One wheel event over a grid; 120 units is one notch, negative turns towards the user.
inline void turnWheel(QAbstractItemView *view, int delta) {
    const QPointF at(10, 10);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
}

}  // namespace qv::test

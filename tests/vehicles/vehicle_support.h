#pragma once
// Rows the vehicle tests start from, written straight into the tables.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/paged_model.h"

namespace qv::test::vehicles {

inline int count(const Db &db, const QString &sql, const Binds &binds = {}) {
    Query q(db, sql);
    for (const auto &[name, value] : binds) q.bind(name, value);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    return q.next() ? q.value(0).toInt() : -1;
}

inline QString text(const Db &db, const QString &sql, const Binds &binds = {}) {
    Query q(db, sql);
    for (const auto &[name, value] : binds) q.bind(name, value);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    if (!q.next()) return QStringLiteral("<none>");
    const QVariant v = q.value(0);
    if (v.isNull()) return QStringLiteral("<null>");
    return v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
}

inline void exec(const Db &db, const QString &sql, const Binds &binds = {}) {
    Query q(db, sql);
    for (const auto &[name, value] : binds) q.bind(name, value);
    ASSERT_TRUE(q.exec()) << q.error().toStdString() << " " << sql.toStdString();
}

inline void addBranch(const Db &db, const QString &name) {
    exec(db, QStringLiteral("insert into jx_dwmcb(dwmc) values(:d)"), {{":d", name}});
}

inline void addVehicle(const Db &db, const QString &plate, const QString &branch = "总校区",
                       const QString &user = "王师傅",
                       const QDate &registered = QDate::currentDate()) {
    exec(db, QStringLiteral("insert into jx_clb(cphm,syr,fxmc,djrq) values(:p,:s,:f,:d)"),
         {{":p", plate}, {":s", user}, {":f", branch}, {":d", registered}});
}

inline void addInsurance(const Db &db, const QString &plate, const QDate &expiry,
                         const QString &branch = "总校区", const QString &processed = "否") {
    exec(db,
         QStringLiteral("insert into cl_bxjlb(cphm,bsdh,tbrq,bszl,dqrq,fxmc,sfcl) "
                        "values(:p,:n,:t,'强制保险',:d,:f,:s)"),
         {{":p", plate},
          {":n", QStringLiteral("BX-") + plate},
          {":t", expiry.addYears(-1)},
          {":d", expiry},
          {":f", branch},
          {":s", processed}});
}

inline void addInspection(const Db &db, const QString &plate, const QString &number,
                          const QDate &expiry, const QString &kind = "年检",
                          const QString &branch = "总校区") {
    exec(db,
         QStringLiteral("insert into cl_yjjlb(cphm,njh,njrq,dqrq,fs,fxmc) "
                        "values(:p,:n,:r,:d,:k,:f)"),
         {{":p", plate},
          {":n", number},
          {":r", expiry.addYears(-1)},
          {":d", expiry},
          {":k", kind},
          {":f", branch}});
}

inline void addStudent(const Db &db, const QString &id, const QString &name,
                       const QDate &registered, const QString &collected = "否") {
    exec(db,
         QStringLiteral("insert into xjx_xyb(sfzh,xyxm,bmrq,sflq,fxmc) "
                        "values(:i,:n,:b,:l,'总校区')"),
         {{":i", id}, {":n", name}, {":b", registered}, {":l", collected}});
}

}  // namespace qv::test::vehicles

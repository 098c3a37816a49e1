#pragma once
// Students written the way the editor writes them, and rows read back raw, for the
// editor's tests.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSqlRecord>

#include "students/student_record.h"
#include "support/test_env.h"

namespace qv::test {

// The program's folder holds zhaop.bmp, the picture of a student without a photo.
inline void installPlaceholder(const QString &home) {
    const QString target = QDir(home).filePath(QStringLiteral("zhaop.bmp"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_RESOURCES_HOME "/zhaop.bmp"), target));
}

// A student that passes every check.
inline students::StudentRecord validStudent(
    const QString &sfzh = QStringLiteral("110101199003071234"),
    const QString &name = QStringLiteral("张三")) {
    students::StudentRecord r;
    r.reset(QDate(2024, 3, 6));
    r.set("xyxm", name);
    r.set("sfzh", sfzh);
    r.set("bkcx", "C1");
    r.set("lxdh", "13800000000");
    r.set("fxmc", "总校区");
    r.set("xfje", "3000");
    return r;
}

inline students::StudentRecord::SaveRequest saveRequest(
    TestEnv &env, students::EditMode mode = students::EditMode::Add, const QString &changing = {}) {
    students::StudentRecord::SaveRequest r;
    r.mode = mode;
    r.operatorCode = QStringLiteral("admin");
    r.homeDir = env.home();
    r.changing = changing;
    return r;
}

// The stored row, column names in lower case; empty when there is none.
inline QVariantMap storedRow(const Db &db, const QString &sfzh) {
    Query q(db, QStringLiteral("select * from xjx_xyb where sfzh= :sfzh"));
    q.bind(":sfzh", sfzh);
    QVariantMap m;
    if (!q.exec() || !q.next()) return m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

inline int countWhere(const Db &db, const QString &sql,
                      const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

inline void run(const Db &db, const QString &sql,
                const QList<QPair<QString, QVariant>> &binds = {}) {
    Query q(db, sql);
    for (const auto &[k, v] : binds) q.bind(k, v);
    ASSERT_TRUE(q.exec()) << q.error().toStdString() << " in " << sql.toStdString();
}

// Captions whose text is wider than the room their control gives them.
inline QStringList cutCaptions(QWidget *window) {
    QStringList cut;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap()) continue;
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            cut << l->text();
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        if (b->fontMetrics().horizontalAdvance(b->text()) > b->width() - 4) cut << b->text();
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!g->isVisibleTo(window)) continue;
        if (g->fontMetrics().horizontalAdvance(g->title()) > g->width() - 16) cut << g->title();
    }
    return cut;
}

}  // namespace qv::test

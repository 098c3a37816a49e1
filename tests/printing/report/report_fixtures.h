#pragma once
// Rows the report tests print: students for the forms, a receipt, a voucher and the
// list reports' rows, as the windows put them into their work tables; plus the
// delivered templates copied into a test's home folder.

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "app/db.h"
#include "printing/report/report_data.h"
#include "schema/tables.h"

namespace qv::test {

inline QString deliveredTemplateDir() {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/report");
}

// Copies the six delivered templates into home/report.
inline bool copyDeliveredTemplates(const QString &home) {
    QDir().mkpath(home + QStringLiteral("/report"));
    const QDir src(deliveredTemplateDir());
    bool ok = true;
    for (const QString &f : src.entryList({QStringLiteral("*.qvr")}, QDir::Files)) {
        const QString target = home + QStringLiteral("/report/") + f;
        QFile::remove(target);
        ok = QFile::copy(src.filePath(f), target) && ok;
    }
    return ok;
}

// A made-up passport photo: same pixels every time.
inline QByteArray samplePhoto(const char *format = "JPG", QColor coat = QColor(40, 70, 140)) {
    QImage img(240, 320, QImage::Format_RGB32);
    img.fill(QColor(200, 220, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(coat);
    p.drawEllipse(QRectF(20, 210, 200, 220));
    p.setBrush(QColor(235, 200, 170));
    p.drawEllipse(QRectF(70, 60, 100, 130));
    p.setBrush(QColor(40, 30, 30));
    p.drawChord(QRectF(66, 50, 108, 80), 0, 180 * 16);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

struct FormStudent {
    QString xm, xb, csrq, cx, addr, lxdh, sfzh, gddh, yzbm, dabh;
    bool photo = false;
};

inline std::vector<FormStudent> threeStudents() {
    return {
        {QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("1990-05-12"),
         QStringLiteral("C1"), QStringLiteral("北京市朝阳区建国路88号院3号楼2单元501室"),
         QStringLiteral("13800138000"), QStringLiteral("110105199005120013"),
         QStringLiteral("010-65001234"), QStringLiteral("100022"), QStringLiteral("DA2024001"),
         true},
        {QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("1995-11-03"),
         QStringLiteral("C2"), QStringLiteral("上海市浦东新区世纪大道100号"),
         QStringLiteral("13912345678"), QStringLiteral("310115951103002"), QString(),
         QStringLiteral("200120"), QStringLiteral("DA2024002"), false},
        {QStringLiteral("欧阳明轩"), QStringLiteral("男"), QStringLiteral("1988-02-29"),
         QStringLiteral("B2"), QStringLiteral("广东省广州市天河区体育西路191号"),
         QStringLiteral("13600001111"), QStringLiteral("44010619880229123X"),
         QStringLiteral("020-38881234"), QStringLiteral("510620"), QStringLiteral("DA2024003"),
         true},
    };
}

// tb_sqb as the form printing fills it: the ID number one character per box
// (15-character numbers leave the last three boxes empty), the photo as JPEG.
inline Status fillFormTable(const Db &local, const std::vector<FormStudent> &students) {
    if (auto s = execSql(local, QStringLiteral("delete from tb_sqb")); !s) return s;
    for (const FormStudent &st : students) {
        Query q(local, QStringLiteral(
                           "insert into tb_sqb(xm,xb,csrq,cx,addr,lxdh,hm1,hm2,hm3,hm4,hm5,hm6,hm7,"
                           "hm8,hm9,hm10,hm11,hm12,hm13,hm14,hm15,hm16,hm17,hm18,gddh,yzbm,dabh,"
                           "sfzh) values(:xm,:xb,:csrq,:cx,:addr,:lxdh,:hm1,:hm2,:hm3,:hm4,:hm5,"
                           ":hm6,:hm7,:hm8,:hm9,:hm10,:hm11,:hm12,:hm13,:hm14,:hm15,:hm16,:hm17,"
                           ":hm18,:gddh,:yzbm,:dabh,:sfzh)"));
        q.bind(":xm", st.xm).bind(":xb", st.xb).bind(":csrq", st.csrq).bind(":cx", st.cx);
        q.bind(":addr", st.addr).bind(":lxdh", st.lxdh).bind(":gddh", st.gddh);
        q.bind(":yzbm", st.yzbm).bind(":dabh", st.dabh).bind(":sfzh", st.sfzh);
        for (int k = 1; k <= 18; ++k)
            q.bind(QStringLiteral(":hm%1").arg(k),
                   k <= st.sfzh.size() ? QVariant(st.sfzh.mid(k - 1, 1)) : QVariant(QString()));
        if (!q.exec()) return q.status();
        if (st.photo) {
            Query u(local, QStringLiteral("update tb_sqb set xp= :xp where sfzh= :sfzh "));
            u.bind(":xp", samplePhoto()).bind(":sfzh", st.sfzh);
            if (!u.exec()) return u.status();
        }
    }
    return Status::success();
}

// A table of the local print database built in memory, with the schema's columns.
inline report::DataTable localTable(const QString &name) {
    QStringList columns{QStringLiteral("iid")};
    for (const auto &t : schema::localTables())
        if (name == QLatin1String(t.name))
            for (const auto &c : t.columns) columns << QLatin1String(c.name);
    return report::DataTable(columns);
}

// One row by column name; columns not named stay NULL.
inline void addRow(report::DataTable &t, const QList<QPair<QString, QVariant>> &values) {
    std::vector<QVariant> row(std::size_t(t.columns().size()));
    for (const auto &[column, value] : values) {
        const int i = t.column(column);
        if (i >= 0) row[std::size_t(i)] = value;
    }
    t.addRow(std::move(row));
}

}  // namespace qv::test

// quorvel-admin import, run as an administrator runs it, on a test installation: the
// import window's rules from the command line, on both backends.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "imports/import_kinds.h"
#include "printing/export/biff2_writer.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::sheets;
using namespace qv::imports;
using qv::test::BackendTest;

namespace {

struct KindCase {
    const char *option;
    ImportKind kind;
    const char *table;
    int rows;  // rows of the shipped sample
};

const KindCase kKinds[] = {{"vehicles", ImportKind::Vehicles, "jx_clb", 2},
                           {"results", ImportKind::ExamResults, "xjx_xyb", 3},
                           {"classes", ImportKind::LicenceClasses, "jx_xxcxb", 2},
                           {"students", ImportKind::Students, "xjx_xyb", 3}};

QString shipped(ImportKind kind) {
    return QDir(QStringLiteral(QV_RESOURCES_HOME "/excel/dygs"))
        .filePath(importLayout(kind).sampleFile);
}

}  // namespace

class ImportCommand : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The exam sample names two students; the student sample a class type.
        for (auto [name, id] :
             {std::pair{"张三", "440106199001011235"}, std::pair{"李四", "44010619920303067X"}}) {
            Query q(env->db(), "insert into xjx_xyb(xyxm,sfzh,fxmc) values(:n,:s,:f)");
            q.bind(":n", QString::fromUtf8(name)).bind(":s", QString::fromUtf8(id));
            q.bind(":f", QStringLiteral("总校区"));
            ASSERT_TRUE(q.exec());
        }
        Query classType(env->db(), "insert into jx_bjb(bjmc,dj) values(:b,:d)");
        classType.bind(":b", QStringLiteral("C1普通班")).bindMoney(":d", Money::fromCents(380000));
        ASSERT_TRUE(classType.exec());
    }

    int run(const QStringList &args, QString *output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(QV_ADMIN_BIN), QStringList{"import", "--home", env->home()} + args);
        p.waitForFinished(-1);
        const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        if (output) *output = all;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    qlonglong rows(const char *table) {
        Query q(env->db(), QStringLiteral("select count(*) from ") + QLatin1String(table));
        EXPECT_TRUE(q.exec() && q.next()) << q.error().toStdString();
        return q.value(0).toLongLong();
    }

    // A vehicle file: the sample's captions and the given rows.
    QString vehicleFile(const std::vector<QStringList> &rows) {
        const QString path = QDir(env->home()).filePath("车辆.xls");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Biff2Writer w(f);
        w.begin();
        const QStringList &captions = importLayout(ImportKind::Vehicles).captions;
        for (int c = 0; c < captions.size(); ++c) w.label(0, quint16(c), captions.at(c));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                w.label(quint16(r + 1), quint16(c), rows[r].at(c));
        EXPECT_TRUE(w.finish());
        return path;
    }
};

TEST_P(ImportCommand, ShippedSamplesCheckCleanAndCheckingWritesNothing) {
    for (const KindCase &k : kKinds) {
        const qlonglong before = rows(k.table);
        QString out;
        EXPECT_EQ(run({"--kind", k.option, "--check", shipped(k.kind)}, &out), 0)
            << k.option << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("%1行数据全部正确").arg(k.rows)))
            << out.toStdString();
        EXPECT_EQ(rows(k.table), before) << k.option;
    }
    Query q(env->db(), "select count(*) from xjx_xyb where km2bkksrq1 is not null");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_P(ImportCommand, GoodFileGoesInAndTheSameFileAgainIsRefusedRowByRow) {
    QString out;
    ASSERT_EQ(run({"--kind", "vehicles", shipped(ImportKind::Vehicles)}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("共导入2条车辆信息"))) << out.toStdString();
    EXPECT_EQ(rows("jx_clb"), 2);

    EXPECT_EQ(run({"--kind", "vehicles", shipped(ImportKind::Vehicles)}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("第2行：车牌号码粤A1234学已登记")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("第3行：车牌号码粤A5678学已登记")))
        << out.toStdString();
    EXPECT_EQ(rows("jx_clb"), 2);
}

TEST_P(ImportCommand, OneBadRowAndNothingIsImportedWithEveryReasonListed) {
    const QStringList good1 = {"粤B0001学", "小型汽车", "捷达", "2023-01-02", "",      "",
                               "",          "",         "",     "",           "总校区"};
    const QStringList badDate = {"粤B0002学", "小型汽车", "捷达", "明年", "",      "",
                                 "",          "",         "",     "",     "总校区"};
    const QStringList noBranch = {"粤B0003学", "小型汽车", "捷达", "2023-01-02", "",        "",
                                  "",          "",         "",     "",           "月球分校"};
    const QString file = vehicleFile({good1, badDate, noBranch});
    for (const QStringList &extra : {QStringList{"--check"}, QStringList{}}) {
        QString out;
        EXPECT_EQ(run(QStringList{"--kind", "vehicles"} + extra + QStringList{file}, &out), 1);
        EXPECT_TRUE(out.contains(QStringLiteral("第3行：购买日期“明年”不是日期")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("第4行：分校名称“月球分校”不存在")))
            << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("第2行"))) << out.toStdString();
        EXPECT_EQ(rows("jx_clb"), 0);
    }
}

TEST_P(ImportCommand, AFileOfCaptionsOnlyIsNothingToImportAndExitOne) {
    const QString file = vehicleFile({});
    for (const QStringList &extra : {QStringList{"--check"}, QStringList{}}) {
        QString out;
        EXPECT_EQ(run(QStringList{"--kind", "vehicles"} + extra + QStringList{file}, &out), 1)
            << out.toStdString();
        EXPECT_TRUE(out.contains(kNothingToImport)) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("全部正确"))) << out.toStdString();
        EXPECT_EQ(rows("jx_clb"), 0);
    }
}

TEST_P(ImportCommand, UnreadableFileOrCommandIsExitTwoAndWritesNothing) {
    const QString text = QDir(env->home()).filePath("学员.xls");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("姓名,身份证号\n张三,440106199001011234\n");
    f.close();
    struct Case {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"--kind", "students", text}, "不是Excel文件"},
        {{"--kind", "students", QDir(env->home()).filePath("没有这个文件.xlsx")}, "无法打开文件"},
        {{"--kind", "teachers", shipped(ImportKind::Students)}, "usage"},
        {{"--kind", "students"}, "usage"},
    };
    for (const Case &c : cases) {
        QString out;
        EXPECT_EQ(run(c.args, &out), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
    }
    EXPECT_EQ(rows("xjx_xyb"), 2);
}

QV_BOTH_BACKENDS(ImportCommand);

// A new user tries the shipped samples on the demo school first: each of them checks
// clean there as it stands.
class ImportIntoDemo : public BackendTest {
protected:
    int admin(const QString &command, const QStringList &args, QString *output) {
        QProcess p;
        p.start(QStringLiteral(QV_ADMIN_BIN), QStringList{command, "--home", env->home()} + args);
        p.waitForFinished(-1);
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

TEST_P(ImportIntoDemo, EveryShippedSampleChecksCleanOnTheDemoSchool) {
    QString out;
    ASSERT_EQ(admin("demo", {"--students", "60"}, &out), 0) << out.toStdString();
    for (const KindCase &k : kKinds) {
        EXPECT_EQ(admin("import", {"--kind", k.option, "--check", shipped(k.kind)}, &out), 0)
            << k.option << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("%1行数据全部正确").arg(k.rows)))
            << out.toStdString();
    }
}

QV_BOTH_BACKENDS(ImportIntoDemo);

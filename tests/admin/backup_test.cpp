// Backup and restore of the central database on both backends: a restore brings back
// what was deleted, a file that is not a sound backup of this program changes nothing,
// and a backup taken while another workstation writes receipts is one consistent state.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "admin/backup.h"
#include "app/audit.h"
#include "app/workstation.h"
#include "finance/fee_support.h"
#include "support/test_env.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::admin;
using qv::test::BackendTest;

namespace {

const QString kStudent = test::kStudentId;

QString receiptNumber(int n) {
    return QStringLiteral("CW240305001%1").arg(n, 3, 10, QLatin1Char('0'));
}

void deleteReceipt(const Db &db, const QString &djh) {
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        if (Status l = students::lockStudents(tx, {kStudent}); !l) return l;
        for (const char *sql :
             {"delete from jx_fymxb where djh=:d", "delete from jx_fyb where djh=:d"}) {
            Query q(tx, QString::fromLatin1(sql));
            q.bind(":d", djh);
            if (!q.exec()) return q.status();
        }
        return students::refreshBalance(tx, kStudent).status();
    });
    ASSERT_TRUE(s.ok) << s.message.toStdString();
}

// What a restore must bring back: the receipts, their lines and the student's amounts.
std::vector<QMap<QString, QString>> books(const Db &db) {
    auto r = test::rows(db, "select djh,zje from jx_fyb order by djh");
    for (auto &line : test::rows(db, "select djh,mc,je from jx_fymxb order by djh,iid"))
        r.push_back(line);
    for (auto &s : test::rows(db, "select sfzh,xfje,yfkje,qkje,bkje,qtje from xjx_xyb"))
        r.push_back(s);
    return r;
}

}  // namespace

class Backups : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        ASSERT_TRUE(dir.isValid());
        config = env->dbhouse().centralConfig(env->server());
        test::addStudent(env->db(), kStudent, "张三", "3000");
        for (int n : {1, 2}) saveReceipt(env->db(), n);
    }
    static void saveReceipt(const Db &db, int n) {
        auto saved = finance::saveFeeReceipt(db, test::validReceipt(receiptNumber(n), "800"),
                                             test::newReceipt());
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    DbConfig config;
    const QByteArray key = QByteArray(32, 'k');
};

TEST_P(Backups, RestoreBringsBackADeletedReceiptWithTheBalances) {
    const auto before = books(env->db());
    ASSERT_EQ(test::studentMoney(env->db(), "yfkje"), "1600");
    ASSERT_TRUE(backupCentral(config, file("a.qvbak"), key).ok);
    // Personal data and password hashes: readable by the owner only.
    EXPECT_FALSE(QFile::permissions(file("a.qvbak")) &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));

    deleteReceipt(env->db(), receiptNumber(1));
    ASSERT_EQ(test::studentMoney(env->db(), "yfkje"), "800");

    const Status s = restoreCentral(env->db(), config, file("a.qvbak"), key);
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_EQ(books(env->db()), before);
    EXPECT_EQ(test::studentMoney(env->db(), "yfkje"), "1600");
    // The program goes on working on the restored data.
    saveReceipt(env->db(), 3);
    EXPECT_EQ(test::studentMoney(env->db(), "yfkje"), "2400");
}

TEST_P(Backups, FilesThatAreNotASoundBackupAreRefusedAndNothingChanges) {
    const QString good = file("good.qvbak");
    ASSERT_TRUE(backupCentral(config, good, key).ok);
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    const qsizetype headerEnd = bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1;
    ASSERT_GT(headerEnd, 0);

    auto flipped = bytes;
    flipped[headerEnd + (bytes.size() - headerEnd) / 2] ^= 0x5a;
    auto otherKind = bytes;
    otherKind.replace(config.backend == Backend::Sqlite ? "\"sqlite\"" : "\"postgres\"",
                      config.backend == Backend::Sqlite ? "\"postgres\"" : "\"sqlite\"");
    auto newer = bytes;
    newer.replace("\"tables\":1", "\"tables\":2");
    QFile db(env->dbhouse().centralFile());
    const QByteArray plainDatabase =
        config.backend == Backend::Sqlite && db.open(QIODevice::ReadOnly) ? db.readAll()
                                                                          : QByteArray("PGDMP");
    const struct {
        const char *what;
        QByteArray content;
        const char *message;
    } cases[] = {
        {"one byte changed", flipped, "备份文件已损坏，不能恢复！"},
        {"cut short", bytes.left(bytes.size() - 100), "备份文件已损坏，不能恢复！"},
        {"header cut", bytes.left(headerEnd - 5), "备份文件已损坏，不能恢复！"},
        {"another program's file", QByteArray("PK\x03\x04 not ours"),
         "不是本程序的备份文件，不能恢复！"},
        {"a bare database file", plainDatabase, "不是本程序的备份文件，不能恢复！"},
        {"newer tables", newer, "备份文件来自更新版本的程序，不能恢复！"},
        {"the other backend", otherKind, "备份文件与当前数据库类型不符，不能恢复！"},
    };

    deleteReceipt(env->db(), receiptNumber(1));
    const auto after = books(env->db());
    for (const auto &c : cases) {
        const QString path = file("bad.qvbak");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        const Status s = restoreCentral(env->db(), config, path, key);
        EXPECT_FALSE(s.ok) << c.what;
        EXPECT_EQ(s.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(books(env->db()), after) << c.what;
    }
    EXPECT_EQ(restoreCentral(env->db(), config, file("missing.qvbak"), key).message,
              "以前备份的路径或文件找不到,不能恢复！");
}

// A copy wrapped by hand (a planted password, say) has a sound checksum: only the school's
// key tells it from a real backup.
TEST_P(Backups, ACopyTheKeyDidNotSignIsRefused) {
    const QString good = file("good.qvbak");
    ASSERT_TRUE(backupCentral(config, good, key).ok);
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray magic = g.readLine();
    const QJsonObject head = QJsonDocument::fromJson(g.readLine()).object();
    const QByteArray payload = g.readAll();
    ASSERT_FALSE(head.value("hmac").toString().isEmpty());

    const auto wrap = [&](const QString &name, QJsonObject h, const QByteArray &body) {
        h.insert("size", body.size());
        h.insert("sha256", QString::fromLatin1(
                               QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(magic + QJsonDocument(h).toJson(QJsonDocument::Compact) + '\n' + body);
        return out.fileName();
    };
    QByteArray altered = payload;
    altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 0x20);
    QJsonObject unsignedHead = head;
    unsignedHead.remove("hmac");
    unsignedHead.insert("format", 1);

    deleteReceipt(env->db(), receiptNumber(1));
    const auto after = books(env->db());
    const QString forged = QString::fromUtf8(
        "备份文件的签名与本校的备份密钥不符（文件被改动过，或不是用本校的密钥备份的），不能恢复！");
    const struct {
        const char *what;
        QString path;
        QByteArray key;
        QString message;
    } cases[] = {
        {"altered and wrapped again", wrap("altered.qvbak", head, altered), key, forged},
        {"signed with another key", good, QByteArray(32, 'x'), forged},
        {"no key at hand", good, QByteArray(), forged},
        {"no signature at all", wrap("unsigned.qvbak", unsignedHead, payload), key,
         QString::fromUtf8(
             "备份文件没有签名（旧版本程序的备份），不能确认它没有被改动过，不能恢复！")},
    };
    for (const auto &c : cases) {
        const Status s = restoreCentral(env->db(), config, c.path, c.key);
        EXPECT_EQ(s.message, c.message) << c.what;
        EXPECT_EQ(books(env->db()), after) << c.what;
    }
    // An older version's backup is taken when the administrator says so.
    const QString old = wrap("old.qvbak", unsignedHead, payload);
    ASSERT_TRUE(restoreCentral(env->db(), config, old, key, true).ok);
    EXPECT_NE(books(env->db()), after);
}

TEST_P(Backups, BackupWhileAnotherWorkstationWritesRestoresToAConsistentState) {
    const QString path = file("busy.qvbak");
    Status backedUp = Status::failure("not run");
    constexpr int kRounds = 12;
    const auto errors = test::runTwoWorkstations(
        config, "backup_busy", kRounds, [&](const Db &db, int which, int round) -> QString {
            if (which == 0) {
                auto saved = finance::saveFeeReceipt(
                    db, test::validReceipt(receiptNumber(10 + round), "100"), test::newReceipt());
                return saved.ok() ? QString() : saved.message();
            }
            if (round == kRounds / 2) backedUp = backupCentral(config, path, key);
            return {};
        });
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].join("; ").toStdString();
    ASSERT_TRUE(backedUp.ok) << backedUp.message.toStdString();

    ASSERT_TRUE(restoreCentral(env->db(), config, path, key).ok);
    // Every receipt has its line, and the student's paid amount is their sum.
    const qlonglong receipts = test::count(env->db(), "select count(*) from jx_fyb");
    EXPECT_GE(receipts, 2);
    EXPECT_LE(receipts, 2 + kRounds);
    EXPECT_EQ(test::count(env->db(), "select count(distinct djh) from jx_fymxb"), receipts);
    auto paid = students::feeSum(env->db(), kStudent, students::FeeKind::Tuition);
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(test::studentMoney(env->db(), "yfkje"), paid->toText());
}

TEST_P(Backups, ServerRestoreIsRefusedWhileAnotherClientIsConnected) {
    if (config.backend == Backend::Sqlite) GTEST_SKIP() << "the embedded file has no clients";
    ASSERT_TRUE(backupCentral(config, file("a.qvbak"), key).ok);
    deleteReceipt(env->db(), receiptNumber(1));
    const auto after = books(env->db());
    DbConfig other = config;
    other.applicationName = QStringLiteral("frontdesk-2");
    {
        auto second = Db::open(other, "backup_second");
        ASSERT_TRUE(second.ok());
        const Status s = restoreCentral(env->db(), config, file("a.qvbak"), key);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.message.startsWith("还有其他用户连接着数据库，不能恢复："))
            << s.message.toStdString();
        EXPECT_TRUE(s.message.contains("frontdesk-2")) << s.message.toStdString();
        EXPECT_EQ(books(env->db()), after);
    }
    Db::close("backup_second");
    EXPECT_TRUE(restoreCentral(env->db(), config, file("a.qvbak"), key).ok);
}

// The file database has no server to ask who is connected: the operator log says who
// logged in without logging out, and this machine says whether that program still runs.
TEST_P(Backups, EmbeddedRestoreIsRefusedWhileAnotherProgramHasItOpen) {
    if (config.backend != Backend::Sqlite) GTEST_SKIP() << "the server names its clients";
    ASSERT_TRUE(backupCentral(config, file("a.qvbak"), key).ok);
    deleteReceipt(env->db(), receiptNumber(1));
    const auto after = books(env->db());

    QProcess other;  // stands in for another running client of this machine
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    const QString gzz =
        workstationId().section('#', 0, 0) + QLatin1Char('#') + QString::number(other.processId());
    audit::setOperator(env->db(), "li");
    Query login(env->db(),
                "insert into yhczrz(yhmc,sbsj,xbsj,drq,gzz) "
                "values('li','登录时间：08:00:00','登录时间：08:00:00',:d,:g)");
    login.bindDate(":d", QDate::currentDate());
    login.bind(":g", gzz);
    ASSERT_TRUE(login.exec()) << login.error().toStdString();

    const Status s = restoreCentral(env->db(), config, file("a.qvbak"), key);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, QStringLiteral("还有其他用户连接着数据库，不能恢复：li（%1）").arg(gzz));
    EXPECT_EQ(books(env->db()), after);

    // Once that program has ended, its login without a logout no longer counts.
    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(restoreCentral(env->db(), config, file("a.qvbak"), key).ok);
}

QV_BOTH_BACKENDS(Backups);

TEST(BackupFolder, KeepsOnlyTheNewestDatedFiles) {
    QTemporaryDir dir;
    const QDateTime start(QDate(2024, 3, 5), QTime(2, 0));
    for (int day = 0; day < 5; ++day) {
        QFile f(datedBackupPath(dir.path(), start.addDays(day)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile other(QDir(dir.path()).filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(pruneBackups(dir.path(), 3),
              (QStringList{"qvjxgl-20240305-020000.qvbak", "qvjxgl-20240306-020000.qvbak"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"notes.txt", "qvjxgl-20240307-020000.qvbak",
                           "qvjxgl-20240308-020000.qvbak", "qvjxgl-20240309-020000.qvbak"}));
}

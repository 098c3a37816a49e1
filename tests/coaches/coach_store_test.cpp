#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "coach_support.h"
#include "coaches/coach_store.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

namespace {

CoachRecord validCoach(const QString &name = QStringLiteral("王建国"),
                       const QString &jzbh = QStringLiteral("JZ001")) {
    CoachRecord r;
    r.jlbh = QStringLiteral("JL24013100100001");
    r.jlxm = name;
    r.xb = QStringLiteral("男");
    r.sgrq = QStringLiteral("2020-05-01");
    r.sfzh = QStringLiteral("110101198001011234");
    r.zzzt = QStringLiteral("在职");
    r.fxmc = QStringLiteral("总校区");
    r.jzbh = jzbh;
    r.cphm = QStringLiteral("京A1234学");
    r.sfjl = QStringLiteral("是");
    return r;
}

QString writeImage(const QTemporaryDir &dir, const QString &name, const QSize &size,
                   const char *format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

}  // namespace

class CoachStore : public BackendTest {
protected:
    const Db &db() { return env->db(); }
    QTemporaryDir files;
};

TEST_P(CoachStore, NumbersRunPerDayAndOperator) {
    const QDate day(2024, 1, 31);
    for (const char *expected : {"JL24013100100001", "JL24013100100002"}) {
        auto n = newCoachNumber(db(), "001", day);
        ASSERT_TRUE(n.ok()) << n.message().toStdString();
        EXPECT_EQ(*n, expected);
        CoachRecord r = validCoach();
        r.jlbh = *n;
        ASSERT_TRUE(addCoach(db(), r, std::nullopt).ok);
    }
    EXPECT_EQ(*newCoachNumber(db(), "001", day.addDays(1)), "JL24020100100001");
    EXPECT_EQ(*newCoachNumber(db(), "002", day), "JL24013100200001");
}

TEST_P(CoachStore, ChecksComeInOrderAndNothingIsWritten) {
    const struct {
        void (*blank)(CoachRecord &);
        QString message, control;
    } cases[] = {
        {[](CoachRecord &r) { r.jlxm.clear(), r.xb.clear(); }, coach::kNameEmpty, "Edit2"},
        {[](CoachRecord &r) { r.xb.clear(), r.sfzh.clear(); }, coach::kSexEmpty, "ComboBox1"},
        {[](CoachRecord &r) { r.sgrq.clear(); }, coach::kStartEmpty, "Edit3"},
        {[](CoachRecord &r) { r.sfzh.clear(); }, coach::kIdEmpty, "Edit6"},
        {[](CoachRecord &r) { r.zzzt.clear(); }, coach::kStateEmpty, "ComboBox3"},
        {[](CoachRecord &r) { r.fxmc.clear(); }, coach::kBranchEmpty, "ComboBox8"},
        {[](CoachRecord &r) { r.fxmc = "所有分校"; }, coach::kBranchAll, "ComboBox8"},
        {[](CoachRecord &r) { r.csrq = "1980-13-45"; }, "“1980-13-45”不是正确的日期", "Edit12"},
    };
    for (const auto &c : cases) {
        CoachRecord r = validCoach();
        c.blank(r);
        const Status s = addCoach(db(), r, std::nullopt);
        EXPECT_EQ(s.message, c.message);
        EXPECT_EQ(s.control, c.control);
    }
    EXPECT_EQ(count(db(), "select count(*) from jx_jlb"), 0);
}

TEST_P(CoachStore, SavesAndReadsBackWithAnEmptyBirthDateAndNameInitials) {
    CoachRecord r = validCoach(QStringLiteral("曾小贤"));
    r.csrq.clear();
    ASSERT_TRUE(addCoach(db(), r, std::nullopt).ok);
    CoachRecord twin = validCoach(QStringLiteral("曾小贤"));  // the same name is allowed
    twin.csrq = QStringLiteral("1980-02-03");
    ASSERT_TRUE(addCoach(db(), twin, std::nullopt).ok);
    EXPECT_EQ(count(db(), "select count(*) from jx_jlb where csrq is null"), 1);
    const qint64 iid = count(db(), "select min(iid) from jx_jlb");
    auto back = readCoach(db(), iid);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->csrq, "");
    EXPECT_EQ(back->sgrq, "2020-05-01");
    EXPECT_EQ(back->cphm, "京A1234学");
    // The initials are the name's (a surname reading), so the board finds him by them.
    EXPECT_EQ(column(db(), "select pyzjh from jx_jlb where iid= :i", {{":i", iid}}), "zxx");
}

TEST_P(CoachStore, PicturesAreStoredPerLicenceNumberAndReplacedOnlyWhenChosen) {
    auto first = loadPictureFile(writeImage(files, "a.png", {80, 100}, "PNG"));
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    ASSERT_TRUE(
        addCoach(db(), validCoach(QStringLiteral("王一"), QStringLiteral(" JZ9 ")), *first).ok);
    auto stored = storedPicture(db(), "JZ9");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(decodePicture(*stored).size(), QSize(80, 100));
    const qint64 iid = count(db(), "select iid from jx_jlb");

    // A change without a new picture keeps it; with one it replaces it, one row stays.
    ASSERT_TRUE(changeCoach(db(), iid, validCoach(QStringLiteral("王一"), "JZ9"), std::nullopt).ok);
    EXPECT_EQ(decodePicture(*storedPicture(db(), "JZ9")).size(), QSize(80, 100));
    auto second = loadPictureFile(writeImage(files, "b.jpg", {2048, 1024}, "JPEG"));
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(changeCoach(db(), iid, validCoach(QStringLiteral("王一"), "JZ9"), *second).ok);
    EXPECT_EQ(decodePicture(*storedPicture(db(), "JZ9")).size(), QSize(1024, 512));
    EXPECT_EQ(count(db(), "select count(*) from jx_jlzpb"), 1);

    // Coaches without a licence number share the picture of the empty number.
    ASSERT_TRUE(addCoach(db(), validCoach(QStringLiteral("李二"), ""), *first).ok);
    ASSERT_TRUE(addCoach(db(), validCoach(QStringLiteral("李三"), ""), *second).ok);
    EXPECT_EQ(count(db(), "select count(*) from jx_jlzpb where jzbh=''"), 1);
    EXPECT_EQ(column(db(), "select jlxm from jx_jlzpb where jzbh=''"), "李三");
}

TEST_P(CoachStore, UnreadableAndOversizedPicturesAreRefused) {
    QFile text(files.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile big(files.filePath("big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(coach::kMaxPictureBytes + 1, 'x'));
    big.close();
    const QString tooMany = QStringLiteral("照片文件太大（不能超过4MB），照片没有保存！");
    const struct {
        QString path, message;
    } cases[] = {
        {files.filePath("missing.jpg"), coach::kPictureUnreadable},
        {text.fileName(), coach::kPictureUnreadable},
        {big.fileName(), tooMany},
        {writeImage(files, "wide.png", {coach::kMaxPictureSide + 1, 4}, "PNG"), tooMany},
    };
    for (const auto &c : cases) {
        auto p = loadPictureFile(c.path);
        EXPECT_FALSE(p.ok()) << c.path.toStdString();
        EXPECT_EQ(p.message(), c.message) << c.path.toStdString();
    }
}

TEST_P(CoachStore, BoardShowsCoachesInServiceAndFindsByInitials) {
    CoachRecord left = validCoach(QStringLiteral("张离职"));
    left.zzzt = QStringLiteral("离职");
    CoachRecord east = validCoach(QStringLiteral("赵东区"));
    east.fxmc = QStringLiteral("东区");
    east.zc = QStringLiteral("高级教练员");
    for (const CoachRecord &r : {validCoach(QStringLiteral("王建国")), left, east})
        ASSERT_TRUE(addCoach(db(), r, std::nullopt).ok);
    auto names = [](const Result<std::vector<BoardCoach>> &rows) {
        QStringList out;
        for (const BoardCoach &c : *rows) out << c.caption();
        return out.join('|');
    };
    EXPECT_EQ(names(boardOnShow(db(), "所有分校")), "王建国 京A1234学|赵东区 京A1234学");
    EXPECT_EQ(names(boardOnShow(db(), "东区")), "赵东区 京A1234学");
    EXPECT_TRUE(boardOnShow(db(), "西区")->empty());
    BoardFilter f{"WJ", "所有", "所有", "", "所有分校"};
    EXPECT_EQ(names(boardQuery(db(), f)), "王建国 京A1234学");
    f = {"", "高级教练员", "所有", "", "所有分校"};
    EXPECT_EQ(names(boardQuery(db(), f)), "赵东区 京A1234学");
    f = {"", "所有", "离职", "", "所有分校"};
    EXPECT_EQ(names(boardQuery(db(), f)), "张离职 京A1234学");
    EXPECT_EQ(coachOfCaption("王建国 京A1234学"), "王建国");
}

TEST_P(CoachStore, CardCountsTheCoachsFinishedAndOpenStudents) {
    CoachRecord r = validCoach();
    r.mz = QStringLiteral("汉族"), r.jg = QStringLiteral("北京"), r.jzlx = QStringLiteral("C1");
    r.zc = QStringLiteral("中级教练员"), r.lxdh = QStringLiteral("13800000000");
    ASSERT_TRUE(addCoach(db(), r, std::nullopt).ok);
    exec(db(),
         "insert into xjx_xyb(xyxm,sfzh,jlxm,jszcbrq) values('甲','1','王建国','2024-01-02')");
    exec(db(), "insert into xjx_xyb(xyxm,sfzh,jlxm,jszcbrq) values('乙','2','王建国','')");
    exec(db(), "insert into xjx_xyb(xyxm,sfzh,jlxm,jszcbrq) values('丙','3','王建国','')");
    auto card = coachCard(db(), "王建国");
    ASSERT_TRUE(card.ok()) << card.message().toStdString();
    EXPECT_EQ(card->title, "在职状态：在职");
    EXPECT_EQ(card->text,
              "教练姓名：王建国\n民族：汉族\n籍贯：北京\n驾照类型：C1\n职称：中级教练员\n"
              "联系电话：13800000000\n\n已学完学员：1人\n未学完学员：2人");
}

QV_BOTH_BACKENDS(CoachStore);

// Printing through templates: the work table a window filled goes through the
// template in the folder "report"; a template changed in the designer is used by
// the next print; missing templates behave per document.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/helpers.h"
#include "printing/report/designer_model.h"
#include "printing/report/preview_window.h"
#include "printing/report/report_printing.h"
#include "printing/report/template_io.h"
#include "printing/report/template_report.h"
#include "report_fixtures.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::report;

namespace {

class TemplatePrint : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<test::TestEnv>(Backend::Sqlite);
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
        ASSERT_TRUE(test::copyDeliveredTemplates(env->home()));
    }

    PreparedReport prepared(const QString &name) {
        auto r = loadTemplateReport(env->home(), name, env->local(), IfMissing::EmptyReport);
        EXPECT_TRUE(r.ok()) << r.message().toStdString();
        return r.ok() ? r->prepare() : PreparedReport{};
    }

    // Runs a preview and keeps what it showed.
    PreparedReport previewed(const QString &name, IfMissing ifMissing = IfMissing::EmptyReport) {
        PreparedReport shown;
        env->ui().onExec = [&shown](QDialog *d) {
            if (auto *w = qobject_cast<PreviewWindow *>(d)) shown = w->report();
            return int(QDialog::Rejected);
        };
        previewTemplate(env->ctx(), nullptr, name, ifMissing);
        env->ui().onExec = nullptr;
        return shown;
    }

    std::unique_ptr<test::TestEnv> env;
};

int itemIndex(const Band &band, const QString &text) {
    for (std::size_t i = 0; i < band.items.size(); ++i)
        if (band.items[i].text == text) return int(i);
    return -1;
}

const Primitive *findText(const Page &page, const QString &text) {
    for (const Primitive &p : page.items)
        if (p.text == text) return &p;
    return nullptr;
}

Status fillReceipt(const Db &local, const QString &djh, const QString &name,
                   const QList<std::tuple<QString, QString, QString>> &lines) {
    if (auto s = execSql(local, QStringLiteral("delete from tb_khb ")); !s) return s;
    if (auto s = execSql(local, QStringLiteral("delete from tb_mxb ")); !s) return s;
    Money total;
    for (const auto &[item, qty, amount] : lines) {
        Query q(local, QStringLiteral("insert into tb_mxb(djh,dwmc,gg,dw,sl,dj,je,bzsm,f1,j1,y1,s1,"
                                      "b1,q1,w1,sw1) values(:djh,:dwmc,:gg,:dw,:sl,:dj,:je,:bzsm,"
                                      ":f1,:j1,:y1,:s1,:b1,:q1,:w1,:sw1)"));
        const Money je = *Money::parse(amount);
        total += je;
        // The digit boxes as the fee window fills them: blanks left of the first digit.
        const QString integer =
            QString::number(je.cents() / 100).rightJustified(6, QLatin1Char(' '));
        q.bind(":djh", djh).bind(":dwmc", name).bind(":gg", item).bind(":dw", "项");
        q.bind(":sl", qty).bind(":dj", je.toFixed2()).bind(":je", je.toFixed2()).bind(":bzsm", "");
        q.bind(":f1", QString::number(je.cents() % 10))
            .bind(":j1", QString::number(je.cents() / 10 % 10));
        const char *boxes[] = {":sw1", ":w1", ":q1", ":b1", ":s1", ":y1"};
        for (int k = 0; k < 6; ++k) q.bind(QString::fromLatin1(boxes[k]), integer.mid(k, 1));
        if (!q.exec()) return q.status();
    }
    Query h(local,
            QStringLiteral("insert into tb_khb(djh,jkdw,drq,skfs,kj,zdr,zje,zjedx,bt,welc,cx,"
                           "lxdh) values(:djh,:jkdw,:drq,:skfs,:kj,:zdr,:zje,:zjedx,:bt,:welc,"
                           ":cx,:lxdh)"));
    h.bind(":djh", djh).bind(":jkdw", name).bind(":drq", "2024年03月05日").bind(":skfs", "");
    h.bind(":kj", "").bind(":zdr", "王会计").bind(":zje", total.toFixed2());
    h.bind(":zjedx", amountInCapitals(total.toText())).bind(":bt", "").bind(":welc", "");
    h.bind(":cx", "C1").bind(":lxdh", "13800138000");
    if (!h.exec()) return h.status();
    return Status::success();
}

}  // namespace

TEST_F(TemplatePrint, ThreeStudentsPrintAsThreeFormsAndADesignerChangeIsUsedNextTime) {
    const auto students = test::threeStudents();
    ASSERT_TRUE(test::fillFormTable(env->local(), students).ok);

    const PreparedReport before = prepared("stzm");
    ASSERT_EQ(before.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const test::FormStudent &st = students[std::size_t(p)];
        const QStringList texts = before.texts(p);
        EXPECT_TRUE(texts.contains(st.xm));
        EXPECT_TRUE(texts.contains(st.addr));
        EXPECT_TRUE(texts.contains(QStringLiteral("档案编号：") + st.dabh));
        // The ID number, one character per box, in order.
        QString boxes;
        for (const QString &t : texts)
            if (t.size() == 1 && (t[0].isDigit() || t == QLatin1String("X"))) boxes += t;
        EXPECT_TRUE(boxes.startsWith(st.sfzh)) << boxes.toStdString();
        int photos = 0;
        for (const Primitive &i : before.pages[std::size_t(p)].items)
            if (i.kind == Primitive::Kind::Image && !i.image.isNull()) ++photos;
        EXPECT_EQ(photos, st.photo ? 1 : 0);
    }

    // The school changes the title and moves the file number in the designer and saves.
    auto model = DesignerModel::open(templatePath(env->home(), "stzm"));
    ASSERT_TRUE(model.ok()) << model.message().toStdString();
    DesignerModel &m = model.value();
    const Band &master = *m.tmpl().band(BandKind::MasterData);
    const int band = int(&master - m.tmpl().bands.data());
    const int title = itemIndex(master, QStringLiteral("机动车驾驶人身体条件证明"));
    const int number = itemIndex(master, QStringLiteral("档案编号：[dabh]"));
    ASSERT_GE(title, 0);
    ASSERT_GE(number, 0);
    m.select({band, title});
    m.editSelected([](Item &i) { i.text = QStringLiteral("驾驶人身体条件证明（阳光驾校）"); });
    const QRectF oldNumber = master.items[std::size_t(number)].rectMm;
    m.select({band, number});
    m.moveSelected(-100, 5);
    ASSERT_TRUE(m.isModified());
    ASSERT_TRUE(m.save().ok);
    EXPECT_FALSE(m.isModified());

    const PreparedReport after = prepared("stzm");
    ASSERT_EQ(after.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const Page &page = after.pages[std::size_t(p)];
        EXPECT_NE(findText(page, QStringLiteral("驾驶人身体条件证明（阳光驾校）")), nullptr);
        EXPECT_EQ(findText(page, QStringLiteral("机动车驾驶人身体条件证明")), nullptr);
        const Primitive *num =
            findText(page, QStringLiteral("档案编号：") + students[std::size_t(p)].dabh);
        ASSERT_NE(num, nullptr);
        const Primitive *was =
            findText(before.pages[std::size_t(p)],
                     QStringLiteral("档案编号：") + students[std::size_t(p)].dabh);
        EXPECT_DOUBLE_EQ(num->rectMm.left(), was->rectMm.left() - 100);
        EXPECT_DOUBLE_EQ(num->rectMm.top(), was->rectMm.top() + 5);
        EXPECT_DOUBLE_EQ(num->rectMm.width(), oldNumber.width());
    }
}

TEST_F(TemplatePrint, MissingTemplatesRefuseOrPrintEmptyAsTheirDocumentsRequire) {
    struct Case {
        const char *name;
        IfMissing ifMissing;
        bool refused;
    };
    const Case cases[] = {
        {"stxs", IfMissing::Refuse, true},
        {"stbx", IfMissing::Refuse, true},
        {"sttz", IfMissing::EmptyReport, false},
        {"stzm", IfMissing::EmptyReport, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(templatePath(env->home(), c.name)));
        env->ui().messages.clear();
        env->ui().execed.clear();
        const PreparedReport shown = previewed(c.name, c.ifMissing);
        if (c.refused) {
            EXPECT_EQ(env->ui().texts(), QStringList{kTemplateNotFound});
            EXPECT_TRUE(env->ui().execed.isEmpty());
            // Printing without preview and designing refuse the same way.
            env->ui().messages.clear();
            EXPECT_FALSE(printTemplate(env->ctx(), nullptr, c.name, c.ifMissing).ok);
            EXPECT_FALSE(designTemplate(env->ctx(), nullptr, c.name, c.ifMissing).ok);
            EXPECT_EQ(env->ui().texts(), (QStringList{kTemplateNotFound, kTemplateNotFound}));
            EXPECT_TRUE(env->ui().execed.isEmpty());
        } else {
            // The operator is told which template is missing before the empty page.
            EXPECT_EQ(env->ui().texts(), QStringList{templateMissing(QDir::toNativeSeparators(
                                             templatePath(env->home(), c.name)))});
            EXPECT_EQ(env->ui().execed, QStringList{"ReportPreview"});
            ASSERT_EQ(shown.pageCount(), 1);
            EXPECT_TRUE(shown.pages[0].items.empty());
        }
    }
}

TEST_F(TemplatePrint, EachPrintReadsTheWorkTableAfresh) {
    ASSERT_TRUE(fillReceipt(env->local(), "HK24030500100001", "张伟",
                            {{"培训费", "1", "3000"}, {"资料费", "1", "125.5"}})
                    .ok);
    const PreparedReport first = previewed("bzdja4");
    ASSERT_EQ(first.pageCount(), 1);
    const QStringList texts = first.texts(0);
    for (const char *expected : {"No. HK24030500100001", "张伟", "2024年03月05日", "培训费",
                                 "资料费", "叁仟壹佰贰拾伍元伍角", "¥3125.50", "王会计"})
        EXPECT_TRUE(std::any_of(
            texts.begin(), texts.end(),
            [&](const QString &t) { return t.startsWith(QString::fromUtf8(expected)); }))
            << expected << " in " << texts.join("|").toStdString();
    // 3000.00 in the digit boxes of its line: 拾万 万 仟 佰 拾 元 角 分.
    const int at = texts.indexOf(QStringLiteral("培训费"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(texts.mid(at, 12), (QStringList{"培训费", "项", "1", "3000.00", " ", " ", "3", "0",
                                              "0", "0", "0", "0"}));

    // The same window prints again after filling the table anew: only the new receipt.
    ASSERT_TRUE(fillReceipt(env->local(), "HK24030500100002", "李娜", {{"体检费", "1", "60"}}).ok);
    const PreparedReport second = previewed("bzdja4");
    ASSERT_EQ(second.pageCount(), 1);
    const QString all = second.texts(0).join("|");
    EXPECT_TRUE(all.contains("HK24030500100002"));
    EXPECT_TRUE(all.contains("李娜"));
    EXPECT_FALSE(all.contains("张伟"));
    EXPECT_FALSE(all.contains("培训费"));
}

TEST_F(TemplatePrint, TheOtherDocumentsPrintTheirTablesColumns) {
    struct Case {
        const char *name;
        const char *fill;
        QStringList expected;
    };
    const Case cases[] = {
        {"stxs",
         "insert into tb_xsb(djh,xybh,xyxm,jlxm,bzsm,kmmc,drq,je,czy,qtsm,jedx) values("
         "'HK24030500100009','DA2024001','张伟','刘教练','补学时','科目二','2024-03-05','300.00',"
         "'王收款','周末班','叁佰元整')",
         {"No. HK24030500100009", "DA2024001", "张伟", "刘教练", "补学时", "科目二",
          "日期：2024-03-05", "¥300.00", "王收款", "周末班", "叁佰元整"}},
        {"sttz",
         "insert into x_txbdy(sfzh,xyxm,bmrq,drq,bkcx,txsm,tkje,czy,jedx) values("
         "'110105199005120013','张伟','2024-01-02','2024-03-05','C1','工作调动，无法继续学习',"
         "'1200','王经办','壹仟贰佰元整')",
         {"张伟", "110105199005120013", "2024-01-02", "2024-03-05", "C1", "工作调动，无法继续学习",
          "¥1200.00", "王经办", "壹仟贰佰元整"}},
        {"stbx",
         "insert into tb_hzb(dwmc,drq,djh,jedx,je,bzsm,kpr,bkcx) values('总校区','2024-03-05',"
         "'ZC24030500100001','捌佰元整','800','教练车加油','admin','C1')",
         {"单位：总校区", "日期：2024-03-05", "No. ZC24030500100001", "捌佰元整", "¥800.00",
          "教练车加油", "admin", "C1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(execSql(env->local(), QString::fromUtf8(c.fill)).ok);
        const PreparedReport r = prepared(c.name);
        ASSERT_EQ(r.pageCount(), 1);
        const QStringList texts = r.texts(0);
        for (const QString &e : c.expected)
            EXPECT_TRUE(texts.contains(e))
                << e.toStdString() << " in " << texts.join("|").toStdString();
    }
}

TEST_F(TemplatePrint, ABrokenTemplateIsReportedWithItsLine) {
    QFile f(templatePath(env->home(), "sttz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(
        "qvreport 1\nband master table=x_txbdy height=20\n  text x=1 y=1 w=10 h=5 text=\"a\" "
        "hue=3\n");
    f.close();
    EXPECT_FALSE(previewTemplate(env->ctx(), nullptr, "sttz").ok);
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_TRUE(env->ui().lastText().contains("第3行")) << env->ui().lastText().toStdString();
    EXPECT_TRUE(env->ui().execed.isEmpty());
}

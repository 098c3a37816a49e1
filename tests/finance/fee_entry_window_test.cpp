// The fee entry window as the operator uses it: opening, finding the student, the ID
// card, choosing fee items, saving with the print question, changing a stored receipt,
// the print buttons, and a look at the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "app/password.h"
#include "app/ui/main_window.h"
#include "app/ui/pick_list.h"
#include "fee_support.h"
#include "finance/ui/fee_entry_window.h"
#include "finance/ui/finance_windows.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

// Looks up a line edit by object name. A missing name is logged as a non-fatal failure that names
// it, and nullptr comes back to the caller.
QLineEdit *line(QWidget &w, const char *name) {
    auto *e = w.findChild<QLineEdit *>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
}
// Same lookup as line(), for combo boxes.
QComboBox *box(QWidget &w, const char *name) {
    auto *c = w.findChild<QComboBox *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// ASSERT_NE in a void helper returns only from this helper. A missing button fails the test and
// skips the click, but the calling test keeps running.
void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
// Typed over what the field holds; Chinese text arrives as an input method commits it.
void type(QWidget &w, const char *name, const QString &text) {
    // Focus and select-all first, so the new text replaces what the field holds instead of being
    // appended to it.
    QLineEdit *e = line(w, name);
    e->setFocus();
    e->selectAll();
    // The text goes through key clicks only if every character is below 128. A single non-ASCII
    // character sends the whole string through insert(), which replaces the selection the way a
    // committed composition does. So "ZS" or "2x" meet the field's key handling and validator,
    // while "王五" is inserted directly.
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 128;
    if (latin)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}
// A key as a Chinese input method in full-width mode sends it.
void pressKey(QWidget *w, const QString &text) {
    // Key code 0 with only the text set: the widget gets the character but no Qt::Key, so any
    // conversion must work from the text alone.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}
// Text an input method commits at the end of a composition.
void commitText(QWidget *w, const QString &text) {
    // A commit string with no preedit, sent directly to the widget without any key events.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}
void enter(QWidget &w, const char *name) {
    QTest::keyClick(line(w, name), Qt::Key_Return);
}

// The same yyyy-MM-dd form the date field shows, e.g. 2024-03-05.
QString today() {
    return QDate::currentDate().toString("yyyy-MM-dd");
}
// Anchored pattern of "CW", the six-digit date, the operator ID and a three-digit sequence. For
// operator 001 that is 14 characters, the same shape as CW240305001001 used later.
QString numberPattern(const QString &operatorId) {
    return "^CW" + QDate::currentDate().toString("yyMMdd") + operatorId + "\\d{3}$";
}

// Captions wider than the room their control gives them.
QStringList cutCaptions(QWidget *window) {
    // Measures each visible caption in its own font and collects those wider than the room they
    // have.
    QStringList cut;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // Word-wrapped labels are skipped because they break onto more lines rather than being
        // cut. Hidden and empty controls are skipped too.
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap()) continue;
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            cut << l->text();
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        // Buttons and edits get 4 pixels less than their width, as margin for frame and padding.
        if (b->fontMetrics().horizontalAdvance(b->text()) > b->width() - 4) cut << b->text();
    }
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (!e->isVisibleTo(window) || e->text().isEmpty()) continue;
        if (e->fontMetrics().horizontalAdvance(e->text()) > e->contentsRect().width() - 4)
            cut << e->text();
    }
    return cut;
}

// Gives the test home the receipt template the print and preview paths open. QFile::copy does not
// overwrite, so this returns false if the file is already there.
bool copyReceiptTemplate(const QString &home) {
    QDir().mkpath(home + "/report");
    return QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/report/bzdja4.qvr"),
                       home + "/report/bzdja4.qvr");
}

}  // namespace

// Each test runs on a fresh home logged in as admin, with seeded rows. Every modal dialog is
// answered through onExec instead of blocking.
class FeeEntryWindow : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Without env nothing can be seeded, and the body below would dereference it.
        if (!env) return;
        env->loginAs("admin");
        ASSERT_TRUE(copyReceiptTemplate(env->home()));
        // The two prices, 3500 and 6800.5, are the ones TheClassTypeShowsItsPrice and the student
        // tests expect to see.
        exec(env->db(), "insert into jx_bjb(bjmc,dj) values('普通班',3500)");
        exec(env->db(), "insert into jx_bjb(bjmc,dj) values('VIP班',6800.5)");
        exec(env->db(), "insert into jx_jlb(jlxm) values('王教练')");
        // Catalogue items with unit and price. 3000 and 50 give the total 3000 + 2 × 50 = 3100 in
        // the save test, and 500 gives the 1 × 500 and 3 × 500 amounts.
        exec(env->db(), "insert into jx_fymcb(mc,dw,dj) values('学费','期',3000)");
        exec(env->db(), "insert into jx_fymcb(mc,dw,dj) values('学车押金','次',500)");
        exec(env->db(), "insert into jx_fymcb(mc,dw,dj) values('资料费','本',50)");
        // Every PickList shown is recorded by object name. With choose set, the first row whose
        // "mc" or "sfzh" text equals it is made current and the list returns Yes. Otherwise the
        // list acts as cancelled.
        env->ui().onExec = [this](QDialog *d) -> int {
            if (auto *p = qobject_cast<PickList *>(d)) {
                pickListsShown << p->objectName();
                // The row showing this item name or ID number; the lists have no order.
                for (int i = 0; !choose.isEmpty() && i < p->rowCount(100); ++i) {
                    p->setCurrentRow(i);
                    if (p->text("mc") == choose || p->text("sfzh") == choose)
                        return int(PickList::Yes);
                }
                // Reached when choose is empty or no row matches, so an unset choose always
                // cancels the picker.
                return int(PickList::No);
            }
            // Any other dialog is rejected, so printing, previewing and designing end at once
            // without output.
            return int(QDialog::Rejected);  // the print dialog, preview, designer
        };
    }

    // A window opened for a new receipt, shown.
    std::unique_ptr<TFormxysfgl> openNew() {
        // prepareNew runs before show, so the window appears already holding its reserved number
        // and today's date.
        auto w = std::make_unique<TFormxysfgl>(env->ctx());
        w->prepareNew();
        w->show();
        return w;
    }

    // Both persist across calls within one test. choose must be reset before each pick, and
    // pickListsShown accumulates, which is why tests compare its size.
    QString choose;
    QStringList pickListsShown;
};

TEST_P(FeeEntryWindow, ANewReceiptOpensWithAFreshNumberTodayAndTheOperator) {
    auto w = openNew();
    EXPECT_EQ(w->windowTitle(), "学员收费录入");
    EXPECT_EQ(w->size(), QSize(908, 594));
    // The admin account's operator ID appears as 001 in the number, next to 002 for the branch
    // operator below.
    EXPECT_TRUE(
        QRegularExpression(numberPattern("001")).match(line(*w, "Edit5")->text()).hasMatch())
        << line(*w, "Edit5")->text().toStdString();
    EXPECT_TRUE(line(*w, "Edit5")->isReadOnly());
    EXPECT_EQ(line(*w, "Edit1")->text(), today());
    EXPECT_EQ(line(*w, "Edit2")->text(), "admin");
    EXPECT_EQ(line(*w, "Edit46")->text(), "0");
    EXPECT_EQ(line(*w, "Edit19")->text(), "0");
    EXPECT_EQ(line(*w, "Edit17")->text(), "");
    EXPECT_EQ(box(*w, "ComboBox2")->currentText(), "否");
    // -1 means no entry is selected at all, unlike the "否" shown in ComboBox2.
    EXPECT_EQ(box(*w, "ComboBox5")->currentIndex(), -1);
    EXPECT_EQ(box(*w, "ComboBox3")->currentText(), "");
    EXPECT_EQ(box(*w, "ComboBox3")->count(), 1);
    // Matches the two seeded class rows.
    EXPECT_EQ(box(*w, "ComboBox31")->count(), 2);
    // The administrator works for all branches: the box is open and must be changed.
    EXPECT_TRUE(box(*w, "ComboBox8")->isEnabled());
    EXPECT_EQ(box(*w, "ComboBox8")->currentText(), "所有分校");
    EXPECT_EQ(w->findChild<QLabel *>("Label33")->text(),
              "提示：如果学员信息没有事先登记过，在收费保存后学员信息自动保存到学员表中！");

    // A second window of the same operator gets the next number, not the same one.
    auto second = openNew();
    EXPECT_NE(line(*second, "Edit5")->text(), line(*w, "Edit5")->text());
}

TEST_P(FeeEntryWindow, AWindowLeftWithoutSavingGivesItsNumberBack) {
    QString first;
    {
        auto w = openNew();
        first = line(*w, "Edit5")->text();
        w->close();
    }
    // The next receipt takes the number, so the day's numbers have no gap.
    auto again = openNew();
    EXPECT_EQ(line(*again, "Edit5")->text(), first);
    // The number was reused rather than a new one reserved, so only one row exists.
    EXPECT_EQ(count(env->db(), "select count(*) from x_djhyl"), 1);
}

TEST_P(FeeEntryWindow, ABranchOperatorsReceiptsAreBoundToTheBranch) {
    exec(env->db(), "insert into jx_dwmcb(dwmc) values('城东分校')");
    // A second operator with password "1" hashed the way login checks it, user ID 002 and a fixed
    // branch.
    exec(env->db(),
         "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
         "values('cd01','城东',:pd,'002','城东分校','所有|')",
         {{":pd", hashPassword("1")}});
    env->loginAs("cd01");
    auto w = openNew();
    // Unlike admin, a branch operator cannot change the branch, and receipts carry 002 in their
    // number.
    EXPECT_FALSE(box(*w, "ComboBox8")->isEnabled());
    EXPECT_EQ(box(*w, "ComboBox8")->currentText(), "城东分校");
    EXPECT_TRUE(
        QRegularExpression(numberPattern("002")).match(line(*w, "Edit5")->text()).hasMatch());
    EXPECT_EQ(line(*w, "Edit2")->text(), "cd01");
}

TEST_P(FeeEntryWindow, TheMainMenuEntryOpensTheWindowModallyForANewReceipt) {
    WindowRegistry registry;
    registerFinanceWindows(registry);
    // The menu entry is looked up by its key. The test needs it registered as modal with the
    // window's class name.
    const WindowEntry *win = registry.find("N13");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->modal);
    EXPECT_EQ(win->className, "TFormxysfgl");

    TFormmainjx main(env->ctx(), registry);
    QString shownNumber;
    // Runs while the window is inside exec. Reading the fields there checks what the operator
    // sees, and Rejected lets openEntry return. If no such window is executed, shownNumber stays
    // empty and the pattern check fails.
    env->ui().onExec = [&](QDialog *d) {
        if (auto *w = qobject_cast<TFormxysfgl *>(d)) {
            shownNumber = line(*w, "Edit5")->text();
            EXPECT_EQ(line(*w, "Edit1")->text(), today());
        }
        return int(QDialog::Rejected);
    };
    main.openEntry("N13");
    EXPECT_TRUE(QRegularExpression(numberPattern("001")).match(shownNumber).hasMatch())
        << shownNumber.toStdString();
}

TEST_P(FeeEntryWindow, APickedDateGoesIntoTheDateFieldAndTheIssuerIsNext) {
    auto w = openNew();
    // Focus changes and focusWidget() only behave as for a user when the window is active.
    QApplication::setActiveWindow(w.get());
    line(*w, "Edit1")->setFocus();
    auto *picker = w->findChild<QAbstractButton *>("BitBtn1");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // Queues the date the date dialog will return on its next use.
    env->ui().dates = {QDate(2024, 3, 5)};
    picker->click();
    EXPECT_EQ(line(*w, "Edit1")->text(), "2024-03-05");
    // After picking, focus moves on to the issuer field and the picker button hides.
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit2"));
    EXPECT_FALSE(picker->isVisible());
}

TEST_P(FeeEntryWindow, TheClassTypeShowsItsPrice) {
    auto w = openNew();
    box(*w, "ComboBox31")->setCurrentText("VIP班");
    // The price is shown without trailing zeros. Clearing the selection shows 0 rather than
    // leaving the old price.
    EXPECT_EQ(line(*w, "Edit42")->text(), "6800.5");
    box(*w, "ComboBox31")->setCurrentIndex(-1);
    EXPECT_EQ(line(*w, "Edit42")->text(), "0");
}

TEST_P(FeeEntryWindow, FindingAStudentByNameOrInitials) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    auto w = openNew();

    // Nothing found: a message, and nothing changes.
    type(*w, "Edit3", "王");
    // A marker value: a failed search must leave filled fields as they were.
    line(*w, "Edit41")->setText("keep");
    enter(*w, "Edit3");
    EXPECT_EQ(env->ui().lastText(), "没有查询到您要的数据！");
    EXPECT_EQ(line(*w, "Edit41")->text(), "keep");
    EXPECT_EQ(line(*w, "Edit4")->text(), "");
    EXPECT_TRUE(pickListsShown.isEmpty());

    // One student by his initials: taken without a picker.
    type(*w, "Edit3", "ZS");
    // The search button acts like Enter in the name field. One match by initials fills the form
    // with no picker.
    click(*w, "BitBtn2");
    EXPECT_TRUE(pickListsShown.isEmpty());
    EXPECT_EQ(line(*w, "Edit3")->text(), "张三");
    EXPECT_EQ(line(*w, "Edit4")->text(), kStudentId);
    EXPECT_EQ(box(*w, "ComboBox1")->currentText(), "C2");
    EXPECT_EQ(line(*w, "Edit41")->text(), "139");
    EXPECT_EQ(line(*w, "Edit43")->text(), "上海");
    EXPECT_EQ(box(*w, "ComboBox4")->currentText(), "女");
    EXPECT_EQ(box(*w, "ComboBox31")->currentText(), "普通班");
    EXPECT_EQ(line(*w, "Edit42")->text(), "3500");
    EXPECT_EQ(box(*w, "ComboBox8")->currentText(), "总校区");
    EXPECT_EQ(box(*w, "cbfs")->currentText(), "微信");
    EXPECT_EQ(line(*w, "Edit44")->text(), "李四");
    EXPECT_EQ(line(*w, "eskbz")->text(), "老学员");
}

TEST_P(FeeEntryWindow, SeveralStudentsOpenTheStudentPicker) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    // Both names begin with the typed text, so two rows match and the picker opens.
    addStudent(env->db(), "110101199505050011", "张三丰", "5000");
    auto w = openNew();
    type(*w, "Edit3", "张三");
    // choose is still empty here, so the hook cancels the picker.
    enter(*w, "Edit3");  // cancelled: nothing changes
    EXPECT_EQ(pickListsShown, QStringList{"TFormdcxy"});
    EXPECT_EQ(line(*w, "Edit4")->text(), "");

    // Matched against the picker's "sfzh" column, because both rows share the name prefix.
    choose = "110101199505050011";
    enter(*w, "Edit3");
    EXPECT_EQ(pickListsShown.size(), 2);
    EXPECT_EQ(line(*w, "Edit3")->text(), "张三丰");
    EXPECT_EQ(line(*w, "Edit4")->text(), "110101199505050011");
}

TEST_P(FeeEntryWindow, TheIdCardFillsTheFormAndFindsTheStudent) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    auto w = openNew();
    // No hook is set and no reader library is configured, so opening the device fails and the form
    // is untouched.
    click(*w, "BitBtn5");  // no reader
    EXPECT_EQ(env->ui().lastText(), "打开设备失败");
    EXPECT_EQ(line(*w, "Edit3")->text(), "");

    students::IdCard card;
    // Card names arrive space-padded, and the form must trim them. Sex code "1" shows as 男 and "2"
    // as 女.
    card.name = QStringLiteral("张三           ");
    card.sexCode = QStringLiteral("1");
    card.birth = QStringLiteral("19900307");
    card.address = QStringLiteral("北京市东城区某街1号");
    card.idNumber = kStudentId;
    // The lambda captures card by reference, so the changes below take effect on the next click
    // without a new hook.
    w->setIdCardHook([&](QWidget *) { return Result<students::IdCard>(card); });
    click(*w, "BitBtn5");
    EXPECT_EQ(line(*w, "Edit3")->text(), "张三");  // without the card's padding
    EXPECT_EQ(box(*w, "ComboBox4")->currentText(), "男");
    EXPECT_EQ(line(*w, "Edit4")->text(), kStudentId);
    // Taken from the stored student.
    EXPECT_EQ(line(*w, "Edit43")->text(), "上海");
    EXPECT_EQ(box(*w, "ComboBox1")->currentText(), "C2");
    EXPECT_EQ(line(*w, "Edit41")->text(), "139");
    EXPECT_EQ(box(*w, "ComboBox31")->currentText(), "普通班");
    EXPECT_EQ(line(*w, "Edit42")->text(), "3500");
    EXPECT_EQ(box(*w, "ComboBox8")->currentText(), "总校区");

    // A card of a student not registered yet keeps the card's address.
    card.idNumber = QStringLiteral("110101199912120022");
    card.sexCode = QStringLiteral("2");
    click(*w, "BitBtn5");
    EXPECT_EQ(line(*w, "Edit43")->text(), card.address);
    EXPECT_EQ(box(*w, "ComboBox4")->currentText(), "女");
}

TEST_P(FeeEntryWindow, TheWorkstationsCardReaderFillsTheForm) {
    // The card as the reader library leaves it: UTF-16LE text in fixed fields.
    auto padded = [](const QString &s, int n) {
        // Pads with spaces to the fixed field width, e.g. a 3-character name to 15.
        return s + QString(n - s.size(), QLatin1Char(' '));
    };
    // Fields of 15, 1, 2, 8, 35, 18, 15 and 16 characters give 110 characters, which is 220 bytes.
    const QString text = padded("王小明", 15) + "2" + "01" + "19900307" +
                         padded("北京市东城区东华门大街12号", 35) + "110101199003071248" +
                         padded("北京市公安局东城分局", 15) + "2010010120300101";
    QByteArray bytes;
    // Low byte then high byte of each character is UTF-16LE. This holds for these characters
    // because all fit in one 16-bit unit.
    for (QChar c : text) bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    // Two zero bytes end the text, making 222 bytes in the file.
    bytes.append(2, '\0');
    const QString cardFile = QDir(env->home()).filePath("card.bin");
    QFile f(cardFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The environment variable points the reader library at the file, and the setting selects that
    // library over any real reader.
    qputenv("FAKE_TERMB_CARD", cardFile.toLocal8Bit());
    env->settings().setValue("idcard_library", QStringLiteral(QV_FAKE_TERMB));

    auto w = openNew();
    click(*w, "BitBtn5");
    // Unset straight after the read, so no later test picks up this card.
    qunsetenv("FAKE_TERMB_CARD");
    // An empty message list means the read raised no error.
    EXPECT_TRUE(env->ui().messages.empty()) << env->ui().lastText().toStdString();
    EXPECT_EQ(line(*w, "Edit3")->text(), "王小明");
    EXPECT_EQ(box(*w, "ComboBox4")->currentText(), "女");
    EXPECT_EQ(line(*w, "Edit43")->text(), "北京市东城区东华门大街12号");
    EXPECT_EQ(line(*w, "Edit4")->text(), "110101199003071248");
}

TEST_P(FeeEntryWindow, ChoosingFeeItemsFromTheCatalogueOrTypingANewOne) {
    auto w = openNew();
    // Not in the catalogue: quantity 1, on to the unit.
    type(*w, "Edit17", "上门接送");
    enter(*w, "Edit17");
    EXPECT_TRUE(pickListsShown.isEmpty());
    EXPECT_EQ(line(*w, "Edit19")->text(), "1");
    EXPECT_EQ(line(*w, "Edit20")->text(), "0");
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit18"));

    // From the catalogue: the picker, then name, unit, 1 and the price.
    type(*w, "Edit23", "学");
    choose = "学车押金";
    click(*w, "BitBtn7");
    EXPECT_EQ(pickListsShown, QStringList{"TFormdcsp"});
    EXPECT_EQ(line(*w, "Edit23")->text(), "学车押金");
    EXPECT_EQ(line(*w, "Edit24")->text(), "次");
    EXPECT_EQ(line(*w, "Edit25")->text(), "1");
    EXPECT_EQ(line(*w, "Edit26")->text(), "500");
    // The amount is 1 × 500, and the receipt total follows it.
    EXPECT_EQ(line(*w, "Edit27")->text(), "500");
    EXPECT_EQ(line(*w, "Edit46")->text(), "500");
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit24"));

    // The quantity drives the amount and the total.
    type(*w, "Edit25", "3");
    EXPECT_EQ(line(*w, "Edit27")->text(), "1500");
    EXPECT_EQ(line(*w, "Edit46")->text(), "1500");
    type(*w, "Edit25", "2.5");
    EXPECT_EQ(line(*w, "Edit27")->text(), "1250");
    // Letters do not get into a quantity.
    type(*w, "Edit25", "2x");
    EXPECT_EQ(line(*w, "Edit25")->text(), "2");
    // Enter in a remark does nothing.
    enter(*w, "Edit28");
    // Still one picker, the one from BitBtn7, so Enter in Edit28 opened none.
    EXPECT_EQ(pickListsShown.size(), 1);
}

TEST_P(FeeEntryWindow, ANewOperatorRegistersAStudentSavesTwoLinesAndPrints) {
    auto w = openNew();
    const QString number = line(*w, "Edit5")->text();
    type(*w, "Edit3", "王五");
    // A number whose check character is valid, unlike the one in the check-character test.
    type(*w, "Edit4", "110101199001011237");
    box(*w, "ComboBox1")->setCurrentText("C1");
    box(*w, "ComboBox4")->setCurrentText("男");
    type(*w, "Edit41", "13900000000");
    box(*w, "cbfs")->setCurrentText("微信");
    box(*w, "ComboBox8")->setCurrentText("总校区");

    type(*w, "Edit17", "学费");
    // If the picker opens, the hook takes the row named 学费.
    choose = "学费";
    enter(*w, "Edit17");
    type(*w, "Edit23", "资料");
    choose = "资料费";
    click(*w, "BitBtn7");
    type(*w, "Edit25", "2");
    // 3000 for 学费 plus 2 × 50 for 资料费.
    EXPECT_EQ(line(*w, "Edit46")->text(), "3100");

    // Answers are used in order. The only question here is the print one, answered yes.
    env->ui().answers = {true};  // print the receipt
    click(*w, "spSkinButton2");

    ASSERT_GE(env->ui().messages.size(), 2u);
    // The question is second to last because the success message follows it.
    const auto &ask = env->ui().messages[env->ui().messages.size() - 2];
    EXPECT_EQ(ask.kind, "ask");
    EXPECT_EQ(ask.text, "您确定要打印收款收据吗？");
    EXPECT_EQ(ask.title, "询问");
    EXPECT_EQ(env->ui().lastText(), "新增保存成功！");
    EXPECT_TRUE(env->ui().execed.contains("printDialog"))
        << env->ui().execed.join(",").toStdString();

    // The student row the receipt registered.
    const auto st = rows(env->db(), "select * from xjx_xyb");
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st.front()["xyxm"], "王五");
    // The initials column is filled from the name, in lower case.
    EXPECT_EQ(st.front()["pyzjh"], "ww");
    EXPECT_EQ(st.front()["sfzh"], "110101199001011237");
    EXPECT_EQ(st.front()["bmrq"], today());
    EXPECT_EQ(st.front()["skfs"], "微信");
    EXPECT_EQ(studentMoney(env->db(), "xfje", "110101199001011237"), "3100");
    EXPECT_EQ(studentMoney(env->db(), "yfkje", "110101199001011237"), "3100");
    EXPECT_EQ(studentMoney(env->db(), "qkje", "110101199001011237"), "0");
    // One fee line row per receipt line, keyed by the receipt number.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymxb where djh=:d", {{":d", number}}), 2);

    // The print tables hold this receipt.
    const auto head = rows(env->local(), "select * from tb_khb");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head.front()["djh"], number);
    EXPECT_EQ(head.front()["jkdw"], "王五");
    EXPECT_EQ(head.front()["skfs"], "微信");  // the payment method chosen, for "收款方式"
    // Money in the print tables is written with two decimals, and the total also in Chinese
    // capital figures.
    EXPECT_EQ(head.front()["zje"], "3100.00");
    EXPECT_EQ(head.front()["zjedx"], "叁仟壹佰元整");
    EXPECT_EQ(head.front()["drq"], printedDate(QDate::currentDate()));
    const auto lines = rows(env->local(), "select * from tb_mxb order by iid");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["gg"], "学费");
    EXPECT_EQ(lines[0]["je"], "3000.00");
    EXPECT_EQ(lines[0]["q1"], "3");
    EXPECT_EQ(lines[1]["gg"], "资料费");
    EXPECT_EQ(lines[1]["sl"], "2.00");
    EXPECT_EQ(lines[1]["dj"], "50.00");
    EXPECT_EQ(lines[1]["je"], "100.00");

    // The window stays for the next receipt.
    EXPECT_TRUE(w->isVisible());
    // After saving, a new number is reserved and student and item fields clear. Date, operator and
    // payment method stay, and focus returns to the date.
    EXPECT_NE(line(*w, "Edit5")->text(), number);
    EXPECT_TRUE(
        QRegularExpression(numberPattern("001")).match(line(*w, "Edit5")->text()).hasMatch());
    EXPECT_EQ(line(*w, "Edit3")->text(), "");
    EXPECT_EQ(line(*w, "Edit4")->text(), "");
    EXPECT_EQ(box(*w, "ComboBox1")->currentText(), "");
    EXPECT_EQ(line(*w, "Edit17")->text(), "");
    EXPECT_EQ(line(*w, "Edit46")->text(), "0");
    EXPECT_EQ(line(*w, "Edit1")->text(), today());
    EXPECT_EQ(line(*w, "Edit2")->text(), "admin");
    EXPECT_EQ(box(*w, "cbfs")->currentText(), "微信");
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit1"));
}

TEST_P(FeeEntryWindow, ARefusedSaveSaysWhyAndFocusesTheField) {
    auto w = openNew();
    click(*w, "spSkinButton2");
    // Checks run in order: the name first, then the branch, which for admin still reads "所有分校".
    EXPECT_EQ(env->ui().lastText(), "学员姓名不能为空！");
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit3"));
    type(*w, "Edit3", "王五");
    box(*w, "ComboBox1")->setCurrentText("C1");
    click(*w, "spSkinButton2");
    EXPECT_EQ(env->ui().lastText(), "分校名称不能为所有分校！");
    EXPECT_EQ(w->focusWidget(), box(*w, "ComboBox8"));
    // The boxes the save fills in by itself show what it filled in.
    EXPECT_EQ(box(*w, "ComboBox5")->currentText(), "否");
    EXPECT_EQ(line(*w, "Edit45")->text(), "0");
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb"), 0);
}

TEST_P(FeeEntryWindow, AWrongIdCheckCharacterIsAskedAboutBeforeTheReceiptIsSaved) {
    auto w = openNew();
    type(*w, "Edit3", "王五");
    type(*w, "Edit4", "110101199001011239");  // ends in 7
    box(*w, "ComboBox1")->setCurrentText("C1");
    box(*w, "ComboBox8")->setCurrentText("总校区");
    type(*w, "Edit46", "500");
    // With no scripted answer the question takes its default, No, and the save stops at the ID
    // field.
    click(*w, "spSkinButton2");  // no answer scripted: "No", the question's default
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_EQ(env->ui().messages[0].kind, "ask");
    EXPECT_EQ(env->ui().messages[0].text, "身份证号码校验位不正确，确定要保存吗？");
    EXPECT_EQ(w->focusWidget(), line(*w, "Edit4"));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb"), 0);
    EXPECT_EQ(count(env->db(), "select count(*) from xjx_xyb"), 0);

    // Confirmed: the receipt and the student go in; then no print.
    env->ui().answers = {true, false};
    click(*w, "spSkinButton2");
    EXPECT_EQ(env->ui().lastText(), "新增保存成功！");
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb where sfzh='110101199001011239'"), 1);
    EXPECT_EQ(count(env->db(), "select count(*) from xjx_xyb where sfzh='110101199001011239'"), 1);
}

TEST_P(FeeEntryWindow, FullWidthDigitsOfAChineseInputMethodArriveAsDigits) {
    auto w = openNew();
    QLineEdit *rebate = line(*w, "Edit45");
    rebate->setFocus();
    // Full-width digits and dot become ASCII and the full-width letter is dropped, leaving "12.5".
    for (const char *key : {"１", "２", "Ａ", "．", "５"}) pressKey(rebate, QString::fromUtf8(key));
    EXPECT_EQ(rebate->text(), "12.5");
    QLineEdit *quantity = line(*w, "Edit19");
    quantity->setFocus();
    quantity->selectAll();
    // A full-width minus is kept as "-", so the quantity may go negative. The non-digit 个 is
    // dropped.
    for (const char *key : {"－", "３", "个"}) pressKey(quantity, QString::fromUtf8(key));
    EXPECT_EQ(quantity->text(), "-3");
    QLineEdit *total = line(*w, "Edit46");
    // Cleared first, because the commit inserts at the cursor instead of replacing.
    total->clear();
    commitText(total, QStringLiteral("８００"));
    EXPECT_EQ(total->text(), "800");
}

TEST_P(FeeEntryWindow, ANumberTakenMeanwhileIsReplacedAndTheOperatorSavesAgain) {
    auto w = openNew();
    const QString number = line(*w, "Edit5")->text();
    // Another receipt is stored under the window's own number, with total 123, before the operator
    // saves.
    addStoredReceipt(env->db(), number, "220101199001010011", "123", "否");
    type(*w, "Edit3", "王五");
    type(*w, "Edit4", "110101199001011237");
    box(*w, "ComboBox1")->setCurrentText("C1");
    box(*w, "ComboBox8")->setCurrentText("总校区");
    type(*w, "Edit46", "500");
    click(*w, "spSkinButton2");
    // The save found the number taken, reserved a fresh one, reported it and stored nothing, not
    // even the student.
    const QString fresh = line(*w, "Edit5")->text();
    EXPECT_NE(fresh, number);
    EXPECT_EQ(env->ui().lastText(), texts::numberTaken(fresh));
    EXPECT_EQ(count(env->db(), "select count(*) from xjx_xyb"), 0);

    // The retry declines printing. The earlier receipt with total 123 stays unchanged under the
    // old number.
    env->ui().answers = {false};
    click(*w, "spSkinButton2");
    EXPECT_EQ(env->ui().lastText(), "新增保存成功！");
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb where djh=:d", {{":d", fresh}}), 1);
    EXPECT_EQ(
        count(env->db(), "select count(*) from jx_fyb where djh=:d and zje=123", {{":d", number}}),
        1);
}

TEST_P(FeeEntryWindow, ChangingAStoredReceiptReplacesItAndCloses) {
    addStudent(env->db(), kStudentId, "张三", "3000");
    FeeReceipt r = validReceipt("CW240305001001", "800");
    r.lines[1] = {"资料费", "本", "1", "50", "", ""};
    // 800 from the valid receipt plus the replaced line of 1 × 50, so the stored total and paid
    // amount become 850.
    r.recompute();
    ASSERT_TRUE(saveFeeReceipt(env->db(), r, newReceipt()));
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "850");

    QStringList saved;
    int shown = 0;
    // Drives the modal window from inside exec. It checks the loaded receipt, changes the 资料费
    // quantity to 3 (total 800 + 150 = 950), saves without printing, and returns the result the
    // save left on the window.
    env->ui().onExec = [&](QDialog *d) -> int {
        auto *w = qobject_cast<TFormxysfgl *>(d);
        if (!w) return int(QDialog::Rejected);
        ++shown;
        EXPECT_TRUE(w->isChanging());
        EXPECT_EQ(line(*w, "Edit5")->text(), "CW240305001001");
        EXPECT_EQ(line(*w, "Edit1")->text(), "2024-03-05");
        EXPECT_EQ(line(*w, "Edit3")->text(), "张三");
        EXPECT_EQ(line(*w, "Edit43")->text(), "上海");
        EXPECT_EQ(box(*w, "ComboBox31")->currentText(), "普通班");
        EXPECT_EQ(line(*w, "Edit42")->text(), "3500");
        EXPECT_EQ(line(*w, "Edit23")->text(), "资料费");
        EXPECT_EQ(line(*w, "Edit46")->text(), "850");
        type(*w, "Edit25", "3");
        EXPECT_EQ(line(*w, "Edit46")->text(), "950");
        env->ui().answers = {false};
        click(*w, "spSkinButton2");
        return w->result();
    };
    // The callback receives each number saved. It fires once for the changed receipt.
    const int result = openFeeEntryForReceipt(env->ctx(), nullptr, "CW240305001001",
                                              [&](const QString &djh) { saved << djh; });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(env->ui().lastText(), "修改成功！");
    EXPECT_EQ(saved, QStringList{"CW240305001001"});
    // Still one receipt: the change replaces it rather than adding another.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb"), 1);
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymxb where mc='资料费' and sl=3"), 1);
    EXPECT_EQ(studentMoney(env->db(), "yfkje"), "950");
    // 3000, given when the student was added, less the 950 now paid leaves 2050.
    EXPECT_EQ(studentMoney(env->db(), "qkje"), "2050");

    // A receipt deleted meanwhile cannot be opened.
    env->ui().messages.clear();
    EXPECT_EQ(openFeeEntryForReceipt(env->ctx(), nullptr, "CW999999999999"),
              int(QDialog::Rejected));
    EXPECT_EQ(env->ui().lastText(), "没有查询到您要的数据！");
    // The hook did not run again, since no window was shown for the missing number.
    EXPECT_EQ(shown, 1);
}

TEST_P(FeeEntryWindow, PreviewAndTemplateButtons) {
    auto w = openNew();
    click(*w, "sp3");
    // The preview uses the same checks as saving, name first.
    EXPECT_EQ(env->ui().lastText(), "学员姓名不能为空！");
    type(*w, "Edit3", "王五");
    box(*w, "ComboBox1")->setCurrentText("C1");
    line(*w, "Edit46")->clear();
    click(*w, "sp3");
    // An empty total is refused, reset to 0, and no preview opens.
    EXPECT_EQ(env->ui().lastText(), "请输入金额！");
    EXPECT_EQ(line(*w, "Edit46")->text(), "0");
    EXPECT_FALSE(env->ui().execed.contains("ReportPreview"));

    type(*w, "Edit17", "学费");
    choose = "学费";
    enter(*w, "Edit17");
    click(*w, "sp3");
    EXPECT_TRUE(env->ui().execed.contains("ReportPreview"))
        << env->ui().execed.join(",").toStdString();
    // The preview fills the local print tables with this receipt's total.
    EXPECT_EQ(rows(env->local(), "select * from tb_khb").front()["zje"], "3000.00");
    // Nothing is stored by a preview.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb"), 0);

    // The template button opens the designer, which the hook rejects.
    click(*w, "sp4");
    EXPECT_TRUE(env->ui().execed.contains("ReportDesigner"))
        << env->ui().execed.join(",").toStdString();
}

TEST_P(FeeEntryWindow, NoChineseTextIsCut) {
    // The longest name and items available, so the widest texts are on screen when measured.
    addStudent(env->db(), kStudentId, "欧阳明轩", "3000");
    auto w = openNew();
    type(*w, "Edit3", "欧阳明轩");
    enter(*w, "Edit3");
    box(*w, "cbfs")->setCurrentText("银行卡");
    box(*w, "ComboBox3")->setCurrentText("王教练");
    type(*w, "Edit17", "学");
    choose = "学车押金";
    enter(*w, "Edit17");
    type(*w, "Edit23", "资料");
    choose = "资料费";
    enter(*w, "Edit23");
    // Waits until the window is really shown, so widget sizes are final before the fonts are
    // measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(cutCaptions(w.get()), QStringList());
    // The image is written for one backend only, so the two runs do not write the same file twice.
    // The directory can be set through the environment and defaults to /tmp.
    if (GetParam() == Backend::Sqlite) {
        const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", "/tmp");
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath("fee.png")));
    }
}

// Runs every test above once for each backend that GetParam() can return.
QV_BOTH_BACKENDS(FeeEntryWindow);

// The keyboard rules every dialog gets when it is shown through the seam: the walk in
// reading order by Tab and by Enter, Ctrl+S, and Esc on a changed form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/form_keys.h"
#include "app/ui/named_button.h"
#include "support/keyboard.h"
#include "support/scripted_interaction.h"

using namespace qv;
using qv::test::focused;
using qv::test::ScriptedInteraction;
using qv::test::walk;

namespace {

// A form whose fields are made in another order than they are read:
//   row 0:  c  b(read-only)  a
//   row 1:  d(combo)  [读卡 button]  e(check box)
//   a tab page with f, then 保存 and 返回.
struct Form {
    QDialog dialog;
    QLineEdit *a, *b, *c, *f;
    QComboBox *d;
    QCheckBox *e;
    QPushButton *card, *save, *back;
    int saves = 0;

    Form() {
        dialog.setObjectName("Form");
        auto *grid = new QGridLayout;
        f = new QLineEdit(&dialog);
        e = new QCheckBox("e", &dialog);
        a = new QLineEdit(&dialog);
        b = new QLineEdit(&dialog);
        c = new QLineEdit(&dialog);
        d = new QComboBox(&dialog);
        d->setEditable(true);
        card = namedButton(&dialog, "card", "读卡");
        save = namedButton(&dialog, "save", "保存");
        back = namedButton(&dialog, "back", "返回");
        b->setReadOnly(true);
        for (auto [w, name] : {std::pair<QWidget *, const char *>{a, "a"},
                               {b, "b"},
                               {c, "c"},
                               {d, "d"},
                               {e, "e"},
                               {f, "f"}})
            w->setObjectName(name);
        grid->addWidget(c, 0, 0);
        grid->addWidget(b, 0, 1);
        grid->addWidget(a, 0, 2);
        grid->addWidget(d, 1, 0);
        grid->addWidget(card, 1, 1);
        grid->addWidget(e, 1, 2);
        auto *tabs = new QTabWidget(&dialog);
        auto *page = new QWidget;
        (new QVBoxLayout(page))->addWidget(f);
        tabs->addTab(page, "page");
        f->setParent(page);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(save);
        buttons->addWidget(back);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addWidget(tabs);
        layout->addLayout(buttons);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saves; });
        QObject::connect(back, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
};

}  // namespace

TEST(FormKeys, TabAndEnterWalkTheFieldsInReadingOrderPassingReadOnlyBoxes) {
    Form form;
    ScriptedInteraction ui;
    QStringList opened, tabs, backTabs, enters, shiftEnters;
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        opened << focused();
        // Tab stops on buttons too; Enter only on what can be typed or chosen.
        tabs = walk(Qt::Key_Tab, 7);
        backTabs = walk(Qt::Key_Backtab, 3);
        form.c->setFocus();
        enters = walk(Qt::Key_Return, 5);
        shiftEnters = walk(Qt::Key_Enter, 3, Qt::ShiftModifier);
        return int(QDialog::Rejected);
    };
    ui.exec(&form.dialog);
    EXPECT_EQ(opened, QStringList{"c"}) << "the first field has the focus on opening";
    EXPECT_EQ(tabs, (QStringList{"a", "d", "card", "e", "f", "save", "back"}));
    EXPECT_EQ(backTabs, (QStringList{"save", "f", "e"}));
    EXPECT_EQ(enters, (QStringList{"a", "d", "e", "f", "c"}));
    EXPECT_EQ(shiftEnters, (QStringList{"f", "e", "d"}));

    // A box the window makes editable later joins both walks; read-only again, it leaves.
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        form.b->setReadOnly(false);
        form.c->setFocus();
        enters = walk(Qt::Key_Return, 1);
        form.b->setReadOnly(true);
        form.c->setFocus();
        tabs = walk(Qt::Key_Tab, 1);
        return int(QDialog::Rejected);
    };
    ui.exec(&form.dialog);
    EXPECT_EQ(enters, QStringList{"b"});
    EXPECT_EQ(tabs, QStringList{"a"});
}

TEST(FormKeys, EnterOnAButtonPressesItAndAMoveTheWindowMadeItselfStands) {
    Form form;
    ScriptedInteraction ui;
    // The window's own Enter rule: from a, straight to the tab page's field.
    QObject::connect(form.a, &QLineEdit::returnPressed, [&] { form.f->setFocus(); });
    QStringList enters;
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        form.a->setFocus();
        enters = walk(Qt::Key_Return, 1);
        form.save->setFocus();
        QTest::keyClick(form.save, Qt::Key_Return);
        return int(QDialog::Rejected);
    };
    ui.exec(&form.dialog);
    EXPECT_EQ(enters, QStringList{"f"});
    EXPECT_EQ(form.saves, 1);
}

TEST(FormKeys, CtrlSSavesAndEscAsksOnlyWhenTheFormWasChanged) {
    Form form;
    ScriptedInteraction ui;
    form.a->setText("as opened");
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // Unchanged: Esc closes at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return d->result();
    };
    ui.exec(&form.dialog);
    EXPECT_EQ(form.saves, 1);
    EXPECT_TRUE(form.save->toolTip().contains("Ctrl+S"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(form.dialog.isVisible());

    // Changed: asked; No keeps the form, Yes lets it go.
    ui.answers = {false, true};
    bool keptAfterNo = false;
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        form.c->setFocus();
        QTest::keyClicks(form.c, "ww");
        QTest::keyClick(form.c, Qt::Key_Escape);
        keptAfterNo = d->isVisible();
        QTest::keyClick(form.c, Qt::Key_Escape);
        return d->result();
    };
    ui.exec(&form.dialog);
    EXPECT_TRUE(keptAfterNo);
    EXPECT_FALSE(form.dialog.isVisible());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, "ask");
    EXPECT_EQ(ui.messages[0].text, "所做的修改还没有保存，确定要放弃吗？");

    // A form that stays open after its save holds nothing unsaved afterwards; what the
    // window writes into read-only boxes is no change either.
    ui.messages.clear();
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        form.c->setFocus();
        QTest::keyClicks(form.c, "zl");
        markFormSaved(d);
        form.b->setText("CW001");
        QTest::keyClick(form.c, Qt::Key_Escape);
        return d->result();
    };
    ui.exec(&form.dialog);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(form.dialog.isVisible());
}

TEST(FormKeys, ADialogWithoutASaveButtonLeavesCtrlSAndEscAlone) {
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    ScriptedInteraction ui;
    ui.onExec = [&](QDialog *d) {
        QApplication::setActiveWindow(d);
        QTest::keyClicks(edit, "x");
        QTest::keyClick(edit, Qt::Key_Escape);
        return d->result();
    };
    ui.exec(&dialog);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(dialog.isVisible());
}

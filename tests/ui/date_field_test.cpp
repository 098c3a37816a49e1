#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/date_field.h"
#include "support/printers.h"
#include "support/scripted_interaction.h"
#include "ui_context.h"

using namespace qv;

namespace {

// Remembers the date each picker was opened on.
class PickerLog : public test::ScriptedInteraction {
public:
    std::optional<QDate> pickDate(QWidget *parent, const QDate &start) override {
        starts << start;
        return ScriptedInteraction::pickDate(parent, start);
    }
    QList<QDate> starts;
};

// A dialog with a field before the date, the date field, a field after it and a
// default button that Enter must not reach.
class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QDialog>();
        before = new QLineEdit(window.get());
        field = new DateField(local.ctx, QStringLiteral("Edit3"), window.get());
        after = new QLineEdit(window.get());
        auto *ok = new QPushButton(QStringLiteral("确定"), window.get());
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, window.get(), &QDialog::accept);
        auto *layout = new QVBoxLayout(window.get());
        for (QWidget *w : std::initializer_list<QWidget *>{before, field, after, ok})
            layout->addWidget(w);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        before->setFocus();
    }

    QLineEdit *edit() const { return window->findChild<QLineEdit *>("Edit3"); }
    QToolButton *button() const { return field->button(); }
    void enterDateField() {
        edit()->setFocus();
        ASSERT_TRUE(edit()->hasFocus());
    }

    test::LocalContext<PickerLog> local;
    PickerLog &ui = local.ui;
    std::unique_ptr<QDialog> window;
    QLineEdit *before = nullptr;
    DateField *field = nullptr;
    QLineEdit *after = nullptr;
};

}  // namespace

TEST_F(DateFieldTest, ButtonShowsOnlyWhileTheFieldHasTheFocus) {
    ASSERT_NE(edit(), nullptr);
    EXPECT_EQ(button()->text(), QStringLiteral(">>>"));
    EXPECT_FALSE(button()->isVisible());

    enterDateField();
    EXPECT_TRUE(button()->isVisible());

    after->setFocus();
    EXPECT_FALSE(button()->isVisible());

    enterDateField();
    EXPECT_TRUE(button()->isVisible());
    QTest::keyClick(edit(), Qt::Key_Tab);
    EXPECT_FALSE(button()->isVisible());
    EXPECT_TRUE(after->hasFocus()) << "the button is not a stop between the field and the next";

    enterDateField();
    before->setFocus();
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(DateFieldTest, EnterMovesToTheNextFieldWithoutClosingTheWindow) {
    enterDateField();
    edit()->setText(QStringLiteral("2024-03-05"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_FALSE(button()->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->result(), 0);
    EXPECT_EQ(ui.datePicks, 0);
}

TEST_F(DateFieldTest, PickedDateIsWrittenAndTheFocusMovesOn) {
    enterDateField();
    ui.dates.push_back(QDate(2024, 3, 6));
    QTest::mouseClick(button(), Qt::LeftButton);

    EXPECT_EQ(ui.datePicks, 1);
    EXPECT_EQ(field->text(), QStringLiteral("2024-03-06"));
    EXPECT_EQ(field->date(), QDate(2024, 3, 6));
    EXPECT_TRUE(after->hasFocus());
    EXPECT_FALSE(button()->isVisible());
}

TEST_F(DateFieldTest, CancelledPickerKeepsTheText) {
    edit()->setText(QStringLiteral("2023-12-01"));
    enterDateField();
    ui.dates.push_back(std::nullopt);
    QTest::mouseClick(button(), Qt::LeftButton);

    EXPECT_EQ(ui.datePicks, 1);
    EXPECT_EQ(field->text(), QStringLiteral("2023-12-01"));
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_FALSE(button()->isVisible()) << "hidden after the picker in every case";
}

TEST_F(DateFieldTest, PickerOpensOnTheFieldsDateOrToday) {
    const struct {
        const char *text;
        QDate start;
    } cases[] = {
        {"2023-12-01", QDate(2023, 12, 1)},
        {"", QDate::currentDate()},
        {"2023-13-01", QDate::currentDate()},  // not a date
        {"01.12.2023", QDate::currentDate()},
    };
    for (const auto &c : cases) {
        ui.starts.clear();
        field->setText(QString::fromUtf8(c.text));
        enterDateField();
        ui.dates.push_back(std::nullopt);
        field->pick();
        ASSERT_EQ(ui.starts.size(), 1) << c.text;
        EXPECT_EQ(ui.starts.first(), c.start) << c.text;
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
    }
}

// The access right and the rights template forms opened from their books' windows: only the two
// flags of a right are edited, a press already counts as a change, only users with full rights
// write either book; the template's default rights only in the payroll edition; the help topics of
// the template numbered by Ctrl+H (asked first, full rights only, all or nothing).

#include "windows/references/tReferencesFixture.h"

#include "windows/elementforms/uR0026RefForm.h"
#include "windows/elementforms/uR0027RefForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

const QString kRights = QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА");
const QString kTemplate = QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН");

// The template's rows below the top level and their topics before the numbering.
const char* const kTemplateRows[] = {
    // Top-level groups and an element at the top: their topics stay.
    "(9701, 0, '01', 'Справочники', '0', 1200000)",
    "(9702, 0, '02', 'Отчеты', '0', 3400000)",
    "(9703, 0, '03', 'Сервис', '0', 1210017)",
    "(9704, 0, '04', 'Переиндексация', '1', 0)",
    // Below them.
    "(9711, 9701, '3', 'Группа справочников', '0', 5)",
    "(9712, 9711, '15', 'Договоры', '1', 0)",
    "(9713, 9701, '15', 'Контрагенты', '1', 0)",
    "(9714, 9701, '', 'Без кода', '1', 777)",
    "(9715, 9701, 'X9Y', 'Код не из цифр', '1', 0)",
    "(9716, 9701, '17', 'Занятый группой номер', '1', 0)",
    "(9721, 9702, 'О-15', 'Баланс', '1', 0)",
};

}  // namespace

class RightsForms : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        static bool rows = false;
        if (!rows) {
            QStringList statements{QStringLiteral("INSERT INTO SET0108 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_, ISREAD_, ISWRITE_) "
                                                  "VALUES (9601, 0, 'ОТЧЕТ.Б', 'Отчет Б', '1', 'ОТЧЕТ.Б', '1', '0')")};
            for (const char* row : kTemplateRows)
                statements << QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, HELPCONT_) VALUES %1")
                                  .arg(QString::fromUtf8(row));
            Config->Exec(statements);
            rows = true;
        }
    }
    void TearDown() override
    {
        if (Config)
            Config->Console->FullRightsHook = nullptr;
    }

    template <class Form>
    Form* OpenRow(TReferenceForm*& list, const QString& key, int id)
    {
        // Every row of the tree in one list.
        list = OpenBook(key, [](TReference* book) { book->ListMode = true; });
        if (!list)
            return nullptr;
        EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        list->ctListDataSourceDataChange();
        return qobject_cast<Form*>(list->OpenElement(1));
    }

    void Close(QWidget* form, TReferenceForm* list)
    {
        {
            TScriptedMessageBoxes boxes{IDNO};
            form->close();
            RunCloseQueue();
            boxes.DiscardPending();
        }
        list->close();
        Flush();
    }

    // The topics of the template's rows below the top level, "id=topic" in id order, and of the
    // top-level groups.
    static QString Topics()
    {
        QStringList topics;
        for (const char* row : kTemplateRows) {
            const int id = QString::fromUtf8(row).mid(1, 4).toInt();
            topics << QStringLiteral("%1=%2").arg(id).arg(Stored(kTemplate, id, QStringLiteral("HELPCONT_")));
        }
        return topics.join(QLatin1Char(' '));
    }
};

TEST(HelpTopicNumber, GroupDigitsElementFlagAndCodeDigits)
{
    struct TCase
    {
        qint64 Group;
        bool Element;
        const char* Code;
        int Number;
    };
    const TCase cases[] = {
        {1200000, true, "15", 1210015},      // "12", "1", "0015"
        {1200000, false, "3", 1200003},      // "12", "0", "0003"
        {12345, true, "7", 10007},           // five digits or fewer: "00"
        {123456, false, "12", 100012},       // "1" padded: "01"
        {99999999, true, "1", 9910001},      // the first two of what is left
        {0, true, "5", 10005},
        {1200000, true, "О-15", 1210015},    // leading non-digits dropped
        {1200000, true, "123456", 1211234},  // the first four
        {1200000, true, "АБВ", 1210000},     // no digits: "0000"
        {1200000, true, "12Б", 1210000},     // not all digits: zeros, never an error
        {1200000, true, " 42 ", 1210042},    // the stored blanks aside
        {-1200000, true, "1", 10001},        // a group topic that is no number of digits
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TR0027RefForm::HelpTopicNumber(c.Group, c.Element, QString::fromUtf8(c.Code)), c.Number) << c.Group << " " << c.Code;
}

TEST_F(RightsForms, ARightEditsOnlyItsFlagsAndAPressCountsAsAChange)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0026RefForm>(list, kRights, 9601);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
    auto* read = form->Control<QCheckBox>("ctDBCheckBoxRead");
    auto* write = form->Control<QCheckBox>("ctDBCheckBoxWrite");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(read->text(), QStringLiteral("Доступ, чтение"));
    EXPECT_EQ(write->text(), QStringLiteral("Корректировка"));
    EXPECT_TRUE(read->isChecked());
    EXPECT_FALSE(write->isChecked());
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdWrite->isEnabled());
    // The press alone, before any release changes the flag.
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(write->isEnabled());
    ASSERT_TRUE(write->isVisible());
    const QPoint box(5, write->height() / 2);   // on the box itself
    QTest::mousePress(write, Qt::LeftButton, {}, box);
    EXPECT_FALSE(write->isChecked());
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdWrite->isEnabled());
    QTest::mouseRelease(write, Qt::LeftButton, {}, box);
    EXPECT_TRUE(write->isChecked());
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(kRights, 9601, QStringLiteral("ISREAD_,ISWRITE_")), QStringLiteral("1|1"));
}

TEST_F(RightsForms, OnlyFullRightsWriteARightOrATemplateObject)
{
    Config->Console->FullRightsHook = [] { return false; };
    struct TCase
    {
        QString Key;
        int Id;
        const char* Box;
        QString Columns;
        QString Before;
    };
    for (const TCase& c : {TCase{kRights, 9601, "ctDBCheckBoxRead", QStringLiteral("ISREAD_"), Stored(kRights, 9601, QStringLiteral("ISREAD_"))},
                           TCase{kTemplate, 9712, nullptr, QStringLiteral("KIND_"), Stored(kTemplate, 9712, QStringLiteral("KIND_"))}}) {
        SCOPED_TRACE(c.Key.toStdString());
        TReferenceForm* list = nullptr;
        auto* form = OpenRow<TDataElementRefForm>(list, c.Key, c.Id);
        ASSERT_NE(form, nullptr);
        if (c.Box)
            form->Control<QCheckBox>(c.Box)->toggle();
        else
            form->Control<QLineEdit>("ctDBEditKind")->setText(QStringLiteral("СЕРВИС.ПЕРЕИНДЕКСАЦИЯ"));
        form->MarkModified();
        {
            TScriptedMessageBoxes boxes{IDOK};
            EXPECT_FALSE(form->cmdWriteExecute());
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недостаточно прав для изменения прав доступа!"));
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
        }
        Close(form, list);
        EXPECT_EQ(Stored(c.Key, c.Id, c.Columns), c.Before);
    }
}

TEST_F(RightsForms, TheTemplateShowsItsDefaultRightsOnlyInThePayrollEdition)
{
    for (const bool payroll : {false, true}) {
        SCOPED_TRACE(payroll);
        Config->Console->ApplicationKind = payroll ? QStringLiteral("ЛОРТ") : QString();
        TReferenceForm* list = nullptr;
        auto* form = OpenRow<TR0027RefForm>(list, kTemplate, 9712);
        ASSERT_NE(form, nullptr);
        EXPECT_NE(form->Control<QLineEdit>("ctDBEditKind"), nullptr);
        EXPECT_NE(form->Control<QLineEdit>("ctDBEditHelpContext"), nullptr);
        auto* group = form->Control<QGroupBox>("ctGroupBoxKadrReadWrite");
        EXPECT_EQ(group != nullptr, payroll);
        if (group) {
            EXPECT_EQ(group->title(), QStringLiteral(" Кадры (доступ) "));
            EXPECT_NE(form->Control<QCheckBox>("ctDBCheckBoxIsRead"), nullptr);
            EXPECT_NE(form->Control<QCheckBox>("ctDBCheckBoxIsWrite"), nullptr);
        }
        // The hidden command is on the form, not on its menu.
        ASSERT_NE(form->cmdGnerateHelpCont, nullptr);
        EXPECT_EQ(form->cmdGnerateHelpCont->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        EXPECT_TRUE(form->actions().contains(form->cmdGnerateHelpCont));
        Close(form, list);
    }
    Config->Console->ApplicationKind.clear();
}

TEST_F(RightsForms, NumberingIsAskedAndNeedsFullRights)
{
    const QString before = Topics();
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0027RefForm>(list, kTemplate, 9712);
    ASSERT_NE(form, nullptr);
    {
        TScriptedMessageBoxes boxes{IDNO};
        EXPECT_EQ(form->cmdGnerateHelpContExecute(), -1);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Пронумеровать контексты помощи всего шаблона прав доступа?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Шаблон прав доступа"));
    }
    Config->Console->FullRightsHook = [] { return false; };
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_EQ(form->cmdGnerateHelpContExecute(), -1);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недостаточно прав для изменения прав доступа!"));
    }
    Config->Console->FullRightsHook = nullptr;
    Close(form, list);
    EXPECT_EQ(Topics(), before);
}

TEST_F(RightsForms, NumberingFailingOnOneRowChangesNoRow)
{
    const QString before = Topics();
    Config->Exec({QStringLiteral("CREATE EXCEPTION DN_TEST_REFUSED 'refused'"),
                  QStringLiteral("CREATE TRIGGER DN_TEST_REFUSE FOR SET0105 BEFORE UPDATE AS BEGIN "
                                 "IF (NEW.ID_ = 9721) THEN EXCEPTION DN_TEST_REFUSED; END")});
    QString error;
    {
        // (The data layer may report the refused row on its way.)
        TScriptedMessageBoxes quiet{IDOK, IDOK, IDOK};
        EXPECT_EQ(TR0027RefForm::NumberHelpTopics(&error), -1);
        quiet.DiscardPending();
    }
    EXPECT_FALSE(error.isEmpty());
    Config->Exec({QStringLiteral("DROP TRIGGER DN_TEST_REFUSE"), QStringLiteral("DROP EXCEPTION DN_TEST_REFUSED")});
    EXPECT_EQ(Topics(), before);
}

TEST_F(RightsForms, CtrlHNumbersTheWholeTemplateOnce)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0027RefForm>(list, kTemplate, 9712);
    ASSERT_NE(form, nullptr);
    {
        TScriptedMessageBoxes boxes{IDYES, IDOK};
        EXPECT_GE(form->cmdGnerateHelpContExecute(), 6);
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_TRUE(boxes.Asked()[1].Text.startsWith(QStringLiteral("Контексты помощи пронумерованы: "))) << boxes.Asked()[1].Text.toStdString();
    }
    // The record on the screen shows its new topic.
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditHelpContext")->text().trimmed(), QStringLiteral("1210015"));
    Close(form, list);
    const QString numbered = QStringLiteral(
        "9701=1200000 9702=3400000 9703=1210017 9704=0 "  // the top level keeps its topics
        "9711=1200003 9712=1210015 "
        "9713=1210016 "                            // 1210015 taken by the row before
        "9714=0 "                                  // no code: none
        "9715=1210000 "                            // "9Y" is no number: zeros
        "9716=1210018 "                            // 1210017 is a top-level group's
        "9721=3410015");
    EXPECT_EQ(Topics(), numbered);
    // A second run gives the same numbers.
    {
        TScriptedMessageBoxes quiet;
        EXPECT_GE(TR0027RefForm::NumberHelpTopics(), 6);
    }
    EXPECT_EQ(Topics(), numbered);
}

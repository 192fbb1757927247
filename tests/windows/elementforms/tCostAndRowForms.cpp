// The cost-item form of the ten books of cost accounts (the extra column each book has, the mode
// deciding between the ENVD group and the КОСГУ detail), the form of the operations of table rows
// (accounts admitting groups, the lists of admissible accounts checked in a dialog), the
// revaluation coefficients bound by year and the child's form with its fee terms.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "windows/elementforms/uNamedRowRefForm.h"
#include "windows/elementforms/uR0013RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace {

// A new element of the book opened from its window.
template <class Form = TCustomElementRefForm>
Form* NewElementOf(TReferenceForm* list)
{
    // A null list and an element window of another class both come back as null, so one ASSERT_NE
    // in the caller covers both. Mode 4 is the one these tests use to make a new row.
    return list ? qobject_cast<Form*>(list->OpenElement(4)) : nullptr;
}

}  // namespace

// One body of checks serves both modes: the flag picks the base suite, and the aliases below name
// the two fixtures. The base depends on the template parameter, so its members are reached through
// Suite:: or a using-declaration.
template <bool Budget>
class CostAndRowFormsOf : public TReferencesSuiteOf<Budget>
{
protected:
    using Suite = TReferencesSuiteOf<Budget>;
    using Suite::Config;
    // GTEST_SKIP returns at once, so without a configuration the forms are not registered and the
    // test body does not run.
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }

    // The cost-item form of a book: which of the extra controls it shows.
    void ShowsItsOwnControls(const QString& book, const QString& check, bool envd, bool kosgu)
    {
        // The helper runs for several books in one test, and the trace names the book that failed.
        // An ASSERT leaves only this helper, so the books after it are still checked.
        SCOPED_TRACE(book.toStdString());
        TReferenceForm* list = Suite::OpenBook(book);
        ASSERT_NE(list, nullptr);
        auto* form = NewElementOf<TDataElementRefForm>(list);
        ASSERT_NE(form, nullptr);
        // The same C++ class can stand for several named forms, so the form name is checked as
        // well as the class.
        EXPECT_EQ(form->FormClass, QStringLiteral("TR0301RefForm"));
        EXPECT_NE(form->template Control<TEnumChoiceFrame>("ctEnumChoiceFrameVidRash"), nullptr);
        // An empty caption stands for "no check box": a missing control yields QString(), which
        // equals the empty text passed for such a book. One comparison so covers both presence and
        // caption.
        auto* same = form->template Control<QCheckBox>("ctDBCheckBoxIsSame");
        EXPECT_EQ(same ? same->text() : QString(), check);
        EXPECT_EQ(form->template Control<QGroupBox>("ctDBRadioGroupENVD") != nullptr, envd);
        EXPECT_EQ(form->template Control<TRefChoiceFrame>("ctRefChoiceFrameDKOSGU") != nullptr, kosgu);
        // Only the controls of the book's own columns are bound: no other column is asked for.
        for (const auto& b : form->Bindings())
            EXPECT_NE(form->FReference->MainDataSet->ctClientDataSet1->FindField(b.Column), nullptr) << b.Column.toStdString();
        form->ctDBEditCode->setText(QStringLiteral("СЗ1"));
        form->ctDBEditDescr->setText(QStringLiteral("Статья"));
        form->MarkModified();
        // click() is used instead of setChecked() because it also emits clicked(), as the user's
        // press does.
        if (same) {
            same->click();
            EXPECT_TRUE(form->WriteNeeded());
        }
        // The row must be written before its column is read back, so a refused write ends the
        // check here.
        ASSERT_TRUE(form->cmdWriteExecute());
        if (same) {
            // The extra column is taken to be the last one bound. A binding added after it would
            // make this check read another column.
            const QString column = form->Bindings().last().Column;
            EXPECT_EQ(Suite::Stored(book, form->FReference->GetCurrentItem(false), column), QStringLiteral("1")) << column.toStdString();
        }
        // The element form goes before the list it was opened from, and the queue is flushed so
        // that the next book starts without their windows.
        form->close();
        list->close();
        Suite::Flush();
    }
};

using CostAndRowForms = CostAndRowFormsOf<false>;
using CostAndRowFormsBudget = CostAndRowFormsOf<true>;

// Three books have a check box with their own caption, one has no extra control, and the general
// book swaps the check box for a group.
TEST_F(CostAndRowForms, ACostItemShowsTheExtraColumnOfItsBookOnly)
{
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), QStringLiteral("База распределения косвенных расходов"), false, false);
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕХОЗЯЙСТВ"), QStringLiteral("Расходы по ЕСН"), false, false);
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_ИЗДЕРЖЕК_ОБРАЩЕНИЯ"), QStringLiteral("Списывать пропорц.остатку товаров"), false, false);
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_СТРОИТЕЛЬСТВО"), QString(), false, false);
    // The general book: the ENVD group outside budget mode.
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), QString(), true, false);
}

TEST_F(CostAndRowFormsBudget, TheGeneralCostItemShowsTheKosguDetailInBudgetMode)
{
    // The same book as in the last check of the other mode, with the two flags exchanged: the
    // detail is there and the ENVD group is not.
    ShowsItsOwnControls(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), QString(), false, true);
}

TEST_F(CostAndRowForms, ATableRowOperationChecksItsAccountListsInADialog)
{
    // Each code is trimmed and followed by ";", the last one too: " 60.01 " becomes "60.01;",
    // while no codes at all give an empty text rather than a lone ";".
    const struct
    {
        QStringList Codes;
        QString List;
    } lists[] = {{{"20", "26"}, "20;26;"}, {{}, ""}, {{" 60.01 "}, "60.01;"}};
    for (const auto& l : lists)
        EXPECT_EQ(TR0013RefForm::AccountList(l.Codes), l.List);
    // The lists are numbered from 1; a number past the fourth gives an empty column name.
    EXPECT_EQ(TR0013RefForm::AccountListColumn(1), QStringLiteral("_ACCDOBS_"));
    EXPECT_EQ(TR0013RefForm::AccountListColumn(4), QStringLiteral("_ACCDONS_"));
    EXPECT_TRUE(TR0013RefForm::AccountListColumn(5).isEmpty());

    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"));
    ASSERT_NE(list, nullptr);
    auto* form = NewElementOf<TR0013RefForm>(list);
    ASSERT_NE(form, nullptr);
    // Three pages, the first one shown; the defaults and restrictions admit groups.
    ASSERT_EQ(form->ctPageControl->count(), 3);
    EXPECT_EQ(form->ctPageControl->currentIndex(), 0);
    EXPECT_EQ(form->ctPageControl->tabText(0), QStringLiteral("Общее"));
    EXPECT_EQ(form->ctPageControl->tabText(1), QStringLiteral("Настройка счетов"));
    EXPECT_EQ(form->ctPageControl->tabText(2), QStringLiteral("Доп.ограничения"));
    for (const char* name : {"ctRefChoiceFrameFltrAccount", "ctRefChoiceFrameCorFltrAccount", "ctRefChoiceFrameDopFltrAccount",
                             "ctRefChoiceFrameNUFltrAccount"}) {
        auto* frame = form->Control<TRefChoiceFrame>(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_TRUE(frame->IncludeGroup) << name;
        // A frame may have no book of its own yet; where it has one, the book must admit groups as
        // well as the frame.
        if (frame->Reference)
            EXPECT_TRUE(frame->Reference->IncludeGroupsFlag) << name;
    }
    for (const char* name : {"ctAnalitFrameBS", "ctAnalitFrameKS", "ctAnalitFrameDS", "ctAnalitFrameNS"}) {
        auto* frame = form->Control<TAnalitFrame>(name);
        ASSERT_NE(frame, nullptr) << name;
        ASSERT_NE(frame->ctAccountFrame, nullptr) << name;
        EXPECT_TRUE(frame->ctAccountFrame->IncludeGroup) << name;
    }

    // The dialog lists the chart by code with the names; two accounts checked are stored each
    // followed by ";".
    form->ctDBEditCode->setText(QStringLiteral("ОТ1"));
    form->ctDBEditDescr->setText(QStringLiteral("Расход материалов"));
    QStringList offered;
    auto check = [&offered](QStringList codes) {
        return [&offered, codes](QDialog& dialog) {
            // The cast is not checked at run time, so this runner may be installed only around a
            // click that opens the account list.
            auto& checks = static_cast<TChoiceCheckListBoxForm&>(dialog);
            EXPECT_EQ(checks.windowTitle(), QStringLiteral("Выбор счетов"));
            EXPECT_EQ(checks.ctBitBtnChoose->text(), QStringLiteral("Выбрать"));
            offered.clear();
            for (int i = 0; i < checks.ctCheckListBox->count(); ++i) {
                QListWidgetItem* item = checks.ctCheckListBox->item(i);
                // The code is the text before the first blank, so a code containing a blank would
                // be cut short.
                const QString code = item->text().section(QLatin1Char(' '), 0, 0);
                offered << item->text();
                // Each item is set explicitly, so ticks the dialog came up with do not survive; an
                // empty list of codes therefore unticks everything.
                item->setCheckState(codes.contains(code) ? Qt::Checked : Qt::Unchecked);
            }
            // 1 is QDialog::Accepted; the cancelled case further down returns 0.
            return 1;
        };
    };
    // The runner is replaced for this one click and put back right after it, so no later dialog is
    // answered by it. The codes are given out of the chart's order on purpose, as the result is
    // expected in that order.
    TModalRunner previous = SetModalRunner(check({QStringLiteral("60.01"), QStringLiteral("205.11")}));
    form->findChild<QPushButton*>(QStringLiteral("ctButtonCorAccount"))->click();
    SetModalRunner(previous);
    // An empty list would pass the order check below without proving anything; it would also mean
    // that the dialog was not shown.
    ASSERT_FALSE(offered.isEmpty());
    QStringList codes;
    for (const QString& line : offered)
        codes << line.section(QLatin1Char(' '), 0, 0);
    // The order is that of text, not of numbers: "205.11" comes before "60.01" because "2" sorts
    // before "6".
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes, sorted);
    // The offered line is the code, one blank and the name, and the name is compared with the one
    // stored in the chart's row 21.
    EXPECT_TRUE(offered.contains(QStringLiteral("60.01 ") + Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 21, QStringLiteral("DESCR_"))));
    // In the chart's order of codes.
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditDOCorAccount")->text(), QStringLiteral("205.11;60.01;"));
    EXPECT_TRUE(form->WriteNeeded());

    // A cancelled dialog keeps the list; none checked stores an empty text.
    previous = SetModalRunner([](QDialog&) { return 0; });
    form->findChild<QPushButton*>(QStringLiteral("ctButtonCorAccount"))->click();
    SetModalRunner(previous);
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditDOCorAccount")->text(), QStringLiteral("205.11;60.01;"));
    // The main account list gets one code, and the NU list is confirmed with nothing ticked, so
    // the written row shows both a filled and an empty list.
    previous = SetModalRunner(check({QStringLiteral("60.01")}));
    form->findChild<QPushButton*>(QStringLiteral("ctButtonAccount"))->click();
    SetModalRunner(previous);
    previous = SetModalRunner(check({}));
    form->findChild<QPushButton*>(QStringLiteral("ctButtonNUAccount"))->click();
    SetModalRunner(previous);
    ASSERT_TRUE(form->cmdWriteExecute());
    // Three buttons fill three columns: the account, the corresponding account and the NU account.
    // The trailing "|" is the empty third list.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), form->FReference->GetCurrentItem(false),
                     QStringLiteral("CODE_,ACCDOBS_,ACCDOKS_,ACCDONS_")),
              QStringLiteral("ОТ1|60.01;|205.11;60.01;|"));
    form->close();
    list->close();
    Flush();
}

TEST_F(CostAndRowForms, RevaluationCoefficientsAreBoundByTheChosenYear)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"));
    ASSERT_NE(list, nullptr);
    auto* form = NewElementOf<TNamedRowRefForm>(list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0109RefForm"));
    // isVisible() is false for everything inside a window that is not shown, so the count of
    // visible edits needs the form on screen.
    form->show();
    auto* year = form->Control<QComboBox>("ctComboBoxYear");
    ASSERT_NE(year, nullptr);
    // Seven edits are looked up whatever the year, so the form must create them all and only hide
    // those the year does not use.
    auto visibleEdits = [form] {
        int n = 0;
        for (int i = 1; i <= 7; ++i)
            if (form->findChild<QLineEdit*>(QStringLiteral("ctDBEdit%1").arg(i))->isVisible())
                ++n;
        return n;
    };
    // Opens on 2007 with five coefficients, labelled by the dictionary.
    EXPECT_EQ(year->currentText(), QStringLiteral("2007"));
    EXPECT_EQ(visibleEdits(), 5);
    // The columns carry the year before the chosen one: 2007 is kept in F2006_1 to F2006_5, and
    // 2003 in F2002_1 to F2002_7.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ctLabel5"))->text(), QStringLiteral("F2006_5"));
    form->ctDBEditCode->setText(QStringLiteral("П1"));
    form->ctDBEditDescr->setText(QStringLiteral("Здания"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEdit1"))->setText(QStringLiteral("1,15"));
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEdit5"))->setText(QStringLiteral("0,98"));
    // 2003: seven; what was typed for 2007 stays in the record.
    year->setCurrentText(QStringLiteral("2003"));
    EXPECT_EQ(form->BoundYear(), QStringLiteral("2003"));
    EXPECT_EQ(visibleEdits(), 7);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("ctLabel7"))->text(), QStringLiteral("F2002_7"));
    // The same edit now belongs to F2002_1, which is empty; the 1,15 typed for 2007 must not show
    // here.
    EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("ctDBEdit1"))->text().isEmpty());
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEdit7"))->setText(QStringLiteral("2,5"));
    // Lowering coefficients are marked "-".
    form->Control<QCheckBox>("ctDBCheckoxDown")->click();
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // Values of both years reach the one row. The empty place before "-" is F2002_1_, which was
    // never typed.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"), form->FReference->GetCurrentItem(false),
                     QStringLiteral("F2006_1_,F2006_5_,F2002_7_,F2002_1_,PRIZNAK_")),
              QStringLiteral("1,15|0,98|2,5||-"));
    form->close();
    list->close();
    Flush();
}

TEST_F(CostAndRowForms, AChildTypesOnlyTheRateOfItsPaymentVariantAndIsNamedByItsPerson)
{
    // A row with this id is removed first, so the insert cannot collide with one already there.
    Config->Exec({QStringLiteral("DELETE FROM SET0147 WHERE ID_ = 9613"),
                  QStringLiteral("INSERT INTO SET0147 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_, ADRES_, DATEROJD_) "
                                 "VALUES (9613, 0, 'Д-1', 'Петров Петя', '1', '123456789012', 'ул. Садовая, 5', '2019-03-08')")});
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ДЕТИ"));
    ASSERT_NE(list, nullptr);
    auto* form = NewElementOf<TNamedRowRefForm>(list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0613RefForm"));
    form->show();
    const int id = form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt();
    // While the card is open the console holds its id as the current employee; closing the form
    // must set it back to 0.
    EXPECT_EQ(Config->Console->CurrentEmployeeId, id);
    ASSERT_NE(form->Control<QLineEdit>("ctDBEditLS"), nullptr);
    // The name is not typed here but taken from the chosen person, so its field is hidden.
    EXPECT_FALSE(form->ctDBEditDescr->isVisible());
    // The rate of the chosen variant only.
    const QList<QRadioButton*> variants = form->Control<QGroupBox>("ctDBRadioGroupVarOpl")->findChildren<QRadioButton*>();
    // The count is asserted because the loop below indexes the buttons and the rates side by side.
    ASSERT_EQ(variants.size(), 3);
    const char* const rates[] = {"ctDBEditPrOpl", "ctDBEditFixStavka", "ctDBEditDayStavka_"};
    // For each variant exactly one of the three rates may be typed. The loop runs downwards and
    // ends on variant 0, hence the new click on variant 2 after it.
    for (int v = 2; v >= 0; --v) {
        variants[v]->click();
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(form->Control<QLineEdit>(rates[r])->isEnabled(), r == v) << v << ' ' << rates[r];
    }
    variants[2]->click();
    form->Control<QLineEdit>("ctDBEditDayStavka_")->setText(QStringLiteral("150"));
    // The person chosen: its data shown, the child named after it.
    auto* person = form->Control<TRefChoiceFrame>("ctRefChoiceFrameFIZL");
    ASSERT_NE(person, nullptr);
    person->RefTableKey = QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА");  // the test dictionary names no book
    person->Init();
    // The id goes into the record first, then the frame is brought to it and its handler called by
    // hand: together these take the place of a choice in the frame's window.
    TDnDataSet* set = form->FReference->MainDataSet;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDFIZL_"), cds::Value(qint64(9613)), true);
    set->Post();
    person->SyncToID(9613);
    if (person->OnChoose)
        person->OnChoose(person);
    EXPECT_EQ(form->Control<QLabel>("ctDBTextDateRojd")->text(), QStringLiteral("08.03.2019"));
    EXPECT_EQ(form->Control<QLabel>("ctDBTextINN")->text(), QStringLiteral("123456789012"));
    EXPECT_EQ(form->Control<QLabel>("ctDBTextAdres")->text(), QStringLiteral("ул. Садовая, 5"));
    form->Control<QLineEdit>("ctDBEditLS")->setText(QStringLiteral("ЛС-7"));
    ASSERT_TRUE(form->cmdWriteExecute());
    // The account typed as ЛС-7 is stored as the code, the name is the person's, and the payment
    // variant is kept as its number from 0, here 2.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), form->FReference->GetCurrentItem(false),
                     QStringLiteral("CODE_,DESCR_,VAROPL_,DAYSTAVKA_,IDFIZL_")),
              QStringLiteral("ЛС-7|Петров Петя|2|150|9613"));
    // The form may already be destroyed by the deferred deletion below. The guarded pointer is
    // then null and the delete does nothing; otherwise it destroys the form now, so the employee
    // id can be checked.
    QPointer<TNamedRowRefForm> closing = form;
    form->close();
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete closing.data();
    EXPECT_EQ(Config->Console->CurrentEmployeeId, 0);
    list->close();
    Flush();
}

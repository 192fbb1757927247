// The document kind with its numerators window and the currency with its rates window, opened
// from their books' windows: new rows belong to the record, the currency takes its latest rate
// when the rates window closes (saved with its next write), the console's rate on a date reads the
// saved rows, and a kind's code and key change only with full rights.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uDocNumeratorForm.h"
#include "windows/elementforms/uR0006RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

// Drives the windows as a user would: a book's list is opened and placed on a row, its element
// form is opened, and that form or the list itself opens the child window of rates or numerators.
// Changes go from a window's dataset to the table with its write command, while closing the rates
// window passes a value back to the parent's record. Rows reads a table through a dataset of its
// own, so saved rows can be told from pending edits. The configuration is shared by the tests, so
// what one test saves another may find.
class KindAndCurrencyForms : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the bodies may use Config
        // without checking it again.
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // The flag outlives the single test: the rows have fixed ids and go into the shared
        // configuration, so a second insert would repeat 9501 and 9601.
        static bool rows = false;
        if (!rows) {
            // Numerator 9601 hangs on kind 9501 through IDTYPEDOC_; the numerators test counts on
            // finding exactly this one row at its start.
            Config->Exec({QStringLiteral("INSERT INTO SET0004 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES "
                                         "(9501, 0, 'ПН', 'Приходная накладная', '1', 'ПРИХОДНАЯ_НАКЛАДНАЯ')"),
                          QStringLiteral("INSERT INTO DOCNUMER (ID_, IDTYPEDOC_, IDURL_) VALUES (9601, 9501, 700)")});
            rows = true;
        }
    }

    // Returns null when the book does not open or the opened form is of another class. The list
    // comes back through the reference because the caller has to close it after the form.
    TR0006RefForm* OpenRow(TReferenceForm*& list, const QString& key, int id)
    {
        list = OpenBook(key);
        if (!list)
            return nullptr;
        EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        // The dataset was moved directly and not through the list's controls, so the change
        // handler is called by hand before the element of that row is opened.
        list->ctListDataSourceDataChange();
        return qobject_cast<TR0006RefForm*>(list->OpenElement(1));
    }

    // Gives one string per row with its trimmed values joined by a bar, so a rate of 90.5 with
    // multiplicity 1 reads "90.5|1". A table that cannot be opened gives an empty list, the same
    // as one without matching rows.
    static QStringList Rows(const QString& table, const QString& condition, const QString& columns)
    {
        TDnDataSet set(nullptr, table, 0);
        set.AddCondition(condition);
        set.SetOrderBy(QStringLiteral("_ID_"));
        QStringList rows;
        if (set.Open())
            for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
                QStringList v;
                // Columns are named without the leading underscore that the dataset's fields
                // carry: "CURS_" is read from "_CURS_".
                for (const QString& c : columns.split(QLatin1Char(',')))
                    v << set.GetFieldValue(QLatin1Char('_') + c).toString().trimmed();
                rows << v.join(QLatin1Char('|'));
            }
        return rows;
    }
};

TEST_F(KindAndCurrencyForms, TheCurrencyTakesItsLatestRateWhenTheRatesWindowCloses)
{
    TReferenceForm* list = nullptr;
    TR0006RefForm* form = OpenRow(list, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), 2);  // USD, rates of 10 and 20 January
    ASSERT_NE(form, nullptr);
    // The same C++ class serves both the currency and the document kind, so the cast in OpenRow
    // does not tell them apart; FormClass does.
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0008RefForm"));
    form->Control<QLineEdit>("ctDBEditKratn")->setText(QStringLiteral("10"));
    // The typed multiplicity has to reach the record before the rates window opens, since the rate
    // added there is expected to carry 10.
    ASSERT_TRUE(form->StoreControls());
    TCurCursForm* rates = form->cmdCursExecute();
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->windowTitle(), QStringLiteral("Курсы валюты [Доллар США]"));
    EXPECT_EQ(form->cmdCursExecute(), nullptr);  // the open window comes to the front
    ASSERT_NE(rates->ctDataSet, nullptr);
    EXPECT_EQ(rates->ctDataSet->RecordCount(), 2);
    // A new rate belongs to the currency and is quoted for its multiplicity.
    rates->cmdAddExecute();
    // The added row is the current one of the window's dataset, so the fields below are read and
    // set without locating it.
    TDnDataSet* row = rates->ctDataSet;
    EXPECT_EQ(row->GetFieldValue(QStringLiteral("_IDCUR_")).toInt(), 2);
    EXPECT_EQ(row->GetFieldValue(QStringLiteral("_KRATN_")).toInt(), 10);
    row->SetFieldValue(QStringLiteral("_CURSDATE_"), cds::Value(QDate(2024, 2, 1)), true);
    row->SetFieldValue(QStringLiteral("_CURS_"), cds::Value(45.5), true);
    ASSERT_TRUE(rates->cmdWriteExecute());
    // The two older rates keep their multiplicity of 1; the 10 typed into the form goes only to
    // the new row.
    EXPECT_EQ(Rows(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("IDCUR_=2"), QStringLiteral("CURS_,KRATN_")),
              QStringList({QStringLiteral("90.5|1"), QStringLiteral("91|1"), QStringLiteral("45.5|10")}));
    // The console's rate on a date reads the saved rows (rate times multiplicity).
    EXPECT_DOUBLE_EQ(Config->Console->CurrencyRate(2, false, QDate(2024, 2, 5)), 455.0);
    // 25 January lies between the rates of 20 January and 1 February, so the earlier one applies:
    // 91 × 1 = 91. For 5 February above it is the new one: 45.5 × 10 = 455.
    EXPECT_DOUBLE_EQ(Config->Console->CurrencyRate(2, false, QDate(2024, 1, 25)), 91.0);

    rates->close();
    // The work that follows a close is queued, so the queue is run before the currency's record is
    // examined.
    RunCloseQueue();
    TDnDataSet* currency = form->FReference->MainDataSet;
    EXPECT_DOUBLE_EQ(currency->GetFieldValue(QStringLiteral("_CURS_")).toDouble(), 45.5);
    EXPECT_EQ(currency->GetFieldValue(QStringLiteral("_DATECURS_")).toDate(), QDate(2024, 2, 1));
    // The rate was put into the record from outside the form's controls, so they are reloaded
    // before the edit is compared.
    form->LoadControls();
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditCurs")->text().toDouble(), 45.5);
    EXPECT_TRUE(form->WriteNeeded());
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), 2, QStringLiteral("CURS_")), QStringLiteral("0"));  // not saved yet
    ASSERT_TRUE(form->cmdWriteExecute());
    form->close();
    list->close();
    Flush();
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), 2, QStringLiteral("CURS_,KRATN_")), QStringLiteral("45.5|10"));
    // Only the beginning of the text is compared, so anything that follows the date in the stored
    // value does not matter.
    EXPECT_TRUE(Stored(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), 2, QStringLiteral("DATECURS_")).startsWith(QStringLiteral("01.02.2024")));
}

TEST_F(KindAndCurrencyForms, TheCurrenciesBookOpensTheRatesOfItsCurrentRowOnce)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"));
    ASSERT_NE(list, nullptr);
    auto* button = list->findChild<QPushButton*>(QStringLiteral("btn_cmdOpenCurCurs"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Курсы"));
    EXPECT_TRUE(list->cmdOpenCurCurs->isEnabled());
    ASSERT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(2)), true));
    list->ctListDataSourceDataChange();
    // The command returns a more general window type, and the cast also proves that it is the
    // rates window that was opened.
    auto* rates = qobject_cast<TCurCursForm*>(list->cmdOpenCurCursExecute());
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->windowTitle(), QStringLiteral("Курсы валюты [Доллар США]"));
    EXPECT_EQ(rates->objectName(), MakeWindowName(list->objectName(), QStringLiteral("CurCursForm")));
    ASSERT_NE(rates->ctDataSet, nullptr);
    // The number of rates is 2, or 3 once the test above has saved its own, so the window is
    // compared with the table and not with a constant.
    EXPECT_EQ(Rows(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"), QStringLiteral("IDCUR_=2"), QStringLiteral("CURS_")).size(),
              rates->ctDataSet->RecordCount());
    // Asked again, the open window comes to the front.
    EXPECT_EQ(list->cmdOpenCurCursExecute(), nullptr);
    rates->close();
    RunCloseQueue();
    {
        // The closed rates window hands its latest rate to the list's row; unless an earlier test
        // already stored that rate, closing the list asks whether to save it (not saved here).
        TScriptedMessageBoxes boxes({IDNO});
        list->close();
        RunCloseQueue();
        for (const auto& asked : boxes.Asked())
            EXPECT_EQ(asked.Text, QStringLiteral("Сохранить изменения?"));
        // When no question was asked the scripted "no" is left unused, and it is dropped here.
        boxes.DiscardPending();
    }

    // Other books neither show nor run the command.
    TReferenceForm* other = OpenBook(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->cmdOpenCurCurs->isEnabled());
    // isHidden tells that the button itself was hidden; isVisible would also be false merely
    // because a parent window is not shown.
    EXPECT_TRUE(other->findChild<QPushButton*>(QStringLiteral("btn_cmdOpenCurCurs"))->isHidden());
    EXPECT_EQ(other->cmdOpenCurCursExecute(), nullptr);
    other->close();
    RunCloseQueue();
}

TEST_F(KindAndCurrencyForms, NumeratorsBelongToTheirKindAndAreRemovedAfterAQuestion)
{
    TReferenceForm* list = nullptr;
    TR0006RefForm* form = OpenRow(list, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), 9501);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0006RefForm"));
    TDocNumeratorForm* numerators = form->cmdNumeratorExecute();
    ASSERT_NE(numerators, nullptr);
    EXPECT_EQ(numerators->windowTitle(), QStringLiteral("Нумераторы документа [Приходная накладная]"));
    EXPECT_EQ(form->cmdNumeratorExecute(), nullptr);
    ASSERT_NE(numerators->ctDataSet, nullptr);
    EXPECT_EQ(numerators->ctDataSet->RecordCount(), 1);
    numerators->cmdAddExecute();
    numerators->ctDataSet->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(qint64(701)), true);
    ASSERT_TRUE(numerators->cmdWriteExecute());
    // Sorted by text afterwards, so that the expectation does not depend on the id the added row
    // received.
    QStringList numbered = Rows(QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), QStringLiteral("IDTYPEDOC_=9501"), QStringLiteral("IDTYPEDOC_,IDURL_"));
    numbered.sort();
    EXPECT_EQ(numbered, QStringList({QStringLiteral("9501|700"), QStringLiteral("9501|701")}));
    // Delete asks; "no" keeps the row, "yes" removes it.
    ASSERT_TRUE(numerators->ctDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(9601)), true));
    {
        TScriptedMessageBoxes boxes{IDNO};
        numerators->cmdDeleteExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим удаления"));
    }
    {
        // The refused deletion left the same row current, so the second call asks about 9601 again
        // without a new search.
        TScriptedMessageBoxes boxes{IDYES};
        numerators->cmdDeleteExecute();
    }
    // The removal reaches the table with this write; the result is judged by the saved rows below.
    numerators->cmdWriteExecute();
    EXPECT_EQ(Rows(QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), QStringLiteral("IDTYPEDOC_=9501"), QStringLiteral("IDURL_")),
              QStringList({QStringLiteral("701")}));
    // A row added and not saved is not dropped without a question.
    numerators->cmdAddExecute();
    {
        // The close query is called directly, so both answers can be tried on one open window:
        // "cancel" forbids the close, "no" allows it without saving.
        TScriptedMessageBoxes boxes{IDCANCEL};
        EXPECT_FALSE(numerators->FormCloseQuery());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
    }
    {
        TScriptedMessageBoxes boxes{IDNO};
        EXPECT_TRUE(numerators->FormCloseQuery());
    }
    numerators->close();
    RunCloseQueue();
    EXPECT_EQ(Rows(QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), QStringLiteral("IDTYPEDOC_=9501"), QStringLiteral("IDURL_")).size(), 1);
    form->close();
    list->close();
    Flush();
}

TEST_F(KindAndCurrencyForms, WithoutFullRightsAKindKeepsItsCodeAndKey)
{
    // Set before the form is opened, because the enabled state of the fields is checked right
    // after the opening.
    Config->Console->FullRightsHook = [] { return false; };
    TReferenceForm* list = nullptr;
    TR0006RefForm* form = OpenRow(list, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), 9501);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    EXPECT_FALSE(form->Control<QLineEdit>("ctDBEditKind")->isEnabled());
    EXPECT_TRUE(form->Control<QCheckBox>("ctDBCheckBoxCheckNum")->isEnabled());
    // setText works on a disabled edit too, so the changed key reaches the write and its own check
    // of rights is tested apart from the disabled field.
    form->Control<QLineEdit>("ctDBEditKind")->setText(QStringLiteral("ДРУГОЙ"));
    form->MarkModified();
    {
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недостаточно прав для изменения вида документа!"));
    }
    // With the former key back the write passes, although the form is marked and another field has
    // changed: it is the changed key that needs full rights.
    form->Control<QLineEdit>("ctDBEditKind")->setText(QStringLiteral("ПРИХОДНАЯ_НАКЛАДНАЯ"));
    form->Control<QCheckBox>("ctDBCheckBoxCheckNum")->setChecked(true);
    EXPECT_TRUE(form->cmdWriteExecute());
    form->close();
    list->close();
    Flush();
    // The hook sits on the shared console, so it is cleared for whatever runs next.
    Config->Console->FullRightsHook = nullptr;
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), 9501, QStringLiteral("KIND_,CHECKNUM_")), QStringLiteral("ПРИХОДНАЯ_НАКЛАДНАЯ|1"));
}

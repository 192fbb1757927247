// The books the reference-book window opens from its current row: related books restricted to
// the row (contracts of a counterparty, of a legal entity whatever the owner), one window per book
// whatever the row, subordinate books, the analytics books of an account and the book of a row
// of the catalogue; the report of a journal of entries.
#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefRelatedBooks.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace {

// The helpers put a window into the state a command needs. The commands take their restriction
// from the current row, so a test calls Locate before it runs one.
class RefRelatedBooks : public TReferencesSuite
{
protected:
    // ASSERT_TRUE leaves this helper alone, so after a failed search the calling test goes on with
    // the row that was current before. The form's handler is called by hand after the move, so the
    // window has dealt with the new row before a command runs.
    static void Locate(TReferenceForm* form, int id)
    {
        ASSERT_TRUE(form->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        form->ctListDataSourceDataChange();
    }
    // A button that does not exist and one that is hidden both give false. isHidden looks at the
    // button's own state and not at its parents, so the answer does not depend on the window being
    // on the screen.
    static bool Shown(TReferenceForm* form, const char* button)
    {
        auto* b = form->findChild<TDnButton*>(QString::fromLatin1(button));
        return b && !b->isHidden();
    }
    // Null is passed through, so the call can wrap OpenBook and the test checks the result once.
    // The check mark is set first because the command takes no argument for the new mode.
    static TReferenceForm* ListMode(TReferenceForm* form)
    {
        if (form) {
            form->cmdListMode->setChecked(true);
            form->cmdListModeExecute();
        }
        return form;
    }
};

}  // namespace

// The suite has a name of its own because googletest does not allow TEST and TEST_F in one suite.
TEST(RefRelatedBooksTable, CommandsOpenTheirBooks)
{
    struct TCase
    {
        QString Action, From, Target;
    };
    // cmdOpenRefLS stands here twice because the target depends on the calling book too: legal
    // entities and counterparties have separate books of accounts. An unknown action must give an
    // empty key; a null and an empty QString compare equal, so either passes.
    const QList<TCase> cases = {
        {QStringLiteral("cmdOpenRefLS"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")},
        {QStringLiteral("cmdOpenRefLS"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА")},
        {QStringLiteral("cmdOpenRefDogURL"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")},
        {QStringLiteral("cmdOpenRefEntries"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ")},
        {QStringLiteral("cmdOpenNDoc"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ")},
        {QStringLiteral("cmdUnknown"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QString()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RefRelatedBooks::TargetOf(c.Action, c.From), c.Target) << c.Action.toStdString();
}

TEST_F(RefRelatedBooks, ContractsOfACounterpartyOrOfALegalEntityInOneWindowPerBook)
{
    TReferenceForm* counterparties = OpenBook(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ASSERT_NE(counterparties, nullptr);
    EXPECT_TRUE(Shown(counterparties, "btn_cmdOpenRefDogovor"));
    EXPECT_TRUE(Shown(counterparties, "btn_cmdOpenRefLS"));
    EXPECT_FALSE(Shown(counterparties, "btn_cmdOpenRefLK"));
    EXPECT_FALSE(Shown(counterparties, "btn_cmdOpenRefDogURL"));
    Locate(counterparties, 1001);
    auto* contracts = qobject_cast<TReferenceForm*>(counterparties->cmdOpenRefExecute(QStringLiteral("cmdOpenRefDogovor")));
    ASSERT_NE(contracts, nullptr);
    // Contract 2200 turns up here and again in the legal entity's list below, 2202 only here and
    // 2201 only there, so a restriction by the wrong field would show in the ids.
    EXPECT_EQ(ShownIds(contracts), (QList<int>{2200, 2202}));
    EXPECT_TRUE(contracts->windowTitle().endsWith(QStringLiteral(" [Поставщик]"))) << contracts->windowTitle().toStdString();
    // Asked for another counterparty, the open window comes to the front unchanged.
    Locate(counterparties, 1000);
    // Null means that no new window was made. The ids checked next are still those of counterparty
    // 1001, though the current row is now 1000.
    EXPECT_EQ(counterparties->cmdOpenRefExecute(QStringLiteral("cmdOpenRefDogovor")), nullptr);
    EXPECT_EQ(ShownIds(contracts), (QList<int>{2200, 2202}));
    // This window has to go before the second half opens contracts from the legal entities: with
    // one window per book, that command would return null while this one is open.
    contracts->close();
    counterparties->close();
    Flush();

    // The contracts of a legal entity, whatever their counterparty.
    TReferenceForm* entities = OpenBook(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    ASSERT_NE(entities, nullptr);
    ASSERT_TRUE(Shown(entities, "btn_cmdOpenRefDogURL"));
    EXPECT_EQ(entities->findChild<TDnButton*>(QStringLiteral("btn_cmdOpenRefDogURL"))->text(), QStringLiteral("Договоры"));
    EXPECT_FALSE(Shown(entities, "btn_cmdOpenRefDogovor"));
    Locate(entities, 700);
    auto* ofEntity = qobject_cast<TReferenceForm*>(entities->cmdOpenRefExecute(QStringLiteral("cmdOpenRefDogURL")));
    ASSERT_NE(ofEntity, nullptr);
    EXPECT_EQ(ShownIds(ofEntity), (QList<int>{2200, 2201}));
    EXPECT_EQ(ofEntity->Book->LegalEntityId, 700);
    ofEntity->close();
    entities->close();
    Flush();
}

TEST_F(RefRelatedBooks, SubordinateBooksAndTheAnalyticsBooksOfAnAccount)
{
    // The test book has one subordinate book: it opens at once, restricted to the element.
    TReferenceForm* test = ListMode(OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ")));
    ASSERT_NE(test, nullptr);
    Locate(test, 104);
    auto* shared = qobject_cast<TReferenceForm*>(test->cmdOpenSubordinatedExecute());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Book->OwnerId, 104);
    EXPECT_TRUE(shared->windowTitle().endsWith(QStringLiteral(" [Элемент В]"))) << shared->windowTitle().toStdString();
    EXPECT_TRUE(test->ctSubordinateListBox->isHidden());
    shared->close();
    test->close();
    Flush();

    // An account with analytics in slots 1 and 2 offers their books in slot order.
    TReferenceForm* chart = ListMode(OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    ASSERT_NE(chart, nullptr);
    Locate(chart, 21);
    // Null is the expected answer here: with two books to offer, the command fills the list box
    // and leaves the opening to OpenChosenSubordinate.
    EXPECT_EQ(chart->cmdOpenSubordinatedExecute(), nullptr);
    ASSERT_EQ(chart->ctSubordinateListBox->count(), 2);
    EXPECT_EQ(chart->ctSubordinateListBox->item(0)->text(), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    EXPECT_EQ(chart->ctSubordinateListBox->item(1)->text(), QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    EXPECT_TRUE(chart->ctSubordinateListBox->isVisibleTo(chart));
    // The index is the zero-based row of the list box, so 1 is the test book.
    auto* analytics = qobject_cast<TReferenceForm*>(chart->OpenChosenSubordinate(1));
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->Book->TableKey, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    // The account is not an owner of the analytics elements, so OwnerId stays 0 and the account
    // appears in the title; the subordinate book above got 104 instead.
    EXPECT_EQ(analytics->Book->OwnerId, 0);
    EXPECT_TRUE(analytics->windowTitle().endsWith(QStringLiteral(" [60.01]"))) << analytics->windowTitle().toStdString();
    EXPECT_TRUE(chart->ctSubordinateListBox->isHidden());
    analytics->close();
    Flush();
    // An account without analytics offers nothing.
    Locate(chart, 41);
    EXPECT_EQ(chart->cmdOpenSubordinatedExecute(), nullptr);
    // The box held two books for account 21, so a count of 0 shows that the old entries are
    // cleared and not merely hidden.
    EXPECT_EQ(chart->ctSubordinateListBox->count(), 0);
    EXPECT_TRUE(chart->ctSubordinateListBox->isHidden());
    chart->close();
    Flush();
}

TEST_F(RefRelatedBooks, ARowOfTheCatalogueOpensItsBook)
{
    TReferenceForm* catalogue = ListMode(OpenBook(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(Shown(catalogue, "btn_cmdOpenReference"));
    Locate(catalogue, tServicesFixture::BookCurrency);
    auto* currencies = qobject_cast<TReferenceForm*>(catalogue->cmdOpenReferenceExecute());
    ASSERT_NE(currencies, nullptr);
    EXPECT_EQ(currencies->Book->TableKey, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"));
    EXPECT_EQ(currencies->objectName(), QStringLiteral("REF_%1_").arg(int(tServicesFixture::BookCurrency)));
    EXPECT_EQ(ShownIds(currencies).size(), 3);
    currencies->close();
    catalogue->close();
    Flush();
}

TEST_F(RefRelatedBooks, ThePersonOfAPayrollCardOpensInItsElementFormOnce)
{
    // Card 2803 points to person 2601 through IDFIZL_; card 2804 holds 0 there, which stands for
    // no person.
    Config->Exec({QStringLiteral("DELETE FROM WORK0012"),
                  QStringLiteral("INSERT INTO SET0157 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDFIZL_, ISARCHIVE_) VALUES "
                                 "(2803, 700, '4', 'Аксенов', '1', 2601, '0')"),
                  QStringLiteral("INSERT INTO SET0157 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, IDFIZL_, ISARCHIVE_) VALUES "
                                 "(2804, 700, '5', 'Без лица', '1', 0, '0')")});
    TReferenceForm* cards = OpenBook(QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(Shown(cards, "btn_cmdFLCard"));
    Locate(cards, 2803);
    auto* person = qobject_cast<TTestElementForm*>(cards->cmdFLCardExecute());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Kind, QStringLiteral("etRefForm"));
    // The card's own code is 4, so the 1 in brackets shows that the caption comes from the
    // person's element and not from the card.
    EXPECT_EQ(person->Caption, QStringLiteral("[1] Аксенов"));
    ASSERT_TRUE(person->Book);
    EXPECT_EQ(person->Book->TableKey, QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА"));
    EXPECT_EQ(person->Book->GetCurrentItem(false), 2601);
    // Asked again: the open window comes to the front.
    EXPECT_EQ(cards->cmdFLCardExecute(), nullptr);
    // A card without a person opens nothing.
    Locate(cards, 2804);
    EXPECT_EQ(cards->cmdFLCardExecute(), nullptr);
    person->close();
    cards->close();
    Flush();
    Config->Exec({QStringLiteral("DELETE FROM SET0157 WHERE ID_ IN (2803, 2804)")});
}

TEST_F(RefRelatedBooks, TheReportOfAJournalOfEntriesIsMadeForThatJournal)
{
    // The report kind records what it was asked for and shows nothing.
    QList<TOpenRequest> asked;
    TObjectKind report;
    // Create hands out a plain new QObject for each request, and Show below deletes it, so the
    // stub owns nothing between requests.
    report.Create = [&asked](const TOpenRequest& r) -> QObject* {
        asked << r;
        return new QObject;
    };
    report.IsReady = [](QObject*) { return true; };
    report.Show = [](QObject* o, const TOpenRequest&) {
        delete o;
        return true;
    };
    const TObjectKind previous = RegisterObjectKind(QStringLiteral("TDNReport"), report);
    // The destructor puts the previous kind back even when an ASSERT leaves the test early. It is
    // declared after asked, so it runs first, and the lambda holding a reference to asked is
    // replaced before the list is destroyed.
    struct TRestore
    {
        TObjectKind Kind;
        ~TRestore() { RegisterObjectKind(QStringLiteral("TDNReport"), Kind); }
    } restore{previous};

    TReferenceForm* journals = ListMode(OpenBook(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ")));
    ASSERT_NE(journals, nullptr);
    ASSERT_TRUE(Shown(journals, "btn_cmdOpenJe"));
    EXPECT_EQ(journals->cmdOpenJe->text(), QStringLiteral("Отчет"));
    // A folder of journals has no report.
    Locate(journals, 3500);
    journals->cmdOpenJe->trigger();
    EXPECT_TRUE(asked.isEmpty());
    Locate(journals, 3501);
    journals->cmdOpenJe->trigger();
    // An ASSERT, because asked[0] below needs an element to exist.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ"));
    EXPECT_EQ(asked[0].Title, QStringLiteral("Журнал операций"));
    EXPECT_EQ(asked[0].Id, 3501);
    journals->close();
    Flush();

    // Other books have no such command.
    TReferenceForm* test = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(Shown(test, "btn_cmdOpenJe"));
    EXPECT_FALSE(test->cmdOpenJe->isEnabled());
    test->close();
    Flush();
}

// The fixed-asset card window offscreen: the card shown at an actuality date from its state history,
// a state written at a past date (the history record, the card, the protocol, and the register's own
// restore finding it), the question before a state record, a date before the first record, the
// closing rule, the value recalculations and the state combo.

#include "tRegFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/registers/uRegisterOSElement.h"
#include "windows/registers/uRegisterOSElementForm.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace tRegForms;

namespace {

// Register of state records that belongs to the assets register kAssets. Its rows point back to
// their card through CONNECT, and the tests both seed it directly and read back what the window
// has written.
const QString kHistory = kAssets + QStringLiteral("_ОБОРОТЫ");

// Fixture shared by the tests below, instantiated over the base fixtures listed in Suites.
// MakeCard has to run first, because State and Open both work on the CardId it stores. Base
// members are reached through this-> since T is a dependent base and unqualified names would not
// be looked up there.
template <typename T>
class RegisterOSElement : public T
{
protected:
    // Id of the card under test, 0 until MakeCard has run. A second MakeCard replaces it, so a
    // window opened earlier still belongs to the previous card.
    int CardId = 0;
    // A card in use (state "1", 60 months, department 5, person 7) with two state records: in
    // reserve for 48 months from 10.01.2020 (department not recorded), in use from 01.06.2020.
    void MakeCard()
    {
        // The card is inserted before its states because State copies CardId into CONNECT. The
        // amounts agree with each other: SUMBS 1000 over ECOL 2 gives SUMSE 500, so a
        // recalculation after one edit shows up as a clear difference.
        CardId = this->Card(kAssets, {{QStringLiteral("CONDITION"), cds::Value(QStringLiteral("1"))},
                                      {QStringLiteral("SROKPI"), cds::Value(60.0)},
                                      {QStringLiteral("IDSCLAD"), cds::Value(5)},
                                      {QStringLiteral("IDMOL"), cds::Value(7)},
                                      {QStringLiteral("ECOL"), cds::Value(2.0)},
                                      {QStringLiteral("SUMBS"), cds::Value(1000.0)},
                                      {QStringLiteral("SUMSE"), cds::Value(500.0)},
                                      {QStringLiteral("SUMOS"), cds::Value(1000.0)}});
        // The empty value stands for a department that was not recorded; showing this state must
        // leave the card's department 5 alone.
        State(QDate(2020, 1, 10), "10:00:00", "0", 48, cds::Value());
        State(QDate(2020, 6, 1), "09:00:00", "1", 60, cds::Value(5));
    }
    // Inserts one state record straight into the table, bypassing the window. The quantity, person
    // and amounts repeat those of MakeCard, so two states can differ only in date, time,
    // condition, months and department.
    void State(const QDate& date, const char* time, const char* condition, double months, const cds::Value& department)
    {
        this->Db()->Insert(kHistory, {{QStringLiteral("CONNECT"), cds::Value(CardId)},
                                      {QStringLiteral("IDDOC"), cds::Value(0)},
                                      {QStringLiteral("DOCDATE"), cds::Value(date)},
                                      {QStringLiteral("DOCTIME"), cds::Value(QString::fromLatin1(time))},
                                      {QStringLiteral("CONDITION"), cds::Value(QString::fromLatin1(condition))},
                                      {QStringLiteral("SROKPI"), cds::Value(months)},
                                      {QStringLiteral("IDSCLAD"), department},
                                      {QStringLiteral("IDMOL"), cds::Value(7)},
                                      {QStringLiteral("ECOL"), cds::Value(2.0)},
                                      {QStringLiteral("SUMBS"), cds::Value(1000.0)},
                                      {QStringLiteral("SUMSE"), cds::Value(500.0)},
                                      {QStringLiteral("SUMOS"), cds::Value(1000.0)}});
    }
    // Builds the card object and its window without showing it. Mode 2 gives a viewed card, other
    // values an editable one; list may be null. The caller deletes the returned form, and the card
    // goes with it. The check is EXPECT and not ASSERT because ASSERT needs a function returning
    // void.
    TRegisterOSElementForm* Open(TRegister* list, int mode = 1)
    {
        auto* card = new TRegisterOSElement(list, kAssets, CardId, false, false);
        EXPECT_TRUE(card->Valid);
        // Set before the form is constructed, so that the form finds the dataset read-only when it
        // sets up its controls.
        if (mode == 2)
            card->MainDataSet->ctClientDataSet1->SetReadOnly(true);
        return new TRegisterOSElementForm(card, QStringLiteral("Карточка"), 0, QStringLiteral("REGISTEROSELEMENT_"),
                                          QStringLiteral("REGISTEROSELEMENT"));
    }
    // Stands in for a user typing a date and leaving the field. QLineEdit::setText does not emit
    // editingFinished, so the signal is emitted by hand; without it the form would keep the old
    // actuality date.
    static void TypeDate(TRegisterOSElementForm* form, const QDate& date)
    {
        form->ctInitDateStringFrameCorrDate->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
        emit form->ctInitDateStringFrameCorrDate->editingFinished();
    }
    // Reads a column of the stored card, not of the window's dataset, so it shows what was really
    // written. It takes the first row and therefore relies on the table holding a single card.
    QString Field(const char* column)
    {
        return tRegisterFixture::Text(this->Db()->Rows(kAssets).first(), column);
    }
};

TYPED_TEST_SUITE(RegisterOSElement, Suites);

// The date used, 01.03.2020, lies between the two seeded states of 10.01.2020 and 01.06.2020. The
// new record must therefore split that interval: the card shows the first state, is changed, and
// the change is looked for in the history, the card, the open list, the protocol and finally
// through RestoreCardState.
TYPED_TEST(RegisterOSElement, AStateWrittenAtAPastDateIsRecordedThereAndFoundByTheRegistersRestore)
{
    this->MakeCard();
    TRegister list(nullptr, false, false, kAssets);
    list.Services = &this->Db()->Services;
    ASSERT_TRUE(list.Open());
    // QPointer becomes null if the form destroys itself, so the later delete of form.data() is
    // harmless in either case.
    QPointer<TRegisterOSElementForm> form = this->Open(&list);
    // Today the last record (in use, 60 months) stands.
    EXPECT_EQ(form->ctComboBoxCondition->currentIndex(), 1);
    // Edits is keyed by the dataset's field name with its surrounding underscores, not by the name
    // of the control.
    EXPECT_EQ(form->Edits.value(QStringLiteral("_SROKPI_"))->text(), QStringLiteral("60"));
    // At 01.03.2020 the first record: in reserve, 48 months; its empty department leaves the card's.
    this->TypeDate(form, QDate(2020, 3, 1));
    EXPECT_EQ(form->ActualityDate, QDate(2020, 3, 1));
    EXPECT_EQ(form->ctComboBoxCondition->currentIndex(), 0);
    EXPECT_EQ(form->Edits.value(QStringLiteral("_SROKPI_"))->text(), QStringLiteral("48"));
    EXPECT_EQ(RefIdOf(form->Card->MainDataSet->GetFieldValue(QStringLiteral("_IDSCLAD_"))), 5);
    EXPECT_TRUE(form->ConditionButtons.at(0)->isChecked());
    // Pictures are taken only when the variable names a directory. The file names do not include
    // the database kind, so runs over several kinds would overwrite one another's pictures.
    if (const QString pictures = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !pictures.isEmpty() && this->Db()->Kind != QLatin1String("DBF")) {
        form->resize(900, 560);
        form->show();
        for (int page = 0; page < 2; ++page) {
            form->ctPageControl->setCurrentIndex(page);
            // Lets the page change and pending layout take effect before the window is grabbed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(form->grab().save(pictures + (page == 0 ? QStringLiteral("/regwin-os_card.png") : QStringLiteral("/regwin-os_sums.png"))));
        }
        // Goes back to the first page so the rest of the test runs the same with or without
        // pictures.
        form->ctPageControl->setCurrentIndex(0);
    }
    // Put on conservation at that date and written.
    emit form->ctComboBoxCondition->activated(2);
    {
        // The scripted answer lives only in this block. Asked() then proves that exactly one
        // question was put, with the expected text and caption.
        TScriptedMessageBoxes yes({IDYES});
        EXPECT_TRUE(form->cmdWriteExecute());
        ASSERT_EQ(yes.Asked().size(), 1u);
        EXPECT_EQ(yes.Asked()[0].Text, QStringLiteral("Сохранить изменения в регистре движения?"));
        EXPECT_EQ(yes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    const auto history = this->Db()->Rows(kHistory);
    ASSERT_EQ(history.size(), 3);
    // This is the last record inserted, not the latest by date: the seeded state of 01.06.2020 is
    // later than the 01.03.2020 written here.
    const auto& written = history.last();
    EXPECT_EQ(RefIdOf(written.at(QStringLiteral("CONNECT_"))), this->CardId);
    EXPECT_EQ(written.at(QStringLiteral("DOCDATE_")).toDate(), QDate(2020, 3, 1));
    // Only the shape of the time is checked, two digits in each part as in 09:00:00, not its
    // value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(tRegisterFixture::Text(written, "DOCTIME_")).hasMatch());
    EXPECT_EQ(tRegisterFixture::Text(written, "CONDITION_"), QStringLiteral("2"));
    EXPECT_EQ(tRegisterFixture::Text(written, "CONDDESCR_"), AssetStateText(QStringLiteral("2")));
    // The 48 months come from the state in force at the chosen date. A 60 here would mean that the
    // card's present values had been recorded instead.
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(written, "SROKPI_"), 48);
    // The card takes the values shown.
    EXPECT_EQ(this->Field("CONDITION_"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kAssets).first(), "SROKPI_"), 48);
    EXPECT_EQ(this->Field("IDSCLAD_"), QStringLiteral("5"));
    // The list was opened before the write and is not reopened, so finding state 2 in it shows
    // that the write reached the list's own dataset too. The value is trimmed because a stored
    // text field may come back padded with spaces.
    ASSERT_TRUE(list.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(this->CardId), true, cds::LocateDefault));
    EXPECT_EQ(list.MainDataSet->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed(), QStringLiteral("2"));
    // One write must leave one protocol entry, although it changed both the history and the card.
    const auto protocol = this->Db()->Rows(QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
    ASSERT_EQ(protocol.size(), 1);
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "EVENT_"), QStringLiteral("Изменение"));
    EXPECT_EQ(tRegisterFixture::Text(protocol.first(), "OBJTYPE_"), QStringLiteral("Регистр ОС"));
    delete form.data();

    // The register's own restore (as posting and month close use it) finds the new record.
    TRegister reg(nullptr, false, false, kAssets);
    // This register is wired by hand: it looks for states through History, which here is the
    // dataset owned by movements. Both assignments come before the first RestoreCardState.
    reg.Services = &this->Db()->Services;
    TRegisterOSOb movements(nullptr, false, false, -1, kAssets);
    reg.History = movements.MainDataSet;
    ASSERT_TRUE(reg.MainDataSet->Open());
    // Each date falls into a different interval. 01.02 follows the state of 10.01 and gives 0,
    // 01.04 follows the new record of 01.03 and gives 2, 01.07 follows the state of 01.06 and
    // gives 1. The middle case depends on the new record; without it the answer would be 0.
    const struct { QDate Date; const char* State; } restores[] = {
        {QDate(2020, 2, 1), "0"}, {QDate(2020, 4, 1), "2"}, {QDate(2020, 7, 1), "1"}};
    for (const auto& r : restores) {
        SCOPED_TRACE(r.Date.toString(Qt::ISODate).toStdString());
        reg.RestoreCardState(r.Date, QString(), false);
        EXPECT_EQ(reg.MainDataSet->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed(), QString::fromLatin1(r.State));
    }
}

// Runs the same edit of the months through three outcomes and compares the history count, the
// stored card and the window's edit after each. The window is opened without a list, so writing
// has to work with a null one.
TYPED_TEST(RegisterOSElement, TheStateRecordIsWrittenOnlyForARealChangeTheUserAgreesTo)
{
    struct TCase
    {
        const char* Name;
        double Months;      // typed into "Срок полезного.исп.(мес.):" (60: back to the value shown)
        int Answer;         // 0: no question expected
        int Records;        // state records afterwards
        double Stored;      // months in the card afterwards
    };
    // MakeCard leaves two state records, so 3 means one was added and 2 means none. An unchanged
    // value raises no question at all, while a refused one raises the question and leaves 60
    // stored.
    const TCase cases[] = {
        {"edited back", 60, 0, 2, 60},
        {"agreed", 72, IDYES, 3, 72},
        {"refused", 72, IDNO, 2, 60},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one test and one database, so the previous card and its records are
        // removed first. Otherwise the counts would add up and the first row would be the card of
        // an earlier case.
        tRegForms::ClearTables({kAssets, kHistory});
        this->MakeCard();
        QPointer<TRegisterOSElementForm> form = this->Open(nullptr);
        QLineEdit* months = form->Edits.value(QStringLiteral("_SROKPI_"));
        // Commits 61 first, so that the 60 entered afterwards is a real edit back to the stored
        // value. The expected silence then shows that values are compared, not merely whether the
        // field was touched.
        if (c.Months == 60) {
            months->setText(QStringLiteral("61"));
            months->setModified(true);
            emit months->editingFinished();
        }
        months->setText(QString::number(c.Months));
        // setText clears the modified flag of a QLineEdit, whereas typing sets it; it is set by
        // hand to look like user input.
        months->setModified(true);
        emit months->editingFinished();
        {
            // With no answer expected an empty script is still installed, so an unwanted question
            // would be counted in Asked(). The initializer_list is spelled out because make_unique
            // cannot deduce its argument from a bare braced list.
            auto answers = c.Answer ? std::make_unique<TScriptedMessageBoxes>(std::initializer_list<int>{c.Answer})
                                    : std::make_unique<TScriptedMessageBoxes>();
            // Only a refusal makes the write return false; having nothing to write counts as
            // success.
            EXPECT_EQ(form->cmdWriteExecute(), c.Answer != IDNO);
            EXPECT_EQ(answers->Asked().size(), c.Answer ? 1u : 0u);
        }
        EXPECT_EQ(this->Db()->Rows(kHistory).size(), c.Records);
        EXPECT_DOUBLE_EQ(tRegisterFixture::Num(this->Db()->Rows(kAssets).first(), "SROKPI_"), c.Stored);
        // After a refusal the edit shows 60 again, so the window drops the refused 72 and does not
        // keep it as a pending change.
        EXPECT_EQ(months->text(), QString::number(c.Stored));
        delete form.data();
    }
}

// The date 31.12.2019 precedes the first state of 10.01.2020, so there is no state to show and the
// card's own values must stay both on screen and in the write. The second half follows the closing
// rule from that past date back to today.
TYPED_TEST(RegisterOSElement, ADateBeforeTheFirstStateKeepsTheCardAndAWriteEmptiesNothing)
{
    this->MakeCard();
    QPointer<TRegisterOSElementForm> form = this->Open(nullptr);
    this->TypeDate(form, QDate(2019, 12, 31));
    EXPECT_EQ(form->ctComboBoxCondition->currentIndex(), 1);
    EXPECT_EQ(form->Edits.value(QStringLiteral("_SROKPI_"))->text(), QStringLiteral("60"));
    // activated is the signal of a user's choice; the combo's current index is not moved here, so
    // the form must take the entry from the argument. The entry's index is also the state code: 6
    // is stored as "6".
    emit form->ctComboBoxCondition->activated(6);
    {
        TScriptedMessageBoxes yes({IDYES});
        EXPECT_TRUE(form->cmdWriteExecute());
    }
    const auto card = this->Db()->Rows(kAssets).first();
    EXPECT_EQ(tRegisterFixture::Text(card, "CONDITION_"), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(card, "SROKPI_"), 60);
    EXPECT_DOUBLE_EQ(tRegisterFixture::Num(card, "SUMBS_"), 1000);
    EXPECT_EQ(tRegisterFixture::Text(card, "IDMOL_"), QStringLiteral("7"));
    EXPECT_EQ(this->Db()->Rows(kHistory).last().at(QStringLiteral("DOCDATE_")).toDate(), QDate(2019, 12, 31));
    // The card may close only at today's date: the date comes back to today and the window stays.
    {
        // The first attempt to close only tells the user and resets the date. Its script ends with
        // the block, before the one for the second attempt is installed.
        TScriptedMessageBoxes ok({IDOK});
        EXPECT_FALSE(form->FormCloseQuery());
        ASSERT_EQ(ok.Asked().size(), 1u);
        EXPECT_EQ(ok.Asked()[0].Text, QStringLiteral("Закрыть карточку возможно только с датой актуальности равной текущей дате!"));
        EXPECT_EQ(ok.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    EXPECT_EQ(form->TypedDate(), QDate::currentDate());
    // At today the last record stands again; that it differs from the card is a change to offer.
    EXPECT_EQ(form->ctComboBoxCondition->currentIndex(), 1);
    // Returning to today brought back the state of 01.06.2020, condition 1, while the stored card
    // holds 6 from the write above. The second attempt therefore asks about saving; answering no
    // lets the window close and leaves 6 stored.
    TScriptedMessageBoxes no({IDNO});
    EXPECT_TRUE(form->FormCloseQuery());
    ASSERT_EQ(no.Asked().size(), 1u);
    EXPECT_EQ(no.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
    EXPECT_EQ(tRegisterFixture::Text(this->Db()->Rows(kAssets).first(), "CONDITION_"), QStringLiteral("6"));
    delete form.data();
}

// Checks the dataset after edits of the amounts, then the state combo with a code it has no entry
// for.
TYPED_TEST(RegisterOSElement, ValuesFollowTheirEditsAndAnUnknownStateShowsNothing)
{
    this->MakeCard();
    QPointer<TRegisterOSElementForm> form = this->Open(nullptr);
    TDnDataSet* set = form->Card->MainDataSet;
    // Enters a value as a user would: text, modified flag, then the signal that makes the form
    // take it over and recalculate.
    auto type = [&](const char* key, const char* text) {
        QLineEdit* e = form->Edits.value(QString::fromLatin1(key));
        e->setText(QString::fromLatin1(text));
        e->setModified(true);
        emit e->editingFinished();
    };
    // The unit value is the book value divided by the quantity: 1001 / 2 = 500.5.
    type("_SUMBS_", "1001");
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUMSE_")).toDouble(), 500.5);
    // The remaining value is the book value less SUMAM, kept to two decimals: 1001 - 300.333 gives
    // 700.67.
    type("_SUMAM_", "300.333");
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUMOS_")).toDouble(), 700.67);
    // With quantity 0 the unit value becomes 0 instead of the result of a division by zero.
    type("_ECOL_", "0");
    type("_SUMBS_", "900");
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUMSE_")).toDouble(), 0);
    // SUMOS still shows 700.67 although SUMBS is now 900: it was recalculated by the edit of
    // SUMAM, and the later edit of SUMBS does not touch it.
    EXPECT_EQ(form->Edits.value(QStringLiteral("_SUMOS_"))->text(), QStringLiteral("700.67"));
    EXPECT_TRUE(form->Edits.value(QStringLiteral("_SUMOS_"))->isReadOnly());
    delete form.data();

    // A state code outside the list: the combo shows nothing; choosing an entry writes it.
    tRegForms::ClearTables({kHistory});
    QPointer<TRegisterOSElementForm> other = this->Open(nullptr);
    TDnDataSet* s = other->Card->MainDataSet;
    s->Edit();
    s->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("9")));
    s->Post();
    ASSERT_TRUE(s->ApplyUpdates());
    // Called directly to make the form show the card again after its dataset was changed behind
    // the controls.
    other->SetActualityDate(QDate::currentDate());
    // An index of -1 is Qt's way of showing no entry, so an unknown code is not passed off as the
    // first state.
    EXPECT_EQ(other->ctComboBoxCondition->currentIndex(), -1);
    emit other->ctComboBoxCondition->activated(4);
    EXPECT_EQ(s->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed(), QStringLiteral("4"));
    delete other.data();
}

// The first half opens the card in view mode; the second opens it through the object kind
// registry, as the list's menu does, and finds the resulting window.
TYPED_TEST(RegisterOSElement, AViewedCardIsReadOnlyAndTheMenusKindOpensTheWindow)
{
    this->MakeCard();
    QPointer<TRegisterOSElementForm> view = this->Open(nullptr, 2);
    EXPECT_FALSE(view->ctComboBoxCondition->isEnabled());
    EXPECT_FALSE(view->Edits.value(QStringLiteral("_SROKPI_"))->isEnabled());
    // A past date is shown in view mode too, without leaving a change to write.
    this->TypeDate(view, QDate(2020, 3, 1));
    EXPECT_EQ(view->ctComboBoxCondition->currentIndex(), 0);
    // The idle handler decides whether the write button is enabled, so it is run by hand before
    // the button is checked.
    view->ApplicationEvents1Idle();
    EXPECT_FALSE(view->cmdWrite->isEnabled());
    delete view.data();

    // "Изменить" and "Просмотр" of the list go through the registered kind, never "недоступен".
    // The lookups of the list's kind need books this configuration has not: their complaints are
    // not what is tested here.
    RegisterRegisterWindows();
    // The setting is global to the program, so the previous value is kept and put back after the
    // window has been found.
    const bool wasQuiet = MessagesSuppressed();
    SetMessagesSuppressed(true);
    // Kinds are looked up by class name, which works only after RegisterRegisterWindows has
    // registered them.
    const TObjectKind* kind = FindObjectKind(QStringLiteral("TRegisterOSElement"));
    ASSERT_TRUE(kind);
    TRegister list(nullptr, true, false, kAssets);
    list.Services = &this->Db()->Services;
    ASSERT_TRUE(list.Open());
    TOpenRequest request;
    request.Owner = &list;
    request.Key = kAssets;
    request.Id = this->CardId;
    request.Number = 1;
    // Create yields the card object and Show then builds its window, so the two steps have to run
    // in this order with the same request.
    QPointer<QObject> card = kind->Create(request);
    ASSERT_TRUE(card);
    ASSERT_TRUE(kind->Show(card, request));
    TRegisterOSElementForm* opened = nullptr;
    // Show does not hand back the window, so it is searched for among the application's widgets.
    // The viewed form was deleted above, which leaves the newly opened one to be found.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TRegisterOSElementForm*>(w))
            opened = f;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Card.data(), card.data());
    EXPECT_TRUE(opened->ctComboBoxCondition->isEnabled());
    SetMessagesSuppressed(wasQuiet);
    delete opened;
    // The window owns its card: deleting the window has deleted the card, and the QPointer has
    // become null.
    EXPECT_FALSE(card);
}

// Accounts of the chart for one test, removed again at its end.
class TChartAccounts
{
public:
    // The database is borrowed, not owned, and must outlive this object because the destructor
    // still uses it.
    explicit TChartAccounts(tRegisterFixture::TRegisterDb* db) : FDb(db) {}
    // Deletes just the rows added through Add, then reloads the host so that later tests do not
    // see accounts that are gone from the table.
    ~TChartAccounts()
    {
        tRegForms::DeleteRows(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), FIds);
        FDb->Host->Reload();
    }
    // Inserts one account and returns its id, which can serve as the parent of the next; parent 0
    // means top level. A group gets ELEMENT 0 and an account 1, and tax accounts are marked by
    // NBNU 1. The host does not know the new rows until Reload is called.
    int Add(const QString& code, bool group, int parent, const QString& source, bool tax = false)
    {
        const int id = FDb->Insert(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"),
                                   {{QStringLiteral("CODE"), cds::Value(code)},
                                    {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Счет ") + code)},
                                    {QStringLiteral("ELEMENT"), cds::Value(group ? QStringLiteral("0") : QStringLiteral("1"))},
                                    {QStringLiteral("PARENT"), cds::Value(parent)},
                                    {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                                    {QStringLiteral("IFIN"), cds::Value(source)},
                                    {QStringLiteral("NBNU"), cds::Value(tax ? QStringLiteral("1") : QStringLiteral("0"))}});
        FIds << id;
        return id;
    }
    void Reload() { EXPECT_TRUE(FDb->Host->Reload()) << FDb->Host->Error.toStdString(); }

private:
    tRegisterFixture::TRegisterDb* FDb;
    QList<int> FIds;
};

// Checks which accounts the two cost frames offer once they are entered, and what happens to a
// stored account that does not fit. Entering a frame sets its filter; opening the window alone
// must not alter the card.
TYPED_TEST(RegisterOSElement, CostAccountFramesOfferTheBudgetAccountsOfTheCardsSourceAndTheTaxAccounts)
{
    TChartAccounts chart(this->Db());
    // The accounts cover the ways to fit or fail. 401.20 fits through its group 401, 106.04 by its
    // own code, 304.04 has a wanted code but another source, 20 has the right source but not a
    // wanted code, and the last is a tax account.
    const int a401 = chart.Add(QStringLiteral("401"), true, 0, QString());
    const int a40120 = chart.Add(QStringLiteral("401.20"), false, a401, QStringLiteral("БТ"));
    const int a10604 = chart.Add(QStringLiteral("106.04"), false, 0, QStringLiteral("БТ"));
    const int a30404 = chart.Add(QStringLiteral("304.04"), false, 0, QStringLiteral("ВБ"));
    const int a20 = chart.Add(QStringLiteral("20"), false, 0, QStringLiteral("БТ"));
    const int tax = chart.Add(QStringLiteral("НУ.20"), false, 0, QString(), true);
    chart.Reload();
    // Without state records: the card is shown as stored.
    this->MakeCard();
    tRegForms::ClearTables({kHistory});
    // Changes the stored card through a dataset of its own before the window opens. Keys come
    // without underscores and get them here, so IFIN becomes _IFIN_. An ASSERT in the lambda
    // leaves the lambda, not the test.
    auto setCard = [this](const TValues& values) {
        TDnDataSet card(nullptr, kAssets);
        card.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(this->CardId));
        ASSERT_TRUE(card.Open());
        card.Edit();
        for (const auto& [k, v] : values)
            card.SetFieldValue(QLatin1Char('_') + k + QLatin1Char('_'), v);
        card.Post();
        ASSERT_TRUE(card.ApplyUpdates());
    };
    // Account 20 suits neither the accounting frame nor the tax frame, so both have something to
    // clear.
    setCard({{QStringLiteral("IDACCZT"), cds::Value(a20)}, {QStringLiteral("IDACCNZT"), cds::Value(a20)},
             {QStringLiteral("IFIN"), cds::Value(QStringLiteral("БТ"))}});
    TRegister list(nullptr, false, false, kAssets);
    list.Services = &this->Db()->Services;
    this->Db()->Services.Options[QStringLiteral("_ISBUDJET_")] = QStringLiteral("1");
    QPointer<TRegisterOSElementForm> form = this->Open(&list);
    TRefChoiceFrame* zt = form->ctAnalitFrameZt->ctAccountFrame;
    TRefChoiceFrame* nzt = form->ctAnalitFrameNuZt->ctAccountFrame;
    ASSERT_TRUE(zt->Reference);
    ASSERT_TRUE(nzt->Reference);
    TDnDataSet* set = form->Card->MainDataSet;
    EXPECT_EQ(RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCZT_"))), a20) << "opening changes nothing";
    // Entering the accounting frame: "401", "106.04" and "304.04" of the card's source "БТ".
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    // The form is never shown in this test and cannot receive real focus, so the event is
    // delivered directly to the edit.
    QCoreApplication::sendEvent(zt->ctDBEdit, &in);
    EXPECT_EQ(zt->IFin, QStringLiteral("БТ"));
    // The filter of the frame's chart: the three codes (the group with its subaccounts) and the source.
    QString filter = zt->BaseFilter;
    // Spaces are removed so that the checks do not depend on how the filter is laid out. The
    // closing bracket in the patterns ends the number: id 12 then does not match a filter on 123.
    filter.remove(QLatin1Char(' '));
    for (int id : {a401, a10604, a30404})
        EXPECT_TRUE(filter.contains(QStringLiteral("ID_=%1)").arg(id))) << id << " " << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("PARENT_=%1").arg(a401))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("IFIN_='БТ'"))) << filter.toStdString();
    EXPECT_FALSE(filter.contains(QStringLiteral("ID_=%1)").arg(a20))) << filter.toStdString();
    // 401.20 is not named in the filter itself; it fits because its parent is the group 401.
    EXPECT_TRUE(zt->AccountFitsFilter(a40120, QStringLiteral("БТ")));
    EXPECT_FALSE(zt->AccountFitsFilter(a20, QStringLiteral("БТ")));
    EXPECT_EQ(RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCZT_"))), 0) << "an account that does not fit is cleared";
    // Entering the tax frame (by its choice button): the tax-accounting accounts only.
    emit nzt->ctSpeedButton->pressed();
    EXPECT_TRUE(nzt->BaseFilter.contains(QStringLiteral("NBNU_='1'"))) << nzt->BaseFilter.toStdString();
    EXPECT_EQ(RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCNZT_"))), 0);
    // A tax account fits and stays.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDACCNZT_"), cds::Value(tax));
    set->Post();
    emit nzt->ctSpeedButton->pressed();
    EXPECT_EQ(RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCNZT_"))), tax);
    // Drops the cleared and replaced accounts, which were never applied. The stored card still
    // holds account 20, and the second window below relies on finding it.
    form->Card->MainDataSet->CancelUpdates();
    delete form.data();

    // Outside budget accounting the accounting frame offers every account.
    this->Db()->Services.Options[QStringLiteral("_ISBUDJET_")] = QStringLiteral("0");
    QPointer<TRegisterOSElementForm> commercial = this->Open(&list);
    QCoreApplication::sendEvent(commercial->ctAnalitFrameZt->ctAccountFrame->ctDBEdit, &in);
    EXPECT_TRUE(commercial->ctAnalitFrameZt->ctAccountFrame->BaseFilter.isEmpty());
    EXPECT_EQ(RefIdOf(commercial->Card->MainDataSet->GetFieldValue(QStringLiteral("_IDACCZT_"))), a20);
    delete commercial.data();
}

// The card's department limits the choice of the person, while the expense kind is shown from its
// own book. Both books are set up before the window opens, since its frames need their references.
TYPED_TEST(RegisterOSElement, ThePersonIsChosenWithinTheCardsDepartmentAndTheExpenseKindFromItsBook)
{
    TCatalogueBooks books(this->Db(), {QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ")});
    const int kind = this->Db()->Insert(QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), {{QStringLiteral("CODE"), cds::Value(QStringLiteral("01"))},
                                                                                   {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Амортизация"))},
                                                                                   {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
    this->MakeCard();
    tRegForms::ClearTables({kHistory});
    {
        TDnDataSet card(nullptr, kAssets);
        card.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(this->CardId));
        ASSERT_TRUE(card.Open());
        card.Edit();
        // Stored before the window opens, so the frame has to resolve the id into the book's
        // description by itself.
        card.SetFieldValue(QStringLiteral("_IDVIDRASH_"), cds::Value(kind));
        card.Post();
        ASSERT_TRUE(card.ApplyUpdates());
    }
    QPointer<TRegisterOSElementForm> form = this->Open(nullptr);
    ASSERT_TRUE(form->ctRefChoiceFrameMOL->Reference);
    ASSERT_TRUE(form->ctRefChoiceFrameVidRash->Reference);
    EXPECT_TRUE(form->ctRefChoiceFrameVidRash->ctDBEdit->text().contains(QStringLiteral("Амортизация")))
        << form->ctRefChoiceFrameVidRash->ctDBEdit->text().toStdString();
    emit form->ctRefChoiceFrameMOL->ctSpeedButton->pressed();
    // The owner is checked after the button is pressed, since that is the moment the choice has to
    // be narrowed to department 5 from MakeCard.
    EXPECT_EQ(form->ctRefChoiceFrameMOL->Reference->OwnerId, 5) << "the card's department";
    // The department and the account are keys of the register: not chosen here.
    EXPECT_FALSE(form->ctRefChoiceFrameSclad->ctSpeedButton->isEnabled());
    EXPECT_FALSE(form->ctRefChoiceFrameAcc->ctSpeedButton->isEnabled());
    EXPECT_TRUE(form->ctRefChoiceFrameMOL->ctSpeedButton->isEnabled());
    delete form.data();
}

// Works with real keyboard focus, so unlike most tests here it shows and activates the window
// before it sends keys.
TYPED_TEST(RegisterOSElement, EnterMovesOnAsTabEscClosesAndTheStatusLineGivesTheFocusedFieldsHint)
{
    this->MakeCard();
    QPointer<TRegisterOSElementForm> form = this->Open(nullptr);
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The field is on the second page, and a control on a hidden page cannot take the focus.
    form->ctPageControl->setCurrentIndex(1);
    QLineEdit* value = form->Edits.value(QStringLiteral("_SUMBS_"));
    value->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), value);
    // The status text is refreshed by the idle handler, so it is run by hand after the focus has
    // moved.
    form->ApplicationEvents1Idle();
    ASSERT_FALSE(this->Db()->Host->StatusTexts.isEmpty());
    // The status line gives the field's hint, never the control's own name.
    EXPECT_EQ(this->Db()->Host->StatusTexts.last(), value->toolTip());
    EXPECT_NE(this->Db()->Host->StatusTexts.last(), QStringLiteral("ctDBEditSUMBS"));
    EXPECT_EQ(value->selectedText(), value->text()) << "a newly focused edit has its text selected";
    // Typed and left by Enter: the focus moves on and the unit value follows the book value.
    value->setText(QStringLiteral("3000"));
    value->setModified(true);
    QTest::keyClick(value, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), value);
    // Enter committed the value as leaving the field does: 3000 / 2 = 1500.
    EXPECT_DOUBLE_EQ(form->Card->MainDataSet->GetFieldValue(QStringLiteral("_SUMSE_")).toDouble(), 1500);
    form->ApplicationEvents1Idle();
    EXPECT_NE(this->Db()->Host->StatusTexts.last(), QStringLiteral("ctDBEditSUMBS"));
    // Esc closes the window (asking about the change first).
    TScriptedMessageBoxes no({IDNO});
    // The key goes to a child control and not to the form, so the form has to react to Esc
    // wherever the focus is.
    QTest::keyClick(form->ctComboBoxCondition, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(no.Asked().size(), 1u);
    EXPECT_EQ(no.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
    // Closing may destroy the form or only hide it, and both are accepted; a form that still
    // exists is deleted below.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    if (form)
        delete form.data();
}

}  // namespace

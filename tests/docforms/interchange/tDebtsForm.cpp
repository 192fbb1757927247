// The debts document's form offscreen on both storages: what each organisation type offers (the
// institution panel, the hint, the correspondences label, "Заполнить" and "Загрузить"), the
// January box, the row formulas typed into the row page, "Заполнить" of an institution working
// with another program (the balance transfer only, no question), the correspondences text as
// "dk.txt" in the user's folder, and a loaded counterparty added to the book once per INN, only
// with the right to change the book.

#include "docforms/interchange/uD2205DocForm.h"
#include "docforms/interchange/uD2206DocForm.h"
#include "docforms/interchange/uD2207DocForm.h"
#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tInterchangeFixture.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "engine/interchange/uDebtsFill.h"
#include "core/references/uReference.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uRefChoiceFrame.h"
#include "tScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <map>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;

namespace {

// Tests the debts, utilities and proposed-limits forms by driving their widgets and actions and
// then reading the rows, the journal record and the reference books. Each scenario is a function
// template that takes the fixture, and two short tests at the end run it, one for each storage.
// The organisation type is state of the shared host: scenarios set it before they create a form,
// and TearDown puts 1 back. No user is present, so the helpers call the idle handler, send focus
// events and finish edits themselves.
template <bool Dbf>
class DebtsForm : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the two calls below need its host and environment.
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        PrepareBooksOnce(this->Host());
        RegisterInterchangeForms();
    }
    void TearDown() override
    {
        // Scenarios leave other types behind, such as 0 or 2, so type 1 is restored while the host
        // is still there, before the base class tears down.
        SetOrgType(this->Host(), 1);
        tCashFormsFixture::TCashFormsSuite<Dbf>::TearDown();
    }

public:
    // Sets the organisation type before the form is built, then dates the document and refreshes
    // the form. The result is null when no form could be made, so callers assert on it; the
    // QPointer also turns null if the form is deleted later.
    QPointer<TD2205DocForm> NewDebts(int type, const QDate& date)
    {
        SetOrgType(this->Host(), type);
        QPointer<TD2205DocForm> form = this->template NewForm<TD2205DocForm>(kDebts, this->Entity(QStringLiteral("Долги")));
        if (form) {
            SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(date));
            // The idle handler is called directly, so that what depends on the date is up to date
            // without waiting for the event loop.
            form->ApplicationEvents1Idle();
        }
        return form;
    }
    // Refreshes the actions first, so a change made just before the call counts. An action that
    // isn't found also gives false, so a mistyped name looks the same as a disabled action.
    static bool Enabled(TInterchangeDocForm* form, const char* action)
    {
        form->ApplicationEvents1Idle();
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        return a && a->isEnabled();
    }
    // The owner the row's contract frame offers contracts of, once the frame is entered (or, with
    // `button`, once its choice button is pressed); -1 when the frame has no book.
    static int OfferedContractsOwner(TRefChoiceFrame* dog, bool button)
    {
        if (!dog->Reference)
            return -1;
        // Clears the owner left by an earlier call; otherwise a frame that failed to set its
        // filter could still return the right number.
        dog->Reference->SetOwnerFilter(0);
        if (button) {
            emit dog->ctSpeedButton->pressed();
        } else {
            // The event is delivered straight to the edit, so the frame reacts as if entered,
            // without the window needing real keyboard focus.
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(dog->ctDBEdit, &in);
        }
        return dog->Reference->OwnerId;
    }
    // Imitates typing followed by leaving the field. QLineEdit::setText clears the modified flag
    // and doesn't emit editingFinished, so both are supplied by hand; without them handlers that
    // rely on either wouldn't see an edit.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
};

using DebtsFormFb = DebtsForm<false>;
using DebtsFormDbf = DebtsForm<true>;

template <bool Dbf>
void WhatEachTypeOffers(DebtsForm<Dbf>& t)
{
    const struct
    {
        // The organisation type set before the form is made; it is also printed with most of the
        // failures below.
        int Type;
        // Expected in turn: the institution panel shown, the correspondences label shown,
        // "cmdFill" enabled and "cmdLoad" enabled.
        bool Panel, List, Fill, Load;
        const char* Hint;
    } cases[] = {
        {0, true, false, true, true, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
        {1, false, true, true, false, "Подсказка: Для переноса сальдо с прошлых месяцов по контрагентам нажмите кнопку \"Заполнить\""},
        {2, false, false, true, false, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
        {3, false, false, false, false, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
    };
    for (const auto& c : cases) {
        QPointer<TD2205DocForm> form = t.NewDebts(c.Type, QDate(2024, 2, 29));
        ASSERT_TRUE(form) << c.Type;
        // isHidden gives the widget's own state even when its page or window isn't on screen,
        // where isVisible would be false regardless. A panel that doesn't exist counts as not
        // offered.
        EXPECT_EQ(form->ctPanelKAG && !form->ctPanelKAG->isHidden(), c.Panel) << c.Type;
        EXPECT_EQ(!form->ctLabelGetAccList->isHidden(), c.List) << c.Type;
        EXPECT_EQ(t.Enabled(form, "cmdFill"), c.Fill) << c.Type;
        EXPECT_EQ(t.Enabled(form, "cmdLoad"), c.Load) << c.Type;
        EXPECT_EQ(form->ctLabelHint->text(), QString::fromUtf8(c.Hint)) << c.Type;
        QStringList buttons;
        for (QPushButton* p : form->ctPanelBottom->template findChildren<QPushButton*>())
            buttons << p->text();
        // Only the buttons after "Закрыть" are compared, in order. If that button were missing,
        // indexOf would give −1 and the whole list would be compared.
        EXPECT_EQ(buttons.mid(buttons.indexOf(QStringLiteral("Закрыть")) + 1), (QStringList{"Заполнить", "Отчет", "Загрузить", "Выгрузить"}));
        // Removed before the next round switches the organisation type, so no form lives on under
        // a type it wasn't created for.
        delete form.data();
    }
}

template <bool Dbf>
void RowPage(DebtsForm<Dbf>& t)
{
    // A January date is needed for the box checked below; the same form is later moved to March to
    // see the box go.
    QPointer<TD2205DocForm> form = t.NewDebts(1, QDate(2024, 1, 20));
    ASSERT_TRUE(form);
    form->cmdAddElementExecute();
    form->Document->Rows->Post();
    EXPECT_EQ(tFormsFixture::FormText(form->Document->Rows->GetFieldValue("_FORMID_")), QStringLiteral("2205"));
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctGroupBoxJanuary->isHidden()) << "a January document shows the box";
    EXPECT_TRUE(form->ctGroupBoxKag->isHidden()) << "a hand row has no loaded counterparty";
    // The formulas as the user types.
    t.Type(form->ctDBEditJanPst, "100");
    t.Type(form->ctDBEditJanDec, "50");
    t.Type(form->ctDBEditJan1, "30");
    t.Type(form->ctDBEditPre, "40");
    t.Type(form->ctDBEditOpl, "10");
    t.Type(form->ctDBEditSpis, "5");
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue("_SALDOB_").toDouble(), 120.0);
    // The closing sum builds on the opening balance just checked: 120 + 40 − 10 − 5 = 145.
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue("_SUM_").toDouble(), 145.0);
    // Another month hides it, whatever January sums are stored.
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 15)));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctGroupBoxJanuary->isHidden());

    // An institution working with another program: "Заполнить" asks nothing and renews the sums.
    SetOrgType(t.Host(), 2);
    // A second form is opened beside the first, which is still needed at the end for the
    // correspondences text.
    QPointer<TD2205DocForm> other = t.NewDebts(2, QDate(2024, 3, 15));
    other->cmdAddElementExecute();
    // The only figure given to the row; the fill is expected to carry it over into _SUM_, which is
    // checked below as 7.5.
    other->Document->Rows->SetFieldValue("_SUMMESPRE_", cds::Value(7.5));
    other->Document->Rows->Post();
    // Its progress goes to the status line; meanwhile the window cannot close, the fill, posting
    // and the grid are held, and a second press (the status line lets it through) does nothing.
    QStringList status;
    // Starts true and is only ever combined with "and", so a single moment at which the form
    // wasn't held is remembered to the end.
    bool heldMeanwhile = true;
    // Kept from before the fill, because the form must return to this very state, whatever it was.
    const bool couldClose = other->CanClose;
    // The hook refers to local variables, so it has to be taken off before this function ends;
    // that is done right after the fill.
    t.Host().StatusPanelHook = [&](int panel, const QString& text) {
        if (panel != 1)
            return;
        status << text;
        // The size limit stops endless recursion: if the nested press below did start a fill, that
        // fill would report progress and enter this hook again.
        if (!text.isEmpty() && status.size() < 10) {
            heldMeanwhile = heldMeanwhile && !other->cmdFill->isEnabled() && !other->CanClose && !other->ctDBGrid->isEnabled();
            other->cmdFillExecute();
        }
    };
    other->cmdFillExecute();
    t.Host().StatusPanelHook = nullptr;
    EXPECT_DOUBLE_EQ(other->Document->Rows->GetFieldValue("_SUM_").toDouble(), 7.5);
    // The exact list also proves that the nested press did nothing, since a second run would have
    // added lines of its own. The empty texts are the status line being cleared.
    EXPECT_EQ(status, (QStringList{"Сальдо на конец - 100%", "", ""})) << status.join('\n').toStdString();
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_EQ(other->CanClose, couldClose);
    EXPECT_TRUE(other->ctDBGrid->isEnabled());

    // The correspondences text in the user's folder.
    const QString file = form->ctLabelGetAccListClick();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(AppConsole()->UserFolder()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so the file must be UTF-8 with nothing added, such as a
    // byte order mark or changed line ends.
    EXPECT_EQ(f.readAll(), Interchange::DebtsCorrespondencesText().toUtf8());
}

template <bool Dbf>
void AddToBook(DebtsForm<Dbf>& t)
{
    QPointer<TD2205DocForm> form = t.NewDebts(0, QDate(2024, 2, 29));
    ASSERT_TRUE(form);
    const QString inn = Dbf ? QStringLiteral("5500000011") : QStringLiteral("5500000012");
    // Two rows carry the same INN, so the second addition has to find the counterparty made by the
    // first.
    for (int npp : {1, 2}) {
        TDnDataSet* rows = form->Document->Rows;
        rows->Insert();
        rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
        rows->SetFieldValue("_NPP_", cds::Value(npp));
        // "0" marks the row as loaded rather than entered by hand; the counterparty box and the
        // action to add it are meant for such rows.
        rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
        rows->SetFieldValue("_CODEKAG_", cds::Value(inn));
        rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("ООО Поставка")));
        rows->Post();
    }
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    // Without the right to change the book nothing is offered.
    t.Host().WriteRightHook = [](const QString& key) { return key != QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"); };
    EXPECT_FALSE(t.Enabled(form, "cmdAddKag"));
    t.Host().WriteRightHook = nullptr;
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    EXPECT_FALSE(form->ctGroupBoxKag->isHidden());
    // The whole book is counted, so a duplicate under any INN would show up in the final
    // comparison.
    const int before = CountTableRows(kParties, QString());
    // The inserts left the cursor on the second row, and the action works on the current one.
    form->Document->Rows->First();
    form->cmdAddKagExecute();
    const int first = RefIdOf(form->Document->Rows->GetFieldValue("_IDKAG_"));
    EXPECT_NE(first, 0);
    form->Document->Rows->Next();
    form->cmdAddKagExecute();
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue("_IDKAG_")), first) << "the same INN links the same counterparty";
    // Two additions, one new record: the second row was only linked.
    EXPECT_EQ(CountTableRows(kParties, QString()), before + 1);
}

// The utilities form: the typed chain from units and tariff to the current debt, the total-debt
// box, "Заполнить" without a question, and a loaded supplier added with its contract.
template <bool Dbf>
void Utilities(DebtsForm<Dbf>& t)
{
    // The type is set before the form is created, as NewDebts does for the debts form.
    SetOrgType(t.Host(), 0);
    QPointer<TD2207DocForm> form = t.template NewForm<TD2207DocForm>(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), t.Entity(QStringLiteral("Коммуналка")));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 10)));
    EXPECT_TRUE(form->Interruptible);
    EXPECT_TRUE(form->UploadFailureSuffix.isEmpty());
    EXPECT_TRUE(form->ctEditTotalDebt->text().isEmpty()) << "an empty table shows no total";
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(Dbf ? QStringLiteral("6600000021") : QStringLiteral("6600000022")));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Водоканал")));
    // The contract number that came with the row; it is what makes the action add a contract as
    // well as the supplier.
    rows->SetFieldValue("_CODEDOG_", cds::Value(QStringLiteral("17-В")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    t.Type(form->SumEdits.value("SUMTAX_"), "5");
    t.Type(form->SumEdits.value("SUMFNAT_"), "20");
    t.Type(form->SumEdits.value("SUMJAN_"), "7");
    t.Type(form->SumEdits.value("SUMOCURM_"), "30");
    t.Type(form->SumEdits.value("SUMZPAST_"), "1.5");
    // The tariff of 5 times 20 units gives 100, and the same amount is taken over as the sum
    // presented.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMFRUB_").toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMP_").toDouble(), 100);
    // The January debt is added and the payment taken off: 100 + 7 − 30 = 77.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMZCUR_").toDouble(), 77);
    // The box adds the past debt to the current one, 77 + 1.5, and always shows two decimals here.
    EXPECT_EQ(form->ctEditTotalDebt->text(), QStringLiteral("78.50"));
    // "Заполнить" asks nothing (no debts document this month: the sums stay, _DOCSUM_ is summed).
    form->cmdFillExecute();
    // The document sum takes the current debt only, so the past 1.50 shown in the total box isn't
    // part of it.
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 77);
    // The loaded supplier and its contract.
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    EXPECT_FALSE(form->ctGroupBoxKag->isHidden()) << "a loaded row shows its supplier and contract";
    form->cmdAddKagExecute();
    const int kag = RefIdOf(rows->GetFieldValue("_IDKAG_"));
    const int dog = RefIdOf(rows->GetFieldValue("_IDDOG_"));
    // Stops here if either link is missing, since both ids go into the query below.
    ASSERT_NE(kag, 0);
    ASSERT_NE(dog, 0);
    // Checks all of the contract at once: the id linked in the row, the new supplier as its owner,
    // and a name composed from the loaded number 17-В.
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                             QStringLiteral("ID_ = %1 and OWNER_ = %2 and DESCR_ = 'Договор №17-В'").arg(dog).arg(kag)), 1);
    EXPECT_FALSE(t.Enabled(form, "cmdAddKag")) << "the row has its supplier now";
}

// The proposed limits: the type of limits on the journal record, a month's amount from its
// quantity and the tariff in kopecks (7 × 1.23 = 8.61), November's amount is no quantity, the
// quarter and year totals, and a loaded supplier without contract number added alone.
template <bool Dbf>
void Limits(DebtsForm<Dbf>& t)
{
    SetOrgType(t.Host(), 1);
    QPointer<TD2206DocForm> form = t.template NewForm<TD2206DocForm>(QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), t.Entity(QStringLiteral("Лимиты")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("ctLabelLimitsHint"))) << "an institution sees the hint";
    // The button's id in the group is what ends up in the journal record, so these ids can't be
    // renumbered freely.
    form->LimitButtons->button(1)->click();
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_")).toInt(), 1);
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(Dbf ? QStringLiteral("7700000031") : QStringLiteral("7700000032")));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Энергосбыт")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    t.Type(form->SumEdits.value("SUMTAX_"), "1.23");
    t.Type(form->SumEdits.value("SUMNJAN_"), "7");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMJAN_").toDouble(), 8.61);
    // One unit in February adds 1.23 to the first quarter, which gives the quarter total below
    // more than one month to sum.
    t.Type(form->SumEdits.value("SUMNFEB_"), "1");
    t.Type(form->SumEdits.value("SUMNNOV_"), "2");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMNOV_").toDouble(), 2.46);
    // Overwrites the calculated 2.46 by hand. The totals below must then use 5, while the quantity
    // stays 2.
    t.Type(form->SumEdits.value("SUMNOV_"), "5");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMNNOV_").toDouble(), 2) << "November's amount touches nothing else";
    // In the entries checked here even positions hold amounts and odd ones quantities. The first
    // quarter is 8.61 + 1.23 = 9.84 for 7 + 1 = 8 units; the fourth has only the typed 5.00. The
    // year is 9.84 + 5 = 14.84 for 8 + 2 = 10 units.
    EXPECT_EQ(form->QuarterTotals[0]->text(), QStringLiteral("9.84"));
    EXPECT_EQ(form->QuarterTotals[1]->text(), QStringLiteral("8.00"));
    EXPECT_EQ(form->QuarterTotals[6]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(form->QuarterTotals[8]->text(), QStringLiteral("14.84"));
    EXPECT_EQ(form->QuarterTotals[9]->text(), QStringLiteral("10.00"));
    // Counted before the supplier is added. The row was given no contract number, so this count
    // has to stay the same.
    const int contracts = CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QString());
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), -99) << "no supplier, no contracts offered";
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    form->cmdAddKagExecute();
    EXPECT_NE(RefIdOf(rows->GetFieldValue("_IDKAG_")), 0);
    // The frame is entered again on purpose: the owner filter is set on entry, so the new supplier
    // is seen only after another one.
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), RefIdOf(rows->GetFieldValue("_IDKAG_")))
        << "the supplier's contracts only";
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QString()), contracts) << "no contract number, no contract";
}

// A supplier and its contract are written together: when the contract is refused, the new
// supplier goes back with it and the row stays without both; the next try adds both.
template <bool Dbf>
void ContractRefused(DebtsForm<Dbf>& t)
{
    SetOrgType(t.Host(), 0);
    QPointer<TD2207DocForm> form = t.template NewForm<TD2207DocForm>(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), t.Entity(QStringLiteral("Коммуналка")));
    ASSERT_TRUE(form);
    const QString inn = Dbf ? QStringLiteral("6600000041") : QStringLiteral("6600000042");
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(inn));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Теплосеть")));
    rows->SetFieldValue("_CODEDOG_", cds::Value(QStringLiteral("5-Т")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    // Conditions for this scenario's own supplier and contract, used after both the refused and
    // the successful try.
    const QString supplier = QStringLiteral("INN_ = '%1'").arg(inn);
    const QString contract = QStringLiteral("DESCR_ = 'Договор №5-Т'");
    const int suppliers = CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QString());
    {
        int written = 0;
        // The check returns false to refuse the contract and records the id it was given, which
        // shows how far the writing had got.
        TInterchangeDocForm::ContractWriteCheck() = [&written](int id) {
            written = id;
            return false;
        };
        TScriptedMessageBoxes boxes;
        // Two answers are queued because two messages follow one another, the form's own and then
        // the rollback's.
        boxes.Queue(IDOK);
        boxes.Queue(IDOK);
        form->cmdAddKagExecute();
        // Must be removed before the block ends, as it refers to a local variable; left in place
        // it would also refuse the second try.
        TInterchangeDocForm::ContractWriteCheck() = nullptr;
        EXPECT_NE(written, 0) << "the contract reached the storage before it was refused";
        // An assertion, because the lines below read the first and the last message.
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked().front().Text.toStdString(), "Договор не удалось записать в справочник, контрагент не добавлен");
        EXPECT_EQ(boxes.Asked().back().Text.toStdString(), "Не удалось записать изменения!") << "the console's rollback";
    }
    // The refusal must close the transaction too; otherwise the counts below would be read inside
    // it and the next try would start in it.
    EXPECT_FALSE(DnDataContext()->InTransaction());
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), supplier), 0) << "the new supplier went back";
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QString()), suppliers);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract), 0);
    // The row's links are checked apart from the books, since a row could keep the id of a
    // supplier that was rolled back.
    EXPECT_EQ(RefIdOf(rows->GetFieldValue("_IDKAG_")), 0);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue("_IDDOG_")), 0);
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag")) << "the row can be tried again";
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, true), -99) << "no supplier, no contracts offered";
    // The same row is tried again without the hook, which shows that the failed attempt left
    // nothing in the way.
    form->cmdAddKagExecute();
    const int kag = RefIdOf(rows->GetFieldValue("_IDKAG_"));
    ASSERT_NE(kag, 0);
    // The button and plain entry are separate ways to the contract list, so both must apply the
    // same owner.
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, true), kag) << "the supplier's contracts only";
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), kag);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), supplier), 1);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract + QStringLiteral(" and OWNER_ = %1").arg(kag)), 1);
}

// The month's entries of the screen's institution (made once per storage, in budget mode): heat
// and water presented on utilities costs with their detail, supplies presented by another
// supplier; and February's utilities document with the heat supplier's figures since January.
struct TScreenWorld
{
    // Ids of the records made for the scenario. Entity also marks whether the set has been built:
    // 0 means not yet.
    int Entity = 0, Heat = 0, Water = 0, Supplier = 0;
    // Its Heat id gives the February row its kind of limit.
    TAppropriationBooks Limits;
};

template <bool Dbf>
const TScreenWorld& ScreenWorld(DebtsForm<Dbf>& t)
{
    static std::map<QString, TScreenWorld> worlds;
    auto& host = t.Host();
    // One entry per kind of storage. References to std::map elements stay valid when others are
    // added, so callers may keep the one returned.
    TScreenWorld& w = worlds[host.Kind];
    if (w.Entity != 0)
        return w;
    w.Entity = t.Entity(QStringLiteral("Экран"));
    w.Heat = host.AddRow(kParties, {{"CODE_", "ТЕПЛО-Э"}, {"DESCR_", "Теплосеть"}, {"INN_", "7703000001"}, {"ELEMENT_", "1"}});
    w.Water = host.AddRow(kParties, {{"CODE_", "ВОДА-Э"}, {"DESCR_", "Водоканал"}, {"INN_", "7703000003"}, {"ELEMENT_", "1"}});
    w.Supplier = host.AddRow(kParties, {{"CODE_", "СНАБ-Э"}, {"DESCR_", "Снабженец"}, {"INN_", "7703000009"}, {"ELEMENT_", "1"}});
    w.Limits = PrepareAppropriationBooks(host);
    const QString detail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
    const int k223 = CodeOrAdd(host, kEkr, "223", "Коммунальные услуги"), k340 = host.BudgetArticle(QStringLiteral("340")),
              k734 = host.BudgetArticle(QStringLiteral("734")), d001 = CodeOrAdd(host, detail, "001", "Теплоснабжение"),
              d003 = CodeOrAdd(host, detail, "003", "Водоснабжение"), kbk = host.BudgetCode(host.ExpenseCode());
    // Utilities costs kept by detail beside the chart's 401.20.2.
    const int costs = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"),
                                  {{"ID_", 96001}, {"CODE_", "401.20.4"}, {"DESCR_", "401.20.4"}, {"PARENT_", host.BudgetAccount("401.20")},
                                   {"LVL_", 3}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IFIN_", "ВБ"}, {"ACTIVITY_", "1"},
                                   {"IDSC1_", CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"))}, {"IDSC2_", CatalogueIdOfKey(kEkr)},
                                   {"IDSC3_", CatalogueIdOfKey(detail)}});
    EXPECT_EQ(costs, 96001);
    // The account was written directly to the table, so the chart and the console's cached data
    // are reloaded before anything is posted to it.
    host.RefreshChartOfAccounts();
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
    const int expenses = host.BudgetAccount(QStringLiteral("401.20.2")), payables = host.BudgetAccount(QStringLiteral("302.34.2"));
    // Builds the five analytic values of one side of an entry: the budget code first, then the
    // article, then an optional third value; the last two are always 0.
    auto a = [kbk](int kosgu, int third = 0) { return std::array<int, 5>{kbk, kosgu, third, 0, 0}; };
    // Heat and water go to the account kept by detail, supplies to the ordinary one. The debts
    // document should get three rows from these, and the utilities document only the first two.
    PostEntries(w.Entity, {{QDate(2024, 3, 4), costs, a(k223, d001), payables, a(k734, w.Heat), 400.00},
                           {QDate(2024, 3, 4), costs, a(k223, d003), payables, a(k734, w.Water), 120.00},
                           {QDate(2024, 3, 5), expenses, a(k340), payables, a(k734, w.Supplier), 150.00}});
    auto february = NewDocument(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), QDate(2024, 2, 29), QStringLiteral("К-2"), w.Entity);
    february->Rows->Insert();
    february->Rows->SetFieldValue("_CONNECT_", cds::Value(february->ConnectId));
    // The first pair fixes the element type for the braced ones after it, so every value is a
    // double and the ids are cast. The figures agree with each other: 5 + 50 − 20 = 35 of current
    // debt.
    for (const auto& [column, value] : {std::pair{"_NPP_", 1.0}, {"_IDKAG_", double(w.Heat)}, {"_IDLIMKIND_", double(w.Limits.Heat)},
                                       {"_SUMTAX_", 2.0}, {"_SUMP_", 50.0}, {"_SUMOCUR_", 20.0}, {"_SUMJAN_", 5.0}, {"_SUMZCUR_", 35.0}})
        february->Rows->SetFieldValue(QString::fromLatin1(column), cds::Value(value));
    february->Rows->Post();
    EXPECT_NE(WritePostedDocument(*february, {}, {}), 0);
    return w;
}

// The form kept as the user sees it on the page given, where pictures are asked for.
void Screenshot(TInterchangeDocForm* form, int page, const QString& name)
{
    // Without a folder for pictures the form isn't touched, so ordinary runs skip the resizing and
    // the page change.
    if (ScreenshotFolder().isEmpty())
        return;
    form->resize(960, 920);
    form->ctPageControl->setCurrentIndex(page);
    form->ApplicationEvents1Idle();
    SaveScreenshot(form, name);
}

// The institution's debts filled from its books through the form ("Заполнить", the question, the
// turnovers said in the message list) and posted; the utilities document of the month takes its
// utilities rows, "Сальдо" the heat supplier's figures of February, and the total-debt box shows
// the current row's debt.
template <bool Dbf>
void FillThroughTheForms(DebtsForm<Dbf>& t)
{
    // Must come before ScreenWorld, which makes its entries in budget mode.
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const TScreenWorld& w = ScreenWorld(t);
    SetOrgType(t.Host(), 1);
    QPointer<TD2205DocForm> debts = t.template NewForm<TD2205DocForm>(kDebts, w.Entity);
    ASSERT_TRUE(debts);
    SetValue(debts->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 31)));
    QStringList monitor;
    t.Host().MonitorHook = [&monitor](const QString& line) { monitor << line; };
    {
        // Exactly one question is expected during the fill, and it is answered with Yes.
        TScriptedMessageBoxes answers({IDYES});
        ASSERT_TRUE(tFormsFixture::Press(debts, "ctBitBtnFill"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заполнить документ на основе бухгалтерских итогов ?"));
    }
    t.Host().MonitorHook = nullptr;
    // The press could have closed the form, so the pointer is checked again before use.
    ASSERT_TRUE(debts);
    EXPECT_EQ(debts->Document->Rows->RecordCount(), 3);
    EXPECT_EQ(monitor.filter(QStringLiteral("Предъявлено - ")).size(), 3) << monitor.join('\n').toStdString();
    EXPECT_TRUE(monitor.contains(QStringLiteral("Предъявлено - 400.00 (#35 401;;302;;;1;;302.11.1,302.12.1,302.13.1,303.01.1;;)")))
        << monitor.join('\n').toStdString();
    debts->Document->Rows->Last();
    Screenshot(debts, debts->RowPageIndex, QStringLiteral("debts-row-after-fill-%1.png").arg(t.Host().Kind));
    debts->Document->Rows->First();
    Screenshot(debts, debts->GridPageIndex, QStringLiteral("debts-after-fill-%1.png").arg(t.Host().Kind));
    {
        TScriptedMessageBoxes answers;
        ASSERT_TRUE(tFormsFixture::Press(debts, "ctBitBtnPost"));
    }
    // Runs pending deferred deletions now, so that objects released with deleteLater are gone
    // before the next form opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Taken back at the end: a month has one posted debts document, and the next run posts its own.
    const auto unposted = qScopeGuard([&t, &w] {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddCondition(QStringLiteral("(IDURL_ = %1) and (IDCODE_ = %2)").arg(w.Entity).arg(t.Host().KindId(kDebts)), true);
        ASSERT_TRUE(journal.Open());
        for (journal.First(); journal.Fetch();)
            SetValue(&journal, "_ISPOST_", cds::Value(QStringLiteral("0")));
        EXPECT_TRUE(journal.ApplyUpdates(false));
    });

    QPointer<TD2207DocForm> utilities = t.template NewForm<TD2207DocForm>(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), w.Entity);
    ASSERT_TRUE(utilities);
    SetValue(utilities->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 31)));
    utilities->cmdFillExecute();
    // The fill has to come first: it creates the rows into which the February figures are then
    // carried.
    utilities->cmdGetSaldoExecute();
    TDnDataSet* rows = utilities->Document->Rows;
    ASSERT_EQ(rows->RecordCount(), 2) << "the heat and water rows of the debts";
    // Heat: 5.00 at the start of the year, 50.00 presented and 20.00 paid since, 400.00 presented
    // in March: 435.00; water 120.00.
    rows->First();
    // Lets pending events run after the move to the first row, before the total-debt box is read.
    QApplication::processEvents();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue("_IDKAG_")), w.Heat);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMZCUR_").toDouble(), 435.0);
    EXPECT_EQ(utilities->ctEditTotalDebt->text(), QStringLiteral("435.00"));
    // The document sum covers both rows, 435 + 120 = 555, while the box above shows the current
    // row only.
    EXPECT_DOUBLE_EQ(utilities->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 555.0);
    Screenshot(utilities, utilities->GridPageIndex, QStringLiteral("utilities-after-saldo-%1.png").arg(t.Host().Kind));
    Screenshot(utilities, utilities->RowPageIndex, QStringLiteral("utilities-row-after-saldo-%1.png").arg(t.Host().Kind));
}

}  // namespace

// TEST_F needs a plain class name, hence the two aliases. Passing *this lets the compiler pick the
// storage from the fixture, so each scenario is written once and must be listed here for both.
TEST_F(DebtsFormFb, DebtsFilledFromTheBooksFeedTheUtilitiesForm) { FillThroughTheForms(*this); }
TEST_F(DebtsFormDbf, DebtsFilledFromTheBooksFeedTheUtilitiesForm) { FillThroughTheForms(*this); }
TEST_F(DebtsFormFb, ProposedLimitsMonthsQuartersAndSupplier) { Limits(*this); }
TEST_F(DebtsFormDbf, ProposedLimitsMonthsQuartersAndSupplier) { Limits(*this); }
TEST_F(DebtsFormFb, UtilitiesFormulasTotalDebtAndSupplierWithContract) { Utilities(*this); }
TEST_F(DebtsFormDbf, UtilitiesFormulasTotalDebtAndSupplierWithContract) { Utilities(*this); }
TEST_F(DebtsFormFb, WhatEachOrganisationTypeOffers) { WhatEachTypeOffers(*this); }
TEST_F(DebtsFormDbf, WhatEachOrganisationTypeOffers) { WhatEachTypeOffers(*this); }
TEST_F(DebtsFormFb, RowPageFormulasBalanceTransferAndCorrespondences) { RowPage(*this); }
TEST_F(DebtsFormDbf, RowPageFormulasBalanceTransferAndCorrespondences) { RowPage(*this); }
TEST_F(DebtsFormFb, ALoadedCounterpartyIsAddedOncePerInn) { AddToBook(*this); }
TEST_F(DebtsFormDbf, ALoadedCounterpartyIsAddedOncePerInn) { AddToBook(*this); }
TEST_F(DebtsFormFb, ARefusedContractTakesTheNewSupplierBack) { ContractRefused(*this); }
TEST_F(DebtsFormDbf, ARefusedContractTakesTheNewSupplierBack) { ContractRefused(*this); }

// The offset of advances on goods documents: the spreading of the document's amount over the open
// advances and the checks of the amounts typed, then offscreen over both storage kinds a receipt
// of goods whose supplier was paid advances, and a sale whose buyer paid them, under the
// document's contract and under an advance contract: "Расчеты с контрагентом" lists them from the
// bookkeeping totals and offsets the one of the document's contract, the grid refuses amounts
// above an advance or above the document, the mark is set, posting without it is refused, the
// document is written with its advances, posted with the offset entries of the operation's
// templates and unposted; "Расчеты" opens the register of settlements in choice mode for the
// document.

#include "docforms/goods/uD1301DocForm.h"
#include "docforms/goods/uGoodsAdvances.h"

#include "tDocumentFixture.h"
#include "docforms/entries/tFormsFixture.h"
#include "docforms/entries/tFormsPosting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;
using GoodsAdvances::TAdvance;

// Calls the allocation on plain vectors, with no form or database. Money goes to the advances in
// their given order, each taking the smaller of its own amount and what is left: 100000 over 60000
// and 70000 gives 60000, then 40000.
TEST(GoodsAdvanceAllocation, SpreadsTheAmountOverTheAdvancesOfTheDocumentsContract)
{
    const struct
    {
        const char* Name;
        // Amounts are whole kopecks held as integers, so an exact offset such as 123456789 is
        // compared without rounding.
        qint64 Amount;
        // 0 stands for a document without a contract. It is matched like any other value, so only
        // the advances whose contract is also 0 take part.
        int Contract;
        std::vector<TAdvance> Advances;
        std::vector<qint64> Offsets;
    } cases[] = {
        {"two advances of the contract", 100000, 7, {{7, 60000}, {7, 70000}}, {60000, 40000}},
        {"an advance offset in full to the kopeck", 123456789, 7, {{7, 123456789}}, {123456789}},
        {"the amount above the advances", 200000, 7, {{7, 60000}, {7, 70000}}, {60000, 70000}},
        // The document's contract decides: an advance contract's money is left to the user.
        {"advances of other contracts passed over", 100000, 7, {{9, 50000}, {7, 30000}, {8, 90000}}, {0, 30000, 0}},
        {"a document without a contract offsets advances without one", 50000, 0, {{9, 50000}, {0, 20000}}, {0, 20000}},
        {"nothing to offset", 0, 7, {{7, 60000}}, {0}},
    };
    for (const auto& c : cases) {
        // Allocate writes the offsets into the vector it is given, so it works on a copy of the
        // constant case.
        std::vector<TAdvance> advances = c.Advances;
        GoodsAdvances::Allocate(advances, c.Amount, c.Contract);
        std::vector<qint64> got;
        for (const TAdvance& a : advances)
            got.push_back(a.Offset);
        EXPECT_EQ(got, c.Offsets) << c.Name;
    }
}

// Two limits are tested: each offset against its own advance, then the sum of the offsets against
// the document. The expected row is the zero-based index of the offending advance, or -1 when the
// refusal concerns the document as a whole.
TEST(GoodsAdvanceChecks, RefusesAnOffsetAboveItsAdvanceOrTheDocument)
{
    const QString aboveAdvance = QStringLiteral("Сумма к зачету (в строке сетки) превышает сумму аванса!");
    const QString aboveDocument = QStringLiteral("Сумма к зачету превышает сумму по документу!");
    const struct
    {
        const char* Name;
        std::vector<TAdvance> Advances;
        // The document's amount is in roubles while the advances and offsets are in kopecks, so
        // 1000.0 here corresponds to offsets of 100000 in total. The case of 999.996 is 99999.6
        // kopecks, which counts as 100000 and therefore lets an offset of 100000 through.
        double Document;
        // An empty string means that the offsets are accepted.
        QString Refusal;
        int Row;
    } cases[] = {
        {"within the advances and the document", {{1, 60000, 60000}, {2, 70000, 40000}}, 1000.0, QString(), -1},
        {"above the second advance", {{1, 60000, 60000}, {2, 70000, 70001}}, 2000.0, aboveAdvance, 1},
        {"below a negative advance", {{1, -20000, -20001}}, 1000.0, aboveAdvance, 0},
        {"up to a negative advance", {{1, -20000, -20000}}, 1000.0, QString(), -1},
        {"a kopeck above the document", {{1, 60000, 60000}, {2, 70000, 40001}}, 1000.0, aboveDocument, -1},
        {"half a kopeck below is the same amount", {{1, 100000, 100000}}, 999.996, QString(), -1},
        {"a negative document is not compared", {{1, 60000, 60000}}, -10.0, QString(), -1},
    };
    for (const auto& c : cases) {
        // -2 is a value that no case expects, so a refusal that leaves the row unset cannot pass
        // for the -1 of a refusal by the document's amount. The row is compared only when a
        // refusal is expected.
        int row = -2;
        EXPECT_EQ(GoodsAdvances::CheckOffsets(c.Advances, c.Document, &row), c.Refusal) << c.Name;
        if (!c.Refusal.isEmpty())
            EXPECT_EQ(row, c.Row) << c.Name;
    }
}

namespace {

// The helpers are public because the scenarios are free function templates that take the fixture
// by reference, which lets one body run over both storage kinds.
template <bool Dbf>
class GoodsAdvancesForm : public TEndToEndSuite<Dbf>
{
public:
    // A posted entry of the suite's legal entity with the counterparty and contract at places 1
    // and 2 of the side given (the advance account), with the totals brought up to date.
    void Entry(const QDate& date, int debit, int credit, bool onDebit, int party, int contract, double sum)
    {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        // A condition that no stored entry is expected to meet opens the journal empty, ready for
        // an insert, without loading the existing entries.
        entries.AddCondition(QStringLiteral("ID_ = -1"), true);
        ASSERT_TRUE(entries.Open());
        entries.Insert();
        entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(debit));
        // Only one side receives the counterparty and contract. The other side, the bank account
        // in these tests, keeps its analytics unset.
        const QString side = onDebit ? QStringLiteral("DT_") : QStringLiteral("CT_");
        entries.SetFieldValue(QStringLiteral("_IDANL1") + side, cds::Value(party));
        entries.SetFieldValue(QStringLiteral("_IDANL2") + side, cds::Value(contract));
        entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(credit));
        entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(this->Entity));
        entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        entries.Post();
        // The entry is stored first and the totals are moved in a separate step. The advances are
        // listed from the totals, so an entry written without the second step would not be offered
        // for offset. A failed assertion here leaves only this method, and the calling test goes
        // on.
        ASSERT_TRUE(entries.ApplyUpdates());
        TBookkeepingTotals totals;
        ASSERT_TRUE(totals.PostEntryRecord(&entries, true)) << totals.LastError.toStdString();
    }
    // The advances table as "contract:open:offset", in the grid's order.
    static QStringList Table(TDnDataSet* extra)
    {
        QStringList rows;
        // The loop moves the table's own cursor and does not put it back, so code that edits a row
        // afterwards has to position itself, as SetOffset does.
        cds::ClientDataSet* c = extra->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(RefIdOf(extra->GetFieldValue(QStringLiteral("_IDDOG_"))))
                        .arg(extra->GetFieldValue(QStringLiteral("_SUMAV_")).toDouble(), 0, 'f', 2)
                        .arg(extra->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2);
        return rows;
    }
    // Rows are numbered from 1 in the order that Table prints them. The value is posted straight
    // into the data set and not typed into the grid, so the checks made on leaving the grid have
    // to be started separately.
    static void SetOffset(TDnDataSet* extra, int recNo, double sum)
    {
        extra->ctClientDataSet1->SetRecNo(recNo);
        extra->Edit();
        extra->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
        extra->Post();
    }
};
using GoodsAdvancesFb = GoodsAdvancesForm<false>;
using GoodsAdvancesDbf = GoodsAdvancesForm<true>;

// Reduces the recorded questions to their texts, in the order asked, so that one comparison covers
// both their number and their wording.
QStringList AskedTexts(const TScriptedMessageBoxes& boxes)
{
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << a.Text;
    return asked;
}

}  // namespace

// A receipt offsets the advances paid to the supplier (60.02 against 60.01), a sale those received
// from the buyer (62.02 against 62.01).
template <bool Dbf>
void DocumentOffsetsTheAdvanceOfItsContract(GoodsAdvancesForm<Dbf>& t, bool receipt)
{
    // Names the variant in each failure message, since the receipt and the sale run through the
    // same lines.
    SCOPED_TRACE(receipt ? "receipt" : "sale");
    auto& host = t.Host();
    const QString kind = receipt ? QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") : QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ");
    const QString settlementCode = receipt ? QStringLiteral("60.01") : QStringLiteral("62.01");
    const QString advanceCode = receipt ? QStringLiteral("60.02") : QStringLiteral("62.02");
    // Account codes are stored with a leading blank, so it is added for the lookup and is absent
    // from the codes in the expected entries. In a sale a6001 and a6002 hold the ids of 62.01 and
    // 62.02, so read them as the settlement account and the advance account.
    const int a41 = AccountIdByCode(QStringLiteral(" 41.01")), a6001 = AccountIdByCode(QLatin1Char(' ') + settlementCode),
              a6002 = AccountIdByCode(QLatin1Char(' ') + advanceCode), a51 = AccountIdByCode(QStringLiteral(" 51"));
    ASSERT_GT(a41, 0);
    ASSERT_GT(a6001, 0);
    ASSERT_GT(a6002, 0);
    ASSERT_GT(a51, 0);
    // A static in a function template exists once per storage kind and outlives a single test. The
    // receipt and the sale over the same storage therefore get different suffixes, and their
    // codes, names and document numbers do not collide.
    static int run = 0;
    const QString suffix = QString::number(++run);
    const int party = t.Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("АВ-") + suffix,
                                QStringLiteral("ООО Поставщик ") + suffix);
    ASSERT_GT(party, 0);
    auto contract = [&](const char* name, const char* advance) {
        // The contract belongs to the counterparty through OWNER_, and ISAVANS_ "1" makes it an
        // advance contract. That flag decides whether a contract other than the document's is
        // listed for offset.
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QString::fromUtf8(name) + suffix},
                                                                   {QStringLiteral("OWNER_"), party},
                                                                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                   {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                   {QStringLiteral("ISAVANS_"), QString::fromLatin1(advance)}});
    };
    // The declarators are evaluated from left to right, so the rows are added in this order. The
    // expected table below relies on the document's contract having a smaller id than the advance
    // contract.
    const int own = contract("Поставка ", "0"), advance = contract("Аванс ", "1"), other = contract("Прочий ", "0");
    ASSERT_LT(own, advance) << "the table lists the contracts in this order";
    // The advance entries: a supplier's advance is credited against the settlement debited, a
    // buyer's advance debited against the settlement credited.
    static bool book[2] = {false, false};
    // std::exchange returns the old flag and sets it, so each pairing of a settlement account with
    // its advance account is added once per storage kind, however many times the scenario runs.
    // The flag is kept separately for receipts and for sales.
    if (!std::exchange(book[receipt ? 0 : 1], true))
        ASSERT_GT(host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), {{QStringLiteral("CODE_"), receipt ? QStringLiteral("01") : QStringLiteral("02")},
                                                                          {QStringLiteral("DESCR_"), QStringLiteral("Авансы")},
                                                                          {QStringLiteral("IDDEBET_"), receipt ? a6001 : a6002},
                                                                          {QStringLiteral("IDCREDIT_"), receipt ? a6002 : a6001},
                                                                          {QStringLiteral("ISBUYER_"), receipt ? QStringLiteral("0") : QStringLiteral("1")},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                          {QStringLiteral("DEL_"), QStringLiteral("0")}}),
                  0);
    // Advances paid (to the supplier, or by the buyer): 600 under the delivery contract (in two
    // payments), 500 under the advance contract; 300 under a contract that is neither the
    // document's nor an advance one; 50 more after the document's date.
    auto paid = [&](const QDate& day, int contract, double sum) {
        // For a receipt the advance is a debit of 60.02 against the bank, and for a sale a credit
        // of 62.02 against it. The counterparty and contract go to whichever side holds the
        // advance account.
        if (receipt)
            t.Entry(day, a6002, a51, true, party, contract, sum);
        else
            t.Entry(day, a51, a6002, false, party, contract, sum);
    };
    // The two payments of 250 and 350 must appear as one line of 600.00, which shows that the list
    // is built from balances by contract and not from single entries.
    paid(QDate(2024, 5, 2), own, 250);
    paid(QDate(2024, 5, 3), own, 350);
    paid(QDate(2024, 5, 4), advance, 500);
    paid(QDate(2024, 5, 5), other, 300);
    // The document is dated 20.05.2024. If this later payment were counted, the first line would
    // show 650.00 open instead of 600.00.
    paid(QDate(2024, 5, 25), own, 50);

    // The receipt's operation offsets advances: the goods, then one offset per advance record.
    const QString name = (receipt ? QStringLiteral("Поступление с зачетом ") : QStringLiteral("Продажа с зачетом ")) + suffix;
    // The first template runs once per goods row, the default level of AddOperation, and gives the
    // entry of 1000.00. ISZAVANS_ "1" marks the operation as one that offsets advances.
    const int operation = AddOperation(host, kind, name, {{QStringLiteral("ISZAVANS_"), QStringLiteral("1")}}, "ДОК.СУМ.",
                                       receipt ? "СчТЧ" : "КСчТЧ", receipt ? "КСчТЧ" : "СчТЧ");
    // ISLOCAL_ "2" makes this template run once per advance record. The same formula then yields
    // the offset of that record, 600.00 and 400.00, instead of the goods amount. The two sides are
    // swapped for a sale, because the settlement account is then the one credited.
    ASSERT_GT(host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                  {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                  {QStringLiteral("DESCR_"), QStringLiteral("Зачет аванса")},
                                                                  {QStringLiteral("ISLOCAL_"), QStringLiteral("2")},
                                                                  {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                                  {QStringLiteral("SHACCDT_"), receipt ? QStringLiteral("КСчЗЧ") : QStringLiteral("СчДЧ")},
                                                                  {QStringLiteral("SHACCCT_"), receipt ? QStringLiteral("СчДЧ") : QStringLiteral("КСчЗЧ")}}),
              0);

    QPointer<TD1301DocForm> form = NewForm<TD1301DocForm>(t, kind, QStringLiteral("ПА-") + suffix, operation);
    ASSERT_TRUE(form);
    // NewForm puts the operation into the journal record directly, so the form's reaction to a
    // changed operation is called here by hand, before the advances table is used.
    form->HOperChanged(true);
    TDocument* doc = form->Document;
    ASSERT_TRUE(doc->Extra1) << "the goods document has its advances table";
    TDnDataSet* journal = doc->JournalRecord;
    TDnDataSet* header = doc->Header;
    // The counterparty is kept both in the journal record and in the header, so both are filled in
    // with the same value.
    SetValue(journal, "_IDKAG_", cds::Value(party));
    SetValue(journal, "_ISNDS_", cds::Value(QStringLiteral("0")));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    SetValue(header, "_IDKAG_", cds::Value(party));
    SetValue(header, "_IDSCLAD_", cds::Value(t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СК-") + suffix,
                                                        QStringLiteral("Склад ") + suffix)));
    SetValue(header, "_IDDOG_", cds::Value(own));
    SetValue(header, "_IDACCBS_", cds::Value(a41));
    // The settlement account is on this side of the header for receipts and sales alike, and the
    // advance account is found by its pairing with it.
    SetValue(header, "_IDACCKS_", cds::Value(a6001));
    SetValue(header, "_IDANL1KS_", cds::Value(party));
    SetValue(header, "_IDANL2KS_", cds::Value(own));
    // The debit side's analytic at the contract's place is another value: the offset must not
    // depend on it.
    SetValue(header, "_IDANL2BS_", cds::Value(other));
    TDnDataSet* rows = doc->Rows;
    rows->Insert();
    // Ties the goods row to this document through the id of its journal record.
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), journal->GetFieldValue(QStringLiteral("_ID_")));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(1.0));
    rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(1000.0));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1000.0));
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(a41));
    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(a6001));
    rows->SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(party));
    rows->SetFieldValue(QStringLiteral("_IDANL2KS_"), cds::Value(own));
    rows->Post();
    // The rows were filled in past the grid, so the document's total is set by hand to match the
    // single row. With no VAT the limit for the offsets is exactly 1000.00.
    SetValue(journal, "_DOCSUM_", cds::Value(1000.0));
    SetValue(journal, "_DOCNDS_", cds::Value(0.0));
    form->ShowValues();

    // The group is shown for an operation that offsets advances; the command waits for its page.
    EXPECT_FALSE(form->ctGroupBoxZAvans->isHidden());
    // isHidden is asked instead of isVisible because a control on a page that is not current
    // counts as not visible even when nothing has hidden it.
    EXPECT_FALSE(form->ctDBCheckBoxIsZAvans->isHidden());
    QAction* check = form->Commands->Action(QStringLiteral("cmdCheckAvans"));
    ASSERT_TRUE(check);
    // The state of the commands is refreshed by the idle handler, which is called by hand so that
    // the test need not wait for the event loop. It has to be called again after each change that
    // may enable or disable a command.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(check->isEnabled()) << "only on the page \"Информация\"";
    form->ctPageControl->setCurrentWidget(form->ctTabSheetInfo);
    form->ApplicationEvents1Idle();
    auto* button = form->findChild<QPushButton*>(QStringLiteral("ctBitBtnCheckAvans"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Зачет аванса"));
    EXPECT_TRUE(button->isEnabled());
    {
        // No answers are prepared, since the offset must go through without a question.
        TScriptedMessageBoxes none;
        button->click();
        EXPECT_TRUE(none.Asked().empty());
    }
    // The document's contract, then the advance contract; the other contract is not looked at.
    TDnDataSet* extra = doc->Extra1;
    // Of the document's 1000.00 only 600.00 is placed. The remaining 400.00 is not moved to the
    // advance contract by itself, although 500.00 is open there. The 300.00 of the third contract
    // is missing from the list altogether.
    EXPECT_EQ(t.Table(extra), (QStringList{QStringLiteral("%1:600.00:600.00").arg(own), QStringLiteral("%1:500.00:0.00").arg(advance)}));
    // Each advance record carries its own account and analytics, from which the offset template
    // later takes the advance side of the entry.
    EXPECT_EQ(RefIdOf(extra->GetFieldValue(QStringLiteral("_IDACCBS_"))), a6002);
    EXPECT_EQ(RefIdOf(extra->GetFieldValue(QStringLiteral("_IDANL1BS_"))), party);
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISZAVANS_"))), QStringLiteral("1"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBCheckBoxIsZAvans->isChecked());
    EXPECT_FALSE(check->isEnabled()) << "the offset is marked made";

    // The amounts typed into the grid are checked on leaving it.
    const struct
    {
        double Second;
        const char* Refusal;
    } typed[] = {
        {500.01, "Сумма к зачету (в строке сетки) превышает сумму аванса!"},
        {400.01, "Сумма к зачету превышает сумму по документу!"},
        {400.00, nullptr},
    };
    // The first row stays at 600.00 throughout. 500.01 breaks both limits, since the sum would be
    // 1100.01, and the message about the row shows that the row check comes first. 400.01 breaks
    // only the document's limit with 1000.01, and 400.00 reaches exactly 1000.00 and is accepted.
    for (const auto& c : typed) {
        t.SetOffset(extra, 2, c.Second);
        TScriptedMessageBoxes boxes;
        // An answer is queued only where a refusal is expected, and comparing the texts then
        // catches both a missing and an extra message.
        if (c.Refusal)
            boxes.Queue(IDOK);
        EXPECT_EQ(GoodsAdvances::LeaveAdvancesGrid(form), c.Refusal == nullptr) << c.Second;
        EXPECT_EQ(AskedTexts(boxes), c.Refusal ? QStringList{QString::fromUtf8(c.Refusal)} : QStringList()) << c.Second;
    }
    // Leaving the grid for another control runs the checks; a refusal brings the focus back.
    t.SetOffset(extra, 2, 500.01);
    // Keyboard focus exists only in an active window, so the form is shown and activated before
    // the focus is moved.
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form->window());
    form->ctDBGridOther->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->ctDBGridOther);
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->ctDBCheckBoxIsZAvans->setFocus();
        // Lets the events posted by the focus change run before the messages and the final focus
        // are checked.
        QApplication::processEvents();
        EXPECT_EQ(AskedTexts(boxes), QStringList{QStringLiteral("Сумма к зачету (в строке сетки) превышает сумму аванса!")});
    }
    EXPECT_EQ(QApplication::focusWidget(), form->ctDBGridOther) << "back in the grid";
    t.SetOffset(extra, 2, 400.0);
    {
        TScriptedMessageBoxes none;
        form->ctDBCheckBoxIsZAvans->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_EQ(QApplication::focusWidget(), form->ctDBCheckBoxIsZAvans);
    t.SetOffset(extra, 1, 600.0);

    // Unmarked, the document is written but not posted.
    form->ctDBCheckBoxIsZAvans->click();
    // The offsets stay in the table when the mark is removed. Only the mark decides whether the
    // document can be posted.
    EXPECT_EQ(FormText(header->GetFieldValue(QStringLiteral("_ISZAVANS_"))), QStringLiteral("0"));
    // The form is gone after this call, so the pointers taken from it must not be used further
    // down. The document is reached by its id from here on.
    const int id = WriteAndClose(form);
    ASSERT_GT(id, 0);
    // The first answer agrees to post, the second closes the refusal. The list of questions shows
    // that the refusal comes only after the user has confirmed.
    EXPECT_EQ(MakeActionsFromJournal(id, {IDYES, IDOK}),
              (QStringList{QStringLiteral("Провести документ?"), QStringLiteral("Не произведен зачет аванса у документа (вкладка 'Информация')!")}));
    EXPECT_TRUE(EntriesOf(id).isEmpty());

    // Opened again: the advances were written with the document; marked and written again.
    QPointer<TD1301DocForm> again = OpenDocument<TD1301DocForm>(kind, id);
    ASSERT_TRUE(again);
    // 400.00 in the second row proves that the stored amounts were read back. A fresh allocation
    // would have put 0.00 there.
    EXPECT_EQ(t.Table(again->Document->Extra1),
              (QStringList{QStringLiteral("%1:600.00:600.00").arg(own), QStringLiteral("%1:500.00:400.00").arg(advance)}));
    again->ApplicationEvents1Idle();
    again->ctDBCheckBoxIsZAvans->click();
    // The same id means that the existing document was updated and no second one was created.
    ASSERT_EQ(WriteAndClose(again), id);

    // Posted: the goods and one offset per advance, the settlement account against the advance
    // account (the other way round for a sale).
    const QString goods = (receipt ? QStringLiteral("41.01>") + settlementCode : settlementCode + QStringLiteral(">41.01")) +
                          QStringLiteral(":1000.00:P:") + name;
    // The offset entry closes the settlement against the advance: 60.01>60.02 for a receipt and
    // 62.02>62.01 for a sale.
    const QString offset = receipt ? settlementCode + QLatin1Char('>') + advanceCode : advanceCode + QLatin1Char('>') + settlementCode;
    QStringList posted = {goods, offset + QStringLiteral(":400.00:P:Зачет аванса"), offset + QStringLiteral(":600.00:P:Зачет аванса")};
    // The entries read from the document come sorted, so the expected ones are sorted in the same
    // way.
    posted.sort();
    PostAndUnpost(id, posted,
                  [&] {
                      // Runs while the document is posted, because its entries disappear once it
                      // is unposted. The entries are read again here for their analytics, which
                      // the strings compared by PostAndUnpost do not contain.
                      TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), id);
                      ASSERT_TRUE(entries.Open());
                      QStringList offsets;
                      cds::ClientDataSet* c = entries.ctClientDataSet1;
                      // "settlement analytics > advance analytics" of each offset.
                      const QString settlementSide = receipt ? QStringLiteral("DT_") : QStringLiteral("CT_");
                      const QString advanceSide = receipt ? QStringLiteral("CT_") : QStringLiteral("DT_");
                      auto ref = [c](const QString& n) { return RefIdOf(c->FieldByName(n)->AsValue()); };
                      // Only the offsets have the advance account on this side. The goods entry
                      // has the settlement account there and is passed over.
                      for (c->First(); !c->Eof(); c->Next())
                          if (ref(QStringLiteral("IDACC") + advanceSide) == a6002)
                              offsets << QStringLiteral("%1/%2>%3/%4")
                                             .arg(ref(QStringLiteral("IDANL1") + settlementSide))
                                             .arg(ref(QStringLiteral("IDANL2") + settlementSide))
                                             .arg(ref(QStringLiteral("IDANL1") + advanceSide))
                                             .arg(ref(QStringLiteral("IDANL2") + advanceSide));
                      offsets.sort();
                      // The settlement side keeps the document's own contract in both offsets,
                      // even where the advance was paid under another one. The third contract, put
                      // into the header's debit analytics earlier, would appear here if the wrong
                      // side were read.
                      QStringList expected = {QStringLiteral("%1/%2>%1/%2").arg(party).arg(own),
                                              QStringLiteral("%1/%2>%1/%3").arg(party).arg(own).arg(advance)};
                      expected.sort();
                      EXPECT_EQ(offsets, expected) << "the document's settlement analytics against each advance's";
                  });
}

TEST_F(GoodsAdvancesFb, ReceiptOffsetsTheAdvanceOfItsContract)
{
    DocumentOffsetsTheAdvanceOfItsContract(*this, true);
}

TEST_F(GoodsAdvancesDbf, ReceiptOffsetsTheAdvanceOfItsContract)
{
    DocumentOffsetsTheAdvanceOfItsContract(*this, true);
}

TEST_F(GoodsAdvancesFb, SaleOffsetsTheAdvanceOfItsContract)
{
    DocumentOffsetsTheAdvanceOfItsContract(*this, false);
}

TEST_F(GoodsAdvancesDbf, SaleOffsetsTheAdvanceOfItsContract)
{
    DocumentOffsetsTheAdvanceOfItsContract(*this, false);
}

// Without an advance account paired with the settlement account the table stays empty, the mark
// is not set and the user is told which account lacks one.
template <bool Dbf>
void NoAdvanceAccountIsTold(GoodsAdvancesForm<Dbf>& t)
{
    // 76.05 is an account for which the tests add no record to the book of advance entries, so the
    // search for its advance account finds nothing.
    const int a41 = AccountIdByCode(QStringLiteral(" 41")), a76 = AccountIdByCode(QStringLiteral(" 76.05"));
    ASSERT_GT(a76, 0);
    const int operation = AddOperation(t.Host(), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("Продажа с зачетом"),
                                       {{QStringLiteral("ISZAVANS_"), QStringLiteral("1")}}, "ДОК.СУМ.", "КСчТЧ", "СчТЧ");
    QPointer<TD1301DocForm> form = NewForm<TD1301DocForm>(t, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("ПБ-1"), operation);
    ASSERT_TRUE(form);
    form->HOperChanged(true);
    ASSERT_TRUE(form->Document->Extra1);
    SetValue(form->Document->Header, "_IDACCBS_", cds::Value(a41));
    SetValue(form->Document->Header, "_IDACCKS_", cds::Value(a76));
    // A document amount above zero gives the offset something to distribute, so an empty table is
    // not explained by a zero sum.
    SetValue(form->Document->JournalRecord, "_DOCSUM_", cds::Value(100.0));
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The check is called directly, so neither the current page nor the state of the button
        // matters.
        GoodsAdvances::CheckAvans(form);
        // An assertion and not an expectation, because the lines below read the first element.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не определен счет аванса для 76.05"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим зачета аванса"));
    }
    EXPECT_EQ(form->Document->Extra1->RecordCount(), 0);
    // Compared with "1" and not with "0", because a mark that was never set may just as well be
    // empty.
    EXPECT_NE(FormText(form->Document->Header->GetFieldValue(QStringLiteral("_ISZAVANS_"))), QStringLiteral("1"));
    delete form.data();
}

TEST_F(GoodsAdvancesFb, NoAdvanceAccountIsTold)
{
    NoAdvanceAccountIsTold(*this);
}

TEST_F(GoodsAdvancesDbf, NoAdvanceAccountIsTold)
{
    NoAdvanceAccountIsTold(*this);
}

// "Расчеты": the document written first, then the register of settlements for its counterparty,
// contract, account and date in choice mode, of the analysis type whose "В документ" is off; a
// second press brings the same window forward.
TEST_F(GoodsAdvancesFb, SettlementsOpenForTheDocument)
{
    // The suite's SetUp does not register this window, so the test does it before the button can
    // open it.
    TRegisterKAGForm::Register();
    const int a6001 = AccountIdByCode(QStringLiteral(" 60.01"));
    const int party = Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("РС-1"), QStringLiteral("ООО Расчеты"));
    QPointer<TD1301DocForm> form = NewForm<TD1301DocForm>(*this, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ПР-9"), 0);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_IDKAG_", cds::Value(party));
    SetValue(journal, "_DOCSUM_", cds::Value(1000.0));
    SetValue(journal, "_DOCNDS_", cds::Value(200.0));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
    SetValue(form->Document->Header, "_IDACCKS_", cds::Value(a6001));
    // Marks the form as changed, so that the cleared flag after the press shows that the document
    // was written.
    form->Modified = true;
    auto windows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TRegisterKAGForm*>(w))
                ++n;
        return n;
    };
    // Windows are counted relative to this number, so one left open earlier does not upset the
    // test.
    const int before = windows();
    auto* button = form->findChild<QPushButton*>(QStringLiteral("ctBitBtnRegisterKAG"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Расчеты"));
    button->click();
    QApplication::processEvents();
    TRegisterKAG* reg = form->SettlementsRegister.Get();
    ASSERT_TRUE(reg);
    EXPECT_EQ(windows(), before + 1);
    // The form was opened for a new document with id 0. A positive id shows that the document was
    // stored before the register used it.
    EXPECT_GT(RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))), 0);
    EXPECT_FALSE(form->Modified) << "written first";
    EXPECT_EQ(reg->WindowName, form->objectName() + QStringLiteral("_REGISTER_KAG"));
    EXPECT_EQ(reg->SaveFormName, QStringLiteral("REGISTER_KAG_SELECTION_13_PRIHOD"));
    EXPECT_EQ(reg->FltrType, QStringLiteral("0"));
    EXPECT_TRUE(reg->ChooseMode);
    EXPECT_EQ(reg->IdKag, party);
    EXPECT_EQ(reg->IdUrl, Entity);
    EXPECT_EQ(reg->IdAcc, a6001);
    // There is no start date, so settlements are taken from the beginning up to the document's own
    // date.
    EXPECT_FALSE(reg->BDate.isValid());
    EXPECT_EQ(reg->EDate, QDate(2024, 5, 20));
    // _ISVTCNDS_ is "0", so the VAT is not part of the document's sum: 1000.00 and 200.00 give
    // 1200.00.
    EXPECT_DOUBLE_EQ(reg->DocSum, 1200.0) << "VAT on top is added";
    auto* window = qobject_cast<TRegisterKAGForm*>(form->SettlementsRegister.Window());
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->cmdFillDocument->isEnabled()) << "the analysis register sends nothing into the document";
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(windows(), before + 1) << "the open window comes forward";
    // The same register object is still held, so the second press has not replaced it with a new
    // one.
    EXPECT_EQ(form->SettlementsRegister.Get(), reg);
    // The window is reached through a member of the form, so it has to be deleted while the form
    // still exists.
    delete form->SettlementsRegister.Window();
    delete form.data();
}

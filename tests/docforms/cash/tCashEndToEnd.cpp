// The cash desk end to end, on embedded Firebird and on a dBASE folder. Each of the nine kinds is
// typed into its form and written, read back, posted from the journal of documents (the entries
// are the ones written out below by hand; the cash book and the power of attorney post without
// entries), printed through its printed form (the filled book's cells read back) and unposted
// from the journal again. A month of cash orders then gives the cash account's balance of every
// day as hledger computes it over the same posted entries, and the cash book printed for a day
// lists exactly that day's orders.

#include "docforms/cash/uCashFormKit.h"
#include "docforms/cash/uD0801DocForm.h"
#include "docforms/cash/uD0901DocForm.h"

#include "tCashFormsFixture.h"
#include "tPostingFixture.h"
#include "tPrintFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using namespace tPrintFixture;
using tFormsFixture::FormText;

namespace {

template <bool Dbf>
class CashEndToEnd : public TCashFormsSuite<Dbf, TPrintSuite<Dbf>>
{
protected:
    void SetUp() override
    {
        TCashFormsSuite<Dbf, TPrintSuite<Dbf>>::SetUp();
        RegisterJournalWindows();
        TJournalDocForm::Register();
        this->Host().FullRightsHook = nullptr;
        this->Host().DefaultLegalEntityId = this->EntityId;
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TJournalDocForm*>(w))
                delete w;
        TCashFormsSuite<Dbf, TPrintSuite<Dbf>>::TearDown();
    }

public:
    using TPrintSuite<Dbf>::Print;
    using TPrintSuite<Dbf>::AccountId;
    using TPrintSuite<Dbf>::Row;
    using TPrintSuite<Dbf>::Write;
    using TPrintSuite<Dbf>::Out;
    using TPrintSuite<Dbf>::TakeMessages;
    using TPrintSuite<Dbf>::Choice;
    using TPrintSuite<Dbf>::ChoiceLines;
    using TPrintSuite<Dbf>::EntityId;
    using TPrintSuite<Dbf>::PostedEntry;

    // A business operation of the kind whose one template takes each row's sum from the row's
    // debit account (BS) to its credit account (KS); none when the kind posts without entries.
    int Operation(const QString& kind, bool withEntries)
    {
        auto& host = this->Host();
        const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), host.KindId(kind)},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Касса: ") + kind},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
        if (withEntries)
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                               {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                               {QStringLiteral("DESCR_"), QStringLiteral("По строке")},
                                                               {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                               {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                               {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                               {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}});
        return operation;
    }
};

using CashEndToEndFb = CashEndToEnd<false>;
using CashEndToEndDbf = CashEndToEnd<true>;

// The journal of documents in its window on the document's row; its make-actions command answered
// as scripted; the questions asked.
QStringList MakeActionsFromJournal(int documentId, const QList<int>& answers)
{
    auto* journal = new TJournalDoc(nullptr, QString(), true, false);
    if (!journal->ShowForm(false, -1, QString())) {
        delete journal;
        return {QStringLiteral("no journal window")};
    }
    QPointer<TJournalDocForm> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal)
            window = f;
    if (!window || !window->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(documentId)))
        return {QStringLiteral("document not in the journal")};
    window->ApplicationEvents1Idle();
    TScriptedMessageBoxes boxes;
    for (int a : answers)
        boxes.Queue(a);
    window->cmdMakeActions->trigger();
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << a.Text;
    delete window.data();
    return asked;
}

// One kind typed, written, read back, posted, printed and unposted.
struct TKindCase
{
    const char* Kind;
    const char* Number;
    double Sum;            // the one row's sum; 0: no row
    const char* Debit;     // the row's accounts
    const char* Credit;
    const char* RowType;   // the advance report's row type
    const char* Choice;    // the printed form chosen among several
    QStringList Printed;   // what the filled book must show
};

template <bool Dbf>
void KindEndToEnd(CashEndToEnd<Dbf>& t, const TKindCase& c)
{
    SCOPED_TRACE(c.Kind);
    const QString kind = QString::fromUtf8(c.Kind);
    const bool entries = c.Sum != 0;
    const int operation = t.Operation(kind, entries);
    const int person = t.Counterparty(QStringLiteral("Смирнов Сергей Иванович"), QString(), QString());
    const int debit = t.AccountId(QString::fromLatin1(c.Debit)), credit = t.AccountId(QString::fromLatin1(c.Credit));
    ASSERT_GT(debit, 0);
    ASSERT_GT(credit, 0);

    // Typed into the form and written.
    int id = 0;
    {
        QPointer<TCustomDocumentForm> form =
            t.template OpenForm<TCustomDocumentForm>(new TDocument(nullptr, kind, 0, true, false), domNew);
        ASSERT_TRUE(form);
        TDnDataSet* journal = form->Document->JournalRecord;
        SetValue(journal, "_IDURL_", cds::Value(t.EntityId));
        tFormsFixture::Type(form, "ctDBEditDocNum", QString::fromUtf8(c.Number));
        tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("05.03.2024"));
        SetValue(journal, "_IDHOPER_", cds::Value(operation));
        if (CashFormKit::HasColumn(form->Document->Header, QStringLiteral("IDKAG_")))
            SetValue(form->Document->Header, "_IDKAG_", cds::Value(person));
        SetValue(journal, "_IDKAG_", cds::Value(person));
        // Leaving the counterparty frame of a cash order fills the payer's or recipient's text.
        if (auto* order = qobject_cast<TD0801DocForm*>(form.data()))
            order->ctRefChoiceFrameKAGExit();
        if (entries) {
            form->ctPageControl->setCurrentIndex(form->GridPageIndex);
            form->ApplicationEvents1Idle();
            ASSERT_TRUE(form->cmdCustomAddElement->isEnabled());
            form->cmdCustomAddElement->trigger();
            TDnDataSet* rows = form->Document->Rows;
            ASSERT_EQ(rows->RecordCount(), 1);
            // The row's sub-operation chosen: its type decides the row.
            if (*c.RowType) {
                const int sub = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                                                {{QStringLiteral("OWNER_"), operation},
                                                 {QStringLiteral("DESCR_"), QStringLiteral("Строка")},
                                                 {QStringLiteral("TYPEOPER_"), QString::fromLatin1(c.RowType)}});
                SetValue(rows, "_IDPOPER_", cds::Value(sub));
                form->POperChanged(false);
                EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))), QString::fromLatin1(c.RowType));
            }
            SetValue(rows, "_SUM_", cds::Value(c.Sum));
            SetValue(rows, "_IDACCBS_", cds::Value(debit));
            SetValue(rows, "_IDACCKS_", cds::Value(credit));
            form->RecalcDocumentTotals(false);
        }
        ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnOK"));
        id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        delete form.data();
    }
    ASSERT_GT(id, 0);

    // Read back.
    {
        std::unique_ptr<TDocument> stored(new TDocument(nullptr, kind, id, true, false));
        ASSERT_TRUE(stored->Loaded);
        EXPECT_EQ(FormText(stored->JournalValue(QStringLiteral("_DOCNUM_"))), QString::fromUtf8(c.Number));
        EXPECT_EQ(stored->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 5));
        EXPECT_EQ(RefIdOf(stored->JournalValue(QStringLiteral("_IDHOPER_"))), operation);
        EXPECT_EQ(stored->Rows ? stored->Rows->RecordCount() : 0, entries ? 1 : 0);
        if (entries) {
            EXPECT_DOUBLE_EQ(stored->Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), c.Sum);
            // The advance report counts its spent rows in the header; the others sum into the journal.
            if (kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"))
                EXPECT_DOUBLE_EQ(stored->HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), c.Sum);
            else
                EXPECT_DOUBLE_EQ(stored->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), c.Sum);
        }
    }
    EXPECT_TRUE(tPostingFixture::EntriesText(id).isEmpty()) << "no entries before posting";

    // Posted from the journal of documents: the entries written out by hand.
    EXPECT_EQ(MakeActionsFromJournal(id, {IDYES}), QStringList{QStringLiteral("Провести документ?")});
    const QString expected =
        entries ? QStringLiteral("%1>%2:%3:P").arg(debit).arg(credit).arg(c.Sum, 0, 'f', 2) : QString();
    EXPECT_EQ(tPostingFixture::EntriesText(id), expected);
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
        ASSERT_EQ(journal.RecordCount(), 1);
        EXPECT_EQ(FormText(journal.GetFieldValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    }

    // Printed through its printed form: the filled book shows the number, the date and, where the
    // form has them, the sum and the sum in words.
    t.Choice = QString::fromUtf8(c.Choice);
    const TPrinted printed = t.Print(id, kind);
    ASSERT_TRUE(printed.Shown) << t.TakeMessages().join(QLatin1Char('\n')).toStdString() << "\nchoice:\n"
                               << t.ChoiceLines.join(QLatin1Char('\n')).toStdString();
    const QString text = printed.Text();
    for (const QString& words : c.Printed)
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << "\n" << text.toStdString();

    // Unposted from the journal of documents: no entries left.
    EXPECT_EQ(MakeActionsFromJournal(id, {IDYES}), QStringList{QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(tPostingFixture::EntriesText(id).isEmpty()) << tPostingFixture::EntriesText(id).toStdString();
}

const TKindCase& Kinds(int i)
{
    static const TKindCase kinds[] = {
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПК-17", 1250.5, "50.01", "62.01", "", "ПКО",
         {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР|||ПК-17|05.03.2024", "Принято от|Смирнов Сергей Иванович", "|1250.50|",
          "Сумма|Одна тысяча двести пятьдесят рублей 50 копеек", "к приходному кассовому ордеру № ПК-17"}},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РК-18", 700, "71.01", "50.01", "", "РКО",
         {"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР|||РК-18|05.03.2024", "Выдать|Смирнов Сергей Иванович", "|700.00",
          "Сумма|Семьсот рублей 00 копеек"}},
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", "ПФ-3", 300, "50.01", "62.01", "", "ПКО",
         {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР|||ПФ-3|05.03.2024", "Принято от|Смирнов Сергей Иванович", "|300.00|",
          "Сумма|Триста рублей 00 копеек"}},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", "РФ-4", 120, "71.01", "50.01", "", "РКО",
         {"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР|||РФ-4|05.03.2024", "Выдать|Смирнов Сергей Иванович", "|120.00",
          "Сумма|Сто двадцать рублей 00 копеек"}},
        {"КАССОВАЯ_КНИГА", "1", 0, "50.01", "50.01", "", "", {"|КАССА за 05 марта 2024 г.|||Лист|1", "Унифицированная форма № КО-4"}},
        {"ЗАЯВКА_В_ОФК", "Ч-9", 5000, "50.01", "51", "", "", {"Ч-9", "5000"}},
        {"ОБЪЯВЛЕНИЕ_В_БАНК", "В-2", 2600, "51", "50.01", "", "",
         {"ОБЪЯВЛЕНИЕ НА ВЗНОС НАЛИЧНЫМИ № В-2 от 05.03.2024", "Сумма прописью|Две тысячи шестьсот рублей 00 копеек"}},
        {"АВАНСОВЫЙ_ОТЧЕТ", "А-5", 450, "26", "71.01", "1", "АВАНСОВЫЙ_ОТЧЕТ_70Н",
         {"А-5", "Смирнов Сергей Иванович", "450"}},
        {"ДОВЕРЕННОСТЬ", "Д-8", 0, "50.01", "50.01", "", "", {"Д-8", "Смирнов Сергей Иванович"}},
    };
    return kinds[i];
}

#define CASH_KIND_TESTS(Suite)                                                                      \
    TEST_F(Suite, CashReceiptOrder) { KindEndToEnd(*this, Kinds(0)); }                              \
    TEST_F(Suite, CashIssueOrder) { KindEndToEnd(*this, Kinds(1)); }                                \
    TEST_F(Suite, FundReceiptOrder) { KindEndToEnd(*this, Kinds(2)); }                              \
    TEST_F(Suite, FundIssueOrder) { KindEndToEnd(*this, Kinds(3)); }                                \
    TEST_F(Suite, CashBookSheetPostsWithoutEntries) { KindEndToEnd(*this, Kinds(4)); }              \
    TEST_F(Suite, Cheque) { KindEndToEnd(*this, Kinds(5)); }                                        \
    TEST_F(Suite, CashContribution) { KindEndToEnd(*this, Kinds(6)); }                              \
    TEST_F(Suite, AdvanceReport) { KindEndToEnd(*this, Kinds(7)); }                                 \
    TEST_F(Suite, PowerOfAttorneyPostsWithoutEntries) { KindEndToEnd(*this, Kinds(8)); }

CASH_KIND_TESTS(CashEndToEndFb)
CASH_KIND_TESTS(CashEndToEndDbf)

// The cash account's closing balance of the day by the bookkeeping totals, in kopecks.
qint64 TotalsBalance(int account, int entity, const QDate& day)
{
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.SetAccountById(account);
    totals.LegalEntityId = entity;
    totals.PeriodStart = QDate();
    totals.PeriodEnd = day;
    totals.CalculateTotals(false, false);
    totals.RollUp(true, true, true, true, true, true, false);
    TDnDataSet* result = totals.RollUpResult;
    if (!result || !result->ctClientDataSet1->Active())
        return -1;
    double balance = 0;
    cds::ClientDataSet* r = result->ctClientDataSet1;
    for (r->First(); !r->Eof(); r->Next())
        balance += result->GetFieldValue(QStringLiteral("_RSALDOEDT_")).toDouble() -
                   result->GetFieldValue(QStringLiteral("_RSALDOECT_")).toDouble();
    return qRound64(balance * 100);
}

// hledger's balance of the account "A<id>" to the end of the day over the posted entries, in kopecks.
qint64 HledgerBalance(const QString& journal, int account, const QDate& day, QString* error)
{
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"),
                                             QStringLiteral("^A%1$").arg(account), QStringLiteral("-e"),
                                             day.addDays(1).toString(Qt::ISODate), QStringLiteral("-N"),
                                             QStringLiteral("--flat"), QStringLiteral("-O"), QStringLiteral("csv")});
    if (!hledger.waitForFinished(60000) || hledger.exitCode() != 0) {
        *error = QString::fromUtf8(hledger.readAllStandardError()) + hledger.errorString();
        return 0;
    }
    qint64 total = 0;
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        if (cells.size() == 2 && cells[0].startsWith("\"A"))
            total += qRound64(QString::fromUtf8(cells[1]).remove(QLatin1Char('"')).toDouble() * 100);
    }
    return total;
}

// A month of cash orders of one legal entity, written and posted: the cash account's balance of
// every day equals hledger's over the same entries; the cash book of a day lists that day's orders.
template <bool Dbf>
void MonthOfCash(CashEndToEnd<Dbf>& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int cash = t.AccountId(QStringLiteral("50.01")), party = t.AccountId(QStringLiteral("62.01")),
              holder = t.AccountId(QStringLiteral("71.01"));
    ASSERT_GT(cash, 0);
    const int receipts = t.Operation(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), true);
    const int issues = t.Operation(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), true);
    // Receipts on most working days, issues every third day; two orders on some days.
    QMap<QDate, QStringList> numbers;
    int serial = 0;
    for (int day = 1; day <= 30; ++day) {
        const QDate date(2024, 4, day);
        if (date.dayOfWeek() > 5)
            continue;
        struct TOrder
        {
            bool Issue;
            double Sum;
        };
        QList<TOrder> orders{{false, 1000.0 + day * 10.25}};
        if (day % 3 == 0)
            orders << TOrder{true, 400.0 + day};
        for (const TOrder& o : orders) {
            const QString kind = o.Issue ? QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР") : QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР");
            const QString number = QString::number(++serial);
            auto doc = NewDocument(kind, date, number, t.EntityId);
            SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(o.Issue ? issues : receipts));
            SetValue(doc->JournalRecord, "_DOCTIME_", cds::Value(QStringLiteral("10:%1:00").arg(serial % 60, 2, 10, QLatin1Char('0'))));
            SetValue(doc->Header, "_IDACCBS_", cds::Value(cash));
            t.Row(*doc, 1, {{"_SUM_", cds::Value(o.Sum)},
                            {"_IDACCBS_", cds::Value(o.Issue ? holder : cash)},
                            {"_IDACCKS_", cds::Value(o.Issue ? cash : party)}});
            SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(o.Sum));
            ASSERT_TRUE(doc->ApplyDocument(true));
            TDocument stored(nullptr, kind, RefIdOf(doc->JournalValue(QStringLiteral("_ID_"))), false, false);
            ASSERT_TRUE(stored.Post(true)) << number.toStdString();
            numbers[date] << (o.Issue ? QStringLiteral("РКО ") : QStringLiteral("ПКО ")) + number;
        }
    }
    const QString journal = tPostingFixture::WritePostedJournal(t.Out());
    QString error;
    qint64 last = 0;
    for (int day = 1; day <= 30; ++day) {
        const QDate date(2024, 4, day);
        const qint64 ours = TotalsBalance(cash, t.EntityId, date);
        const qint64 theirs = HledgerBalance(journal, cash, date, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(ours, theirs) << date.toString(Qt::ISODate).toStdString();
        last = ours;
    }
    EXPECT_GT(last, 0);

    // The cash book of 12 April lists exactly that day's orders (and none of another day).
    const QDate day(2024, 4, 12);
    auto sheet = NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), day, QStringLiteral("12"), t.EntityId);
    SetValue(sheet->Header, "_FIRSTPAGE_", cds::Value(1));
    SetValue(sheet->Header, "_IDACCBS_", cds::Value(t.AccountId(QStringLiteral("50"))));
    const int sheetId = t.Write(*sheet);
    const TPrinted printed = t.Print(sheetId, QStringLiteral("КАССОВАЯ_КНИГА"));
    ASSERT_TRUE(printed.Shown) << t.TakeMessages().join(QLatin1Char('\n')).toStdString();
    // The second cell of a line of the book names the order's kind and number (the first its position).
    QStringList listed;
    for (int r = 1; r <= printed.Book->LastRow(); ++r) {
        const QStringList cells = printed.Row(r);
        for (const auto& [date, list] : numbers.asKeyValueRange())
            for (const QString& n : list)
                if (cells.value(1).trimmed() == n)
                    listed << n;
    }
    listed.sort();
    QStringList expected = numbers.value(day);
    expected.sort();
    ASSERT_EQ(expected.size(), 2) << "a receipt and an issue on the day";
    EXPECT_EQ(listed, expected) << printed.Text().toStdString();
}
TEST_F(CashEndToEndFb, AMonthOfCashOrdersBalancesByDayAsHledgerAndTheDaysBookListsItsOrders) { MonthOfCash(*this); }
TEST_F(CashEndToEndDbf, AMonthOfCashOrdersBalancesByDayAsHledgerAndTheDaysBookListsItsOrders) { MonthOfCash(*this); }

}  // namespace

namespace {

// While it lives, the first analytic of the advance accounts 71 and 71.01 is the counterparty (the
// demo chart keeps the employee there); the chart as it was afterwards.
class TAdvanceAccountsByCounterparty
{
public:
    explicit TAdvanceAccountsByCounterparty(tDocumentsHost::TDocumentsHost& host) : Host(host) { Set(true); }
    ~TAdvanceAccountsByCounterparty() { Set(false); }

private:
    tDocumentsHost::TDocumentsHost& Host;
    QMap<QString, cds::Value> Saved;
    void Set(bool on)
    {
        TDnDataSet* chart = Host.ChartOfAccounts()->MainDataSet;
        cds::ClientDataSet* c = chart->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            if (code != QStringLiteral("71") && code != QStringLiteral("71.01"))
                continue;
            if (on)
                Saved.insert(code, chart->GetFieldValue(QStringLiteral("_IDSC1_")));
            chart->Edit();
            chart->SetFieldValue(QStringLiteral("_IDSC1_"), on ? cds::Value(CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")))
                                                               : Saved.value(code));
            EXPECT_TRUE(chart->Post());
        }
        EXPECT_TRUE(chart->ApplyUpdates(false));
        Host.RefreshChartOfAccounts();
    }
};

// "Остаток пред.аванса" over posted entries of the advance account: one opening row per person's
// analytics with a balance at the balance date, the header's opening balance or overspend from it;
// entries after the date, of another person or of another legal entity do not count.
template <bool Dbf>
void PreviousAdvanceBalance(CashEndToEnd<Dbf>& t)
{
    const int advance = t.AccountId(QStringLiteral("71.01")), cash = t.AccountId(QStringLiteral("50.01")),
              costs = t.AccountId(QStringLiteral("26"));
    ASSERT_GT(advance, 0);
    TAdvanceAccountsByCounterparty byCounterparty(t.Host());
    TBookkeepingTotals probe;
    TTotalsChart& chart = probe.Chart();
    if (!chart.Loaded())
        chart.Load();
    const TTotalsChartAccount* a = chart.Find(advance);
    ASSERT_TRUE(a);
    int level = 0;
    for (int k = 0; k < 5 && level == 0; ++k)
        if (a->Kinds[size_t(k)] == CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")))
            level = k + 1;
    ASSERT_GT(level, 0) << "the advance account keeps its persons";
    const QString anlDt = QStringLiteral("IDANL%1DT_").arg(level), anlCt = QStringLiteral("IDANL%1CT_").arg(level);
    const int owing = t.Counterparty(QStringLiteral("Орлов Олег Олегович"), QString(), QString());
    const int overspent = t.Counterparty(QStringLiteral("Белов Борис Борисович"), QString(), QString());
    const int nobody = t.Counterparty(QStringLiteral("Чистов Петр Петрович"), QString(), QString());
    auto entry = [&](const QDate& d, int debit, int credit, int person, bool personOnDebit, double sum) {
        t.PostedEntry({{QStringLiteral("DOCDATE_"), d},
                       {QStringLiteral("IDACCDT_"), debit},
                       {QStringLiteral("IDACCCT_"), credit},
                       {personOnDebit ? anlDt : anlCt, person},
                       {QStringLiteral("SUM_"), sum}});
    };
    entry(QDate(2024, 2, 1), advance, cash, owing, true, 1000);       // issued
    entry(QDate(2024, 2, 10), costs, advance, owing, false, 300);     // spent
    entry(QDate(2024, 3, 5), advance, cash, owing, true, 200);        // after the balance date
    entry(QDate(2024, 2, 2), advance, cash, overspent, true, 100);
    entry(QDate(2024, 2, 20), costs, advance, overspent, false, 400.5);

    const struct
    {
        const char* Name;
        int Person;
        int Rows;
        double Sum, Debet, Credit;
    } cases[] = {
        {"a balance owed", owing, 1, 700, 700, 0},
        {"an overspend", overspent, 1, -300.5, 0, 300.5},
        {"no entries", nobody, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<TD0901DocForm> form = t.template NewForm<TD0901DocForm>(QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"), t.EntityId);
        ASSERT_TRUE(form);
        TDnDataSet* header = form->Document->Header;
        SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 10)));
        SetValue(header, "_IDKAG_", cds::Value(c.Person));
        SetValue(header, "_OSTDATE_", cds::Value(QDate(2024, 2, 29)));
        {
            TScriptedMessageBoxes boxes({IDYES});
            form->cmdOstPrAvansExecute();
            ASSERT_EQ(boxes.Asked().size(), 1u);
        }
        TDnDataSet* rows = form->Document->Rows;
        ASSERT_EQ(rows->RecordCount(), c.Rows);
        if (c.Rows) {
            rows->First();
            EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_TYPEOPER_"))), QStringLiteral("4"));
            EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), c.Sum);
            EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), advance);
            EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(level))), c.Person);
        }
        EXPECT_DOUBLE_EQ(FormText(header->GetFieldValue(QStringLiteral("_BSDEBET_"))).toDouble(), c.Debet);
        EXPECT_DOUBLE_EQ(FormText(header->GetFieldValue(QStringLiteral("_BSCREDIT_"))).toDouble(), c.Credit);
        delete form.data();
    }
}
TEST_F(CashEndToEndFb, ThePreviousAdvancesBalanceComesFromThePostedEntries) { PreviousAdvanceBalance(*this); }
TEST_F(CashEndToEndDbf, ThePreviousAdvancesBalanceComesFromThePostedEntries) { PreviousAdvanceBalance(*this); }

}  // namespace

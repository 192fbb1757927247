// Printing documents on an embedded Firebird configuration of the program's dictionary and
// templates, side by side with its references:
// - a cash book sheet of 3,000 entries of one day: the whole print (totals, lines, pages, the
//   write-back) with the filled book rendered to PDF by the program's page renderer, against
//   LibreOffice headless converting the same filled book, saved as .xls, to PDF;
// - 1,000 payment-order prints in a row (document opened, template chosen, its file read (parsed
//   again only when it changed) and filled, no window) against loading the template alone 1,000
//   times (the file parsed every time: the raw limit), and against reading
//   the document's rows from Firebird alone 1,000 times (the statements that open it, every value
//   read through the client layer without a data set: the floor of any print of it);
// - the corrective invoice of 2,000 lines against loading its template alone, against reading
//   its rows and its base's from Firebird alone in the same way, and against the three together
//   with the cells the print fills written plainly into the template's book (its raw fill);
// - TORG-12 of 5,000 rows with names that wrap: the print with its page logic and the filled book
//   rendered to PDF, against LibreOffice converting the same book, saved as .xls, to PDF.
// - the simplified-tax expense calculation of a month close over a month of 100,000 entries and
//   2,000 counterparties (totals of the simplified-tax accounts and of account 60.01, the entries
//   walked per counterparty and contract, the printed book), against hledger computing the same
//   accounts' opening balances and month flows by counterparty on the same entries;
// - parental fee receipts for 2,000 children rendered to PDF by the page renderer, against
//   LibreOffice converting the same filled book, saved as .xls, to PDF.
// DN_BENCH_CASH_ENTRIES, DN_BENCH_PRINTS, DN_BENCH_TORG_ROWS, DN_BENCH_TAX_ENTRIES,
// DN_BENCH_TAX_PARTIES and DN_BENCH_CHILDREN set other counts.

#include "tDocumentsHost.h"

#include "BenchLibreOffice.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uPrintDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/printforms/uDocumentPrinting.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "bench/uBenchMain.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bPrintForms {

// Reads a positive count from the environment variable. qEnvironmentVariableIntValue gives 0 for
// an unset or non-numeric value, so those fall back just as zero and negative values do: "50"
// gives 50, while "abc", "0" and "-3" give the fallback. Callers may therefore divide by the
// result.
int Count(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// The default day of StartDocument and the day of every entry CashEntries makes, so the cash book
// document falls on the day whose entries it has to show.
const QDate kDay(2024, 3, 5);

// The one database the benchmarks share, with the ids of the documents made in it. Documents are
// made when a benchmark first needs them, and an id of 0 means "not made yet": some benchmarks
// then make the document, others skip because they rely on an earlier benchmark having made it.
struct TBenchDb
{
    // Declared first so that it is destroyed last: the environment and the host, whose database
    // file lies in this directory, are gone before the directory is removed.
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    // The legal entity written as _IDURL_ into the journal records and entries made below.
    int Entity = 0;
    int CashBook = 0;
    int PaymentOrder = 0;
    int GoodsSale = 0;
    int CorrectiveInvoice = 0;
    int MonthClose = 0;
    int FeeCharge = 0;
    // The number of counterparties TaxMonth made. The printed calculation must have at least as
    // many rows, or BM_SimplifiedTaxCalculation reports an error.
    int TaxLines = 0;
    // Path of the hledger journal TaxMonth writes. It stays empty until that file has been opened,
    // and the hledger benchmark skips while it is empty.
    QString Journal;
    // The host's error text when the database could not be opened. The constructor then stops
    // early, with no environment and no legal entity, so a benchmark has to test this before it
    // makes or prints a document.
    QString Failure;

    TBenchDb()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"),
                                                                Dir.path() + QStringLiteral("/print.fdb"));
        if (!Host->Open(true)) {
            Failure = Host->Error;
            return;
        }
        TDnF1BookEnvironment e;
        // Templates come straight from the source tree. DN_SOURCE_DIR has to be a string literal,
        // since it is joined with the path at compile time.
        e.FormsDir = [] { return QStringLiteral(DN_SOURCE_DIR "/data/templates/"); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        // Answers the choice of a template in place of a user. A line is matched by its ending, so
        // "...=ТОРГ_12" gives ТОРГ_12. The whole list is searched for one template before the next
        // is tried, so precedence follows the order of these loops and not the order of the lines.
        Host->ChooseValueHook = [](const QStringList& lines, const QString&, int) {
            for (const QString& line : lines)
                if (line.endsWith(QStringLiteral("=ТОРГ_12")))
                    return QStringLiteral("ТОРГ_12");
            for (const QString& line : lines)
                if (line.endsWith(QStringLiteral("=СФ_КОРРЕКТИРОВАЧНЫЙ")))
                    return QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ");
            for (const QString& line : lines)
                if (line.endsWith(QStringLiteral("=РП_КВИТАНЦИИ")))
                    return QStringLiteral("РП_КВИТАНЦИИ");
            // Returned without looking whether the list has it. A document that offers other
            // templates needs its own loop above, or it gets the payment order's answer.
            return QStringLiteral("ПП_0401060_2");
        };
        Entity = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО \"Касса\"")},
                                                                    {QStringLiteral("INN_"), QStringLiteral("6901234567")},
                                                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }

    // Finds an account's id by walking the host's cached chart from its first record. The match is
    // exact after trimming: "50" finds account 50 and not 50.01. The result is 0 when there is no
    // such code. The walk moves the data set's current record and leaves it on the account found.
    int AccountId(const QString& code)
    {
        TDnDataSet* chart = Host->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        cds::ClientDataSet* c = chart->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            if (chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
                return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        return 0;
    }

    // Inserts the journal record (kind, day, number, legal entity) and the header of a new
    // document, linked by CONNECT_ (the header left in insert state); the journal record's id.
    int StartDocument(TDocument& doc, const QString& number, double sum = 0, const QDate& day = kDay)
    {
        // The callers open the document with id 0, so its journal record has to be inserted before
        // anything can be linked to it.
        TDnDataSet* j = doc.JournalRecord;
        j->Insert();
        j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
        j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(day));
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
        j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
        // A zero sum leaves _DOCSUM_ unset instead of storing 0; the goods sale, the invoices, the
        // month close and the fee charge are made that way.
        if (sum != 0)
            j->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(sum));
        j->Post();
        // The id is read back right after Post, before anything is applied to the database,
        // because the header and the lines need it for their CONNECT_ values.
        const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
        doc.ConnectId = id;
        // The header stays open for the caller to add the fields of its kind. The caller has to
        // post it before ApplyDocument.
        doc.Header->Insert();
        doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        return id;
    }

    // Makes a small document, either a cash book without lines or a document with three lines, and
    // returns its id, or 0 when ApplyDocument fails.
    int NewDocument(const QString& kind, const QString& number)
    {
        TDocument doc(nullptr, kind, 0);
        const int id = StartDocument(doc, number, 12345.67);
        if (kind == QStringLiteral("КАССОВАЯ_КНИГА")) {
            doc.Header->SetFieldValue(QStringLiteral("_FIRSTPAGE_"), cds::Value(1));
            // This is account 50 itself, while CashEntries posts to 50.01 beneath it.
            doc.Header->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(AccountId(QStringLiteral("50"))));
        } else {
            doc.Header->SetFieldValue(QStringLiteral("_NAZNPL01_"), cds::Value(QStringLiteral("Оплата по договору")));
        }
        doc.Header->Post();
        // Some documents have no line table, so Rows may be null. The cash book gets no lines
        // here: what it prints comes from the entries of its day. Other kinds get lines of 100,
        // 200 and 300.
        if (doc.Rows && kind != QStringLiteral("КАССОВАЯ_КНИГА"))
            for (int r = 1; r <= 3; ++r) {
                doc.Rows->Insert();
                doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r));
                doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(100.0 * r));
                doc.Rows->Post();
            }
        return doc.ApplyDocument(true) ? id : 0;
    }

    // A sale of goods of many rows; fifty items whose long names wrap in TORG-12's column.
    int NewGoodsSale(int rows)
    {
        std::vector<int> items;
        for (int n = 1; n <= 50; ++n)
            items.push_back(Host->AddRow(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"),
                                         {{QStringLiteral("CODE_"), QStringLiteral("Т%1").arg(n)},
                                          {QStringLiteral("DESCR_"), QStringLiteral("Изделие номер %1 с длинным наименованием, "
                                                                                    "которое переносится на вторую строку графы").arg(n)},
                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}));
        TDocument doc(nullptr, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), 0);
        const int id = StartDocument(doc, QStringLiteral("12"));
        doc.Header->Post();
        for (int r = 1; r <= rows; ++r) {
            doc.Rows->Insert();
            doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r));
            doc.Rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(items[size_t(r % 50)]));
            doc.Rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(double(r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(10.0 * (r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(2.0 * (r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(12.0 * (r % 7 + 1)));
            doc.Rows->Post();
        }
        return doc.ApplyDocument(true) ? id : 0;
    }

    // An invoice of that many lines, or its corrective invoice (each line changing the base's
    // line of the same number: even lines up, odd lines down).
    int NewInvoice(int lines, const QString& number, int baseId)
    {
        std::vector<int> baseRows;
        if (baseId != 0) {
            // An existing document is opened by its id alone, with an empty kind. The ids are
            // collected in the data set's order and line r later takes entry r - 1, so the pairing
            // relies on that order being the order of the line numbers.
            TDocument base(nullptr, QString(), baseId);
            cds::ClientDataSet* c = base.MainDataSet->ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next())
                baseRows.push_back(RefIdOf(base.MainDataSet->GetFieldValue(QStringLiteral("_ID_"))));
        }
        TDocument doc(nullptr, QStringLiteral("СФ_ВЫДАННЫЙ"), 0);
        const int id = StartDocument(doc, number);
        if (baseId != 0) {
            // The flag marks the invoice as corrective and the next field names the base.
            // AddCorrectiveReads finds the base again through _IDDOCOSN_.
            doc.Header->SetFieldValue(QStringLiteral("_ISCORECT_"), cds::Value(QStringLiteral("1")));
            doc.Header->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(baseId));
        }
        doc.Header->Post();
        for (int r = 1; r <= lines; ++r) {
            const double sign = baseId == 0 ? 1.0 : (r % 2 == 0 ? 0.1 : -0.1);
            doc.Rows->Insert();
            doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(r));
            doc.Rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Товар %1").arg(r)));
            doc.Rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(sign * (r % 7 + 1)));
            // The price has no sign and is the same in the base and the correction, so quantity
            // times price still gives _SUM_ on both.
            doc.Rows->SetFieldValue(QStringLiteral("_SUMED_"), cds::Value(10.0));
            doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sign * 10.0 * (r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(sign * 2.0 * (r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_SUMFULL_"), cds::Value(sign * 12.0 * (r % 7 + 1)));
            doc.Rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(20));
            // For a plain invoice baseRows is empty and no line gets a link. In a corrective one,
            // lines beyond the end of the base would stay without a link too.
            if (size_t(r - 1) < baseRows.size())
                doc.Rows->SetFieldValue(QStringLiteral("_OLDID_"), cds::Value(baseRows[size_t(r - 1)]));
            doc.Rows->Post();
        }
        return doc.ApplyDocument(true) ? id : 0;
    }

    // The day's cash entries, written and posted to the totals in one bulk run.
    bool CashEntries(int count)
    {
        const int cash = AccountId(QStringLiteral("50.01"));
        const int party = AccountId(QStringLiteral("62.01"));
        const int kind = Host->KindId(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        const int expense = Host->KindId(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        // A condition that is meant to match no record: the set opens empty and serves only to
        // insert, without reading the journal's entries.
        entries.AddCondition(QStringLiteral("ID_ = 0"), true);
        if (!entries.Open())
            return false;
        for (int n = 0; n < count; ++n) {
            // Two entries of three are receipts: of 3,000 entries, 2,000 are receipts and 1,000
            // are expenses, beginning with an expense at n = 0.
            const bool in = n % 3 != 0;
            entries.Insert();
            entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(kDay));
            entries.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("10:00:00")));
            entries.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(n + 1)));
            // A different number for each entry, not the id of a document made here. TaxMonth
            // counts from 200000, so the two ranges stay apart up to 100,000 cash entries.
            entries.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(100000 + n));
            entries.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(in ? kind : expense));
            // A receipt debits cash and credits the counterparty account; an expense swaps the two
            // sides.
            entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(in ? cash : party));
            entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(in ? party : cash));
            entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0 + n % 50));
            entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            entries.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Операция %1").arg(n + 1)));
            entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            entries.Post();
        }
        return PostEntries(entries, kDay, kDay);
    }

    // Writes the inserted entries and posts them into the totals in one bulk run.
    bool PostEntries(TDnDataSet& entries, const QDate& from, const QDate& to)
    {
        // The entries go to the database before the totals are touched, so a failed write leaves
        // the totals as they were.
        if (!entries.ApplyUpdates(false))
            return false;
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (!totals.BeginBulkPosting(from, to))
            return false;
        cds::ClientDataSet* c = entries.ctClientDataSet1;
        // PostEntryRecord is given the whole data set and works on its current record, so the walk
        // itself picks the entry to post.
        for (c->First(); !c->Eof(); c->Next())
            if (!totals.PostEntryRecord(&entries, true))
                return false;
        return totals.EndBulkPosting(true);
    }

    // An account of the chart with its source of finance, activity and analytics books.
    int ChartAccount(const QString& code, int parent, const QString& activity, const QStringList& books)
    {
        TDnDataSet* chart = Host->ChartOfAccounts()->MainDataSet;
        chart->Insert();
        chart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
        chart->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет ") + code));
        // "0" goes only to a top account with neither activity nor books, which is a pure group.
        // У07 gets "0"; У07.01 gets "1"; 205.81 has no parent either but gets "1" because it has
        // an activity and books.
        chart->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(books.isEmpty() && parent == 0 && activity.isEmpty()
                                                                         ? QStringLiteral("0") : QStringLiteral("1")));
        chart->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent));
        chart->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("ВБ")));
        if (!activity.isEmpty())
            chart->SetFieldValue(QStringLiteral("_ACTIVITY_"), cds::Value(activity));
        // Fills _IDSC1_ up to _IDSC5_ from the list in order; books after the fifth are ignored.
        for (int n = 0; n < books.size() && n < 5; ++n)
            chart->SetFieldValue(QStringLiteral("_IDSC%1_").arg(n + 1), cds::Value(CatalogueIdOfKey(books[n])));
        chart->Post();
        chart->ApplyUpdates(false);
        // The id is taken before the refresh, while the new account is still the current record.
        const int id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        Host->RefreshChartOfAccounts();
        return id;
    }

    // A month of supplier payments, expenses awaiting acceptance and accepted expenses of many
    // counterparties (a fifth of them in the month before), with the same entries as a hledger
    // journal; the month close of the month.
    bool TaxMonth(int count, int parties)
    {
        const QString partyBook = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contractBook = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
        const int group = ChartAccount(QStringLiteral("У07"), 0, QString(), {});
        // The counterparty book comes first and the contract book second, which is why the entries
        // below put the counterparty into the _IDANL1 fields and the contract into the _IDANL2
        // fields.
        const int paid = ChartAccount(QStringLiteral("У07.01"), group, QStringLiteral("1"), {partyBook, contractBook});
        const int other = ChartAccount(QStringLiteral("У07.02"), group, QStringLiteral("1"), {partyBook, contractBook});
        const int await = ChartAccount(QStringLiteral("У07.03"), group, QStringLiteral("1"), {partyBook, contractBook});
        const int suppliers = AccountId(QStringLiteral("60.01"));
        std::vector<std::pair<int, int>> pc;
        for (int p = 1; p <= parties; ++p) {
            const int party = Host->AddRow(partyBook, {{QStringLiteral("CODE_"), QStringLiteral("П%1").arg(p)},
                                                       {QStringLiteral("DESCR_"), QStringLiteral("Поставщик %1").arg(p)},
                                                       {QStringLiteral("DESCRPRNT_"), QStringLiteral("Поставщик %1").arg(p)},
                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
            // Each counterparty is kept together with its only contract, so an entry picks both
            // with one index.
            pc.emplace_back(party, Host->AddRow(contractBook, {{QStringLiteral("DESCR_"), QStringLiteral("Договор %1").arg(p)},
                                                               {QStringLiteral("IDKAG_"), party},
                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}));
        }
        TaxLines = parties;
        const int pay = Host->KindId(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
        const int receipt = Host->KindId(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"));
        const int operation = Host->KindId(QStringLiteral("ОПЕРАЦИЯ"));
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        entries.AddCondition(QStringLiteral("ID_ = 0"), true);
        if (!entries.Open())
            return false;
        QFile journal(Dir.filePath(QStringLiteral("tax.journal")));
        if (!journal.open(QIODevice::WriteOnly))
            return false;
        Journal = journal.fileName();
        QByteArray text;
        static const char* const kinds[] = {"ПН", "РП", "НП", "ЕН"};
        for (int n = 0; n < count; ++n) {
            // Entries go round the counterparties. The count of them has to be above zero here,
            // which Count ensures.
            const auto [party, contract] = pc[size_t(n % parties)];
            // Every fifth entry falls in February and so goes into the opening balances of March.
            // n = 30 gives 3 February, n = 31 gives 1 March. The divisors 28 and 31 keep the day
            // within its month.
            const QDate day = n % 5 == 0 ? QDate(2024, 2, 1 + n % 28) : QDate(2024, 3, 1 + n % 31);
            // The type changes only after a full round of the counterparties, so each of them gets
            // all types in turn. With 2,000 counterparties, entries 0 to 1999 are payments, 2000
            // to 3999 receipts, 4000 to 7999 expenses, and at 8000 payments begin again.
            const int type = (n / parties) % 4;   // payment, receipt, expense, expense
            const double sum = 10.0 + n % 90;
            int debit = 0, credit = 0;
            QString creditKind;
            QString dtName, ctName;
            // The counterparty and contract ids become subaccounts in the journal, so that
            // hledger's balance breaks down by the same pairs as the program's totals.
            const QString key = QStringLiteral(":k%1:d%2").arg(party).arg(contract);
            if (type == 0) {
                debit = suppliers, credit = paid;
                dtName = QStringLiteral("60.01") + key, ctName = QStringLiteral("У07.01") + key;
            } else if (type == 1) {
                debit = await, credit = suppliers;
                // The debit of У07.03 carries no expense kind, so in the journal it has a
                // subaccount of its own, apart from the credits below that do name a kind.
                dtName = QStringLiteral("У07.03") + key + QStringLiteral(":none"), ctName = QStringLiteral("60.01") + key;
            } else {
                // When the number of counterparties is a multiple of four, a counterparty always
                // meets the same kind: with 2,000 of them, entries 4005 and 6005 both belong to
                // index 5 and both take kinds[1].
                creditKind = QString::fromUtf8(kinds[n % 4]);
                debit = other, credit = await;
                dtName = QStringLiteral("У07.02") + key, ctName = QStringLiteral("У07.03") + key + QLatin1Char(':') + creditKind;
            }
            entries.Insert();
            entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(day));
            entries.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("10:00:00")));
            entries.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(n + 1)));
            entries.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(200000 + n));
            entries.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(type == 0 ? pay : type == 1 ? receipt : operation));
            entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(debit));
            entries.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(party));
            entries.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(contract));
            entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(credit));
            entries.SetFieldValue(QStringLiteral("_IDANL1CT_"), cds::Value(party));
            entries.SetFieldValue(QStringLiteral("_IDANL2CT_"), cds::Value(contract));
            // Written for all entries; it is an empty string for payments and receipts, which have
            // no expense kind.
            entries.SetFieldValue(QStringLiteral("_VIDUCHCT_"), cds::Value(creditKind));
            entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
            entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            entries.Post();
            // One transaction with the debit positive and the credit negative, so that it balances
            // to zero. Entry n = 31 is dated 2024-03-01, named e32 and has 41.00 and -41.00.
            // hledger needs at least two spaces between the account name and the amount; with one,
            // the amount would be read as part of the name.
            text += QStringLiteral("%1 e%2\n    %3  %4\n    %5  %6\n\n")
                        .arg(day.toString(Qt::ISODate))
                        .arg(n + 1)
                        .arg(dtName)
                        .arg(sum, 0, 'f', 2)
                        .arg(ctName)
                        .arg(-sum, 0, 'f', 2)
                        .toUtf8();
        }
        // The text is gathered in memory and written once, after the last entry.
        journal.write(text);
        journal.close();
        // The range starts in February because a fifth of the entries lie there.
        if (!PostEntries(entries, QDate(2024, 2, 1), QDate(2024, 3, 31)))
            return false;
        TDocument doc(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0);
        // Dated on the last day of March, the month the later entries fall in and whose flows the
        // hledger benchmark asks for.
        MonthClose = StartDocument(doc, QStringLiteral("3"), 0, QDate(2024, 3, 31));
        doc.Header->SetFieldValue(QStringLiteral("_ENVDFCTR_"), cds::Value(0.3));
        doc.Header->Post();
        return doc.ApplyDocument(true) && MonthClose != 0;
    }

    // The month's charge of many children with their settlement account.
    bool FeeMonth(int children)
    {
        // The order of the books matters: the children are third, so a line names its child in
        // _IDANL3BS_.
        const int account = ChartAccount(QStringLiteral("205.81"), 0, QStringLiteral("1"),
                                         {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                                          QStringLiteral("СПРАВОЧНИК.ДЕТИ"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")});
        TDocument doc(nullptr, QStringLiteral("НАЧИСЛЕНИЕ_РП"), 0);
        FeeCharge = StartDocument(doc, QStringLiteral("1"), 0, QDate(2024, 3, 31));
        doc.Header->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(account));
        doc.Header->SetFieldValue(QStringLiteral("_ISRUB_"), cds::Value(QStringLiteral("1")));
        doc.Header->Post();
        for (int c = 1; c <= children; ++c) {
            const int child = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ДЕТИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Ребенок %1").arg(c)},
                                                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
            doc.Rows->Insert();
            doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FeeCharge));
            doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(c));
            // The child is written twice, as the line's own child and as the third analytics of
            // the account above.
            doc.Rows->SetFieldValue(QStringLiteral("_IDDETI_"), cds::Value(child));
            doc.Rows->SetFieldValue(QStringLiteral("_IDANL3BS_"), cds::Value(child));
            // The rate runs from 1500 to 1506 and the days from 0 to 19, while the sum stays 1500:
            // child 9 has rate 1502 and 9 days, child 20 has 0 days. The sum is not worked out
            // from the other two.
            doc.Rows->SetFieldValue(QStringLiteral("_STAVKAOPL_"), cds::Value(1500.0 + c % 7));
            doc.Rows->SetFieldValue(QStringLiteral("_COLDAY_"), cds::Value(double(c % 20)));
            doc.Rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(1500.0));
            doc.Rows->Post();
        }
        return doc.ApplyDocument(true) && FeeCharge != 0;
    }

};

// The database is made at the first call and not when the program is loaded. The benchmarks call
// this before their timed loop, so making it is not counted in their time.
TBenchDb& Db()
{
    static TBenchDb db;
    return db;
}

// The statements that open a document (journal record, header, lines and extra tables, every
// column), prepared once in a read-only transaction of the configuration's attachment and run
// as often as asked, each value of each row read as a data set keeps it.
class TRawReads
{
public:
    // RawReadParams is static, so it can be called here while the object is still being built.
    explicit TRawReads(TFbDatabase& db) : FTr(db, RawReadParams()) {}

    // The document is opened only to learn which tables it has, and it is closed again before
    // anything is timed. Tables its kind lacks are null and are left out. The journal record is
    // found by its own id, the other tables by CONNECT_.
    void AddDocument(int id)
    {
        TDocument doc(nullptr, QString(), id);
        Add(QStringLiteral("SELECT * FROM ") + doc.JournalRecord->TableName + QStringLiteral(" WHERE ID_=?"), id);
        for (TDnDataSet* set : {doc.Header, doc.Rows, doc.Extra1, doc.Extra2, doc.Extra3})
            if (set)
                Add(QStringLiteral("SELECT * FROM ") + set->TableName + QStringLiteral(" WHERE CONNECT_=?"), id);
    }
    // Prepares the statement at once, so that Run only executes and fetches. The SQL must have
    // exactly one parameter, the id. The first call starts the transaction, which then serves all
    // the runs.
    void Add(const QString& sql, int id)
    {
        if (!FTr.Active())
            FTr.Start();
        FStatements.push_back(std::make_unique<TFbStatement>(FTr.Database(), FTr));
        FStatements.back()->Prepare(sql);
        // FIds and FStatements go in step: the id at an index belongs to the statement at the same
        // index.
        FIds.push_back(id);
    }
    // Runs every statement once; the rows read.
    qint64 Run()
    {
        qint64 rows = 0;
        // One value is reused for all columns and rows. Nothing is kept of what was read except
        // the number of rows.
        cds::Value v;
        for (size_t n = 0; n < FStatements.size(); ++n) {
            TFbStatement& st = *FStatements[n];
            st.SetParams({FIds[n]});
            st.Execute();
            // Each statement is read to its end before the next one runs, so that it can be
            // executed again in the following run.
            while (st.Fetch()) {
                ++rows;
                for (int i = 0; i < st.ColumnCount(); ++i)
                    st.ReadValue(i, v);
            }
        }
        return rows;
    }

private:
    static TFbTransactionParams RawReadParams()
    {
        TFbTransactionParams p;
        p.ReadOnly = true;
        return p;
    }
    // Declared before the statements so that it outlives them: they are built on this transaction
    // and are destroyed first.
    TFbTransaction FTr;
    std::vector<std::unique_ptr<TFbStatement>> FStatements;
    std::vector<int> FIds;
};

// Prints the document through the print entry; the filled book is rendered to <name>.pdf by the
// page renderer and saved as <name>.xls for the reference run.
void PrintToPdf(benchmark::State& state, int document, const QString& kind, const QString& name)
{
    TBenchDb& db = Db();
    const QString out = db.Dir.path();
    int pages = 0;
    // The hook takes the place of the window and holds references to locals of this function, so
    // it must be taken away before the function returns.
    TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) {
        uSheetPrint::TSheetPrinter printer(book, 1);
        printer.PrintToPdf(QDir(out).filePath(name + QStringLiteral(".pdf")));
        pages = printer.PageCount();
        // The saved file is the input of LibreOfficeToPdf, which looks for it under the same name
        // in the same directory.
        uXlsBinding::WriteBookFile(book, QDir(out).filePath(name + QStringLiteral(".xls")), F1::FileExcel97);
    });
    for (auto _ : state) {
        TPrintDocument entry;
        if (!entry.Print(document, db.Host->KindId(kind), 0))
            state.SkipWithError("not printed");
    }
    TDocumentPrinting::SetShowHook(nullptr);
    state.counters["pages"] = pages;
}

// LibreOffice headless converting <name>.xls that PrintToPdf saved.
void LibreOfficeToPdf(benchmark::State& state, const QString& name)
{
    const QString soffice = BenchLibreOffice::Soffice();
    const QString xls = QDir(Db().Dir.path()).filePath(name + QStringLiteral(".xls"));
    if (soffice.isEmpty() || !QFile::exists(xls)) {
        state.SkipWithError("soffice or the filled book missing");
        return;
    }
    // A directory of its own, because LibreOffice names its result after the input and would
    // otherwise overwrite the PDF of PrintToPdf.
    QTemporaryDir out;
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, xls, out.path(), QStringLiteral("pdf")))
            state.SkipWithError("conversion failed");
}

void BM_CashBookSheetToPdf(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // The cash entries must be made only once: a second run would add them to the same day and
    // double its totals. The flag is set before the attempt, so the entries are not made again
    // after a failure either.
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        if (!db.CashEntries(Count("DN_BENCH_CASH_ENTRIES", 3000)) || !(db.CashBook = db.NewDocument(QStringLiteral("КАССОВАЯ_КНИГА"), QStringLiteral("1")))) {
            state.SkipWithError("cash entries not made");
            return;
        }
    }
    PrintToPdf(state, db.CashBook, QStringLiteral("КАССОВАЯ_КНИГА"), QStringLiteral("kassa"));
}

// Works on the book BM_CashBookSheetToPdf saved; the name has to be the same in both.
void BM_LibreOfficeXlsToPdf(benchmark::State& state)
{
    LibreOfficeToPdf(state, QStringLiteral("kassa"));
}

void BM_Torg12ToPdf(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // The sale is made at the first call and reused when the benchmark is repeated, as the id is
    // then no longer 0.
    if (!db.GoodsSale && !(db.GoodsSale = db.NewGoodsSale(Count("DN_BENCH_TORG_ROWS", 5000)))) {
        state.SkipWithError("sale not made");
        return;
    }
    PrintToPdf(state, db.GoodsSale, QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("torg12"));
}

void BM_LibreOfficeTorg12XlsToPdf(benchmark::State& state)
{
    LibreOfficeToPdf(state, QStringLiteral("torg12"));
}

// Prints the same order over and over. The hook only counts, so nothing is rendered or saved and
// the time is that of opening, choosing and filling.
void BM_PaymentOrderPrints(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    if (!db.PaymentOrder)
        db.PaymentOrder = db.NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("77"));
    const int count = Count("DN_BENCH_PRINTS", 1000);
    int filled = 0;
    TDocumentPrinting::SetShowHook([&](DnF1Book&, const QString&) { ++filled; });
    const int kind = db.Host->KindId(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    for (auto _ : state)
        for (int n = 0; n < count; ++n) {
            TPrintDocument entry;
            entry.Print(db.PaymentOrder, kind, 0);
        }
    TDocumentPrinting::SetShowHook(nullptr);
    // Every print has to reach the hook once. With 1,000 prints and one iteration, 999 calls are
    // already an error, so a print that gave up early cannot pass as a fast one.
    if (filled != count * int(state.iterations()))
        state.SkipWithError("not every print filled its book");
    // A rate turned over, that is seconds per print: 1,000 prints in 0.25 s give 0.00025, or 250
    // microseconds. The count is that of one iteration, so this holds only while the benchmark is
    // registered with Iterations(1).
    state.counters["us_per_print"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A template marked changed is not kept after its book: the next book parses the file again, so
// that the references below stay the load of the template itself (prints keep the parsed template
// between them while its file stays the same).
void ParseAgainNextTime(DnF1Book& book)
{
    if (TF1Book61* t = book.Template())
        t->SetModified(true);
}

// The template a print before left kept, taken and dropped: the first load timed parses too.
void DropKeptTemplate(const QString& code)
{
    std::unique_ptr<DnF1Book> book(DnF1Book::Create1(nullptr, code, nullptr, true, false));
    ParseAgainNextTime(*book);
    DnF1Book::Cleanup(book.get());
}

// Loads the template the hook of TBenchDb gives for a payment order, so the ratio compares a print
// with the load of its own template.
void BM_TemplateLoadsOnly(benchmark::State& state)
{
    if (!Db().Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    const int count = Count("DN_BENCH_PRINTS", 1000);
    DropKeptTemplate(QStringLiteral("ПП_0401060_2"));
    for (auto _ : state)
        for (int n = 0; n < count; ++n) {
            std::unique_ptr<DnF1Book> book(DnF1Book::Create1(nullptr, QStringLiteral("ПП_0401060_2"), nullptr, true, false));
            benchmark::DoNotOptimize(book->Created);
            // Without this mark the second load would take the template kept after the first, and
            // the loop would no longer time the parsing.
            ParseAgainNextTime(*book);
            DnF1Book::Cleanup(book.get());
        }
    state.counters["us_per_load"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Needs the order that BM_PaymentOrderPrints made and skips without it.
void BM_PaymentOrderReadsOnly(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty() || !db.PaymentOrder) {
        state.SkipWithError("payment order not made");
        return;
    }
    const int count = Count("DN_BENCH_PRINTS", 1000);
    TRawReads reads(db.Host->FIBDatabase);
    // Statements are prepared here, before the loop, so the time covers only executing and
    // fetching.
    reads.AddDocument(db.PaymentOrder);
    qint64 rows = 0;
    for (auto _ : state)
        for (int n = 0; n < count; ++n)
            rows += reads.Run();
    state.counters["rows_per_read"] = double(rows) / double(count * std::max<int64_t>(1, state.iterations()));
    state.counters["us_per_read"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The corrective invoice of many lines: open, load, fill every line against its base line (no
// window, no PDF).
void BM_CorrectiveInvoiceFill(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // The number of lines is set by DN_BENCH_CORRECTIVE_LINES.
    const int lines = Count("DN_BENCH_CORRECTIVE_LINES", 2000);
    if (!db.CorrectiveInvoice) {
        const int base = db.NewInvoice(lines, QStringLiteral("500"), 0);
        // The corrective invoice needs the base's id, so it is made only when the base was;
        // otherwise the id stays 0 and the benchmark skips.
        db.CorrectiveInvoice = base ? db.NewInvoice(lines, QStringLiteral("501"), base) : 0;
    }
    if (!db.CorrectiveInvoice) {
        state.SkipWithError("invoices not made");
        return;
    }
    int rows = 0;
    TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) { rows = book.LastRow(); });
    const int kind = db.Host->KindId(QStringLiteral("СФ_ВЫДАННЫЙ"));
    for (auto _ : state) {
        TPrintDocument entry;
        entry.Print(db.CorrectiveInvoice, kind, 0);
    }
    TDocumentPrinting::SetShowHook(nullptr);
    // Checks that the sheet was really filled: at least four sheet rows are expected for each
    // line, so 2,000 lines need 8,000 rows.
    if (rows < lines * 4)
        state.SkipWithError("the corrective invoice was not filled");
    state.counters["lines"] = lines;
}

void BM_CorrectiveTemplateLoadOnly(benchmark::State& state)
{
    if (!Db().Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // Any template kept from the prints of BM_CorrectiveInvoiceFill is dropped first, so that even
    // the single iteration parses the file.
    DropKeptTemplate(QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"));
    for (auto _ : state) {
        std::unique_ptr<DnF1Book> book(DnF1Book::Create1(nullptr, QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"), nullptr, true, false));
        benchmark::DoNotOptimize(book->Created);
        ParseAgainNextTime(*book);
        DnF1Book::Cleanup(book.get());
    }
}

// What the corrective invoice's print reads of the two documents: the corrective invoice whole,
// the base's journal record and the compared columns of its lines.
void AddCorrectiveReads(TBenchDb& db, TRawReads& reads)
{
    TDocument doc(nullptr, QString(), db.CorrectiveInvoice);
    const int base = RefIdOf(doc.Header->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    reads.AddDocument(db.CorrectiveInvoice);
    reads.Add(QStringLiteral("SELECT * FROM ") + doc.JournalRecord->TableName + QStringLiteral(" WHERE ID_=?"), base);
    // Only some columns are asked of the base's lines, while AddDocument reads every column. The
    // table name comes from the corrective invoice, as NewInvoice makes both documents of one
    // kind.
    reads.Add(QStringLiteral("SELECT ID_,COL_,SUMED_,SUMEDFREE_,SUM_,SUMFREE_,EXCISE_,NDS_ FROM ") + doc.Rows->TableName
                  + QStringLiteral(" WHERE CONNECT_=?"),
              base);
}

void BM_CorrectiveInvoiceReadsOnly(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty() || !db.CorrectiveInvoice) {
        state.SkipWithError("invoices not made");
        return;
    }
    TRawReads reads(db.Host->FIBDatabase);
    AddCorrectiveReads(db, reads);
    qint64 rows = 0;
    for (auto _ : state)
        rows = reads.Run();
    state.counters["rows"] = double(rows);
}

// The cells of a filled sheet (row, column, kind, number, text), to be written again plainly.
struct TFilledCell
{
    int Row = 0, Col = 0;
    // Tells which of the next two fields holds the content: Value when true, Text when false.
    bool Number = false;
    double Value = 0;
    QString Text;
};

// Walks the sheet row by row, counting rows and columns from 1. Empty cells are skipped; any other
// cell counts, whether the template or the print put its content there. Whatever is not a number
// is taken as text.
std::vector<TFilledCell> FilledCells(const TF1Book61& book)
{
    std::vector<TFilledCell> cells;
    const int lastCol = book.LastCol();
    for (int r = 1; r <= book.LastRow(); ++r)
        for (int c = 1; c <= lastCol; ++c) {
            const F1::ValueKind kind = book.TypeRC(r, c);
            if (kind == F1::ValueKind::Empty)
                continue;
            if (kind == F1::ValueKind::Number)
                cells.push_back({r, c, true, book.NumberRC(r, c), QString()});
            else
                cells.push_back({r, c, false, 0, book.TextRC(r, c)});
        }
    return cells;
}

// The raw limit of the corrective invoice's print: its template loaded, the same reads of the two
// documents as BM_CorrectiveInvoiceReadsOnly, and the cells the print filled (taken from a print
// before the timing) written plainly into the template's book.
void BM_CorrectiveInvoiceRawFill(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty() || !db.CorrectiveInvoice) {
        state.SkipWithError("invoices not made");
        return;
    }
    std::vector<TFilledCell> cells;
    // This print is made only to collect the cells; it runs before the loop and is not timed.
    TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) { cells = FilledCells(book); });
    {
        TPrintDocument entry;
        entry.Print(db.CorrectiveInvoice, db.Host->KindId(QStringLiteral("СФ_ВЫДАННЫЙ")), 0);
    }
    TDocumentPrinting::SetShowHook(nullptr);
    if (cells.empty()) {
        state.SkipWithError("the corrective invoice was not filled");
        return;
    }
    TRawReads reads(db.Host->FIBDatabase);
    AddCorrectiveReads(db, reads);
    for (auto _ : state) {
        std::unique_ptr<DnF1Book> book(DnF1Book::Create1(nullptr, QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"), nullptr, true, false));
        // The rows read are not used for the cells, which were collected before. The reads are
        // here for their time alone.
        benchmark::DoNotOptimize(reads.Run());
        for (const TFilledCell& cell : cells) {
            if (cell.Number)
                book->SetNumberRC(cell.Row, cell.Col, cell.Value);
            else
                book->SetTextRC(cell.Row, cell.Col, cell.Text);
        }
        benchmark::DoNotOptimize(book->LastRow());
        DnF1Book::Cleanup(book.get());
    }
    state.counters["cells"] = double(cells.size());
}

void BM_SimplifiedTaxCalculation(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // The entries and the journal are made together with the month close, so a nonzero id means
    // that BM_HledgerBalanceByCounterparty has its input as well.
    if (!db.MonthClose && !db.TaxMonth(Count("DN_BENCH_TAX_ENTRIES", 100000), Count("DN_BENCH_TAX_PARTIES", 2000))) {
        state.SkipWithError("entries not made");
        return;
    }
    int rows = 0;
    TDocumentPrinting::SetShowHook([&](DnF1Book& book, const QString&) { rows = book.LastRow(); });
    const int kind = db.Host->KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
    for (auto _ : state) {
        TPrintDocument entry;
        if (!entry.Print(db.MonthClose, kind, 0))
            state.SkipWithError("not printed");
    }
    TDocumentPrinting::SetShowHook(nullptr);
    // Every counterparty has to take at least one row, so a smaller sheet means the calculation
    // was not filled.
    if (rows < db.TaxLines)
        state.SkipWithError("fewer lines than counterparties");
    state.counters["rows"] = rows;
}

// hledger on the same entries: the opening balances of the simplified-tax and supplier accounts
// by counterparty and contract, and their month flows.
void BM_HledgerBalanceByCounterparty(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty() || db.Journal.isEmpty()) {
        state.SkipWithError("hledger or the journal missing");
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        // hledger's end date is exclusive. The first run takes everything before 1 March, which is
        // the opening balance made up of the February entries; the second takes March alone, up to
        // but not including 1 April.
        for (const QStringList& period : {QStringList{QStringLiteral("-e"), QStringLiteral("2024-03-01")},
                                          QStringList{QStringLiteral("-b"), QStringLiteral("2024-03-01"), QStringLiteral("-e"),
                                                      QStringLiteral("2024-04-01")}}) {
            QProcess p;
            // The pattern matches the account names TaxMonth writes, У07 with its subaccounts and
            // 60.01. With --flat each account stands on a line with its full name, and -N leaves
            // out the total, so the lines counted below are accounts.
            p.start(QStringLiteral("hledger"), QStringList{QStringLiteral("-f"), db.Journal, QStringLiteral("balance"),
                                                           QStringLiteral("^(У07|60.01)"), QStringLiteral("--flat"),
                                                           QStringLiteral("-N")} + period);
            // -1 waits without a limit; the default of QProcess would give up after 30 seconds.
            p.waitForFinished(-1);
            // Overwritten by the second run, so the counter shows the lines of the March flows.
            lines = int(p.readAllStandardOutput().count('\n'));
            if (p.exitCode() != 0)
                state.SkipWithError("hledger failed");
        }
    }
    state.counters["lines"] = lines;
}

void BM_FeeReceiptsToPdf(benchmark::State& state)
{
    TBenchDb& db = Db();
    if (!db.Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return;
    }
    // The charge is made once, with its account and children, and is reused when the benchmark is
    // repeated.
    if (!db.FeeCharge && !db.FeeMonth(Count("DN_BENCH_CHILDREN", 2000))) {
        state.SkipWithError("charge not made");
        return;
    }
    PrintToPdf(state, db.FeeCharge, QStringLiteral("НАЧИСЛЕНИЕ_РП"), QStringLiteral("receipts"));
}

void BM_LibreOfficeReceiptsXlsToPdf(benchmark::State& state)
{
    LibreOfficeToPdf(state, QStringLiteral("receipts"));
}

// The order here matters, since Google Benchmark runs in the order of registration unless told
// otherwise: each printing benchmark comes before the LibreOffice one that converts its book. A
// single iteration is enough because the work repeated within one is counted by the benchmarks
// themselves.
BENCHMARK(BM_CashBookSheetToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibreOfficeXlsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaymentOrderPrints)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TemplateLoadsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
// Must stay after BM_PaymentOrderPrints, which makes the order it reads.
BENCHMARK(BM_PaymentOrderReadsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Torg12ToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibreOfficeTorg12XlsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CorrectiveInvoiceFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CorrectiveTemplateLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
// This one and the raw fill after it must follow BM_CorrectiveInvoiceFill, which makes both
// invoices; they skip when the id is still 0.
BENCHMARK(BM_CorrectiveInvoiceReadsOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CorrectiveInvoiceRawFill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SimplifiedTaxCalculation)->Unit(benchmark::kMillisecond)->Iterations(1);
// Must stay after BM_SimplifiedTaxCalculation, whose preparation writes the journal.
BENCHMARK(BM_HledgerBalanceByCounterparty)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FeeReceiptsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibreOfficeReceiptsXlsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bPrintForms

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The ratios are looked up by name, so these strings have to match the functions
        // registered above; renaming a benchmark means changing its name here too.
        reporter.PrintRatio("BM_CashBookSheetToPdf", "BM_LibreOfficeXlsToPdf", "LibreOffice converting the filled book");
        reporter.PrintRatio("BM_PaymentOrderPrints", "BM_TemplateLoadsOnly", "loading the template alone");
        reporter.PrintRatio("BM_Torg12ToPdf", "BM_LibreOfficeTorg12XlsToPdf", "LibreOffice converting the filled book");
        reporter.PrintRatio("BM_PaymentOrderPrints", "BM_PaymentOrderReadsOnly", "reading the document from Firebird alone");
        reporter.PrintRatio("BM_CorrectiveInvoiceFill", "BM_CorrectiveTemplateLoadOnly", "loading the template alone");
        reporter.PrintRatio("BM_CorrectiveInvoiceFill", "BM_CorrectiveInvoiceReadsOnly", "reading the documents from Firebird alone");
        reporter.PrintCpuRatio("BM_CorrectiveInvoiceFill", "BM_CorrectiveInvoiceRawFill",
                            "loading the template, the same reads and the raw fill of the same cells");
        reporter.PrintRatio("BM_SimplifiedTaxCalculation", "BM_HledgerBalanceByCounterparty", "hledger balance by counterparty");
        reporter.PrintRatio("BM_FeeReceiptsToPdf", "BM_LibreOfficeReceiptsXlsToPdf", "LibreOffice converting the filled book");
    }, [] {
        // Message boxes are turned off because nobody is there to answer them during a run.
        SetMessagesSuppressed(true);
        InstallDocumentPrinting();
    });
}

/*
 * Turns the journal documents of one kind, period and legal entity into exchange files for a bank
 * or the Treasury. Execute checks the settings, loads the payer, collects document ids from the
 * journal, and opens each document once to filter, count and total it. It opens the accepted ones
 * again to write them through the writer of their kind. Both passes work from the same id list, so
 * the count and total are known before the first document is written. State contracts branch off
 * after the first pass, because each of them gets its own file. The outcome stays Failed until a
 * branch sets another, so an early return has only to fill in the error.
 */
#include "reports/bankexport/uBankExportRun.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "reports/bankexport/uBankExportSource.h"
#include "reports/bankexport/uCancellationWriter.h"
#include "reports/bankexport/uCashExpenseWriter.h"
#include "reports/bankexport/uCashRequestWriter.h"
#include "reports/bankexport/uCashWithdrawalWriter.h"
#include "reports/bankexport/uClarificationWriter.h"
#include "reports/bankexport/uExportFile.h"
#include "reports/bankexport/uPaymentOrderWriter.h"
#include "reports/bankexport/uRefundWriter.h"
#include "reports/bankexport/uStateContractWriter.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"
#include "shell/console/uAppConsole.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace BankExport {

namespace {

// One row ties the kind name chosen by the user to a document kind code and a journal key. The
// strings are UTF-8 bytes, which is why the readers convert them with fromUtf8 before comparing or
// returning them.
struct TKindRow {
    const char* Name;
    const char* Code;
    const char* Journal;
};

// The table is built on the first call and shared afterwards. Names are the key, codes are not
// unique: "Платежное поручение" and "Заявка на кассовый расход" both lead to ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ,
// so they read the same documents and differ only in formats and writer. Code that needs to tell
// them apart must therefore look at the kind name, not at the code.
const std::vector<TKindRow>& KindTable()
{
    static const std::vector<TKindRow> table = {
        {"Платежное поручение", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"},
        {"Заявка в ОФК", "ЗАЯВКА_В_ОФК", "ЖУРНАЛ.КАССА"},
        {"Заявка на кассовый расход", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"},
        {"Уведомление об уточнении платежа", "ФК_УТОЧНЕНИЕ_ВИДА", "ЖУРНАЛ.ФК"},
        {"Заявка на возврат", "ФК_ЗАЯВКА_НА_ВОЗВРАТ", "ЖУРНАЛ.ФК"},
        {"Запрос на аннулирование заявки", "ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ", "ЖУРНАЛ.ФК"},
        {"Сведения о ГК (его изменении)", "ГОСКОНТРАКТ_РЕГИСТРАЦИЯ", "ЖУРНАЛ.ГОСКОНТРАКТЫ"},
        {"Сведения об исполнении (о прекращении действия) ГК", "ГОСКОНТРАКТ_ИСПОЛНЕНИЕ", "ЖУРНАЛ.ГОСКОНТРАКТЫ"}};
    return table;
}

// Wraps each version as "УФК (version)". The closing bracket is added here, so an entry with a
// suffix carries its own inner bracket: "2009.1.0)(Тарен" becomes "УФК (2009.1.0)(Тарен)".
QStringList Treasury(std::initializer_list<const char*> versions)
{
    QStringList list;
    for (const char* version : versions)
        list << QStringLiteral("УФК (") + QString::fromUtf8(version) + u')';
    return list;
}

// The kinds whose amount may be zero.
bool ZeroAmountAllowed(const QString& kind)
{
    // For other kinds Execute silently drops a document whose amount is exactly zero; it is
    // neither counted nor reported in the warnings.
    return kind == KindCancellation || IsStateContractKind(kind);
}

// Walks the dataset of document kinds from its first row until the trimmed code matches, moving
// that dataset's cursor on the way. Zero means that the dataset is not available or has no such
// code; Execute then reports that there are no documents.
int KindIdByCode(const QString& code)
{
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds)
        return 0;
    kinds->First();
    while (!kinds->ctClientDataSet1->Eof()) {
        if (TrimText(kinds->GetFieldValue(QStringLiteral("_KIND_")).toString()) == code)
            return kinds->GetCurrentId();
        kinds->Next();
    }
    return 0;
}

// An option counts as on only when its trimmed text is exactly "1"; without a console it is off.
bool OptionOn(const char* key)
{
    TAppConsole* console = AppConsole();
    return console && TrimText(console->OptionByKey(QString::fromLatin1(key)).toString()) == QStringLiteral("1");
}

// The Treasury exchange files of 2008 and later name the office by its code and the sender by its
// budget-recipient code; without them the file would be refused, so nothing is written.
QString TreasuryIdentityError(TExportBooks& books, const TRunSettings& s, const TExportPayer& payer)
{
    const QString accounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
    const QString counterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // The office picked in the settings wins; otherwise it is the one the account is held in.
    // Execute has already refused a run with neither account nor office, so at least one of the
    // two ids is set here.
    int office = s.OfficeId;
    if (office == 0)
        office = books.IntValue(accounts, s.AccountId, QStringLiteral("IDKAZN_"));
    if (office == 0)
        return QStringLiteral("Расчетный счет \"%1\" не открыт в органе Федерального казначейства: выгрузка в формате "
                              "\"%2\" невозможна.")
            .arg(TrimText(books.Value(accounts, s.AccountId, QStringLiteral("DESCR_"))), s.Format);
    if (TrimText(payer.TreasuryCode).isEmpty())
        return QStringLiteral("У органа Федерального казначейства \"%1\" не указан код ТОФК: выгрузка невозможна.")
            .arg(TrimText(books.Value(counterparties, office, QStringLiteral("DESCR_"))));
    if (TrimText(payer.SenderRpbs).isEmpty())
        return QStringLiteral("У юридического лица \"%1\" не указан код РПБС: выгрузка невозможна.")
            .arg(TrimText(books.Value(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), s.LegalEntityId, QStringLiteral("DESCR_"))));
    return {};
}

// What the file name is made of: the settings, the payer's codes.
TFileNameInput FileNameInput(const TRunSettings& s, const TExportPayer& payer)
{
    // Fields not set here keep their defaults. FileCounter is one of them: the state contract
    // export advances it itself between files.
    TFileNameInput name;
    name.Format = s.Format;
    name.Kind = s.Kind;
    name.CodePage = s.CodePage;
    name.Folder = s.Folder;
    // The payer's own code goes first; the sender's code stands in only when that one is empty.
    name.RpbsCode = payer.Rpbs.isEmpty() ? payer.SenderRpbs : payer.Rpbs;
    name.BeginDate = s.BeginDate;
    name.SequenceDigit = s.SequenceDigit;
    name.BudgetLevel = payer.BudgetLevel;
    return name;
}

}  // namespace

// The two output strings are written only on a match, so on false the caller's values are
// unchanged. The comparison is exact, including case and spaces.
bool KindSource(const QString& kind, QString& kindCode, QString& journalKey)
{
    for (const TKindRow& row : KindTable())
        if (kind == QString::fromUtf8(row.Name)) {
            kindCode = QString::fromUtf8(row.Code);
            journalKey = QString::fromUtf8(row.Journal);
            return true;
        }
    return false;
}

QStringList FormatsOfKind(const QString& kind, bool budgetMode)
{
    if (kind == KindPaymentOrder) {
        QStringList list;
        // Outside budget mode the list stays empty at this point, so payment orders are offered
        // just the three formats that follow; in budget mode those three come after the Treasury
        // ones.
        if (budgetMode)
            list << Treasury({"2005.01", "2005.08", "2005.12", "2006.01", "2007.07", "2012.8.0", "2012.9.0", "2013.11.0"});
        return list << FormatSberbank << FormatClientBank << FormatPlainText;
    }
    if (kind == KindCashRequest)
        return Treasury({"2005.12", "2007.07", "2009.1.0", "2009.1.0)(Тарен", "2009.3.0", "2009.3.0)(Тарен", "2010.6.0",
                         "2012.8.0", "2013.11.0"});
    if (kind == KindCashExpense)
        return Treasury({"2009.1.0", "2009.3.0", "2010.6.0", "2011.7.0", "2012.8.0", "2012.9.0", "2013.11.0", "2014.12.1",
                         "2014.12.2", "2014.13.0", "2014.14.0", "2015.16.0"});
    if (kind == KindRefund)
        return Treasury({"2009.1.0", "2009.3.0", "2010.6.0", "2011.7.0", "2012.8.0", "2012.9.0", "2013.11.0"});
    if (kind == KindClarification)
        return Treasury({"2009.1.0", "2009.3.0", "2009.4.0", "2010.6.0", "2012.8.0"});
    if (kind == QStringLiteral("Запрос на аннулирование заявки"))
        return Treasury({"2009.1.0", "2009.4.0", "2010.6.0", "2012.8.0"});
    if (kind == QStringLiteral("Сведения о ГК (его изменении)")
        || kind == QStringLiteral("Сведения об исполнении (о прекращении действия) ГК"))
        return {QStringLiteral("УФК (2008.11) вер. 3.0")};
    // A kind not listed above offers no formats.
    return {};
}

bool IsServedPair(const QString& kind, const QString& format, QString* message)
{
    // Each kind is paired with its own format test, so a format name valid for one kind does not
    // pass for another. The message is touched only on refusal and may be null. Execute relies on
    // this check when it picks a writer without a branch for unknown pairs.
    const bool served = (kind == KindPaymentOrder && IsPaymentOrderFormat(format))
                        || (kind == KindCashRequest && (IsEarlyCashRequestFormat(format) || IsCashWithdrawalFormat(format)))
                        || (kind == KindCancellation && IsCancellationFormat(format))
                        || (kind == KindCashExpense && IsCashExpenseFormat(format))
                        || (kind == KindRefund && IsRefundFormat(format))
                        || (kind == KindClarification && IsClarificationFormat(format))
                        || (IsStateContractKind(kind) && format == FormatStateContract);
    if (!served && message)
        *message = QStringLiteral("Выгрузка документов \"%1\" в формате \"%2\" не предусмотрена.").arg(kind, format);
    return served;
}

TRunResult TBankExportRun::Execute(const TRunSettings& s)
{
    TRunResult result;
    QString code, journalKey;
    // The order matters: for an unknown kind the second check is not run and the error stays
    // empty, which is how the next lines tell an unknown kind from a known kind with an unserved
    // format.
    if (!KindSource(s.Kind, code, journalKey) || !IsServedPair(s.Kind, s.Format, &result.Error)) {
        if (result.Error.isEmpty())
            result.Error = QStringLiteral("Неизвестный вид документов \"%1\".").arg(s.Kind);
        return result;
    }
    if (s.AccountId == 0 && s.OfficeId == 0) {
        result.Error = QStringLiteral("Не выбран ни расчетный счет, ни орган Федерального казначейства.");
        return result;
    }
    const bool clientBank = s.Format == FormatClientBank;
    TExportBooks books;
    TPayerChoice choice{s.LegalEntityId, s.AccountId, s.OfficeId, s.BudgetMode, clientBank};
    const TExportPayer payer = LoadPayer(books, choice);
    const bool treasuryOrders = IsTreasuryOrderFormat(s.Format);
    // Only these formats require the identity codes; for the others the run goes on even if the
    // codes are blank.
    if (IsTreasury2008Format(s.Format)) {
        result.Error = TreasuryIdentityError(books, s, payer);
        if (!result.Error.isEmpty())
            return result;
    }

    // The journal of the kind, period and legal entity; every value bound.
    const int kindId = KindIdByCode(code);
    // A journal that is not ready, or a kind code that was not found, ends as NoDocuments with an
    // empty error, not as Failed.
    std::unique_ptr<TDnDataSet> journal(new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1));
    if (!journal->IsReady || kindId == 0) {
        result.Outcome = TRunResult::NoDocuments;
        return result;
    }
    // Both ends of the period are included: with 1 and 31 March as the dates, documents of either
    // day are taken.
    journal->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(s.BeginDate), QStringLiteral(">="));
    journal->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(s.EndDate), QStringLiteral("<="));
    journal->AddFieldCondition(QStringLiteral("_IDCODE_"), cds::Value(kindId));
    journal->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(s.LegalEntityId), QStringLiteral("="),
                               QStringLiteral("and"), true);
    // This order is carried through the id list into the second pass, so it is also the order of
    // documents in the file: by date, then number, then id.
    journal->SetIndexFields(QStringLiteral("_DOCDATE_;DOCNUM_;ID_"));

    // The documents taken: posted, not deleted, of the chosen account or office, with an amount.
    std::vector<int> ids;
    journal->First();
    while (!journal->ctClientDataSet1->Eof()) {
        // The marks are compared as text. A document is left out when _DEL_ is "1" or _ISPOST_ is
        // "0"; an empty value in either column does not exclude it.
        if (TrimText(journal->GetFieldValue(QStringLiteral("_DEL_")).toString()) != QStringLiteral("1")
            && TrimText(journal->GetFieldValue(QStringLiteral("_ISPOST_")).toString()) != QStringLiteral("0"))
            ids.push_back(journal->GetCurrentId());
        journal->Next();
    }
    // The ids are all that is needed from here on, so the journal is released before the documents
    // are opened one by one.
    journal.reset();

    std::vector<int> accepted;
    for (int id : ids) {
        std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, id));
        // A document that cannot be opened in this pass costs only a warning, since nothing has
        // been counted or written for it yet. The same failure in the second pass cancels the
        // export.
        if (!document || !document->JournalRecord || !document->Header) {
            result.Warnings << QStringLiteral("Документ с кодом %1 не удалось открыть: он пропущен.").arg(id);
            continue;
        }
        const double amount = DocumentAmount(*document);
        if (amount == 0 && !ZeroAmountAllowed(s.Kind))
            continue;
        // Not every kind names the office in its header.
        auto header = [&document](const char* column) {
            // The column is looked up without its leading underscore ("_IDKAZ_" as "IDKAZ_") but
            // read with it. A header lacking the column gives 0 instead of being asked for a value
            // it does not have.
            return document->Header->Columns.FindByName(QString::fromLatin1(column).mid(1))
                       ? int(document->HeaderValue(QString::fromLatin1(column)).toInt())
                       : 0;
        };
        const int office = header("_IDKAZ_");
        const int account = header("_IDLS_");
        // A zero in the settings means no restriction. With office 7 and account 0 only the office
        // is compared; with both set, both must match.
        if ((s.OfficeId != 0 && office != s.OfficeId) || (s.AccountId != 0 && account != s.AccountId))
            continue;
        ++result.Counted;
        result.Total += amount;
        accepted.push_back(id);
    }
    // Returning here, before a name is built or a file opened, keeps an existing export from being
    // replaced by an empty one.
    if (accepted.empty()) {
        result.Outcome = TRunResult::NoDocuments;
        return result;
    }

    if (IsStateContractKind(s.Kind)) {
        ExportStateContracts(s, payer, kindId, accepted, result);
        return result;
    }

    TFileNameInput name = FileNameInput(s, payer);
    result.Error = BuildExportFileName(name, result.FileName);
    if (!result.Error.isEmpty()) {
        result.Error = QStringLiteral("Расчетный счет \"%1\": ").arg(books.Value(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                                                            s.AccountId, QStringLiteral("DESCR_")))
                       + result.Error;
        return result;
    }
    // Without a ConfirmReplace callback an existing file is replaced without a question.
    if (QFileInfo::exists(result.FileName) && ConfirmReplace && !ConfirmReplace(result.FileName)) {
        result.Outcome = TRunResult::Refused;
        return result;
    }
    TExportFile file(s.CodePage);
    result.Error = file.Open(result.FileName);
    if (!result.Error.isEmpty())
        return result;

    TExportRun run;
    run.Format = s.Format;
    run.CodePage = NormalizedCodePage(s.CodePage);
    run.Kind = s.Kind;
    run.ReceivingProgram = s.ReceivingProgram;
    run.BeginDate = s.BeginDate;
    run.EndDate = s.EndDate;
    run.Created = QDateTime::currentDateTime();
    // Count and total are passed on as the first pass found them, so the writers have them from
    // the first document on.
    run.Counted = result.Counted;
    run.Total = result.Total;
    run.Autonomous = OptionOn("_ISAU_");
    run.Kazennoe = OptionOn("_ISBT_");
    const int count = int(accepted.size());
    for (int i = 0; i < count; ++i) {
        // The percentage is that of the documents already finished: four documents report 0, 25,
        // 50 and 75, and 100 is not reported.
        if (Progress)
            Progress(int(i * 100.0 / count));
        std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, accepted[size_t(i)]));
        if (!document || !document->JournalRecord || !document->Header) {
            // Whatever changed between the passes, the file never holds part of the documents.
            result.Error = QStringLiteral("Документ с кодом %1 не удалось прочитать повторно: выгрузка отменена.")
                               .arg(accepted[size_t(i)]);
            return result;
        }
        // Raised before the writer is called, so the writer sees the number of the current
        // document counted from 1.
        ++run.Written;
        // Cash requests are split by format between two writers. The final branch can only be
        // payment orders, as unserved pairs and state contracts have left earlier; a new kind
        // needs its own branch above it.
        if (s.Kind == KindClarification)
            WritePaymentClarification(run, payer, ReadClarification(books, *document), file);
        else if (s.Kind == KindRefund)
            WriteRefundRequest(run, payer, ReadRefund(books, *document), file);
        else if (s.Kind == KindCashExpense)
            WriteCashExpenseRequest(run, payer, ReadCashExpenseRequest(books, payer, *document), file);
        else if (s.Kind == KindCancellation)
            WriteCancellationRequest(run, payer, ReadCancellation(*document), file);
        else if (s.Kind == KindCashRequest && IsCashWithdrawalFormat(s.Format))
            WriteCashWithdrawalRequest(run, payer, ReadCashRequest(books, *document), file);
        else if (s.Kind == KindCashRequest)
            WriteEarlyCashRequest(run, payer, ReadCashRequest(books, *document), file);
        else
            WritePaymentOrder(run, payer, ReadPaymentOrder(books, payer, *document, clientBank, treasuryOrders), file);
    }
    // The closing part of a payment order file must be added before Commit.
    if (s.Kind == KindPaymentOrder)
        FinishPaymentOrderFile(run, file);
    result.Error = file.Commit();
    // The warnings are taken over before the error is checked, so they reach the user even when
    // the commit fails.
    result.Warnings << file.Warnings();
    if (!result.Error.isEmpty())
        return result;
    result.Written = run.Written;
    result.Outcome = TRunResult::Done;
    return result;
}

// Execute calls this with a non-empty list. An error stops the loop at that document, while files
// committed before it stay in place; the result then has the outcome Failed along with the number
// written and the name of the last such file.
void TBankExportRun::ExportStateContracts(const TRunSettings& s, const TExportPayer& payer, int kindId,
                                          const std::vector<int>& documents, TRunResult& result)
{
    TExportBooks books;
    TFileNameInput name = FileNameInput(s, payer);
    const int count = int(documents.size());
    for (int i = 0; i < count; ++i) {
        if (Progress)
            Progress(int(i * 100.0 / count));
        QString fileName;
        result.Error = BuildExportFileName(name, fileName);
        if (!result.Error.isEmpty())
            return;
        // A refused replacement skips the document; the next one is offered the same name.
        if (QFileInfo::exists(fileName) && ConfirmReplace && !ConfirmReplace(fileName))
            continue;
        std::unique_ptr<TDocument> document(TDocument::CreateByKindId(nullptr, kindId, documents[size_t(i)]));
        if (!document || !document->JournalRecord || !document->Header) {
            result.Error = QStringLiteral("Документ с кодом %1 не удалось прочитать повторно: выгрузка отменена.")
                               .arg(documents[size_t(i)]);
            return;
        }
        // The document is read and its lines are built before the file is opened. Only the
        // information form can report gaps; for a contract execution the list stays empty.
        const TExportStateContract contract = ReadStateContract(books, *document);
        QStringList gaps;
        const QStringList lines = s.Kind == KindContractExecution ? ContractExecutionLines(payer, contract)
                                                                  : ContractInformationLines(payer, contract, gaps);
        TExportFile file(s.CodePage);
        result.Error = file.Open(fileName);
        if (!result.Error.isEmpty())
            return;
        file.SetCurrentDocument(contract.Name);
        for (const QString& line : lines)
            file.Line(line);
        result.Error = file.Commit();
        result.Warnings << gaps << file.Warnings();
        if (!result.Error.isEmpty())
            return;
        // The counter moves on only after a successful commit, so that the next document gets a
        // new name and numbers are not used up by skipped documents.
        ++name.FileCounter;
        ++result.Written;
        result.FileName = fileName;
    }
    // Reached without an error; zero written therefore means that every replacement was refused.
    result.Outcome = result.Written > 0 ? TRunResult::Done : TRunResult::Refused;
}

}  // namespace BankExport

#pragma once
// The document aggregate: one document of any kind as its journal record in "ЖУРНАЛ.ДОКУМЕНТЫ",
// its header in "ДОКУМЕНТ." + kind, its rows in "ДОК.ТАБЛИЦА." + kind and up to three extra
// tables ("ДОК.ДОП.", "ДОК.ДОПДОП.", "ДОК.ДОПДП." + kind), all linked by CONNECT_ to the
// document id. It loads and re-reads a document, writes all of its parts in one transaction,
// sums the rows into the journal record, keeps the journal's summary columns, gives the
// currency rate and prints. Posting, building entries and numbering live in their own units.

#include "core/data/uDnCustomAggregate.h"
#include "platform/cds/uCdsProvider.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <QString>

class TAccount;
class TJournalDoc;
class TJournalEntries;

class TCustomDocument : public TCustomAggregate
{
    Q_OBJECT
public:
    explicit TCustomDocument(QObject* owner = nullptr);

    // post: true posts, false unposts; nested: inside the transaction the caller runs (committed or
    // rolled back by the caller); the rest as the callers of posting pass them.
    virtual bool Post(bool post, bool requirePosted = false, bool nested = false, bool afterOnly = false,
                      bool allowAfter = true) = 0;
    virtual bool SyncEntriesWithHeader() = 0;
    // The VAT rate in percent of the receipts (or disposals) made under a contract; lastDocumentId
    // receives the last document counted (0 when none).
    virtual double ContractVatRate(bool isReceipt, int contractId, int& lastDocumentId) = 0;

    using TDnCustomAggregate::Post;
};

class TDocument : public TCustomDocument
{
    Q_OBJECT
public:
    // kind: the kind text, or empty to take it from the journal record of documentId.
    TDocument(QObject* owner, const QString& kind, int documentId, bool gridLookups = false,
              bool allLookups = false);
    ~TDocument() override;
    // The kind by its catalogue id (empty, and so not loaded, when the id is unknown).
    static TDocument* CreateByKindId(QObject* owner, int kindId, int documentId, bool gridLookups = false,
                                     bool allLookups = false);

    // ---- data sets (owned by the document; absent ones are none) ----
    TDnDataSet* JournalRecord = nullptr;
    TDnDataSet* Header = nullptr;
    TDnDataSet* Rows = nullptr;
    TDnDataSet* Extra1 = nullptr;
    TDnDataSet* Extra2 = nullptr;
    TDnDataSet* Extra3 = nullptr;

    // ---- the kind ----
    QString Kind;
    QString KindTitle;
    int KindId = 0;
    int KindJournalId = 0;
    bool GridEditMode = false;

    // ---- links ----
    QPointer<TJournalDoc> JournalDoc;
    TAccount* DocAccount = nullptr;
    bool CheckHeaderKS = true, CheckHeaderBS = true, CheckHeaderDS = true, CheckHeaderNS = true,
         CheckHeaderXS = true;
    bool CheckRowsKS = false, CheckRowsBS = false, CheckRowsDS = false, CheckRowsNS = false, CheckRowsZT = false,
         CheckRowsNZT = false;
    int BasisOperationId = 0;
    bool RowBasis = false;

    // ---- loading ----
    // journalId 0: id is the document id; otherwise id is the header's own id and journalId the
    // journal record's.
    bool LoadDocumentById(int id, int journalId = 0);
    void RefreshDocument();

    // ---- writing ----
    // Writes journal record, header, rows and extra tables in this order in one transaction (its
    // own when none runs): a failing part leaves none of them written. False on failure.
    bool ApplyDocument(bool force = false);
    // Documents are written with ApplyDocument; Save does the same.
    bool Save() override;

    // ---- rows and sums ----
    int NextRowNpp();
    double DocCurrencyRate(bool storedFirst = true);
    bool IsDocDefaultCurrency();
    bool RecalcDocSumFromRows(bool apply);
    bool UpdateJournalRecord();

    // ---- print values ----
    void DefinePrintValues(const QString& printFormKey) override;

    // ---- journals, printing ----
    TJournalEntries* GetJournalEntries(bool* createdHere);
    void PrintDocument();
    // Prints the document's entries as an accounting certificate through the hook the journals install.
    void PrintEntriesCertificate();
    static std::function<void(TDocument*)>& EntriesCertificateHook();

    // ---- checks, posting ----
    // The checks made before posting; false after telling the user why.
    bool CheckBeforePost();
    // False, with the message text, when another posted document of the kind, legal entity and
    // counterparty exists in the month of this one.
    bool CheckMonthlyDuplicate(QString& text);
    bool Post(bool post, bool requirePosted = false, bool nested = false, bool afterOnly = false,
              bool allowAfter = true) override;
    bool SyncEntriesWithHeader() override;
    // Builds the entries of the document from the templates of its business operation. An entry
    // that an empty account of the document keeps from being made fails the build; `refusal`
    // then names the rows and the accounts to fill.
    bool BuildEntries(TJournalEntries* entries, bool afterOnly, bool allowAfter, QString* refusal = nullptr);
    double ContractVatRate(bool isReceipt, int contractId, int& lastDocumentId) override;
    // The same for several contracts with one reading of the journal (the fills from the register
    // of settlements ask for the contracts of all their records at once); a contract without
    // documents of the kinds answers a rate of 0 and no document.
    struct TContractVat
    {
        double Rate = 0;
        int LastDocumentId = 0;
    };
    QHash<int, TContractVat> ContractVatRates(bool isReceipt, const QList<int>& contractIds);

    using TCustomDocument::Post;

    // ---- values of the journal record and header ----
    cds::Value JournalValue(const QString& key);
    cds::Value HeaderValue(const QString& key);
    bool HeaderHas(const QString& columnName) const;

private:
    bool FOwnAccount = false;
    void RestoreChangeLog(TDnDataSet* set, const cds::Delta& delta);
    bool CreateDataSets();
    TDnDataSet* PreparedSet(const QString& tableKey, int connectId, bool gridLookups, bool allLookups);
    TDnDataSet* CreateOptional(const QString& prefix);
    void FindPartyOnSide(const QString& side, int& party, int& contract, int& settlement);
};

// The names a document declares for a print form key: "ДокИсполнитель" first, then the key's list
// (nothing more for an unknown key).
QStringList DocumentPrintValueNames(const QString& printFormKey);
// The form code of a kind ("D0601" for "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"); empty for a kind without one.
QString DocumentFormCode(const QString& kind);
// Fills the correspondent account of an invoice (its current row, or its header) from the kind
// of the document the invoice is made for.
void SetInvoiceCorrAccount(TDocument* invoice, TDocument* source, bool toRows);
// The catalogue of document kinds ("СПРАВОЧНИК.ДОКУМЕНТЫ") the console keeps open; none without a console.
TDnDataSet* DocumentKinds();

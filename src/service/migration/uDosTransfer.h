#pragma once
// The entries and balances of a DOS data set: every mapped account keeps its rows in a file of its
// own ("BS#60##1.DBF"). Each file gives one document of the kind "ТИПОВАЯ_ОПЕРАЦИЯ" with its
// opening balances, dated the end date, and documents of its turnovers, a new one at every change
// of date. A document is written in one transaction together with the ids of the old rows it
// holds, so a run cut short and started again skips what came over and makes the rest; the old
// files are only read. Afterwards the transferred documents still unposted can get their tax
// entries and be posted, each in its own transaction.

#include "service/migration/uUpgrade.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class TDnDataSet;
class TOldTable;

// The boxes of the settings tab that the transfers read.
struct TTransferOptions
{
    bool CopyEntries = false;     // "Копировать проводки"
    bool CopySaldo = false;       // "Копировать сальдо"
    bool CopyOperations = false;  // "Копировать операции"
    bool MakeTaxEntries = false;  // "Формировать налоговые проводки"
    bool PostDocuments = false;   // "Проводить документы"
};

// One row of an old account file as the transfer reads it.
struct TDosOldEntry
{
    uint32_t Rec = 0;
    QDate Date;
    double Debet = 0, Credit = 0;
    QString Dist, Code[3];
    QString Bal, Sub, Anl[3];
    QString Text;
    // The analytics group: up to 8 characters of DIST, CODE, CODE2, CODE3.
    QString Group() const;
};

class TDosTransfer
{
public:
    TDosTransfer(TUpgrade& upgrade, const TTransferOptions& options);
    ~TDosTransfer();

    // The whole transfer over the rows of the filtered chart mapping table; false with Error when
    // it stopped on a missing file or a failed write (what was written stays whole).
    bool Run();
    // The turnover rows of all mapped account files within the dates.
    int CountOldEntries();
    // Posts (with tax entries when asked) the documents of the transfer still unposted; the
    // number posted.
    int PostTransferred();

    int Total = 0;     // rows to copy
    int Written = 0;   // rows written
    int Documents = 0; // documents written in this run
    QString Error;
    // Called after every written document (the window's status bar counters).
    std::function<void()> OnCounters;
    // Seam for tests: called inside a document's transaction after its sets are written and
    // before the ids of its old rows.
    static std::function<void()>& BeforeIdsHook();

    static const QString JournalKey;   // "ЖУРНАЛ.ДОКУМЕНТЫ"

private:
    TUpgrade& U;
    TTransferOptions O;
    std::unique_ptr<TDnDataSet> FJournal, FHeader, FRows, FNumerators, FContracts;
    QSet<int> FLiving;   // documents of the kind that exist
    int FDocument = 0, FNpp = 0, FLegalEntity = 0, FUsnAccount = 0, FOpeningAccount = 0;
    double FSum = 0;
    bool FFixedDebit = false;
    TNewAccountKey FDebit{}, FCredit{};
    QList<uint32_t> FPendingRows;   // old rows of the open document
    QString FFile, FLabel, FAcc, FSub;

    bool OpenSets();
    bool TransferAccountFile(int mapRow, const QString& filter);
    void MapOldEntry(const TDosOldEntry& e, bool hasCredit);
    void NewTransferDocument(const QDate& date);
    bool FinishDocument(const QString& description = QString());
    QString NextTransferNumber();
    void AddTransferRow(const TNewAccountKey& debit, const TNewAccountKey& credit, const QString& text, double sum);
    bool InDates(const QDate& d) const;
};

// An extra condition on old rows as the mapping row keeps it: comparisons "FIELD op value" (op
// one of = <> < > <= >=, the value a number or a quoted text) joined by "and"; empty passes all.
// False in ok when the text is not of that form.
bool OldRowPasses(const TOldTable& t, const QString& filter, bool* ok = nullptr);
// False, the row named in the message list (file, record number, field), when one of the fields
// of the current row holds something that does not read.
bool OldRowReads(TUpgrade& upgrade, const TOldTable& t, const QStringList& fields);

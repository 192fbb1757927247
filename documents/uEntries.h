#pragma once
// A manual entry: one record of "ЖУРНАЛ.ПРОВОДКИ" with the journal record of the document it
// belongs to (a new manual operation "ОПЕРАЦИЯ" when it has none). It checks the entry and posts it
// into the bookkeeping totals or takes it back: standalone under the posting lock in a transaction
// of its own, or nested inside a document's posting.

#include "documents/uDocument.h"

class TJournalEntries;

class TEntries : public TCustomDocument
{
    Q_OBJECT
public:
    TEntries(QObject* owner, int entryId, int documentId, bool gridLookups = false, bool allLookups = false);
    ~TEntries() override;

    QString Kind = QStringLiteral("ПРОВОДКА");
    int EntryId = 0;
    TJournalEntries* EntriesJournal = nullptr;
    int EntryCount = 0;
    int NextNpp = 1;
    int OperationKindId = 0;
    TDnDataSet* EntrySet = nullptr;
    TDnDataSet* JournalRecord = nullptr;

    // Opens the entry form (1 edit, 2 view, 4 new, 5 copy); the form comes with its own issue.
    bool OpenForm(int mode);
    bool Post(bool post, bool requirePosted = false, bool nested = false, bool afterOnly = false,
              bool allowAfter = true) override;
    bool CheckBeforePost();
    void LoadEntry(int entryId);

    bool SyncEntriesWithHeader() override { return false; }
    double ContractVatRate(bool, int, int& lastDocumentId) override
    {
        lastDocumentId = 0;
        return 0;
    }
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
};

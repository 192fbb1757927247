#pragma once
// A manual entry: one record of "ЖУРНАЛ.ПРОВОДКИ" with the journal record of the document it
// belongs to (a new manual operation "ОПЕРАЦИЯ" when it has none). It checks the entry and posts it
// into the bookkeeping totals or takes it back: standalone under the posting lock in a transaction
// of its own, or nested inside a document's posting.

#include "engine/documents/uDocument.h"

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

    // Opens the entry form (1 edit, 2 view, 4 new, 5 copy): PrepareForm, then the form of the key
    // "etEntriesDocForm" through the form factory.
    bool OpenForm(int mode);
    // Everything the form finds ready before it is made: rights (mode 1 becomes 2 without the write
    // right), the access check of modes 1/2, the entry counted for modes 4/5, the read-only state
    // of the journal record and the entry, the copy of the journal's current entry (mode 5), the
    // next number and the hand mark of a new entry, the window name. False when refused (its
    // message shown).
    bool PrepareForm(int mode);
    // Read-only state decided by PrepareForm: the form shows the journal record's and the entry's
    // controls read-only (the data sets stay writable, so that posting can still mark the entry).
    bool JournalReadOnly = false;
    bool EntryReadOnly = false;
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

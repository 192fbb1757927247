#pragma once
// Posting and unposting of documents: the entries are built from the templates of the document's
// business operation, applied to the bookkeeping totals and the registers are moved, all in one
// transaction under the installation-wide posting lock. This unit also gives the document its
// building services (the chart, the options, the tax-accounting rules of the running program)
// and the sink that writes built entries into a journal of entries.

#include "engine/documents/uEntryBuilder.h"

#include <QHash>
#include <functional>
#include <vector>

class TDnDataSet;
class TDnDataContext;
class TDocument;

// The services of a build in the running program (the console's chart, options and caches).
class TDocumentEntryServices : public TEntryBuildServices
{
public:
    TDocumentEntryServices();
    const TEntryChartAccount* Account(int id) override;
    bool Evaluate(const QString& text, double& value) override;
    QString GeneralOption(const QString& key) override;
    QString LegalEntityOption(int legalEntityId, const QString& key) override;
    bool BudgetMode() override;
    bool TaxAccounting() override;
    int AccountForFinancingSource(int accountId, const QString& source) override;
    QString AccountFinancingSource(int accountId) override;
    void DefaultKOSGUForAccount(int accountId, bool debitSide, int& position, int& kosguId) override;
    int KosguKindId() override;
    int AuxiliaryAccountId() override;
    bool IsOffBalanceEntry(int debitAccountId, int creditAccountId) override;
    int BookPosition(int accountId, const QString& tableKey) override;
    int NprAccount(const QString& code, int a1, int a2, int a3) override;
    bool MapToTaxAccount(TEntrySideValue& side, int legalEntityId, const TEntrySideValue& correspondent) override;
    QString TaxAccountingKind(const TEntrySideValue& side) override;
    QString NomenclatureKind(int id) override;
    QString NomenclatureDescription(int id) override;
    bool TableOperationTypes(int id, QString& type, QString& extraType) override;
    QDate Today() override;
    QString TimeText() override;

private:
    QHash<int, TEntryChartAccount> FChart;
};

// Writes built entries into the rows of an entries data set: rows already there take part in
// merging; amounts are added to the found row.
class TDataSetEntrySink : public TEntrySink
{
public:
    explicit TDataSetEntrySink(TDnDataSet* set);
    bool AddEntry(const TEntryRecord& key, const QString& description, double sum, double sumCur, double quantity,
                  int& counter, const QDate& today, const QString& time) override;
    int PendingChanges() const override;
    bool Save() override;

private:
    TDnDataSet* FSet;
    QHash<QString, int> FIds;   // entry key -> ID_
};

// The document as building reads it (journal record, header, rows, first extra table, operation).
TEntryBuildDocument EntryBuildDocumentOf(TDocument* document);
// The templates of a business operation, in the order of their ids.
std::vector<TEntryTemplate> EntryTemplatesOf(int operationId);

// While one lives, the entry templates read are kept for it: the check before posting and the
// building of a posting read each owner's templates once. Scopes nest, the outer one keeping.
class TPostingReads
{
public:
    TPostingReads();
    ~TPostingReads();
    TPostingReads(const TPostingReads&) = delete;
    TPostingReads& operator=(const TPostingReads&) = delete;

    QHash<int, std::vector<TEntryRecord>> Templates;   // owner of the templates -> its rows

private:
    TPostingReads* FOuter;
};

// The rows of the entry templates that `owner` holds (groups included); false when they cannot
// be read. Inside a TPostingReads the rows read are kept.
bool EntryTemplateRows(int owner, std::vector<TEntryRecord>& rows);

// The end of one posting: the transaction it started and the posting lock it took. Finish commits
// the transaction when ok, else rolls it back without the transaction's own message and runs the
// undo (the posted data sets take back their changes); the lock is released in both cases. A
// posting left by an exception of any kind is finished as failed when the guard goes.
class TPostingGuard
{
public:
    TPostingGuard(TDnDataContext* ctx, bool started, bool lockTaken, std::function<void()> undo);
    ~TPostingGuard();
    TPostingGuard(const TPostingGuard&) = delete;
    TPostingGuard& operator=(const TPostingGuard&) = delete;
    // The result: false when ok was false or the commit failed.
    bool Finish(bool ok);

private:
    TDnDataContext* FCtx;
    bool FStarted, FLockTaken, FFinished = false;
    std::function<void()> FUndo;
};

// Called at each step of a posting with the step's name ("checks", "built", "totals",
// "registers", "marked"); a test makes a step fail by throwing from it. None in the program.
using TPostingFaultHook = std::function<void(const QString& step)>;
TPostingFaultHook SetPostingFaultHook(TPostingFaultHook hook);

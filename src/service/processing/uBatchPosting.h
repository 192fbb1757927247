#pragma once
// Batch posting of documents: one action applied to every document of a period that belongs to the
// business operations chosen (and to the legal entity chosen): posting, reposting, rebuilding the
// deferred entries, unposting, or refreshing the summary columns of the journal record. Each
// document is one unit in one transaction: a reposting whose posting fails is rolled back whole
// and the document stays posted as it was. The run keeps one report row per document and the ids
// of the failed ones go to the main window's message list.

#include "service/processing/uProcessing.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDnDataSet;
class TDocument;
class TJournalDoc;
class TPostingReads;

class TBatchPosting : public TProcessing
{
    Q_OBJECT
public:
    explicit TBatchPosting(QObject* owner = nullptr);
    ~TBatchPosting() override;

    enum TAction : int { actPost = 0, actRepost = 1, actDeferred = 2, actUnpost = 3, actJournalInfo = 4 };
    static QStringList ActionCaptions();
    // The captions of the two counters of an action.
    static QStringList CounterCaptions(int action);

    // ---- the choice ----
    int Action = actPost;
    int LegalEntityId = 0;         // 0: every legal entity
    QStringList OperationIds;      // the ticked operations, in the order of their list

    // An item of the choice lists: a header (a group of kinds, or a kind heading its operations)
    // or an element, with its id ("_" + kind id for a kind heading its operations).
    struct TChoiceItem
    {
        QString Text;
        QString Id;
        bool Header = false;
    };
    // "Все юридические лица" (id "0"), then the legal entities in code order.
    static QList<TChoiceItem> LegalEntities();
    // The kinds not marked deleted in code order (groups as headers), and for each kind with live
    // business operations its heading followed by those operations.
    static void KindsAndOperations(QList<TChoiceItem>& kinds, QList<TChoiceItem>& operations);

    // ---- the run's results ----
    struct TReportRow
    {
        QString Document;   // "№ <number> от <date>"
        QString Status;     // "...", "Ok" or "Ошибка"
        int Id = 0;
    };
    QList<TReportRow> Report;
    int Total = 0;
    QList<int> FailedIds;
    // The report grid follows: all rows anew (-1) or one row's status.
    std::function<void(int row)> OnReportChanged;
    // The report as text: a line per document, its number and date, two tabs and its status.
    QString ReportText() const;

    // The selection condition of the documents (without the period).
    QString DocumentCondition();

    // ---- the run ----
    bool Prepare() override;
    bool Finish() override;
    bool OpenStage0() override;
    bool ProcessRecord0(bool& stop) override;

    // Owned during a run.
    TJournalDoc* FJournal = nullptr;
    TDnDataSet* FOperations = nullptr;
    TDnDataSet* FEntryTemplates = nullptr;
    // The entry templates read by the run's postings, each operation's once for the run.
    std::unique_ptr<TPostingReads> FPostingReads;

private:
    // The action on one document; true on success.
    bool ApplyAction(TDocument* document);
    void FreeRunObjects();
};

#pragma once
// Deletion of the objects marked for deletion. Stage 0 deletes the marked, unposted documents of
// the period: each with its header, rows, extra tables, unposted entries and journal record in one
// transaction, so a document is either whole or gone. Stage 1 walks the books of the catalogue
// (never the "СТРУКТУРА." ones nor the catalogue's folders) and deletes each marked record that
// nothing uses; a use is searched in every stored table with a column referring to the book
// (document headers and rows, the journals, registers, books) and in the analytics of account
// columns whose account keeps the book as its analytic. A record kept is listed with its first use.

#include "service/processing/uProcessing.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDnDataSet;
class TJournalDoc;

class TDeleteMarkObjects : public TProcessing
{
    Q_OBJECT
public:
    explicit TDeleteMarkObjects(QObject* owner = nullptr);
    ~TDeleteMarkObjects() override;

    // ---- the options ----
    bool FDeleteDocuments = false;
    bool FDeleteReferenceRecords = false;

    // ---- counters and the protocol of kept objects ----
    int FDeletedDocuments = 0;
    int FDeletedRecords = 0;
    int FKeptRecords = 0;
    int FKeptSerial = 0;
    int FUseCount = 0;
    QStringList ProtocolLines;
    // The window follows the protocol (its last line selected) and the progress of the use check.
    std::function<void()> OnProtocolChanged;
    std::function<void(const QString& text)> OnCheckProgress;
    // "УДАЛЕНО ДОК.: [n]; ЗАПИСЕЙ СПР-КОВ [n]. НЕ УДАЛЕНО [n]".
    QString SummaryText() const;

    // ---- the use check ----
    // An account keeping the book as its analytic of a level (the first such level).
    struct TSubcontoAccount
    {
        int AccountId = 0;
        int Level = 0;
    };
    // A column referring to the book: directly, or an account column ("IDACC" + suffix) whose
    // analytics ("IDANL1" + suffix .. "IDANL5" + suffix) may hold the book's records.
    struct TReferringColumn
    {
        QString TableKey;
        QString Column;
        bool Analytic = false;
        QString Suffix;
    };
    // Where a record is used first.
    struct TUse
    {
        QString TableKey;
        QString DocumentText;   // "N. <number> от <date>" for journals and document tables
        int AccountId = 0;      // for a use as an analytic
    };
    QList<TSubcontoAccount> CollectSubcontoAccounts(int catalogueId);
    QList<TReferringColumn> CollectReferringColumns(const QString& bookKey, bool withAnalytics);
    // The first use of each of the ids among the rows of the referring tables (a row of the book's
    // own table with the same id is not a use). False, with the table named, when a referring
    // table could not be read: nothing of the book may be deleted then.
    bool FindUses(const QString& bookKey, const QSet<qint64>& ids, const QList<TReferringColumn>& columns,
                  const QList<TSubcontoAccount>& accounts, QHash<qint64, TUse>& uses, QString& failedTable);
    // The protocol lines of a kept record.
    void ReportKeptRecord(const QString& bookKey, const QString& code, const QString& name, const TUse& use);
    void AddProtocolLines(const QStringList& lines);

    // Deletes one document whole in one transaction; false (the document listed when it is kept
    // for a reason the user must know) when it stays.
    bool DeleteDocument(int documentId, int kindId, const QString& documentText);
    // Deletes the marked records of one book that nothing uses; the number deleted.
    int DeleteBookRecords(const QString& bookKey, int catalogueId);

    // ---- the run ----
    bool Prepare() override;
    bool Finish() override;
    bool OpenStage0() override;
    bool OpenStage1() override;
    bool RunStage0() override;
    bool RunStage1() override;
    bool ProcessRecord0(bool& stop) override;
    bool ProcessRecord1(bool& stop) override;

    TJournalDoc* FJournal = nullptr;
    TDnDataSet* FCatalogue = nullptr;

    // Called inside a document's deletion once all its parts were sent, before the commit; a test
    // makes the deletion fail there by throwing. None in the program.
    std::function<void(int documentId)> DocumentSentHook;

private:
    void FreeRunObjects();
    QString DocumentTextById(qint64 journalId);
    TDnDataSet* FJournalLookup = nullptr;
};

// The key of a book as the protocol names it: without "СПРАВОЧНИК.", "ПЕРЕЧИСЛЕНИЕ." and "СУБКОНТО.".
QString ShortBookKey(const QString& bookKey);

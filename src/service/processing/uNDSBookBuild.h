#pragma once
// The build of the VAT purchase book or sales book of a period as documents of the system, without
// a screen. Three stages, always in this order:
//   0  the main book: every posted document of the period that carries invoice data and belongs in
//      the chosen book gives one row (a corrected invoice first a reversal row of the invoice it
//      corrects) in a new book document of its legal entity;
//   1  the additional sheets: the same walk for the invoices marked for an additional sheet;
//   2  the storno rows: the entries of the period that offset advances give reversal rows of their
//      advance invoices in the opposite book's storno document.
// Each stage makes at most one new book document per legal entity, dated the day of the run,
// numbered in that legal entity's numbering and left unposted; earlier books are kept.
//
// One source document (or entry) is one unit: its rows, a new book's journal record and header and
// the book's totals recalculated from its rows are written in one transaction, so a failure, a
// break or a killed program leaves every source either fully in its book or not in it at all, and
// a book whose totals equal its rows. Questions raised while a record is processed are given their
// safe answer and their texts go to the message list.

#include "engine/documents/uVatBookLine.h"
#include "service/processing/uProcessing.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class TAccount;
class TDnDataSet;
class TDocument;
class TJournalDoc;
class TJournalEntries;

class TNDSBookBuild : public TProcessing
{
    Q_OBJECT
public:
    explicit TNDSBookBuild(QObject* owner = nullptr);
    ~TNDSBookBuild() override;

    // ---- what the run builds ----
    int FBookKind = 0;        // 0 the purchase book, 1 the sales book
    int LegalEntityId = 0;    // 0: every legal entity

    // The kinds the book kind selects.
    QString MainBookKind() const;
    QString ExtraSheetKind() const;
    QString StornoBookKind() const;
    QString AdvanceInvoiceKind() const;
    QString AdvanceInvoiceBook() const;

    // The condition on the invoice date of the journal (dates in the short date format).
    static QString InvoiceDateCondition(const QDate& begin, const QDate& end);
    // The eleven amounts of a document by rate: rows by their rate (a document without rows by its
    // journal record), converted by the document's rate of exchange, rounded after summing.
    static VatBookLine::TAmounts SplitByVatRate(TDocument& document);
    // A document's amount without VAT when it has no rows.
    static double DocumentNetAmount(TDocument& document);

    // The book documents made by the run, by stage (0, 1, 2): their journal ids in order.
    QList<int> BookDocuments[3];
    // The number of book documents of the main kind (or its additional sheet) dated in the period
    // that exist already: the window warns before a second build.
    int ExistingBooks() const;
    // The lines the run gave the message list (also shown there).
    QStringList Messages;

    // ---- the frame's operations ----
    bool Prepare() override;
    bool Finish() override;
    bool OpenStage0() override;
    bool OpenStage1() override { return OpenStage0(); }
    bool OpenStage2() override;
    bool ProcessRecord0(bool& stop) override;
    bool ProcessRecord1(bool& stop) override { return ProcessRecord0(stop); }
    bool ProcessRecord2(bool& stop) override;
    bool AfterLoop0() override;
    bool AfterLoop1() override { return AfterLoop0(); }
    bool AfterLoop2() override;

    bool IsDocumentEligible(int stage);

    // Tests: called in every unit after its rows are written (1) and after the book is written,
    // before the commit (2).
    static std::function<void(int step)> StepHook;

private:
    std::unique_ptr<TJournalDoc> FDocJournal;
    std::unique_ptr<TJournalEntries> FEntryJournal;
    std::unique_ptr<TDnDataSet> FAdvanceInvoices;
    std::unique_ptr<TDnDataSet> FInvoiceSearch;
    std::unique_ptr<TAccount> FAccount;
    // The book of each legal entity made in the current stage: legal entity -> journal id.
    QMap<int, int> FBookDocs;
    // The books open in the current stage, by legal entity.
    std::map<int, std::unique_ptr<TDocument>> FBooks;
    // The next row number of each open book, and of the book the current unit writes.
    std::map<int, int> FNpp;
    int FNextNpp = 1;
    // The advance account pairs (debit, credit) -> their _ISBUYER_.
    QHash<QPair<int, int>, QString> FAdvancePairs;
    int FOperationId = 0;
    int FOperationAccount = 0;
    int FOperationDebitAccount = 0;
    int FOperationDebitAnalytic1 = 0;
    bool FBudget = false;
    // The amounts without VAT and the VAT of the rows the current unit wrote.
    double FUnitSum = 0, FUnitVat = 0;

    QString StageBookKind(int stage) const;
    bool ReadOperation(const QString& bookKind, bool withDebit);
    // The unit of one record: the questions it raises answered safely and listed, its writes in
    // one transaction; true when it wrote.
    bool RunUnit(const std::function<bool()>& work);
    // The book of the legal entity in the stage: loaded, or made (journal record and header,
    // numbered); none when it could not be made.
    std::unique_ptr<TDocument> BookOf(int legalEntity, const QString& bookKind, bool& made);
    // One unit writing rows into the book of the legal entity (made when the stage has none yet)
    // and bringing the book's totals in line with its rows.
    bool WriteToBook(int legalEntity, const QString& bookKind, const std::function<bool(TDocument&)>& rows);
    bool AddBookRows(TDocument& d, int stage);
    bool WriteBookRow(TDocument& book, TDocument& d, TDocument& p, int sign, bool reversalPass);
    bool AddStornoRow();
    bool RecalcBooks();
    void AddMessage(const QString& text);
};

#pragma once
// The loader of interchange files: a file that a subordinate institution, the Treasury or a
// spreadsheet program produced is read into the rows of an interchange document (kinds "ДИ_…").
// A caller creates the loader, calls LoadFromFile once and frees it. The reader is chosen by the
// document kind and the file's extension; each reader reads the whole file first and touches the
// document only when the file was read without an error, so a failed load leaves the rows as they
// were.
//
// Two roads: with a target document (its form's load command) the rows are appended to it and the
// caller writes it; without one (the journal's "Загрузить") the loader makes a new document of the
// kind (a reporting-forms file one per report date and form, a debts workbook one per month), and
// writes them with their rows, their numbers and the reference elements the load added (accounts,
// recipients) in one transaction once the whole file has been read, or writes nothing.
//
// Text files are read as lines; workbooks (".XLS", ".VTS") by our Excel reader and workbook engine
// after the spreadsheet-file check.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include "platform/cds/uCdsTypes.h"
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDocument;
class TDnDataSet;
class TF1Book61;

namespace Interchange {

// The readers, by the number the loader keeps of them.
enum TReaderKind : int {
    rkStatementXls = 0,      // statement workbook, ".XLS"
    rkStatementReceipts = 1, // statement workbook of receipts (set by that reader)
    rkStatementVts = 2,      // statement workbook, ".VTS"
    rkTreasuryPayments = 3,  // Treasury payment file "2006.01"
    rkNone = 4,              // not recognised: nothing is read
    rkReportingForms = 5,    // reporting-forms file
    rkExchangeFile = 6,      // institution exchange file
    rkSupplierDebts = 7,     // debts workbook of suppliers
    rkAppropriations = 8     // appropriations workbook
};

// The codes of one reference book by code (trimmed), read once; elements added by the load are
// kept apart until they are written. An enumeration or an analytics kind ("ПЕРЕЧИСЛЕНИЕ.…",
// "СУБКОНТО.…") is the part of its shared book whose owner is the kind's entry in the catalogue of
// books, so that a code is found among that kind's values only; a key that is neither a table nor
// a catalogued kind leaves the book empty and not valid.
class TCodeBook
{
public:
    explicit TCodeBook(const QString& tableKey);
    ~TCodeBook();
    QString TableKey;
    bool Valid = false;
    // The element's id; 0 when the book holds no such code. A code several elements hold names the
    // first of them (the lowest id), a live element before one marked for deletion.
    int Find(const QString& code) const;
    // A new element (code and name) waiting to be written; its id is drawn now.
    int Add(const QString& code, const QString& name);
    // A new record of the given field values (keys "_NAME_") waiting to be written; its id is
    // drawn now. The codes the book answers by are left as they are.
    int AddRecord(const QList<QPair<QString, cds::Value>>& fields);
    int AddedCount() const { return FAddedCount; }
    // Writes the added elements (inside the caller's transaction); false on failure.
    bool WriteAdded();
    // The book as the messages name it: its table key.
    QString Title() const;

private:
    QHash<QString, int> FIds;
    QString FStoredKey;   // the table holding the book's elements
    int FOwner = -1;      // their CONNECT_ in a shared book, else -1
    std::unique_ptr<TDnDataSet> FNew;
    int FAddedCount = 0;
};

class TLoadDocument : public QObject
{
    Q_OBJECT
public:
    // owner: the journal aggregate or the document form; documents the loader makes belong to it.
    explicit TLoadDocument(QObject* owner = nullptr);
    ~TLoadDocument() override;

    // Reads the file into target (or, without one, into a new document of kind). False with
    // LastError set when nothing was loaded.
    bool LoadFromFile(TDocument* target, const QString& fileName, const QString& kind);
    // Asks the running load to stop; it ends at its next line with nothing loaded.
    void RequestStop();

    // ---- what the caller reads ----
    QString LastError;
    // The reader chosen for the file (rkNone until a file was examined).
    int ReaderKind = rkNone;
    // After a load without a target: the new document's journal id (0 when none was written); the
    // ids of every new document when the reader made several (the month documents of a debts
    // workbook), in the order they were made.
    int LoadedDocumentId = 0;
    QList<int> LoadedDocumentIds;
    // The year of the month documents of a debts workbook; 0: asked when the load starts.
    int DocumentsYear = 0;
    // The new document after a successful load without a target, for the caller to open; the
    // caller takes it (TakeLoadedDocument), else it goes with its owner.
    TDocument* TakeLoadedDocument();

    // ---- what the readers share ----
    QObject* DocumentOwner = nullptr;
    QStringList Lines;
    // The workbook of the workbook readers, read from the file by the reader choice.
    std::unique_ptr<TF1Book61> Workbook;
    QString FileName;
    QPointer<TDocument> TargetDocument;
    QString CurrentLine, CurrentKey, CurrentValue;
    int InstitutionId = 0;
    QString ProgressPrefix;
    bool OpenAfterLoad = false;
    bool StopRequested = false;

    // A new document of the kind in memory: journal record (kind, its journal, user, legal entity,
    // date, time, number proposed, institution, description) and header; nothing written yet.
    TDocument* CreateInterchangeDocument(const QString& kind, const QString& description, const QDate& date,
                                         int counterpartyId);
    // The next line (index moves on); false past the last one. Sets CurrentLine, CurrentKey and
    // CurrentValue and shows the progress.
    bool NextLine(int& index);
    // The header block of an exchange file up to "&&&": the report date, the institution, the
    // program version. False with LastError set (or after "Нет" to the version question). What it
    // found is kept (HeaderDate, InstitutionId) and put into the target by ApplyHeader once the
    // whole file was read.
    bool ReadHeader(int& index);
    void ApplyHeader();
    QDate HeaderDate;
    // The header's "КодУчр" (empty when the file has none).
    QString InstitutionCode;
    // The id of a code in the book of a rows column of the target (0 when empty, not found, or
    // when the column refers to no book); a code not found is listed once with its line.
    int ReferenceId(const QString& column, const QString& code, int line);
    // The book of a rows column of the target (none when the column refers to no book).
    TCodeBook* BookOfColumn(const QString& column);
    TCodeBook* Book(const QString& tableKey);
    // A message of the main window's message list about a line of the file.
    void LineMessage(int line, const QString& text);
    // A line of the monitor as it stands.
    void Message(const QString& text);
    // "Файл <name>, строка <n>: <text>" as the error that ends the load; false.
    bool LineError(int line, const QString& text);
    // Shows the progress of a position in the lines; processes pending events when the percentage
    // moves, so that RequestStop can arrive. False when a stop was requested (LastError set).
    bool Progress(int index);
    // The same for a position of the workbook readers' walk (rows, or passes, of total).
    bool ProgressOf(qint64 position, qint64 total);
    // The value of a rows column may be written: the target's rows have it.
    bool RowsHave(const QString& column) const;
    // The number the next appended row gets (one more than the largest the document has).
    int NextRowNumber();

    // Opens a document after a successful load without a target; installed by the windows (mode:
    // edit). True when the form took the document.
    using TOpenForm = std::function<bool(TDocument*)>;
    static TOpenForm& OpenFormRoute();
    // The counterparties' window opened for a choice, positioned on the suggested element, its
    // caption followed by the addition; the chosen counterparty's id, 0 when the choice was
    // cancelled. Empty: the reference book's own window (tests put their choice here).
    using TChooseCounterparty = std::function<int(const QString& captionAddition, int suggestedId)>;
    static TChooseCounterparty& ChooseCounterpartyRoute();
    // The choice through the route, or the counterparties book's own window in tree mode.
    static int ChooseCounterparty(const QString& captionAddition, int suggestedId);
    // The control ratios between the forms of two reporting-form documents (first form's catalogue
    // id, further form's, the two documents, the institution); installed by the external reporting
    // windows, called with message boxes answered unseen. Empty: nothing is checked.
    using TCheckRatios = std::function<void(int firstForm, int secondForm, TDocument* first, TDocument* second, int institution)>;
    static TCheckRatios& CheckRatiosRoute();
    // The documents this load made, in the order they were made.
    std::vector<TDocument*> NewDocuments() const;
    // The forms folder of the templates; empty: the console's.
    QString FormsFolder;
    // A reader: reads Lines into TargetDocument; false with LastError set.
    using TReader = std::function<bool(TLoadDocument&)>;
    // The reader installed for a kind (empty: none yet).
    static TReader& Reader(int kind);
    // The file as text lines (windows-1251); false with LastError set.
    bool LoadLines();
    // The file as a workbook (".XLS" or ".VTS") into Workbook, after the spreadsheet-file check; false
    // with LastError set.
    bool LoadBook();

    // Called at the steps of a load without a target, for the tests that kill a loading process:
    // "read" (the whole file read, nothing written), "elements" (the added reference elements
    // written inside the load's transaction), "document" (the document and its rows written, the
    // transaction not yet ended), "committed" (the transaction committed, the numerator not yet
    // advanced). Empty in the program.
    using TStepHook = std::function<void(const QString& step)>;
    static TStepHook& StepHook();

    // The longest line accepted, in characters.
    static constexpr int MaxLineLength = 16384;

private:
    bool ChooseReader(const QString& kind);
    bool WriteNewDocuments();
    bool NumberNewDocument(TDocument* doc);
    // With a target: the reference elements the load added, written in a transaction of their own.
    bool WriteAddedElements();
public:
    // Whether the load added reference elements that are still to be written.
    bool AddedElements() const;
private:
    // The reference elements the load added and the document (when given) in one transaction (the
    // running one, or one of their own); false when any of it failed, and then none is written.
    bool WriteTogether(const std::vector<TDocument*>& documents);
    bool CheckVersion(const QString& version);
    std::vector<std::unique_ptr<TCodeBook>> FBooks;
    QSet<QString> FListed;
    int FShownPercent = -1;
    std::vector<std::unique_ptr<TDocument>> FNewDocuments;
};

// The kinds a reader fills; the texts of the reader's documents' journal.
bool IsExchangeKind(const QString& kind);

}  // namespace Interchange

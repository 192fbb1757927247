#pragma once
// The loading of the budget classifiers and a few other reference books from the text files
// delivered with the program. Eleven books share one classifier format: a header line naming the
// columns by their kind texts, then one line per group or element with up to three group levels;
// the correct entries, the suppliers and the contracts come in files of their own formats. Every
// change of a classifier line is written at once; what was added, changed or removed goes to the
// main window's message list, the progress to its status line. A run touches no user-action
// protocol.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAppConsole;
class TDnDataSet;

// The books offered for loading, in the order of the list.
struct TImportBook
{
    enum TFormat { Classifier, CorrectEntries, Suppliers, Contracts };
    QString Line;       // the line of the list
    QString FileName;   // the file in the folder
    QString TableKey;   // the reference book
    TFormat Format = Classifier;
};
const QList<TImportBook>& ImportBooks();
// The book of a list line; none for any other text.
const TImportBook* ResolveBook(const QString& line);
// The list lines of the books whose files are in the folder, in the list's order; the payroll
// edition ("ЛОРТ") gets at most the first eight.
QStringList AvailableBookLines(const QString& folder, const QString& applicationKind);

// The header line with "ПолнНаимен" read as "Наименование_Полное" and "ОГС" as "КОСГУ".
QString EditKindString(const QString& header);
// The code of a depreciation group for its word ("ПерваяГруппа" "01" ... "ОтдельнаяГруппа" "11");
// any other text unchanged.
QString EditAmGroupRef(const QString& text);
// A line of exactly a double quote, two slashes and a double quote.
bool IsCommentLine(const QString& line);
// The fields of a classifier line: each between double quotes, separated by a comma or a comma and
// a blank; a double quote inside a field is lost, two double quotes give an empty field.
QStringList SplitClassifierLine(const QString& line);
// The level (1-3 a group, 0 an element), the parent's code and the code of a classifier data line:
// the last non-empty of the code fields 0 to 3 is the line's own, the one before it the parent's.
void LineCodes(const QStringList& fields, int& level, QString& parentCode, QString& code);
// The debit, the credit and the description of a correct-entries line ("a","b","c"); missing ones
// empty.
QStringList SplitCorrectEntryLine(const QString& line);
// The fields of a suppliers' line; whether exactly `expected` of them were found.
bool SplitQuotedFields(const QString& line, QStringList& list, int expected);

class TClassifierImport
{
public:
    explicit TClassifierImport(TAppConsole& console);
    ~TClassifierImport();

    // Loads one book from the folder's file; false with a Russian message in Error when the run
    // must end (what was written before stays written).
    bool LoadBook(const TImportBook& book, const QString& folder);
    QString Error;

    // The loaders over lines already read; the file name only names the file in messages.
    bool LoadClassifierLines(const QString& tableKey, const QStringList& lines, const QString& fileName);
    bool LoadCorrectEntries(const QStringList& lines, const QString& fileName);
    bool LoadSuppliers(const QStringList& lines, const QString& fileName);
    bool LoadContracts(const QStringList& lines, const QString& fileName);

private:
    struct TRow
    {
        int Id = 0;
        QString Code;
        bool Element = true;
        bool Deleted = false;
    };
    TAppConsole& FConsole;
    TDnDataSet* FBook = nullptr;
    QList<TRow> FRows;                        // the book's records in reading order
    QHash<QString, QList<int>> FByCode;       // upper-case code -> indexes into FRows
    QHash<int, int> FById;                    // id -> index into FRows
    QHash<int, QString> FTouched;             // the records the file named: id -> code
    QStringList FHeader;
    QSet<QString> FReported;                  // header names reported as unknown
    std::map<QString, std::unique_ptr<TDnDataSet>> FLookups;   // referenced books by table key
    QString FFileName;

    void Status(int done, int total);
    void Monitor(const QString& line);
    bool OpenBook(const QString& tableKey, const QString& indexFields);
    void CloseBook();
    void ReadRows();
    void RememberRow(int index);
    bool GoTo(int id);
    bool Write();
    bool Fail(const QString& message);
    // The record of a code that is not marked deleted, first by id; -1 for none.
    int FindLive(const QString& code) const;
    bool ImportClassifierLine(int lineNo, const QStringList& fields, int level, const QString& parentCode,
                              const QString& code);
    bool WriteHeaderColumns(const QStringList& fields, bool updating, QString& message, bool& changed);
    TDnDataSet* Lookup(const QString& tableKey);
    int LookupId(const QString& tableKey, const QString& code);
    QString LookupCode(const QString& tableKey, int id);
    bool Sweep();
    void RaiseIdCounter(int largestId);
};

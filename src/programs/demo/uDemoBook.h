#pragma once
// The demo organisation: its books (the legal entity with its bank account and officials,
// counterparties, contracts, employees, goods, a warehouse, fixed assets, the business operations
// with their entry templates) and a quarter of its business as documents, read from readable
// sources ("books.tsv", "documents.tsv") and written into the opened configuration through the
// document engine: every document is written and posted as a user's would be, so the journals,
// the totals and the registers agree by construction. On Firebird all of it goes in one
// transaction; a dBASE folder gets its files back when the build fails. Either way a build that
// fails leaves the configuration as it was and says what failed, with the file and line.
//
// books.tsv, one row of a book a line:   table key <TAB> name | - <TAB> COLUMN=value ...
// documents.tsv, a document a line:      kind <TAB> number <TAB> yyyy-mm-dd <TAB> COLUMN=value ...
//                and its rows below it:  <TAB> COLUMN=value ...
// A books.tsv line named "=name" writes nothing: the name refers to the one row of the table a
// new configuration is seeded with whose columns hold the line's values.
// Values: "@name" the id of the book row written under that name (a document written above is
// named "@kind/number"), "#50.01" the account of the chart, "$KIND" the document kind,
// "yyyy-mm-dd" a date; anything else as the column takes it.
// A document's column goes to its journal record and to its header, wherever the column exists;
// OPER=@name is its business operation; its legal entity is the first one of books.tsv unless
// IDURL is given. A month-close document names the steps of the close that fill its rows
// (ACTIONS=[1][2], counted from 0 as its form keeps the ticked ones): they run, after any rows
// typed below it, over the month's totals of the documents written above, as "Заполнить" runs them.

#include <QHash>
#include <QString>
#include <QStringList>

class TAppConsoleCustom;
class TDnDataSet;
class TDocument;
struct TProgramHooks;

class TDemoBook
{
public:
    explicit TDemoBook(const QString& sourceFolder);

    // Writes the books and the documents and posts them, in one transaction; false with Error.
    bool Build();
    QString Error;
    int BookRows = 0;
    int Documents = 0;

    // True when the configuration holds no document and no legal entity yet.
    static bool ConfigurationIsFresh();
    // The folder of the sources beside the program.
    static QString InstalledSources(const QString& programDir);

private:
    struct TLine
    {
        int Number = 0;
        QStringList Fields;
    };
    QString FFolder;
    QString FFile;   // the file being read, for the messages
    int FLine = 0;
    int FDefaultEntity = 0;
    bool FNested = false;   // posting inside the build's transaction
    QHash<QString, int> FRefs;

    bool ReadLines(const QString& fileName, QList<TLine>& lines);
    bool WriteBooks();
    bool WriteDocuments();
    bool WriteDocument(const TLine& head, const QList<TLine>& rows);
    // The rows of a month-close document by the steps its header names; true when it names none.
    bool FillMonthClose(TDocument& doc, const QString& what);
    bool Resolve(const QString& raw, QString& text);
    // The id of the one row the configuration was seeded with whose columns hold the line's values.
    bool FindSeeded(TDnDataSet& set, const TLine& line, int& id);
    // Sets a column (without its underscores) from a source value; false when the set has no such
    // column or the value is bad (Error then says so).
    bool SetColumn(TDnDataSet* set, const QString& column, const QString& raw, bool* missing = nullptr);
    bool Fail(const QString& text);
};

// True for the embedded demo configuration "DEMO" and for a dBASE configuration marked as a demo
// one in config.ini ("CFGDemo=1").
bool IsDemoConfiguration(TAppConsoleCustom& console);
// The first start of a demo configuration, the user logged in and the console created: a demo
// configuration that holds nothing yet gets the demo organisation from the sources beside the
// program. A failure is told to the user and leaves the configuration empty. True when it was built.
bool FillFreshDemo(TAppConsoleCustom& console);
// The demo configuration that holds nothing yet gets the demo organisation and its quarter once
// the main window is shown.
void RegisterDemo(TProgramHooks& hooks);

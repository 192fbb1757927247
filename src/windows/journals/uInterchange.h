#pragma once
// What the journal of documents uses of the data interchange and of external reporting: the reader
// and writer of interchange files, the external-report aggregate and the control-ratio window.
// Their subsystems install the real work through the routes below when they land; until then each
// tells the user that it is not available and reports nothing done.

#include "core/data/uDnCustomAggregate.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class TDocument;

// Loads an interchange file into a new document of a kind.
class TLoadDocument : public QObject
{
    Q_OBJECT
public:
    explicit TLoadDocument(QObject* owner = nullptr);
    QString ErrorText;
    bool Cancelled = false;   // nothing was tried (the route is not installed)
    int DocumentId = 0;       // the document the load made (the journal stands on it)
    bool LoadFromFile(const QString& fileName, const QString& kind);
    using TRoute = std::function<bool(TLoadDocument&, const QString& fileName, const QString& kind)>;
    static TRoute& Route();
};

// Writes an interchange document to a text file in a folder the user chooses.
class TUpLoadDocument : public QObject
{
    Q_OBJECT
public:
    explicit TUpLoadDocument(QObject* owner = nullptr);
    QString ErrorText;
    QString Folder;
    QString FileName;
    bool Cancelled = false;   // the user cancelled the choice of the folder
    bool Upload(TDocument* document);
    using TRoute = std::function<bool(TUpLoadDocument&, TDocument* document)>;
    static TRoute& Route();
};

// The external-report aggregate: the report of an interchange document's form, and the object
// whose named values a reporting form's template is designed with.
class TVNOReport : public TDnCustomAggregate
{
    Q_OBJECT
public:
    TVNOReport(QObject* owner, int journalRowId, int formId, const QString& reportName, const QString& tableKey);
    int JournalRowId = 0;
    int FormId = 0;
    QString ReportName;
    // The name of the row's reporting form (its DESCR_), as the journal hands it over.
    QString FormName;
    // The report record (BDATE_, EDATE_, IDKAG_, IDFORM_).
    QVariantMap Record;
    QString PrintTitle;
    // Set for the design of a reporting form's template: the declaration opens the form's
    // algorithms first and names a value after each.
    bool OpenAlgorithmsFirst = false;
    // The algorithms of the form (rows not marked deleted), once opened.
    TDnDataSet* Algorithms = nullptr;
    // Opens the report's form (mode 1 edit); false when it cannot.
    bool ShowForm(int mode);
    using TRoute = std::function<bool(TVNOReport&, int mode)>;
    static TRoute& Route();
    // The consolidated report of subordinate units ("REP9001") over the Record's period, unit and
    // form: over the documents and rows it selects itself (both null), or over an interchange
    // document's journal record and rows as they stand. False when nothing was shown.
    bool Build9001(TDnDataSet* docJournal = nullptr, TDnDataSet* docRows = nullptr);
    using TBuild9001 = std::function<bool(TVNOReport&, TDnDataSet* docJournal, TDnDataSet* docRows)>;
    static TBuild9001& Build9001Route();

    // The names every reporting form's template may use.
    static const QStringList& FixedPrintNames();
    // Declares the fixed names and, with the algorithms opened, the code of each algorithm with its
    // total as value.
    void DefinePrintValues(const QString& printFormKey) override;
    // Nothing of its own is stored.
    bool Save() override { return true; }
};

// The control-ratio window of the external reporting forms: opened with its caption and given the
// counterparty; false when it is not available.
struct TVNOCheckForm
{
    using TRoute = std::function<bool(const QString& caption, int counterpartyId)>;
    static TRoute& Route();
    static bool Open(const QString& caption, int counterpartyId);
};

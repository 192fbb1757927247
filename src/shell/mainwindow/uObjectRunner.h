#pragma once
// The object runner: plain routines that turn the number or keyword carried by a command of the
// main window into a logical key and open the window of the matching object (reference book,
// journal of documents, journal of entries, bookkeeping totals, register, report, tax-accounting
// register, database structure, quick start, data migration, support letter, update check).
//
// Objects are opened through their aggregates. The aggregate classes belong to other subsystems,
// which register them here by class name (TObjectKind: how to create the aggregate and how to open
// its window); the runner only strings the steps together: create, check that it is ready, give
// it the command's icon, bring an open window of its name to the front instead of opening a
// second one, open the window, and free the aggregate whenever it does not end in a window
// (exactly once: an opening step that frees the aggregate itself is noticed). A kind whose
// subsystem has not registered it yet is reported to the user as not available.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>

class QWidget;

// What the runner asks an aggregate for.
struct TOpenRequest
{
    QObject* Owner = nullptr;
    QString Key;            // the logical key (table, journal, register or report key)
    QString Title;          // report title, caption
    QString WindowName;     // reference books: "REF_<id>_"
    QString FileName;       // templates
    int Number = 0;
    int ImageIndex = 0;
    int ConnectId = 0;      // reports: the number of the stored parameter record
    int Id = -1;            // documents, records, forms; reports: the object the report is made for
    bool GridLookups = true;
    bool AllLookups = false;
    bool OpenRows = false;  // external reports: open the form's rows at creation
    bool ReadOnly = false;  // books opened for reading only
};

// One aggregate class as the runner uses it. Only Create and Show are needed: by default the
// ready flag, the window name and the window icon are those of TDnCustomAggregate (Valid,
// WindowName, WindowIcon).
struct TObjectKind
{
    std::function<QObject*(const TOpenRequest&)> Create;
    std::function<bool(QObject*, const TOpenRequest&)> Show;   // the window-opening operation
    std::function<bool(QObject*)> IsReady;
    std::function<QString(QObject*)> WindowName;
    std::function<void(QObject*, int)> SetImageIndex;
};

// Registers a kind (an empty Create removes it); returns the previous registration.
TObjectKind RegisterObjectKind(const QString& className, TObjectKind kind);
bool IsObjectKindRegistered(const QString& className);
// The registration of a kind; none when absent.
const TObjectKind* FindObjectKind(const QString& className);
// The registration of a kind, or none after telling the user that the object (what) is not available.
const TObjectKind* ObjectKindOrReport(const QString& className, const QString& what);
// The class names the runner and the openers ask for.
const QStringList& RunnerObjectKinds();

// ---- the runner's tables ----
struct TReportRow
{
    QString Key;
    QString Title;
    int ConnectId = 0;
};
const std::map<int, QString>& ReferenceTable();      // number -> "СПРАВОЧНИК.<name>"
const std::map<int, QString>& JournalTable();        // number -> journal key (0: empty key)
const std::map<int, TReportRow>& ReportTable();      // 1301 is the journal of reporting forms
const std::map<int, QString>& RegisterTable();       // 101..105
const std::map<int, QString>& TaxRegisterTable();

// ---- the routines ----
void RunReferenceByNumber(QObject* owner, int number, int imageIndex);
void RunJournalByNumber(QObject* owner, int number, int imageIndex);
void OpenEntriesJournal(QObject* owner, int imageIndex);
void OpenBookkeepingTotals(QObject* owner, int imageIndex);
QObject* RunReportByNumber(QObject* owner, int number, int imageIndex, bool createOnly);
// Opens the report of a key made for one object (a reference element): the report is created with
// the object's id (TOpenRequest::Id) and shows its parameter form. False when it was not made
// ready or showed nothing (it is freed then).
bool RunReportForObject(QObject* owner, const QString& key, const QString& title, int objectId);
void RunRegisterByNumber(QObject* owner, int number, int imageIndex);
void OpenCounterpartyRegister(QObject* owner, int number, int imageIndex);
void OpenReconciliationRegister(QObject* owner, int number, int imageIndex);
void OpenChartOfAccounts(QObject* owner, int imageIndex);
void OpenEnumerationBook(QObject* owner, int imageIndex);
void OpenReferenceCatalogue(QObject* owner, int imageIndex);
void OpenDatabaseStructure(QObject* owner, int number, int imageIndex);
void RunTaxRegisterByNumber(QObject* owner, int number, const QString& title);
void ShowQuickStartForKind(const QString& applicationKind);
void OpenUpgradeWindow();
void RunInternetService(const QString& keyword);
void OpenExternalReportTable(QWidget* referenceWindow, const QString& templateFile, const QString& description,
                             int formId);
void RunRegisterForRecord(QWidget* referenceWindow, int registerNumber, QObject* record);
void ReferenceReloadHook(QWidget* referenceWindow);

// Opens a reference book by key in the window "REF_<catalogue id>_" (the common part of the
// reference-book routines); configure runs on the new book before its window opens.
void OpenReferenceBookWindow(QObject* owner, const QString& tableKey, int catalogueId, const QString& namePart,
                             int imageIndex, bool iconAlways, const std::function<void(QObject*)>& configure = {});

// ---- web pages ----
// The address of a keyword ("САЙТ", "ФОРУМ", "ВОПРОС"), or the text itself when it is an http or
// https address; an empty URL for anything else.
QUrl WebPageUrl(const QString& keyword);
// Opens the page of a keyword in the default browser; any other text is refused (nothing is
// handed to the system to run). True when a page was opened.
bool OpenWebPage(const QString& keyword);
// The browser (tests record instead); returns the previous one.
using TUrlOpener = std::function<bool(const QUrl&)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);

// The quick-start window (registered by the service subsystem): library file name.
using TQuickStartHook = std::function<void(const QString& libraryFile)>;
TQuickStartHook SetQuickStartHook(TQuickStartHook hook);

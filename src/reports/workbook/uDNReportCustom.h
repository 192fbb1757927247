#pragma once
// TDNReportCustom: the aggregate behind every report run. Created with a report key and a title,
// it builds the report's data sets by logical table key (the stored parameter record, the report
// table that the parameter form computes, registers or payroll documents for some keys), opens
// the report's parameter form through the report form factory, and builds the result: the
// report's template is loaded into a DnF1Book, the concrete report declares its named values and
// fills it, the run is logged in the protocol of user actions and in the main window's message list
// (what was built, or that the run was broken off or failed), and the book is shown in the
// spreadsheet editor (or, for the payroll sheet, written as an .xls file and opened by the
// desktop's spreadsheet program).
//
// The fill step is the concrete report's (TDNReport); this class only frames it.

#include "core/data/uDnCustomAggregate.h"
#include "core/util/uEventPump.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class DnF1Book;
class QWidget;

class TDNReportCustom : public TCustomAggregate
{
    Q_OBJECT
public:
    // Create1: the owner is not used (reports live until their form or caller frees them).
    TDNReportCustom(QObject* owner, const QString& reportKey, const QString& title, int connectId, bool preset);
    ~TDNReportCustom() override;

    // ---- virtual operations ----
    // Fills the loaded template (the concrete report).
    virtual void FillReport() = 0;

    // ---- base fields a report uses ----
    bool& Ready = Valid;
    int SetsConnectId = 0;
    bool& LookupsForGrid = GridLookups;
    bool& LookupsForAll = AllLookups;
    int& ImageIndex = WindowIcon;

    // ---- own fields ----
    QString ExtraText1;
    TDnDataSet* DataSet5 = nullptr;
    TDnDataSet* DataSet6 = nullptr;
    QString ExtraText2;
    qint64 ExtraNumber = 0;               // a number, by report key
    QObject* ExtraObject = nullptr;       // a string list or other object, by report key
    qint64 ExtraObjectNumber = 0;         // the number some keys hand over in place of the object
    QStringList ExtraNumberList;          // the string list some forms hand over in place of a number
    QStringList ExtraObjectList;          // the string list some forms hand over as the object
    QString ObjectIdText;                 // the id of the element the report was opened for (a journal of entries)
    bool ShowGrid = false;
    QString BookFileName;
    bool AlwaysShowTabs = false;
    DnF1Book* Book = nullptr;
    QString Title;
    QString PeriodText;
    QString ReportText1;
    QString ReportText2;
    QString ProgressCaption = QStringLiteral("Печатная форма");
    int ProgressTotal = 0;
    int ProgressCount = 0;
    QStringList* ReportList1 = nullptr;   // name=value lines; belong to the form or fill routine
    QStringList* ReportList2 = nullptr;
    bool Preset = false;
    bool BookCreatedNow = false;
    QString ParamSetKey;
    QString ReportKey;
    QString TemplateName;                 // one-shot: used by the next BuildReport, then cleared
    QString UsedTemplateName;
    int ProtocolRowId = -1;
    bool BatchMode = false;
    bool BatchRun = false;
    bool IsRegisterReport = false;
    bool Broken = false;
    bool UseBudgetAccountCodes = false;
    // The document a report was run from (the journal of documents sets it before the run).
    int SourceDocumentId = 0;
    // The message of the last failure while building (empty after a good build).
    QString LastFailure;
    // The line the last run wrote to the main window's message list: the report, its period and
    // the sheets and rows it built, or that it was broken off or failed and why.
    QString LastRunMessage;

    TDataOwnerKind OwnerKind() const override { return TDataOwnerKind::Report; }

    // ---- operations ----
    // Opens the parameter form; true when a form was created (it then owns the report).
    bool Execute(const QString& windowName, bool batch);
    // Builds the book and, with show, shows it; false when the build failed. Every run writes one
    // line to the main window's message list (LastRunMessage).
    bool BuildReport(bool show);
    // The line of a run broken off by the user.
    void AddBrokenMessage();
    // Shows a built book (empty caption: Title; none: the report's own book).
    void ShowBook(const QString& caption = QString(), DnF1Book* book = nullptr);
    void StepProgress();
    // Makes room for count copies of a column section in each row section.
    void WidenColumnSection(const QStringList& rowSections, const QString& columnSection, int count,
                            DnF1Book* book = nullptr);
    void ReloadTemplate();

    // The handler key of the parameter form: "et" + handler code + "RepForm".
    QString FormKey() const { return QStringLiteral("et") + WindowName + QStringLiteral("RepForm"); }
    // The report table's key of a parameter set ("ОТЧЕТ." -> "ОТЧ.ТАБЛИЦА.").
    static QString ReportTableKey(const QString& paramSetKey);
    // The editor window of the last ShowBook (none when the book went elsewhere).
    QPointer<QWidget> LastEditor;
    // The file of the last book written for the spreadsheet program.
    QString LastSpreadsheetFile;

    // ---- what the report needs of the running program (tests install their own) ----
    // The template lookup in the print-form catalogue for kind "REP": code stays empty when there
    // is none (after the catalogue's message) or the choice was cancelled.
    static std::function<void(const QString& reportKey, QString& code)> ChooseTemplateHook;
    // Opens a written file with the desktop's default application.
    static std::function<bool(const QUrl&)> OpenFileHook;

protected:
    // The creation handler: builds the data sets and sets Ready. Descendants map ParamSetKey
    // first and then call it from their own creation.
    void DataModuleCreate();
    // Builds a data set of the report (not opened); none when its key is missing.
    TDnDataSet* BuildDataSet(const QString& tableKey);
    // The payroll sheet written as an .xls into the output-forms folder and opened.
    void ShowInSpreadsheetProgram(DnF1Book& book);
    // The status line.
    static void ShowStatus(const QString& text);
    // A line of the run: "Отчет "<title>" <what>".
    QString RunLine(const QString& what) const;
    // The line of a built book: the report, its period, its sheets and rows.
    QString BuiltText(DnF1Book& book) const;
    // Writes the run's line to the message list (and LastRunMessage).
    void AddRunMessage(const QString& line);

private:
    qint64 FShownPercent = -1;
    TEventPump FPump{100};
    // The progress lines of the whole percentages built so far under FProgressLinesCaption: a
    // short table's line changes with nearly every row, and a report of pages goes through the
    // percentages again on every page.
    QString FProgressLinesCaption;
    std::vector<QString> FProgressLines;
};

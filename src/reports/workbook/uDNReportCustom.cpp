/*
 * Takes one report from its key to a finished workbook. DataModuleCreate picks the data sets from
 * the key and marks the object ready, Execute opens the parameter form or drives it unattended in
 * a batch run, and BuildReport obtains a template, creates or reuses the book, calls FillReport
 * and hands the result to ShowBook. These steps share their state through members: Book,
 * TemplateName, Broken, LastFailure and the progress counters. BuildReport resets the counters
 * before a fill and StepProgress advances them, pumping events so that a user's break can arrive.
 * Broken is tested between the steps and turns the rest of a run into a cancellation message.
 */
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/util/uExceptions.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/workbook/uF1Types.h"
#include "platform/xls/uXlsBinding.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace uDNReportCustom {

// Null when the context is missing or is of another class, so callers test the result before using
// it.
TAppConsoleCustom* Console()
{
    return dynamic_cast<TAppConsoleCustom*>(DnDataContext());
}

// The payroll edition's registers keep their filters in tables of their own.
QString PayrollRegisterFilter(const QString& key)
{
    // Built once, on the first call. An unlisted key gives an empty string, which DataModuleCreate
    // takes as leave to keep the filter name it derived from the register key.
    static const QHash<QString, QString> table = {
        {QStringLiteral("РЕГИСТР.РАСЧЕТНЫЕ_ЛИСТКИ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_РЛ")},
        {QStringLiteral("РЕГИСТР.ПОСТОЯННЫЕ_НАЧ_УДЕР"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПНУ")},
        {QStringLiteral("РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПРИКАЗЫ_ПО_КАДРАМ")},
        {QStringLiteral("РЕГИСТР.ТАБЕЛЬ_УЧЕТА_РВ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ТУРВ")},
        {QStringLiteral("РЕГИСТР.НДФЛ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_НДФЛ")},
        {QStringLiteral("РЕГИСТР.ЕСН"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ЕСН")},
        {QStringLiteral("РЕГИСТР.СТВЗ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_СТВЗ")},
        {QStringLiteral("РЕГИСТР.ПЛАТЕЖИ_НДФЛ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПЛАТЕЖИ_НДФЛ")},
        {QStringLiteral("РЕГИСТР.ПЛАТЕЖИ_СТВЗ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТРА_ПЛАТЕЖИ_СТВЗ")},
    };
    return table.value(key);
}

// The document kind of the electronic payroll returns; empty for other keys.
QString PayrollReturnKind(const QString& key)
{
    if (key.startsWith(QStringLiteral("ОТЧЕТ.НДФЛ_")))
        return QStringLiteral("ВО_ОТЧЕТНОСТЬ_В_ИФНС");
    // Must be tested before the shorter "ОТЧЕТ.ПФР_" below: "ОТЧЕТ.ПФР_2010_СЗВ_6_1" begins with
    // both prefixes and would otherwise get the kind without 2010.
    if (key.startsWith(QStringLiteral("ОТЧЕТ.ПФР_2010_")))
        return QStringLiteral("ВО_ОТЧЕТНОСТЬ_В_ПФР_2010");
    if (key.startsWith(QStringLiteral("ОТЧЕТ.ПФР_")))
        return QStringLiteral("ВО_ОТЧЕТНОСТЬ_В_ПФР");
    if (key.startsWith(QStringLiteral("ОТЧЕТ.ФМС_")))
        return QStringLiteral("ВО_ОТЧЕТНОСТЬ_В_ФМС");
    if (key.startsWith(QStringLiteral("ОТЧЕТ.СПИСКИ_В_БАНК_")))
        return QStringLiteral("ВО_СПИСКИ_В_БАНК");
    return {};
}

// The declaration document of the payroll declarations; empty for other keys.
QString PayrollDeclarationSet(const QString& key)
{
    // The lambda fills the table once, on the first call. The short names get the "ОТЧЕТ." prefix
    // on insertion, so the lookup needs the full report key.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char* k : {"ЕСН_ДЕКЛАРАЦИЯ", "ЕСН_АО", "СТВЗ_ДЕКЛАРАЦИЯ", "СТВЗ_АО"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("ДОКУМЕНТ.ВО_ДЕКЛАРАЦИИ_ЕСН_И_ПФР"));
        for (const char* k : {"СТВЗ_РАСЧЕТ", "РСВ_1_2012", "РСВ_1_2013", "РСВ_1_2014"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("ДОКУМЕНТ.ВО_РАСЧЕТ_ПФР"));
        for (const char* k : {"4_ФСС", "4_ФСС_2010", "4_ФСС_2011", "4_ФСС_2012", "4_ФСС_2014", "4_ФСС_2015"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k),
                     QStringLiteral("ДОКУМЕНТ.ВО_РАСЧЕТНАЯ_ВЕДОМОСТЬ_4_ФСС"));
        return t;
    }();
    return table.value(key);
}

// The payroll-edition keys whose main data set is a register or a reference book.
QString PayrollMainSet(const QString& key)
{
    // A key found here changes only the main data set in DataModuleCreate; the parameter set still
    // follows the report's own key.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        t.insert(QStringLiteral("ОТЧЕТ.ТАБЕЛЬ"), QStringLiteral("РЕГИСТР.ТАБЕЛЬ_УЧЕТА_РВ"));
        for (const char* k : {"КАРТОЧКА_Т2", "КАРТОЧКА_Т54", "ВЕДОМОСТЬ_РЛ"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"));
        for (const char* k : {"ВОДИТЕЛИ_СПРАВКА_ДТП", "ВОДИТЕЛИ_ОТЧЕТ_ДТП"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ"));
        for (const char* k : {"СОСТАВ_ЗАТРАТ", "ФОРМА_3_ОБ", "ЗПО", "РАСЧЕТ_ФОТ", "ЗП_НАСТРАИВАЕМЫЙ"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("СПРАВОЧНИК.ПЕРЕМЕННЫХ_ФП"));
        t.insert(QStringLiteral("ОТЧЕТ.АНАЛИЗ_РЛ"), QStringLiteral("РЕГИСТР.РАСЧЕТНЫЕ_ЛИСТКИ"));
        for (const char* k : {"КАДРЫ_НАСТРАЕВАЕМЫЕ", "83_РИК"})
            t.insert(QStringLiteral("ОТЧЕТ.") + QString::fromUtf8(k), QStringLiteral("СПРАВОЧНИК.ПЕРЕМЕННЫХ_КАДРЫ"));
        return t;
    }();
    return table.value(key);
}

// The handler code of a parameter table (its CODE_ in the dictionary).
QString HandlerCode(TDnDataSet* params)
{
    // Despite the name, the value returned is the set's TableName. DataModuleCreate stores it as
    // the window name of an ordinary report.
    return params ? params->TableName : QString();
}

} // namespace uDNReportCustom

using namespace uDNReportCustom;

// The default chooser. It is a replaceable static function that BuildReport calls only when no
// template name is set; if the code is still empty afterwards, the run ends without a book.
std::function<void(const QString&, QString&)> TDNReportCustom::ChooseTemplateHook =
    [](const QString& reportKey, QString& code) {
        QString key = reportKey;
        ChoosePrintTemplateFromCatalogue(0, 0, QStringLiteral("REP"), key, code,
                                         [](const QStringList& lines, const QString& caption) {
                                             return ShellServices()->ChooseValueFromList(lines, caption);
                                         });
    };

// The default way to open a written file. A false result makes ShowInSpreadsheetProgram show its
// error message.
std::function<bool(const QUrl&)> TDNReportCustom::OpenFileHook = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

// The owner argument is not used: the base gets a null parent, so no Qt parent deletes this
// object. ParamSetKey, ReportKey, ObjectKey and TableKey all start as the same key.
TDNReportCustom::TDNReportCustom(QObject* owner, const QString& reportKey, const QString& title, int connectId,
                                 bool preset)
    : TCustomAggregate(nullptr), Title(title), Preset(preset), ParamSetKey(reportKey), ReportKey(reportKey)
{
    Q_UNUSED(owner);
    ObjectKey = reportKey;
    TableKey = reportKey;
    ConnectId = connectId;
    // The prefix with its dot is 8 characters long. Only the compared copy is upper-cased; the
    // stored keys keep their case.
    IsRegisterReport = reportKey.left(8).toUpper() == QStringLiteral("РЕГИСТР.");
}

TDNReportCustom::~TDNReportCustom()
{
    // A book can still be here because BuildReport(false) keeps it after a completed fill. It gets
    // the same Cleanup before delete as there.
    if (Book) {
        DnF1Book::Cleanup(Book);
        delete Book;
        Book = nullptr;
    }
    delete PrintValues;
    PrintValues = nullptr;
    // The loop goes over the addresses of the members, so each pointer is nulled as well as
    // deleted. Sets this report never built are null, and deleting null does nothing.
    for (TDnDataSet** set : {&MainDataSet, &SecondDataSet, &ThirdDataSet, &DataSet4, &DataSet5, &DataSet6}) {
        delete *set;
        *set = nullptr;
    }
}

// "ОТЧЕТ.ТАБЕЛЬ" becomes "ОТЧ.ТАБЛИЦА.ТАБЕЛЬ"; a key without "ОТЧЕТ." comes back unchanged.
QString TDNReportCustom::ReportTableKey(const QString& paramSetKey)
{
    QString t = paramSetKey;
    return t.replace(QStringLiteral("ОТЧЕТ."), QStringLiteral("ОТЧ.ТАБЛИЦА."));
}

// Returns a set the caller must keep and delete, or null when the set does not become ready.
// SetsConnectId is read here, so it has to be assigned before the first call.
TDnDataSet* TDNReportCustom::BuildDataSet(const QString& tableKey)
{
    auto* set = new TDnDataSet(this, tableKey, SetsConnectId, LookupsForGrid, LookupsForAll);
    if (!set->IsReady) {
        delete set;
        return nullptr;
    }
    return set;
}

// Sorts the report key into one of four cases: preset, electronic return, declaration, or the
// general case, which also covers registers and payroll main sets. The first three set Ready and
// return early. In the general case Ready is set only after every required set has been built.
void TDNReportCustom::DataModuleCreate()
{
    ImageIndex = ImageIndexByName(QStringLiteral("REPORT"));
    // A preset report builds no data sets here and counts as ready at once.
    if (Preset) {
        Ready = true;
        return;
    }
    // From here on p names the parameter table and t the main table.
    QString p = ParamSetKey;
    // This report shares the parameters of "ОТЧЕТ.КАРТОЧКА_ПНУ". As t is derived from the changed
    // p, it shares that report's table too.
    if (p == QStringLiteral("ОТЧЕТ.КАРТОЧКА_ПНУ_ТАБЛИЦА"))
        p = QStringLiteral("ОТЧЕТ.КАРТОЧКА_ПНУ");
    QString t = ReportTableKey(p);
    // A register is its own main table, and its filter table serves as the parameters:
    // "РЕГИСТР.ОС" gives "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС".
    if (IsRegisterReport) {
        t = ParamSetKey;
        p = ParamSetKey;
        p.replace(QStringLiteral("РЕГИСТР."), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_"));
        if (ShellServices()->ApplicationKind() == QStringLiteral("ЛОРТ")) {
            const QString own = PayrollRegisterFilter(ReportKey);
            if (!own.isEmpty())
                p = own;
        }
    }

    const QString returnKind = PayrollReturnKind(ReportKey);
    if (!returnKind.isEmpty()) {
        // Set before the first BuildDataSet, which passes it to every set it creates.
        SetsConnectId = -1;
        const QString k = returnKind;
        // The lambda provides an early exit: the first set that cannot be built leaves the later
        // ones unbuilt, while control still reaches the lines that set Ready and clear the window
        // name.
        [&] {
            if (!(DataSet3 = BuildDataSet(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"))))
                return;
            if (!(MainDataSet = BuildDataSet(QStringLiteral("ДОК.ДОП.") + k)))
                return;
            // The second set is the document's table by default. "ОТЧЕТ.ПФР_АДВ_11" takes the
            // document itself instead, and the six listed АДВ_6 reports take the "ДОК.ДОПДОП."
            // table.
            QString second = QStringLiteral("ДОК.ТАБЛИЦА.") + k;
            if (ReportKey == QStringLiteral("ОТЧЕТ.ПФР_АДВ_11"))
                second = QStringLiteral("ДОКУМЕНТ.") + k;
            else if (QStringList{QStringLiteral("ОТЧЕТ.ПФР_АДВ_6_1"), QStringLiteral("ОТЧЕТ.ПФР_2010_АДВ_6_1"),
                                 QStringLiteral("ОТЧЕТ.ПФР_2010_АДВ_6_2"), QStringLiteral("ОТЧЕТ.ПФР_2010_АДВ_6_3"),
                                 QStringLiteral("ОТЧЕТ.ПФР_2010_АДВ_6_4"), QStringLiteral("ОТЧЕТ.ПФР_2010_АДВ_6_5")}
                         .contains(ReportKey))
                second = QStringLiteral("ДОК.ДОПДОП.") + k;
            if (!(DataSet2 = BuildDataSet(second)))
                return;
            if (!(DataSet4 = BuildDataSet(QStringLiteral("ДОКУМЕНТ.") + k)))
                return;
            static const QStringList fifth = {
                QStringLiteral("ОТЧЕТ.ПФР_2010_СЗВ_6_1"), QStringLiteral("ОТЧЕТ.ПФР_2010_СЗВ_6_2"),
                QStringLiteral("ОТЧЕТ.ПФР_2010_СЗВ_6_3"), QStringLiteral("ОТЧЕТ.ПФР_2010_СЗВ_6_4"),
                QStringLiteral("ОТЧЕТ.ПФР_2010_СПВ_1"),   QStringLiteral("ОТЧЕТ.ПФР_2010_СПВ_2"),
                QStringLiteral("ОТЧЕТ.НДФЛ_РЕЕСТР"),      QStringLiteral("ОТЧЕТ.ПФР_2010_РСВ_1")};
            if (fifth.contains(ReportKey) && !(DataSet5 = BuildDataSet(QStringLiteral("ДОК.ДОПДОП.") + k)))
                return;
            // The last set of the chain, needed by this one report, so nothing depends on whether
            // it was built.
            if (ReportKey == QStringLiteral("ОТЧЕТ.ПФР_2010_РСВ_1"))
                DataSet6 = BuildDataSet(QStringLiteral("ДОК.ДОПДП.") + k);
        }();
        Ready = true;
        // Execute falls back to this name when its caller passes none, so for these reports the
        // fallback is empty.
        WindowName.clear();
        return;
    }

    const QString declaration = PayrollDeclarationSet(ReportKey);
    if (!declaration.isEmpty()) {
        SetsConnectId = -1;
        // The declaration's own set is built only once the document journal has been.
        DataSet3 = BuildDataSet(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        if (DataSet3)
            DataSet2 = BuildDataSet(declaration);
        Ready = true;
        WindowName.clear();
        return;
    }

    const QString payrollMain = PayrollMainSet(ReportKey);
    if (!payrollMain.isEmpty()) {
        SetsConnectId = -1;
        // Replaces only the main table: "ОТЧЕТ.ТАБЕЛЬ" reads its parameters from its own key but
        // works on "РЕГИСТР.ТАБЕЛЬ_УЧЕТА_РВ".
        t = payrollMain;
        if (ReportKey == QStringLiteral("ОТЧЕТ.ТАБЕЛЬ")) {
            if (!(DataSet3 = BuildDataSet(QStringLiteral("РЕГИСТР.РАСЧЕТНЫЕ_ЛИСТКИ"))))
                return;
            DataSet3->AddCondition(QStringLiteral("ID_ = -1"), true);
            DataSet3->Open();
        }
    }
    // From here a set that cannot be built returns before Ready is set.
    if (!(DataSet2 = BuildDataSet(p)))
        return;
    if (!t.isEmpty() && !(MainDataSet = BuildDataSet(t)))
        return;
    if (ParamSetKey == QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА")) {
        if (!(DataSet3 = BuildDataSet(QStringLiteral("РЕГИСТР.ОС"))))
            return;
        if (!(DataSet4 = BuildDataSet(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"))))
            return;
    }
    Ready = true;
    // A register report keeps whatever window name it already had.
    if (!IsRegisterReport)
        WindowName = HandlerCode(DataSet2);
}

// ---------------------------------------------------------------------------------------------
// The parameter form

bool TDNReportCustom::Execute(const QString& windowName, bool batch)
{
    // BatchMode latches: once true, a later interactive call does not clear it. BatchRun follows
    // each call.
    if (!BatchMode)
        BatchMode = batch;
    BatchRun = batch;
    // A guarded pointer, because the form may be destroyed while its own action runs; it then
    // reads as null in the checks below.
    QPointer<QWidget> form;
    try {
        const QString key = FormKey();
        // A name given by the caller is stored and used without looking for an open window.
        // Otherwise an empty answer from ActivateOpenWindow ends the call before the access check
        // and before any form is created.
        if (!windowName.trimmed().isEmpty()) {
            WindowName = windowName;
        } else if (ActivateOpenWindow(QString(), QString(), QString(), QString(), WindowName).isEmpty()) {
            return false;
        }
        if (!ShellServices()->CheckReadAccess(ObjectKey))
            return false;
        form = FormReportFactory().CreateReportForm(key, this, ImageIndex, Title);
        if (!form)
            return false;
        if (batch) {
            // trigger() runs directly connected handlers before it returns, so the form is closed
            // only after they finish.
            if (auto* run = form->findChild<QAction*>(QStringLiteral("cmdGetReport")))
                run->trigger();
            if (form) {
                // The form is held as a plain QWidget, so the flag is set as a property and, where
                // the class has it, as the member too. Both must be set before close().
                form->setProperty("CanClose", true);
                if (auto* mdi = qobject_cast<TCustomMDIForm*>(form.data()))
                    mdi->CanClose = true;
                form->close();
            }
        }
        return true;
    } catch (const EAbort&) {
        // After an exception the result tells whether the form exists: an abort before its
        // creation gives false, one during the run of a living form gives true.
        return !form.isNull();
    } catch (const std::exception&) {
        return !form.isNull();
    }
}

// ---------------------------------------------------------------------------------------------
// Building and showing

void TDNReportCustom::ShowStatus(const QString& text)
{
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(text);
}

QString TDNReportCustom::RunLine(const QString& what) const
{
    // With the title "Табель" and the text "построен" the line reads: Отчет "Табель" построен. An
    // untitled report is named by its key.
    return QStringLiteral("Отчет \"") + (Title.isEmpty() ? ReportKey : Title) + QStringLiteral("\" ") + what;
}

void TDNReportCustom::AddRunMessage(const QString& line)
{
    // Kept even when there is no context to show the message in.
    LastRunMessage = line;
    if (TDnDataContext* context = DnDataContext())
        context->AddMessage(line);
}

void TDNReportCustom::AddBrokenMessage()
{
    AddRunMessage(RunLine(QStringLiteral("не построен: прервано пользователем")));
}

QString TDNReportCustom::BuiltText(DnF1Book& b) const
{
    // The rows of every sheet: a sheet's last row is the last one the fill wrote on it.
    const int current = b.Sheet();
    // LastRow answers for the selected sheet, so each sheet is selected in turn and the caller's
    // sheet restored afterwards. Two sheets ending at rows 40 and 12 give "листов: 2, строк: 52".
    int rows = 0;
    for (int s = 1; s <= b.NumSheets(); ++s) {
        b.SetSheet(s);
        rows += b.LastRow();
    }
    b.SetSheet(current);
    const QString period = PeriodText.trimmed();
    return RunLine((period.isEmpty() ? QString() : period + QLatin1Char(' '))
                   + QStringLiteral("построен (листов: %1, строк: %2)").arg(b.NumSheets()).arg(rows));
}

// Returns false only when an exception ended the run. A break or a missing template counts as
// handled: it returns true and leaves a line in the message list.
bool TDNReportCustom::BuildReport(bool show)
{
    // A break during the computing step ends here, before a template is asked for.
    if (Broken) {
        AddBrokenMessage();
        return true;
    }
    LastFailure.clear();
    ShowStatus(ProgressCaption);
    ProgressCount = 0;
    // No whole percentage of a normal run equals -1, so the very first step writes its line even
    // at 0 percent.
    FShownPercent = -1;
    if (TemplateName.isEmpty() && ChooseTemplateHook)
        ChooseTemplateHook(ReportKey, TemplateName);
    if (TemplateName.isEmpty()) {
        AddRunMessage(RunLine(QStringLiteral("не построен: не выбрана печатная форма")));
        return true;
    }
    // TemplateName is cleared during the run so that the next one chooses afresh; this copy keeps
    // the name that was used.
    UsedTemplateName = TemplateName;
    bool result = true;
    QString outcome;   // the line of the message list: what was built, or why not
    // The override cursor belongs to QApplication, so it is skipped when only a core application
    // is running.
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A return inside the lambda abandons the fill but not the method: the protocol row,
        // cursor, book and messages below are still dealt with.
        [&] {
            // A book left by an earlier BuildReport(false) is filled again without loading the
            // template. BookCreatedNow records which case applies. For a new book the print values
            // are defined before it is created.
            if (!Book) {
                DefinePrintValues(QString());
                Book = DnF1Book::Create1(nullptr, TemplateName, this, true, ShowGrid);
                if (!Book->Created) {
                    // The message is composed before TemplateName is cleared, since it quotes the
                    // name.
                    outcome = RunLine(QStringLiteral("не построен: нет шаблона печатной формы \"") + TemplateName
                                      + QLatin1Char('"'));
                    TemplateName.clear();
                    return;
                }
                if (!BookFileName.isEmpty())
                    Book->FileName = BookFileName;
                BookCreatedNow = true;
            } else {
                BookCreatedNow = false;
            }
            TemplateName.clear();
            // The two performer fields are written only if the template defines them.
            if (Book->ValueExists(QStringLiteral("Исполнитель"))) {
                TAppConsoleCustom* console = Console();
                Book->SetValue(QStringLiteral("Исполнитель"), cds::Value(console ? console->CurrentUserName : QString()));
            }
            if (Book->ValueExists(QStringLiteral("ИсполнительДолжность")))
                Book->SetValue(QStringLiteral("ИсполнительДолжность"),
                               cds::Value(ShellServices()->UserField(QStringLiteral("_DLJ_"))));
            FillReport();
            // The break can arrive during the fill, because StepProgress pumps events. The partly
            // filled book is then neither counted nor shown.
            if (Broken)
                return;
            outcome = BuiltText(*Book);
            if (show)
                ShowBook(QString(), nullptr);
        }();
    } catch (const EAbort&) {
        result = false;
        // This text also serves as a marker: below it selects the cancellation message and
        // suppresses the error log and message box.
        LastFailure = QStringLiteral("Прервано");
    } catch (const std::exception& e) {
        // A failure while filling is shown and logged, not swallowed.
        result = false;
        const EDnError* own = dynamic_cast<const EDnError*>(&e);
        LastFailure = own ? own->Message() : QString::fromUtf8(e.what());
    }
    // The protocol row of the run is closed whatever happened.
    if (ProtocolRowId != -1) {
        if (auto* protocol = qobject_cast<TJournalProtocol*>(ShellServices()->SessionProtocol()))
            protocol->LogReportRun(this, 13, ProtocolRowId);
        ProtocolRowId = -1;
    }
    // Reached after a caught exception as well, so each override has its restore. It also comes
    // before the message box below, which therefore appears without the wait cursor.
    if (gui)
        QApplication::restoreOverrideCursor();
    // The book survives only a BuildReport(false) that ended without a break or an exception.
    // After ShowBook it is deleted at once, so a viewer must not hold on to a reference to it.
    if (show || Broken || !result) {
        if (Book) {
            DnF1Book::Cleanup(Book);
            delete Book;
            Book = nullptr;
        }
    }
    TemplateName.clear();
    ShowStatus(QString());
    // One line per run, by priority: break, failure, then outcome. The list gets only the first
    // line of a failure, while the log and the box get the full text.
    if (Broken || LastFailure == QStringLiteral("Прервано"))
        AddBrokenMessage();
    else if (!result)
        AddRunMessage(RunLine(QStringLiteral("не построен: ") + LastFailure.section(QLatin1Char('\n'), 0, 0).trimmed()));
    else if (!outcome.isEmpty())
        AddRunMessage(outcome);
    if (!result && LastFailure != QStringLiteral("Прервано")) {
        const QString text = QStringLiteral("Ошибка при построении отчета \"") + (Title.isEmpty() ? ReportKey : Title)
                             + QStringLiteral("\":\r\n") + LastFailure;
        if (TDnDataContext* context = DnDataContext())
            context->WriteErrorLog(text);
        ShowMessageBox(text, QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    return result;
}

// A null book means the report's own, and an empty caption means its title.
void TDNReportCustom::ShowBook(const QString& caption, DnF1Book* book)
{
    if (Broken)
        return;
    DnF1Book* b = book ? book : Book;
    if (!b)
        return;
    const QString title = caption.isEmpty() ? Title : caption;
    if (b->NumSheets() == 1 && !AlwaysShowTabs)
        b->SetShowTabs(false);
    else
        b->SetShowTabs(true);
    // Cleared first, so it stays null when the book goes to the spreadsheet program or no editor
    // window is created.
    LastEditor = nullptr;
    if (ObjectKey == QStringLiteral("ОТЧЕТ.РЛ") && DataSet2
        && DataSet2->GetFieldValue(QStringLiteral("_ISTOEXCEL_")).toString().trimmed() == QStringLiteral("1")) {
        ShowInSpreadsheetProgram(*b);
        return;
    }
    TMDIFormParams params;
    params.Owner = this;
    params.Caption = title;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // A fresh serial makes a new window name for every book: serial 7 gives "B7".
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    QWidget* window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    auto* editor = qobject_cast<TTableEditorForm*>(window);
    if (!editor)
        return;
    // The mode is set before the book is handed over.
    editor->SetHandTableMode(ReportKey == QStringLiteral("ОТЧЕТ.КУДИР_2013"));
    editor->ShowBook(*b);
    LastEditor = editor;
}

// A failure here shows its own message and does not touch LastFailure, so BuildReport still
// reports the book as built.
void TDNReportCustom::ShowInSpreadsheetProgram(DnF1Book& book)
{
    TAppConsoleCustom* console = Console();
    QString folder = console && console->Config() ? console->Config()->FormsOutDir : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // With no configured folder the file goes to the current directory. mkpath also creates
    // missing parent folders.
    QDir().mkpath(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString file =
        folder + QStringLiteral("bookfile_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
        + QStringLiteral(".xls");
    // Stored before writing, so it names the attempted path even when the write fails.
    LastSpreadsheetFile = file;
    bool opened = false;
    try {
        uXlsBinding::RegisterFileFormats();   // the Excel writers of the engine
        book.WriteEx(file, F1::FileExcel97);
        // The path is made absolute because a URL built from a relative path would stay relative.
        // An unset hook counts as not opened.
        opened = OpenFileHook && OpenFileHook(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened)
        ShowMessageBox(QStringLiteral("Ошибка! Не удалось запустить табличный редактор Excel!"), QStringLiteral("Контроль"),
                       MB_ICONERROR);
}

void TDNReportCustom::StepProgress()
{
    ++ProgressCount;
    // Without a total there is no percentage; the step is counted, but nothing is shown and no
    // events are pumped.
    if (ProgressTotal == 0)
        return;
    // The text changes only with the whole percentage; the line is repainted and the events
    // pumped (so that Ctrl+C can arrive) when it changes, or at least every tenth of a second.
    const qint64 percent = qint64(ProgressCount) * 100 / ProgressTotal;
    // With a total of 2000, steps 1 to 19 all give 0 percent and step 20 gives 1. Repeats of the
    // same percentage return here unless the pump is due.
    if (percent == FShownPercent && !FPump.Due())
        return;
    FShownPercent = percent;
    // The extra 8 characters cover the longest normal ending, " - 100%", which takes 7.
    const auto build = [this, percent] {
        QString line;
        line.reserve(ProgressCaption.size() + 8);
        line.append(ProgressCaption).append(QLatin1String(" - ")).append(QString::number(percent)).append(u'%');
        return line;
    };
    // More steps than announced are possible: step 210 of 200 gives 105, which has no slot in the
    // cache, so its line is built each time.
    if (percent < 0 || percent > 100) {
        ShowStatus(build());
    } else {
        // One slot for each value from 0 to 100. A changed caption empties them all, because every
        // stored line begins with the caption.
        if (FProgressLines.empty() || FProgressLinesCaption != ProgressCaption) {
            FProgressLinesCaption = ProgressCaption;
            FProgressLines.assign(101, QString());
        }
        QString& line = FProgressLines[size_t(percent)];
        // A null string marks a slot not yet built, so each line is composed once per caption.
        if (line.isNull())
            line = build();
        ShowStatus(line);
    }
    // Event handlers run inside this call, so Broken and other members may have changed when it
    // returns.
    FPump();
}

// The count is the total wanted, with the original section included: 3 adds two copies, and 1
// passes zero to both calls.
void TDNReportCustom::WidenColumnSection(const QStringList& rowSections, const QString& columnSection, int count,
                                         DnF1Book* book)
{
    DnF1Book* b = book ? book : Book;
    if (!b)
        return;
    // The inserted blocks look like the section they copy.
    for (const QString& row : rowSections) {
        // The copies have to be inserted before the next call can format them.
        b->InsertColumnSection(row, columnSection, true, false, count - 1);
        b->FormatColumnCopies(row, columnSection, count - 1);
    }
}

void TDNReportCustom::ReloadTemplate()
{
    // Does nothing until a book has been created.
    if (Book)
        Book->ReloadTemplate();
}

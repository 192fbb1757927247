// The handlers of the main window's commands.
#include "shell/mainwindow/uAppConsoleForm.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uModalFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace uAppConsoleFormCommands {

// A modal processing or service form: right, conditions, form class, title of the messages.
struct TModalCommand
{
    // Command object name. The Find functions compare it exactly, case included.
    const char* Name;
    QStringList Rights;   // write rights; the first granted one lets the command go on
    // Refuses the command while the MDI area still holds a subwindow, minimised ones included.
    bool NoWindow;
    // Refuses the command unless the services report exclusive mode.
    bool Exclusive;
    // Class name under which the modal form factory is asked for the dialog; a class it cannot
    // create ends the command silently.
    const char* FormClass;
    // UTF-8 title of the refusal messages. It may stay empty when neither condition above is set,
    // as in the cmdSetRefShablon row, because no message is shown then.
    const char* Title;
};

// Supplies the rows that cmdRunProcExecute works from. A new modal command with the usual checks
// needs a row here and no handler of its own.
const std::vector<TModalCommand>& ModalCommands()
{
    // Built on the first call and kept until the program ends, so the row pointers handed out by
    // FindModalCommand stay valid.
    static const std::vector<TModalCommand> rows = {
        {"cmdRunProc0101", {QStringLiteral("ОБРАБОТКА.ПРОВЕДЕНИЕ_ДОКУМЕНТОВ")}, true, false, "TMakeActionsForm",
         "Управление итогами"},
        {"cmdRunProc0102", {QStringLiteral("ОБРАБОТКА.УПРАВЛЕНИЕ_ИТОГАМИ")}, true, true, "TCheckBTotalsForm",
         "Управление итогами"},
        {"cmdRunProc0103", {QStringLiteral("ОБРАБОТКА.УДАЛЕНИЕ_ОБЬЕКТОВ")}, true, false, "TDeleteMarkObjectsForm",
         "Управление итогами"},
        {"cmdRunProc0105",
         {QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_МАТЕРИАЛЫ"), QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_НОМЕНКЛАТУРА"),
          QStringLiteral("ОБРАБОТКА.РАСЧЕТ_РЕГИСТРОВ_ОС")},
         true, false, "TCheckSCardRegisterForm", "Управление итогами"},
        {"cmdRunProc0106",
         {QStringLiteral("ОБРАБОТКА.РАСЧЕТ_СРЕДНЕЙ_МАТЕРИАЛЫ"), QStringLiteral("ОБРАБОТКА.РАСЧЕТ_СРЕДНЕЙ_НОМЕНКЛАТУРА")},
         true, false, "TCountSredSKForm", "Управление итогами"},
        {"cmdRunProc0107", {QStringLiteral("ОБРАБОТКА.ФОРМИРОВАНИЕ_КПП")}, true, false, "TBuildNDSBook", "Обработка"},
        {"cmdRunProc0110", {QStringLiteral("ОБРАБОТКА.ИМПОРТ_СПРАВОЧНИКА_НОМЕНКЛАТУРЫ")}, true, false,
         "TCheckImportNomReferenceForm", "Управление итогами"},
        {"cmdRunService0106", {QStringLiteral("СЕРВИС.КОНВЕРТЕР_ТАБЛИЦ")}, true, false, "TConvertTableForm", "Конвертер"},
        {"cmdRunService0108", {QStringLiteral("СЕРВИС.ПРОВЕРКА_ЦЕЛОСТНОСТИ")}, true, true, "TCheckSystemForm", "Проверка"},
        {"cmdNPSBudjet", {QStringLiteral("ОБРАБОТКА.ПЕРЕХОД_НА_НОВЫЙ_ПС_БЮДЖЕТ")}, true, true, "TConvertPSBudjetForm",
         "Управление итогами"},
        {"cmdClosePeriod", {QStringLiteral("ОБРАБОТКА.УДАЛЕНИЕ_ДАННЫХ_ПЕРИОДА")}, true, true, "TDeletePeriodForm",
         "Управление итогами"},
        {"cmdSetRefShablon", {QStringLiteral("СЕРВИС.ФОРМИРОВАНИЕ_ШАБЛОНОВ")}, false, false, "TSetRefShablonForm", ""},
    };
    return rows;
}

// A service window: right (read or write, or none), window name, form class, caption.
struct TServiceWindow
{
    const char* Name;
    // Name of the access right in UTF-8; an empty string means that RunServiceWindow makes no
    // check.
    const char* Right;
    // Chooses between the write check and the read check; without meaning when Right is empty.
    bool WriteRight;
    // Name handed to ActivateOpenWindow before a window is created, so it has to differ from row
    // to row. The class need not: LocalOptions and CommonOptions share TCommonOptionsForm.
    const char* WindowName;
    const char* FormClass;
    const char* Caption;
};

// Supplies the rows for RunServiceWindow. The cmdRunProc0111 row carries no right because
// cmdRunProc0111Execute checks the right, the exclusive mode and the open windows before it asks
// for the window.
const std::vector<TServiceWindow>& ServiceWindows()
{
    static const std::vector<TServiceWindow> rows = {
        {"cmdUserParameters", "", false, "LocalOptions", "TCommonOptionsForm", "Пользовательские настройки"},
        {"cmdGlobalParameters", "ОБЩИЕ_НАСТРОЙКИ", false, "CommonOptions", "TCommonOptionsForm", "Общие настройки"},
        {"cmdImportRef", "СЕРВИС.ИМПОРТ_СПРАВОЧНИКОВ", true, "ImportReferens", "TImportReferens", "Импорт справочников"},
        {"cmdAbout", "", false, "AboutProgramForm", "TAboutProgramForm", "О программе"},
        {"cmdCalendar", "", false, "MonthCalendarForm", "TMonthCalendarForm", "Календарь"},
        {"cmdUserMonitor", "", false, "ActiveUsersForm_", "TActiveUsersForm", "Активные пользователи"},
        {"cmdExportInBank", "СЕРВИС.ВЫГРУЗКА_В_БАНК", true, "ExportInBank", "TExportInBank", "Экспорт в банк"},
        {"cmdCheckReference", "СЕРВИС.ПРОВЕРКА_СОСТОЯНИЯ_СПРАВОЧНИКОВ", true, "CheckReferenceForm",
         "TCheckReferenceForm", "Проверка справочников"},
        {"cmdCheckForm", "СЕРВИС.ПРОВЕРКА_СОСТОЯНИЯ_СПРАВОЧНИКОВ", true, "CheckFormForm", "TCheckFormForm",
         "Проверка форм отчетности"},
        {"cmdAboutSystem", "", false, "AboutSystemForm", "TAboutSystemForm", "О системе"},
        {"cmdRunProc0111", "", false, "CheckAnalitForm", "TCheckAnalitForm", "Замена аналитики"},
    };
    return rows;
}

// Linear search by exact name. The result points into the static table, so the caller must not
// delete it; null means that the command is no service window.
const TServiceWindow* FindServiceWindow(const QString& name)
{
    for (const TServiceWindow& row : ServiceWindows())
        if (name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

// Same search over the modal table. ExecuteCommand and cmdRunServiceExecute use the null result to
// tell whether cmdRunProcExecute knows the command.
const TModalCommand* FindModalCommand(const QString& name)
{
    for (const TModalCommand& row : ModalCommands())
        if (name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

// An action without the ImageIndex property gives 0, the same as a null action, because an invalid
// QVariant converts to 0.
int ImageIndexOf(QAction* command)
{
    return command ? command->property("ImageIndex").toInt() : 0;
}

// Runs an operation of the active editor window by its slot name; true when it had one.
bool InvokeOnEditor(QWidget* window, const char* member)
{
    // The null test comes first, so no call is made without a window. The member is looked up by
    // name at run time and must be a slot or invokable method that takes no arguments; otherwise
    // the result is false.
    return window && QMetaObject::invokeMethod(window, member);
}

} // namespace uAppConsoleFormCommands

using namespace uAppConsoleFormCommands;

// Central dispatch of the commands. The catalogue entry is found by the action's object name, then
// the family decides; commands of the Single family are told apart by name, first in the three
// handler tables, then in the service-window and modal tables, and last in the chain of
// comparisons. A name that matches nowhere does nothing.
void TAppConsoleForm::ExecuteCommand(QAction* command)
{
    if (!command)
        return;
    // The object name is the key, not the caption, so captions can change freely while a renamed
    // action would no longer be found.
    const TCommandDef* def = FindCommand(command->objectName());
    if (!def)
        return;
    // A named local, so it lives until the handler has returned or thrown; an unnamed temporary
    // would be destroyed at the end of this statement.
    const TRunningCommand running(command->text());
    const QString name = def->Name;
    using TWithCommand = void (TAppConsoleForm::*)(QAction*);
    // Families whose members share one handler. The handler gets the action itself because it
    // reads the number, tag or image index from it.
    static const std::map<TCommandFamily, TWithCommand> families = {
        {TCommandFamily::RunDir, &TAppConsoleForm::cmdRunDirectoryExecute},
        {TCommandFamily::JurDoc, &TAppConsoleForm::cmdJurDocExecute},
        {TCommandFamily::RunReport, &TAppConsoleForm::cmdRunReportExecute},
        {TCommandFamily::Register, &TAppConsoleForm::cmdRegisterExecute},
        {TCommandFamily::RegisterKAG, &TAppConsoleForm::cmdRegisterKAGExecute},
        {TCommandFamily::RegisterKAGSverka, &TAppConsoleForm::cmdRegisterKAGSverkaExecute},
        {TCommandFamily::TaxAccount, &TAppConsoleForm::cmdNalogRegisterExecute},
        {TCommandFamily::RunService, &TAppConsoleForm::cmdRunServiceExecute},
        {TCommandFamily::RunProc, &TAppConsoleForm::cmdRunProcExecute},
    };
    // The family goes before the name: a command of one of these families does not reach the name
    // tables below, even if its name stands in one of them.
    if (auto family = families.find(def->Family); family != families.end()) {
        (this->*family->second)(command);
        return;
    }
    if (def->Family != TCommandFamily::Single)
        return;   // the slots of "Действия" and the place-holders have no handler
    using TSimple = void (TAppConsoleForm::*)();
    // Handlers that need nothing from the action. The tables hold member pointers, not bound
    // objects, so one static copy serves whichever window runs the command.
    static const QHash<QString, TSimple> simple = {
        {QStringLiteral("cmdFileNew"), &TAppConsoleForm::cmdFileNewExecute},
        {QStringLiteral("cmdFileOpen"), &TAppConsoleForm::cmdFileOpenExecute},
        {QStringLiteral("cmdFileClose"), &TAppConsoleForm::cmdFileCloseExecute},
        {QStringLiteral("cmdFileSave"), &TAppConsoleForm::cmdFileSaveExecute},
        {QStringLiteral("cmdFileSaveAs"), &TAppConsoleForm::cmdFileSaveAsExecute},
        {QStringLiteral("cmdFilePreview"), &TAppConsoleForm::cmdFilePreviewExecute},
        {QStringLiteral("cmdPrint"), &TAppConsoleForm::cmdPrintExecute},
        {QStringLiteral("cmdPagePrintSetup"), &TAppConsoleForm::cmdPagePrintSetupExecute},
        {QStringLiteral("cmdCustomizeDlg"), &TAppConsoleForm::cmdCustomizeDlgExecute},
        {QStringLiteral("cmdFontEdit"), &TAppConsoleForm::cmdFontEditExecute},
        {QStringLiteral("cmdColorEdit"), &TAppConsoleForm::cmdColorEditExecute},
        {QStringLiteral("cmdBackColorEdit"), &TAppConsoleForm::cmdBackColorEditExecute},
        {QStringLiteral("cmdCalc"), &TAppConsoleForm::cmdCalcExecute},
        {QStringLiteral("cmdLock"), &TAppConsoleForm::cmdLockExecute},
        {QStringLiteral("cmdRunRefreshOpenDefaultDS"), &TAppConsoleForm::cmdRunRefreshOpenDefaultDSExecute},
        {QStringLiteral("cmdMonitor"), &TAppConsoleForm::cmdMonitorExecute},
    };
    // Handlers that still need the action, for its image index or its caption.
    static const QHash<QString, TWithCommand> withCommand = {
        {QStringLiteral("cmdAccount"), &TAppConsoleForm::cmdAccountExecute},
        {QStringLiteral("cmdEnumeration"), &TAppConsoleForm::cmdEnumerationExecute},
        {QStringLiteral("cmdDirCatalogue"), &TAppConsoleForm::cmdDirCatalogueExecute},
        {QStringLiteral("cmdJournalEntries"), &TAppConsoleForm::cmdJournalEntriesExecute},
        {QStringLiteral("cmdRegisterBItog"), &TAppConsoleForm::cmdRegisterBIExecute},
        {QStringLiteral("cmdProtocol"), &TAppConsoleForm::cmdProtocolExecute},
    };
    // Command name to the service keyword passed to RunInternetService.
    static const QHash<QString, QString> internet = {
        {QStringLiteral("cmdWriteLetter"), QStringLiteral("ПИСЬМО")},
        {QStringLiteral("cmdCheckUpdate"), QStringLiteral("ОБНОВЛЕНИЕ")},
        {QStringLiteral("cmdURLGoToSite"), QStringLiteral("САЙТ")},
        {QStringLiteral("cmdURLGoToForum"), QStringLiteral("ФОРУМ")},
        {QStringLiteral("cmdURLGoToAskQuestion"), QStringLiteral("ВОПРОС")},
    };
    // The iterator is dereferenced to a member pointer, which is then applied to this window. The
    // order of the branches matters if a name is ever entered in two tables: the first match wins.
    if (auto it = simple.constFind(name); it != simple.constEnd()) {
        (this->**it)();
    } else if (auto it2 = withCommand.constFind(name); it2 != withCommand.constEnd()) {
        (this->**it2)(command);
    } else if (auto it3 = internet.constFind(name); it3 != internet.constEnd()) {
        RunInternetService(*it3);
    } else if (FindServiceWindow(name)) {
        RunServiceWindow(name);
    } else if (FindModalCommand(name)) {
        // Single commands such as cmdClosePeriod take the same path of rights and conditions as
        // the numbered processings.
        cmdRunProcExecute(command);
    } else if (name == QLatin1String("cmdQuickStart")) {
        ShowQuickStartForKind(ShellServices()->ApplicationKind());
    } else if (name == QLatin1String("cmdRunUpgrade")) {
        OpenUpgradeWindow();
    } else if (name == QLatin1String("cmdFileExit")) {
        // Goes through closeEvent like the window's own close button, so the closing can still be
        // refused there.
        close();
    } else if (name == QLatin1String("cmdFileRun")) {
        // The file the user picks is opened by the desktop with its own program.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Выполнить"));
        // Empty when the user cancelled the dialog.
        if (!file.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } else if (name == QLatin1String("cmdWindowCascade")) {
        ctMdiArea->cascadeSubWindows();
    } else if (name == QLatin1String("cmdWindowTileHorizontal")) {
        // The argument names the direction of stacking, not the shape of the windows: horizontal
        // tiling gives full-width windows one above the other, hence Qt::Vertical. The vertical
        // command below is the mirror case.
        TileWindows(Qt::Vertical);
    } else if (name == QLatin1String("cmdWindowTileVertical")) {
        TileWindows(Qt::Horizontal);
    } else if (name == QLatin1String("cmdWindowArrange")) {
        // Leaves the arrangement to Qt's own grid, which TileWindows does not use.
        ctMdiArea->tileSubWindows();
    } else if (name == QLatin1String("cmdWindowMinimizeAll")) {
        for (QMdiSubWindow* sub : ctMdiArea->subWindowList())
            sub->showMinimized();
    } else if (name == QLatin1String("cmdWindowClose")) {
        cmdFileCloseExecute();
    } else if (name == QLatin1String("cmdHelpContents") || name == QLatin1String("cmdHelpOnHelp")) {
        // 11 is none of the codes that cmdHelpExecute treats specially (1, 2, 15), so it leads to
        // the default topic.
        cmdHelpExecute(11, 0, true);
    } else if (name == QLatin1String("cmdHelpTopicSearch") || name == QLatin1String("cmdHelpContextAction")) {
        // 15 asks for a topic by context id, here with id 0. The last argument makes a failure
        // visible to the user.
        cmdHelpExecute(15, 0, true);
    }
}

void TAppConsoleForm::TileWindows(Qt::Orientation stacking)
{
    // Minimised windows are left out, so they keep their icons and take no share of the area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : ctMdiArea->subWindowList())
        if (!sub->isMinimized())
            windows << sub;
    // Also keeps the divisions by n below away from zero.
    if (windows.isEmpty())
        return;
    const QSize area = ctMdiArea->viewport()->size();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // Takes a maximised window out of that state first, so that the geometry is given to a
        // normal window.
        windows[i]->showNormal();
        if (stacking == Qt::Vertical)   // one above the other
            windows[i]->setGeometry(0, i * area.height() / n, area.width(), area.height() / n);
        else                            // side by side
            windows[i]->setGeometry(i * area.width() / n, 0, area.width() / n, area.height());
    }
}

// ---- family handlers ----

void TAppConsoleForm::cmdRunDirectoryExecute(QAction* command)
{
    bool ok = false;
    // Skips the first nine characters of the object name and reads the number behind them, so the
    // name itself is part of the command's data and must keep its digits in that place.
    const int number = CommandNumberFromName(command->objectName(), 9, &ok);
    // A name without a number is reported as an exception that quotes the four characters in the
    // number's place. ExecuteCommand does not catch it, so it goes on to whoever triggered the
    // command.
    if (!ok)
        throw EDnError(QStringLiteral("'") + command->objectName().mid(9, 4)
                       + QStringLiteral("' is not a valid integer value"));
    RunReferenceByNumber(this, number, ImageIndexOf(command));
}

void TAppConsoleForm::cmdJurDocExecute(QAction* command)
{
    bool ok = false;
    // Same name layout as for the references: the number begins at index 9.
    const int number = CommandNumberFromName(command->objectName(), 9, &ok);
    if (!ok)
        throw EDnError(QStringLiteral("'") + command->objectName().mid(9, 4)
                       + QStringLiteral("' is not a valid integer value"));
    RunJournalByNumber(this, number, ImageIndexOf(command));
}

void TAppConsoleForm::cmdRunReportExecute(QAction* command)
{
    // The report number comes from the Tag property rather than from the name; an action without
    // it would ask for number 0.
    RunReportByNumber(this, command->property("Tag").toInt(), ImageIndexOf(command), false);
}

void TAppConsoleForm::cmdRegisterExecute(QAction* command)
{
    // Registers too are found by the action's Tag, so the tag has to be set when the action is
    // created.
    RunRegisterByNumber(this, command->property("Tag").toInt(), ImageIndexOf(command));
}

void TAppConsoleForm::cmdRegisterKAGExecute(QAction* command)
{
    OpenCounterpartyRegister(this, command->property("Tag").toInt(), ImageIndexOf(command));
}

void TAppConsoleForm::cmdRegisterKAGSverkaExecute(QAction* command)
{
    OpenReconciliationRegister(this, command->property("Tag").toInt(), ImageIndexOf(command));
}

void TAppConsoleForm::cmdNalogRegisterExecute(QAction* command)
{
    // The four tax-accounting journals (0101..0104) have no register of their own.
    RunTaxRegisterByNumber(this, command->property("Tag").toInt(), command->text());
}

void TAppConsoleForm::cmdAccountExecute(QAction* command)
{
    OpenChartOfAccounts(this, ImageIndexOf(command));
}

void TAppConsoleForm::cmdEnumerationExecute(QAction* command)
{
    OpenEnumerationBook(this, ImageIndexOf(command));
}

void TAppConsoleForm::cmdDirCatalogueExecute(QAction* command)
{
    OpenReferenceCatalogue(this, ImageIndexOf(command));
}

void TAppConsoleForm::cmdJournalEntriesExecute(QAction* command)
{
    OpenEntriesJournal(this, ImageIndexOf(command));
}

void TAppConsoleForm::cmdRegisterBIExecute(QAction* command)
{
    OpenBookkeepingTotals(this, ImageIndexOf(command));
}

void TAppConsoleForm::cmdRunServiceExecute(QAction* command)
{
    bool ok = false;
    // "cmdRunService" has 13 characters, so cmdRunService0106 gives 106. The leading zero is lost,
    // which is why the comparisons below use three digits.
    const int number = CommandNumberFromName(command->objectName(), 13, &ok);
    // Opens a window of its own kind and is handled before the dialogs; no access right is asked
    // for here.
    if (number == 104) {
        OpenDatabaseStructure(this, 104, ImageIndexOf(command));
        return;
    }
    // The three numbers that share the TReindexForm dialog, each with its own write right.
    static const QHash<int, QString> reindexRights = {
        {101, QStringLiteral("СЕРВИС.ПЕРЕИНДЕКСАЦИЯ")},
        {102, QStringLiteral("СЕРВИС.ОПТИМИЗАЦИЯ")},
        {105, QStringLiteral("СЕРВИС.КОПИЯ_ДАННЫХ")},
    };
    if (reindexRights.contains(number)) {
        if (!ShellServices()->CheckWriteAccess(reindexRights.value(number)))
            return;
        // The command's caption is passed along, so the shared dialog can be told apart by the
        // user.
        QDialog* form = ModalFormFactory().CreateForm(QStringLiteral("TReindexForm"), this, command->text());
        if (!form)
            return;
        // Tells the shared dialog which of the three operations was chosen. It has to be set
        // before the modal run, since the dialog is gone afterwards.
        form->setProperty("Tag", number);
        ModalExec(form);
        // The form belongs to this method once ModalExec is back. Deleting it here keeps dialogs
        // from piling up as children of the main window.
        delete form;
        return;
    }
    // Numbers such as 106 and 108 stand in the modal table and go on from there. The test keeps
    // other numbers silent, because cmdRunProcExecute would report an unknown command as not
    // available.
    if (FindModalCommand(command->objectName()))
        cmdRunProcExecute(command);
}

bool TAppConsoleForm::NoWindowsOpen(const QString& title)
{
    // Counts every subwindow of the area, minimised ones too, so a window reduced to its icon also
    // blocks the processing.
    if (ctMdiArea->subWindowList().isEmpty())
        return true;
    ShowMessageBoxStr(QStringLiteral("Закройте все открытые окна!"), title, MB_ICONERROR);
    return false;
}

bool TAppConsoleForm::ExclusiveOrSay(const QString& title)
{
    // Only asks for the mode and reports its absence; it does not switch to exclusive mode.
    if (ShellServices()->ExclusiveMode())
        return true;
    ShowMessageBoxStr(QStringLiteral("Требуется работа в монопольном режиме!"), title, MB_ICONERROR);
    return false;
}

int TAppConsoleForm::ModalExec(QDialog* dialog)
{
    // With the hook set no event loop runs here. Its true and false are mapped to the dialog
    // codes, so callers see the same kind of result either way.
    if (ExecModalHook)
        return ExecModalHook(dialog) ? QDialog::Accepted : QDialog::Rejected;
    return dialog->exec();
}

// Runs a processing with a modal form: find the row, check the rights, then the open windows, then
// the exclusive mode, and create the form last, so that a refusal leaves nothing to clean up. It
// also serves the cmdRunService and single commands that have a row in the modal table.
void TAppConsoleForm::cmdRunProcExecute(QAction* command)
{
    const QString name = command->objectName();
    // Opens an MDI window instead of a modal form and has no row in the modal table, so it must
    // branch off before the search.
    if (name == QLatin1String("cmdRunProc0111")) {
        cmdRunProc0111Execute();
        return;
    }
    const TModalCommand* row = FindModalCommand(name);
    if (!row) {
        ShowObjectNotAvailable(command->text());   // "Обмен данными" has no processing behind it
        return;
    }
    TShellServices* services = ShellServices();
    bool granted = false;
    // The earlier rights are asked with HasWriteRight and the last one with CheckWriteAccess, so
    // the latter runs once at most and only after the others were refused. For cmdRunProc0105 with
    // three rights, i = 0 and 1 use HasWriteRight and i = 2 uses CheckWriteAccess; a single right
    // goes straight to CheckWriteAccess. An empty list would leave granted false and block the
    // command.
    for (int i = 0; i < row->Rights.size() && !granted; ++i)
        granted = i + 1 < row->Rights.size() ? services->HasWriteRight(row->Rights[i])
                                             : services->CheckWriteAccess(row->Rights[i]);
    if (!granted)
        return;
    const QString title = QString::fromUtf8(row->Title);
    // Each condition is asked only when the row demands it. A user who fails both sees one message
    // at a time, the open windows first.
    if (row->NoWindow && !NoWindowsOpen(title))
        return;
    if (row->Exclusive && !ExclusiveOrSay(title))
        return;
    QDialog* form = ModalFormFactory().CreateForm(QString::fromLatin1(row->FormClass), this, command->text());
    if (!form)
        return;
    // The form may be deleted while its modal loop runs, for instance by a delete-on-close
    // attribute. The guard then turns null and the block below is left out, which prevents a
    // second delete.
    QPointer<QDialog> guard = form;
    ModalExec(form);
    if (guard) {
        // Read from the living object, since the meta-object cannot be asked after the delete. It
        // is the real class of the form, not the name in the table row.
        const QString className = QString::fromLatin1(guard->metaObject()->className());
        delete guard.data();
        // Called after the form is gone and with its name only, because the follow-up step may
        // start another dialog.
        ComponentRemoved(className);
    }
}

void TAppConsoleForm::cmdRunProc0111Execute()
{
    // This is the sole right check for the command; RunServiceWindow leaves it out for this name.
    if (!ShellServices()->CheckWriteAccess(QStringLiteral("ОБРАБОТКА.ЗАМЕНА_АНАЛИТИКИ")))
        return;
    // The exclusive mode is tested before the open windows, the reverse of cmdRunProcExecute. The
    // || stops at the first refusal, so one message appears at most.
    if (!ExclusiveOrSay(QStringLiteral("Обработка")) || !NoWindowsOpen(QStringLiteral("Обработка")))
        return;
    RunServiceWindow(QStringLiteral("cmdRunProc0111"));
}

// Opens a service window by its table row: check the right, let ActivateOpenWindow settle the
// window name, then create the form through the MDI factory. A command without a row is ignored.
void TAppConsoleForm::RunServiceWindow(const QString& commandName)
{
    const TServiceWindow* row = FindServiceWindow(commandName);
    if (!row)
        return;
    TShellServices* services = ShellServices();
    const QString right = QString::fromUtf8(row->Right);
    // Rows without a right pass straight on. cmdRunProc0111 is excepted by name because its
    // handler has already made the check, so a right entered in its row would not be asked twice.
    if (!right.isEmpty() && commandName != QLatin1String("cmdRunProc0111")) {
        const bool granted = row->WriteRight ? services->CheckWriteAccess(right) : services->CheckReadAccess(right);
        if (!granted)
            return;
    }
    // An empty result means that there is nothing to create and the command ends; otherwise the
    // returned name is given to the new window.
    const QString name = ActivateOpenWindow(QString(), QString(), QString(), QString(), QString::fromLatin1(row->WindowName));
    if (name.isEmpty())
        return;
    MDIFormFactory().CreateForm(QString::fromLatin1(row->FormClass), this, QString::fromUtf8(row->Caption), -1, name,
                                QString(), QString());
}

void TAppConsoleForm::cmdProtocolExecute(QAction* command)
{
    if (!ShellServices()->CheckWriteAccess(QStringLiteral("СЕРВИС.ПРОТОКОЛ_ДЕЙСТВИЙ")))
        return;
    try {
        const TObjectKind* registered = ObjectKindOrReport(QStringLiteral("TJournalProtocol"), command->text());
        if (!registered)
            return;
        TOpenRequest request;
        // The request travels through both steps, so Create and Show see the same owner and image
        // index.
        request.Owner = this;
        request.ImageIndex = ImageIndexOf(command);
        // Copied, so that the creating and showing below work on one unchanged descriptor.
        const TObjectKind kind = *registered;
        // Guarded, because showing the protocol may already have deleted it; the delete further
        // down then meets a null pointer, which does nothing.
        QPointer<QObject> protocol = kind.Create(request);
        if (!protocol)
            return;
        // The icon is set before showing, and just for objects derived from the aggregate class;
        // others go on without it.
        if (auto* aggregate = qobject_cast<TDnCustomAggregate*>(protocol))
            aggregate->WindowIcon = request.ImageIndex;
        // A kind without a Show function, or one whose Show returns false, leaves an object nobody
        // displays, so it is deleted here.
        if (!kind.Show || !kind.Show(protocol, request))
            delete protocol.data();
    } catch (...) {
    }
}

// ---- the tool-bar customisation ----

void TAppConsoleForm::cmdCustomizeDlgExecute()
{
    // Everything below depends on this right. Past it, the method builds the whole dialog in code,
    // wires its controls directly to the tool bars, so that changes show at once, and leaves the
    // saving to ctCustomizeDlgClose.
    if (!ShellServices()->CheckWriteAccess(QStringLiteral("СЕРВИС.ПАНЕЛЬ_ИНСТРУМЕНТОВ")))
        return;
    // The session may run without a protocol; the start is then simply not logged.
    if (TCustomJournalProtocol* protocol = ShellServices()->SessionProtocol())
        protocol->LogEvent(QStringLiteral("Запуск"), QStringLiteral("Панель инструментов"), 16, -1, QString());
    // Removes the dialog of an earlier call, which is not deleted on closing. The QPointer is null
    // if it has gone already, and deleting null does nothing.
    delete ctCustomizeDlg;
    // A tool window above the frame and without a modal loop, so the tool bars stay visible and
    // usable while they are being changed.
    auto* dlg = new QDialog(this, Qt::Tool | Qt::WindowStaysOnTopHint);
    ctCustomizeDlg = dlg;
    dlg->setObjectName(QStringLiteral("ctCustomizeDlg"));
    dlg->setWindowTitle(QStringLiteral("Настройка"));
    auto* layout = new QVBoxLayout(dlg);
    auto* tabs = new QTabWidget(dlg);
    layout->addWidget(tabs);

    // "Панели": tick marks make the bars visible.
    auto* barsPage = new QWidget;
    auto* barsLayout = new QVBoxLayout(barsPage);
    barsLayout->addWidget(new QLabel(QStringLiteral("Панель"), barsPage));
    auto* barList = new QListWidget(barsPage);
    barList->setObjectName(QStringLiteral("ctBarList"));
    // The row in the list equals the index of the tool bar. The handlers below rely on this, so
    // the list must not be sorted.
    for (int i = 0; i < 4; ++i) {
        QToolBar* bar = ToolBar(i);
        auto* item = new QListWidgetItem(bar->windowTitle(), barList);
        // The third bar (index 2) gets no enabled flag, so the user sees its tick but cannot
        // change it.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | (i == 2 ? Qt::NoItemFlags : Qt::ItemIsEnabled));
        // isHidden tells whether the bar itself was hidden; isVisible would also be false while
        // the main window is not on screen.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    }
    // Connected after the list has been filled, so setting the first ticks does not switch the
    // bars. With the dialog as context object the connection ends when the dialog is deleted.
    connect(barList, &QListWidget::itemChanged, dlg, [this, barList](QListWidgetItem* item) {
        const int i = barList->row(item);
        // The third bar is left alone here as well, since its tick can still be changed by code,
        // as the reset does.
        if (i != 2)
            ToolBar(i)->setVisible(item->checkState() == Qt::Checked);
    });
    barsLayout->addWidget(barList);
    barsLayout->addWidget(new QLabel(QStringLiteral("(Метка делает панель видимой)"), barsPage));
    auto* reset = new QPushButton(QStringLiteral("Сброс"), barsPage);
    // Puts all four bars back to the entries of the built-in tool-bar tree. The result reaches the
    // saved set when the dialog closes.
    connect(reset, &QPushButton::clicked, dlg, [this, barList] {
        for (int i = 0; i < 4; ++i) {
            QToolBar* bar = ToolBar(i);
            // Takes the actions off the bar without deleting them; they remain in FActions and are
            // added again below.
            bar->clear();
            for (const QString& e : ToolBarTree()[i].Entries) {
                // A bar entry "|" stands for a separator. A name without an action is passed over,
                // so the remaining entries still appear.
                if (e == QLatin1String("|"))
                    bar->addSeparator();
                else if (QAction* a = Action(e))
                    bar->addAction(a);
            }
            // Shown directly rather than through the tick: the itemChanged handler skips the third
            // bar, and a row that is already ticked reports no change.
            bar->setVisible(true);
            barList->item(i)->setCheckState(Qt::Checked);
        }
    });
    barsLayout->addWidget(reset);
    auto* options = new QGroupBox(QStringLiteral("Опции панелей"), barsPage);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Видимость надписей"), options));
    auto* applyAll = new QCheckBox(QStringLiteral("Применить ко всем панелям"), options);
    applyAll->setEnabled(false);
    optionsLayout->addWidget(applyAll);
    barsLayout->addWidget(options);
    tabs->addTab(barsPage, QStringLiteral("Панели"));

    // "Действия": categories and their commands; the chosen command goes to the chosen bar.
    auto* actionsPage = new QWidget;
    auto* actionsLayout = new QVBoxLayout(actionsPage);
    auto* lists = new QHBoxLayout;
    auto* categories = new QListWidget(actionsPage);
    categories->setObjectName(QStringLiteral("ctCategories"));
    auto* commands = new QListWidget(actionsPage);
    commands->setObjectName(QStringLiteral("ctCommands"));
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Категории"), actionsPage));
    left->addWidget(categories);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Действия"), actionsPage));
    right->addWidget(commands);
    lists->addLayout(left);
    lists->addLayout(right);
    actionsLayout->addLayout(lists);
    QStringList categoryNames;
    // Collects each category once, in catalogue order. Slot entries and place-holders are left
    // out, so a category made up of nothing else does not appear.
    for (const TCommandDef& def : CommandCatalogue())
        if (def.Family != TCommandFamily::Slot && def.Family != TCommandFamily::Placeholder
            && !categoryNames.contains(def.Category))
            categoryNames << def.Category;
    categories->addItems(categoryNames);
    connect(categories, &QListWidget::currentTextChanged, dlg, [commands](const QString& category) {
        commands->clear();
        // Applies the same family filter as the category list, so slots and place-holders cannot
        // be offered through a category they share with real commands.
        for (const TCommandDef& def : CommandCatalogue())
            if (def.Category == category && def.Family != TCommandFamily::Slot
                && def.Family != TCommandFamily::Placeholder) {
                auto* item = new QListWidgetItem(def.Caption, commands);
                // The row shows the caption but carries the command name, which the add and remove
                // buttons need to find the action.
                item->setData(Qt::UserRole, def.Name);
            }
    });
    auto* target = new QComboBox(actionsPage);
    target->setObjectName(QStringLiteral("ctTargetBar"));
    // Filled in index order, so the combo box's current index can be passed to ToolBar as it is.
    for (int i = 0; i < 4; ++i)
        target->addItem(ToolBar(i)->windowTitle());
    auto* addButton = new QPushButton(QStringLiteral("Добавить на панель"), actionsPage);
    auto* separatorButton = new QPushButton(QStringLiteral("Разделитель на панель"), actionsPage);
    auto* removeButton = new QPushButton(QStringLiteral("Убрать с панели"), actionsPage);
    // Puts the shared action itself on the bar, so its enabled state and text follow the command.
    // A widget holds an action once: adding one that is already there moves it to the end of the
    // bar.
    connect(addButton, &QPushButton::clicked, dlg, [this, commands, target] {
        if (QListWidgetItem* item = commands->currentItem())
            if (QAction* a = Action(item->data(Qt::UserRole).toString()))
                ToolBar(target->currentIndex())->addAction(a);
    });
    connect(separatorButton, &QPushButton::clicked, dlg, [this, target] { ToolBar(target->currentIndex())->addSeparator(); });
    // Works on the command chosen in the list, not on a button chosen on the bar. Separators have
    // no entry in that list, so they go away through the reset.
    connect(removeButton, &QPushButton::clicked, dlg, [this, commands, target] {
        QToolBar* bar = ToolBar(target->currentIndex());
        QListWidgetItem* item = commands->currentItem();
        if (QAction* a = item ? Action(item->data(Qt::UserRole).toString()) : nullptr)
            bar->removeAction(a);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Панель"), actionsPage));
    buttons->addWidget(target);
    buttons->addWidget(addButton);
    buttons->addWidget(separatorButton);
    buttons->addWidget(removeButton);
    actionsLayout->addLayout(buttons);
    auto* description = new QGroupBox(QStringLiteral("Описание"), actionsPage);
    auto* descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->addWidget(new QLabel(
        QStringLiteral("Для добавления действия на панель просто перетащите мышкой действие на панель."), description));
    actionsLayout->addWidget(description);
    tabs->addTab(actionsPage, QStringLiteral("Действия"));

    // "Опции".
    auto* optionsPage = new QWidget;
    auto* optionsPageLayout = new QVBoxLayout(optionsPage);
    optionsPageLayout->addWidget(new QLabel(QStringLiteral("Персонализация меню"), optionsPage));
    optionsPageLayout->addWidget(new QCheckBox(QStringLiteral("Показывать в меню только часто используемые действия"), optionsPage));
    auto* resetUsage = new QPushButton(QStringLiteral("Сброс данных"), optionsPage);
    resetUsage->setEnabled(false);
    optionsPageLayout->addWidget(resetUsage);
    auto* other = new QLabel(QStringLiteral("Другое"), optionsPage);
    other->setFixedWidth(40);
    optionsPageLayout->addWidget(other);
    auto* largeIcons = new QCheckBox(QStringLiteral("Большие иконки"), optionsPage);
    largeIcons->setFixedWidth(150);
    // Switches all four bars at once: 32 by 32 when ticked, otherwise the current size of the
    // application's image list, which depends on the chosen font.
    connect(largeIcons, &QCheckBox::toggled, dlg, [this](bool on) {
        for (int i = 0; i < 4; ++i)
            ToolBar(i)->setIconSize(on ? QSize(32, 32) : QSize(AppImageList().Width, AppImageList().Height));
    });
    optionsPageLayout->addWidget(largeIcons);
    auto* showTips = new QCheckBox(QStringLiteral("Показывать типы на панелях"), optionsPage);
    showTips->setFixedWidth(200);
    showTips->setChecked(true);
    optionsPageLayout->addWidget(showTips);
    auto* shortcutTips = new QCheckBox(QStringLiteral("Показывать горячие клавиши в типах"), optionsPage);
    shortcutTips->setFixedWidth(250);
    optionsPageLayout->addWidget(shortcutTips);
    optionsPageLayout->addWidget(new QLabel(QStringLiteral("Анимация меню"), optionsPage));
    auto* animation = new QComboBox(optionsPage);
    animation->setEnabled(false);
    optionsPageLayout->addWidget(animation);
    tabs->addTab(optionsPage, QStringLiteral("Опции"));

    auto* close = new QPushButton(QStringLiteral("Закрыть"), dlg);
    close->setObjectName(QStringLiteral("ctCloseButton"));
    // Accepting hides the dialog and emits finished, which leads to ctCustomizeDlgClose.
    connect(close, &QPushButton::clicked, dlg, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // finished is also emitted when the dialog is rejected with Esc or by its frame, so the menu
    // is released and the bars are saved whichever way the user leaves.
    connect(dlg, &QDialog::finished, this, &TAppConsoleForm::ctCustomizeDlgClose);

    // The main menu stays disabled while bars are edited. show returns at once, so it is enabled
    // again in ctCustomizeDlgClose and not here.
    ctActionMainMenuBar->setEnabled(false);
    dlg->show();
}

void TAppConsoleForm::ctCustomizeDlgClose()
{
    // Counterpart of the disabling in cmdCustomizeDlgExecute; without it the main menu would stay
    // dead after the dialog.
    ctActionMainMenuBar->setEnabled(true);
    // Changes are already visible on the bars, so there is no cancelling: closing in whatever way
    // stores them. The dialog object itself stays until the next opening or the end of its parent.
    SaveToolBarSet();
}

// ---- appearance ----

int TAppConsoleForm::IconSizeForFont(int pointSize, bool smallIcons)
{
    // Small fonts keep 16 pixels, and so does a font sized in pixels, whose point size Qt reports
    // as -1.
    if (pointSize <= 10 || smallIcons)
        return 16;
    // Two pixels for each further point, up to 32: 11 points give 18, 12 give 20, 18 give 32, and
    // 20 would give 36 but stay at 32.
    return std::min(2 * pointSize - 4, 32);
}

void TAppConsoleForm::cmdFontEditExecute()
{
    TShellServices* services = ShellServices();
    // Without a stored user font the dialog starts from the window's present font.
    QFont font = services->UserFont.value_or(this->font());
    // Kept apart because the dialog overwrites font, and the comparison below needs the former
    // size.
    const int oldSize = font.pointSize();
    bool ok = false;
    // The hook changes the font in place and returns whether it was accepted, as the font dialog
    // does through ok.
    if (ChooseFontHook)
        ok = ChooseFontHook(font);
    else
        font = QFontDialog::getFont(&ok, font, this);
    if (!ok)
        return;
    services->UserFont = font;
    // The images are built again only for a new size; another typeface of the same size leaves the
    // list as it is.
    if (font.pointSize() != oldSize) {
        const int size = IconSizeForFont(font.pointSize(),
                                         services->UserOption(QStringLiteral("_ISSCICONS_")) == QLatin1String("1"));
        TAppImageList& list = AppImageList();
        // The new size is set before the list is emptied and refilled, so that the refill meets
        // the new dimensions.
        list.Width = list.Height = size;
        list.Clear();
        FillImageListFromGraphics(list);
    }
    setFont(font);
    ctActionMainMenuBar->setFont(font);
    for (int i = 0; i < 4; ++i) {
        QToolBar* bar = ToolBar(i);
        bar->setFont(font);
        // Ten pixels of room around the icon, so 20-pixel icons give a bar of 30. Setting the same
        // minimum and maximum fixes the height whatever the font asks for.
        const int h = AppImageList().Height + 10;
        bar->setIconSize(QSize(AppImageList().Width, AppImageList().Height));
        bar->setMinimumHeight(h);
        bar->setMaximumHeight(h);
    }
    // Message boxes are given the new font as well, together with the unchanged program colour.
    SetMessageBoxUserLook(services->ProgramColor, services->UserFont);
    services->SaveFontSettings(font);
}

bool TAppConsoleForm::ChooseColour(QColor& color, const QList<QColor>& custom, const QString& title)
{
    // The hook replaces the whole dialog and receives the custom colours; the title is of no use
    // to it.
    if (ChooseColorHook)
        return ChooseColorHook(color, custom);
    // Fills the dialog's custom fields from the first one on. They are shared by all colour
    // dialogs of the program, so a longer list from an earlier call can leave its last colours
    // behind.
    for (int i = 0; i < custom.size(); ++i)
        QColorDialog::setCustomColor(i, custom[i]);
    const QColor chosen = QColorDialog::getColor(color, this, title);
    // Qt returns an invalid colour on cancelling; the caller's colour is then left untouched.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

void TAppConsoleForm::cmdColorEditExecute()
{
    TShellServices* services = ShellServices();
    QColor color = services->ProgramColor;
    // The current colour is offered first among the custom fields, so the user can return to it
    // after trying others.
    if (!ChooseColour(color,
                      {services->ProgramColor, palette().color(QPalette::Button), palette().color(QPalette::ToolTipBase),
                       QColor(0xFF, 0xFB, 0xF0)},
                      QStringLiteral("Установка цвета")))
        return;
    // Stored first, because the saving call reads the value back from the services.
    services->ProgramColor = color;
    // Both colours are written together, so the unchanged background is passed along.
    services->SaveColorSettings(services->ProgramColor, services->BackColor);
    ApplyColours();
    // Done for the program colour alone; cmdBackColorEditExecute has no such step.
    services->WriteConfigColor(color);
}

void TAppConsoleForm::cmdBackColorEditExecute()
{
    TShellServices* services = ShellServices();
    QColor color = services->BackColor;
    if (!ChooseColour(color, {services->BackColor, palette().color(QPalette::Dark), QColor(0xC0, 0xDC, 0xC0)},
                      QStringLiteral("Установка цвета фона")))
        return;
    // Stored before saving, as for the program colour, with the other colour passed unchanged.
    services->BackColor = color;
    services->SaveColorSettings(services->ProgramColor, services->BackColor);
    ApplyColours();
}

// ---- single commands ----

void TAppConsoleForm::cmdCalcExecute()
{
    // The desktop's calculator, when one is installed.
    static const char* calculators[] = {"gnome-calculator", "kcalc", "galculator", "xcalc"};
    // Tried in the order of the list: the first program found in the search path wins.
    for (const char* program : calculators) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty()) {
            // Started on its own, so the calculator stays open when this program ends.
            QProcess::startDetached(path, {});
            return;
        }
    }
    // Reached when none of the listed programs is installed.
    ShowObjectNotAvailable(QStringLiteral("Калькулятор"));
}

void TAppConsoleForm::cmdLockExecute()
{
    // Set before minimising, so the state change that follows already finds the program locked.
    ShellServices()->Locked = true;
    QApplication::alert(this, 1000);
    showMinimized();
}

void TAppConsoleForm::cmdRunRefreshOpenDefaultDSExecute()
{
    // The refresh runs on an explicit Yes alone; a message box closed in another way leaves the
    // data sets as they are.
    if (ShowMessageBox(QStringLiteral("Обновить постоянно открытые справочники системы?"),
                       QStringLiteral("Предупреждение"), MB_YESNO | MB_ICONQUESTION)
        == IDYES)
        ShellServices()->RefreshCachedDataSets();
}

// Translates the numeric help request into a help command, checks that there is a page for it and
// opens it. The same method serves silent requests and menu commands; tellWhyNot decides whether a
// failure is shown.
void TAppConsoleForm::cmdHelpExecute(int command, quintptr data, bool tellWhyNot)
{
    QString folder = ShellServices()->ProgramFolder();
    // The folder may come with or without its final slash; both the help file path and the message
    // below need exactly one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString helpFile = folder + QStringLiteral("Dnhelp.chm");
    int helpCommand = HH_DISPLAY_TOPIC;
    // Context id requests keep data as the id. The default topic clears it further down, so an id
    // passed with another code has no effect.
    if (command == 1 || command == 15) {
        helpCommand = HH_HELP_CONTEXT;
    } else if (command == 2) {
        helpCommand = HH_CLOSE_ALL;
    } else {
        data = 0;
    }
    // Without the help of the program, help requests do nothing (a menu command says why).
    if (helpCommand != HH_CLOSE_ALL && HelpUrl(helpFile, helpCommand, data).isEmpty()) {
        if (tellWhyNot)
            ShowMessageBox(QStringLiteral("Справка программы не установлена: нет папки \"") + folder
                               + QStringLiteral("Dnhelp\" со страницами справки."),
                           QStringLiteral("Помощь"), MB_ICONWARNING);
        return;
    }
    // A result of 0 counts as a failure. It is reported for menu commands alone, and not for a
    // close request.
    if (CallHtmlHelp(this, helpFile, helpCommand, data) == 0 && helpCommand != HH_CLOSE_ALL && tellWhyNot)
        ShowMessageBox(QStringLiteral("Не удалось открыть справку: на компьютере не найдена программа для просмотра "
                                      "веб-страниц."),
                       QStringLiteral("Помощь"), MB_ICONWARNING);
}

// ---- file commands ----

QString TAppConsoleForm::FileOpenFilter()
{
    // Pairs of title and pattern, all separated by "|". The order matters: the 1-based position is
    // what FileOpenFilterIndex holds. The two text filters share the pattern *.txt and differ in
    // their titles only.
    return QStringLiteral("Файлы отчетов|*.vts|Файлы Excel|*.xls|Файлы RTF|*.rtf|Текстовые файлы Windows|*.txt|"
                          "Текстовые файлы MS-DOS|*.txt");
}

QWidget* TAppConsoleForm::CreateEditorWindow(int kind, const QString& caption, const QString& fileName)
{
    // Kinds 1 and 2 are spreadsheets, the rest text. The kind has no other effect in this method.
    const bool table = kind <= 2;
    TMDIFormParams params;
    params.Owner = this;
    params.Caption = caption;
    params.ImageIndex = table ? ImageIndexByName(QStringLiteral("TABLEXLS")) : -1;
    // A letter for the sort of window plus a running number, so serial 7 gives B7 or T7. The name
    // identifies the window, while captions may repeat.
    params.WindowName = (table ? QStringLiteral("B") : QStringLiteral("T"))
                        + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = table ? QStringLiteral("TableEditorForm") : QStringLiteral("TextEditorForm");
    params.FileName = fileName;
    // The mark by which RunEditorCommand and the counting in cmdFileNewExecute recognise the two
    // editors; the values must stay the same in all three places.
    params.Tag = table ? 900000 : 800000;
    QWidget* window = MDIFormFactory().CreateWindow(table ? QStringLiteral("TTableEditorForm")
                                                          : QStringLiteral("TTextEditorForm"),
                                                    params);
    if (window) {
        // A new file starts in the current directory, an opened one in its own folder: /data/a.vts
        // gives /data.
        const QString folder = fileName.isEmpty() ? QDir::currentPath() : QFileInfo(fileName).absolutePath();
        // Set before show, so the window knows its folder when it first appears.
        window->setProperty("InitialDir", folder);
        window->show();
    }
    return window;
}

void TAppConsoleForm::cmdFileNewExecute()
{
    const QStringList lines = {QStringLiteral("1. Файл отчета=1"), QStringLiteral("2. Файл MS Excel=2"),
                               QStringLiteral("3. Файл RTF=3"), QStringLiteral("4. Текстовый файл Windows=4"),
                               QStringLiteral("5. Текстовый файл MS-DOS=5")};
    bool ok = false;
    // The number behind "=" in the lines above is the kind. An answer that is not a number from 1
    // to 5, such as an empty one, ends the command without a window.
    const int kind = ShellServices()->ChooseValueFromList(lines, QStringLiteral("Новый")).toInt(&ok);
    if (!ok || kind < 1 || kind > 5)
        return;
    const bool table = kind <= 2;
    // Counts the open windows of the same sort, so with two spreadsheets open the next is "Таблица
    // 3". After one is closed a number can come up again, which does no harm because the caption
    // is no key.
    int n = 1;
    for (QMdiSubWindow* sub : ctMdiArea->subWindowList()) {
        // A subwindow may have no inner widget; the frame itself is then asked for the tag.
        QWidget* w = sub->widget() ? sub->widget() : sub;
        if (w->property("Tag").toInt() == (table ? 900000 : 800000))
            ++n;
    }
    // Set before the window is created, because new editor windows read it. Spreadsheets store 1
    // or 2, text windows -3 to -5; cmdFileOpenExecute takes a negative value as no preselection.
    FileOpenFilterIndex = table ? kind : -kind;
    CreateEditorWindow(kind, (table ? QStringLiteral("Таблица ") : QStringLiteral("Текст ")) + QString::number(n),
                       QString());
}

void TAppConsoleForm::cmdFileOpenExecute()
{
    QString fileName;
    // The hook supplies just the file name; the filter index stays as it was.
    if (ChooseOpenFileHook) {
        fileName = ChooseOpenFileHook();
    } else {
        QFileDialog dialog(this, QStringLiteral("Открыть"));
        QStringList filters;
        const QStringList parts = FileOpenFilter().split(QLatin1Char('|'));
        // Joins each pair into Qt's form, for example "Файлы Excel (*.xls)". The bound i + 1 keeps
        // a title without a pattern from being read past the end.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        dialog.setNameFilters(filters);
        // The index counts from 1. Values outside the list, such as the negative ones left by a
        // new text window, leave the dialog's own default.
        if (FileOpenFilterIndex >= 1 && FileOpenFilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FileOpenFilterIndex - 1]);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // Remembers the choice for the next opening and for the new window, hence before
        // OpenFileByName. A filter that is not found gives -1 + 1 = 0, which preselects nothing.
        FileOpenFilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        fileName = dialog.selectedFiles().first();
    }
    if (!fileName.isEmpty())
        OpenFileByName(fileName);
}

void TAppConsoleForm::OpenFileByName(const QString& fileName)
{
    const QFileInfo info(fileName);
    // The part after the last dot, so "a.b.vts" counts as a vts file.
    const QString suffix = info.suffix();
    const QString extension = QLatin1Char('.') + suffix;
    // The caption is the file name without its extension: "report.vts" becomes "report". The
    // spelling found in the name is used for this, so upper-case extensions are removed too.
    const QString caption = QString(info.fileName()).replace(extension, QString());
    // Compared in capitals, so ".xls" and ".Xls" are treated alike. An extension outside the four
    // below opens nothing.
    const QString upper = extension.toUpper();
    if (upper == QLatin1String(".VTS") || upper == QLatin1String(".XLS")) {
        // Spreadsheet files alone pass this check; when it refuses the file, no window is created.
        if (!ShellServices()->CheckSheetFile(fileName))
            return;
        CreateEditorWindow(upper == QLatin1String(".XLS") ? 2 : 1, caption, fileName);
    } else if (upper == QLatin1String(".RTF") || upper == QLatin1String(".TXT")) {
        // The extension cannot tell the two text encodings apart, so a .txt file opens as kind 4;
        // kind 5 comes from cmdFileNewExecute.
        CreateEditorWindow(upper == QLatin1String(".RTF") ? 3 : 4, caption, fileName);
    }
}

void TAppConsoleForm::cmdFileCloseExecute()
{
    // Sends a close event to the subwindow, which may refuse it; without an active window nothing
    // happens.
    if (QMdiSubWindow* sub = ctMdiArea->activeSubWindow())
        sub->close();
}

void TAppConsoleForm::RunEditorCommand(const char* textWindowMember, const char* tableWindowMember)
{
    // The tag tells which editor is active. With another sort of window, or none, neither branch
    // applies and the command does nothing.
    const int tag = ActiveMDIChildTag();
    // The two editors name their slots differently, hence the two parameters. A null name means
    // that this editor has no such operation.
    if (tag == 800000 && textWindowMember)
        InvokeOnEditor(ActiveMDIChild(), textWindowMember);
    else if (tag == 900000 && tableWindowMember)
        InvokeOnEditor(ActiveMDIChild(), tableWindowMember);
}

void TAppConsoleForm::cmdFileSaveExecute()
{
    // The slots are found by these strings at run time. Renaming one in an editor still compiles,
    // but the command would then have no effect, so the strings here must be changed with it.
    RunEditorCommand("cmdFileSaveExecute", "cmdSaveExecute");
}

void TAppConsoleForm::cmdFileSaveAsExecute()
{
    RunEditorCommand("cmdFileSaveAsExecute", "cmdFileSaveAsExecute");
}

void TAppConsoleForm::cmdFilePreviewExecute()
{
    RunEditorCommand("cmdPrintPreviewExecute", "cmdPreviewExecute");
}

void TAppConsoleForm::cmdPrintExecute()
{
    RunEditorCommand("cmdPrintExecute", "cmdPrintExecute");
}

void TAppConsoleForm::cmdPagePrintSetupExecute()
{
    RunEditorCommand("cmdPrintPageSetupExecute", "cmdPageSetupExecute");
}

/*
 * Carries out one maintenance operation on the database and reports its outcome.
 * RunDataBaseOperation prepares the console's attachment or tables, builds the form and calls
 * Execute, which runs ctTimerTimer synchronously; that method branches by mode and database type
 * into BackupDatabase, OptimizeInterBase or a TTableEngine run. The outcome travels in ModalResult
 * (1 or 3) and LastError, which the steps fill and RunDataBaseOperation turns into the final
 * message box. Progress goes through the Gauge and StatusLabel pointers, which may belong to the
 * window or to a caller and may be null. The console is reopened after the work on success and on
 * an exception alike.
 */
#include "service/maintenance/uInitDataBase.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uActiveUsersForm.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uFbBackup.h"
#include "service/maintenance/uReindexForm.h"
#include "service/maintenance/uTableEngine.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uStartup.h"

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QVBoxLayout>

namespace uInitDataBase {

// The function-local static is built on first use and returned by reference, so SetEngineHook
// assigns through it and ctTimerTimer calls through it. What is set stays for every later run of
// the process.
std::function<void(TTableEngine&)>& EngineHook()
{
    static std::function<void(TTableEngine&)> hook;
    return hook;
}

// The cast yields null both for a plain QCoreApplication and when no application object exists, so
// either case counts as having no screen.
bool HasScreen()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// True when a window of the program shows MDI children.
bool MdiWindowsOpen()
{
    // The widget list belongs to QApplication, so it is asked for only after the application is
    // known to be one.
    if (!HasScreen())
        return false;
    // findChildren searches at every depth, so an MDI area nested inside other widgets of a window
    // is found too; one subwindow is enough for the answer.
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            if (!area->subWindowList().isEmpty())
                return true;
    return false;
}

bool CopyFileReplacing(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace uInitDataBase

// An empty function switches the hook off again, because ctTimerTimer tests it before the call.
void TInitDataBaseForm::SetEngineHook(std::function<void(TTableEngine&)> hook)
{
    uInitDataBase::EngineHook() = std::move(hook);
}

// The mode that continues an interrupted run has no case here, because RunDataBaseOperation has
// already replaced it by mode 2. An unknown mode gives an empty caption.
QString TInitDataBaseForm::CaptionOf(int mode)
{
    switch (mode) {
    case 1:
    case 5:
        return QStringLiteral("Переиндексация базы данных");
    case 2:
        return QStringLiteral("Реструктуризация базы данных");
    case 3:
        return QStringLiteral("Сжатие базы данных");
    case 4:
        return QStringLiteral("Создание резервной копии");
    default:
        return QString();
    }
}

// The window flags leave a title bar without a close button, so the user cannot close the window
// with the mouse while the work runs.
TInitDataBaseForm::TInitDataBaseForm(TAppConsoleCustom& console, int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Mode(mode), FConsole(console)
{
    setObjectName(QStringLiteral("InitDataBaseForm"));
    setWindowTitle(CaptionOf(mode));
    setFixedSize(316, 120);
    auto* layout = new QVBoxLayout(this);
    ctGauge = new QProgressBar(this);
    ctGauge->setObjectName(QStringLiteral("ctGauge"));
    ctGauge->setTextVisible(false);
    ctGauge->setFixedSize(300, 16);
    ctGauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #87CEEB; }"));
    ctStaticTextTableName = new QLabel(this);
    ctStaticTextTableName->setObjectName(QStringLiteral("ctStaticTextTableName"));
    ctStaticTextTableName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ctStaticTextTableName->setFixedSize(300, 18);
    layout->addStretch();
    layout->addWidget(ctGauge);
    layout->addWidget(ctStaticTextTableName);
    // The window's own widgets are the default; RunDataBaseOperation redirects both pointers for
    // modes 1, 3 and 4, and all progress code goes through them instead of the ct members.
    Gauge = ctGauge;
    StatusLabel = ctStaticTextTableName;
}

TInitDataBaseForm::~TInitDataBaseForm() = default;

int TInitDataBaseForm::Execute()
{
    // Modes 1, 3 and 4 report in the caller's gauge and label, so this window stays hidden for
    // them.
    const bool visible = uInitDataBase::HasScreen() && (Mode == 2 || Mode == 5);
    if (visible) {
        show();
        // The work blocks the event loop, so the window gets its chance to be drawn here, before
        // the work begins.
        QCoreApplication::processEvents();
    }
    try {
        ctTimerTimer();
    } catch (...) {
        // The window must not stay on the screen when an exception leaves; the caller still
        // receives the exception unchanged.
        hide();
        throw;
    }
    hide();
    return ModalResult;
}

// Tells BackupDatabase whether a copy before a restructuring is worth making. A missing
// configuration or a Firebird database that is not connected gives false.
bool TInitDataBaseForm::DatabaseHoldsData()
{
    TAppConfig* cfg = FConsole.Config();
    if (!cfg)
        return false;
    if (cfg->DBType == QLatin1String("DBF")) {
        // For dBASE the presence of a table file is enough; the files are not opened, so a folder
        // with one table of zero records still counts as holding data.
        const QDir dir(cfg->DBPath);
        return !dir.entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files).isEmpty();
    }
    if (!FConsole.FIBDatabase.Connected())
        return false;
    // An attachment of its own: the console's attachment must not hold any table the
    // restructuring is going to drop. The database holds data when a table has a row; the
    // sessions and the restructuring's own records are not data.
    TFbDatabase db;
    db.Attach(FConsole.FIBDatabase.Params());
    TFbTransaction tr(db);
    tr.Start();
    QStringList tables;
    // System table names come padded with blanks, so they are trimmed before the comparisons
    // below. The condition on RDB$VIEW_BLR leaves views out.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                          "and RDB$VIEW_BLR is null")))
        tables << r.at(0).toString().trimmed().toUpper();
    bool data = false;
    for (const QString& t : tables) {
        // The name goes unquoted into the query below, so one that is not a plain identifier is
        // skipped. A database with rows only in the session, progress and lock tables counts as
        // empty.
        if (t == QLatin1String("TECH0001") || t == TRestructProgress::TableName() || t == TTableEngine::LockTableName()
            || !FbIsPlainIdentifier(t))
            continue;
        // "first 1" lets the engine stop at the first row, so a large table costs no more than a
        // small one, and the loop ends at the first table that has a row.
        if (!FbQueryRows(tr, QStringLiteral("select first 1 1 from ") + t).empty()) {
            data = true;
            break;
        }
    }
    tr.Commit();
    return data;
}

// The callbacks look at Gauge and StatusLabel at each call, so redirected or null pointers are
// respected. They capture this form, which therefore has to outlive the copy; the callers here use
// a local TDataCopy.
void TInitDataBaseForm::ShowProgressOf(TDataCopy& copy)
{
    copy.OnStatus = [this](const QString& text) {
        if (StatusLabel)
            StatusLabel->setText(text);
    };
    copy.OnGauge = [this](int position, int maximum) {
        if (!Gauge)
            return;
        // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. The maximum
        // is set before the value because QProgressBar ignores a value out of range: with an old
        // maximum of 10, position 40 of 50 would be lost.
        Gauge->setMaximum(std::max(1, maximum));
        Gauge->setValue(position);
    };
}

// True means that the caller may go on, not that a copy exists: BackupTarget stays empty when
// there was nothing to copy or when the user chose to continue after a failed copy.
bool TInitDataBaseForm::BackupDatabase()
{
    TAppConfig* cfg = FConsole.Config();
    // Before a restructuring a database without data needs no copy; a copy asked for is made.
    if (!cfg || (Mode != 4 && !DatabaseHoldsData()))
        return true;
    TDataCopy copy(FConsole);
    // The archive folder applies only to a copy the user asked for; a copy made before a
    // restructuring ignores the option.
    copy.UseArchiveDir = UseArchiveDir && Mode == 4;
    copy.ArchiveDir = ArchiveDir;
    ShowProgressOf(copy);
    const bool ok = copy.Make();
    if (StatusLabel)
        StatusLabel->clear();
    if (ok) {
        // ctTimerTimer hands this name to the engine's record, from which a later run that cannot
        // continue takes the copy to offer.
        BackupTarget = copy.Target;
        return true;
    }
    LastError = copy.Error;
    // In mode 4 the copy is the whole job, so its failure ends the run without a question.
    if (Mode == 4)
        return false;
    // The copy failed: the restructuring goes on only when the user says so.
    return ShowMessageBox(QStringLiteral("Резервная копия не создана!\r\n") + copy.Error
                              + QStringLiteral("\r\nПродолжить? Продолжение может привести к потере данных."),
                          QStringLiteral("Ошибка при создании резервной копии"), MB_YESNO | MB_ICONQUESTION)
           == IDYES;
}

// Both branches start from a fresh copy and put its restored content in the place of the live
// database. Firebird errors of the restore and the swap end as false with LastError; other
// exceptions pass to the caller.
bool TInitDataBaseForm::OptimizeInterBase()
{
    TAppConfig* cfg = FConsole.Config();
    TDataCopy copy(FConsole);
    ShowProgressOf(copy);
    // The copy beside the database, proved by a trial restore; it stays there afterwards.
    if (!copy.Make()) {
        LastError = copy.Error;
        return false;
    }
    const TFbConnectParams params = copy.ConnectParams();
    const bool remote = FbIsRemoteDatabaseName(cfg->DBName);
    int line = 0;
    TLinePump pump;
    auto progress = [&](const QString& text) {
        if (StatusLabel)
            StatusLabel->setText(QStringLiteral("Восстановление - ") + text);
        if (Gauge) {
            Gauge->setMaximum(16000);
            Gauge->setValue(std::min(++line, 16000));
        }
        pump();
    };
    // There may be no start-up object or no session object; the work is then run directly.
    TActiveUsers* sessions = TStartup::Current() ? TStartup::Current()->ActiveUsers() : nullptr;
    // Runs the work with the console's attachment closed, and through WithoutOwnConnection when
    // there is a session object. The console is reopened on both ways out, so the program is not
    // left without its database.
    auto withoutAttachments = [&](const std::function<void()>& work) {
        FConsole.CloseDatabase();
        try {
            if (sessions)
                sessions->WithoutOwnConnection(work);
            else
                work();
        } catch (...) {
            // The reopening comes before the rethrow, so the handlers of the callers already find
            // the console attached again.
            FConsole.OpenDatabase();
            throw;
        }
        FConsole.OpenDatabase();
    };
    if (remote) {
        // The server's files cannot be swapped from here: the backup, which its check has
        // restored once already, is restored over the live database while nobody else works.
        if (!cfg->ExclusiveMode) {
            LastError = QStringLiteral("Требуется работа в монопольном режиме");
            return false;
        }
        try {
            // The service runs on the server and is therefore given the backup's path as the
            // server sees it. The argument true permits overwriting the existing database file.
            withoutAttachments([&] { FbServiceRestore(params, FbServiceTargetOf(copy.Target).Path, cfg->DBName, 4096, true, progress); });
        } catch (const EFirebirdError& e) {
            // The message names the copy, because after a failed restore over the live database
            // the user needs to know which file to restore from.
            LastError = QStringLiteral("Восстановление базы данных из копии %1 не удалось:\r\n%2").arg(copy.Target, e.Text());
            return false;
        }
        return true;
    }
    // An embedded database: the copy is restored into a new file, checked, and takes the
    // database's name in one step while nothing holds it.
    const QString fresh = cfg->DBName + QStringLiteral(".optimized") + TDataCopy::PartSuffix();
    // The restore below is called without permission to overwrite, so a file left under this name
    // by an earlier run has to go first.
    QFile::remove(fresh);
    TFbConnectParams restored = params;
    restored.DatabaseName = fresh;
    try {
        // The live database is counted before the restore and the new one after it. The maps are
        // equal only when both table names and row counts agree: 120 rows against 119 in one
        // table, or a missing table, leaves the live file untouched.
        const auto counts = FbTableRowCounts(params);
        FbServiceRestore(params, copy.Target, fresh, 4096, false, progress);
        if (FbTableRowCounts(restored) != counts) {
            QFile::remove(fresh);
            LastError = QStringLiteral("Восстановленная из копии %1 база данных не совпадает с рабочей; база данных не изменена.").arg(copy.Target);
            return false;
        }
        TDataCopy::Step(QStringLiteral("optimized"));
        withoutAttachments([&] {
            TDataCopy::Step(QStringLiteral("swap"));
            // The new file's name only adds a suffix to the database's name, so both lie in one
            // folder and the rename moves no data. It must run with the attachments closed; a
            // failure throws, the console is reopened on the old file, and the handler below
            // reports it.
            if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(cfg->DBName).constData()) != 0)
                throw EFirebirdError(QStringLiteral("Не удалось заменить файл базы данных %1: %2")
                                         .arg(cfg->DBName, QString::fromLocal8Bit(std::strerror(errno))));
            TDataCopy::Step(QStringLiteral("swapped"));
        });
    } catch (const EFirebirdError& e) {
        // Drops an unfinished or rejected copy. If the rename had already succeeded and the error
        // came later, nothing is left under this name and the call has no effect.
        QFile::remove(fresh);
        LastError = e.Text();
        return false;
    }
    if (StatusLabel)
        StatusLabel->clear();
    return true;
}

// Starts from success, and each failure or cancellation changes ModalResult to 3. Modes handled
// without the table engine return early; the rest open the engine, settle the question of a copy,
// and only then process the tables.
void TInitDataBaseForm::ctTimerTimer()
{
    ModalResult = 1;
    if (Gauge) {
        Gauge->setValue(0);
        Gauge->repaint();
    }
    RestartAll = false;
    TAppConfig* cfg = FConsole.Config();
    if (!cfg) {
        ModalResult = 3;
        return;
    }
    const bool interbase = cfg->DBType == QLatin1String("INTERBASE");
    if (Mode == 1)
        FConsole.AddMessage(QStringLiteral("Переиндексация"));
    else if (Mode == 3)
        FConsole.AddMessage(QStringLiteral("Оптимизация"));
    else if (Mode == 4)
        FConsole.AddMessage(QStringLiteral("Резервная копия"));
    if (Mode == 4) {
        if (!BackupDatabase())
            ModalResult = 3;
        return;
    }
    // Only Firebird takes this way; mode 3 on a dBASE folder goes on to the table engine below.
    if (Mode == 3 && interbase) {
        if (!OptimizeInterBase())
            ModalResult = 3;
        return;
    }
    // Reindexing a Firebird database is reached through mode 1, which continues to the engine;
    // mode 5 is refused here before any lock is taken.
    if (Mode == 5 && interbase) {
        LastError = QStringLiteral("Операция недоступна для этой конфигурации.");
        ModalResult = 3;
        return;
    }
    TTableEngine engine(FConsole, Mode);
    // The run's lock and progress come first: a second run of the same database is refused
    // before it asks or copies anything.
    if (!engine.Open()) {
        LastError = engine.LastError;
        ModalResult = 3;
        return;
    }
    if (Mode == 2) {
        // An unfinished run gets no new copy, since the database may already be partly changed;
        // the copy recorded when the run began remains the one to fall back on.
        if (engine.Unfinished()) {
            if (!Continue) {
                const int answer = ShowMessageBox(QStringLiteral("Операция рестуктуризации не завершена.\r\nНачать операцию снова?"),
                                                  QStringLiteral("Выберете режим для работы"), MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer == IDCANCEL) {
                    ModalResult = 3;
                    return;
                }
                // "Yes" starts the operation from the beginning, "No" continues where it stopped,
                // and "Cancel" has already returned with 3.
                RestartAll = answer == IDYES;
            }
        } else {
            if (!BackupDatabase()) {
                ModalResult = 3;
                return;
            }
            // The name is empty when the database held no data or the user went on without a copy;
            // there is then nothing to record.
            if (!BackupTarget.isEmpty())
                engine.RecordBackup(BackupTarget);
        }
    }
    engine.RestartAll = RestartAll;
    engine.OnGauge = [this](int position, int maximum) {
        if (!Gauge)
            return;
        Gauge->setMaximum(std::max(1, maximum));
        Gauge->setValue(position);
        // repaint draws at once, without waiting for the event loop, which does not run while the
        // tables are processed.
        Gauge->repaint();
    };
    engine.OnStatus = [this](const QString& text) {
        if (StatusLabel)
            StatusLabel->setText(text);
    };
    TActiveUsers* sessions = TStartup::Current() ? TStartup::Current()->ActiveUsers() : nullptr;
    if (sessions) {
        // The heart-beat pauses while the session table is being replaced. Afterwards this
        // session's row is written first and the beat resumes second, so that the beat finds its
        // row in the new table.
        engine.OnSessionTableRecreating = [sessions] { sessions->SuspendHeartBeat(); };
        engine.OnSessionTableRecreated = [sessions] {
            sessions->UpdateSessionRow();
            sessions->ResumeHeartBeat();
        };
    }
    // The hook comes after the callbacks are assigned, so it can replace them, and before the
    // state of the run is read.
    if (uInitDataBase::EngineHook())
        uInitDataBase::EngineHook()(engine);
    // Both values are read before ProcessTables, because the error handler needs to know whether
    // this run took over an interrupted one, and which copy belonged to it.
    const bool resumed = engine.Unfinished();
    const QString backup = engine.RecordedBackup();
    try {
        if (!engine.ProcessTables())
            ModalResult = 3;
    } catch (const EAbort&) {
        // An abort sets no text of its own; a reason left in the engine is picked up at the end of
        // the method.
        ModalResult = 3;
    } catch (const EFirebirdError& e) {
        // This text is the fallback: OfferBackup, when it is called, replaces it with a fuller
        // one.
        LastError = e.Text();
        ModalResult = 3;
        // An interrupted run on a local database that the engine cannot continue: the engine
        // was killed while it changed the structure. The copy taken before the run is offered.
        if (resumed && !FbIsRemoteDatabaseName(cfg->DBName))
            OfferBackup(backup, e.Text());
    } catch (const std::exception& e) {
        // The reason reaches the final message of the run.
        const auto* dn = dynamic_cast<const EDnError*>(&e);
        const auto* fb = dynamic_cast<const EFirebirdError*>(&e);
        const auto* dbf = dynamic_cast<const dbase::EDbfError*>(&e);
        // The program's own exceptions carry their text as QString, and a dBASE error also gets
        // its file name; for others the what() text is read as UTF-8.
        LastError = dn ? dn->Message() : fb ? fb->Text() : dbf ? dbf->Message() + QLatin1Char(' ') + dbf->FileName()
                                                             : QString::fromUtf8(e.what());
        ModalResult = 3;
    }
    // The heart-beat goes on also when the session table could not be made.
    if (sessions)
        sessions->ResumeHeartBeat();
    // The first reason wins: the engine's text is used only when the run failed and no handler has
    // set one.
    if (!engine.LastError.isEmpty() && LastError.isEmpty() && ModalResult != 1)
        LastError = engine.LastError;
}

// Each way out sets LastError and leaves ModalResult at 3, so the final message box shows either
// why nothing was restored or what the user has to do next.
void TInitDataBaseForm::OfferBackup(const QString& backup, const QString& error)
{
    const QString text = QStringLiteral("Прерванную реструктуризацию базы данных продолжить не удалось:\r\n") + error
                         + QStringLiteral("\r\n\r\nБаза данных повреждена: работа программы прервалась, когда ядро базы данных "
                                          "меняло её структуру.");
    // The recorded copy may have been moved or deleted since the interrupted run, so its existence
    // is checked before it is offered.
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        LastError = text + QStringLiteral("\r\nРезервной копии, сделанной перед реструктуризацией, нет. Восстановите базу данных "
                                          "из своей резервной копии и повторите реструктуризацию.");
        return;
    }
    const int answer = ShowMessageBox(text + QStringLiteral("\r\n\r\nПеред реструктуризацией была сделана резервная копия:\r\n") + backup
                                          + QStringLiteral("\r\n\r\nВосстановить базу данных из этой копии? Копия займёт место "
                                                           "базы данных при следующем запуске программы (повреждённая база "
                                                           "данных будет сохранена рядом), после чего реструктуризацию можно "
                                                           "начать заново."),
                                      QStringLiteral("Реструктуризация базы данных"), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        LastError = text;
        return;
    }
    // The copy is restored into a new database beside the damaged one and checked there; it
    // takes the database's place at the next start.
    TDataCopy copy(FConsole);
    copy.Damaged = true;
    ShowProgressOf(copy);
    if (!copy.Restore(backup)) {
        LastError = text + QStringLiteral("\r\n") + copy.Error;
        return;
    }
    // Set only after the restore into the new database has succeeded; a refusal or a failed
    // restore leaves it false.
    RestoreRequested = true;
    // This is an instruction, not an error, but it takes the same way to the user, because the run
    // itself still counts as failed.
    LastError = QStringLiteral("Резервная копия будет восстановлена при следующем запуске программы. Закройте программу и "
                               "запустите её снова.");
}

int RunDataBaseOperation(TAppConsoleCustom& console, int mode, QProgressBar* gauge, QLabel* label, bool useArchiveDir,
                         const QString& archiveDir)
{
    // The refusal comes before any table or attachment is touched, so 0 means that nothing has
    // changed. Modes 2 and 5 are not held up by open windows.
    if ((mode == 1 || mode == 3 || mode == 4) && uInitDataBase::MdiWindowsOpen()) {
        ShowMessageBox(QStringLiteral("Необходимо закрыть все открытые окна!"), QStringLiteral("Ошибка при работе с БД!"),
                       MB_ICONERROR);
        return 0;
    }
    // Continuing is mode 2 with a flag; the mode is replaced here so that all the later
    // comparisons and the caption need to know only mode 2.
    const bool continueRun = mode == DataBaseOperations::ModeRestructureContinue;
    if (continueRun)
        mode = DataBaseOperations::ModeRestructure;
    TInitDataBaseForm form(console, mode);
    form.Continue = continueRun;
    form.UseArchiveDir = useArchiveDir;
    form.ArchiveDir = archiveDir;
    // A caller that passes no gauge or label leaves these pointers null, and the run then shows no
    // progress; the progress code tests for that.
    if (mode == 1 || mode == 3 || mode == 4) {
        form.Gauge = gauge;
        form.StatusLabel = label;
    }
    TAppConfig* cfg = console.Config();
    const bool dbf = cfg && cfg->DBType == QLatin1String("DBF");
    const bool interbase = cfg && cfg->DBType == QLatin1String("INTERBASE");
    if (dbf && console.DtbsCommon)
        console.DtbsCommon->CloseTables();
    if (dbf && mode == 2)
        console.ConfigureBDEDrivers(4);
    int result = 3;
    // Undoes the preparation below and above: the second driver setting follows a restructuring of
    // dBASE tables, whose open tables are closed again, and Firebird gets a new attachment. It
    // runs after a normal end and before a rethrow.
    auto reopen = [&] {
        if (dbf && mode == 2)
            console.ConfigureBDEDrivers(7);
        if (dbf && console.DtbsCommon)
            console.DtbsCommon->CloseTables();
        // A fresh attachment sees the new tables.
        if (interbase && console.FIBDatabase.Connected())
            console.OpenDatabase();
    };
    // The console's attachment starts afresh, so that it holds no table of the database.
    if (interbase && console.FIBDatabase.Connected())
        console.OpenDatabase();
    try {
        result = form.Execute();
    } catch (...) {
        reopen();
        throw;
    }
    // The reopening has to precede the repair of the generators, which then works on an attachment
    // that knows the new tables.
    reopen();
    // The identifier generators follow the tables after a restructuring.
    if (interbase && mode == 2 && result == 1) {
        // A failed repair turns a finished restructuring into result 3, so the user sees the
        // reason in the message below.
        try {
            console.RepairGenerators();
        } catch (const EDnError& e) {
            form.LastError = e.Message();
            result = 3;
        }
    }
    if (result != 1)
        ShowMessageBox(QStringLiteral("Ошибка при работе с БД!\r\n") + form.LastError, TInitDataBaseForm::CaptionOf(mode),
                       MB_ICONERROR);
    return result;
}

// Has to run before the start-up asks for an operation or for unfinished runs. The runner passes
// only console and mode, so operations started that way have no caller's gauge and no archive
// folder.
void InstallDataBaseOperations()
{
    TReindexForm::Register();
    TActiveUsersForm::Register();
    DataBaseOperations::SetRunner([](TAppConsoleCustom& console, int mode) { return RunDataBaseOperation(console, mode); });
    DataBaseOperations::SetProbe([](TAppConsoleCustom& console) { return TTableEngine::UnfinishedRun(console); });
}

// Only dBASE errors are swallowed, so one table that cannot be packed does not stop the start-up;
// any other exception passes on.
void PackDBFTable(dbase::TDbfDatabase& database, const QString& name)
{
    try {
        database.PackTable(name);
    } catch (const dbase::EDbfError&) {
        // The identifier check reads the table all the same.
    }
}

/*
 * Sets up a configuration and an opened database without the main program's screens and hands both
 * to the data layer. The constructor fills a temporary program folder and installs the
 * configuration; Open must come next, as it registers this object as data context and reference
 * services, connects, creates the tables on request and ends in Reload. Reload replaces the
 * options, catalogue and chart sets from which GeneralOption, CachedDataSet and ChartOfAccounts
 * answer. WriteOptions ends in Reload too, so its changes are visible at once.
 */
#include "programs/pDnTotals/uTotalsHost.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uRunFolders.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uTableEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList TTotalsHost::TableKeys()
{
    return {QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"), QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"),
            QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
            QStringLiteral("РЕГИСТР.БУХИТОГИ"), QStringLiteral("ТАБЛИЦА.БЛОКИРОВКА_ПРОВЕДЕНИЯ")};
}

TTotalsHost::TTotalsHost(const QString& kind, const QString& location, const QString& dictionaryDir)
    : FKind(kind), FLocation(location), FProgramDir(RunFolders::Template(QStringLiteral("pDnTotals")))
{
    // The holder's name the posting lock shows to the others.
    CurrentUserName = QStringLiteral("pDnTotals");
    // A program folder of our own: the dictionary linked in, the maintenance files kept apart.
    const QDir dict(dictionaryDir);
    for (const char* name : {"Sys0001.cds", "Sys0002.cds", "Sys0003.cds"}) {
        const QString n = QString::fromLatin1(name);
        // A symbolic link resolves a relative target from its own folder, so the path is made
        // absolute before linking.
        const QString target = QFileInfo(dict.filePath(n)).absoluteFilePath();
        if (!QFile::link(target, FProgramDir.filePath(n)))
            QFile::copy(target, FProgramDir.filePath(n));
    }
    auto cfg = std::make_unique<TAppConfig>(FProgramDir.path(), QStringList{});
    cfg->DBType = kind;
    cfg->IsInterBase = kind == QLatin1String("INTERBASE");
    if (cfg->IsInterBase) {
        // A server name must stay as given: made absolute, it would turn into a path under the
        // current folder.
        cfg->DBName = FbIsRemoteDatabaseName(location) ? location : QFileInfo(location).absoluteFilePath();
        cfg->DBPath = TAppConfig::DatabaseFolderOf(cfg->DBName);
    } else {
        cfg->DBPath = TAppConfig::WithTrailingSeparator(QFileInfo(location).absoluteFilePath());
    }
    cfg->UserDir = TAppConfig::WithTrailingSeparator(FProgramDir.path());
    // The configuration is handed over here and cfg is empty afterwards; Open and the table
    // creation read it back through Config().
    SetConfig(std::move(cfg));
}

TTotalsHost::~TTotalsHost()
{
    delete FChart;
    FChart = nullptr;
    delete FOptions;
    FOptions = nullptr;
    delete FCatalogue;
    FCatalogue = nullptr;
    // The global pointers are cleared only if they still lead here, so another host that has
    // registered itself since keeps its place.
    if (DnDataContext() == this)
        SetDnDataContext(nullptr);
    if (ReferenceServices() == this)
        SetReferenceServices(nullptr);
}

bool TTotalsHost::Open(bool create)
{
    Error.clear();
    // Past this check a kind other than INTERBASE can only be DBF, which the plain else branches
    // below rely on.
    if (FKind != QLatin1String("INTERBASE") && FKind != QLatin1String("DBF")) {
        Error = QStringLiteral("Неизвестный вид базы данных: ") + FKind;
        return false;
    }
    // Both registrations stay in force when a later step fails; the destructor withdraws them.
    SetDnDataContext(this);
    SetReferenceServices(this);
    const bool interbase = FKind == QLatin1String("INTERBASE");
    const bool remote = interbase && FbIsRemoteDatabaseName(Config()->DBName);
    if (create) {
        if (interbase && remote) {
            // A database on a server: the server makes the file, its answer tells.
            CreateDatabase();
        } else if (interbase) {
            // Creation refuses an existing local file instead of writing over it. The folder
            // branch has no such test, because mkpath also succeeds on a folder that is already
            // there.
            if (QFile::exists(Config()->DBName)) {
                Error = QStringLiteral("База данных уже существует: ") + Config()->DBName;
                return false;
            }
            QDir().mkpath(QFileInfo(Config()->DBName).absolutePath());
            CreateDatabase();
            // The presence of the file, not an answer from CreateDatabase, decides whether the
            // creation worked.
            if (!QFile::exists(Config()->DBName)) {
                Error = QStringLiteral("Не удалось создать базу данных: ") + Config()->DBName;
                return false;
            }
        } else {
            QDir().mkpath(Config()->DBPath);
        }
    } else if (!remote && (interbase ? !QFile::exists(Config()->DBName) : !QFileInfo(Config()->DBPath).isDir())) {
        // Only local places are tested on disk; a wrong server name shows up in Connect.
        Error = QStringLiteral("База данных не найдена: ") + FLocation;
        return false;
    }
    if (!Connect()) {
        Error = QStringLiteral("Не удалось подключиться к базе данных: ") + FLocation;
        return false;
    }
    // The tables must exist before Reload, which opens the options, the catalogue and the chart.
    if (create && !CreateTables())
        return false;
    return Reload();
}

bool TTotalsHost::CreateDictionaryTables(const QStringList& keys)
{
    TTableEngine engine(*this, 2);
    std::vector<TEngineTable> tables;
    // The tables keep the dictionary's order, whatever the order of the keys.
    for (const TEngineTable& t : engine.DictionaryTables())
        if (keys.contains(t.Kind))
            tables.push_back(t);
    try {
        if (!engine.ProcessTables(tables)) {
            Error = engine.LastError;
            return false;
        }
        if (FKind == QLatin1String("INTERBASE")) {
            for (const TEngineTable& t : tables) {
                // Every generator has a transaction of its own, so those made before a failure
                // stay. The name comes from the table's id: id 15 gives DN_TABLEID_15.
                TFbTransaction tr(FIBDatabase);
                tr.Start();
                FbExecute(tr, QStringLiteral("CREATE GENERATOR DN_TABLEID_%1").arg(t.Id));
                tr.Commit();
            }
        }
    } catch (const EFirebirdError& e) {
        Error = e.Text();
        return false;
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    // Reached only on success; a failed run returns earlier and leaves the progress file where it
    // is.
    QFile::remove(TTableEngine::ProgressFileName(Config()->ProgramDir));
    if (FKind == QLatin1String("DBF") && DtbsCommon)
        DtbsCommon->CloseTables();
    return true;
}

bool TTotalsHost::CreateTables()
{
    if (!CreateDictionaryTables(TableKeys() + ExtraTableKeys))
        return false;
    // The catalogue row of the chart of accounts, through which the book opens.
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    // The set is opened only to take a new row, so the condition asks for identifier 0 instead of
    // fetching the catalogue; the row added below gets identifier 2.
    catalogue.AddCondition(QStringLiteral("ID_ = 0"), true);
    if (!catalogue.IsReady || !catalogue.Open()) {
        Error = QStringLiteral("Каталог справочников не открывается");
        return false;
    }
    catalogue.Insert();
    catalogue.SetFieldValue(QStringLiteral("_ID_"), cds::Value(2));
    catalogue.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("2")));
    catalogue.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    catalogue.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("План счетов")));
    catalogue.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    catalogue.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
    catalogue.SetFieldValue(QStringLiteral("_LEVEL_"), cds::Value(9));
    if (!catalogue.Post() || !catalogue.ApplyUpdates(false)) {
        Error = QStringLiteral("Каталог справочников не записан");
        return false;
    }
    return true;
}

bool TTotalsHost::WriteOptions(int defaultCurrency, const QDate& totalsEnd)
{
    TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
    if (!options.IsReady || !options.Open())
        return false;
    // An existing record is edited and only an empty table gets a new one, so repeated calls do
    // not pile up option records.
    if (options.ctClientDataSet1->IsEmpty()) {
        options.Insert();
    } else {
        options.Edit();
    }
    options.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(defaultCurrency));
    options.SetFieldValue(QStringLiteral("_EDATEITOG_"), cds::Value(totalsEnd));
    // The period begins on 1 January of the year in which it ends: an end of 2024-03-31 gives a
    // start of 2024-01-01.
    options.SetFieldValue(QStringLiteral("_BDATEITOG_"), cds::Value(QDate(totalsEnd.year(), 1, 1)));
    if (!options.Post() || !options.ApplyUpdates(false))
        return false;
    return Reload();
}

bool TTotalsHost::Reload()
{
    // The old sets are destroyed here, so a pointer taken earlier from CachedDataSet or
    // ChartOfAccounts must not be used after a Reload, nor after WriteOptions.
    delete FOptions;
    FOptions = new TDnDataSet(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
    if (!FOptions->IsReady || !FOptions->Open()) {
        Error = QStringLiteral("Не удалось прочитать параметры");
        return false;
    }
    delete FCatalogue;
    FCatalogue = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (!FCatalogue->IsReady || !FCatalogue->Open()) {
        Error = QStringLiteral("Каталог справочников не открывается");
        return false;
    }
    // The chart follows the books' mode (the reference takes the budget chart in budget mode).
    const cds::Field* budget = FOptions->ctClientDataSet1->Active() && !FOptions->ctClientDataSet1->IsEmpty()
                                   ? FOptions->ctClientDataSet1->FindField(QStringLiteral("ISBUDJET_"))
                                   : nullptr;
    // This has to be settled before the chart is constructed below. Empty options or a missing
    // column give the ordinary mode.
    FBudgetMode = FollowBooksMode && budget && RefFlagOf(budget->AsValue());
    delete FChart;
    FChart = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    if (!FChart->IsReady() || !FChart->Open()) {
        Error = QStringLiteral("Не удалось открыть план счетов");
        return false;
    }
    FChart->SetIndexFields(QStringLiteral("_ID_"));
    return true;
}

QString TTotalsHost::GeneralOption(const QString& name) const
{
    if (!FOptions || !FOptions->ctClientDataSet1->Active() || FOptions->ctClientDataSet1->IsEmpty())
        return {};
    // The field is looked up without one leading underscore: "_ISBUDJET_" becomes "ISBUDJET_", and
    // a name without the underscore is used as it is. An unknown name gives an empty string, the
    // same answer as an empty value.
    QString column = name;
    if (column.startsWith(QLatin1Char('_')))
        column.remove(0, 1);
    const cds::Field* f = FOptions->ctClientDataSet1->FindField(column);
    if (!f)
        return {};
    return DataLayer::ValueText(f->AsValue()).trimmed();
}

TDnDataSet* TTotalsHost::CachedDataSet(const QString& name)
{
    // Only the catalogue is held ready; for another name the caller gets null. The set still
    // belongs to the host.
    if (name == QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
        return FCatalogue;
    return nullptr;
}

void TTotalsHost::SetStatusText(const QString& text)
{
    StatusTexts << text;
    // The 1001st text pushes out the oldest. The text is stored before the callback runs, so a
    // callback that throws still leaves it in the list.
    if (StatusTexts.size() > 1000)
        StatusTexts.removeFirst();
    if (OnStatusText)
        OnStatusText(text);
}

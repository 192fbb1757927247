/*
 * Sets up a console that works without the installed program: the constructor fills a temporary
 * program folder and publishes a configuration, and Open then connects, creating the database and
 * tables if asked, and opens the cached data sets. The remaining methods need a successful Open,
 * since they go through the storage or those cached sets. Added rows are written through a data
 * set of their own, after which the cached sets are refreshed so that later lookups find them.
 */
#include "tDocumentsHost.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uTableEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tDocumentsHost {

// DN_SOURCE_DIR is joined to the path at compile time, so the result does not depend on the
// working directory.
QString DictionaryFolder()
{
    return QStringLiteral(DN_SOURCE_DIR "/data/dictionary");
}

QString SeedFolder()
{
    return QStringLiteral(DN_SOURCE_DIR "/data/seed");
}

// Prepares files and settings only; nothing is connected until Open.
TDocumentsHost::TDocumentsHost(const QString& kind, const QString& location) : Kind(kind), Location(location)
{
    const QDir dict(DictionaryFolder());
    for (const char* name : {"Sys0001.cds", "Sys0002.cds", "Sys0003.cds"}) {
        const QString n = QString::fromLatin1(name);
        // The target must be absolute, as a relative symbolic link would be resolved from the
        // temporary folder. Where linking fails, the file is copied.
        const QString target = QFileInfo(dict.filePath(n)).absoluteFilePath();
        if (!QFile::link(target, FProgramDir.filePath(n)))
            QFile::copy(target, FProgramDir.filePath(n));
    }
    // QFile::copy does not create folders, so this one must exist before the loop.
    QDir(FProgramDir.path()).mkdir(QStringLiteral("seed"));
    const QDir seed(SeedFolder());
    for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(seed.filePath(f), FProgramDir.filePath(QStringLiteral("seed/") + f));
    auto cfg = std::make_unique<TAppConfig>(FProgramDir.path(), QStringList{});
    cfg->DBType = kind;
    cfg->IsInterBase = kind == QLatin1String("INTERBASE");
    if (cfg->IsInterBase) {
        // A name with a colon is taken as a server's and kept as given; a plain path such as
        // db/test.fdb becomes absolute.
        cfg->DBName = location.contains(QLatin1Char(':')) ? location : QFileInfo(location).absoluteFilePath();
        cfg->DBPath = TAppConfig::DatabaseFolderOf(cfg->DBName);
    } else {
        cfg->DBPath = TAppConfig::WithTrailingSeparator(QFileInfo(location).absoluteFilePath());
    }
    cfg->UserDir = TAppConfig::WithTrailingSeparator(FProgramDir.path());
    // Ownership moves to the global configuration, so every field has to be filled in before this
    // call.
    SetConfig(std::move(cfg));
}

TDocumentsHost::~TDocumentsHost() = default;

bool TDocumentsHost::Open(bool create)
{
    Error.clear();
    // Both registrations receive a pointer to this object, so the host must outlive whatever uses
    // them.
    SetDnDataContext(this);
    SetReferenceServices(this);
    const bool interbase = Kind == QLatin1String("INTERBASE");
    if (create) {
        if (interbase) {
            // Skipped only when the name has both a slash and a colon: for host:/db/a.fdb no local
            // folder is made, while /tmp/t/a.fdb gets /tmp/t.
            if (!Config()->DBName.contains(QLatin1Char('/')) || !Config()->DBName.contains(QLatin1Char(':')))
                QDir().mkpath(QFileInfo(Config()->DBName).absolutePath());
            CreateDatabase();
        } else {
            QDir().mkpath(Config()->DBPath);
        }
    }
    if (!Connect()) {
        Error = QStringLiteral("Не удалось подключиться к базе данных: ") + Location;
        return false;
    }
    // CreateTables has already put its reason in Error. It runs before the cached data sets are
    // opened because they read these tables.
    if (create && !CreateTables())
        return false;
    try {
        CreateCachedDataSets();
    } catch (const std::exception& e) {
        Error = QStringLiteral("Кэшированные наборы данных не открылись: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TDocumentsHost::CreateTables()
{
    TTableEngine engine(*this, 2);
    std::vector<TEngineTable> tables;
    // Every table of the dictionary: the identifier check of the console walks them all.
    for (const TEngineTable& t : engine.DictionaryTables())
        tables.push_back(t);
    try {
        // The engine can fail by returning false or by throwing; either way the reason ends up in
        // Error and the caller gets false.
        if (!engine.ProcessTables(tables)) {
            Error = engine.LastError;
            return false;
        }
    } catch (const EFirebirdError& e) {
        Error = e.Text();
        return false;
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    // Reached only after success; a failed run returns above and leaves the progress file alone.
    QFile::remove(TTableEngine::ProgressFileName(Config()->ProgramDir));
    if (Kind == QLatin1String("DBF") && DtbsCommon)
        DtbsCommon->CloseTables();
    if (Kind == QLatin1String("INTERBASE"))
        RepairGenerators();
    else
        CheckTableIds();
    return true;
}

void TDocumentsHost::Exec(const QString& statement, const QVariantList& params)
{
    TDnStorage* storage = Storage();
    // Inside a transaction that is already open the statement joins it, and the commit is left to
    // whoever started it.
    const bool own = !storage->InTransaction();
    if (own)
        storage->StartTransaction();
    if (params.isEmpty())
        storage->ExecSQL(statement);
    else
        storage->ExecSQLParams(statement, params);
    if (own)
        storage->Commit();
}

int TDocumentsHost::AddRow(const QString& tableKey, const QVariantMap& values)
{
    TDnDataSet set(nullptr, tableKey);
    // Asks only for ID_ 0, so the table's existing rows are not loaded just to insert one.
    set.AddCondition(QStringLiteral("ID_ = 0"), true);
    if (!set.IsReady || !set.Open())
        return 0;
    set.Insert();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant& v = it.value();
        cds::Value value;
        // Dates, doubles and integers keep their type; anything else is passed as text, so a bool
        // would arrive as "true".
        if (v.typeId() == QMetaType::QDate)
            value = cds::Value(v.toDate());
        else if (v.typeId() == QMetaType::Double)
            value = cds::Value(v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            value = cds::Value(v.toLongLong());
        else
            value = cds::Value(v.toString());
        // Callers give column names, while the data set's fields carry a leading underscore:
        // DESCR_ becomes _DESCR_.
        set.SetFieldValue(QLatin1Char('_') + it.key(), value);
    }
    // A failed write is reported only as id 0, and the cached sets are not refreshed.
    if (!set.Post() || !set.ApplyUpdates(false))
        return 0;
    const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    // KindId and Kinds read cached sets, which would otherwise not show the new row.
    RefreshCachedDataSets();
    return id;
}

int TDocumentsHost::AddLegalEntity(const QString& prefix, const QString& suffix)
{
    return AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                  {{QStringLiteral("CODE_"), QStringLiteral("UR")},
                   {QStringLiteral("DESCR_"), QStringLiteral("Организация ") + prefix},
                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                   {QStringLiteral("DOCPREFIX_"), prefix},
                   {QStringLiteral("DOCSUFFIX_"), suffix}});
}

int TDocumentsHost::KindId(const QString& kind)
{
    TDnDataSet* kinds = DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    // Locating moves the current record of the shared cached set, and the id is then read from
    // that record. An unknown kind gives 0.
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateDefault))
        return 0;
    return RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
}

int TDocumentsHost::AddRowEntryOperation(const QString& kind, const QString& name, const QString& formula)
{
    const int id = AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), KindId(kind)},
                                                               {QStringLiteral("DESCR_"), name},
                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                               {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // The template's OWNER_ is the operation's new id, so the operation has to be inserted first.
    AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), id},
                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                  {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                  {QStringLiteral("DESCR_"), QStringLiteral("По строке")},
                                                  {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                  {QStringLiteral("ALGORITM_"), formula},
                                                  {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                  {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}});
    return id;
}

QStringList TDocumentsHost::Kinds()
{
    QStringList result;
    TDnDataSet* kinds = DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    if (!kinds)
        return result;
    // The loop moves the inner client data set while values are read through its wrapper, so both
    // must stand on the same record. The shared set is left at its end afterwards.
    cds::ClientDataSet* c = kinds->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        result << DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_KIND_"))).trimmed();
    return result;
}

}  // namespace tDocumentsHost

#include "tDocumentsHost.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uTableEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tDocumentsHost {

namespace {

// A new configuration's tables take seconds to make, and nearly every suite makes one. The first
// made by a test program is kept in the temporary folder, closed, and later ones are copies of it.
// It is known by the dictionary and seed rows it was made from and by the program that made it,
// so a changed dictionary or a rebuilt program makes a new one.
QString PristineKey(const QString& programDir)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    QStringList files;
    QDirIterator it(programDir, {QStringLiteral("*.cds")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        h.addData(QDir(programDir).relativeFilePath(f).toUtf8());
        h.addData(file.readAll());
    }
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    h.addData(QString::number(exe.size()).toUtf8());
    h.addData(QString::number(exe.lastModified().toMSecsSinceEpoch()).toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

QString PristineFolder(const QString& kind)
{
    return QDir::tempPath() + QStringLiteral("/dn-pristine/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           QLatin1Char('/') + kind;
}

bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + f.fileName();
        if (f.isDir() ? !CopyFolder(f.filePath(), target) : !QFile::copy(f.filePath(), target))
            return false;
    }
    return true;
}

// Copies what was made (a database file or a dBASE folder) under the key: into a folder of this
// process first, renamed into place, so that programs running side by side never see half a copy.
void KeepPristine(const QString& kind, const QString& key, const QString& made, bool file)
{
    const QString root = PristineFolder(kind);
    // Copies of this program made from an older dictionary or build are of no more use.
    for (const QString& old : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (old != key)
            QDir(root + QLatin1Char('/') + old).removeRecursively();
    const QString work = root + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid());
    QDir(work).removeRecursively();
    const bool copied = file ? (QDir().mkpath(work) && QFile::copy(made, work + QStringLiteral("/db")))
                             : CopyFolder(made, work + QStringLiteral("/db"));
    if (!copied || !QDir().mkpath(root) || !QDir().rename(work, root + QLatin1Char('/') + key))
        QDir(work).removeRecursively();
}

// The file of a database on a server of this machine ("127.0.0.1/3050:/path/db.gdb",
// "localhost:/path/db.gdb"), the test's own server: empty for a remote one or a relative path.
QString LocalServerFile(const QString& name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    const QString host = name.left(colon).section(QLatin1Char('/'), 0, 0);
    const QString file = name.mid(colon + 1);
    if ((host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost")) || !QDir::isAbsolutePath(file))
        return QString();
    return file;
}

QString PristineCopy(const QString& kind, const QString& key)
{
    if (key.isEmpty())
        return QString();
    const QString path = PristineFolder(kind) + QLatin1Char('/') + key + QStringLiteral("/db");
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

QString DictionaryFolder()
{
    return QStringLiteral(DN_SOURCE_DIR "/data/dictionary");
}

QString SeedFolder()
{
    return QStringLiteral(DN_SOURCE_DIR "/data/seed");
}

TDocumentsHost::TDocumentsHost(const QString& kind, const QString& location) : Kind(kind), Location(location)
{
    const QDir dict(DictionaryFolder());
    for (const char* name : {"Sys0001.cds", "Sys0002.cds", "Sys0003.cds"}) {
        const QString n = QString::fromLatin1(name);
        const QString target = QFileInfo(dict.filePath(n)).absoluteFilePath();
        if (!QFile::link(target, FProgramDir.filePath(n)))
            QFile::copy(target, FProgramDir.filePath(n));
    }
    QDir(FProgramDir.path()).mkdir(QStringLiteral("seed"));
    const QDir seed(SeedFolder());
    for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(seed.filePath(f), FProgramDir.filePath(QStringLiteral("seed/") + f));
    auto cfg = std::make_unique<TAppConfig>(FProgramDir.path(), QStringList{});
    cfg->DBType = kind;
    cfg->IsInterBase = kind == QLatin1String("INTERBASE");
    if (cfg->IsInterBase) {
        cfg->DBName = location.contains(QLatin1Char(':')) ? location : QFileInfo(location).absoluteFilePath();
        cfg->DBPath = TAppConfig::DatabaseFolderOf(cfg->DBName);
    } else {
        cfg->DBPath = TAppConfig::WithTrailingSeparator(QFileInfo(location).absoluteFilePath());
    }
    cfg->UserDir = TAppConfig::WithTrailingSeparator(FProgramDir.path());
    SetConfig(std::move(cfg));
}

TDocumentsHost::~TDocumentsHost() = default;

bool TDocumentsHost::Open(bool create)
{
    Error.clear();
    SetDnDataContext(this);
    SetReferenceServices(this);
    const bool interbase = Kind == QLatin1String("INTERBASE");
    // A database on another machine's server is always made anew. One on the test's own server of
    // this machine is a file here: it is the pristine copy, put in its place before the server is
    // asked for it (the embedded engine makes the same database, user and pages as a server).
    const bool server = interbase && Config()->DBName.contains(QLatin1Char(':'));
    const QString serverFile = server ? LocalServerFile(Config()->DBName) : QString();
    const bool local = !server;
    const QString key = create && (local || !serverFile.isEmpty()) ? PristineKey(Config()->ProgramDir) : QString();
    if (!serverFile.isEmpty() && !key.isEmpty() && PristineCopy(Kind, key).isEmpty() && !QFileInfo::exists(serverFile) &&
        !MakePristine(serverFile, key))
        return false;
    const QString pristine = PristineCopy(Kind, key);
    if (!pristine.isEmpty()) {
        const QString file = server ? serverFile : Config()->DBName;
        const bool copied = interbase ? QDir().mkpath(QFileInfo(file).absolutePath()) && !QFileInfo::exists(file) &&
                                            QFile::copy(pristine, file)
                                      : CopyFolder(pristine, QDir::cleanPath(Config()->DBPath));
        if (copied)
            create = false;
        else if (!interbase)
            QDir(QDir::cleanPath(Config()->DBPath)).removeRecursively();
    }
    if (create) {
        if (interbase) {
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
    if (create && !CreateTables())
        return false;
    if (create && local && !key.isEmpty()) {
        if (interbase) {
            CloseDatabase();
            KeepPristine(Kind, key, Config()->DBName, true);
            OpenDatabase();
        } else {
            KeepPristine(Kind, key, QDir::cleanPath(Config()->DBPath), false);
        }
    }
    try {
        CreateCachedDataSets();
    } catch (const std::exception& e) {
        Error = QStringLiteral("Кэшированные наборы данных не открылись: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool TDocumentsHost::MakePristine(const QString& file, const QString& key)
{
    // Made by the embedded engine at the server's file and closed before the server opens it.
    const QString name = Config()->DBName;
    const QString folder = Config()->DBPath;
    Config()->DBName = file;
    Config()->DBPath = TAppConfig::DatabaseFolderOf(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    CreateDatabase();
    const bool made = Connect() && CreateTables();
    if (!made && Error.isEmpty())
        Error = QStringLiteral("Не удалось подключиться к базе данных: ") + file;
    CloseDatabase();
    if (made)
        KeepPristine(Kind, key, file, true);
    QFile::remove(file);
    Config()->DBName = name;
    Config()->DBPath = folder;
    return made;
}

bool TDocumentsHost::CreateTables()
{
    TTableEngine engine(*this, 2);
    std::vector<TEngineTable> tables;
    // Every table of the dictionary: the identifier check of the console walks them all.
    for (const TEngineTable& t : engine.DictionaryTables())
        tables.push_back(t);
    try {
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

cds::Value CdsValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return cds::Value(v.toDate());
    if (v.typeId() == QMetaType::Double)
        return cds::Value(v.toDouble());
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return cds::Value(v.toLongLong());
    return cds::Value(v.toString());
}

int TDocumentsHost::AddRow(const QString& tableKey, const QVariantMap& values)
{
    const QList<int> ids = AddRows(tableKey, {values});
    return ids.isEmpty() ? 0 : ids.first();
}

QList<int> TDocumentsHost::AddRows(const QString& tableKey, const QList<QVariantMap>& rows)
{
    TDnDataSet set(nullptr, tableKey);
    set.AddCondition(QStringLiteral("ID_ = 0"), true);
    if (!set.IsReady || !set.Open())
        return {};
    QList<int> ids;
    for (const QVariantMap& values : rows) {
        set.Insert();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            set.SetFieldValue(QLatin1Char('_') + it.key(), CdsValue(it.value()));
        // The id given, else the one the posting draws (a set read from a file may hide the new
        // row behind its condition once posted: then it is read again after the saving).
        const int given = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        if (!set.Post())
            return {};
        const int drawn = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        ids << (given != 0 ? given : drawn);
    }
    if (!set.ApplyUpdates(false))
        return {};
    if (ids.size() == 1 && ids.first() == 0)
        ids[0] = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    RefreshCachedDataSets();
    return ids;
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
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateDefault))
        return 0;
    return RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
}

int TDocumentsHost::AddRowEntryOperation(const QString& kind, const QString& name, const QString& formula)
{
    const int id = AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), KindId(kind)},
                                                               {QStringLiteral("DESCR_"), name},
                                                               {QStringLiteral("ISBUDJET_"), BudgetModeOn ? QStringLiteral("1") : QStringLiteral("0")},
                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                               {QStringLiteral("DEL_"), QStringLiteral("0")}});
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

bool TDocumentsHost::SetBudgetMode(bool on)
{
    Error.clear();
    // The general option written into the database, as the configuration of a budget institution
    // keeps it (the cached sets reread it on every refresh).
    if (TDnDataSet* options = DataSetByName(QStringLiteral("OptionsDataSet"))) {
        if (options->RecordCount() == 0)
            options->Insert();
        else
            options->Edit();
        options->SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        if (!options->Post() || !options->ApplyUpdates(false)) {
            Error = QStringLiteral("Общие параметры не записаны");
            return false;
        }
    }
    BudgetModeOn = on;
    // The business operations offered are those of the mode: their cached copies are read again as
    // a start of the program in that mode reads them.
    for (const char* name : {"HOperDataSet", "HTOperDataSet"})
        if (TDnDataSet* set = DataSetByName(QString::fromLatin1(name))) {
            set->ctClientDataSet1->Close();
            set->Condition.clear();
            set->Open();
            set->SetIndexFields(QStringLiteral("_ID_"));
        }
    // The mode's chart read from the database, not from the copy of the other chart, and its own
    // copy written in the user's folder, as the start of the program does.
    ChartSnapshot = false;
    delete ChartOfAccountsBook;
    ChartOfAccountsBook = nullptr;
    ChartOfAccountsBook = OpenCachedReference(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("_ID_"));
    SaveChartSnapshot();
    if (on && FBudgetAccounts.isEmpty() && !MakeBudgetConfiguration())
        return false;
    return true;
}

QString TDocumentsHost::ExpenseCode()
{
    return QStringLiteral("07501130000000000244");
}

QString TDocumentsHost::IncomeCode()
{
    return QStringLiteral("07500000000000000130");
}

bool TDocumentsHost::MakeBudgetConfiguration()
{
    // КБК: an expense code (kind 0) and an income code (kind 1).
    const QList<int> codes = AddRows(QStringLiteral("СПРАВОЧНИК.КБК"),
                                     {{{QStringLiteral("CODE_"), ExpenseCode()},
                                       {QStringLiteral("DESCR_"), QStringLiteral("Прочая закупка товаров, работ и услуг")},
                                       {QStringLiteral("VIDKLASS_"), QStringLiteral("0")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("DEL_"), QStringLiteral("0")}},
                                      {{QStringLiteral("CODE_"), IncomeCode()},
                                       {QStringLiteral("DESCR_"), QStringLiteral("Доходы от оказания платных услуг")},
                                       {QStringLiteral("VIDKLASS_"), QStringLiteral("1")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("DEL_"), QStringLiteral("0")}}});
    if (codes.size() != 2) {
        Error = QStringLiteral("КБК не записаны");
        return false;
    }
    FBudgetCodes.insert(ExpenseCode(), codes[0]);
    FBudgetCodes.insert(IncomeCode(), codes[1]);

    const QStringList articles = {"130", "221", "226", "272", "340", "440", "510", "560", "610", "660",
                                  "730", "731", "734", "830", "831", "834"};
    QList<QVariantMap> articleRows;
    for (const QString& a : articles)
        articleRows << QVariantMap{{QStringLiteral("CODE_"), a},
                                   {QStringLiteral("DESCR_"), QStringLiteral("КОСГУ ") + a},
                                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                   {QStringLiteral("DEL_"), QStringLiteral("0")}};
    const QList<int> articleIds = AddRows(QStringLiteral("СПРАВОЧНИК.КОСГУ"), articleRows);
    if (articleIds.size() != articles.size()) {
        Error = QStringLiteral("КОСГУ не записаны");
        return false;
    }
    for (int i = 0; i < articles.size(); ++i)
        FBudgetArticles.insert(articles[i], articleIds[i]);

    // The chart: top groups, the groups of sub-accounts (whose КОСГУ settings their accounts
    // follow) and the accounts by source of finance. Ids of their own, apart from the ordinary
    // chart's, so that an entry never names an account of the other chart by chance.
    struct TAccountSpec
    {
        const char* Code;
        const char* Name;
        const char* Source;     // empty for a group
        const char* Activity;   // "1" active, "2" passive
        int Books;              // analytics: 2 КБК and КОСГУ, 3 and the counterparty, 4 and the contract
    };
    const TAccountSpec chart[] = {
        {"105", "Материальные запасы", "", "1", 0},
        {"105.36", "Прочие материальные запасы", "", "1", 0},
        {"105.36.1", "Прочие материальные запасы (бюджет)", "БТ", "1", 2},
        {"105.36.2", "Прочие материальные запасы (приносящая доход)", "ВБ", "1", 2},
        {"201", "Денежные средства учреждения", "", "1", 0},
        {"201.11", "Денежные средства на лицевых счетах", "", "1", 0},
        {"201.11.2", "Денежные средства на лицевых счетах (приносящая доход)", "ВБ", "1", 2},
        {"206", "Расчеты по выданным авансам", "", "1", 0},
        {"206.31", "Расчеты по авансам по приобретению основных средств", "", "1", 0},
        {"206.31.2", "Расчеты по авансам по приобретению основных средств (приносящая доход)", "ВБ", "1", 4},
        {"210", "Прочие расчеты с дебиторами", "", "1", 0},
        {"210.12", "Расчеты по НДС по приобретенным ценностям", "", "1", 0},
        {"210.12.2", "Расчеты по НДС по приобретенным ценностям (приносящая доход)", "ВБ", "1", 3},
        {"302", "Расчеты по принятым обязательствам", "", "2", 0},
        {"302.31", "Расчеты по приобретению основных средств", "", "2", 0},
        {"302.31.2", "Расчеты по приобретению основных средств (приносящая доход)", "ВБ", "2", 4},
        {"302.34", "Расчеты по приобретению материальных запасов", "", "2", 0},
        {"302.34.1", "Расчеты по приобретению материальных запасов (бюджет)", "БТ", "2", 4},
        {"302.34.2", "Расчеты по приобретению материальных запасов (приносящая доход)", "ВБ", "2", 4},
        {"303", "Расчеты по платежам в бюджеты", "", "2", 0},
        {"303.04", "Расчеты по налогу на добавленную стоимость", "", "2", 0},
        {"303.04.2", "Расчеты по налогу на добавленную стоимость (приносящая доход)", "ВБ", "2", 2},
        {"401", "Финансовый результат", "", "2", 0},
        {"401.20", "Расходы текущего финансового года", "", "1", 0},
        {"401.20.2", "Расходы текущего финансового года (приносящая доход)", "ВБ", "1", 2},
        // Added later: at the end, so that the accounts above keep their ids.
        {"205", "Расчеты по доходам", "", "1", 0},
        {"205.31", "Расчеты с плательщиками доходов от оказания платных работ, услуг", "", "1", 0},
        {"205.31.2", "Расчеты с плательщиками доходов от оказания платных работ, услуг (приносящая доход)", "ВБ", "1", 4},
        {"401.10", "Доходы текущего финансового года", "", "2", 0},
        {"401.10.2", "Доходы текущего финансового года (приносящая доход)", "ВБ", "2", 2},
        // The expenses of the chart before 2011 (the option "_ISIFIN05_").
        {"401.01", "Расходы учреждения", "", "1", 0},
        {"401.01.2", "Расходы учреждения (приносящая доход)", "ВБ", "1", 2},
        // The costs of production and the general business costs allocated to them.
        {"109", "Затраты на изготовление готовой продукции, выполнение работ, услуг", "", "1", 0},
        {"109.60", "Себестоимость готовой продукции, работ, услуг", "", "1", 0},
        {"109.60.2", "Себестоимость готовой продукции, работ, услуг (приносящая доход)", "ВБ", "1", 2},
        {"109.80", "Общехозяйственные расходы", "", "1", 0},
        {"109.80.2", "Общехозяйственные расходы (приносящая доход)", "ВБ", "1", 2},
    };
    const QStringList books = {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                               QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")};
    int nextId = 90001;
    for (const TAccountSpec& a : chart) {
        const QString code = QString::fromUtf8(a.Code);
        const QString parent = code.contains(QLatin1Char('.')) ? code.section(QLatin1Char('.'), 0, -2) : QString();
        const bool group = *a.Source == 0;
        QVariantMap row{{QStringLiteral("ID_"), nextId},
                        {QStringLiteral("CODE_"), code},
                        {QStringLiteral("DESCR_"), QString::fromUtf8(a.Name)},
                        {QStringLiteral("PARENT_"), FBudgetAccounts.value(parent)},
                        {QStringLiteral("LVL_"), int(code.count(QLatin1Char('.'))) + 1},
                        {QStringLiteral("ELEMENT_"), group ? QStringLiteral("0") : QStringLiteral("1")},
                        {QStringLiteral("DEL_"), QStringLiteral("0")},
                        {QStringLiteral("IFIN_"), QString::fromUtf8(a.Source)},
                        {QStringLiteral("ACTIVITY_"), QString::fromLatin1(a.Activity)}};
        for (int n = 0; n < a.Books; ++n)
            row.insert(QStringLiteral("IDSC%1_").arg(n + 1), CatalogueIdOfKey(books[n]));
        // A row at a time: an account's parent must be known before its own row is made.
        if (AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), row) != nextId) {
            Error = QStringLiteral("Счет бюджетного плана счетов не записан: ") + code;
            FBudgetAccounts.clear();
            return false;
        }
        FBudgetAccounts.insert(code, nextId++);
    }

    // The КОСГУ each group of sub-accounts gives the debit and the credit side of its accounts
    // (none: the list of those allowed), the budget codes of every kind allowed.
    const struct
    {
        const char* Group;
        const char* Debit;
        const char* Credit;
        const char* List;
    } settings[] = {
        {"105.36", "340", "440", ""},          {"201.11", "510", "610", ""}, {"206.31", "560", "660", ""},
        {"210.12", "560", "660", ""},          {"302.31", "831", "731", ""}, {"302.34", "834", "734", ""},
        {"303.04", "830", "730", ""},          {"401.20", "", "", "[221][226][272][340]"},
        {"205.31", "560", "660", ""},          {"401.10", "130", "130", ""},
        {"109.60", "272", "", ""},             {"109.80", "", "", "[221][226][272][340]"},
    };
    QList<QVariantMap> settingRows;
    for (const auto& g : settings) {
        const int group = FBudgetAccounts.value(QString::fromLatin1(g.Group));
        QVariantMap row{{QStringLiteral("CODE_"), QString::fromLatin1(g.Group)},
                        {QStringLiteral("IDACC_"), group},
                        {QStringLiteral("IDDTKOSGU_"), FBudgetArticles.value(QString::fromLatin1(g.Debit))},
                        {QStringLiteral("IDCTKOSGU_"), FBudgetArticles.value(QString::fromLatin1(g.Credit))},
                        {QStringLiteral("KOSGULIST_"), QString::fromLatin1(g.List)},
                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                        {QStringLiteral("DEL_"), QStringLiteral("0")}};
        // Every kind of code for each source: the budget ("BT"), the income-bearing ("PD") and the
        // temporary ("CS") accounts.
        for (const char* source : {"BT", "PD", "CS"})
            for (const char* kind : {"FKR_", "KD_", "KIVF_", "KIVNF_"})
                row.insert(QStringLiteral("IS") + QLatin1String(source) + QLatin1String(kind), QStringLiteral("1"));
        settingRows << row;
    }
    if (AddRows(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), settingRows).size() != settingRows.size()) {
        Error = QStringLiteral("Настройка КОСГУ не записана");
        return false;
    }
    return true;
}

int TDocumentsHost::BudgetAccount(const QString& code) const
{
    return FBudgetAccounts.value(code);
}

int TDocumentsHost::BudgetCode(const QString& code) const
{
    return FBudgetCodes.value(code);
}

int TDocumentsHost::BudgetArticle(const QString& code) const
{
    return FBudgetArticles.value(code);
}

QStringList TDocumentsHost::Kinds()
{
    QStringList result;
    TDnDataSet* kinds = DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    if (!kinds)
        return result;
    cds::ClientDataSet* c = kinds->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        result << DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_KIND_"))).trimmed();
    return result;
}

}  // namespace tDocumentsHost

/*
 * Brings a database, Firebird or a dBASE folder, to the structure held in the console's dictionary
 * datasets. ProcessTables calls Open, which takes a lock and reads the recorded progress, then
 * handles each table by up to four steps (rename to tempbase, create, transfer rows, build
 * indexes) and ends with Finish and Close. In mode 2 new Firebird tables are created in groups,
 * the others one by one; the other modes start from the index step alone. TRestructProgress
 * records each step, in a file or in the database itself, so that a run cut short continues where
 * it stopped. One tempbase serves all tables in turn, so a table whose rows wait there must be
 * finished first.
 */
#include "service/maintenance/uTableEngine.h"

#include "core/data/uDataStorage.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uSqlText.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uDbFailureMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdio>

namespace uTableEngine {

// One temporary table is shared by the whole run, so it may hold the rows of a single table at a
// time. The constant is lower case while FTables holds upper-case names, which is why removals
// from FTables go through toUpper().
const QString kTemp = QStringLiteral("tempbase");
const QString kInfo = QStringLiteral("INFO");
const QString kInfo1 = QStringLiteral("INFO1");
// RESULT is the number a continued run goes by: 1 means the old rows are in tempbase and the table
// is to be created, 2 that the table exists and rows are being moved, 3 that rows are in place and
// indexes are due, 4 that the table is finished. A missing value counts as 0.
const QString kResult = QStringLiteral("RESULT");
const QString kSeed = QStringLiteral("SEED");
// This text is not only shown: InterruptedTable and ProcessTable compare the stored INFO with it
// to recognise a rename that was cut short. Changing it would make records already stored in a
// database or folder unrecognisable.
const QString kRenaming = QStringLiteral("ИДЕТ ПЕРЕИМЕНОВАНИЕ");
const QString kCreating = QStringLiteral("ИДЕТ СОЗДАНИЕ СТРУКТУРЫ");
const QString kTransferring = QStringLiteral("ИДЕТ ПЕРЕНОС ДАННЫХ");
const QString kIndexing = QStringLiteral("ИДЕТ СОЗДАНИЕ ИНДЕКСА");
const QString kDone = QStringLiteral("ПРОЦЕСС ЗАВЕРШЕН!");
const QString kCreated = QStringLiteral("СОЗДАНА НОВАЯ СТРУКТУРА");
// Starts with a space because it is appended straight to a type, as in "CHAR(1)" + kCyr.
const QString kCyr = QStringLiteral(" CHARACTER SET WIN1251 COLLATE PXW_CYRL");

// A field the dataset lacks reads as empty text, so a dictionary without DEL_, for instance, has
// no deleted rows for the callers.
QString FieldText(const cds::ClientDataSet* set, const char* name)
{
    const cds::Field* f = set->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Gives def for a missing field, a null and a value that does not convert, so a caller cannot tell
// these from a stored value equal to def.
int FieldInt(const cds::ClientDataSet* set, const char* name, int def = 0)
{
    const cds::Field* f = set->FindField(QString::fromLatin1(name));
    if (!f || f->IsNull())
        return def;
    bool ok = false;
    const qint64 v = f->AsValue().toInt(&ok);
    return ok ? int(v) : def;
}

bool IsBlankText(const QString& s)
{
    return s.trimmed().isEmpty();
}

// The name of a file of the folder, matched without regard to case.
QString FileInFolderNoCase(const QString& folder, const QString& name)
{
    // The exact name is tried first; the listing is needed on file systems that tell case apart,
    // where "TAB1.cds" is not found as "tab1.cds". If several entries differ in case only, the
    // first listed is taken, and an empty string means no match.
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

// The value of a dictionary default for a column: the empty text for "''", the text otherwise.
QString DefaultText(const QString& def)
{
    return DataLayer::DefaultValueText(def);
}

bool IsPlainColumnList(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString& p : parts)
        if (!FbIsPlainIdentifier(p.trimmed()))
            return false;
    return !parts.isEmpty();
}

// True when the database has an index of its own for a dictionary index: not for ID_ (the
// primary key covers it), and for an expression only when it is a list of columns ("A_;B_", an
// index over several columns); other expressions are dBASE keys that the database cannot have.
bool FbHasOwnIndex(const TEngineIndex& i)
{
    if (i.Descr == QLatin1String("ID_"))
        return false;
    // An index not marked as an expression passes whatever its text is. One marked as an
    // expression passes with "A_;B_" but not with "A_" alone, because the semicolon is what shows
    // a column list.
    return !i.Expression || (i.Descr.contains(QLatin1Char(';')) && IsPlainColumnList(i.Descr));
}

QString FbIndexName(const QString& code, const TEngineIndex& i)
{
    // CreateIndexes, LacksIndex and FbIndexStatements must all get the name from here, or existing
    // indexes would look missing. Table TAB1 with index K1 gives DN_TAB1_K1; the DN prefix is also
    // what PrepareFirebird selects indexes by.
    return QStringLiteral("DN_") + code + QLatin1Char('_') + i.Code;
}

// The CREATE INDEX statements of a table's database indexes, but those in existing.
QStringList FbIndexStatements(const TEngineTable& table, const QSet<QString>& existing)
{
    const QString code = TTableEngine::CheckedIdentifier(table.Code);
    QStringList statements;
    for (const TEngineIndex& i : table.Indexes) {
        if (!FbHasOwnIndex(i) || existing.contains(FbIndexName(code, i)))
            continue;
        QStringList cols;
        for (const QString& col : i.Descr.split(QLatin1Char(';')))
            cols << TTableEngine::CheckedIdentifier(col);
        // A unique ascending index K1 of TAB1 over "A_;B_" becomes "CREATE UNIQUE INDEX DN_TAB1_K1
        // ON TAB1(A_,B_);". The index name passes CheckedIdentifier as a whole, so table code and
        // index code together with the prefix must fit in 31 characters.
        statements << QStringLiteral("CREATE%1%2 INDEX %3 ON %4(%5);")
                          .arg(i.Unique ? QStringLiteral(" UNIQUE") : QString(),
                               i.Descending ? QStringLiteral(" DESC") : QString(),
                               TTableEngine::CheckedIdentifier(FbIndexName(code, i)), code,
                               cols.join(QLatin1Char(',')));
    }
    return statements;
}

// The column list of a table's CREATE TABLE, each column with its domain.
QString FbColumnList(const TEngineTable& table)
{
    QString columns;
    for (const TEngineColumn& c : table.Columns) {
        columns += QStringLiteral(", ") + TTableEngine::CheckedIdentifier(c.Name) + QLatin1Char(' ') + TTableEngine::ColumnDomain(c).first;
        // The primary key brings its own index, which is the reason FbHasOwnIndex refuses ID_.
        if (c.Name == QLatin1String("ID_"))
            columns += QStringLiteral(" NOT NULL PRIMARY KEY");
    }
    // Each column was added with a leading ", ", so the first two characters are cut off; a table
    // without columns gives an empty string.
    return columns.mid(2);
}

// Keeps the window alive during a long run. Event handlers can therefore run between two tables or
// at a status change, and must not disturb the engine's state. Without an application object
// nothing happens.
void PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

}  // namespace uTableEngine


// ---- the progress of a run -------------------------------------------------------------------

TRestructProgress::TRestructProgress(const QString& fileName) : FFileName(fileName)
{
    // A file that is missing or cannot be read leaves the object without sections, which callers
    // take as no run on record.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QStringDecoder("windows-1251")(f.readAll());
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!FValues.contains(section.toUpper()))
                FSections << section;
            // The lookup alone creates the entry, so that a section without keys is known too and
            // a repeated header continues the same section instead of listing it twice. The
            // upper-case key makes lookups blind to case, while FSections keeps the spelling and
            // the order for Text.
            FValues[section.toUpper()];
            continue;
        }
        // The split is at the first "=", so a value may contain more of them: "BACKUP=/a=b" gives
        // the key BACKUP and the value "/a=b". Lines before the first section and lines with no
        // key are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section.isEmpty() || eq <= 0)
            continue;
        FValues[section.toUpper()].emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

TRestructProgress::TRestructProgress(TFbDatabase& db) : FDb(&db)
{
    // Needs DNRESTRUCT to exist, so EnsureRunTables must have run before. The rows go in through
    // Set and not Write, because Write would queue them again for the next Flush.
    TFbTransaction tr(db);
    tr.Start();
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select SECTION_, KEY_, VALUE_ from DNRESTRUCT order by SECTION_")))
        Set(r.at(0).toString().trimmed(), r.at(1).toString().trimmed(), r.at(2).toString().trimmed());
    tr.Commit();
}

// Section and key are matched without regard to case. A missing key and a stored empty value both
// come back empty; the run uses this when it clears TEMPBASE by writing an empty text.
QString TRestructProgress::Value(const QString& section, const QString& key) const
{
    const auto it = FValues.constFind(section.toUpper());
    if (it == FValues.constEnd())
        return QString();
    for (const auto& [k, v] : *it)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

// A missing or unreadable number is 0, the state of a table on which no step has been completed.
int TRestructProgress::Result(const QString& section) const
{
    bool ok = false;
    const int r = Value(section, uTableEngine::kResult).toInt(&ok);
    return ok ? r : 0;
}

void TRestructProgress::Set(const QString& section, const QString& key, const QString& value)
{
    const QString up = section.toUpper();
    // The test has to come before FValues[up] below, which would create the entry; the section
    // would then never enter FSections and Text would leave it out.
    if (!FValues.contains(up))
        FSections << section;
    auto& keys = FValues[up];
    for (auto& [k, v] : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    keys.emplace_back(key, value);
}

// With a database the values are only queued, and reach it when Flush runs inside the transaction
// of the step they describe. With a file each call saves the whole file at once, and durable
// chooses the way it is saved; with a database durable has no effect.
void TRestructProgress::Write(const QString& section, const std::vector<std::pair<QString, QString>>& values, bool durable)
{
    // A list may name a key more than once and the last value stays: INFO renaming, RESULT 1, INFO
    // creating ends with INFO creating.
    for (const auto& [key, value] : values) {
        Set(section, key, value);
        if (FDb)
            FPending.push_back({section, {key, value}});
    }
    if (!FDb)
        Save(durable);
}

// Writes the queue into the caller's transaction and leaves the commit to the caller, so that a
// step and its record are kept together or lost together. The queue is emptied before that commit.
void TRestructProgress::Flush(TFbTransaction& tr)
{
    if (!FDb || FPending.empty())
        return;
    TFbStatement st(*FDb, tr);
    // SECTION_ and KEY_ are the primary key, so a value written again replaces its row and a queue
    // holding one key twice ends with the later value.
    st.Prepare(QStringLiteral("update or insert into DNRESTRUCT (SECTION_, KEY_, VALUE_) values (?, ?, ?) matching (SECTION_, KEY_)"));
    for (const auto& [section, kv] : FPending) {
        st.SetParams({section, kv.first, kv.second});
        st.Execute();
    }
    FPending.clear();
}

// Builds what the file constructor reads back: the table TAB1 with RESULT 3 becomes "[TAB1]",
// "RESULT=3" and a blank line, each ended by CR LF, in windows-1251.
QByteArray TRestructProgress::Text() const
{
    QString text;
    for (const QString& s : FSections) {
        text += QLatin1Char('[') + s + QStringLiteral("]\r\n");
        for (const auto& [k, v] : FValues.value(s.toUpper()))
            text += k + QLatin1Char('=') + v + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return QStringEncoder("windows-1251")(text);
}

void TRestructProgress::Save(bool durable) const
{
    const QByteArray raw = Text();
    bool ok;
    if (durable) {
        QSaveFile f(FFileName);
        ok = f.open(QIODevice::WriteOnly) && f.write(raw) == raw.size() && f.commit();
    } else {
        // Replaced whole through a temporary file, without waiting for the disk.
        const QString temp = FFileName + QStringLiteral(".tmp");
        QFile f(temp);
        ok = f.open(QIODevice::WriteOnly) && f.write(raw) == raw.size();
        f.close();
        // QFile::rename refuses a target that exists, and the progress file does exist after the
        // first save; std::rename replaces it on POSIX systems. The temporary file is closed
        // before, so that its buffered text has been written out.
        ok = ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(FFileName).constData()) == 0;
    }
    // A step that cannot be recorded must stop the run: going on would leave a record that does
    // not match the tables, and a continued run would trust it.
    if (!ok)
        throw EDnError(QStringLiteral("Не удалось записать файл ") + FFileName);
}

void TRestructProgress::Finish(const QString& completedFileName)
{
    if (FDb) {
        // The text copy is written before the rows are deleted. If it fails, the rows stay and the
        // next start still sees an unfinished run, with its tables recorded as done.
        QSaveFile f(completedFileName);
        const QByteArray raw = Text();
        if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size() || !f.commit())
            throw EDnError(QStringLiteral("Не удалось записать файл ") + completedFileName);
        // Nothing queued may survive the delete, since a later Flush would put rows back and make
        // the finished run look interrupted.
        FPending.clear();
        TFbTransaction tr(*FDb);
        tr.Start();
        FbExecute(tr, QStringLiteral("delete from DNRESTRUCT"));
        tr.Commit();
        return;
    }
    // A run over no tables may never have saved a file, and the rename below needs one.
    if (!QFileInfo::exists(FFileName))
        Save(true);
    // QFile::rename does not overwrite, so the file of the previous completed run has to go first.
    QFile::remove(completedFileName);
    if (!QFile::rename(FFileName, completedFileName))
        throw EDnError(QStringLiteral("Не удалось переименовать файл ") + FFileName);
}

// ---- the engine -----------------------------------------------------------------------------

TTableEngine::TTableEngine(TAppConsoleCustom& console, int mode) : Mode(mode), FConsole(console)
{
    // Without a configuration the kind of database stays unset; Open then takes its last branch
    // and the steps find neither Firebird nor dBASE to work on.
    if (TAppConfig* cfg = console.Config()) {
        DBKind = cfg->DBType;
        DBFolder = TAppConfig::WithTrailingSeparator(cfg->DBPath);
        ProgramDir = TAppConfig::WithTrailingSeparator(cfg->ProgramDir);
    }
}

TTableEngine::~TTableEngine() = default;

// The same file name is used in the database folder for a dBASE run and in the program folder
// otherwise. When both are one folder the two paths mean one file, so callers compare them before
// treating the program folder's file as a separate progress.
QString TTableEngine::ProgressFileName(const QString& folder)
{
    return TAppConfig::WithTrailingSeparator(folder) + QStringLiteral("Restruct.ini");
}

QString TTableEngine::CompletedFileName(const QString& programDir)
{
    return TAppConfig::WithTrailingSeparator(programDir) + QStringLiteral("RestrCom.ini");
}

// Reports a point within a table's processing to whoever set OnStep. In CreateGroup "created" is
// reported before the commit, so a handler must not take it to mean that the table is already in
// the database. An exception from the handler ends the run at that point.
void TTableEngine::Step(const QString& table, const QString& point)
{
    if (OnStep)
        OnStep(table, point);
}

// Events are processed even when no handler is set, so each status change is also a moment at
// which the window responds.
void TTableEngine::Status(const QString& text)
{
    if (OnStatus)
        OnStatus(text);
    uTableEngine::PumpMessages();
}

// Names are put into SQL without quotes, so they have to be checked here first. " tab1 " comes
// back as "TAB1"; a name of 32 characters or one that is no plain identifier throws before any
// statement is built from it.
QString TTableEngine::CheckedIdentifier(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (!FbIsPlainIdentifier(n) || n.size() > 31)
        throw EDnError(QStringLiteral("Недопустимое имя в словаре данных: \"%1\"").arg(name));
    return n;
}

int TTableEngine::DbfSourceField(const dbase::TDbfTable& source, const QString& name)
{
    // At level dBase4 a column DESCRIPTION_ of the dictionary is looked for in full and then as
    // DESCRIPTIO. A negative result means that the old table lacks the column, and DbfTransfer
    // then uses the default.
    const int field = source.FieldIndex(name);
    // Folders restructured before long names were kept hold the first 10 characters of them.
    if (field < 0 && source.Level() == dbase::TDbfLevel::dBase4 && name.size() > 10)
        return source.FieldIndex(name.left(10));
    return field;
}

// Returns the domain's name and its definition. The lengths are part of the name, so columns of
// one shape share a domain, and a changed length in the dictionary gives another name, which is
// how CompareStructure notices it.
std::pair<QString, QString> TTableEngine::ColumnDomain(const TEngineColumn& c)
{
    if (c.Type == QLatin1String("B") || c.Type == QLatin1String("L"))
        return {QStringLiteral("DN_BOOLEAN"), QStringLiteral("CHAR(1)") + uTableEngine::kCyr};
    if (c.Type == QLatin1String("D"))
        return {QStringLiteral("DN_DATE"), QStringLiteral("TIMESTAMP")};
    if (c.Type == QLatin1String("M"))
        return {QStringLiteral("DN_MEMO"), QStringLiteral("CHAR(32000)") + uTableEngine::kCyr};
    if (c.Type == QLatin1String("N")) {
        // INTEGER holds every number of nine digits but not every one of ten. Length 9 without
        // decimals is therefore DN_INTEGER, length 10 gives DN_FLOAT_10_0 as NUMERIC(10,0), and
        // length 12 with 2 decimals gives DN_FLOAT_12_2.
        if (c.Dec > 0 || c.Len > 9)
            return {QStringLiteral("DN_FLOAT_%1_%2").arg(c.Len).arg(c.Dec), QStringLiteral("NUMERIC(%1,%2)").arg(c.Len).arg(c.Dec)};
        return {QStringLiteral("DN_INTEGER"), QStringLiteral("INTEGER")};
    }
    // Every type not handled above ends here, C among them: length 40 gives DN_CHAR_40.
    return {QStringLiteral("DN_CHAR_%1").arg(c.Len), QStringLiteral("CHAR(%1)").arg(c.Len) + uTableEngine::kCyr};
}

// Joins three dictionary datasets by hand: columns and indexes are collected under their OWNER_,
// then attached to the table whose ID_ equals it. An inactive column or index dataset gives tables
// without them, and an inactive table dataset gives an empty list. The cursors of the datasets are
// moved.
std::vector<TEngineTable> TTableEngine::DictionaryTables() const
{
    std::vector<TEngineTable> result;
    cds::ClientDataSet* t = FConsole.ClientDataSetSys1;
    cds::ClientDataSet* c = FConsole.ClientDataSetSys2;
    cds::ClientDataSet* x = FConsole.ClientDataSetSys3;
    if (!t || !t->Active())
        return result;
    QHash<int, std::vector<TEngineColumn>> columns;
    QHash<int, std::vector<TEngineIndex>> indexes;
    if (c && c->Active()) {
        std::vector<std::pair<QString, std::pair<int, TEngineColumn>>> rows;
        for (c->First(); !c->Eof(); c->Next()) {
            if (uTableEngine::FieldText(c, "DEL_").trimmed() == QLatin1String("1"))
                continue;
            TEngineColumn col;
            col.Name = uTableEngine::FieldText(c, "FIELD_NAME").trimmed().toUpper();
            // Columns named CALC_ are left out here and so never become columns of the database.
            if (col.Name.isEmpty() || col.Name.startsWith(QLatin1String("CALC_")))
                continue;
            col.Type = uTableEngine::FieldText(c, "FIELD_TYPE").trimmed().toUpper();
            col.LenText = uTableEngine::FieldText(c, "FIELD_LEN_").trimmed();
            col.DecText = uTableEngine::FieldText(c, "FIELD_DEC_").trimmed();
            col.Len = col.LenText.toInt();
            col.Dec = col.DecText.toInt();
            // Set after the number was taken from the text, so that DecText is never empty while
            // Dec is 0 either way.
            if (col.DecText.isEmpty())
                col.DecText = QStringLiteral("0");
            col.DefValue = uTableEngine::FieldText(c, "DEFVALUE_");
            rows.push_back({uTableEngine::FieldText(c, "CODE_"), {uTableEngine::FieldInt(c, "OWNER_"), col}});
        }
        // The column order is the order of CODE_ within the table.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            if (a.second.first != b.second.first)
                return a.second.first < b.second.first;
            // CODE_ is compared as text: "09" comes before "10", but "9" would come after it. The
            // order matters because tables are created in it and CompareStructure compares dBASE
            // columns position by position. Equal codes keep the order of the dataset.
            return a.first < b.first;
        });
        for (auto& r : rows)
            columns[r.second.first].push_back(std::move(r.second.second));
        // The loop left the cursor at the end; the dataset belongs to the console and is put back
        // on its first row.
        c->First();
    }
    if (x && x->Active()) {
        for (x->First(); !x->Eof(); x->Next()) {
            if (uTableEngine::FieldText(x, "DEL_").trimmed() == QLatin1String("1"))
                continue;
            TEngineIndex i;
            i.Code = uTableEngine::FieldText(x, "CODE_").trimmed().toUpper();
            i.Descr = uTableEngine::FieldText(x, "DESCR_").trimmed().toUpper();
            i.Expression = uTableEngine::FieldText(x, "EXPRES_").trimmed() == QLatin1String("1");
            i.Descending = uTableEngine::FieldText(x, "DESC_").trimmed() == QLatin1String("1");
            i.Unique = uTableEngine::FieldText(x, "UNIQUE_").trimmed() == QLatin1String("1");
            if (!i.Code.isEmpty() && !i.Descr.isEmpty())
                indexes[uTableEngine::FieldInt(x, "OWNER_")].push_back(i);
        }
        x->First();
    }
    for (t->First(); !t->Eof(); t->Next()) {
        // A dictionary without ELEMENT_ has all its rows taken as tables; where the field exists,
        // only rows with "1" are.
        const cds::Field* element = t->FindField(u"ELEMENT_");
        if (element && element->AsString().trimmed() != QLatin1String("1"))
            continue;
        if (uTableEngine::FieldInt(t, "TABLETYPE_") == 1 || uTableEngine::FieldText(t, "DEL_").trimmed() == QLatin1String("1"))
            continue;
        TEngineTable tab;
        tab.Id = uTableEngine::FieldInt(t, "ID_");
        tab.Code = uTableEngine::FieldText(t, "CODE_").trimmed();
        tab.Descr = uTableEngine::FieldText(t, "DESCR_").trimmed();
        tab.Kind = uTableEngine::FieldText(t, "KIND_").trimmed();
        if (tab.Code.isEmpty())
            continue;
        // value() gives an empty list for a table with no columns. CompareStructure treats such a
        // table as unchanged.
        tab.Columns = columns.value(tab.Id);
        tab.Indexes = indexes.value(tab.Id);
        result.push_back(std::move(tab));
    }
    t->First();
    return result;
}

// ---- the run --------------------------------------------------------------------------------

bool TTableEngine::ProcessTables()
{
    return ProcessTables(DictionaryTables());
}

namespace uTableEngine {

const QString kLockBusy = QStringLiteral(
    "Реструктуризация этой базы данных уже выполняется (в другой программе или на другом рабочем месте).\r\n"
    "Дождитесь её окончания и повторите операцию.");

// The tables a start makes before the dictionary is built, and the run's own tables: a database
// with no other table has not been built yet.
bool IsStartTable(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("TECH0001"), QStringLiteral("SET0103"), QStringLiteral("SET0003"),
                                     TRestructProgress::TableName(), TTableEngine::LockTableName()};
    return names.contains(name);
}

QSet<QString> FbUserTables(TFbTransaction& tr)
{
    QSet<QString> tables;
    // RDB$VIEW_BLR is filled for views, which are left out. The system flag may be null for user
    // tables, hence the coalesce, and the names come padded with spaces, hence the trim.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                                                          "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null")))
        tables.insert(r.at(0).toString().trimmed().toUpper());
    return tables;
}

// The run's two tables, made when missing (two runs that make them at once: the second finds them).
void EnsureRunTables(TFbDatabase& db, const QSet<QString>& existing)
{
    // existing decides what to make. Tables and grants go in one transaction, so a table is not
    // left behind without its grant. The primary key of DNRESTRUCT is what the matching clause in
    // Flush relies on.
    QStringList statements;
    if (!existing.contains(TRestructProgress::TableName()))
        statements << QStringLiteral("CREATE TABLE DNRESTRUCT (SECTION_ VARCHAR(40) CHARACTER SET WIN1251 NOT NULL, "
                                     "KEY_ VARCHAR(20) CHARACTER SET WIN1251 NOT NULL, VALUE_ VARCHAR(1000) CHARACTER SET UTF8, "
                                     "PRIMARY KEY (SECTION_, KEY_))")
                   << QStringLiteral("GRANT ALL ON DNRESTRUCT TO DNROLE");
    if (!existing.contains(TTableEngine::LockTableName()))
        statements << QStringLiteral("CREATE TABLE DNRESTLOCK (ID_ INTEGER)") << QStringLiteral("GRANT ALL ON DNRESTLOCK TO DNROLE");
    if (statements.isEmpty())
        return;
    TFbTransaction tr(db);
    tr.Start();
    try {
        for (const QString& sql : statements)
            FbExecute(tr, sql);
        tr.Commit();
    } catch (const EFirebirdError&) {
        tr.RollbackQuietly();
        // The failed transaction cannot be used further, and a new one also sees what another
        // connection has committed meanwhile. The error is swallowed only if both tables are there
        // now; otherwise it goes on to the caller.
        TFbTransaction check(db);
        check.Start();
        const QSet<QString> now = FbUserTables(check);
        check.Commit();
        if (!now.contains(TRestructProgress::TableName()) || !now.contains(TTableEngine::LockTableName()))
            throw;
    }
}

}  // namespace uTableEngine

// Tells the state of the database without changing it: nothing on record, a run cut short, a first
// build cut short, or a database never built. It takes no lock and adopts nothing; both are left
// to Open.
int TTableEngine::UnfinishedRun(TAppConsoleCustom& console)
{
    TAppConfig* cfg = console.Config();
    if (!cfg)
        return RunNone;
    const TRestructProgress legacy(ProgressFileName(cfg->ProgramDir));
    if (cfg->DBType == QLatin1String("DBF")) {
        const TRestructProgress progress(ProgressFileName(cfg->DBPath));
        if (progress.IsEmpty()) {
            const dbase::TDbfDatabase folder(cfg->DBPath);
            // If the database is in the program folder, the empty progress just read and the
            // legacy one are the same file, and there is nothing further to examine.
            const bool sameFile = QFileInfo(progress.FileName()) == QFileInfo(legacy.FileName());
            return !sameFile && !legacy.IsEmpty()
                           && LegacyProgressFits(legacy, [&folder](const QString& t) { return QFileInfo::exists(folder.TablePath(t)); })
                       ? RunInterrupted
                       : RunNone;
        }
        // FRESH was recorded when the run began on a database without tables. It has to be read
        // from the record, because by now some tables exist and the state can no longer be seen
        // from them.
        return progress.Value(TRestructProgress::RunSection(), QStringLiteral("FRESH")) == QLatin1String("1") ? RunInterruptedFresh
                                                                                                             : RunInterrupted;
    }
    if (cfg->DBType != QLatin1String("INTERBASE") || !console.FIBDatabase.Connected())
        return RunNone;
    // A read of its own on the console's attachment (no second attachment at every start).
    TFbTransactionParams read;
    read.ReadOnly = true;
    TFbTransaction tr(console.FIBDatabase, read);
    tr.Start();
    const QSet<QString> tables = uTableEngine::FbUserTables(tr);
    int state = RunNone;
    if (tables.contains(TRestructProgress::TableName())) {
        QString fresh;
        bool any = false;
        for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select KEY_, VALUE_ from DNRESTRUCT where SECTION_ = ?"),
                                           {TRestructProgress::RunSection()}))
            if (r.at(0).toString().trimmed() == QLatin1String("FRESH"))
                fresh = r.at(1).toString().trimmed();
        // Finish deletes all rows, so a row in any section, not only the run's own, means a run
        // that did not end.
        any = FbQueryValue(tr, QStringLiteral("select count(*) from DNRESTRUCT")).toInt() > 0;
        if (any)
            state = fresh == QLatin1String("1") ? RunInterruptedFresh : RunInterrupted;
    }
    // An earlier version's run, cut short on this database, that the next run takes over.
    if (state == RunNone && !legacy.IsEmpty()
        && LegacyProgressFits(legacy, [&tables](const QString& t) { return tables.contains(t.trimmed().toUpper()); }))
        state = RunInterrupted;
    // Reached only if nothing is on record, so an interrupted first build is not reported as never
    // built. all_of is true for an empty set, so a database with no tables at all counts as never
    // built.
    if (state == RunNone && std::all_of(tables.begin(), tables.end(), uTableEngine::IsStartTable))
        state = RunNeverBuilt;
    tr.Commit();
    return state;
}

// Takes the lock, loads the progress and decides whether this run continues another. A second call
// does nothing until Close. On false, LastError has the reason and the caller must not go on.
bool TTableEngine::Open()
{
    if (FOpened)
        return true;
    if (IsInterBase()) {
        try {
            PrepareFirebird();
        } catch (const EFirebirdError& e) {
            // PrepareFirebird may have failed halfway, with the attachment or the lock transaction
            // already made; Close releases what there is before the error is reported.
            Close();
            if (e.IsLockConflict()) {
                LastError = uTableEngine::kLockBusy;
                return false;
            }
            uDbFailureMessages::Show(e, FConsole.FIBDatabase.Params().DatabaseName, uDbFailureMessages::TOperation::Connect);
            LastError = e.Text();
            return false;
        }
    } else if (IsDbf()) {
        FLockFile = std::make_unique<QLockFile>(DBFolder + QStringLiteral("Restruct.lck"));
        // The default would let another program take the lock over once it is 30 seconds old, and
        // a run can last longer. With 0 its age does not count.
        FLockFile->setStaleLockTime(0);
        if (!FLockFile->tryLock(0)) {
            FLockFile.reset();
            LastError = uTableEngine::kLockBusy;
            return false;
        }
        FProgress = std::make_unique<TRestructProgress>(ProgressFileName(DBFolder));
        // The program's own open tables are closed before the engine renames and removes files in
        // the folder.
        if (FConsole.DtbsCommon)
            FConsole.DtbsCommon->CloseTables();
        FDbf = std::make_unique<dbase::TDbfDatabase>(DBFolder);
        FDbf->SetLevel(Mode == 2 ? 4 : 7);
        AdoptLegacyProgress([this](const QString& t) { return QFileInfo::exists(FDbf->TablePath(t)); });
        // Either the record says that the first build was begun, or there is no record and the
        // folder has no dBASE files. The record comes first because a first build that was cut
        // short has already left files behind.
        FFresh = FProgress->Value(TRestructProgress::RunSection(), QStringLiteral("FRESH")) == QLatin1String("1")
                 || (FProgress->IsEmpty() && QDir(DBFolder).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files).isEmpty());
    } else {
        FProgress = std::make_unique<TRestructProgress>(ProgressFileName(ProgramDir));
    }
    // Taken after a legacy progress has been adopted and before FRESH is written below. Later, a
    // new run would see its own first record and take itself for a continued one.
    FResumed = Mode == 2 && !FProgress->IsEmpty();
    // The run is on record before it changes anything: a run killed in its first statement is
    // an unfinished run at the next start.
    if (Mode == 2 && FProgress->IsEmpty() && FFresh) {
        FProgress->Write(TRestructProgress::RunSection(), {{QStringLiteral("FRESH"), QStringLiteral("1")}});
        FlushProgress();
    }
    const QDir seeds(ProgramDir + QStringLiteral("seed"));
    // Read once and kept in upper case, so that HasSeed needs no look at the disk for each table.
    for (const QString& f : seeds.entryList({QStringLiteral("*.cds"), QStringLiteral("*.CDS")}, QDir::Files))
        FSeedFiles.insert(f.toUpper());
    FOpened = true;
    return true;
}

// Checks a progress file against the tables that exist, so that one left by a run on another
// database is not applied to this one. At least one section with a RESULT above 0 is needed, and
// every such section must fit.
bool TTableEngine::LegacyProgressFits(const TRestructProgress& legacy, const std::function<bool(const QString&)>& tableExists)
{
    bool any = false;
    for (const QString& section : legacy.Sections()) {
        if (section == TRestructProgress::RunSection())
            continue;
        const int r = legacy.Result(section);
        if (r == 0)
            continue;
        // A section that names no table is not a progress this version can continue.
        if (!FbIsPlainIdentifier(section.trimmed().toUpper()) || section.trimmed().size() > 31)
            return false;
        any = true;
        // RESULT 1 or 2 means rows waiting in tempbase, and from 2 on the table itself exists. So
        // TAB1 with 2 needs both tables, with 1 only tempbase, and with 4 only TAB1.
        if ((r == 1 || r == 2) && !tableExists(uTableEngine::kTemp))
            return false;
        if (r >= 2 && !tableExists(section))
            return false;
    }
    return any;
}

void TTableEngine::AdoptLegacyProgress(const std::function<bool(const QString&)>& tableExists)
{
    const QString fileName = ProgressFileName(ProgramDir);
    // Only a restructuring run takes over, only while it has no progress of its own, and only from
    // a file other than its own; otherwise it would remove the very file it goes by.
    if (Mode != 2 || !FProgress || !FProgress->IsEmpty() || ProgramDir.isEmpty() || !QFileInfo::exists(fileName)
        || QFileInfo(fileName) == QFileInfo(FProgress->FileName()))
        return;
    const TRestructProgress legacy(fileName);
    if (!LegacyProgressFits(legacy, tableExists))
        return;
    const QStringList& sections = legacy.Sections();
    // For a file progress each Write saves everything so far, so it is enough that the last one is
    // durable.
    for (const QString& section : sections)
        FProgress->Write(section, legacy.Values(section), section == sections.constLast());
    // The adopted records must be committed before the file is removed: an interruption between
    // the two then leaves both copies, not neither.
    FlushProgress();
    // The database holds it now; the old file would only mislead the next run.
    if (!QFile::remove(fileName))
        throw EDnError(QStringLiteral("Не удалось удалить файл ") + fileName);
}

// True only for a progress found by Open; the FRESH mark written by the same Open does not count.
bool TTableEngine::Unfinished() const
{
    return FResumed;
}

void TTableEngine::RecordBackup(const QString& path)
{
    // Does nothing before Open or outside mode 2. The path is kept with the run's records, so a
    // continued run can still find the copy made before the first attempt; Finish removes it with
    // the rest.
    if (FProgress && Mode == 2) {
        FProgress->Write(TRestructProgress::RunSection(), {{QStringLiteral("BACKUP"), path}});
        FlushProgress();
    }
}

QString TTableEngine::RecordedBackup() const
{
    return FProgress ? FProgress->Value(TRestructProgress::RunSection(), QStringLiteral("BACKUP")) : QString();
}

void TTableEngine::Close()
{
    // The lock transaction and the progress both refer to FDb, so they go before it. The
    // transaction holds only the lock, so a rollback is enough. Records still queued are lost
    // here, which is why ProcessTables flushes first. The lock file goes after the dBASE folder
    // has been released.
    if (FLockTr)
        FLockTr->RollbackQuietly();
    FLockTr.reset();
    FProgress.reset();
    FDb.reset();
    FDbf.reset();
    FLockFile.reset();
    FOpened = false;
}

bool TTableEngine::ProcessTables(const std::vector<TEngineTable>& tables)
{
    if (!Open())
        return false;
    if (OnGauge)
        OnGauge(0, int(tables.size()));
    const int total = int(tables.size());
    try {
        // The table whose rows wait in the temporary table is finished first: no other table
        // may take the temporary table while it holds them.
        const int first = InterruptedTable(tables);
        // The interrupted table goes to the front, the others keep their order. With tables A, B,
        // C and B interrupted, the order is B, A, C.
        std::vector<const TEngineTable*> order;
        if (first >= 0)
            order.push_back(&tables[size_t(first)]);
        for (size_t i = 0; i < tables.size(); ++i)
            if (int(i) != first)
                order.push_back(&tables[i]);
        // With an interrupted table the rows in tempbase are still needed, so they are examined
        // only when no table waits for them.
        if (IsInterBase() && first < 0)
            ClearStaleTemp();
        int done = 0;
        std::vector<const TEngineTable*> group;
        for (const TEngineTable* t : order) {
            if (CreatesInGroup(*t)) {
                group.push_back(t);
                // 250 new tables give two groups of 100 here and one of 50 after the loop; with
                // exactly 200 the last call gets an empty group and returns. Since grouped tables
                // wait, a table later in the list may be processed before them.
                if (group.size() >= 100) {
                    CreateGroup(group, done, total);
                    group.clear();
                }
                continue;
            }
            ProcessTable(*t);
            ++done;
            if (OnGauge)
                OnGauge(done, total);
            uTableEngine::PumpMessages();
        }
        CreateGroup(group, done, total);
        // Records of unchanged tables are only queued in a database run; they are committed here,
        // before Finish closes the account of the run.
        FlushProgress();
        FProgress->Finish(CompletedFileName(ProgramDir));
    } catch (...) {
        // Releases the lock so that the run can be started again. Finish was not completed, so the
        // stored progress stays for the next run to continue from.
        Close();
        throw;
    }
    Close();
    // A configuration whose print-form catalogue was made now (with the program's rows) gets the
    // program's report templates in its forms folder.
    for (const TEngineTable& t : tables)
        if (t.Kind == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ") && CreatedTables.contains(t.Code.trimmed(), Qt::CaseInsensitive)
            && FConsole.Config())
            InstallTemplates(ProgramDir + QStringLiteral("templates"), FConsole.Config()->FormsDir);
    return true;
}

// Returns the number of templates copied. A file that cannot be read, converted or written is
// passed over without an error, and a missing source folder or an empty target gives 0.
int TTableEngine::InstallTemplates(const QString& fromDir, const QString& formsDir)
{
    const QDir from(fromDir);
    if (formsDir.isEmpty() || !from.exists() || !QDir().mkpath(formsDir))
        return 0;
    int copied = 0;
    const QDir to(formsDir);
    for (const QString& name : from.entryList({QStringLiteral("*.vts"), QStringLiteral("*.shb")}, QDir::Files, QDir::Name)) {
        // A template the configuration already has is its own: never replaced.
        if (QFileInfo::exists(to.filePath(name)))
            continue;
        // Files other than .shb are copied byte for byte; the .shb templates are read as UTF-8 and
        // stored in windows-1251.
        if (!name.endsWith(QLatin1String(".shb"), Qt::CaseInsensitive)) {
            if (QFile::copy(from.filePath(name), to.filePath(name)))
                ++copied;
            continue;
        }
        QFile in(from.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        bool encoded = false;
        const QByteArray text = StrToWin1251(QString::fromUtf8(in.readAll()), &encoded);
        // A template windows-1251 cannot hold is left out rather than written with "?" in it.
        if (!encoded)
            continue;
        QSaveFile out(to.filePath(name));
        if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit())
            ++copied;
    }
    return copied;
}

// The order matters: read the catalogue, make the run's own tables, take the lock, and only then
// read the progress and drop indexes. Before the lock is held, another run may still be changing
// the same tables.
void TTableEngine::PrepareFirebird()
{
    // Statements the program keeps prepared would hold on to the tables about to change.
    if (TDnStorage* storage = FConsole.Storage())
        storage->ForgetPreparedStatements();
    FDb = std::make_unique<TFbDatabase>();
    FDb->Attach(FConsole.FIBDatabase.Params());
    // The engine may be opened again after Close, and FSchema is appended to below, so the lists
    // of the previous run must not remain.
    FSchema.clear();
    ExistingDomains.clear();
    TFbTransaction tr(*FDb);
    tr.Start();
    FTables = uTableEngine::FbUserTables(tr);
    // Each column becomes a line such as "[ID_][DN_INTEGER]", the form DescribeDictionaryTable
    // builds as well. CompareStructure compares the lines as text and RenameTable cuts the column
    // name out of them, so all three must agree.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral(
             "Select rf.RDB$RELATION_NAME as TNAME, rf.RDB$FIELD_NAME as FNAME, f.RDB$FIELD_NAME as DNAME "
             "from RDB$RELATION_FIELDS rf inner join RDB$FIELDS f on (rf.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME) "
             "order by rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, rf.RDB$FIELD_ID")))
        FSchema[r.at(0).toString().trimmed().toUpper()]
            << QLatin1Char('[') + r.at(1).toString().trimmed() + QStringLiteral("][") + r.at(2).toString().trimmed() + QLatin1Char(']');
    // Every domain ColumnDomain names begins with DN, so this finds the ones that need not be
    // created.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$FIELD_NAME as DNAME from RDB$FIELDS "
                                                          "where RDB$FIELD_NAME starting with 'DN' order by RDB$FIELD_NAME")))
        ExistingDomains.insert(r.at(0).toString().trimmed());
    QStringList dropIndexes;
    FIndexNames.clear();
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$INDEX_NAME as INAME from RDB$INDICES "
                                                          "where RDB$INDEX_NAME starting with 'DN' order by RDB$INDEX_NAME"))) {
        FIndexNames.insert(r.at(0).toString().trimmed());
        // Mode 1 rebuilds by dropping the indexes and letting CreateIndexes make them again.
        // Indexes of primary keys have names given by the database, which do not begin with DN,
        // and so are not touched.
        if (Mode == 1)
            dropIndexes << QStringLiteral("DROP INDEX ") + CheckedIdentifier(r.at(0).toString());
    }
    if (Mode == 1)
        FIndexNames.clear();
    tr.Commit();
    // The run's progress and lock live in the database: one run at a time, whichever
    // workstation or configuration starts it.
    uTableEngine::EnsureRunTables(*FDb, FTables);
    // FTables was read before these two tables were made, so they are added by hand.
    FTables.insert(TRestructProgress::TableName());
    FTables.insert(LockTableName());
    FLockTr = std::make_unique<TFbTransaction>(*FDb, TFbTransactionParams::ExclusiveTableLock(LockTableName()));
    // If another run holds the table, the lock conflict raised here reaches Open, which turns it
    // into the message that a restructuring is already going on.
    FLockTr->Start();
    FProgress = std::make_unique<TRestructProgress>(*FDb);
    AdoptLegacyProgress([this](const QString& t) { return FbTableExists(t.trimmed()); });
    FFresh = FProgress->Value(TRestructProgress::RunSection(), QStringLiteral("FRESH")) == QLatin1String("1")
             || (FProgress->IsEmpty() && std::all_of(FTables.begin(), FTables.end(), uTableEngine::IsStartTable));
    // Left until the lock is held, so that a refused run has dropped nothing.
    if (!dropIndexes.isEmpty())
        FbExec(dropIndexes);
}

// Runs the statements in one transaction together with the queued records. An empty list is
// allowed and commits the records alone. What must be kept or lost together has to be given in one
// call, with its Write made before it.
void TTableEngine::FbExec(const QStringList& statements, const TFbTransactionParams& params)
{
    TFbTransaction tr(*FDb, params);
    tr.Start();
    for (const QString& sql : statements)
        FbExecute(tr, sql);
    // The record of the step is committed with the step.
    if (FProgress)
        FProgress->Flush(tr);
    tr.Commit();
}

void TTableEngine::FlushProgress()
{
    // A file progress has nothing to flush, because each Write has saved it already.
    if (FDb && FProgress && FProgress->HasPending())
        FbExec({});
}

bool TTableEngine::FbTableExists(const QString& name) const
{
    // Answers from the set read by PrepareFirebird, not from the database, so every place that
    // creates or drops a table must update FTables too.
    return FTables.contains(name.toUpper());
}

// Gives the index of the table that must be finished first, or -1. RESULT 1 and 2 say so directly.
int TTableEngine::InterruptedTable(const std::vector<TEngineTable>& tables)
{
    if (!FResumed)
        return -1;
    const bool temp = IsInterBase() ? FbTableExists(uTableEngine::kTemp) : QFileInfo::exists(FDbf->TablePath(uTableEngine::kTemp));
    for (size_t i = 0; i < tables.size(); ++i) {
        const QString code = tables[i].Code.trimmed();
        const int r = FProgress->Result(code);
        if (r == 1 || r == 2)
            return int(i);
        // The rename was recorded as begun but not as finished. If the table is gone and tempbase
        // exists, the rename did take place and its rows are there; if the table still exists, it
        // is simply processed from the start.
        if (r == 0 && temp && FProgress->Value(code, uTableEngine::kInfo) == uTableEngine::kRenaming) {
            const bool exists = IsInterBase() ? FbTableExists(code) : QFileInfo::exists(FDbf->TablePath(code));
            if (!exists)
                return int(i);
        }
    }
    return -1;
}

void TTableEngine::ClearStaleTemp()
{
    if (!FbTableExists(uTableEngine::kTemp))
        return;
    // Rows of the temporary table that no table waits for: an empty table, or a copy whose
    // table still exists (the copy was committed, the old table not yet dropped) or has taken
    // the rows over already.
    const QString owner = FProgress->Value(TRestructProgress::RunSection(), QStringLiteral("TEMPBASE"));
    const int r = owner.isEmpty() ? 0 : FProgress->Result(owner);
    // With TEMPBASE=TAB1, tempbase may go if TAB1 has reached RESULT 3, for the rows have been
    // taken over, or if it has no RESULT and still exists, for the original rows are there. Rows
    // without a known owner stop the run instead of being dropped.
    const bool stale = FbRowCount(uTableEngine::kTemp) == 0 || (!owner.isEmpty() && (r >= 3 || (r == 0 && FbTableExists(owner))));
    if (!stale)
        throw EDnError(QStringLiteral("В базе данных осталась временная таблица TEMPBASE со строками прерванной реструктуризации, "
                                      "и неизвестно, какой таблице они принадлежат. Таблица TEMPBASE сохранена; "
                                      "сохраните копию базы данных и обратитесь в службу поддержки."));
    // Queued before the drop, so that FbExec commits the empty owner and the drop together.
    FProgress->Write(TRestructProgress::RunSection(), {{QStringLiteral("TEMPBASE"), QString()}});
    FbExec({QStringLiteral("drop table tempbase")});
    FTables.remove(uTableEngine::kTemp.toUpper());
}

bool TTableEngine::HasSeed(const TEngineTable& table) const
{
    return FSeedFiles.contains(table.Code.trimmed().toUpper() + QStringLiteral(".CDS"));
}

// Admits a table that does not exist and has nothing on record. A table with a RESULT or INFO is
// being continued and needs the case analysis of ProcessTable. TECH0001 is kept out because its
// creation calls the session handlers, which only FbCreateTable does.
bool TTableEngine::CreatesInGroup(const TEngineTable& table) const
{
    const QString code = table.Code.trimmed().toUpper();
    return IsInterBase() && Mode == 2 && !table.Columns.empty() && !FbTableExists(code) && code != QLatin1String("TECH0001")
           && !code.startsWith(QLatin1String("DBSPKL")) && FProgress->Value(code, uTableEngine::kInfo).isEmpty()
           && FProgress->Result(code) == 0 && FbIsPlainIdentifier(code);
}

// Creates many tables in few transactions: domains, tables, seed rows, indexes. After an
// interruption a table is either without record and grouped again, or stands at 2 or 3 and is
// continued by ProcessTable.
void TTableEngine::CreateGroup(const std::vector<const TEngineTable*>& group, int& done, int total)
{
    if (group.empty())
        return;
    // The domains the group needs, in one transaction.
    QStringList domains;
    for (const TEngineTable* t : group)
        for (const TEngineColumn& c : t->Columns) {
            const auto [domain, definition] = ColumnDomain(c);
            if (!ExistingDomains.contains(domain)) {
                domains << QStringLiteral("CREATE DOMAIN ") + domain + QLatin1Char(' ') + definition;
                // Entered at once, so that the next column with the same domain does not add a
                // second CREATE DOMAIN to the list.
                ExistingDomains.insert(domain);
            }
        }
    if (!domains.isEmpty())
        FbExec(domains);
    // The tables with their records, in one transaction.
    {
        TFbTransaction tr(*FDb);
        tr.Start();
        int i = 0;
        for (const TEngineTable* t : group) {
            const QString code = CheckedIdentifier(t->Code);
            Status(code + QStringLiteral(" [") + t->Descr.trimmed() + QLatin1Char(']'));
            if (OnGauge)
                OnGauge(done + i++, total);
            FbExecute(tr, QStringLiteral("CREATE TABLE ") + code + QStringLiteral(" (") + uTableEngine::FbColumnList(*t) + QLatin1Char(')'));
            FbExecute(tr, QStringLiteral("GRANT ALL ON ") + code + QStringLiteral(" TO DNROLE"));
            // A new table has no rows to move, so it is recorded at 2 right away. SEED 1 says that
            // its seed rows are still due; if the run stops after this commit, ProcessTable finds
            // the mark and loads them.
            std::vector<std::pair<QString, QString>> values{{uTableEngine::kInfo, uTableEngine::kRenaming},
                                                            {uTableEngine::kResult, QStringLiteral("2")},
                                                            {uTableEngine::kInfo1, uTableEngine::kCreated},
                                                            {uTableEngine::kInfo, uTableEngine::kTransferring}};
            if (HasSeed(*t))
                values.emplace_back(uTableEngine::kSeed, QStringLiteral("1"));
            FProgress->Write(code, values);
            Step(t->Code.trimmed(), QStringLiteral("created"));
        }
        FProgress->Flush(tr);
        tr.Commit();
    }
    // The lists are updated only after the commit, when the tables really exist.
    for (const TEngineTable* t : group) {
        const QString code = t->Code.trimmed();
        FTables.insert(code.toUpper());
        FCreatedNow.insert(code.toUpper());
        CreatedTables << code;
    }
    // The seed rows, in one transaction.
    {
        // Firebird makes a created table available for rows when its transaction is committed,
        // hence a transaction of its own for the seed rows.
        TFbTransaction tr(*FDb);
        tr.Start();
        for (const TEngineTable* t : group) {
            std::vector<std::pair<QString, QString>> values{{uTableEngine::kResult, QStringLiteral("3")},
                                                            {uTableEngine::kInfo, uTableEngine::kIndexing}};
            if (HasSeed(*t)) {
                // The rows share the transaction with RESULT 3 and SEED 0, so a continued run
                // finds both the rows and the record or neither, and loads nothing twice.
                InsertSeed(*t, tr);
                values.emplace_back(uTableEngine::kSeed, QStringLiteral("0"));
            }
            FProgress->Write(t->Code.trimmed(), values);
        }
        FProgress->Flush(tr);
        tr.Commit();
    }
    // The indexes, in one transaction.
    QStringList indexes;
    for (const TEngineTable* t : group) {
        // The tables have just been made and have no such indexes, so nothing is excluded.
        indexes << uTableEngine::FbIndexStatements(*t, {});
        // Only queued here; FbExec below commits RESULT 4 together with the indexes.
        FProgress->Write(t->Code.trimmed(), {{uTableEngine::kResult, QStringLiteral("4")}, {uTableEngine::kInfo, uTableEngine::kDone}});
    }
    FbExec(indexes);
    done += int(group.size());
    if (OnGauge)
        OnGauge(done, total);
    uTableEngine::PumpMessages();
}

// Returns the columns in table order, or an empty list if there is no such table. The name is
// raised to upper case because the catalogue keeps unquoted names so.
QStringList TTableEngine::FbColumnsOf(const QString& name)
{
    TFbTransaction tr(*FDb);
    tr.Start();
    QStringList cols;
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS "
                                                          "where RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION"),
                                       {name.toUpper()}))
        cols << r.at(0).toString().trimmed();
    tr.Commit();
    return cols;
}

// Counts in a transaction of its own, so it sees committed rows only; the table has to exist, or
// the query throws.
qint64 TTableEngine::FbRowCount(const QString& name)
{
    TFbTransaction tr(*FDb);
    tr.Start();
    const qint64 n = FbQueryValue(tr, QStringLiteral("select count(*) from ") + CheckedIdentifier(name)).toLongLong();
    tr.Commit();
    return n;
}

// Chooses the steps as bits of mask and then runs them in fixed order, recording each. The choice
// is narrowed in turn by the recorded RESULT, by a missing dBASE file, by the comparison with the
// dictionary and by the state of the index file.
void TTableEngine::ProcessTable(const TEngineTable& table)
{
    const QString code = table.Code.trimmed();
    // The result is not needed: the call throws for a bad name before anything of the table is
    // touched.
    CheckedIdentifier(code);
    int mask = Mode == 2 ? (StepRename | StepCreate | StepTransfer | StepIndexes) : StepIndexes;
    Status(code + QStringLiteral(" [") + table.Descr.trimmed() + QLatin1Char(']'));

    bool resumed = false;
    bool pendingIndexes = false;
    if (FResumed) {
        int r = FProgress->Result(code);
        // A rename that was cut short after the old table had gone: its rows wait in tempbase.
        if (r == 0 && FProgress->Value(code, uTableEngine::kInfo) == uTableEngine::kRenaming) {
            const bool gone = IsInterBase() ? !FbTableExists(code) && FbTableExists(uTableEngine::kTemp)
                                            : IsDbf() && !QFileInfo::exists(FDbf->TablePath(code))
                                                  && QFileInfo::exists(FDbf->TablePath(uTableEngine::kTemp));
            if (gone)
                r = 1;
        }
        if (r == 1 || (r == 2 && RestartAll)) {
            // In a dBASE folder the old table gets its name back and goes through all steps again.
            // In Firebird the rows stay in tempbase and the steps already done are left out: after
            // 1 the table is created and filled, after 2 with RestartAll it is only filled.
            if (IsDbf())
                RenameTable(table, uTableEngine::kTemp, code);
            else
                mask = r == 1 ? (StepCreate | StepTransfer | StepIndexes) : (StepTransfer | StepIndexes);
        }
        if (!RestartAll) {
            if (r == 4)
                return;
            // At 2 the table is there and only its rows and indexes are due; at 3 only the
            // indexes. Renaming again at 2 would move a partly filled table over the waiting rows.
            if (r == 2)
                mask &= ~(StepRename | StepCreate);
            if (r == 3)
                mask &= ~(StepRename | StepCreate | StepTransfer);
        }
        // A table continued from 1 or 2 must not be compared below: its new structure may match
        // already while its rows still wait in tempbase, and it would be taken as finished.
        resumed = r == 1 || r == 2;
        // An index step that was cut short is done again even when the columns match, also when
        // the run starts again.
        pendingIndexes = r == 3;
    }

    // No file means nothing to rename or to transfer. It also applies in the modes that otherwise
    // only rebuild indexes: the missing table is created there too.
    if (IsDbf() && !QFileInfo::exists(FDbf->TablePath(code))) {
        mask &= ~(StepRename | StepTransfer);
        mask |= StepCreate;
    }

    if (Mode == 2 && !resumed) {
        // A matching structure leaves at most the index step. An empty physical description means
        // a table that does not exist yet, so only creating and indexing remain.
        if (CompareStructure(table))
            mask = LacksIndex(table) ? StepIndexes : 0;
        else if (PhysicalDescription.isEmpty())
            mask &= ~(StepRename | StepTransfer);
        if (pendingIndexes)
            mask |= StepIndexes;
    } else if (Mode == 2) {
        // CreateTable works from the dictionary description, and those of the previous table are
        // still in the members. A continued table has no old structure to describe.
        DictionaryDescription.clear();
        PhysicalDescription.clear();
        DescribeDictionaryTable(table);
    }
    // Marks a table that starts without earlier rows; only such a table receives seed rows.
    const bool isNew = Mode == 2 && (mask & StepCreate) && !(mask & StepRename) && !resumed;

    if (IsDbf()) {
        const bool classifier = code.toUpper().startsWith(QLatin1String("DBSPKL"));
        if ((Mode == 2 && (mask & StepCreate)) || Mode == 1 || Mode == 3 || Mode == 5) {
            if (classifier && Mode == 3)
                mask &= ~StepIndexes;
            else
                QFile::remove(FDbf->TablePath(code).chopped(4) + QStringLiteral(".MDX"));
        }
        const QString path = FDbf->TablePath(code);
        if (QFileInfo::exists(path) && !(classifier && Mode == 3)) {
            IndexRebuildNeeded = false;
            // Removing the index file leaves the mark of it in the table's header. The call clears
            // the mark so that the table opens, and sets IndexRebuildNeeded, which brings the
            // index step back below.
            RepairIndexFlag(path);
            if (Mode == 3) {
                try {
                    // Packing drops the records marked as deleted. A table that fails is reported
                    // and keeps its place in the run; its indexes are still rebuilt if mask asks
                    // for it.
                    FDbf->PackTable(code);
                } catch (const dbase::EDbfError&) {
                    ShowMessageBox(QStringLiteral("Ошибка сжатия таблицы ") + code + QStringLiteral(".DBF"),
                                   QStringLiteral("Ошибка при работе с БД!"), MB_ICONERROR);
                }
            }
            if (IndexRebuildNeeded)
                mask |= StepIndexes;
        }
    }

    // Unchanged tables are recorded in one write.
    if (mask == 0) {
        // In a database run this is only queued and goes with the next committed step or the final
        // FlushProgress, so many unchanged tables cost no transaction each.
        FProgress->Write(code, {{uTableEngine::kInfo, uTableEngine::kDone}, {uTableEngine::kResult, QStringLiteral("4")}});
        return;
    }
    // Writes between which no step runs are made as one. The record of a rename that is about
    // to run reaches the disk before the old table can go: a continued run relies on it.
    if (mask & StepRename) {
        FProgress->Write(code, {{uTableEngine::kInfo, uTableEngine::kRenaming}}, true);
        RenameTable(table, code, uTableEngine::kTemp);
    }
    FProgress->Write(code, {{uTableEngine::kInfo, uTableEngine::kRenaming}, {uTableEngine::kResult, QStringLiteral("1")}, {uTableEngine::kInfo, uTableEngine::kCreating}});
    if (mask & StepCreate) {
        CreateTable(table, code);
        // SEED is stored with the note that the table was created, so that a run stopped before
        // the rows are loaded knows they are due.
        std::vector<std::pair<QString, QString>> values{{uTableEngine::kInfo1, uTableEngine::kCreated}};
        if (isNew)
            values.emplace_back(uTableEngine::kSeed, QStringLiteral("1"));
        FProgress->Write(code, values);
        if (isNew)
            CreatedTables << code;
    }
    // Read from the record and not from isNew, which is false when the table was created by a run
    // that was then cut short.
    const bool seed = FProgress->Value(code, uTableEngine::kSeed) == QLatin1String("1");
    // after collects records until a step is about to run. Steps that are skipped thus cause no
    // write of their own, and their values go out with the next one.
    std::vector<std::pair<QString, QString>> after{{uTableEngine::kResult, QStringLiteral("2")}, {uTableEngine::kInfo, uTableEngine::kTransferring}};
    if (mask & StepTransfer || seed) {
        FProgress->Write(code, after);
        after.clear();
        if (mask & StepTransfer)
            TransferData(table);
        if (seed) {
            LoadSeed(table);
            after.emplace_back(uTableEngine::kSeed, QStringLiteral("0"));
        }
    }
    after.emplace_back(uTableEngine::kResult, QStringLiteral("3"));
    after.emplace_back(uTableEngine::kInfo, uTableEngine::kIndexing);
    if (mask & StepIndexes) {
        FProgress->Write(code, after);
        after.clear();
        CreateIndexes(table);
    }
    // In Firebird this waits for the next commit. If the run stops before it, RESULT stays 3 and
    // the index step is repeated; CreateIndexes then passes over the indexes it finds.
    after.emplace_back(uTableEngine::kResult, QStringLiteral("4"));
    after.emplace_back(uTableEngine::kInfo, uTableEngine::kDone);
    FProgress->Write(code, after);
}

// True means the table is left as it is. Both descriptions stay in the members afterwards:
// ProcessTable reads the physical one to tell a new table, RenameTable to choose the columns to
// copy.
bool TTableEngine::CompareStructure(const TEngineTable& table)
{
    DictionaryDescription.clear();
    PhysicalDescription.clear();
    DescribeDictionaryTable(table);
    DescribePhysicalTable(table.Code);
    // A table without columns in the dictionary cannot be judged, so it is not changed.
    if (DictionaryDescription.isEmpty())
        return true;
    if (table.Code.toUpper().startsWith(QLatin1String("DBSPKL")))
        return true;
    // FULLREST in either of the first two parameters makes tables count as changed even if they
    // match.
    if (TAppConfig* cfg = FConsole.Config())
        if (cfg->ParamText[0].contains(QLatin1String("FULLREST")) || cfg->ParamText[1].contains(QLatin1String("FULLREST")))
            return false;
    if (DictionaryDescription.size() != PhysicalDescription.size())
        return false;
    // For dBASE the order of the columns counts as well. For Firebird equal size and every line
    // found are enough, so a table with its columns in another order is not rebuilt.
    if (IsDbf())
        return DictionaryDescription == PhysicalDescription;
    for (const QString& line : DictionaryDescription)
        if (!PhysicalDescription.contains(line))
            return false;
    return true;
}

void TTableEngine::DescribeDictionaryTable(const TEngineTable& table)
{
    // The lines are appended, so callers clear the list first. For dBASE each line, such as "NAME_
    // CHAR(40)", is used twice: compared with DescribePhysicalTable and pasted as it is into the
    // CREATE TABLE of DbfCreateTable. Its form must suit both.
    QSet<QString> dbfNames;
    for (const TEngineColumn& c : table.Columns) {
        const QString name = CheckedIdentifier(c.Name);
        if (IsDbf()) {
            // The full name is the field's name (a table with a name longer than 10 characters
            // is made at level 7).
            const QString& field = name;
            if (dbfNames.contains(field))
                throw EDnError(QStringLiteral("Поле \"%1\" повторяется в таблице %2").arg(name, table.Code));
            dbfNames.insert(field);
            QString type;
            if (c.Type == QLatin1String("B"))
                type = QStringLiteral("BOOLEAN");
            else if (c.Type == QLatin1String("C") && c.Len > 254)
                type = QStringLiteral("BLOB");   // longer than a dBASE character field can be
            else if (c.Type == QLatin1String("C"))
                type = QStringLiteral("CHAR(%1)").arg(c.Len);
            else if (c.Type == QLatin1String("D"))
                type = QStringLiteral("DATE");
            else if (c.Type == QLatin1String("L"))
                type = QStringLiteral("CHAR(1)");
            else if (c.Type == QLatin1String("M"))
                type = QStringLiteral("BLOB");
            else
                type = QStringLiteral("DECIMAL(%1,%2)").arg(c.Len).arg(c.Dec);
            DictionaryDescription << field + QLatin1Char(' ') + type;
        } else {
            const QString domain = c.Type == QLatin1String("M") ? QStringLiteral("DN_CHAR_32000") : ColumnDomain(c).first;
            DictionaryDescription << QLatin1Char('[') + name + QStringLiteral("][") + domain + QLatin1Char(']');
        }
    }
}

void TTableEngine::DescribePhysicalTable(const QString& code)
{
    if (IsInterBase()) {
        // FSchema was read when the run was opened and is not updated by later steps. A table
        // unknown to it adds no lines, which marks it as new.
        PhysicalDescription << FSchema.value(code.toUpper());
        return;
    }
    if (!IsDbf())
        return;
    const QString path = FDbf->TablePath(code);
    if (!QFileInfo::exists(path))
        return;
    dbase::TDbfTable t(path);
    try {
        t.Open({false, false});
    } catch (const dbase::EDbfError& e) {
        LastError = e.Message();
        // The usual cause is an index file that is gone while the header still asks for it. After
        // the repair the table is opened once more, and a second failure goes to the caller.
        RepairIndexFlag(path);
        t.Open({false, false});
    }
    for (const dbase::TDbfFieldDef& f : t.Fields()) {
        switch (f.Type) {
        case 'L':
            PhysicalDescription << f.Name + QStringLiteral(" BOOLEAN");
            break;
        case 'C':
            PhysicalDescription << f.Name + QStringLiteral(" CHAR(%1)").arg(f.Length);
            break;
        case 'D':
            PhysicalDescription << f.Name + QStringLiteral(" DATE");
            break;
        case 'M':
            PhysicalDescription << f.Name + QStringLiteral(" BLOB");
            break;
        case 'N':
        case 'F':
            PhysicalDescription << f.Name + QStringLiteral(" DECIMAL(%1,%2)").arg(f.Length).arg(f.Decimals);
            break;
        default:
            // No dictionary line has this type, so a table with such a field never matches and is
            // rebuilt.
            PhysicalDescription << f.Name + QStringLiteral(" НЕИЗВЕСТНО");
        }
    }
    t.Close();
}

void TTableEngine::RepairIndexFlag(const QString& path)
{
    dbase::TDbfTable t(path);
    try {
        t.Open({false, false});
        t.Close();
    } catch (const dbase::EDbfError& e) {
        // Other failures are left alone: clearing the mark would not help them, and the next real
        // use of the table reports them.
        if (!e.Message().contains(QLatin1String(dbase::DbfMsgIndexMissing)))
            return;
        QFile f(path);
        // Byte 28 of a dBASE header says whether the table has a production index file. With 0
        // there the table opens without one.
        if (f.open(QIODevice::ReadWrite) && f.seek(28)) {
            f.write(QByteArray(1, '\0'));
            IndexRebuildNeeded = true;
        }
    }
}

// ---- the four steps -------------------------------------------------------------------------

void TTableEngine::RenameTable(const TEngineTable& table, const QString& from, const QString& to)
{
    if (IsDbf()) {
        if (QFileInfo::exists(FDbf->TablePath(from)))
            FDbf->RenameTable(from, to);
        return;
    }
    if (!IsInterBase() || from.toUpper() == QLatin1String("TECH0001"))
        return;
    const QString src = CheckedIdentifier(from);
    // The run cleared a temporary table that no table waits for before its first table; one
    // that holds rows now belongs to another table and is never dropped here.
    if (FbTableExists(uTableEngine::kTemp)) {
        if (FbRowCount(uTableEngine::kTemp) > 0)
            throw EDnError(QStringLiteral("Временная таблица TEMPBASE содержит строки другой таблицы; реструктуризация таблицы %1 "
                                          "не начата, чтобы их не потерять.")
                               .arg(src));
        FbExec({QStringLiteral("drop table tempbase")});
        FTables.remove(uTableEngine::kTemp.toUpper());
    }
    // tempbase gets the dictionary's structure, not the old one, so values are converted by this
    // first copy. If one does not fit, the statement fails while the old table is still whole.
    CreateTable(table, uTableEngine::kTemp);
    QStringList dictNames;
    for (const TEngineColumn& c : table.Columns)
        dictNames << c.Name;
    QStringList copy;
    for (const QString& line : PhysicalDescription) {
        // From "[ID_][DN_INTEGER]" the first "]" is at position 4, so three characters from
        // position 1 give ID_.
        const QString name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
        // Only columns known to the dictionary are copied. A column missing there, with its
        // values, goes when the old table is dropped.
        if (dictNames.contains(name, Qt::CaseInsensitive) && !copy.contains(name, Qt::CaseInsensitive))
            copy << CheckedIdentifier(name);
    }
    QStringList defaults;
    // A default fills only a column that the old table did not have; copied columns keep their
    // values, empty ones included.
    for (const TEngineColumn& c : table.Columns) {
        if (copy.contains(c.Name, Qt::CaseInsensitive) || uTableEngine::IsBlankText(c.DefValue))
            continue;
        defaults << c.Name + QLatin1Char('=') + SqlText::Quote(uTableEngine::DefaultText(c.DefValue));
    }
    // The copy and the defaults are committed together; only then the old table goes.
    QStringList statements;
    if (!copy.isEmpty())
        statements << QStringLiteral("insert into tempbase (%1) select %1 from %2").arg(copy.join(QLatin1Char(',')), src);
    if (!defaults.isEmpty())
        statements << QStringLiteral("update tempbase set ") + defaults.join(QLatin1Char(','));
    // The copy is committed with the record of the table whose rows the temporary table holds,
    // the drop of the old table with the record of the finished rename.
    FProgress->Write(TRestructProgress::RunSection(), {{QStringLiteral("TEMPBASE"), src}});
    FbExec(statements);
    Step(table.Code, QStringLiteral("copied"));
    // Written before the drop so that both are committed at once. Once the old table is gone,
    // RESULT 1 is the sign that its rows are to be found in tempbase.
    FProgress->Write(table.Code.trimmed(), {{uTableEngine::kResult, QStringLiteral("1")}, {uTableEngine::kInfo, uTableEngine::kCreating}});
    FbExec({QStringLiteral("drop table ") + src});
    FTables.remove(src);
    Step(table.Code, QStringLiteral("dropped"));
}

void TTableEngine::CreateTable(const TEngineTable& table, const QString& name)
{
    // ProcessTable describes a table only in mode 2. In the other modes a missing dBASE table can
    // still be created, and it is described here.
    if (DictionaryDescription.isEmpty())
        DescribeDictionaryTable(table);
    if (DictionaryDescription.isEmpty())
        return;
    if (IsInterBase())
        FbCreateTable(table, name);
    else if (IsDbf())
        DbfCreateTable(table, name);
    Step(table.Code, QStringLiteral("created"));
}

void TTableEngine::EnsureDomain(const QString& name, const QString& statement)
{
    if (ExistingDomains.contains(name))
        return;
    FbExec({statement});
    // Entered only after the statement succeeded, unlike in CreateGroup, where the whole list is
    // executed at once.
    ExistingDomains.insert(name);
}

void TTableEngine::FbCreateTable(const TEngineTable& table, const QString& name)
{
    const QString target = CheckedIdentifier(name);
    for (const TEngineColumn& c : table.Columns) {
        const auto [domain, definition] = ColumnDomain(c);
        EnsureDomain(domain, QStringLiteral("CREATE DOMAIN ") + domain + QLatin1Char(' ') + definition);
    }
    const QString columns = uTableEngine::FbColumnList(table);
    // A table of this name is there already only when an earlier run was cut short right after
    // creating it: it is then still empty and is made again. A table with rows is never dropped.
    // The session table is made anew empty: the sessions re-register their rows.
    const bool sessions = target == QLatin1String("TECH0001");
    if (sessions && OnSessionTableRecreating)
        OnSessionTableRecreating();
    // Reached for tempbase as well as for the table itself, because RenameTable creates tempbase
    // through this method.
    if (FbTableExists(target)) {
        if (!sessions && FbRowCount(target) > 0)
            throw EDnError(QStringLiteral("Таблица %1 уже существует и содержит данные").arg(target));
        // The session table has just been written (dead rows cleared, this session's row): the
        // engine's own garbage collection may still hold it for a moment, so the drop waits.
        TFbTransactionParams wait;
        wait.Wait = sessions;
        wait.LockTimeout = sessions ? 30 : 0;
        FbExec({QStringLiteral("DROP TABLE ") + target}, wait);
        FTables.remove(target);
    }
    // Privileges disappear with a dropped table, so they are granted anew in the transaction that
    // creates it.
    const QStringList create{QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (") + columns + QLatin1Char(')'),
                             QStringLiteral("GRANT ALL ON ") + target + QStringLiteral(" TO DNROLE")};
    FbExec(create);
    FTables.insert(target);
    if (sessions && OnSessionTableRecreated)
        OnSessionTableRecreated();
}

void TTableEngine::DbfCreateTable(const TEngineTable& table, const QString& name)
{
    QString sql = QStringLiteral("CREATE TABLE '") + name + QStringLiteral("' (");
    // The column lines come from DictionaryDescription and not from the parameter, so that list
    // must describe this table. Two lines give "CREATE TABLE 'TAB1' (ID_ DECIMAL(9,0),NAME_
    // CHAR(40));".
    for (int i = 0; i < DictionaryDescription.size(); ++i)
        sql += DictionaryDescription.at(i).trimmed() + (i + 1 < DictionaryDescription.size() ? QStringLiteral(",") : QStringLiteral(");"));
    Q_UNUSED(table);
    FDbf->ExecSQL(sql);
}

void TTableEngine::TransferData(const TEngineTable& table)
{
    const QString code = CheckedIdentifier(table.Code);
    if (IsDbf()) {
        DbfTransfer(table);
        return;
    }
    if (!IsInterBase() || code == QLatin1String("TECH0001"))
        return;
    // Without tempbase the rows are in the table already (a transfer finished before the
    // interruption, or a new table).
    if (!FbTableExists(uTableEngine::kTemp))
        return;
    const QStringList tempColumns = FbColumnsOf(uTableEngine::kTemp);
    QStringList cols;
    // tempbase is made from the dictionary too, so normally all columns match. The test matters
    // when the dictionary was changed between an interrupted run and its continuation.
    for (const TEngineColumn& c : table.Columns)
        if (tempColumns.contains(c.Name, Qt::CaseInsensitive))
            cols << c.Name;
    // Emptied first, so that a transfer run again after an interruption writes no row twice; the
    // record of the finished transfer is committed with it.
    QStringList statements{QStringLiteral("delete from ") + code};
    if (!cols.isEmpty())
        statements << QStringLiteral("insert into %1 (%2) select %2 from tempbase").arg(code, cols.join(QLatin1Char(',')));
    FProgress->Write(table.Code.trimmed(), {{uTableEngine::kResult, QStringLiteral("3")}, {uTableEngine::kInfo, uTableEngine::kIndexing}});
    FbExec(statements);
    Step(table.Code, QStringLiteral("transferred"));
    // Cleared together with the drop below. If the run stops before this commit, the owner's
    // RESULT of 3 lets ClearStaleTemp remove tempbase.
    FProgress->Write(TRestructProgress::RunSection(), {{QStringLiteral("TEMPBASE"), QString()}});
    FbExec({QStringLiteral("drop table tempbase")});
    FTables.remove(uTableEngine::kTemp.toUpper());
}

// Copies the live records of tempbase into a new table, with the columns matched once in map and
// then used for each record. Tempbase is dropped only at the end, after the commit, so until then
// the old rows can be read again.
void TTableEngine::DbfTransfer(const TEngineTable& table)
{
    const QString tempPath = FDbf->TablePath(uTableEngine::kTemp);
    if (!QFileInfo::exists(tempPath))
        return;
    // The new table is made empty again first, so that a transfer run again after an
    // interruption writes no row twice.
    DbfCreateTable(table, table.Code);
    FDbf->CloseTables();
    dbase::TDbfTable target(FDbf->TablePath(table.Code));
    target.Open({true, true});
    dbase::TDbfTable source(tempPath);
    source.Open({false, true});
    struct TMap { int Target; int Source; QString Name; QString Def; bool HasDef; };
    std::vector<TMap> map;
    for (const TEngineColumn& c : table.Columns) {
        // Source is negative for a column the old table lacks; Def and HasDef are used only then.
        map.push_back({target.FieldIndex(c.Name), DbfSourceField(source, c.Name), c.Name, uTableEngine::DefaultText(c.DefValue), !uTableEngine::IsBlankText(c.DefValue)});
    }
    const int idField = source.FieldIndex(QStringLiteral("ID_"));
    {
        dbase::TDbfTransaction tr(target);
        std::vector<std::pair<int, QVariant>> values;
        source.Scan([&](const dbase::TDbfRecord& rec) {
            if (rec.Deleted())
                return true;
            values.clear();
            for (const TMap& m : map) {
                if (m.Target < 0)
                    continue;
                // A stored value, empty or not, is carried over as it is (an empty number stays
                // empty); the default only fills a column the old table did not have.
                if (m.Source >= 0) {
                    // A null is not passed on, so the field of the new record stays empty and does
                    // not take the default.
                    if (!rec.IsNull(m.Source))
                        values.emplace_back(m.Target, rec.Value(m.Source));
                } else if (m.HasDef) {
                    values.emplace_back(m.Target, m.Def);
                }
            }
            try {
                tr.Append(values);
            } catch (const dbase::EDbfError&) {
                // The column whose value does not fit is named; the row is left out.
                QString column;
                // The failed Append does not tell which value was at fault, so each is encoded
                // again into a scratch buffer until one fails. The buffer grows to the longest
                // field. If none fails, the message names no column.
                QByteArray scratch(256, ' ');
                for (const auto& [field, value] : values) {
                    const dbase::TDbfFieldDef& f = target.Fields().at(size_t(field));
                    if (scratch.size() < f.Length)
                        scratch.resize(f.Length);
                    try {
                        dbase::DbfEncodeValue(f, scratch.data(), value);
                    } catch (const dbase::EDbfError&) {
                        column = f.Name;
                        break;
                    }
                }
                QString text = QStringLiteral("Ошибка при переносе данных в поле ") + column;
                if (idField >= 0)
                    text += QStringLiteral("\r\nУникальный идентификатор строки: ") + rec.Value(idField).toString();
                ShowMessageBox(text, QStringLiteral("Контроль"), MB_ICONERROR);
            }
            Step(table.Code, QStringLiteral("row"));
            // The scan goes on after a failed row, so one bad value costs that row and not the
            // whole transfer.
            return true;
        });
        tr.Commit();
    }
    Step(table.Code, QStringLiteral("transferred"));
    source.Close();
    target.Close();
    FDbf->DropTable(uTableEngine::kTemp);
}

void TTableEngine::CreateIndexes(const TEngineTable& table)
{
    if (table.Indexes.empty())
        return;
    if (IsDbf()) {
        DbfCreateIndexes(table);
        return;
    }
    if (!IsInterBase())
        return;
    const QString code = CheckedIdentifier(table.Code);
    if (code.startsWith(QLatin1String("DBSPKL")))
        return;   // the classifier's tables live in a database of their own
    // Indexes that exist already (an index step that ended before its record was written) stay.
    QSet<QString> existing;
    // A table made by CreateGroup in this run has no earlier indexes, so the query is saved; for
    // others the names already there are left out of the statements.
    if (!FCreatedNow.contains(code)) {
        TFbTransaction tr(*FDb);
        tr.Start();
        for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME = ?"),
                                           {code}))
            existing.insert(r.at(0).toString().trimmed());
        tr.Commit();
    }
    const QStringList statements = uTableEngine::FbIndexStatements(table, existing);
    // A unique key is made over rows that do not repeat it.
    for (const TEngineIndex& i : table.Indexes)
        if (i.Unique && !FCreatedNow.contains(code) && !existing.contains(uTableEngine::FbIndexName(code, i)))
            FbMergeRepeatedKeys(table, i);
    // Run after the merging, since a unique index cannot be made while a key still occurs twice.
    if (!statements.isEmpty())
        FbExec(statements);
}

// Asked only when the columns match, to find tables that still need the index step. In Firebird
// any index of the dictionary that should exist is checked, by the names read at Open; in dBASE
// only the unique ones are.
bool TTableEngine::LacksIndex(const TEngineTable& table)
{
    const QString code = table.Code.trimmed().toUpper();
    if (IsInterBase()) {
        if (code.startsWith(QLatin1String("DBSPKL")) || !FbTableExists(code))
            return false;
        for (const TEngineIndex& i : table.Indexes)
            if (uTableEngine::FbHasOwnIndex(i) && !FIndexNames.contains(uTableEngine::FbIndexName(code, i)))
                return true;
        return false;
    }
    for (const TEngineIndex& i : table.Indexes) {
        if (!i.Unique)
            continue;
        if (IsDbf()) {
            const QString path = FDbf->TablePath(table.Code);
            if (!QFileInfo::exists(path))
                return false;
            FDbf->CloseTables();
            dbase::TDbfTable t(path);
            t.Open({false, true});
            const dbase::TDbfIndexSet* set = t.Indexes();
            // A table with no index set at all lacks every tag.
            const bool lacks = !set || set->FindTag(i.Code) < 0;
            t.Close();
            if (lacks)
                return true;
        }
    }
    return false;
}

namespace uTableEngine {

// The columns of a table merged when rows repeat a unique key: amounts (numbers with decimals)
// and flags, the key's own columns and ID_ left out.
void MergedColumns(const TEngineTable& table, const QStringList& keys, QStringList& sums, QStringList& flags)
{
    for (const TEngineColumn& c : table.Columns) {
        if (keys.contains(c.Name) || c.Name == QLatin1String("ID_"))
            continue;
        // Only numbers with decimals are added up. Whole numbers, texts and dates keep the values
        // of the row that stays, so a code or a reference is not turned into a sum.
        if (c.Type == QLatin1String("N") && c.Dec > 0)
            sums << c.Name;
        else if (c.Type == QLatin1String("L"))
            flags << c.Name;
    }
}

QStringList KeyColumns(const TEngineIndex& index)
{
    QStringList keys;
    for (const QString& col : index.Descr.split(QLatin1Char(';')))
        keys << TTableEngine::CheckedIdentifier(col.trimmed().toUpper());
    return keys;
}

}  // namespace uTableEngine

// Makes one row out of the rows that share a key, so that the unique index can be built: the row
// with the lowest ID_ stays and takes over the sums and the highest flags. It all happens in one
// transaction.
void TTableEngine::FbMergeRepeatedKeys(const TEngineTable& table, const TEngineIndex& index)
{
    const QString code = CheckedIdentifier(table.Code);
    const QStringList keys = uTableEngine::KeyColumns(index);
    QStringList sums, flags;
    uTableEngine::MergedColumns(table, keys, sums, flags);
    QStringList match;
    for (const QString& k : keys)
        match << QStringLiteral("(%1 = ?)").arg(k);
    const QString where = match.join(QStringLiteral(" and "));
    QStringList set;
    for (const QString& c : sums)
        set << QStringLiteral("%1 = (select sum(%1) from %2 where %3)").arg(c, code, where);
    for (const QString& c : flags)
        set << QStringLiteral("%1 = (select max(%1) from %2 where %3)").arg(c, code, where);
    TFbTransaction tr(*FDb);
    tr.Start();
    // A result row holds the key parts, then min(ID_), then the count, so the ID_ to keep is at
    // position keys.size().
    const std::vector<TFbRow> groups = FbQueryRows(
        tr, QStringLiteral("select %1, min(ID_), count(*) from %2 group by %1 having count(*) > 1").arg(keys.join(QLatin1Char(',')), code));
    int merged = 0, removed = 0;
    for (const TFbRow& g : groups) {
        QVariantList key;
        bool empty = false;
        for (int k = 0; k < keys.size(); ++k) {
            key << g.at(size_t(k));
            empty = empty || g.at(size_t(k)).isNull();
        }
        if (empty)
            continue;   // the key allows rows with an empty part to repeat
        const QVariant keep = g.at(size_t(keys.size()));
        if (!set.isEmpty()) {
            QVariantList params;
            // Every item of set has its own copy of the key condition and needs its own key
            // values. With two key columns and three items that makes six parameters, and the ID_
            // of the kept row is the seventh.
            for (int n = 0; n < set.size(); ++n)
                params += key;
            params << keep;
            // Must come before the delete, because the sums are taken over the rows about to go.
            // Amounts 10.00, 5.50 and 0.00 under one key leave 15.50 in the kept row and add 2 to
            // removed.
            FbExecute(tr, QStringLiteral("update %1 set %2 where ID_ = ?").arg(code, set.join(QStringLiteral(", "))), params);
        }
        removed += int(FbExecute(tr, QStringLiteral("delete from %1 where %2 and (ID_ <> ?)").arg(code, where), key + QVariantList{keep}));
        ++merged;
    }
    tr.Commit();
    ReportMerged(table, index, merged, removed);
}

// The dBASE counterpart of FbMergeRepeatedKeys. It keeps the first live record in file order, not
// the one with the lowest ID_, and marks the others as deleted.
void TTableEngine::DbfMergeRepeatedKeys(dbase::TDbfTable& t, const TEngineTable& table, const TEngineIndex& index)
{
    const QStringList keys = uTableEngine::KeyColumns(index);
    QStringList sumNames, flagNames;
    uTableEngine::MergedColumns(table, keys, sumNames, flagNames);
    std::vector<int> keyFields, sums, flags;
    for (const QString& k : keys)
        keyFields.push_back(t.FieldIndex(k));
    for (const QString& c : sumNames)
        if (t.FieldIndex(c) >= 0)
            sums.push_back(t.FieldIndex(c));
    for (const QString& c : flagNames)
        if (t.FieldIndex(c) >= 0)
            flags.push_back(t.FieldIndex(c));
    // Without one of its columns the key cannot be compared, so nothing is merged.
    if (std::find(keyFields.begin(), keyFields.end(), -1) != keyFields.end())
        return;
    // The live records of each key in file order; the first of a key is kept.
    QHash<QByteArray, std::vector<uint32_t>> byKey;
    std::vector<QByteArray> order;
    t.Scan([&](const dbase::TDbfRecord& r) {
        if (r.Deleted())
            return true;
        // The key is the raw bytes of its fields, so values are equal only if stored alike. Blank
        // parts count as any other value here, while the Firebird method passes over keys with a
        // null.
        QByteArray key;
        for (int f : keyFields) {
            const auto& def = t.Fields()[size_t(f)];
            key.append(r.Raw() + def.Offset, def.Length);
        }
        auto& recs = byKey[key];
        if (recs.empty())
            order.push_back(key);
        recs.push_back(r.RecNo());
        return true;
    });
    int merged = 0, removed = 0;
    dbase::TDbfTransaction tr(t);
    for (const QByteArray& key : order) {
        const std::vector<uint32_t>& recs = byKey[key];
        if (recs.size() < 2)
            continue;
        std::vector<double> total(sums.size(), 0.0);
        std::vector<QString> largest(flags.size());
        for (uint32_t rec : recs) {
            const QByteArray image = tr.Current(rec);
            const dbase::TDbfRecord r(&t, image.constData(), rec);
            for (size_t n = 0; n < sums.size(); ++n)
                total[n] += r.Number(sums[n]);
            // The texts are compared, so "1" wins over "0" and over an empty text: a flag set in
            // one of the rows stays set.
            for (size_t n = 0; n < flags.size(); ++n)
                largest[n] = std::max(largest[n], r.Text(flags[n]));
        }
        std::vector<std::pair<int, QVariant>> values;
        for (size_t n = 0; n < sums.size(); ++n)
            values.emplace_back(sums[n], QVariant(total[n]));
        for (size_t n = 0; n < flags.size(); ++n)
            values.emplace_back(flags[n], QVariant(largest[n]));
        tr.Update(recs.front(), values);
        for (size_t n = 1; n < recs.size(); ++n)
            tr.SetDeleted(recs[n], true);
        ++merged;
        // All records of the key but the kept one; three records under one key add 2.
        removed += int(recs.size()) - 1;
    }
    if (tr.HasChanges())
        tr.Commit();
    ReportMerged(table, index, merged, removed);
}

void TTableEngine::ReportMerged(const TEngineTable& table, const TEngineIndex& index, int groups, int removed)
{
    // Called after each merge attempt, so the normal case without repeated keys stays silent.
    if (groups == 0)
        return;
    const QString text = QStringLiteral("Таблица %1 (%2): строки с одинаковым ключом %3 объединены в одну, ключей: %4, "
                                        "удалено повторяющихся строк: %5")
                             .arg(table.Code.trimmed(), table.Descr.trimmed(), index.Descr)
                             .arg(groups)
                             .arg(removed);
    MergedKeys << text;
    Status(text);
    ShowMessageBox(text, QStringLiteral("Реструктуризация"), MB_ICONWARNING);
}

void TTableEngine::DbfCreateIndexes(const TEngineTable& table)
{
    const QString path = FDbf->TablePath(table.Code);
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(QStringLiteral("Файл \"") + path + QStringLiteral("\" не найден!"), QStringLiteral("Переиндексация"),
                       MB_ICONERROR);
        return;
    }
    FDbf->CloseTables();
    dbase::TDbfTable t(path);
    t.Open({true, true});
    try {
        t.SetLanguageDriver(dbase::TDbfTable::CodePage866);
        // All tags are made anew. The old ones go first, then repeated keys are merged for every
        // unique index, and only then are tags added, so that each is built over the final
        // records.
        t.DropIndexes();
        for (const TEngineIndex& i : table.Indexes)
            if (i.Unique)
                DbfMergeRepeatedKeys(t, table, i);
        for (const TEngineIndex& i : table.Indexes) {
            const QString& expr = i.Descr;
            // ID_ is made unique even when the dictionary does not say so, as the primary key is
            // in Firebird.
            t.AddIndex(i.Code, expr, i.Descending, i.Unique || i.Descr == QLatin1String("ID_"));
        }
    } catch (...) {
        // Closes the table before the error leaves, so the file is not kept open after a failed
        // index.
        t.Close();
        throw;
    }
    t.Close();
}

// ---- seed rows ------------------------------------------------------------------------------

bool TTableEngine::TableIsEmpty(const TEngineTable& table)
{
    if (IsInterBase())
        return FbRowCount(table.Code) == 0;
    dbase::TDbfTable t(FDbf->TablePath(table.Code));
    t.Open({false, true});
    bool empty = true;
    t.Scan([&](const dbase::TDbfRecord& rec) {
        // Returning empty keeps the scan going over deleted records and ends it at the first live
        // one. A table holding only deleted records is empty.
        empty = rec.Deleted();
        return empty;
    });
    t.Close();
    return empty;
}

namespace uTableEngine {

// The seed packet's columns that the table has.
struct TSeedColumns
{
    // The two lists run in parallel: PacketCols[k] is the position in the packet of the column
    // Names[k]. A packet with X_, ID_, NAME_ for a table without X_ gives positions 1 and 2.
    // Packet columns the table lacks are ignored.
    std::vector<int> PacketCols;
    QStringList Names;
};

TSeedColumns SeedColumns(const cds::DataPacket& packet, const TEngineTable& table)
{
    TSeedColumns result;
    for (size_t i = 0; i < packet.fields.size(); ++i) {
        const QString name = packet.fields[i].name.trimmed().toUpper();
        for (const TEngineColumn& c : table.Columns)
            if (c.Name == name) {
                result.PacketCols.push_back(int(i));
                result.Names << TTableEngine::CheckedIdentifier(name);
                break;
            }
    }
    return result;
}

}  // namespace uTableEngine

// Inserts within the caller's transaction and does not commit, so the caller can bind the rows to
// its own record. No file or no common column means nothing to insert.
void TTableEngine::InsertSeed(const TEngineTable& table, TFbTransaction& tr)
{
    const QString file = uTableEngine::FileInFolderNoCase(ProgramDir + QStringLiteral("seed"), table.Code + QStringLiteral(".cds"));
    if (file.isEmpty())
        return;
    const cds::DataPacket packet = cds::ReadDataPacket(file);
    const uTableEngine::TSeedColumns seed = uTableEngine::SeedColumns(packet, table);
    if (seed.PacketCols.empty())
        return;
    TFbStatement st(*FDb, tr);
    QStringList marks;
    for (int i = 0; i < seed.Names.size(); ++i)
        marks << QStringLiteral("?");
    st.Prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(CheckedIdentifier(table.Code), seed.Names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const auto& row : packet.rows) {
        // Nulls are passed as well, because the prepared statement expects a value for each of its
        // marks.
        for (size_t k = 0; k < seed.PacketCols.size(); ++k)
            st.SetParam(int(k), row[size_t(seed.PacketCols[k])].toVariant());
        st.Execute();
    }
    SeededTables << table.Code;
}

// Fills a table of either kind that has just been created. For Firebird the rows go in by
// InsertSeed in a transaction of their own; for dBASE they are appended here.
void TTableEngine::LoadSeed(const TEngineTable& table)
{
    const QString file = uTableEngine::FileInFolderNoCase(ProgramDir + QStringLiteral("seed"), table.Code + QStringLiteral(".cds"));
    if (file.isEmpty() || !(IsInterBase() || IsDbf()))
        return;
    // A table this run has just created is empty; one from an interrupted run may hold its seed
    // rows already.
    if (!FCreatedNow.contains(table.Code.trimmed().toUpper()) && !TableIsEmpty(table))
        return;
    if (IsInterBase()) {
        TFbTransaction tr(*FDb);
        tr.Start();
        InsertSeed(table, tr);
        tr.Commit();
        return;
    }
    const cds::DataPacket packet = cds::ReadDataPacket(file);
    const uTableEngine::TSeedColumns seed = uTableEngine::SeedColumns(packet, table);
    const std::vector<int>& packetCols = seed.PacketCols;
    const QStringList& names = seed.Names;
    if (packetCols.empty())
        return;
    // The highest ID_ of the seed is needed for the counter below, which is raised but never
    // lowered: with a highest ID_ of 120, a NextTableId of 1 leads to a counter of 120, while one
    // of 500 is left alone.
    qint64 highest = 0;
    const int idCol = cds::FindFieldDef(packet.fields, u"ID_");
    for (const auto& row : packet.rows)
        if (idCol >= 0)
            highest = std::max(highest, row[size_t(idCol)].toInt());
    {
        FDbf->CloseTables();
        dbase::TDbfTable t(FDbf->TablePath(table.Code));
        t.Open({true, true});
        std::vector<int> fields;
        for (const QString& n : names)
            fields.push_back(t.FieldIndex(n));
        {
            dbase::TDbfTransaction tr(t);
            std::vector<std::pair<int, QVariant>> values;
            for (const auto& row : packet.rows) {
                values.clear();
                // Empty values and columns without a field in the table are left out, so those
                // fields stay blank in the new record.
                for (size_t k = 0; k < packetCols.size(); ++k)
                    if (fields[k] >= 0 && !row[size_t(packetCols[k])].isNull())
                        values.emplace_back(fields[k], row[size_t(packetCols[k])].toVariant());
                tr.Append(values);
            }
            tr.Commit();
        }
        t.Close();
        // The identifier counters of a dBASE folder start above the seed rows.
        if (highest > 0 && FConsole.NextTableId(table.Id, false) < highest)
            FConsole.SetTableIdCounter(table.Id, highest);
    }
    SeededTables << table.Code;
}

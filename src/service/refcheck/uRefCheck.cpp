/*
 * Compares the reference books in a folder of template .CDS files with the tables of the open
 * database, keeps the differences in two work tables and later writes the marked ones into the
 * database. Form chooses by mode between whole books and rows owned by a parent object; both ways
 * end in CompareRows and WriteObject. SetMark and MarkAll then set the flag on the stored
 * differences, Details shows both versions of one record, and ApplyMarked reads the flags back and
 * writes the records. Ids are not comparable between the sides, so references travel as codes:
 * CodeOfReference turns an id into a code and FindReferenced turns it back into a row. Books
 * already read are shared by the methods through one TSide for the template and one for the
 * database, and ApplyMarked empties the latter before each object.
 */
#include "service/refcheck/uRefCheck.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

// Holds one row for each analysed object that has differences; the rows of the second table point
// to it through CONNECT_.
const QString TRefCheck::kObjectsKey = QStringLiteral("РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ");
const QString TRefCheck::kDifferencesKey = QStringLiteral("РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ_ТАБЛИЦА");
// The states double as a record of progress: ApplyObject puts a state it has carried out into
// square brackets, and code that meets a state starting with a bracket takes the row as done.
const QString TRefCheck::kNew = QStringLiteral("НОВАЯ");
const QString TRefCheck::kChanged = QStringLiteral("ИЗМЕНЕНА");
const QString TRefCheck::kMissing = QStringLiteral("НЕТ В ШАБЛОНЕ");

namespace {

const QString kCatalogueKey = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
const QString kEnumerationsKey = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
const QString kChartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
// Pending changes are sent once their count exceeds this number, so a batch goes out at the 91st
// change; each loop that uses it needs one more ApplyUpdates at its end for the remainder.
const int kBatch = 90;
// What CodeOfReference gives for a row without a code: this mark and the row's description.
const QString kByDescription = QStringLiteral("\x01");

// Books with an analysis of their own, never compared as whole books.
bool HasOwnMode(const QString& key)
{
    // These are the row tables of modes 2 to 7 in ModeTables, and the two lists must stay in step:
    // a table added only there would also be compared as a whole book by AnalyzeBook if the
    // catalogue lists it.
    static const QSet<QString> keys = {
        QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
        QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"),
        QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ")};
    return keys.contains(key);
}

// Decides for whole books at three stages: AnalyzeBook passes them over, Details refuses them and
// ApplyObject leaves their marks untouched. The shared table of the enumerations is refused only
// as a kind of its own; a single enumeration arrives under its own kind and switches to this table
// afterwards.
bool NeverCompared(const QString& key)
{
    return key == kEnumerationsKey || key == QStringLiteral("СПРАВОЧНИК.СУБКОНТО")
           || key.startsWith(QStringLiteral("СУБКОНТО."));
}

// Tables where a record found by description is never the same record.
bool NoDescriptionMatch(const QString& key)
{
    // For these keys MatchRow stops after the code lookup, so a record whose code was changed
    // appears twice in the result: once as new and once as missing in the template.
    return key == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ")
           || key == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ")
           || key == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");
}

// Columns that lose their reference before a comparison: they are compared as plain numbers.
bool PlainByRule(const QString& key, const QString& column)
{
    // ReferenceKey returns an empty key for these columns. As a result they are compared by
    // ComparableText, shown as raw values and copied from the template without any translation of
    // ids.
    if (key == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"))
        return column == QLatin1String("IDURL_") || column == QLatin1String("IDUA_");
    if (key == QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"))
        return column == QLatin1String("IDKAG_") || column == QLatin1String("IDEDIZM_");
    return false;
}

bool HasAnalytics(const QString& key);

// One rule for comparison, details and application, so that a column that is never compared is
// never overwritten either. ID_ belongs to each side alone. OWNER_ is left out outside the
// catalogue because its value is an id of the other side; ApplyObject sets it itself on inserted
// rows. Names are expected in upper case, which the callers ensure.
bool SkippedColumn(const QString& key, const QString& column)
{
    return column == QLatin1String("ID_") || column.startsWith(QLatin1String("IDCODE_"))
           || column.startsWith(QLatin1String("IDDESCR_"))
           || (column.startsWith(QLatin1String("IDANL")) && !HasAnalytics(key)) || column == QLatin1String("IDUSER_")
           || (column == QLatin1String("OWNER_") && key != kCatalogueKey);
}

// The label of a column as the lists show it: its caption, else its kind, else its name.
QString ColumnLabel(const TStructureTableCollectionItem& column)
{
    if (!column.Column.trimmed().isEmpty())
        return column.Column.trimmed();
    return column.KIND.trimmed().isEmpty() ? column.Field_Name : column.KIND.trimmed();
}

// The structure of a table is read once and kept as long as the program runs; a table that is not
// ready is kept as an empty list of columns. The result refers into the cache, and a later
// insertion may move the stored values, so a caller must not ask for another key while it walks
// through the list.
const TStructureTableCollection& ColumnsOf(const QString& key)
{
    static QHash<QString, TStructureTableCollection> cache;
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    TDnDataSet set(nullptr, key);
    return *cache.insert(key, set.IsReady ? set.Columns : TStructureTableCollection());
}

QString PhysicalCode(const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    const TDictTableRow* row = ctx ? ctx->Dictionary().FindTable(key) : nullptr;
    return row ? row->CODE_ : QString();
}

// Index of the rows by lower-case code and by lower-case description.
struct TMatchIndex
{
    QHash<QString, int> ByCode;
    QMultiHash<QString, int> ByDescr;
    explicit TMatchIndex(const TRefBookRows& rows)
    {
        // The rows are inserted from last to first because a second insert into ByCode replaces
        // the first: if rows 0 and 2 both have code A1, row 2 goes in, then row 0 takes its place,
        // and the lookup gives the first row of the book.
        for (int i = int(rows.Rows.size()) - 1; i >= 0; --i) {
            ByCode.insert(rows.Text(i, QStringLiteral("CODE_")).toLower(), i);
            ByDescr.insert(rows.Text(i, QStringLiteral("DESCR_")).toLower(), i);
        }
    }
};

// The row of `other` that is the same record as row `i` of `rows`: by code, else by description
// when one code contains the other.
int MatchRow(const QString& key, const TRefBookRows& rows, int i, const TRefBookRows& other, const TMatchIndex& index)
{
    // Gives an index into `other`, or -1 if there is no counterpart. The code lookup ignores case,
    // and a hit there wins over any description.
    const QString code = rows.Text(i, QStringLiteral("CODE_"));
    // A row without a code is matched by its description only.
    auto it = code.isEmpty() ? index.ByCode.end() : index.ByCode.find(code.toLower());
    if (it != index.ByCode.end())
        return *it;
    if (NoDescriptionMatch(key))
        return -1;
    // The containment test lets a lengthened code keep its record: with equal descriptions, 12
    // matches 12.1 but not 13. An empty code is contained in every string, so a row without a code
    // matches on its description alone. Unlike the lookup, this test respects case.
    const QList<int> candidates = index.ByDescr.values(rows.Text(i, QStringLiteral("DESCR_")).toLower());
    // The multi-hash lists the latest insertion first, which here is the lowest row, so walking
    // from the end prefers the highest row among equal descriptions.
    for (int c = int(candidates.size()) - 1; c >= 0; --c) {
        const QString otherCode = other.Text(candidates[c], QStringLiteral("CODE_"));
        if (key == QStringLiteral("СПРАВОЧНИК.ДОСРОЧНАЯ_ПЕНСИЯ") || code.contains(otherCode) || otherCode.contains(code))
            return candidates[c];
    }
    return -1;
}

// Tables whose IDANL columns hold rows of the book that the account of their row assigns to the
// analytic; elsewhere such columns are never compared or copied.
bool HasAnalytics(const QString& key)
{
    return key == QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ") || key == QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА")
           || key == QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ") || key == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");
}

bool IsAnalytic(const QString& column)
{
    return column.startsWith(QLatin1String("IDANL"));
}

const QString kDocumentKindsKey = QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ");

// The value goes through the same normalisation as the comparisons of logical columns; whatever
// does not come out as "1" counts as not set.
bool IsFlagOn(const cds::Value& value)
{
    return RefBookRows::ComparableText(value, QStringLiteral("L")) == QLatin1String("1");
}

}  // namespace

// What has been read from one side during the life of the object. The methods hand out pointers
// into it, so whoever replaces a side or erases a book ends the life of those pointers.
struct TRefCheck::TSide
{
    // A std::map keeps its elements in place when others are added. Callers depend on this:
    // AnalyticTable, for instance, holds the chart and the catalogue at once, and reading the
    // second must not move the first.
    std::map<QString, TRefBookRows> Books;
    // Keys whose reading failed. They are remembered so that a failed book is answered with null
    // at once instead of being read again for every reference to it.
    QSet<QString> Missing;
};

TRefCheck::TRefCheck(const QString& templateFolder)
    : FFolder(templateFolder)
    , FTemplate(std::make_unique<TSide>())
    , FDatabase(std::make_unique<TSide>())
{
    // The separator is added here because file names are appended to the folder directly. An empty
    // folder thereby becomes "/", which FolderExists recognises as blank.
    if (!FFolder.endsWith(QLatin1Char('/')) && !FFolder.endsWith(QLatin1Char('\\')))
        FFolder += QLatin1Char('/');
}

// Defined here and not in the class, since the unique pointers can delete a TSide only where the
// type is complete.
TRefCheck::~TRefCheck() = default;

// A text already in Messages is neither stored nor passed on again. FormOwnedRows depends on this:
// it runs CompareRows once per object for the same table, and the note on one-sided columns would
// otherwise appear for each object.
void TRefCheck::Note(const QString& line)
{
    if (Messages.contains(line))
        return;
    Messages << line;
    if (TDnDataContext* ctx = DnDataContext())
        ctx->AddMessage(line);
}

// Returns null if the template has no readable file for the book. A returned pointer stays valid
// as long as the template side exists, since no method removes a book from it.
const TRefBookRows* TRefCheck::TemplateBook(const QString& tableKey)
{
    auto it = FTemplate->Books.find(tableKey);
    if (it != FTemplate->Books.end())
        return &it->second;
    if (FTemplate->Missing.contains(tableKey))
        return nullptr;
    // The catalogue's code and shared table of the book, as the template's catalogue has them.
    QString code, shared;
    // Only a catalogue that is already in memory is consulted. Asking for it through TemplateBook
    // would recurse endlessly when the catalogue itself is the book being read. Without it, code
    // and shared table stay empty and TemplateFileCode has just the key to work with.
    const auto* catalogue = FTemplate->Books.count(kCatalogueKey) ? &FTemplate->Books[kCatalogueKey] : nullptr;
    for (int i = 0; catalogue && i < int(catalogue->Rows.size()); ++i)
        if (catalogue->Text(i, QStringLiteral("KIND_")) == tableKey) {
            code = catalogue->Text(i, QStringLiteral("CODE_"));
            shared = catalogue->Text(i, QStringLiteral("SKIND_"));
            break;
        }
    code = RefBookRows::TemplateFileCode(tableKey, code, shared);
    TRefBookRows rows;
    QString error;
    const QString file = FFolder + code + QStringLiteral(".CDS");
    if (!QFileInfo::exists(file)) {
        Note(QLatin1Char('[') + tableKey + QStringLiteral("] Не существует файла для коллекции ") + code + QStringLiteral(".CDS"));
        FTemplate->Missing.insert(tableKey);
        return nullptr;
    }
    if (!RefBookRows::ReadTemplateFile(file, rows, &error)) {
        Note(error);
        FTemplate->Missing.insert(tableKey);
        return nullptr;
    }
    return &(FTemplate->Books[tableKey] = std::move(rows));
}

// The counterpart of TemplateBook for the database. A failure is remembered but not noted, so a
// caller that wants a message has to write it, as FormOwnedRows does. The pointer lasts until
// ApplyMarked renews the side or ApplyObject erases the book.
const TRefBookRows* TRefCheck::DatabaseBook(const QString& tableKey)
{
    auto it = FDatabase->Books.find(tableKey);
    if (it != FDatabase->Books.end())
        return &it->second;
    if (FDatabase->Missing.contains(tableKey))
        return nullptr;
    TRefBookRows rows;
    bool ok = false;
    {
        // The guard exists only for the keys that start with the chart's key, which includes
        // longer ones such as the budget chart, and the inner braces end it directly after the
        // read.
        std::unique_ptr<RefBookRows::TChartCopyOff> off;
        if (tableKey.startsWith(kChartKey))
            off = std::make_unique<RefBookRows::TChartCopyOff>();
        ok = RefBookRows::ReadDatabaseTable(tableKey, -1, rows);
    }
    if (!ok) {
        FDatabase->Missing.insert(tableKey);
        return nullptr;
    }
    return &(FDatabase->Books[tableKey] = std::move(rows));
}

// Gives the SKIND_ of the first catalogue row with this kind, or an empty string. Details and
// ApplyObject need it to arrive at the same file name that the analysis took from the catalogue
// row.
QString TRefCheck::TemplateSharedTable(const QString& tableKey)
{
    // Called for its effect: it brings the catalogue into the template side, where the lookup
    // below and later calls of TemplateBook find it.
    TemplateBook(kCatalogueKey);
    auto it = FTemplate->Books.find(kCatalogueKey);
    if (it == FTemplate->Books.end())
        return {};
    for (int i = 0; i < int(it->second.Rows.size()); ++i)
        if (it->second.Text(i, QStringLiteral("KIND_")) == tableKey)
            return it->second.Text(i, QStringLiteral("SKIND_"));
    return {};
}

// Translates an id of one side into a text that can be compared with the other side. An owner of
// zero or more demands that the row belongs to it, a negative one switches the check off. The
// empty result covers a zero id, an unreadable book, an unknown id and a wrong owner alike; a row
// that is found never gives it, because a missing code is replaced by the mark and the
// description.
QString TRefCheck::CodeOfReference(bool templateSide, const QString& tableKey, qint64 id, qint64 owner)
{
    if (id == 0)
        return {};
    const TRefBookRows* book = templateSide ? TemplateBook(tableKey) : DatabaseBook(tableKey);
    if (!book)
        return {};
    auto it = book->ById.find(id);
    if (it == book->ById.end() || (owner >= 0 && book->Value(*it, QStringLiteral("OWNER_")).toInt() != owner))
        return {};
    const QString code = book->Text(*it, QStringLiteral("CODE_"));
    // A row without a code (a group of the data dictionary's tables) is known by its description.
    return code.isEmpty() ? kByDescription + book->Text(*it, QStringLiteral("DESCR_")) : code;
}

// The reverse of CodeOfReference. It returns a row index, not an id, or -1. With the mark in
// front, only rows that have no code themselves are considered and the description must be
// identical; otherwise a row with a code could be taken for the nameless group.
int TRefCheck::FindReferenced(const TRefBookRows& book, const QString& code, qint64 owner)
{
    if (!code.startsWith(kByDescription))
        return book.FindCode(code, owner);
    const QString descr = code.mid(kByDescription.size());
    for (int i = 0; i < int(book.Rows.size()); ++i)
        if (book.Text(i, QStringLiteral("CODE_")).isEmpty() && book.Text(i, QStringLiteral("DESCR_")) == descr
            && (owner < 0 || book.Value(i, QStringLiteral("OWNER_")).toInt() == owner))
            return i;
    return -1;
}

// Names the column that holds the owner of the record a reference points to. It is needed where a
// code identifies a record only within its owner: IDHOPER_ of a document's print form is looked up
// among the rows whose OWNER_ equals IDDOC_ of the same form.
QString TRefCheck::OwnerColumn(const QString& tableKey, const QString& column)
{
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ") && column == QLatin1String("IDHOPER_"))
        return QStringLiteral("IDDOC_");
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ") && column == QLatin1String("IDOPERSR_"))
        return QStringLiteral("IDDOCSR_");
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ") && column == QLatin1String("IDOPERDST_"))
        return QStringLiteral("IDDOCDST_");
    return {};
}

// The result is an id of the side `rows` comes from and must be used with books of that side only.
// -1 means that the reference is not tied to an owner, which CodeOfReference and FindReferenced
// read as no restriction.
qint64 TRefCheck::ReferenceOwner(const QString& tableKey, const QString& column, const TRefBookRows& rows, int row)
{
    const QString owner = OwnerColumn(tableKey, column);
    if (owner.isEmpty() || rows.Column(owner) < 0)
        return -1;
    return rows.Value(row, owner).toInt();
}

// Finds the book an analytic column refers to, which depends on the account in the same row. The
// account's id is turned into a code on the side of the row, but the assignment is always read
// from the database's chart and catalogue, so both sides are judged by one assignment. An empty
// result means the column has no usable book, and the callers leave it out.
QString TRefCheck::AnalyticTable(bool templateSide, const QString& tableKey, const QString& column, const TRefBookRows& rows, int row)
{
    // The shortest name with a number and a closing underscore, IDANL1_, has seven characters; the
    // two cuts below need them.
    if (!HasAnalytics(tableKey) || column.size() < 7)
        return {};
    // IDANL1_ -> IDACC_, IDANL2DT_ -> IDACCDT_; the analytic's number is its sixth character.
    const QString accountColumn = QStringLiteral("IDACC") + column.mid(6);
    const QString number = column.mid(5, 1);
    const QString accountCode = CodeOfReference(templateSide, kChartKey, rows.Value(row, accountColumn).toInt());
    // The marked description of an account without a code is of no use here, because the chart is
    // searched by FindCode.
    if (accountCode.isEmpty() || accountCode.startsWith(kByDescription))
        return {};
    const TRefBookRows* chart = DatabaseBook(kChartKey);
    const TRefBookRows* catalogue = DatabaseBook(kCatalogueKey);
    if (!chart || !catalogue)
        return {};
    const int account = chart->FindCode(accountCode);
    if (account < 0)
        return {};
    // For IDANL2DT_ the number is 2, so IDSC2_ of the account is read; it holds the id of the
    // assigned book in the catalogue, and zero means that nothing is assigned.
    const qint64 kindId = chart->Value(account, QStringLiteral("IDSC") + number + QLatin1Char('_')).toInt();
    auto it = catalogue->ById.find(kindId);
    if (kindId == 0 || it == catalogue->ById.end())
        return {};
    // A book that is not flagged as part of the template sets cannot be translated through the
    // template, so it counts as not found. A catalogue without this column lets every book pass.
    if (catalogue->Column(QStringLiteral("ISSHABLON_")) >= 0 && !IsFlagOn(catalogue->Value(*it, QStringLiteral("ISSHABLON_"))))
        return {};
    return catalogue->Text(*it, QStringLiteral("KIND_"));
}

// An empty key means a plain value. PARENT_ always points into its own table, whatever its
// description says. For analytic columns the answer is not final: their callers ask AnalyticTable,
// as the book changes from row to row.
QString TRefCheck::ReferenceKey(const QString& tableKey, const TStructureTableCollectionItem& column) const
{
    if (column.Field_Name == QLatin1String("PARENT_"))
        return tableKey;
    if (PlainByRule(tableKey, column.Field_Name))
        return {};
    return column.TypeTXT.trimmed();
}

// Works out once per pair of books what RowsEqual needs for each row, so that the row loop reads
// values by position and does not search for column names. A column takes part only if the table's
// structure and both books have it.
std::vector<TRefCheck::TColumnRule> TRefCheck::ColumnRules(const QString& tableKey, const TRefBookRows& db, const TRefBookRows& tpl) const
{
    std::vector<TColumnRule> rules;
    for (const auto& column : ColumnsOf(tableKey)) {
        const QString name = column.Field_Name.toUpper();
        TColumnRule rule;
        rule.Db = db.Column(name);
        rule.Tpl = tpl.Column(name);
        if (SkippedColumn(tableKey, name) || rule.Db < 0 || rule.Tpl < 0)
            continue;
        rule.Name = name;
        rule.Type = column.Field_Type;
        rule.Analytic = IsAnalytic(name);
        rule.Ref = ReferenceKey(tableKey, column);
        rule.Owned = !OwnerColumn(tableKey, name).isEmpty();
        rules.push_back(rule);
    }
    return rules;
}

// Builds the rules anew on each call and so suits a single pair of rows; a loop over a book should
// build them once and call the other overload, as CompareRows does.
bool TRefCheck::RowsEqual(const QString& tableKey, const TRefBookRows& db, int dbRow, const TRefBookRows& tpl, int tplRow)
{
    return RowsEqual(tableKey, ColumnRules(tableKey, db, tpl), db, dbRow, tpl, tplRow);
}

// The rules hold column positions that are used without a check, so they must have been built from
// these same two books. The comparison stops at the first difference.
bool TRefCheck::RowsEqual(const QString& tableKey, const std::vector<TColumnRule>& rules, const TRefBookRows& db, int dbRow,
                          const TRefBookRows& tpl, int tplRow)
{
    const auto& dbValues = db.Rows[size_t(dbRow)];
    const auto& tplValues = tpl.Rows[size_t(tplRow)];
    for (const TColumnRule& rule : rules) {
        const cds::Value& dbValue = dbValues[size_t(rule.Db)];
        const cds::Value& tplValue = tplValues[size_t(rule.Tpl)];
        QString ref = rule.Ref;
        if (rule.Analytic) {
            // Compared only when the ids differ, through the book the template's account assigns.
            if (dbValue.toInt() == tplValue.toInt())
                continue;
            ref = AnalyticTable(true, tableKey, rule.Name, tpl, tplRow);
            if (ref.isEmpty())
                continue;
        }
        // Without a referenced book the values are compared in the text form of their type, so two
        // ways of storing the same value do not count as a change.
        if (ref.isEmpty()) {
            if (RefBookRows::ComparableText(dbValue, rule.Type) != RefBookRows::ComparableText(tplValue, rule.Type))
                return false;
            continue;
        }
        const qint64 dbId = dbValue.toInt();
        const qint64 tplId = tplValue.toInt();
        if (dbId == 0 && tplId == 0)
            continue;
        // Each side takes the owner from its own row, because owner ids are as little comparable
        // as the referenced ids.
        const qint64 tplOwner = rule.Owned ? ReferenceOwner(tableKey, rule.Name, tpl, tplRow) : -1;
        const qint64 dbOwner = rule.Owned ? ReferenceOwner(tableKey, rule.Name, db, dbRow) : -1;
        // Template id 15 and database id 240 are equal if both rows have code 01. If just one id
        // is zero, its code is empty and the rows differ. A template reference that leads nowhere
        // also gives an empty code and counts as a difference, whatever the database holds.
        const QString tplCode = CodeOfReference(true, ref, tplId, tplOwner);
        if (tplCode.isEmpty() || tplCode != CodeOfReference(false, ref, dbId, dbOwner))
            return false;
    }
    return true;
}

// The blank test comes first because the constructor turned an empty folder into "/", which exists
// as the root directory on some systems and would pass as a template folder.
bool TRefCheck::FolderExists()
{
    const bool blank = FFolder == QLatin1String("/") || FFolder == QLatin1String("\\");
    if (blank || !QFileInfo(FFolder).isDir()) {
        Note(QStringLiteral("Каталог справочников-шаблонов ") + FFolder + QStringLiteral(" не существует!"));
        return false;
    }
    return true;
}

// For the modes that compare rows per owner, the first key is the table of the owners and the
// second the table of their rows. Either pointer may be null. For other modes the result is false
// and the outputs keep their values; 1 and 8 are absent because they compare whole books.
bool TRefCheck::ModeTables(int mode, QString* objectsKey, QString* tableKey)
{
    static const QHash<int, QPair<QString, QString>> tables = {
        {2, {kDocumentKindsKey, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")}},
        {3, {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ")}},
        {4, {QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА")}},
        {5, {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ")}},
        {6, {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ")}},
        {7, {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ")}},
        {9, {QStringLiteral("СТРУКТУРА.БД"), QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ")}},
        {10, {QStringLiteral("СТРУКТУРА.БД"), QStringLiteral("СТРУКТУРА.ИНДЕКСЫ")}}};
    auto it = tables.find(mode);
    if (it == tables.end())
        return false;
    if (objectsKey)
        *objectsKey = it->first;
    if (tableKey)
        *tableKey = it->second;
    return true;
}

// Gives the table whose ids the stored differences of a mode refer to. Mode 8 has no pair in
// ModeTables and is answered directly; an unknown mode gives an empty key.
QString TRefCheck::RecordTableKey(int mode)
{
    if (mode == 8)
        return QStringLiteral("СТРУКТУРА.БД");
    QString key;
    ModeTables(mode, nullptr, &key);
    return key;
}

// New results are added to what the work tables already hold; a caller that wants a fresh list has
// to call Clear first. An unknown mode returns false before anything is read.
bool TRefCheck::Form(int mode)
{
    if (mode == 1 || mode == 8)
        return FormReferenceBooks(mode == 8);
    if (!ModeTables(mode, nullptr, nullptr))
        return false;
    return FormOwnedRows(mode);
}

// The template's catalogue, not the database's, decides which books are looked at. The result
// tells only whether the run could start: a book that AnalyzeBook cannot handle does not stop the
// others.
bool TRefCheck::FormReferenceBooks(bool tableList)
{
    if (!FolderExists())
        return false;
    const TRefBookRows* catalogue = TemplateBook(kCatalogueKey);
    if (!catalogue)
        return false;
    std::vector<std::pair<TObjectRef, QString>> objects;   // the object and its file's code
    for (int i = 0; i < int(catalogue->Rows.size()); ++i) {
        const QString kind = catalogue->Text(i, QStringLiteral("KIND_"));
        const QString file = RefBookRows::TemplateFileCode(kind, catalogue->Text(i, QStringLiteral("CODE_")),
                                                           catalogue->Text(i, QStringLiteral("SKIND_")));
        // The two modes select differently: the table list takes the rows whose file is SYS0001
        // and ignores the flag, the ordinary run takes the rows flagged as part of the template
        // sets.
        if (tableList ? file != QLatin1String("SYS0001") : !IsFlagOn(catalogue->Value(i, QStringLiteral("ISSHABLON_"))))
            continue;
        TObjectRef object;
        object.Code = catalogue->Text(i, QStringLiteral("CODE_"));
        object.Descr = catalogue->Text(i, QStringLiteral("DESCR_"));
        object.Kind = kind;
        object.TemplateId = catalogue->Id(i);
        objects.emplace_back(object, file);
    }
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first.Code < b.first.Code; });
    for (const auto& [object, file] : objects)
        AnalyzeBook(object.Code, object.Descr, object.Kind, file, object.TemplateId);
    return true;
}

// Looks from the template for new and changed records, then from the database for those the
// template lacks, and returns them in that order. `key` selects the matching and column rules,
// while `kind` serves only for the messages; the two differ for enumerations.
std::vector<TRefCheck::TDifference> TRefCheck::CompareRows(const QString& kind, const QString& key, const TRefBookRows& tpl,
                                                           const TRefBookRows& db)
{
    // Columns that only one side has are named once.
    QStringList onlyTemplate, onlyDatabase;
    for (const QString& c : tpl.Columns)
        if (db.Column(c) < 0)
            onlyTemplate << c;
    for (const QString& c : db.Columns)
        if (tpl.Column(c) < 0)
            onlyDatabase << c;
    // A side without columns says nothing about the structure; without the second condition every
    // column of the other side would be listed.
    if (!onlyTemplate.isEmpty() && !db.Columns.isEmpty())
        Note(QLatin1Char('[') + kind + QStringLiteral("] Колонки только в шаблоне: ") + onlyTemplate.join(QStringLiteral(", ")));
    if (!onlyDatabase.isEmpty() && !tpl.Columns.isEmpty())
        Note(QLatin1Char('[') + kind + QStringLiteral("] Колонки только в базе данных: ") + onlyDatabase.join(QStringLiteral(", ")));

    // The reporting forms of the budget kinds the configuration does not keep are not compared.
    TDnDataContext* ctx = DnDataContext();
    auto option = [ctx](const char* name) { return ctx ? ctx->GeneralOption(QString::fromLatin1(name)).trimmed() : QString(); };
    const bool formFilter = ctx && ctx->BudgetMode() && key == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ")
                            && (option("_ISBT_") == QLatin1String("1") || option("_ISBU_") == QLatin1String("1")
                                || option("_ISAU_") == QLatin1String("1"));
    // With _ISBT_ set to 1 and the other two options empty, forms of type 1 stay and forms of type
    // 2 are dropped; other types always stay. If none of the three options is 1, formFilter is off
    // and nothing is dropped.
    auto filtered = [&](int i) {
        if (!formFilter)
            return false;
        const QString type = tpl.Text(i, QStringLiteral("FORMTYP_"));
        if (type == QLatin1String("1"))
            return option("_ISBT_") != QLatin1String("1");
        if (type == QLatin1String("2"))
            return option("_ISBU_") != QLatin1String("1") && option("_ISAU_") != QLatin1String("1");
        return false;
    };

    std::vector<TDifference> differences;
    // The template's index also covers the rows that `filtered` drops. Their counterparts in the
    // database therefore still find a match and are not reported as missing in the template.
    const TMatchIndex dbIndex(db), tplIndex(tpl);
    const std::vector<TColumnRule> rules = ColumnRules(key, db, tpl);
    for (int i = 0; i < int(tpl.Rows.size()); ++i) {
        // Reported for books of more than 1000 rows, at every thousandth row: 2500 rows give 0, 40
        // and 80 percent.
        if (Progress && tpl.Rows.size() > 1000 && i % 1000 == 0)
            Progress(QString::number(i * 100 / int(tpl.Rows.size())) + QStringLiteral("% (1-й проход) "));
        if (filtered(i))
            continue;
        const int j = MatchRow(key, tpl, i, db, dbIndex);
        // A zero id stands for the side that has no record: a new row carries no database id, a
        // missing one no template id. Details decides by these zeros which sides to load.
        if (j < 0)
            differences.push_back({tpl.Text(i, QStringLiteral("CODE_")), tpl.Text(i, QStringLiteral("DESCR_")), kNew, 0, tpl.Id(i)});
        else if (!RowsEqual(key, rules, db, j, tpl, i))
            differences.push_back({tpl.Text(i, QStringLiteral("CODE_")), tpl.Text(i, QStringLiteral("DESCR_")), kChanged,
                                   db.Id(j), tpl.Id(i)});
    }
    // A record removed by the deletion mark is no longer the book's: it is not a difference.
    for (int j = 0; j < int(db.Rows.size()); ++j)
        if (!IsFlagOn(db.Value(j, QStringLiteral("DEL_"))) && MatchRow(key, db, j, tpl, tplIndex) < 0)
            differences.push_back({db.Text(j, QStringLiteral("CODE_")), db.Text(j, QStringLiteral("DESCR_")), kMissing, db.Id(j), 0});
    return differences;
}

// An object without differences leaves no trace and counts as success. The object's row is stored
// first because its id links the difference rows to it.
bool TRefCheck::WriteObject(const TObjectRef& object, const std::vector<TDifference>& differences)
{
    if (differences.empty())
        return true;
    TDnDataSet objects(nullptr, kObjectsKey, -1);
    // The set is needed for inserting only, so the condition keeps the existing rows from being
    // loaded.
    objects.AddCondition(QStringLiteral("(ID_ = 0)"), true);
    if (!objects.Open() || !objects.Insert())
        return false;
    // SetFieldValue, GetFieldValue and LocateRecord take names with a leading underscore, while
    // FieldByName of the inner client data set takes them without it: _CODE_ here is CODE_ there.
    objects.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(object.Code));
    objects.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(object.Descr));
    objects.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(object.Kind));
    objects.SetFieldValue(QStringLiteral("_IDOBJECT_"), cds::Value(object.TemplateId));
    objects.SetFieldValue(QStringLiteral("_MODE_"), cds::Value(object.Mode));
    if (!object.OwnerKind.isEmpty())
        objects.SetFieldValue(QStringLiteral("_OWNERKIND_"), cds::Value(object.OwnerKind));
    if (!objects.Post())
        return false;
    // Read after Post and before ApplyUpdates, while the new row is still the current one.
    const qint64 objectId = objects.ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger();
    if (!objects.ApplyUpdates())
        return false;
    TDnDataSet rows(nullptr, kDifferencesKey, -1);
    rows.AddCondition(QStringLiteral("(ID_ = 0)"), true);
    if (!rows.Open())
        return false;
    for (const TDifference& d : differences) {
        rows.Insert();
        rows.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(objectId));
        rows.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(d.Code));
        rows.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(d.Descr));
        rows.SetFieldValue(QStringLiteral("_IDREF_"), cds::Value(d.RefId));
        rows.SetFieldValue(QStringLiteral("_IDDIST_"), cds::Value(d.TemplateId));
        rows.SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(d.State));
        rows.Post();
        if (rows.ChangeCount() > kBatch && !rows.ApplyUpdates())
            return false;
    }
    return rows.ApplyUpdates();
}

// Analyses one whole book. A book that is deliberately passed over returns true; false means that
// one of the sides could not be read or the result not stored.
bool TRefCheck::AnalyzeBook(const QString& code, const QString& descr, const QString& kind, const QString& file, qint64 templateId)
{
    if (NeverCompared(kind) || HasOwnMode(kind))
        return true;
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();
    // In budget mode only the ordinary chart is passed over here; in the other mode it is the
    // budget chart and the two technical books.
    if (budget ? kind == kChartKey
               : (kind == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") || kind == QStringLiteral("СПРАВОЧНИК.ПСБ_ТЕХНИЧЕСКИЙ")
                  || kind == QStringLiteral("СПРАВОЧНИК.НКОСГУ_ТЕХНИЧЕСКИЙ")))
        return true;
    if (Progress)
        Progress(QStringLiteral("Анализируется объект: ") + kind);

    // The rows of both sides.
    QString key = kind;
    TRefBookRows tpl, db;
    QString error;
    // Read separately from TemplateBook, because the file's code is already known and KeepConnect
    // may cut these rows down, which must not happen to a shared copy.
    if (!RefBookRows::ReadTemplateFile(FFolder + file + QStringLiteral(".CDS"), tpl, &error)) {
        Note(QLatin1Char('[') + kind + QStringLiteral("] ") + error);
        return false;
    }
    // All enumerations share one table, where CONNECT_ holds the catalogue id of the enumeration a
    // row belongs to. The template rows are cut down by the template's id; the database's id is
    // another one and is looked up by the catalogue code.
    if (RefBookRows::IsEnumerationKey(kind)) {
        key = kEnumerationsKey;
        tpl.KeepConnect(templateId);
        qint64 dbConnect = 999;
        if (const TRefBookRows* dbCatalogue = DatabaseBook(kCatalogueKey))
            for (int i = 0; i < int(dbCatalogue->Rows.size()); ++i)
                if (dbCatalogue->Text(i, QStringLiteral("CODE_")) == code)
                    dbConnect = dbCatalogue->Id(i);
        if (!RefBookRows::ReadDatabaseTable(key, int(dbConnect), db))
            return false;
    }
    // A book of its own table is compared as read for references, without a copy.
    const TRefBookRows* dbRows = RefBookRows::IsEnumerationKey(kind) ? &db : DatabaseBook(kind);
    if (!dbRows)
        return false;
    TObjectRef object;
    object.Code = code;
    object.Descr = descr;
    object.Kind = kind;
    object.TemplateId = templateId;
    return WriteObject(object, CompareRows(kind, key, tpl, *dbRows));
}

// Finds the database object that corresponds to a template object and returns its id, or 0 if
// there is none. FormOwnedRows uses it for the comparison and ApplyObject again before writing, so
// both work on the same owner.
qint64 TRefCheck::DatabaseOwner(int mode, const TObjectRef& object)
{
    QString objectsKey;
    if (!ModeTables(mode, &objectsKey, nullptr))
        return 0;
    const TRefBookRows* owners = DatabaseBook(objectsKey);
    if (!owners)
        return 0;
    if (mode == 3 || mode == 4) {
        // An operation is known by its document kind's code and its own code.
        const int close = object.OwnerKind.indexOf(QStringLiteral("] "));
        if (close < 0)
            return 0;
        // Takes the code out of the text that FormOwnedRows composed: in "[12] X" the bracket is
        // found at position 3, and two characters from position 1 give 12. A change of that format
        // has to be made in both places.
        const QString kindCode = object.OwnerKind.mid(1, close - 1);
        const TRefBookRows* kinds = DatabaseBook(kDocumentKindsKey);
        const int k = kinds ? kinds->FindCode(kindCode) : -1;
        if (kindCode.isEmpty() || k < 0)
            return 0;
        const qint64 kindId = kinds->Id(k);
        // Different document kinds may have operations with the same code, so the owner has to
        // match as well; case is ignored in the code.
        for (int i = 0; i < int(owners->Rows.size()); ++i)
            if (owners->Value(i, QStringLiteral("OWNER_")).toInt() == kindId
                && owners->Text(i, QStringLiteral("CODE_")).compare(object.Code, Qt::CaseInsensitive) == 0)
                return owners->Id(i);
        return 0;
    }
    const int i = owners->FindCode(object.Code);
    return i < 0 ? 0 : owners->Id(i);
}

// Compares tables whose rows belong to an object, one object at a time, so that equal codes under
// different owners are not mixed up. Both tables of both sides must be readable before the first
// result is stored.
bool TRefCheck::FormOwnedRows(int mode)
{
    if (!FolderExists())
        return false;
    QString objectsKey, tableKey;
    ModeTables(mode, &objectsKey, &tableKey);
    const TRefBookRows* templateObjects = TemplateBook(objectsKey);
    const TRefBookRows* templateRows = TemplateBook(tableKey);
    if (!templateObjects || !templateRows)
        return false;
    if (!DatabaseBook(objectsKey) || !DatabaseBook(tableKey)) {
        Note(QLatin1Char('[') + tableKey + QStringLiteral("] Таблица базы данных не открывается"));
        return false;
    }
    const TRefBookRows* templateKinds = (mode == 3 || mode == 4) ? TemplateBook(kDocumentKindsKey) : nullptr;
    std::vector<TObjectRef> objects;
    for (int i = 0; i < int(templateObjects->Rows.size()); ++i) {
        // Where the table has the column ELEMENT_, rows without this flag are not objects of their
        // own and are left out; a table without the column supplies all its rows.
        if (templateObjects->Column(QStringLiteral("ELEMENT_")) >= 0 && !IsFlagOn(templateObjects->Value(i, QStringLiteral("ELEMENT_"))))
            continue;
        TObjectRef object;
        object.Code = templateObjects->Text(i, QStringLiteral("CODE_"));
        object.Descr = templateObjects->Text(i, QStringLiteral("DESCR_"));
        // In these modes the kind is a label for the lists and the progress text; the table to
        // work on is derived from the mode.
        object.Kind = templateObjects->Text(i, mode == 2 ? QStringLiteral("KIND_") : QStringLiteral("DESCR_"));
        object.TemplateId = templateObjects->Id(i);
        object.Mode = mode;
        if (templateKinds) {
            // Stored with the object so that ApplyObject can still tell operations with equal
            // codes apart when it looks for the owner later.
            auto k = templateKinds->ById.find(templateObjects->Value(i, QStringLiteral("OWNER_")).toInt());
            if (k != templateKinds->ById.end())
                object.OwnerKind = QLatin1Char('[') + templateKinds->Text(*k, QStringLiteral("CODE_")) + QStringLiteral("] ")
                                   + templateKinds->Text(*k, QStringLiteral("KIND_"));
        }
        objects.push_back(object);
    }
    std::stable_sort(objects.begin(), objects.end(), [](const TObjectRef& a, const TObjectRef& b) { return a.Code < b.Code; });
    const TRefBookRows* databaseRows = DatabaseBook(tableKey);
    // Grouping once by owner spares a scan of the whole table for each object. The groups are
    // keyed by the ids of their own side, hence TemplateId for the one and the id found by
    // DatabaseOwner for the other.
    const QHash<qint64, std::vector<int>> templateOwned = templateRows->GroupBy(QStringLiteral("OWNER_"));
    const QHash<qint64, std::vector<int>> databaseOwned = databaseRows->GroupBy(QStringLiteral("OWNER_"));
    for (const TObjectRef& object : objects) {
        if (Progress)
            Progress(QStringLiteral("Анализируется объект: ") + object.Kind);
        // An object the database does not have is passed over: its rows have nowhere to go.
        const qint64 owner = DatabaseOwner(mode, object);
        if (owner == 0)
            continue;
        // An owner without rows gives an empty selection; if only the template's is empty, all the
        // owner's database rows without a deletion mark are reported as missing there.
        TRefBookRows tpl = templateRows->Pick(templateOwned.value(object.TemplateId));
        TRefBookRows db = databaseRows->Pick(databaseOwned.value(owner));
        // Only an object's own rows are compared: a row with another CONNECT_ belongs to a link.
        tpl.KeepConnect(0);
        db.KeepConnect(0);
        if (!WriteObject(object, CompareRows(tableKey, tableKey, tpl, db)))
            return false;
    }
    return true;
}

// Sets or clears the flag on the differences of one object, or of all objects if the id is 0, and
// returns the number of rows touched.
int TRefCheck::MarkAll(bool mark, int objectRowId)
{
    TDnDataSet rows(nullptr, kDifferencesKey, -1);
    if (objectRowId != 0)
        rows.AddCondition(QStringLiteral("(CONNECT_ = ") + QString::number(objectRowId) + QLatin1Char(')'), true);
    if (!rows.Open())
        return 0;
    int count = 0;
    auto* set = rows.ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next()) {
        // A row already carried out is left alone in both directions; only SetMark can bring it
        // back, one row at a time.
        if (set->FieldByName(QStringLiteral("CONDITION_"))->AsString().startsWith(QLatin1Char('[')))
            continue;
        rows.Edit();
        rows.SetFieldValue(QStringLiteral("_ISEXECUTE_"), cds::Value(mark ? QStringLiteral("1") : QStringLiteral("0")));
        rows.Post();
        ++count;
        if (rows.ChangeCount() > kBatch)
            rows.ApplyUpdates();
    }
    rows.ApplyUpdates();
    return count;
}

// Gives "[code] description" for a reference that can be resolved and the value itself otherwise.
// `invalidTexts` is true when RecordDetails sets two sides against each other and false when just
// one side exists; it decides how an empty or dangling reference looks.
QString TRefCheck::ValueText(bool templateSide, const QString& tableKey, const TStructureTableCollectionItem& column,
                             const TRefBookRows& rows, int row, bool invalidTexts)
{
    const QString name = column.Field_Name.toUpper();
    const cds::Value value = rows.Value(row, name);
    const QString ref = IsAnalytic(name) ? AnalyticTable(templateSide, tableKey, name, rows, row) : ReferenceKey(tableKey, column);
    if (ref.isEmpty())
        return value.isNull() ? QStringLiteral("null") : rows.Text(row, name);
    const qint64 id = value.toInt();
    const TRefBookRows* book = id == 0 ? nullptr : (templateSide ? TemplateBook(ref) : DatabaseBook(ref));
    // Without a book the iterator is only a placeholder; the test of `book` in the next condition
    // comes first and keeps it from being used.
    auto it = book ? book->ById.find(id) : QHash<qint64, int>::const_iterator();
    if (book && it != book->ById.end())
        return QLatin1Char('[') + book->Text(*it, QStringLiteral("CODE_")) + QStringLiteral("] ") + book->Text(*it, QStringLiteral("DESCR_"));
    if (id == 0)
        return invalidTexts ? QString() : QStringLiteral("[] ");
    if (!invalidTexts)
        return QStringLiteral("[] ");
    // The text differs by side, so a dangling reference in the template never looks equal to one
    // in the database and stays visible in the details.
    return (templateSide ? QStringLiteral("[Неверная ссылка в шаблоне поле \"") : QStringLiteral("[Неверная ссылка поле \""))
           + name + QStringLiteral("\"(") + ref + QStringLiteral("), значение \"") + QString::number(id) + QStringLiteral("\"]");
}

// Starts from the id of a stored difference, follows CONNECT_ to its object and reads the records
// again from both sides. The list therefore shows the values as they are read now, not as they
// were at the time of the analysis.
bool TRefCheck::Details(int differenceRowId, std::vector<TDetail>& details)
{
    details.clear();
    int objectId = 0;
    qint64 refId = 0, templateRowId = 0;
    {
        TDnDataSet rows(nullptr, kDifferencesKey, -1);
        rows.AddCondition(QStringLiteral("(ID_ = ") + QString::number(differenceRowId) + QLatin1Char(')'), true);
        if (!rows.Open() || !rows.LocateRecord(QStringLiteral("_ID_"), cds::Value(differenceRowId), false, 0))
            return false;
        objectId = int(rows.GetFieldValue(QStringLiteral("_CONNECT_")).toInt());
        refId = rows.GetFieldValue(QStringLiteral("_IDREF_")).toInt();
        templateRowId = rows.GetFieldValue(QStringLiteral("_IDDIST_")).toInt();
    }
    QString code, kind;
    qint64 templateObject = 0;
    int mode = 1;
    {
        TDnDataSet objects(nullptr, kObjectsKey, -1);
        objects.AddCondition(QStringLiteral("(ID_ = ") + QString::number(objectId) + QLatin1Char(')'), true);
        if (!objects.Open() || !objects.LocateRecord(QStringLiteral("_ID_"), cds::Value(objectId), false, 0))
            return false;
        code = objects.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        kind = objects.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
        templateObject = objects.GetFieldValue(QStringLiteral("_IDOBJECT_")).toInt();
        // A mode stored as zero counts as 1, the comparison of whole books; ApplyMarked reads the
        // column in the same way.
        mode = std::max(1, int(objects.GetFieldValue(QStringLiteral("_MODE_")).toInt()));
    }
    if (mode != 1)
        return OwnedDetails(RecordTableKey(mode), refId, templateRowId, details);
    if (NeverCompared(kind))
        return false;
    QString key = kind;
    TRefBookRows tpl, db;
    QString error;
    const bool enumeration = RefBookRows::IsEnumerationKey(kind);
    const QString file = enumeration ? code : RefBookRows::TemplateFileCode(kind, code, TemplateSharedTable(kind));
    // A record missing in the template has a template id of 0; its file is not needed, and `tpl`
    // stays empty.
    if (templateRowId != 0 && !RefBookRows::ReadTemplateFile(FFolder + file + QStringLiteral(".CDS"), tpl, &error)) {
        Note(QLatin1Char('[') + kind + QStringLiteral("] ") + error);
        return false;
    }
    if (enumeration) {
        key = kEnumerationsKey;
        tpl.KeepConnect(templateObject);
    }
    if (refId != 0) {
        // For an enumeration this is the whole shared table. No selection by CONNECT_ is needed,
        // because the record is found by its id.
        const TRefBookRows* rows = DatabaseBook(key);
        if (!rows)
            return false;
        db = *rows;
    }
    return RecordDetails(key, 1, tpl, templateRowId, db, refId, details);
}

bool TRefCheck::OwnedDetails(const QString& key, qint64 refId, qint64 templateRowId, std::vector<TDetail>& details)
{
    TRefBookRows tpl, db;
    if (templateRowId != 0) {
        const TRefBookRows* rows = TemplateBook(key);
        if (!rows)
            return false;
        tpl = *rows;
    }
    if (refId != 0) {
        const TRefBookRows* rows = DatabaseBook(key);
        if (!rows)
            return false;
        db = *rows;
    }
    // The 2 stands for any mode but 1: RecordDetails asks only whether it deals with a whole book.
    return RecordDetails(key, 2, tpl, templateRowId, db, refId, details);
}

// With both records present it lists the columns that differ; with one it lists all comparable
// columns of that record and leaves the other text empty.
bool TRefCheck::RecordDetails(const QString& key, int mode, const TRefBookRows& tpl, qint64 templateRowId, const TRefBookRows& db,
                              qint64 refId, std::vector<TDetail>& details)
{
    const int ti = templateRowId != 0 ? tpl.ById.value(templateRowId, -1) : -1;
    const int di = refId != 0 ? db.ById.value(refId, -1) : -1;
    // An id that was given but is not found is a failure, while an id of 0 just says that this
    // side has no record.
    if ((templateRowId != 0 && ti < 0) || (refId != 0 && di < 0))
        return false;
    for (const auto& column : ColumnsOf(key)) {
        const QString name = column.Field_Name.toUpper();
        if (SkippedColumn(key, name) || (mode != 1 && name == QLatin1String("PARENT_")))
            continue;
        // An analytic is shown only when its book is found and belongs to template sets.
        if (IsAnalytic(name) && AnalyticTable(ti >= 0, key, name, ti >= 0 ? tpl : db, ti >= 0 ? ti : di).isEmpty())
            continue;
        if (ti >= 0 && di >= 0) {
            if (tpl.Column(name) < 0 || db.Column(name) < 0)
                continue;
            // Plain values are first compared in normalised form, as RowsEqual does, so that a
            // mere difference in notation is not listed. References are judged below by the texts
            // they resolve to, since their ids differ anyway.
            if (ReferenceKey(key, column).isEmpty() && !IsAnalytic(name)
                && RefBookRows::ComparableText(db.Value(di, name), column.Field_Type)
                       == RefBookRows::ComparableText(tpl.Value(ti, name), column.Field_Type))
                continue;
            const QString dbText = ValueText(false, key, column, db, di, true);
            const QString tplText = ValueText(true, key, column, tpl, ti, true);
            if (dbText != tplText)
                details.push_back({ColumnLabel(column), dbText, tplText});
        } else if (ti >= 0) {
            if (tpl.Column(name) >= 0)
                details.push_back({ColumnLabel(column), QString(), ValueText(true, key, column, tpl, ti, false)});
        } else if (di >= 0 && db.Column(name) >= 0) {
            details.push_back({ColumnLabel(column), ValueText(false, key, column, db, di, false), QString()});
        }
    }
    return true;
}

bool TRefCheck::SetMark(int rowId, bool mark)
{
    TDnDataSet rows(nullptr, kDifferencesKey, -1);
    rows.AddCondition(QStringLiteral("(ID_ = ") + QString::number(rowId) + QLatin1Char(')'), true);
    if (!rows.Open() || !rows.LocateRecord(QStringLiteral("_ID_"), cds::Value(rowId), false, 0))
        return false;
    rows.Edit();
    // Marking a row that has been carried out makes it eligible again, because ApplyObject passes
    // over states in brackets: "[ИЗМЕНЕНА]" has 10 characters, and the 8 after the first give back
    // ИЗМЕНЕНА. Clearing the mark leaves the state as it is.
    if (mark) {
        QString state = rows.GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed();
        if (state.startsWith(QLatin1Char('[')) && state.endsWith(QLatin1Char(']')))
            rows.SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(state.mid(1, state.size() - 2)));
    }
    rows.SetFieldValue(QStringLiteral("_ISEXECUTE_"), cds::Value(mark ? QStringLiteral("1") : QStringLiteral("0")));
    return rows.Post() && rows.ApplyUpdates();
}

bool TRefCheck::Clear()
{
    bool ok = true;
    // The differences go first, so that a failure in between leaves no difference row without its
    // object. A table that fails does not keep the other from being emptied.
    for (const QString& key : {kDifferencesKey, kObjectsKey}) {
        TDnDataSet set(nullptr, key, -1);
        if (!set.Open()) {
            ok = false;
            continue;
        }
        set.ctClientDataSet1->First();
        // Each deletion makes a neighbouring row the current one, so the loop asks whether the set
        // is empty and does not move on itself.
        while (!set.ctClientDataSet1->IsEmpty())
            set.ctClientDataSet1->Delete();
        // ApplyUpdates stands on the left so that it runs even after an earlier failure has set
        // `ok` to false.
        ok = set.ApplyUpdates() && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Application of the marked differences

namespace {

// One difference waiting to be written. RowId is its row in the work table, RefId the record in
// the database and TemplateId the record in the template; the last two are 0 where that side has
// none.
struct TMarkedRow
{
    qint64 RowId = 0, RefId = 0, TemplateId = 0;
    QString State;
};

// The books applied before all others, in this order.
const QStringList& PriorityCodes()
{
    static const QStringList codes = {QStringLiteral("SET0001"), QStringLiteral("SET1009"), QStringLiteral("SET0002"),
                                      QStringLiteral("SET0011"), QStringLiteral("SET0006")};
    return codes;
}

}  // namespace

// Reads all analysed objects into memory, puts them in order and applies them in repeated passes.
// The result is the number of differences carried out; those that could not be written keep their
// mark.
int TRefCheck::ApplyMarked()
{
    struct TObject { TObjectRef Ref; QString File; };
    std::vector<TObject> objects;
    {
        TDnDataSet set(nullptr, kObjectsKey, -1);
        if (!set.Open())
            return 0;
        auto* s = set.ctClientDataSet1;
        for (s->First(); !s->Eof(); s->Next()) {
            TObjectRef ref;
            ref.RowId = int(s->FieldByName(QStringLiteral("ID_"))->AsInteger());
            ref.Code = s->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
            ref.Descr = s->FieldByName(QStringLiteral("DESCR_"))->AsString().trimmed();
            ref.Kind = s->FieldByName(QStringLiteral("KIND_"))->AsString().trimmed();
            ref.OwnerKind = s->FieldByName(QStringLiteral("OWNERKIND_"))->AsString().trimmed();
            ref.TemplateId = s->FieldByName(QStringLiteral("IDOBJECT_"))->AsInteger();
            ref.Mode = int(s->FieldByName(QStringLiteral("MODE_"))->AsInteger());
            if (ref.Mode <= 0)
                ref.Mode = 1;
            // The books are known by their tables' codes (the catalogue's own codes are not).
            const QString file = ref.Mode == 1 && !RefBookRows::IsEnumerationKey(ref.Kind)
                                     ? RefBookRows::TemplateFileCode(ref.Kind, ref.Code, TemplateSharedTable(ref.Kind))
                                     : ref.Code;
            objects.push_back({ref, file});
        }
    }
    std::stable_sort(objects.begin(), objects.end(), [](const TObject& a, const TObject& b) {
        // Only whole books can have priority. Their place in the list is their rank, so SET1009
        // with 1 comes before SET0002 with 2; everything else gets 1000 and is ordered by code.
        const int pa = a.Ref.Mode == 1 ? int(PriorityCodes().indexOf(a.File)) : -1;
        const int pb = b.Ref.Mode == 1 ? int(PriorityCodes().indexOf(b.File)) : -1;
        const int ra = pa < 0 ? 1000 : pa, rb = pb < 0 ? 1000 : pb;
        return ra != rb ? ra < rb : a.Ref.Code < b.Ref.Code;
    });
    int applied = 0;
    TDnDataContext* ctx = DnDataContext();
    // Passes over the objects while they write something: a record that names a record of a book
    // applied later is written in the next pass.
    for (int before = -1; before != applied;) {
        // If the first pass writes 5 records and the second 1, the third starts with 6, adds
        // nothing and is the last. The starting value of -1 makes sure that there is a first pass.
        before = applied;
        for (const TObject& object : objects) {
            // What earlier objects wrote is read again.
            FDatabase = std::make_unique<TSide>();
            // False means that a target table could not be opened. That ends the whole run:
            // setting `before` stops the outer loop and the break the inner one.
            if (!ApplyObject(object.Ref, &applied)) {
                before = applied;
                break;
            }
            // The cached catalogue is refreshed at once and not after the last pass, because the
            // objects that follow in the order may depend on it.
            if (object.File == QLatin1String("SET0001") && ctx)
                if (TDnDataSet* cached = ctx->CachedDataSet(kCatalogueKey))
                    cached->Refresh();
        }
    }
    // The caches of the application are renewed once, after all passes, even if nothing was
    // written.
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
    if (ctx) {
        ctx->RefreshChartOfAccounts();
        ctx->RefreshDocumentKinds();
    }
    return applied;
}

// Writes the marked differences of one object and adds their number to `applied`. Most obstacles,
// such as an unreadable template file or a missing owner, return true and leave the marks for
// another attempt; false is kept for a target table that cannot be opened.
bool TRefCheck::ApplyObject(const TObjectRef& object, int* applied)
{
    const int objectRowId = object.RowId;
    const QString& code = object.Code;
    const QString& kind = object.Kind;
    const qint64 templateId = object.TemplateId;
    const bool owned = object.Mode != 1;
    TDnDataSet marks(nullptr, kDifferencesKey, -1);
    marks.AddCondition(QStringLiteral("(CONNECT_ = ") + QString::number(objectRowId) + QLatin1Char(')'), true);
    marks.SetIndexFields(QStringLiteral("_CODE_"));
    if (!marks.Open())
        return true;
    // The marks are copied out first, because the loop at the end moves and edits the same data
    // set. The index on _CODE_ makes the order of the copies that of the codes.
    std::vector<TMarkedRow> pending;
    auto* m = marks.ctClientDataSet1;
    for (m->First(); !m->Eof(); m->Next()) {
        if (RefBookRows::ComparableText(m->FieldByName(QStringLiteral("ISEXECUTE_"))->AsValue(), QStringLiteral("L")) != QLatin1String("1"))
            continue;
        const QString state = m->FieldByName(QStringLiteral("CONDITION_"))->AsString().trimmed();
        if (state.startsWith(QLatin1Char('[')))
            continue;
        pending.push_back({m->FieldByName(QStringLiteral("ID_"))->AsInteger(), m->FieldByName(QStringLiteral("IDREF_"))->AsInteger(),
                           m->FieldByName(QStringLiteral("IDDIST_"))->AsInteger(), state});
    }
    if (pending.empty())
        return true;
    if (Progress)
        Progress(QStringLiteral("Изменяется объект: ") + kind);
    if (!owned && NeverCompared(kind))
        return true;

    // The template's rows and the database table.
    QString key = owned ? RecordTableKey(object.Mode) : kind;
    TRefBookRows tpl;
    QString error;
    qint64 owner = -1;   // modes 2 to 10: the database object the rows belong to
    if (owned) {
        // The same selection as in FormOwnedRows, by the template object's id and without linked
        // rows, so the stored template ids are found in it.
        const TRefBookRows* rows = TemplateBook(key);
        owner = DatabaseOwner(object.Mode, object);
        if (!rows || owner == 0)
            return true;
        tpl = rows->Subset(QStringLiteral("OWNER_"), templateId);
        tpl.KeepConnect(0);
    } else {
        const QString file = RefBookRows::IsEnumerationKey(kind) ? code : RefBookRows::TemplateFileCode(kind, code, TemplateSharedTable(kind));
        if (!RefBookRows::ReadTemplateFile(FFolder + file + QStringLiteral(".CDS"), tpl, &error)) {
            Note(QLatin1Char('[') + kind + QStringLiteral("] ") + error);
            return true;
        }
    }
    int dbConnect = -1;
    if (!owned && RefBookRows::IsEnumerationKey(kind)) {
        key = kEnumerationsKey;
        tpl.KeepConnect(templateId);
        // From here on -1 means an ordinary table, 0 an enumeration not found in the database's
        // catalogue, and another value the CONNECT_ its rows must have.
        dbConnect = 0;
        if (const TRefBookRows* dbCatalogue = DatabaseBook(kCatalogueKey))
            for (int i = 0; i < int(dbCatalogue->Rows.size()); ++i)
                if (dbCatalogue->Text(i, QStringLiteral("CODE_")) == code)
                    dbConnect = int(dbCatalogue->Id(i));
        if (dbConnect == 0) {
            Note(QStringLiteral("Почему-то не нашли ") + code);
            return true;
        }
    }
    // Declared before `target` and therefore destroyed after it, so the guard covers the whole
    // life of the data set. The guard in DatabaseBook covers only a single read.
    std::unique_ptr<RefBookRows::TChartCopyOff> chartOff;
    if (key.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")))
        chartOff = std::make_unique<RefBookRows::TChartCopyOff>();
    TDnDataSet target(nullptr, key, dbConnect);
    if (!target.IsReady || !target.Open())
        return false;
    const TStructureTableCollection columns = target.Columns;

    bool written = false;   // the database's rows read before the last write are out of date
    // One row written; false leaves it marked.
    auto write = [&](const TMarkedRow& row) -> bool {
        // The state chooses the action: a new record is inserted, a missing one gets the deletion
        // mark, and anything else edits the record with RefId.
        const bool insert = row.State == kNew;
        if (row.State == kMissing) {
            if (!target.LocateRecord(QStringLiteral("_ID_"), cds::Value(row.RefId), false, 0))
                return false;
            // The record is marked, not removed. CompareRows ignores database rows with DEL_ set,
            // so the next analysis no longer reports it.
            if (!target.MarkDeleted(QStringLiteral("1"), false) || !target.ApplyUpdates()) {
                // A rejected change must not stay in the set, or it would be sent again together
                // with the next record.
                target.CancelUpdates();
                return false;
            }
            return true;
        }
        auto t = tpl.ById.find(row.TemplateId);
        if (t == tpl.ById.end())
            return false;
        const int ti = *t;
        if (!insert && !target.LocateRecord(QStringLiteral("_ID_"), cds::Value(row.RefId), false, 0))
            return false;
        // The values first: a reference without a record of its code writes nothing.
        std::vector<std::pair<QString, cds::Value>> values;
        for (const auto& column : columns) {
            const QString name = column.Field_Name.toUpper();
            // CONNECT_ in the template is a catalogue id of the template; inserted rows of an
            // enumeration get the database's id further down.
            if (SkippedColumn(key, name) || name == QLatin1String("CONNECT_") || tpl.Column(name) < 0)
                continue;
            const cds::Value source = tpl.Value(ti, name);
            QString ref = ReferenceKey(key, column);
            if (IsAnalytic(name)) {
                // The book the account assigns to the analytic; not part of template sets: left.
                ref = AnalyticTable(true, key, name, tpl, ti);
                if (ref.isEmpty())
                    continue;
            }
            if (ref.isEmpty()) {
                // An edited record receives only the plain values that really differ, an inserted
                // one receives them all.
                const cds::Value current = insert ? cds::Value() : target.ctClientDataSet1->FieldByName(name)->AsValue();
                if (insert || RefBookRows::ComparableText(current, column.Field_Type)
                                  != RefBookRows::ComparableText(source, column.Field_Type))
                    values.emplace_back(name, source);
                continue;
            }
            const qint64 id = source.toInt();
            if (id == 0) {
                values.emplace_back(name, cds::Value(0));
                continue;
            }
            // From here a template id is turned into a database id in two steps: id to code on the
            // template's side, then code to row on the database's side. With code 01, template id
            // 15 may become 240.
            const QString refCode = CodeOfReference(true, ref, id, ReferenceOwner(key, name, tpl, ti));
            if (refCode.isEmpty())
                return false;
            // The owner on the database's side: the record's own (new) value of the owner column.
            qint64 refOwner = -1;
            // A parent in an owned table must belong to the same owner, since equal codes can
            // occur under other owners.
            if (name == QLatin1String("PARENT_") && owned)
                refOwner = owner;
            else if (ReferenceOwner(key, name, tpl, ti) >= 0) {
                // ReferenceOwner expects a row, so one is put together from the template's row and
                // the values translated so far. If IDDOC_ was 7 in the template and has become 31,
                // the operation is searched under 31. The owner column therefore has to come
                // before the reference in the order of columns.
                TRefBookRows current;
                current.Columns = tpl.Columns;
                current.Rows.push_back(tpl.Rows[size_t(ti)]);
                for (const auto& [done, value] : values)
                    if (current.Column(done) >= 0)
                        current.Rows[0][size_t(current.Column(done))] = value;
                refOwner = ReferenceOwner(key, name, current, 0);
            }
            const TRefBookRows* refRows = DatabaseBook(ref);
            int found = refRows ? FindReferenced(*refRows, refCode, refOwner) : -1;
            // Before the first write there is no reason to read again, because ApplyMarked emptied
            // the database side just before this object.
            if (found < 0 && written) {
                // The code may be of a record written since the book was read.
                FDatabase->Books.erase(ref);
                refRows = DatabaseBook(ref);
                found = refRows ? FindReferenced(*refRows, refCode, refOwner) : -1;
            }
            // The record stays marked. Its reference may be written later in this object or by
            // another one, and the repeated passes then pick it up.
            if (found < 0)
                return false;
            values.emplace_back(name, cds::Value(refRows->Id(found)));
        }
        try {
            if (insert ? !target.Insert() : !target.Edit())
                return false;
            // CONNECT_ and OWNER_ are not among the collected values, so a new record gets them
            // here from the database's side; without them it would belong to no enumeration or
            // object there.
            if (insert && dbConnect != -1)
                target.ctClientDataSet1->FieldByName(QStringLiteral("CONNECT_"))->SetValue(cds::Value(dbConnect));
            if (insert && owned)
                target.ctClientDataSet1->FieldByName(QStringLiteral("OWNER_"))->SetValue(cds::Value(owner));
            for (const auto& [name, value] : values)
                target.ctClientDataSet1->FieldByName(name)->SetValue(value);
            // Each record is sent at once and not in batches, because the next one may refer to it
            // and DatabaseBook must find it when it reads the table again.
            if (!target.Post() || !target.ApplyUpdates()) {
                target.CancelUpdates();
                return false;
            }
        } catch (const std::exception&) {
            // An exception counts as a record not written: the change is dropped and the loop goes
            // on with the others.
            target.CancelUpdates();
            return false;
        }
        return true;
    };

    // Passes until nothing more can be written: a record whose parent is new itself is written
    // after its parent, whatever their order.
    bool progress = true;
    // If a child stands before its new parent, the first pass fails on the child and writes the
    // parent, and the second writes the child. A pass without success ends the loop, so records
    // that can never be written do not keep it running.
    while (progress && !pending.empty()) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (!write(*it)) {
                ++it;
                continue;
            }
            written = true;
            // The brackets and the cleared flag keep the row from being collected again; otherwise
            // the next pass of ApplyMarked would insert a new record a second time.
            if (marks.LocateRecord(QStringLiteral("_ID_"), cds::Value(it->RowId), false, 0)) {
                marks.Edit();
                marks.SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(QLatin1Char('[') + it->State + QLatin1Char(']')));
                marks.SetFieldValue(QStringLiteral("_ISEXECUTE_"), cds::Value(QStringLiteral("0")));
                marks.Post();
                if (marks.ChangeCount() > kBatch)
                    marks.ApplyUpdates();
            }
            ++*applied;
            progress = true;
            it = pending.erase(it);
        }
    }
    // Sends the rest of the batch. It has to happen before the return, because the next pass reads
    // the marks from the table again.
    marks.ApplyUpdates();
    return true;
}

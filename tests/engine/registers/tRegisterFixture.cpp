/*
 * Sets up a database for the register tests, fills it with cards and documents, runs register
 * steps on it and reads the tables back in a form that is easy to compare. The constructor opens a
 * host over a new or an existing database, and the other methods reach its storage through the
 * shared data context. Posting and unposting go through one helper that builds a register, runs
 * the step in a transaction and copies the register's error to LastError. Services and
 * StartBalance are handed to the register at each step, so a test sets them beforehand. The
 * helpers commit what they leave open, because a step has to start with no transaction running.
 */
#include "tRegisterFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"

namespace tRegisterFixture {

// These names are joined to the table prefixes, so a kind added here also gets its tables opened
// by the constructor and emptied by Clear().
const QStringList kDocumentKinds{QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),        QStringLiteral("ВЫБЫТИЕ_МПЗ"),
                                 QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),    QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
                                 QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"),    QStringLiteral("СПИСАНИЕ_ОС"),
                                 QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QStringLiteral("ПЕРЕОЦЕНКА_ОС")};

const TValues kPlace{{QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)}};

// A missing column gives -999999 rather than 0, so a misspelt name fails a comparison instead of
// passing as an empty amount. Names are written as Rows() returns them, in upper case with the
// trailing underscore.
double Num(const std::map<QString, cds::Value>& row, const char* column)
{
    const auto it = row.find(QString::fromLatin1(column));
    return it == row.end() ? -999999 : it->second.toDouble();
}

// A missing column and a null both read as an empty string. Trimming makes padded text compare
// equal to the plain value.
QString Text(const std::map<QString, cds::Value>& row, const char* column)
{
    const auto it = row.find(QString::fromLatin1(column));
    return it == row.end() || it->second.isNull() ? QString() : it->second.toString().trimmed();
}

namespace {

const QStringList kRegisterKeys{QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),        QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"),     QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"),
                                QStringLiteral("РЕГИСТР.ОС"),               QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ")};

// The initialiser is run for its side effect: it installs the reporter during static
// initialisation, before the tests start, so a failure of the scripted message boxes is recorded
// as a test failure. The value true only gives the constant something to hold.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

// Does nothing when no transaction is running, so it can be called both before and after a piece
// of work.
void Commit()
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
}

// Each kind gives two keys and the four goods kinds a third: 8 * 2 + 4 = 20 keys.
QStringList DocumentTables()
{
    QStringList keys;
    for (const QString& kind : kDocumentKinds) {
        keys << QStringLiteral("ДОКУМЕНТ.") + kind << QStringLiteral("ДОК.ТАБЛИЦА.") + kind;
        // The goods receipts and disposals keep their advances to offset.
        if (kind.endsWith(QStringLiteral("_МПЗ")) || kind.endsWith(QStringLiteral("_ТОВАРОВ")))
            keys << QStringLiteral("ДОК.ДОП.") + kind;
    }
    return keys;
}

}  // namespace

TRegisterDb::TRegisterDb(const QString& kind, const QString& location) : Kind(kind)
{
    const bool create = location.isEmpty();
    // The DBF kind is given a directory as its place, while the other kind is given a single
    // database file.
    const QString where = create ? Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/r.fdb"))
                                 : location;
    Host = std::make_unique<TTotalsHost>(kind, where, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Host->CurrentUserName = QStringLiteral("ТЕСТ");
    // Clear() repeats this list of tables. A key added in only one of the two places is either not
    // registered with the host or keeps its rows from one test to the next.
    Host->ExtraTableKeys = kRegisterKeys + DocumentTables();
    Host->ExtraTableKeys << QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ") << QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ")
                         << QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА") << QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")
                         << QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") << QStringLiteral("СПРАВОЧНИК.ОС")
                         << QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ");
    // The constructor does not throw. It leaves the reason in Failure, which has to be looked at
    // before the object is used.
    if (!Host->Open(create)) {
        Failure = Host->Error;
        return;
    }
    // Options are written only to a new database; one opened from a given location keeps its own.
    if (create && !Host->WriteOptions(1, QDate(2024, 12, 31)))
        Failure = QStringLiteral("options not written");
}

// Empties the tables for the next test and puts Services and LastError back to their initial
// state. StartBalance and the written options stay as they are.
void TRegisterDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    Commit();
    QStringList keys = kRegisterKeys + DocumentTables();
    keys << QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ") << QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ") << QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")
         << QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") << QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") << QStringLiteral("СПРАВОЧНИК.ОС")
         << QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ");
    for (const QString& key : keys) {
        TDnDataSet set(nullptr, key);
        // The dataset is not opened; it only turns the key into the real table name. The condition
        // holds for any row whose ID_ is not null.
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    Commit();
    Services = TTestServices();
    LastError.clear();
}

// Adds one row, commits it and returns its id, or 0 with a test failure when no row could be
// started. Keys are given bare and wrapped here, so "IDNOM" sets the field "_IDNOM_".
int TRegisterDb::Insert(const QString& tableKey, const TValues& values)
{
    TDnDataSet set(nullptr, tableKey);
    set.AddCondition(SqlText::Nothing(), true);
    const bool opened = set.Open();
    if (!opened || !set.Insert()) {
        ADD_FAILURE() << "cannot insert into " << tableKey.toStdString() << (opened ? " (no new row)" : " (not opened)");
        return 0;
    }
    for (const auto& [key, value] : values)
        set.SetFieldValue(QLatin1Char('_') + key + QLatin1Char('_'), value, true);
    set.Post();
    // The id is already there after Post, before anything reaches the database. If applying the
    // updates then fails, the failure is recorded but this id is still returned.
    const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    EXPECT_TRUE(set.ApplyUpdates(false)) << tableKey.toStdString();
    Commit();
    return id;
}

int TRegisterDb::AddDocument(const QString& kind, const QDate& date, const TValues& journal, const TValues& header,
                             const QList<TValues>& rows, const QString& time)
{
    TValues j{{QStringLiteral("DOCDATE"), cds::Value(date)},
              {QStringLiteral("DOCTIME"), cds::Value(time)},
              {QStringLiteral("DOCNUM"), cds::Value(QStringLiteral("Д-1"))},
              {QStringLiteral("ISPOST"), cds::Value(QStringLiteral("0"))},
              {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
              {QStringLiteral("IDURL"), cds::Value(1)}};
    // The caller's values are appended after the defaults and Insert sets them in order, so a
    // repeated key takes the later value: passing ISPOST as "1" overrides the "0" above.
    j += journal;
    // The journal row goes first because its id is the CONNECT value that ties the header and the
    // table rows to the document.
    const int id = Insert(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), j);
    TValues h{{QStringLiteral("CONNECT"), cds::Value(id)}};
    h += header;
    Insert(QStringLiteral("ДОКУМЕНТ.") + kind, h);
    int npp = 0;
    for (const TValues& row : rows) {
        // Rows are numbered from 1 in the order given, and Post() sorts by this number. A row that
        // brings its own NPP replaces it.
        TValues r{{QStringLiteral("CONNECT"), cds::Value(id)}, {QStringLiteral("NPP"), cds::Value(++npp)}};
        r += row;
        Insert(QStringLiteral("ДОК.ТАБЛИЦА.") + kind, r);
    }
    return id;
}

namespace {
// One register step inside one transaction.
template <typename Step>
bool InTransaction(TRegisterDb& db, const QString& registerKey, Step step)
{
    // Ends whatever transaction earlier reads left open, since StartTransaction below is expected
    // to be the first.
    Commit();
    TDnStorage* storage = DnDataContext()->Storage();
    TRegister reg(nullptr, false, false, registerKey);
    reg.Services = &db.Services;
    reg.StartBalanceDate = db.StartBalance;
    // Only the asset register takes the TRegisterOSOb movements and a second set as its History;
    // for the other registers History is not set here.
    const bool assets = registerKey == QStringLiteral("РЕГИСТР.ОС");
    std::unique_ptr<TRegisterOb> movements, history;
    if (assets) {
        movements = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, registerKey);
        history = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, registerKey);
        reg.History = history->MainDataSet;
    } else {
        movements = std::make_unique<TRegisterOb>(nullptr, false, false, -1, registerKey);
    }
    reg.Movements = movements->MainDataSet;
    // The console's transaction, as the document engine runs the register step in it.
    TDnDataContext* ctx = DnDataContext();
    Q_UNUSED(storage);
    if (!ctx->StartTransaction())
        ADD_FAILURE() << "a transaction was running already";
    // On success the result of the step is that of finishing the transaction, so a commit that
    // fails also makes the step fail. Otherwise the transaction is marked as failed before it is
    // finished, and the answer is false.
    auto finish = [&](bool ok) {
        if (ok)
            return ctx->FinishTransaction();
        ctx->MarkTransactionFailed();
        // Messages are silenced while a failed transaction is finished, and the earlier setting is
        // then put back, as the test may have silenced them itself.
        const bool wasQuiet = MessagesSuppressed();
        SetMessagesSuppressed(true);
        ctx->FinishTransaction();
        SetMessagesSuppressed(wasQuiet);
        return false;
    };
    bool ok = false;
    try {
        ok = step(reg);
    } catch (...) {
        // The transaction must be closed before the exception goes on to the test, or it would
        // still be running at the next step.
        finish(false);
        db.LastError = reg.LastError;
        throw;
    }
    ok = finish(ok);
    db.LastError = reg.LastError;
    return ok;
}
}  // namespace

bool TRegisterDb::Post(const QString& registerKey, const QString& kind, int documentId, const TPostFlags& flags)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(documentId), QStringLiteral("="), QStringLiteral("and"), true);
    TDnDataSet header(nullptr, QStringLiteral("ДОКУМЕНТ.") + kind, documentId);
    header.Open();
    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind, documentId);
    rows.Open();
    // Gives the register the lines in document order, whatever order the table returns them in.
    rows.SetIndexFields(QStringLiteral("_NPP_"));
    const TRegisterDocument doc{kind, &journal, &header, &rows};
    // The document refers to local datasets by pointer. That holds because the step is run before
    // InTransaction returns.
    return InTransaction(*this, registerKey, [&](TRegister& reg) {
        return reg.PostDocument(doc, flags.Credit, flags.Transfer, flags.InExp, flags.OutExp, flags.KagName, flags.ScladText);
    });
}

bool TRegisterDb::Unpost(const QString& registerKey, int documentId)
{
    // The movement changes are applied only when unposting succeeded. A failure of either call
    // makes the whole step fail and so ends the transaction as failed.
    return InTransaction(*this, registerKey,
                         [&](TRegister& reg) { return reg.UnpostDocument(documentId) && reg.Movements->ApplyUpdates(false); });
}

QStringList TRegisterDb::Dump(const QString& tableKey, bool withoutIds)
{
    // These columns hold ids that can differ between two databases or runs with the same content,
    // so they can be left out of a comparison.
    static const QStringList ids{QStringLiteral("ID_"), QStringLiteral("CONNECT_"), QStringLiteral("IDVNRASH_"),
                                 QStringLiteral("IDDOC_"), QStringLiteral("IDDOCITEM_")};
    QStringList rows;
    TDnDataSet set(nullptr, tableKey);
    // A table that does not open gives a line of text instead of an empty list, so it is not
    // mistaken for an empty table.
    if (!set.Open())
        return {QStringLiteral("cannot open ") + tableKey};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        QStringList cells;
        for (int i = 0; i < c->FieldCount(); ++i) {
            const cds::Field* fl = c->Fields(i);
            if (withoutIds && ids.contains(fl->FieldName().toUpper()))
                continue;
            const cds::Value v = fl->AsValue();
            // Numbers are written with six decimals, so 10.5 becomes "10.500000" and differences
            // beyond the sixth place mostly vanish. Only an exact zero is dropped below; a tiny
            // remainder still shows as "0.000000".
            const QString text = v.isNumber() ? QString::number(v.toDouble(), 'f', 6) : v.isNull() ? QString() : v.toString().trimmed();
            // Empty and zero values are left out, so that a difference reads at once.
            if (text.isEmpty() || (v.isNumber() && v.toDouble() == 0))
                continue;
            cells << fl->FieldName().toUpper() + QLatin1Char('=') + text;
        }
        // Cells are sorted here and rows after the loop, so neither column order nor row order
        // affects the comparison. Equal rows are all kept.
        cells.sort();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    Commit();
    return rows;
}

QStringList TRegisterDb::DumpRegisters()
{
    QStringList all;
    // The lines carry no table name; the fixed order of the keys is what keeps two dumps
    // comparable.
    for (const QString& key : kRegisterKeys)
        all << Dump(key);
    return all;
}

QList<std::map<QString, cds::Value>> TRegisterDb::Rows(const QString& tableKey, const QString& condition)
{
    QList<std::map<QString, cds::Value>> rows;
    TDnDataSet set(nullptr, tableKey);
    if (!condition.isEmpty())
        set.AddCondition(condition, true);
    // A failed open returns an empty list, the same as a table with no matching rows, so a test
    // that loops over the result should also check its size.
    if (!set.Open())
        return rows;
    set.SetIndexFields(QStringLiteral("_ID_"));
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // Values are copied into a map under upper-case names such as "CONNECT_", so they outlive
        // the dataset and suit Num() and Text().
        std::map<QString, cds::Value> row;
        for (int i = 0; i < c->FieldCount(); ++i)
            row[c->Fields(i)->FieldName().toUpper()] = c->Fields(i)->AsValue();
        rows << row;
    }
    Commit();
    return rows;
}

}  // namespace tRegisterFixture

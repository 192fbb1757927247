/*
 * Fills an empty demo configuration from two tab-separated sources, inside one transaction. The
 * book rows go first, because the ids they receive are kept by name in FRefs and the document
 * lines then refer to them; a name has to be defined before a line uses it. A source value passes
 * through Resolve, which turns a reference into an id, and then SetColumn, which converts the text
 * to the field's type. A failing step records its reason through Fail and returns false up to
 * Build, which marks the transaction failed and, for a dBASE folder, puts the files back.
 * FillFreshDemo decides whether a build is started at all.
 */
#include "programs/demo/uDemoBook.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/closing/uD1701DocForm.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/startup/uProgramHooks.h"
#include "shell/startup/uStartup.h"
#include "platform/dbase/uDbfDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString kBooks = QStringLiteral("books.tsv");
const QString kDocuments = QStringLiteral("documents.tsv");
const QString kTitle = QStringLiteral("Демонстрационная конфигурация");

// The columns of a document line that are not written as they stand.
const QString kOperation = QStringLiteral("OPER");

// Rows with an ID_ of 0 or less do not count. The answer is also false when the table is not ready
// or does not open.
bool HasRows(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    set.AddCondition(QStringLiteral("ID_ > 0"), true);
    return set.Open() && set.RecordCount() > 0;
}

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

TDemoBook::TDemoBook(const QString& sourceFolder) : FFolder(sourceFolder) {}

QString TDemoBook::InstalledSources(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("demobook"));
}

bool TDemoBook::ConfigurationIsFresh()
{
    // One document or one legal entity is enough to keep the fill away from a configuration.
    return !HasRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")) && !HasRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
}

bool TDemoBook::Fail(const QString& text)
{
    // The first message wins: a later call leaves Error alone, so the cause closest to the failure
    // is the one reported. FLine of 0 means that no source line is being worked on, and the text
    // then goes without a file and line.
    if (Error.isEmpty())
        Error = FLine > 0 ? QStringLiteral("%1, строка %2: %3").arg(FFile).arg(FLine).arg(text) : text;
    return false;
}

// Each kept line carries its number in the file, counted from 1 with the skipped lines included,
// so a message points to the place an editor shows. FLine is cleared first, so a file that does
// not open is reported without a line number.
bool TDemoBook::ReadLines(const QString& fileName, QList<TLine>& lines)
{
    FFile = fileName;
    FLine = 0;
    QFile f(QDir(FFolder).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Не удалось открыть файл ") + QDir::toNativeSeparators(f.fileName()) + QStringLiteral(": ")
                    + f.errorString());
    int number = 0;
    for (const QByteArray& bytes : f.readAll().split('\n')) {
        ++number;
        QString line = QString::fromUtf8(bytes);
        // Splitting at the line feed leaves the carriage return of a CRLF file, which would
        // otherwise become part of the last column's value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A comment needs its "#" in the very first position, so an account value such as "#50.01"
        // after a tab is not taken for one. The line is trimmed for the emptiness test alone: its
        // leading tab must survive.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A leading tab gives an empty first field, by which WriteDocuments tells a document's row
        // from its heading.
        lines.append({number, line.split(QLatin1Char('\t'))});
    }
    return true;
}

// The first character chooses the kind of reference, and an id comes back as decimal text, which
// SetColumn converts like a typed value. Text without one of the three marks passes through
// unchanged.
bool TDemoBook::Resolve(const QString& raw, QString& text)
{
    text = raw;
    if (raw.startsWith(QLatin1Char('@'))) {
        const auto it = FRefs.constFind(raw.mid(1));
        if (it == FRefs.constEnd())
            return Fail(QStringLiteral("нет записи справочника с именем «%1»").arg(raw.mid(1)));
        text = QString::number(it.value());
    } else if (raw.startsWith(QLatin1Char('#'))) {
        // The chart keeps its codes right-aligned behind a space.
        int id = AccountIdByCode(QLatin1Char(' ') + raw.mid(1));
        // "#50.01" is looked up as " 50.01" first and then as "50.01", for an account stored
        // without the space; 0 means not found.
        if (id == 0)
            id = AccountIdByCode(raw.mid(1));
        if (id == 0)
            return Fail(QStringLiteral("нет счета %1 в плане счетов").arg(raw.mid(1)));
        text = QString::number(id);
    } else if (raw.startsWith(QLatin1Char('$'))) {
        TDnDataSet* kinds = DocumentKinds();
        if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(raw.mid(1)), true, cds::LocateDefault))
            return Fail(QStringLiteral("нет вида документа %1").arg(raw.mid(1)));
        text = QString::number(RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_"))));
    }
    return true;
}

// An absent column has two outcomes. With missing given, the flag is set and false returned with
// no message, so that the caller can try the column elsewhere; without it the absence is an error.
// A false result with the flag clear is a real failure in both cases.
bool TDemoBook::SetColumn(TDnDataSet* set, const QString& column, const QString& raw, bool* missing)
{
    if (missing)
        *missing = false;
    const QString name = set->FieldNameByKey(QLatin1Char('_') + column + QLatin1Char('_'));
    cds::Field* f = name.isEmpty() ? nullptr : set->ctClientDataSet1->FindField(name);
    if (!f) {
        if (missing) {
            *missing = true;
            return false;
        }
        return Fail(QStringLiteral("в таблице «%1» нет колонки %2").arg(set->TableKey, column));
    }
    QString text;
    if (!Resolve(raw, text))
        return false;
    cds::Value value;
    bool ok = true;
    // The field's type decides what text is accepted. An integer column refuses "12.5", a float
    // column takes "12.5" but not "12,5", and a date column refuses "2024-02-30". An empty value
    // is refused by all of these and accepted by a text column.
    switch (f->DataType()) {
    case cds::FieldType::Integer:
        value = cds::Value(text.toLongLong(&ok));
        break;
    case cds::FieldType::Float:
        value = cds::Value(text.toDouble(&ok));
        break;
    case cds::FieldType::Date:
    case cds::FieldType::DateTime: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        ok = date.isValid();
        value = cds::Value(date);
        break;
    }
    default:
        value = cds::Value(text);
        break;
    }
    if (!ok)
        return Fail(QStringLiteral("значение «%1» не подходит колонке %2").arg(raw, column));
    if (!set->SetFieldValue(QLatin1Char('_') + column + QLatin1Char('_'), value))
        return Fail(QStringLiteral("колонка %1 не записана").arg(column));
    return true;
}

bool TDemoBook::WriteBooks()
{
    QList<TLine> lines;
    if (!ReadLines(kBooks, lines))
        return false;
    for (const TLine& line : lines) {
        FLine = line.Number;
        if (line.Fields.size() < 3)
            return Fail(QStringLiteral("ожидаются таблица, имя записи и значения колонок"));
        const QString table = line.Fields[0].trimmed();
        QString name = line.Fields[1].trimmed();
        const bool seeded = name.startsWith(QLatin1Char('='));
        if (seeded)
            name = name.mid(1);
        // "-" marks a row that nothing refers to and may be repeated. Other names must be new,
        // since a second insert into FRefs would silently redirect the references that follow.
        if (name.isEmpty() || (name != QLatin1String("-") && FRefs.contains(name)))
            return Fail(QStringLiteral("имя записи «%1» пусто или уже занято").arg(name));
        TDnDataSet set(nullptr, table);
        if (!set.IsReady)
            return Fail(QStringLiteral("нет таблицы «%1» в словаре данных").arg(table));
        // A seeded row is looked up, not written, so it neither adds to BookRows nor becomes the
        // default legal entity.
        if (seeded) {
            int id = 0;
            if (!FindSeeded(set, line, id))
                return false;
            FRefs.insert(name, id);
            continue;
        }
        // The set is opened to take one new row; the condition keeps the rows with positive ids
        // from being loaded.
        set.AddCondition(QStringLiteral("ID_ = 0"), true);
        if (!set.Open() || !set.Insert())
            return Fail(QStringLiteral("таблица «%1» не открылась").arg(table));
        // Elements, not groups, unless the line says otherwise.
        set.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        for (int i = 2; i < line.Fields.size(); ++i) {
            const QString pair = line.Fields[i];
            const int eq = pair.indexOf(QLatin1Char('='));
            // This catches both a missing "=" (-1) and an empty column name (0). The first "=" is
            // the separator, so "NAME=a=b" gives the column NAME the value "a=b".
            if (eq <= 0)
                return Fail(QStringLiteral("ожидается КОЛОНКА=значение: «%1»").arg(pair));
            if (!SetColumn(&set, pair.left(eq).trimmed(), pair.mid(eq + 1)))
                return false;
        }
        if (!set.Post() || !set.ApplyUpdates(false))
            return Fail(QStringLiteral("запись таблицы «%1» не сохранена").arg(table));
        // The id is read once the row is saved. Later lines write it as a reference, so 0 or less
        // stops the build here.
        const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        if (id <= 0)
            return Fail(QStringLiteral("запись таблицы «%1» не получила идентификатора").arg(table));
        if (name != QLatin1String("-"))
            FRefs.insert(name, id);
        // The first legal entity written becomes the owner of the documents that name none
        // themselves.
        if (FDefaultEntity == 0 && table == QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"))
            FDefaultEntity = id;
        ++BookRows;
    }
    // From here a failure no longer belongs to the last line read.
    FLine = 0;
    // The console's cached books (counterparties, operations, ...) see the new rows.
    if (auto* console = dynamic_cast<TAppConsole*>(DnDataContext()))
        console->RefreshCachedDataSets();
    return true;
}

bool TDemoBook::FindSeeded(TDnDataSet& set, const TLine& line, int& id)
{
    // The references are resolved once, before the scan. The caller has checked that the line has
    // at least one pair; with an empty list each row of the table would match.
    QList<QPair<QString, QString>> wanted;   // column key, resolved value
    for (int i = 2; i < line.Fields.size(); ++i) {
        const QString pair = line.Fields[i];
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return Fail(QStringLiteral("ожидается КОЛОНКА=значение: «%1»").arg(pair));
        const QString key = QLatin1Char('_') + pair.left(eq).trimmed() + QLatin1Char('_');
        if (set.FieldNameByKey(key).isEmpty())
            return Fail(QStringLiteral("в таблице «%1» нет колонки %2").arg(set.TableKey, pair.left(eq).trimmed()));
        QString text;
        if (!Resolve(pair.mid(eq + 1), text))
            return false;
        wanted.append({key, text.trimmed()});
    }
    if (!set.Open())
        return Fail(QStringLiteral("таблица «%1» не открылась").arg(set.TableKey));
    int found = 0;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Both sides are compared as trimmed text, so a code stored as " 50.01" matches "50.01".
        const bool same = std::all_of(wanted.cbegin(), wanted.cend(), [&set](const QPair<QString, QString>& w) {
            return DataLayer::ValueText(set.GetFieldValue(w.first)).trimmed() == w.second;
        });
        if (!same)
            continue;
        // The scan goes on after a match to prove that it is the only one: found is 0 at the first
        // match and passes, 1 at the second and refuses.
        if (found++ > 0)
            return Fail(QStringLiteral("в таблице «%1» не одна запись, в которой %2").arg(set.TableKey, line.Fields.mid(2).join(QStringLiteral(", "))));
        id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    }
    if (found == 0 || id <= 0)
        return Fail(QStringLiteral("в таблице «%1» нет записи, в которой %2").arg(set.TableKey, line.Fields.mid(2).join(QStringLiteral(", "))));
    return true;
}

bool TDemoBook::WriteDocuments()
{
    QList<TLine> lines;
    if (!ReadLines(kDocuments, lines))
        return false;
    for (int i = 0; i < lines.size();) {
        const TLine& head = lines[i];
        FLine = head.Number;
        // This can happen only at the first line, because the loop below takes all the rows that
        // follow a heading.
        if (head.Fields.value(0).isEmpty())
            return Fail(QStringLiteral("строка документа ожидается после его заголовка"));
        QList<TLine> rows;
        for (++i; i < lines.size() && lines[i].Fields.value(0).isEmpty(); ++i)
            rows.append(lines[i]);
        if (!WriteDocument(head, rows))
            return false;
        ++Documents;
    }
    FLine = 0;
    return true;
}

// The order matters: the journal record gives the id that the header and rows carry, the
// month-close steps and the sum need the rows in place, and posting works on the document read
// back after it is saved.
bool TDemoBook::WriteDocument(const TLine& head, const QList<TLine>& rows)
{
    if (head.Fields.size() < 3)
        return Fail(QStringLiteral("ожидаются вид, номер и дата документа"));
    const QString kind = head.Fields[0].trimmed(), number = head.Fields[1].trimmed();
    const QDate date = QDate::fromString(head.Fields[2].trimmed(), Qt::ISODate);
    if (!date.isValid())
        return Fail(QStringLiteral("неверная дата документа «%1»").arg(head.Fields[2]));
    const QString what = QStringLiteral("документ %1 № %2 от %3").arg(kind, number, DateText(date));
    TDocument doc(nullptr, kind, 0);
    if (!doc.Loaded || !doc.JournalRecord || !doc.Header)
        return Fail(QStringLiteral("нет вида документа %1").arg(kind));

    TDnDataSet* journal = doc.JournalRecord;
    journal->Insert();
    journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc.KindId));
    journal->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.KindJournalId));
    journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
    // The default is set before the line's own values, so an IDURL in the source replaces it.
    journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(FDefaultEntity));
    // The record is written as not posted; posting is a separate step at the end.
    journal->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    QList<std::pair<QString, QString>> values;
    for (int i = 3; i < head.Fields.size(); ++i) {
        const int eq = head.Fields[i].indexOf(QLatin1Char('='));
        if (eq <= 0)
            return Fail(QStringLiteral("ожидается КОЛОНКА=значение: «%1»").arg(head.Fields[i]));
        QString column = head.Fields[i].left(eq).trimmed();
        // The renamed column is used for the journal and the header alike.
        if (column == kOperation)
            column = QStringLiteral("IDHOPER");
        values.append({column, head.Fields[i].mid(eq + 1)});
    }
    // The journal record first: the header and the rows refer to its id.
    for (const auto& [column, raw] : values) {
        bool missing = false;
        // A column the journal lacks is passed over here, since it may belong to the header; the
        // header loop below refuses one that neither has.
        if (!SetColumn(journal, column, raw, &missing) && !missing)
            return false;
    }
    if (!journal->Post())
        return Fail(what + QStringLiteral(": запись журнала не принята"));
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    doc.ConnectId = id;
    // Later documents name this one as their basis by "@kind/number".
    const QString name = kind + QLatin1Char('/') + number;
    if (FRefs.contains(name))
        return Fail(QStringLiteral("документ %1 № %2 уже записан").arg(kind, number));
    // Documents share FRefs with the book rows, and the kind and number together must be unique in
    // the sources.
    FRefs.insert(name, id);
    doc.Header->Insert();
    doc.Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    for (const auto& [column, raw] : values) {
        bool inHeader = false, missingHere = false;
        inHeader = SetColumn(doc.Header, column, raw, &missingHere);
        if (!inHeader && !missingHere)
            return false;
        // A column found in the journal but not in the header has already been written above; one
        // found in neither is an error in the source.
        const bool inJournal = !journal->FieldNameByKey(QLatin1Char('_') + column + QLatin1Char('_')).isEmpty();
        if (!inHeader && !inJournal)
            return Fail(QStringLiteral("у документа %1 нет реквизита %2").arg(kind, column));
    }
    if (!doc.Header->Post())
        return Fail(what + QStringLiteral(": заголовок не принят"));

    int npp = 0;
    for (const TLine& row : rows) {
        FLine = row.Number;
        if (!doc.Rows)
            return Fail(QStringLiteral("у документа %1 нет табличной части").arg(kind));
        doc.Rows->Insert();
        doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        // Field 0 is the empty one before the leading tab, so the values start at 1.
        for (int i = 1; i < row.Fields.size(); ++i) {
            const int eq = row.Fields[i].indexOf(QLatin1Char('='));
            if (eq <= 0)
                return Fail(QStringLiteral("ожидается КОЛОНКА=значение: «%1»").arg(row.Fields[i]));
            if (!SetColumn(doc.Rows, row.Fields[i].left(eq).trimmed(), row.Fields[i].mid(eq + 1)))
                return false;
        }
        if (!doc.Rows->Post())
            return Fail(what + QStringLiteral(": строка %1 не принята").arg(npp));
    }
    // The steps below concern the document as a whole, so a failure is reported at its heading
    // again.
    FLine = head.Number;
    // The steps run before the sum is counted, so that it covers the rows they fill in.
    if (!FillMonthClose(doc, what))
        return false;
    if (doc.Rows && doc.Rows->RecordCount() > 0 && !doc.RecalcDocSumFromRows(false))
        return Fail(what + QStringLiteral(": сумма по строкам не подсчитана"));
    if (!doc.ApplyDocument(false))
        return Fail(what + QStringLiteral(" не записан"));

    // Posted from the journal as a user posts it, in the build's transaction; the engine's own
    // message says why it refused.
    TDocument stored(nullptr, kind, id);
    if (!stored.Loaded)
        return Fail(what + QStringLiteral(" не читается после записи"));
    QString message;
    // Message boxes raised while posting are answered with OK instead of waiting for the user, and
    // the first text is kept as the reason for a refusal.
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&message](const TMessageBoxRequest& r) {
        if (message.isEmpty())
            message = r.Text;
        return int(IDOK);
    });
    const bool posted = stored.Post(true, false, FNested);
    SetMessageBoxPresenter(previous);
    if (!posted)
        return Fail(what + QStringLiteral(" не проведен") + (message.isEmpty() ? QString() : QStringLiteral(": ") + message));
    return true;
}

// A document without a header, without the _ACTIONS_ column or with no step ticked is left as it
// is, so this can be called for any kind.
bool TDemoBook::FillMonthClose(TDocument& doc, const QString& what)
{
    const QString actions = QStringLiteral("_ACTIONS_");
    if (!doc.Header || !doc.Header->ctClientDataSet1->FindField(doc.Header->FieldNameByKey(actions)))
        return true;
    const QList<int> steps = TD1701DocForm::ActionsOf(DataLayer::ValueText(doc.Header->GetFieldValue(actions)));
    if (steps.isEmpty())
        return true;
    // The month's totals as the documents above left them, the ticked steps in list order.
    TMonthCloseHRBU engine;
    QString error;
    if (!engine.Prepare(&doc, &error) || !engine.RunSteps(steps, &error))
        return Fail(what + QStringLiteral(" не заполнен: ") + error);
    return true;
}

namespace {

// The files of a dBASE folder before the build, put back when it fails: the folder is then as
// fresh as it was.
class TFolderSnapshot
{
public:
    // Copies the files directly in the folder, not its subfolders. FFiles then serves Restore as
    // the list of what was there before.
    bool Take(const QString& folder, QString& error)
    {
        FFolder = folder;
        if (!FCopy.isValid()) {
            error = QStringLiteral("Не удалось создать временную папку");
            return false;
        }
        const QDir dir(folder);
        FFiles = dir.entryList(QDir::Files);
        for (const QString& f : FFiles)
            if (!QFile::copy(dir.filePath(f), FCopy.filePath(f))) {
                error = QStringLiteral("Не удалось сохранить копию файла ") + QDir::toNativeSeparators(dir.filePath(f));
                return false;
            }
        return true;
    }
    bool Restore()
    {
        const QDir dir(FFolder);
        bool ok = true;
        // Files that appeared since the copy are deleted. The operation stands before "&& ok",
        // here and below, so that one failure does not stop the work on the remaining files.
        for (const QString& f : dir.entryList(QDir::Files))
            if (!FFiles.contains(f))
                ok = QFile::remove(dir.filePath(f)) && ok;
        for (const QString& f : FFiles) {
            // QFile::copy does not overwrite, so the present file has to go first.
            QFile::remove(dir.filePath(f));
            ok = QFile::copy(FCopy.filePath(f), dir.filePath(f)) && ok;
        }
        return ok;
    }

private:
    QString FFolder;
    QStringList FFiles;
    // The temporary folder is deleted with this object, so Restore has to be called while the
    // snapshot lives.
    QTemporaryDir FCopy;
};

}  // namespace

bool TDemoBook::Build()
{
    Error.clear();
    BookRows = Documents = 0;
    FRefs.clear();
    FDefaultEntity = 0;
    FLine = 0;
    auto* console = dynamic_cast<TAppConsole*>(DnDataContext());
    if (!console || !console->Config())
        return Fail(QStringLiteral("База данных не открыта"));
    // Everything in one transaction, on either storage; a failed build of a dBASE folder also puts
    // the folder's files back.
    const bool dbf = console->DatabaseKind() == QLatin1String("DBF");
    TFolderSnapshot snapshot;
    bool started = false;
    if (dbf) {
        // The tables are closed before their files are copied.
        if (console->DtbsCommon)
            console->DtbsCommon->CloseTables();
        if (!snapshot.Take(console->Config()->DBPath, Error))
            return false;
    }
    try {
        started = console->StartTransaction();
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("Не удалось начать транзакцию: ") + QString::fromUtf8(e.what()));
    }
    if (!started)
        return Fail(QStringLiteral("Не удалось начать транзакцию: уже идет другая запись в базу данных"));
    FNested = started;
    console->BatchTransaction = started;
    bool ok = false;
    // A standard exception becomes a failed result here, so that the transaction is still finished
    // below. Fail adds the source line that was being worked on.
    try {
        ok = WriteBooks() && WriteDocuments();
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
        ok = false;
    }
    console->BatchTransaction = false;
    if (started) {
        // The mark has to be set before FinishTransaction, which otherwise would be finishing a
        // transaction it takes for a good one.
        if (!ok)
            console->MarkTransactionFailed();
        TMessagesSuppressor quiet;
        // A refusal to finish matters only after a good build; after a failed one Error already
        // holds the cause.
        if (!console->FinishTransaction() && ok)
            ok = Fail(QStringLiteral("Транзакция не подтверждена базой данных"));
    }
    if (!ok) {
        BookRows = Documents = 0;
        if (dbf) {
            // The build has used the tables since the copy, so they are closed again before the
            // files are replaced.
            if (console->DtbsCommon)
                console->DtbsCommon->CloseTables();
            // Appended directly, because Fail would drop a second message and the user needs both.
            if (!snapshot.Restore())
                Error += QStringLiteral("\r\nФайлы папки базы данных не восстановлены: ") + QDir::toNativeSeparators(console->Config()->DBPath);
        }
        // The cached sets may hold rows of the failed build, so they are read again after the
        // files are back.
        console->RefreshCachedDataSets();
    }
    return ok;
}

bool IsDemoConfiguration(TAppConsoleCustom& console)
{
    const TAppConfig* cfg = console.Config();
    if (!cfg)
        return false;
    if (uDemoConfiguration::IsDemo(*cfg))
        return true;
    // A dBASE folder whose configuration the user marked as a demo one ("CFGDemo=1").
    return console.DatabaseKind() == QLatin1String("DBF") && cfg->ReadBool(cfg->OpenedSection(), QStringLiteral("CFGDemo"), false);
}

bool FillFreshDemo(TAppConsoleCustom& console)
{
    const TAppConfig* cfg = console.Config();
    // IsDemoConfiguration is false without a configuration, so cfg is not null past this check.
    // The exits before the build are silent; only a failed build is shown to the user.
    if (!IsDemoConfiguration(console) || !TDemoBook::ConfigurationIsFresh())
        return false;
    const QString sources = TDemoBook::InstalledSources(cfg->ProgramDir);
    if (!QFileInfo(sources).isDir())
        return false;
    console.SetStatusText(QStringLiteral("Заполнение демонстрационной организации..."));
    TDemoBook book(sources);
    const bool built = book.Build();
    console.SetStatusText(QString());
    if (!built) {
        const QString text = QStringLiteral("Демонстрационная организация не записана, конфигурация осталась пустой.\r\n") + book.Error;
        console.WriteErrorLog(text);
        ShowMessageBox(text, kTitle, MB_ICONERROR);
        return false;
    }
    console.AddMessage(QStringLiteral("Демонстрационная организация записана: документов %1").arg(book.Documents));
    return true;
}

void RegisterDemo(TProgramHooks& hooks)
{
    // The result is not needed: a failure has been shown already, and on a later start the
    // freshness check keeps a filled configuration from being filled again.
    hooks.MainWindowShown.push_back([](TAppConsoleForm&, TStartup& startup) { FillFreshDemo(startup.Console()); });
}

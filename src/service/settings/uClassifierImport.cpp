/*
 * Reads text files and writes their lines into reference books. LoadBook reads the file and picks
 * one of four loaders by the book's format; a loader opens the book with OpenBook, edits or
 * inserts records, sends them off with Write and finishes with CloseBook. ReadRows copies the
 * book's records into FRows, and FByCode and FById hold positions in that list, so rows may be
 * appended but not moved while a book is open. A classifier load ends with Sweep, which marks
 * deleted what the file didn't touch. A failure leaves its text in Error and returns false.
 */
#include "service/settings/uClassifierImport.h"

#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uFileUtils.h"
#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace uClassifierImport {

const QString kLoadedText = QStringLiteral("Загружено %1 элементов.");

// Rounds down, so 100 isn't shown before the last step: 2 of 3 gives 66. An empty total counts as
// finished.
QString Percent(int done, int total)
{
    const int p = total > 0 ? int(std::floor(double(done) / double(total) * 100.0)) : 100;
    return QStringLiteral("Выполнено - %1%").arg(p);
}

// Supplies the Russian gender ending: the stem "Изменен" gives "Изменен элемент " or "Изменена
// папка ". The trailing space lets the caller append the code directly.
QString KindWord(bool element, const QString& stem)
{
    return stem + (element ? QStringLiteral(" элемент ") : QStringLiteral("а папка "));
}

// A default text of the dictionary without its quotes ("''" is the empty text).
QString DefaultText(const QString& def)
{
    QString t = def.trimmed();
    // The size check keeps a lone quote from being taken for both the opening and the closing one.
    // "'0'" gives "0".
    if (t.size() >= 2 && t.front() == QLatin1Char('\'') && t.back() == QLatin1Char('\''))
        t = t.mid(1, t.size() - 2);
    return t;
}

// Whether a stored value and a text of the file are the same value of a column of that type.
bool SameValue(const QString& type, const cds::Value& stored, const QString& text)
{
    const QString t = type.toUpper();
    // An empty text counts as 0. A text that isn't a number is compared as text, and numbers may
    // differ by less than 1e-9, so that binary rounding doesn't look like a change.
    if (t == QLatin1String("N")) {
        bool ok = false;
        const double given = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble(&ok);
        if (!ok && !text.trimmed().isEmpty())
            return stored.toString().trimmed() == text.trimmed();
        return std::fabs(stored.toDouble() - given) < 1e-9;
    }
    // Anything other than "1" means no, so an empty text equals a stored "0".
    if (t == QLatin1String("L"))
        return (stored.toString() == QLatin1String("1")) == (text.trimmed() == QLatin1String("1"));
    if (t == QLatin1String("D")) {
        const QDate given = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        // An empty or unreadable date text equals an empty stored date.
        return stored.toDate() == given || (stored.isNull() && !given.isValid());
    }
    return stored.toString().trimmed() == text.trimmed();
}

// Converts by the same type letters as SameValue. The two must stay in step, or a second load of
// the same file would report changes again. Text is stored untrimmed, while SameValue ignores
// outer spaces.
cds::Value ValueOf(const QString& type, const QString& text)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("N"))
        return cds::Value(text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble());
    if (t == QLatin1String("D")) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? cds::Value(d) : cds::Value();
    }
    return cds::Value(text);
}

}  // namespace uClassifierImport

using namespace uClassifierImport;

// Built on the first call and kept until the program ends, so pointers from ResolveBook stay
// valid. The order matters: AvailableBookLines cuts the list by position.
const QList<TImportBook>& ImportBooks()
{
    static const QList<TImportBook> books = {
        {QStringLiteral("Справочник разделов и подразделов"), QStringLiteral("razd.txt"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), TImportBook::Classifier},
        {QStringLiteral("Справочник целевых статей"), QStringLiteral("cs.txt"), QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"), TImportBook::Classifier},
        {QStringLiteral("Справочник видов расходов"), QStringLiteral("vr.txt"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), TImportBook::Classifier},
        {QStringLiteral("Справочник прямых получателей средств"), QStringLiteral("ppp.txt"), QStringLiteral("СПРАВОЧНИК.ППП"), TImportBook::Classifier},
        {QStringLiteral("Справочник КОСГУ"), QStringLiteral("ogs.txt"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), TImportBook::Classifier},
        {QStringLiteral("Справочник классификации доходов"), QStringLiteral("dohods.txt"), QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"), TImportBook::Classifier},
        {QStringLiteral("Справочник источников финансирования"), QStringLiteral("kif.txt"), QStringLiteral("СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ"), TImportBook::Classifier},
        {QStringLiteral("Справочник договоров"), QStringLiteral("Для_загрузки.csv"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), TImportBook::Contracts},
        {QStringLiteral("Справочник групп источников финансирования"), QStringLiteral("kifGP.txt"), QStringLiteral("СПРАВОЧНИК.ИСТ_ФИН_ГРУППЫ"), TImportBook::Classifier},
        {QStringLiteral("Справочник субъектов РФ"), QStringLiteral("subjRE.txt"), QStringLiteral("СПРАВОЧНИК.СУБЬЕКТЫ_РФ"), TImportBook::Classifier},
        {QStringLiteral("Справочник ОКОФ"), QStringLiteral("okof.txt"), QStringLiteral("СПРАВОЧНИК.ОКОФ"), TImportBook::Classifier},
        {QStringLiteral("Справочник видов поступлений ЦС"), QStringLiteral("csnk.txt"), QStringLiteral("СПРАВОЧНИК.ПОСТУПЛЕНИЕ_ЦС"), TImportBook::Classifier},
        {QStringLiteral("Справочник корректных проводок"), QStringLiteral("1sbcorr.txt"), QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), TImportBook::CorrectEntries},
        {QStringLiteral("Справочник поставщиков (свод отчетов УО)"), QStringLiteral("kaguo.txt"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), TImportBook::Suppliers},
    };
    return books;
}

// The line must match exactly; null means an unknown one.
const TImportBook* ResolveBook(const QString& line)
{
    for (const TImportBook& b : ImportBooks())
        if (b.Line == line)
            return &b;
    return nullptr;
}

QStringList AvailableBookLines(const QString& folder, const QString& applicationKind)
{
    QStringList lines;
    const bool payroll = applicationKind == QStringLiteral("ЛОРТ");
    const QList<TImportBook>& books = ImportBooks();
    for (int i = 0; i < books.size(); ++i) {
        // This kind of application gets the first eight books, positions 0 to 7, ending with the
        // contracts. A book inserted above them would shift the cut.
        if (payroll && i >= 8)
            break;
        // An empty folder offers nothing; without the check the names would be looked up in the
        // root directory.
        if (!folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + books[i].FileName).isFile())
            lines << books[i].Line;
    }
    return lines;
}

// Turns names in the file's header into the column names that WriteHeaderColumns looks up. It
// replaces substrings of the whole raw line, before the line is split into fields.
QString EditKindString(const QString& header)
{
    QString s = header;
    s.replace(QStringLiteral("ПолнНаимен"), QStringLiteral("Наименование_Полное"));
    s.replace(QStringLiteral("ОГС"), QStringLiteral("КОСГУ"));
    return s;
}

// The position in the list is the code: the first word gives "01", the tenth "10" and the last one
// "11". Other texts come back unchanged, so a file may also hold the code itself.
QString EditAmGroupRef(const QString& text)
{
    static const QStringList words = {QStringLiteral("ПерваяГруппа"),  QStringLiteral("ВтораяГруппа"),  QStringLiteral("ТретьяГруппа"),
                                      QStringLiteral("ЧетвертаяГруппа"), QStringLiteral("ПятаяГруппа"),   QStringLiteral("ШестаяГруппа"),
                                      QStringLiteral("СедьмаяГруппа"), QStringLiteral("ВосьмаяГруппа"), QStringLiteral("ДевятаяГруппа"),
                                      QStringLiteral("ДесятаяГруппа"), QStringLiteral("ОтдельнаяГруппа")};
    const int i = int(words.indexOf(text));
    return i < 0 ? text : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// The whole line must be "//" in its quotes; a line with further text is data.
bool IsCommentLine(const QString& line)
{
    QString l = line;
    while (l.endsWith(QLatin1Char('\r')))
        l.chop(1);
    return l == QLatin1String("\"//\"");
}

// Turns the separators into brackets and collects what stands between them: "01","","Имя" becomes
// [01][][Имя] and gives three fields, the second empty. A quote inside a field turns into a second
// opening bracket and is dropped, so "ООО "Мир"" is read as ООО Мир. The text itself must hold no
// square brackets.
QStringList SplitClassifierLine(const QString& line)
{
    QString s = line.trimmed();
    s.replace(QStringLiteral("\",\""), QStringLiteral("]["));
    s.replace(QStringLiteral("\", \""), QStringLiteral("]["));
    // Marks the end of the line, so that just the last quote becomes a closing bracket before the
    // remaining quotes become opening ones.
    s += QLatin1Char('}');
    s.replace(QStringLiteral("\"}"), QStringLiteral("]"));
    s.replace(QLatin1Char('"'), QLatin1Char('['));
    QStringList fields;
    bool inside = false;
    QString current;
    for (const QChar c : std::as_const(s)) {
        if (c == QLatin1Char('[')) {
            if (!inside) {
                inside = true;
                current.clear();
            }
        } else if (c == QLatin1Char(']')) {
            if (inside) {
                fields << current;
                inside = false;
            }
        } else if (inside) {
            current += c;
        }
    }
    return fields;
}

// The first three fields are codes of nested groups, the fourth the code of an element.
// "01","02","","" gives level 2, code 02 and parent 01; with "0203" in the fourth field the level
// is 0, the code 0203 and the parent 02. Empty fields are passed over, so the parent is the
// nearest filled code on the left.
void LineCodes(const QStringList& fields, int& level, QString& parentCode, QString& code)
{
    level = 0;
    parentCode.clear();
    code.clear();
    for (int f = 0; f < 4 && f < fields.size(); ++f) {
        if (fields[f].isEmpty())
            continue;
        level = f < 3 ? level + 1 : 0;
        parentCode = code;
        code = fields[f];
    }
}

// "50","51","Текст" becomes 50;51;Текст and is cut at the semicolons. The result has three parts
// even for a short line, so the caller can index it without a check; anything after a third
// semicolon is dropped.
QStringList SplitCorrectEntryLine(const QString& line)
{
    QString s = line;
    s.replace(QStringLiteral("\",\""), QStringLiteral(";"));
    s.replace(QStringLiteral("\", \""), QStringLiteral(";"));
    s += QLatin1Char('}');
    s.replace(QStringLiteral("\"}"), QString());
    s.remove(QLatin1Char('"'));
    // Without a closing quote at the end of the line the end mark is still there and has to go.
    if (s.endsWith(QLatin1Char('}')))
        s.chop(1);
    const QStringList parts = s.split(QLatin1Char(';'));
    return {parts.value(0), parts.value(1), parts.value(2)};
}

// Unlike SplitClassifierLine this keeps inner quotes: "A","ООО "Мир"","77" gives A, then ООО
// "Мир", then 77. The list is filled even when the count differs from the expected one, so the
// caller must look at the result first.
bool SplitQuotedFields(const QString& line, QStringList& list, int expected)
{
    list.clear();
    const int n = int(line.size());
    int pos = 0;
    while (pos < n) {
        const int open = int(line.indexOf(QLatin1Char('"'), pos));
        if (open < 0)
            break;
        const int start = open + 1;
        // The field ends at the last double quote before the first comma that follows a further
        // double quote, or before the end of the line.
        const int nextQuote = int(line.indexOf(QLatin1Char('"'), start));
        // An opening quote without a partner ends the scan, and the field it began isn't added.
        if (nextQuote < 0)
            break;
        const int comma = int(line.indexOf(QLatin1Char(','), nextQuote));
        const int limit = comma < 0 ? n : comma;
        const int close = int(line.lastIndexOf(QLatin1Char('"'), limit - 1));
        if (close < start)
            break;
        list << line.mid(start, close - start);
        if (comma < 0)
            break;
        pos = comma + 1;
    }
    return list.size() == expected;
}

// ---------------------------------------------------------------------------------------------

TClassifierImport::TClassifierImport(TAppConsole& console)
    : FConsole(console)
{
}

TClassifierImport::~TClassifierImport()
{
    CloseBook();
}

void TClassifierImport::Status(int done, int total)
{
    FConsole.ShowStatusText(Percent(done, total));
}

void TClassifierImport::Monitor(const QString& line)
{
    FConsole.AddMonitorMessage(line);
}

// Returning false lets callers record the text and leave in one statement.
bool TClassifierImport::Fail(const QString& message)
{
    Error = message;
    return false;
}

bool TClassifierImport::LoadBook(const TImportBook& book, const QString& folder)
{
    Error.clear();
    QStringList lines;
    const QString fileName = folder + QLatin1Char('/') + book.FileName;
    if (!ReadWin1251Lines(fileName, lines, Error))
        return false;
    switch (book.Format) {
    case TImportBook::CorrectEntries:
        return LoadCorrectEntries(lines, fileName);
    case TImportBook::Suppliers:
        return LoadSuppliers(lines, fileName);
    case TImportBook::Contracts:
        return LoadContracts(lines, fileName);
    case TImportBook::Classifier:
        break;
    }
    // Just the classifier format uses the book's TableKey; the other three loaders name their
    // table themselves.
    return LoadClassifierLines(book.TableKey, lines, fileName);
}

// Closes the previous book first, so one book is open at a time. If opening fails, FBook still
// holds the set until the next CloseBook, which the destructor also calls.
bool TClassifierImport::OpenBook(const QString& tableKey, const QString& indexFields)
{
    CloseBook();
    FBook = new TDnDataSet(nullptr, tableKey);
    if (!FBook->IsValid() || !FBook->Open())
        return Fail(QStringLiteral("Справочник \"%1\" не открывается.").arg(tableKey));
    FBook->SetIndexFields(indexFields);
    return true;
}

// Deletes the book together with the positions and lookup sets that belong to it. Calling it twice
// does no harm, as deleting null does nothing.
void TClassifierImport::CloseBook()
{
    delete FBook;
    FBook = nullptr;
    FRows.clear();
    FByCode.clear();
    FById.clear();
    FLookups.clear();
}

// Deleted rows and duplicates of a code are kept too, so the users of FByCode must check the marks
// they care about.
void TClassifierImport::RememberRow(int index)
{
    const TRow& r = FRows[index];
    FByCode[r.Code.toUpper()] << index;
    FById.insert(r.Id, index);
}

void TClassifierImport::ReadRows()
{
    FRows.clear();
    FByCode.clear();
    FById.clear();
    cds::ClientDataSet* set = FBook->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next()) {
        TRow r;
        r.Id = int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt());
        r.Code = FBook->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        r.Element = FBook->GetFieldValue(QStringLiteral("_ELEMENT_")).toString() == QLatin1String("1");
        r.Deleted = FBook->GetFieldValue(QStringLiteral("_DEL_")).toString() == QLatin1String("1");
        FRows << r;
    }
    // Sorting has to come before RememberRow, which stores positions. It also puts the rows of one
    // code in order of id, so "the first one" means the lowest id among the records read.
    std::sort(FRows.begin(), FRows.end(), [](const TRow& a, const TRow& b) { return a.Id < b.Id; });
    for (int i = 0; i < FRows.size(); ++i)
        RememberRow(i);
}

// Moves the book's cursor, which the field calls that follow depend on; a position in FRows says
// nothing about the cursor.
bool TClassifierImport::GoTo(int id)
{
    return FBook->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true);
}

bool TClassifierImport::Write()
{
    // Having nothing to send counts as success, so callers needn't check first.
    if (!FBook->HasChanges())
        return true;
    if (FBook->ApplyUpdates(false))
        return true;
    return Fail(QStringLiteral("Справочник \"%1\" не записан: %2").arg(FBook->TableKey, FBook->RefusedRecords.join(QStringLiteral("; "))));
}

// Returns a position in FRows, not an id, and -1 when the code is unknown or all its rows are
// deleted.
int TClassifierImport::FindLive(const QString& code) const
{
    for (int i : FByCode.value(code.toUpper()))
        if (!FRows[i].Deleted)
            return i;
    return -1;
}

// Opens a referenced book once and keeps it for the rest of the load. The pointer belongs to
// FLookups and ends with CloseBook. A failed opening isn't remembered, so the next call tries
// again.
TDnDataSet* TClassifierImport::Lookup(const QString& tableKey)
{
    auto it = FLookups.find(tableKey);
    if (it != FLookups.end())
        return it->second.get();
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey);
    if (!set->IsValid() || !set->Open())
        return nullptr;
    TDnDataSet* raw = set.get();
    FLookups.emplace(tableKey, std::move(set));
    return raw;
}

// 0 stands for no reference: no usable book, an empty code or a code not found. WriteHeaderColumns
// stores that 0 in the column.
int TClassifierImport::LookupId(const QString& tableKey, const QString& code)
{
    TDnDataSet* set = Lookup(tableKey);
    if (!set || code.isEmpty())
        return 0;
    if (!set->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateCaseInsensitive, true))
        return 0;
    return int(set->GetFieldValue(QStringLiteral("_ID_")).toInt());
}

// The way back from id to code, used to show the old value of a reference in the change message.
QString TClassifierImport::LookupCode(const QString& tableKey, int id)
{
    TDnDataSet* set = Lookup(tableKey);
    if (!set || id == 0)
        return {};
    if (!set->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault, true))
        return {};
    return set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
}

bool TClassifierImport::LoadClassifierLines(const QString& tableKey, const QStringList& lines, const QString& fileName)
{
    Error.clear();
    FHeader.clear();
    FReported.clear();
    FTouched.clear();
    FFileName = fileName;
    if (!OpenBook(tableKey, QStringLiteral("_ID_")))
        return false;
    ReadRows();
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        Status(i + 1, n);
        if (IsCommentLine(lines[i]))
            continue;
        // Columns are named by the first line alone. If that line is a comment, the header stays
        // empty and the lines load just their codes and name.
        if (i == 0) {
            FHeader = SplitClassifierLine(EditKindString(lines[i]));
            continue;
        }
        const QStringList fields = SplitClassifierLine(lines[i]);
        // A line has four code fields, then the name under the first header column, then the other
        // columns. Three header names need 3 + 4 = 7 fields; five is the least, as the name at
        // index 4 is read in any case.
        const int needed = std::max(5, int(FHeader.size()) + 4);
        // Stopping here leaves out Sweep, so a file that was read halfway doesn't mark the records
        // of its remaining lines deleted. Lines already handled stay written.
        if (fields.size() < needed) {
            CloseBook();
            return Fail(QStringLiteral("Файл \"%1\", строка %2: строка не читается в формате классификатора "
                                       "(полей %3, а нужно не меньше %4). Загрузка прервана.")
                            .arg(fileName).arg(i + 1).arg(fields.size()).arg(needed));
        }
        int level = 0;
        QString code, parentCode;
        LineCodes(fields, level, parentCode, code);
        if (code.isEmpty())
            continue;
        if (!ImportClassifierLine(i + 1, fields, level, parentCode, code)) {
            CloseBook();
            return false;
        }
    }
    // Needs the open book and its rows, so it runs before CloseBook.
    const bool swept = Sweep();
    CloseBook();
    return swept;
}

// Brings one record in line with one line of the file: finds or inserts it, sets the fields that
// differ, writes it and notes it in FTouched for Sweep. The message grows with each changed field
// and goes to the monitor at the end.
bool TClassifierImport::ImportClassifierLine(int lineNo, const QStringList& fields, int level, const QString& parentCode,
                                             const QString& code)
{
    const bool element = level == 0;
    int parentId = 0;
    if (!parentCode.isEmpty()) {
        // A parent must be in the book already or come earlier in the file; otherwise the record
        // is stored without one.
        const int p = FindLive(parentCode);
        if (p >= 0)
            parentId = FRows[p].Id;
    }
    // The record to update: the first live one of the code with the line's kind. Without one, a
    // live record of the other kind gives way (the last of them is marked deleted) and the line adds.
    int target = -1, lastOther = -1;
    for (int i : FByCode.value(code.toUpper())) {
        if (FRows[i].Deleted)
            continue;
        if (FRows[i].Element == element) {
            target = i;
            break;
        }
        lastOther = i;
    }
    if (target < 0 && lastOther >= 0) {
        // Write fills Error itself, while a failed GoTo or MarkDeleted leaves it empty; the
        // general text is set just in that case.
        if (!GoTo(FRows[lastOther].Id) || !FBook->MarkDeleted(QStringLiteral("1")) || !Write())
            return Error.isEmpty() ? Fail(QStringLiteral("Файл \"%1\", строка %2: запись \"%3\" не помечена на удаление.")
                                              .arg(FFileName).arg(lineNo).arg(code))
                                   : false;
        FRows[lastOther].Deleted = true;
        Monitor(KindWord(FRows[lastOther].Element, QStringLiteral("Удален")) + FRows[lastOther].Code);
    }
    const bool updating = target >= 0;
    QString message;
    bool changed = false;
    QString oldParentCode;
    if (updating) {
        if (!GoTo(FRows[target].Id))
            return Fail(QStringLiteral("Файл \"%1\", строка %2: запись \"%3\" не найдена.").arg(FFileName).arg(lineNo).arg(code));
        const int oldParent = int(FBook->GetFieldValue(QStringLiteral("_PARENT_")).toInt());
        // Wanted for the message alone. It has to be looked up now, before _PARENT_ is
        // overwritten.
        if (oldParent != parentId && FById.contains(oldParent))
            oldParentCode = FRows[FById.value(oldParent)].Code;
        if (!FBook->Edit())
            return Fail(QStringLiteral("Файл \"%1\", строка %2: запись \"%3\" не редактируется.").arg(FFileName).arg(lineNo).arg(code));
        if (FRows[target].Deleted) {
            FBook->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            FRows[target].Deleted = false;
            changed = true;
        }
        message = KindWord(element, QStringLiteral("Изменен")) + code;
    } else {
        if (!FBook->Insert())
            return Fail(QStringLiteral("Файл \"%1\", строка %2: запись \"%3\" не добавляется.").arg(FFileName).arg(lineNo).arg(code));
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(element ? QStringLiteral("1") : QStringLiteral("0")), true);
        FBook->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
        message = KindWord(element, QStringLiteral("Добавлен")) + code;
        changed = true;
    }
    const QString oldName = FBook->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    if (oldName != fields[4].trimmed()) {
        FBook->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(fields[4]), true);
        // An update shows the old and the new value, as in "Изменен элемент 0203 Наименование
        // Старое Новое"; a new record shows the new one alone.
        message += QStringLiteral(" Наименование") + (updating ? QLatin1Char(' ') + oldName : QString()) + QLatin1Char(' ') + fields[4];
        changed = true;
    }
    if (int(FBook->GetFieldValue(QStringLiteral("_PARENT_")).toInt()) != parentId) {
        FBook->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parentId), true);
        message += QStringLiteral(" Родитель") + (updating ? QLatin1Char(' ') + oldParentCode : QString()) + QLatin1Char(' ') +
                   (parentId ? parentCode : QString());
        changed = true;
    }
    const int oldLevel = int(FBook->GetFieldValue(QStringLiteral("_LVL_")).toInt());
    if (oldLevel != level) {
        FBook->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(level), true);
        message += QStringLiteral(" Уровень") + (updating ? QLatin1Char(' ') + QString::number(oldLevel) : QString()) +
                   QLatin1Char(' ') + QString::number(level);
        changed = true;
    }
    if (!WriteHeaderColumns(fields, updating, message, changed))
        return false;
    if (!FBook->Post())
        return Fail(QStringLiteral("Файл \"%1\", строка %2: запись \"%3\" не сохраняется.").arg(FFileName).arg(lineNo).arg(code));
    // The code doesn't set an id for a new record, so it is read back from the posted one.
    const int id = int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt());
    if (!Write())
        return Fail(QStringLiteral("Файл \"%1\", строка %2: %3").arg(FFileName).arg(lineNo).arg(Error));
    // Added at once, so that later lines find the record as their parent and a repeated code
    // updates it instead of adding another.
    if (!updating) {
        TRow r;
        r.Id = id;
        r.Code = code;
        r.Element = element;
        FRows << r;
        RememberRow(int(FRows.size()) - 1);
    }
    FTouched.insert(id, code.toUpper());
    if (changed)
        Monitor(message);
    return true;
}

// Sets the columns named in the header. An unknown column is no error: it is reported and passed
// over, and the result is true.
bool TClassifierImport::WriteHeaderColumns(const QStringList& fields, bool updating, QString& message, bool& changed)
{
    // Starts at 1 because header name 0 belongs to the record name, which the caller has handled.
    // Name k stands over field k + 4, so name 1 reads field 5.
    for (int k = 1; k < FHeader.size(); ++k) {
        const QString key = FHeader[k].toUpper();
        bool unresolved = false;
        const QString column = DataDictionary::ResolveFieldKey(FBook->Columns, key, &unresolved);
        const TStructureTableCollectionItem* item = column.isEmpty() ? nullptr : FBook->Columns.FindByName(column);
        if (!item || !FBook->ctClientDataSet1->FindField(column)) {
            // Reported once per load, not once per line.
            if (!FReported.contains(key)) {
                FReported.insert(key);
                Monitor(QStringLiteral("Файл \"%1\": колонка \"%2\" не найдена в справочнике \"%3\" и не загружается.")
                            .arg(QFileInfo(FFileName).fileName(), FHeader[k], FBook->TableKey));
            }
            continue;
        }
        const QString raw = fields.value(k + 4);
        // A filled TypeTXT is the table key of the book the column refers to; such a column stores
        // an id, while the file gives a code.
        const QString refKey = item->TypeTXT;
        const cds::Value stored = FBook->GetFieldValue(QLatin1Char('_') + column);
        if (refKey.isEmpty()) {
            // An empty field takes the dictionary's default, so it can replace a value stored
            // earlier.
            const QString value = raw.isEmpty() ? DefaultText(item->DefValue) : raw;
            if (SameValue(item->Field_Type, stored, value))
                continue;
            FBook->SetFieldValue(QLatin1Char('_') + column, ValueOf(item->Field_Type, value), true);
            message += QLatin1Char(' ') + key + (updating ? QLatin1Char(' ') + stored.toString().trimmed() : QString()) +
                       QLatin1Char(' ') + raw;
        } else {
            QString code = raw;
            if (refKey == QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ"))
                code = EditAmGroupRef(code);
            // For an empty field the default itself is the id. A code missing from the referenced
            // book gives 0.
            const int id = code.isEmpty() ? int(DefaultText(item->DefValue).toInt()) : LookupId(refKey, code);
            const int old = int(stored.toInt());
            if (old == id)
                continue;
            FBook->SetFieldValue(QLatin1Char('_') + column, cds::Value(id), true);
            message += QLatin1Char(' ') + key + (updating ? QLatin1Char(' ') + LookupCode(refKey, old) : QString()) +
                       QLatin1Char(' ') + raw;
        }
        changed = true;
    }
    return true;
}

// Marks deleted each live record that the load didn't use. With two live records of the same code
// and kind, the one ImportClassifierLine didn't choose goes as well. Records added by the load are
// in FTouched and stay.
bool TClassifierImport::Sweep()
{
    const int total = int(FRows.size());
    for (int k = 0; k < total; ++k) {
        Status(k + 1, total);
        TRow& r = FRows[k];
        if (r.Deleted)
            continue;
        auto it = FTouched.constFind(r.Id);
        if (it != FTouched.constEnd() && it.value() == r.Code.toUpper())
            continue;
        if (!GoTo(r.Id) || !FBook->MarkDeleted(QStringLiteral("1")))
            return Fail(QStringLiteral("Справочник \"%1\": запись \"%2\" не помечена на удаление.").arg(FBook->TableKey, r.Code));
        if (!Write())
            return false;
        r.Deleted = true;
        Monitor(KindWord(r.Element, QStringLiteral("Удален")) + r.Code);
    }
    return true;
}

// Needed because two loaders store ids taken from the file. The counter is raised but not lowered:
// at 40 with a largest id of 57 it becomes 57, at 60 it stays.
void TClassifierImport::RaiseIdCounter(int largestId)
{
    if (!FBook || largestId <= 0)
        return;
    const int counter = FConsole.NextTableId(FBook->TableNumber, false);
    if (counter >= 0 && counter < largestId)
        FConsole.SetTableIdCounter(FBook->TableNumber, largestId);
}

// The line's position is the record's id, so loading the file again edits the same records.
// Comment lines use up their number. Records beyond the end of the file are left as they are.
bool TClassifierImport::LoadCorrectEntries(const QStringList& lines, const QString& fileName)
{
    Error.clear();
    if (!OpenBook(QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), QStringLiteral("_ID_")))
        return false;
    TDnDataSet* chart = FConsole.ChartOfAccountsBook ? FConsole.ChartOfAccountsBook->MainDataSet : nullptr;
    auto accountId = [&](const QString& code) {
        // 0 means that the account can't be linked: no chart, an empty code or no such account.
        if (!chart || code.isEmpty())
            return 0;
        if (!chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateCaseInsensitive, true))
            return 0;
        return int(chart->GetFieldValue(QStringLiteral("_ID_")).toInt());
    };
    const int n = int(lines.size());
    int largest = 0;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        Status(i + 1, n);
        if (IsCommentLine(lines[i]))
            continue;
        const QStringList f = SplitCorrectEntryLine(lines[i]);
        // The changed form is both stored and used for the search in the chart of accounts.
        const QString debit = f[0] == QLatin1String("00") ? QStringLiteral(" 00") : f[0];
        const QString credit = f[1] == QLatin1String("00") ? QStringLiteral(" 00") : f[1];
        const bool found = i > 0 && GoTo(i);
        if (!(found ? FBook->Edit() : FBook->Insert())) {
            ok = Fail(QStringLiteral("Файл \"%1\", строка %2: запись не записывается.").arg(fileName).arg(i + 1));
            break;
        }
        FBook->SetFieldValue(QStringLiteral("_ID_"), cds::Value(i), true);
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
        // Padded on the left to eight characters, which makes codes sort as text in the order of
        // their numbers.
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QString::number(i).rightJustified(8, QLatin1Char(' '))), true);
        FBook->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(f[2]), true);
        FBook->SetFieldValue(QStringLiteral("_DEBST_"), cds::Value(debit), true);
        FBook->SetFieldValue(QStringLiteral("_CREDST_"), cds::Value(credit), true);
        FBook->SetFieldValue(QStringLiteral("_IDDEBET_"), cds::Value(accountId(debit)), true);
        FBook->SetFieldValue(QStringLiteral("_IDCREDIT_"), cds::Value(accountId(credit)), true);
        if (!FBook->Post()) {
            ok = Fail(QStringLiteral("Файл \"%1\", строка %2: запись не сохраняется.").arg(fileName).arg(i + 1));
            break;
        }
        largest = std::max(largest, int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt()));
        ok = Write();
    }
    // Runs after a failure too, as records written before it keep their ids, and before CloseBook,
    // as it reads FBook.
    RaiseIdCounter(largest);
    CloseBook();
    return ok;
}

// Adds groups and suppliers but changes none: a code already in the book is passed over. Fields 0
// to 2 are nested group codes, field 3 is the supplier's code, 4 the name and 5 the value for
// _INN_. Without a supplier code the line describes a group.
bool TClassifierImport::LoadSuppliers(const QStringList& lines, const QString& fileName)
{
    Error.clear();
    if (!OpenBook(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("_ID_")))
        return false;
    ReadRows();
    int count = 0;
    bool ok = true;
    // Gives the position of the first group with the code, or -1. Elements with the same code are
    // passed over.
    auto groupOf = [&](const QString& code) -> int {
        if (code.isEmpty())
            return -1;
        for (int i : FByCode.value(code.toUpper()))
            if (!FRows[i].Element)
                return i;
        return -1;
    };
    auto add = [&](bool element, int parentId, int level, const QString& code, const QStringList& f) {
        if (!FBook->Insert())
            return false;
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(element ? QStringLiteral("1") : QStringLiteral("0")), true);
        FBook->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
        FBook->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parentId), true);
        FBook->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(level), true);
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        for (const char* c : {"_DESCR_", "_DESCRFULL_", "_DESCRPRNT_"})
            FBook->SetFieldValue(QLatin1String(c), cds::Value(f[4]), true);
        FBook->SetFieldValue(QStringLiteral("_INN_"), cds::Value(f[5]), true);
        if (!FBook->Post())
            return false;
        TRow r;
        r.Id = int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt());
        r.Code = code;
        r.Element = element;
        FRows << r;
        // The new row is known at once, so later lines find it although the record may not be
        // written yet.
        RememberRow(int(FRows.size()) - 1);
        ++count;
        return true;
    };
    const int n = int(lines.size());
    QStringList f;
    for (int i = 0; i < n && ok; ++i) {
        Status(i + 1, n);
        if (IsCommentLine(lines[i]) || !SplitQuotedFields(lines[i], f, 6))
            continue;
        if (!f[3].isEmpty()) {
            // Looks for the deepest known group: with "10","1001","" the third field gives nothing
            // and 1001 is tried next. If none is known, the supplier isn't added.
            for (int r = 2; r >= 0; --r) {
                const int g = groupOf(f[r]);
                if (g < 0)
                    continue;
                if (!FByCode.contains(f[3].toUpper()) && !add(true, FRows[g].Id, 0, f[3], f))
                    ok = Fail(QStringLiteral("Файл \"%1\", строка %2: поставщик \"%3\" не добавлен.").arg(fileName).arg(i + 1).arg(f[3]));
                break;
            }
        } else {
            int r = 2;
            while (r >= 0 && f[r].isEmpty())
                --r;
            if (r < 0)
                continue;
            // Climbs until the parent exists or the top is reached. For "10","1001","100101" in an
            // empty book r goes from 2 to 0, so the line adds group 10 at level 1 with no parent.
            while (r > 0 && groupOf(f[r - 1]) < 0) {
                --r;
                while (r > 0 && f[r].isEmpty())
                    --r;
            }
            // A missing parent group: the line makes the group one level higher.
            const QString code = f[r];
            if (code.isEmpty())
                continue;
            // The loop above ends either at the top or with a known parent, so groupOf can't
            // return -1 here.
            const int parent = r > 0 ? FRows[groupOf(f[r - 1])].Id : 0;
            if (!FByCode.contains(code.toUpper()) && !add(false, parent, r + 1, code, f))
                ok = Fail(QStringLiteral("Файл \"%1\", строка %2: группа \"%3\" не добавлена.").arg(fileName).arg(i + 1).arg(code));
        }
        // Writes in batches of more than 70 changes instead of record by record; the rest follows
        // after the loop.
        if (ok && FBook->ChangeCount() > 70)
            ok = Write();
    }
    if (ok)
        ok = Write();
    Monitor(kLoadedText.arg(count));
    CloseBook();
    return ok;
}

// Adds contracts under the ids given in the file and leaves existing ids alone. The fields are id,
// owner, code, name and date, separated by semicolons.
bool TClassifierImport::LoadContracts(const QStringList& lines, const QString& fileName)
{
    Error.clear();
    if (!OpenBook(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("_ID_")))
        return false;
    // The ids come from the file, so the set must not take them from the table's counter;
    // RaiseIdCounter makes up for it at the end.
    FBook->UseTableIdCounter = false;
    ReadRows();
    int count = 0, largest = 0;
    bool ok = true;
    const int n = int(lines.size());
    for (int i = 0; i < n && ok; ++i) {
        Status(i + 1, n);
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList f = lines[i].split(QLatin1Char(';'));
        // Field numbers in the message count from 1, hence field - 1 for the text.
        auto bad = [&](int field, const QString& what) {
            return Fail(QStringLiteral("Файл \"%1\", строка %2, поле %3: %4 \"%5\" не читается. Загрузка прервана.")
                            .arg(fileName).arg(i + 1).arg(field).arg(what, f.value(field - 1)));
        };
        bool idOk = false, ownerOk = false;
        const int id = f.value(0).trimmed().toInt(&idOk);
        if (!idOk || id <= 0) {
            ok = bad(1, QStringLiteral("идентификатор договора"));
            break;
        }
        const int owner = f.value(1).trimmed().toInt(&ownerOk);
        if (!ownerOk) {
            ok = bad(2, QStringLiteral("владелец договора"));
            break;
        }
        QDate date;
        // An empty date is allowed and leaves _DOGDATE_ unset; a filled one that doesn't read
        // stops the load.
        if (!f.value(4).trimmed().isEmpty()) {
            date = QDate::fromString(f.value(4).trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (!date.isValid()) {
                ok = bad(5, QStringLiteral("дата договора"));
                break;
            }
        }
        // Taken before the check for known ids, so the counter also covers contracts that are
        // already there.
        largest = std::max(largest, id);
        if (FById.contains(id))
            continue;
        if (!FBook->Insert()) {
            ok = Fail(QStringLiteral("Файл \"%1\", строка %2: договор не добавлен.").arg(fileName).arg(i + 1));
            break;
        }
        FBook->SetFieldValue(QStringLiteral("_ID_"), cds::Value(id), true);
        FBook->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner), true);
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(f.value(2).trimmed()), true);
        FBook->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(f.value(3)), true);
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
        FBook->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
        if (date.isValid())
            FBook->SetFieldValue(QStringLiteral("_DOGDATE_"), cds::Value(date), true);
        if (!FBook->Post()) {
            ok = Fail(QStringLiteral("Файл \"%1\", строка %2: договор не сохраняется.").arg(fileName).arg(i + 1));
            break;
        }
        // Serves here as a plain set of ids, which also catches a repeat within the file. No row
        // is added to FRows, so -1 must not be used as a position.
        FById.insert(id, -1);
        ++count;
        if (FBook->ChangeCount() > 70)
            ok = Write();
    }
    // What was read before a line that does not read is kept: a second load skips it.
    const QString failure = Error;
    // Write may replace Error with its own text, so the first failure is saved above and put back
    // below.
    const bool written = Write();
    if (!failure.isEmpty())
        Error = failure;
    ok = ok && written;
    RaiseIdCounter(largest);
    Monitor(kLoadedText.arg(count));
    CloseBook();
    return ok;
}

/*
 * Turns the lines of a text file into entry rows of one document, the debit and the credit of a
 * row going through the same steps. ChooseFile gives a path, ImportFile decodes the file and asks
 * the user, and ImportLines parses line after line and builds the rows; it loads what it needs and
 * can be called without the other two. Codes become ids through tables held by the object:
 * accounts and settings are read before the first line, a book when it is first needed. An id of 0
 * means "not found" throughout, so an unmatched code leaves its field to the setting's default or,
 * failing that, to the row's check mark.
 */
#include "docforms/entries/uEntriesImport.h"

#include "engine/documents/uDocument.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/console/uAppConsole.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Импорт проводок");
const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kKBK = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kKOSGU = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kDepartments = QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ");
const QString kEstimates = QStringLiteral("СПРАВОЧНИК.СМЕТА");

// The key of a budget code within its estimate.
QString EstimateCodeKey(const QString& code, int estimate)
{
    // The line feed keeps the two parts apart: code "12" in estimate 3 and code "1" in estimate 23
    // would otherwise both give "123".
    return code + QLatin1Char('\n') + QString::number(estimate);
}

QString ImportText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// Text already as long as the length or longer comes back unchanged, nothing is cut; a length of
// 0, as an empty book gives, leaves the text as it is.
QString ZeroPadded(const QString& text, int length)
{
    QString t = text;
    while (t.size() < length)
        t.prepend(QLatin1Char('0'));
    return t;
}

// A counterparty code made of the line's common text: "8" becomes "80001", any other text "0",
// padded with "0" to two characters, and "01".
QString CounterpartyCode(const QString& e)
{
    if (e == QStringLiteral("8"))
        return QStringLiteral("80001");
    // "5" gives "00501" and "12" gives "01201". An empty text gives "00001", so the result is not
    // empty even when the line has no common text.
    return QStringLiteral("0") + ZeroPadded(e, 2) + QStringLiteral("01");
}

}  // namespace

// The index of one catalogue table, filled once by BookOf and shared by the accounts and levels
// that use the table. The maps lead from code to id; a table that cannot be read leaves them
// empty, and searches in it then find nothing.
struct TEntriesImport::TBook
{
    QString TableKey;
    QHash<QString, int> ByCode;
    QHash<QString, int> ByCodeOfType4;  // counterparties of type 4
    QSet<int> Undefined;                // elements named "Не определено"
    int FirstLength = 0, LastLength = 0;
    // Budget codes: by code within their estimate, and whether some belong to an estimate and
    // some to none.
    QHash<QString, int> ByCodeInEstimate;
    bool WithEstimate = false, WithoutEstimate = false;
};

// One import setting, its arrays indexed by level - 1. A 0 means "not set": the length then comes
// from the book, the text from the level's usual field, and no default is written.
struct TEntriesImport::TSetting
{
    int Length[5] = {0, 0, 0, 0, 0};
    int Position[5] = {0, 0, 0, 0, 0};
    int Default[5] = {0, 0, 0, 0, 0};
};

// The document and its rows are borrowed, so they must outlive this object. Without a document
// FRows stays null and ImportLines returns 0. Budget is taken from the console once, here; as it
// selects both the line layout and the search rules, change it only before an import starts.
TEntriesImport::TEntriesImport(TDocument* document) : FDocument(document), FRows(document ? document->Rows : nullptr)
{
    TAppConsole* console = AppConsole();
    Budget = console && console->BudgetMode();
}

TEntriesImport::~TEntriesImport() = default;

// Fills only what the layout has, so pass a fresh TLine: the short budget layout leaves DtC and
// CtC untouched, and the other mode leaves E and the budget fields. After false, out may be partly
// filled.
bool TEntriesImport::ParseLine(const QString& line, bool budget, TLine& out)
{
    QString text = line;
    text.remove(QLatin1Char('"'));
    // A line ends with its carriage return, when the file has one.
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Empty parts are kept, so an empty analytic still counts as a field and those after it keep
    // their index. With the quotes gone already, a comma that stood between quotes separates too.
    const QStringList f = text.split(QLatin1Char(','));
    bool ok = false;
    if (budget) {
        const int n = int(f.size());
        if (n < 11 || n > 13)
            return false;
        out.Sum = f[4].trimmed().toDouble(&ok);
        if (!ok)
            return false;
        out.DtA = f[6];
        out.DtB = f[7];
        // Eleven fields carry two analytics a side, then the common text. Twelve or thirteen carry
        // three a side, which moves the credit analytics one place on, and only the thirteenth
        // field is the common text.
        if (n == 11) {
            out.CtA = f[8];
            out.CtB = f[9];
            out.E = f[10];
        } else {
            out.DtC = f[8];
            out.CtA = f[9];
            out.CtB = f[10];
            out.CtC = f[11];
            out.E = n == 13 ? f[12] : QString();
        }
        // An account string by character positions: 1-20 the budget code ("." between its parts),
        // 22 one character, 24-29 six characters, 31-33 the КОСГУ code.
        auto side = [](const QString& s, QString& code, QString& kbk, QString& kosgu) {
            // Positions count from the untrimmed field, so trimming it first would shift every
            // part. With "106.04" at 24-29 and "1" at 22 the account becomes "106.04.1", the form
            // ImportSide compares with.
            kbk = s.mid(0, 20);
            kbk.replace(QLatin1Char('.'), QLatin1Char(' '));
            code = s.mid(23, 6).trimmed() + QLatin1Char('.') + s.mid(21, 1);
            kosgu = s.mid(30, 3).trimmed();
        };
        side(f[2], out.Debit, out.DtKBK, out.DtKOSGU);
        side(f[3], out.Credit, out.CtKBK, out.CtKOSGU);
        return true;
    }
    if (f.size() != 14)
        return false;
    out.Sum = f[6].trimmed().toDouble(&ok);
    if (!ok)
        return false;
    auto account = [](const QString& code, const QString& sub) {
        // The code is padded with spaces to the width the chart is searched with. A blank
        // sub-account adds nothing, not even the dot.
        QString a = PadLeft(code, 3, QStringLiteral(" "));
        if (!sub.trimmed().isEmpty())
            a += QLatin1Char('.') + sub.trimmed();
        return a;
    };
    out.Debit = account(f[2], f[3]);
    out.Credit = account(f[4], f[5]);
    out.DtA = f[8].trimmed();
    out.DtB = f[9].trimmed();
    out.DtC = f[10].trimmed();
    out.CtA = f[11].trimmed();
    out.CtB = f[12].trimmed();
    out.CtC = f[13].trimmed();
    return true;
}

// Returns a reference to one function shared by the whole process, so assigning to it replaces the
// dialog for later imports as well, until it is set back.
std::function<QString(const QString&, const QString&)>& TEntriesImport::FileDialog()
{
    static std::function<QString(const QString&, const QString&)> dialog = [](const QString& folder, const QString& name) {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Открыть"),
                                            name.isEmpty() ? folder : QDir(folder).filePath(name),
                                            QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)"));
    };
    return dialog;
}

QString TEntriesImport::ChooseFile()
{
    TAppConsole* console = AppConsole();
    QString folder = console ? console->DataFolder() : QString();
    QString name;
    // The remembered path is split into folder and name, so the dialog opens on that file; it
    // takes precedence over the configured folder. The option is only read here, the path chosen
    // now is not stored.
    const QString remembered = console ? ImportText(console->UserOptionByKey(QStringLiteral("_PATHENTR_"))) : QString();
    if (!remembered.isEmpty()) {
        const QFileInfo info(remembered);
        folder = info.absolutePath();
        name = info.fileName();
    }
    // Cancel ends the import.
    const QString path = FileDialog()(folder, name);
    if (path.trimmed().isEmpty())
        return QString();
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(QStringLiteral("Заданный файл не найден!"), kTitle, MB_ICONERROR);
        return QString();
    }
    return path;
}

int TEntriesImport::ImportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(QStringLiteral("Ошибка при загрузке файла!"), kTitle, MB_ICONERROR);
        return -1;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no way to report a failure itself, so the error state is checked before a partly
    // read file can be imported.
    if (file.error() != QFileDevice::NoError) {
        ShowMessageBox(QStringLiteral("Ошибка при загрузке файла!"), kTitle, MB_ICONERROR);
        return -1;
    }
    QStringList lines = Win1251ToStr(bytes).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Empty lines at the end would be counted as entries in the question below and reported as
    // skipped. Empty lines further up stay, which keeps the reported line numbers true to the
    // file.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return -1;
    if (Budget) {
        // Budget codes tied to estimates and codes tied to none cannot be imported together.
        const TBook* kbk = BookOf(kKBK);
        if (kbk->WithEstimate && kbk->WithoutEstimate) {
            ShowMessageBox(QStringLiteral("Обнаружены КБК не относящиеся ни к одной из смет!"), kTitle, MB_ICONERROR);
            return -1;
        }
    }
    // The number is that of the lines after the header, before any is parsed: a file of 4 lines
    // asks about 3 entries even if one of them turns out malformed.
    const QString question = QStringLiteral("Файл от ") + lines.first().mid(1, 8) + QStringLiteral(" содержит ") +
                             QString::number(lines.size() - 1) + QStringLiteral(" проводок.") + QStringLiteral("\r") +
                             QStringLiteral("Импортировать проводки в документ?");
    if (ShowMessageBox(question, kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    lines.removeFirst();
    return ImportLines(lines);
}

int TEntriesImport::ImportLines(const QStringList& lines)
{
    if (!FRows || !FDocument)
        return 0;
    // Must come before the first line, as ImportSide finds accounts, levels and settings only in
    // what this loads.
    Load();
    // Cleared for each run, so a book with codes of differing length is reported again in the next
    // import, though the book itself stays cached.
    FWarned.clear();
    SkippedLines.clear();
    // The rows follow the last number of the table.
    FNextNpp = FDocument->NextRowNpp();
    int made = 0;
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        if (Progress)
            Progress(i + 1, count);
        TLine line;
        if (!ParseLine(lines[i], Budget, line)) {
            // A malformed line takes no row number, so the numbers of the rows made have no gap
            // from it.
            SkippedLines << i + 1;
            continue;
        }
        // A failed post or save ends the run. The lines after it are not tried and do not appear
        // in SkippedLines; the result counts the rows saved before.
        if (!ImportLine(line))
            break;
        ++made;
    }
    if (!SkippedLines.isEmpty())
        if (TAppConsole* console = AppConsole()) {
            console->AddMonitorMessage(SkippedLinesText(SkippedLines));
            console->ShowMonitor();
        }
    return made;
}

QString SkippedLinesText(const QList<int>& lines)
{
    if (lines.isEmpty())
        return QString();
    QStringList numbers;
    for (int n : lines)
        numbers << QString::number(n);
    return QStringLiteral("Импорт проводок: строки без проводки: ") + numbers.join(QStringLiteral(", "));
}

void TEntriesImport::Load()
{
    if (FLoaded)
        return;
    // The tables are read once per object; changes made to the chart or the settings afterwards
    // are seen only by a new one.
    FLoaded = true;
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1, false, false);
    if (chart.IsReady && chart.Open()) {
        cds::ClientDataSet* c = chart.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            const int id = RefIdOf(chart.GetFieldValue(QStringLiteral("_ID_")));
            // Not trimmed, unlike the codes of the books: outside budget mode the sought code may
            // begin with padding spaces, which must match here. If two accounts share a code, the
            // later row wins.
            const QString code = DataLayer::ValueText(chart.GetFieldValue(QStringLiteral("_CODE_")));
            FAccountByCode.insert(code, id);
            FParentOf.insert(id, RefIdOf(chart.GetFieldValue(QStringLiteral("_PARENT_"))));
            QList<int> kinds;
            for (int n = 1; n <= 5; ++n)
                kinds << RefIdOf(chart.GetFieldValue(QStringLiteral("_IDSC%1_").arg(n)));
            FKindsOf.insert(id, kinds);
        }
    }
    TDnDataSet settings(nullptr, QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА"), -1, false, false);
    if (settings.IsReady && settings.Open()) {
        cds::ClientDataSet* c = settings.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            if (ImportText(settings.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1"))
                continue;
            auto s = std::make_shared<TSetting>();
            for (int n = 1; n <= 5; ++n) {
                s->Length[n - 1] = int(settings.GetFieldValue(QStringLiteral("_ALEN%1_").arg(n)).toInt());
                s->Position[n - 1] = int(settings.GetFieldValue(QStringLiteral("_APOS%1_").arg(n)).toInt());
                s->Default[n - 1] = RefIdOf(settings.GetFieldValue(QStringLiteral("_IDANL%1_").arg(n)));
            }
            // The key is the account id. Rows marked deleted were passed over above, so such an
            // account falls back to its ancestor's setting.
            FSettings.insert(RefIdOf(settings.GetFieldValue(QStringLiteral("_IDACC_"))), s);
        }
    }
}

// Finds the book of a catalogue id through the table key in its KIND_ value; ids with the same key
// share one book. Null comes back only for id 0, a level the account does not use. An id without a
// key gets an empty book, so the level still counts and can take a default or be marked.
TEntriesImport::TBook* TEntriesImport::Book(int catalogueId)
{
    if (catalogueId == 0)
        return nullptr;
    if (auto it = FBooks.constFind(catalogueId); it != FBooks.constEnd())
        return it->get();
    const QString key = ImportText(DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(catalogueId), QStringLiteral("KIND_")));
    auto book = key.isEmpty() ? std::make_shared<TBook>() : FBooksByKey.value(key);
    if (!book) {
        BookOf(key);
        book = FBooksByKey.value(key);
    }
    FBooks.insert(catalogueId, book);
    return book.get();
}

TEntriesImport::TBook* TEntriesImport::BookOf(const QString& tableKey)
{
    if (auto it = FBooksByKey.constFind(tableKey); it != FBooksByKey.constEnd())
        return it->get();
    auto book = std::make_shared<TBook>();
    book->TableKey = tableKey;
    // Stored before the table is read, so one that does not open stays as an empty book and is not
    // opened again for every line.
    FBooksByKey.insert(tableKey, book);
    TDnDataSet set(nullptr, book->TableKey, -1, false, false);
    if (!set.IsReady || !set.Open())
        return book.get();
    const bool typed = set.Columns.FindByName(QStringLiteral("TYPEKAG_"));
    const bool hasDel = set.Columns.FindByName(QStringLiteral("DEL_"));
    const bool inEstimates = set.Columns.FindByName(QStringLiteral("IDSMETA_"));
    QStringList codes;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        const int estimate = inEstimates ? RefIdOf(set.GetFieldValue(QStringLiteral("_IDSMETA_"))) : 0;
        // Set before the deleted rows are passed over, so a deleted budget code counts as well
        // when ImportFile looks for a mix of codes with and without an estimate.
        if (inEstimates)
            (estimate != 0 ? book->WithEstimate : book->WithoutEstimate) = true;
        if (hasDel && ImportText(set.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1"))
            continue;
        const QString code = ImportText(set.GetFieldValue(QStringLiteral("_CODE_")));
        const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        if (code.isEmpty())
            continue;
        codes << code;
        // The first row with a code wins, here and in the two narrower maps.
        if (!book->ByCode.contains(code))
            book->ByCode.insert(code, id);
        if (estimate != 0 && !book->ByCodeInEstimate.contains(EstimateCodeKey(code, estimate)))
            book->ByCodeInEstimate.insert(EstimateCodeKey(code, estimate), id);
        if (typed && ImportText(set.GetFieldValue(QStringLiteral("_TYPEKAG_"))) == QStringLiteral("4") &&
            !book->ByCodeOfType4.contains(code))
            book->ByCodeOfType4.insert(code, id);
        if (ImportText(set.GetFieldValue(QStringLiteral("_DESCR_"))) == QStringLiteral("Не определено"))
            book->Undefined.insert(id);
    }
    // Sorted as text, not by length: "01", "02" and "115" give 2 and 3, which makes CodeLength
    // report the book. Lengths between the first and the last code are not compared.
    std::sort(codes.begin(), codes.end());
    if (!codes.isEmpty()) {
        book->FirstLength = int(codes.first().size());
        book->LastLength = int(codes.last().size());
    }
    return book.get();
}

const TEntriesImport::TSetting* TEntriesImport::SettingOf(int accountId) const
{
    // The account's own setting, else its nearest ancestor's.
    QSet<int> seen;
    // The nearest setting applies as a whole; a 0 in it is not filled from an ancestor further up.
    // The seen ids end the walk if the parents form a loop.
    for (int id = accountId; id != 0 && !seen.contains(id); id = FParentOf.value(id)) {
        seen.insert(id);
        if (auto it = FSettings.constFind(id); it != FSettings.constEnd())
            return it->get();
    }
    return nullptr;
}

int TEntriesImport::CodeLength(TBook* book, const TSetting* setting, int level)
{
    // A length in the setting wins and also keeps the warning below from appearing. The level
    // counts from 1 and is read only with a setting, which is why EstimateKBK can pass 0 with
    // none.
    if (setting && setting->Length[level - 1] != 0)
        return setting->Length[level - 1];
    if (book->FirstLength != book->LastLength && !FWarned.contains(book->TableKey)) {
        FWarned.insert(book->TableKey);
        if (TAppConsole* console = AppConsole()) {
            console->AddMonitorMessage(book->TableKey + QStringLiteral(" Разная длина кода"));
            console->ShowMonitor();
        }
    }
    return book->FirstLength;
}

int TEntriesImport::EstimateKBK(TBook* kbk, const QString& code, const QString& e)
{
    TBook* estimates = BookOf(kEstimates);
    // The estimate's code is the common text padded with "0" to the length of the book's codes.
    const int estimate = estimates->ByCode.value(ZeroPadded(e, CodeLength(estimates, nullptr, 0)), 0);
    // Without a known estimate there is no search by code alone, as the same code may stand in
    // several estimates under different ids.
    if (estimate == 0)
        return 0;
    return kbk->ByCodeInEstimate.value(EstimateCodeKey(code, estimate), 0);
}

int TEntriesImport::FindByCode(TBook* book, const QString& text, int length, bool skipUndefined, bool counterpartiesOnly)
{
    const QHash<QString, int>& codes = counterpartiesOnly ? book->ByCodeOfType4 : book->ByCode;
    // The padded form is tried first, then the text as given: "7" with length 3 looks for "007"
    // and, if that is missing, for "7".
    const QString padded = ZeroPadded(text, length);
    if (auto it = codes.constFind(padded); it != codes.constEnd()) {
        // A code of zeros that hits "Не определено" leaves the analytic empty.
        const bool zeros = !padded.isEmpty() && padded.count(QLatin1Char('0')) == padded.size();
        // "0" with length 3 becomes "000"; if that element is "Не определено", the search ends
        // with 0 and the unpadded "0" is not tried. The default of the setting can then fill the
        // level.
        if (skipUndefined && zeros && book->Undefined.contains(*it))
            return 0;
        return *it;
    }
    return codes.value(text, 0);
}

bool TEntriesImport::ImportLine(const TLine& line)
{
    FRows->Insert();
    FRows->SetFieldValue(QStringLiteral("_CONNECT_"), FDocument->JournalValue(QStringLiteral("_ID_")));
    FRows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(FNextNpp++));
    FRows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(RoundByFactor(100, line.Sum)));
    // Reset before the two sides are written: ImportSide only ever sets the mark, so a gap on
    // either side stays visible on the row.
    FRows->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("0")));
    // The suffix selects the side's fields: "BS_" leads to _IDACCBS_ and _IDANL1BS_, "KS_" to the
    // same names for the credit. Both sides share the common text E.
    ImportSide(QStringLiteral("BS_"), line.Debit, line.DtA, line.DtB, line.DtC, line.E, line.DtKBK, line.DtKOSGU);
    ImportSide(QStringLiteral("KS_"), line.Credit, line.CtA, line.CtB, line.CtC, line.E, line.CtKBK, line.CtKOSGU);
    if (!FRows->Post())
        return false;
    // One save per line: the rows saved stay when a later one fails.
    return FRows->ApplyUpdates(false);
}

void TEntriesImport::ImportSide(const QString& side, const QString& code, const QString& a, const QString& b,
                                const QString& c, const QString& e, const QString& kbk, const QString& kosgu)
{
    auto mark = [this] { FRows->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("1"))); };
    QString accountCode = code;
    // The longer code is used only when the chart has it; otherwise the account is sought under
    // the code of the line.
    if (Budget && (accountCode == QStringLiteral("106.04.1") || accountCode == QStringLiteral("106.04.2")) &&
        FAccountByCode.contains(accountCode + QStringLiteral(".ПР")))
        accountCode += QStringLiteral(".ПР");
    const int account = FAccountByCode.value(accountCode, 0);
    if (account == 0) {
        // An entry without its account is incomplete.
        mark();
        // The row is still saved, with its sum and whatever the other side gives, so the user can
        // complete it.
        return;
    }
    FRows->SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(account));
    const QList<int> kinds = FKindsOf.value(account);
    const TSetting* setting = SettingOf(account);
    TAppConsole* console = AppConsole();
    // An id of 0 is not written, so the level stays empty for the defaults at the end.
    auto write = [this, &side](int level, int id) {
        if (id != 0)
            FRows->SetFieldValue(QStringLiteral("_IDANL%1").arg(level) + side, cds::Value(id));
    };
    // The text of the last level that reached the general rule. Outside budget mode levels 4 and 5
    // have no field of their own and take it over: with "12" at level 3, level 4 looks for "12" in
    // its own book.
    QString previous;
    for (int level = 1; level <= 5; ++level) {
        TBook* book = Book(kinds.value(level - 1));
        if (!book)
            continue;
        const int position = setting ? setting->Position[level - 1] : 0;
        if (Budget && level == 1 && book->TableKey == kKBK) {
            // With estimates the code is sought within the estimate the line names.
            const int id = book->WithEstimate ? EstimateKBK(book, kbk.trimmed(), e.trimmed())
                                              : book->ByCode.value(kbk.trimmed(), book->ByCode.value(kbk, 0));
            // A code the console does not allow for the account is dropped, not replaced; the
            // default below may still fill the level. Without a console no such check is made.
            if (id != 0 && (!console || console->IsKBKAllowedForAccount(account, id)))
                write(1, id);
            continue;
        }
        if (Budget && level == 2 && book->TableKey == kKOSGU) {
            const int length = CodeLength(book, setting, level);
            // An empty code is searched too: with length 3 it becomes "000", and a hit on "Не
            // определено" is kept here, unlike under the general rule.
            const int id = FindByCode(book, kosgu, length, false, false);
            if (id != 0) {
                int dflt = 0;
                // When the code is not allowed for this account and side, the console may name a
                // substitute in dflt, which is written in its place.
                if (!console || console->IsKOSGUAllowedForAccount(account, side == QStringLiteral("BS_"), id, dflt))
                    write(2, id);
                else if (dflt != 0)
                    write(2, dflt);
            }
            continue;
        }
        if (Budget && level == 3 && book->TableKey == kDepartments) {
            QString text = e;
            // Only positions 1 and 2 redirect a department; with any other the common text of the
            // line is used.
            if (position == 1)
                text = a;
            else if (position == 2)
                text = b;
            const int length = CodeLength(book, setting, level);
            write(3, FindByCode(book, text, length, false, false));
            continue;
        }
        // The text of the level: its field by default, or the one the setting names.
        QString text;
        if (Budget)
            text = level == 3 ? a : level == 4 ? ((setting && setting->Position[2] != 0) ? b : a) : c;
        else
            text = level == 1 ? a : level == 2 ? b : level == 3 ? c : previous;
        bool counterparty = false;
        // A position in the setting overrides the usual field; 0 and numbers not listed keep it.
        // With 7 the code is built from the common text and, in the counterparty book, sought only
        // among those of type 4.
        switch (position) {
        case 1: text = a; break;
        case 2: text = b; break;
        case 3: text = c; break;
        case 6: text = e; break;
        case 7:
            text = CounterpartyCode(e);
            counterparty = book->TableKey == kCounterparties;
            break;
        default: break;
        }
        previous = text;
        // Left before the search, because padding would turn an empty text into a code of zeros.
        if (text.isEmpty())
            continue;
        const int length = CodeLength(book, setting, level);
        write(level, FindByCode(book, text, length, true, counterparty));
    }
    // Defaults of the setting, then the mark of an incomplete side.
    bool incomplete = false;
    // Runs after all searches, so a default fills only what they left empty. Levels without a book
    // are not required; one required level still empty after its default is enough to mark the
    // row.
    for (int level = 1; level <= 5; ++level) {
        if (kinds.value(level - 1) == 0)
            continue;
        const QString key = QStringLiteral("_IDANL%1").arg(level) + side;
        if (RefIdOf(FRows->GetFieldValue(key)) == 0 && setting && setting->Default[level - 1] != 0)
            FRows->SetFieldValue(key, cds::Value(setting->Default[level - 1]));
        if (RefIdOf(FRows->GetFieldValue(key)) == 0)
            incomplete = true;
    }
    if (incomplete)
        mark();
}

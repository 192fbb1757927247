/*
 * Fills a form's template workbook from a finished calculation pass and writes it to disk.
 * OutputPass creates the book on its first call, puts the heading and algorithm results into named
 * values, and then outputs the sections that show them, so the values must be set before the
 * sections. FPositions holds, per sheet number, the row where the next section of that sheet
 * starts. The hand-filled forms branch off to their own layouts before any section is output. Save
 * is called once the passes are done and swaps the finished book in for the old file.
 */
#include "uVNOOutput.h"

#include "reports/vno/uVNOAlgorithms.h"
#include "reports/vno/uVNOCalculation.h"
#include "reports/vno/uVNOHandForms.h"

#include "core/util/uDates.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <set>

namespace {

// The order must match TVNODetailRow::Codes, which OutputDetailSection reads by the same index:
// the account and its five dimensions, then the same six with the prefix "К".
const char* const kKeyNames[12] = {"Счет",  "Аналитика1",  "Аналитика2",  "Аналитика3",  "Аналитика4",  "Аналитика5",
                                   "КСчет", "КАналитика1", "КАналитика2", "КАналитика3", "КАналитика4", "КАналитика5"};
// Matched by index to TVNODetailRow::Descr: five descriptions of the first side, then five of the
// second.
const char* const kDescrNames[10] = {
    "Анл1_Наименование",  "Анл2_Наименование",  "Анл3_Наименование",  "Анл4_Наименование",  "Анл5_Наименование",
    "КАнл1_Наименование", "КАнл2_Наименование", "КАнл3_Наименование", "КАнл4_Наименование", "КАнл5_Наименование"};

}  // namespace

TVNOWorkbookOutput::TVNOWorkbookOutput(TVNOCalculation& calc) : FCalc(calc) {}

TVNOWorkbookOutput::~TVNOWorkbookOutput() = default;

void TVNOWorkbookOutput::SourceTexts(const QString& code, QString& source, QString& budget)
{
    struct TRow
    {
        const char *Code, *Source, *Budget;
    };
    static const TRow rows[] = {
        {"", "По всем видам", ""},
        {"БТ", "Бюджетная", "1"},
        {"ВБ", "Приносящая доход деятельность", "2"},
        {"ПД", "Приносящая доход деятельность", "2"},
        {"ВР", "Временное распоряжение", "3"},
        {"НО",
         "Деятельность некоммерческих организаций сектора государственного управления, не являющихся участниками "
         "бюджетного процесса",
         ""},
        {"СГ", "Субсидии на выполнение государственного (муниципального) задания", "4"},
        {"СИ", "Субсидии на иные цели", "5"},
        {"БИ", "Бюджетные инвестиции", "6"},
        {"МС", "Средства по обязательному медицинскому страхованию", "7"},
        {"УС", "Деятельность по оказанию услуг (работ)", ""},
        {"ЦС", "Деятельность с целевыми средствами", ""},
    };
    // Both texts are cleared first, so a code that is not in the table gives two empty texts. "СГ"
    // gives its long name and "4".
    source.clear();
    budget.clear();
    for (const TRow& r : rows)
        if (code == QString::fromUtf8(r.Code)) {
            source = QString::fromUtf8(r.Source);
            budget = QString::fromUtf8(r.Budget);
        }
}

std::unique_ptr<DnF1Book> VNOTemplateBook(const QString& formCode, QString& error)
{
    const QString templateName = VNOTemplateName(formCode);
    const QString file = templateName.isEmpty() ? QString() : DnF1Book::TemplatePath(templateName);
    // The file is checked before a book is made, and a book that fails to load gives the same
    // error, so callers need only test for null.
    if (file.isEmpty() || !QFile::exists(file)) {
        error = QStringLiteral("Отсутствует шаблон отчета");
        return nullptr;
    }
    auto book = std::make_unique<DnF1Book>(nullptr, templateName, nullptr, true, false);
    if (!book->Created) {
        error = QStringLiteral("Отсутствует шаблон отчета");
        return nullptr;
    }
    return book;
}

int VNOSheetOfDefinedName(const DnF1Book& book, const QString& name)
{
    QString definition;
    book.TemplateNameDefinition(name, definition);
    // Sheet names with spaces are quoted in a definition, as in 'Раздел 1'!$A$5; without the
    // quotes the text contains "Раздел 1!" and can be compared with the plain sheet name. The
    // first sheet that matches wins.
    definition.remove(QLatin1Char('\''));
    for (int i = 1; i <= book.NumSheets(); ++i)
        if (definition.contains(book.SheetName(i) + QLatin1Char('!')))
            return i;
    return 0;
}

int TVNOWorkbookOutput::SheetOfTemplateName(const QString& name) const
{
    // A name that names no sheet goes to the first one.
    const int sheet = VNOSheetOfDefinedName(*Book, name);
    return sheet == 0 ? 1 : sheet;
}

void TVNOWorkbookOutput::SetHeadingValues()
{
    const TVNOJournalRow& j = FCalc.Journal;
    // The date shown is the day after the period's end: a period that ends on 31 March prints 1
    // April.
    Book->SetValue(QStringLiteral("Дата"), cds::Value(j.EDate.addDays(1).toString(QStringLiteral("dd.MM.yyyy"))));
    Book->SetValue(QStringLiteral("Период"), cds::Value(QStringLiteral("за ") + FormatPeriodText(j.BDate, j.EDate)));
    Book->SetValue(QStringLiteral("Исполнитель"), cds::Value(Executor));
    Book->SetValue(QStringLiteral("ИсполнительДолжность"), cds::Value(ExecutorPosition));
    QString source, budget;
    // Outside budget mode both texts stay empty but are still set below, so the named values are
    // blank.
    if (FCalc.BudgetMode)
        SourceTexts(j.IFin, source, budget);
    Book->SetValue(QStringLiteral("Источник"), cds::Value(source));
    Book->SetValue(QStringLiteral("Бюджет"), cds::Value(budget));
}

void TVNOWorkbookOutput::OutputDetailSection(const QString& name)
{
    // The section number is the three characters after the first underscore, so a name with "_012"
    // takes the detail rows whose NumSect is 12.
    const int number = name.mid(name.indexOf(QLatin1Char('_')) + 1).left(3).toInt();
    QStringList valueNames;
    Book->ListSectionValueNames(name, valueNames);
    // One line per key: its key text and the descriptions of its dimensions.
    std::set<QString> lines;
    std::map<QString, const TVNODetailRow*> sample;
    for (const auto& [k, row] : FCalc.Details) {
        if (row.NumSect != number || row.Hidden)
            continue;
        // The descriptions are part of the line, so rows with one key but different descriptions
        // get separate lines. Of rows that agree in both, the first one supplies the codes and
        // texts.
        QString line = row.KeyText() + QLatin1Char('=');
        for (const QString& d : row.Descr)
            line += QLatin1Char('[') + d.trimmed() + QLatin1Char(']');
        if (lines.insert(line).second)
            sample[line] = &row;
    }
    TVNOAlgorithmEvaluator evaluator(FCalc);
    for (const QString& line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // A line starts out suppressed and is output only if the evaluator clears the flag. A
        // section that shows no algorithm value therefore outputs no lines.
        evaluator.RowSuppressed = true;
        for (TVNOAlgorithm& a : FCalc.Algorithms) {
            if (!valueNames.contains(a.Code))
                continue;
            // The result is stored in the shared algorithm as well, so after the loop Itog holds
            // the value of the last line evaluated.
            a.Itog = evaluator.Evaluate(a, key);
            Book->SetValue(a.Code, cds::Value(a.Itog));
        }
        if (evaluator.RowSuppressed)
            continue;
        const TVNODetailRow* row = sample[line];
        for (int i = 0; i < 12; ++i)
            Book->SetValue(QString::fromUtf8(kKeyNames[i]), cds::Value(row->Codes[size_t(i)]));
        for (int i = 0; i < 10; ++i)
            Book->SetValue(QString::fromUtf8(kDescrNames[i]), cds::Value(row->Descr[size_t(i)]));
        Book->OutputSection(name, false, false, false, true);
        // The key and description values are emptied after each line, or later sections that use
        // the same names would show this line's texts.
        for (const char* n : kKeyNames)
            Book->SetValue(QString::fromUtf8(n), cds::Value(QString()));
        for (const char* n : kDescrNames)
            Book->SetValue(QString::fromUtf8(n), cds::Value(QString()));
    }
}

bool TVNOWorkbookOutput::OutputPass(int ordinal)
{
    if (!Book) {
        Book = VNOTemplateBook(FCalc.Form.Code, Error);
        if (!Book)
            return false;
        // Sheets are numbered from 1 and used directly as the index, so one slot is added and slot
        // 0 stays unused.
        FPositions.assign(size_t(Book->NumSheets()) + 1, 0);
    }
    SetHeadingValues();
    for (const TVNOAlgorithm& a : FCalc.Algorithms)
        Book->SetValue(a.Code, cds::Value(a.Itog));
    // Ordinal 0 is a pass without a destination account; other passes show the account's code and
    // description.
    if (ordinal != 0)
        Book->SetValue(QStringLiteral("Счет"), cds::Value(FCalc.DestCode + QLatin1Char(' ') + FCalc.DestDescr));
    // The hand-filled forms 125, 725 and 169 have layouts of their own.
    const QString kind = FCalc.FormKind.left(4);
    if (kind == QLatin1String("125R") || kind == QLatin1String("725R") || kind == QLatin1String("169R")) {
        TVNOHandFormOutput hand(FCalc, *Book);
        hand.OnStatus = FCalc.OnStatus;
        const bool done = kind == QLatin1String("169R") ? hand.OutputDebtsForm() : hand.OutputAccountKosguSheets();
        if (!done) {
            Error = FCalc.Cancelled ? QStringLiteral("Процесс прерван пользователем!")
                                    : QStringLiteral("Не читаются данные формы отчетности");
            return false;
        }
        // The hand layouts place their own output, so FPositions is neither read nor updated for
        // them.
        Book->SetShowTabs(Book->NumSheets() > 1);
        return true;
    }
    QStringList names;
    for (int i = 1; i <= Book->TemplateNameCount(); ++i) {
        QString name;
        Book->TemplateNameByIndex(i, name);
        names << name;
    }
    // The sort fixes the order of output, and with it the order of sections from top to bottom on
    // a shared sheet.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // A later destination account gets a sheet of its own, named with its code.
    if (ordinal > 1) {
        Book->SetSheet(1);
        Book->AddSheet(0);
        // The new sheet starts from its top. Earlier positions can be dropped, because a pass with
        // a destination account writes to the current sheet alone.
        FPositions.assign(FPositions.size() + 1, 0);
    }
    if (ordinal != 0)
        Book->SetSheetName(Book->Sheet(), FCalc.DestCode);
    for (const QString& name : names) {
        if (FCalc.Cancelled) {
            Error = QStringLiteral("Процесс прерван пользователем!");
            return false;
        }
        // With a destination account every section goes to the current sheet; otherwise the
        // section's defined name picks the sheet.
        const int slot = ordinal != 0 ? Book->Sheet() : SheetOfTemplateName(name);
        if (ordinal == 0)
            Book->SetSheet(slot);
        if (size_t(slot) >= FPositions.size())
            FPositions.resize(size_t(slot) + 1, 0);
        // Sections of different sheets may alternate in name order, so the row is restored before
        // and stored after each one. If sheet 1 stopped at row 20, its next section continues from
        // 20 whatever sheet 2 received in between.
        Book->CurrentRow = FPositions[size_t(slot)];
        if (FCalc.DetailSections.contains(name))
            OutputDetailSection(name);
        else
            Book->OutputSection(name, false, false, false, true);
        FPositions[size_t(slot)] = Book->CurrentRow;
    }
    Book->SetShowTabs(Book->NumSheets() > 1);
    return true;
}

bool TVNOWorkbookOutput::Save(QString& path)
{
    const QString name = FCalc.Journal.FileName;
    if (!Book || !IsPlainFileName(name) || OutputDir.isEmpty()) {
        Error = QStringLiteral("Недопустимое имя файла отчета: ") + name;
        return false;
    }
    QDir dir(OutputDir);
    path = dir.filePath(name + QStringLiteral(".VTS"));
    const QString part = dir.filePath(name + QStringLiteral(".part.vts"));
    Book->FileName = part;
    try {
        Book->SaveToFile();
    } catch (const std::exception& e) {
        // A partly written temporary file is removed, and the old workbook has not been touched at
        // this point.
        QFile::remove(part);
        Error = QString::fromUtf8(e.what());
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old workbook has to go first; this
    // happens only after the new one has been saved whole.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        Error = QStringLiteral("Не удалось записать файл ") + path;
        return false;
    }
    return true;
}

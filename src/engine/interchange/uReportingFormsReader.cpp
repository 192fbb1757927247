/*
 * Walks an exported reporting-forms file line by line and turns its values into document rows. Run
 * loads the form catalogue, then gathers header lines into the fields of the current form until a
 * "###" line. At that mark BuildFormMapping resolves the form and its names, a target document is
 * chosen or created, and ReadFormValues consumes the value lines up to "@@@", calling
 * WriteAttributes per row. The loader passed in holds the read position, the current line, key and
 * value, and the target document, so these steps share it and depend on their order. The per-form
 * fields are cleared after the value block, while the report date, the mapping cache and the last
 * opened workbook carry over to the next form.
 */
#include "engine/interchange/uReportingFormsReader.h"
#include "engine/interchange/uLoadDocument.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <map>

namespace Interchange {

namespace {

const QString kForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
const QString kReportKind = QStringLiteral("ДИ_ВНО");

// One form of the catalogue.
struct TFormEntry {
    int Id = 0;
    QString Code;
    // Null when the catalogue field holds no date; such an entry cannot match, because the search
    // requires a valid edition.
    QDate Edition;
};

// The mapping of one form: export name → value name, in the order of the template.
struct TMapping {
    QList<QPair<QString, QString>> Names;
    // Filled only for templates with repeated sections; for other forms a lookup gives an empty
    // string, which means section 0.
    QHash<QString, QString> Sections;   // value name → section number
    QString Value(const QString& exportName) const
    {
        // The first pair wins. One value name may stand under several export names, so the pairs
        // form a list and not a hash by value name.
        for (const auto& n : Names)
            if (n.first == exportName)
                return n.second;
        // An empty result tells ReadFormValues to skip the line.
        return QString();
    }
    void Remove(const QString& exportName)
    {
        // Runs backwards so that removeAt does not shift pairs still to be visited.
        for (qsizetype i = Names.size() - 1; i >= 0; --i)
            if (Names[i].first == exportName)
                Names.removeAt(i);
    }
};

QStringList ReadTextLines(const QString& path)
{
    // A file that cannot be opened gives an empty list, so the template search passes over it as
    // one without a matching form id.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder("windows-1251");
    // Qt may be built without this code page; the decoder is then invalid and the system's 8-bit
    // encoding is used instead.
    QString text = decoder.isValid() ? decoder.decode(f.readAll()) : QString::fromLocal8Bit(f.readAll());
    // Without this a "\r" would stay at the end of lines from Windows files.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

// The text between the first "&" pair of a text (the value name); empty when none.
QString ValueNameOf(const QString& text)
{
    // For example, "X & ABC & Y" gives "ABC". A single "&" gives an empty string, because b stays
    // -1.
    const qsizetype a = text.indexOf(QLatin1Char('&'));
    const qsizetype b = a < 0 ? -1 : text.indexOf(QLatin1Char('&'), a + 1);
    return b < 0 ? QString() : text.mid(a + 1, b - a - 1).trimmed();
}

class TFormsReader
{
public:
    explicit TFormsReader(TLoadDocument& loader) : L(loader) {}
    bool Run();

private:
    // Borrowed from the caller, so the reader must not outlive it.
    TLoadDocument& L;
    std::vector<TFormEntry> Catalogue;
    // Keyed by form id plus suffix. BuildFormMapping hands out pointers to the values, which stay
    // valid when entries are added because std::map does not move its nodes.
    std::map<QString, TMapping> Cache;
    // Path of the workbook held in Template, or empty when none is loaded; the two are changed
    // together.
    QString LastTemplate;
    std::unique_ptr<TF1Book61> Template;
    QString Folder;
    // the current form
    QString FormId, Suffix, Edition, Source;
    int FormCatalogueId = 0;
    // Header keys and values without a handling of their own, in file order; WriteAttributes puts
    // them into the rows and drops those that have no column.
    QList<QPair<QString, QString>> Attributes;
    QDate ReportDate;
    // The last row number given in the current document. It is raised before use, so it starts one
    // below the number of the next row.
    int Counter = 0;
    std::map<QString, TDocument*> Documents;
    // Kept in order of creation, which the map of documents loses; the ratio check at the end
    // takes the first entry as its base.
    std::vector<std::pair<int, TDocument*>> Created;   // form catalogue id, document

    TMapping* BuildFormMapping();
    QString SectionOfCell(int row, int col, int sheet) const;
    bool ReadFormValues(int& index, TMapping* mapping);
    void WriteAttributes(TDnDataSet* rows, int numSect);
};

// Finds the section through the defined names of the workbook: the first name whose area covers
// the cell decides, and its part after the first "_" is the section. A name "Part_3" over the cell
// gives "3". A covering name without "_" ends the search with an empty result.
QString TFormsReader::SectionOfCell(int row, int col, int sheet) const
{
    const QString sheetName = Template->SheetName(sheet);
    for (const TF1DefinedName& n : Template->DefinedNames()) {
        std::vector<TF1Area> areas;
        if (!F1Ref::ParseAreas(n.Definition, areas))
            continue;
        // An area without a sheet name counts for whichever sheet is asked about.
        for (const TF1Area& a : areas)
            if ((a.SheetName.isEmpty() || a.SheetName.compare(sheetName, Qt::CaseInsensitive) == 0) && a.Range.Contains(row, col)) {
                const qsizetype u = n.Name.indexOf(QLatin1Char('_'));
                return u < 0 ? QString() : n.Name.mid(u + 1).left(100);
            }
    }
    return QString();
}

// Resolves the current form to a catalogue entry and a mapping, and also splits FormId and sets
// Suffix and FormCatalogueId for the caller. The text template links export names to cell
// references, the workbook links cell references to value names, and joining the two gives export
// name to value name. Null means the form cannot be loaded; FormCatalogueId may already be set by
// then, so the caller resets it.
TMapping* TFormsReader::BuildFormMapping()
{
    FormCatalogueId = 0;
    Suffix.clear();
    // The suffix keeps its underscore: "127_1" becomes FormId "127" and Suffix "_1", and joining
    // them gives back the full key.
    if (const qsizetype u = FormId.indexOf(QLatin1Char('_')); u >= 0) {
        Suffix = FormId.mid(u);
        FormId = FormId.left(u);
    }
    if (Edition.isEmpty())
        return nullptr;
    // The catalogue entry by code and edition, compared as values: nothing of the file reaches a
    // query text.
    const QDate edition = QDate::fromString(Edition, QStringLiteral("dd.MM.yyyy"));
    const TFormEntry* form = nullptr;
    // The code only has to contain the form id, so the edition narrows the choice and the first
    // hit is taken. The validity test matters because an unreadable edition is a null date, which
    // would equal the null date of an entry without one.
    for (const TFormEntry& f : Catalogue)
        if (f.Code.contains(FormId) && edition.isValid() && f.Edition == edition) {
            form = &f;
            break;
        }
    if (!form)
        return nullptr;
    // Set ahead of the cache lookup, since a cached mapping returns early and the rows still need
    // the catalogue id.
    FormCatalogueId = form->Id;
    const qsizetype u = form->Code.indexOf(QLatin1Char('_'));
    // The part of the code after its first "_" is the base name of the template files; a code
    // without "_" has none.
    const QString stem = u < 0 ? QString() : form->Code.mid(u + 1);
    const QString key = FormId + Suffix;
    if (auto it = Cache.find(key); it != Cache.end())
        return &it->second;
    // Form 125 needs no templates: four fixed export names stand for themselves. This comes before
    // the stem check, so it also works for a code without a stem.
    if (FormId == QLatin1String("125")) {
        TMapping m;
        for (const char* n : {"П01001016", "П01001026", "П01001017", "П01001027"})
            m.Names << qMakePair(QString::fromUtf8(n), QString::fromUtf8(n));
        return &(Cache[key] = m);
    }
    if (stem.isEmpty())
        return nullptr;
    // The text template of the form: its lines, the sheet mark and the repeated-sections flag.
    QDir dir(Folder);
    QStringList shb;
    QString mark;
    bool repeated = false;
    bool found = false;
    // Several text templates may share a stem, for example one per suffix. They are tried in name
    // order, and the one with the id line of this exact key is used.
    const QStringList files = dir.entryList({stem + QStringLiteral("*")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        if (!name.endsWith(QStringLiteral(".shb"), Qt::CaseInsensitive))
            continue;
        const QStringList lines = ReadTextLines(dir.filePath(name));
        // Reset per file, so that flags from a template that did not match do not leak into the
        // next one.
        repeated = false;
        mark.clear();
        bool markSet = false;
        for (const QString& line : lines) {
            // The scan stops at the id line, so the loop word and the sheet mark count only when
            // they stand above it. A line with the loop word is not searched for "%".
            if (line.contains(QStringLiteral("Цикл")))
                repeated = true;
            else if (!markSet && line.contains(QLatin1Char('%'))) {
                // A line "%Sheet1" gives the mark "Sheet1"; the "!" added after the match makes it
                // the prefix of a cell reference.
                mark = line.mid(line.indexOf(QLatin1Char('%')) + 1).trimmed();
                markSet = true;
            }
            if (line.trimmed() == QStringLiteral("ИдФормы=") + key) {
                found = true;
                break;
            }
        }
        if (found) {
            if (markSet)
                mark += QLatin1Char('!');
            shb = lines;
            break;
        }
    }
    if (!found) {
        L.Message(QStringLiteral("Форма %1: не найден текстовый шаблон \"%2*.shb\" в каталоге форм").arg(key, stem));
        return nullptr;
    }
    // The workbook template of the form.
    const QString vts = dir.filePath(stem + QStringLiteral(".vts"));
    // Forms with the same stem share one workbook, so it is read again only when the path changes.
    // Both fields are emptied first, so a failed load cannot leave a path that seems loaded.
    if (LastTemplate != vts) {
        Template.reset();
        LastTemplate.clear();
        if (!QFileInfo::exists(vts)) {
            L.Message(QStringLiteral("Форма %1: не найден шаблон \"%2.vts\" в каталоге форм").arg(key, stem));
            return nullptr;
        }
        auto book = std::make_unique<TF1Book61>();
        try {
            book->Read(vts);
        } catch (const std::exception&) {
            L.Message(QStringLiteral("Форма %1: шаблон \"%2.vts\" не удается прочитать").arg(key, stem));
            return nullptr;
        }
        Template = std::move(book);
        LastTemplate = vts;
    }
    // The value names of the template's tagged cells with their references.
    QList<QPair<QString, QString>> values;   // value name → reference
    QHash<QString, QString> sections;
    // Value names already taken; except for forms 130 and 230, the first tagged cell in sheet, row
    // and column order stands for the name.
    QSet<QString> listed;
    const bool eachCell = FormId == QLatin1String("130") || FormId == QLatin1String("230");
    const int sheets = Template->NumSheets();
    for (int s = 1; s <= sheets; ++s) {
        const QString sheetName = Template->SheetName(s);
        // With a sheet mark, only the sheet of that name is searched; without one, all sheets are.
        if (!mark.isEmpty() && sheetName + QLatin1Char('!') != mark)
            continue;
        Template->SetSheet(s);
        // Sheets, rows and columns count from 1 here.
        const int lastRow = Template->LastRow(), lastCol = Template->LastCol();
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= lastCol; ++c) {
                const QString tagText = Template->CellFormat(s, r, c).ValidationText;
                // The tag stands in the validation text of the cell between the first "[" and the
                // first "]". A missing "]" gives -1, which the test b < a also catches.
                const qsizetype a = tagText.indexOf(QLatin1Char('[')), b = tagText.indexOf(QLatin1Char(']'));
                if (a < 0 || b < a)
                    continue;
                const QString tag = tagText.mid(a + 1, b - a - 1).trimmed();
                if (tag.isEmpty())
                    continue;
                const QString formula = Template->FormulaText(s, r, c);
                // The formula goes before the shown text, because the "&" pair around the value
                // name stands in the formula and would be gone from its result.
                const QString name = ValueNameOf(formula.isEmpty() ? Template->DisplayText(s, r, c) : formula);
                if (name.isEmpty() || name == QLatin1String("#VALUE!") || name == QLatin1String("0"))
                    continue;
                if (listed.contains(name) && !eachCell)
                    continue;
                listed.insert(name);
                QString ref;
                // The reference must be spelled as in the text template, since the two are
                // compared as strings. With mark "Sheet1!" and tag "A5" a repeated form gives
                // "Sheet1!{A5}" and a single-sheet book "Sheet1![A5]"; a book with more sheets
                // uses the name of the cell's own sheet.
                if (repeated) {
                    ref = mark + QLatin1Char('{') + tag + QLatin1Char('}');
                    sections.insert(name, SectionOfCell(r, c, s));
                } else if (sheets == 1) {
                    ref = mark + QLatin1Char('[') + tag + QLatin1Char(']');
                } else {
                    ref = sheetName + QStringLiteral("![") + tag + QLatin1Char(']');
                }
                values << qMakePair(name, ref);
            }
    }
    TMapping m;
    // A template line "N1=Sheet1![A5]" whose right side equals the reference maps N1 to the value
    // name of that cell. The first such line is taken, and a value without one is left out.
    for (const auto& [name, ref] : values)
        for (const QString& line : shb) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.mid(eq + 1).trimmed() == ref) {
                m.Names << qMakePair(line.left(eq).trimmed(), name);
                break;
            }
        }
    m.Sections = sections;
    // An empty mapping is not cached, and the caller reports the form as not found.
    if (m.Names.isEmpty())
        return nullptr;
    return &(Cache[key] = m);
}

// Writes the attributes of the form into the row being inserted, so it must run between Insert and
// Post. For a nonzero section it also builds the parameter key from the attribute values in file
// order: "10" and "20" give "[10][20]".
void TFormsReader::WriteAttributes(TDnDataSet* rows, int numSect)
{
    QString paramKey;
    for (qsizetype i = 0; i < Attributes.size(); ++i) {
        const QString name = Attributes[i].first;
        const QString value = Attributes[i].second;
        QString column;
        // This attribute has a fixed column; the others are matched by the KIND text of the row
        // columns.
        if (name == QStringLiteral("КОСГУ"))
            column = QStringLiteral("IDKOSGU_");
        else
            for (const TStructureTableCollectionItem& col : rows->Columns)
                if (col.KIND.trimmed() == name) {
                    column = col.Field_Name;
                    break;
                }
        if (column.isEmpty()) {
            // Dropped for the rest of the form, so later rows do not search for it again. The i--
            // makes the loop visit the attribute that moves into this place.
            Attributes.removeAt(i--);
            continue;
        }
        // This attribute gets no column value here but still takes part in the parameter key
        // below.
        if (name != QStringLiteral("КАГ")) {
            const QString field = QLatin1Char('_') + column;
            if (name == QStringLiteral("КВНР")) {
                rows->SetFieldValue(field, cds::Value(value));
                // The same value is also looked up as an OKPO code among the counterparties, and
                // the id of the record found is stored beside it.
                TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
                if (parties && L.RowsHave(QStringLiteral("IDKAG_")) &&
                    parties->LocateRecord(QStringLiteral("_OKPO_"), cds::Value(value), false, cds::LocateDefault))
                    rows->SetFieldValue(QStringLiteral("_IDKAG_"), parties->GetFieldValue(QStringLiteral("_ID_")));
            } else if (name.contains(QStringLiteral("КСБУ"))) {
                // The dots are removed first because the conversion cuts the number by character
                // position.
                const QString code = AccountCodeOfBudgetNumber(QString(value).remove(QLatin1Char('.')));
                rows->SetFieldValue(field, cds::Value(AccountIdByCode(code)));
            } else if (column.startsWith(QLatin1String("ID"))) {
                // A column starting with "ID" holds a reference id, so the value is looked up in
                // the book that TYPETXT names. An invalid book gives 0. With no book named, the
                // attribute is left out of both the row and the key.
                const QString book = rows->GetFieldProperty(QStringLiteral("TYPETXT"), column).trimmed();
                if (book.isEmpty())
                    continue;
                rows->SetFieldValue(field, cds::Value(L.Book(book)->Valid ? L.Book(book)->Find(value) : 0));
            } else {
                rows->SetFieldValue(field, cds::Value(value));
            }
        }
        static const QStringList outside = {QStringLiteral("ТПО"), QStringLiteral("КВФ"), QStringLiteral("ПРП"), QStringLiteral("КВНР")};
        if (numSect != 0 && !outside.contains(name))
            paramKey += QLatin1Char('[') + value.trimmed() + QLatin1Char(']');
    }
    if (numSect != 0)
        rows->SetFieldValue(QStringLiteral("_PARAMKEY_"), cds::Value(paramKey));
}

// Reads value lines up to "@@@" or the end of the input and adds one row per mapped line. False
// means a stop request or a row that could not be inserted or posted.
bool TFormsReader::ReadFormValues(int& index, TMapping* mapping)
{
    TDocument* doc = L.TargetDocument;
    TDnDataSet* rows = doc ? doc->Rows : nullptr;
    const int connect = doc ? RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_"))) : 0;
    const bool hasText = L.RowsHave(QStringLiteral("PARAMVAL_"));
    while (L.NextLine(index)) {
        if (L.StopRequested)
            return false;
        if (L.CurrentLine.startsWith(QLatin1String("@@@")))
            return true;
        // Without a usable form the lines are still read and passed over, so that Run goes on
        // after "@@@" at the header of the next form.
        if (FormCatalogueId == 0 || !mapping || !rows || L.CurrentKey.isEmpty())
            continue;
        const QString exportName = L.CurrentLine.left(L.CurrentLine.indexOf(QLatin1Char('='))).trimmed();
        const QString valueName = mapping->Value(exportName);
        if (valueName.isEmpty())
            continue;
        ++Counter;
        if (!rows->Insert())
            return L.LineError(index + 1, QStringLiteral("строку документа не удалось добавить"));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(Counter));
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        rows->SetFieldValue(QStringLiteral("_IDFORM_"), cds::Value(FormCatalogueId));
        rows->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(Source));
        rows->SetFieldValue(QStringLiteral("_PARAMNAME_"), cds::Value(valueName));
        int numSect = 0;
        if (const QString s = mapping->Sections.value(valueName); !s.isEmpty()) {
            // A section that is not a number gives 0: its text is stored in the row, but no
            // parameter key is written.
            numSect = s.toInt();
            rows->SetFieldValue(QStringLiteral("_NUMSECT_"), cds::Value(s));
        }
        // For form 125 the section is the first character after the underscore: suffix "_2" gives
        // section 2.
        if (FormId == QLatin1String("125") && Suffix.size() >= 2) {
            numSect = Suffix.mid(1, 1).toInt();
            rows->SetFieldValue(QStringLiteral("_NUMSECT_"), cds::Value(QString::number(numSect)));
        }
        // Form 169 replaces the mapped value name with "1" or "2" and forces section 0, so its
        // rows get no parameter key. The mapping still decides which lines are accepted.
        if (FormId == QLatin1String("169")) {
            numSect = 0;
            rows->SetFieldValue(QStringLiteral("_NUMSECT_"), cds::Value(QStringLiteral("0")));
            rows->SetFieldValue(QStringLiteral("_PARAMNAME_"),
                                cds::Value(exportName == QStringLiteral("П01001003") ? QStringLiteral("2") : QStringLiteral("1")));
        }
        // In these forms the first value outside a section is taken and a repeated line of the
        // same export name is skipped, because its name is no longer found. The name for the
        // current row has already been copied.
        if ((FormId == QLatin1String("127") || FormId == QLatin1String("137")) && numSect == 0)
            mapping->Remove(exportName);
        bool ok = false;
        const double number = L.CurrentValue.toDouble(&ok);
        if (ok)
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(number));
        else if (hasText)
            rows->SetFieldValue(QStringLiteral("_PARAMVAL_"), cds::Value(L.CurrentValue));
        else if (!L.CurrentValue.isEmpty())
            L.LineMessage(index + 1, QStringLiteral("значение \"%1\" не является числом и не загружено").arg(L.CurrentValue));
        WriteAttributes(rows, numSect);
        if (!rows->Post())
            return L.LineError(index + 1, QStringLiteral("строку документа не удалось записать"));
        // Lets pending events run between rows; the stop request is tested again on the next line.
        QCoreApplication::processEvents();
    }
    return true;
}

// Prepares the catalogue, folder and rights, then alternates between collecting header lines and
// reading value blocks. Creation mode is fixed at the start from the missing target document,
// because TargetDocument is set along the way.
bool TFormsReader::Run()
{
    {
        TDnDataSet set(nullptr, kForms);
        if (!set.IsReady || !set.Open()) {
            L.LastError = QStringLiteral("Не удалось открыть справочник \"%1\"").arg(kForms);
            return false;
        }
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            Catalogue.push_back({RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))),
                                 DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_CODE_"))).trimmed(),
                                 set.GetFieldValue(QStringLiteral("_FORMDATE_")).toDate()});
    }
    Folder = L.FormsFolder;
    if (Folder.isEmpty())
        if (TAppConsole* console = AppConsole(); console && console->Config())
            Folder = console->Config()->FormsDir;
    const bool creation = !L.TargetDocument;
    if (creation && ReferenceServices() && !ReferenceServices()->HasWriteRight(kReportKind)) {
        L.LastError = QStringLiteral("Вы не имеете прав изменения информации!");
        return false;
    }
    int index = 0;
    if (!L.ReadHeader(index))
        return false;
    if (!creation) {
        L.ApplyHeader();
        // ReadFormValues raises the counter first: if the next free number is 8, the counter
        // becomes 7 and the first new row gets 8.
        Counter = L.NextRowNumber() - 1;
    }
    while (L.NextLine(index)) {
        if (L.StopRequested)
            return false;
        const QString& key = L.CurrentKey;
        if (L.CurrentLine.startsWith(QLatin1String("$$$")))
            break;
        if (L.CurrentLine.startsWith(QLatin1String("###"))) {
            TMapping* mapping = BuildFormMapping();
            if (!mapping) {
                // The id may have been set before the mapping failed; 0 makes ReadFormValues skip
                // the values of this form.
                FormCatalogueId = 0;
                L.Message(QStringLiteral("Не найдена форма код ") + FormId + Suffix +
                          (Edition.isEmpty() ? QString() : QStringLiteral(", редакция от ") + Edition));
            } else if (creation) {
                // One document per report date and catalogue id: without a report date and with id
                // 17 the key is "=17".
                const QString docKey = ReportDate.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('=') + QString::number(FormCatalogueId);
                auto it = Documents.find(docKey);
                if (it == Documents.end()) {
                    TDocument* doc = L.CreateInterchangeDocument(kReportKind, FormId + Suffix, ReportDate.isValid() ? ReportDate : QDate(),
                                                                 L.InstitutionId);
                    if (!doc)
                        return L.LineError(index + 1, QStringLiteral("не удалось создать документ вида \"%1\"").arg(kReportKind));
                    it = Documents.emplace(docKey, doc).first;
                    Created.emplace_back(FormCatalogueId, doc);
                    Counter = 0;
                } else {
                    // The listed document goes on from its own last row.
                    L.TargetDocument = it->second;
                    Counter = L.NextRowNumber() - 1;
                }
                L.TargetDocument = it->second;
            }
            L.ProgressPrefix = QStringLiteral("Форма ") + FormId + QStringLiteral(" - ");
            if (!ReadFormValues(index, mapping))
                return false;
            // Cleared after the block, since the rows needed these fields. ReportDate is kept and
            // serves the next form unless a new date line replaces it.
            Source.clear();
            FormId.clear();
            Suffix.clear();
            Edition.clear();
            FormCatalogueId = 0;
            Attributes.clear();
            continue;
        }
        if (key == QStringLiteral("ИДФОРМЫ"))
            FormId = L.CurrentValue;
        else if (key == QStringLiteral("РЕДАКЦИЯ"))
            Edition = L.CurrentValue;
        else if (key == QStringLiteral("ДАТАОТЧЕТА")) {
            // An empty value clears the date, while one that cannot be read leaves the earlier
            // date in place.
            if (L.CurrentValue.isEmpty())
                ReportDate = QDate();
            else if (const QDate d = QDate::fromString(L.CurrentValue, QStringLiteral("dd.MM.yyyy")); d.isValid())
                ReportDate = d;
        } else if (key == QStringLiteral("КВФ")) {
            const QString v = L.CurrentValue.toUpper();
            if (v.startsWith(QStringLiteral("БЮДЖЕТ")))
                Source = QStringLiteral("БТ");
            else if (v.startsWith(QStringLiteral("ВНЕБЮДЖЕТ")))
                Source = QStringLiteral("ВБ");
        } else if (key == QStringLiteral("КОДЕИ") || key == QStringLiteral("КОЛЗНАК")) {
        } else if (!key.isEmpty()) {
            // The two keys tested just above are left out on purpose of this list, as their branch
            // is empty.
            Attributes << qMakePair(key, L.CurrentValue);
        }
    }
    L.ProgressPrefix.clear();
    if (creation) {
        // The load started without a target document, so the last one created is not left as such.
        L.TargetDocument = nullptr;
        for (const auto& [form, doc] : Created)
            if (!doc->Rows || doc->Rows->RecordCount() == 0)
                L.Message(QStringLiteral("При визуализации документа №") +
                          DataLayer::ValueText(doc->JournalRecord->GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed() +
                          QStringLiteral(") произошла ошибка"));
        if (Created.size() > 1 && TLoadDocument::CheckRatiosRoute()) {
            // Message boxes of the check are answered unseen, and only around it.
            TMessagesSuppressor unattended;
            // The first document is compared with each later one, so three documents give the
            // pairs 1-2 and 1-3 but not 2-3.
            for (size_t i = 1; i < Created.size(); ++i)
                TLoadDocument::CheckRatiosRoute()(Created[0].first, Created[i].first, Created[0].second, Created[i].second,
                                                  L.InstitutionId);
        }
        L.OpenAfterLoad = true;
    }
    return true;
}

}  // namespace

QString AccountCodeOfBudgetNumber(const QString& number)
{
    if (number.size() <= 4)
        return number;
    QString code = number.mid(1, 3) + QLatin1Char('.') + number.mid(4, 2) + QLatin1Char('.') + number.left(1);
    if (number.size() == 8)
        code += QLatin1Char('.') + number.mid(5, 2);
    else if (number.size() == 10)
        code += QLatin1Char('.') + number.mid(7, 2);
    return code;
}

bool ReadReportingForms(TLoadDocument& loader)
{
    // The reader lives for one call, so the catalogue, the mappings and the workbook are loaded
    // anew for the next file.
    TFormsReader reader(loader);
    return reader.Run();
}

}  // namespace Interchange

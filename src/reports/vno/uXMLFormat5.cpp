/*
 * Turns one filled workbook into one saved tax return. ExportTaxReturnXML picks a filler by format
 * code, reads the tagged cells of the book once, loads them sheet by sheet with SetSheetValues and
 * lets the filler copy them into a single element tree, which is saved after the last sheet.
 * Fillers ask for values through GetSheetValue and the Put helpers, so the lines they see belong
 * to the current sheet. What a later sheet must know of an earlier one travels in the item index,
 * which exists for the formats whose table row asks for it.
 */
#include "reports/vno/uXMLFormat5.h"

#include "platform/workbook/uF1Book.h"
#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlSave.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uXMLFormat5Land.h"
#include "reports/vno/uXMLFormat5Profit.h"
#include "reports/vno/uXMLFormat5Property.h"
#include "reports/vno/uXMLFormat5Transport.h"
#include "reports/vno/uXMLFormat5Vat.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using TFiller = void (*)(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);

struct TFillerRow
{
    const char* Code;
    TFiller Fill;
    bool ItemIndex;   // the format keeps the list of items created for a key
};

// A code without a row here is refused by Writes and makes ExportTaxReturnXML return false.
// ItemIndex must be true for a filler that calls AddItemIndex, which throws without the list; PRIB
// does without it because its filler finds earlier items by searching the tree.
const TFillerRow kFillers[] = {
    {"PRIB", FillPRIB501, false}, {"PRIB_02", FillPRIB502, true}, {"PRIB_03", FillPRIB503, true},
    {"IMUD", FillIMUD, false}, {"NDS", FillNDS, false}, {"ZEMA", FillZEMA, true}, {"ZEMND", FillZEMND, true},
    {"TRANA", FillTRANA, true}, {"TRAND", FillTRAND, true},
};

const TFillerRow* FillerOf(const QString& code)
{
    for (const TFillerRow& row : kFillers)
        if (code == QLatin1String(row.Code))
            return &row;
    return nullptr;
}

// The long names printed over several cells: a tag holding one of them is that name, and its
// values are run together.
const QStringList& LongNames()
{
    static const QStringList names = {QStringLiteral("НПЮЛ_НаимОрг"), QStringLiteral("СвПред_НаимОрг"), QStringLiteral("НаимДок"),
                                      QStringLiteral("НаимПолуч"),    QStringLiteral("НаимПрод"),       QStringLiteral("НаимНедв"),
                                      QStringLiteral("НаимСоглашения"), QStringLiteral("НомКадастрЗУ"), QStringLiteral("НаимОП")};
    return names;
}

QString LongName(const QString& name)
{
    // Containment decides, so "НаимДок_2" is stored and looked up as "НаимДок". The test respects
    // case, and the first entry contained in the name wins.
    for (const QString& longName : LongNames())
        if (name.contains(longName))
            return longName;
    return name;
}

// Rates and shares are written without dashes.
bool WithoutDashes(const QString& name, const QString& format)
{
    static const QStringList parts = {QStringLiteral("ДолСт"), QStringLiteral("НалСтав"), QStringLiteral("КоэфК"),
                                      QStringLiteral("СтавНал"), QStringLiteral("УвДив"), QStringLiteral("ДоляНалБаз")};
    for (const QString& part : parts)
        if (name.contains(part))
            return true;
    if (format.startsWith(QLatin1String("PRIB")) && name == QStringLiteral("П0602303"))
        return true;
    return format == QLatin1String("ZEMA")
           && (name == QStringLiteral("П021803") || name == QStringLiteral("П022003") || name == QStringLiteral("П022203"));
}

bool IsBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A value as whole roubles: false when it is no number; *rounded when it had kopecks.
bool WholeRoubles(const QString& text, qint64* value, bool* rounded)
{
    QString t = text.trimmed();
    // Removes single blanks between digits, so "1 234 567" becomes "1234567". Two blanks in a row
    // have no digit on both sides, so "1  234" stays as it is and fails the pattern below. Going
    // backwards keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = t.size() - 2; i > 0; --i)
        if (IsBlank(t[i]) && t[i - 1].isDigit() && t[i + 1].isDigit())
            t.remove(i, 1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Eighteen digits at most keep the number inside qint64 even after rounding up; a longer one
    // counts as no number. "12." passes with empty kopecks, "1,234.50" fails because it has two
    // points by now.
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]{1,18})(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    qint64 whole = m.captured(2).toLongLong();
    const QString kopecks = m.captured(3);
    *rounded = std::any_of(kopecks.begin(), kopecks.end(), [](QChar c) { return c != u'0'; });
    // The first digit of the kopecks decides and the sign is applied afterwards, so halves go away
    // from zero: "1234.49" gives 1234, "1234.50" gives 1235 and "-1234.50" gives -1235.
    if (!kopecks.isEmpty() && kopecks[0] >= u'5')
        ++whole;
    *value = m.captured(1) == QLatin1String("-") ? -whole : whole;
    return true;
}

}  // namespace

QString TaxFormatCodeOfWorkbook(const QString& fileName, const QDate& formEdition)
{
    const QString name = fileName.toUpper();
    // The order of the rows decides when a name holds several keys: one with both "PRB" and "NDS"
    // is a PRIB workbook.
    static const char* const kinds[][2] = {{"PRB", "PRIB"}, {"NIM", "IMUD"},   {"TRNAP", "TRANA"}, {"TRND", "TRAND"},
                                           {"NDS", "NDS"},  {"ZMLAP", "ZEMA"}, {"ZMLND", "ZEMND"}};
    for (const auto& kind : kinds) {
        if (!name.contains(QLatin1String(kind[0])))
            continue;
        const QString code = QLatin1String(kind[1]);
        // An invalid edition date leaves plain PRIB.
        if (code != QLatin1String("PRIB") || !formEdition.isValid() || formEdition <= QDate(2009, 12, 31))
            return code;
        return formEdition <= QDate(2010, 12, 31) ? QStringLiteral("PRIB_02") : QStringLiteral("PRIB_03");
    }
    return QString();
}

bool TTaxReturnWriter::Writes(const QString& formatCode)
{
    return FillerOf(formatCode) != nullptr;
}

bool TTaxReturnWriter::ExportTaxReturnXML(const QString& formatCode)
{
    Notes.clear();
    FilePath.clear();
    FItemIndex.reset();
    // The zeros are stored in the member itself, so the file id is built from them and the caller
    // sees them after the call.
    if (TaxINN.isEmpty())
        TaxINN = QStringLiteral("000000000000");
    TaxFileId = TaxXml::BuildTaxFileId(formatCode, TaxOfficeCode, TaxINN, TaxKPP, Today);
    // Has to be set before the sheets are read: CleanUp chooses by it the values that lose their
    // dashes.
    TaxFormatCode = formatCode;
    const TFillerRow* filler = FillerOf(formatCode);
    if (!filler)
        return false;
    // The book is taken for this one export and the member is cleared, so the caller must set
    // TaxBook again before the next call. A refused code returns earlier and leaves the member as
    // it was.
    const TF1Book61* book = TaxBook;
    TaxBook = nullptr;
    if (!book)
        throw ETaxReturnError(QStringLiteral("Не задана книга формы для выгрузки"));
    const TaxXml::TFormatInfo& info = TaxXml::FormatByCode(formatCode);
    const std::unique_ptr<TaxXml::TElement> root = TaxXml::NewReturn(info, TaxFileId, QStringLiteral("Дебетон Плюс"), false);
    if (filler->ItemIndex)
        FItemIndex.emplace();
    TVNOTagReadOptions options;
    options.QualifyBySheet = false;
    const QList<TVNOCellValue> values = ReadTaggedCellValues(*book, DecimalSeparator, options);
    // One cursor cuts the flat list into runs, which relies on the values being ordered by sheet.
    // With values of sheets 1, 1, 3 the slices are two values, none and one.
    for (int sheet = 1, at = 0; sheet <= book->NumSheets(); ++sheet) {
        const int from = at;
        while (at < values.size() && values[at].Sheet == sheet)
            ++at;
        SetSheetValues(book->SheetName(sheet), values.mid(from, at - from));
        // Reached also when CleanUp dropped all values; the filler then does not see the sheet and
        // cannot note it.
        if (FSheetValues.isEmpty())
            continue;
        try {
            filler->Fill(*this, FSheetName, *root);
        } catch (const ETaxReturnError&) {
            // Already names its sheet; the handler below would put the sheet in front a second
            // time.
            throw;
        } catch (const EDnError& e) {
            throw ETaxReturnError(QStringLiteral("Лист «%1»: %2").arg(FSheetName, e.Message()));
        }
    }
    FSheetValues.clear();
    FItemIndex.reset();
    FilePath = TaxXml::SaveTaxFile(*root, TaxOutputFolder, {}, TaxXml::TTaxFileChecks::FileAndValues);
    return true;
}

void TTaxReturnWriter::SetSheetValues(const QString& sheetName, const QList<TVNOCellValue>& values)
{
    FSheetName = sheetName;
    FSheetValues.clear();
    FFirstLine.clear();
    FLineChecked.clear();
    for (const TVNOCellValue& v : values)
        AddSheetValue(v.Name, v.Value);
    CleanUp();
    // CleanUp removed lines and shifted the rest, so the indexes stored by AddSheetValue are
    // stale. The rebuild also lets a later filled cell stand in for an emptied first one with the
    // same tag.
    FFirstLine.clear();
    for (qsizetype i = FSheetValues.size() - 1; i >= 0; --i)
        FFirstLine.insert(FSheetValues[i].first.toCaseFolded(), i);
}

void TTaxReturnWriter::AddSheetValue(const QString& name, const QString& value)
{
    const QString n = LongName(name);
    FLineChecked.clear();
    if (LongNames().contains(n))
        for (auto& line : FSheetValues)
            if (line.first == n) {
                // The pieces are joined with nothing between them and are trimmed as a whole
                // later, so a blank that ends one piece still separates the words.
                line.second += value;
                return;
            }
    FSheetValues.append({n, value});
    const QString key = n.toCaseFolded();
    if (!FFirstLine.contains(key))
        FFirstLine.insert(key, FSheetValues.size() - 1);
}

void TTaxReturnWriter::CleanUp()
{
    for (qsizetype i = FSheetValues.size() - 1; i >= 0; --i) {
        QString v = FSheetValues[i].second;
        qsizetype end = v.size();
        // Strips the filler of unused squares at the end: "1234.--" becomes "1234" and a lone "-"
        // becomes empty and is dropped. A leading minus survives unless the name is one written
        // without dashes.
        while (end > 0 && (v[end - 1] == u'-' || v[end - 1] == u'.' || IsBlank(v[end - 1])))
            --end;
        v.truncate(end);
        if (WithoutDashes(FSheetValues[i].first, TaxFormatCode))
            v.remove(u'-');
        v = v.trimmed();
        if (v.isEmpty())
            FSheetValues.removeAt(i);
        else
            FSheetValues[i].second = v;
    }
}

QString TTaxReturnWriter::Where(const QString& tag) const
{
    return QStringLiteral("Лист «%1», показатель «%2»").arg(FSheetName, tag);
}

QString TTaxReturnWriter::GetSheetValue(const QString& name) const
{
    // The key depends on the name alone, so this cache stays valid from sheet to sheet and saves
    // the scan of the long names.
    auto key = FAskedKey.constFind(name);
    if (key == FAskedKey.constEnd())
        key = FAskedKey.insert(name, LongName(name).toCaseFolded());
    const auto found = FFirstLine.constFind(*key);
    if (found == FFirstLine.constEnd())
        return QString();
    const auto& line = FSheetValues[*found];
    if (FLineChecked.size() != std::size_t(FSheetValues.size()))
        FLineChecked.assign(std::size_t(FSheetValues.size()), 0);
    if (!FLineChecked[std::size_t(*found)]) {
        // A value is checked when first asked for, so an unfit one under a tag that no filler
        // reads does not stop the export. The mark is set after the check passed, hence a bad
        // value throws at each request.
        const QString problem = TaxXml::ValueProblem(TaxXml::TMemberKind::Text, line.second);
        if (!problem.isEmpty())
            throw ETaxReturnError(Where(line.first) + QStringLiteral(": ") + problem + QStringLiteral(". Файл не записан."));
        FLineChecked[std::size_t(*found)] = 1;
    }
    return line.second;
}

qint64 TTaxReturnWriter::GetSheetInteger(const QString& name)
{
    return IntegerOf(name, GetSheetValue(name));
}

qint64 TTaxReturnWriter::IntegerOf(const QString& tag, const QString& v, bool zeroWhenNoNumber)
{
    if (v.isEmpty())
        return 0;
    qint64 value = 0;
    bool rounded = false;
    if (!WholeRoubles(v, &value, &rounded)) {
        if (!zeroWhenNoNumber)
            throw ETaxReturnError(Where(LongName(tag)) + QStringLiteral(": значение «%1» не является числом. Файл не записан.").arg(v));
        Notes << Where(LongName(tag)) + QStringLiteral(": значение «%1» не является числом, записан 0").arg(v);
        return 0;
    }
    if (rounded)
        Notes << Where(LongName(tag)) + QStringLiteral(": %1 округлено до %2 руб.").arg(v).arg(value);
    return value;
}

// Out of line because the header only forward-declares TElement; its templates can thus write an
// attribute without the full type.
void TTaxReturnWriter::SetTextOf(TaxXml::TElement& element, const QString& attribute, const QString& value)
{
    element.SetText(attribute, value);
}

void TTaxReturnWriter::SetIntOf(TaxXml::TElement& element, const QString& attribute, qint64 value)
{
    element.SetInt(attribute, value);
}

void TTaxReturnWriter::PutText(TaxXml::TElement& element, const QString& attribute, const QString& tag) const
{
    element.SetText(attribute, GetSheetValue(tag.isEmpty() ? attribute : tag));
}

void TTaxReturnWriter::PutInteger(TaxXml::TElement& element, const QString& attribute, const QString& tag)
{
    element.SetInt(attribute, GetSheetInteger(tag.isEmpty() ? attribute : tag));
}

void TTaxReturnWriter::AddItemIndex(const QString& key, const QString& value)
{
    if (!FItemIndex)
        throw ETaxReturnError(QStringLiteral("Формат %1 не ведет список позиций").arg(TaxFormatCode));
    // Repeated keys are kept, but ItemIndex returns the first, so a later item does not take over
    // a key.
    FItemIndex->append({key, value});
}

std::optional<QString> TTaxReturnWriter::ItemIndex(const QString& key) const
{
    if (FItemIndex)
        for (const auto& line : *FItemIndex)
            if (line.first.compare(key, Qt::CaseInsensitive) == 0)
                return line.second;
    return std::nullopt;
}

QStringList SplitFullName(const QString& name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    // Folds the fourth and later words into the third: "А Б В Г" gives "А", "Б", "В Г". The
    // padding after it guarantees three entries, which PutFullName indexes without a check.
    while (words.size() > 3)
        words[2] += u' ' + words.takeAt(3);
    while (words.size() < 3)
        words << QString();
    return words;
}

void PutFullName(TaxXml::TElement& element, const QString& name)
{
    const QStringList words = SplitFullName(name);
    element.SetText(QStringLiteral("Фамилия"), words[0]);
    element.SetText(QStringLiteral("Имя"), words[1]);
    element.SetText(QStringLiteral("Отчество"), words[2]);
}

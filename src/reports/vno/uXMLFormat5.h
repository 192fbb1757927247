#pragma once
// The tax-return writer: the filled workbook of a reporting form becomes a tax return in the tax
// service's XML exchange format. The workbook is walked sheet by sheet; the tagged values of a sheet
// (see uVNOCellTags.h) become the sheet's name=value lines, and the filler of the return's format
// copies them into the return's element tree (reports/taxformats), which is saved as
// "<ИдФайл>.xml" in windows-1251.
//
// One writer object carries the whole state of one export: what the caller gives (the workbook,
// the taxpayer's numbers, the output folder, the chief accountant), the lines of the current
// sheet and the list of items that earlier sheets created for a key. A return is written complete
// or not at all: any fault of a filler, of a value or of the save ends the export with a message
// naming the sheet, and no file (an earlier file of the same name is kept).

#include "core/util/uExceptions.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TF1Book61;
struct TVNOCellValue;

namespace TaxXml {
class TElement;
}

// A fault that ends an export; the text names the sheet (and the tag) where it arose.
class ETaxReturnError : public EDnError
{
public:
    using EDnError::EDnError;
};

// The format code of a workbook: the first of "PRB", "NIM", "TRNAP", "TRND", "NDS", "ZMLAP", "ZMLND"
// found in the upper-cased name gives "PRIB" (by the form's edition date: up to 31.12.2009
// "PRIB", up to 31.12.2010 "PRIB_02", later "PRIB_03"), "IMUD", "TRANA", "TRAND", "NDS", "ZEMA" or
// "ZEMND"; "" when the name names no format.
QString TaxFormatCodeOfWorkbook(const QString& fileName, const QDate& formEdition);

class TTaxReturnWriter
{
public:
    // ---- what the caller gives ----
    const TF1Book61* TaxBook = nullptr;
    QString TaxINN;              // twelve zeros when empty
    QString TaxKPP;
    QString TaxOfficeCode;
    QString TaxOutputFolder;
    QString TaxAccountantName;   // the transport-tax returns name their sender by it
    QString TaxAccountantPost;
    QChar DecimalSeparator = u'.';
    QDate Today = QDate::currentDate();

    // ---- what an export gives ----
    QString TaxFormatCode;
    QString TaxFileId;
    QString FilePath;            // the file written
    // Values rounded to whole roubles: "лист «…», показатель «…»: 1234.50 округлено до 1235".
    QStringList Notes;

    // True when the code is one of a return this writer fills ("PRIB", "PRIB_02", "PRIB_03",
    // "IMUD", "NDS", "ZEMA", "ZEMND", "TRANA", "TRAND").
    static bool Writes(const QString& formatCode);

    // One export of the workbook as a return of the format: false, with nothing written, for a
    // code the writer does not fill; true when the file is written. Any other fault raises
    // ETaxReturnError (or EDnError of the save) and writes nothing.
    bool ExportTaxReturnXML(const QString& formatCode);

    // ---- the values of a sheet ----
    // Rebuilds the sheet's lines from its tagged values (in sheet order): each through
    // AddSheetValue, then the clean-up (trailing "-" and "." dropped, the dashes of the rate and
    // share names removed, values trimmed, empty ones dropped).
    void SetSheetValues(const QString& sheetName, const QList<TVNOCellValue>& values);
    // Adds a value: a name holding one of the long names ("НПЮЛ_НаимОрг", "СвПред_НаимОрг",
    // "НаимДок", …) is that name, and its values are run together; any other name adds a line, so
    // the first of repeated tags wins.
    void AddSheetValue(const QString& name, const QString& value);
    // The value of the first line of that name (case does not matter; a long name is looked up as
    // AddSheetValue stores it); "" when there is none. A value that windows-1251 or XML cannot
    // carry raises ETaxReturnError naming the sheet and the tag.
    QString GetSheetValue(const QString& name) const;
    const QList<QPair<QString, QString>>& SheetValues() const { return FSheetValues; }
    const QString& SheetName() const { return FSheetName; }

    // A value as a whole number: 0 when empty; digits grouped by blanks and a decimal comma or
    // point are read; kopecks are rounded to whole roubles (50 and more up) and noted. A value that
    // is no number raises ETaxReturnError naming the sheet and the tag.
    qint64 GetSheetInteger(const QString& name);
    // The same for a value read from a line of the sheet; with zeroWhenNoNumber a value that is no
    // number gives 0 and a note naming the sheet and the tag instead of the fault.
    qint64 IntegerOf(const QString& tag, const QString& value, bool zeroWhenNoNumber = false);

    // ---- what fillers write ----
    // The attribute from the tag of that name (or of the given tag) on the element: always, or
    // only when the value is filled (the element is then asked for only when it is).
    void PutText(TaxXml::TElement& element, const QString& attribute, const QString& tag = QString()) const;
    void PutInteger(TaxXml::TElement& element, const QString& attribute, const QString& tag = QString());
    template <class Get>
    void PutTextIfFilled(Get&& element, const QString& attribute, const QString& tag = QString()) const
    {
        const QString v = GetSheetValue(tag.isEmpty() ? attribute : tag);
        if (!v.isEmpty())
            SetTextOf(element(), attribute, v);
    }
    template <class Get>
    void PutIntegerIfFilled(Get&& element, const QString& attribute, const QString& tag = QString())
    {
        const QString name = tag.isEmpty() ? attribute : tag;
        if (!GetSheetValue(name).isEmpty())
            SetIntOf(element(), attribute, GetSheetInteger(name));
    }

    // A line of the notes about the current sheet: "Лист «…»: <text>" (a sheet that fills nothing,
    // a sheet holding both a sum to pay and a sum to reduce).
    void NoteSheet(const QString& text) { Notes << QStringLiteral("Лист «%1»: %2").arg(FSheetName, text); }

    // ---- the list of items that earlier sheets created for a key (name=value lines) ----
    bool HasItemIndexList() const { return FItemIndex.has_value(); }
    void AddItemIndex(const QString& key, const QString& value);
    // The value of the first line of that key (case does not matter).
    std::optional<QString> ItemIndex(const QString& key) const;

private:
    static void SetTextOf(TaxXml::TElement& element, const QString& attribute, const QString& value);
    static void SetIntOf(TaxXml::TElement& element, const QString& attribute, qint64 value);
    QString Where(const QString& tag) const;
    void CleanUp();

    QString FSheetName;
    QList<QPair<QString, QString>> FSheetValues;
    QHash<QString, qsizetype> FFirstLine;   // a name case-folded -> its first line
    mutable std::vector<char> FLineChecked; // the line's value was found fit for the file
    mutable QHash<QString, QString> FAskedKey;   // a name asked for -> the key of FFirstLine
    std::optional<QList<QPair<QString, QString>>> FItemIndex;
};

// A name of a format (an element, an attribute, a tag) as the fillers' sources spell it.
inline QString TaxName(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Splits a full name at runs of blanks: "Фамилия", "Имя", "Отчество" (the third word and any after
// it, joined by one blank).
QStringList SplitFullName(const QString& name);
// Writes a split name into "Фамилия", "Имя", "Отчество" of the element.
void PutFullName(TaxXml::TElement& element, const QString& name);

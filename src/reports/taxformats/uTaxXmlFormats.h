#pragma once
// The table of tax-return format codes: for each code its format unit, the form version
// "ВерсФорм", the document kind code "КНД" with the element that carries it, and for the 4.01
// formats the type of information, the number of documents and the schema location of the root.
// The writer of a return reads them from here; so do the save's checks.

#include "reports/taxformats/uTaxXmlModel.h"

#include <memory>
#include <vector>

namespace TaxXml {

struct TFormatInfo
{
    QString Code;               // "NDS"
    QString FormatId;           // "NO_NDS_1_003_00_05_01_01", also the schema's file name
    const TFormat& (*Format)() = nullptr;
    std::unique_ptr<TElement> (*NewFile)() = nullptr;
    QString VersForm;           // "ВерсФорм" of "Файл"
    QString Knd;                // "КНД"
    QString KndElement;         // "Документ" or "ОписПерСвед" (below "Документ")
    QString TipInf;             // "ТипИнф" of the 4.01 root, empty for the others
    int KolDok = 0;             // "КолДок" of the 4.01 root
    QString SchemaLocation;     // "xsi:noNamespaceSchemaLocation" of the 4.01 root
    bool HasTaxOffice = false;  // "Документ" carries "КодНО"
    QString YearAttribute;      // the reporting year: "ОтчетГод" of "Документ" or "ГодПериодОтч" of "ОписПерСвед"

    // "Документ" is a list of the root (4.01) rather than its single child.
    bool DocumentList() const { return KolDok > 0; }
    QString SchemaFileName() const { return FormatId + QStringLiteral(".xsd"); }
};

const std::vector<TFormatInfo>& Formats();
// The format of a code; an unknown code raises EDnError naming the known ones.
const TFormatInfo& FormatByCode(const QString& code);
// The format a document was created for.
const TFormatInfo& FormatOf(const TElement& root);

// The documents of a return: the single "Документ" of a 5.0x root, the items of a 4.01 root
// (only those that exist; nothing is created).
std::vector<TElement*> ReturnDocuments(const TElement& root);

// The taxpayer's block "НПЮЛ" or "НПФЛ" under "СвНП" of a document, when it exists (and the
// format has it); nothing is created.
TElement* FindTaxpayer(const TElement& document, const QString& name);

// A new return as the writer starts it: the root's "ИдФайл", then the attributes of the code's
// row in the table's order ("ВерсПрог" the given text, by default the program's name and version),
// one "Документ" and its "КНД". A 4.01 root whose documents come from the title sheets one by one
// is started without a document when firstDocument is false.
std::unique_ptr<TElement> NewReturn(const TFormatInfo& info, const QString& fileId, const QString& program = QString(),
                                    bool firstDocument = true);

}  // namespace TaxXml

/*
 * Ties each format code to its parsed format, its factory and the fixed values of its return, and
 * uses that table to look formats up and to start or walk documents. NewReturn fills a root from a
 * row, and ReturnDocuments goes back from a root to its row through FormatOf. The 4.01 rows differ
 * from the 5.0x ones in having a positive KolDok, and DocumentList turns that into the choice
 * between a list of "Документ" and a single child in both functions.
 */
#include "reports/taxformats/uTaxXmlFormats.h"

#include "reports/taxformats/uNO_IMUD_1_084_00_05_01_01.h"
#include "reports/taxformats/uNO_NDS_1_003_00_05_01_01.h"
#include "reports/taxformats/uNO_PRIB_1_002_00_05_01_03.h"
#include "reports/taxformats/uNO_PRIB_1_002_00_05_02_01.h"
#include "reports/taxformats/uNO_PRIB_1_002_00_05_03_01.h"
#include "reports/taxformats/uNO_TRANA_1_077_00_04_01_01.h"
#include "reports/taxformats/uNO_TRAND_1_054_00_04_01_01.h"
#include "reports/taxformats/uNO_ZEMA_1_074_00_05_01_01.h"
#include "reports/taxformats/uNO_ZEMND_1_075_00_05_01_01.h"

#include "core/util/uFileUtils.h"

#include <QStringList>

namespace TaxXml {

namespace {

TFormatInfo Row(const char* code, const char* id, const TFormat& (*format)(), std::unique_ptr<TElement> (*newFile)(), const char* knd)
{
    TFormatInfo info;
    info.Code = QString::fromLatin1(code);
    info.FormatId = QString::fromLatin1(id);
    info.Format = format;
    info.NewFile = newFile;
    info.Knd = QString::fromLatin1(knd);
    return info;
}

// A 5.0x return: "КНД", "КодНО" and "ОтчетГод" on its one "Документ".
TFormatInfo Row50(TFormatInfo info, const char* versForm = "5.01")
{
    info.VersForm = QString::fromLatin1(versForm);
    info.KndElement = QStringLiteral("Документ");
    info.HasTaxOffice = true;
    info.YearAttribute = QStringLiteral("ОтчетГод");
    return info;
}

// A 4.01 return: the sender and a list of "Документ", "КНД" and the year in "ОписПерСвед".
TFormatInfo Row401(TFormatInfo info, const QString& tipInf)
{
    info.VersForm = QStringLiteral("4.01");
    info.KndElement = QStringLiteral("ОписПерСвед");
    info.TipInf = tipInf;
    // A value above zero also makes DocumentList true, which sends NewReturn and ReturnDocuments
    // down the list branch.
    info.KolDok = 1;
    // Row must have filled FormatId before this, so the call to Row is the inner one in the table.
    info.SchemaLocation = info.FormatId + QStringLiteral(".xsd");
    info.YearAttribute = QStringLiteral("ГодПериодОтч");
    return info;
}

}  // namespace

const std::vector<TFormatInfo>& Formats()
{
    // The rows hold the functions' addresses and not their results, so filling the table parses no
    // format; each is parsed when its Format is first called.
    static const std::vector<TFormatInfo> formats = {
        Row50(Row("IMUD", "NO_IMUD_1_084_00_05_01_01", uNO_IMUD_1_084_00_05_01_01::Format, uNO_IMUD_1_084_00_05_01_01::NewFileImuD, "1152026")),
        Row401(Row("TRAND", "NO_TRAND_1_054_00_04_01_01", uNO_TRAND_1_054_00_04_01_01::Format, uNO_TRAND_1_054_00_04_01_01::NewFile, "1152004"),
               QStringLiteral("ТРАНД")),
        Row401(Row("TRANA", "NO_TRANA_1_077_00_04_01_01", uNO_TRANA_1_077_00_04_01_01::Format, uNO_TRANA_1_077_00_04_01_01::NewFile, "1152027"),
               QStringLiteral("ТРАНА")),
        Row50(Row("NDS", "NO_NDS_1_003_00_05_01_01", uNO_NDS_1_003_00_05_01_01::Format, uNO_NDS_1_003_00_05_01_01::NewFile, "1151001")),
        Row50(Row("ZEMND", "NO_ZEMND_1_075_00_05_01_01", uNO_ZEMND_1_075_00_05_01_01::Format, uNO_ZEMND_1_075_00_05_01_01::NewFile, "1153005")),
        Row50(Row("ZEMA", "NO_ZEMA_1_074_00_05_01_01", uNO_ZEMA_1_074_00_05_01_01::Format, uNO_ZEMA_1_074_00_05_01_01::NewFile, "1153003")),
        Row50(Row("PRIB", "NO_PRIB_1_002_00_05_01_03", uNO_PRIB_1_002_00_05_01_03::Format, uNO_PRIB_1_002_00_05_01_03::NewFilePRB, "1151006")),
        Row50(Row("PRIB_02", "NO_PRIB_1_002_00_05_02_01", uNO_PRIB_1_002_00_05_02_01::Format, uNO_PRIB_1_002_00_05_02_01::NewFile, "1151006"), "5.02"),
        Row50(Row("PRIB_03", "NO_PRIB_1_002_00_05_03_01", uNO_PRIB_1_002_00_05_03_01::Format, uNO_PRIB_1_002_00_05_03_01::NewFile, "1151006"), "5.03"),
    };
    return formats;
}

const TFormatInfo& FormatByCode(const QString& code)
{
    QStringList known;
    for (const TFormatInfo& info : Formats()) {
        if (info.Code == code)
            return info;
        known << info.Code;
    }
    throw EDnError(QStringLiteral("Неизвестный код формата налоговой отчетности «%1». Допустимые коды: %2.").arg(code, known.join(QStringLiteral(", "))));
}

const TFormatInfo& FormatOf(const TElement& root)
{
    // Compares addresses, as each Format returns its one static object. The first search parses
    // the formats ahead of the match too, so a fault in an earlier row's table surfaces here.
    for (const TFormatInfo& info : Formats())
        if (&info.Format() == &root.Format())
            return info;
    throw EDnError(QStringLiteral("Формат %1 не входит в таблицу форматов налоговой отчетности").arg(root.Format().Unit()));
}

std::vector<TElement*> ReturnDocuments(const TElement& root)
{
    const TFormatInfo& info = FormatOf(root);
    // MemberChildren needs the member's index, so the class is asked first; Element gives null for
    // an unknown name instead of raising as List would.
    const TMember* member = root.Class().Element(QStringLiteral("Документ"));
    if (!member)
        return {};
    if (info.DocumentList())
        return root.MemberChildren(member->Index);
    TElement* document = root.FindChild(QStringLiteral("Документ"));
    return document ? std::vector<TElement*>{document} : std::vector<TElement*>{};
}

TElement* FindTaxpayer(const TElement& document, const QString& name)
{
    // FindChild gives null both for a child not yet created and for a name the class does not
    // have, so no check of the format is needed.
    const TElement* svnp = document.FindChild(QStringLiteral("СвНП"));
    return svnp ? svnp->FindChild(name) : nullptr;
}

std::unique_ptr<TElement> NewReturn(const TFormatInfo& info, const QString& fileId, const QString& programText, bool firstDocument)
{
    std::unique_ptr<TElement> root = info.NewFile();
    root->SetText(QStringLiteral("ИдФайл"), fileId);
    const QString program = programText.isEmpty() ? QStringLiteral("Дебетон+ ") + ProgramVersionText() : programText;
    if (info.DocumentList()) {
        // The attributes are stored in the order of their first setting, and here "ВерсФорм" goes
        // before "ВерсПрог", the reverse of the 5.0x branch.
        root->SetText(QStringLiteral("ВерсФорм"), info.VersForm);
        root->SetText(QStringLiteral("ТипИнф"), info.TipInf);
        root->SetText(QStringLiteral("ВерсПрог"), program);
        root->SetInt(QStringLiteral("КолДок"), info.KolDok);
        if (firstDocument)
            root->List(QStringLiteral("Документ")).Add().Child(info.KndElement).SetText(QStringLiteral("КНД"), info.Knd);
    } else {
        root->SetText(QStringLiteral("ВерсПрог"), program);
        root->SetText(QStringLiteral("ВерсФорм"), info.VersForm);
        // Child creates "Документ" on this first access; firstDocument has no effect on a 5.0x
        // return.
        root->Child(QStringLiteral("Документ")).SetText(QStringLiteral("КНД"), info.Knd);
    }
    return root;
}

}  // namespace TaxXml

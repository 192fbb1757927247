/*
 * Builds the transport-tax advance calculation and return with one set of routines, the
 * differences between the two being held in a TTransportFormat. A title sheet adds a document to
 * root, section 1 adds a territory item to the last document and records its position in the
 * writer, and section 2 uses that position to add vehicles to the item. The sheets must therefore
 * come in the order title, section 1, section 2 within each document. A section before any title
 * sheet throws, while a section 2 sheet whose territory has no recorded item is passed over.
 */
#include "reports/vno/uXMLFormat5Transport.h"

#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/vno/uXMLFormat5.h"

#include <QUuid>

#include <vector>

using TaxXml::TElement;

namespace TransportReturn {

constexpr auto S = TaxName;

// What differs between the two forms; a further sum per territory needs just another pair in Sums,
// as Section1 loops over them.
struct TTransportFormat
{
    const char* Knd;
    bool Period;   // the advance calculation names its quarter
    // The sums of a territory: tag, attribute.
    std::vector<std::pair<const char*, const char*>> Sums;
};

// The same tag "СуммаНалог" feeds "СумУплБюдж" here and "Исчислено" in the return, which is why
// the pairs belong to the format and not to Section1.
const TTransportFormat kAdvance = {"1152027", true, {{"СуммаНалог", "СумУплБюдж"}}};
const TTransportFormat kReturn = {"1152004", false,
                                  {{"СуммаНалог", "Исчислено"}, {"СуммаАванс", "СумУплАв"}, {"СуммаУплата", "СумУплНал"}, {"СуммаУменш", "СумУмен"}}};

void Title(TTaxReturnWriter& w, TElement& root, const TTransportFormat& format)
{
    // Each title sheet gets a fresh identifier, so filling the same book twice gives different
    // "ИдДок" values.
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The sender hangs on root and not on the document, so the title sheets of one book share this
    // element.
    TElement& sender = root.Child(S("ИдОтпр"));
    if (!w.TaxAccountantPost.isEmpty())
        sender.SetText(S("ДолжОтв"), w.TaxAccountantPost);
    w.PutTextIfFilled([&]() -> TElement& { return sender; }, S("Тлф"));
    if (!w.TaxAccountantName.trimmed().isEmpty())
        PutFullName(sender.Child(S("ФИООтв")), w.TaxAccountantName);

    TElement& doc = root.List(S("Документ")).Add();
    doc.SetText(S("ИдДок"), guid);
    TElement& ul = doc.Child(S("СвНП")).Child(S("НПЮЛ"));
    w.PutText(ul, S("НаимОрг"), S("ОргНазв"));
    w.PutText(ul, S("ИННЮЛ"), S("ИНН"));
    w.PutText(ul, S("КПП"));
    w.PutText(ul, S("ОКВЭД"));
    const QString representative = w.GetSheetValue(S("УпПред"));
    // A filled "УпПред" means a representative signs, and his name and document are written;
    // otherwise the director's name goes to "СвРукОрг". One call never writes both.
    if (!representative.isEmpty()) {
        TElement& pred = ul.Child(S("СвПред"));
        w.PutText(pred, S("НаимДокПред"));
        PutFullName(pred.Child(S("ФИОПред")), representative);
    } else {
        PutFullName(ul.Child(S("СвРукОрг")), w.GetSheetValue(S("ОргДиректор")));
    }

    TElement& about = doc.Child(S("ОписПерСвед"));
    about.SetText(S("КНД"), S(format.Knd));
    // Kind "1" is written as "0" and kind "3" as the number from "НомКоррект"; any other value
    // leaves the attribute out.
    const QString kind = w.GetSheetValue(S("ВидДок"));
    if (kind == u"1")
        about.SetText(S("ВидДок"), QStringLiteral("0"));
    else if (kind == u"3")
        w.PutText(about, S("ВидДок"), S("НомКоррект"));
    if (format.Period) {
        // The last month of the period is turned into its code: "6" gives "22". Any other month,
        // "12" among them, gives an empty code and no attribute.
        const QString quarter = w.GetSheetValue(S("ПериодОтч"));
        const QString code = quarter == u"3" ? QStringLiteral("21") : quarter == u"6" ? QStringLiteral("22") : quarter == u"9" ? QStringLiteral("23") : QString();
        if (!code.isEmpty())
            about.SetText(S("ПериодОтч"), code);
    }
    w.PutText(about, S("ГодПериодОтч"));
    about.SetText(S("ДатаДок"), w.Today.toString(QStringLiteral("dd.MM.yyyy")));
}

// The key of a territory in the writer's list: the territory within its document, so that the
// vehicles of a later document never go to an item of an earlier one.
QString TerritoryKey(const TElement& root, const QString& okato)
{
    // The number is the zero-based position of the last document: with two documents and territory
    // "45" the key is "1|45". Both sections must build the key while the same document is the last
    // one, and a document has to exist by then, which LastDocument sees to.
    return QString::number(root.MemberChildren(root.Class().Element(S("Документ"))->Index).size() - 1) + u'|' + okato;
}

// The last document: the sections of a return fill the document of the title sheet before them.
TElement& LastDocument(TTaxReturnWriter& w, TElement& root)
{
    TaxXml::TList documents = root.List(S("Документ"));
    if (documents.Count() == 0)
        throw ETaxReturnError(QStringLiteral("Лист «%1» стоит в книге раньше титульного листа («Титульный_лист»): разделы "
                                             "заполняются в документ своего титульного листа. Файл не записан.")
                                  .arg(w.SheetName()));
    return documents.Item(documents.Count() - 1);
}

void Section1(TTaxReturnWriter& w, TElement& root, const TTransportFormat& format)
{
    // Taken before the cells are tested, so a sheet placed ahead of its title sheet is reported
    // even when it is empty.
    TElement& doc = LastDocument(w, root);
    const QString kbk = w.GetSheetValue(S("КБК")), okato = w.GetSheetValue(S("ОКАТО"));
    if (kbk.isEmpty() || okato.isEmpty())
        return;
    TElement& content = doc.Child(S("СодПерСвед"));
    TElement& item = content.Add();
    // Recorded after Add, so the count less one is the new item's own zero-based position: "0" for
    // the first. It stays valid because items are only appended here.
    w.AddItemIndex(TerritoryKey(root, okato), QString::number(content.Count() - 1));
    item.SetText(S("КБК"), kbk);
    item.SetText(S("ОКАТО"), okato);
    for (const auto& [tag, attribute] : format.Sums)
        w.PutInteger(item, S(attribute), S(tag));
}

void Section2(TTaxReturnWriter& w, TElement& root)
{
    TElement& doc = LastDocument(w, root);
    const QString okato = w.GetSheetValue(S("ОКАТО"));
    if (okato.isEmpty())
        return;
    // The territory is known only if a section 1 sheet of the same document came earlier and had
    // both its budget code and its territory filled.
    const std::optional<QString> position = w.ItemIndex(TerritoryKey(root, okato));
    if (!position)
        return;
    TElement& item = doc.Child(S("СодПерСвед")).Item(position->toInt());
    // The vehicles "_01", "_02", … up to the first number without a kind of vehicle.
    for (int k = 1;; ++k) {
        // The number has at least two digits: "_01", "_10". The empty kind is the loop's one way
        // out, so a gap ends the list: with "_01", "_02" and "_04" filled, the fourth is not read.
        const QString n = QStringLiteral("_%1").arg(k, 2, 10, QLatin1Char('0'));
        auto tag = [&](const char* name) { return S(name) + n; };
        if (w.GetSheetValue(tag("КодВидТС")).isEmpty())
            break;
        TElement& vehicle = item.Add();
        // The IfFilled methods take a callable; the vehicle already exists, so this one merely
        // hands it over.
        auto self = [&]() -> TElement& { return vehicle; };
        w.PutText(vehicle, S("КодВидТС"), tag("КодВидТС"));
        w.PutTextIfFilled(self, S("ИдНомТС"), tag("ИдНомТС"));
        w.PutTextIfFilled(self, S("МаркаТС"), tag("МаркаТС"));
        for (const char* name : {"РегЗнакТС", "НалБаза", "ОКЕИНалБаза"})
            w.PutText(vehicle, S(name), tag(name));
        w.PutIntegerIfFilled(self, S("СрокИспольз"), tag("СрокИспольз"));
        for (const char* name : {"Коэф3623", "НалСтавка"})
            w.PutText(vehicle, S(name), tag(name));
        w.PutInteger(vehicle, S("СумИсчисл"), tag("СумИсчисл"));
        w.PutText(vehicle, S("КодНалЛьг"), tag("КодНалЛьг"));
        for (const char* name : {"СумНалЛьг", "СумИсчислУпл"})
            w.PutInteger(vehicle, S(name), tag(name));
    }
}

void Fill(TTaxReturnWriter& writer, const QString& sheetName, TElement& root, const TTransportFormat& format)
{
    // Section 2 takes no format because its vehicles are written alike in both forms.
    if (sheetName.contains(S("Титульный_лист")))
        Title(writer, root, format);
    else if (sheetName.contains(S("Разд_1")))
        Section1(writer, root, format);
    else if (sheetName.contains(S("Разд_2")))
        Section2(writer, root);
}

}  // namespace TransportReturn

void FillTRANA(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    TransportReturn::Fill(writer, sheetName, root, TransportReturn::kAdvance);
}

void FillTRAND(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    TransportReturn::Fill(writer, sheetName, root, TransportReturn::kReturn);
}


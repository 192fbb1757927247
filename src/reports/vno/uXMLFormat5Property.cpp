/*
 * Turns the sheets of the property-tax return into the element tree under "Документ", one sheet
 * per call of FillIMUD, which picks the routine by a word in the sheet name. Section 1 adds an
 * item per filled row to "ИмущНД". Sections 2 and 3 then look up the item with their own territory
 * and hang one calculation object on it, so section 1 must be filled before them; without a
 * matching item they return and write nothing. The tree under root is what links one call to the
 * next.
 */
#include "reports/vno/uXMLFormat5Property.h"

#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/vno/uXMLFormat5.h"

using TaxXml::TElement;

namespace PropertyReturn {

constexpr auto S = TaxName;

void Title(TTaxReturnWriter& w, TElement& root)
{
    TElement& doc = root.Child(S("Документ"));
    for (const char* name : {"ДатаДок", "Период", "ОтчетГод", "КодНО", "НомКорр", "ПоМесту"})
        w.PutTextIfFilled([&]() -> TElement& { return doc; }, S(name));
    // The nested lambdas put off the Child calls until a value is to be written: svnp makes
    // "СвНП", and npul goes through svnp, so one filled "КПП" is enough to bring up both levels.
    // Calling Child directly here would leave empty elements for an empty sheet.
    auto svnp = [&]() -> TElement& { return doc.Child(S("СвНП")); };
    w.PutTextIfFilled(svnp, S("ОКВЭД"));
    w.PutTextIfFilled(svnp, S("Тлф"));
    auto npul = [&]() -> TElement& { return svnp().Child(S("НПЮЛ")); };
    w.PutTextIfFilled(npul, S("НаимОрг"), S("НПЮЛ_НаимОрг"));
    w.PutTextIfFilled(npul, S("ИННЮЛ"), S("ИНН"));
    w.PutTextIfFilled(npul, S("КПП"));
    auto signer = [&]() -> TElement& { return doc.Child(S("Подписант")); };
    auto fio = [&]() -> TElement& { return signer().Child(S("ФИО")); };
    for (const char* name : {"Фамилия", "Имя", "Отчество"})
        w.PutTextIfFilled(fio, S(name));
    w.PutTextIfFilled(signer, S("ПрПодп"));
    // A representative signs: his organisation and his document.
    const TElement* written = doc.FindChild(S("Подписант"));
    // The signer's kind is read back from the element just written, so this must stay after
    // "ПрПодп". FindChild is used instead of signer() because looking must not create a
    // "Подписант" that had nothing to hold.
    if (written && written->Text(S("ПрПодп")) == u"2") {
        auto pred = [&]() -> TElement& { return signer().Child(S("СвПред")); };
        w.PutTextIfFilled(pred, S("НаимОрг"), S("СвПред_НаимОрг"));
        w.PutTextIfFilled(pred, S("НаимДок"));
    }
}

// Child creates what is not there yet, so calling this already changes the tree; ItemOfTerritory
// uses FindChild for the same path because it only searches.
TElement& Body(TElement& root)
{
    return root.Child(S("Документ")).Child(S("ИмущНД"));
}

void Section1(TTaxReturnWriter& w, TElement& root)
{
    // Rows are independent: one without its budget code or territory is passed over and the later
    // ones are still read.
    for (int i = 1; i <= 7; ++i) {
        const QString n = QString::number(i);
        const QString kbk = w.GetSheetValue(S("КБК") + n), okato = w.GetSheetValue(S("ОКАТО") + n);
        if (kbk.isEmpty() || okato.isEmpty())
            continue;
        TElement& item = Body(root).Add();
        item.SetText(S("КБК"), kbk);
        item.SetText(S("ОКАТО"), okato);
        // The sum of a row is the difference of two cells whose tags end in 1 and 2. Row 3 reads
        // "НалПУ31" and "НалПУ32"; with 500 and 120 there "НалПУ" becomes 380. The result may be
        // negative, and the attribute is left out when both cells are empty.
        const QString due = S("НалПУ") + n + u'1', less = S("НалПУ") + n + u'2';
        if (!w.GetSheetValue(due).isEmpty() || !w.GetSheetValue(less).isEmpty())
            item.SetInt(S("НалПУ"), w.GetSheetInteger(due) - w.GetSheetInteger(less));
    }
}

// The section 1 item of the sheet's territory; none when the sheet names none or no item has it.
TElement* ItemOfTerritory(TTaxReturnWriter& w, TElement& root)
{
    const QString okato = w.GetSheetValue(S("ОКАТО"));
    if (okato.isEmpty() || w.GetSheetValue(S("ВидИмущ")).isEmpty())
        return nullptr;
    TElement* doc = root.FindChild(S("Документ"));
    TElement* body = doc ? doc->FindChild(S("ИмущНД")) : nullptr;
    if (!body)
        return nullptr;
    return body->List(S("СумНалПУ")).FindByText(S("ОКАТО"), okato);
}

// The tax of the period: the base, the tax, the advances and the relief; each when filled.
void TaxOfPeriod(TTaxReturnWriter& w, TElement& object, bool withPrevious)
{
    auto period = [&]() -> TElement& { return object.Child(S("НалПер")); };
    for (const char* name : {"НалБаза", "СумНалИсчисл", "СумАвИсчисл"})
        w.PutIntegerIfFilled(period, S(name));
    w.PutTextIfFilled(period, S("КодЛгУмен"));
    w.PutIntegerIfFilled(period, S("СумЛгУмен"));
    // Section 2 asks for this sum and section 3 does not.
    if (withPrevious)
        w.PutIntegerIfFilled(period, S("СумНалПред"));
}

void Section2(TTaxReturnWriter& w, TElement& root)
{
    TElement* item = ItemOfTerritory(w, root);
    if (!item)
        return;
    // Every sheet that found its item adds a new object, so several sheets of one territory stand
    // side by side under it.
    TElement& object = item->Child(S("РасОбДеятРФ")).Add();
    object.SetText(S("ВидИмущ"), w.GetSheetValue(S("ВидИмущ")));
    auto data = [&]() -> TElement& { return object.Child(S("ДанРас")); };
    w.PutIntegerIfFilled(data, S("СтИмущ"));
    w.PutTextIfFilled(data, S("КодНалЛьг"));
    w.PutIntegerIfFilled(data, S("СтИмущНеобл"));
    for (const char* name : {"ДолСт", "КодЛгПНС", "НалСтав"})
        w.PutTextIfFilled(data, S(name));
    // The residual value on the first of each month and at the year's end, each with its relief.
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << QStringLiteral("01%1").arg(month, 2, 10, QLatin1Char('0'));
    dates << QStringLiteral("3112");
    for (const QString& date : dates) {
        // The date is part of both the tag and the element name: for February the tag "СтОст0102"
        // fills the element "ОстСтом0102". A relief without a residual value on the same date is
        // not written, since the empty residual skips the month.
        const QString residual = S("СтОст") + date;
        if (w.GetSheetValue(residual).isEmpty())
            continue;
        TElement& month = data().Child(S("СтоимМес")).Child(S("ОстСтом") + date);
        month.SetInt(S("СтОст"), w.GetSheetInteger(residual));
        // The year-end relief has a shorter suffix than its residual value: "СтОст3112" goes with
        // "СтЛьгИмущ312", while "СтОст0102" goes with "СтЛьгИмущ0102".
        w.PutIntegerIfFilled([&]() -> TElement& { return month; }, S("СтЛьгИмущ"),
                             S("СтЛьгИмущ") + (date == u"3112" ? QStringLiteral("312") : date));
    }
    TaxOfPeriod(w, object, true);
}

// The real estate of foreign organisations: the same search, its own list; the kind of property
// selects the object but is not written.
void Section3(TTaxReturnWriter& w, TElement& root)
{
    TElement* item = ItemOfTerritory(w, root);
    if (!item)
        return;
    TElement& object = item->Child(S("РасОБНедИО")).Add();
    auto data = [&]() -> TElement& { return object.Child(S("ДанРас")); };
    w.PutIntegerIfFilled(data, S("СтИмущ"));
    w.PutTextIfFilled(data, S("КодНалЛьг"));
    w.PutIntegerIfFilled(data, S("СтИмущНеобл"));
    for (const char* name : {"ДолСт", "КодЛгПНС", "НалСтав", "КоэфК"})
        w.PutTextIfFilled(data, S(name));
    TaxOfPeriod(w, object, false);
}

}  // namespace PropertyReturn

void FillIMUD(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    // The first word found decides, and a sheet with none of the four writes nothing and raises no
    // note.
    if (sheetName.contains(TaxName("Титул")))
        PropertyReturn::Title(writer, root);
    else if (sheetName.contains(TaxName("Раздел_1")))
        PropertyReturn::Section1(writer, root);
    else if (sheetName.contains(TaxName("Раздел_2")))
        PropertyReturn::Section2(writer, root);
    else if (sheetName.contains(TaxName("Раздел_3")))
        PropertyReturn::Section3(writer, root);
}


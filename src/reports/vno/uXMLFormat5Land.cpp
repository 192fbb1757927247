/*
 * Fills the two land-tax forms with one set of functions; FillZEMA and FillZEMND differ in the
 * table they pass down. Fill picks the section by a part of the sheet's name. Section1 adds an
 * item per sheet and records in the writer's item index where each budget code landed, and
 * Section2 looks its code up there to hang a land plot on that place. The sheets of section 1 must
 * therefore stand before those of section 2 in the workbook.
 */
#include "reports/vno/uXMLFormat5Land.h"

#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/vno/uXMLFormat5.h"

#include <QDate>

#include <vector>

using TaxXml::TElement;

namespace LandReturn {

constexpr auto S = TaxName;

// The element of the sums under "Документ": "ЗемНалАв" of the advance calculation, "ЗемНалНД" of
// the return.
struct TLandFormat
{
    const char* Body;
    // The sums of the calculated tax: tag, attribute.
    std::vector<std::pair<const char*, const char*>> Sums;
};

// The same tag lands in different attributes: "П022803" is "СумАвУплат" in the advance calculation
// but "СумНалУплат" in the return, where "СумАвУплат" comes from "П022903".
const TLandFormat kAdvance = {"ЗемНалАв", {{"П022303", "СумАвИсчисл"}, {"П022803", "СумАвУплат"}}};
const TLandFormat kReturn = {"ЗемНалНД", {{"П022303", "СумНалИсчисл"}, {"П022803", "СумНалУплат"}, {"П022903", "СумАвУплат"}}};

}  // namespace LandReturn

void FillTitleSheet(TTaxReturnWriter& w, TElement& root)
{
    using LandReturn::S;
    TElement& doc = root.Child(S("Документ"));
    doc.SetText(S("ДатаДок"), w.Today.toString(QStringLiteral("dd.MM.yyyy")));
    for (const char* name : {"Период", "ОтчетГод", "КодНО"})
        w.PutText(doc, S(name));
    const QString correction = w.GetSheetValue(S("НомКорр"));
    doc.SetText(S("НомКорр"), correction.isEmpty() ? QStringLiteral("0") : correction);
    w.PutText(doc, S("ПоМесту"));
    TElement& svnp = doc.Child(S("СвНП"));
    w.PutText(svnp, S("ОКВЭД"));
    w.PutTextIfFilled([&]() -> TElement& { return svnp; }, S("Тлф"));
    // An organisation has ten digits, a person twelve.
    if (w.GetSheetValue(S("ИНН")).size() == 10) {
        TElement& ul = svnp.Child(S("НПЮЛ"));
        w.PutText(ul, S("НаимОрг"), S("НПЮЛ_НаимОрг"));
        w.PutText(ul, S("ИННЮЛ"), S("ИНН"));
        w.PutText(ul, S("КПП"));
    } else {
        TElement& fl = svnp.Child(S("НПФЛ"));
        w.PutText(fl, S("ИННФЛ"), S("ИНН"));
        TElement& fio = fl.Child(S("ФИО"));
        for (const char* name : {"Фамилия", "Имя", "Отчество"})
            w.PutText(fio, S(name));
    }
    TElement& signer = doc.Child(S("Подписант"));
    w.PutText(signer, S("ПрПодп"));
    // Reads back the mark just written. Whatever is not "1", an empty mark included, counts as
    // signed by a representative.
    if (signer.Text(S("ПрПодп")) != u"1") {
        // A representative signs.
        if (!w.GetSheetValue(S("Фамилия")).isEmpty()) {
            // For a representative the name element is made when the surname is filled; for the
            // other signer below it is made in any case, with empty texts if need be.
            TElement& fio = signer.Child(S("ФИО"));
            for (const char* name : {"Фамилия", "Имя", "Отчество"})
                w.PutText(fio, S(name));
        }
        TElement& pred = signer.Child(S("СвПред"));
        w.PutText(pred, S("НаимДок"));
        w.PutTextIfFilled([&]() -> TElement& { return pred; }, S("НаимОрг"), S("СвПред_НаимОрг"));
    } else {
        TElement& fio = signer.Child(S("ФИО"));
        for (const char* name : {"Фамилия", "Имя", "Отчество"})
            w.PutText(fio, S(name));
    }
}

namespace LandReturn {

void Section1(TTaxReturnWriter& w, TElement& root, const TLandFormat& format)
{
    TElement& body = root.Child(S("Документ")).Child(S(format.Body));
    // Added before the budget codes are looked at, so a sheet without any code still leaves an
    // item and takes up a position.
    TElement& sums = body.Add();
    const int q = body.Count() - 1;
    w.PutTextIfFilled([&]() -> TElement& { return sums; }, S("НаимСРП"), S("НаимСоглашения"));
    for (int i = 1; i <= 5; ++i) {
        const QString n = u'_' + QString::number(i);
        const QString kbk = w.GetSheetValue(S("КБК") + n);
        if (kbk.isEmpty())
            continue;
        TElement& code = sums.Add();
        // Stores the position of the item, not the number in the tag. If the first sheet has КБК_1
        // and КБК_3 filled, their entries are "0|0|" and "0|1|". Section2 splits this text, so
        // both places must keep the same layout.
        w.AddItemIndex(kbk, QStringLiteral("%1|%2|").arg(q).arg(sums.Count() - 1));
        code.SetText(S("КБК"), kbk);
        w.PutText(code, S("ОКАТО"), S("ОКАТО") + n);
        w.PutInteger(code, S("НалПУ"), S("НалПУ") + n);
    }
}

// "a" + "/" + "b" of two tags when both are filled, else "".
QString Share(TTaxReturnWriter& w, const char* numerator, const char* denominator)
{
    // "1" and "3" give "1/3"; with either missing the result is empty rather than half a fraction.
    const QString a = w.GetSheetValue(S(numerator)), b = w.GetSheetValue(S(denominator));
    return a.isEmpty() || b.isEmpty() ? QString() : a + u'/' + b;
}

// A relief: its code and its integer sum under the element.
void Relief(TTaxReturnWriter& w, TElement& parent, const char* element, const char* codeTag, const char* sumAttribute, const char* sumTag)
{
    // The element is written for an unused relief too, with an empty code and the sum 0.
    TElement& relief = parent.Child(S(element));
    w.PutText(relief, S("КодНалЛьгот"), S(codeTag));
    w.PutInteger(relief, S(sumAttribute), S(sumTag));
}

void Section2(TTaxReturnWriter& w, TElement& root, const TLandFormat& format)
{
    const QString code = w.GetSheetValue(S("П020103"));
    if (code.isEmpty())
        return;
    // A plot whose budget code was not recorded by an earlier section 1 sheet is left out without
    // a note. When several section 1 items share a code, the plot goes to the first of them.
    const std::optional<QString> position = w.ItemIndex(code);
    if (!position)
        return;
    const QStringList fields = position->split(u'|');
    bool okQ = false, okR = false;
    // value() gives an empty string for a missing field and toInt then reports failure, so a
    // malformed position skips the plot instead of reaching Item with a wrong index.
    const int q = fields.value(0).toInt(&okQ), r = fields.value(1).toInt(&okR);
    if (!okQ || !okR)
        return;
    // Follows the stored position: item q under the body, budget code r inside it, then a new plot
    // at the end. For "0|1|" that is the second code of the first section 1 sheet.
    TElement& plot = root.Child(S("Документ")).Child(S(format.Body)).Item(q).Item(r).Add();
    w.PutText(plot, S("НомКадастрЗУ"));
    w.PutText(plot, S("КатегорЗем"), S("П020303"));
    w.PutTextIfFilled([&]() -> TElement& { return plot; }, S("ПерСтр"), S("П020403"));
    w.PutText(plot, S("СтКадастрЗУ"), S("П020503"));
    const QString share = Share(w, "П020603", "П020604");
    // An incomplete share leaves the attribute out here, while "ДоляПлЗУ" further down is written
    // even when its text is empty.
    if (!share.isEmpty())
        plot.SetText(S("ДоляЗУ"), share);
    w.PutText(plot, S("НалСтав"), S("П022003"));

    TElement& base = plot.Child(S("ОпрНалБаза"));
    // Left out when empty, unlike the sums written by PutInteger, which become 0.
    w.PutIntegerIfFilled([&]() -> TElement& { return base; }, S("КолМесЛьгот"), S("П021703"));
    w.PutText(base, S("К1"), S("П021803"));
    w.PutInteger(base, S("НалБаза"), S("П021903"));
    Relief(w, base, "Льгот387_2Сум", "П020703", "СумНеОбл", "П020803");
    Relief(w, base, "Льгот391_5", "П020903", "СумНеОбл", "П021003");
    TElement& area = base.Child(S("Льгот387_2Пл"));
    w.PutText(area, S("КодНалЛьгот"), S("П021103"));
    area.SetText(S("ДоляПлЗУ"), Share(w, "П021203", "П021204"));
    Relief(w, base, "Льгот387_2Осв", "П021303", "СумЛьг", "П021403");
    Relief(w, base, "Льгот395", "П021503", "СумЛьг", "П021603");

    TElement& tax = plot.Child(S("СумНалИсчисл"));
    w.PutInteger(tax, S("КолМесВлЗУ"), S("П022103"));
    w.PutText(tax, S("К2"), S("П022203"));
    // The table decides which sums are written and under which names, so this loop is the one
    // place in the section where the two forms part.
    for (const auto& [tag, attribute] : format.Sums)
        w.PutInteger(tax, S(attribute), S(tag));
    Relief(w, tax, "Льгот387_2УмСум", "П022403", "СумЛьг", "П022503");
    Relief(w, tax, "Льгот387_2СнСтав", "П022603", "СумЛьг", "П022703");
}

void Fill(TTaxReturnWriter& writer, const QString& sheetName, TElement& root, const TLandFormat& format)
{
    // A sheet whose name holds none of these parts adds nothing to the return, without a note or a
    // fault.
    if (sheetName.contains(S("Титульный_Лист")))
        FillTitleSheet(writer, root);
    else if (sheetName.contains(S("Разд_1")))
        Section1(writer, root, format);
    else if (sheetName.contains(S("Разд_2")))
        Section2(writer, root, format);
}

}  // namespace LandReturn

void FillZEMA(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    LandReturn::Fill(writer, sheetName, root, LandReturn::kAdvance);
}

void FillZEMND(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    LandReturn::Fill(writer, sheetName, root, LandReturn::kReturn);
}


/*
 * Fills the VAT return under "Документ"/"НДС", one sheet per call of FillNDS, which finds the
 * routine in a table of sheet-name words. The section routines here do not look up what another
 * has written: each reaches its place from root through Vat, and both appendices write below the
 * same "СумУпл164" as section 3. Sections 2, 3, 5 and 6 and appendix 1 test a guard tag first and
 * leave a note in place of output when it is empty. Numbered rows run to a fixed limit, and an
 * empty row is skipped without ending the table.
 */
#include "reports/vno/uXMLFormat5Vat.h"

#include "reports/taxformats/uTaxXmlModel.h"
#include "reports/vno/uXMLFormat5.h"
#include "reports/vno/uXMLFormat5Land.h"

#include <QRegularExpression>

using TaxXml::TElement;

namespace {

constexpr auto S = TaxName;

// The tag of row k of a table: "КодОпер_01".
QString Row(const char* tag, int k)
{
    return S(tag) + QStringLiteral("_%1").arg(k, 2, 10, QLatin1Char('0'));
}

// Tests the text and not the number, so a cell holding "0" counts as filled.
bool Filled(const TTaxReturnWriter& w, const QString& tag)
{
    return !w.GetSheetValue(tag).isEmpty();
}

// Creates both levels when they are missing, so the guards of the sections come before the first
// call; a sheet that is turned away then leaves no empty element behind.
TElement& Vat(TElement& root)
{
    return root.Child(S("Документ")).Child(S("НДС"));
}

// Section 1: the tax to pay ("П0104003") or, negated, to refund ("П0105003"); the refund wins.
void Section1(TTaxReturnWriter& w, TElement& root)
{
    TElement& sums = Vat(root).Child(S("СумУплНП"));
    w.PutText(sums, S("ОКАТО"));
    w.PutText(sums, S("КБК"));
    w.PutIntegerIfFilled([&]() -> TElement& { return sums; }, S("СумПУ_173.5"));
    const bool pay = Filled(w, S("П0104003")), refund = Filled(w, S("П0105003"));
    // Both sums go to the same attribute, so the order of the two tests is what lets the refund
    // win: with 1000 to pay and 300 to refund, 1000 is set first and then replaced by -300.
    // Swapping them would reverse the result and contradict the note below.
    if (pay)
        sums.SetInt(S("СумПУ_173.1"), w.GetSheetInteger(S("П0104003")));
    if (refund)
        sums.SetInt(S("СумПУ_173.1"), -w.GetSheetInteger(S("П0105003")));
    if (pay && refund)
        w.NoteSheet(QStringLiteral("заполнены и сумма к уплате (П0104003), и сумма к возмещению (П0105003); "
                                   "в декларацию записана сумма к возмещению"));
}

// The seller's name without dashes, its words joined by one blank.
QString SellerName(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString n = name;
    // Dashes become blanks before the blanks are joined, so "А - Б" turns into three blanks in a
    // row and then into "А Б". The other order would leave the extra blanks in.
    n.replace(u'-', u' ');
    return n.replace(blanks, QStringLiteral(" ")).trimmed();
}

void Section2(TTaxReturnWriter& w, TElement& root)
{
    if (!Filled(w, S("Лист"))) {
        w.NoteSheet(QStringLiteral("не заполнен номер листа («Лист»), раздел 2 не выгружен"));
        return;
    }
    // List(...).Add() starts another "СумУплНА" for each sheet, whereas Child(...) followed by
    // Add(), as in appendix 2, adds a row inside one shared element.
    TElement& payment = Vat(root).List(S("СумУплНА")).Add();
    w.PutTextIfFilled([&]() -> TElement& { return payment; }, S("КППИно"));
    for (const char* name : {"КБК", "ОКАТО"})
        w.PutText(payment, S(name));
    w.PutInteger(payment, S("СумИсчисл"));
    w.PutText(payment, S("КодОпер"));
    for (const char* name : {"СумИсчислОтгр", "СумИсчислОпл", "СумИсчислНА"})
        w.PutIntegerIfFilled([&]() -> TElement& { return payment; }, S(name));
    const QString name = SellerName(w.GetSheetValue(S("НаимПрод")));
    const QString inn = w.GetSheetValue(S("ИННПрод"));
    // The length of the INN alone chooses the form: ten characters make the seller an organisation
    // with its name in one attribute. Any other length, an empty cell included, makes him a person
    // whose name goes through PutFullName.
    if (inn.size() == 10) {
        TElement& seller = payment.Child(S("СведПродЮЛ"));
        seller.SetText(S("НаимПрод"), name);
        seller.SetText(S("ИННЮЛПрод"), inn);
    } else {
        TElement& seller = payment.Child(S("СведПродФЛ"));
        seller.SetText(S("ИННФЛПрод"), inn);
        PutFullName(seller.Child(S("ФИОПрод")), name);
    }
}

// The lines 01 … 08 of section 3: the tax base and the tax of each rate.
const char* const kTaxedLines[] = {"РеалТов18", "РеалТов10", "РеалТов118", "РеалТов110", "РеалПредИК", "ВыпСМРСоб", "ОплПредПост", "ОплНОТовар"};

// "СумУпл164" and its "НалПУ164" are written whenever the guard passes; the blocks for the taxed
// sums and the deductions come up only with their first filled value.
void Section3(TTaxReturnWriter& w, TElement& root)
{
    if (!Filled(w, S("Лист"))) {
        w.NoteSheet(QStringLiteral("не заполнен номер листа («Лист»), раздел 3 не выгружен"));
        return;
    }
    TElement& tax = Vat(root).Child(S("СумУпл164"));
    // The total comes from one of two cells, the first having priority; the second is read
    // whenever the first is empty, even if it is empty too.
    const QString total = Filled(w, S("П0323005")) ? S("П0323005") : S("П0324005");
    tax.SetInt(S("НалПУ164"), w.GetSheetInteger(total));
    auto taxed = [&]() -> TElement& { return tax.Child(S("СумНалОб")); };
    w.PutIntegerIfFilled(taxed, S("НалВосстОбщ"));
    for (int line = 1; line <= 8; ++line) {
        const QString number = QStringLiteral("%1").arg(line, 2, 10, QLatin1Char('0'));
        const QString base = S("П03") + number + QStringLiteral("003"), sum = S("П03") + number + QStringLiteral("005");
        // One filled cell of the pair is enough for the line, and then both attributes are put.
        if (!Filled(w, base) && !Filled(w, sum))
            continue;
        TElement& child = taxed().Child(S(kTaxedLines[line - 1]));
        w.PutInteger(child, S("НалБаза"), base);
        w.PutInteger(child, S("СумНал"), sum);
    }
    // Either of these two sums opens the element; "СумНалВс" filled alone does not, and is then
    // not written.
    if (Filled(w, S("СумНалСтав0")) || Filled(w, S("СумНал170"))) {
        TElement& restored = taxed().Child(S("СумНалВосст"));
        for (const char* name : {"СумНалВс", "СумНалСтав0", "СумНал170"})
            w.PutIntegerIfFilled([&]() -> TElement& { return restored; }, S(name));
    }
    auto deducted = [&]() -> TElement& { return tax.Child(S("СумНалВыч")); };
    for (const char* name : {"НалВычОбщ", "НалПредНППок", "НалИсчСМР", "НалИсчПрод", "НалУплПокНА"})
        w.PutIntegerIfFilled(deducted, S(name));
    // Goes through deducted(), so one filled value here also creates "СумНалВыч" when none of the
    // sums above did.
    for (const char* name : {"НалВыч171Общ", "НалВычКапСтр"})
        w.PutIntegerIfFilled([&]() -> TElement& { return deducted().Child(S("НалВыч171")); }, S(name));
    for (const char* name : {"НалВычВс", "НалУплТО", "НалУплНО"})
        w.PutIntegerIfFilled([&]() -> TElement& { return deducted().Child(S("НалВычТамож")); }, S(name));
}

void Appendix1(TTaxReturnWriter& w, TElement& root)
{
    if (!Filled(w, S("КодОпНедв"))) {
        w.NoteSheet(QStringLiteral("не заполнен код операции по объекту недвижимости («КодОпНедв»), приложение 1 не выгружено"));
        return;
    }
    // Each sheet describes one object of real estate and adds its own "СумВосУпл", creating
    // "СумУпл164" if section 3 has not done so yet.
    TElement& object = Vat(root).Child(S("СумУпл164")).List(S("СумВосУпл")).Add();
    for (const char* name : {"НаимНедв", "КодОпНедв", "ДатаВводОН", "ДатаНачАмОтч"})
        w.PutText(object, S(name));
    for (const char* name : {"СтВводОН", "НалВычОН"})
        w.PutInteger(object, S(name));
    TElement& address = object.Child(S("АдрМННед"));
    w.PutTextIfFilled([&]() -> TElement& { return address; }, S("Индекс"));
    w.PutText(address, S("КодРегион"));
    for (const char* name : {"Район", "Город", "НаселПункт", "Улица", "Дом", "Корпус", "Кварт"})
        w.PutTextIfFilled([&]() -> TElement& { return address; }, S(name));
    // The year decides whether a row exists: date, share or tax filled without "ГодОтч" is not
    // written. A gap does not end the table, so years in rows 1 and 3 give two elements.
    for (int k = 1; k <= 10; ++k) {
        if (!Filled(w, Row("ГодОтч", k)))
            continue;
        TElement& year = object.Add();
        year.SetText(S("ГодОтч"), w.GetSheetValue(Row("ГодОтч", k)));
        for (const char* name : {"ДатаИсп170", "ДоляНеОбл"})
            w.PutTextIfFilled([&]() -> TElement& { return year; }, S(name), Row(name, k));
        w.PutIntegerIfFilled([&]() -> TElement& { return year; }, S("НалГод"), Row("НалГод", k));
    }
}

void Appendix2(TTaxReturnWriter& w, TElement& root)
{
    for (int k = 1; k <= 23; ++k) {
        if (!Filled(w, Row("КППИнУч", k)))
            continue;
        // The whole path is taken inside the loop, after the test, so a sheet without any
        // "КППИнУч" creates nothing, not even "СумУпл164".
        TElement& unit = Vat(root).Child(S("СумУпл164")).Child(S("СумВычИн")).Add();
        unit.SetText(S("КППИнУч"), w.GetSheetValue(Row("КППИнУч", k)));
        for (const char* name : {"СумНалИсч", "СумНалВыч"})
            w.PutIntegerIfFilled([&]() -> TElement& { return unit; }, S(name), Row(name, k));
    }
}

void Section4(TTaxReturnWriter& w, TElement& root)
{
    bool any = false;
    for (int k = 1; k <= 17; ++k) {
        // The tax base opens a row; an operation code standing alone does not.
        if (!Filled(w, Row("НалБаза", k)))
            continue;
        TElement& operation = Vat(root).Child(S("НалПодтв0")).Add();
        w.PutText(operation, S("КодОпер"), Row("КодОпер", k));
        w.PutInteger(operation, S("НалБаза"), Row("НалБаза", k));
        for (const char* name : {"НалВычПод", "НалНеПод", "НалВосст"})
            w.PutIntegerIfFilled([&]() -> TElement& { return operation; }, S(name), Row(name, k));
        any = true;
    }
    // The total is an attribute of the element that holds the rows, and asking for that element
    // would create it. The flag keeps a sheet without rows from leaving a "НалПодтв0" with nothing
    // but a total.
    if (any)
        w.PutInteger(Vat(root).Child(S("НалПодтв0")), S("СумУменИтог"));
    else
        w.NoteSheet(QStringLiteral("не заполнена ни одна строка раздела 4"));
}

void Section5(TTaxReturnWriter& w, TElement& root)
{
    if (!Filled(w, S("ОтчетГод"))) {
        w.NoteSheet(QStringLiteral("не заполнен отчетный год («ОтчетГод»), раздел 5 не выгружен"));
        return;
    }
    // One sheet is one earlier period, so each adds its own "НалВычПред0" and its rows go into
    // that one.
    TElement& period = Vat(root).List(S("НалВычПред0")).Add();
    w.PutText(period, S("ОтчетГод"));
    w.PutText(period, S("Период"));
    for (const char* name : {"СумУменПод", "СумУменНеПод"})
        w.PutIntegerIfFilled([&]() -> TElement& { return period; }, S(name));
    for (int k = 1; k <= 17; ++k) {
        // The confirmed and unconfirmed halves of a row are judged apart. With only
        // "НалБазаНеПод_04" filled, row 4 gets its operation code, "НалБазаНеПод" and
        // "НалВычНеПод", and nothing of the confirmed pair.
        const bool confirmed = Filled(w, Row("НалБазаПод", k)), unconfirmed = Filled(w, Row("НалБазаНеПод", k));
        if (!confirmed && !unconfirmed)
            continue;
        TElement& operation = period.Add();
        w.PutText(operation, S("КодОпер"), Row("КодОпер", k));
        if (confirmed)
            for (const char* name : {"НалБазаПод", "НалВычПод"})
                w.PutInteger(operation, S(name), Row(name, k));
        if (unconfirmed)
            for (const char* name : {"НалБазаНеПод", "НалВычНеПод"})
                w.PutInteger(operation, S(name), Row(name, k));
    }
}

void Section6(TTaxReturnWriter& w, TElement& root)
{
    if (!Filled(w, S("НалБазаИт"))) {
        w.NoteSheet(QStringLiteral("не заполнена итоговая налоговая база («НалБазаИт»), раздел 6 не выгружен"));
        return;
    }
    TElement& unconfirmed = Vat(root).Child(S("НалНеПодтв0"));
    w.PutInteger(unconfirmed, S("НалБазаИт"));
    w.PutInteger(unconfirmed, S("СумНал164Ит"));
    w.PutIntegerIfFilled([&]() -> TElement& { return unconfirmed; }, S("НалВычНеПодИт"));
    // The same choice between two cells as in section 3: "П0602004" if filled, otherwise
    // "П0603004".
    const QString total = Filled(w, S("П0602004")) ? S("П0602004") : S("П0603004");
    unconfirmed.SetInt(S("НалИсчислИт"), w.GetSheetInteger(total));
    // The guard above looks at the total base only, so the element may stand with its totals and
    // no rows.
    for (int k = 1; k <= 17; ++k) {
        if (!Filled(w, Row("НалБаза", k)))
            continue;
        TElement& operation = unconfirmed.Add();
        w.PutText(operation, S("КодОпер"), Row("КодОпер", k));
        w.PutInteger(operation, S("НалБаза"), Row("НалБаза", k));
        w.PutInteger(operation, S("СумНал164"), Row("СумНал164", k));
        w.PutIntegerIfFilled([&]() -> TElement& { return operation; }, S("НалВычНеПод"), Row("НалВычНеПод", k));
    }
}

void Section7(TTaxReturnWriter& w, TElement& root)
{
    auto untaxed = [&]() -> TElement& { return Vat(root).Child(S("ОперНеНал")); };
    w.PutIntegerIfFilled(untaxed, S("ОплПостСв6Мес"));
    for (int k = 1; k <= 21; ++k) {
        // Here the operation code opens the row, not a tax base as in sections 4 and 6.
        if (!Filled(w, Row("КодОпер", k)))
            continue;
        // untaxed() is called anew for each row but leads to the same "ОперНеНал", so the rows
        // gather in one element. A sheet with neither a row nor "ОплПостСв6Мес" leaves the tree as
        // it was, and no note is made.
        TElement& operation = untaxed().Add();
        w.PutText(operation, S("КодОпер"), Row("КодОпер", k));
        for (const char* name : {"СтРеалТов", "СтПриобТов", "НалНеВыч"})
            w.PutInteger(operation, S(name), Row(name, k));
    }
}

using TSectionFill = void (*)(TTaxReturnWriter&, TElement&);

// The words of the sheet names, tried in this order.
const std::pair<const char*, TSectionFill> kSections[] = {
    {"Титульный_лист", FillTitleSheet}, {"Раздел_1", Section1},     {"Раздел_2", Section2},
    {"Раздел_3", Section3},             {"Приложение_1", Appendix1}, {"Приложение_2", Appendix2},
    {"Раздел_4", Section4},             {"Раздел_5", Section5},     {"Раздел_6", Section6},
    {"Раздел_7", Section7},
};

}  // namespace

void FillNDS(TTaxReturnWriter& writer, const QString& sheetName, TElement& root)
{
    // The words are looked for anywhere in the name and the first hit ends the search, so a sheet
    // is filled by one routine. A longer word that contains another, such as "Раздел_10", would
    // have to stand ahead of "Раздел_1" in the table.
    for (const auto& [word, fill] : kSections)
        if (sheetName.contains(S(word))) {
            fill(writer, root);
            return;
        }
    writer.NoteSheet(QStringLiteral("в имени листа нет раздела декларации, лист не выгружен"));
}

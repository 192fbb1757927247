/*
 * Builds a filled-in return for one format by walking its class table, so a format added to the
 * tables gets a sample with no code of its own. BuildSample makes the root with its file
 * identifier, Fill then writes every member of every class it reaches, and BuildSample finally
 * restores the requisites that Fill has overwritten. Values come from a fixed table keyed by
 * attribute name; other values are derived from one counter that runs through the whole tree. The
 * order matters: a requisite set before Fill and not put back afterwards would hold filler text.
 */
#include "reports/taxformats/uTaxXmlSample.h"

#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlSave.h"

#include <QHash>

namespace TaxXml {

namespace {

// Values of the attributes whose shape matters; the other texts get a text of their own.
const QHash<QString, QString>& SampleTexts()
{
    // Built on the first call and shared afterwards. The key is the attribute name alone, so one
    // name gets the same value in every class and format. Only members of kind Text are looked up
    // here; dates and integers are generated in Fill whatever their name.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("ИННЮЛ"), QStringLiteral("7701234567")},
        {QStringLiteral("КПП"), QStringLiteral("770101001")},
        {QStringLiteral("КППИно"), QStringLiteral("770201001")},
        {QStringLiteral("КППИнУч"), QStringLiteral("770301001")},
        {QStringLiteral("ИННФЛ"), QStringLiteral("770123456789")},
        {QStringLiteral("ИННПрод"), QStringLiteral("5012345678")},
        {QStringLiteral("КодНО"), QStringLiteral("7701")},
        {QStringLiteral("ОтчетГод"), QStringLiteral("2025")},
        {QStringLiteral("ГодПериодОтч"), QStringLiteral("2025")},
        {QStringLiteral("ГодОтч"), QStringLiteral("2025")},
        {QStringLiteral("Период"), QStringLiteral("21")},
        {QStringLiteral("ПериодОтч"), QStringLiteral("21")},
        {QStringLiteral("НомКорр"), QStringLiteral("0")},
        {QStringLiteral("ПоМесту"), QStringLiteral("214")},
        {QStringLiteral("ПрПодп"), QStringLiteral("1")},
        {QStringLiteral("ВидДок"), QStringLiteral("1")},
        {QStringLiteral("ОКВЭД"), QStringLiteral("46.90")},
        {QStringLiteral("Тлф"), QStringLiteral("+7 495 123-45-67")},
        {QStringLiteral("E-mail"), QStringLiteral("buh@vektor.example")},
        {QStringLiteral("ОКАТО"), QStringLiteral("45286585000")},
        {QStringLiteral("КБК"), QStringLiteral("18210602010021000110")},
        {QStringLiteral("НаимОрг"), QStringLiteral("ООО \"Вектор & К\" <опт>\tфилиал")},
        {QStringLiteral("Фамилия"), QStringLiteral("Иванова")},
        {QStringLiteral("Имя"), QStringLiteral("Анна")},
        {QStringLiteral("Отчество"), QStringLiteral("Петровна")},
        {QStringLiteral("ДолжОтв"), QStringLiteral("Главный бухгалтер")},
        {QStringLiteral("КодОпер"), QStringLiteral("1010401")},
        {QStringLiteral("НалСтав"), QStringLiteral("2.2")},
        {QStringLiteral("НалСтавка"), QStringLiteral("25.00")},
        {QStringLiteral("К1"), QStringLiteral("1.0000")},
        {QStringLiteral("К2"), QStringLiteral("0.5000")},
        {QStringLiteral("Коэф3623"), QStringLiteral("1.1")},
        {QStringLiteral("ДолСт"), QStringLiteral("1/2")},
        {QStringLiteral("Индекс"), QStringLiteral("125009")},
        {QStringLiteral("Город"), QStringLiteral("Москва")},
        {QStringLiteral("НалБаза"), QStringLiteral("150.00")},
        {QStringLiteral("ОКЕИНалБаза"), QStringLiteral("251")},
        {QStringLiteral("КодВидТС"), QStringLiteral("51000")},
        {QStringLiteral("МаркаТС"), QStringLiteral("ГАЗ 3302")},
        {QStringLiteral("РегЗнакТС"), QStringLiteral("А123ВС77")},
        {QStringLiteral("ИдНомТС"), QStringLiteral("XTH33020012345678")},
        {QStringLiteral("НомКадастрЗУ"), QStringLiteral("77:01:0001001:1234")},
        {QStringLiteral("КодРегион"), QStringLiteral("77")},
        {QStringLiteral("ТипНП"), QStringLiteral("1")},
        {QStringLiteral("КварталИсч"), QStringLiteral("1")},
        {QStringLiteral("ВидПлат"), QStringLiteral("1")},
        {QStringLiteral("Срок"), QStringLiteral("28.04.2025")},
        {QStringLiteral("СтавНалВсего"), QStringLiteral("20.0")},
        {QStringLiteral("СтавНалФБ"), QStringLiteral("2.0")},
        {QStringLiteral("СтавНалСуб"), QStringLiteral("18.0")},
        {QStringLiteral("СтавНалСуб284"), QStringLiteral("13.5")},
        {QStringLiteral("СтавНалСубРФ"), QStringLiteral("17.5")},
        {QStringLiteral("ДоляНалБаз"), QStringLiteral("37.512345")},
        {QStringLiteral("ПроцДохРазмРез"), QStringLiteral("12.5")},
        {QStringLiteral("Год"), QStringLiteral("2023")},
        {QStringLiteral("КППОП"), QStringLiteral("770501001")},
        {QStringLiteral("ОбРасч"), QStringLiteral("1")},
        {QStringLiteral("ОбязУплНалОП"), QStringLiteral("1")},
        {QStringLiteral("МетодНачАморт"), QStringLiteral("1")},
        {QStringLiteral("ФормРеорг"), QStringLiteral("1")},
        {QStringLiteral("ВидДив"), QStringLiteral("1")},
        {QStringLiteral("ВидДоход"), QStringLiteral("1")},
        {QStringLiteral("ВидОпер"), QStringLiteral("1")},
        {QStringLiteral("НалПер"), QStringLiteral("34")},
        {QStringLiteral("НаимПолуч"), QStringLiteral("ЗАО \"Альфа\"")},
        {QStringLiteral("КодВидПост"), QStringLiteral("010")},
        {QStringLiteral("СрокИспол"), QStringLiteral("31.12.2026")},
        {QStringLiteral("КодВидДоход"), QStringLiteral("100")},
        {QStringLiteral("КодВидРасход"), QStringLiteral("200")},
    };
    return texts;
}

// Depth first, in the table's member order. Attributes are set unconditionally, so a value that
// was already there is replaced. Children are created on the way down, therefore the recursion
// ends only while no class of a format contains itself, directly or through its children.
void Fill(const TFormatInfo& info, TElement& element, int& counter)
{
    for (const TMember& m : element.Class().Members) {
        switch (m.Kind) {
        case TMemberKind::Text: {
            const auto it = SampleTexts().constFind(m.Name);
            // The counter moves only when a value is generated, not when the table supplies one.
            // With the counter at 6, an attribute "Прим" missing from the table becomes "Значение
            // Прим №7", so two generated texts never coincide and a swapped value shows up in the
            // output.
            element.SetText(m.Name, it != SampleTexts().constEnd() ? *it : QStringLiteral("Значение %1 №%2").arg(m.Name).arg(++counter));
            break;
        }
        case TMemberKind::Date:
            // The remainder is 0 to 18, so the day runs from 10 to 28: always two digits without
            // padding and always a real day of April. Counter 18 gives 28.04.2025, counter 19
            // gives 10.04.2025.
            element.SetText(m.Name, QStringLiteral("%1.04.2025").arg(10 + (++counter % 19)));
            break;
        case TMemberKind::Integer:
            // Counter 5 gives 5000; each integer differs from the others of the sample.
            element.SetInt(m.Name, 1000 * (++counter));
            break;
        case TMemberKind::Child:
            // Child creates the element when it is absent, which is how optional elements are
            // reached too. Where a class offers alternatives as separate children, all of them are
            // filled.
            Fill(info, element.Child(m.Name), counter);
            break;
        case TMemberKind::List:
        case TMemberKind::Items: {
            TList list = element.List(m.Name);
            // Only the root has no parent, so a list directly under it is brought to one item and
            // a list further down to two.
            const int items = element.Parent() == nullptr ? 1 : 2;
            // Counting starts from the items already there: a list holding one item below the root
            // gets one more, and a list that is already long enough is left at its length.
            for (int i = list.Count(); i < items; ++i)
                list.Add();
            // Runs to the list's real count, not to the target, so items that existed before are
            // filled as well.
            for (int i = 0; i < list.Count(); ++i)
                Fill(info, list.Item(i), counter);
            break;
        }
        }
    }
}

}  // namespace

// The argument must be an element of Formats() itself, not a copy: its place is computed as the
// distance from the first element, and a copy would give a meaningless number.
std::unique_ptr<TElement> BuildSample(const TFormatInfo& info)
{
    // The GUID's last digits tell the formats apart: the profit-tax versions share "NO_PRIB", and
    // their samples written to one folder keep names of their own.
    const auto place = &info - Formats().data();
    // Two hexadecimal digits padded with zero: place 2 gives "02", place 10 gives "0A". They
    // complete the last group from ten digits to the twelve that the save's check of the
    // identifier requires, and the upper case is needed by the same check.
    const QString guid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1") + QStringLiteral("%1").arg(place, 2, 16, QChar(u'0')).toUpper();
    // The office code, INN and KPP repeat the values of SampleTexts, so the identifier agrees with
    // the attributes inside the return.
    std::unique_ptr<TElement> root = NewReturn(info, BuildTaxFileId(info.Code, QStringLiteral("7701"), QStringLiteral("7701234567"),
                                                                    QStringLiteral("770101001"), QDate(2025, 4, 21), guid));
    // The requisites the writer set keep their values: only what is still missing is filled.
    const QString fileId = root->Text(QStringLiteral("ИдФайл"));
    const QString program = root->Text(QStringLiteral("ВерсПрог"));
    int counter = 0;
    Fill(info, *root, counter);
    // Neither name is in SampleTexts, so Fill has put generated text over both. Without this step
    // the save would refuse the sample for its file identifier.
    root->SetText(QStringLiteral("ИдФайл"), fileId);
    root->SetText(QStringLiteral("ВерсПрог"), program);
    // The save compares this with the format's version as exact text.
    root->SetText(QStringLiteral("ВерсФорм"), info.VersForm);
    // These two belong to the formats with a document list. Fill left a multiple of 1000 in
    // "КолДок", which the format's own number replaces here.
    if (info.DocumentList()) {
        root->SetText(QStringLiteral("ТипИнф"), info.TipInf);
        root->SetInt(QStringLiteral("КолДок"), info.KolDok);
    }
    // The code sits on the document itself or on a child named by KndElement, depending on the
    // format. It is set last because the save accepts only the format's own value.
    for (TElement* document : ReturnDocuments(*root))
        (info.DocumentList() ? document->Child(info.KndElement) : *document).SetText(QStringLiteral("КНД"), info.Knd);
    return root;
}

}  // namespace TaxXml

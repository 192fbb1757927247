// The profit-tax return in its three versions: the 5.01 filler's insert at the list's count and
// the 5.02 filler's add, with the file in the format's order either way; "ФедБдж"/"СубБдж" of one
// class per parent; "РасчНал" found again by its "ТипНП" without adding one; the names, types and
// classes where the versions differ; the tables of 5.02 and 5.03 as changes of the earlier ones;
// the shared "NO_PRIB" file name; and bad input refused with the element and attribute.

#include "tTaxXmlFiles.h"

#include "reports/taxformats/uNO_PRIB_1_002_00_05_01_03.h"
#include "reports/taxformats/uNO_PRIB_1_002_00_05_02_01.h"
#include "reports/taxformats/uNO_PRIB_1_002_00_05_03_01.h"
#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlSave.h"
#include "reports/taxformats/uTaxXmlTables.h"

#include "core/util/uTextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace TaxXml;
using namespace tTaxXmlFiles;

// The tests stand in a namespace of their own: the test program is built as one unit with the
// other test files, whose helpers bear the same names.
namespace tProfit {

// Held constant because the file name tests compare whole names, and because two returns built
// with it get the same identifier, so saving both into one folder targets the same file.
const QString kGuid = QStringLiteral("1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809");

// Gives the names in the tree's order and with repeats, so one comparison checks both the order
// and the number of children. Attributes are not among them, which lets tests show that setting an
// attribute created no element.
QStringList Names(const TElement& e)
{
    QStringList names;
    for (const auto& c : e.Children())
        names << c->Name();
    return names;
}

// An element reached by a path below the root; "Name[n]" takes item n (from 1) of a list, adding
// the items up to it.
TElement& Reach(TElement& root, const QString& path)
{
    // The pointer walks down the tree that root owns, so the reference returned is good for as
    // long as that root lives.
    TElement* e = &root;
    for (const QString& step : path.split(u'/')) {
        const qsizetype bracket = step.indexOf(u'[');
        if (bracket < 0) {
            // Child creates a missing element, so a path need not exist beforehand. Reaching for
            // something therefore changes the tree; a test that asks whether an element is absent
            // has to use FindChild instead.
            e = &e->Child(step);
            continue;
        }
        TList list = e->List(step.left(bracket));
        // For "РасчНал[1]" the bracket is at index 7, mid(8) gives "1]" and chopped(1) leaves "1",
        // so n is 1 and the step ends at Item(0). The number must be 1 or more: text that is not a
        // number gives 0 and would ask for item -1.
        const int n = step.mid(bracket + 1).chopped(1).toInt();
        // Adds just the shortfall, so reaching the same path a second time returns the same item.
        // The tests on bad input need this to overwrite a value they set a moment earlier.
        while (list.Count() < n)
            list.Add();
        // The list is a local handle that ends with this pass of the loop, while the item lives on
        // in the tree, so its address can be carried to the next step.
        e = &list.Item(n - 1);
    }
    return *e;
}

// A profit-tax return of the code with its requisites, as the writer starts it.
std::unique_ptr<TElement> Return(const char* code)
{
    const TFormatInfo& info = FormatByCode(QString::fromLatin1(code));
    // The authority code, ИНН, КПП and date fixed here also make up the file name: they appear as
    // 7714, 7714123456771401001 and 20250420 in the names expected below. A change here has to be
    // made there too.
    auto root = NewReturn(info, BuildTaxFileId(info.Code, QStringLiteral("7714"), QStringLiteral("7714123456"), QStringLiteral("771401001"),
                                               QDate(2025, 4, 20), kGuid));
    TElement& doc = root->Child(QStringLiteral("Документ"));
    doc.SetText(QStringLiteral("ОтчетГод"), QStringLiteral("2024"));
    // The authority code and the organisation's ИНН and КПП are required when saving, so a return
    // without them is refused. The test of bad input blanks them one at a time.
    doc.SetText(QStringLiteral("КодНО"), QStringLiteral("7714"));
    TElement& ul = doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ"));
    ul.SetText(QStringLiteral("НаимОрг"), QStringLiteral("ООО «Вектор-Трейд»"));
    ul.SetText(QStringLiteral("ИННЮЛ"), QStringLiteral("7714123456"));
    ul.SetText(QStringLiteral("КПП"), QStringLiteral("771401001"));
    return root;
}

// Decodes the file from Windows-1251 so that Cyrillic names can be searched for. A file that
// cannot be opened gives an empty string, so pair a check that some text is absent with one that
// proves the file was read.
QString FileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? Win1251ToStr(f.readAll()) : QString();
}


// 5.01: the filler inserts each item at its list's count, which counts only that list's items,
// so the first "НалПУМес" after two "НалПУАв" goes to position 0 in front of them. The tree keeps
// that; the file stands in the format's order and the schema takes it.
TEST(TaxXmlProfit, FiveOhOneInsertAtTheCountPutsTheFirstMonthlyItemInFrontYetTheFileIsInOrder)
{
    auto root = Return("PRIB");
    TElement& pu = Reach(*root, QStringLiteral("Документ/Прибыль/НалПУ"));
    TList av = pu.List(QStringLiteral("НалПУАв"));
    TList mes = pu.List(QStringLiteral("НалПУМес"));
    TList proc = pu.List(QStringLiteral("НалПУПроц"));
    // Count is 0 here and 1 on the next line, so the two items take positions 0 and 1 and stay in
    // the order they were inserted.
    av.Insert(av.Count()).SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
    av.Insert(av.Count()).SetText(QStringLiteral("ТипНП"), QStringLiteral("2"));
    mes.Insert(mes.Count()).SetText(QStringLiteral("ТипНП"), QStringLiteral("3"));
    EXPECT_EQ(Names(pu), (QStringList{"НалПУМес", "НалПУАв", "НалПУАв"}));
    EXPECT_EQ(av.Count(), 2);
    EXPECT_EQ(mes.Count(), 1);
    // An index counts within its own list: this item is third among the children of НалПУ, yet it
    // is Item(1) of НалПУАв.
    EXPECT_EQ(av.Item(1).Text(QStringLiteral("ТипНП")), QStringLiteral("2"));
    // This list is empty as well, so its count of 0 puts the new item in front of the three
    // children already there.
    TElement& p = proc.Insert(proc.Count());
    p.List(QStringLiteral("УплСрок")).Add().SetInt(QStringLiteral("НалПУ"), 10);
    EXPECT_EQ(Names(pu), (QStringList{"НалПУПроц", "НалПУМес", "НалПУАв", "НалПУАв"}));
    EXPECT_THROW(p.Add(), EInterfaceError) << "in 5.01 НалПУПроц keeps its УплСрок in a list of their own";

    QTemporaryDir dir;
    const QString file = SaveTaxFile(*root, dir.path());
    const QString text = FileText(file);
    // The attribute is part of the search text because the element name alone would not tell the
    // two items apart.
    const qsizetype a1 = text.indexOf(QStringLiteral("<НалПУАв ТипНП=\"1\"")), a2 = text.indexOf(QStringLiteral("<НалПУАв ТипНП=\"2\""));
    const qsizetype m = text.indexOf(QStringLiteral("<НалПУМес")), pr = text.indexOf(QStringLiteral("<НалПУПроц"));
    // indexOf gives -1 for text not found. Since a1 must be above 0 and each later position above
    // the one before, the chain also fails when one of the four elements is missing.
    EXPECT_TRUE(a1 > 0 && a1 < a2 && a2 < m && m < pr) << text.toStdString();
    // The tree still holds the reversed order at this point, so a passing schema check shows that
    // saving did the sorting.
    const TRun v = Validate(QStringLiteral("NO_PRIB_1_002_00_05_01_03"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
}

// 5.02 and 5.03: the filler adds at the end, so "НалПУ" keeps the order of adding; "НалПУПроц"
// is the collection of its own "УплСрок", and two of them keep their items apart.
TEST(TaxXmlProfit, LaterVersionsAddAtTheEndAndEachPaymentTermListIsItsOwn)
{
    for (const char* code : {"PRIB_02", "PRIB_03"}) {
        auto root = Return(code);
        TElement& pu = Reach(*root, QStringLiteral("Документ/Прибыль/НалПУ"));
        // Each call to List returns a handle on the same list under НалПУ, so the second Add goes
        // after the first item instead of starting a new list.
        pu.List(QStringLiteral("НалПУАв")).Add();
        pu.List(QStringLiteral("НалПУАв")).Add();
        pu.List(QStringLiteral("НалПУМес")).Add();
        TElement& p1 = pu.List(QStringLiteral("НалПУПроц")).Add();
        // p1 is used again after this second Add, so an item's reference has to stay valid while
        // its parent gains more children.
        TElement& p2 = pu.List(QStringLiteral("НалПУПроц")).Add();
        EXPECT_EQ(Names(pu), (QStringList{"НалПУАв", "НалПУАв", "НалПУМес", "НалПУПроц", "НалПУПроц"})) << code;
        EXPECT_EQ(p1.Class().Name, QStringLiteral("TXMLNalPUProc"));
        p1.SetText(QStringLiteral("КБК"), QStringLiteral("18210101011011000110"));
        // Add is called on the element itself, with no list name, because in these versions
        // НалПУПроц is a collection whose items are УплСрок. The same call on the 5.01 element
        // throws.
        p1.Add().SetText(QStringLiteral("Срок"), QStringLiteral("28.04.2025"));
        TElement& last = p1.Add();
        // Comparing addresses shows that Item gives back the very element Add returned, so changes
        // made through either reach the tree.
        EXPECT_EQ(&p1.Item(p1.Count() - 1), &last);
        // On an empty collection the count is 0, so an insert at the count works like Add. Code
        // written in the 5.01 manner therefore gives the same result here.
        p2.Insert(p2.Count()).SetInt(QStringLiteral("НалПУ"), 7);
        EXPECT_EQ(p1.Count(), 2) << code;
        EXPECT_EQ(p2.Count(), 1) << code;
        EXPECT_EQ(p2.Item(0).Int(QStringLiteral("НалПУ")), 7);
        EXPECT_EQ(Names(p1), (QStringList{"УплСрок", "УплСрок"}));
        EXPECT_EQ(p1.Text(QStringLiteral("КБК")), QStringLiteral("18210101011011000110")) << "the attributes stay on НалПУПроц";
        // With two items the valid indexes are 0 and 1, which makes 2 the first one out of range.
        EXPECT_THROW(p1.Item(2), EIndexError);
    }
}

// "ФедБдж" and "СубБдж" are two elements of one class, and the class is another under "НалПУМес".
TEST(TaxXmlProfit, BudgetElementsAreTwoOfOneClassPerParent)
{
    for (const char* code : {"PRIB", "PRIB_02", "PRIB_03"}) {
        auto root = Return(code);
        TElement& av = Reach(*root, QStringLiteral("Документ/Прибыль/НалПУ/НалПУАв[1]"));
        TElement& mes = Reach(*root, QStringLiteral("Документ/Прибыль/НалПУ/НалПУМес[1]"));
        TElement& fed = av.Child(QStringLiteral("ФедБдж"));
        TElement& sub = av.Child(QStringLiteral("СубБдж"));
        EXPECT_EQ(fed.Class().Name, QStringLiteral("TXMLPUAvTip"));
        // Addresses are compared, not names: both elements must point to one class object, because
        // two classes could bear equal names.
        EXPECT_EQ(&fed.Class(), &sub.Class());
        // 3000000000 is above 2147483647, the largest 32-bit signed value, so the amount comes
        // back intact only if it is kept in 64 bits all the way.
        fed.SetInt(QStringLiteral("НалПУ"), 3000000000LL);
        // Sharing a class must not mean sharing values: the amount set on ФедБдж may not show up
        // on СубБдж.
        EXPECT_FALSE(sub.HasAttribute(QStringLiteral("НалПУ")));
        EXPECT_EQ(fed.Int(QStringLiteral("НалПУ")), 3000000000LL);
        TElement& mfed = mes.Child(QStringLiteral("ФедБдж"));
        EXPECT_EQ(mfed.Class().Name, QStringLiteral("TXMLPUMesTip"));
        // НалПУ belongs to the class used under НалПУАв and АвПлат3 to the one used under
        // НалПУМес. Each class refuses the other's attribute with an exception, so code that mixes
        // up the two parents fails at once.
        EXPECT_THROW(mfed.SetInt(QStringLiteral("НалПУ"), 1), EInterfaceError) << code;
        mfed.SetInt(QStringLiteral("АвПлат3"), 5);
        EXPECT_THROW(fed.SetInt(QStringLiteral("АвПлат3"), 5), EInterfaceError) << code;
    }
}

// The appendices find their "РасчНал" by the text of its "ТипНП". Looking adds nothing: an item
// without "ТипНП" stays without it, and neither a missing nor an empty "ТипНП" matches.
TEST(TaxXmlProfit, TaxpayerKindIsFoundAgainByItsTextAndLookingAddsNothing)
{
    for (const char* code : {"PRIB", "PRIB_02", "PRIB_03"}) {
        auto root = Return(code);
        TElement& profit = Reach(*root, QStringLiteral("Документ/Прибыль"));
        TList rasch = profit.List(QStringLiteral("РасчНал"));
        rasch.Add().SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
        // The item without ТипНП stands between the two that have it, so finding "2" at index 2
        // proves that the search passes over it and goes on.
        TElement& bare = rasch.Add();
        // One attribute is set so that the item can be recognised in the saved file and so that an
        // attribute added by a lookup would raise the count from 1 to 2.
        bare.SetInt(QStringLiteral("ДохРеал"), 100);
        rasch.Add().SetText(QStringLiteral("ТипНП"), QStringLiteral("2"));

        EXPECT_EQ(rasch.FindByText(QStringLiteral("ТипНП"), QStringLiteral("2")), &rasch.Item(2));
        EXPECT_EQ(&rasch.ItemByText(QStringLiteral("ТипНП"), QStringLiteral("1")), &rasch.Item(0));
        // The two lookups differ on a miss: FindByText returns null, while ItemByText throws
        // EIndexError with a message that names the list and its parent.
        EXPECT_EQ(rasch.FindByText(QStringLiteral("ТипНП"), QStringLiteral("3")), nullptr);
        // The bare item is the trap here: if a missing attribute were read as empty text, this
        // search would return it.
        EXPECT_EQ(rasch.FindByText(QStringLiteral("ТипНП"), QString()), nullptr);
        EXPECT_FALSE(bare.HasAttribute(QStringLiteral("ТипНП"))) << code;
        EXPECT_EQ(bare.Attributes().size(), 1u);
        EXPECT_EQ(rasch.Count(), 3);

        // An empty search text has a message of its own, which tells a caller that forgot the
        // value from one whose value matches nothing. The number at the end of the first message
        // counts all three items, the bare one included.
        const std::vector<std::pair<QString, QString>> misses = {
            {QStringLiteral("3"), QStringLiteral("Нет элемента РасчНал с атрибутом ТипНП «3» в Документ/Прибыль: их 3")},
            {QString(), QStringLiteral("Не указан ТипНП для поиска элемента РасчНал в Документ/Прибыль")},
        };
        for (const auto& [text, says] : misses) {
            try {
                rasch.ItemByText(QStringLiteral("ТипНП"), text);
                // Reached only when the lookup did not throw, so a silent miss is reported as a
                // failure.
                ADD_FAILURE() << says.toStdString();
            } catch (const EIndexError& e) {
                EXPECT_EQ(e.Message(), says);
            }
        }
        EXPECT_THROW(rasch.FindByText(QStringLiteral("ДохРеал"), QStringLiteral("100")), EInterfaceError) << "an integer is not looked up by text";
        EXPECT_FALSE(bare.HasAttribute(QStringLiteral("ТипНП")));

        // The appendix goes to the item found; the file carries no "ТипНП" for the bare item.
        rasch.ItemByText(QStringLiteral("ТипНП"), QStringLiteral("2")).Child(QStringLiteral("РасхРеалВнеРеал")).Child(QStringLiteral("УбытПриравн"))
            .SetInt(QStringLiteral("УбытПрошПер"), 42);
        QTemporaryDir dir;
        const QString text = FileText(SaveTaxFile(*root, dir.path()));
        // The closed tag with a single attribute shows that saving wrote no empty ТипНП and no
        // child for this item.
        EXPECT_TRUE(text.contains(QStringLiteral("<РасчНал ДохРеал=\"100\"/>"))) << text.toStdString();
        // The count covers the whole file, so it would also catch a ТипНП written on the appendix
        // elements, where 5.03 has an attribute of that name.
        EXPECT_EQ(text.count(QStringLiteral("ТипНП=")), 2) << code;
    }
}

// Names, types and classes, spelt as the format spells them, where the versions part ways: "i" an
// integer, "t" a text, "d" a date, "c" a single child, "l" a list, "-" no such member.
TEST(TaxXmlProfit, NamesTypesAndClassesOfEachVersion)
{
    // One row asks one question: in this version, which class does the element at Path have, and
    // what kind of member is Member in it? Path is in the notation of Reach. Path and Member hold
    // Cyrillic and are read as UTF-8; Code and Class are read as Latin-1 and must stay ASCII.
    struct TCase
    {
        const char* Code;
        const char* Path;
        const char* Class;
        const char* Member;
        char Kind;
    };
    // Many rows differ by one letter or its case, such as TXMLNAlPUMes in 5.01 against
    // TXMLNalPUMes in 5.02, or ДохВнереал against ДохВнеРеал. These spellings are the point of the
    // test, so do not even them out. Rows of kind '-' matter as much as the others: they catch a
    // member carried over into a version that lacks it.
    const std::vector<TCase> cases = {
        {"PRIB", "Документ", "TXMLDokyment", "Прибыль", 'c'},
        {"PRIB_02", "Документ", "TXMLDocument", "Прибыль", 'c'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "ДохВнереал", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "ДохВнеРеал", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "РасхВнереал", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "СтавНалСуб284", 't'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "АвПлатУпл1Кв", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]", "TXMLRaschNal", "АвПлатУпл1КвСуб", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхВнеРеал", "TXMLRashVneReal", "РасхВнереалПрДО", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхВнеРеал", "TXMLRashVneReal", "РасхВнеРеалВс", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхВнеРеал", "TXMLRashVneReal", "РасхВнеРеалРзрв", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхВнеРеал", "TXMLRashVneReal", "РасхРынЦБДД", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал", "TXMLRashReal", "ПриобрРеалИмущ", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал", "TXMLRashReal", "ПриобРеалЦБ", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал", "TXMLRashReal", "НадбПокПред", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал/ПрямРасхТорг", "TXMLPramRashTorg", "РеалПокТов", 'i'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал/ПрямРасхТорг", "TXMLPrjmRashTorg", "РеалПокТов", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасчРасхОпер", "TXMLRaschRashOper", "НадбПокупПр", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/РасчРасхОпер", "TXMLRaschRashOper", "НадбПокупПр", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РасчРасхОпер", "TXMLRaschRashOper", "ТипНП", 't'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал", "TXMLDohRealVneReal", "СумДохНеУчНБ", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал", "TXMLDohRealVneReal", "СумДохНеУчНБ", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал", "TXMLDohRealVneReal", "ТипНП", 't'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал/ДохВнеРеал", "TXMLDohVneReal", "ВнеРеалДохИзл", '-'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал/ДохВнеРеал", "TXMLDohVneReal", "ВнеРеалДохВРасх", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал/ДохВнеРеал", "TXMLDohVneReal", "ВнеРеалДохРынЦБДД", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/ДохРеалВнеРеал/ДохВнеРеал", "TXMLDohVneReal", "ВнеРеалДохРынЦБДД", 'i'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал/КосвРасх", "TXMLKosvRash", "РасхКапВл", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал/КосвРасх", "TXMLKosvRash", "РасхКапВл", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/РасхРеал/КосвРасх", "TXMLKosvRash", "НИОКРПерНеРез", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/СумАморт", "TXMLSumAmort", "МетодНачАморт", 't'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РасхРеалВнеРеал/СумАморт", "TXMLSumAmort", "СумАмортПер", '-'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/УбытУменНБ/ОстУбытНачПерГод[1]", "TXMLOstUbitNalPerGod", "Год", 't'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/УбытУменНБ/ОстУбытНачПерГод[1]", "TXMLOstUbitNachPerGod", "ОстУбыт", 'i'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/УбытУменНБ", "TXMLUbitUmenNB", "ТипНП", 't'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]", "TXMLRasprNalSubRF", "ДоляНалБаз", 't'},
        {"PRIB", "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]", "TXMLRasprNalSubRF", "НалБазаДоля", 'i'},
        {"PRIB_02", "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]", "TXMLRasprNalSubRF", "ТипНП", '-'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]", "TXMLRasprNalSubRFTip", "ТипНП", 't'},
        {"PRIB_03", "Документ/Прибыль/РасчНал[1]/РаспрНалСубРФ[1]", "TXMLRasprNalSubRFTip", "СтавНалСубРФ", 't'},
        {"PRIB", "Документ/Прибыль/НалПУ/НалПУМес[1]", "TXMLNAlPUMes", "КварталИсч", '-'},
        {"PRIB_02", "Документ/Прибыль/НалПУ/НалПУМес[1]", "TXMLNalPUMes", "КварталИсч", '-'},
        {"PRIB_03", "Документ/Прибыль/НалПУ/НалПУМес[1]", "TXMLNalPUMes", "КварталИсч", 't'},
        {"PRIB", "Документ/Прибыль/НалПУ/НалПУПроц[1]", "TXMLNAlPUProc", "УплСрок", 'l'},
        {"PRIB", "Документ/Прибыль/НалУдНА", "TXMLNalUdNa", "РеестрСумДив", 'l'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА", "TXMLNalUdNA", "РеестрСумДив", 'l'},
        {"PRIB", "Документ/Прибыль/НалУдНА/НалДохДив[1]", "TXMLNalDohDiv", "СтавНал", 'i'},
        {"PRIB", "Документ/Прибыль/НалУдНА/НалДохДив[1]", "TXMLNalDohDiv", "УменДив", 'c'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА/НалДохДив[1]", "TXMLNalDohDiv", "СтавНал", '-'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА/НалДохДив[1]", "TXMLNalDohDiv", "УменДив", '-'},
        {"PRIB_03", "Документ/Прибыль/НалУдНА/НалДохДив[1]", "TXMLNalDohDiv", "ДивВсего", 'i'},
        {"PRIB", "Документ/Прибыль/НалУдНА/НалДохДив[1]/РаспрДив", "TXMLRasprDiv", "УвДивРО9", 't'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА/НалДохДив[1]/ДивРА", "TXMLDivRA", "ДивРАНП", 'c'},
        {"PRIB_03", "Документ/Прибыль/НалУдНА/НалДохДив[1]/ДивРА", "TXMLDivRA", "ДивРАНП", '-'},
        {"PRIB_03", "Документ/Прибыль/НалУдНА/НалДохДив[1]/ДивРА", "TXMLDivRA", "ДивНеНП", 'i'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА/НалДохДив[1]/ДивНА", "TXMLDivNA", "ДивНАТекущ", 'i'},
        {"PRIB_03", "Документ/Прибыль/НалУдНА/НалДохДив[1]/ДивНА", "TXMLDivNA", "ДивНАдоРас0", 'i'},
        {"PRIB", "Документ/Прибыль/НалУдНА/НалДохЦБ[1]", "TXMLNalDohCB", "СтавНал", 'i'},
        {"PRIB_03", "Документ/Прибыль/НалДохСтав[1]", "TXMLNalDohStav", "СтавНал", 'i'},
        {"PRIB", "Документ/Прибыль/НалУдНА/РеестрСумДив[1]", "TXMLReestrSumDiv", "ДатаПерДив", 'd'},
        {"PRIB", "Документ/Прибыль/НалУдНА/РеестрСумДив[1]/СвПолуч", "TXMLSvPoluch", "ФИОРук", 't'},
        {"PRIB_02", "Документ/Прибыль/НалУдНА/РеестрСумДив[1]/СвПолуч", "TXMLSvPoluch", "ФИОРук", 'c'},
        {"PRIB_03", "Документ/Прибыль/НалУдНА/РеестрСумДив[1]/СвПолуч/ФИОРук", "TXMLFIOTip", "Отчество", 't'},
        {"PRIB", "Документ/Прибыль/НалУдНА/РеестрСумДив[1]/СвПолуч/МНПолуч", "TXMLAdrRFTip", "Кварт", 't'},
        {"PRIB", "Документ/Прибыль/НалБазОпОсоб[1]", "TXMLNalBazOpOsob", "СумОтклРЦ", 'i'},
        {"PRIB", "Документ/Прибыль/НалБазОпОсоб[1]", "TXMLNalBazOpOsob", "Прибыль", 'i'},
        {"PRIB_02", "Документ/Прибыль/НалБазОпОсоб[1]", "TXMLNalBazaOpOsob", "СумОтклРЦ", 'i'},
        {"PRIB_03", "Документ/Прибыль/НалБазОпОсоб[1]", "TXMLNalBazOpOsob", "СумОтклРЦ", '-'},
        {"PRIB_03", "Документ/Прибыль/НалБазОпОсоб[1]", "TXMLNalBazOpOsob", "СумУбытЗСДо2010", 'i'},
        {"PRIB", "Документ/Прибыль/ДохРасНалБазаНПФ", "TXMLDohRasNalBazaNP", "ПроцДохРазмРез", 't'},
        {"PRIB_02", "Документ/Прибыль/ДохРасНалБазаНПФ", "TXMLDohRachNalBazaNPF", "ДрИнвВлож", 'c'},
        {"PRIB", "Документ/Прибыль/ДохРасНалБазаНПФ/ВлЦБОргНеРын", "TXMLDanVidVl", "СумНеучУбыт", 'i'},
        {"PRIB_02", "Документ/Прибыль/ДохРасНалБазаНПФ/Расход", "TXMLRashod", "СумОтклЦБРын", '-'},
        {"PRIB_03", "Документ/Прибыль/ДохРасНалБазаНПФ/Расход", "TXMLRashod", "СумОтклЦБНеРын", 'i'},
        {"PRIB", "Документ/Прибыль/ЦелИспИмущ", "TXMLCelIspImu", "СумНеИспИт", 'i'},
        {"PRIB_03", "Документ/Прибыль/ЦелИспИмущ", "TXMLCelIspImug", "СвЦелСред", 'l'},
        {"PRIB", "Документ/Прибыль/ЦелИспИмущ/СвЦелСред[1]", "TXMLSvCelSred", "ДатаПост", 'd'},
        {"PRIB_03", "Документ/Прибыль/ЦелИспИмущ/СвЦелСред[1]", "TXMLSvCelSred", "СумНеИсп", 'i'},
        {"PRIB_03", "Документ/Прибыль/ДохНеУчНБ_РасхУчОКН/СвЦелСред[1]", "TXMLSvCelSped_1", "СумНеИсп", '-'},
        {"PRIB_03", "Документ/Прибыль/ДохНеУчНБ_РасхУчОКН/СвЦелСред[1]", "TXMLSvCelSped_1", "КодВидРасход", 't'},
        {"PRIB_02", "Документ/Прибыль", "TXMLPribil", "ДохНеУчНБ_РасхУчОКН", '-'},
        {"PRIB_03", "Документ/Прибыль", "TXMLPribil", "РаспрНалСубРФ", 'l'},
        {"PRIB_02", "Документ/СвНП/НПЮЛ", "TXMLNPUL", "СвРеоргЮЛ", '-'},
        {"PRIB_03", "Документ/СвНП/НПЮЛ/СвРеоргЮЛ", "TXMLSvReorgUL", "ФормРеорг", 't'},
    };
    for (const TCase& c : cases) {
        const QString where = QString::fromLatin1(c.Code) + u' ' + QString::fromUtf8(c.Path) + u' ' + QString::fromUtf8(c.Member);
        // A bare tree from the format is enough, as nothing is saved here and the requisites do
        // not matter. A fresh one for each row keeps the elements created by one path out of the
        // next.
        auto root = FormatByCode(QString::fromLatin1(c.Code)).NewFile();
        TElement& e = Reach(*root, QString::fromUtf8(c.Path));
        EXPECT_EQ(e.Class().Name, QString::fromLatin1(c.Class)) << where.toStdString();
        const QString name = QString::fromUtf8(c.Member);
        const TMember* attribute = e.Class().Attribute(name);
        const TMember* element = e.Class().Element(name);
        // Stays '-' when the class knows the name neither as an attribute nor as an element.
        char kind = '-';
        // Integer and Date are told apart and any other attribute kind counts as text, so a kind
        // added to the tables later would show here as 't'. Likewise an element that is not a
        // single child gives 'l', which covers the items of a collection too, such as СвЦелСред of
        // ЦелИспИмущ in 5.03.
        if (attribute)
            kind = attribute->Kind == TMemberKind::Integer ? 'i' : attribute->Kind == TMemberKind::Date ? 'd' : 't';
        else if (element)
            kind = element->Kind == TMemberKind::Child ? 'c' : 'l';
        EXPECT_EQ(kind, c.Kind) << where.toStdString();
    }
}

// The class of "СвЦелСред" follows its parent in 5.03; "РаспрНалСубРФ" under "Прибыль" and under a
// "РасчНал" are items of one class in two lists that do not count each other's items; "ФИОРук" and
// "ФИО" are two elements of one class.
TEST(TaxXmlProfit, OneNameUnderTwoParentsInFiveOhThree)
{
    auto root = Return("PRIB_03");
    TElement& profit = Reach(*root, QStringLiteral("Документ/Прибыль"));
    // Both parents are collections in 5.03, so Add on each of them yields a СвЦелСред although no
    // name is given.
    TElement& kept = profit.Child(QStringLiteral("ЦелИспИмущ")).Add();
    TElement& okn = profit.Child(QStringLiteral("ДохНеУчНБ_РасхУчОКН")).Add();
    // The sizes fix the difference in content, 7 members against 4, and the address check below
    // shows that they are two class objects.
    EXPECT_EQ(kept.Class().Members.size(), 7u);
    EXPECT_EQ(okn.Class().Members.size(), 4u);
    EXPECT_NE(&kept.Class(), &okn.Class());

    TElement& rasch = profit.List(QStringLiteral("РасчНал")).Add();
    rasch.SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
    TList top = profit.List(QStringLiteral("РаспрНалСубРФ"));
    TList own = rasch.List(QStringLiteral("РаспрНалСубРФ"));
    top.Add().SetText(QStringLiteral("КППОП"), QStringLiteral("771402001"));
    // Left without attributes, so that the two lists end with different counts, 1 and 2, and a
    // list that also took in the other's item would be noticed.
    own.Add();
    own.Add().SetText(QStringLiteral("СтавНалСубРФ"), QStringLiteral("13.5"));
    EXPECT_EQ(top.Count(), 1);
    EXPECT_EQ(own.Count(), 2);
    EXPECT_EQ(&top.Item(0).Class(), &own.Item(0).Class());
    EXPECT_EQ(top.Item(0).Class().Members.size(), 16u);
    // The class is shared, so the parent is what tells which of the two lists an item belongs to.
    EXPECT_EQ(top.Item(0).Parent(), &profit);
    EXPECT_EQ(own.Item(1).Parent(), &rasch);

    TElement& fio = Reach(*root, QStringLiteral("Документ/Подписант/ФИО"));
    TElement& head = Reach(*root, QStringLiteral("Документ/Прибыль/НалУдНА/РеестрСумДив[1]/СвПолуч/ФИОРук"));
    EXPECT_EQ(&fio.Class(), &head.Class());
    head.SetText(QStringLiteral("Фамилия"), QStringLiteral("Орлов"));
    EXPECT_FALSE(fio.HasAttribute(QStringLiteral("Фамилия")));

    QTemporaryDir dir;
    const QString file = SaveTaxFile(*root, dir.path());
    // Both elements of the shared name class and both РаспрНалСубРФ lists are in this file, so the
    // schema confirms that each is allowed in its place.
    const TRun v = Validate(QStringLiteral("NO_PRIB_1_002_00_05_03_01"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    EXPECT_EQ(XPathValue(file, {QStringLiteral("ФИОРук")}, QStringLiteral("Фамилия")), QStringLiteral("Орлов"));
    // ФИОРук was a text attribute of СвПолуч in 5.01 and is a child element here. The equals sign
    // limits the search to the attribute form, which must not appear.
    EXPECT_FALSE(FileText(file).contains(QStringLiteral("ФИОРук=")));
}

// A name that is an element in one place and an attribute in another stays apart; one class under
// three names gives three elements; a collection with attributes and no items has no children.
TEST(TaxXmlProfit, SharedNamesAndClassesStayApart)
{
    auto root = Return("PRIB");
    TElement& profit = Reach(*root, QStringLiteral("Документ/Прибыль"));
    TElement& npf = profit.Child(QStringLiteral("ДохРасНалБазаНПФ"));
    // In 5.01 ДрИнвВлож is an integer attribute of ДоходНПФ and also a child element of
    // ДохРасНалБазаНПФ, the parent of ДоходНПФ.
    npf.Child(QStringLiteral("ДоходНПФ")).SetInt(QStringLiteral("ДрИнвВлож"), 5);
    // FindChild looks without creating. The check has to stand before the Child call for ДрИнвВлож
    // below, which would create the element and make it fail.
    EXPECT_EQ(npf.FindChild(QStringLiteral("ДрИнвВлож")), nullptr);
    npf.Child(QStringLiteral("ВлЦБОргРын")).SetInt(QStringLiteral("НалБаза"), 1);
    npf.Child(QStringLiteral("ДрИнвВлож")).SetInt(QStringLiteral("НалБаза"), 3);
    // This call creates the third element of the shared class. It must start without НалБаза
    // although its two siblings already carry 1 and 3.
    EXPECT_FALSE(npf.Child(QStringLiteral("ВлЦБОргНеРын")).HasAttribute(QStringLiteral("НалБаза")));
    EXPECT_EQ(npf.Child(QStringLiteral("ВлЦБОргРын")).Int(QStringLiteral("НалБаза")), 1);
    EXPECT_EQ(&npf.Child(QStringLiteral("ВлЦБОргРын")).Class(), &npf.Child(QStringLiteral("ДрИнвВлож")).Class());

    const QStringList before = Names(profit);
    // The attribute set here is called Прибыль, like the element that holds the list. Just one
    // name may be added to the children, so the attribute must not have been taken for an element.
    profit.List(QStringLiteral("НалБазОпОсоб")).Add().SetInt(QStringLiteral("Прибыль"), 7);
    EXPECT_EQ(Names(profit), before + QStringList{QStringLiteral("НалБазОпОсоб")});

    TElement& rasch = profit.List(QStringLiteral("РасчНал")).Add();
    rasch.SetInt(QStringLiteral("ПрибУб"), 9);
    rasch.SetInt(QStringLiteral("НалБаза"), 11);
    TElement& losses = rasch.Child(QStringLiteral("УбытУменНБ"));
    // Parent and child both have an attribute НалБаза. The values 11 and 12 differ so that a write
    // reaching the wrong element shows in the checks below.
    losses.SetInt(QStringLiteral("НалБаза"), 12);
    EXPECT_TRUE(losses.Children().empty());
    EXPECT_EQ(losses.Count(), 0);
    // The position is 0 because the attributes already set on УбытУменНБ do not count as items.
    // The new item takes its element name from the collection.
    losses.Insert(losses.Count()).SetText(QStringLiteral("Год"), QStringLiteral("2008"));
    EXPECT_EQ(Names(losses), QStringList{QStringLiteral("ОстУбытНачПерГод")});
    EXPECT_EQ(losses.Int(QStringLiteral("НалБаза")), 12);
    EXPECT_EQ(rasch.Int(QStringLiteral("НалБаза")), 11);
    EXPECT_EQ(Names(rasch), QStringList{QStringLiteral("УбытУменНБ")});

    // In 5.02 reaching "ДохВнеРеал" creates "ДохРеалВнеРеал" without an attribute of its own.
    auto v502 = Return("PRIB_02");
    TElement& r502 = Reach(*v502, QStringLiteral("Документ/Прибыль/РасчНал[1]"));
    r502.Child(QStringLiteral("ДохРеалВнеРеал")).Child(QStringLiteral("ДохВнеРеал")).SetInt(QStringLiteral("ВнеРеалДохИзл"), 4);
    // Child returns the element made on the line above, not a new one. It holds ДохВнеРеал but no
    // attributes, and the schema check below must accept it that way.
    EXPECT_TRUE(r502.Child(QStringLiteral("ДохРеалВнеРеал")).Attributes().empty());
    QTemporaryDir dir;
    // Both returns have the same file name, so the second save replaces the first file. That works
    // because each file is validated before the next one is written. The pairs hold plain
    // pointers; root and v502 keep ownership.
    for (const auto& [r, id] : {std::pair{root.get(), "NO_PRIB_1_002_00_05_01_03"}, std::pair{v502.get(), "NO_PRIB_1_002_00_05_02_01"}}) {
        const TRun v = Validate(QString::fromLatin1(id), SaveTaxFile(*r, dir.path()));
        EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    }
}

// A table told as changes: renames reach headings, children, items and list classes; a block
// replaces its class whole or is added; an edit drops members and puts new ones first, last or
// after a member; a removed class is gone; a change naming no class or member fails.
TEST(TaxXmlProfit, ChangedTableRenamesReplacesEditsAndRemoves)
{
    // The table's notation: a class name starts at the margin and its members are indented below
    // it. "t" and "i" are followed by an attribute's name, "c" by a child's name and class, "l" by
    // a list's name, its item class and its list class. A class marked "collection" gives its item
    // after "*".
    const QString base = QStringLiteral("TXMLA\n  t X\n  c Б TXMLB\n  l В TXMLC TXMLCList\nTXMLB\n  i Y\n  i Y2\n  i Y3\nTXMLC\n  t Z\nTXMLD\n  t W\n");
    // The edit names TXMLB2, not TXMLB, because the rename above it has already taken effect. Its
    // members go from Y, Y2, Y3 to Y, Y3 after the drop; Ф and Ф2 go in front, Ю after Y and Я at
    // the end, giving Ф, Ф2, Y, Ю, Y3, Я.
    const QString changed = ChangedTable(base, QStringLiteral("rename TXMLB TXMLB2\nrename TXMLCList TXMLCs\nremove TXMLD\n"
                                                              "TXMLC collection\n  t Z\n  * Г TXMLE\nTXMLE\n  i V\n"
                                                              "edit TXMLB2\n  drop Y2\n  first\n  t Ф\n  t Ф2\n  after Y\n  i Ю\n  last\n  i Я\n"
                                                              "edit TXMLA\n  after X\n  t X2\n"));
    // The whole text is compared, so the order of classes is fixed too: renamed, edited and
    // replaced classes keep their places, and the new TXMLE goes to the end.
    EXPECT_EQ(changed, QStringLiteral("TXMLA\n  t X\n  t X2\n  c Б TXMLB2\n  l В TXMLC TXMLCs\nTXMLB2\n  t Ф\n  t Ф2\n  i Y\n  i Ю\n  i Y3\n  i Я\n"
                                      "TXMLC collection\n  t Z\n  * Г TXMLE\nTXMLE\n  i V\n"));
    // The result must also be a table that TFormat can read, with the renamed classes found
    // wherever members refer to them.
    EXPECT_NO_THROW(TFormat(QStringLiteral("uTest"), changed));
    const std::vector<std::pair<QString, QString>> bad = {
        {QStringLiteral("rename TXMLX TXMLY\n"), QStringLiteral("нет класса TXMLX")},
        {QStringLiteral("remove TXMLX\n"), QStringLiteral("нет класса TXMLX")},
        {QStringLiteral("edit TXMLX\n  t Q\n"), QStringLiteral("нет класса TXMLX")},
        {QStringLiteral("edit TXMLB\n  drop Q\n"), QStringLiteral("у класса TXMLB нет члена Q")},
        {QStringLiteral("edit TXMLB\n  after Q\n"), QStringLiteral("у класса TXMLB нет члена Q")},
    };
    // Each change is applied to the same base and fails for one reason alone, so the message can
    // be matched to its cause.
    for (const auto& [change, says] : bad) {
        try {
            ChangedTable(base, change);
            ADD_FAILURE() << change.toStdString();
        } catch (const EDnError& e) {
            EXPECT_TRUE(e.Message().contains(says)) << e.what();
        }
    }
}

// All three versions name their file "NO_PRIB…"; an identifier with the version in it is refused.
TEST(TaxXmlProfit, EveryVersionsFileIsNamedNoPrib)
{
    // Receives only the saves that must be refused, while the good ones go to a folder of their
    // own. That is what lets the last check demand that it be empty.
    QTemporaryDir dir;
    for (const char* code : {"PRIB", "PRIB_02", "PRIB_03"}) {
        // The name is made of the prefix, the authority code twice, ИНН and КПП run together, the
        // date as year, month and day, and the GUID. The code passed in, such as PRIB_03, leaves
        // no trace in it.
        EXPECT_EQ(BuildTaxFileId(QString::fromLatin1(code), QStringLiteral("7714"), QStringLiteral("7714123456"), QStringLiteral("771401001"),
                                 QDate(2025, 4, 20), kGuid),
                  QStringLiteral("NO_PRIB_7714_7714_7714123456771401001_20250420_") + kGuid);
        auto root = Return(code);
        QTemporaryDir own;
        const QString file = SaveTaxFile(*root, own.path());
        EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("NO_PRIB_7714_7714_7714123456771401001_20250420_") + kGuid + QStringLiteral(".xml"));
        EXPECT_EQ(XPathValue(file, {QStringLiteral("Документ")}, QStringLiteral("КНД")), QStringLiteral("1151006"));
        // As the name is the same for all three, the version has to be read from this attribute
        // inside the file.
        EXPECT_EQ(XPathValue(file, {QStringLiteral("Файл")}, QStringLiteral("ВерсФорм")), FormatByCode(QString::fromLatin1(code)).VersForm);
        // The identifier is altered after the good save, so the return differs from an accepted
        // one in this value alone, and the refusal can have no other cause.
        root->SetText(QStringLiteral("ИдФайл"), QStringLiteral("NO_PRIB_03_7714_7714_7714123456771401001_20250420_") + kGuid);
        EXPECT_TRUE(SaveError(*root, dir.path()).contains(QStringLiteral("нужно NO_PRIB_<код НО>"))) << SaveError(*root, dir.path()).toStdString();
    }
    EXPECT_EQ(FormatByCode(QStringLiteral("PRIB_02")).VersForm, QStringLiteral("5.02"));
    EXPECT_EQ(FormatByCode(QStringLiteral("PRIB_03")).Knd, QStringLiteral("1151006"));
    EXPECT_EQ(FormatByCode(QStringLiteral("PRIB")).KndElement, QStringLiteral("Документ"));
    // Hidden files are listed as well, so a temporary file left behind by a refused save would
    // also fail the check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Bad input: a fraction given to the integer "СтавНал" (a text rate takes it), a missing
// requisite, an item index out of range. Each message names the element and the attribute; nothing
// is written and the earlier file stays as it was.
TEST(TaxXmlProfit, BadInputIsRefusedNamingTheElementAndAttribute)
{
    QTemporaryDir dir;
    auto root = Return("PRIB_03");
    TElement& cb = Reach(*root, QStringLiteral("Документ/Прибыль/НалУдНА/НалДохЦБ[1]"));
    cb.SetInt(QStringLiteral("СтавНал"), 9);
    // СтавНалСуб is a text attribute and takes "13.5" as it stands, in contrast to the integer
    // СтавНал, which is given 9.5 below.
    Reach(*root, QStringLiteral("Документ/Прибыль/РасчНал[1]")).SetText(QStringLiteral("СтавНалСуб"), QStringLiteral("13.5"));
    const QString file = SaveTaxFile(*root, dir.path());
    // The good file must be written first: the broken returns below carry the same identifier, so
    // a save that went through would overwrite it and change this text.
    const QString before = FileText(file);
    EXPECT_TRUE(before.contains(QStringLiteral("СтавНалСуб=\"13.5\"")));

    // Break spoils one value of a return that is otherwise complete, and Says is the part of the
    // message that must then appear.
    struct TCase
    {
        std::function<void(TElement&)> Break;
        QString Says;
    };
    // In the first case SetValue has to accept "9.5" without complaint, because Break runs outside
    // the call that collects the error: the refusal is expected from saving. The other cases blank
    // a requisite, which has to be treated like one that was not filled in.
    const std::vector<TCase> cases = {
        {[](TElement& r) { Reach(r, QStringLiteral("Документ/Прибыль/НалУдНА/НалДохЦБ[1]")).SetValue(QStringLiteral("СтавНал"), QStringLiteral("9.5")); },
         QStringLiteral("Не целое число (до 19 цифр) «9.5»: Документ/Прибыль/НалУдНА/НалДохЦБ[1], атрибут СтавНал")},
        {[](TElement& r) { Reach(r, QStringLiteral("Документ/СвНП/НПЮЛ")).SetText(QStringLiteral("ИННЮЛ"), QString()); },
         QStringLiteral("Не заполнен ИНН налогоплательщика: Документ/СвНП/НПЮЛ, атрибут ИННЮЛ")},
        {[](TElement& r) { Reach(r, QStringLiteral("Документ/СвНП/НПЮЛ")).SetText(QStringLiteral("КПП"), QString()); },
         QStringLiteral("Не заполнен КПП налогоплательщика: Документ/СвНП/НПЮЛ, атрибут КПП")},
        {[](TElement& r) { Reach(r, QStringLiteral("Документ")).SetText(QStringLiteral("КодНО"), QString()); },
         QStringLiteral("Не заполнен код налогового органа: Документ, атрибут КодНО")},
    };
    for (const TCase& c : cases) {
        // A new return for each case, since a value spoilt earlier would otherwise be reported in
        // place of the one being tested.
        auto broken = Return("PRIB_03");
        Reach(*broken, QStringLiteral("Документ/Прибыль/НалУдНА/НалДохЦБ[1]")).SetInt(QStringLiteral("СтавНал"), 9);
        c.Break(*broken);
        const QString error = SaveError(*broken, dir.path());
        EXPECT_TRUE(error.contains(c.Says)) << error.toStdString();
        EXPECT_EQ(FileText(file), before);
        // One entry, hidden ones included, means that the good file is still there and that the
        // failed save left nothing beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    try {
        // Item counts from 0 and the message repeats the index as given, 4, while the paths in
        // messages number items from 1. The list holds the one item that Reach created above.
        Reach(*root, QStringLiteral("Документ/Прибыль")).List(QStringLiteral("РасчНал")).Item(4);
        ADD_FAILURE();
    } catch (const EIndexError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Нет элемента РасчНал с номером 4 в Документ/Прибыль: их 1"));
    }
    try {
        // Reading an integer that was not set throws instead of giving 0, so a missing amount
        // cannot pass for a real zero.
        cb.Int(QStringLiteral("НалБаза"));
        ADD_FAILURE();
    } catch (const EConversionError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не заполнен целый атрибут НалБаза элемента Документ/Прибыль/НалУдНА/НалДохЦБ[1]"));
    }
    // The failed read must not have created the attribute, or the next save would write it.
    EXPECT_FALSE(cb.HasAttribute(QStringLiteral("НалБаза")));
}

}  // namespace tProfit

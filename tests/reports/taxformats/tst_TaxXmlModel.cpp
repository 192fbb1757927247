// The element model over the formats' tables: children created on first access and appended,
// attributes kept where first set, reading that writes nothing, lists as views of their owner's
// children with the insert rule, collection elements, one class under several names and one name
// with different classes under different parents, 64-bit integers and the three kinds of error.

#include "reports/taxformats/uNO_IMUD_1_084_00_05_01_01.h"
#include "reports/taxformats/uNO_NDS_1_003_00_05_01_01.h"
#include "reports/taxformats/uNO_TRANA_1_077_00_04_01_01.h"
#include "reports/taxformats/uNO_TRAND_1_054_00_04_01_01.h"
#include "reports/taxformats/uNO_ZEMA_1_074_00_05_01_01.h"
#include "reports/taxformats/uNO_ZEMND_1_075_00_05_01_01.h"
#include "reports/taxformats/uTaxXmlFormats.h"

#include <gtest/gtest.h>

using namespace TaxXml;

namespace {

// The names of an element's children in their positions.
QStringList ChildNames(const TElement& e)
{
    // List items appear under their own name once per item, so a repeated name in the result means
    // several children, not an error.
    QStringList names;
    for (const auto& c : e.Children())
        names << c->Name();
    return names;
}

QStringList AttributeNames(const TElement& e)
{
    // An attribute is stored as an index into its class's Members together with a value. The names
    // come out in the order of storage, which is the order of first setting and may differ from
    // the order in the class.
    QStringList names;
    for (const auto& [index, value] : e.Attributes())
        names << e.Class().Members[std::size_t(index)].Name;
    return names;
}

// The members of a class as "kind name", in order.
QStringList Members(const TFormat& format, const QString& cls)
{
    QStringList rows;
    // An unknown class gives a one-line list instead of a null dereference, so a misspelt name
    // shows up as a readable mismatch in the test's output.
    const TClass* c = format.ClassByName(cls);
    if (!c)
        return {QStringLiteral("no class ") + cls};
    for (const TMember& m : c->Members) {
        // The letters are picked by the numeric value of the member's kind, so their order must
        // follow the enumeration, and a new kind needs its letter here. A class name is added only
        // for members that have one: "t КБК", but "c ИдОтпр TXMLIdOtpr".
        static const char* kinds[] = {"t", "d", "i", "c", "l", "*"};
        rows << QString::fromLatin1(kinds[int(m.Kind)]) + u' ' + m.Name + (m.Class ? u' ' + m.Class->Name : QString());
    }
    return rows;
}

}  // namespace

TEST(TaxXmlModel, ChildIsCreatedOnFirstAccessAfterTheLastChildAndOnlyOnce)
{
    // НДС is asked for before СвНП and both are asked for again. Equal addresses show that the
    // second request returns the existing element, and the name list shows the order of first
    // access with no duplicates.
    auto root = uNO_NDS_1_003_00_05_01_01::NewFile();
    TElement& doc = root->Child(QStringLiteral("Документ"));
    TElement& nds = doc.Child(QStringLiteral("НДС"));
    TElement& svnp = doc.Child(QStringLiteral("СвНП"));
    EXPECT_EQ(&doc.Child(QStringLiteral("НДС")), &nds);
    EXPECT_EQ(&doc.Child(QStringLiteral("СвНП")), &svnp);
    EXPECT_EQ(ChildNames(doc), (QStringList{QStringLiteral("НДС"), QStringLiteral("СвНП")}));
    // The path starts below the root, so the root's own name "Файл" isn't part of it.
    EXPECT_EQ(svnp.Path(), QStringLiteral("Документ/СвНП"));
    EXPECT_EQ(svnp.Parent(), &doc);
    // FindChild only looks: for a child not yet created it returns null, where Child would create
    // it.
    EXPECT_EQ(doc.FindChild(QStringLiteral("Подписант")), nullptr);
}

TEST(TaxXmlModel, ReadingWritesNothingAndAnAttributeKeepsItsFirstPlace)
{
    auto root = uNO_IMUD_1_084_00_05_01_01::NewFileImuD();
    TElement& doc = root->Child(QStringLiteral("Документ"));
    // Reading an unset text attribute gives an empty string and leaves the attribute absent; an
    // integer getter on an unset attribute throws instead, as shown further down.
    EXPECT_EQ(doc.Text(QStringLiteral("Период")), QString());
    EXPECT_FALSE(doc.HasAttribute(QStringLiteral("Период")));
    doc.SetText(QStringLiteral("КодНО"), QStringLiteral("7701"));
    doc.SetText(QStringLiteral("КНД"), QStringLiteral("1152026"));
    // The second SetText replaces the value but not the place: КодНО stays in front of КНД
    // although it was written last.
    doc.SetText(QStringLiteral("КодНО"), QStringLiteral("7702"));
    EXPECT_EQ(AttributeNames(doc), (QStringList{QStringLiteral("КодНО"), QStringLiteral("КНД")}));
    EXPECT_EQ(doc.Text(QStringLiteral("КодНО")), QStringLiteral("7702"));

    TElement& pu = doc.Child(QStringLiteral("ИмущНД")).Add();
    EXPECT_THROW(pu.Int(QStringLiteral("НалПУ")), EConversionError);
    EXPECT_TRUE(pu.Attributes().empty()) << "a failed integer getter adds nothing";
    // SetValue stores the string without checking that it is a number, so the conversion error
    // comes only when Int reads it. An empty value and "12.50" are both refused; nothing is
    // rounded or taken as 0.
    pu.SetValue(QStringLiteral("НалПУ"), QString());
    EXPECT_THROW(pu.Int(QStringLiteral("НалПУ")), EConversionError);
    pu.SetValue(QStringLiteral("НалПУ"), QStringLiteral("12.50"));
    EXPECT_THROW(pu.Int(QStringLiteral("НалПУ")), EConversionError);
}

// Sums beyond 32 bits stay whole, both ways.
TEST(TaxXmlModel, IntegersHoldSixtyFourBits)
{
    auto root = uNO_IMUD_1_084_00_05_01_01::NewFileImuD();
    TElement& pu = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("ИмущНД")).Add();
    // 2147483648 is one more than the largest signed 32-bit integer, and -5000000000 lies well
    // below the smallest. The two limits check the ends of the 64-bit range, and 0 checks that a
    // zero is stored as "0" and not dropped.
    for (qint64 v : {qint64(2147483648LL), qint64(-5000000000LL), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(0)}) {
        pu.SetInt(QStringLiteral("НалПУ"), v);
        EXPECT_EQ(pu.Int(QStringLiteral("НалПУ")), v);
        EXPECT_EQ(pu.Value(QStringLiteral("НалПУ")), QString::number(v));
    }
    // This is the 64-bit maximum plus one. It must raise the conversion error, not wrap round to a
    // negative number or stop at the maximum.
    pu.SetValue(QStringLiteral("НалПУ"), QStringLiteral("9223372036854775808"));
    EXPECT_THROW(pu.Int(QStringLiteral("НалПУ")), EConversionError);
}

// "СумНалИсчисл" of the land-tax return is an element and an attribute of that element.
TEST(TaxXmlModel, AnAttributeAndAChildOfOneNameAreUnrelated)
{
    auto root = uNO_ZEMND_1_075_00_05_01_01::NewFile();
    // Add returns the new item, and here each item is itself a collection. The three calls
    // therefore go down three levels and don't add three siblings.
    TElement& plot = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("ЗемНалНД")).Add().Add().Add();
    TElement& tax = plot.Child(QStringLiteral("СумНалИсчисл"));
    tax.SetInt(QStringLiteral("СумНалИсчисл"), 4200);
    // Setting the attribute creates no child of the same name below the element, and the plot
    // still has just the one child made by Child.
    EXPECT_TRUE(tax.Children().empty());
    EXPECT_EQ(plot.Children().size(), 1u);
    EXPECT_EQ(tax.Int(QStringLiteral("СумНалИсчисл")), 4200);
}

// One class under several names gives distinct elements; one name under two parents gives two classes.
TEST(TaxXmlModel, SharedClassesAndNamesWithClassesPerParent)
{
    auto nds = uNO_NDS_1_003_00_05_01_01::NewFile();
    TElement& ob = nds->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС")).Child(QStringLiteral("СумУпл164")).Child(QStringLiteral("СумНалОб"));
    // Two names described by one class must still lead to separate storage: 100 written under
    // РеалТов18 is unchanged after 200 goes to РеалТов10. The addresses of the classes are
    // compared to show that it is the very same class object.
    ob.Child(QStringLiteral("РеалТов18")).SetInt(QStringLiteral("НалБаза"), 100);
    ob.Child(QStringLiteral("РеалТов10")).SetInt(QStringLiteral("НалБаза"), 200);
    EXPECT_EQ(ob.Child(QStringLiteral("РеалТов18")).Int(QStringLiteral("НалБаза")), 100);
    EXPECT_EQ(&ob.Child(QStringLiteral("РеалТов18")).Class(), &ob.Child(QStringLiteral("РеалТов10")).Class());
    TElement& doc = nds->Child(QStringLiteral("Документ"));
    // ФИО is reached by two paths. A surname written under НПФЛ must not appear under the signer,
    // so an element belongs to its parent and not to its name.
    TElement& fioFl = doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПФЛ")).Child(QStringLiteral("ФИО"));
    TElement& fioSigner = doc.Child(QStringLiteral("Подписант")).Child(QStringLiteral("ФИО"));
    fioFl.SetText(QStringLiteral("Фамилия"), QStringLiteral("Петров"));
    EXPECT_EQ(fioSigner.Text(QStringLiteral("Фамилия")), QString());
    EXPECT_EQ(fioFl.Class().Name, QStringLiteral("TXMLFIO"));

    auto land = uNO_ZEMND_1_075_00_05_01_01::NewFile();
    TElement& plot = land->Child(QStringLiteral("Документ")).Child(QStringLiteral("ЗемНалНД")).Add().Add().Add();
    plot.Child(QStringLiteral("ОпрНалБаза")).Child(QStringLiteral("Льгот395")).SetInt(QStringLiteral("СумЛьг"), 7);
    EXPECT_EQ(plot.Child(QStringLiteral("СумНалИсчисл")).Children().size(), 0u);

    auto imud = uNO_IMUD_1_084_00_05_01_01::NewFileImuD();
    TElement& pu = imud->Child(QStringLiteral("Документ")).Child(QStringLiteral("ИмущНД")).Add();
    // The two names differ in more than their ending: "РасОб" has a small "б", "РасОБ" a capital
    // one. Names are matched exactly as the table spells them.
    TElement& rf = pu.Child(QStringLiteral("РасОбДеятРФ")).Add();
    TElement& io = pu.Child(QStringLiteral("РасОБНедИО")).Add();
    EXPECT_EQ(rf.Class().Name, QStringLiteral("TXMLRasObRF"));
    EXPECT_EQ(io.Class().Name, QStringLiteral("TXMLRasObIO"));
    EXPECT_EQ(rf.Child(QStringLiteral("ДанРас")).Class().Name, QStringLiteral("TXMLDanRasRF"));
    EXPECT_EQ(io.Child(QStringLiteral("ДанРас")).Class().Name, QStringLiteral("TXMLDanRasIO"));
    // Each attribute or child is accepted by one of the two classes and refused by the other:
    // ВидИмущ belongs to the РФ side, КоэфК to the ИО side, and СтоимМес is missing from ИО's
    // ДанРас. The lookup must therefore go by the class found under that parent, not by the name
    // ДанРас.
    rf.SetText(QStringLiteral("ВидИмущ"), QStringLiteral("1"));
    EXPECT_THROW(io.SetText(QStringLiteral("ВидИмущ"), QStringLiteral("1")), EInterfaceError);
    EXPECT_THROW(rf.Child(QStringLiteral("ДанРас")).SetText(QStringLiteral("КоэфК"), QStringLiteral("1")), EInterfaceError);
    io.Child(QStringLiteral("ДанРас")).SetText(QStringLiteral("КоэфК"), QStringLiteral("0.5"));
    EXPECT_THROW(io.Child(QStringLiteral("ДанРас")).Child(QStringLiteral("СтоимМес")), EInterfaceError);
    // Items of a collection carry a number counted from 1, such as СумНалПУ[1], while single
    // children such as ДанРас have none.
    EXPECT_EQ(rf.Child(QStringLiteral("ДанРас")).Child(QStringLiteral("СтоимМес")).Child(QStringLiteral("ОстСтом0103")).Path(),
              QStringLiteral("Документ/ИмущНД/СумНалПУ[1]/РасОбДеятРФ/РасОб[1]/ДанРас/СтоимМес/ОстСтом0103"));
}

TEST(TaxXmlModel, ListsAreViewsOfTheirOwnersChildren)
{
    auto root = uNO_NDS_1_003_00_05_01_01::NewFile();
    TElement& nds = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС"));
    // Both lists are taken while the owner has no children, and they must show elements added
    // later through either of them. A list that copied the children on creation would stay at 0.
    TList na = nds.List(QStringLiteral("СумУплНА"));
    TList pred = nds.List(QStringLiteral("НалВычПред0"));
    pred.Add();
    pred.Add();
    pred.Add();
    EXPECT_EQ(na.Count(), 0);
    // Inserted at the list's count (0) into an owner with three other children: first among the
    // children, last of its list.
    TElement& first = na.Insert(na.Count());
    EXPECT_EQ(nds.Children().front().get(), &first);
    EXPECT_EQ(&na.Item(0), &first);
    na.Add();
    EXPECT_EQ(na.Count(), 2);
    EXPECT_EQ(pred.Count(), 3);
    // Inserted at position 1 among the children, in front of the list's item that follows it.
    TElement& middle = pred.Insert(1);
    EXPECT_EQ(nds.Children()[1].get(), &middle);
    EXPECT_EQ(&pred.Item(0), &middle);
    // At the list's count among five children: at that position, the list's last item.
    TElement& last = pred.Insert(pred.Count());
    EXPECT_EQ(nds.Children()[4].get(), &last);
    EXPECT_EQ(&pred.Item(4), &last);
    // Item takes an index from 0, the path shows a number from 1: Item(4) is НалВычПред0[5].
    EXPECT_EQ(pred.Item(4).Path(), QStringLiteral("Документ/НДС/НалВычПред0[5]"));
    EXPECT_EQ(nds.List(QStringLiteral("НалВычПред0")).Count(), 5) << "the list is the same view on every call";
}

TEST(TaxXmlModel, CollectionElementsHoldAttributesAndItems)
{
    auto root = uNO_IMUD_1_084_00_05_01_01::NewFileImuD();
    TElement& nd = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("ИмущНД"));
    EXPECT_EQ(nd.ItemCount(), 0);
    // Inserting at ItemCount() appends: the index is 0 for the first item and 1 for the second.
    TElement& a = nd.Insert(nd.ItemCount());
    TElement& b = nd.Insert(nd.ItemCount());
    EXPECT_EQ(nd.ItemCount(), 2);
    EXPECT_EQ(&nd.Item(0), &a);
    EXPECT_EQ(&nd.Item(1), &b);
    EXPECT_EQ(b.Child(QStringLiteral("РасОбДеятРФ")).ItemCount(), 0);
    // Whether ItemCount is offered depends on the class. РасОбДеятРФ answers 0 when it is empty,
    // while РасОБНедИО throws although it is a collection that takes Add.
    EXPECT_THROW(b.Child(QStringLiteral("РасОБНедИО")).ItemCount(), EInterfaceError) << "this collection offers no number";

    auto nds = uNO_NDS_1_003_00_05_01_01::NewFile();
    TElement& p0 = nds->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС")).Child(QStringLiteral("НалПодтв0"));
    p0.SetInt(QStringLiteral("СумУменИтог"), 5);
    // This collection has an attribute of its own beside its items. The new item raises Count and
    // becomes a child; it doesn't show up among the attributes.
    TElement& op = p0.Add();
    EXPECT_EQ(op.Parent(), &p0);
    EXPECT_EQ(p0.Count(), 1);
    EXPECT_EQ(AttributeNames(p0), QStringList{QStringLiteral("СумУменИтог")});

    auto land = uNO_ZEMND_1_075_00_05_01_01::NewFile();
    TElement& nal = land->Child(QStringLiteral("Документ")).Child(QStringLiteral("ЗемНалНД"));
    nal.Add();
    TElement& second = nal.Add();
    second.SetText(QStringLiteral("НаимСРП"), QStringLiteral("нет"));
    // Count() - 1 is 1, the index of the second item, so the parent check proves that Item gives
    // back the element itself and not a copy. The first item must stay without items of its own.
    TElement& pu = nal.Item(nal.Count() - 1).Add();
    EXPECT_EQ(pu.Parent(), &second);
    EXPECT_EQ(pu.Add().Parent(), &pu);
    EXPECT_EQ(nal.Item(0).Count(), 0);
}

// The index, conversion and interface errors, each with a Russian message naming the place.
TEST(TaxXmlModel, ErrorsNameThePlace)
{
    auto root = uNO_NDS_1_003_00_05_01_01::NewFile();
    TElement& nds = root->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС"));
    // One child is created on purpose, which makes 0 and 1 the valid insert positions and 2 the
    // first invalid one. Insert(1) below then succeeds as an append, although the list itself is
    // still empty.
    nds.Child(QStringLiteral("СумУплНП"));
    TList na = nds.List(QStringLiteral("СумУплНА"));
    try {
        na.Insert(2);
        FAIL() << "an insert beyond the owner's children";
    } catch (const EIndexError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Документ/НДС"))) << e.what();
    }
    // The index is checked before anything is created, so a refused insert leaves the owner with
    // its single child.
    EXPECT_EQ(nds.Children().size(), 1u) << "nothing was added";
    EXPECT_THROW(na.Item(0), EIndexError);
    EXPECT_THROW(na.Item(-1), EIndexError);
    EXPECT_THROW(na.Insert(-2), EIndexError);
    na.Insert(1);
    EXPECT_EQ(na.Count(), 1);

    struct TCase
    {
        std::function<void()> Call;
        const char* Says;
    };
    TElement& np = nds.Child(QStringLiteral("СумУплНП"));
    // Each case uses a member in a way its kind doesn't allow: text set on an integer, an integer
    // on a text, a list asked for as a child, a child as a list, items counted on a plain element.
    // In the last one "СумПУ_173" lacks the ".1" of the real name, so SetValue checks names too,
    // even though it doesn't check values.
    const std::vector<TCase> cases = {
        {[&] { np.SetText(QStringLiteral("СумПУ_173.1"), QStringLiteral("1")); }, "целый"},
        {[&] { np.SetInt(QStringLiteral("КБК"), 1); }, "текстовый"},
        {[&] { np.Text(QStringLiteral("Нет")); }, "нет текстового атрибута Нет"},
        {[&] { nds.Child(QStringLiteral("СумУплНА")); }, "нет дочернего элемента СумУплНА"},
        {[&] { nds.List(QStringLiteral("СумУпл164")); }, "нет списка СумУпл164"},
        {[&] { nds.Count(); }, "не является коллекцией"},
        {[&] { np.SetValue(QStringLiteral("СумПУ_173"), QStringLiteral("1")); }, "нет атрибута"},
    };
    for (const TCase& c : cases) {
        try {
            c.Call();
            // ADD_FAILURE records the miss and lets the remaining cases run, while FAIL above
            // leaves the test. An exception of another type isn't caught here and fails the test
            // as well.
            ADD_FAILURE() << c.Says;
        } catch (const EInterfaceError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Says))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Документ/НДС"))) << e.what();
        }
    }
}

// The names, kinds and order of the members where the formats differ or are easy to misspell.
TEST(TaxXmlModel, FormatTablesSpellTheirMembers)
{
    // Whole lists are compared, so a member that is added, dropped, moved or given another kind
    // fails the check. The letters come from Members above.
    EXPECT_EQ(Members(uNO_IMUD_1_084_00_05_01_01::Format(), QStringLiteral("TXMLSumNaPU")),
              (QStringList{"t КБК", "t ОКАТО", "i НалПУ", "c РасОбДеятРФ TXMLRasObDeatRF", "c РасОБНедИО TXMLRasOBNedIO"}));
    EXPECT_EQ(Members(uNO_TRAND_1_054_00_04_01_01::Format(), QStringLiteral("TXMLFile")),
              (QStringList{"t ИдФайл", "t ВерсФорм", "t ТипИнф", "t ВерсПрог", "i КолДок", "c ИдОтпр TXMLIdOtpr", "l Документ TXMLDocument"}));
    EXPECT_EQ(Members(uNO_TRAND_1_054_00_04_01_01::Format(), QStringLiteral("TXMLIdOtpr")),
              (QStringList{"t ДолжОтв", "t Тлф", "t E-mail", "c ФИООтв TXMLFIOTip"}));
    EXPECT_EQ(Members(uNO_TRANA_1_077_00_04_01_01::Format(), QStringLiteral("TXMLOpisPerSved")),
              (QStringList{"t КНД", "t ВидДок", "t ПериодОтч", "t ГодПериодОтч", "d ДатаДок"}));
    EXPECT_EQ(Members(uNO_TRANA_1_077_00_04_01_01::Format(), QStringLiteral("TXMLSumNalUpl")),
              (QStringList{"t КБК", "t ОКАТО", "i СумУплБюдж", "* РасчНалТС TXMLRaschNalTC"}));
    // Only four members are looked up here, without regard to their order. НалБаза is a text in
    // this class but an integer in the land-tax class TXMLOprNalBaza below, so the kinds can't be
    // carried over from one format to another.
    const QStringList tc = Members(uNO_TRAND_1_054_00_04_01_01::Format(), QStringLiteral("TXMLRaschNalTC"));
    EXPECT_TRUE(tc.contains("t НалБаза") && tc.contains("t Коэф3623") && tc.contains("t НалСтавка") && tc.contains("i СрокИспольз")) << tc.join(u',').toStdString();
    EXPECT_EQ(Members(uNO_ZEMND_1_075_00_05_01_01::Format(), QStringLiteral("TXMLOprNalBaza")),
              (QStringList{"i КолМесЛьгот", "t К1", "i НалБаза", "c Льгот387_2Сум TXMLSumNeObl", "c Льгот391_5 TXMLSumNeObl",
                           "c Льгот387_2Пл TXMLLgot387_2Pl", "c Льгот387_2Осв TXMLSumLgot", "c Льгот395 TXMLSumLgot"}));
    // TXMLSumNalIschisl exists in two formats with different members: this one has СумНалИсчисл
    // and СумНалУплат, the next has СумАвИсчисл instead. A class name is therefore meaningful only
    // together with its format.
    EXPECT_EQ(Members(uNO_ZEMND_1_075_00_05_01_01::Format(), QStringLiteral("TXMLSumNalIschisl")),
              (QStringList{"i КолМесВлЗУ", "t К2", "i СумНалИсчисл", "i СумНалУплат", "i СумАвУплат", "c Льгот387_2УмСум TXMLSumLgot",
                           "c Льгот387_2СнСтав TXMLSumLgot"}));
    EXPECT_EQ(Members(uNO_ZEMA_1_074_00_05_01_01::Format(), QStringLiteral("TXMLSumNalIschisl")),
              (QStringList{"i КолМесВлЗУ", "t К2", "i СумАвИсчисл", "i СумАвУплат", "c Льгот387_2УмСум TXMLSumLgot", "c Льгот387_2СнСтав TXMLSumLgot"}));
    EXPECT_EQ(Members(uNO_NDS_1_003_00_05_01_01::Format(), QStringLiteral("TXMLNDS")),
              (QStringList{"c СумУплНП TXMLSumUplNP", "l СумУплНА TXMLSumUplNA", "c СумУпл164 TXMLSumUpl164", "c НалПодтв0 TXMLNalPodtv0",
                           "l НалВычПред0 TXMLNalVichPred0", "c НалНеПодтв0 TXMLNalNePodtv0", "c ОперНеНал TXMLOperNeNal"}));
    // mid(0, 8) compares the first eight members only; changes after them pass unnoticed. The two
    // checks below do the same with six and four.
    EXPECT_EQ(Members(uNO_NDS_1_003_00_05_01_01::Format(), QStringLiteral("TXMLSumUplNA")).mid(0, 8),
              (QStringList{"t КППИно", "t КБК", "t ОКАТО", "i СумИсчисл", "t КодОпер", "i СумИсчислОтгр", "i СумИсчислОпл", "i СумИсчислНА"}));
    EXPECT_EQ(Members(uNO_NDS_1_003_00_05_01_01::Format(), QStringLiteral("TXMLSumVosUpl")).mid(0, 6),
              (QStringList{"t НаимНедв", "t КодОпНедв", "d ДатаВводОН", "d ДатаНачАмОтч", "i СтВводОН", "i НалВычОН"}));
    EXPECT_EQ(Members(uNO_NDS_1_003_00_05_01_01::Format(), QStringLiteral("TXMLNalVichPred0")).mid(0, 4),
              (QStringList{"t ОтчетГод", "t Период", "i СумУменПод", "i СумУменНеПод"}));
}

// The root of each format, its creation function and the row of the code table.
TEST(TaxXmlModel, EachFormatCreatesItsRootAndHasItsRow)
{
    struct TCase
    {
        const char* Code;
        const char* RootClass;
        const char* Body;
    };
    const std::vector<TCase> cases = {{"IMUD", "TXMLFileImuD", "ИмущНД"}, {"TRAND", "TXMLFile", "СодПерСвед"}, {"TRANA", "TXMLFile", "СодПерСвед"},
                                      {"NDS", "TXMLFile", "НДС"},        {"ZEMND", "TXMLFile", "ЗемНалНД"},   {"ZEMA", "TXMLFile", "ЗемНалАв"},
                                      {"PRIB", "TXMLFilePRB", "Прибыль"}, {"PRIB_02", "TXMLFile", "Прибыль"}, {"PRIB_03", "TXMLFile", "Прибыль"}};
    // The sizes must match, so a format added to the code table fails here until it gets a row in
    // this list.
    ASSERT_EQ(Formats().size(), cases.size());
    for (const TCase& c : cases) {
        const TFormatInfo& info = FormatByCode(QString::fromLatin1(c.Code));
        auto root = info.NewFile();
        EXPECT_EQ(root->Name(), QStringLiteral("Файл"));
        EXPECT_EQ(root->Class().Name, QString::fromLatin1(c.RootClass));
        EXPECT_TRUE(root->Children().empty());
        // The addresses are compared: a root leads back to the very row of the table that created
        // it, not to an equal one.
        EXPECT_EQ(&FormatOf(*root), &info);
        EXPECT_EQ(QStringLiteral("u") + info.FormatId, root->Format().Unit());
        // In some formats Документ is a list, in the others a single child. Asking in the wrong
        // way raises an interface error, so the format's own flag decides which call is made.
        TElement& doc = info.DocumentList() ? root->List(QStringLiteral("Документ")).Add() : root->Child(QStringLiteral("Документ"));
        EXPECT_NO_THROW(doc.Child(QString::fromUtf8(c.Body))) << c.Code;
    }
    // The land-tax advance format has ЗемНалАв where the return has ЗемНалНД, so the name from the
    // neighbouring format must be refused.
    EXPECT_THROW(uNO_ZEMA_1_074_00_05_01_01::NewFile()->Child(QStringLiteral("Документ")).Child(QStringLiteral("ЗемНалНД")), EInterfaceError);
    const TFormatInfo& trand = FormatByCode(QStringLiteral("TRAND"));
    // The code is written in Latin letters and TipInf in Cyrillic, so "TRAND" and "ТРАНД" are
    // different strings that can't stand in for each other.
    EXPECT_EQ(trand.TipInf, QStringLiteral("ТРАНД"));
    EXPECT_EQ(trand.KolDok, 1);
    EXPECT_EQ(trand.KndElement, QStringLiteral("ОписПерСвед"));
    EXPECT_EQ(trand.SchemaLocation, QStringLiteral("NO_TRAND_1_054_00_04_01_01.xsd"));
    EXPECT_EQ(FormatByCode(QStringLiteral("TRANA")).TipInf, QStringLiteral("ТРАНА"));
    EXPECT_EQ(FormatByCode(QStringLiteral("NDS")).Knd, QStringLiteral("1151001"));
    EXPECT_EQ(FormatByCode(QStringLiteral("IMUD")).VersForm, QStringLiteral("5.01"));
    try {
        FormatByCode(QStringLiteral("PRIB_09"));
        FAIL();
    } catch (const EDnError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Неизвестный код формата налоговой отчетности «PRIB_09»"))) << e.what();
        // The message must name the code asked for and also list known ones; ZEMA is looked for as
        // a sample of that list.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ZEMA"))) << e.what();
    }
}

// A fault in a table stops at the format's first use with its place.
TEST(TaxXmlModel, FaultsOfATableAreNamed)
{
    // A class name starts a line and its members follow indented, each with a kind letter, a name
    // and, where needed, a class. The second case repeats one name as text and as integer:
    // attributes share one set of names whatever their kind, unlike an attribute and a child,
    // which may have the same name.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("TXMLFile\n  c Документ TXMLNone\n"), QStringLiteral("класс TXMLNone не описан")},
        {QStringLiteral("TXMLFile\n  t А\n  i А\n"), QStringLiteral("атрибут А класса TXMLFile описан дважды")},
        {QStringLiteral("TXMLFile collection\n  t А\n"), QStringLiteral("у коллекции TXMLFile нет элементов")},
        {QStringLiteral("TXMLFile\n  x А\n"), QStringLiteral("непонятная строка")},
        {QStringLiteral("TXMLFile\n  t ☺\n"), QStringLiteral("не записывается в windows-1251")},
    };
    for (const auto& [table, says] : cases) {
        try {
            // The constructor reads and checks the whole table, so the error comes from here,
            // before any element is created. Reaching the next line means the fault was accepted.
            TFormat f(QStringLiteral("uTest"), table);
            ADD_FAILURE() << says.toStdString();
        } catch (const EDnError& e) {
            EXPECT_TRUE(e.Message().contains(says)) << e.what();
        }
    }
}

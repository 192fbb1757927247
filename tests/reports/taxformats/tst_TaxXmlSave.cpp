// The save of a return: the text in windows-1251 with its prolog, one element to a line, escaped
// attribute values, children in the format's order whatever order they were reached in; the
// checks that list every problem in one message before anything is written; the file identifier's
// rule; a missing or read-only folder and a failing write that leave an earlier file intact.

#include "tTaxXmlFiles.h"

#include "reports/taxformats/uNO_IMUD_1_084_00_05_01_01.h"
#include "reports/taxformats/uNO_NDS_1_003_00_05_01_01.h"
#include "reports/taxformats/uTaxXmlSample.h"
#include "reports/taxformats/uTaxXmlSave.h"

#include "core/util/uTextUtils.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TaxXml;
using namespace tTaxXmlFiles;

namespace {

// Builds trees of elements in memory and follows them through the three stages of a save: the list
// of problems, the text as bytes, and the file on disk. A tree comes from NewReturn, from the bare
// NewFile or ready filled from BuildSample; a test changes it and compares the result with a
// literal text, a message or the contents of a folder. Tests that write take a temporary folder of
// their own, so they share nothing but the constant below and the helpers. That constant is passed
// to BuildTaxFileId wherever the expected identifier must be known in advance.
const QString kGuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// The marker text makes a file that cannot be opened differ from an empty one, so a comparison
// with expected bytes fails with a readable value.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are listed too, so a leftover temporary file with a dot name would show up.
// Subfolders are not listed.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A property-tax return with its requisites.
std::unique_ptr<TElement> SmallReturn()
{
    // The guid is passed in so that the whole identifier is fixed. The office code 7701 is given
    // once and appears twice in the result, and the two taxpayer codes are joined without a
    // separator: NO_IMUD_7701_7701_7701234567770101001_20250421_ and then the guid.
    auto root = NewReturn(FormatByCode(QStringLiteral("IMUD")),
                          BuildTaxFileId(QStringLiteral("IMUD"), QStringLiteral("7701"), QStringLiteral("7701234567"), QStringLiteral("770101001"),
                                         QDate(2025, 4, 21), kGuid));
    root->SetText(QStringLiteral("ВерсПрог"), QStringLiteral("Дебетон+"));
    // Neither "КНД" nor "ВерсФорм" is set in this helper, though the expected text has both: they
    // are already in the tree that NewReturn gives.
    TElement& doc = root->Child(QStringLiteral("Документ"));
    doc.SetText(QStringLiteral("ОтчетГод"), QStringLiteral("2025"));
    doc.SetText(QStringLiteral("КодНО"), QStringLiteral("7701"));
    TElement& ul = doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ"));
    // Holds each kind of character that needs escaping: quotes, ampersand, angle brackets, tab and
    // CR LF. An XML reader turns a raw tab or line break inside an attribute into a space, so
    // these must be written as character references to survive reading.
    ul.SetText(QStringLiteral("НаимОрг"), QStringLiteral("ООО \"Ромашка\" & <К>\tфилиал\r\nМосква"));
    ul.SetText(QStringLiteral("ИННЮЛ"), QStringLiteral("7701234567"));
    ul.SetText(QStringLiteral("КПП"), QStringLiteral("770101001"));
    // Called for its side effect: asking for a child creates it, and an element with no content is
    // written as a self-closed tag.
    doc.Child(QStringLiteral("Подписант"));
    // The amount is above 2147483647, so passing it through a 32-bit integer anywhere on the way
    // would change the text. Add takes no name: the item gets the name "СумНалПУ" from its
    // parent's description.
    doc.Child(QStringLiteral("ИмущНД")).Add().SetInt(QStringLiteral("НалПУ"), 3000000000LL);
    return root;
}

}  // namespace

// One tree is checked in four ways: its text against a literal, the file's bytes against that
// text, an attribute read back by an XML parser, and the whole file against the schema.
TEST(TaxXmlSave, TextIsWindows1251OneElementToALineWithEscapedValues)
{
    auto root = SmallReturn();
    const QByteArray bytes = TaxFileText(*root);
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<Файл xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "ИдФайл=\"NO_IMUD_7701_7701_7701234567770101001_20250421_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\" ВерсПрог=\"Дебетон+\" ВерсФорм=\"5.01\">\r\n"
        "  <Документ КНД=\"1152026\" ОтчетГод=\"2025\" КодНО=\"7701\">\r\n"
        "    <СвНП>\r\n"
        "      <НПЮЛ НаимОрг=\"ООО &quot;Ромашка&quot; &amp; &lt;К&gt;&#9;филиал&#13;&#10;Москва\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/>\r\n"
        "    </СвНП>\r\n"
        "    <Подписант/>\r\n"
        "    <ИмущНД>\r\n"
        "      <СумНалПУ НалПУ=\"3000000000\"/>\r\n"
        "    </ИмущНД>\r\n"
        "  </Документ>\r\n"
        "</Файл>\r\n");
    // Compared twice on purpose: the decoded text gives a readable difference when something is
    // wrong, and the byte comparison then settles the encoding itself.
    EXPECT_EQ(Win1251ToStr(bytes).toStdString(), expected.toStdString());
    EXPECT_EQ(bytes, StrToWin1251(expected)) << "every character in windows-1251";

    QTemporaryDir dir;
    const QString file = SaveTaxFile(*root, dir.path());
    // The file's name is the identifier from the root element plus the extension, so a change of
    // "ИдФайл" also changes where the return is saved.
    EXPECT_EQ(QFileInfo(file).fileName(), root->Text(QStringLiteral("ИдФайл")) + QStringLiteral(".xml"));
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(Entries(dir.path()), QStringList{QFileInfo(file).fileName()}) << "no temporary file left";
    // The escaped characters read back as they were.
    EXPECT_EQ(XPathValue(file, {QStringLiteral("НПЮЛ")}, QStringLiteral("НаимОрг")), QStringLiteral("ООО \"Ромашка\" & <К>\tфилиал\r\nМосква"));
    const TRun v = Validate(QStringLiteral("NO_IMUD_1_084_00_05_01_01"), file);
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
}

// A filler that reaches the elements backwards and inserts list items in front still gets a file in
// the format's order, which the schema accepts.
TEST(TaxXmlSave, ChildrenAreWrittenInTheFormatsOrder)
{
    // This sample only lends its identifier, which already meets the naming rule, so the mixed
    // tree can be saved later.
    auto root = BuildSample(FormatByCode(QStringLiteral("NDS")));
    auto mixed = NewReturn(FormatByCode(QStringLiteral("NDS")), root->Text(QStringLiteral("ИдФайл")));
    TElement& doc = mixed->Child(QStringLiteral("Документ"));
    TElement& nds = doc.Child(QStringLiteral("НДС"));
    // Child(...).Add() puts an item inside the named element, here "СумОпер7" in "ОперНеНал".
    // List(...).Add() on the next line adds the named element itself, directly under "НДС".
    nds.Child(QStringLiteral("ОперНеНал")).Add().SetText(QStringLiteral("КодОпер"), QStringLiteral("1010800"));
    nds.List(QStringLiteral("НалВычПред0")).Add().SetText(QStringLiteral("ОтчетГод"), QStringLiteral("2024"));
    TElement& s164 = nds.Child(QStringLiteral("СумУпл164"));
    s164.Child(QStringLiteral("СумВычИн"));
    s164.Child(QStringLiteral("СумНалОб")).Child(QStringLiteral("СумНалВосст"));
    // The second request for "СумНалОб" must return the element made on the line before, not a new
    // one: the expected order has it once, with both children under it.
    s164.Child(QStringLiteral("СумНалОб")).Child(QStringLiteral("РеалТов18")).SetInt(QStringLiteral("НалБаза"), 1);
    TList na = nds.List(QStringLiteral("СумУплНА"));
    na.Add().SetText(QStringLiteral("КБК"), QStringLiteral("второй"));
    // Inserted in front of an item that was added earlier, so the list's own order is "первый",
    // "второй". The writer has to sort differently named children by the format and still keep
    // this order among items of one name.
    na.Insert(0).SetText(QStringLiteral("КБК"), QStringLiteral("первый"));
    nds.Child(QStringLiteral("СумУплНП"));
    doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ")).SetText(QStringLiteral("ИННЮЛ"), QStringLiteral("7701234567"));
    doc.Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ")).SetText(QStringLiteral("КПП"), QStringLiteral("770101001"));
    doc.SetText(QStringLiteral("КодНО"), QStringLiteral("7701"));
    doc.SetText(QStringLiteral("ОтчетГод"), QStringLiteral("2025"));
    // The inserted item is expected before even "ОперНеНал", which was created first. Sorting
    // therefore belongs to the writing step, and the tree itself is left as the calls made it.
    EXPECT_EQ(nds.Children().front()->Name(), QStringLiteral("СумУплНА")) << "the tree keeps the operations' positions";

    QStringList order;
    // Relies on one element to a line. Splitting at the line feed leaves a carriage return at the
    // end, which trimmed() removes together with the indent.
    for (const QByteArray& line : TaxFileText(*mixed).split('\n')) {
        const QString text = Win1251ToStr(line).trimmed();
        // Closing tags and the prolog are skipped. From an opening tag the name up to the first
        // space is kept, without its bracket and slash. A line with "КБК" also gets the text
        // between its first two quotes, so <СумУплНА КБК="первый"/> becomes СумУплНА:первый; this
        // needs "КБК" to be the first attribute of the line.
        if (text.startsWith(u'<') && !text.startsWith(QStringLiteral("</")) && !text.startsWith(QStringLiteral("<?")))
            order << text.mid(1).section(u' ', 0, 0).remove(u'>').remove(u'/') + (text.contains(QStringLiteral("КБК=\"")) ? u':' + text.section(u'"', 1, 1) : QString());
    }
    EXPECT_EQ(order.join(u' ').toStdString(),
              "Файл Документ СвНП НПЮЛ НДС СумУплНП СумУплНА:первый СумУплНА:второй СумУпл164 СумНалОб РеалТов18 СумНалВосст СумВычИн "
              "НалВычПред0 ОперНеНал СумОпер7");
    QTemporaryDir dir;
    const TRun v = Validate(QStringLiteral("NO_NDS_1_003_00_05_01_01"), SaveTaxFile(*mixed, dir.path()));
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
}

// Every problem of a return in one message, each with its path and attribute; nothing written and
// an earlier file of the same name kept.
TEST(TaxXmlSave, ChecksListEveryProblemAndWriteNothing)
{
    struct TCase
    {
        // Runs on two trees, a fresh one and the one that collects all the breaks. A new case must
        // therefore cause exactly one problem and touch an attribute that no other case uses.
        std::function<void(TElement& root)> Break;
        QString Says;
    };
    // The return type is spelled out because plain deduction would drop the reference, and the
    // edits have to reach the tree.
    auto ul = [](TElement& r) -> TElement& { return r.Child(QStringLiteral("Документ")).Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПЮЛ")); };
    auto doc = [](TElement& r) -> TElement& { return r.Child(QStringLiteral("Документ")); };
    // Several values look nearly right. "31.02.2025" has the proper shape but names no day.
    // Item(1) counts from zero while the message counts from one, hence "СумУплНА[2]". The last
    // symbol takes two UTF-16 units in a QString and must still be reported as one character,
    // U+1F600. The lambdas hold references to the two helpers above, so the table must stay in the
    // same scope.
    const std::vector<TCase> cases = {
        {[&](TElement& r) { ul(r).SetText(QStringLiteral("КПП"), QString()); },
         QStringLiteral("Не заполнен КПП налогоплательщика: Документ/СвНП/НПЮЛ, атрибут КПП")},
        {[&](TElement& r) { ul(r).SetText(QStringLiteral("ИННЮЛ"), QStringLiteral("770123456")); },
         QStringLiteral("Неверно указан ИНН налогоплательщика «770123456» (нужно 10 цифр): Документ/СвНП/НПЮЛ, атрибут ИННЮЛ")},
        {[&](TElement& r) { doc(r).Child(QStringLiteral("СвНП")).Child(QStringLiteral("НПФЛ")).SetText(QStringLiteral("ИННФЛ"), QStringLiteral("7701234567")); },
         QStringLiteral("Неверно указан ИНН налогоплательщика «7701234567» (нужно 12 цифр): Документ/СвНП/НПФЛ, атрибут ИННФЛ")},
        {[&](TElement& r) { doc(r).SetText(QStringLiteral("КодНО"), QStringLiteral("77")); },
         QStringLiteral("Неверно указан код налогового органа «77» (нужно 4 цифры): Документ, атрибут КодНО")},
        {[&](TElement& r) { doc(r).SetText(QStringLiteral("ОтчетГод"), QString()); }, QStringLiteral("Не заполнен отчетный год: Документ, атрибут ОтчетГод")},
        {[&](TElement& r) { doc(r).SetText(QStringLiteral("КНД"), QStringLiteral("1151006")); },
         QStringLiteral("Неверно указан КНД «1151006» (должно быть «1151001»): Документ, атрибут КНД")},
        {[&](TElement& r) { r.SetText(QStringLiteral("ВерсФорм"), QStringLiteral("5.02")); },
         QStringLiteral("Неверно указан номер версии формата «5.02» (должно быть «5.01»): Файл, атрибут ВерсФорм")},
        {[&](TElement& r) { doc(r).SetText(QStringLiteral("ДатаДок"), QStringLiteral("31.02.2025")); },
         QStringLiteral("Не дата ДД.ММ.ГГГГ «31.02.2025»: Документ, атрибут ДатаДок")},
        {[&](TElement& r) { doc(r).Child(QStringLiteral("НДС")).List(QStringLiteral("СумУплНА")).Item(1).SetValue(QStringLiteral("СумИсчисл"), QStringLiteral("12.5")); },
         QStringLiteral("Не целое число (до 19 цифр) «12.5»: Документ/НДС/СумУплНА[2], атрибут СумИсчисл")},
        {[&](TElement& r) {
             // This is 2^63, one more than a signed 64-bit integer can hold. It has the permitted
             // 19 digits, so a check of length alone would accept it. SetValue passes it as text,
             // which a call taking a number could not do.
             doc(r).Child(QStringLiteral("НДС")).Child(QStringLiteral("СумУплНП")).SetValue(QStringLiteral("СумПУ_173.1"), QStringLiteral("9223372036854775808"));
         },
         QStringLiteral("Не целое число (до 19 цифр) «9223372036854775808»: Документ/НДС/СумУплНП, атрибут СумПУ_173.1")},
        {[&](TElement& r) { ul(r).SetText(QStringLiteral("НаимОрг"), QStringLiteral("ООО ☺")); },
         QStringLiteral("Символ «☺» (U+263A) не входит в кодировку windows-1251: Документ/СвНП/НПЮЛ, атрибут НаимОрг")},
        {[&](TElement& r) { doc(r).Child(QStringLiteral("Подписант")).Child(QStringLiteral("ФИО")).SetText(QStringLiteral("Имя"), QStringLiteral("Анна\x07")); },
         QStringLiteral("Управляющий символ с кодом 7 в значении: Документ/Подписант/ФИО, атрибут Имя")},
        {[&](TElement& r) { doc(r).Child(QStringLiteral("Подписант")).Child(QStringLiteral("СвПред")).SetText(QStringLiteral("НаимДок"), QStringLiteral("Доверенность 😀")); },
         QStringLiteral("Символ «😀» (U+1F600) не входит в кодировку windows-1251: Документ/Подписант/СвПред, атрибут НаимДок")},
    };
    QTemporaryDir dir;
    auto good = BuildSample(FormatByCode(QStringLiteral("NDS")));
    const QString earlier = SaveTaxFile(*good, dir.path());
    const QByteArray earlierBytes = ReadFile(earlier);
    // The untouched sample must have no problems, otherwise the messages in the loop below could
    // not be put down to the case's own break.
    EXPECT_TRUE(TaxFileProblems(*good).isEmpty()) << TaxFileProblems(*good).join(u'\n').toStdString();

    auto all = BuildSample(FormatByCode(QStringLiteral("NDS")));
    for (const TCase& c : cases) {
        auto one = BuildSample(FormatByCode(QStringLiteral("NDS")));
        c.Break(*one);
        // Equality, not a search: one break must give its one message and no secondary complaints.
        EXPECT_EQ(TaxFileProblems(*one).join(u'\n').toStdString(), c.Says.toStdString());
        c.Break(*all);
    }
    // All the breaks are now in one tree, so a check that stopped at the first problem would lose
    // the other messages.
    const QString message = SaveError(*all, dir.path());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Файл налоговой отчетности не записан:\n"))) << message.toStdString();
    for (const TCase& c : cases)
        EXPECT_TRUE(message.contains(c.Says)) << c.Says.toStdString();
    EXPECT_EQ(ReadFile(earlier), earlierBytes);
    // The count rules out both a second return and a leftover temporary file.
    EXPECT_EQ(Entries(dir.path()).size(), 1);
}

// The requisites that are not there at all, in a 5.0x return and in the documents of a 4.01 one.
TEST(TaxXmlSave, MissingRequisitesAreNamed)
{
    // NewFile gives a bare root, unlike NewReturn, which also fills the identifier, the version
    // and a first document.
    auto nds = uNO_NDS_1_003_00_05_01_01::NewFile();
    // Without a document there is one message about it, and nothing is said of the requisites it
    // would contain.
    EXPECT_EQ(TaxFileProblems(*nds).join(u'\n').toStdString(),
              "Не заполнен идентификатор файла: Файл, атрибут ИдФайл\n"
              "Не заполнен номер версии формата: Файл, атрибут ВерсФорм\n"
              "Нет документа: Файл, элемент Документ");
    nds->Child(QStringLiteral("Документ"));
    // A search and not an equality, because the identifier and the version are still empty and are
    // reported as well.
    EXPECT_TRUE(TaxFileProblems(*nds).contains(QStringLiteral("Не заполнены сведения о налогоплательщике: Документ/СвНП, элемент НПЮЛ или НПФЛ")));

    // A 12-digit taxpayer number goes with an empty second code here.
    auto trand = NewReturn(FormatByCode(QStringLiteral("TRAND")),
                           BuildTaxFileId(QStringLiteral("TRAND"), QStringLiteral("7701"), QStringLiteral("770123456789"), QString(), QDate(2025, 1, 31), kGuid));
    // NewReturn already made the first document and gave it its "КНД". The one added here has
    // none, which is why that message appears for Документ[2] alone.
    trand->List(QStringLiteral("Документ")).Add();
    EXPECT_EQ(TaxFileProblems(*trand).join(u'\n').toStdString(),
              "Не заполнен отчетный год: Документ[1]/ОписПерСвед, атрибут ГодПериодОтч\n"
              "Не заполнены сведения о налогоплательщике: Документ[1]/СвНП, элемент НПЮЛ\n"
              "Не заполнен КНД: Документ[2]/ОписПерСвед, атрибут КНД\n"
              "Не заполнен отчетный год: Документ[2]/ОписПерСвед, атрибут ГодПериодОтч\n"
              "Не заполнены сведения о налогоплательщике: Документ[2]/СвНП, элемент НПЮЛ");
}

TEST(TaxXmlSave, FileIdentifierFollowsTheRule)
{
    // The guid is given in lower case and must come out in upper case.
    EXPECT_EQ(BuildTaxFileId(QStringLiteral("NDS"), QStringLiteral("7701"), QStringLiteral("7701234567"), QStringLiteral("770101001"), QDate(2025, 4, 21),
                             QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")),
              QStringLiteral("NO_NDS_7701_7701_7701234567770101001_20250421_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    // With a 12-digit number the second taxpayer code is left out even though it is passed: the
    // part is 500123456789, not that number with 770101001 after it.
    EXPECT_EQ(BuildTaxFileId(QStringLiteral("ZEMA"), QStringLiteral("5001"), QStringLiteral("500123456789"), QStringLiteral("770101001"), QDate(2024, 12, 31), kGuid),
              QStringLiteral("NO_ZEMA_5001_5001_500123456789_20241231_") + kGuid);
    static const QRegularExpression guid(QStringLiteral("_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // Without a guid argument a new one is generated, so only its shape can be checked: upper-case
    // groups of 8-4-4-4-12 at the very end, with no braces.
    const QString fresh = BuildTaxFileId(QStringLiteral("IMUD"), QStringLiteral("7701"), QStringLiteral("7701234567"), QStringLiteral("770101001"), QDate(2025, 1, 1));
    EXPECT_TRUE(guid.match(fresh).hasMatch()) << fresh.toStdString();

    // The first four break one part each: the format's code, the second office code that must
    // repeat the first, month 13, and a 10-digit number without the code that should follow it.
    // The others hold a path separator or two dots, which matters because the identifier becomes a
    // file name.
    const std::vector<std::pair<QString, QString>> bad = {
        {QStringLiteral("NO_IMUD_7701_7701_7701234567770101001_20250421_") + kGuid, QStringLiteral("нужно NO_NDS_")},
        {QStringLiteral("NO_NDS_7701_7702_7701234567770101001_20250421_") + kGuid, QStringLiteral("нужно NO_NDS_")},
        {QStringLiteral("NO_NDS_7701_7701_7701234567770101001_20251301_") + kGuid, QStringLiteral("нужно NO_NDS_")},
        {QStringLiteral("NO_NDS_7701_7701_7701234567_20250421_") + kGuid, QStringLiteral("нужно NO_NDS_")},
        {QStringLiteral("../NO_NDS_7701_7701_7701234567770101001_20250421_") + kGuid, QStringLiteral("содержит разделитель папок или «..»")},
        {QStringLiteral("sub/NO_NDS"), QStringLiteral("содержит разделитель папок")},
        {QStringLiteral("NO_NDS..x"), QStringLiteral("содержит разделитель папок")},
        {QStringLiteral("a\\b"), QStringLiteral("содержит разделитель папок")},
    };
    QTemporaryDir dir;
    for (const auto& [id, says] : bad) {
        auto root = BuildSample(FormatByCode(QStringLiteral("NDS")));
        root->SetText(QStringLiteral("ИдФайл"), id);
        const QString message = SaveError(*root, dir.path());
        EXPECT_TRUE(message.contains(says) && message.contains(QStringLiteral("Файл, атрибут ИдФайл"))) << id.toStdString() << ": " << message.toStdString();
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
    // Entries lists files only, so this second look would also find a folder such as "sub" made on
    // the way to a rejected name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A missing or read-only folder and a write that fails half-way: a clear message, no file, no
// temporary file, and the earlier file of the same name as it was.
TEST(TaxXmlSave, FailuresLeaveNothingAndKeepTheEarlierFile)
{
    auto root = BuildSample(FormatByCode(QStringLiteral("IMUD")));
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("нет"));
    EXPECT_EQ(SaveError(*root, missing), QStringLiteral("Папка «%1» не найдена. Файл налоговой отчетности не записан.").arg(missing));
    // The save reports a missing folder and must not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // This folder exists but takes no new files, even from root, so the check does not depend on
    // the user who runs the tests.
    EXPECT_TRUE(SaveError(*root, QStringLiteral("/proc")).startsWith(QStringLiteral("Нет доступа на запись в папку «/proc»")));

    const QString earlier = SaveTaxFile(*root, dir.path());
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The saved return is replaced by a short text that no save could produce, so any later write
    // to the file is noticed.
    f.write("earlier");
    f.close();
    // The identifier stays as it was, so the changed return still goes to the same file name.
    root->Child(QStringLiteral("Документ")).SetText(QStringLiteral("Период"), QStringLiteral("34"));
    // Stands in for the step that writes the bytes: it puts out the first 100 and then reports
    // failure, like a disk that fills up half-way.
    const QString message = SaveError(*root, dir.path(), [](QIODevice& file, const QByteArray& bytes) {
        file.write(bytes.left(100));
        return false;
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка записи файла «%1»").arg(earlier))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("прежний файл с этим именем не изменен"))) << message.toStdString();
    EXPECT_EQ(ReadFile(earlier), QByteArray("earlier"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QFileInfo(earlier).fileName()});
    // Written whole, it replaces the earlier file.
    EXPECT_EQ(SaveTaxFile(*root, dir.path()), earlier);
    EXPECT_EQ(ReadFile(earlier), TaxFileText(*root));
}

// The budget-report XML envelope "2.00": names, periods and mappings; the envelopes of a run;
// the bodies of the twelve forms worked out by hand; and the whole export run on both storages,
// every file checked by iconv, xmllint (well-formed and against our RELAX NG schema) and a python3
// check against the forms' cells.

#include "reports/vno/tVNOBudgetXmlFixture.h"
#include "reports/vno/tVNOFixture.h"
#include "reports/vno/uVNOBudgetXml.h"
#include "reports/vno/uVNOBudgetXmlForms1.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/uVNOTextExport.h"
#include "reports/vno/uVNOUploadRun.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"
#include "platform/workbook/uF1Book.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tVNO;
using namespace tVNOBudgetXmlTest;

namespace {

// The lines of a windows-1251 file, each without its CR LF.
QStringList LinesOf(const QByteArray& bytes)
{
    // The split is at CR LF, so a bare LF would stay inside a line and make a comparison with an
    // expected line fail. Decoding first lets Cyrillic text be compared with the literals of the
    // tests.
    QStringList lines = Win1251ToStr(bytes).split(QStringLiteral("\r\n"));
    // A file that ends with CR LF leaves one empty string behind its last separator. One such
    // string is dropped, so the tests can count lines back from the closing envelope tag; further
    // blank lines would stay visible.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Turns the cells of a fixture form into the value store that the bodies read. The row number goes
// in with each tag, since one tag may occur in several rows. Sort comes after the last Add, the
// same order the template test at the end keeps. An empty list gives an empty store.
TVNOEnvelopeValues Values(const QList<TCell>& cells)
{
    TVNOEnvelopeValues v;
    for (const TCell& c : cells)
        v.Add(QString::fromUtf8(c.Tag), c.Row, QString::fromUtf8(c.Value));
    v.Sort();
    return v;
}

// Finds a fixture form by its full code, such as 0503721. An unknown code yields the first form,
// so a mistyped one shows up as wrong contents in the calling test and not as a failed lookup.
const TFormCase& FormCase(const char* code)
{
    for (const TFormCase& f : Forms())
        if (QByteArray(f.Code) == code)
            return f;
    return Forms().first();
}

// The body of a form as compact lines: no indentation, the entity prefix cut.
struct TBody
{
    int Reports = 0;
    QStringList Lines;
    QString Text() const { return Lines.join(u'\n'); }
};

// Runs the body of one form without an envelope around it. The writer collects its lines in out,
// and the number of report groups is kept beside them. The date given to the writer is the one the
// trailer is expected to show, 2024-04-10. The finance source goes both to the writer and to the
// form, and the two have to agree.
TBody Body(const char* code, const TVNOEnvelopeValues& values, const char* ifin = "БТ")
{
    TVNOXmlLines out;
    TVNOReportWriter w(out, QDate(2024, 4, 10), QString::fromUtf8(ifin));
    TVNOEnvelopeForm form;
    form.Ifin = QString::fromUtf8(ifin);
    TBody b;
    b.Reports = WriteVNOEnvelopeBody(QString::fromUtf8(code), form, values, w, {});
    // The loop takes each line as a copy because remove changes it in place. Removing the tabs
    // does not touch cell contents, in which a tab is written as a character reference. With the
    // prefix cut, the expected keys can be short, such as reports/row-ref.
    for (QString line : out.Lines)
        b.Lines << line.remove(u'\t').replace(VNOBudgetXmlNames().EntityPrefix, QString());
    return b;
}

// The resources of a body as "code=value" in order ("code=nil" for a nil value).
QString Resources(const TBody& b)
{
    // Relies on the value standing on the line right after its resource, hence the look one line
    // ahead and the end of the loop one line early. Only resources under user/resource count: the
    // creation date, the edition and a resource without an about attribute are passed over.
    QStringList out;
    static const QRegularExpression resource(QStringLiteral("^<resource about=\"user/resource/[^\"]*\" code=\"([^\"]*)\">$"));
    static const QRegularExpression value(QStringLiteral("^<value[^>]*>(.*)</value>$"));
    for (int i = 0; i + 1 < b.Lines.size(); ++i) {
        const auto m = resource.match(b.Lines.at(i));
        if (!m.hasMatch())
            continue;
        const auto v = value.match(b.Lines.at(i + 1));
        // A nil value is an element without content and fails the value pattern, while an empty
        // text matches it. So "code=nil" and "code=" stay two different results, and the test of
        // form 0503773 depends on that.
        out << m.captured(1) + u'=' + (v.hasMatch() ? v.captured(1) : QStringLiteral("nil"));
    }
    return out.join(u' ');
}

// The texts of the row-ref keys in order.
QString RowRefs(const TBody& b)
{
    // The codes are returned with repetitions and in document order. A section group and its first
    // row may carry the same code, so a doubled code shows the nesting of the groups.
    QStringList out;
    for (int i = 0; i + 1 < b.Lines.size(); ++i)
        if (b.Lines.at(i) == QLatin1String("<key about=\"reports/row-ref\">"))
            out << QString(b.Lines.at(i + 1)).remove(QStringLiteral("<value xsi:type=\"xs:string\">")).remove(QStringLiteral("</value>"));
    return out.join(u' ');
}

TVNOEnvelopeEntity EntityA()
{
    // An institution with just the tax numbers and a short name. The Id and the other codes keep
    // their defaults, so the envelope test can show which requisites are left out. The quotes in
    // the name matter twice: a file name drops them, while an XML text keeps them.
    TVNOEnvelopeEntity e;
    e.Found = true;
    e.Inn = QStringLiteral("7701234567");
    e.Kpp = QStringLiteral("770101001");
    e.Descr = QStringLiteral("ГБОУ \"Школа № 1\"");
    return e;
}

TVNOEnvelopeForm FormOf(const char* code, const QDate& from, const QDate& to, const char* ifin = "БТ")
{
    // The file name follows the pattern of the export, J_ then the code and a journal row number,
    // because the body is chosen by the code in that name. For 0503721 it is J_0503721_1.
    TVNOEnvelopeForm f;
    f.BDate = from;
    f.EDate = to;
    f.Ifin = QString::fromUtf8(ifin);
    f.FileName = QStringLiteral("J_") + QString::fromUtf8(code) + QStringLiteral("_1");
    return f;
}

}  // namespace

TEST(VNOBudgetXml, FileNamesPeriodCodesAndDurations)
{
    // Each period goes through both functions. Quarters, halves, nine months and single months
    // have a code and a length in months. A calendar year has no code and is counted in days, 366
    // for 2024 and 365 for 2023. February to April is three whole months without a code. A period
    // that starts on the 2nd or ends a day before the month does gives two empty results.
    const struct { QDate From, To; const char *Code, *Duration; } cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 3, 31), "q1", "P3M"},
        {QDate(2024, 4, 1), QDate(2024, 6, 30), "q2", "P3M"},
        {QDate(2024, 7, 1), QDate(2024, 9, 30), "q3", "P3M"},
        {QDate(2024, 10, 1), QDate(2024, 12, 31), "q4", "P3M"},
        {QDate(2024, 1, 1), QDate(2024, 6, 30), "h1", "P6M"},
        {QDate(2024, 7, 1), QDate(2024, 12, 31), "h2", "P6M"},
        {QDate(2024, 1, 1), QDate(2024, 9, 30), "n", "P9M"},
        {QDate(2024, 3, 1), QDate(2024, 3, 31), "03", "P1M"},
        {QDate(2024, 2, 1), QDate(2024, 2, 29), "02", "P1M"},
        {QDate(2024, 1, 1), QDate(2024, 12, 31), "", "P366D"},
        {QDate(2023, 1, 1), QDate(2023, 12, 31), "", "P365D"},
        {QDate(2024, 2, 1), QDate(2024, 4, 30), "", "P3M"},
        {QDate(2024, 3, 2), QDate(2024, 3, 31), "", ""},
        {QDate(2024, 3, 1), QDate(2024, 3, 30), "", ""},
    };
    for (const auto& c : cases) {
        // Names the period in a failure message, as the cases share the same two checks.
        SCOPED_TRACE(c.From.toString(Qt::ISODate).toStdString() + " " + c.To.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(VNOEnvelopePeriodCode(c.From, c.To), QString::fromLatin1(c.Code));
        EXPECT_EQ(VNOEnvelopeDuration(c.From, c.To), QString::fromLatin1(c.Duration));
    }
    // Quotes go; what a file name cannot hold becomes "_", so the file stays in the folder.
    const QDate q1(2024, 1, 1), end(2024, 3, 31);
    // The year and the period code follow the name, then an underscore that stays even when the
    // code is empty.
    EXPECT_EQ(VNOEnvelopeFileName(QStringLiteral("/out"), QStringLiteral("ГБОУ \"Школа № 1\""), q1, end),
              QStringLiteral("/out/ГБОУ Школа № 1_2024q1_.xml"));
    // Each separator, colon, wildcard, angle bracket, bar and tab becomes an underscore of its
    // own. The dots stay, so "../a" turns into ".._a", which is one name and no step to the parent
    // folder.
    EXPECT_EQ(VNOEnvelopeFileName(QStringLiteral("/out"), QStringLiteral("../a/b\\c:d*e?f<g>h|i\tj"), q1, end),
              QStringLiteral("/out/.._a_b_c_d_e_f_g_h_i_j_2024q1_.xml"));
    // A folder given with a closing slash does not get a second one. The whole year has an empty
    // period code, which leaves "_2024_" in the name.
    EXPECT_EQ(VNOEnvelopeFileName(QStringLiteral("/out/"), QStringLiteral("А"), q1, QDate(2024, 12, 31)),
              QStringLiteral("/out/А_2024_.xml"));
}

TEST(VNOBudgetXml, SourceMappingsAndBodyCodes)
{
    // A source has a КВД digit, a combined kind with its title, or both: БТ gives 1 and no kind,
    // УС gives no digit but 2_4_7, ВР gives 3 in both. An empty source gives empty texts
    // throughout. The titles are compared letter by letter, including their last letters.
    const struct { const char *Ifin, *Kvd, *Kind, *Title; } sources[] = {
        {"БТ", "1", "", ""}, {"ВБ", "2", "", ""}, {"ВР", "3", "3", "Средства во временном распоряжени"},
        {"СГ", "4", "", ""}, {"СИ", "5", "", ""}, {"БИ", "6", "", ""}, {"МС", "7", "", ""},
        {"УС", "", "2_4_7", "Деятельность по оказанию услуг (работ)"}, {"ЦС", "", "5_6", "Деятельность с целевыми средствам"},
        {"", "", "", ""}};
    for (const auto& s : sources) {
        const QString ifin = QString::fromUtf8(s.Ifin);
        EXPECT_EQ(VNOFinanceSourceKVD(ifin), QString::fromUtf8(s.Kvd)) << s.Ifin;
        EXPECT_EQ(VNOCombinedActivityKind(ifin, false), QString::fromUtf8(s.Kind)) << s.Ifin;
        EXPECT_EQ(VNOCombinedActivityKind(ifin, true), QString::fromUtf8(s.Title)) << s.Ifin;
    }
    // Pins the length as well, so a letter added to this title in the code and in the table above
    // still fails.
    EXPECT_EQ(VNOCombinedActivityKind(QStringLiteral("ЦС"), true).size(), 33);
    // The body code is the last three digits of a seven-digit form number, wherever that number
    // stands in the file name. The Cyrillic В of 0503769В is part of the code. F125_5 has no such
    // number and gives an empty code.
    const struct { const char *File, *Code; } files[] = {
        {"J_0503721_10", "721"}, {"0503725_F725_7", "725"}, {"J_0503769В_12", "769В"},
        {"J_0503769B_12", ""},          // a Latin B is no form 0503769
        {"J_0503121_1725", ""},         // the journal row's number names no form
        {"J_0503710_0503725_3", "725"}, // the first code of the list wins
        {"J_0521298_4", "298"}, {"F125_5", ""}};
    for (const auto& f : files)
        EXPECT_EQ(VNOEnvelopeBodyCode(QString::fromUtf8(f.File)), QString::fromUtf8(f.Code)) << f.File;
    // Numbers are written with a point, without trailing zeros and without an exponent, even for
    // 0.000001. Negative zero loses its sign, so no "-0" gets into a file.
    EXPECT_EQ(VNOGeneralNumber(1500.5), QStringLiteral("1500.5"));
    EXPECT_EQ(VNOGeneralNumber(44), QStringLiteral("44"));
    EXPECT_EQ(VNOGeneralNumber(0.000001), QStringLiteral("0.000001"));
    EXPECT_EQ(VNOGeneralNumber(-0.0), QStringLiteral("0"));
}

TEST(VNOBudgetXml, TextsAreEscapedAndWhatCannotBeWrittenIsNamed)
{
    // A quote may stand in element text as it is, but inside an attribute it would end the value,
    // so only the attribute version escapes it.
    EXPECT_EQ(VNOXmlText(QStringLiteral("a&b<c>\"d\""), QString()), QStringLiteral("a&amp;b&lt;c&gt;\"d\""));
    EXPECT_EQ(VNOXmlAttribute(QStringLiteral("\"x\"&"), QString()), QStringLiteral("&quot;x&quot;&amp;"));
    // Line breaks of a cell stay in the data without breaking the line of their element.
    EXPECT_EQ(VNOXmlText(QStringLiteral("a\r\nb\tc"), QString()), QStringLiteral("a&#13;&#10;b&#9;c"));
    // The first text holds a control character that XML 1.0 does not allow; it cannot be seen, so
    // the message gives its number. The second holds a sign that windows-1251 lacks, which the
    // message shows as itself.
    const struct { QString Text; const char* Said; } refused[] = {
        {QStringLiteral("a") + QChar(0x01), "U+0001"}, {QStringLiteral("≠"), "«≠»"}};
    for (const auto& r : refused) {
        try {
            // The second argument says where the text comes from. The error must repeat it, or the
            // user could not find the cell to correct.
            VNOXmlText(r.Text, QStringLiteral("форма Ф, тег П01"));
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the other text is still tried.
            ADD_FAILURE() << "written: " << r.Said;
        } catch (const EVNOExportError& e) {
            EXPECT_TRUE(e.Text.contains(QString::fromUtf8(r.Said)) && e.Text.contains(QStringLiteral("тег П01"))) << e.Text.toStdString();
        }
    }
}

TEST(VNOBudgetXml, EnvelopesOfARunAreWrittenWholeInTheirOrder)
{
    QTemporaryDir dir;
    const QString cells = dir.filePath(QStringLiteral("cells.tsv"));
    // The list of expected cells lies in the same folder as the envelopes, which is why the count
    // of files below is 3 and not 2.
    ASSERT_TRUE(WriteCells(cells));
    const QDate q1(2024, 1, 1), end(2024, 3, 31);
    const QString a = dir.filePath(QStringLiteral("A_2024q1_.xml")), b = dir.filePath(QStringLiteral("B_2024q1_.xml")),
                  c = dir.filePath(QStringLiteral("C_2024q1_.xml"));
    TVNOEnvelopeEntity entityB = EntityA();
    entityB.Descr = QStringLiteral("B");
    entityB.CodeRpbs = QStringLiteral("01234");
    entityB.Okpo = QStringLiteral("12345678");
    entityB.Okato = QStringLiteral("45286");
    entityB.HasPpp = true;
    entityB.PppCode = QStringLiteral("075");
    entityB.DescrFull = QStringLiteral("Учреждение B полностью");
    entityB.OkatoUh = QStringLiteral("45000");
    TVNOBudgetEnvelopes run;
    // A set clock makes the created attribute of the envelope comparable: 2024-04-10T15:04:05.
    run.Now = QDateTime(QDate(2024, 4, 10), QTime(15, 4, 5));
    const TVNOEnvelopeValues v721 = Values(FormCase("0503721").Cells), none;
    // A, B, A: A's envelope is left, then taken up again; C gets only a form without a body.
    run.Switch(a, EntityA(), FormOf("0503721", q1, end));
    // WriteBody adds to the envelope chosen by the last Switch, so each form takes the two calls
    // in this order. Its result says whether the form has a body at all.
    EXPECT_TRUE(run.WriteBody(FormOf("0503721", q1, end), v721));
    run.Switch(b, entityB, FormOf("0503730", q1, end));
    EXPECT_TRUE(run.WriteBody(FormOf("0503730", q1, end), none));
    run.Switch(c, EntityA(), FormOf("0503999", q1, end));
    // 0503999 names no known body: the call returns false, adds no report, and C stays without
    // contents.
    EXPECT_FALSE(run.WriteBody(FormOf("0503999", q1, end), none));
    run.Switch(a, EntityA(), FormOf("0503737", q1, end));
    EXPECT_TRUE(run.WriteBody(FormOf("0503737", q1, end), none));
    // Forms 0503721 and 0503737 give one report each. The second was added after the envelope had
    // been left and taken up again, so the count has to survive the switch to B and C.
    EXPECT_EQ(run.ReportCount(a), 2);
    EXPECT_EQ(run.ReportCount(b), 2);   // form 0503730 alone: the balance and its reference part
    // A was in use at the end and comes first; B, left earlier, follows. C received no body and is
    // neither listed nor present on disk.
    EXPECT_EQ(run.Close(), (QStringList{a, b}));
    EXPECT_FALSE(QFile::exists(c));
    // Hidden files are counted too, so a working file left behind under a hidden name would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);   // a, b and the cells
    for (const QString& file : {a, b})
        EXPECT_EQ(CheckEnvelope(file, cells), QString()) << file.toStdString();

    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QByteArray bytes = fa.readAll();
    EXPECT_TRUE(bytes.endsWith("</envelope>\r\n"));
    // With equal counts each LF has a CR before it, so no bare line feed is left in the file.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));
    const QStringList lines = LinesOf(bytes);
    const TVNOBudgetXmlNames& n = VNOBudgetXmlNames();
    EXPECT_EQ(lines.value(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    // The whole root tag is one line and is compared as one string, so the order of its attributes
    // counts. It already carries the final reportCount of 2, although the second report was
    // written after the envelope had been reopened.
    EXPECT_EQ(lines.value(1), QStringLiteral("<envelope xmlns=\"") + n.ReportData + QStringLiteral("\" xmlns:budg=\"") + n.Budget
                                  + QStringLiteral("\" xmlns:core=\"") + n.Core + QStringLiteral("\" xmlns:xsi=\"") + n.SchemaInstance
                                  + QStringLiteral("\" xsi:type=\"ReportEnvelope\" version=\"2.0\" created=\"2024-04-10T15:04:05\" "
                                                   "generator=\"")
                                  + n.Generator + QStringLiteral("\" reportCount=\"2\">"));
    // The period group, the institution with only the requisites always written.
    const QStringList head = {
        QStringLiteral("\t<group>"),
        QStringLiteral("\t\t<key about=\"http://purl.org/dc/terms/coverage\">"),
        QStringLiteral("\t\t\t<value xmlns:xs=\"") + n.Schema
            + QStringLiteral("\" xsi:type=\"core:Coverage\" startDate=\"2024-01-01T00:00:00\" duration=\"P3M\" />"),
        QStringLiteral("\t\t</key>"),
        QStringLiteral("\t\t<group>"),
        QStringLiteral("\t\t\t<key about=\"http://purl.org/dc/terms/source\">"),
        QStringLiteral("\t\t\t\t<value xmlns:xs=\"") + n.Schema + QStringLiteral("\" xsi:type=\"budg:Учреждение\">"),
        QStringLiteral("\t\t\t\t\t<budg:ИНН>7701234567</budg:ИНН>"),
        QStringLiteral("\t\t\t\t\t<budg:КПП>770101001</budg:КПП>"),
        QStringLiteral("\t\t\t\t\t<budg:СокращенноеНаименование>ГБОУ \"Школа № 1\"</budg:СокращенноеНаименование>"),
        QStringLiteral("\t\t\t\t</value>"),
        QStringLiteral("\t\t\t</key>"),
        QStringLiteral("\t\t\t<group xmlns:xs=\"") + n.Schema + QStringLiteral("\" xsi:type=\"Report\">")};
    // The first two lines are the XML declaration and the root tag, so the head is compared from
    // index 2 on.
    EXPECT_EQ(lines.mid(2, head.size()), head);
    // The institution group, the period group and the envelope are closed last and once each,
    // although two reports were added at different times.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("\t\t</group>"), QStringLiteral("\t</group>"),
                                                        QStringLiteral("</envelope>")}));
    // B's institution carries every requisite, in order.
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    // Joined with line feeds so that one search covers neighbouring lines. The fragment runs
    // without a gap from the КПП to the budget code, which proves both the order and that nothing
    // stands between them.
    const QString textB = LinesOf(fb.readAll()).join(u'\n');
    EXPECT_TRUE(textB.contains(QStringLiteral(
        "<budg:КПП>770101001</budg:КПП>\n\t\t\t\t\t<budg:КодУБП>01234</budg:КодУБП>\n\t\t\t\t\t<budg:КодПоОКПО>12345678</budg:КодПоОКПО>\n"
        "\t\t\t\t\t<budg:КодПоОКАТО>45286</budg:КодПоОКАТО>\n"
        "\t\t\t\t\t<budg:КодГлавыПоППП xsi:type=\"budg:ППП2011\" Бюджет=\"00000001\" Дата=\"2010-12-30\">075</budg:КодГлавыПоППП>\n"
        "\t\t\t\t\t<budg:Наименование>Учреждение B полностью</budg:Наименование>\n"
        "\t\t\t\t\t<budg:СокращенноеНаименование>B</budg:СокращенноеНаименование>\n\t\t\t\t\t<budg:Бюджет>45000</budg:Бюджет>")))
        << textB.toStdString();

    // Another legal entity of the same short name does not go under the first one's requisites.
    TVNOBudgetEnvelopes same;
    // The two entities agree in name and tax numbers and differ only in Id, so the refusal must
    // come from the Id.
    TVNOEnvelopeEntity first = EntityA(), other = EntityA();
    first.Id = 1;
    other.Id = 2;
    same.Switch(a, first, FormOf("0503721", q1, end));
    EXPECT_TRUE(same.WriteBody(FormOf("0503721", q1, end), v721));
    EXPECT_THROW(same.Switch(a, other, FormOf("0503721", q1, end)), EVNOExportError);
    // The refused switch leaves the report already written for the first entity in place.
    EXPECT_EQ(same.ReportCount(a), 1);

    // A run whose forms write nothing writes no file.
    TVNOBudgetEnvelopes empty;
    // Switch alone creates no file; a body has to be written before there is anything to close.
    empty.Switch(c, EntityA(), FormOf("0503999", q1, end));
    EXPECT_FALSE(empty.WriteBody(FormOf("0503999", q1, end), none));
    EXPECT_TRUE(empty.Close().isEmpty());
    EXPECT_FALSE(QFile::exists(c));
}

TEST(VNOBudgetXml, HeadAndTrailerAndTheGenericRowGroups)
{
    // The source ВР has the КВД 3, which the head is expected to show. The body is compared line
    // by line: the form keys, one group for row 200 with two columns, one for row 450 with a
    // single column, then the trailer with the date, a null edition and the reference name.
    const TBody b = Body("737", Values(FormCase("0503737").Cells), "ВР");
    EXPECT_EQ(b.Reports, 1);
    const QStringList expected = {
        QStringLiteral("<group xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"Report\">"),
        QStringLiteral("<key about=\"reports/form-ref\">"), QStringLiteral("<value xsi:type=\"xs:string\">Б0503737</value>"),
        QStringLiteral("</key>"),
        QStringLiteral("<key about=\"reports/formCode\">"), QStringLiteral("<value xsi:type=\"xs:string\">0503737</value>"),
        QStringLiteral("</key>"),
        QStringLiteral("<key about=\"budget/classification/kvd\">"), QStringLiteral("<value xsi:type=\"budg:КВД2011\">3</value>"),
        QStringLiteral("</key>"),
        QStringLiteral("<group>"), QStringLiteral("<key about=\"reports/row-ref\">"),
        QStringLiteral("<value xsi:type=\"xs:string\">стр200</value>"), QStringLiteral("</key>"),
        QStringLiteral("<resource about=\"user/resource/гр4\" code=\"стр200_гр4\">"),
        QStringLiteral("<value xsi:type=\"xs:decimal\">300</value>"), QStringLiteral("</resource>"),
        QStringLiteral("<resource about=\"user/resource/гр5\" code=\"стр200_гр5\">"),
        QStringLiteral("<value xsi:type=\"xs:decimal\">1.25</value>"), QStringLiteral("</resource>"),
        QStringLiteral("</group>"),
        QStringLiteral("<group>"), QStringLiteral("<key about=\"reports/row-ref\">"),
        QStringLiteral("<value xsi:type=\"xs:string\">стр450</value>"), QStringLiteral("</key>"),
        QStringLiteral("<resource about=\"user/resource/гр4\" code=\"стр450_гр4\">"),
        QStringLiteral("<value xsi:type=\"xs:decimal\">-12.5</value>"), QStringLiteral("</resource>"),
        QStringLiteral("</group>"),
        QStringLiteral("<resource about=\"http://purl.org/dc/terms/created\">"),
        QStringLiteral("<value xsi:type=\"xs:dateTime\">2024-04-10T00:00:00</value>"), QStringLiteral("</resource>"),
        QStringLiteral("<resource about=\"reports/edition\">"),
        QStringLiteral("<value xmlns:d6p1=\"") + VNOBudgetXmlNames().DataCore + QStringLiteral("\" xsi:type=\"d6p1:Null\" />"),
        QStringLiteral("</resource>"),
        QStringLiteral("<refName>Б0503737</refName>"), QStringLiteral("</group>")};
    EXPECT_EQ(b.Lines, expected);
    // Form 0503721 without a tagged cell: its head and trailer only, and it counts.
    const TBody empty = Body("721", TVNOEnvelopeValues());
    // One report without a single cell, whereas form 0503710 below gives none for the same input.
    EXPECT_EQ(empty.Reports, 1);
    EXPECT_EQ(RowRefs(empty), QString());
    // The default source БТ does have a КВД, so its absence here is a property of form 0503721 and
    // not of the source.
    EXPECT_FALSE(empty.Text().contains(QStringLiteral("budget/classification/kvd")));
}

TEST(VNOBudgetXml, BodiesOfForms710To768)
{
    // 0503710: a row without КОСГУ gets "000"; the account is characters 2 to 4, ".", the rest.
    const TBody f710 = Body("710", Values(FormCase("0503710").Cells));
    EXPECT_EQ(f710.Reports, 1);
    // The rule for the account turns 130211 into 302.11: the first digit is dropped, the next
    // three stand before the point and the remaining two after it.
    EXPECT_TRUE(f710.Text().contains(QStringLiteral("budg:КВД2011\">2</value>\n</key>\n<key about=\"budget/account\">\n"
                                                    "<value xsi:type=\"budg:ЕПСБУ2011\" about=\"budget/account-chart/2011\">302.11</value>\n"
                                                    "</key>\n<key about=\"budget/classification/kosgu\">\n"
                                                    "<value xsi:type=\"budg:КОСГУ2009\">000</value>")))
        << f710.Text().toStdString();
    const QString r710 = Resources(f710);
    // A column without a cell is written as "0", so a row always runs from column 2 to column 13.
    // The end of the list shows this: only columns 2, 3 and 13 differ from 0.
    EXPECT_TRUE(r710.startsWith(QStringLiteral("стр000_гр2=10 стр000_гр3=0 ")));
    EXPECT_TRUE(r710.endsWith(QStringLiteral("стр000_гр2=10 стр000_гр3=7 стр000_гр4=0 стр000_гр5=0 стр000_гр6=0 стр000_гр7=0 "
                                             "стр000_гр8=0 стр000_гр9=0 стр000_гр10=0 стр000_гр11=0 стр000_гр12=0 стр000_гр13=5")))
        << r710.toStdString();
    // Without cells there is no row, and this form then writes no report group at all.
    EXPECT_EQ(Body("710", TVNOEnvelopeValues()).Reports, 0);

    // 0503730: section groups around their rows; the reference part's column 2 is a text.
    const TBody f730 = Body("730", Values(FormCase("0503730").Cells));
    EXPECT_EQ(f730.Reports, 2);
    // A section group bears the code of its first row. That is why 010 and 020 appear twice
    // running, once for the section and once for the row, while 011 and 014 appear once.
    EXPECT_EQ(RowRefs(f730), QStringLiteral("стр010 стр010 стр011 стр014 стр020 стр020 стр010 стр010"));
    const QString t730 = f730.Text();
    // стр014 ends the section: two end tags before стр020 opens its own.
    EXPECT_TRUE(t730.contains(QStringLiteral("code=\"стр014_гр3\">\n<value xsi:type=\"xs:decimal\">50</value>\n</resource>\n"
                                             "</group>\n</group>\n<group>\n<key about=\"reports/row-ref\">\n"
                                             "<value xsi:type=\"xs:string\">стр020</value>")))
        << t730.toStdString();
    // Column 2 of the reference part goes out as a string and is escaped like other text.
    EXPECT_TRUE(t730.contains(QStringLiteral("code=\"стр010_гр2\">\n<value xsi:type=\"xs:string\">Имущество &amp; права</value>")));
    EXPECT_TRUE(t730.contains(QStringLiteral("<refName>Б0503730_Справка</refName>")));
    // The balance and its reference part are both written for an empty table, so this form counts
    // two with or without cells.
    EXPECT_EQ(Body("730", TVNOEnvelopeValues()).Reports, 2);
    // A column part that is no number ends the form.
    try {
        // A tag of this form consists of a part, a row code and a column: П101003 is row 010,
        // column 03. Here the column reads A3. The body throws instead of skipping the cell, and
        // the message must quote the tag.
        Body("730", Values({{10, "П1010A3", "1", true}}));
        ADD_FAILURE() << "written";
    } catch (const EVNOExportError& e) {
        EXPECT_TRUE(e.Text.contains(QStringLiteral("«П1010A3»"))) << e.Text.toStdString();
    }
    // Form 0503768 keeps the same rule for its column numbers.
    EXPECT_THROW(Body("768", Values({{10, "П1010X1", "1", true}})), EVNOExportError);

    // 0503738: an absent cell is "0", never the value before it; the column-1 texts joined.
    const TBody f738 = Body("738", Values(FormCase("0503738").Cells));
    // Each row lists column 1 and columns 4 to 11. Row А has 100 in column 4 and row Б has 50 in
    // column 5, so a 100 in column 4 of Б would be a value left over from the row before. The last
    // row joins both texts and holds both amounts.
    EXPECT_EQ(Resources(f738),
              QStringLiteral("стр200_гр1=А стр200_гр4=100 стр200_гр5=0 стр200_гр6=0 стр200_гр7=0 стр200_гр8=0 стр200_гр9=0 "
                             "стр200_гр10=0 стр200_гр11=0 "
                             "стр200_гр1=Б стр200_гр4=0 стр200_гр5=50 стр200_гр6=0 стр200_гр7=0 стр200_гр8=0 стр200_гр9=0 "
                             "стр200_гр10=0 стр200_гр11=0 "
                             "стр200_гр1=АБ стр200_гр4=100 стр200_гр5=50 стр200_гр6=0 стр200_гр7=0 стр200_гр8=0 стр200_гр9=0 "
                             "стр200_гр10=0 стр200_гр11=0"));
    EXPECT_TRUE(f738.Text().contains(QStringLiteral("<key about=\"reports/rowCode\">\n<value xsi:type=\"xs:string\">200</value>")));
    EXPECT_EQ(Body("738", TVNOEnvelopeValues()).Reports, 0);

    // 0503766: an empty "П01" makes no row; the catalog entity of the subsidy.
    const TBody f766 = Body("766", Values(FormCase("0503766").Cells));
    // The single row is followed by a group with the same four values, so they are expected twice.
    EXPECT_EQ(Resources(f766), QStringLiteral("стр000_гр3=Цель &lt;А&gt; стр000_гр4=500 стр000_гр5=400 стр000_гр6=Примечание "
                                              "стр000_гр3=Цель &lt;А&gt; стр000_гр4=500 стр000_гр5=400 стр000_гр6=Примечание"));
    EXPECT_TRUE(f766.Text().contains(QStringLiteral("<key about=\"reports/accrualIndex\">\n<value xsi:type=\"xs:decimal\">1</value>\n"
                                                    "</key>\n<key about=\"budget/КЦСБИ\">\n<value xsi:type=\"core:CatalogizedEntity\" "
                                                    "idString=\"0001\" title=\"Субсидия на задание\" catalogNamespaceURI=\"budget/КЦСБИ\" />")));
    // An index of 2 would mean that the row with the empty П01 had been counted and written.
    EXPECT_FALSE(f766.Text().contains(QStringLiteral(">2</value>")));

    // 0503768: a row group per row code, column 1 a text.
    const TBody f768 = Body("768", Values(FormCase("0503768").Cells));
    EXPECT_EQ(RowRefs(f768), QStringLiteral("стр010 стр020"));
    // Columns without a cell are not filled with zeros here as they are in form 0503738: row 020
    // has column 3 and nothing else.
    EXPECT_EQ(Resources(f768), QStringLiteral("стр010_гр1=Основные средства стр010_гр3=150 стр020_гр3=20"));
    EXPECT_TRUE(f768.Text().contains(QStringLiteral("code=\"стр010_гр1\">\n<value xsi:type=\"xs:string\">")));
}

TEST(VNOBudgetXml, BodiesOfForms769To298)
{
    // 0503769: debtor rows only give one report group; years numbered by first occurrence.
    const TBody f769 = Body("769В", Values(FormCase("0503769В").Cells));
    // The fixture has debtor rows and no creditor rows, so there is one group, and the creditor
    // title must not occur anywhere in the text.
    EXPECT_EQ(f769.Reports, 1);
    const QString t = f769.Text();
    EXPECT_TRUE(t.contains(QStringLiteral("idString=\"ДЕБИТОРСКАЯ\" title=\"Дебиторская задолженность\"")));
    EXPECT_FALSE(t.contains(QStringLiteral("КРЕДИТОРСКАЯ")));
    QStringList years;
    // A year is a catalog entity: a number padded to 20 digits and the year itself as its title.
    static const QRegularExpression year(QStringLiteral("idString=\"(\\d{20})\" title=\"(\\d{4})\""));
    for (auto it = year.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        years << m.captured(1) + u'/' + m.captured(2);
    }
    // 2011 comes first and gets 1, 2012 gets 2, and the second 2011 returns to 1. Numbering by
    // occurrence instead would have given 3.
    EXPECT_EQ(years, (QStringList{QStringLiteral("00000000000000000001/2011"), QStringLiteral("00000000000000000002/2012"),
                                  QStringLiteral("00000000000000000001/2011")}));
    // A missing detail cell gives no resource; the total text is escaped content.
    EXPECT_EQ(Resources(f769),
              QStringLiteral("стр010_гр2=1000 стр010_гр3=200 стр010_гр2=1000 "
                             "стр000_р2гр2=300 стр000_р2гр6=договор стр000_р2гр2=10 стр000_р2гр6= стр000_р2гр2=1 стр000_р2гр6= "
                             "стр000_р2гр2=311 стр000_р2гр6=итого &lt;по договорам&gt;"));
    EXPECT_EQ(RowRefs(f769), QStringLiteral("стр010 стр011 стр012 стр000"));
    // The name of the counterparty stands in an attribute, so its quotes are escaped as well as
    // the ampersand.
    EXPECT_TRUE(t.contains(QStringLiteral("title=\"ООО &quot;Поставщик&quot; &amp; сын\"")));
    EXPECT_TRUE(t.contains(QStringLiteral("account-chart/2011\">205.11</value>")));
    // This resource has no about attribute, so Resources does not list it and it needs a check of
    // its own. The reference name ends with the year 2013.
    EXPECT_TRUE(t.contains(QStringLiteral("<resource code=\"РазмерКрупнойСделки\">\n<value xsi:type=\"xs:decimal\">0</value>\n"
                                          "</resource>\n<refName>Б0503769_2013</refName>")));
    EXPECT_EQ(Body("769В", TVNOEnvelopeValues()).Reports, 0);
    // Both kinds: two groups, the creditor one second.
    const TBody both = Body("769В", Values({{10, "Д01001", "120511", false}, {11, "К01001", "130211", false}}));
    // One account cell of each kind is enough for both groups to appear.
    EXPECT_EQ(both.Reports, 2);
    EXPECT_LT(both.Text().indexOf(QStringLiteral("ДЕБИТОРСКАЯ")), both.Text().indexOf(QStringLiteral("КРЕДИТОРСКАЯ")));

    // 0503773 from an empty table: every row of the fixed order, 690 and 800, both sides.
    const TBody empty773 = Body("773", TVNOEnvelopeValues(), "УС");
    const QString refs = RowRefs(empty773);
    // The rows come from a fixed list and not from the cells, so an empty table gives the complete
    // form. The list is not sorted: 337 and 338 stand before 335 and 336, and 6231 follows 625.
    EXPECT_TRUE(refs.startsWith(QStringLiteral("стр010 стр010 стр011 стр012 стр013 стр014 стр020 стр020")));
    EXPECT_TRUE(refs.contains(QStringLiteral("стр333 стр337 стр338 стр335 стр336 стр370 стр370")));
    EXPECT_TRUE(refs.endsWith(QStringLiteral("стр600 стр610 стр620 стр620 стр623 стр624 стр625 стр6231 стр690 стр800 стр900 "
                                             "стрАктив стрПассив")))
        << refs.toStdString();
    const QString r773 = Resources(empty773);
    // In rows 690 and 800 columns 3 and 4 are nil while column 5 is 0. The three states nil, 0 and
    // empty are not interchangeable.
    EXPECT_TRUE(r773.contains(QStringLiteral("стр690_гр3=nil стр690_гр4=nil стр690_гр5=0 стр800_гр3=nil стр800_гр4=nil стр800_гр5=0")));
    // On the two sides column 2 is an amount and falls back to 0, whereas columns 3 to 5 are texts
    // and stay empty.
    EXPECT_TRUE(r773.endsWith(QStringLiteral("стрАктив_р2гр2=0 стрАктив_р2гр3= стрАктив_р2гр4= стрАктив_р2гр5= "
                                             "стрПассив_р2гр2=0 стрПассив_р2гр3= стрПассив_р2гр4= стрПассив_р2гр5=")));
    // The source УС has no single КВД, so the combined kind is written in its place.
    EXPECT_TRUE(empty773.Text().contains(QStringLiteral("idString=\"2_4_7\" title=\"Деятельность по оказанию услуг (работ)\"")));
    // Row 610 carries the cells of row 620, and 620 the same again.
    const QString r = Resources(Body("773", Values(FormCase("0503773").Cells)));
    EXPECT_TRUE(r.contains(QStringLiteral("стр010_гр3=100 стр010_гр4=110 стр010_гр5=120")));
    EXPECT_TRUE(r.contains(QStringLiteral("стр610_гр3=7 стр610_гр4=8 стр610_гр5=9 стр620_гр3=7 стр620_гр4=8 стр620_гр5=9")));
    // A filled side gives its values twice, where the empty table above gives each side once.
    EXPECT_TRUE(r.contains(QStringLiteral("стрАктив_р2гр2=55 стрАктив_р2гр3=А стрАктив_р2гр4=Б стрАктив_р2гр5=В "
                                          "стрАктив_р2гр2=55 стрАктив_р2гр3=А стрАктив_р2гр4=Б стрАктив_р2гр5=В")));

    // 0503779: the currency group only when both cells of row 300 differ from "0".
    const TBody f779 = Body("779", Values(FormCase("0503779").Cells), "ВР");
    // Row 300 has 5 and 6, both different from "0", so its two values come a second time inside
    // the currency group. Row 300 has no columns 4 and 6, unlike the other rows.
    EXPECT_EQ(Resources(f779), QStringLiteral("стр010_гр3=1000 стр010_гр4=0 стр010_гр5=0 стр010_гр6=1000 "
                                              "стр010_гр3=1000 стр010_гр4=0 стр010_гр5=0 стр010_гр6=1000 "
                                              "стр200_гр3=0 стр200_гр4=0 стр200_гр5=0 стр200_гр6=0 "
                                              "стр300_гр3=5 стр300_гр5=6 стр300_гр3=5 стр300_гр5=6 "
                                              "стр000_гр3=1005 стр000_гр4=0 стр000_гр5=0 стр000_гр6=0"));
    EXPECT_TRUE(f779.Text().contains(QStringLiteral("idString=\"643\" title=\"RUB\"")));
    EXPECT_TRUE(f779.Text().contains(QStringLiteral("<key about=\"budget/payment-token\">\n<value xsi:nil=\"true\" />")));
    // With column 5 missing, that value counts as "0" and the currency group falls away. Row 300
    // itself is still written, with 5 and 0.
    const TBody no300 = Body("779", Values({{20, "П0303", "5", true}}));
    EXPECT_FALSE(no300.Text().contains(QStringLiteral("RUB")));
    EXPECT_TRUE(Resources(no300).contains(QStringLiteral("стр300_гр3=5 стр300_гр5=0")));

    // 0521298: the Part's resource names.
    const QString r298 = Resources(Body("298", Values(FormCase("0521298").Cells)));
    // The columns of this form have words for names instead of row and column numbers. The first
    // part is written before the second, and a column without a cell gives 0.
    EXPECT_TRUE(r298.startsWith(QStringLiteral("Раздел1_НаНачалоГода=1 Раздел1_БюджетНачалоГода=0")));
    EXPECT_TRUE(r298.contains(QStringLiteral("Раздел1_ВнебюджетНеИсполнено=13 Раздел2_ВсегоКоличество=2 Раздел2_ВсегоСумма=3 "
                                             "Раздел2_БюджетКоличество=0")));
    EXPECT_TRUE(r298.endsWith(QStringLiteral("Раздел2_ВсегоКоличество=2 Раздел2_ВсегоСумма=3 Раздел2_БюджетКоличество=0 "
                                             "Раздел2_БюджетСумма=0 Раздел2_ВнебюджетКоличество=0 Раздел2_ВнебюджетСумма=0")));
}

// ---- the export run on both storages ----

template <class T>
class VNOBudgetXmlRun : public T
{
protected:
    // Out holds the workbooks the export reads, Target receives the envelopes. Being separate,
    // they let the tests count the files of Target as the output of the run.
    QTemporaryDir Out, Target;
    // The messages of the run in the order they were given, each as caption, bar and text.
    QStringList Said;
    // KagGone has no row in the directory of counterparties, so a data row that refers to it
    // cannot be resolved.
    enum : int { KagSupplier = 601, KagSchool = 602, KagGone = 699, Ppp075 = 75 };

    // The storage fixture sets itself up first; then the three directories are emptied so that
    // only the rows below are found. The members of T are written with T:: because a template does
    // not search a dependent base class by itself.
    void SetUp() override
    {
        T::SetUp();
        for (const char* table : {"СПРАВОЧНИК.ЮРЛИЦА", "СПРАВОЧНИК.КОНТРАГЕНТЫ", "СПРАВОЧНИК.ППП"})
            ASSERT_TRUE(T::Db->DeleteRows(QString::fromUtf8(table)));
        ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                     {{"_ID_", cds::Value(1)}, {"_CODE_", S("A")}, {"_DESCR_", S("ГБОУ \"Школа № 1\"")},
                                      {"_INN_", S("7701234567")}, {"_KPP_", S("770101001")}, {"_OKPO_", S("12345678")},
                                      {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
        // The second entity has the requisites the first one lacks: a full name, the codes and a
        // reference to the ППП directory. The slash in its short name must turn into an underscore
        // in the file name.
        ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                     {{"_ID_", cds::Value(2)}, {"_CODE_", S("B")}, {"_DESCR_", S("ООО Ромашка/Лютик")},
                                      {"_DESCRFULL_", S("Общество \"Ромашка & Лютик\"")}, {"_INN_", S("500100732259")},
                                      {"_KPP_", S("7")}, {"_OKPO_", S("87654321")}, {"_CODERPBS_", S("01234")},
                                      {"_OKATO_", S("45286")}, {"_OKATOUH_", S("45000")}, {"_IDPPP_", cds::Value(int(Ppp075))},
                                      {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
        // The entity stores just the id 75; the code 075 that the envelope shows comes from this
        // row.
        ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ППП"), {{"_ID_", cds::Value(int(Ppp075))}, {"_CODE_", S("075")},
                                                                       {"_DESCR_", S("Министерство")}, {"_ELEMENT_", S("1")},
                                                                       {"_DEL_", S("0")}}));
        ASSERT_TRUE(Kag(KagSupplier, "7702000001", "ООО Поставщик", "Общество с ограниченной ответственностью \"Поставщик\""));
        ASSERT_TRUE(Kag(KagSchool, "7703000002", "Школа № 2", "ГБОУ Школа № 2"));
        // The forms get the ids 20, 21 and so on in the order of Forms(). Row computes 20 + k from
        // the same order, so the two places must change together.
        int formId = 20;
        for (const TFormCase& f : Forms()) {
            ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                         {{"_ID_", cds::Value(formId++)}, {"_CODE_", cds::Value(QString::fromUtf8(f.Code))},
                                          {"_DESCR_", cds::Value(QString::fromUtf8(f.Descr))}, {"_ELEMENT_", S("1")},
                                          {"_DEL_", S("0")}}));
        }
    }
    bool Kag(int id, const char* inn, const char* descr, const char* full)
    {
        // Passes the result of the insert back, so that the caller's assertion points at the
        // counterparty that failed.
        return T::Db->InsertRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                {{"_ID_", cds::Value(id)}, {"_CODE_", S("K")}, {"_DESCR_", S(descr)}, {"_DESCRFULL_", S(full)},
                                 {"_INN_", S(inn)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    }
    // A journal row of the k-th form (0 … 11) with its workbook (none for form 0503725).
    void Row(int id, int k, int url, const QDate& from, const QDate& to, const char* ifin, const QList<TCell>* cells = nullptr)
    {
        const TFormCase& f = Forms().at(k);
        // The same name goes into the journal row and, with the extension added, to the workbook
        // on disk; the export can connect the two only if they agree. Row 206 of form 0503721
        // gives J_0503721_206.
        const QString file = QStringLiteral("J_") + QString::fromUtf8(f.Code) + u'_' + QString::number(id);
        ASSERT_TRUE(T::Db->WriteJournalRow(id, 20 + k, {{"_IDURL_", cds::Value(url)}, {"_FILENAME_", cds::Value(file)},
                                                        {"_ISOUT_", S("1")}, {"_IFIN_", S(ifin)}, {"_BDATE_", cds::Value(from)},
                                                        {"_EDATE_", cds::Value(to)}}));
        // Form 0503725 takes its contents from the data table filled by Rows725. For the other
        // forms the given cells replace the fixture's own ones.
        if (QByteArray(f.FormCode) != "0503725")
            Book(cells ? *cells : f.Cells)->WriteEx(QDir(Out.path()).filePath(file + QStringLiteral(".VTS")), F1::FileVTS);
    }
    // Form 0503725's data rows: two accounts; a counterparty that is gone when asked.
    void Rows725(int journalId, bool gone)
    {
        // The counter outlives a call, so the data rows of two journal rows do not get the same
        // id.
        static int id = 5000;
        // The first and the third row belong to account 302.21 and the second to 302.11, so the
        // rows are not stored in account order and the export has to arrange them. The third row
        // has neither a corresponding account nor a КОСГУ, and it has amounts on both sides.
        QList<TValues> rows = {
            {{"_IDACCBS_", cds::Value(int(Acc30221))}, {"_IDKAG_", cds::Value(int(KagSupplier))}, {"_IDACCKS_", cds::Value(int(Acc40120))},
             {"_IDKORKOGU_", cds::Value(int(Kosgu221))}, {"_SUMMDT_", cds::Value(1500.5)}, {"_SUMMCT_", cds::Value(0.0)}},
            {{"_IDACCBS_", cds::Value(int(Acc30211))}, {"_IDKAG_", cds::Value(int(KagSchool))}, {"_IDACCKS_", cds::Value(int(Acc40120))},
             {"_IDKORKOGU_", cds::Value(int(Kosgu211))}, {"_SUMMDT_", cds::Value(0.0)}, {"_SUMMCT_", cds::Value(44.0)}},
            {{"_IDACCBS_", cds::Value(int(Acc30221))}, {"_IDKAG_", cds::Value(int(KagSchool))}, {"_IDACCKS_", cds::Value(0)},
             {"_IDKORKOGU_", cds::Value(0)}, {"_SUMMDT_", cds::Value(12.25)}, {"_SUMMCT_", cds::Value(3.0)}},
        };
        // The amount 99 occurs nowhere else in these rows, so the test can prove that this row was
        // left out by looking for that number.
        if (gone)
            rows.append({{"_IDACCBS_", cds::Value(int(Acc30211))}, {"_IDKAG_", cds::Value(int(KagGone))},
                         {"_SUMMDT_", cds::Value(99.0)}});
        // Each row is copied because its id, its journal row and its form mark are added here.
        for (TValues r : rows) {
            r["_ID_"] = cds::Value(++id);
            r["_CONNECT_"] = cds::Value(journalId);
            r["_FORMID_"] = S("725");
            ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), r));
        }
        // A row of another form of the same journal row is not this form's.
        ASSERT_TRUE(T::Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                                     {{"_ID_", cds::Value(++id)}, {"_CONNECT_", cds::Value(journalId)}, {"_FORMID_", S("125_1")},
                                      {"_IDACCBS_", cds::Value(int(Acc20111))}, {"_SUMMDT_", cds::Value(7.0)}}));
    }
    std::unique_ptr<TVNOUploadRun> MakeRun()
    {
        // Call this after the journal rows have been written: the list of rows to export is read
        // here and not when the run starts.
        auto run = std::make_unique<TVNOUploadRun>();
        run->OutputFolder = Target.path();
        run->FormsOutDir = Out.path();
        run->BudgetFormat = QStringLiteral("2.00");
        run->DecimalSeparator = u',';
        // A set date keeps the creation date inside the reports the same on any day.
        run->Today = QDate(2024, 4, 10);
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), -1);
        // The index puts the journal rows in order of id, and the expected order of the protocol
        // lines and of the files rests on that.
        journal.SetIndexFields(QStringLiteral("_ID_"));
        // A plain expectation, because the fatal kind can be used only in a function that returns
        // nothing.
        EXPECT_TRUE(journal.Open());
        run->Rows = VNOUploadRowsOf(journal);
        // The callback writes into the fixture, so the run must not outlive it.
        run->Message = [this](const QString& caption, const QString& text) { Said << caption + u'|' + text; };
        return run;
    }
    QString File(const char* name) const { return QDir(Target.path()).filePath(QString::fromUtf8(name)); }
    static QStringList FileLines(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty list, and the comparison that follows fails
        // on it.
        return f.open(QIODevice::ReadOnly) ? LinesOf(f.readAll()) : QStringList();
    }
};

// Each test of the suite runs once for every storage type in the list.
TYPED_TEST_SUITE(VNOBudgetXmlRun, TVNOStorages);

TYPED_TEST(VNOBudgetXmlRun, TwelveFormsOfTwoLegalEntitiesAndTwoPeriods)
{
    const QDate q1(2024, 1, 1), q1end(2024, 3, 31), y(2023, 1, 1), yend(2023, 12, 31), m(2024, 3, 1);
    // A: the twelve forms of the first quarter. B: even forms of 2023, odd ones of March 2024, so
    // its two envelopes are left and taken up again form by form.
    for (int k = 0; k < 12; ++k) {
        // The ids 200 to 211 of the first entity precede 300 to 311 of the second. In id order the
        // run finishes A and then changes between the two envelopes of B with every form.
        this->Row(200 + k, k, 1, q1, q1end, "БТ");
        this->Row(300 + k, k, 2, k % 2 ? m : y, k % 2 ? q1end : yend, k % 2 ? "ВР" : "УС");
    }
    // Form number 3 is 0503725, so its journal rows are 203 and 303. Only the first of them gets
    // the row with the missing counterparty.
    this->Rows725(203, true);
    this->Rows725(303, false);
    // A stale file of an earlier run is replaced.
    QFile stale(this->File("ГБОУ Школа № 1_2024q1_.xml"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    auto run = this->MakeRun();
    // A data row that could not be resolved does not make the run fail.
    EXPECT_TRUE(run->Run()) << run->Failure.toStdString();
    const QString a = this->File("ГБОУ Школа № 1_2024q1_.xml"), b23 = this->File("ООО Ромашка_Лютик_2023_.xml"),
                  b03 = this->File("ООО Ромашка_Лютик_202403_.xml");
    // The current envelope first, then the others in the order they were left.
    EXPECT_EQ(run->Files, (QStringList{b03, a, b23}));
    // Three files and nothing hidden: the stale file was replaced under its own name, and no
    // working file remains.
    EXPECT_EQ(QDir(this->Target.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // Every form gets its "ОК" line.
    EXPECT_EQ(run->Protocol.size(), 24) << run->Protocol.join(u'\n').toStdString();
    // Twelve forms for each of two entities; with 24 lines in all, none of them reports an error.
    EXPECT_EQ(run->Protocol.filter(QStringLiteral("ОК - ")).size(), 24);
    EXPECT_TRUE(run->Protocol.contains(QStringLiteral("ОК - 31.12.2023 - Баланс учреждения")));
    // The whole list is compared, so the missing counterparty is reported exactly once and the
    // closing message comes last.
    EXPECT_EQ(this->Said, (QStringList{QStringLiteral("Выгрузка форм внешней отчетности|Не найден контрагент с ID = 699, строка не выгружена!"),
                                       QStringLiteral("Сообщение|Выгрузка завершена!")}));
    QTemporaryDir work;
    const QString cells = work.filePath(QStringLiteral("cells.tsv"));
    // Form 0503725 has no workbook for WriteCells to take values from, so its amounts are added by
    // hand as form, column, row number and value, separated by tabs. The third row has both
    // amounts.
    ASSERT_TRUE(WriteCells(cells, {QStringLiteral("0503725\tSUMMDT_\t1\t1500.5"), QStringLiteral("0503725\tSUMMCT_\t2\t44"),
                                   QStringLiteral("0503725\tSUMMDT_\t3\t12.25"), QStringLiteral("0503725\tSUMMCT_\t3\t3")}));
    for (const QString& file : run->Files)
        EXPECT_EQ(CheckEnvelope(file, cells), QString()) << file.toStdString();
    // Reads the count from the root tag, which is the second line of the file. A file without it
    // gives 0.
    auto count = [&](const QString& file) {
        static const QRegularExpression re(QStringLiteral("reportCount=\"(\\d+)\">$"));
        return re.match(this->FileLines(file).value(1)).captured(1).toInt();
    };
    // A: ten forms of one group, 0503725 with two accounts, 0503730 with two parts.
    EXPECT_EQ(count(a), 14);
    // B 2023: 0503721, 0503710, 0503730 (2), 0503766, 0503769, 0503779; March: 0503737, 0503725 (2),
    // 0503738, 0503768, 0503773, 0521298.
    EXPECT_EQ(count(b23), 7);
    EXPECT_EQ(count(b03), 7);
    const QString textA = this->FileLines(a).join(u'\n');
    // A's 0503725: two accounts in account order, the gone counterparty's row left out.
    const QString f725 = textA.mid(textA.indexOf(QStringLiteral(">Б0503725<")));
    // The account 302.21 was stored first, so this order comes from the export's sorting.
    EXPECT_LT(f725.indexOf(QStringLiteral(">302.11</value>")), f725.indexOf(QStringLiteral(">302.21</value>")));
    EXPECT_FALSE(textA.contains(QStringLiteral(">99</value>")));
    EXPECT_TRUE(f725.contains(QStringLiteral("<budg:ИНН>7702000001</budg:ИНН>\n\t\t\t\t\t\t\t\t<budg:Наименование>Общество с "
                                             "ограниченной ответственностью \"Поставщик\"</budg:Наименование>")))
        << f725.left(3000).toStdString();
    // The first check is the row with КОСГУ 221. The next one is the row without any, which here
    // gives an empty value, whereas form 0503710 writes "000" in that case.
    EXPECT_TRUE(f725.contains(QStringLiteral("corresponding\">\n\t\t\t\t\t\t\t<value xsi:type=\"budg:КОСГУ2009\">221</value>")));
    EXPECT_TRUE(f725.contains(QStringLiteral("corresponding\">\n\t\t\t\t\t\t\t<value xsi:type=\"budg:КОСГУ2009\"></value>")));
    // B's institution with every requisite; A's КВД "1", B's combined kinds.
    const QString textB = this->FileLines(b03).join(u'\n');
    EXPECT_TRUE(textB.contains(QStringLiteral("<budg:КодГлавыПоППП xsi:type=\"budg:ППП2011\" Бюджет=\"00000001\" Дата=\"2010-12-30\">075<")));
    EXPECT_TRUE(textB.contains(QStringLiteral("<budg:Наименование>Общество \"Ромашка &amp; Лютик\"</budg:Наименование>")));
    EXPECT_TRUE(textB.contains(QStringLiteral("duration=\"P1M\"")));
    EXPECT_TRUE(this->FileLines(b23).join(u'\n').contains(QStringLiteral("duration=\"P365D\"")));
    EXPECT_TRUE(textB.contains(QStringLiteral("idString=\"3\" title=\"Средства во временном распоряжени\"")));
    EXPECT_TRUE(this->FileLines(b23).join(u'\n').contains(QStringLiteral("idString=\"2_4_7\"")));
    EXPECT_TRUE(textA.contains(QStringLiteral("<value xsi:type=\"budg:КВД2011\">1</value>")));
}

TYPED_TEST(VNOBudgetXmlRun, FaultsAndEmptyFormsLeaveWholeFiles)
{
    const QDate q1(2024, 1, 1), end(2024, 3, 31);
    // The first tag is well formed and the second is not, so the test can show that nothing of the
    // form is kept, not even its good cell.
    const QList<TCell> badTag = {{10, "П101003", "1", true}, {11, "П1010A3", "2", true}};
    const QList<TCell> none;
    const QList<TCell> badChar = {{10, "стр010_гр4", "1", true}, {11, "стр020_гр4", "x", false}};
    this->Row(200, 4, 1, q1, end, "БТ", &badTag);    // 0503730 with a column that is no number
    this->Row(201, 9, 1, q1, end, "БТ", &none);      // 0503773 from an empty table
    this->Row(202, 10, 1, q1, end, "БТ", &none);     // 0503779
    this->Row(203, 11, 1, q1, end, "БТ", &none);     // 0521298
    this->Row(204, 8, 1, q1, end, "БТ", &none);      // 0503769 with both kinds empty
    this->Row(205, 3, 1, q1, end, "БТ");             // 0503725 without data rows
    this->Row(206, 0, 2, q1, end, "БТ", &badChar);
    // Form 0503721 of B with a character windows-1251 cannot hold in a tagged cell.
    auto book = Book(badChar);
    // The workbook is saved under the name that Row has already used for journal row 206, so it
    // takes the place of that file before the run reads it.
    book->SetTextRC(11, 1, QStringLiteral("x≠y"));
    book->WriteEx(QDir(this->Out.path()).filePath(QStringLiteral("J_0503721_206.VTS")), F1::FileVTS);
    // A form whose file name holds none of the codes.
    ASSERT_TRUE(this->Db->WriteJournalRow(207, 21, {{"_IDURL_", cds::Value(2)}, {"_FILENAME_", S("J_0503999_207")},
                                                   {"_ISOUT_", S("1")}, {"_IFIN_", S("ВБ")}}));
    Book(badChar)->WriteEx(QDir(this->Out.path()).filePath(QStringLiteral("J_0503999_207.VTS")), F1::FileVTS);
    auto run = this->MakeRun();
    // The run as a whole succeeds although two forms fail. Their errors are found in the protocol,
    // not in the result.
    EXPECT_TRUE(run->Run()) << run->Failure.toStdString();
    // No line for 0503725 without data rows, for 0503769 with both kinds empty, nor for a form
    // whose name holds no code.
    ASSERT_EQ(run->Protocol.size(), 5) << run->Protocol.join(u'\n').toStdString();
    // Eight journal rows give five lines: one error, three successes, one error. Rows 204, 205 and
    // 207 leave no line.
    EXPECT_EQ(run->Protocol.mid(0, 4),
              (QStringList{
                  QStringLiteral("ОШИБКА - 31.03.2024 - Баланс учреждения - номер графы в теге «П1010A3» не является числом"),
                  QStringLiteral("ОК - 31.03.2024 - Сведения об изменении остатков валюты баланса"),
                  QStringLiteral("ОК - 31.03.2024 - Сведения об остатках денежных средств"),
                  QStringLiteral("ОК - 31.03.2024 - Сведения о закупках")}));
    EXPECT_TRUE(run->Protocol.at(4).startsWith(QStringLiteral("ОШИБКА - 31.03.2024 - Отчет о финансовых результатах деятельности - "
                                                              "Символ «≠»")))
        << run->Protocol.at(4).toStdString();
    // The message also names the tag of the cell, so the sign can be found in the workbook.
    EXPECT_TRUE(run->Protocol.at(4).contains(QStringLiteral("стр020_гр4")));
    // A single form that was not exported is enough to change the closing message.
    EXPECT_EQ(this->Said.last(), QStringLiteral("Сообщение|Не все формы были выгружены"));
    // A's envelope holds the three forms written from an empty table; B's got nothing.
    const QString a = this->File("ГБОУ Школа № 1_2024q1_.xml");
    // The second entity had one form that failed and one without a body, so no file was made for
    // it.
    EXPECT_EQ(run->Files, QStringList{a});
    EXPECT_EQ(QDir(this->Target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(a).fileName()});
    EXPECT_EQ(CheckEnvelope(a, QString()), QString());
    const QStringList lines = this->FileLines(a);
    // Forms 0503773, 0503779 and 0521298 are written from empty tables and count one each.
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral("reportCount=\"3\">")));
    // The failed form started before the others and had one readable cell, yet no trace of it is
    // in the file: a body gets into the envelope whole or not at all.
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Б0503730")));
}

TEST(VNOBudgetXml, EveryTagOfTheFormTemplatesIsReadByItsBody)
{
    // The templates of ours the budget forms are calculated into: every tagged cell reaches the
    // envelope, and the envelope of the empty template is valid.
    const struct { const char *Template, *Body; int Reports; } forms[] = {
        {"Б0503721", "721", 1}, {"Б0503737", "737", 1}, {"Б0503710", "710", 1}, {"Б0503730", "730", 2},
        {"Б0503738", "738", 1}, {"Б0503766", "766", 1}, {"Б0503768", "768", 1}, {"Б0503769В", "769В", 2},
        {"Б0503773", "773", 1}, {"Б0503779", "779", 1}, {"Ф0521298", "298", 1}};
    QTemporaryDir dir;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.Template);
        TF1Book61 book;
        book.InitializeControl();
        int type = 0;
        // The rest of the loop needs a loaded book, so a template that cannot be read ends the
        // test here.
        ASSERT_NO_THROW(book.ReadEx(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + QString::fromUtf8(f.Template) + QStringLiteral(".vts"), type));
        TVNOTagReadOptions options;
        // A template has tagged cells without a value. Dropping them would hide their tags from
        // the comparison below.
        options.KeepEmpty = true;
        options.CutWholeCents = true;
        options.QualifyBySheet = false;
        TVNOEnvelopeValues values;
        QSet<QString> tags;
        for (const TVNOCellValue& v : ReadTaggedCellValues(book, u',', options)) {
            // A placeholder stands for a value: a text cell gets a text of its own.
            values.Add(v.Kind, v.Row, v.Value.startsWith(u'&') ? QStringLiteral("120111") : v.Value);
            tags << v.Kind;
        }
        values.Sort();
        // With no tags at all the search for unread ones would find nothing and pass, so the test
        // stops here.
        ASSERT_FALSE(tags.isEmpty());
        TVNOBudgetEnvelopes run;
        const QString file = dir.filePath(QString::fromUtf8(f.Template) + QStringLiteral(".xml"));
        TVNOEnvelopeForm form = FormOf(f.Template, QDate(2024, 1, 1), QDate(2024, 3, 31));
        // FormOf would put the template's leading letter into the file name. Cutting it gives
        // J_0503721_1, the spelling the journal uses.
        form.FileName = QStringLiteral("J_") + QString::fromUtf8(f.Template).mid(1) + QStringLiteral("_1");
        run.Switch(file, EntityA(), form);
        EXPECT_TRUE(run.WriteBody(form, values));
        EXPECT_EQ(run.ReportCount(file), f.Reports);
        // The store remembers the tags a body asked for by name. A body that walks through the
        // values instead asks for none by name, so the comparison is made only for the other
        // bodies.
        if (!values.Walked()) {
            QStringList unread;
            for (const QString& tag : tags)
                if (!values.Asked().contains(tag))
                    unread << tag;
            // A set has no fixed order; sorting keeps the failure message the same from run to
            // run.
            unread.sort();
            EXPECT_TRUE(unread.isEmpty()) << unread.join(u' ').toStdString();
        }
        // The file is complete only after Close, so the check of the envelope has to come after
        // it.
        EXPECT_EQ(run.Close(), QStringList{file});
        EXPECT_EQ(CheckEnvelope(file, QString()).toStdString(), std::string());
    }
}

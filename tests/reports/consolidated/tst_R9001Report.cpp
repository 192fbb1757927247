// The consolidated report of subordinate units over "ДИ_ВНО" documents written through the
// document engine, on both storages: the latest date of each unit (two documents of that date
// both taken, an older one and an unposted one left out), a sectioned form 127 restricted by the
// expense classification in section 7 only, the algorithms from section 0, the summing ones by
// their "П" name and those over other algorithms, unit by unit with the units' bold lines, a
// defined name without a section number named in the message list; form 169 on four sheets in
// their order with each sheet's totals from 0; an empty period, a missing template and the
// document's own rows. The workbooks are read back through python3-xlrd, sheet by sheet.

#include "tConsolidatedFixture.h"

#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"
#include "platform/workbook/uF1Book.h"
#include "reports/consolidated/uR9001Report.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "windows/extreports/uR9001RepFrom.h"
#include "windows/journals/uInterchange.h"

#include <QStringEncoder>

using namespace tConsolidated;
using Consolidated::TReport9001;
using Consolidated::TReport9001Params;

namespace {

// Every sheet of the book as xlrd reads it back: "#<sheet name>" then its rows, cells joined by "|"
// with numbers in two decimals, empty rows left out.
QStringList XlrdSheets(const TF1Book61& book)
{
    // The book makes a round trip through a real file: it is saved as Excel 97 in a temporary
    // folder, which goes away with dir on return, and a separate Python process prints it. The
    // tests thus compare what another reader finds in the file, not what the book object holds in
    // memory.
    QTemporaryDir dir;
    const QString py = XlsTestUtil::PythonWithXlrd();
    // Without the reader a one-line marker comes back instead of an empty list, so a comparison
    // fails with a text that tells the cause.
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
    const QString path = QDir(dir.path()).filePath(QStringLiteral("свод.xls"));
    uXlsBinding::WriteBookFile(book, path, F1::FileExcel97);
    // Only trailing blanks are cut from a row, so a leading or inner empty cell still counts: an
    // empty unit name followed by 61 and 0 prints as "|61.00|0.00". A cell that holds a number
    // gets two decimals even when it is a code, so 225 prints as "225.00", while a text cell keeps
    // its exact blanks.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "for s in b.sheets():\n"
        "    print('#' + s.name)\n"
        "    for r in range(s.nrows):\n"
        "        cells = []\n"
        "        for c in range(s.ncols):\n"
        "            v = s.cell_value(r, c)\n"
        "            if s.cell_type(r, c) == xlrd.XL_CELL_DATE:\n"
        "                y, m, d = xlrd.xldate_as_tuple(v, b.datemode)[:3]\n"
        "                v = '%02d.%02d.%04d' % (d, m, y)\n"
        "            cells.append(v if isinstance(v, str) else '%.2f' % v)\n"
        "        while cells and cells[-1] == '': cells.pop()\n"
        "        if cells: print('|'.join(cells))\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {path}, &rc);
    // When the script fails, its output becomes a single list entry, so the mismatch message of
    // the calling test shows it.
    return rc == 0 ? out.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList{out};
}

// A template of ours: each section one row of cells on its sheet, defined as "Секция_<n>".
void WriteTemplate(const QString& name, const QList<std::tuple<QString, QString, QStringList>>& sections, int extraSheets = 0)
{
    TF1Book61 book;
    QStringList sheets;
    // Sheets are numbered by the first section that names them, so the order of the sections in
    // the call decides the order of the sheets in the template.
    for (const auto& [section, sheet, cells] : sections)
        if (!sheets.contains(sheet))
            sheets << sheet;
    // The extra sheets come after the named ones and keep their default names and no cells.
    book.SetNumSheets(int(sheets.size()) + extraSheets);
    for (int i = 0; i < sheets.size(); ++i)
        book.SetSheetName(i + 1, sheets[i]);
    // The row counter is kept per sheet and starts at 1, since a missing key counts as 0 before
    // the increment. In F127T, "Секция_5" takes row 2 of "Отчет", "Секция_7" takes row 1 of
    // "Расходы", and "Секция_9" goes on with row 3 of "Отчет".
    QHash<QString, int> rows;
    for (const auto& [section, sheet, cells] : sections) {
        book.SetSheet(int(sheets.indexOf(sheet)) + 1);
        const int row = ++rows[sheet];
        for (int c = 0; c < cells.size(); ++c)
            book.SetTextRC(row, c + 1, cells[c]);
        // The name covers whole rows, for example "Отчет!$2:$2", not just the cells that were
        // filled.
        book.SetDefinedName(section, QStringLiteral("%1!$%2:$%2").arg(sheet).arg(row));
    }
    book.SetSheet(1);
    // The file name without its extension has to match the part after the underscore in CODE_ of
    // the form's catalogue record, as F127T does in "0503127_F127T".
    book.WriteEx(QDir(TDnF1BookEnvironment::Current().FormsDir()).filePath(name + QStringLiteral(".vts")), F1::FileVTS);
}

// The storage is the type parameter, so each test below is built and run separately for each
// storage in the Storages list, with records of its own.
template <typename B>
class Report9001 : public TConsolidatedSuite<B::value>
{
protected:
    static constexpr bool Dbf = B::value;
    // Ids of the catalogue records and documents that Prepare enters. U1 doubles as the sign that
    // the data is there, because it stays 0 until Prepare has run.
    struct TFixture
    {
        int U1 = 0, U2 = 0, Kcsr = 0, Form127 = 0, Form169 = 0, Form125 = 0, Shipped169 = 0, Fkr1 = 0, Fkr2 = 0, K225 = 0, Supplier = 0;
        int D1 = 0, D2 = 0, D3 = 0, D4 = 0, D5 = 0, D6 = 0;
    };
    static TFixture& F()
    {
        // The static lives in a member of a class template, so each storage gets its own copy, and
        // ids of one never leak into the tests of the other.
        static TFixture f;
        return f;
    }
    void SetUp() override
    {
        TConsolidatedSuite<Dbf>::SetUp();
        // The section names mix "01" with "5", "7" and "9" to cover numbers with and without a
        // leading zero. "Печать_Область" has no number: its row must not reach the result, and its
        // name must turn up in the messages. Section 7 sits on a second sheet, so the report has
        // to fill two sheets.
        WriteTemplate(QStringLiteral("F127T"),
                      {{QStringLiteral("Секция_01"), QStringLiteral("Отчет"), {QStringLiteral("&Дата&"), QStringLiteral("&П010&"), QStringLiteral("&П030&")}},
                       {QStringLiteral("Секция_5"), QStringLiteral("Отчет"),
                        {QStringLiteral("&ПодвУч&"), QStringLiteral("&П050&"), QStringLiteral("&П020&")}},
                       {QStringLiteral("Секция_7"), QStringLiteral("Расходы"),
                        {QStringLiteral("&ПодвУч&"), QStringLiteral("&Аналитика1&"), QStringLiteral("&П070&")}},
                       {QStringLiteral("Секция_9"), QStringLiteral("Отчет"), {QStringLiteral("Итого"), QStringLiteral("&П010&")}},
                       {QStringLiteral("Печать_Область"), QStringLiteral("Отчет"), {QStringLiteral("-")}}});
        // The whole layout is on "Лист1", with two spare sheets behind it. The report is expected
        // to end with exactly four sheets named by kind of debt, so neither "Лист1" nor the spare
        // ones may survive under their old names.
        WriteTemplate(QStringLiteral("F169T"),
                      {{QStringLiteral("Секция_001"), QStringLiteral("Лист1"), {QStringLiteral("&ВидДеятельности&"), QStringLiteral("&ВидЗадолженности&")}},
                       {QStringLiteral("Секция_002"), QStringLiteral("Лист1"), {QStringLiteral("&ПодвУч&"), QStringLiteral("&Итог1&"), QStringLiteral("&Итог2&")}},
                       {QStringLiteral("Секция_003"), QStringLiteral("Лист1"),
                        {QStringLiteral("строка"), QStringLiteral("&Аналитика2&"), QStringLiteral("&Аналитика3&"), QStringLiteral("&03&"),
                         QStringLiteral("&ПросрЗад&")}},
                       {QStringLiteral("Секция_004"), QStringLiteral("Лист1"), {QStringLiteral("счет"), QStringLiteral("&04&"), QStringLiteral("&05&")}},
                       {QStringLiteral("Секция_020"), QStringLiteral("Лист1"), {QStringLiteral("Итого"), QStringLiteral("&20&"), QStringLiteral("&СуммаПросрЗад&")}},
                       {QStringLiteral("Секция_021"), QStringLiteral("Лист1"), {QStringLiteral("Конец")}}},
                      2);
        const auto line = [](const char* section, std::initializer_list<const char*> cells) {
            QStringList c;
            for (const char* cell : cells)
                c << QString::fromUtf8(cell);
            return std::tuple<QString, QString, QStringList>{QString::fromUtf8(section), QStringLiteral("Лист1"), c};
        };
        // Sections 02, 04, 06 and 08 have the same cells and are the four parts of line items. The
        // total rows 03, 05 and 07 stand between them, each ahead of the part that it sums up.
        WriteTemplate(QStringLiteral("F125T"),
                      {line("Секция_01", {"Справка", "&Счет&"}), line("Секция_02", {"&ПодвУч&", "&КОНТРАГЕНТ&", "&СуммаДТ&", "&СуммаКТ&"}),
                       line("Секция_03", {"Итог1", "&ИтогДТ&", "&ИтогКТ&"}), line("Секция_04", {"&ПодвУч&", "&КОНТРАГЕНТ&", "&СуммаДТ&", "&СуммаКТ&"}),
                       line("Секция_05", {"Итог2", "&ИтогДТ&", "&ИтогКТ&"}), line("Секция_06", {"&ПодвУч&", "&КОНТРАГЕНТ&", "&СуммаДТ&", "&СуммаКТ&"}),
                       line("Секция_07", {"Итог3", "&ИтогДТ&", "&ИтогКТ&"}), line("Секция_08", {"&ПодвУч&", "&КОНТРАГЕНТ&", "&СуммаДТ&", "&СуммаКТ&"}),
                       line("Секция_09", {"Конец"})});
        // Templates are written again before each test, but the records are entered once per
        // storage. The tests share them and must leave them unchanged.
        if (F().U1 == 0)
            Prepare();
    }

    void Prepare()
    {
        // The order matters here: units, codes and forms come first, because the algorithms and
        // document rows below store their ids.
        TFixture& f = F();
        f.U1 = this->Party("r9001u1", "R91", "МОУ Школа 1", 0);
        f.U2 = this->Party("r9001u2", "R92", "МОУ Школа 2", 0);
        f.Supplier = this->Party("r9001sup", "R93", "Водоканал", 0);
        f.Fkr1 = this->Code("r9001fkr1", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0709");
        f.Fkr2 = this->Code("r9001fkr2", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0702");
        f.K225 = this->Code("r9001k225", "СПРАВОЧНИК.КОСГУ", "225");
        const QString forms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
        f.Form127 = this->Add("r9001f127", forms, {{QStringLiteral("CODE_"), QStringLiteral("0503127_F127T")}, {QStringLiteral("DESCR_"), QStringLiteral("Отчет 127")}});
        f.Form125 = this->Add("r9001f125", forms, {{QStringLiteral("CODE_"), QStringLiteral("0503125_F125T")}, {QStringLiteral("DESCR_"), QStringLiteral("Справка 125")}});
        // This code points at F169 without the final T, a template that SetUp does not write.
        f.Shipped169 = this->Add("r9001s169", forms, {{QStringLiteral("CODE_"), QStringLiteral("0503169_F169")}, {QStringLiteral("DESCR_"), QStringLiteral("Сведения 169")}});
        f.Form169 = this->Add("r9001f169", forms, {{QStringLiteral("CODE_"), QStringLiteral("0503169_F169T")}, {QStringLiteral("DESCR_"), QStringLiteral("Отчет 169")}});
        const QString algorithms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ");
        // OWNER_ ties an algorithm to form 127, so that form must have its id before the first
        // call.
        const auto algorithm = [&](const char* code, const char* sum, const char* text) {
            this->Add(code, algorithms, {{QStringLiteral("OWNER_"), f.Form127}, {QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                         {QStringLiteral("ISSUM_"), QString::fromLatin1(sum)}, {QStringLiteral("ALGORITM_"), QString::fromUtf8(text)},
                                         {QStringLiteral("INDEX_"), QString::fromUtf8(code)}});
        };
        // Three kinds of algorithm. "П010" does not sum and takes the section 0 rows of that name;
        // "ИП020" sums the rows named "П020", without its first letter; "П030" is worked out from
        // the other two, here 30 + 2 = 32.
        algorithm("П010", "0", "");
        algorithm("ИП020", "1", "");
        algorithm("П030", "0", "<П010>+<ИП020>");
        f.Kcsr = this->Code("r9001kcsr", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "4529901");
        // A row without fkr also gets no target article, so the two codes are either both set or
        // both 0. The lambda reads f.Kcsr when it is called, which is why the code only has to
        // exist before the first document.
        const auto row = [&f](int form, const char* section, const char* key, const char* name, double sum, int fkr = 0) {
            return TValues{{"_IDFORM_", cds::Value(form)}, {"_NUMSECT_", Txt(section)}, {"_PARAMKEY_", Txt(key)},
                           {"_PARAMNAME_", Txt(name)},    {"_SUM_", cds::Value(sum)},    {"_IDFKR_", cds::Value(fkr)},
                           {"_IDKCSR_", cds::Value(fkr != 0 ? f.Kcsr : 0)}};
        };
        const int p = f.Form127;
        // An older document of the first unit. Its 100 and 1 must not show up anywhere, since the
        // same unit has posted documents dated 31 March.
        f.D1 = this->Document("ДИ_ВНО", f.U1, QDate(2026, 3, 1), "1", {row(p, "0", "", "П010", 100), row(p, "5", "K1", "П050", 1)});
        // Two rows here are traps: the 1000 carries the other classification code and must fall
        // out of section 7, and the 777 belongs to another form id and must be ignored in spite of
        // its matching key and name.
        f.D2 = this->Document("ДИ_ВНО", f.U1, QDate(2026, 3, 31), "2",
                              {row(p, "0", "", "П010", 10), row(p, "5", "K1", "П050", 5), row(p, "5", "K4", "П020", 2),
                               row(p, "7", "K2", "П070", 7, f.Fkr1), row(p, "7", "K3", "П070", 1000, f.Fkr2), row(p + 1000, "5", "K1", "П050", 777)});
        // The same unit and date as the document before it, so both count: K1 of the first unit
        // becomes 5 + 6 = 11.
        f.D3 = this->Document("ДИ_ВНО", f.U1, QDate(2026, 3, 31), "3", {row(p, "5", "K1", "П050", 6)});
        // The latest date is looked for unit by unit. This unit's last posted document is of 15
        // March, and it has to be taken although the other unit has later ones.
        f.D4 = this->Document("ДИ_ВНО", f.U2, QDate(2026, 3, 15), "1",
                              {row(p, "0", "", "П010", 20), row(p, "5", "K1", "П050", 50), row(p, "7", "K2", "П070", 70, f.Fkr1)});
        // The last argument leaves the document unposted. If it were taken, it would replace the
        // one of 15 March and bring 9999 into K1.
        f.D5 = this->Document("ДИ_ВНО", f.U2, QDate(2026, 3, 31), "2", {row(p, "5", "K1", "П050", 9999)}, false);
        // Debts of form 169 of the first unit, in a document of the latest date.
        const auto debt = [&](const char* name, const char* kvz, const char* ifin, int account, double sum) {
            // _IDFORM_ must stay the first pair, because the shipped lambda below replaces the
            // form by position. _PARAMNAME_ "1" is the debt itself and "2" its overdue part.
            return TValues{{"_IDFORM_", cds::Value(f.Form169)}, {"_PARAMNAME_", Txt(name)}, {"_KVZ_", Txt(kvz)}, {"_IFIN_", Txt(ifin)},
                           {"_SUM_", cds::Value(sum)}, {"_IDACCBS_", cds::Value(account)}, {"_IDKOSGU_", cds::Value(f.K225)},
                           {"_IDKAG_", cds::Value(f.Supplier)}, {"_PARAMVAL_", Txt("договор")}};
        };
        // Two accounts told apart by their ids (the chart of this configuration has no budget accounts).
        const int a1 = 900001, a2 = 900002;
        // This document has no rows of form 127, yet it shares the unit's latest date, so the test
        // of form 127 finds it among the chosen documents too. The debtor debts give 100 + 40 =
        // 140 with 30 overdue, the creditor debt 5.
        f.D6 = this->Document("ДИ_ВНО", f.U1, QDate(2026, 3, 31), "4",
                              {debt("1", "ДЕБИТОРСКАЯ", "БТ", a1, 100), debt("2", "ДЕБИТОРСКАЯ", "БТ", a1, 30), debt("1", "ДЕБИТОРСКАЯ", "БТ", a2, 40),
                               debt("1", "КРЕДИТОРСКАЯ", "БТ", a1, 5)});
        // The same debts in May, of the form laid out on the program's own template.
        const auto shipped = [&](const char* name, const char* kvz, int account, double sum) {
            TValues v = debt(name, kvz, "БТ", account, sum);
            v[0].second = cds::Value(f.Shipped169);
            return v;
        };
        // May keeps this document out of the March period. In March it would become the first
        // unit's latest one and push out the documents the other tests rely on.
        this->Document("ДИ_ВНО", f.U1, QDate(2026, 5, 31), "6",
                       {shipped("1", "ДЕБИТОРСКАЯ", a1, 100), shipped("2", "ДЕБИТОРСКАЯ", a1, 30), shipped("1", "ДЕБИТОРСКАЯ", a2, 40)});
        // Settlements of form 125 in April: the first pair of the row keys is the second account.
        const auto settlement = [&](const char* key, const char* name, int account, double sum) {
            return TValues{{"_IDFORM_", cds::Value(f.Form125)}, {"_PARAMKEY_", Txt(key)}, {"_PARAMNAME_", Txt(name)}, {"_SUM_", cds::Value(sum)},
                           {"_IDACCBS_", cds::Value(account)}, {"_IDKOSGU_", cds::Value(f.K225)}, {"_IDKAG_", cds::Value(f.Supplier)}};
        };
        // The endings of the names decide the side: 016 and 026 are debit, 017 and 027 credit. The
        // row ending in 099 has 99 to make it plain if an unknown ending were added to a sum.
        this->Document("ДИ_ВНО", f.U1, QDate(2026, 4, 30), "5",
                       {settlement("A1", "П01001027", a2, 4), settlement("B1", "П01001016", a1, 10), settlement("B2", "П01001017", a1, 3),
                        settlement("B3", "П01001026", a1, 20), settlement("B4", "П01001099", a1, 99)});
    }

    // March and the first classification code suit form 127. Tests of the other forms set Fkr back
    // to 0, since the rows of those forms carry no such code and the filter is not part of what
    // they check.
    static TReport9001Params Params(int form, bool byUnit = false)
    {
        TReport9001Params p;
        p.Form = form;
        p.From = QDate(2026, 3, 1);
        p.To = QDate(2026, 3, 31);
        p.ByUnit = byUnit;
        p.Fkr = F().Fkr1;
        return p;
    }
};

TYPED_TEST_SUITE(Report9001, Storages);

TYPED_TEST(Report9001, TheLatestDocumentsOfEachUnitMakeTheSectionsOfForm127)
{
    auto& f = TestFixture::F();
    TReport9001 build(TestFixture::Params(f.Form127));
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    // The key is expected as "F127", without the final T of the template's name.
    EXPECT_EQ(build.FormKey, QStringLiteral("F127"));
    QList<int> ids;
    for (const auto& d : build.Documents)
        ids << d.Id;
    // The ids are sorted because the order of the chosen documents is not part of this check.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{f.D2, f.D3, f.D4, f.D6})) << "both documents of the first unit's latest date; neither the older nor the unposted one";
    // section 0 into the algorithms; the summing one by its "П" name; the one over algorithms
    EXPECT_DOUBLE_EQ(build.AlgorithmValue(QStringLiteral("П010")), 30);
    // Only the second document has a "П020" row, with 2. "П010" above is 10 of the first unit plus
    // 20 of the second, and "П030" adds these two results.
    EXPECT_DOUBLE_EQ(build.AlgorithmValue(QStringLiteral("ИП020")), 2);
    EXPECT_DOUBLE_EQ(build.AlgorithmValue(QStringLiteral("П030")), 32);
    EXPECT_EQ(build.Title, QStringLiteral("Отчет 127"));
    // A defined name that cannot be tied to a section must be reported to the user, not dropped in
    // silence.
    EXPECT_TRUE(build.Messages.join('\n').contains(QStringLiteral("Печать_Область"))) << build.Messages.join('\n').toStdString();
    const QStringList sheets = XlrdSheets(*build.Book);
    // By hand: K1 = 5 + 6 + 50, K4 = 2; section 7 only the row of the chosen ФКР (7 + 70), section 9
    // has no rows and shows the values as they stand.
    EXPECT_EQ(sheets, (QStringList{"#Отчет", "01.04.2026|30.00|32.00", "|61.00|0.00", "|0.00|2.00", "Итого|30.00",
                                   "#Расходы", "| 0709 4529901 |77.00"}))
        << sheets.join('\n').toStdString();
}

// A filter on a field that the rows do not have must neither stop the report nor empty it: the
// user gets a message and the figures stay the same.
TYPED_TEST(Report9001, AClassificationTheRowsDoNotCarryIsNamedAndRestrictsNothing)
{
    auto& f = TestFixture::F();
    TReport9001Params p = TestFixture::Params(f.Form127);
    p.Kd = 12345;   // the rows of this configuration have no income code
    TReport9001 build(p);
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    EXPECT_TRUE(build.Messages.join('\n').contains(QStringLiteral("отбор по коду дохода не выполнен"))) << build.Messages.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(build.AlgorithmValue(QStringLiteral("П010")), 30) << "the same rows as without it";
}

// With the split by unit, each repeated section shows a unit's sum line and then that unit's own
// lines, before going on to the next unit.
TYPED_TEST(Report9001, UnitByUnitEachUnitHasItsBoldLineAndItsOwnLines)
{
    auto& f = TestFixture::F();
    TReport9001 build(TestFixture::Params(f.Form127, true));
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    const QStringList sheets = XlrdSheets(*build.Book);
    // The two documents of the first unit's latest date make one unit.
    EXPECT_EQ(sheets, (QStringList{"#Отчет", "01.04.2026|30.00|32.00", "МОУ Школа 1|11.00|2.00", "|11.00|0.00", "|0.00|2.00",
                                   "МОУ Школа 2|50.00|0.00", "|50.00|0.00", "Итого|30.00", "#Расходы", "МОУ Школа 1||7.00",
                                   "| 0709 4529901 |7.00", "МОУ Школа 2||70.00", "| 0709 4529901 |70.00"}))
        << sheets.join('\n').toStdString();
    // The unit's line is bold, the lines under it are not.
    build.Book->SetSheet(1);
    // Row 1 is the heading, row 2 the first unit's line and row 3 its K1 line. FontBold is asked
    // about the current selection, so the cell has to be selected first.
    build.Book->SetSelection(2, 1, 2, 1);
    EXPECT_TRUE(build.Book->FontBold()) << "the unit's line";
    build.Book->SetSelection(3, 1, 3, 1);
    EXPECT_FALSE(build.Book->FontBold());
}

TYPED_TEST(Report9001, Form169HasFourSheetsInOrderEachWithItsOwnTotals)
{
    auto& f = TestFixture::F();
    TReport9001 build(TestFixture::Params(f.Form169));
    // The parameters can still be changed between construction and Run. The debt rows have no
    // classification code, so the default filter is switched off.
    build.Params.Fkr = 0;
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    const QStringList sheets = XlrdSheets(*build.Book);
    QStringList names = sheets.filter(QRegularExpression(QStringLiteral("^#")));
    EXPECT_EQ(names, (QStringList{"#Бюджет кред.", "#Бюджет деб.", "#Внебюджет кред.", "#Внебюджет деб."})) << sheets.join('\n').toStdString();
    const int debit = int(sheets.indexOf(QStringLiteral("#Бюджет деб."))), off = int(sheets.indexOf(QStringLiteral("#Внебюджет кред.")));
    // This cuts out the lines between two sheet names, leaving both names out, so index 0 is the
    // first row of the sheet.
    const QStringList budgetDebit = sheets.mid(debit + 1, off - debit - 1);
    // Two groups on the first account (the debt and its overdue part in one line), one on the second.
    ASSERT_EQ(budgetDebit.size(), 7) << budgetDebit.join('\n').toStdString();
    // The heading of each sheet spells out the kind of activity and of debt that its name
    // abbreviates.
    EXPECT_EQ(budgetDebit[0], QStringLiteral("Бюджетная|Дебиторская"));
    EXPECT_EQ(budgetDebit[1], QStringLiteral("строка|225.00|Водоканал|100.00|30.00"));
    // Just the start of the account line is compared, which leaves room for further cells in that
    // row. Its sums must begin again for the second account, where 40 and 0 are expected.
    EXPECT_TRUE(budgetDebit[2].startsWith(QStringLiteral("счет|100.00|30.00"))) << budgetDebit[2].toStdString();
    EXPECT_EQ(budgetDebit[3], QStringLiteral("строка|225.00|Водоканал|40.00|0.00"));
    EXPECT_TRUE(budgetDebit[4].startsWith(QStringLiteral("счет|40.00|0.00")));
    // The sheet total adds both accounts: 100 + 40 = 140, and 30 + 0 = 30 overdue.
    EXPECT_EQ(budgetDebit[5], QStringLiteral("Итого|140.00|30.00"));
    EXPECT_EQ(budgetDebit[6], QStringLiteral("Конец"));
    // The creditor sheet starts from 0.
    const int credit = int(sheets.indexOf(QStringLiteral("#Бюджет кред.")));
    // The 5 must stand alone here. Since the creditor sheet comes before the debtor one, the slice
    // runs from its name up to the next name.
    EXPECT_TRUE(sheets.mid(credit, debit - credit).contains(QStringLiteral("Итого|5.00|0.00"))) << sheets.join('\n').toStdString();
    // No debt here is off budget, but the sheets are still made and show zero totals.
    EXPECT_TRUE(sheets.mid(off, sheets.size() - off).contains(QStringLiteral("Итого|0.00|0.00")));
}

TYPED_TEST(Report9001, Form125HasASheetPerAccountAndKosguWithFourParts)
{
    auto& f = TestFixture::F();
    TReport9001Params p = TestFixture::Params(f.Form125);
    // The settlements are in April, away from the debts of March and May, so the period alone
    // selects their document.
    p.From = QDate(2026, 4, 1);
    p.To = QDate(2026, 4, 30);
    p.Fkr = 0;
    TReport9001 build(p);
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    // By hand. The second pair's sheet first; the two titles are the КОСГУ code (the accounts have
    // no number in this chart), the repeated one told apart. Part 1 and 2: 016 + 026 = 30 against
    // 017 = 3 (the 099 row grouped, adding nothing); the totals before the parts: all, 016/017,
    // then 026/027.
    const QString line = QStringLiteral("МОУ Школа 1|Водоканал|");
    // The second sheet has one row, 4 with the ending 027. It counts in the overall parts and in
    // the last one, but not in the 016/017 part, so "Итог3" follows "Итог2" with no line between
    // them.
    EXPECT_EQ(XlrdSheets(*build.Book),
              (QStringList{"#225 (2)", "Справка|225.00", line + "30.00|3.00", "Итог1|30.00|3.00", line + "30.00|3.00", "Итог2|10.00|3.00",
                           line + "10.00|3.00", "Итог3|20.00|0.00", line + "20.00|0.00", "Конец",
                           "#225", "Справка|225.00", line + "0.00|4.00", "Итог1|0.00|4.00", line + "0.00|4.00", "Итог2|0.00|0.00",
                           "Итог3|0.00|4.00", line + "0.00|4.00", "Конец"}));
    // Without rows: one sheet of empty parts with zero totals.
    p.From = QDate(2030, 1, 1);
    p.To = QDate(2030, 1, 31);
    TReport9001 empty(p);
    ASSERT_TRUE(empty.Run());
    // The single sheet keeps the template's name, as there is no code to name it after, and the
    // empty title cell is cut off behind "Справка".
    EXPECT_EQ(XlrdSheets(*empty.Book), (QStringList{"#Лист1", "Справка", "Итог1|0.00|0.00", "Итог2|0.00|0.00", "Итог3|0.00|0.00", "Конец"}));
}

// The other tests use small layouts written in SetUp. This one checks that the consolidation also
// fits the real layout of form 169, looking for a few telling lines instead of comparing the whole
// book.
TYPED_TEST(Report9001, TheProgramsTemplateOfForm169TakesTheConsolidation)
{
    auto& f = TestFixture::F();
    TReport9001Params p = TestFixture::Params(f.Shipped169, true);
    p.From = QDate(2026, 5, 1);
    p.To = QDate(2026, 5, 31);
    p.Fkr = 0;
    TReport9001 build(p);
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    const QStringList sheets = XlrdSheets(*build.Book);
    EXPECT_EQ(sheets.filter(QRegularExpression(QStringLiteral("^#"))),
              (QStringList{"#Бюджет кред.", "#Бюджет деб.", "#Внебюджет кред.", "#Внебюджет деб."}));
    const int debit = int(sheets.indexOf(QStringLiteral("#Бюджет деб.")));
    const QStringList own = sheets.mid(debit, int(sheets.indexOf(QStringLiteral("#Внебюджет кред."))) - debit);
    EXPECT_TRUE(own.contains(QStringLiteral("Вид задолженности|Дебиторская"))) << own.join('\n').toStdString();
    // The unit's line has 100 + 40 = 140 with 30 overdue, and the columns between the name and the
    // sums are empty. As one unit has data in May, the grand total below must be the same.
    EXPECT_TRUE(own.contains(QStringLiteral("МОУ Школа 1|||||140.00|30.00"))) << own.join('\n').toStdString();
    EXPECT_TRUE(own.contains(QStringLiteral("Всего|||||140.00|30.00"))) << own.join('\n').toStdString();
}

TYPED_TEST(Report9001, AnEmptyPeriodAMissingTemplateAndTheDocumentsOwnRows)
{
    auto& f = TestFixture::F();
    {
        TReport9001Params p = TestFixture::Params(f.Form127);
        p.From = QDate(2030, 1, 1);
        p.To = QDate(2030, 1, 31);
        TReport9001 build(p);
        // A period without documents is not an error: Run succeeds and the book is still built.
        ASSERT_TRUE(build.Run()) << build.Error.toStdString();
        EXPECT_TRUE(build.Documents.empty());
        // the sections without rows once each, their values empty
        EXPECT_EQ(XlrdSheets(*build.Book), (QStringList{"#Отчет", "01.02.2030|0.00|0.00", "Итого|0.00", "#Расходы"}));
    }
    {
        // This form exists in the catalogue, but no template is written under the name in its
        // code, so Run must return false and explain itself in Error.
        const int bare = this->Add("r9001bare", QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                   {{QStringLiteral("CODE_"), QStringLiteral("0503999_НЕТШАБЛОНА")}});
        TReport9001 build(TestFixture::Params(bare));
        EXPECT_FALSE(build.Run());
        EXPECT_EQ(build.Error, QStringLiteral("Отсутствует шаблон отчета"));
    }
    {
        // The interchange document's own journal record and rows, as its form holds them.
        TDocument doc(nullptr, QStringLiteral("ДИ_ВНО"), f.D2, true, false);
        ASSERT_TRUE(doc.Loaded);
        TReport9001Params p = TestFixture::Params(f.Form127);
        p.Unit = f.U1;
        TReport9001 build(p);
        // Only the 10 of this document counts. The 20 of the second unit, which the search by
        // period would add, must be missing.
        ASSERT_TRUE(build.Run(doc.JournalRecord, doc.Rows)) << build.Error.toStdString();
        EXPECT_DOUBLE_EQ(build.AlgorithmValue(QStringLiteral("П010")), 10) << "this document alone";
        EXPECT_EQ(build.Title, QStringLiteral("Отчет 127 МОУ Школа 1"));
        // The report works on rows that belong to an open document, so filtering or grouping must
        // not remove any. The six include the row of another form and the one that the
        // classification filter leaves out.
        EXPECT_EQ(doc.Rows->RecordCount(), 6) << "the document's rows stay as they were";
    }
}

TYPED_TEST(Report9001, TheReportAsksTheRightToItsKeyAndShowsItsBookUnderTheFormsName)
{
    auto& f = TestFixture::F();
    TTableEditorForm::Register();
    TVNOReport report(nullptr, 0, 0, QStringLiteral("REP9001"), QStringLiteral("ОТЧЕТ.ДИ_ВНО"));
    // The record stands in for what the user would enter in the parameter form: period, unit and
    // form.
    report.Record = {{QStringLiteral("BDATE_"), QDate(2026, 3, 1)}, {QStringLiteral("EDATE_"), QDate(2026, 3, 31)},
                     {QStringLiteral("IDKAG_"), f.U2}, {QStringLiteral("IDFORM_"), f.Form127}};
    QString shownTitle;
    // The hook receives the finished book's title. It holds a reference to a local variable, so it
    // has to be cleared before the test ends.
    Report9001BookHook() = [&](DnF1Book&, const QString& title) { shownTitle = title; };
    {
        // Reading is refused for this report's key alone, so the first call can fail for no other
        // right.
        this->Host().ReadRightHook = [](const QString& key) { return key != QStringLiteral("ОТЧЕТ.ДИ_ВНО"); };
        // (the refusal is told by the users' service of the program, absent here)
        EXPECT_FALSE(ShowReport9001(report, nullptr, nullptr));
        // The hook belongs to the shared host. Left in place, it would refuse the second call and
        // any later test that asks for this right.
        this->Host().ReadRightHook = nullptr;
    }
    EXPECT_TRUE(shownTitle.isEmpty()) << "nothing built without the right";
    EXPECT_TRUE(ShowReport9001(report, nullptr, nullptr));
    EXPECT_EQ(shownTitle, QStringLiteral("Отчет 127 МОУ Школа 2"));
    Report9001BookHook() = nullptr;
    // The successful call may leave report windows behind, and they are closed here so that later
    // tests start without them.
    tReports::CloseReportWindows();
}

// The road from unit to head: two units' reporting-forms files (each unit's values of a form of
// two repeated sections) loaded into "ДИ_ВНО" documents of the head through the interchange
// loader, posted, and consolidated; the sums equal those of the stored rows read back by
// isql-fb or python3-dbfread, and the values of the two files added up by hand.
TYPED_TEST(Report9001, TheUnitsFilesLoadedAndPostedAddUpInTheConsolidation)
{
    auto& f = TestFixture::F();
    const QString forms = TDnF1BookEnvironment::Current().FormsDir();
    // The form's template: two repeated sections, the values tagged for the text template.
    {
        TF1Book61 book;
        book.SetSheetName(1, QStringLiteral("Раздел"));
        // The cell carries two marks: its text is the variable that the report fills, and its
        // validation text, such as "[s1]", is the name by which the text template below refers to
        // it. SetValidation works on the selection, so the cell is selected first.
        const auto tag = [&book](int row, int col, const QString& text, const QString& name) {
            book.SetTextRC(row, col, text);
            book.SetSelection(row, col, row, col);
            book.SetValidation(QString(), QLatin1Char('[') + name + QLatin1Char(']'));
        };
        book.SetTextRC(1, 1, QStringLiteral("&ПодвУч&"));
        tag(1, 2, QStringLiteral("&Сумма1&"), QStringLiteral("s1"));
        book.SetTextRC(2, 1, QStringLiteral("&ПодвУч&"));
        tag(2, 2, QStringLiteral("&Сумма2&"), QStringLiteral("s2"));
        book.SetDefinedName(QStringLiteral("Секция_1"), QStringLiteral("Раздел!$1:$1"));
        book.SetDefinedName(QStringLiteral("Секция_2"), QStringLiteral("Раздел!$2:$2"));
        book.WriteEx(QDir(forms).filePath(QStringLiteral("F7381.vts")), F1::FileVTS);
        QFile shb(QDir(forms).filePath(QStringLiteral("F7381.shb")));
        ASSERT_TRUE(shb.open(QIODevice::WriteOnly));
        // The text template links the keys of a unit's file to the tagged cells: the value of "С1"
        // goes to the cell marked s1, and "С2" to s2. It is written in windows-1251, like the
        // units' files below.
        shb.write(QStringEncoder("windows-1251").encode(
            QStringLiteral("Форма 7381\r\n%Раздел\r\nЦикл по строкам\r\nИдФормы=7381\r\nС1=Раздел!{s1}\r\nС2=Раздел!{s2}\r\n")));
    }
    static QHash<bool, int> formIds;
    // The form is added once per storage, and its id is remembered for a repeated run. Its code
    // begins with 7381 and its date is 01.01.2026, the same values that the units' files give as
    // "ИДФОРМЫ" and "РЕДАКЦИЯ".
    if (!formIds.contains(TestFixture::Dbf))
        formIds.insert(TestFixture::Dbf, this->Add("r9001f7381", QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                                   {{QStringLiteral("CODE_"), QStringLiteral("7381_F7381")},
                                                    {QStringLiteral("DESCR_"), QStringLiteral("Форма 7381")},
                                                    {QStringLiteral("FORMDATE_"), QDate(2026, 1, 1)}}));
    const int form = formIds.value(TestFixture::Dbf);
    QTemporaryDir files;
    QList<int> loaded;
    // Each unit has its own amounts in both sections, so a value put in the wrong unit or section
    // changes a figure in the result.
    const struct { int Unit; const char* S1; const char* S2; } units[] = {{f.U1, "10.25", "20"}, {f.U2, "15", "25.50"}};
    for (const auto& u : units) {
        const QString file = QDir(files.path()).filePath(QStringLiteral("unit%1.txt").arg(u.Unit));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringEncoder("windows-1251").encode(
            QStringLiteral("Файл отчетности\r\nВЕРСИЯ=1\r\n&&&\r\nИДФОРМЫ=7381\r\nРЕДАКЦИЯ=01.01.2026\r\nДАТАОТЧЕТА=01.07.2026\r\n"
                           "КОСГУ=225\r\n###\r\nС1=%1\r\nС2=%2\r\n@@@\r\n$$$\r\n")
                .arg(QString::fromLatin1(u.S1), QString::fromLatin1(u.S2))));
        // Closing writes the buffered text to disk. The loader opens the file by its path and
        // could otherwise find it empty.
        out.close();
        auto doc = tDocumentFixture::NewDocument(QStringLiteral("ДИ_ВНО"), QDate(2026, 6, 30), QStringLiteral("З-1"), this->EntityId);
        ASSERT_TRUE(doc->Loaded);
        Interchange::TLoadDocument loader;
        loader.FormsFolder = forms;
        ASSERT_TRUE(loader.LoadFromFile(doc.get(), file, QString())) << loader.LastError.toStdString();
        // The unit is set on the document here, as the file's text does not name it. The document
        // is also marked as posted, because the report leaves out unposted ones.
        const int id = tDocumentFixture::WritePostedDocument(*doc, {{QStringLiteral("_IDKAG_"), cds::Value(u.Unit)},
                                                                    {QStringLiteral("_ISPOST_"), Txt("1")}}, {});
        ASSERT_GT(id, 0);
        loaded << id;
    }
    // The stored rows, as the independent reader sees them, summed by section.
    QMap<QString, double> stored;
    for (const QString& row : this->RawRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО"), {"CONNECT_", "NUMSECT_", "SUM_"})) {
        const QStringList c = row.split(QLatin1Char('|'));
        // Some rows come with a leading "R" field, which moves the wanted columns one place to the
        // right.
        const int at = c.first() == QLatin1String("R") ? 1 : 0;
        // The table also holds the rows of the documents from Prepare, so only those of the two
        // loaded ones are summed. The id is read as a double first, so that a value printed with
        // decimals still matches.
        if (loaded.contains(int(c.value(at).toDouble())))
            stored[c.value(at + 1).trimmed()] += c.value(at + 2).toDouble();
    }
    // The stored rows are checked against the hand-made sums, 25.25 and 45.5, before the report is
    // built. A failure here points to loading or posting, a later one to the consolidation.
    EXPECT_DOUBLE_EQ(stored.value("1"), 10.25 + 15);
    EXPECT_DOUBLE_EQ(stored.value("2"), 20 + 25.50);
    TReport9001Params p;
    p.Form = form;
    // The period covers both the document date, 30 June, and the report date in the files, 1 July.
    p.From = QDate(2026, 6, 1);
    p.To = QDate(2026, 7, 31);
    p.ByUnit = true;
    TReport9001 build(p);
    ASSERT_TRUE(build.Run()) << build.Error.toStdString();
    // Each unit has one row per section, so its sum line and its own line show the same amount.
    // Section 1 is finished for both units before section 2 begins.
    EXPECT_EQ(XlrdSheets(*build.Book), (QStringList{"#Раздел", "МОУ Школа 1|10.25", "|10.25", "МОУ Школа 2|15.00", "|15.00",
                                                    "МОУ Школа 1|20.00", "|20.00", "МОУ Школа 2|25.50", "|25.50"}));
    // The same object runs a second time without the split. It must start afresh: sums kept from
    // the first run would double the figures.
    build.Params.ByUnit = false;
    ASSERT_TRUE(build.Run());
    // The expected figures are taken from the rows read back from the storage, so this comparison
    // ties the report to the stored data: 25.25 for section 1 and 45.50 for section 2.
    EXPECT_EQ(XlrdSheets(*build.Book), (QStringList{"#Раздел", "|" + QString::number(stored.value("1"), 'f', 2),
                                                    "|" + QString::number(stored.value("2"), 'f', 2)}));
}

}  // namespace

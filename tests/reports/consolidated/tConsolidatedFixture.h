/*
 * Runs the consolidated report tests over two storage kinds: the suite template, set by Dbf,
 * stores one body of reference rows and documents per kind, opens report forms over it, and gives
 * both the built book and sums worked out apart from the reports. SetUp registers the reports and,
 * the first time for a kind, calls Build, which writes references before documents because
 * document rows hold reference ids. Those ids stay under short names in a static TWorld that
 * outlives single cases. ScriptSums reads the stored tables back through RawRows, so its figures
 * do not depend on the report code.
 */
#pragma once
// What the tests of the consolidated reports share: the documents configuration of a storage kind
// with the program's templates, a head organisation's books (institutions in groups, one at the
// top level, an empty group, suppliers, the five limit kinds, the classification codes), the
// interchange documents written through the document engine, the report forms opened through the
// report form factory as the journal's report command opens them, and the sums of an independent
// python3 script over the journal and rows read with isql-fb or python3-dbfread.

#include "tPrintFixture.h"
#include "tReportRows.h"
#include "tStockSheets.h"
#include "reports/fill/tOpenedForm.h"
#include "reports/fill/tReportFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "reports/consolidated/uConsolidatedReportsRegistration.h"
#include "reports/consolidated/uImportedReportForm.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

namespace tConsolidated {

using tReports::Rows;
using tReports::Sorted;
using TValues = std::vector<std::pair<const char*, cds::Value>>;

// Decodes the literal as UTF-8, so Cyrillic text can be written in place. Inline, as the
// definition sits in a header.
inline cds::Value Txt(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

// Ids of stored rows under short test names, for references and documents alike. The names are
// what cases and the builders below use to refer to a row, since the ids are known only after
// writing.
struct TWorld
{
    // Raised when Build starts, not when it ends, so a build that failed halfway is not repeated
    // by later cases.
    bool Built = false;
    QHash<QString, int> Ids;
    // An unknown name gives 0, which the rows below also use for no parent or no supplier, so a
    // misspelt name is not reported here.
    int operator[](const char* name) const { return Ids.value(QString::fromUtf8(name)); }
};

// With Dbf false the tables are read back by SQL, with true from .DBF files. The base class
// depends on Dbf, so its members need this-> or a qualified name to be found.
template <bool Dbf>
class TConsolidatedSuite : public tPrintFixture::TPrintSuite<Dbf>
{
protected:
    // A local static in a class template exists once per value of Dbf, so the two storage kinds
    // keep separate ids and separate Built flags.
    static TWorld& World()
    {
        static TWorld world;
        return world;
    }
    void SetUp() override
    {
        // The base set-up goes first, as the steps below work on its host.
        tPrintFixture::TPrintSuite<Dbf>::SetUp();
        RegisterReports();
        RegisterConsolidatedReports();
        auto& host = this->Host();
        // Hooks set by one case must not act in the next, nor while Build writes its rows.
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        // Set again before each case, so a case may change the option for itself.
        this->SetOption("_ORGTYPE_", cds::Value(QStringLiteral("0")));
        // Runs once per storage kind, after the registrations and the option are in place.
        if (!World().Built)
            Build();
        // Discards messages gathered during set-up, so a case sees its own.
        this->TakeMessages();
    }
    void TearDown() override
    {
        // Windows are closed while the form makers are still registered and the base is still up;
        // the steps after this take both away.
        tReports::CloseReportWindows();
        // An empty maker replaces the one registered under the name. A form name missing from this
        // list is not reset here, so a new report form needs its name added.
        for (const char* form : {"TR9004RepForm", "TR9005RepForm", "TR9006RepForm", "TR9007RepForm", "TR9062RepForm", "TR9063RepForm",
                                 "TR9064RepForm", "TR9065RepForm", "TR9072RepForm", "TR9073RepForm"})
            FormReportFactory().Register(QString::fromLatin1(form), {});
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
        tPrintFixture::TPrintSuite<Dbf>::TearDown();
    }

    // Stores one reference row and files its id under the name. The map is taken by value, so the
    // defaults added here do not reach the caller. Adding a name twice leaves the later id.
    int Add(const char* name, const QString& table, QVariantMap values)
    {
        // A row is an element unless the caller says otherwise, as Party does for groups.
        if (!values.contains(QStringLiteral("ELEMENT_")))
            values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        // Unlike ELEMENT_, this overrides whatever the caller passed.
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = this->Host().AddRow(table, values);
        // A failure is recorded but does not stop the build, and the id is filed regardless.
        EXPECT_GT(id, 0) << name;
        World().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }
    // Adds an institution, a group or a supplier, which share one reference table. The flag is
    // stored inverted: group true gives ELEMENT_ "0". A parent of 0 puts the row at the top level,
    // and the print name fills both name columns.
    int Party(const char* name, const char* code, const char* print, int parent, bool group = false, const char* kind = "")
    {
        return Add(name, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                   {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                    {QStringLiteral("DESCR_"), QString::fromUtf8(print)},
                    {QStringLiteral("DESCRPRNT_"), QString::fromUtf8(print)},
                    {QStringLiteral("PARENT_"), parent},
                    {QStringLiteral("ELEMENT_"), group ? QStringLiteral("0") : QStringLiteral("1")},
                    {QStringLiteral("KIND_"), QString::fromUtf8(kind)}});
    }
    // The short name also becomes the description. The level is not derived from the parent, so
    // the caller must keep the two in step: 223 under 220 under 200 is passed as level 3.
    int Code(const char* name, const char* table, const char* code, int parent = 0, int level = 1)
    {
        return Add(name, QString::fromUtf8(table),
                   {{QStringLiteral("CODE_"), QString::fromUtf8(code)}, {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                    {QStringLiteral("PARENT_"), parent}, {QStringLiteral("LVL_"), level}});
    }
    void Build();
    void BuildDocuments();
    // A row of a limit proposal: kind, supplier, source, tariff, the monthly roubles and units.
    static TValues Limits(int kind, int supplier, const char* ifin, double tariff, double roubles, double units);

public:
    // An interchange document of an institution written through the document engine with its rows.
    int Document(const char* kind, int institution, const QDate& date, const char* number, const std::vector<TValues>& rows,
                 bool posted = true)
    {
        auto doc = tDocumentFixture::NewDocument(QString::fromUtf8(kind), date, QString::fromUtf8(number), this->EntityId);
        EXPECT_TRUE(doc->Loaded) << kind;
        // EXPECT_TRUE lets the function go on, so this return keeps an unloaded document from
        // being filled. The 0 then stands for no document.
        if (!doc->Loaded)
            return 0;
        // Row numbers start at 1 and follow the order of the vector.
        int npp = 0;
        for (const TValues& row : rows)
            this->Row(*doc, ++npp, row);
        // The institution and the posted flag are header fields. With posted false the same call
        // stores "0" in _ISPOST_, which is how estA3 is made.
        return tDocumentFixture::WritePostedDocument(
            *doc, {{QStringLiteral("_IDKAG_"), cds::Value(institution)}, {QStringLiteral("_ISPOST_"), Txt(posted ? "1" : "0")}}, {});
    }

    // The form of a report key opened through the report form factory.
    template <typename TForm>
    TForm* Open(const char* key, const QString& begin, const QString& end, const std::function<void(TDnDataSet&)>& params = {})
    {
        // The report is created and executed inside the callback handed to OpenedForm, which gives
        // back the form of the requested type or null.
        TForm* form = OpenedForm<TForm>([&] {
            auto* report = new TDNReport(nullptr, QString::fromUtf8(key), QString::fromUtf8(key), 0, false);
            if (report->DataSet2) {
                // every institution unless the case chooses one
                TDnDataSet& p = *report->DataSet2;
                // The parameter set is edited as a single row: inserted when there is none yet,
                // otherwise changed in place.
                if (p.RecordCount() == 0)
                    p.Insert();
                else
                    p.Edit();
                p.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0), true);
                // Called after the default institution and before Post, so a case can overwrite
                // _IDKAG_ or add parameters to the same row.
                if (params)
                    params(p);
                p.Post();
                p.ApplyUpdates(false);
            }
            // A report that did not execute is deleted here; after a successful Execute it is left
            // alive, since the form still uses it through its Report pointer.
            if (!report->Execute(QStringLiteral("REPORT_") + QString::fromUtf8(key), false))
                delete report;
        });
        if (form) {
            // The period is typed into the open form's date fields as text, so it must be in the
            // form the fields accept.
            form->ctDBEditBDate->setText(begin);
            form->ctDBEditEDate->setText(end);
        }
        return form;
    }
    // The filled book of the form's last build.
    TF1Book61* Built(TImportedReportForm* form)
    {
        // Yields null when there is no form, no report, no living editor, or an editor of another
        // type, so a case should check the result before reading cells.
        auto* editor = form && form->Report ? qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data()) : nullptr;
        return editor ? &editor->Book() : nullptr;
    }

    // The rows of a table as the independent readers see them: the columns joined by "|".
    QStringList RawRows(const QString& tableKey, const QStringList& columns)
    {
        // The data set serves only to turn the table key into the stored table name.
        TDnDataSet set(nullptr, tableKey, -1);
        const QString table = set.TableName;
        if (!Dbf) {
            QStringList parts;
            // In SQL a null operand makes a whole concatenation null, so COALESCE turns a null
            // column into an empty text and keeps the row. For columns A and B the query becomes
            // 'R|' || A || '|' || B, with each column cast and trimmed.
            for (const QString& c : columns)
                parts << QStringLiteral("COALESCE(TRIM(CAST(%1 AS VARCHAR(60))), '')").arg(c);
            return tDocumentFixture::IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || %1 FROM %2")
                                                                 .arg(parts.join(QStringLiteral(" || '|' || ")), table));
        }
        return tDocumentFixture::DbfRows(QDir(this->Db->Location()).filePath(table + QStringLiteral(".DBF")), columns);
    }
    // The python3 script's sums over the rows of a kind: grouped by the row columns of `group`
    // ("@" the document's institution; none: one total) and summed over the columns of `sums`, of the latest document of each
    // institution or of all, posted and dated in the period.
    QStringList ScriptSums(const char* kind, const QDate& from, const QDate& to, bool latest, const QStringList& group,
                           const QStringList& sums)
    {
        // Holds the two input files and is removed on return, so the script has to finish before
        // this function does.
        QTemporaryDir dir;
        const QString journal = dir.filePath(QStringLiteral("journal.txt")), rows = dir.filePath(QStringLiteral("rows.txt"));
        // The file is closed when the lambda returns, so the content is on disk before the script
        // starts.
        const auto write = [](const QString& path, const QStringList& lines) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write((lines.join(u'\n') + u'\n').toUtf8());
        };
        // No header line is written, so the script can tell the columns only by position. Their
        // order here must match what consolidate.py reads.
        write(journal, RawRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {QStringLiteral("ID_"), QStringLiteral("IDKAG_"), QStringLiteral("DOCDATE_"),
                                                                    QStringLiteral("DOCNUM_"), QStringLiteral("ISPOST_"), QStringLiteral("IDCODE_"),
                                                                    QStringLiteral("DOCTIME_")}));
        // CONNECT_ is column 0 and ties a row to its document. The script gets column numbers, not
        // names: group {"@", "_IDKOSGU_"} with sums {"_SUM_"} gives the columns CONNECT_,
        // _IDKOSGU_, _SUM_, the group list "0,1" and the sum list "2".
        QStringList columns{QStringLiteral("CONNECT_")}, groupCols, sumCols;
        for (const QString& g : group) {
            // "@" adds no column. It passes number 0, the document link, from which the
            // institution is found through the journal.
            if (g == QLatin1String("@")) {
                groupCols << QStringLiteral("0");
            } else {
                columns << g;
                groupCols << QString::number(columns.size() - 1);
            }
        }
        for (const QString& s : sums) {
            columns << s;
            sumCols << QString::number(columns.size() - 1);
        }
        write(rows, RawRows(QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kind), columns));
        QProcess p;
        // An empty group list is sent as "-", which keeps the argument present and the sum list in
        // its place.
        p.start(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/reports/consolidated/consolidate.py"), journal, rows,
                                            QString::number(this->Host().KindId(QString::fromUtf8(kind))), from.toString(Qt::ISODate),
                                            to.toString(Qt::ISODate), latest ? QStringLiteral("latest") : QStringLiteral("all"),
                                            groupCols.isEmpty() ? QStringLiteral("-") : groupCols.join(u','), sumCols.join(u',')});
        p.waitForFinished(60000);
        // The script's error output is shown with the failure, as the returned rows alone would
        // not explain it.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Skipping empty parts drops the piece after the last line break, so a script that prints
        // nothing gives an empty list.
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
};

template <bool Dbf>
void TConsolidatedSuite<Dbf>::Build()
{
    // Raised before the first write; see TWorld.
    World().Built = true;
    // institutions in two groups of target codes, one at the top level, an empty group
    const int schools = Party("schools", "0702001", "Школы", 0, true);
    // The codes of the two filled groups return as _KCSR_ texts in the appropriation rows, so a
    // change here must be made there too.
    const int gardens = Party("gardens", "0701002", "Детские сады", 0, true);
    Party("empty", "0709009", "Пустая группа", 0, true);
    Party("A", "A01", "Школа А", schools, false, "Автономное");
    Party("B", "B01", "Школа Б", schools, false, "Бюджетное");
    Party("C", "C01", "Сад В", gardens, false, "Казенное");
    // Stored like the suppliers below: top level, not a group, no KIND_. Only code, name and the
    // documents written for it set it apart.
    Party("top", "T01", "Лицей", 0);
    Party("heatco", "S01", "Теплосеть", 0);
    Party("waterco", "S02", "Водоканал", 0);
    Party("powerco", "S03", "Энергосбыт", 0);
    Party("otherco", "S04", "Прочий поставщик", 0);
    const QString kinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ");
    // Suppliers must exist before this is called, as their ids are read from World. The limit is
    // passed as text with a decimal comma.
    const auto kind = [&](const char* name, const char* code, int supplier, const char* limit) {
        Add(name, kinds,
            {{QStringLiteral("KIND_"), QString::fromUtf8(code)}, {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
             {QStringLiteral("IDKAG_"), supplier}, {QStringLiteral("TAXLIMIT_"), QString::fromUtf8(limit)}});
    };
    // The one kind with a tariff limit. Among the heat rows below are tariffs above it (1600),
    // equal to it (1500) and below it (1400, 900).
    kind("heat", "ТЕПЛОЭНЕРГИЯ", World()["heatco"], "1500,00");
    // Supplier 0 means the kind names none; the transport rows below give otherco themselves.
    kind("transport", "ТРАСПОРТИРОВКАТЭ", 0, "");
    kind("water", "ВОДА", World()["waterco"], "");
    // Shares its supplier with water, so a supplier does not identify a kind.
    kind("sewage", "СТОКИ", World()["waterco"], "");
    kind("power", "ЭЛЕКТРОЭНЕРГИЯ", World()["powerco"], "");
    // classification
    const int k200 = Code("k200", "СПРАВОЧНИК.КОСГУ", "200", 0, 1);
    // 223 and 225 hang two levels below 200, so their sums can be rolled up through 220. The codes
    // 151, 180 and 01 stand at the top level without children.
    const int k220 = Code("k220", "СПРАВОЧНИК.КОСГУ", "220", k200, 2);
    Code("k223", "СПРАВОЧНИК.КОСГУ", "223", k220, 3);
    Code("k225", "СПРАВОЧНИК.КОСГУ", "225", k220, 3);
    Code("k151", "СПРАВОЧНИК.КОСГУ", "151");
    Code("k180", "СПРАВОЧНИК.КОСГУ", "180");
    Code("x01", "СПРАВОЧНИК.КОСГУ", "01");
    Code("f0701", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0701");
    Code("f0104", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0104");
    Code("c4219900", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "4219900");
    Code("c0020400", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "0020400");
    Code("v001", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "001");
    // the budget classification tree: a section above the school item
    const int root = Add("kbkRoot", QStringLiteral("СПРАВОЧНИК.КБК"),
                         {{QStringLiteral("DESCR_"), QStringLiteral("Образование")}, {QStringLiteral("LVL_"), 1},
                          {QStringLiteral("IDRAZDEL_"), World()["f0701"]}});
    // The leaf carries the same section, item and expenditure kind as most estimate rows. The pair
    // 0104 and 0020400 used by estB1 has no node in this tree.
    Add("kbkLeaf", QStringLiteral("СПРАВОЧНИК.КБК"),
        {{QStringLiteral("DESCR_"), QStringLiteral("Школы")}, {QStringLiteral("LVL_"), 2}, {QStringLiteral("PARENT_"), root},
         {QStringLiteral("IDRAZDEL_"), World()["f0701"]}, {QStringLiteral("IDCELST_"), World()["c4219900"]}, {QStringLiteral("IDVIDR_"), World()["v001"]}});
    // Comes last, since the document rows take the ids of everything added above.
    BuildDocuments();
}

// Spreads one monthly amount and one monthly quantity over twelve months, after four fixed fields.
// With 200 roubles and 2 units the year comes to 2400 and 24.
template <bool Dbf>
TValues TConsolidatedSuite<Dbf>::Limits(int kind, int supplier, const char* ifin, double tariff, double roubles, double units)
{
    static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // TValues keeps bare pointers to field names, so the built names must outlive the returned
    // vector; hence the static. It is filled once, before any pointer is handed out, and must not
    // be changed afterwards.
    static std::vector<QByteArray> names;
    if (names.empty())
        for (const char* m : months) {
            names.push_back(QByteArray("_SUM") + m + '_');
            names.push_back(QByteArray("_SUMN") + m + '_');
        }
    TValues v = {{"_IDLIMKIND_", cds::Value(kind)}, {"_IDKAG_", cds::Value(supplier)}, {"_IFIN_", Txt(ifin)}, {"_SUMTAX_", cds::Value(tariff)}};
    // The names lie in pairs: even positions hold roubles (_SUMJAN_), odd ones units (_SUMNJAN_).
    for (size_t i = 0; i < names.size(); i += 2) {
        v.emplace_back(names[i].constData(), cds::Value(roubles));
        v.emplace_back(names[i + 1].constData(), cds::Value(units));
    }
    return v;
}

// Writes the documents whose figures the cases check. Amounts differ between documents so that a
// wrongly chosen one changes the total; changing a figure, date or posted flag here affects
// whatever sums over that kind.
template <bool Dbf>
void TConsolidatedSuite<Dbf>::BuildDocuments()
{
    TWorld& w = World();
    // Files a document id under a short name, next to the reference ids. A document that failed to
    // load is filed as 0.
    const auto id = [&](const char* name, int value) { w.Ids.insert(QString::fromUtf8(name), value); };
    const auto c = [](int v) { return cds::Value(v); };
    const auto n = [](double v) { return cds::Value(v); };
    const int A = w["A"], B = w["B"], C = w["C"];
    // estimates: two of A (the later counts), one of B, one of C after the period, an unposted one of A
    const TValues a223x = {{"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])}, {"_IDKVR_", c(w["v001"])},
                           {"_IDKOSGU_", c(w["k223"])}, {"_IDDKOSGU_", c(w["x01"])}, {"_SUM_", n(50)}, {"_SUMVB_", n(5)}};
    // Same classification as a223x but without the additional code. Grouped by _IDKOSGU_ alone the
    // two add up to 80 and 8; grouped by _IDDKOSGU_ as well they stay 50 and 30.
    const TValues a223 = {{"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])}, {"_IDKVR_", c(w["v001"])},
                          {"_IDKOSGU_", c(w["k223"])}, {"_SUM_", n(30)}, {"_SUMVB_", n(3)}};
    const TValues a225 = {{"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])}, {"_IDKVR_", c(w["v001"])},
                          {"_IDKOSGU_", c(w["k225"])}, {"_SUM_", n(70)}, {"_SUMVB_", n(0)}};
    id("estA1", Document("ДИ_ФР_СМЕТА", A, QDate(2025, 1, 10), "1", {{{"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])},
                                                                       {"_IDKVR_", c(w["v001"])}, {"_IDKOSGU_", c(w["k223"])},
                                                                       {"_SUM_", n(100)}, {"_SUMVB_", n(10)}}}));
    // As A's latest posted estimate in February it gives 80 for code 223. If estA1 were added too,
    // the result would be 180. The last two rows have no section, item or expenditure kind.
    id("estA2", Document("ДИ_ФР_СМЕТА", A, QDate(2025, 2, 20), "2",
                         {a223, a225, a223x, {{"_IDKOSGU_", c(w["k151"])}, {"_SUM_", n(40)}, {"_SUMVB_", n(4)}},
                          {{"_IDKOSGU_", c(w["k180"])}, {"_SUM_", n(60)}}}));
    id("estB1", Document("ДИ_ФР_СМЕТА", B, QDate(2025, 2, 15), "1",
                         {{{"_IDFKR_", c(w["f0104"])}, {"_IDKCSR_", c(w["c0020400"])}, {"_IDKVR_", c(w["v001"])}, {"_IDKOSGU_", c(w["k225"])},
                           {"_SUM_", n(20)}, {"_SUMVB_", n(2)}},
                          {{"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])}, {"_IDKVR_", c(w["v001"])}, {"_IDKOSGU_", c(w["k225"])},
                           {"_SUM_", n(5)}, {"_SUMVB_", n(1)}}}));
    // Dated the day after February ends, so it tests the upper bound of a period closing on 28
    // February.
    id("estC1", Document("ДИ_ФР_СМЕТА", C, QDate(2025, 3, 1), "1", {a225}));
    // Later than estA2 but not posted. If it were taken as the latest, A's total would be 70
    // instead of 250.
    id("estA3", Document("ДИ_ФР_СМЕТА", A, QDate(2025, 2, 25), "3", {a225}, false));
    // debts to suppliers: A in January and February, B in February
    const auto debt = [&](int kosgu, int extra, int supplier, double pst, double dec, double jan1, double pre, double opl, double spis) {
        TValues v = {{"_IDKOSGU_", c(kosgu)}, {"_IDKAG_", c(supplier)}, {"_SUMJANPST_", n(pst)}, {"_SUMJANDEC_", n(dec)},
                     {"_SUMJAN1_", n(jan1)}, {"_SUMMESPRE_", n(pre)}, {"_SUMMESOPL_", n(opl)}, {"_SUMSPIS_", n(spis)}};
        if (extra)
            v.emplace_back("_IDDKOSGU_", c(extra));
        return v;
    };
    id("debtA1", Document("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", A, QDate(2025, 1, 31), "1", {debt(w["k223"], w["x01"], w["heatco"], 100, 10, 5, 50, 30, 0)}));
    // Same code and supplier as in January, without the extra code. Over both months _SUMMESPRE_
    // comes to 90 and _SUMMESOPL_ to 50.
    id("debtA2", Document("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", A, QDate(2025, 2, 28), "2", {debt(w["k223"], 0, w["heatco"], 0, 0, 0, 40, 20, 1)}));
    id("debtB1", Document("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", B, QDate(2025, 2, 15), "1",
                          {debt(w["k225"], 0, w["waterco"], 20, 0, 0, 10, 5, 0), debt(w["k225"], 0, w["otherco"], 0, 0, 0, 7, 0, 0)}));
    // consumption and debts for utilities
    const auto use = [&](int kind, int supplier, const char* ifin, double units, double roubles, double tariff, double jan, double zcur) {
        return TValues{{"_IDLIMKIND_", c(kind)}, {"_IDKAG_", c(supplier)}, {"_IFIN_", Txt(ifin)}, {"_SUMFNAT_", n(units)},
                       {"_SUMFRUB_", n(roubles)}, {"_SUMTAX_", n(tariff)}, {"_SUMJAN_", n(jan)}, {"_SUMZCUR_", n(zcur)}};
    };
    // The heat row has units and a tariff but zero roubles, so its cost can come only from those:
    // 10 at 1600 is 16000. In useA2 the roubles are given and agree with the tariff: 20 at 1500 is
    // 30000.
    id("useA1", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", A, QDate(2025, 1, 31), "1",
                         {use(w["heat"], w["heatco"], "БТ", 10, 0, 1600, 1, 0), use(w["transport"], w["otherco"], "БТ", 5, 500, 0, 0, 0)}));
    id("useA2", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", A, QDate(2025, 2, 28), "2",
                         {use(w["heat"], w["heatco"], "БТ", 20, 30000, 1500, 2, 3), use(w["sewage"], w["waterco"], "ВБ", 7, 700, 0, 0, 0)}));
    // Edge rows: a supplier id given as a bare number instead of one from World, and a power row
    // with an empty source whose supplier is not the one named by its kind.
    id("useB1", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", B, QDate(2025, 2, 15), "1",
                         {use(w["power"], w["powerco"], "БТ", 100, 400, 0, 0, 9), use(w["water"], w["waterco"], "БТ", 8, 80, 0, 0, 0),
                          use(w["heat"], 999999, "БТ", 1, 1, 0, 0, 0), use(w["power"], w["otherco"], "", 1, 10, 0, 0, 0)}));
    // consumption of earlier years: A's of December 2024 and C's of 2023, older than the previous year
    id("useA0", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", A, QDate(2024, 12, 10), "1", {use(w["heat"], w["heatco"], "БТ", 40, 0, 1500, 0, 0)}));
    id("useC0", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", C, QDate(2023, 5, 5), "1", {use(w["heat"], w["heatco"], "БТ", 50, 0, 1500, 0, 0)}));
    id("useTop", Document("ДИ_КХ_ЗАДОЛЖЕННОСТЬ", w["top"], QDate(2025, 2, 20), "1", {use(w["water"], w["waterco"], "БТ", 2, 20, 0, 0, 0)}));
    // limit proposals: A twice (the later counts), B once; the base period in 2023 and 2024
    id("limA1", Document("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", A, QDate(2025, 1, 10), "1", {Limits(w["heat"], w["heatco"], "БТ", 1600, 100, 1)}));
    id("limA2", Document("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", A, QDate(2025, 2, 20), "2",
                         {Limits(w["heat"], w["heatco"], "БТ", 1600, 200, 2), Limits(w["power"], w["powerco"], "БТ", 5, 50, 10)}));
    id("limB1", Document("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", B, QDate(2025, 1, 15), "1",
                         {Limits(w["heat"], w["otherco"], "ВБ", 1000, 30, 3), Limits(w["transport"], w["otherco"], "БТ", 0, 10, 1)}));
    // The base-period units are halves and quarters, which a double holds exactly: 0.5 a month
    // makes 6 a year, and 0.25 in limB0 makes 3.
    id("limA0", Document("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", A, QDate(2024, 6, 15), "1", {Limits(w["heat"], w["heatco"], "БТ", 1400, 90, 0.5)}));
    id("limB0", Document("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", B, QDate(2023, 3, 10), "1", {Limits(w["heat"], w["otherco"], "ВБ", 900, 10, 0.25)}));
    // reporting forms 127 and 169 of B: one document at the start of the period, two at its end
    const int f127 = Add("form127", QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), {{QStringLiteral("CODE_"), QStringLiteral("127")}});
    const int f169 = Add("form169", QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), {{QStringLiteral("CODE_"), QStringLiteral("169")}});
    // The parameter id hides the outer lambda of the same name inside this body.
    const auto form = [&](int id, const char* name, const char* kvz, const char* ifin, double sum) {
        return TValues{{"_IDFORM_", c(id)},          {"_PARAMNAME_", Txt(name)}, {"_KVZ_", Txt(kvz)},          {"_IFIN_", Txt(ifin)},
                       {"_SUM_", n(sum)},            {"_IDFKR_", c(w["f0701"])}, {"_IDKCSR_", c(w["c4219900"])}, {"_IDKVR_", c(w["v001"])},
                       {"_IDKOSGU_", c(w["k225"])}};
    };
    // The source matters here: the three БТ rows add up to 35, and counting the ВБ row as well
    // would give 134.
    id("vnoB1", Document("ДИ_ВНО", B, QDate(2025, 1, 1), "1",
                         {form(f169, "2", "ДЕБИТОРСКАЯ", "БТ", 10), form(f169, "1", "КРЕДИТОРСКАЯ", "БТ", 20), form(f169, "1", "ПРОЧАЯ", "БТ", 5),
                          form(f169, "2", "ДЕБИТОРСКАЯ", "ВБ", 99)}));
    id("vnoB2", Document("ДИ_ВНО", B, QDate(2025, 2, 28), "2",
                         {form(f127, "2_П04", "", "", 100), form(f127, "2_П05", "", "", 50), form(f127, "2_П06", "", "", 30)}));
    // Same institution and date as vnoB2 but another form, so the date alone does not tell the two
    // apart.
    id("vnoB3", Document("ДИ_ВНО", B, QDate(2025, 2, 28), "3", {form(f169, "2", "КРЕДИТОРСКАЯ", "БТ", 7)}));
    // appropriations: the rows carry the institutions
    id("asg", Document("ДИ_АССИГНОВАНИЯ", A, QDate(2025, 2, 10), "1",
                       {{{"_IDKAG_", c(A)}, {"_IDLIMKIND_", c(w["heat"])}, {"_IFIN_", Txt("БТ")}, {"_SUM_", n(5000)}, {"_SUMCHASG_", n(100)},
                         {"_KCSR_", Txt("0702001")}},
                        {{"_IDKAG_", c(C)}, {"_IDLIMKIND_", c(w["water"])}, {"_IFIN_", Txt("ВБ")}, {"_SUM_", n(700)}, {"_KCSR_", Txt("0701002")}},
                        {{"_IDKAG_", c(A)}, {"_IDLIMKIND_", c(0)}, {"_IFIN_", Txt("БТ")}, {"_SUM_", n(1)}, {"_KCSR_", Txt("0702001")}}}));
}

using Storages = ::testing::Types<std::false_type, std::true_type>;

}  // namespace tConsolidated

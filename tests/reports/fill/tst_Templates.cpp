// Stored report templates: each is what the command writes from its layout source, loads, and uses
// only the sections, named values and report-table fields of its report key; a new configuration
// gets them in its forms folder.

#include "tReportFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/fill/uAccountAnalyses.h"
#include "reports/fill/uAccountCards.h"
#include "reports/fill/uOperationsJournals.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "reports/fill/uGeneralLedgers.h"
#include "reports/fill/uJournalOrders.h"
#include "reports/fill/uBudgetRegisters.h"
#include "reports/fill/uVatBooks.h"
#include "reports/fill/uStockMovementSheets.h"
#include "reports/fill/uStockSheets.h"
#include "reports/fill/uCashStocktaking.h"
#include "reports/fill/uStockCards.h"
#include "reports/fill/uRevaluationReports.h"
#include "reports/fill/uInventoryCards.h"
#include "reports/fill/uStockAnalyses.h"
#include "reports/fill/uStrictFormsBook.h"
#include "reports/fill/uIncomeExpenseBook.h"
#include "reports/fill/uTaxRegisters.h"
#include "reports/fill/uBudgetObligations.h"
#include "reports/fill/uPaymentAnalysis.h"
#include "reports/fill/uInstitutionSheets.h"
#include "reports/fill/uImportedReports.h"
#include "reports/fill/uImportedUtilityReports.h"
#include "reports/fill/uFixedAssetStatements.h"
#include "reports/fill/uStocktakingLists.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "service/maintenance/uTableEngine.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace tReports;

namespace {

// The product's templates and the tests' own, walked by two of the tests below. Both paths start
// from a source directory fixed at build time, so the working directory of the test run does not
// matter. In each folder the .vts files lie at the top and the .layout sources they are written
// from lie in src.
const QStringList kTemplateFolders = {QStringLiteral(DN_SOURCE_DIR "/data/templates"),
                                      QStringLiteral(DN_SOURCE_DIR "/tests/reports/fill/templates")};

// A file that cannot be opened reads as empty, so a comparison with real content fails as a
// difference instead of stopping the test.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a template uses that its report key does not: one line per fault.
QStringList TemplateFaults(const QString& folder, const QString& code, const TTemplateLayout& layout)
{
    // Faults are collected in a fixed order: sections, then values, then fields. The tests below
    // compare whole lists, so another order would break them.
    QStringList faults;
    TDnF1BookEnvironment e;
    // The book receives a code but no folder, so the environment that names the folder has to be
    // in place before the book is constructed. The folder is captured by value and gets a closing
    // slash.
    e.FormsDir = [folder] { return folder + QLatin1Char('/'); };
    TDnF1BookEnvironmentScope scope(e);
    DnF1Book book(nullptr, code, nullptr, false, false);
    // Everything further down reads the loaded template, so a book that was not created ends the
    // check with this single fault.
    if (!book.Created)
        return {code + QStringLiteral(": не загружается")};
    const QStringList sections = TDNReport::TemplateSectionsOf(layout.Key);
    // Names in the book are numbered from 1. Those that start with an underscore or with "Print"
    // in either case are not taken for sections; the rest must match a section of the key exactly,
    // letter case included.
    for (int i = 1; i <= book.TemplateNameCount(); ++i) {
        QString name;
        book.TemplateNameByIndex(i, name);
        if (!name.startsWith(QLatin1Char('_')) && !name.startsWith(QStringLiteral("Print"), Qt::CaseInsensitive)
            && !sections.contains(name))
            faults << code + QStringLiteral(": секция ") + name;
    }
    // Both lists grow over all sheets and cells. The names arrive without their marks: "&Чужое&"
    // is listed as the value "Чужое" and "<_НЕТ_ПОЛЯ_>" as the field "_НЕТ_ПОЛЯ_".
    QStringList values, fields;
    TF1Book61& t = *book.Template();
    for (int s = 1; s <= t.NumSheets(); ++s) {
        // LastRow and LastCol take no sheet number, so the sheet has to be selected before the
        // loops ask for its bounds. EntrySRC is given the sheet explicitly.
        t.SetSheet(s);
        for (int r = 1; r <= t.LastRow(); ++r)
            for (int c = 1; c <= t.LastCol(); ++c)
                ListTemplateNames(t.EntrySRC(s, r, c), values, fields);
    }
    const QStringList allowed = TDNReport::TemplateValuesOf(layout.Key);
    for (const QString& v : values)
        if (!allowed.contains(v))
            faults << code + QStringLiteral(": значение ") + v;
    // A template of common values only reads no report table.
    if (fields.isEmpty())
        return faults;
    // The table key is reached in steps: template key, host report key, its parameter set, its
    // report table. The condition on ID_ is there because the check needs the columns of the table
    // and not its rows; it has to be added before Open.
    TDnDataSet table(nullptr, TDNReportCustom::ReportTableKey(TDNReport::ParamSetOf(TDNReport::HostReportKey(layout.Key))), -1);
    table.AddCondition(QStringLiteral("ID_ = -1"), true);
    // Without the table no field can be looked up, so the check ends here, keeping the section and
    // value faults already found.
    if (!table.IsReady || !table.Open())
        return faults << code + QStringLiteral(": нет таблицы отчета");
    // "H." reads the parameter record; a lookup path ("[...]") follows the field's reference.
    TDnDataSet params(nullptr, TDNReport::ParamSetOf(TDNReport::HostReportKey(layout.Key)), -1);
    params.AddCondition(QStringLiteral("ID_ = -1"), true);
    // A parameter record that does not open is no fault by itself. It turns into one for each
    // field that asks for it, because the lookup below then has no set.
    const bool paramsOpen = params.IsReady && params.Open();
    // "J." and "O." read the third and fourth data sets of the report (a register and its turnovers).
    std::unique_ptr<TDNReport> report;
    // Sets opened for "J." and "O." are kept by prefix, so a template with many such fields does
    // not open the same table again for each of them.
    std::map<QString, std::unique_ptr<TDnDataSet>> extra;
    // Gives the data set behind a prefix, or null if the report has none. The report object is
    // made on the first request, so templates without these prefixes do not pay for it. It serves
    // to learn the table key; the columns are read from a separate set opened under that key.
    auto extraSet = [&](const QString& prefix) -> TDnDataSet* {
        if (!report)
            report = std::make_unique<TDNReport>(nullptr, TDNReport::HostReportKey(layout.Key), QStringLiteral("Отчет"), 0, false);
        TDnDataSet* own = prefix == QStringLiteral("J.") ? report->DataSet3 : report->DataSet4;
        // A null result becomes a field fault in the loop below. That is how "O._DOCNUM_" is
        // reported for the turnover-balance sheet, whose report has no fourth set.
        if (!own)
            return nullptr;
        // A reference into the map: the first request creates an empty pointer under the prefix,
        // and the assignment below fills that same entry.
        auto& set = extra[prefix];
        if (!set) {
            set = std::make_unique<TDnDataSet>(nullptr, own->TableKey, -1);
            set->AddCondition(QStringLiteral("ID_ = -1"), true);
            if (!set->IsReady || !set->Open())
                return nullptr;
        }
        return set.get();
    };
    for (const QString& f : fields) {
        // The part from the first bracket on is cut off and not checked. "H._IDURL_[ИНН]" becomes
        // "H._IDURL_", then "_IDURL_" without the prefix, and the column looked up is "IDURL_".
        QString name = f.section(QLatin1Char('['), 0, 0);
        TDnDataSet* set = &table;
        if (name.startsWith(QStringLiteral("H."))) {
            name = name.mid(2);
            set = paramsOpen ? &params : nullptr;
        } else if (name.startsWith(QStringLiteral("J.")) && layout.Key.startsWith(QStringLiteral("ОТЧЕТ.КУДИР"))) {
            // the book's section II table holds the columns of its parameter table
            name = name.mid(2);
            // This branch has to stand before the general "J." branch, which would otherwise send
            // the field to the report's third data set.
            set = paramsOpen ? &params : nullptr;
        } else if (name.startsWith(QStringLiteral("J.")) || name.startsWith(QStringLiteral("O."))) {
            // The prefix selects the set, so it has to be read before the next line cuts it off.
            set = extraSet(name.left(2));
            name = name.mid(2);
        }
        // One leading underscore belongs to the template's spelling and not to the column:
        // "_DESCR_" is looked up as "DESCR_", with the closing underscore kept.
        const QString column = name.startsWith(QLatin1Char('_')) ? name.mid(1) : name;
        // The fault names the field as the template spells it, with prefix and lookup path, so it
        // can be searched for in the layout source.
        if (!set || !set->ctClientDataSet1->FindField(column))
            faults << code + QStringLiteral(": поле ") + f;
    }
    return faults;
}

}  // namespace

// Each layout is written again into a temporary folder and compared byte for byte with the stored
// template. Names are struck off the stored list as their layouts are met, so the check works both
// ways: a layout without a template fails inside the loop, and a template without a layout is left
// over at the end.
TEST(Templates, EveryStoredTemplateIsWhatItsLayoutWrites)
{
    for (const QString& folder : kTemplateFolders) {
        const QDir dir(folder);
        const QDir sources(folder + QStringLiteral("/src"));
        QStringList stored = dir.entryList({QStringLiteral("*.vts")}, QDir::Files, QDir::Name);
        QTemporaryDir written;
        for (const QString& source : sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name)) {
            // 7 is the length of ".layout": "ОСВ.layout" gives "ОСВ.vts". The tests of the other
            // checks cut the name the same way to get the template code.
            const QString vts = source.left(source.size() - 7) + QStringLiteral(".vts");
            TTemplateLayout layout;
            ASSERT_TRUE(layout.WriteTemplate(sources.filePath(source), QDir(written.path()).filePath(vts)))
                << layout.Error.toStdString();
            // The key is what the check of sections, values and fields looks everything up by, so
            // a layout has to name one.
            EXPECT_FALSE(layout.Key.isEmpty()) << source.toStdString();
            ASSERT_TRUE(stored.removeOne(vts)) << folder.toStdString() << ": no stored " << vts.toStdString()
                                               << " (bash scripts/templates.sh writes it)";
            EXPECT_EQ(Bytes(dir.filePath(vts)), Bytes(QDir(written.path()).filePath(vts)))
                << vts.toStdString() << " differs from its layout (bash scripts/templates.sh)";
        }
        EXPECT_TRUE(stored.isEmpty()) << folder.toStdString() << ": templates without a layout: "
                                      << stored.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(Templates, LayoutSourcesThatCannotBeBuiltAreRefused)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"section А\nsection Б\nrow\tx\n", "Секция \"А\" без строк"},
        {"sheet Лист1\nsection А\nrow\tx\nsection А\nrow\ty\n", "строка 4: секция без имени или повторена: А"},
        {"width x 10\n", "строка 1: ширина столбца задается номером и числом"},
        {"bold\n", "строка 1: нет строки"},
        {"format 1 @\n", "строка 1: формат задается столбцами строки и видом числа"},
        {"row\tx\nformat 3-2 0.00\n", "строка 2: формат задается столбцами строки и видом числа"},
        {"row\tx\nformat 1\n", "строка 2: формат задается столбцами строки и видом числа"},
        {"ряд\tx\n", "строка 1: неизвестное слово: ряд"},
        {"colsection С 0\n", "строка 1: секция столбцов задается именем и столбцами"},
        {"colsection С 3-2\n", "строка 1: секция столбцов задается именем и столбцами"},
        {"colsection С\n", "строка 1: секция столбцов задается именем и столбцами"},
        {"section С\nrow\tx\ncolsection С 2\n", "строка 3: секция столбцов задается именем и столбцами"},
    };
    for (const auto& [source, error] : cases) {
        // A fresh book and layout for each case, so that neither content nor an error text carries
        // over from the case before.
        TF1Book61 book;
        TTemplateLayout layout;
        EXPECT_FALSE(layout.Build(source, book)) << source.toStdString();
        EXPECT_EQ(layout.Error, error) << source.toStdString();
    }
}

TEST_F(TFbReports, StoredTemplatesUseOnlyWhatTheirReportUses)
{
    // The routines of the program with their sections and values.
    RegisterTurnoverBalanceSheets();
    // Sections and values are asked for by report key, so the registrations have to come before
    // the first TemplateFaults call. A new family of reports with stored templates needs its call
    // in this list.
    RegisterAccountAnalyses();
    RegisterAccountCards();
    RegisterOperationsJournals();
    RegisterCashJournals();
    RegisterChessboardSheets();
    RegisterGeneralLedgers();
    RegisterJournalOrders();
    RegisterCounterpartyRegisters();
    RegisterVatBooks();
    RegisterBudgetRegisters();
    RegisterStockSheets();
    RegisterStockMovementSheets();
    RegisterStocktakingLists();
    RegisterFixedAssetStatements();
    RegisterCashStocktaking();
    RegisterStockCards();
    RegisterRevaluationReports();
    RegisterInventoryCards();
    RegisterStockAnalyses();
    RegisterStrictFormsBook();
    RegisterIncomeExpenseBook();
    RegisterTaxRegisters();
    RegisterBudgetObligations();
    RegisterPaymentAnalysis();
    RegisterInstitutionSheets();
    RegisterImportedReports();
    RegisterImportedUtilityReports();
    for (const QString& folder : kTemplateFolders) {
        const QDir sources(folder + QStringLiteral("/src"));
        for (const QString& source : sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name)) {
            QFile f(sources.filePath(source));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Building into a scratch book is done for the sake of the layout's key and documents.
            // The template that gets checked is the stored one, loaded from the folder by its
            // code.
            TF1Book61 scratch;
            TTemplateLayout layout;
            ASSERT_TRUE(layout.Build(QString::fromUtf8(f.readAll()), scratch));
            // The journals' print-outs are checked by the journal tests, document templates against their
            // print forms by the print form tests, a reference book's template by the reference print tests.
            if (layout.Key.startsWith(QStringLiteral("ПРОВОДКИ.")) || layout.Key.startsWith(QStringLiteral("ЖУРНАЛ."))
                || layout.Key.startsWith(QStringLiteral("СПРАВОЧНИК.")) || !layout.Documents.isEmpty())
                continue;
            const QStringList faults = TemplateFaults(folder, source.left(source.size() - 7), layout);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The check finds what a key does not use.
    const QString bad = QStringLiteral("key ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ\nsheet Лист1\nsection Лишняя\n"
                                       "row\t&Чужое&\t<_НЕТ_ПОЛЯ_>\t&Период&\t<H._НЕТ_[КОД]>\t<H._IDURL_[ИНН]>\n");
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(bad, book));
    book.WriteEx(QDir(this->Forms.path()).filePath(QStringLiteral("ПЛОХОЙ.vts")), F1::FileVTS);
    // One fault of each kind, in the order of collection. "&Период&" and "<H._IDURL_[ИНН]>" stand
    // in the same row and are not listed, which shows that the check also accepts what the key
    // does use.
    EXPECT_EQ(TemplateFaults(this->Forms.path(), QStringLiteral("ПЛОХОЙ"), layout),
              (QStringList{QStringLiteral("ПЛОХОЙ: секция Лишняя"), QStringLiteral("ПЛОХОЙ: значение Чужое"),
                           QStringLiteral("ПЛОХОЙ: поле _НЕТ_ПОЛЯ_"), QStringLiteral("ПЛОХОЙ: поле H._НЕТ_[КОД]")}));
    // A register's and its turnovers' fields are those of the report's third and fourth sets; a key
    // without them has no such fields.
    const QString card = QStringLiteral("key ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031\nsheet Лист1\nsection Заголовок\n"
                                        "row\t<J._DESCR_>\t<J._НЕТ_>\t<O._DOCNUM_>\t<O._НЕТ_>\t<O._IDMOL_>\n");
    const QString ledger = QStringLiteral("key ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ\nsheet Лист1\nsection Шапка\nrow\t<O._DOCNUM_>\n");
    // Both sources are written under the same file name, so each pass replaces the template of the
    // one before. Of the card's five fields three exist and two are reported.
    for (const auto& [source, faults] : std::vector<std::pair<QString, QStringList>>{
             {card, {QStringLiteral("ПЛОХОЙ: поле J._НЕТ_"), QStringLiteral("ПЛОХОЙ: поле O._НЕТ_")}},
             {ledger, {QStringLiteral("ПЛОХОЙ: поле O._DOCNUM_")}}}) {
        TF1Book61 other;
        TTemplateLayout otherLayout;
        ASSERT_TRUE(otherLayout.Build(source, other)) << otherLayout.Error.toStdString();
        other.WriteEx(QDir(this->Forms.path()).filePath(QStringLiteral("ПЛОХОЙ.vts")), F1::FileVTS);
        EXPECT_EQ(TemplateFaults(this->Forms.path(), QStringLiteral("ПЛОХОЙ"), otherLayout), faults) << source.toStdString();
    }
}

// "А" exists in the program's folder alone and "Б" in both with different contents, so the outcome
// tells copying from keeping: one file is installed and the own "Б" is left as it was.
TEST(Templates, ANewConfigurationGetsTheProgramTemplatesAndKeepsItsOwn)
{
    QTemporaryDir program, forms;
    QDir(program.path()).mkpath(QStringLiteral("templates"));
    for (const auto& [name, text] : std::vector<std::pair<QString, QByteArray>>{{"А.vts", "program A"}, {"Б.vts", "program B"}}) {
        // The file object ends with each pass, which closes the file and puts its bytes on disk
        // before the installation reads it. The block around the own template below does the same.
        QFile f(program.path() + QStringLiteral("/templates/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    {
        QFile own(forms.path() + QStringLiteral("/Б.vts"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("own B");
    }
    // The result counts the files copied, not the files found: two templates are offered and 1 is
    // returned.
    EXPECT_EQ(TTableEngine::InstallTemplates(program.path() + QStringLiteral("/templates"), forms.path() + QStringLiteral("/")), 1);
    EXPECT_EQ(Bytes(forms.path() + QStringLiteral("/А.vts")), QByteArray("program A"));
    EXPECT_EQ(Bytes(forms.path() + QStringLiteral("/Б.vts")), QByteArray("own B"));
    // No folder of templates: nothing, no failure.
    EXPECT_EQ(TTableEngine::InstallTemplates(program.path() + QStringLiteral("/нет"), forms.path()), 0);
}

/*
 * Takes the first quarter's turnovers twice, from the totals register and from hledger, and turns
 * each into the same set of tax figures in roubles. The books' figures are typed into the VAT and
 * profit-tax form workbooks, the upload window exports both as XML, and each written return is
 * checked against its schema and against hledger's figures. The two sources stay apart until that
 * last check, so an error in the posting, the form or the export shows up there. The steps build
 * on one another: journal rows, built workbooks, filled cells, then the upload.
 */
#include "tDemoTaxReturns.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/tJournalBalances.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/tVNOExportFixture.h"
#include "reports/vno/uVNOBuild.h"
#include "reports/vno/uVNOUploadRun.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "tDocumentsHost.h"
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"
#include "windows/vnoupload/uVNOUpload.h"
#include "tScreenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace tDemoTaxReturns {
namespace {

using tVNOExportTest::TTaggedValue;

// Ends in a slash because the schema names and the check script's name are appended to it
// directly.
const QString kReturns = QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/taxreturns/");

// The two sides are kept apart and not netted, since revenue, VAT charged and VAT deducted each
// need one side alone.
struct TSides
{
    qint64 Debit = 0, Credit = 0;   // kopecks
};
using TQuarter = std::map<QString, TSides>;   // account -> its turnovers over the quarter

// The quarter's turnovers of every account in the totals register, as the books show them.
TQuarter BooksQuarter()
{
    TQuarter quarter;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    // A register that does not open gives an empty map, so the books' figures all become zero and
    // no error is reported from here.
    if (!set.Open())
        return quarter;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed() != QStringLiteral("С"))
            continue;
        // The map entry is created at zero on first use, and further rows of the same account add
        // to it. The code is trimmed because it is compared as text with hledger-style account
        // names later.
        TSides& sides = quarter[AccountCodeById(RefIdOf(c->FieldByName(QStringLiteral("IDACC_"))->AsValue())).trimmed()];
        for (int m = 1; m <= 3; ++m) {
            // Each month is rounded to whole kopecks before it is added, so binary fractions never
            // accumulate: 0.29 * 100 is slightly under 29 as a double, and truncating it would
            // lose a kopeck.
            sides.Debit += qRound64(c->FieldByName(QStringLiteral("OBDT%1_").arg(m))->AsValue().toDouble() * 100);
            sides.Credit += qRound64(c->FieldByName(QStringLiteral("OBCT%1_").arg(m))->AsValue().toDouble() * 100);
        }
    }
    return quarter;
}

// hledger's debit and credit postings of every account over the quarter.
TQuarter HledgerQuarter(const QString& journal, QString* error)
{
    TQuarter quarter;
    // One query for each side, because a single balance would net debits against credits.
    for (const int side : {1, -1}) {
        tJournalBalances::TQuery q;
        q.Begin = QDate(2025, 1, 1);
        // hledger takes the end date as exclusive, so 1 April keeps the postings of 31 March in
        // the quarter.
        q.End = QDate(2025, 4, 1);
        q.Side = side;
        // hledger signs credits negative; multiplying by the side makes both turnovers positive
        // like the register's. A credit of -45900000 kopecks times -1 is stored as 45900000.
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, error))
            (side > 0 ? quarter[account].Debit : quarter[account].Credit) += side * kopecks;
    }
    return quarter;
}

// The figures of the returns out of a quarter's turnovers, in roubles.
struct TFigures
{
    // Each figure is already rounded to whole roubles, and the methods below calculate from the
    // rounded figures, so the lines of a return add up among themselves. Revenue 100.50 and VAT
    // 10.40 become 101 and 10 and give an income of 91, although the exact difference, 90.10,
    // would round to 90.
    qint64 Revenue = 0, SalesVat = 0, Cost = 0, Selling = 0, OtherIncome = 0, OtherExpenses = 0;
    qint64 VatCharged = 0, VatDeducted = 0;
    qint64 Income() const { return Revenue - SalesVat; }
    qint64 Expenses() const { return Cost + Selling; }
    qint64 Profit() const { return Income() + OtherIncome - Expenses() - OtherExpenses; }
    // A loss leaves a base of zero, not a negative one: a profit of -300 gives 0, and so do the
    // taxes calculated from it.
    qint64 TaxBase() const { return std::max<qint64>(Profit(), 0); }
    // Negative when more was deducted than charged; VatLines then fills the refund cells.
    qint64 VatToPay() const { return VatCharged - VatDeducted; }
};

// Whole roubles of kopecks, half a rouble up (as the return writes amounts).
qint64 Roubles(qint64 kopecks)
{
    // Integer division cuts toward zero, so a negative sum is rounded as a positive one and
    // negated: 149 kopecks give 1, 150 give 2 and -150 give -2. Adding 50 to -150 directly would
    // give -1.
    return kopecks >= 0 ? (kopecks + 50) / 100 : -((-kopecks + 50) / 100);
}

// The side of the accounts at and below a code (those that hold their postings themselves).
qint64 Side(const TQuarter& quarter, const char* code, bool debit)
{
    const QString prefix = QString::fromLatin1(code);
    qint64 sum = 0;
    for (auto it = quarter.begin(); it != quarter.end(); ++it) {
        const QString& account = it->first;
        // The dot keeps neighbouring codes out: for "90.01" the account "90.01.1" counts and
        // "90.011" does not. When nothing matches, the sum stays zero.
        if (account != prefix && !account.startsWith(prefix + QLatin1Char('.')))
            continue;
        // Relies on the map's order, which puts a child such as "68.02.1" after its parent
        // "68.02". The parent is then skipped and the child counted, so no amount is taken twice.
        const auto next = std::next(it);
        if (next != quarter.end() && next->first.startsWith(account + QLatin1Char('.')))
            continue;   // a parent's totals hold its children's
        sum += debit ? it->second.Debit : it->second.Credit;
    }
    return sum;
}

// Used for both sources, so the register and hledger are read by the same accounts, sides and
// rounding, and a difference in the figures can only come from the turnovers themselves.
TFigures FiguresOf(const TQuarter& q)
{
    TFigures f;
    f.Revenue = Roubles(Side(q, "90.01", false));
    f.SalesVat = Roubles(Side(q, "90.03", true));
    f.Cost = Roubles(Side(q, "90.02", true));
    f.Selling = Roubles(Side(q, "90.07", true));
    f.OtherIncome = Roubles(Side(q, "91.01", false));
    f.OtherExpenses = Roubles(Side(q, "91.02", true));
    f.VatCharged = Roubles(Side(q, "68.02", false));
    f.VatDeducted = Roubles(Side(q, "68.02", true));
    return f;
}

// One value of a return: the cell it is filled in (with the books' figure) and where the return
// must show hledger's.
struct TLine
{
    QString Sheet, Tag;
    // This value is typed into the workbook, while Hledger below is what the exported XML is
    // compared with.
    qint64 Books;
    QString Path, Attribute;
    qint64 Hledger;
};

// The title of a return, the same for both.
QList<TTaggedValue> Title(const QString& sheet, const QString& nameTag)
{
    QList<TTaggedValue> values;
    const char* const cells[][2] = {{"ИНН", "7714123456"}, {"КПП", "771401001"}, {"НомКорр", "0"}, {"Период", "21"},
                                    {"ОтчетГод", "2025"},  {"КодНО", "7714"},     {"ПоМесту", "214"}, {"ОКВЭД", "46.66"},
                                    {"ПрПодп", "1"},       {"Фамилия", "Орлов"},   {"Имя", "Олег"},     {"Отчество", "Олегович"}};
    for (const auto& cell : cells)
        values.append({sheet, QString::fromUtf8(cell[0]), QString::fromUtf8(cell[1])});
    // The organisation's name is the one title cell whose tag differs between the two forms, so
    // the caller passes the tag.
    values.append({sheet, nameTag, QStringLiteral("ООО «Вектор-Трейд»")});
    return values;
}

// The VAT return's section 1 and section 3 with the tax to pay, or to refund.
QList<TLine> VatLines(const TFigures& b, const TFigures& h, QList<TTaggedValue>& texts)
{
    // Replaces whatever the list held, so a caller that needs an earlier form's texts must copy
    // them first.
    texts = Title(QStringLiteral("Титульный_лист"), QStringLiteral("НПЮЛ_НаимОрг1"));
    texts.append({QStringLiteral("Раздел_1"), QStringLiteral("ОКАТО"), QStringLiteral("45286555000")});
    texts.append({QStringLiteral("Раздел_1"), QStringLiteral("КБК"), QStringLiteral("18210301000011000110")});
    texts.append({QStringLiteral("Раздел_3"), QStringLiteral("Лист"), QStringLiteral("1")});
    const QString tax = QStringLiteral("Документ/НДС/СумУпл164");
    QList<TLine> lines = {
        {QStringLiteral("Раздел_3"), QStringLiteral("П0301003"), b.Income(), tax + QStringLiteral("/СумНалОб/РеалТов18"), QStringLiteral("НалБаза"), h.Income()},
        {QStringLiteral("Раздел_3"), QStringLiteral("П0301005"), b.SalesVat, tax + QStringLiteral("/СумНалОб/РеалТов18"), QStringLiteral("СумНал"), h.SalesVat},
        {QStringLiteral("Раздел_3"), QStringLiteral("НалВосстОбщ"), b.VatCharged, tax + QStringLiteral("/СумНалОб"), QStringLiteral("НалВосстОбщ"), h.VatCharged},
        {QStringLiteral("Раздел_3"), QStringLiteral("НалВычОбщ"), b.VatDeducted, tax + QStringLiteral("/СумНалВыч"), QStringLiteral("НалВычОбщ"), h.VatDeducted},
    };
    // The books alone decide between paying and refunding, and hledger's figure takes the same
    // sign. If hledger disagreed on the direction, its expected value would turn negative and the
    // check would fail.
    const bool pay = b.VatToPay() >= 0;
    const qint64 sign = pay ? 1 : -1;
    // With 100 charged and 130 deducted, VatToPay is -30: П0324005 is filled with 30 and НалПУ164
    // is expected as 30, while section 1 has 30 typed into П0105003 and expects -30 in the XML.
    lines.append({QStringLiteral("Раздел_3"), pay ? QStringLiteral("П0323005") : QStringLiteral("П0324005"), sign * b.VatToPay(), tax,
                  QStringLiteral("НалПУ164"), sign * h.VatToPay()});
    // Section 1 writes a sum to refund negated.
    lines.append({QStringLiteral("Раздел_1"), pay ? QStringLiteral("П0104003") : QStringLiteral("П0105003"), sign * b.VatToPay(),
                  QStringLiteral("Документ/НДС/СумУплНП"), QStringLiteral("СумПУ_173.1"), h.VatToPay()});
    return lines;
}

// The profit-tax return's sheet 02 with appendices 1 and 2.
QList<TLine> ProfitLines(const TFigures& b, const TFigures& h, QList<TTaggedValue>& texts)
{
    texts = Title(QStringLiteral("Лист01"), QStringLiteral("НПЮЛ_НаимОрг"));
    const QString s02 = QStringLiteral("Лист02"), a1 = QStringLiteral("Прил_1_Л02"), a2 = QStringLiteral("Прил_2_Л02");
    for (const QString& sheet : {s02, a1, a2})
        texts.append({sheet, QStringLiteral("ТипНП"), QStringLiteral("1")});
    // These rates are repeated as divisors below, 20% as / 5 and 2% as / 50, so a changed rate has
    // to be changed in both places.
    for (const auto& [tag, rate] : {std::pair{"СтавНалВсего", "20"}, {"СтавНалФБ", "2"}, {"СтавНалСуб", "18"}})
        texts.append({s02, QString::fromUtf8(tag), QString::fromLatin1(rate)});
    const QString item = QStringLiteral("Документ/Прибыль/РасчНал");
    const QString income = item + QStringLiteral("/ДохРеалВнеРеал"), expenses = item + QStringLiteral("/РасхРеалВнеРеал");
    // In this return the cell's tag and the XML attribute have the same name, so one argument
    // serves both; in the VAT return they can differ.
    auto line = [](const QString& sheet, const char* tag, qint64 books, const QString& path, qint64 hledger) {
        return TLine{sheet, QString::fromUtf8(tag), books, path, QString::fromUtf8(tag), hledger};
    };
    // The 18% part is the whole tax less the 2% part, so the two parts always add up to the total.
    // A base of 1049 gives 209 in all, 20 and 189; taking 18% directly and cutting the fraction
    // would give 188 and lose a rouble.
    return {
        line(s02, "ДохРеал", b.Income(), item, h.Income()),
        line(s02, "ДохВнереал", b.OtherIncome, item, h.OtherIncome),
        line(s02, "РасхУмРеал", b.Expenses(), item, h.Expenses()),
        line(s02, "РасхВнереал", b.OtherExpenses, item, h.OtherExpenses),
        line(s02, "ПрибУб", b.Profit(), item, h.Profit()),
        line(s02, "НалБаза", b.TaxBase(), item, h.TaxBase()),
        line(s02, "НалБазаИсч", b.TaxBase(), item, h.TaxBase()),
        line(s02, "НалИсчисл", b.TaxBase() / 5, item, h.TaxBase() / 5),
        line(s02, "НалИсчислФБ", b.TaxBase() / 50, item, h.TaxBase() / 50),
        line(s02, "НалИсчислСуб", b.TaxBase() / 5 - b.TaxBase() / 50, item, h.TaxBase() / 5 - h.TaxBase() / 50),
        line(a1, "ВырРеалВс", b.Income(), income + QStringLiteral("/ДохРеал/ВырРеал"), h.Income()),
        line(a1, "ВырРеалТовПок", b.Income(), income + QStringLiteral("/ДохРеал/ВырРеал"), h.Income()),
        line(a1, "ВырРеалИтог", b.Income(), income + QStringLiteral("/ДохРеал"), h.Income()),
        line(a1, "ВнеРеалДохВс", b.OtherIncome, income + QStringLiteral("/ДохВнеРеал"), h.OtherIncome),
        line(a2, "ПрямРасхТоргВс", b.Cost, expenses + QStringLiteral("/РасхРеал/ПрямРасхТорг"), h.Cost),
        line(a2, "РеалПокТов", b.Cost, expenses + QStringLiteral("/РасхРеал/ПрямРасхТорг"), h.Cost),
        line(a2, "КосвРасхВс", b.Selling, expenses + QStringLiteral("/РасхРеал/КосвРасх"), h.Selling),
        line(QStringLiteral("Прил_2_Л02_1прод"), "РасхПризнИтого", b.Expenses(), expenses + QStringLiteral("/РасхРеал"), h.Expenses()),
        line(QStringLiteral("Прил_2_Л02_1прод"), "РасхВнеРеалВс", b.OtherExpenses, expenses + QStringLiteral("/РасхВнеРеал"), h.OtherExpenses),
    };
}

// The form's workbook filled with the books' figures where the accountant types them, and saved.
void FillForm(const QString& path, const QList<TLine>& lines, QList<TTaggedValue> values)
{
    // The list of texts is taken by value, so the figures added here do not reach the caller's
    // list.
    for (const TLine& l : lines)
        values.append({l.Sheet, l.Tag, QString::number(l.Books)});
    TF1Book61 book;
    book.InitializeControl();
    book.SetSeparators(TF1Separators::Russian());
    int type = 0;
    book.ReadEx(path, type);
    // Tags that found no cell come back, so a tag misspelt here or renamed in the template fails
    // the test by name.
    const QStringList unused = tVNOExportTest::FillTaggedCells(book, values);
    EXPECT_TRUE(unused.isEmpty()) << path.toStdString() << ": no cell tagged " << unused.join(u' ').toStdString();
    // Written over the file it was read from, because the upload later looks for the built
    // workbook under that name.
    book.WriteEx(path, F1::FileVTS);
}

// A written return checked by xmllint against its schema and by the python check against
// hledger's values.
void CheckReturn(const QString& file, const QString& schema, const QList<TLine>& lines, const QString& folder)
{
    QString fixture = QStringLiteral("# sheet\ttag\tvalue in the workbook\telement path\tattribute\thledger's value\n");
    // Both numbers go into the row: the books' value as typed and hledger's as expected, with the
    // path and attribute where the return must show it.
    for (const TLine& l : lines)
        fixture += QStringList{l.Sheet, l.Tag, QString::number(l.Books), l.Path, l.Attribute, QString::number(l.Hledger)}.join(u'\t') + u'\n';
    // Named after the return, so the two returns' tables do not overwrite each other in the same
    // folder.
    const QString tsv = QDir(folder).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".tsv"));
    QFile f(tsv);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture.toUtf8());
    // Closed before the python check starts, since buffered text might not be on disk yet.
    f.close();
    // The first run only parses the file as XML; the second validates it by the Relax NG schema.
    for (const QStringList& args : {QStringList{QStringLiteral("--noout"), file},
                                    QStringList{QStringLiteral("--noout"), QStringLiteral("--relaxng"), kReturns + schema, file}}) {
        const auto lint = tVNOExportTest::Tool(QStringLiteral("xmllint"), args);
        EXPECT_EQ(lint.first, 0) << lint.second.toStdString();
    }
    const auto check = tVNOExportTest::Tool(QStringLiteral("python3"), {kReturns + QStringLiteral("check_return.py"), file, tsv});
    EXPECT_EQ(check.first, 0) << check.second.toStdString() << fixture.toStdString();
}

// Keeps the order of the list, which the caller relies on when it compares the protocol and takes
// the files by index.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

}  // namespace

// Needs the demo quarter already posted, with its organisation and both stored forms in the
// references. A failed ASSERT leaves only this function, so the caller carries on unless it checks
// for the failure itself.
void ExpectReturnsAreHledgers(tDocumentsHost::TDocumentsHost& host, const QString& journal, const QString& folder)
{
    QString error;
    const TFigures books = FiguresOf(BooksQuarter()), hledger = FiguresOf(HledgerQuarter(journal, &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A quarter that sold at a profit and both charged and deducted VAT.
    EXPECT_GT(hledger.Revenue, 0);
    // With a loss the tax base and every tax line would be zero in both sources, and their
    // comparison would prove little.
    EXPECT_GT(hledger.Profit(), 0);
    EXPECT_GT(hledger.VatCharged, 0);
    EXPECT_GT(hledger.VatDeducted, 0);

    // The workbooks of the two forms filled for the quarter.
    const QDir dir(folder);
    ASSERT_TRUE(dir.mkpath(QStringLiteral("forms")) && dir.mkpath(QStringLiteral("returns")));
    TDnDataSet entities(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    ASSERT_TRUE(entities.Open());
    // Found by the same INN that Title types into the forms, so the journal rows and the title
    // sheets name one organisation.
    ASSERT_TRUE(entities.LocateRecord(QStringLiteral("_INN_"), cds::Value(QStringLiteral("7714123456")), false, cds::LocateDefault));
    const int entity = RefIdOf(entities.GetFieldValue(QStringLiteral("_ID_")));
    QList<TTaggedValue> texts;
    const QList<TLine> vat = VatLines(books, hledger, texts);
    // Copied before ProfitLines refills texts with the profit return's cells.
    const QList<TTaggedValue> vatTexts = texts;
    const QList<TLine> profit = ProfitLines(books, hledger, texts);
    const struct
    {
        const char *Code, *Descr;
        // References to the lists above, which must outlive the array and stay unchanged while the
        // forms are filled.
        const QList<TLine>& Lines;
        const QList<TTaggedValue>& Texts;
    } forms[] = {{"NDS", "Налоговая декларация по налогу на добавленную стоимость", vat, vatTexts},
                 {"PRB", "Налоговая декларация по налогу на прибыль организаций", profit, texts}};
    // The configuration's forms folder with the two templates installed, as a new configuration's is.
    const QString formsDir = dir.filePath(QStringLiteral("forms"));
    // QFile::copy refuses to overwrite, so a folder left from an earlier run fails here.
    for (const char* name : {"NDS.vts", "PRB.vts"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + QLatin1String(name),
                                QDir(formsDir).filePath(QLatin1String(name))));
    // A copy of the current environment with only the forms folder replaced, put in force before
    // the builds below. The lambda holds its own copy of the path.
    TDnF1BookEnvironment environment = TDnF1BookEnvironment::Current();
    environment.FormsDir = [formsDir] { return formsDir + u'/'; };
    TDnF1BookEnvironmentScope scope(environment);
    // The demo's own forms, each with a journal row of the quarter.
    TDnDataSet stored(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"));
    ASSERT_TRUE(stored.Open());
    QStringList protocol;
    for (const auto& form : forms) {
        const QString code = QString::fromLatin1(form.Code), descr = QString::fromUtf8(form.Descr);
        ASSERT_TRUE(stored.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("НАЛ_") + code), false, cds::LocateDefault))
            << code.toStdString();
        EXPECT_EQ(DataLayer::ValueText(stored.GetFieldValue(QStringLiteral("_DESCR_"))).trimmed(), descr);
        const int id = RefIdOf(stored.GetFieldValue(QStringLiteral("_ID_")));
        // The form's id is part of the name: for id 5 the VAT form is stored as НАЛ_NDS_5 and its
        // workbook is expected as НАЛ_NDS_5.VTS.
        const QString file = QStringLiteral("НАЛ_%1_%2").arg(code).arg(id);
        const int row = host.AddRow(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"),
                                    {{"IDFORM_", id}, {"IDURL_", entity}, {"BDATE_", QDate(2025, 1, 1)}, {"EDATE_", QDate(2025, 3, 31)},
                                     {"FILENAME_", file}, {"ISOUT_", "1"}, {"DEL_", "0"}, {"IFIN_", "БТ"}});
        ASSERT_GT(row, 0);
        // "Сформировать отчет": the form's workbook made from its template, then filled by the accountant.
        TVNOBuild build;
        build.OutputDir = formsDir + u'/';
        ASSERT_TRUE(build.Build(row)) << build.Error.toStdString();
        EXPECT_EQ(build.SavedPath, dir.filePath(QStringLiteral("forms/") + file + QStringLiteral(".VTS")));
        FillForm(build.SavedPath, form.Lines, form.Texts);
        // The upload is expected to report each form twice with the same words, so the two forms
        // make four protocol lines.
        protocol << QStringLiteral("ОК - 31.03.2025 - ") + descr << QStringLiteral("ОК - 31.03.2025 - ") + descr;
    }

    // "Выгрузка", "5.1", "Выгрузить".
    TVNOUploadForm w;
    w.FormsFolder = dir.filePath(QStringLiteral("forms"));
    w.FormsOutFolder = w.FormsFolder;
    // The export templates a configuration's forms folder holds.
    ASSERT_TRUE(tVNOExportTest::InstallTemplates(w.FormsFolder));
    w.SetOutputFolder(dir.filePath(QStringLiteral("returns")));
    TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), -1);
    // The order by id decides which return is exported first; the protocol and files[0] and
    // files[1] below expect VAT before profit tax.
    rows.SetIndexFields(QStringLiteral("_ID_"));
    ASSERT_TRUE(rows.Open());
    w.Rows = VNOUploadRowsOf(rows);
    w.ctCheckBox5->click();
    {
        // The script must exist before the click, because the message comes up while the click is
        // still being handled. It holds one answer, and exactly one box may be asked, so an
        // additional message fails the test with its text shown.
        TScriptedMessageBoxes boxes({IDOK});
        w.ctBitBtnOK->click();
        QStringList said;
        for (const auto& box : boxes.Asked())
            said << box.Text;
        ASSERT_EQ(boxes.Asked().size(), 1u) << said.join(u'\n').toStdString() << "\n" << Items(w.ctListBoxOutForm).join(u'\n').toStdString();
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выгрузка завершена!"));
    }
    EXPECT_EQ(Items(w.ctListBoxOutForm), protocol);
    const QStringList files = Items(w.ctListBoxOutFileList);
    ASSERT_EQ(files.size(), 2) << files.join(u'\n').toStdString();
    // Made of values typed into the title: the tax office code 7714 twice, then the INN 7714123456
    // and the KPP 771401001 run together. The rest of the file name is left unchecked.
    const QString name = QStringLiteral("_7714_7714_7714123456771401001_");
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith(QStringLiteral("NO_NDS") + name)) << files[0].toStdString();
    EXPECT_TRUE(QFileInfo(files[1]).fileName().startsWith(QStringLiteral("NO_PRIB") + name)) << files[1].toStdString();
    CheckReturn(files[0], QStringLiteral("NO_NDS_1_003_00_05_01_01.rng"), vat, folder);
    CheckReturn(files[1], QStringLiteral("NO_PRIB_1_002_00_05_03_01.rng"), profit, folder);
    // The picture is taken only when a screenshot folder is set, after the checks, and does not
    // affect them.
    if (!ScreenshotFolder().isEmpty()) {
        w.resize(1100, 700);
        w.show();
        SaveScreenshot(&w, QStringLiteral("demo-tax-returns-export.png"));
    }
}

}  // namespace tDemoTaxReturns

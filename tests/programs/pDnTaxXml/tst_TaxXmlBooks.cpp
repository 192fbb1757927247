// The demo organisation's returns from its books, on an embedded Firebird database and on a dBASE
// folder: the test plays the filler's part. The organisation's requisites and figures of its posted
// quarter taken from the bookkeeping totals (the fixed assets' residual value on the first of each
// month for "СтоимМес" of a property-tax return; the base and the tax of the quarter's sales for
// "СумНалОб" of a VAT return; the sales revenue, the expenses and the profit for "РасчНал" of a 5.03
// profit-tax return) are written through the element classes and saved; each file is
// valid against our schema, read back by python3's XML reader, and every figure equals hledger's
// balance over the posted entries exported as the totals tool exports them, in whole roubles
// rounded alike on both sides.

#include "tDocumentsHost.h"
#include "tTaxXmlFiles.h"

#include "../../engine/accounting/tJournalBalances.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "programs/demo/uDemoBook.h"
#include "reports/taxformats/uTaxXmlFormats.h"
#include "reports/taxformats/uTaxXmlSave.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TaxXml;
using namespace tTaxXmlFiles;
using tDocumentsHost::TDocumentsHost;

namespace {

const QDate kQuarterStart(2025, 1, 1);
const QDate kQuarterEnd(2025, 3, 31);

// Whole roubles from kopecks, half away from zero: the same rounding for both sides.
qint64 Roubles(qint64 kopecks)
{
    return kopecks >= 0 ? (kopecks + 50) / 100 : -((-kopecks + 50) / 100);
}

qint64 Kopecks(double amount)
{
    return qRound64(amount * 100);
}

struct TOrganisation
{
    QString Name, Inn, Kpp, TaxOffice, Okved, Accountant;
};

TOrganisation DemoOrganisation()
{
    TOrganisation o;
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    if (!set.Open() || !set.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("0001")), false, cds::LocateDefault))
        return o;
    auto text = [&](const char* field) { return DataLayer::ValueText(set.GetFieldValue(QString::fromLatin1(field))).trimmed(); };
    o.Name = text("_DESCR_");
    o.Inn = text("_INN_");
    o.Kpp = text("_KPP_");
    o.Okved = text("_OKVED_");
    o.Accountant = text("_FIOBUH_");
    // An organisation's INN starts with the code of the tax office that registered it.
    o.TaxOffice = text("_MNSCODE_");
    if (o.TaxOffice.isEmpty())
        o.TaxOffice = o.Inn.left(4);
    return o;
}

// The figures of the quarter as the bookkeeping totals give them, in kopecks.
struct TFigures
{
    std::vector<qint64> Residual;   // on the first of January .. April
    qint64 SalesBase = 0, SalesTax = 0;
    qint64 Expenses = 0;            // the cost of sales and the selling and administrative expenses
};

// The accounts that take the expenses of selling: cost of sales, selling and administrative.
const QStringList kExpenseAccounts{QStringLiteral("90.02"), QStringLiteral("90.07"), QStringLiteral("90.08")};

// A column of the totals' rows of the period summed over the accounts under the codes (the chart
// keeps its codes padded, so they are compared trimmed), in kopecks.
qint64 Column(TBookkeepingTotals& totals, const char* column, const QStringList& prefixes)
{
    qint64 sum = 0;
    cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
    if (!rows->Active())
        return 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TTotalsChartAccount* account = totals.Chart().Find(RefIdOf(rows->FieldByName(QStringLiteral("IDACC_"))->AsValue()));
        const QString code = account ? account->Code.trimmed() : QString();
        for (const QString& p : prefixes)
            if (code == p || code.startsWith(p + u'.'))
                sum += Kopecks(rows->FieldByName(QString::fromLatin1(column))->AsValue().toDouble());
    }
    return sum;
}

TFigures FromTotals()
{
    TFigures f;
    const QStringList assets{QStringLiteral("01"), QStringLiteral("02")};
    for (int month = 1; month <= 4; ++month) {
        if (month == 1) {
            f.Residual.push_back(0);   // nothing before the year's first entry
            continue;
        }
        TBookkeepingTotals totals;
        totals.Quiet = true;
        totals.PeriodStart = kQuarterStart;
        totals.PeriodEnd = QDate(2025, month, 1).addDays(-1);
        totals.CalculateTotals(false, false);
        f.Residual.push_back(Column(totals, "RSALDOEDT_", assets) - Column(totals, "RSALDOECT_", assets));
    }
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.PeriodStart = kQuarterStart;
    totals.PeriodEnd = kQuarterEnd;
    totals.CalculateTotals(false, false);
    // Revenue with VAT is credited to 90.01, the VAT charged on it debited to 90.03.
    f.SalesTax = Column(totals, "ROBOROTDT_", {QStringLiteral("90.03")});
    f.SalesBase = Column(totals, "ROBOROTCT_", {QStringLiteral("90.01")}) - f.SalesTax;
    f.Expenses = Column(totals, "ROBOROTDT_", kExpenseAccounts);
    return f;
}

// The same figures from an engine's balances over the exported journal.
TFigures FromEngine(const QString& engine, const QString& journal, QString* error)
{
    auto sum = [&](tJournalBalances::TQuery q, const QStringList& prefixes) {
        qint64 total = 0;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, journal, q, error))
            for (const QString& p : prefixes)
                if (account == p || account.startsWith(p + u'.'))
                    total += kopecks;
        return total;
    };
    TFigures f;
    for (int month = 1; month <= 4; ++month) {
        tJournalBalances::TQuery q;
        q.End = QDate(2025, month, 1);   // exclusive: the balance on the first of the month
        f.Residual.push_back(sum(q, {QStringLiteral("01"), QStringLiteral("02")}));
    }
    tJournalBalances::TQuery credit;
    credit.Begin = kQuarterStart;
    credit.End = kQuarterEnd.addDays(1);
    credit.Side = -1;
    tJournalBalances::TQuery debit = credit;
    debit.Side = 1;
    f.SalesTax = sum(debit, {QStringLiteral("90.03")});
    f.SalesBase = -sum(credit, {QStringLiteral("90.01")}) - f.SalesTax;
    f.Expenses = sum(debit, kExpenseAccounts);
    return f;
}

// Every attribute of a file as python3's XML reader reads it: "element@attribute" -> value (the
// last element of a name wins; the returns below have one of each).
std::map<QString, QString> ReadBack(const QString& file)
{
    static const char* const script =
        "import sys, xml.etree.ElementTree as ET\n"
        "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
        "    for k, v in e.attrib.items():\n"
        "        if not k.startswith('{'):\n"
        "            sys.stdout.buffer.write((e.tag + '@' + k + '\\t' + v + '\\n').encode('utf-8'))\n";
    const TRun r = Run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), file});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    std::map<QString, QString> values;
    for (const QString& line : r.Out.split(u'\n', Qt::SkipEmptyParts))
        values[line.section(u'\t', 0, 0)] = line.section(u'\t', 1);
    return values;
}

// The title every return of the organisation carries.
void FillTitle(TElement& doc, const TOrganisation& o)
{
    doc.SetText(QStringLiteral("ДатаДок"), QStringLiteral("20.04.2025"));
    doc.SetText(QStringLiteral("Период"), QStringLiteral("21"));
    doc.SetText(QStringLiteral("ОтчетГод"), QStringLiteral("2025"));
    doc.SetText(QStringLiteral("КодНО"), o.TaxOffice);
    doc.SetText(QStringLiteral("НомКорр"), QStringLiteral("0"));
    TElement& svnp = doc.Child(QStringLiteral("СвНП"));
    svnp.SetText(QStringLiteral("ОКВЭД"), o.Okved);
    TElement& ul = svnp.Child(QStringLiteral("НПЮЛ"));
    ul.SetText(QStringLiteral("НаимОрг"), o.Name);
    ul.SetText(QStringLiteral("ИННЮЛ"), o.Inn);
    ul.SetText(QStringLiteral("КПП"), o.Kpp);
    TElement& signer = doc.Child(QStringLiteral("Подписант"));
    signer.SetText(QStringLiteral("ПрПодп"), QStringLiteral("1"));
    TElement& fio = signer.Child(QStringLiteral("ФИО"));
    const QStringList parts = o.Accountant.split(u' ');
    fio.SetText(QStringLiteral("Фамилия"), parts.value(0));
    fio.SetText(QStringLiteral("Имя"), parts.value(1));
    fio.SetText(QStringLiteral("Отчество"), parts.value(2));
}

std::unique_ptr<TElement> StartReturn(const QString& code, const TOrganisation& o)
{
    auto root = NewReturn(FormatByCode(code), BuildTaxFileId(code, o.TaxOffice, o.Inn, o.Kpp, QDate(2025, 4, 20)));
    FillTitle(root->Child(QStringLiteral("Документ")), o);
    return root;
}

class TaxXmlBooks : public ::testing::TestWithParam<const char*>
{
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TDocumentsHost> Host;
    void SetUp() override
    {
        const QString kind = QString::fromLatin1(GetParam());
        Host = std::make_unique<TDocumentsHost>(kind, Dir.filePath(kind == QLatin1String("DBF") ? QStringLiteral("dbf") : QStringLiteral("demo.fdb")));
        ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
    }
    void TearDown() override { Host.reset(); }
};

}  // namespace

TEST_P(TaxXmlBooks, PropertyVatAndProfitReturnsFromThePostedQuarterAreHledgers)
{
    TDemoBook book(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
    ASSERT_TRUE(book.Build()) << book.Error.toStdString();
    const TOrganisation org = DemoOrganisation();
    ASSERT_EQ(org.Inn.size(), 10) << org.Inn.toStdString();
    ASSERT_FALSE(org.Kpp.isEmpty());
    const TFigures totals = FromTotals();
    ASSERT_EQ(totals.Residual.size(), 4u);
    EXPECT_GT(totals.Residual[1], 0) << "the server came into use in January";
    EXPECT_GT(totals.SalesTax, 0);
    EXPECT_GT(totals.Expenses, 0);

    // The property-tax return: the object's residual value on the first of each month.
    auto imud = StartReturn(QStringLiteral("IMUD"), org);
    TElement& pu = imud->Child(QStringLiteral("Документ")).Child(QStringLiteral("ИмущНД")).Add();
    pu.SetText(QStringLiteral("КБК"), QStringLiteral("18210602010021000110"));
    pu.SetText(QStringLiteral("ОКАТО"), QStringLiteral("45286585000"));
    TElement& object = pu.Child(QStringLiteral("РасОбДеятРФ")).Add();
    object.SetText(QStringLiteral("ВидИмущ"), QStringLiteral("1"));
    TElement& months = object.Child(QStringLiteral("ДанРас")).Child(QStringLiteral("СтоимМес"));
    for (int m = 1; m <= 4; ++m)
        months.Child(QStringLiteral("ОстСтом01%1").arg(m, 2, 10, QLatin1Char('0'))).SetInt(QStringLiteral("СтОст"), Roubles(totals.Residual[m - 1]));

    // The VAT return: the base and the tax of the quarter's sales.
    auto nds = StartReturn(QStringLiteral("NDS"), org);
    TElement& sales = nds->Child(QStringLiteral("Документ")).Child(QStringLiteral("НДС")).Child(QStringLiteral("СумУпл164"))
                          .Child(QStringLiteral("СумНалОб")).Child(QStringLiteral("РеалТов18"));
    sales.SetInt(QStringLiteral("НалБаза"), Roubles(totals.SalesBase));
    sales.SetInt(QStringLiteral("СумНал"), Roubles(totals.SalesTax));

    // The profit-tax return 5.03: sheet 02 of the organisation and its appendix 1, in whole roubles;
    // the profit is the difference of the two lines as the return states them.
    auto prib = StartReturn(QStringLiteral("PRIB_03"), org);
    TElement& rasch = prib->Child(QStringLiteral("Документ")).Child(QStringLiteral("Прибыль")).List(QStringLiteral("РасчНал")).Add();
    rasch.SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
    rasch.SetInt(QStringLiteral("ДохРеал"), Roubles(totals.SalesBase));
    rasch.SetInt(QStringLiteral("РасхУмРеал"), Roubles(totals.Expenses));
    rasch.SetInt(QStringLiteral("ПрибУб"), Roubles(totals.SalesBase) - Roubles(totals.Expenses));
    TElement& income = rasch.Child(QStringLiteral("ДохРеалВнеРеал"));
    income.SetText(QStringLiteral("ТипНП"), QStringLiteral("1"));
    TElement& revenue = income.Child(QStringLiteral("ДохРеал"));
    revenue.SetInt(QStringLiteral("ВырРеалИтог"), Roubles(totals.SalesBase));
    revenue.Child(QStringLiteral("ВырРеал")).SetInt(QStringLiteral("ВырРеалВс"), Roubles(totals.SalesBase));
    revenue.Child(QStringLiteral("ВырРеал")).SetInt(QStringLiteral("ВырРеалТовПок"), Roubles(totals.SalesBase));

    const QString out = Dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    std::map<QString, QString> imudValues, ndsValues, pribValues;
    for (const auto& [root, id, values] : {std::tuple{imud.get(), QStringLiteral("NO_IMUD_1_084_00_05_01_01"), &imudValues},
                                          std::tuple{nds.get(), QStringLiteral("NO_NDS_1_003_00_05_01_01"), &ndsValues},
                                          std::tuple{prib.get(), QStringLiteral("NO_PRIB_1_002_00_05_03_01"), &pribValues}}) {
        const QString file = SaveTaxFile(*root, out);
        const TRun v = Validate(id, file);
        EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
        *values = ReadBack(file);
        EXPECT_EQ((*values)[QStringLiteral("НПЮЛ@ИННЮЛ")], org.Inn);
        EXPECT_EQ((*values)[QStringLiteral("НПЮЛ@НаимОрг")], org.Name);
    }

    // hledger's (and ledger's) balances over the posted entries, exported as the totals tool does.
    const QString journal = Dir.filePath(QStringLiteral("demo.journal"));
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(journal)) << exporter.Error.toStdString();
    const bool compared = tJournalBalances::EachInstalled([&](const QString& engine) {
        QString error;
        const TFigures ledger = FromEngine(engine, journal, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (int m = 1; m <= 4; ++m)
            EXPECT_EQ(imudValues[QStringLiteral("ОстСтом01%1@СтОст").arg(m, 2, 10, QLatin1Char('0'))].toLongLong(), Roubles(ledger.Residual[m - 1]))
                << engine.toStdString() << " month " << m;
        EXPECT_EQ(ndsValues[QStringLiteral("РеалТов18@НалБаза")].toLongLong(), Roubles(ledger.SalesBase)) << engine.toStdString();
        EXPECT_EQ(ndsValues[QStringLiteral("РеалТов18@СумНал")].toLongLong(), Roubles(ledger.SalesTax)) << engine.toStdString();
        const qint64 revenue = Roubles(ledger.SalesBase), expenses = Roubles(ledger.Expenses);
        for (const char* key : {"РасчНал@ДохРеал", "ДохРеал@ВырРеалИтог", "ВырРеал@ВырРеалВс", "ВырРеал@ВырРеалТовПок"})
            EXPECT_EQ(pribValues[QString::fromUtf8(key)].toLongLong(), revenue) << engine.toStdString() << ' ' << key;
        EXPECT_EQ(pribValues[QStringLiteral("РасчНал@РасхУмРеал")].toLongLong(), expenses) << engine.toStdString();
        EXPECT_EQ(pribValues[QStringLiteral("РасчНал@ПрибУб")].toLongLong(), revenue - expenses) << engine.toStdString();
    });
    if (!compared)
        GTEST_SKIP() << "neither hledger nor ledger is installed";
}

INSTANTIATE_TEST_SUITE_P(Storage, TaxXmlBooks, ::testing::Values("INTERBASE", "DBF"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == std::string("DBF") ? "Dbf" : "Firebird");
                         });

// The utilities debt document without a window on both storages: the row formulas chained from
// the tariff and the natural units to the current debt (kopecks kept: 7 × 1.23 = 8.61; a tariff of
// 0 derives no units), the fill of an empty table from the month's latest posted debts document
// (КОСГУ 223: one row per debts row, heat "001", water "003", an unknown detail without limit
// kind), "Сальдо" from the latest earlier utilities document (March: up to the day before; January:
// the previous year) and the document's sum of the current debts.

#include "tInterchangeFixture.h"

#include "engine/documents/uDocument.h"
#include "engine/interchange/uUtilityDebtsFill.h"

using namespace tDocumentFixture;
using namespace tInterchangeFixture;

namespace {

const QString kUtilities = QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ");

template <bool Dbf>
class UtilityDebts : public TInterchangeSuite<Dbf>
{
};

using UtilityDebtsFb = UtilityDebts<false>;
using UtilityDebtsDbf = UtilityDebts<true>;

double V(TDocument& doc, const char* column)
{
    return doc.Rows->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toDouble();
}

void Enter(TDocument& doc, const char* column, double value)
{
    doc.Rows->Edit();
    doc.Rows->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(value));
    Interchange::RecalcUtilityRow(doc.Rows, QString::fromLatin1(column));
    doc.Rows->Post();
}

void NewRow(TDocument& doc, int npp, int kag, int kind)
{
    doc.Rows->Insert();
    doc.Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    doc.Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    doc.Rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
    doc.Rows->SetFieldValue(QStringLiteral("_IDLIMKIND_"), cds::Value(kind));
    doc.Rows->Post();
}

template <bool Dbf>
void Formulas(UtilityDebts<Dbf>& t)
{
    const int entity = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "КХ-Ф"}, {"DESCR_", "КХ-Ф"}, {"ELEMENT_", "1"}});
    auto doc = NewDocument(kUtilities, QDate(2024, 3, 10), QStringLiteral("К-1"), entity);
    NewRow(*doc, 1, 0, 0);
    Enter(*doc, "SUMTAX_", 5);
    Enter(*doc, "SUMFNAT_", 20);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMFRUB_"), 100);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMPM_"), 100);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMP_"), 100);
    Enter(*doc, "SUMJAN_", 7);
    Enter(*doc, "SUMOCURM_", 30);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMZCUR_"), 77);
    Enter(*doc, "SUMZPAST_", 3.333);
    EXPECT_DOUBLE_EQ(Interchange::UtilityTotalDebt(doc->Rows), 80.33);
    // Roubles with a tariff give the units; a tariff of 0 gives none.
    NewRow(*doc, 2, 0, 0);
    Enter(*doc, "SUMTAX_", 4);
    Enter(*doc, "SUMFRUB_", 100);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMFNAT_"), 25);
    NewRow(*doc, 3, 0, 0);
    Enter(*doc, "SUMFRUB_", 100);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMFNAT_"), 0);
    // Quantity × tariff in kopecks.
    NewRow(*doc, 4, 0, 0);
    Enter(*doc, "SUMTAX_", 1.23);
    Enter(*doc, "SUMFNAT_", 7);
    EXPECT_DOUBLE_EQ(V(*doc, "SUMFRUB_"), 8.61);
}

template <bool Dbf>
void FillAndSaldo(UtilityDebts<Dbf>& t)
{
    auto& host = t.Host();
    const TAppropriationBooks books = PrepareAppropriationBooks(host);
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "КХ"}, {"DESCR_", "КХ"}, {"ELEMENT_", "1"}});
    // A supplier named as no workbook of the suppliers' debts names one (those find theirs by name).
    const int a = host.AddRow(kParties, {{"CODE_", "ТС"}, {"DESCR_", "Теплоснабжающая организация"}, {"ELEMENT_", "1"}});
    // The article and its details as the other suites of the program may have written them already.
    const int k223 = CodeOrAdd(host, kEkr, "223", "Коммунальные услуги");
    const QString detail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
    const int d001 = CodeOrAdd(host, detail, "001", "Теплоснабжение"), d003 = CodeOrAdd(host, detail, "003", "Водоснабжение");
    const int d777 = CodeOrAdd(host, detail, "777", "Прочее");

    // The month's debts documents: the latest (20 March) is read, the one of 5 March is not.
    for (const auto& [day, heat] : {std::pair{5, 999.0}, std::pair{20, 10.0}}) {
        auto debts = NewDocument(kDebts, QDate(2024, 3, day), QStringLiteral("Д-%1").arg(day), entity);
        const struct { int Detail; double Pre, Opl; } rows[] = {{d001, heat, 4}, {d003, 6, 1}, {d777, 2, 2}};
        int npp = 0;
        for (const auto& r : rows) {
            debts->Rows->Insert();
            debts->Rows->SetFieldValue("_CONNECT_", cds::Value(debts->ConnectId));
            debts->Rows->SetFieldValue("_NPP_", cds::Value(++npp));
            debts->Rows->SetFieldValue("_IDKAG_", cds::Value(a));
            debts->Rows->SetFieldValue("_IDKOSGU_", cds::Value(k223));
            debts->Rows->SetFieldValue("_IDDKOSGU_", cds::Value(r.Detail));
            debts->Rows->SetFieldValue("_SUMMESPRE_", cds::Value(r.Pre));
            debts->Rows->SetFieldValue("_SUMMESOPL_", cds::Value(r.Opl));
            debts->Rows->Post();
        }
        ASSERT_NE(WritePostedDocument(*debts, {}, {}), 0);
    }
    // The earlier utilities documents: 28 February is the source; one of 25 March is later.
    for (const auto& [date, presented] : {std::pair{QDate(2024, 2, 28), 50.0}, std::pair{QDate(2024, 3, 25), 500.0}}) {
        auto earlier = NewDocument(kUtilities, date, QStringLiteral("К-0"), entity);
        NewRow(*earlier, 1, a, books.Heat);
        Enter(*earlier, "SUMTAX_", 2);
        Enter(*earlier, "SUMPS_", presented);
        Enter(*earlier, "SUMOCURS_", 20);
        Enter(*earlier, "SUMJAN_", 5);
        ASSERT_NE(WritePostedDocument(*earlier, {}, {}), 0);
    }
    auto doc = NewDocument(kUtilities, QDate(2024, 3, 20), QStringLiteral("К-3"), entity);
    TStatusTexts status(host);
    const Interchange::TUtilityFillResult r = Interchange::FillUtilityDebtsFromDebts(doc.get());
    EXPECT_NE(r.Source, 0);
    EXPECT_EQ(r.RowsAdded, 3);
    // The status line: the three rows made, their opening figures and totals, then emptied.
    EXPECT_EQ(status.Take(), (QStringList{"Обработка - 33%", "Обработка - 66%", "Обработка - 100%", "Сальдо на начало - 33%",
                                          "Сальдо на начало - 66%", "Сальдо на начало - 100%", "Сальдо на конец - 33%",
                                          "Сальдо на конец - 66%", "Сальдо на конец - 100%", "", ""}));
    QStringList got;
    for (doc->Rows->First(); doc->Rows->Fetch();) {
        const int kind = RefIdOf(doc->Rows->GetFieldValue("_IDLIMKIND_"));
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(kind == books.Heat ? "heat" : kind == books.Water ? "water" : kind == 0 ? "none" : "other")
                   .arg(V(*doc, "SUMPM_"))
                   .arg(V(*doc, "SUMOCURM_"))
                   .arg(V(*doc, "SUMPS_"))
                   .arg(V(*doc, "SUMP_"))
                   .arg(V(*doc, "SUMOCUR_"))
                   .arg(V(*doc, "SUMZCUR_"));
    }
    got.sort();
    // Heat: 10 presented and 4 paid in March over 50 and 20 of February and a debt of 5 at the
    // start of the year: 5 + 60 − 24 = 41. Water and the unknown detail start from nothing.
    EXPECT_EQ(got, (QStringList{"heat|10|4|50|60|24|41", "none|2|2|0|2|2|0", "water|6|1|0|6|1|5"}));
    EXPECT_DOUBLE_EQ(doc->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 46);
    // The heat row took the tariff and derived the units from the month's roubles.
    for (doc->Rows->First(); doc->Rows->Fetch();)
        if (RefIdOf(doc->Rows->GetFieldValue("_IDLIMKIND_")) == books.Heat) {
            EXPECT_DOUBLE_EQ(V(*doc, "SUMTAX_"), 2);
            EXPECT_DOUBLE_EQ(V(*doc, "SUMFRUB_"), 10);
            EXPECT_DOUBLE_EQ(V(*doc, "SUMFNAT_"), 5);
        }

    // January: the previous year's latest document gives SUMJAN_ and clears the year's sums.
    auto december = NewDocument(kUtilities, QDate(2023, 12, 31), QStringLiteral("К-12"), entity);
    NewRow(*december, 1, a, books.Heat);
    Enter(*december, "SUMPS_", 80);
    Enter(*december, "SUMOCURS_", 30);
    ASSERT_NE(WritePostedDocument(*december, {}, {}), 0);
    auto january = NewDocument(kUtilities, QDate(2024, 1, 31), QStringLiteral("К-1"), entity);
    NewRow(*january, 1, a, books.Heat);
    Enter(*january, "SUMPS_", 9);
    EXPECT_NE(Interchange::TransferUtilityBalances(january.get()), 0);
    january->Rows->First();
    EXPECT_DOUBLE_EQ(V(*january, "SUMJAN_"), 50);
    EXPECT_DOUBLE_EQ(V(*january, "SUMPS_"), 0);
    EXPECT_DOUBLE_EQ(V(*january, "SUMZCUR_"), 50);
}

}  // namespace

TEST_F(UtilityDebtsFb, FormulasChainToTheCurrentDebt) { Formulas(*this); }
TEST_F(UtilityDebtsDbf, FormulasChainToTheCurrentDebt) { Formulas(*this); }
TEST_F(UtilityDebtsFb, FillFromTheMonthsDebtsAndOpeningFigures) { FillAndSaldo(*this); }
TEST_F(UtilityDebtsDbf, FillFromTheMonthsDebtsAndOpeningFigures) { FillAndSaldo(*this); }

// The group inventory card (form 0504032) on both storages, over the program's template: a card per group
// (a group without a responsible person gets no footer), the running quantity and amount of its receipts
// and disposals, the norms and the monthly and yearly amounts from the group's amount and useful life, the
// revaluations numbered from the start in every group; a useful life of 0 months and Ctrl+C.

#include "tStockSheets.h"

#include "reports/uInventoryCards.h"

using namespace tReports;

namespace {

template <typename B>
class InventoryCards : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Card(int months)
    {
        return this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"), QStringLiteral("ИНВ_КАРТОЧКА_0504032"),
                           {{QStringLiteral("_SROKPI_"), cds::Value(months)}}, RegisterInventoryCards);
    }
};
TYPED_TEST_SUITE(InventoryCards, LedgerStorages);

// A line of a group (place 5, the person given): its kind, date, quantity and amount. A balance line shows
// its date and the balance only.
TFields GroupLine(int person, int type, QDate date, double quantity, double sum)
{
    return {{QStringLiteral("_IDURL_"), cds::Value(1)},          {QStringLiteral("_IDACC_"), cds::Value(Acc01)},
            {QStringLiteral("_IDSCLAD_"), cds::Value(5)},        {QStringLiteral("_IDMOL_"), cds::Value(person)},
            {QStringLiteral("_TYPE_"), S(QString::number(type))}, {QStringLiteral("_DOCDATE_"), cds::Value(date)},
            {QStringLiteral("_COL_"), cds::Value(quantity)},     {QStringLiteral("_SUM_"), cds::Value(sum)}};
}

// Group of person 7: taken on, a receipt, a revaluation, a disposal; person 8: a revaluation before its
// balance; person 0: a balance only.
std::vector<TFields> GroupLines()
{
    return {GroupLine(7, -2, QDate(2024, 1, 10), 0, 0),   GroupLine(7, 2, QDate(2024, 1, 10), 3, 300),
            GroupLine(7, 0, QDate(2024, 2, 29), 0, 50),   GroupLine(7, 3, QDate(2024, 3, 5), 1, 100),
            GroupLine(8, 1, QDate(2024, 1, 1), 2, 1000),  GroupLine(8, 0, QDate(2023, 12, 31), 0, 20),
            GroupLine(0, 1, QDate(2024, 1, 1), 1, 10)};
}

}  // namespace

TYPED_TEST(InventoryCards, GroupCardPerGroupWithItsAmountsAndRevaluations)
{
    auto report = this->Card(60);
    AddRows(*report, GroupLines());
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillGroupInventoryCard"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 8);
    const QString all = rows.join(QLatin1Char('\n'));
    // person 0 sorts first and gets no footer; then 7 and 8 with theirs
    const QStringList expected = {
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("01.01.2024||||||1|10.00"),
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("Дата принятия к учету|10.01.2024"),
        QStringLiteral("10.01.2024|3|300.00||||3|300.00"),
        QStringLiteral("|||05.03.2024|1|100.00|2|200.00"),
        QStringLiteral("Норма амортизации, %: месячная|1.67|годовая|20.00"),
        QStringLiteral("Сумма амортизации: месячная|3.33|годовая|40.00"),
        QStringLiteral("01.03.2024|50.00"),   // the day after the revaluation's document
        QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА"),
        QStringLiteral("01.01.2024||||||2|1000.00"),
        QStringLiteral("Норма амортизации, %: месячная|1.67|годовая|20.00"),
        QStringLiteral("Сумма амортизации: месячная|16.67|годовая|200.00"),
        QStringLiteral("01.01.2024|20.00")};   // numbered from the start in this group
    QStringList shown;
    for (const QString& row : rows)
        if (row == QStringLiteral("ИНВЕНТАРНАЯ КАРТОЧКА") || row.startsWith(QStringLiteral("Дата принятия к учету|1"))
            || row.contains(QStringLiteral(".20")) || row.startsWith(QStringLiteral("Норма")) || row.startsWith(QStringLiteral("Сумма амортизации")))
            shown << row;
    EXPECT_EQ(shown, expected) << all.toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("Сведения о переоценке")).size(), 2);
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 8);
    EXPECT_TRUE(xls.contains(QStringLiteral("|||05.03.2024|1|100.00|2|200.00"))) << xls.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(InventoryCards, NoUsefulLifeAndABreak)
{
    {
        auto report = this->Card(0);
        AddRows(*report, GroupLines());
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList rows = BookRows(*report->Book, 8);
        EXPECT_EQ(rows.filter(QStringLiteral("Норма амортизации, %: месячная||годовая")).size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows.filter(QStringLiteral("Сумма амортизации: месячная||годовая")).size(), 2);
    }
    this->Db->Clear();
    auto report = this->Card(60);
    AddRows(*report, GroupLines());
    const QStringList seen =
        this->BrokenRows(*report, QStringLiteral("FillGroupInventoryCard"), FillGroupInventoryCard, RegisterInventoryCards, 3, 8);
    EXPECT_TRUE(seen.filter(QStringLiteral("Сведения о переоценке")).isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("05.03.2024")).isEmpty());
}

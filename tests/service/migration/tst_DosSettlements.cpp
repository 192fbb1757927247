// The balances of an old settlement account whose new account keeps counterparties and contracts:
// a counterparty without a contract gets the contract "Б/Н", one with a contract keeps its own,
// and a legal entity on the simplified tax system pairs each balance with "У07.01" (the sides
// swapped for a negative balance). The tax entries made before the posting come from the
// tax-accounting module when it is switched on.

#include "tDosEntries.h"

#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uNUchet.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uOldTables.h"
#include "service/migration/uTransferBooks.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tMigration;

namespace {

// The old account 60.1 by counterparties of connect "0102": two balances of counterparty 12 (the
// later one counts), a credit balance of counterparty 7 and a turnover.
struct TSettlementSet
{
    QTemporaryDir Dir;
    QString Folder, Failure;
    TSettlementSet()
    {
        Folder = Dir.path() + QLatin1Char('/');
        Failure = WriteDosAnalytics(Folder);
        if (!Failure.isEmpty())
            return;
        const auto row = OldEntryRow;
        Failure = WriteEntryFile(Folder + OldAccountFileName(QStringLiteral("60"), QStringLiteral("1")),
                                 {row("2006, 1, 1", 2, "САЛЬДО НА:", 80, 0, "12", "", "", "", "Аванс"),
                                  row("2006, 1, 31", 2, "САЛЬДО НА:", 100, 0, "12", "", "", "", "Аванс"),
                                  row("2006, 1, 31", 2, "САЛЬДО НА:", 0, 40, "7", "", "", "", "Долг"),
                                  row("2006, 2, 5", 0, "1", 10, 0, "12", "93", "5", "", "Оплата")});
    }
};

TSettlementSet& Settlements()
{
    static TSettlementSet set;
    return set;
}

template <class T>
class DosSettlements : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(Settlements().Failure.isEmpty()) << Settlements().Failure.toStdString();
        auto& host = this->Host();
        static int simplified[2], general[2];
        const int at = T::value ? 1 : 0;
        if (!simplified[at]) {
            auto entity = [&](const QString& prefix, bool usn) {
                return host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                   {{QStringLiteral("CODE_"), QStringLiteral("UR")},
                                    {QStringLiteral("DESCR_"), QStringLiteral("Организация ") + prefix},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                    {QStringLiteral("DOCPREFIX_"), prefix},
                                    {QStringLiteral("ISRNOUSN_"), usn ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("ISRNOOB_"), usn ? QStringLiteral("0") : QStringLiteral("1")}});
            };
            simplified[at] = entity(QStringLiteral("У-"), true);
            general[at] = entity(QStringLiteral("О-"), false);
            host.AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция переноса"),
                                      QStringLiteral("ДОК.СУМ."));
        }
        Simplified = simplified[at];
        General = general[at];
        Supplier = AccountIdByCode(QStringLiteral(" 60.01"));
        Usn = AccountIdByCode(QStringLiteral("У07.01"));
        Opening = OpeningAccount();
        ASSERT_NE(Supplier, 0);
        ASSERT_NE(Usn, 0);
        ASSERT_NE(Opening, 0);

        // One mapping row: 60.1 -> 60.01, the counterparty from analytics 1 of connect 0102, the
        // contract left to the transfer.
        TUpgrade& up = *this->Upgrade;
        up.SetSourceFormat(true);
        up.SetOldDataFolder(Settlements().Folder);
        up.BeginDate = QDate(2006, 1, 1);
        up.EndDate = QDate(2006, 3, 31);
        up.BalancePeriod = TUpgrade::BalancePeriodOf(up.BeginDate);
        TDnDataSet* map = up.ChartMap;
        map->SetFilter(QString());
        map->Insert();
        map->SetFieldValue(QStringLiteral("_OLDACC_"), cds::Value(QStringLiteral("60")), true);
        map->SetFieldValue(QStringLiteral("_OLDACCSS_"), cds::Value(QStringLiteral("1")), true);
        map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(Supplier), true);
        map->SetFieldValue(QStringLiteral("_IDSC1_"), cds::Value(KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))), true);
        map->SetFieldValue(QStringLiteral("_POSITION1_"), cds::Value(1), true);
        map->SetFieldValue(QStringLiteral("_OLDSC1_"), cds::Value(QStringLiteral("0102")), true);
        map->SetFieldValue(QStringLiteral("_IDSC2_"), cds::Value(KindId(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"))), true);
        map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")), true);
        map->SetFieldValue(QStringLiteral("_ISENTRIES_"), cds::Value(QStringLiteral("1")), true);
        map->Post();
        ASSERT_TRUE(map->ApplyUpdates(false));
        map->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
        up.OrderChartMap();
        ASSERT_EQ(map->RecordCount(), 1);
        ASSERT_TRUE(SaveDosRule(up));
        ASSERT_TRUE(TransferBooks::CopyAnalyticsBooks(up));
        P12 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 1);
        P7 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 2);
        ASSERT_NE(P12, 0);
        ASSERT_NE(P7, 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(ClearIdMap(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    // The contracts of a counterparty: "code|description|id".
    QStringList ContractsOf(int owner)
    {
        QStringList out;
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
        set.AddCondition(set.IdTerm(QStringLiteral("OWNER_"), owner), true);
        set.Open();
        set.First();
        while (set.Fetch())
            if (MigrationText(&set, QStringLiteral("_DEL_")) != QLatin1String("1"))
                out << QStringLiteral("%1|%2|%3").arg(MigrationText(&set, QStringLiteral("_CODE_")),
                                                      MigrationText(&set, QStringLiteral("_DESCR_")))
                           .arg(MigrationInt(&set, QStringLiteral("_ID_")));
        return out;
    }
    int Simplified = 0, General = 0, Supplier = 0, Usn = 0, Opening = 0, P12 = 0, P7 = 0;
    // A box the test did not expect fails it instead of waiting for an answer.
    TScriptedMessageBoxes Boxes;
};
TYPED_TEST_SUITE(DosSettlements, Storages);

TYPED_TEST(DosSettlements, ContractsBNAreMadeOnceAndTheSimplifiedSystemPairsTheBalancesWithU0701)
{
    TUpgrade& up = *this->Upgrade;
    const QString newCode = MigrationText(up.ChartMap, QStringLiteral("_IDCODE_IDACC_"));
    // Counterparty 7 has a contract of its own before the transfer; 12 has none.
    const int c7 = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("OWNER_"), this->P7},
                                                                              {QStringLiteral("CODE_"), QStringLiteral("7-1")},
                                                                              {QStringLiteral("DESCR_"), QStringLiteral("Договор поставки")},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                              {QStringLiteral("DEL_"), QStringLiteral("0")}});
    ASSERT_NE(c7, 0);
    ASSERT_TRUE(this->ContractsOf(this->P12).isEmpty());

    struct TCase
    {
        bool Usn;
        QString Number;
    };
    for (const TCase& c : {TCase{true, QStringLiteral("У-0")}, TCase{false, QStringLiteral("О-0")}}) {
        SCOPED_TRACE(c.Number.toStdString());
        up.LegalEntity = c.Usn ? this->Simplified : this->General;
        TTransferOptions o;
        o.CopySaldo = true;
        TDosTransfer transfer(up, o);
        ASSERT_TRUE(transfer.Run()) << transfer.Error.toStdString();
        EXPECT_EQ(transfer.Documents, 1);

        // Made once, kept by the second run; the contract of 7 is its own.
        const QStringList made = this->ContractsOf(this->P12);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0].section(QLatin1Char('|'), 0, 1), QStringLiteral("Б/Н|Счет №Б/Н"));
        const int c12 = made[0].section(QLatin1Char('|'), 2).toInt();
        EXPECT_EQ(this->ContractsOf(this->P7).size(), 1);

        const QString o12 = QStringLiteral("%1|%2|%3").arg(this->Supplier).arg(this->P12).arg(c12);
        const QString o7 = QStringLiteral("%1|%2|%3").arg(this->Supplier).arg(this->P7).arg(c7);
        const QString u12 = QStringLiteral("%1|%2|%3").arg(this->Usn).arg(this->P12).arg(c12);
        const QString u7 = QStringLiteral("%1|%2|%3").arg(this->Usn).arg(this->P7).arg(c7);
        const QString opening = QStringLiteral("%1|0|0").arg(this->Opening), none = QStringLiteral("0|0|0");
        QStringList expected{QStringLiteral("31.03.2006|%1|60|60.1 -> %2|0|le").arg(c.Number, newCode),
                             QStringLiteral("  1|%1|%2|100|Аванс|ПНПН").arg(o12, opening)};
        if (c.Usn)
            expected << QStringLiteral("  2|%1|%2|100|Аванс|ПНПН").arg(u12, none);
        expected << QStringLiteral("  %1|%2|%3|-40|Долг|ПНПН").arg(c.Usn ? 3 : 2).arg(o7, opening);
        if (c.Usn)
            expected << QStringLiteral("  4|%1|%2|-40|Долг|ПНПН").arg(none, u7);
        EXPECT_EQ(TransferredDocuments(up.LegalEntity, 2), expected);

        // The next legal entity's run takes the account file again; the counterparties stay.
        ASSERT_TRUE(ClearIdMap(up, OldAccountFileName(QStringLiteral("60"), QStringLiteral("1"))));
    }
}

// With tax accounting on, the posting of the transferred documents first gives each accounting
// entry its tax-accounting twin by the rules of the module; a posted document is left alone by a
// later posting run, and tax entries already made are not made twice.
TYPED_TEST(DosSettlements, TaxEntriesAreMadeBeforeThePostingOnlyOnce)
{
    TUpgrade& up = *this->Upgrade;
    auto& host = this->Host();
    up.LegalEntity = this->General;
    TTransferOptions o;
    o.CopySaldo = true;
    TDosTransfer transfer(up, o);
    ASSERT_TRUE(transfer.Run()) << transfer.Error.toStdString();
    const QStringList before = TransferredDocuments(up.LegalEntity, 2);
    ASSERT_EQ(before.size(), 3);

    // The tax accounts of supplier settlements and of opening balances, rules mapping 60.01 and
    // 000 onto them, tax accounting on.
    static int taxAccount[2], taxOpeningAccount[2];
    int& tax = taxAccount[TypeParam::value ? 1 : 0];
    int& taxOpening = taxOpeningAccount[TypeParam::value ? 1 : 0];
    if (!tax) {
        auto account = [&](const QString& code, const QString& name, int sc1, int sc2) {
            return host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {{QStringLiteral("CODE_"), code},
                                                                        {QStringLiteral("DESCR_"), name},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("NBNU_"), QStringLiteral("1")},
                                                                        {QStringLiteral("ACTIVITY_"), QStringLiteral("3")},
                                                                        {QStringLiteral("IDSC1_"), sc1},
                                                                        {QStringLiteral("IDSC2_"), sc2},
                                                                        {QStringLiteral("DEL_"), QStringLiteral("0")}});
        };
        auto rule = [&](int from, int to) {
            return host.AddRow(QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"), {{QStringLiteral("IDACCBU_"), from},
                                                                                {QStringLiteral("IDACCNU_"), to},
                                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                                {QStringLiteral("DEL_"), QStringLiteral("0")}});
        };
        tax = account(QStringLiteral("Н60"), QStringLiteral("НУ Расчеты с поставщиками"), KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")),
                      KindId(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")));
        taxOpening = account(QStringLiteral("Н000"), QStringLiteral("НУ Вспомогательный счет"), 0, 0);
        ASSERT_NE(rule(this->Supplier, tax), 0);
        ASSERT_NE(rule(this->Opening, taxOpening), 0);
    }
    ASSERT_NE(tax, 0);
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_NE(options, nullptr);
    auto switchTax = [&](bool on) {
        options->Edit();
        options->SetFieldValue(QStringLiteral("_ISNU_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        return options->Post() && options->ApplyUpdates(false);
    };
    ASSERT_TRUE(switchTax(true));
    auto module = std::make_unique<TNUchet>();
    TNUchet::SetCurrent(module.get());
    const std::shared_ptr<void> off(nullptr, [&](void*) {
        TNUchet::SetCurrent(nullptr);
        EXPECT_TRUE(switchTax(false));
    });
    ASSERT_TRUE(module->Open());
    ASSERT_FALSE(module->IsDisabled());

    // The tax entries made by a run cut short before the posting are found by the next run and
    // not made again.
    o.MakeTaxEntries = true;
    TDosTransfer taxOnly(up, o);
    EXPECT_EQ(taxOnly.PostTransferred(), 0);
    o.PostDocuments = true;
    TDosTransfer post(up, o);
    up.Messages.clear();
    EXPECT_EQ(post.PostTransferred(), 1) << up.Messages.join(QLatin1Char('\n')).toStdString();
    const QStringList after = TransferredDocuments(up.LegalEntity, 2);
    // Each accounting entry has its tax twin after the accounting rows: Н60 with the same
    // counterparty and contract against Н000, the same sum and text, of the kind "НУ".
    const QStringList c12 = this->ContractsOf(this->P12), c7 = this->ContractsOf(this->P7);
    ASSERT_EQ(c12.size(), 1);
    ASSERT_EQ(c7.size(), 1);
    QStringList expected = before;
    expected[0].replace(QStringLiteral("|0|le"), QStringLiteral("|1|le"));
    expected << QStringLiteral("  3|%1|%2|%3|%4|0|0|100|Аванс|НУНУ").arg(tax).arg(this->P12).arg(c12[0].section(QLatin1Char('|'), 2)).arg(taxOpening)
             << QStringLiteral("  4|%1|%2|%3|%4|0|0|-40|Долг|НУНУ").arg(tax).arg(this->P7).arg(c7[0].section(QLatin1Char('|'), 2)).arg(taxOpening);
    EXPECT_EQ(after, expected);

    // Posted: a second run neither posts nor adds tax entries.
    EXPECT_EQ(post.PostTransferred(), 0);
    EXPECT_EQ(TransferredDocuments(up.LegalEntity, 2), after);
}

}  // namespace

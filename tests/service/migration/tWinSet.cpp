/*
 * Sets a TUpgrade up for a run over a Windows set covering the first quarter of 2006. It fills and
 * saves the chart mapping first, then the operation mapping. Rows are inserted without looking for
 * earlier ones, so the work tables should be empty when it is called.
 */
#include "tWinSet.h"

#include "core/data/uDnDataSet.h"

#include <tuple>

namespace tMigration {

bool PrepareWinRun(TUpgrade& up, const QString& folder, const TAccounts& accounts, int legalEntity, int kind)
{
    up.SetSourceFormat(false);
    up.SetOldDataFolder(folder);
    up.BeginDate = QDate(2006, 1, 1);
    up.EndDate = QDate(2006, 3, 31);
    // Derived from BeginDate, so it has to follow that assignment.
    up.BalancePeriod = TUpgrade::BalancePeriodOf(up.BeginDate);
    up.LegalEntity = legalEntity;
    TDnDataSet* map = up.ChartMap;
    // Old accounts 2 and 3 go to 92.2 and 93.5 of the suite's chart, one with each of the two
    // _VIDUCH_ values.
    for (const auto& [old, code, account, viduch] :
         {std::tuple{2, "92.2", accounts.A922, "ПН"}, std::tuple{3, "93.5", accounts.A935, "НП"}}) {
        map->Insert();
        map->SetFieldValue(QStringLiteral("_IDACCOLD_"), cds::Value(old), true);
        map->SetFieldValue(QStringLiteral("_CODEOLD_"), cds::Value(QString::fromLatin1(code)), true);
        map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
        map->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QString::fromUtf8(viduch)), true);
        map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")), true);
        map->SetFieldValue(QStringLiteral("_ISENTRIES_"), cds::Value(QStringLiteral("1")), true);
        map->Post();
    }
    if (!map->ApplyUpdates(false))
        return false;
    // Set only after saving; both rows above carry the two marks and so stay visible.
    map->SetFilter(QStringLiteral("ISTRANSL_ = '1' and ISENTRIES_ = '1'"));
    TDnDataSet* ops = up.OperationMap;
    if (!ops || !ops->IsReady)
        return false;
    // Two rows for the old operation 10: one with sub-operation 0 and one with 20, both of the
    // given kind and with new ids of 0.
    for (int sub : {0, 20}) {
        ops->Insert();
        ops->SetFieldValue(QStringLiteral("_IDHOOLD_"), cds::Value(10), true);
        ops->SetFieldValue(QStringLiteral("_IDPOOLD_"), cds::Value(sub), true);
        ops->SetFieldValue(QStringLiteral("_DESCROLD_"), cds::Value(sub ? QStringLiteral("Выручка") : QStringLiteral("Оплата поставщику")), true);
        ops->SetFieldValue(QStringLiteral("_IDCODEOLD_"), cds::Value(kind), true);
        ops->SetFieldValue(QStringLiteral("_ISCOPYHOP_"), cds::Value(QStringLiteral("1")), true);
        ops->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")), true);
        ops->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(0), true);
        ops->SetFieldValue(QStringLiteral("_IDPOPER_"), cds::Value(0), true);
        ops->Post();
    }
    return ops->ApplyUpdates(false);
}

}  // namespace tMigration

#pragma once
// A materials card written straight into the register for the stock processing tests: item, legal
// entity 1, warehouse 1, person 1, account 10, its begin balances and whatever else the test gives.

#include "tRegisterFixture.h"

namespace tStockCards {

inline int AddMaterialsCard(tRegisterFixture::TRegisterDb& db, int item, double qty, double sum,
                            const tRegisterFixture::TValues& extra)
{
    tRegisterFixture::TValues values{{QStringLiteral("IDNOM"), cds::Value(item)},   {QStringLiteral("IDURL"), cds::Value(1)},
                                     {QStringLiteral("IDSCLAD"), cds::Value(1)},    {QStringLiteral("IDMOL"), cds::Value(1)},
                                     {QStringLiteral("IDACC"), cds::Value(10)},     {QStringLiteral("BCOL"), cds::Value(qty)},
                                     {QStringLiteral("BSUMSEB"), cds::Value(sum)},  {QStringLiteral("BSNUSEB"), cds::Value(sum)},
                                     {QStringLiteral("ECOL"), cds::Value(qty)}};
    return db.Insert(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), values + extra);
}

}  // namespace tStockCards

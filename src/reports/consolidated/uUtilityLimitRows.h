#pragma once
// Utility limits against appropriations and fact (ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ): the consumption
// and debts, the limits and the appropriations of subordinate institutions by limit kind and
// supplier ("Учреждение"), also by institution ("Свод 1"), or by target code, limit group,
// institution and month ("Свод 2", with the months of fact and of the forecast handed over).

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

// The five limit kinds by their fixed codes.
struct TLimitKinds
{
    int Heat = 0, Transport = 0, Water = 0, Sewage = 0, Power = 0;
    // The usual supplier and the tariff limit of each kind by id.
    QHash<int, int> Supplier;
    QHash<int, double> TariffLimit;
    QHash<int, QString> Code, Name;
    // Reads the kinds (the book restricted to the codes when given).
    void Read(const QStringList& codes = {});
    int IdOf(const QString& code) const;
};

// The tariff limit of a kind as the book keeps it (a text that may use a decimal comma).
double TariffLimitValue(const QString& text);

QStringList UtilityKey(int view);
// Computes the rows of the parameters' view (_REPKIND_); fold is the state of "Сворачивать стоки и
// транспортировку", suppliersHidden of "Не показывать поставщиков"; the month lists of "Свод 2".
void ComputeUtilityLimits(TImportedRun& run, TImportedSums& sums, bool fold, bool suppliersHidden, QStringList& factMonths,
                          QStringList& planMonths);

}  // namespace Consolidated

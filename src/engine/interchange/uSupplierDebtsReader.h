#pragma once
// The yearly workbook of debts to suppliers by budget article read into new supplier-debts
// interchange documents, one per month that has amounts: an article line (holding "Статья")
// names the budget article and its detail, each supplier row below it gives the January opening
// values and the amounts presented and paid in each month, with the running balance.

#include <QString>

namespace Interchange {

class TLoadDocument;

// The detail code of an article line's rest (after "Статья" and the article code) for the
// articles that have details; empty when none applies.
QString ArticleDetailCode(const QString& article, const QString& rest);

// The supplier's name as the counterparties book writes it: "ЧП" at the start becomes "ИП".
QString SupplierName(const QString& text);

// Reads the loader's workbook into new month documents; false with the loader's LastError set,
// nothing then made.
bool ReadSupplierDebts(TLoadDocument& loader);

}  // namespace Interchange

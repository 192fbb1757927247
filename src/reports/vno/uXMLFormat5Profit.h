#pragma once
// The profit-tax return in its three editions ("PRIB" 5.01, "PRIB_02" 5.02, "PRIB_03" 5.03): the
// title sheet, section 1 (advance payments, monthly payments, tax on particular incomes), sheet 02
// and its appendices 1 to 5, sheets 03 to 07 and the appendix to the return (5.03). What each sheet
// writes is data: one row per attribute with its element, its tag, its type and the rule of each
// edition, read by one routine. A sheet that fills nothing (no key in its name, an empty guard tag,
// an appendix whose sheet 02 is not there, a continuation sheet before its main sheet) is named in
// the writer's notes.

#include <QString>
#include <QStringList>

class TTaxReturnWriter;
namespace TaxXml {
class TElement;
}

void FillPRIB501(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
void FillPRIB502(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);
void FillPRIB503(TTaxReturnWriter& writer, const QString& sheetName, TaxXml::TElement& root);

// The tags a sheet of that name gives the return in an edition (0 5.01, 1 5.02, 2 5.03), numbered
// rows with their suffixes; none for a sheet the edition does not route. A template of the return
// is checked against it.
QStringList ProfitSheetTags(int edition, const QString& sheetName);

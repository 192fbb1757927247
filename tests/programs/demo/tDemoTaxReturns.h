#pragma once
// The demo quarter's VAT return and profit-tax return end to end. No calculation of the program
// fills these two reporting forms from the books: the accountant fills them. So the demo's two
// forms get their journal rows, "Сформировать отчет" makes their workbooks from the templates, and
// the accountant's figures go into the tagged cells: the quarter's turnovers of the totals
// register, sales and their VAT (90.01, 90.03), the cost of sales and the selling expenses (90.02,
// 90.07), other income and expenses (91.01, 91.02), VAT charged and deducted (68.02). The export
// window writes both returns; xmllint checks each file against its schema, and the python check of
// the returns finds in them the income, the expenses, the profit and its tax base of sheet 02 and
// the VAT charged, deducted and to pay of section 3 as hledger computes them over the journal the
// totals tool exported.

#include <QString>

namespace tDocumentsHost {
class TDocumentsHost;
}

namespace tDemoTaxReturns {

// Needs the demo quarter posted and hledger installed; `journal` is the exported journal and
// `folder` takes the forms folder, the returns and their fixtures. The export runs "5.1",
// "Выгрузить"; with DN_SCREENSHOTS=<folder> the window is grabbed into demo-tax-returns-export.png
// there.
void ExpectReturnsAreHledgers(tDocumentsHost::TDocumentsHost& host, const QString& journal, const QString& folder);

}  // namespace tDemoTaxReturns

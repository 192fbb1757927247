#pragma once
// The forms of the export tests: their filled workbooks, our .shb templates installed in a forms
// folder (windows-1251, as the program reads them), and the command-line tools that check files.

#include "reports/vno/uXMLFormat5.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class TF1Book61;
struct TVNOUploadRow;

namespace tVNOExportTest {

// Form 0503121: two sheets ("Отчет", "Расшифровка"), the second a table of accounts.
std::unique_ptr<TF1Book61> Book121();
// Form 0503110: one sheet, a date written digit by digit, texts for the template functions.
std::unique_ptr<TF1Book61> Book110();
// Form 0503130 (a tax-text form): a block of rows 2 and 10.
std::unique_ptr<TF1Book61> Book130();
// The template of a tax return ("NIM", "ZMLAP", "ZMLND", "TRNAP", "TRND") built from its layout
// source and filled as a user would with the values of its fixture (taxreturns/<name>.tsv): a box
// tag's characters one to a box, the empty boxes "-", a numeric cell with the number.
std::unique_ptr<TF1Book61> TaxReturnBook(const QString& name);
// The template of a tax return built from its layout source as it stands, and per sheet (by name)
// the names of its tags in the order of the cells.
std::unique_ptr<TF1Book61> TaxReturnTemplate(const QString& name);
QList<QPair<QString, QStringList>> TemplateTags(const TF1Book61& book);
// A value for the cells of a sheet that carry a tag.
struct TTaggedValue
{
    QString Sheet, Tag, Value;
};
// Fills the tagged cells of a book as a user would: a box tag's characters one to a box, the
// empty boxes "-"; a numeric cell with the number. Answers "<sheet>!<tag>" of the values no cell
// took.
QStringList FillTaggedCells(TF1Book61& book, const QList<TTaggedValue>& values);
// A writer of tax returns into a folder for a taxpayer: its tax office the first four digits of the
// KPP, numbers shown with a decimal comma, the date of the export given.
TTaxReturnWriter TaxReturnWriter(const QString& folder, const QString& inn, const QString& kpp, const QDate& today);
// Our template sources installed in a forms folder.
bool InstallTemplates(const QString& formsDir);
// The exit status and output of a command.
std::pair<int, QString> Tool(const QString& program, const QStringList& args);
// The rows of the journal of reporting forms in id order.
QList<TVNOUploadRow> JournalRows();
// A file in a code page read through iconv as UTF-8.
QString Utf8(const QString& path, const char* codePage);

}  // namespace tVNOExportTest

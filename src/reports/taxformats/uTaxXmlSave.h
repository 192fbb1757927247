#pragma once
// Saving a tax return: the file identifier's rule, the checks that run before the first byte is
// written, the text in windows-1251 and the write through a temporary file in the same folder.
//
// The file lists each element's children in the format's order (the members' order of the class,
// list items in list order), whatever order a filler reached them in, one element to a line. A
// return with any problem is not written at all: the one message lists every problem with the
// element's path and the attribute, and an earlier file of the same name stays as it was.

#include "reports/taxformats/uTaxXmlModel.h"

#include <QDate>
#include <QIODevice>
#include <QStringList>

#include <functional>

namespace TaxXml {

// The code a file identifier carries: the format code, except that the three versions of the
// profit-tax return all carry "PRIB".
QString FileIdCode(const QString& formatCode);

// "NO_" + FileIdCode of the format code, the tax office's code twice, the INN (a 10-digit INN followed directly by
// the KPP), the date as yyyymmdd and the GUID (upper case, no braces; a new one when empty), joined
// by "_".
QString BuildTaxFileId(const QString& formatCode, const QString& taxOfficeCode, const QString& inn, const QString& kpp, const QDate& date,
                       const QString& guid = QString());

// What keeps a value of an attribute of that kind out of the file: a character that windows-1251
// lacks, a control character (tab, CR and LF are written as references and pass), an integer that
// is not a whole number of 64 bits, a date that is not a real dd.mm.yyyy date. Empty when none.
QString ValueProblem(TMemberKind kind, const QString& value);

// What the checks before a save cover: everything (the file identifier, the version, every
// document's КНД, year, taxpayer and tax office, and every value), or only what the file itself
// needs to be sound (the identifier, the version and the values), for a return written as its
// source filled it.
enum class TTaxFileChecks { Complete, FileAndValues };

// Every problem of a return, each as "<what>: <path>, атрибут <name>" (or ", элемент <name>").
QStringList TaxFileProblems(const TElement& root, TTaxFileChecks checks = TTaxFileChecks::Complete);

// The file's text in windows-1251 (the return is assumed checked).
QByteArray TaxFileText(const TElement& root);

// Writes the bytes to the open file; false on a failure (the file's error string tells it).
using TTaxFileWrite = std::function<bool(QIODevice& file, const QByteArray& bytes)>;

// Checks the return and writes "<folder>/<ИдФайл>.xml"; returns the file's path. Any problem, a
// missing or read-only folder or a failing write raises EDnError with the whole story; nothing is
// left behind then.
QString SaveTaxFile(const TElement& root, const QString& folder, const TTaxFileWrite& write = {},
                    TTaxFileChecks checks = TTaxFileChecks::Complete);

}  // namespace TaxXml

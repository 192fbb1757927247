#pragma once
// The print tests: a documents configuration of a storage kind (shared with the document tests'
// fixture), a forms folder holding the program's templates and the tests' own, the filled book
// caught where the editor window would show it, message boxes recorded and answered OK, and the
// choice among several templates answered by the test.

#include "tDocumentFixture.h"

#include "platform/workbook/uF1Book.h"
#include "reports/printforms/uDocumentPrinting.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tPrintFixture {

// What one print showed.
struct TPrinted
{
    bool Shown = false;
    QString Caption;
    std::unique_ptr<TF1Book61> Book;   // a copy of the filled book
    QString VtsFile;                   // the copy as stored
    // Every cell text of sheet 1, rows joined by "\n" and cells by "|" (trailing empties cut).
    QString Text() const;
    // The texts of one row.
    QStringList Row(int row) const;
    // The first row whose text contains the words; 0 when none.
    int FindRow(const QString& words) const;
    // The first row holding the label, read from the label on (XlsTestUtil::FromLabel): the label
    // and the cells after the ones it spans; empty when none.
    QString FromLabel(const QString& label) const;
};

template <bool Dbf>
class TPrintSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    static QTemporaryDir* Forms;
    static void SetUpTestSuite();
    static void TearDownTestSuite()
    {
        delete Forms;
        Forms = nullptr;
    }
    void SetUp() override;
    void TearDown() override;

    // Prints through the print entry of the documents (kind id from the kind).
    TPrinted Print(int documentId, const QString& kind, int operationId = 0);
    // The messages so far ("caption: text"), cleared.
    QStringList TakeMessages();
    // A template of the tests' own in the forms folder, from layout source text.
    void WriteTemplate(const QString& code, const QString& layout);
    // A catalogue row of a document template and its link to a document kind; the template id.
    int AddDocumentTemplate(const QString& kind, const QString& printFormKey, const QString& code,
                            int operationId = -1);
    // Sets a general option, written to the database (TearDown writes the earlier value back).
    void SetOption(const char* key, const cds::Value& value);
    // The legal entity with taxpayer numbers and signatures.
    int LegalEntity();
    // A settlement account of the organisation or of a counterparty with its bank.
    int Bank(const QString& name, const QString& town, const QString& corr, const QString& bik);
    int OwnAccount(int bank, const QString& number, const QString& inn, const QString& kpp);
    int PartyAccount(int party, int bank, const QString& number, const QString& inn, const QString& kpp);
    int Party(const QString& name, const QString& inn, const QString& kpp);
    // A currency of the currency book: code, name and classifier code; its id.
    int Currency(const QString& code, const QString& name, const QString& classifier);
    // The id of an account of the chart by its code; 0 when there is none.
    int AccountId(const QString& code);
    // An account of a budget institution's chart, written through the console's chart so that the
    // cached chart and the totals see it at once: its code, whether it is a group, its parent, its
    // source of finance and the books of its first two analytics ("СПРАВОЧНИК.КБК", ...); its id.
    // The activity ("1" active, "2" passive) when given; the books of analytics 3 to 5.
    int ChartAccount(const QString& code, bool group, int parent, const QString& source,
                     const QString& firstBook = QString(), const QString& secondBook = QString(),
                     const QString& activity = QString(), const QStringList& moreBooks = {});
    // An entry of the journal of entries (values by column name, the legal entity and "posted"
    // added), posted into the bookkeeping totals; its id.
    int PostedEntry(QVariantMap values);
    // Writes the document (journal, header, rows).
    int Write(TDocument& doc);
    // Appends a row with the given values (field key -> value).
    void Row(TDocument& doc, int npp, const std::vector<std::pair<const char*, cds::Value>>& values);
    // The folder of the files a test writes (.xls, .pdf).
    QString Out() const;

    QStringList Messages;
    QString Choice;
    QStringList ChoiceLines;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    TDocumentPrinting::TShowHook PreviousHook;
    TPrinted* Capture = nullptr;
    std::map<QString, QString> SavedOptions;
    int EntityId = 0;
};

template <bool Dbf> QTemporaryDir* TPrintSuite<Dbf>::Forms = nullptr;

using TFbPrint = TPrintSuite<false>;
using TDbfPrint = TPrintSuite<true>;

// hledger's output (simplified) for the arguments on a journal of the texts (written to the
// file); ran is false when hledger is missing or fails.
QString HledgerOutput(const QStringList& journal, const QString& file, const QStringList& arguments, bool* ran);
// The first number of a hledger balance output ("-400.00  s:c3" -> -400); 0 when empty.
double HledgerNumber(const QString& output);
// The text pdftotext reads from a PDF (layout kept); empty when poppler is missing.
QString PdfText(const QString& pdf);
// The text pdftotext reads from one page of a PDF (layout kept).
QString PdfPageText(const QString& pdf, int page);
// "Pages:" and "Page size:" of pdfinfo.
QString PdfInfo(const QString& pdf);
// The words of a PDF (pdftotext -bbox) that reach past the right margin of their page (in inches),
// where the page renderer cuts them off: "word (right edge > limit)".
QStringList WordsPastTheRightMargin(const QString& pdf, double marginInches);
// Renders sheet 1 of the book to a PDF with the program's page renderer; the file.
QString RenderPdf(const TF1Book61& book, const QString& folder, const QString& name);
// Saves the book as .xls and reads sheet 1 back with python3-xlrd: rows of "|"-joined cells;
// empty when xlrd is missing (the test then skips).
QStringList XlsRows(TF1Book61& book, const QString& folder, const QString& name);

}  // namespace tPrintFixture

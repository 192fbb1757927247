#pragma once
// A month to close: a legal entity of its own in the shared documents configuration, documents of
// posted entries ("ТИПОВАЯ_ОПЕРАЦИЯ", one entry per row), reference elements with short labels, and
// the month-close document the engine fills, read back as one line per row.

#include "tDocumentFixture.h"

#include "engine/closing/uMonthCloseHRBU.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace tMonthCloseFixture {

// One side of an entry: the account code without its leading blank and analytics labels, and the
// kind of accounting ("НУ", "ПР", "ВР"; empty for accounting).
struct TSide
{
    QString Code;
    QStringList Analytics;
    QString Kind;
};

// A row of a posted document; its entry takes the debit side's kind of accounting on both sides.
struct TLine
{
    TSide Debit, Credit;
    double Sum = 0;
    // The kinds of accounting of the sides ("ПН" ...), empty for none.
    QString KindDt = {}, KindCt = {};
};

class TMonth
{
public:
    // A legal entity of its own (under the imputed-income tax when asked), with further options
    // by column ("ISRNOUSN_" ...).
    TMonth(tDocumentsHost::TDocumentsHost& host, bool envd, const QVariantMap& options = {});
    // A legal entity of its own with the options given ("ISPBU18_", "ISDIRCOST_" ...).
    TMonth(tDocumentsHost::TDocumentsHost& host, const QVariantMap& options);
    tDocumentsHost::TDocumentsHost& Host;
    int LegalEntity = 0;

    // A reference element remembered under a label; its id.
    int Element(const QString& label, const QString& tableKey, const QVariantMap& values);
    int Id(const QString& label) const { return FIds.value(label, 0); }
    // An element of a book made elsewhere known under a label.
    void Remember(const QString& label, const QString& tableKey, int id)
    {
        FIds.insert(label, id);
        FLabels.insert(tableKey + QLatin1Char('#') + QString::number(id), label);
    }
    // The last element of a kind of the book "СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ" remembered under a label.
    void RememberItemOfKind(const QString& label, const QString& kind);
    // Posts a document of the lines on the date; false with a test failure when it is refused.
    bool Post(const QDate& date, const QList<TLine>& lines);
    // A new month-close document of the date (journal record and header, not written).
    std::unique_ptr<TDocument> CloseDocument(const QDate& date);
    // Writes and posts a filled month-close document by the operation given, else by the seeded
    // operation "Закрытие месяца"; false with a test failure when it is refused.
    bool PostClose(TDocument& doc, int operation = 0);
    // The document's rows in order: "Dt <code>(<labels>)[<kind>] Kt <code>(<labels>)[<kind>] <sum>
    // <text>", the analytics that are 0 and the empty kinds left out.
    QStringList Rows(TDocument& doc) const;
    // A row line as Rows writes it.
    static QString Line(const TSide& debit, const TSide& credit, double sum, const QString& text);

private:
    QHash<QString, int> FIds;
    QHash<QString, QString> FLabels;   // by book and id
    int FOperation = 0;
    int FNumber = 0;
    QString Label(int account, int position, int id) const;
};

// A side: code, analytics labels separated by ",", kind.
TSide SideOf(const char* code, const char* analytics = nullptr, const char* kind = nullptr);
// The id of the group of expense kinds of a kind; a test failure when the book has none.
int ExpenseGroupOfKind(const QString& kind);
// December 2024 in tax accounting, posted for the month's legal entity: revenue, labour, rationed
// expenses, deferred expenses in both accountings and differences of every kind (see the
// definition for the figures).
void PostTaxDecember(TMonth& m);
// The rows as lines without their kinds of accounting: the engine's cases check the amounts and
// sides of the steps; the kinds the rows post with are checked through the form.
QStringList WithoutKinds(const QStringList& rows);

// A legal entity on the simplified tax system (and under the imputed-income tax) with the object of
// taxation ("0" income, "1" income less expenses), the date of the transition and further options.
std::unique_ptr<TMonth> SimplifiedTaxEntity(tDocumentsHost::TDocumentsHost& host, const char* usnType, const QDate& transition,
                                            const QVariantMap& options = {});

// The lines of the main window's message list while the object lives.
class TMessages
{
public:
    explicit TMessages(TAppConsole& console);
    ~TMessages();
    QStringList Lines;

private:
    TAppConsole& FConsole;
    std::function<void(const QString&)> FPrevious;
};

// A general option of the configuration ("_ISNU_") set while the object lives, stored.
class TGeneralOptionForAWhile
{
public:
    TGeneralOptionForAWhile(TAppConsole& console, const QString& key, const QString& value);
    ~TGeneralOptionForAWhile();
    bool Ok = false;

private:
    TDnDataSet* FOptions = nullptr;
    QString FKey;
    cds::Value FOld;
};

// An account of the console's chart known by another code while the object lives.
class TAccountCodeForAWhile
{
public:
    TAccountCodeForAWhile(const QString& code, const QString& other);
    ~TAccountCodeForAWhile();
    bool Ok = false;

private:
    TDnDataSet* FChart = nullptr;
};

}  // namespace tMonthCloseFixture

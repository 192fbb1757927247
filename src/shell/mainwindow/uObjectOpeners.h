#pragma once
// Opening an object known only by its table key and id: an element of a reference book (in the
// book's window, or read-only in its element form), a card of a stock or fixed-asset register, a
// register window restricted to one record, and the breakdown of one row of an external report
// into the variables that make up its total. The console's object-opening hooks are pointed at
// these routines (InstallObjectOpeningHooks), so that the spreadsheet window and the protocol open
// objects of subsystems they do not know.

#include <QString>
#include <QStringList>

class QObject;
class TAppConsole;
class TDnDataSet;

void OpenReferenceElement(const QString& tableKey, int id, bool readOnly);
void ShowReferenceElement(const QString& tableKey, int id);
void OpenRegisterElement(const QString& registerKey, int id);
void OpenRegisterAtRecord(const QString& registerKey, int id);
void ShowExternalReportBreakdown(QObject* report, const QString& code);

// Points the console's hooks at the routines above.
void InstallObjectOpeningHooks(TAppConsole& console);

// The element form of a reference book (registered by the element forms' subsystem): kind, book,
// caption, image index; the shown form, or none.
#include <functional>
class QWidget;
using TRefElementFormFactory = std::function<QWidget*(const QString& kind, QObject* book, const QString& caption,
                                                      int imageIndex)>;
TRefElementFormFactory SetRefElementFormFactory(TRefElementFormFactory factory);

// ---- the breakdown of an external report row ----

// What the breakdown reads: the rows of the report form and its variables.
class TBreakdownSource
{
public:
    virtual ~TBreakdownSource() = default;
    // The code of the row the rows data set stands on.
    virtual QString CurrentRowCode() = 0;
    // Moves to the row of the code (case-insensitive); false when there is none.
    virtual bool LocateRow(const QString& code) = 0;
    virtual QString CurrentRowAlgorithm() = 0;
    virtual double CurrentRowTotal() = 0;
    // The breakdown line of the variable of the code; false when there is none.
    virtual bool VariableLine(const QString& code, QString& line) = 0;
};

// The source over the two data sets of the report.
class TDataSetBreakdownSource : public TBreakdownSource
{
public:
    TDataSetBreakdownSource(TDnDataSet* rows, TDnDataSet* variables) : FRows(rows), FVariables(variables) {}
    QString CurrentRowCode() override;
    bool LocateRow(const QString& code) override;
    QString CurrentRowAlgorithm() override;
    double CurrentRowTotal() override;
    bool VariableLine(const QString& code, QString& line) override;

private:
    TDnDataSet* FRows;
    TDnDataSet* FVariables;
};

// One line: four fields, each followed by the character of code 1.
QString BreakdownLine(const QString& description, const QString& total, const QString& id, const QString& account);
// A number as the breakdown writes it: decimal, "." as the separator.
QString BreakdownNumber(double value);

// Appends the lines of an algorithm: "[code]" a variable, "<code>" the lines of another row,
// "+", "-", "*", "/" the operators; everything else is skipped. A row that refers back to a row
// being expanded (directly or through a chain) is skipped, so that the breakdown always ends.
void ExpandBreakdownAlgorithm(const QString& algorithm, QStringList& lines, TBreakdownSource& source);
void ExpandBreakdownAlgorithm(const QString& algorithm, QStringList& lines, TBreakdownSource& source,
                              QStringList& expanding);

// Builds the breakdown workbook and shows it in a spreadsheet window.
void ShowBreakdownSheet(const QStringList& lines, TBreakdownSource& source, const QString& code,
                        const QString& variablesTableKey);

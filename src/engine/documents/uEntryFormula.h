#pragma once
// The amount formula of an entry template: one text over amount variables ("ДОК.СУМ."), flag
// variables ("ВТЧ.НДС."), and predicates on accounting kinds, nomenclature kinds and the accounts
// of the document's side columns. For one record it becomes three texts (amount, currency amount,
// quantity) in which every variable is replaced by a number or by true/false; the console's
// evaluator computes them.
//
// Records are read through TEntryRecord, a snapshot of one row of a document's data set by column
// name, so that the rules run the same over stored documents and over rows built in memory.

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QString>
#include <functional>

// One row of a data set: its columns by name ("SUM_", "IDACCBS_", ...).
class TEntryRecord
{
public:
    QHash<QString, cds::Value> Values;

    bool Has(const QString& column) const { return Values.contains(column); }
    // A missing column reads as null: 0, empty text.
    cds::Value Get(const QString& column) const { return Values.value(column); }
    double Number(const QString& column) const;
    int Id(const QString& column) const;
    QString Text(const QString& column) const;
    // "1" in a one-character flag column.
    bool Flag(const QString& column) const { return Text(column) == QLatin1String("1"); }
    void Set(const QString& column, const cds::Value& value) { Values.insert(column, value); }
};

// What the variables of one formula are read from.
struct TFormulaSources
{
    QString DocumentKind;                     // "БАНКОВСКАЯ_ВЫПИСКА", ...
    QString TemplateLevel;                    // "0" document, "1" row, "2" extra row
    const TEntryRecord* Journal = nullptr;    // the journal record
    const TEntryRecord* Header = nullptr;
    const TEntryRecord* Row = nullptr;        // the current row of the table part (none: no rows)
    const TEntryRecord* Extra = nullptr;      // the current row of the first extra table
    bool RowsHaveVidUch = false;              // the rows have the column VIDUCH_
    bool RowsHaveIdVNom = false;              // the rows have the column IDVNOM_
    QHash<QString, QString> Flags;            // "КРЕДИТ." -> "true", "ТИПОПЕР." -> "0", ...
    bool UsnVatIssued = false;                // legal entity's _ISUSNVNDS_
    bool UsnAdvanceIncome = false;            // legal entity's _ISUSNAV_
    // The stored code of an account ("" when unknown).
    std::function<QString(int accountId)> AccountCode;
    // The _KIND_ of an element of "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"; null text when not found.
    std::function<QString(int kindId)> NomenclatureKind;
};

// A number as formulas carry it: at most 15 significant digits, "." as the separator.
QString FormulaNumber(double value);

// Replaces the variables and predicates of `text` for record `d` (a row or the journal record).
QString SubstituteAmountVariables(const TFormulaSources& sources, const TEntryRecord& d, QString text, bool isRow,
                                  double quantity, double rate, bool inCurrency);

// Evaluates the first side-code predicate `name`="code" of the text against the account's code:
// every occurrence of exactly that predicate becomes "true" or "false".
QString EvaluateAccountPredicate(const QString& name, const QString& accountCode, QString text);

struct TFormulaTexts
{
    QString Amount, Currency, Quantity;
    bool EvaluateQuantity = true;   // false at the extra-row level
};

// The three texts of a template's formula for the current record of its level.
TFormulaTexts PrepareFormulaTexts(const TFormulaSources& sources, const QString& algorithm, double rate,
                                  bool defaultCurrency);

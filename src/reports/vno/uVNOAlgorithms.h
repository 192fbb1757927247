#pragma once
// The algorithms of a reporting form: "<code>" names another algorithm,
// "[code]" a variable; the references become numbers (in keyed evaluation a
// referenced algorithm's own text) and the text goes to the evaluator of the
// console. Data analysis hides detail lines within the tolerance.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QHash>
#include <QString>
#include <map>

class TVNOCalculation;
struct TVNOAlgorithm;

class TVNOAlgorithmEvaluator
{
public:
    explicit TVNOAlgorithmEvaluator(TVNOCalculation& calc) : FCalc(calc) {}

    // Set before the algorithms of a detail line are evaluated: it stays set
    // while every reference to a sectioned variable belongs to an algorithm that
    // leaves out zeros and is 0.
    bool RowSuppressed = false;

    // The value of an algorithm (with a row key: for that detail line); 0 when
    // its condition fails, its text does not evaluate, or it is a data analysis.
    double Evaluate(const TVNOAlgorithm& a, const QString& key);
    bool CheckCondition(const TVNOAlgorithm& a, const QString& key);
    // The detail amounts of a variable in a section: all, or only the positive
    // (">0") or the negative ("<0") ones; only those of the line with a key.
    TMoney SumDetailRows(int variableId, int section, const QString& sign, const QString& key) const;
    // Hides the lines of a section whose relative deviation is within the
    // tolerance (percent).
    void AnalyseDetailRows(const TVNOAlgorithm& a, double delta);

    // "(-5.00)" / "2.50": a variable's amount as the algorithm text takes it.
    static QString VariableText(TMoney value);
    // "(-5)" / "2.5": any other value, up to 15 significant digits.
    static QString NumberText(double value);

private:
    TVNOCalculation& FCalc;
    // The sums of the live detail rows of a variable and section by their key text, made when a
    // keyed sum is first asked for (a detail section asks once per line) and dropped when the data
    // analysis hides rows.
    mutable std::map<std::pair<int, int>, QHash<QString, TMoney>> FKeyedSums;
    // Replaces the algorithm references; false (with a message) when they cannot
    // end.
    bool ReplaceAlgorithms(const TVNOAlgorithm& a, QString& text, const QString& key);
    bool Fail(const TVNOAlgorithm& a, const QString& why);
    bool EvaluateText(const QString& text, double& value) const;
};

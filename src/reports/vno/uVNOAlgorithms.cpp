/*
 * Works out algorithms written as text by replacing references with numbers until a plain
 * expression is left to evaluate. References to other algorithms in <> go first, then variables in
 * []. Without a key the stored totals are used; with a key, variables that belong to a section are
 * summed over the detail rows of that key. An analysing algorithm gives no number but hides detail
 * rows, which later sums then leave out. The keyed sums are cached, so the cache has to be cleared
 * whenever the rows change.
 */
#include "uVNOAlgorithms.h"

#include "reports/vno/uVNOCalculation.h"

#include "shell/console/uAppConsole.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// A keyed expansion may nest algorithms, but never more often than this per
// evaluation, nor beyond this length: past either the references go round in a
// circle.
constexpr int kMaxExpansions = 10000;
constexpr int kMaxTextLength = 1000000;

}  // namespace

// The brackets keep a minus sign apart from an operator before it: 10 less a value of -5 becomes
// 10.00-(-5.00) and not 10.00--5.00.
QString TVNOAlgorithmEvaluator::VariableText(TMoney value)
{
    const QString text = QString::number(MoneyToDouble(value), 'f', 2);
    return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// Keeps up to 15 significant digits where VariableText rounds to two decimals, so a ratio such as
// 1/3 goes in as 0.333333333333333.
QString TVNOAlgorithmEvaluator::NumberText(double value)
{
    const QString text = QString::number(value, 'g', 15);
    return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// The result is always false, so a caller can report and leave in one statement.
bool TVNOAlgorithmEvaluator::Fail(const TVNOAlgorithm& a, const QString& why)
{
    const QString message = QStringLiteral("Алгоритм %1: %2").arg(a.Code, why);
    FCalc.Messages << message;
    if (FCalc.OnMessage)
        FCalc.OnMessage(message);
    return false;
}

bool TVNOAlgorithmEvaluator::EvaluateText(const QString& text, double& value) const
{
    return EvaluateEntryAlgorithm(text, value);
}

// Changes text in place, one distinct reference per round, and replaces an unknown code by 0. Both
// signs must be present for a round to start, so a comparison such as [A]>0 passes through
// untouched.
bool TVNOAlgorithmEvaluator::ReplaceAlgorithms(const TVNOAlgorithm& a, QString& text, const QString& key)
{
    int expansions = 0;
    while (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>'))) {
        const int open = int(text.indexOf(QLatin1Char('<'))), close = int(text.indexOf(QLatin1Char('>')));
        if (close < open)
            return Fail(a, QStringLiteral("знак \">\" стоит раньше \"<\" в тексте \"%1\"").arg(a.Text));
        // Stops circles that do not pass through the algorithm being evaluated, such as B to C and
        // back to B when A is evaluated.
        if (++expansions > kMaxExpansions || text.size() > kMaxTextLength)
            return Fail(a, QStringLiteral("ссылки на алгоритмы образуют цикл"));
        const QString name = text.mid(open + 1, close - open - 1);
        QString replacement = QStringLiteral("0");
        if (const TVNOAlgorithm* r = FCalc.AlgorithmByCode(name)) {
            if (!key.isEmpty()) {
                // All expansion happens in one text, so this also catches a longer way round: A to
                // B and back to A meets A's own code here.
                if (r->Code == a.Code)
                    return Fail(a, QStringLiteral("алгоритм ссылается сам на себя"));
                // The inserted text may hold references of its own, which later rounds expand. The
                // brackets keep it one operand: 2*<A> with the text [X]+[Y] becomes 2*([X]+[Y]).
                replacement = QLatin1Char('(') + r->Text + QLatin1Char(')');
            } else {
                // The stored total is read as it stands, so the referenced algorithm must have
                // been worked out before this one.
                replacement = NumberText(r->Itog);
            }
        }
        text.replace(QLatin1Char('<') + name + QLatin1Char('>'), replacement);
    }
    return true;
}

TMoney TVNOAlgorithmEvaluator::SumDetailRows(int variableId, int section, const QString& sign, const QString& key) const
{
    // The first request for a variable and section sums every key in one pass over the details;
    // later keys are just looked up, and a key without rows gives 0. Nothing here notices a
    // changed row, so whatever alters the rows must clear FKeyedSums.
    if (!key.isEmpty() && sign.isEmpty()) {
        const std::pair<int, int> slot{variableId, section};
        auto it = FKeyedSums.find(slot);
        if (it == FKeyedSums.end()) {
            QHash<QString, TMoney> sums;
            for (const auto& [k, row] : FCalc.Details)
                if (row.NumSect == section && row.IdVar == variableId && !row.Hidden)
                    sums[row.KeyText()] += row.Sum;
            it = FKeyedSums.emplace(slot, std::move(sums)).first;
        }
        return it->second.value(key);
    }
    TMoney sum = 0;
    for (const auto& [k, row] : FCalc.Details) {
        if (row.NumSect != section || row.IdVar != variableId || row.Hidden)
            continue;
        if (!key.isEmpty() && row.KeyText() != key)
            continue;
        // For rows of 5, -3 and 4 an empty sign gives 6, ">0" gives 9 and "<0" gives -3. Another
        // sign adds nothing.
        if (sign.isEmpty())
            sum += row.Sum;
        else if (sign == QLatin1String(">0"))
            sum += row.Sum > 0 ? row.Sum : 0;
        else if (sign == QLatin1String("<0"))
            sum += row.Sum < 0 ? row.Sum : 0;
    }
    return sum;
}

bool TVNOAlgorithmEvaluator::CheckCondition(const TVNOAlgorithm& a, const QString& key)
{
    QString text = a.Condition;
    if (!ReplaceAlgorithms(a, text, key))
        return false;
    while (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
        const int open = int(text.indexOf(QLatin1Char('['))), close = int(text.indexOf(QLatin1Char(']')));
        if (close < open)
            return Fail(a, QStringLiteral("знак \"]\" стоит раньше \"[\" в условии"));
        const QString name = text.mid(open + 1, close - open - 1);
        double value = 0;
        if (const TVNOVariable* v = FCalc.VariableByCode(name))
            value = MoneyToDouble(!key.isEmpty() && v->NumSect != 0 ? SumDetailRows(v->Id, v->NumSect, QString(), key)
                                                                    : v->Itog);
        text.replace(QLatin1Char('[') + name + QLatin1Char(']'), NumberText(value));
    }
    double result = 0;
    // Only a result of exactly 1 counts as met; an expression that cannot be evaluated counts as
    // not met.
    return EvaluateText(text, result) && result == 1.0;
}

double TVNOAlgorithmEvaluator::Evaluate(const TVNOAlgorithm& a, const QString& key)
{
    if (a.IsAnaliz) {
        AnalyseDetailRows(a, FCalc.Journal.Delta);
        return 0;
    }
    // For an IsSum algorithm the condition is not an expression but the sign filter handed to
    // SumDetailRows below.
    if (!a.Condition.isEmpty() && !a.IsSum && !CheckCondition(a, key))
        return 0;
    QString text = a.Text;
    // This has to come before the variables, because the algorithm texts put in for a key bring
    // their own [] references.
    if (!ReplaceAlgorithms(a, text, key))
        return 0;
    while (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
        const int open = int(text.indexOf(QLatin1Char('['))), close = int(text.indexOf(QLatin1Char(']')));
        if (close < open) {
            Fail(a, QStringLiteral("знак \"]\" стоит раньше \"[\" в тексте \"%1\"").arg(a.Text));
            return 0;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        TMoney value = 0;
        if (const TVNOVariable* v = FCalc.VariableByCode(name)) {
            if (a.IsSum) {
                value = SumDetailRows(v->Id, v->NumSect, a.Condition, QString());
            } else if (!key.isEmpty() && v->NumSect != 0) {
                value = SumDetailRows(v->Id, v->NumSect, QString(), key);
                // Once false, the flag stays false, so the caller must set it to true beforehand.
                // With IsNonOl, sums of 0 and 0 leave it true, while 0 and 7 clear it.
                if (RowSuppressed)
                    RowSuppressed = a.IsNonOl && value == 0;
            } else {
                value = v->Itog;
            }
        }
        text.replace(QLatin1Char('[') + name + QLatin1Char(']'), VariableText(value));
    }
    double result = 0;
    return EvaluateText(text, result) ? result : 0;
}

void TVNOAlgorithmEvaluator::AnalyseDetailRows(const TVNOAlgorithm& a, double delta)
{
    FKeyedSums.clear();
    if (a.NumSect == 0 || a.Text.isEmpty())
        return;
    QStringList references;
    for (int from = 0;;) {
        const int open = int(a.Text.indexOf(QLatin1Char('['), from));
        const int close = open < 0 ? -1 : int(a.Text.indexOf(QLatin1Char(']'), open));
        if (close < 0)
            break;
        const QString name = a.Text.mid(open + 1, close - open - 1);
        if (!references.contains(name))
            references << name;
        from = close + 1;
    }
    QSet<QString> distinct;
    for (const auto& [k, row] : FCalc.Details)
        if (row.NumSect == a.NumSect && !row.Hidden)
            distinct.insert(row.KeyText());
    QStringList keys(distinct.begin(), distinct.end());
    std::sort(keys.begin(), keys.end());
    if (references.isEmpty() || keys.isEmpty())
        return;
    // Every key starts as hidden and has to earn its place in the loop below.
    QSet<QString> hidden(keys.begin(), keys.end());
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        QString expression = a.Text;
        const int slash = int(a.Text.indexOf(QLatin1Char('/')));
        QString denominator = slash < 0 ? QString() : a.Text.mid(slash + 2).trimmed();
        for (const QString& name : references) {
            double value = 0;
            if (const TVNOVariable* v = FCalc.VariableByCode(name))
                value = MoneyToDouble(SumDetailRows(v->Id, a.NumSect, QString(), keys[i]));
            const QString ref = QLatin1Char('[') + name + QLatin1Char(']');
            expression.replace(ref, NumberText(value));
            denominator.replace(ref, NumberText(value));
        }
        // A key stays visible only if its denominator is not 0 and the size of its result exceeds
        // delta / 100. With a delta of 5, results of 0.06 and -0.06 stay and 0.04 is hidden. A
        // text without a slash has no denominator, so all its keys are hidden.
        double d = 0, e = 0;
        if (!denominator.isEmpty() && EvaluateText(denominator, d) && d != 0 && EvaluateText(expression, e) &&
            std::fabs(e) > delta / 100.0)
            hidden.remove(keys[i]);
    }
    // Rows are marked only after all keys are judged, so the sums cached during the loop stay
    // valid throughout it.
    for (auto& [k, row] : FCalc.Details)
        if (row.NumSect == a.NumSect && hidden.contains(row.KeyText()))
            row.Hidden = true;
    // The cached sums still include the rows just hidden, so they must not reach later
    // evaluations.
    FKeyedSums.clear();
}

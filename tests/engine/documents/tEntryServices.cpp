/*
 * Counts every evaluation request before passing it to the console's evaluator, so failed formulas
 * count too, and builds records one column at a time.
 */
#include "tEntryServices.h"

#include "shell/console/uAppConsole.h"

namespace tEntryServices {

bool TTestServices::Evaluate(const QString& text, double& value)
{
    ++Evaluations;
    return EvaluateEntryAlgorithm(text, value);
}

TEntryRecord Rec(std::initializer_list<std::pair<const char*, cds::Value>> values)
{
    TEntryRecord r;
    for (const auto& [column, value] : values)
        r.Set(QString::fromLatin1(column), value);
    return r;
}

}  // namespace tEntryServices

#pragma once
// The function table of the formula evaluator: one-argument functions looked up by their exact
// name (the evaluator passes names in capitals).

#include <QString>

using TUserFunction = long double (*)(long double);

// The function of that name, or nullptr when the table has none.
TUserFunction FindUserFunction(const QString& name);

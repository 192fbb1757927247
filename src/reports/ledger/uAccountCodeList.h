#pragma once
// The sorted lists of account codes that the ledger forms build their run-time columns from.

#include <QStringList>

// Adds the code to the sorted list unless the list holds it already.
void AddAccountCode(QStringList& list, const QString& code);

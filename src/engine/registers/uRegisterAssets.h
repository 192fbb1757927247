#pragma once
// Column sets of fixed-asset posting: the value set a row sets or adds on its card, and the
// attribute set the card takes over from the row.

#include <QStringList>

const QStringList& AssetValueColumns();
const QStringList& AssetAttributeColumns();

#pragma once
// The element form of an item of nomenclature and of materials (TR0202RefForm): the common data,
// the prices of the six price types and the additional data. The choice of the item's kind follows
// its type (groups and the kinds of that type); materials have no type, planned cost, trade margin
// or weight factor.

#include "windows/elementforms/uElementForms.h"

class QLabel;
class TRefChoiceFrame;

class TR0202RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0202RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // True for the materials' book.
    bool Materials() const;
    // The kind choice narrowed to groups and the kinds of the record's type; a kind the narrowed
    // choice no longer holds is replaced in the record by the one the choice now stands on.
    void ApplyKindFilter();
    // The captions of the price rows: the names of the console's price types.
    void ShowPriceTypeNames();
    // The type left: the kind choice follows it.
    void ctDBRadioGroupKindExit();

    QLabel* PriceCaption(int n) const;

private:
    void BuildPrices();
};

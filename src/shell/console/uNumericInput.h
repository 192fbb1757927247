#pragma once
// Live formatting of numbers while they are typed into a number field: float fields with a fixed
// number of decimals show thousand separators and all their decimals as the user types, the caret
// staying behind the digit just typed; values above the field's maximum or below its minimum are
// cut back at the caret. Fields whose name begins with "IDACC" (accounts) are left alone.

#include <QChar>
#include <QString>

#include <optional>

class QLineEdit;
namespace cds { class Field; }

struct TNumericFieldInfo
{
    QString Name;
    bool IsFloat = false;
    int Precision = 15;   // decimals of a float field; 15: as many as needed
    std::optional<double> Minimum, Maximum;
};

struct TNumericInputState
{
    QString Text;
    int Caret = 0;
};

// The text and caret after a key was typed, with the separators given (the user's).
TNumericInputState FormatNumericText(const TNumericInputState& input, const TNumericFieldInfo& field, QChar decimal,
                                     QChar thousands);
// A number with thousand separators and the decimals given.
QString FormatNumberWithSeparators(double value, int decimals, QChar decimal, QChar thousands);

// The field description of a data set field.
TNumericFieldInfo NumericFieldInfo(const cds::Field& field);
// Reformats an edit (a data-aware edit or a grid's cell editor) bound to the field, with the
// separators the data set reads back; nothing when the text was not changed by the user.
void FormatNumericInput(QLineEdit* edit, const cds::Field* field);

/*
 * Turns cell error codes into their display texts and back, both through the one table in
 * ErrorText, and builds the engine's exception.
 */
#include "platform/workbook/uF1Types.h"

#include <utility>

QString F1::ErrorText(CellError e)
{
    switch (e) {
    case CellError::Null: return QStringLiteral("#NULL!");
    case CellError::Div0: return QStringLiteral("#DIV/0!");
    case CellError::Value: return QStringLiteral("#VALUE!");
    case CellError::Ref: return QStringLiteral("#REF!");
    case CellError::Name: return QStringLiteral("#NAME?");
    case CellError::Num: return QStringLiteral("#NUM!");
    case CellError::NA: return QStringLiteral("#N/A");
    case CellError::None: break;
    }
    return QString();
}

F1::CellError F1::ErrorFromText(const QString& text)
{
    // Needs the codes from Null to NA to stay contiguous: "#n/a" matches at the last step, i = 7.
    for (int i = int(CellError::Null); i <= int(CellError::NA); ++i)
        if (text.compare(ErrorText(CellError(i)), Qt::CaseInsensitive) == 0)
            return CellError(i);
    return CellError::None;
}

// The base class gets a UTF-8 copy for what().
EF1Error::EF1Error(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

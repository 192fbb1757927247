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
    for (int i = int(CellError::Null); i <= int(CellError::NA); ++i)
        if (text.compare(ErrorText(CellError(i)), Qt::CaseInsensitive) == 0)
            return CellError(i);
    return CellError::None;
}

TF1Range TF1Range::Make(int r1, int c1, int r2, int c2)
{
    if (r1 == -1 || r2 == -1) {
        r1 = 1;
        r2 = F1::MaxRow;
    }
    if (c1 == -1 || c2 == -1) {
        c1 = 1;
        c2 = F1::MaxCol;
    }
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    return TF1Range(r1, c1, r2, c2);
}

EF1Error::EF1Error(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message)
{
}

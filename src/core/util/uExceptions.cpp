/*
 * Converts the error text to UTF-8 at construction, so what() merely returns stored bytes.
 */
#include "core/util/uExceptions.h"

// FMessage must stay declared before FUtf8, which is made from it.
EDnError::EDnError(QString message)
    : FMessage(std::move(message)), FUtf8(FMessage.toUtf8())
{
}

EDnError::~EDnError() = default;

const char* EDnError::what() const noexcept
{
    return FUtf8.constData();
}

const char* EAbort::what() const noexcept
{
    return "Operation aborted";
}

void Abort()
{
    throw EAbort();
}

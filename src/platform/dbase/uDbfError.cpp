/*
 * Defines the fixed engine texts and builds EDbfError, whose what() is UTF-8 text with a given
 * file name on a second line, while Message() stays without it.
 */
#include "platform/dbase/uDbfError.h"

namespace dbase {

const char* const DbfMsgIndexMissing = "Index does not exist.";
const char* const DbfMsgKeyViolation = "Key violation.";
const char* const DbfMsgFileLocked = "File is locked.";

EDbfError::EDbfError(int code, const QString& message, const QString& fileName)
    : std::runtime_error((fileName.isEmpty() ? message : message + QStringLiteral("\r\nФайл: ") + fileName)
                             .toStdString()),
      FCode(code), FMessage(message), FFileName(fileName)
{
}

} // namespace dbase

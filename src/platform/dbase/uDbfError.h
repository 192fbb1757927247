#pragma once
// Errors of the dBASE layer. Each carries the engine code the data layer reacts to
// (the retried load errors, the key violation, the missing index) and the file it is about.
#include <QString>
#include <stdexcept>

namespace dbase {

enum TDbfErrorCode : int {
    dbeNone = 0,
    dbeTooManyLocks = 9485,      // "Too many record locks on table."
    dbeNoMemory = 9473,          // "Insufficient memory for this operation."
    dbeFileLocked = 10245,       // "File is locked."
    dbeKeyViolation = 9729,      // "Key violation."
    dbeIndexMissing = 10021,     // "Index does not exist."
    dbeRecordChanged = 10259,    // the row to change is no longer there as it was read
    dbeCorrupt = 12029,          // damaged or truncated file
    dbeNotFound = 10024,         // table or file does not exist
    dbeIo = 10243,               // read or write failed
    dbeValue = 9733,             // value does not fit its field
    dbeSyntax = 10501,           // statement or expression not understood
    dbeField = 10510             // field not found
};

class EDbfError : public std::runtime_error
{
public:
    EDbfError(int code, const QString& message, const QString& fileName = QString());
    int Code() const { return FCode; }
    const QString& Message() const { return FMessage; }
    const QString& FileName() const { return FFileName; }

private:
    int FCode;
    QString FMessage;
    QString FFileName;
};

// The fixed engine texts the data layer looks for.
extern const char* const DbfMsgIndexMissing;   // "Index does not exist."
extern const char* const DbfMsgKeyViolation;   // "Key violation."
extern const char* const DbfMsgFileLocked;     // "File is locked."

} // namespace dbase

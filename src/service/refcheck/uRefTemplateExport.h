#pragma once
// The export of a template set: every book of the catalogue marked ISSHABLON_ = "1" written as
// "<folder><CODE_>.CDS" in the data layer's file-table format (the rows the book's aggregate
// selects; every enumeration value for the book of enumerations; the chart of accounts from the
// database, not the user's copy). Each file is written under a temporary name and put in place
// only when it is complete, so that a broken run never leaves a half-written book behind.

#include <QString>
#include <QStringList>

#include <functional>

namespace RefTemplates {

// The current user's template folder (option "_PATHRDIST_") ending with a separator; "/" alone
// when the option is empty.
QString TemplateFolder();

struct TExportProgress
{
    int Done = 0;
    int Total = 0;
    QString Book;   // the book's table key
};

// Writes the set into the folder. False with the message (the folder missing, a book that could
// not be read or written) in error; the files written before stay in place.
bool ExportTemplates(const QString& folder, QString* error,
                     const std::function<void(const TExportProgress&)>& progress = {});

}  // namespace RefTemplates

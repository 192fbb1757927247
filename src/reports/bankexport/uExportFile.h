#pragma once

// The file an export run writes: every text converted to the run's code page, kept in a
// temporary file beside the target and put in its place only when the whole run succeeded, so
// that a failed run leaves the old file (or none), never a half one.

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace BankExport {

// The text in the export code page: windows-1251 for "Windows" (and any other name), cp866 for
// "DOS". Characters the page lacks go through a fixed table of replacements (quotation marks,
// dashes); *lossy is set when some remained that the page cannot hold.
QByteArray ToExportCodePage(const QString& text, const QString& codePage, bool* lossy = nullptr);

class TExportFile
{
public:
    explicit TExportFile(const QString& codePage);
    ~TExportFile();

    // Starts the temporary file beside fileName; an error text when it cannot be written.
    QString Open(const QString& fileName);
    bool IsOpen() const { return FFile != nullptr; }
    const QString& FileName() const { return FFileName; }
    const QString& CodePage() const { return FCodePage; }

    // The document the following texts belong to, named in the warnings.
    void SetCurrentDocument(const QString& name) { FDocument = name; }

    // A line ended by CR LF; a text written as it is.
    void Line(const QString& text);
    void Text(const QString& text);

    // Puts the file in place of the old one; an error text when that failed (the old file stays).
    QString Commit();
    // Drops what was written; the old file stays.
    void Discard();

    // A message about the current document for the run's message list (each text once).
    void Warn(const QString& message);

    // Documents with characters the code page could not hold, one message each.
    const QStringList& Warnings() const { return FWarnings; }

private:
    QString FCodePage;
    QString FFileName;
    QString FDocument;
    std::unique_ptr<QSaveFile> FFile;
    QByteArray FBuffer;
    QStringList FWarnings;
    void Flush();
};

}  // namespace BankExport

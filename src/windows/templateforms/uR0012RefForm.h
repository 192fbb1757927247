#pragma once
// The element form of the catalogue of print forms: a spreadsheet template named by the entry's
// code (".vts" in the forms folder) with its owner, a document kind with a print-form kind, a
// reference book, or a report. It opens the template in the spreadsheet editor in design mode with
// the names its owner declares, creates a new template (for a book one column per chosen field),
// previews a book's print as a tree, and renames the template file when the code changes, in one
// step with the entry's save.

#include "core/data/uDnCustomAggregate.h"
#include "windows/elementforms/uElementForms.h"

#include <QPointer>

class DnF1Book;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class TDnCustomAggregate;
class TRefChoiceFrame;

class TR0012RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0012RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TR0012RefForm() override;

    static bool Serves(const QString& formClass);
    static void Describe();

    // The print-form kinds a document kind offers, in order (any other kind: the kind itself).
    static QStringList PrintFormKinds(const QString& documentKind);
    // True when a code can name a template file: a plain file name inside the forms folder (no
    // separator, "..", drive or absolute path, no character that file names cannot carry).
    static bool IsTemplateCode(const QString& code);
    // The template file of a code (".vts", or a file whose name differs only in case); empty for a
    // code that cannot name one or without a forms folder.
    static QString TemplateFile(const QString& code);
    // A book's print under the template of a code, output as a tree titled by the text (the rows
    // read with the names of what they refer to, owned by the workbook); none when the book or the
    // template is missing (the user was told).
    static DnF1Book* PreviewBook(QObject* owner, const QString& templateCode, const QString& bookKey, const QString& title);
    // True when the template file reads; otherwise the user is told why (nothing opens then).
    static bool TemplateReadable(const QString& file);

    QAction* cmdOpenShablon = nullptr;
    QAction* CmdMakeShablon = nullptr;
    QAction* cmdPreview = nullptr;
    QComboBox* ctDBComboBoxType = nullptr;
    QComboBox* ctDBComboBoxTypeForm = nullptr;
    QLineEdit* ctDBEditKind = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameRef = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDoc = nullptr;
    QGroupBox* ctPanelDoc = nullptr;
    QGroupBox* ctPanelREP = nullptr;

    // The code whose template file is known to exist (empty: none).
    QString FTemplateCode;
    // The aggregate of the owner made for template work (none until a template command needs it).
    TDnCustomAggregate* SampleAggregate() const { return FSample; }

    void RebuildFormKinds();
    void cmdOpenShablonExecute();
    void CmdMakeShablonExecute();
    void cmdPreviewExecute();
    bool cmdWriteExecute() override;
    bool CanWrite() override;
    void ApplicationEvents1Idle() override;

    // The owner type shown ("", "Документ", "Справочник", "Отчет").
    QString OwnerType() const;

    // Makes the sample aggregate when none exists (lookups of every column for a new book
    // template) and declares its names; false when the owner gives none.
    bool MakeSample(bool allLookups);

private:
    void FreeSample();
    // The print key of the owner: the print-form kind of a document, the template code otherwise.
    QString PrintKey() const;
    // The table key of a row of a book by its id (the catalogue of books, the document kinds).
    static QString RowKind(const QString& tableKey, int id);
    QString ChosenBookKey() const;
    QString ChosenDocumentKind() const;
    // The new template of the code: a book's columns, or an empty sheet for the other owners.
    bool WriteNewTemplate(const QString& path);

    QPointer<TDnCustomAggregate> FSample;
    // What the sample was made for: owner type, book or document kind id.
    QString FSampleOwner;
    int FSampleRef = 0;
    int FSampleDoc = 0;
    int FDocId = -1;          // the document kind the print-form kinds were built for
    QString FDocKind;
    // The rename of this write (old and new file) until the save is known.
    QString FRenamedFrom, FRenamedTo, FRenamedCode;
};

#pragma once
// The element form of an external reporting form: its template (named by the code's part after
// the first "_") opened in the spreadsheet editor in design mode with the form's names, the
// default account lists of the forms that replace the template's account, and the copy of the
// variables and algorithms of another reporting form into this one.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QCheckBox;
class TVNOReport;

class TR0020RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0020RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);
    static void Describe();

    // The template name of a code: the text after its first "_" (at most 100 characters), the
    // code itself without "_".
    static QString TemplateNameOf(const QString& code);
    // The replacement accounts by the general option of the 201.35 account.
    static QString DefaultAccounts(bool ifin05);
    // Copies the rows of a book owned by one form to another (new ids, the owner replaced),
    // applying whenever more than 50 rows wait; the number copied, -1 when the data layer failed.
    // applied collects the number of rows each apply wrote.
    static int CopyFromTemplateForm(int sourceId, int targetId, const QString& tableKey, QList<int>* applied = nullptr);

    QString TemplateName() const;

    QAction* cmdOpenShablon = nullptr;
    QAction* cmdAcc = nullptr;
    QAction* cmdMakeAlgoritmFromShablon = nullptr;
    QCheckBox* ctCheckBoxAlg = nullptr;
    QCheckBox* ctCheckBoxVar = nullptr;
    QString FTemplateName;
    TVNOReport* FReport = nullptr;

    // Opens the template in design mode; false (with a message) when it cannot.
    bool cmdOpenShablonExecute();
    void cmdAccExecute();
    // Copies the checked books; false (with a message) when nothing could be copied.
    bool cmdMakeAlgoritmFromShablonExecute();
    void ApplicationEvents1Idle() override;

private:
    bool TemplateExists() const;
};

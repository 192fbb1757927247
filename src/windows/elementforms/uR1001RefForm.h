#pragma once
// The budget classification code (КБК) of "СПРАВОЧНИК.КБК" and "СПРАВОЧНИК.КБК_ПОЛУЧАТЕЛИ": the code
// is composed of the codes of its parts chosen from the classifiers (the administrator, then by the
// kind of classification the section, target item and kind of expense, or the kind of income, or
// the source of internal or external financing), each part's name shown beside it. A code whose
// characters other than blanks are not 17 is refused.

#include "windows/elementforms/uElementForms.h"

class QLabel;

class TR1001RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR1001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The code that is never rebuilt or checked: twenty zeros.
    static const QString& ZeroCode();
    // Whether a code has 17 characters other than blanks.
    static bool HasKbkLength(const QString& code);

    // Shows the part frames of the chosen kind.
    void ctDBRadioGroupVidKlassChange();
    // The code from the chosen parts, into the record; the names of the parts shown.
    void BuildCode();

protected:
    bool CheckBeforeWrite() override;

private:
    QString Kind() const;
};

#pragma once
// The form of one access right (a row of "СПРАВОЧНИК.ПРАВА_ДОСТУПА"): the protected object's code
// and name shown, only the read and change flags edited. Only users with full rights write it.

#include "windows/elementforms/uElementForms.h"

class TR0026RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0026RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The refusal of a rights book's write for a user without full rights.
    static QString NoRightsText() { return QStringLiteral("Недостаточно прав для изменения прав доступа!"); }
    // False (after the message) when the user may not write a rights book and the record could be
    // written; shared by the rights and the rights-template forms.
    static bool MayWriteRights(TDnDataSet* set);

protected:
    bool CheckBeforeWrite() override;
};

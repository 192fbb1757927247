#include "windows/elementforms/uR0026RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"

#include <QCheckBox>
#include <QLineEdit>

TR0026RefForm::TR0026RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The object is the template's: only the two flags are this right's own.
    ctDBEditCode->setEnabled(false);
    ctDBEditDescr->setEnabled(false);
    // A press already counts as a change, before the flag reaches the record.
    for (const char* name : {"ctDBCheckBoxRead", "ctDBCheckBoxWrite"})
        if (auto* box = Control<QCheckBox>(name))
            connect(box, &QCheckBox::pressed, this, [this] { MarkModified(); });
}

bool TR0026RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0026RefForm");
}

bool TR0026RefForm::MayWriteRights(TDnDataSet* set)
{
    if (!set || set->ctClientDataSet1->ReadOnly() || UserHasFullRights())
        return true;
    ShowMessageBox(NoRightsText(), QStringLiteral("Контроль данных"), MB_ICONERROR);
    return false;
}

bool TR0026RefForm::CheckBeforeWrite()
{
    if (!MayWriteRights(FReference ? FReference->MainDataSet : nullptr))
        return false;
    return TDataElementRefForm::CheckBeforeWrite();
}

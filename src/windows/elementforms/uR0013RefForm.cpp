/*
 * Sets up the form for operations of table rows: account choices accept groups, and buttons beside
 * the account lists open a dialog. A button passes its tag to the command, which turns it into a
 * column name and hands that to the shared account dialog. The tags are thus the only link between
 * the buttons and the record's columns.
 */
#include "windows/elementforms/uR0013RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TR0013RefForm::TR0013RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // A synthetic account with its sub-accounts may be chosen as well as a leaf account.
    for (const char* name : {"ctRefChoiceFrameFltrAccount", "ctRefChoiceFrameCorFltrAccount", "ctRefChoiceFrameDopFltrAccount",
                             "ctRefChoiceFrameNUFltrAccount"})
        if (auto* frame = Control<TRefChoiceFrame>(name)) {
            // Both the frame and its reference carry the flag; the reference is tested because it
            // may be null.
            frame->IncludeGroup = true;
            if (frame->Reference)
                frame->Reference->IncludeGroups(true);
            if (frame->ctSpeedButtonRefElement)
                frame->ctSpeedButtonRefElement->hide();
        }
    // The analytics frames hold the account choice as an inner frame, which may be missing.
    for (const char* name : {"ctAnalitFrameBS", "ctAnalitFrameKS", "ctAnalitFrameDS", "ctAnalitFrameNS"})
        if (auto* frame = Control<TAnalitFrame>(name); frame && frame->ctAccountFrame) {
            frame->ctAccountFrame->IncludeGroup = true;
            if (frame->ctAccountFrame->Reference)
                frame->ctAccountFrame->Reference->IncludeGroups(true);
        }

    // The lists of admissible accounts: a "..." button beside each edit.
    cmdSelectAccounts = new QAction(QStringLiteral("Выбрать счета"), this);
    cmdSelectAccounts->setObjectName(QStringLiteral("cmdSelectAccounts"));
    AddAccountListButtons([this](int tag) { cmdSelectAccountsExecute(tag); });
    ctPageControl->setCurrentIndex(0);
}

bool TR0013RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0013RefForm");
}

QString TR0013RefForm::AccountListColumn(int tag)
{
    // The order is fixed by the button tags: tag 1 gives "_ACCDOBS_" and tag 4 "_ACCDONS_". The
    // range test keeps tags such as 0 or 5 from reading outside the array.
    static const char* const sides[] = {"BS_", "KS_", "DS_", "NS_"};
    return tag >= 1 && tag <= 4 ? QStringLiteral("_ACCDO") + QLatin1String(sides[tag - 1]) : QString();
}

void TR0013RefForm::cmdSelectAccountsExecute(int tag)
{
    ChooseAccountList(AccountListColumn(tag));
}

/*
 * Connects the control-ratio check to the places that start it by filling their route functions.
 * One route brings up the window and sets its institution; the other two call CheckVNORatios
 * directly, without a window or a cancel flag. RegisterVNOCheck must run before any of these
 * routes is used.
 */
#include "windows/vnocheck/uVNOCheckRegistration.h"

#include "core/util/uWindowNames.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"
#include "reports/vno/uVNORatioCheck.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/journals/uInterchange.h"
#include "windows/vnocheck/uVNOCheckFrom.h"

void RegisterVNOCheck()
{
    VNOCheck::TVNOCheckForm::Register();
    // One window at a time: an open one comes to the front and takes the document's institution.
    ::TVNOCheckForm::Route() = [](const QString& caption, int counterpartyId) {
        const QString name = QString::fromLatin1(VNOCheck::TVNOCheckForm::WindowName);
        QWidget* window = nullptr;
        // An empty result means an open window was activated, so it is only looked up; any other
        // result leads to a new one.
        if (ActivateOpenWindow(QString(), QString(), QString(), QString(), name).isEmpty())
            window = FindMDIChildHandle(name, false);
        else
            window = MDIFormFactory().CreateForm(QStringLiteral("TVNOCheckForm"), AppConsole(), caption, -1, name, name,
                                                 QString());
        // Null both for a missing window and for one of another class; the caller then gets false.
        auto* form = qobject_cast<VNOCheck::TVNOCheckForm*>(window);
        if (!form)
            return false;
        form->SetCounterparty(counterpartyId);
        return true;
    };
    VNOJournalCheckRoute() = [] {
        CheckVNORatios(0, 0, 0, 0, QDate(), QDate(), nullptr, nullptr, false, true, false, nullptr);
    };
    // The reader of interchange files relies only on the workbook shown.
    Interchange::TLoadDocument::CheckRatiosRoute() = [](int firstForm, int secondForm, TDocument* first, TDocument* second,
                                                        int institution) {
        // The check reads the rows of both documents, so a missing document or row set ends the
        // call silently.
        if (!first || !second || !first->Rows || !second->Rows)
            return;
        CheckVNORatios(firstForm, secondForm, 1, institution, QDate(), QDate(), first->Rows, second->Rows, true, false,
                       false, nullptr);
    };
}

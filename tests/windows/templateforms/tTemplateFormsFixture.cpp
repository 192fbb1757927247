/*
 * Opens, alters and closes element forms for the tests of template forms. SetUpRows comes first,
 * because it registers the forms that OpenElementForm then asks a book's list to open. SetRecord
 * changes the opened form's record, and CloseBoth drops the form before its list.
 */
#include "windows/templateforms/tTemplateFormsFixture.h"

#include "core/references/uReferenceCustom.h"
#include "windows/elementforms/uElementForms.h"
#include "reports/workbook/uTableEditorForm.h"

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace tTemplateFormsFixture {

void TTemplateFormsSuite::SetUpRows(const QStringList& inserts, bool& done)
{
    if (!Config || !Config->Failure.isEmpty())
        GTEST_SKIP() << "no configuration";
    RegisterElementForms();
    RegisterTemplateForms();
    TTableEditorForm::Register();
    // The flag belongs to the caller, so rows with fixed ids are inserted once although the set-up
    // runs before each test.
    if (!done && !inserts.isEmpty())
        Config->Exec(inserts);
    done = true;
}

QWidget* TTemplateFormsSuite::OpenElementForm(const QString& key, TReferenceForm*& list, int id,
                                              const std::function<void(TReference*)>& configure)
{
    list = OpenBook(key, configure);
    if (!list)
        return nullptr;
    if (id) {
        EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        // The cursor was moved in code, so the list's change handler is called before OpenElement.
        list->ctListDataSourceDataChange();
    }
    return list->OpenElement(id ? 1 : 4);
}

void TTemplateFormsSuite::SetRecord(TCustomElementRefForm* form, const QString& key, const cds::Value& value)
{
    TDnDataSet* set = form->FReference->MainDataSet;
    set->Edit();
    set->SetFieldValue(key, value, true);
    set->Post();
    form->LoadControls();
    form->MarkModified();
}

void TTemplateFormsSuite::CloseBoth(QWidget* form, QWidget* list)
{
    if (form) {
        // IDNO answers a question to save; an unused answer is discarded below.
        TScriptedMessageBoxes boxes{IDNO};
        form->close();
        RunCloseQueue();
        boxes.DiscardPending();
    }
    if (list)
        list->close();
    RunCloseQueue();
    Flush();
}

}  // namespace tTemplateFormsFixture

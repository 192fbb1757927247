#pragma once
// The suite of the template and reporting forms: the reference-window fixture with the common
// element forms and these forms registered, and the steps every test of a form takes (open an
// element from its book's window, change the record as a choice would, close without saving).

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "windows/elementforms/uCustomElementRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/templateforms/uTemplateForms.h"

#include <functional>

namespace tTemplateFormsFixture {

class TTemplateFormsSuite : public tReferencesFixture::TReferencesSuite
{
protected:
    // Skips without a configuration; registers the forms; runs the inserts once per program.
    void SetUpRows(const QStringList& inserts, bool& done);

    // The element form of a row (id 0: a new element) opened from its book's window.
    template <class Form>
    static Form* OpenElementOf(const QString& key, TReferenceForm*& list, int id,
                               const std::function<void(TReference*)>& configure = {})
    {
        return qobject_cast<Form*>(OpenElementForm(key, list, id, configure));
    }
    static QWidget* OpenElementForm(const QString& key, TReferenceForm*& list, int id,
                                    const std::function<void(TReference*)>& configure);
    // Sets a column of the form's record as a choice would, and shows it.
    static void SetRecord(TCustomElementRefForm* form, const QString& key, const cds::Value& value);
    // Closes the form (not saving) and its list.
    static void CloseBoth(QWidget* form, QWidget* list);
};

}  // namespace tTemplateFormsFixture

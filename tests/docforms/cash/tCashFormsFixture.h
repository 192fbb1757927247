#pragma once
// What the cash-desk form tests share: the documents configuration with the document form factory
// and the cash forms installed, a legal entity of the suite, a counterparty made on demand and a
// form opened for a document.

#include "docforms/cash/uCashFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "core/util/uMessageBox.h"

#include <QApplication>
#include <QPointer>

namespace tCashFormsFixture {

using tDocumentFixture::TDocumentsSuite;

// Over the documents configuration, or over a suite built on it (the print suite).
template <bool Dbf, typename Base = TDocumentsSuite<Dbf>>
class TCashFormsSuite : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        RegisterDocumentForms();
        RegisterCashForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
        // A message box the test does not script is a failure, not a wait.
        Unexpected = std::make_unique<TScriptedMessageBoxes>();
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        Unexpected.reset();
        Base::TearDown();
    }
    std::unique_ptr<TScriptedMessageBoxes> Unexpected;

public:
    // A legal entity of its own for each caller that asks with a new name.
    int Entity(const QString& name)
    {
        static QHash<QString, int> entities;
        const QString key = name + (Dbf ? QStringLiteral("/dbf") : QStringLiteral("/fb"));
        if (!entities.contains(key))
            entities.insert(key, this->Host().AddLegalEntity(name.left(3) + QLatin1Char('-'), QString()));
        return entities.value(key);
    }
    int Counterparty(const QString& descr, const QString& payer, const QString& recipient)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                   {{QStringLiteral("DESCR_"), descr}, {QStringLiteral("DESCRP_"), payer},
                                    {QStringLiteral("DESCRV_"), recipient}});
    }
    // The form of a document opened in the mode (the document goes with the form).
    template <typename Form>
    QPointer<Form> OpenForm(TDocument* doc, int mode)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, mode)) {
            delete doc;
            return nullptr;
        }
        return tFormsFixture::LastOf<Form>(before);
    }
    template <typename Form>
    QPointer<Form> NewForm(const QString& kind, int entity)
    {
        auto* doc = new TDocument(nullptr, kind, 0, true, false);
        QPointer<Form> form = OpenForm<Form>(doc, domNew);
        if (form && form->Document && form->Document->JournalRecord) {
            TDnDataSet* j = form->Document->JournalRecord;
            j->Edit();
            j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
            j->Post();
        }
        return form;
    }
};

}  // namespace tCashFormsFixture

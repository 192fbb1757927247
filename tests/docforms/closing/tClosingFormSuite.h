#pragma once
// The suite of a closing form test: the document forms and the closing forms registered, every
// right granted, the forms closed at the end; a button pressed with the answers queued.

#include "docforms/closing/uClosingFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"

#include <QStringList>

template <typename T>
class TClosingFormSuite : public T
{
protected:
    void SetUp() override
    {
        T::SetUp();
        RegisterDocumentForms();
        RegisterClosingForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        T::TearDown();
    }

public:
    // Presses a button with the answers queued; the questions asked.
    static QStringList Press(TCustomDocumentForm* form, const char* button, const QList<int>& answers)
    {
        TScriptedMessageBoxes boxes;
        for (int a : answers)
            boxes.Queue(a);
        EXPECT_TRUE(tFormsFixture::Press(form, button));
        boxes.DiscardPending();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        return asked;
    }
};

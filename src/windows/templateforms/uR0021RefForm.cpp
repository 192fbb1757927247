/*
 * Edits one algorithm and receives references picked in other windows. Target and text travel
 * through AlgorithmTarget, which is shared: a showing or activated form registers itself there,
 * the picking side leaves a text and sends an event, and the form appends that text to its record.
 * Only one form can be the target, so closing or destroying a form gives up the place only if it
 * still holds it.
 */
#include "windows/templateforms/uR0021RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAlgorithmTarget.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>

using K = TCustomElementRefForm::TBindKind;

TR0021RefForm::TR0021RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // "Закрыть" ends the insertions into this form.
    connect(cmdExit, &QAction::triggered, this, [this] {
        // Another algorithm form may have become the target meanwhile; clearing without this test
        // would cut that one off.
        if (AlgorithmTarget::Window() == this)
            AlgorithmTarget::Window() = nullptr;
    });
    // Gives the section panel its right visibility at once, before the first idle pass.
    ApplicationEvents1Idle();
}

TR0021RefForm::~TR0021RefForm()
{
    // A form can be destroyed without "Закрыть", and the shared pointer must not outlive it.
    if (AlgorithmTarget::Window() == this)
        AlgorithmTarget::Window() = nullptr;
}

bool TR0021RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0021RefForm");
}

void TR0021RefForm::Describe()
{
    AddElementFormFields(QStringLiteral("TR0021RefForm"),
                         {{"ALGORITM_", K::Text, "ctDBEditAlgoritm", "Алгоритм:"},
                          {"INDEX_", K::Text, "ctDBEditIndex", "Порядок:"},
                          {"CONDITION_", K::Text, "ctDBEditCondition", "Условие:"},
                          {"ISSUM_", K::Check, "ctDBCheckBoxIsSum", "Сумма"},
                          {"ISNONOL_", K::Check, "ctDBCheckBoxIsNoNol", "Исключить ноль"},
                          {"ISANALIZ_", K::Check, "ctDBCheckBoxIsAnaliz", "Анализ данных"},
                          {"NUMSECT_", K::Text, "ctDBEditNumSect", "Номер секции:", "", "", "", "", "", "ctPanelNumSectForAnaliz="}});
}

void TR0021RefForm::TakeInsertions()
{
    AlgorithmTarget::Window() = this;
}

// "[A]" with "<B>" gives "[A] + <B>"; an empty algorithm becomes just "<B>".
QString TR0021RefForm::JoinedAlgorithm(const QString& algorithm, const QString& reference)
{
    return algorithm.isEmpty() ? reference : algorithm + QStringLiteral(" + ") + reference;
}

void TR0021RefForm::InsertAlgorithmText()
{
    const QString reference = AlgorithmTarget::InsertText();
    // Emptied before any way out, so a reference that is refused below is not offered again by the
    // next event.
    AlgorithmTarget::InsertText().clear();
    if (reference.isEmpty())
        return;
    ChangeRecord([this, &reference](TDnDataSet* set) {
        const QString algorithm = JoinedAlgorithm(set->GetFieldValue(QStringLiteral("_ALGORITM_")).toString(), reference);
        cds::Field* field = set->ctClientDataSet1->FindField(QStringLiteral("ALGORITM_"));
        // Measured on the joined text: with a size of 10, "[A]" and "[BCDE]" make 3 + 3 + 6 = 12
        // characters and are refused whole. The message shows only the new reference.
        if (field && field->Size() > 0 && algorithm.size() > field->Size()) {
            ShowInvalidValue(reference);
            return;
        }
        set->Edit();
        set->SetFieldValue(QStringLiteral("_ALGORITM_"), cds::Value(algorithm));
        set->Post();
        MarkModified();
    });
}

void TR0021RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    auto* analysis = Control<QCheckBox>("ctDBCheckBoxIsAnaliz");
    if (auto* panel = Control<QGroupBox>("ctPanelNumSectForAnaliz"))
        panel->setVisible(analysis && analysis->isChecked());
}

bool TR0021RefForm::event(QEvent* e)
{
    // The event carries no text itself; it only says that one is waiting in AlgorithmTarget.
    if (e->type() == AlgorithmTarget::EventType) {
        InsertAlgorithmText();
        return true;
    }
    return TDataElementRefForm::event(e);
}

void TR0021RefForm::showEvent(QShowEvent* e)
{
    TDataElementRefForm::showEvent(e);
    TakeInsertions();
    // Activated again among the main window's windows, it takes the insertions again.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A form can be shown many times. The property lets the connection be made once, and only when
    // the form sits in an MDI area.
    if (sub && sub->mdiArea() && !property("algorithmTargetConnected").toBool()) {
        setProperty("algorithmTargetConnected", true);
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            if (active == sub)
                TakeInsertions();
        });
    }
}

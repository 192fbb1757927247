/*
 * Composes a classification code from parts held as ids in the record. The table kParts drives the
 * whole form: it ties a column, a choice frame and a name label to the kind of classification that
 * uses them. Choosing a part leads to BuildCode, and switching the kind leads there through
 * ctDBRadioGroupVidKlassChange, which first shows the matching frames. BuildCode looks the parts
 * up in their books, shows their names and writes the code if it changed, and CheckBeforeWrite
 * tests the length of the result.
 */
#include "windows/elementforms/uR1001RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

struct TPart
{
    const char* Column;
    const char* Frame;
    const char* Name;
    const char* Kinds;  // the kinds of classification that show it ("" : every kind)
};
// The order is the order of the code: the first entry, which has no kind, starts it and the
// matching entries are appended after it. Moving that entry down would lose the parts placed
// before it.
const TPart kParts[] = {
    {"IDPPP_", "ctRefChoiceFramePPP", "ctStaticTextPPP", ""},
    {"IDRAZDEL_", "ctRefChoiceFrameRazdel", "ctStaticTextRazdel", "0"},
    {"IDCELST_", "ctRefChoiceFrameCelst", "ctStaticTextCelst", "0"},
    {"IDVIDR_", "ctRefChoiceFrameVidr", "ctStaticTextVidr", "0"},
    {"IDVIDDOH_", "ctRefChoiceFrameVidDoh", "ctStaticTextVidDoh", "1"},
    {"IDINFIN_", "ctRefChoiceFrameInFin", "ctStaticTextInFin", "2"},
    {"IDOUTFIN_", "ctRefChoiceFrameOutFin", "ctStaticTextOutFin", "3"},
};

// The code and name of an element of a book; empty when there is none.
QPair<QString, QString> Element(const QString& book, int id)
{
    // An id of 0 means that no part is chosen, so the book is not opened for it.
    if (id == 0 || book.isEmpty())
        return {};
    TDnDataSet set(nullptr, book, 0);
    if (!set.IsReady)
        return {};
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
    if (!set.Open() || set.ctClientDataSet1->IsEmpty())
        return {};
    return {set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(), set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed()};
}

}  // namespace

const QString& TR1001RefForm::ZeroCode()
{
    static const QString zeros(20, QLatin1Char('0'));
    return zeros;
}

bool TR1001RefForm::HasKbkLength(const QString& code)
{
    // Blanks are removed from a copy and other characters count: 001 0702 0000000 000 has 3 + 4 +
    // 7 + 3 = 17. The twenty zeros would fail this test, which is why CheckBeforeWrite exempts
    // them first.
    QString compact = code;
    compact.remove(QLatin1Char(' '));
    return compact.size() == 17;
}

TR1001RefForm::TR1001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The name of each part under its frame.
    for (const TPart& p : kParts) {
        auto* frame = Control<TRefChoiceFrame>(p.Frame);
        if (!frame)
            continue;
        auto* name = new QLabel(frame->parentWidget());
        name->setObjectName(QString::fromLatin1(p.Name));
        if (auto* form = qobject_cast<QFormLayout*>(frame->parentWidget()->layout())) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(frame, &row, &role);
            // The label takes the row just below its frame. For a frame that is not in the layout
            // the row stays -1, and the label goes to the top.
            form->insertRow(row + 1, name);
        }
        frame->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            BuildCode();
        };
    }
    if (auto* radio = findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupVidKlass")))
        for (QRadioButton* b : radio->findChildren<QRadioButton*>())
            connect(b, &QRadioButton::toggled, this, [this](bool on) {
                // Switching the kind toggles two buttons, one off and one on; reacting to the one
                // switched on rebuilds the code once.
                if (on) {
                    MarkModified();
                    ctDBRadioGroupVidKlassChange();
                }
            });
    // Run once by hand, because no button is toggled at this point: it hides the frames of the
    // other kinds and fills the name labels.
    ctDBRadioGroupVidKlassChange();
    FIsModified = false;
}

bool TR1001RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR1001RefForm");
}

// Reads the kind from the Value property of the checked button. It is empty when the group is
// absent or nothing is checked, and then just the part without a kind is shown.
QString TR1001RefForm::Kind() const
{
    if (auto* radio = findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupVidKlass")))
        for (QRadioButton* b : radio->findChildren<QRadioButton*>())
            if (b->isChecked())
                return b->property("Value").toString();
    return QString();
}

void TR1001RefForm::ctDBRadioGroupVidKlassChange()
{
    const QString kind = Kind();
    for (const TPart& p : kParts) {
        // Kind 1, for example, shows the frames of IDPPP_ and IDVIDDOH_ and hides the other five.
        const bool shown = !*p.Kinds || kind == QLatin1String(p.Kinds);
        for (const char* name : {p.Frame, p.Name})
            if (QWidget* w = Control(name))
                w->setVisible(shown);
    }
    BuildCode();
}

void TR1001RefForm::BuildCode()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    const QString kind = Kind();
    // The names of the chosen parts.
    QString code;
    bool complete = true;
    for (const TPart& p : kParts) {
        auto* frame = Control<TRefChoiceFrame>(p.Frame);
        // One absent frame or column is enough to leave the stored code alone, while the names of
        // the remaining parts are still shown.
        if (!frame || !HasColumn(set, QString::fromLatin1(p.Column))) {
            complete = false;
            continue;
        }
        const auto [partCode, partName] = Element(frame->RefTableKey, set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(p.Column)).toInt());
        if (auto* name = Control<QLabel>(p.Name))
            name->setText(partName);
        // With kind 0 and the parts 001, 0702, 0000000 and 000 the code grows to 001 0702 0000000
        // 000.
        if (!*p.Kinds)
            code = partCode;
        else if (kind == QLatin1String(p.Kinds))
            code += QLatin1Char(' ') + partCode;
    }
    if (kind.isEmpty())
        code.clear();
    // The zero code is looked for in the edit as well as in the record, since the two can differ
    // while a typed code has not been stored yet.
    if (!complete || set->ctClientDataSet1->ReadOnly() || ctDBEditCode->text().trimmed() == ZeroCode()
        || set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == ZeroCode())
        return;
    if (code != set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed())
        ChangeRecord([&code](TDnDataSet* record) {
            record->Edit();
            record->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
            record->Post();
        });
}

bool TR1001RefForm::CheckBeforeWrite()
{
    const QString code = ctDBEditCode->text();
    // The edit is tested rather than the record, so a code typed by hand is judged as it stands on
    // the screen.
    if (code.trimmed() != ZeroCode() && ElementMode() != 3 && !HasKbkLength(code)) {
        ShowMessageBox(QStringLiteral("Длина кода КБК должна быть 17 символов"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    return TDataElementRefForm::CheckBeforeWrite();
}

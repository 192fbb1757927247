/*
 * Gives three tax-setting forms their own behaviour on top of the common element form; FormClass
 * decides which part runs. For TR1201RefForm account groups become choosable when the debit
 * account frame is entered. For TR1206RefForm the expense kind and the cost item are kept
 * consistent: entering the item frame filters it by the kind, leaving the kind frame clears an
 * item that does not match. For TR1207RefForm the account and the first ticked level decide which
 * options are enabled, on idle passes and again before writing, where the disabled ones are
 * cleared in the record.
 */
#include "windows/elementforms/uTaxSettingRefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "windows/elementforms/uAccountRuleRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uDnButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The option boxes of an analysis rule and the columns a disabled one clears on write.
struct TOption
{
    // Box is the object name of the control; Column is the bare column name, to which
    // FillBeforeWrite adds the leading underscore when it sets the value.
    const char* Box;
    const char* Column;
};
const TOption kOptions[] = {{"ctDBCheckBoxAnl1", "ISANL1_"},        {"ctDBCheckBoxAnl2", "ISANL2_"},
                            {"ctDBCheckBoxAnl3", "ISANL3_"},        {"ctDBCheckBoxAnl4", "ISANL4_"},
                            {"ctDBCheckBoxAnl5", "ISANL5_"},        {"ctDBCheckBoxIsAnl", "ISANL_"},
                            {"ctDBCheckBoxIsGVR", "ISGVR_"},        {"ctDBCheckBoxIsNuAcc", "ISNUACC_"},
                            {"ctDBCheckBoxIsPlEnvd", "ISPLENVD_"},  {"ctDBCheckBoxIsPrRash", "ISPRRASH_"},
                            {"ctDBCheckBoxIsRazdOR", "ISRUOR_"},    {"ctDBCheckBoxIsTypeNom", "ISTYPENOM_"},
                            {"ctDBCheckBoxIsVPDR", "ISVPDR_"}};


// Sets the permission in two places, on the frame and on its reference if that is already there. A
// missing frame is accepted, so callers pass the result of Control directly.
void AllowGroupsIn(TRefChoiceFrame* frame)
{
    if (!frame)
        return;
    frame->IncludeGroup = true;
    if (frame->Reference)
        frame->Reference->IncludeGroups(true);
}

}  // namespace

TTaxSettingRefForm::TTaxSettingRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption,
                                       int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    if (FormClass == QLatin1String("TR1201RefForm")) {
        WatchEntering({"ctRefChoiceFrameDebetAccount"});
    } else if (FormClass == QLatin1String("TR1206RefForm")) {
        WatchEntering({"ctRefChoiceFrameSZ"});
        // Focus lands on the controls inside the frame, not on the frame itself, so the filter
        // goes on the descendants; eventFilter works out from them when the whole frame is left.
        if (auto* gvr = Control<TRefChoiceFrame>("ctRefChoiceFrameGVR"))
            for (QWidget* w : gvr->findChildren<QWidget*>())
                w->installEventFilter(this);
    } else if (FormClass == QLatin1String("TR1207RefForm")) {
        // Groups of the chart may be chosen in the three account frames.
        for (const char* name : {"ctAnalitFrameBUAccount", "ctAnalitFrameNUAccount"})
            if (auto* frame = Control<TAnalitFrame>(name)) {
                frame->SetAllowGroups(true);
                AllowGroupsIn(frame->ctAccountFrame);
            }
        AllowGroupsIn(Control<TRefChoiceFrame>("ctRefChoiceFrameBUKSAccount"));
        // The name is made of the two accounts' codes on write.
        ctDBEditDescr->setEnabled(false);
        for (QGroupBox* g : findChildren<QGroupBox*>())
            if (g->title() == QStringLiteral(" Анализировать "))
                g->setObjectName(QStringLiteral("ctGroupBoxAnalyse"));
        // The level boxes stand beside the accounting account's analytics.
        auto* frame = Control<TAnalitFrame>("ctAnalitFrameBUAccount");
        auto* form = frame ? qobject_cast<QFormLayout*>(frame->parentWidget()->layout()) : nullptr;
        // The form layout may be the parent's own or one nested directly in it; in the second case
        // the nested layout that holds the frame is taken. If neither is found, row stays -1 and
        // the controls keep their places.
        if (!form && frame)
            for (QObject* o : frame->parentWidget()->layout()->children())
                if (auto* f = qobject_cast<QFormLayout*>(o); f && f->indexOf(frame) >= 0)
                    form = f;
        int row = -1;
        QFormLayout::ItemRole role;
        if (form)
            form->getWidgetPosition(frame, &row, &role);
        if (row >= 0) {
            auto* line = new QHBoxLayout;
            auto* boxes = new QVBoxLayout;
            // The gap is as tall as the account line, so the boxes begin below the level of that
            // line.
            boxes->addSpacing(frame->ctAccountFrame ? frame->ctAccountFrame->sizeHint().height() : 0);
            // takeRow detaches a row without deleting its widgets, unlike removeRow, so the boxes
            // and the frame can be put into the new line.
            for (int n = 1; n <= 5; ++n)
                if (auto* box = Control<QCheckBox>(QStringLiteral("ctDBCheckBoxAnl%1").arg(n).toLatin1().constData())) {
                    (void)form->takeRow(box);
                    boxes->addWidget(box);
                }
            boxes->addStretch(1);
            (void)form->takeRow(frame);
            line->addWidget(frame, 1);
            line->addLayout(boxes);
            form->insertRow(row, line);
        }
        UpdateAnalysisControls();
    }
    FitToContents();
}

bool TTaxSettingRefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR1201RefForm") || formClass == QLatin1String("TR1206RefForm")
           || formClass == QLatin1String("TR1207RefForm");
}

// Entering the debit account applies the group permission to the reference the frame has at that
// moment; entering the cost item rebuilds its filter from the kind now in the record.
void TTaxSettingRefForm::FrameEntered(TRefChoiceFrame* frame)
{
    const QString name = frame->objectName();
    if (name == QLatin1String("ctRefChoiceFrameDebetAccount"))
        AllowGroupsIn(frame);
    else if (name == QLatin1String("ctRefChoiceFrameSZ"))
        ctRefChoiceFrameSZEnter();
}

bool TTaxSettingRefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && FormClass == QLatin1String("TR1206RefForm")) {
        auto* gvr = Control<TRefChoiceFrame>("ctRefChoiceFrameGVR");
        // Moving from one control to another of the same frame is not an exit. No focus widget at
        // all, as when the application loses activation, counts as one.
        QWidget* now = QApplication::focusWidget();
        if (gvr && watched != gvr && gvr->isAncestorOf(qobject_cast<QWidget*>(watched)) && !(now && gvr->isAncestorOf(now)))
            ctRefChoiceFrameGVRExit();
    }
    return TDataElementRefForm::eventFilter(watched, e);
}

void TTaxSettingRefForm::ctRefChoiceFrameSZEnter()
{
    auto* sz = Control<TRefChoiceFrame>("ctRefChoiceFrameSZ");
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!sz || !HasColumn(set, QStringLiteral("IDGVR_")))
        return;
    // A chosen kind 7 gives the filter "IDVIDRASH_=7"; kind 0 gives an empty filter, which lifts
    // the restriction.
    const int kind = set->GetFieldValue(QStringLiteral("_IDGVR_")).toInt();
    sz->BaseFilter = kind != 0 ? QStringLiteral("IDVIDRASH_=") + QString::number(kind) : QString();
    sz->ApplyBaseFilter();
}

void TTaxSettingRefForm::ctRefChoiceFrameGVRExit()
{
    ChangeRecord([this](TDnDataSet* set) {
        if (!HasColumn(set, QStringLiteral("IDGVR_")))
            return;
        const int kind = set->GetFieldValue(QStringLiteral("_IDGVR_")).toInt();
        const int item = HasColumn(set, QStringLiteral("IDSZ_")) ? set->GetFieldValue(QStringLiteral("_IDSZ_")).toInt() : 0;
        auto* sz = Control<TRefChoiceFrame>("ctRefChoiceFrameSZ");
        if (kind != 0 && item != 0 && sz && sz->Reference) {
            // The chosen item's kind, read from its book whatever the frame's filter shows.
            TDnDataSet items(nullptr, sz->Reference->TableKey, 0);
            items.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(item)));
            const bool found = items.Open() && !items.ctClientDataSet1->IsEmpty();
            // An item that is not found, or a book without IDVIDRASH_, gives kind 0. That differs
            // from the nonzero kind of the record, so the item is dropped as well.
            const int itemKind = found && items.ctClientDataSet1->FindField(QStringLiteral("IDVIDRASH_"))
                                     ? items.GetFieldValue(QStringLiteral("_IDVIDRASH_")).toInt()
                                     : 0;
            if (itemKind != kind) {
                set->Edit();
                set->SetFieldValue(QStringLiteral("_IDSZ_"), cds::Value(qint64(0)), true);
                set->Post();
                sz->SyncToID(0);
                MarkModified();
            }
        }
        // A name already typed is kept; a blank one is taken from the kind's own book.
        if (kind != 0 && set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().isEmpty()) {
            auto* gvr = Control<TRefChoiceFrame>("ctRefChoiceFrameGVR");
            QString name;
            if (gvr && gvr->Reference) {
                TDnDataSet kinds(nullptr, gvr->Reference->TableKey, 0);
                kinds.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(kind)));
                if (kinds.Open() && !kinds.ctClientDataSet1->IsEmpty())
                    name = kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
            }
            if (!name.isEmpty()) {
                set->Edit();
                set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
                set->Post();
                MarkModified();
            }
        }
    });
}

// The lowest ticked level wins: with levels 2 and 4 ticked the result is 2. Whether the box is
// enabled plays no part.
int TTaxSettingRefForm::AnalysedLevel() const
{
    for (int n = 1; n <= 5; ++n)
        if (auto* box = Control<QCheckBox>(QStringLiteral("ctDBCheckBoxAnl%1").arg(n).toLatin1().constData()); box && box->isChecked())
            return n;
    return 0;
}

QStringList TTaxSettingRefForm::AnalysedBookColumns(int level)
{
    auto* frame = Control<TAnalitFrame>("ctAnalitFrameBUAccount");
    if (level <= 0 || !frame || frame->AccountID == 0 || !frame->Account)
        return {};
    // Account 15 at level 2 gives the key "15:2". The answer is kept for as long as that key stays
    // the same, because this runs on idle passes and would otherwise look through the books over
    // and over.
    const QString key = QString::number(frame->AccountID) + QLatin1Char(':') + QString::number(level);
    if (FAnalysedColumnsKey == key)
        return FAnalysedColumns;
    // The key is stored before the lookup, so an empty answer is remembered too.
    FAnalysedColumnsKey = key;
    FAnalysedColumns.clear();
    TAccount* account = frame->Account.data();
    // The books of the account's analytics (those already open are kept).
    account->CreateSubcontoReferences(frame->AccountID);
    if (TReference* book = account->GetSubcontoReference(level); book && book->MainDataSet)
        for (const char* column : {"IDACCNU_", "KIND_", "IDVIDRASH_", "IDVPDR_"})
            if (book->MainDataSet->ctClientDataSet1->FindField(QString::fromLatin1(column)))
                FAnalysedColumns << QString::fromLatin1(column);
    return FAnalysedColumns;
}

void TTaxSettingRefForm::UpdateAnalysisControls()
{
    if (FormClass != QLatin1String("TR1207RefForm"))
        return;
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly())
        return;
    auto* frame = Control<TAnalitFrame>("ctAnalitFrameBUAccount");
    if (!frame)
        return;
    // Has to come first: the level boxes below copy the state of the frame's buttons.
    frame->UpdateAnalitControls();
    for (int n = 1; n <= 5; ++n)
        if (auto* box = Control<QCheckBox>(QStringLiteral("ctDBCheckBoxAnl%1").arg(n).toLatin1().constData())) {
            box->setEnabled(frame->ctSpeedButton[n - 1]->isEnabled());
            // Of the level boxes just 4 and 5 can be hidden here. isVisibleTo asks whether the
            // button would show with its frame, which works in the constructor, before the window
            // is on screen.
            if (n >= 4)
                box->setVisible(frame->ctSpeedButton[n - 1]->isVisibleTo(frame));
        }
    const int level = AnalysedLevel();
    // Level 0 gives an empty list, so the four column-dependent options below are all disabled.
    const QStringList columns = AnalysedBookColumns(level);
    auto enable = [this](const char* name, bool on) {
        if (auto* w = Control<QWidget>(name))
            w->setEnabled(on);
    };
    enable("ctDBCheckBoxIsAnl", level > 0);
    enable("ctDBCheckBoxIsNuAcc", columns.contains(QStringLiteral("IDACCNU_")));
    enable("ctDBCheckBoxIsTypeNom", columns.contains(QStringLiteral("KIND_")));
    enable("ctDBCheckBoxIsGVR", columns.contains(QStringLiteral("IDVIDRASH_")));
    enable("ctDBCheckBoxIsVPDR", columns.contains(QStringLiteral("IDVPDR_")));
    // A choice follows its box while the box itself applies.
    auto ticked = [this](const char* name) {
        auto* box = Control<QCheckBox>(name);
        return box && box->isChecked() && box->isEnabled();
    };
    // These three read isEnabled, so they have to follow the enabling of their boxes above; a
    // ticked box that no longer applies leaves its choice disabled.
    enable("ctDBRadioGroupTypeNom", ticked("ctDBCheckBoxIsTypeNom"));
    enable("ctRefChoiceFrameGVR", ticked("ctDBCheckBoxIsGVR"));
    enable("ctRefChoiceFrameVPDR", ticked("ctDBCheckBoxIsVPDR"));
}

void TTaxSettingRefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    UpdateAnalysisControls();
}

void TTaxSettingRefForm::FillBeforeWrite(TDnDataSet* set)
{
    if (FormClass != QLatin1String("TR1207RefForm"))
        return;
    // The state of the options as the user leaves them: the controls' values are in the record.
    UpdateAnalysisControls();
    if (!StoreControls())
        return;  // reported; the common write stops at the same value
    set->Edit();
    const int bu = HasColumn(set, QStringLiteral("IDACCBU_")) ? set->GetFieldValue(QStringLiteral("_IDACCBU_")).toInt() : 0;
    const int nu = HasColumn(set, QStringLiteral("IDACCNU_")) ? set->GetFieldValue(QStringLiteral("_IDACCNU_")).toInt() : 0;
    // Accounts with codes 20 and 90 give the name "20 -> 90"; whatever stood in the name before is
    // overwritten.
    set->SetFieldValue(QStringLiteral("_DESCR_"),
                       cds::Value(TAccountRuleRefForm::AccountCode(bu).trimmed() + QStringLiteral(" -> ")
                                  + TAccountRuleRefForm::AccountCode(nu).trimmed()),
                       true);
    // An option that cannot apply to this account is not kept.
    for (const TOption& o : kOptions) {
        // The enabled state is the test, not the tick: a box left ticked but disabled has "0"
        // written, and a control missing from the form leaves its column alone.
        auto* box = Control<QCheckBox>(o.Box);
        if (box && !box->isEnabled() && HasColumn(set, QString::fromLatin1(o.Column)))
            set->SetFieldValue(QStringLiteral("_") + QString::fromLatin1(o.Column), cds::Value(QStringLiteral("0")), true);
    }
    if (auto* radio = Control<QWidget>("ctDBRadioGroupTypeNom"); radio && !radio->isEnabled() && HasColumn(set, QStringLiteral("TYPENOM_")))
        set->SetFieldValue(QStringLiteral("_TYPENOM_"), cds::Value(QStringLiteral("0")), true);
    if (auto* gvr = Control<QWidget>("ctRefChoiceFrameGVR"); gvr && !gvr->isEnabled() && HasColumn(set, QStringLiteral("IDGVR_")))
        set->SetFieldValue(QStringLiteral("_IDGVR_"), cds::Value(qint64(0)), true);
    if (auto* vpdr = Control<QWidget>("ctRefChoiceFrameVPDR"); vpdr && !vpdr->isEnabled() && HasColumn(set, QStringLiteral("IDVPDR_")))
        set->SetFieldValue(QStringLiteral("_IDVPDR_"), cds::Value(qint64(0)), true);
    set->Post();
    // The record may now differ from what the controls show, so they are read back from it; a
    // later store would otherwise return the old values.
    LoadControls();
}

/*
 * Fills in accounts and payroll-tax amounts of a deferred expense as the user moves through the
 * form. The constructor puts an event filter on the amount edits and on the widgets inside three
 * frames, and eventFilter turns focus changes into calls: entering an amount counts the tax rows,
 * entering a payroll-tax frame copies the expense account, leaving the expense kind sets the
 * tax-accounting account. The work is done inside ChangeRecord on the current record. Account
 * changes are followed by RefreshAnalitFrames, which brings the frames back in line with the
 * record.
 */
#include "windows/elementforms/uR0804RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uNUchet.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

namespace {


// Used both to install the event filter and to recognise the edit in it, so an edit missing here
// would not start the count.
const char* const kAmountEdits[] = {"ctDBEditSumESNFB", "ctDBEditSumESNFSS", "ctDBEditSumESNTFM", "ctDBEditSumESNFFM",
                                    "ctDBEditSumPFNC",  "ctDBEditSumPFSC",   "ctDBEditSumNSPZ"};

}  // namespace

const QList<QPair<QString, QString>>& TR0804RefForm::TaxRows()
{
    // Built once and returned by reference. The names carry no leading underscore: HasColumn takes
    // them so, and field access adds it.
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("PRCESNFB_"), QStringLiteral("SUMESNFB_")},   {QStringLiteral("PRCESNFSS_"), QStringLiteral("SUMESNFSS_")},
        {QStringLiteral("PRCESNTFM_"), QStringLiteral("SUMESNTFM_")}, {QStringLiteral("PRCESNFFM_"), QStringLiteral("SUMESNFFM_")},
        {QStringLiteral("PRCPFNC_"), QStringLiteral("SUMPFNC_")},     {QStringLiteral("PRCPFSC_"), QStringLiteral("SUMPFSC_")},
        {QStringLiteral("PRCNSPZ_"), QStringLiteral("SUMNSPZ_")}};
    return rows;
}

TR0804RefForm::TR0804RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The tax-accounting frame offers tax-accounting accounts only.
    if (auto* nu = Control<TAnalitFrame>("ctAnalitFrameAccNU"); nu && nu->property("Initialised").toBool())
        nu->FilterAccountsUnder(0, QString());
    // The titles of the two sides are bold.
    for (QGroupBox* g : findChildren<QGroupBox*>())
        if (g->title() == QStringLiteral("Бухгалтерский учет") || g->title() == QStringLiteral("Налоговый учет"))
            BoldTitle(g);
    // Entering an amount edit, a payroll-tax frame, leaving the expense kind.
    for (const char* name : kAmountEdits)
        if (auto* edit = Control<QLineEdit>(name))
            edit->installEventFilter(this);
    // Focus lands on the widgets inside a frame and not on the frame itself, so each inner widget
    // needs the filter.
    for (const char* name : {"ctAnalitFrameAccESN", "ctAnalitFrameAccNal", "ctRefChoiceFrameVR"})
        if (auto* frame = Control<QWidget>(name))
            for (QWidget* w : frame->findChildren<QWidget*>())
                w->installEventFilter(this);
    if (auto* purpose = Control<QGroupBox>("ctDBRadioGroupNSR"))
        for (QRadioButton* b : purpose->findChildren<QRadioButton*>())
            connect(b, &QRadioButton::clicked, this, [this] { MarkModified(); });
    SetFOTTabVisible();
    // The first page is the one shown.
    ctPageControl->setCurrentIndex(0);
    FitToContents();
}

bool TR0804RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0804RefForm");
}

void TR0804RefForm::SetFOTTabVisible()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Only a purpose of "1" shows the page; a blank or other value hides it.
    const bool labour = HasColumn(set, QStringLiteral("NSR_")) && set->GetFieldValue(QStringLiteral("_NSR_")).toString().trimmed() == QStringLiteral("1");
    // The page is found by object name, so reordering the tabs does no harm. Hiding a tab keeps
    // the page and its controls in place.
    for (int i = 0; i < ctPageControl->count(); ++i)
        if (ctPageControl->widget(i)->objectName() == QLatin1String("ctTabSheetFOT"))
            ctPageControl->setTabVisible(i, labour);
}

bool TR0804RefForm::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (e->type() == QEvent::FocusIn && w) {
        for (const char* name : kAmountEdits)
            if (w->objectName() == QLatin1String(name))
                ctDBEditCountSumESNEnter();
        // Moving between widgets of the same frame calls this again, but an account already filled
        // is not overwritten.
        if (auto* esn = Control<QWidget>("ctAnalitFrameAccESN"); esn && esn->isAncestorOf(w))
            CopyExpenseAccount(QStringLiteral("ESN"));
        if (auto* nal = Control<QWidget>("ctAnalitFrameAccNal"); nal && nal->isAncestorOf(w))
            CopyExpenseAccount(QStringLiteral("NAL"));
    } else if (e->type() == QEvent::FocusOut && w) {
        auto* vr = Control<QWidget>("ctRefChoiceFrameVR");
        // This must name the widget receiving the focus, so that a move inside the frame is not
        // taken for leaving it. It is null when no widget of the application has the focus, and
        // that counts as leaving.
        QWidget* now = QApplication::focusWidget();
        if (vr && vr->isAncestorOf(w) && !(now && vr->isAncestorOf(now))) {
            // A button of the bottom panel pressed: the form is being written or closed.
            const bool bottom = now && (now == ctBitBtnOK || now == ctBitBtnCancel || (ctBitBtnOK && ctBitBtnOK->parentWidget()->isAncestorOf(now)));
            if (!bottom)
                ctRefChoiceFrameVRExit();
        }
    }
    return TDataElementRefForm::eventFilter(watched, e);
}

void TR0804RefForm::CountTaxSum(const QString& rateColumn, const QString& amountColumn)
{
    ChangeRecord([&](TDnDataSet* set) { CountTaxSumIn(set, rateColumn, amountColumn); });
}

// Works on a record already opened by ChangeRecord, so one call can serve a single row or the
// whole table.
void TR0804RefForm::CountTaxSumIn(TDnDataSet* set, const QString& rateColumn, const QString& amountColumn)
{
    if (!HasColumn(set, rateColumn) || !HasColumn(set, amountColumn) || !HasColumn(set, QStringLiteral("SUMRASH_")))
        return;
    // An amount that is not zero, typed or counted earlier, is kept even if the rate or the total
    // has changed since.
    if (set->GetFieldValue(QLatin1Char('_') + amountColumn).toDouble() != 0)
        return;
    const double rate = set->GetFieldValue(QLatin1Char('_') + rateColumn).toDouble();
    const double total = set->GetFieldValue(QStringLiteral("_SUMRASH_")).toDouble();
    // The rate is a percentage, so rounding the product before dividing rounds to hundredths: 2.9
    // × 1234.56 = 3580.224, rounded to 3580, gives 35.80.
    const double amount = std::round(rate * total) / 100.0;
    // A zero rate or total leaves the record unedited and the form unmarked.
    if (amount == 0)
        return;
    set->Edit();
    set->SetFieldValue(QLatin1Char('_') + amountColumn, cds::Value(amount), true);
    set->Post();
    MarkModified();
}

void TR0804RefForm::ctDBEditCountSumESNEnter()
{
    // The typing is taken once for the seven rows.
    ChangeRecord([this](TDnDataSet* set) {
        // Rows with an amount, or without their columns, are passed over; the rest are still
        // counted.
        for (const auto& row : TaxRows())
            CountTaxSumIn(set, row.first, row.second);
    });
}

void TR0804RefForm::RefreshAnalitFrames()
{
    for (TAnalitFrame* frame : findChildren<TAnalitFrame*>())
        if (frame->property("Initialised").toBool()) {
            // The account id is taken from the field first, because the steps after it work from
            // that id: the account frame, then the analytics controls, then their texts.
            frame->AccountID = frame->ctAccountFrame->FieldValue();
            frame->ctAccountFrame->SyncToID(frame->AccountID);
            frame->UpdateAnalitControls();
            frame->RefreshAnalitTexts();
        }
}

void TR0804RefForm::CopyExpenseAccount(const QString& suffix)
{
    ChangeRecord([&](TDnDataSet* set) {
        // For "ESN" this is "_IDACCESN_"; mid(1) drops the underscore for the column test.
        const QString target = QStringLiteral("_IDACC") + suffix + QLatin1Char('_');
        if (!HasColumn(set, target.mid(1)) || !HasColumn(set, QStringLiteral("IDACCBU_")))
            return;
        const int expense = set->GetFieldValue(QStringLiteral("_IDACCBU_")).toInt();
        // Copies only into an empty account and only when there is an expense account to copy.
        if (set->GetFieldValue(target).toInt() != 0 || expense == 0)
            return;
        auto* frame = Control<TAnalitFrame>(suffix == QLatin1String("ESN") ? "ctAnalitFrameAccESN" : "ctAnalitFrameAccNal");
        // Raised before the account is written and lowered after the refresh, so the flag covers
        // both steps in which the frame meets the new account and the copied analytics.
        if (frame)
            frame->KeepAnalitsOnce = true;
        set->Edit();
        set->SetFieldValue(target, cds::Value(qint64(expense)), true);
        // For "ESN" and n = 1, IDANL1BU_ goes to IDANL1ESN_; a pair lacking either column is
        // skipped. Account and analytics share one Edit and Post, so they are posted together.
        for (int n = 1; n <= 5; ++n) {
            const QString from = QStringLiteral("IDANL%1BU_").arg(n);
            const QString to = QStringLiteral("IDANL%1%2_").arg(n).arg(suffix);
            if (HasColumn(set, from) && HasColumn(set, to))
                set->SetFieldValue(QLatin1Char('_') + to, set->ctClientDataSet1->FindField(from)->AsValue(), true);
        }
        set->Post();
        RefreshAnalitFrames();
        if (frame)
            frame->KeepAnalitsOnce = false;
        MarkModified();
    });
}

void TR0804RefForm::ctRefChoiceFrameVRExit()
{
    TNUchet* module = TNUchet::Current();
    ChangeRecord([&](TDnDataSet* set) {
        // Without an enabled tax-accounting module, or without the expense kind column, the
        // accounts stay as they are.
        if (!module || module->IsDisabled() || !HasColumn(set, QStringLiteral("IDVR_")))
            return;
        auto* frame = Control<TAnalitFrame>("ctAnalitFrameAccNU");
        if (frame)
            frame->KeepAnalitsOnce = true;
        // Remembered so that leaving the field marks the form modified only when the account
        // really differs afterwards.
        const int before = HasColumn(set, QStringLiteral("IDACCNU_")) ? set->GetFieldValue(QStringLiteral("_IDACCNU_")).toInt() : 0;
        // The same record is both source and target; "BU" and "NU" match the endings of its
        // accounting and tax-accounting columns.
        module->SetTaxAccountByExpenseKind(set->GetFieldValue(QStringLiteral("_IDVR_")).toInt(), QStringLiteral("НЕ_ОПРЕДЕЛЕНО"),
                                           QStringLiteral("BU"), set, QStringLiteral("NU"), set);
        RefreshAnalitFrames();
        if (frame)
            frame->KeepAnalitsOnce = false;
        if (set->GetFieldValue(QStringLiteral("_IDACCNU_")).toInt() != before)
            MarkModified();
    });
}

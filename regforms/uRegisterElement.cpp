/*
 * Loads one register row into its own data set, shows it in a form, and writes the corrected row
 * back to the database and into the owner register's open list. The constructor narrows the set to
 * the row with the given card id; the form and the methods below then read and change that same
 * set. The write-off method of the row decides whether a unit cost may be offered for
 * recalculation. Writing records the change in a journal protocol around the database update, so
 * the order of steps there matters.
 */
#include "regforms/uRegisterElement.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/protocol/uJournalProtocol.h"

#include <cmath>

// Runs the step on the first protocol of the console that is in its writing state, otherwise on a
// temporary one if that opens. When neither is available the step isn't run at all, so a caller
// must preset its result. The step must not keep the pointer, since the temporary protocol dies on
// return.
void WithSessionProtocol(const std::function<void(TJournalProtocol*)>& step)
{
    if (TAppConsole* console = AppConsole())
        for (TJournalProtocol* p : console->findChildren<TJournalProtocol*>())
            if (p->Writing) {
                step(p);
                return;
            }
    TJournalProtocol own(nullptr, false, false, true);
    if (own.IsOpened())
        step(&own);
}

TRegisterElement::TRegisterElement(QObject* owner, const QString& tableKey, int cardId, bool gridLookups, bool allLookups)
    : TCustomAggregate(nullptr)
{
    OwnerRegister = qobject_cast<TRegister*>(owner);
    TableKey = tableKey;
    ConnectId = cardId;
    GridLookups = gridLookups;
    AllLookups = allLookups;
    WindowName = QStringLiteral("REGISTERELEMENT");
    MainDataSet = new TDnDataSet(this, tableKey, -1, gridLookups, allLookups);
    if (MainDataSet->IsReady)
        Loaded = MainDataSet->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(cardId), QStringLiteral("="),
                                                QStringLiteral("and"), true);
}

TRegisterElement::~TRegisterElement()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}

bool TRegisterElement::IsGoods() const
{
    return TableKey == QLatin1String("РЕГИСТР.НОМЕНКЛАТУРА");
}

bool TRegisterElement::ShowCard(int mode)
{
    Mode = mode;
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    // Modes 1 and 2 need a loaded row with a nonzero id; other modes skip this check.
    if ((mode == 1 || mode == 2) && (!rows->Active() || rows->IsEmpty() || RefIdOf(GetFieldValue(QStringLiteral("_ID_"))) == 0)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к регистру!\rОбновите выборку!"), QStringLiteral("Регистр"), MB_ICONERROR);
        return false;
    }
    if (mode == 2)
        rows->SetReadOnly(true);
    WindowName = OwnerRegister ? MakeWindowName(OwnerRegister->WindowName, QStringLiteral("REGISTERELEMENT"),
                                                QString::number(ConnectId))
                               : MakeWindowName(QStringLiteral("REGISTERELEMENT"));
    if (!MDIFormFactory().IsRegistered(QStringLiteral("TRegisterElementForm")))
        return false;
    return MDIFormFactory().CreateForm(QStringLiteral("TRegisterElementForm"), this, Caption, WindowIcon, WindowName,
                                       QStringLiteral("REGISTERELEMENT"), QString())
           != nullptr;
}

QString TRegisterElement::Method() const
{
    const int url = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_IDURL_")));
    const int item = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (OwnerRegister && OwnerRegister->Services)
        return OwnerRegister->Services->WriteOffMethod(url, item, IsGoods());
    // With no owner services at hand, a temporary register of the same table answers; it lives
    // only until this return.
    TRegister reg(nullptr, false, false, TableKey);
    return reg.Services->WriteOffMethod(url, item, IsGoods());
}

// Tells whether the stored unit cost differs from amount divided by quantity, and hands the
// computed cost back in unit. Methods 1 to 4 return early and leave unit untouched. For the begin
// balance without tax it reads _BSUMSEB_, _BCOL_ and _BSUMEDSEB_: amount 100, quantity 3 and
// stored 33.33 give 33.333333 and true.
bool TRegisterElement::UnitCostToAsk(bool begin, bool tax, double& unit)
{
    const QString method = Method().trimmed();
    if (method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("3") || method == QLatin1String("4"))
        return false;
    const QString p = begin ? QStringLiteral("_B") : QStringLiteral("_E");
    const QString t = tax ? QStringLiteral("NU") : QStringLiteral("UM");
    const double amount = MainDataSet->GetFieldValue(p + QLatin1Char('S') + t + QStringLiteral("SEB_")).toDouble();
    const double quantity = MainDataSet->GetFieldValue(p + QStringLiteral("COL_")).toDouble();
    // A zero quantity yields cost 0 instead of a division by zero, so a nonzero stored cost then
    // counts as different.
    unit = RoundByFactor(6, quantity != 0 ? amount / quantity : 0.0);
    const double stored = MainDataSet->GetFieldValue(p + QLatin1Char('S') + t + QStringLiteral("EDSEB_")).toDouble();
    // Both costs are compared as whole millionths, so binary fraction noise in the doubles can't
    // raise a false difference.
    return std::llround(stored * 1e6) != std::llround(unit * 1e6);
}

bool TRegisterElement::Write()
{
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    // A row still being edited has to be posted first, or the merge and the update below would
    // miss its latest values.
    if (rows->State() != cds::DataSetState::Browse)
        MainDataSet->Post();
    if (OwnerRegister && OwnerRegister->MainDataSet && OwnerRegister->MainDataSet->ctClientDataSet1->Active()) {
        cds::ClientDataSet* list = OwnerRegister->MainDataSet->ctClientDataSet1;
        const bool readOnly = list->ReadOnly();
        list->SetReadOnly(false);
        if (OwnerRegister->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(ConnectId), true, cds::LocateDefault)) {
            OwnerRegister->MainDataSet->MergeRecordFrom(MainDataSet, false, true);
            // Folds the merged values into the list's base data, so the list doesn't hold them as
            // a pending change of its own.
            list->MergeChangeLog();
        }
        list->SetReadOnly(readOnly);
    }
    // Stays -1 when no protocol is available, which also skips the second log call. That call
    // passes the row on and is made only after the update has succeeded.
    int row = -1;
    WithSessionProtocol([this, &row](TJournalProtocol* p) { row = p->LogStockRegisterChange(this, 2, 0); });
    if (!MainDataSet->ApplyUpdates()) {
        MainDataSet->CancelUpdates();
        return false;
    }
    if (row >= 0)
        WithSessionProtocol([this, row](TJournalProtocol* p) { p->LogStockRegisterChange(this, 3, row); });
    return true;
}

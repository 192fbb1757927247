/*
 * Opens one register row as a card, hands it to a window and writes the corrections back.
 * OpenRegisterCard loads the row, ShowRegisterCard checks it and has the form factory make the
 * window, and Write merges the row into the opening list, logs the change and applies it. The link
 * to the opening list is a QPointer that may be null, so the code that uses it checks it first.
 */
#include "windows/registers/uRegisterElement.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/protocol/uJournalProtocol.h"

#include <cmath>

// Takes the first protocol under the console that is writing, else a temporary one that lives just
// for this call. If that one does not open, the step is not run, so a caller must preset whatever
// the step would set. The pointer must not be kept after the call.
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

bool OpenRegisterCard(TCustomAggregate* card, const QString& tableKey, int cardId, bool gridLookups, bool allLookups,
                      const QString& windowName)
{
    card->TableKey = tableKey;
    card->ConnectId = cardId;
    card->GridLookups = gridLookups;
    card->AllLookups = allLookups;
    card->WindowName = windowName;
    card->MainDataSet = new TDnDataSet(card, tableKey, -1, gridLookups, allLookups);
    // The returned value tells whether the table is ready; the outcome of the condition on the id
    // goes to Loaded. An absent row is caught later, in ShowRegisterCard.
    if (card->MainDataSet->IsReady)
        card->Loaded = card->MainDataSet->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(cardId), QStringLiteral("="),
                                                            QStringLiteral("and"), true);
    return card->MainDataSet->IsReady;
}

TRegisterElement::TRegisterElement(QObject* owner, const QString& tableKey, int cardId, bool gridLookups, bool allLookups)
    : TCustomAggregate(nullptr)
{
    // The owner is remembered but not made the parent: the base gets null, and the card's window
    // deletes the card.
    OwnerRegister = qobject_cast<TRegister*>(owner);
    OpenRegisterCard(this, tableKey, cardId, gridLookups, allLookups, QStringLiteral("REGISTERELEMENT"));
}

TRegisterElement::~TRegisterElement()
{
    delete MainDataSet;
    MainDataSet = nullptr;
}

bool TRegisterElement::IsGoods() const
{
    return TableKey == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
}

bool ShowRegisterCard(TCustomAggregate* card, TRegister* owner, int mode, const QString& code, const QString& formClass,
                      const QString& caption)
{
    cds::ClientDataSet* rows = card->MainDataSet->ctClientDataSet1;
    if ((mode == 1 || mode == 2) && (!rows->Active() || rows->IsEmpty() || RefIdOf(card->GetFieldValue(QStringLiteral("_ID_"))) == 0)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к регистру!\rОбновите выборку!"), QStringLiteral("Регистр"), MB_ICONERROR);
        return false;
    }
    // Must come before CreateForm, because the card window's constructor reads this flag to decide
    // whether its fields are enabled.
    if (mode == 2)
        rows->SetReadOnly(true);
    card->WindowName = owner ? MakeWindowName(owner->WindowName, code, QString::number(card->ConnectId)) : MakeWindowName(code);
    if (!MDIFormFactory().IsRegistered(formClass))
        return false;
    return MDIFormFactory().CreateForm(formClass, card, caption, card->WindowIcon, card->WindowName, code, QString()) != nullptr;
}

void MergeIntoRegisterList(TRegister* owner, TDnDataSet* card, int cardId)
{
    if (!owner || !owner->MainDataSet || !owner->MainDataSet->ctClientDataSet1->Active())
        return;
    cds::ClientDataSet* list = owner->MainDataSet->ctClientDataSet1;
    const bool readOnly = list->ReadOnly();
    list->SetReadOnly(false);
    if (owner->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(cardId), true, cds::LocateDefault)) {
        owner->MainDataSet->MergeRecordFrom(card, false, true);
        list->MergeChangeLog();
    }
    list->SetReadOnly(readOnly);
}

bool TRegisterElement::ShowCard(int mode)
{
    Mode = mode;
    return ShowRegisterCard(this, OwnerRegister, mode, QStringLiteral("REGISTERELEMENT"), QStringLiteral("TRegisterElementForm"), Caption);
}

QString TRegisterElement::Method() const
{
    const int url = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_IDURL_")));
    const int item = RefIdOf(MainDataSet->GetFieldValue(QStringLiteral("_IDNOM_")));
    if (OwnerRegister && OwnerRegister->Services)
        return OwnerRegister->Services->WriteOffMethod(url, item, IsGoods());
    // Without a list, a temporary register is built just to reach its Services.
    TRegister reg(nullptr, false, false, TableKey);
    return reg.Services->WriteOffMethod(url, item, IsGoods());
}

// The field names are put together from side and kind: begin and accounting give _BSUMSEB_ divided
// by _BCOL_, compared with _BSUMEDSEB_. An amount of 50 and a quantity of 4 give 12.5, so a stored
// 10 returns true. A zero quantity gives 0. Methods 1 to 4 return false and leave unit untouched.
bool TRegisterElement::UnitCostToAsk(bool begin, bool tax, double& unit)
{
    const QString method = Method().trimmed();
    if (method == QLatin1String("1") || method == QLatin1String("2") || method == QLatin1String("3") || method == QLatin1String("4"))
        return false;
    const QString p = begin ? QStringLiteral("_B") : QStringLiteral("_E");
    const QString t = tax ? QStringLiteral("NU") : QStringLiteral("UM");
    const double amount = MainDataSet->GetFieldValue(p + QLatin1Char('S') + t + QStringLiteral("SEB_")).toDouble();
    const double quantity = MainDataSet->GetFieldValue(p + QStringLiteral("COL_")).toDouble();
    unit = RoundByFactor(6, quantity != 0 ? amount / quantity : 0.0);
    const double stored = MainDataSet->GetFieldValue(p + QLatin1Char('S') + t + QStringLiteral("EDSEB_")).toDouble();
    // Comparing whole millionths keeps tiny binary differences between doubles from counting as a
    // change.
    return std::llround(stored * 1e6) != std::llround(unit * 1e6);
}

bool TRegisterElement::Write()
{
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    if (rows->State() != cds::DataSetState::Browse)
        MainDataSet->Post();
    MergeIntoRegisterList(OwnerRegister, MainDataSet, ConnectId);
    int row = -1;
    // Runs while the changes are still pending. The row stays -1 if no protocol could be opened;
    // otherwise it ties the second call, made after a successful apply, to this one.
    WithSessionProtocol([this, &row](TJournalProtocol* p) { row = p->LogStockRegisterChange(this, 2, 0); });
    if (!MainDataSet->ApplyUpdates()) {
        MainDataSet->CancelUpdates();
        return false;
    }
    if (row >= 0)
        WithSessionProtocol([this, row](TJournalProtocol* p) { p->LogStockRegisterChange(this, 3, row); });
    return true;
}

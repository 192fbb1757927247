/*
 * Shows the account and up to five analytic values of a data set's current record, and writes
 * choices and automatic fills back to it. The working order is SetDataSource, Init, BindAccount;
 * after that the data set's signals lead to AccountChanged, which reloads the kinds of the levels,
 * clears values that no longer fit and runs the fills. Field writes are made with FUpdating raised
 * so that they do not re-enter this path. The account object may be shared with other frames, so
 * methods point it back at AccountID before reading levels from it.
 */
#include "windows/references/uAnalitFrame.h"

#include "windows/references/uAdvanceInvoiceEvent.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/references/uRefElementFactory.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace uAnalitFrame {

bool BudgetMode()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->BudgetMode();
}

// Callers count on getting the same set for the same name: LocateKOSGUSettings positions
// "NKOSGUDataSet", and its callers then fetch it again by name to read the row found. Without a
// console the result is null.
TDnDataSet* Cached(const QString& name)
{
    TAppConsole* console = AppConsole();
    return console ? console->DataSetByName(name) : nullptr;
}

// A missing set reads like an empty field, so callers can compare the text without a null test of
// their own.
QString Text(TDnDataSet* set, const QString& key)
{
    return set ? set->GetFieldValue(key).toString().trimmed() : QString();
}

// Column names are given here without the leading underscore that GetFieldValue takes: "IDKAG_"
// here, "_IDKAG_" there.
bool HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->ctClientDataSet1->FindField(column);
}

// The caption of an analytic row: the name of the book of its kind, or the level's number when
// the account has no analytic there (or the catalogue does not name the book).
QString LevelCaption(int level, int kind)
{
    const QString name = kind != 0 ? DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(kind), QStringLiteral("DESCR_"))
                                         .toString()
                                         .trimmed()
                                   : QString();
    return name.isEmpty() ? QStringLiteral("Ан-ка ") + QString::number(level) : name;
}

}  // namespace uAnalitFrame

using namespace uAnalitFrame;

// Builds all five rows and leaves them hidden, since the number of levels in use is known only
// after Init; FrameResize then shows the first MaxLevel of them.
TAnalitFrame::TAnalitFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ctAnalitFrame"));
    resize(250, 115);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    ctAccountFrame = new TRefChoiceFrame(this);
    ctAccountFrame->setObjectName(QStringLiteral("ctAccountFrame"));
    ctAccountFrame->InAnalitFrame = true;
    ctAccountFrame->FindEnabled = false;
    ctAccountFrame->ctLabel->setText(QStringLiteral("Счет"));
    QFont bold = ctAccountFrame->ctLabel->font();
    bold.setBold(true);
    ctAccountFrame->ctLabel->setFont(bold);
    grid->addWidget(ctAccountFrame, 0, 0, 1, 4);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        ctLabel[i] = new QLabel(LevelCaption(i + 1, 0), this);
        ctLabel[i]->setObjectName(QStringLiteral("ctLabel") + n);
        ctDBEdit[i] = new QLineEdit(this);
        ctDBEdit[i]->setObjectName(QStringLiteral("ctDBEdit") + n);
        // Analytic values are picked, not typed: the event filter turns Space into a choice and
        // Delete into clearing.
        ctDBEdit[i]->setReadOnly(true);
        ctDBEdit[i]->installEventFilter(this);
        ctSpeedButton[i] = new TDnButton(this);
        ctSpeedButton[i]->setObjectName(QStringLiteral("ctSpeedButton") + n);
        ctSpeedButton[i]->setText(QStringLiteral("..."));
        // Without focus of its own the button leaves the keyboard where it was when it is clicked.
        ctSpeedButton[i]->setFocusPolicy(Qt::NoFocus);
        ctSpeedButtonRefElement[i] = new TDnButton(this);
        ctSpeedButtonRefElement[i]->setObjectName(QStringLiteral("ctSpeedButtonRefElement") + n);
        ctSpeedButtonRefElement[i]->setText(QStringLiteral("▸"));
        ctSpeedButtonRefElement[i]->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(ctLabel[i], i + 1, 0);
        grid->addWidget(ctDBEdit[i], i + 1, 1);
        grid->addWidget(ctSpeedButton[i], i + 1, 2);
        grid->addWidget(ctSpeedButtonRefElement[i], i + 1, 3);
        for (QWidget* w : {static_cast<QWidget*>(ctLabel[i]), static_cast<QWidget*>(ctDBEdit[i]),
                           static_cast<QWidget*>(ctSpeedButton[i]), static_cast<QWidget*>(ctSpeedButtonRefElement[i])})
            w->hide();
        // The row index is captured by value and raised by one, as arrays here count from 0 and
        // levels from 1.
        connect(ctSpeedButton[i], &QPushButton::clicked, this, [this, i] { ChooseAnalit(i + 1, false); });
        connect(ctSpeedButtonRefElement[i], &QPushButton::clicked, this, [this, i] { OpenAnalitElement(i + 1); });
    }
    grid->setColumnStretch(1, 1);
    // The account is typed in an edit over the account frame's own.
    ctMaskEdit = new QLineEdit(ctAccountFrame);
    ctMaskEdit->setObjectName(QStringLiteral("ctMaskEdit"));
    ctMaskEdit->hide();
    ctMaskEdit->installEventFilter(this);
    ctAccountFrame->ctDBEdit->installEventFilter(this);
    connect(ctMaskEdit, &QLineEdit::editingFinished, this, [this] {
        // Qt emits editingFinished on Enter and also on loss of focus, which hiding the edit
        // brings about. The visibility test lets only the first of the two through.
        if (!ctMaskEdit->isVisible())
            return;
        const QString typed = ctMaskEdit->text();
        ctMaskEdit->hide();
        ctAccountFrame->ctDBEdit->show();
        // Left with the account it shows: nothing was typed, nothing changes.
        if (typed.trimmed() != AccountCodeText())
            TypeAccountCode(typed);
    });
    // The edit over the account shows the account the record holds, whoever changed it (its
    // choice window, a fill), until the user types into it.
    connect(ctAccountFrame->ctDBEdit, &QLineEdit::textChanged, this, [this] {
        // setText clears the modified flag and typing sets it, so the edit goes on following the
        // record until the first keystroke.
        if (ctMaskEdit->isVisible() && !ctMaskEdit->isModified())
            ctMaskEdit->setText(AccountCodeText());
    });
}

QString TAnalitFrame::AccountCodeText() const
{
    // The stored code may start with a blank; trimmed, it can be compared with what the user
    // types.
    const int id = ctAccountFrame->FieldValue();
    return id != 0 ? AccountCodeById(id).trimmed() : QString();
}

TAnalitFrame::~TAnalitFrame() = default;

// Binds the frame to a record source, or unbinds it when the set is null. The previous set's
// signals are dropped first. The field list is padded to five with empty names, and an empty name
// means that the level has no column and reads as 0.
void TAnalitFrame::SetDataSource(TDnDataSet* dataSet, const QString& accountField, const QStringList& analitFields)
{
    if (FDataSet)
        disconnect(FDataSet->ctClientDataSet1, nullptr, this, nullptr);
    FDataSet = dataSet;
    FAccountField = accountField;
    FAnalitFields = analitFields;
    while (FAnalitFields.size() < 5)
        FAnalitFields << QString();
    ctAccountFrame->SetDataSource(dataSet, accountField);
    if (!dataSet)
        return;
    // Moving to a record or refreshing the set shows a record; a change of the current record's
    // values is a change only when the frame was showing that record already.
    auto shown = [this] {
        // WriteValue and TypeAccountCode raise this flag around their own writes. Without the
        // test, each of those writes would start the account handling again in the middle of a
        // change.
        if (FUpdating)
            return;
        AccountChanged(true);
        RefreshAnalitTexts();
    };
    auto changed = [this] {
        if (FUpdating)
            return;
        // FShownRecNo is the record AccountChanged last handled. If that was 3 and the cursor now
        // stands on 4, the change counts as showing a record; if both are 3, it counts as an edit.
        AccountChanged(FDataSet->ctClientDataSet1->RecNo() != FShownRecNo);
        RefreshAnalitTexts();
    };
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, shown);
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, this, changed);
    connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, this, shown);
}

TDnDataSet* TAnalitFrame::DataSet() const
{
    return FDataSet;
}

QString TAnalitFrame::AnalitField(int level) const
{
    return level >= 1 && level <= 5 ? FAnalitFields.value(level - 1) : QString();
}

bool TAnalitFrame::Writable() const
{
    return FDataSet && FDataSet->ctClientDataSet1->Active() && !FDataSet->ctClientDataSet1->ReadOnly();
}

// 0 means that the book is unknown or there is no console. Callers must rule it out before
// comparing, because a level without an analytic also has kind 0 and the two would match.
int TAnalitFrame::KindId(const QString& name) const
{
    TAppConsole* console = AppConsole();
    return console ? console->ReferenceIdByName(name) : 0;
}

void TAnalitFrame::Init(const QString& ownerName)
{
    // A data set must be bound first, otherwise nothing is initialised.
    if (!FDataSet)
        return;
    FOwnerName = ownerName.isEmpty() && window() ? window()->objectName() : ownerName;
    ctAccountFrame->Init(FOwnerName);
    // Init resets the side and the permission for groups, so a caller that wants other values has
    // to set them afterwards.
    KOSGUSide = QStringLiteral("#");
    AllowGroups = false;
    MaxLevel = DataLayer::AnalyticLevels(DnDataContext());
    FrameResize();
}

void TAnalitFrame::Done()
{
    ctAccountFrame->Done();
}

void TAnalitFrame::FrameResize()
{
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < MaxLevel;
        for (QWidget* w : {static_cast<QWidget*>(ctLabel[i]), static_cast<QWidget*>(ctDBEdit[i]),
                           static_cast<QWidget*>(ctSpeedButton[i]), static_cast<QWidget*>(ctSpeedButtonRefElement[i])})
            w->setVisible(shown);
        const int side = std::max(10, ctDBEdit[i]->sizeHint().height() - 2);
        ctSpeedButton[i]->setFixedSize(side, side);
        ctSpeedButtonRefElement[i]->setFixedSize(side, side);
    }
    // A pending request to keep the analytics for one account change is dropped with the layout.
    KeepAnalitsOnce = false;
    // The frame ends 2 pixels below its last row.
    if (layout())
        layout()->activate();
    const int rows = MaxLevel;
    // The height is the account row, then each visible row plus 1 pixel, then 2 more. With an
    // account row of 24, edits of 22 and three levels that is 24 + 3 * 23 + 2 = 95.
    int bottom = ctAccountFrame->sizeHint().height();
    for (int i = 0; i < rows; ++i)
        bottom += ctDBEdit[i]->sizeHint().height() + 1;
    setFixedHeight(bottom + 2);
}

// Attaches the account object and takes the record's account as it stands. It does not pass
// through AccountChanged, so binding neither clears nor fills any value of the record.
void TAnalitFrame::BindAccount(TAccount* account)
{
    if (!FDataSet)
        return;
    Account = account;
    AccountID = ctAccountFrame->FieldValue();
    if (Account)
        Account->CreateSubcontoReferences(AccountID, FOwnerName);
    UpdateAnalitControls();
    const bool readOnly = FDataSet->ctClientDataSet1->ReadOnly();
    for (int i = 0; i < 5; ++i) {
        ctDBEdit[i]->setReadOnly(true);
        // UpdateAnalitControls returns before setting these controls when the set is read-only, so
        // they are disabled here. The button that opens the element stays usable for looking it
        // up.
        if (readOnly) {
            ctDBEdit[i]->setEnabled(false);
            ctSpeedButton[i]->setEnabled(false);
        }
    }
    RefreshAnalitTexts();
}

void TAnalitFrame::UpdateAnalitControls()
{
    if (!FDataSet)
        return;
    // Another frame may have moved the account object to its own account; the kinds read below
    // must belong to this one.
    if (Account && Account->AccountId != AccountID)
        Account->SetAccountId(AccountID);
    for (int i = 0; i < 5; ++i) {
        const int kind = Account && AccountID != 0 ? Account->GetSubcontoKind(i + 1) : 0;
        // Set before the read-only test below, because opening an element and reading the captions
        // make sense on a read-only record too.
        ctSpeedButtonRefElement[i]->setEnabled(kind != 0);
        ctLabel[i]->setText(LevelCaption(i + 1, kind));
    }
    if (FDataSet->ctClientDataSet1->ReadOnly())
        return;
    const bool accountEnabled = ctAccountFrame->ctDBEdit->isEnabled();
    for (int i = 0; i < 5; ++i) {
        // A level can be edited only if the account itself can, an account is set and that account
        // has an analytic of some kind at the level.
        const bool has = accountEnabled && Account && AccountID != 0 && Account->GetSubcontoKind(i + 1) != 0;
        ctDBEdit[i]->setEnabled(has);
        ctSpeedButton[i]->setEnabled(has);
    }
}

void TAnalitFrame::RefreshAnalitTexts()
{
    if (!FDataSet || !Account)
        return;
    // The account object is the document's, shared by all its frames: another frame may have moved
    // it to its own account since, and the levels are this frame's account's.
    if (AccountID != 0 && Account->AccountId != AccountID)
        Account->SetAccountId(AccountID);
    // The record may already hold another account than the one the levels were loaded for. The
    // texts are then left empty, as the ids would be looked up in the wrong books.
    const bool current = ctAccountFrame->FieldValue() == AccountID;
    for (int level = 1; level <= 5; ++level) {
        QString text;
        if (current && AccountID != 0 && Account->GetSubcontoKind(level) != 0 && !AnalitField(level).isEmpty()) {
            const int value = AnalitValue(level);
            if (value != 0)
                Account->GetSubcontoText(AccountID, level, value, false, false, false, false, 0, text);
        }
        if (ctDBEdit[level - 1]->text() != text)
            ctDBEdit[level - 1]->setText(text);
    }
}

// Gives 0 for an empty value as well as for an unbound level, a closed set or a missing column, so
// callers need only one test for "nothing there".
int TAnalitFrame::AnalitValue(int level) const
{
    if (!FDataSet || FAccountField.isEmpty() || AnalitField(level).isEmpty() || !FDataSet->ctClientDataSet1->Active())
        return 0;
    const cds::Field* f = FDataSet->ctClientDataSet1->FindField(AnalitField(level));
    return f ? RefIdOf(f->AsValue()) : 0;
}

// Writes one level into the record. A set found in browse state is edited and posted here; one
// already being edited or inserted stays open, so the post is left to whoever began the edit. The
// frame's handlers are muted meanwhile, which is why callers refresh the texts themselves.
void TAnalitFrame::WriteValue(int level, int id, bool null)
{
    if (!Writable())
        return;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(AnalitField(level));
    if (!f)
        return;
    FUpdating = true;
    const bool editing = FDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse;
    FDataSet->Edit();
    if (null)
        f->Clear();
    else
        f->SetValue(cds::Value(qint64(id)));
    if (!editing)
        FDataSet->Post();
    FUpdating = false;
}

void TAnalitFrame::SetAnalitValue(int level, int id)
{
    if (AnalitValue(level) == id)
        return;
    WriteValue(level, id);
    // A new value may be the owner of another level's element, such as the counterparty of a
    // contract, so dependent levels are checked again.
    ClearMismatchedOwnerAnalits();
    RefreshAnalitTexts();
}

int TAnalitFrame::AnalitRefID(int level)
{
    if (!Account)
        return 0;
    // This leaves the shared account object on this frame's account after the call.
    Account->SetAccountId(AccountID);
    return Account->GetSubcontoKind(level);
}

int TAnalitFrame::AnalitLevelOf(const QString& bookKey, int accountId)
{
    const int kind = CatalogueIdOfKey(bookKey);
    if (kind == 0)
        return 0;
    // -1 stands for the frame's own account. The lowest level with the book's kind is returned,
    // and 0 when there is none.
    const int id = accountId == -1 ? AccountID : accountId;
    for (int level = 1; level <= 5; ++level)
        if (AccountSubcontoKind(id, level) == kind)
            return level;
    return 0;
}

int TAnalitFrame::AnalitValueOf(const QString& bookKey)
{
    const int level = AnalitLevelOf(bookKey);
    return level == 0 ? 0 : AnalitValue(level);
}

void TAnalitFrame::CounterpartyName(int accountId, QString& name)
{
    name.clear();
    // The frame's account takes precedence; the argument serves only when the frame has none.
    const int id = AccountID != 0 ? AccountID : accountId;
    const int kag = KindId(QStringLiteral("KAGRefID"));
    const int lk = KindId(QStringLiteral("LKRefID"));
    for (int level = 1; level <= 5; ++level) {
        const int kind = AccountSubcontoKind(id, level);
        if (kind == 0 || (kind != kag && kind != lk))
            continue;
        const int value = AnalitValue(level);
        // The first level of either kind decides: if it is empty, the name stays empty and no
        // further level is tried.
        if (value == 0 || !Account)
            return;
        cds::Value descr;
        Account->SetAccountId(id);
        Account->CreateSubcontoReferences(id, FOwnerName);
        Account->GetSubcontoField(level, value, QStringLiteral("_DESCR_"), true, descr);
        name = descr.toString().trimmed();
        return;
    }
}

// The outputs are written only for kinds the account has, so the caller must initialise them.
// Should a kind occur at two levels, the higher level wins. The account id is set together with
// the counterparty, not with the contract.
void TAnalitFrame::GetCounterpartyAndContract(int& kagId, int& contractId, int& accountId)
{
    const int kag = KindId(QStringLiteral("KAGRefID"));
    const int contract = KindId(QStringLiteral("KAGDOGRefID"));
    for (int level = 1; level <= 5; ++level) {
        const int kind = AccountSubcontoKind(AccountID, level);
        if (kind != 0 && kind == kag) {
            kagId = AnalitValue(level);
            accountId = AccountID;
        } else if (kind != 0 && kind == contract) {
            contractId = AnalitValue(level);
        }
    }
}

// Copies the frame's values into another account object, or zeroes that object with clearAll.
// Unless keepKOSGU is set, an article of the КОСГУ book does not go into its level but into
// KosguElementId, from which FillAnalitsFromDocument can later take it.
void TAnalitFrame::StoreAnalits(TAccount* account, bool clearAll, bool keepKOSGU)
{
    if (!account)
        return;
    const int kosgu = KindId(QStringLiteral("KOSGURefID"));
    for (int level = 1; level <= 5; ++level) {
        if (clearAll) {
            account->SetSubcontoValue(level, 0);
            account->KosguElementId = 0;
            continue;
        }
        const int value = AnalitValue(level);
        if (!keepKOSGU && kosgu != 0 && Account && Account->GetSubcontoKind(level) == kosgu) {
            TDnDataSet* book = Cached(QStringLiteral("KOSGUDataSet"));
            if (value != 0 && book && book->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(value)), true)) {
                const QString code = Text(book, QStringLiteral("_CODE_"));
                // Only articles whose code begins with 1 or 2 are remembered; for others
                // KosguElementId keeps its earlier value.
                if (code.startsWith(QLatin1Char('1')) || code.startsWith(QLatin1Char('2')))
                    account->KosguElementId = value;
            }
            continue;
        }
        account->SetSubcontoValue(level, value);
    }
}

void TAnalitFrame::FilterAccountsUnder(int accountId, const QString& ifin)
{
    if (BudgetMode())
        ctAccountFrame->IFin = ifin;
    ctAccountFrame->FilterAccountsUnder(accountId);
}

void TAnalitFrame::FilterAccountsByCodes(const QString& codes, const QString& ifin)
{
    if (BudgetMode())
        ctAccountFrame->IFin = ifin;
    // Codes are separated by semicolons and empty parts are skipped, so "84.02;;84.04" gives two
    // codes.
    ctAccountFrame->FilterAccountsByCodes(codes.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

void TAnalitFrame::ClearValues()
{
    ctAccountFrame->ctDBEdit->clear();
    // The analytic edits are emptied on screen only; the fields of the record are not written
    // here.
    for (QLineEdit* e : ctDBEdit)
        e->clear();
    ctAccountFrame->SyncToID(0);
}

void TAnalitFrame::SetAllowGroups(bool allow)
{
    // The flag is also read later by ChooseAnalit and TypeAccountCode, and Init sets it back to
    // false.
    AllowGroups = allow;
    if (ctAccountFrame->Reference)
        ctAccountFrame->Reference->IncludeGroups(allow);
}

// ---------------------------------------------------------------------------------------------
// The account changes

void TAnalitFrame::AccountChanged(bool shownOnly)
{
    if (!FDataSet || !Account || !ctAccountFrame->Reference)
        return;
    // Recorded even if the account proves to be the same, so that the next change on this record
    // is taken for an edit.
    FShownRecNo = FDataSet->ctClientDataSet1->RecNo();
    const int newId = ctAccountFrame->FieldValue();
    if (newId == AccountID)
        return;
    // A stored record merely shown is not changed by showing it: its analytics stay what was written
    // (a fill's КОСГУ article is not replaced by the account group's default).
    if (shownOnly && FDataSet->ctClientDataSet1->State() == cds::DataSetState::Browse) {
        AccountID = newId;
        Account->CreateSubcontoReferences(AccountID, FOwnerName);
        UpdateAnalitControls();
        RefreshAnalitTexts();
        return;
    }
    // The request to keep the values holds for one change and is used up here. Values are also
    // left alone while the console's SyncChoiceFrames is on.
    if (KeepAnalitsOnce)
        KeepAnalitsOnce = false;
    else if (!(AppConsole() && AppConsole()->SyncChoiceFrames))
        ClearChangedAnalits(AccountID, newId);
    // The steps below look up kinds through AccountID, so it has to change before them, but after
    // the comparison of the old and new accounts.
    AccountID = newId;
    Account->CreateSubcontoReferences(AccountID, FOwnerName);
    UpdateAnalitControls();
    // The order sets the precedence. The budget rules first remove or impose values; the fills
    // after them touch only empty levels, so what FillLS, FillLK or FillKAG has put in is not
    // replaced by the document's context account.
    UpdateKBK();
    UpdateKOSGU();
    FillLS();
    FillLK();
    FillKAG();
    FillAnalitsFromDocument();
    RefreshAnalitTexts();
}

void TAnalitFrame::ClearChangedAnalits(int oldAccountId, int newAccountId)
{
    if ((oldAccountId == 0 && newAccountId == 0) || !Writable())
        return;
    // A record being inserted keeps what it holds.
    if (FDataSet->ctClientDataSet1->State() == cds::DataSetState::Insert)
        return;
    for (int level = 1; level <= MaxLevel; ++level) {
        if (AnalitField(level).isEmpty())
            continue;
        const int before = oldAccountId != 0 ? AccountSubcontoKind(oldAccountId, level) : 0;
        const int after = newAccountId != 0 ? AccountSubcontoKind(newAccountId, level) : 0;
        // Only a level whose kind differs is cleared: going from kinds 10, 20 to kinds 10, 30
        // keeps level 1 and zeroes level 2.
        if (before != after && AnalitValue(level) != 0)
            WriteValue(level, 0);
    }
}

// Finds the element that should own the value of a level; 0 means that no owner is known. The
// rules are tried in order: the journal's legal entity for the books listed, then the account's
// own owner level, then the document's counterparty for contracts. The first rule that applies
// decides, even when its value is 0.
int TAnalitFrame::AnalitOwnerId(int level)
{
    if (!Account)
        return 0;
    TReference* book = Account->GetSubcontoReference(level);
    if (!book)
        return 0;
    static const QStringList entityBooks = {
        QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
        QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"), QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА"),
        QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
        QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА"),
        QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ")};
    if (entityBooks.contains(book->RightsKey) && Document && Document->Journal())
        return RefIdOf(Document->Journal()->GetFieldValue(QStringLiteral("_IDURL_")));
    if (const int ownerLevel = Account->OwnerSubcontoIndex(level); ownerLevel != 0)
        return AnalitValue(ownerLevel);
    if (book->RightsKey == QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ") && Document && Document->DocumentKind() != QStringLiteral("ЗАЯВКА_В_ОФК")) {
        // A frame bound to the document's rows takes the row's own counterparty if there is such a
        // column; otherwise the header's is used.
        if (FDataSet == Document->Rows() && HasColumn(Document->Rows(), QStringLiteral("IDKAG_")))
            return RefIdOf(Document->Rows()->GetFieldValue(QStringLiteral("_IDKAG_")));
        if (HasColumn(Document->Header(), QStringLiteral("IDKAG_")))
            return RefIdOf(Document->Header()->GetFieldValue(QStringLiteral("_IDKAG_")));
    }
    return 0;
}

void TAnalitFrame::ClearMismatchedOwnerAnalits()
{
    if (!Account)
        return;
    Account->SetAccountId(AccountID);
    Account->CreateSubcontoReferences(AccountID, FOwnerName);
    for (int level = 1; level <= 5; ++level) {
        const int value = AnalitValue(level);
        if (Account->GetSubcontoKind(level) == 0 || value == 0)
            continue;
        const int owner = AnalitOwnerId(level);
        // An unknown owner is no mismatch, so the value stays.
        if (owner == 0)
            continue;
        cds::Value elementOwner;
        Account->GetSubcontoField(level, value, QStringLiteral("_OWNER_"), true, elementOwner);
        // A contract owned by counterparty 7 is cleared once the counterparty level holds 9. The
        // field becomes null here, not 0.
        if (RefIdOf(elementOwner) != owner)
            WriteValue(level, 0, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Choice of an analytic

void TAnalitFrame::ChooseAnalit(int level, bool clear)
{
    if (!FDataSet || !Account || level < 1 || level > 5)
        return;
    Account->SetAccountId(AccountID);
    Account->CreateSubcontoReferences(AccountID, FOwnerName);
    TReference* book = Account->GetSubcontoReference(level);
    if (!book)
        return;
    // An empty result ends the call before anything is written, and that holds for clearing as
    // well as for choosing.
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), book->WindowName).isEmpty())
        return;
    if (clear) {
        WriteValue(level, 0);
        RefreshAnalitTexts();
        return;
    }
    // Execute runs while the user works in another window, and the frame or its form may be
    // destroyed meanwhile; these pointers then turn null.
    QPointer<TAnalitFrame> self(this);
    QPointer<QWidget> owner = OwnerWindowOf(this);
    // The choice gets a reference object of its own, so the filters set below do not narrow the
    // book that the account uses for its texts.
    auto* choice = new TReference(nullptr, book->RightsKey, book->WindowName, true, false);
    if (!choice->IsReady()) {
        delete choice;
        return;
    }
    choice->ChoiceOwner = owner;
    choice->IncludeGroups(AllowGroups);
    if (book->RightsKey == QStringLiteral("СПРАВОЧНИК.КОСГУ") && level == 2) {
        const QString text = KOSGUFilterText();
        // KOSGUFilterText returns either a bracketed list of codes or a filter expression. A list
        // needs a test row by row, and the brackets make it exact: in "[211][213]" the code 211 is
        // found and 21 is not.
        if (text.startsWith(QLatin1Char('['))) {
            KOSGUList = text;
            const QString list = text;
            choice->MainDataSet->ctClientDataSet1->OnFilterRecord = [list](const cds::ClientDataSet& row) {
                const cds::Field* code = row.FindField(QStringLiteral("CODE_"));
                return code && list.contains(QLatin1Char('[') + code->AsString().trimmed() + QLatin1Char(']'));
            };
            choice->MainDataSet->SetFilter(QString());
        } else if (!text.isEmpty()) {
            choice->MainDataSet->SetFilter(text);
        }
    } else if (book->RightsKey == QStringLiteral("СПРАВОЧНИК.КБК")) {
        choice->MainDataSet->SetFilter(KBKFilterText());
    } else if (const int ownerId = AnalitOwnerId(level); ownerId != 0) {
        // The choice is narrowed to the owner's elements only when an owner is known; otherwise
        // the whole book is offered.
        choice->SetOwnerFilter(ownerId);
    }
    QString formKey;
    if (auto* mdi = qobject_cast<TCustomMDIForm*>(window()))
        formKey = mdi->SaveFormName;
    // The name joins the form's key with the analytic kind, so different kinds chosen from one
    // form get different settings names.
    choice->WindowSettingsName = MakeWindowName(formKey, QString::number(Account->GetSubcontoKind(level)));
    QPointer<TReference> guard(choice);
    const int value = AnalitValue(level);
    const bool chosen = choice->Execute(true, value != 0 ? value : -1);
    // The reference may have been destroyed while its window was open; the guarded pointer then
    // yields 0, and deleting null does nothing.
    const int id = chosen && guard ? guard->GetCurrentItem(true) : 0;
    delete guard.data();
    QCoreApplication::processEvents();
    // The owner may have gone while the choice window was open: nothing is written then.
    if (!self || !owner || !FDataSet)
        return;
    if (chosen && id != value) {
        WriteValue(level, id);
        ClearMismatchedOwnerAnalits();
    }
    if (AnalitValue(level) != 0) {
        TReference* cachedBook = Account->GetSubcontoReference(level);
        // An element missing from the account's copy of the book, such as one added during the
        // choice, would have no text to show, so the book is reloaded first.
        if (cachedBook && !cachedBook->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(AnalitValue(level))), true))
            cachedBook->RefreshAll();
    }
    RefreshAnalitTexts();
    // Reached after a cancelled choice too, so the form is also told when the slot keeps an
    // advance invoice it already held.
    TellAdvanceInvoiceChosen(this, level);
}

void TAnalitFrame::OpenAnalitElement(int level)
{
    if (!Account || level < 1 || level > 5)
        return;
    TReference* book = Account->GetSubcontoReference(level);
    if (!book)
        return;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), book->WindowName).isEmpty())
        return;
    TReferenceServices* services = ReferenceServices();
    if (!services->CheckReadRight(book->RightsKey))
        return;
    // Without the write right the element can still be opened, but only to be read.
    if (!services->HasWriteRight(book->RightsKey))
        book->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    // The book must stand on the element before the form is created, since the form kind and the
    // caption are read from the current row.
    const int value = AnalitValue(level);
    if (value == 0 || !book->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(value)), true))
        return;
    QString kind;
    book->ElementFormName(book->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed(), kind);
    // An element opened from a read-only record is not editable either.
    if (book->ReadOnlyOnChoice || (FDataSet && FDataSet->ctClientDataSet1->ReadOnly()))
        book->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    const QString caption = ctLabel[level - 1]->text() + QStringLiteral(" [")
                            + book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
    try {
        if (QWidget* form = TRefElementFactory::CreateRefElement(kind, book, caption, -1, nullptr)) {
            if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
                mdi->ShowInMainWindow();
            else
                form->show();
        }
    } catch (const EDnError& e) {
        // A failure to build the element's window is reported to the user and does not reach the
        // caller.
        ShowMessageBox(e.Message(), QStringLiteral("Контроль"), MB_ICONERROR);
    }
}

// ---------------------------------------------------------------------------------------------
// Typing the account

void TAnalitFrame::TypeAccountCode(const QString& text)
{
    if (!Writable() || !ctAccountFrame->Reference)
        return;
    QString code = text;
    // Blanks and closing points are removed, so "84.02." is looked up as "84.02" and a text of
    // points alone becomes empty.
    code.remove(QLatin1Char(' '));
    while (code.endsWith(QLatin1Char('.')))
        code.chop(1);
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    const QString currentCode = AccountID != 0 ? AccountCodeById(AccountID).trimmed() : QString();
    if (code == currentCode && !code.isEmpty())
        return;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FAccountField);
    if (!f)
        return;
    auto write = [&](int id) {
        // The handlers are muted during the write, so AccountChanged is called by hand afterwards,
        // when the record is posted or still in the edit it was in.
        FUpdating = true;
        const bool editing = FDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse;
        FDataSet->Edit();
        f->SetValue(cds::Value(qint64(id)));
        if (!editing)
            FDataSet->Post();
        FUpdating = false;
        AccountChanged();
        ctAccountFrame->FieldGetText();
    };
    if (code.isEmpty()) {
        write(0);   // nothing but dots: the account is cleared
        return;
    }
    int id = 0;
    // Codes are stored with a leading blank (" 84.02") and typed without: the code as typed,
    // else as stored.
    auto locate = [chart](const QString& stored) {
        return chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(stored), true, cds::LocateDefault, true);
    };
    // The search stops at the first match and leaves the chart on that row, from which the group
    // sign and the id are read next.
    if (chart && (locate(code) || locate(QLatin1Char(' ') + code))) {
        const bool group = chart->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("0");
        // When groups are not allowed, a group's code leaves id at 0 and is treated like an
        // unknown one.
        if (!group || AllowGroups)
            id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    }
    if (id != 0) {
        write(id);
        return;
    }
    // A code that no account has: the account is cleared and its choice opens.
    write(0);
    ctMaskEdit->clear();
    const QPointer<TAnalitFrame> self(this);
    ctAccountFrame->ChooseFromReference(false);
    if (self)
        AccountChanged();
}

// ---------------------------------------------------------------------------------------------
// Fills from the document and the budget rules

void TAnalitFrame::FillAnalitsFromDocument()
{
    if (!Document || !Writable() || !Account)
        return;
    // The context account supplies values by matching analytics; without one, or with one that has
    // no account set, there is nothing to take over.
    TAccount* context = Document->AnalitAccount();
    if (!context || context->AccountId == 0)
        return;
    Account->SetAccountId(AccountID);
    const int kosgu = KindId(QStringLiteral("KOSGURefID"));
    for (int level = 1; level <= 5; ++level) {
        // Only levels that exist in both the record and the account and are still empty are
        // filled, so the user's values and earlier fills survive.
        if (AnalitField(level).isEmpty() || Account->GetSubcontoKind(level) == 0 || AnalitValue(level) != 0)
            continue;
        const int value = Account->MatchingSubcontoValue(level, context);
        if (value != 0)
            WriteValue(level, value);
        // StoreAnalits keeps the article apart from the levels, so it is fetched from there when
        // matching by level found nothing.
        if (AnalitValue(level) == 0 && kosgu != 0 && Account->GetSubcontoKind(level) == kosgu && context->KosguElementId != 0)
            WriteValue(level, context->KosguElementId);
    }
}

void TAnalitFrame::FillLS()
{
    if (!Document || !Writable())
        return;
    const int kind = KindId(QStringLiteral("LSRefID"));
    for (int level = 1; level <= 5 && kind != 0; ++level) {
        if (AccountSubcontoKind(AccountID, level) != kind || AnalitValue(level) != 0)
            continue;
        int value = 0;
        // The header's column decides by being there, even if its value is 0. The legal entity's
        // default is asked only for documents without the column.
        if (HasColumn(Document->Header(), QStringLiteral("IDLS_")))
            value = RefIdOf(Document->Header()->GetFieldValue(QStringLiteral("_IDLS_")));
        else if (Document->Journal() && AppConsole())
            value = RefIdOf(AppConsole()->LegalEntityOptionByKey(RefIdOf(Document->Journal()->GetFieldValue(QStringLiteral("_IDURL_"))),
                                                                 QStringLiteral("_IDDEFLS_")));
        WriteValue(level, value);
    }
}

void TAnalitFrame::FillLK()
{
    if (!Document || !Writable())
        return;
    const int kind = KindId(QStringLiteral("LKRefID"));
    for (int level = 1; level <= 5 && kind != 0; ++level) {
        if (AccountSubcontoKind(AccountID, level) != kind || AnalitValue(level) != 0)
            continue;
        // Unlike FillLS there is no default to fall back on: without the header column the level
        // gets 0.
        WriteValue(level, HasColumn(Document->Header(), QStringLiteral("IDLK_"))
                              ? RefIdOf(Document->Header()->GetFieldValue(QStringLiteral("_IDLK_")))
                              : 0);
    }
}

void TAnalitFrame::FillKAG()
{
    if (!Document || !Writable() || !HasColumn(Document->Header(), QStringLiteral("IDKAG_")))
        return;
    const int kind = KindId(QStringLiteral("KAGRefID"));
    for (int level = 1; level <= 5 && kind != 0; ++level)
        if (AccountSubcontoKind(AccountID, level) == kind && AnalitValue(level) == 0)
            WriteValue(level, RefIdOf(Document->Header()->GetFieldValue(QStringLiteral("_IDKAG_"))));
}

// Puts the settings set on the row that governs the account and reports whether there is one;
// callers read that row right after. The account's own row comes first, then its parent's, and the
// search goes no higher. If account 50 has no row and its parent 40 has one, the row of 40 is
// used.
bool TAnalitFrame::LocateKOSGUSettings(bool itemParentOnly)
{
    TDnDataSet* settings = Cached(QStringLiteral("NKOSGUDataSet"));
    if (!settings || AccountID == 0)
        return false;
    if (settings->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(qint64(AccountID)), true))
        return true;
    TReference* chart = ReferenceServices()->ChartOfAccounts();
    if (!chart || !chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(AccountID)), true))
        return false;
    // With itemParentOnly a group account does not inherit its parent's settings; only an item
    // does.
    if (itemParentOnly && chart->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("0"))
        return false;
    const int parent = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
    return parent != 0 && settings->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(qint64(parent)), true);
}

void TAnalitFrame::UpdateKOSGU()
{
    if (!BudgetMode() || !Writable() || !Account)
        return;
    const int kosgu = KindId(QStringLiteral("KOSGURefID"));
    if (kosgu == 0 || AccountSubcontoKind(AccountID, 2) != kosgu || !LocateKOSGUSettings(false))
        return;
    TDnDataSet* settings = Cached(QStringLiteral("NKOSGUDataSet"));
    // Side "1" takes the article from _IDDTKOSGU_ and side "0" from _IDCTKOSGU_. With "#" the side
    // is open, so no article is imposed.
    int k = KOSGUSide == QLatin1String("1") ? RefIdOf(settings->GetFieldValue(QStringLiteral("_IDDTKOSGU_")))
            : KOSGUSide == QLatin1String("0") ? RefIdOf(settings->GetFieldValue(QStringLiteral("_IDCTKOSGU_")))
                                              : 0;
    const int fixed = AppConsole() ? AppConsole()->FixedKosguId : 0;
    // The fixed article replaces one given by the settings; it does not introduce one where they
    // have none.
    if (k != 0 && fixed != 0)
        k = fixed;
    if (k != 0) {
        // An imposed article overwrites a value already present, unlike the document fills.
        if (AnalitValue(2) != k)
            WriteValue(2, k);
        return;
    }
    const QString list = Text(settings, QStringLiteral("_KOSGULIST_")) + Text(settings, QStringLiteral("_KOSGULST2_"));
    QString code;
    TDnDataSet* book = Cached(QStringLiteral("KOSGUDataSet"));
    if (AnalitValue(2) != 0 && book && book->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(AnalitValue(2))), true))
        code = Text(book, QStringLiteral("_CODE_"));
    // Without an imposed article the value must be in the list: with "[211][213]" the code 221 is
    // cleared. An empty list allows any code.
    if (!list.isEmpty() && !list.contains(QLatin1Char('[') + code + QLatin1Char(']')) && AnalitValue(2) != 0)
        WriteValue(2, 0);
}

// Returns the restriction for choosing an article in one of three forms: empty for none, an
// expression such as "ID_=5", or the bracketed list of codes. ChooseAnalit tells them apart by the
// first character.
QString TAnalitFrame::KOSGUFilterText()
{
    if (!LocateKOSGUSettings(true))
        return QString();
    TDnDataSet* settings = Cached(QStringLiteral("NKOSGUDataSet"));
    int d = RefIdOf(settings->GetFieldValue(QStringLiteral("_IDDTKOSGU_")));
    int c = RefIdOf(settings->GetFieldValue(QStringLiteral("_IDCTKOSGU_")));
    const int fixed = AppConsole() ? AppConsole()->FixedKosguId : 0;
    if (fixed != 0) {
        if (d != 0)
            d = fixed;
        if (c != 0)
            c = fixed;
    }
    const QString list = Text(settings, QStringLiteral("_KOSGULIST_")) + Text(settings, QStringLiteral("_KOSGULST2_"));
    // With an open side and both articles set, either may be chosen: 5 and 6 give "(ID_=5) or
    // (ID_=6)". A fixed article has replaced both by now, so a single condition is enough.
    if (KOSGUSide == QLatin1String("#") && d != 0 && c != 0)
        return fixed != 0 ? QStringLiteral("ID_=") + QString::number(fixed)
                          : QStringLiteral("(ID_=") + QString::number(d) + QStringLiteral(") or (ID_=") + QString::number(c) + QLatin1Char(')');
    if ((KOSGUSide == QLatin1String("1") || KOSGUSide == QLatin1String("#")) && d != 0)
        return QStringLiteral("ID_=") + QString::number(d);
    // The list applies when the side in question has no article of its own. What remains below is
    // side "0" or "#" with only the second article set.
    if ((KOSGUSide != QLatin1String("0") && KOSGUSide != QLatin1String("#")) || c == 0)
        return list;
    return QStringLiteral("ID_=") + QString::number(c);
}

// Builds a filter on VIDKLASS_ from flags in the settings row. The middle of the flag's name
// depends on the account's source: "PD" for "ВБ", "CS" for "ВР" and "BT" otherwise, as it also is
// when the option _ISIFIN05_ is off.
QString TAnalitFrame::KBKFilterText()
{
    if (!LocateKOSGUSettings(false))
        return QString();
    TDnDataSet* settings = Cached(QStringLiteral("NKOSGUDataSet"));
    QString suffix = QStringLiteral("BT");
    TDnDataContext* ctx = DnDataContext();
    if (ctx && RefFlagOf(cds::Value(ctx->GeneralOption(QStringLiteral("_ISIFIN05_"))))) {
        const QString source = AccountID != 0 && ReferenceServices()->ChartOfAccounts()
                                       && ReferenceServices()->ChartOfAccounts()->MainDataSet->LocateRecord(
                                           QStringLiteral("_ID_"), cds::Value(qint64(AccountID)), true)
                                   ? Text(ReferenceServices()->ChartOfAccounts()->MainDataSet, QStringLiteral("_IFIN_"))
                                   : QString();
        if (source == QStringLiteral("ВБ"))
            suffix = QStringLiteral("PD");
        else if (source == QStringLiteral("ВР"))
            suffix = QStringLiteral("CS");
    }
    QString text;
    const char* names[] = {"FKR_", "KD_", "KIVF_", "KIVNF_"};
    // The place in the list is the class number, so the order of names matters. With _ISBTFKR_ and
    // _ISBTKIVF_ set, the result is "(VIDKLASS_=0) or (VIDKLASS_=2)".
    for (int i = 0; i < 4; ++i)
        if (Text(settings, QStringLiteral("_IS") + suffix + QString::fromLatin1(names[i])) == QLatin1String("1"))
            text += QStringLiteral(" or (VIDKLASS_=") + QString::number(i) + QLatin1Char(')');
    // Cuts the four characters of the first " or "; an empty text stays empty.
    return text.mid(4);
}

void TAnalitFrame::UpdateKBK()
{
    if (!BudgetMode() || !Writable())
        return;
    const int kbk = KindId(QStringLiteral("KBKRefID"));
    if (kbk == 0)
        return;
    const QString allowed = KBKFilterText();
    for (int level = 1; level <= 5; ++level) {
        if (AccountSubcontoKind(AccountID, level) != kbk)
            continue;
        // Without a settings row the filter text is empty as well, and the test below would clear
        // the value; an account without settings keeps it.
        if (!LocateKOSGUSettings(false))
            return;
        const int value = AnalitValue(level);
        if (value == 0)
            continue;
        TDnDataSet* book = Cached(QStringLiteral("KBKDataSet"));
        if (!book || !book->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(value)), true))
            return;
        const QString kind = Text(book, QStringLiteral("_VIDKLASS_"));
        // The search includes the brackets of the condition, so class 1 cannot match inside a
        // longer number.
        if (!allowed.contains(QStringLiteral("(VIDKLASS_=") + kind + QLatin1Char(')')))
            WriteValue(level, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TAnalitFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 5; ++i) {
            if (watched != ctDBEdit[i])
                continue;
            if (k->key() == Qt::Key_Space) {
                // The key is consumed whether or not a value was chosen.
                ChooseAnalit(i + 1, false);
                return true;
            }
            if (k->key() == Qt::Key_Delete) {
                ChooseAnalit(i + 1, true);
                return true;
            }
        }
        if (watched == ctMaskEdit) {
            if (k->key() == Qt::Key_Space || k->key() == Qt::Key_Delete) {
                // The frame may have gone with its form while the choice window was open.
                const QPointer<TAnalitFrame> self(this);
                ctAccountFrame->ChooseFromReference(k->key() == Qt::Key_Delete);
                // The choice may have changed the account, or been cancelled; either way the edit
                // is set back to what the record holds.
                if (self)
                    ctMaskEdit->setText(AccountCodeText());
                return true;
            }
            // "," is the point of the code; a second point in a row is dropped.
            if (k->text() == QLatin1String(",") || k->text() == QLatin1String(".")) {
                // Only the text before the cursor counts: after "84" a comma gives "84.", and
                // after "84." another comma or point adds nothing.
                const QString before = ctMaskEdit->text().left(ctMaskEdit->cursorPosition());
                if (!before.endsWith(QLatin1Char('.')))
                    ctMaskEdit->insert(QStringLiteral("."));
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn && watched == ctAccountFrame->ctDBEdit && Writable()) {
        // Typing the account: the mask edit over the account edit, with the account's code.
        ctMaskEdit->setGeometry(ctAccountFrame->ctDBEdit->geometry());
        if (ctMaskEdit->text() != AccountCodeText())
            ctMaskEdit->setText(AccountCodeText());
        ctMaskEdit->show();
        ctMaskEdit->raise();
        // The mask edit takes the focus before the account edit is hidden, because Qt moves the
        // focus on to the next widget when the focused one is hidden.
        ctMaskEdit->setFocus();
        ctAccountFrame->ctDBEdit->hide();
    }
    return QFrame::eventFilter(watched, event);
}

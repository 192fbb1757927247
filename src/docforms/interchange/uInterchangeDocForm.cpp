/*
 * Gives the interchange document forms their shared frame: commands, file loads and uploads,
 * fills, reports and the linking of a loaded supplier to the reference books. A derived form
 * builds its panels and then passes its own commands to SetUpFrame, which creates Commands and the
 * buttons. The idle handler then keeps deciding which commands are available. Loads and fills run
 * through RunHeld, which holds other commands off, while FLoading, FFilling and FRunningLoad
 * record what is under way. A load first clears and writes the document, and ends by writing the
 * new rows or rereading the stored ones.
 */
#include "docforms/interchange/uInterchangeDocForm.h"

#include "core/data/uWriteUnit.h"

#include "docforms/base/uDocumentHeaderCommands.h"
#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "reports/fill/uDNReport.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "core/references/uReferenceCustom.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QEvent>
#include <exception>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTabWidget>
#include <QGroupBox>

using namespace CashFormKit;

namespace {

const QString kNoRights = QStringLiteral("Вы не имеете прав изменения информации!");

}  // namespace

TInterchangeDocForm::TInterchangeDocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // An empty option or one that is not a number gives 0, the value for which the institution
    // panel is shown and loading is allowed even when LoadNeedsHeadOrganisation is set.
    if (TDnDataContext* ctx = DnDataContext())
        OrgType = ctx->GeneralOption(QStringLiteral("_ORGTYPE_")).trimmed().toInt();
    // The interchange documents post no entries: the account, operation, currency and tax panels
    // of the base stay hidden.
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur, ctPanelIFin, ctPanelAccount, static_cast<QWidget*>(ctEnumChoiceFrameHOper)})
        if (w)
            w->hide();
    for (QWidget* w : {static_cast<QWidget*>(ctAnalitFrameEltBS), static_cast<QWidget*>(ctAnalitFrameEltKS),
                       static_cast<QWidget*>(ctAnalitFrameEltDS), static_cast<QWidget*>(ctAnalitFrameEltNS)})
        if (w)
            w->hide();
    // "Отчет " and the kind's description in the catalogue of documents.
    QString description;
    if (Document)
        if (TDnDataSet* kinds = DocumentKinds())
            if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(Document->KindId), false, cds::LocateDefault))
                description = DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
    // The kind's own title stands in when the catalogue has no record or a blank description for
    // it.
    ReportTitle = QStringLiteral("Отчет ") + (description.isEmpty() && Document ? Document->KindTitle : description);
}

TInterchangeDocForm::~TInterchangeDocForm()
{
    // The form can be destroyed from inside the loader's event processing. The loader lives on the
    // stack of cmdLoadExecute, so here it is only asked to stop; RunHeld then reports that the
    // form is gone.
    if (FRunningLoad)
        FRunningLoad->RequestStop();
    ReleaseFocus(this);
}

// Returns the route by reference, so a caller can replace the file dialog with another way of
// choosing a file. An empty result means that nothing was chosen and ends the load.
std::function<QString(QWidget*)>& TInterchangeDocForm::OpenFileRoute()
{
    static std::function<QString(QWidget*)> route = [](QWidget* parent) {
        auto* form = qobject_cast<TInterchangeDocForm*>(parent);
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Выбор файла"), QString(), form ? form->OpenFilter : QString());
    };
    return route;
}

// The panel is built and bound to the journal record for every type of organisation, and only its
// visibility depends on OrgType. The header panel must already have a form layout.
void TInterchangeDocForm::AddInstitutionPanel()
{
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* panel = AddFormPanel(ctPanelHeader, form, "ctPanelKAG", &ctPanelKAG);
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelKAG, panel, "ctRefChoiceFrameKAG", QStringLiteral("Подв. учреждение:"),
                                      Document ? Document->JournalRecord : nullptr, QStringLiteral("IDKAG_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctPanelKAG->setVisible(OrgType == 0);
}

// The argument replaces only the hint; the caption is fixed, and a form that wants another one
// changes the action and the button after SetUpFrame.
TInterchangeDocForm::TOwnCommand TInterchangeDocForm::ClearTableCommand(const QString& hint)
{
    const QString caption = QStringLiteral("Очистить табличную часть");
    return {"cmdClearTable", caption, hint.isEmpty() ? caption : hint, [this] { cmdClearTableExecute(); }};
}

TInterchangeDocForm::TOwnCommand TInterchangeDocForm::LoadCommand(const QString& hint)
{
    return {"cmdLoad", QStringLiteral("Загрузить"), hint, [this] { cmdLoadExecute(); }};
}

TInterchangeDocForm::TOwnCommand TInterchangeDocForm::UploadCommand(const QString& hint)
{
    return {"cmdUpload", QStringLiteral("Выгрузить"), hint, [this] { cmdUploadExecute(); }};
}

TInterchangeDocForm::TOwnCommand TInterchangeDocForm::ReportCommand(const QString& hint)
{
    const QString caption = QStringLiteral("Отчет");
    return {"cmdGetReport", caption, hint.isEmpty() ? caption : hint, [this] { cmdGetReportExecute(); }};
}

// Call this once the panels exist, near the end of a derived constructor. The standard commands
// are redirected to this class first, then the form's own commands are appended, and only then are
// the actions and buttons made from the joined table.
void TInterchangeDocForm::SetUpFrame(const QList<TOwnCommand>& own)
{
    // "Действия": write, post, close; the rows; refresh, renumber, columns, sums; printing and the
    // description; the entries and the accounting certificate (which these documents do not have).
    QList<TDocFormCommand> table = DocumentCommands(this);
    for (TDocFormCommand& c : table) {
        const QLatin1String name(c.Name);
        if (name == QLatin1String("cmdWrite"))
            c.Handler = [this] { cmdWriteFrameExecute(); };
        else if (name == QLatin1String("cmdAddElement"))
            c.Handler = [this] { cmdAddElementExecute(); };
        else if (name == QLatin1String("cmdPrintDocument"))
            c.Handler = [this] { cmdPrintDocumentExecute(); };
        else if (name == QLatin1String("cmdEntries") || name == QLatin1String("cmdPrintBuhSpravka"))
            c.Handler = nullptr;
    }
    // The handler goes into the command table, while hint and button are dealt with further down,
    // when the action exists.
    for (const TOwnCommand& o : own) {
        TDocFormCommand c = StandardCommand(o.Name, -1, 0, o.Handler);
        c.Caption = o.Caption;
        table << c;
    }
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // The entries and the certificate stand in the menu without anything to do here.
    for (const char* idle : {"cmdEntries", "cmdPrintBuhSpravka"})
        if (QAction* a = Commands->Action(QString::fromLatin1(idle)))
            a->setEnabled(false);
    // A command the form did not list gives a null action here; the idle handler skips those.
    cmdClearTable = Commands->Action(QStringLiteral("cmdClearTable"));
    cmdLoad = Commands->Action(QStringLiteral("cmdLoad"));
    cmdUpload = Commands->Action(QStringLiteral("cmdUpload"));
    cmdGetReport = Commands->Action(QStringLiteral("cmdGetReport"));
    // The bottom buttons of the own commands, after "Провести", with the console's icons.
    auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout());
    // If the cancel button is not in the layout, indexOf gives -1 and the buttons start at
    // position 0.
    int at = bottom ? bottom->indexOf(ctBitBtnCancel) + 1 : 0;
    TAppConsole* console = AppConsole();
    for (const TOwnCommand& o : own) {
        QAction* a = Commands->Action(QString::fromLatin1(o.Name));
        if (!a)
            continue;
        FOwnActions << a;
        a->setToolTip(o.Hint);
        a->setStatusTip(o.Hint);
        if (!o.Button)
            continue;
        auto* button = new QPushButton(o.Caption, ctPanelBottom);
        // The name comes from the command without its "cmd" prefix: cmdLoad gives ctBitBtnLoad.
        // Forms look buttons up by these names.
        button->setObjectName(QStringLiteral("ctBitBtn") + QString::fromLatin1(o.Name).mid(3));
        button->setToolTip(o.Hint);
        // Own commands other than these three get -1 and so no icon.
        const int icon = a == cmdGetReport ? 21 : a == cmdUpload ? 37 : a == cmdLoad ? 38 : -1;
        if (console && icon >= 0)
            button->setIcon(console->AppIcons.Icon(icon));
        if (bottom)
            bottom->insertWidget(at++, button);
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        // The load button is remembered because cmdLoadExecute changes its caption while a load
        // can be interrupted.
        if (a == cmdLoad)
            FLoadButton = button;
        // A plain button does not follow the enabled state of its action, so the pairs are kept
        // and the state is copied wherever actions change.
        FOwnButtons.append({button, a});
    }
    // The call is virtual and already reaches the override of the form under construction, whose
    // own action pointers may still be null at this point.
    ApplicationEvents1Idle();
}

// Returns true only after the user has agreed, the document has a usable date and the old content
// has been written. The caller must have a Document with Rows, since neither is checked here.
bool TInterchangeDocForm::StartFillFromBooks()
{
    if (ShowMessageBox(QStringLiteral("Заполнить документ на основе бухгалтерских итогов ?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // A valid date before 1900 counts as not filled in.
    if (!date.isValid() || date.year() < 1900) {
        ShowMessageBox(QStringLiteral("Заполните дату документа, для автоматического заполнения"), QStringLiteral("Контроль"),
                       MB_ICONINFORMATION);
        return false;
    }
    if (!ClearAndWriteFirst())
        return false;
    ctPageControl->setCurrentIndex(GridPageIndex);
    return true;
}

// Returns the id of the counterparty with this INN, or of a newly written one, or 0 on failure.
// One pass over the book looks for both the INN and the group for new suppliers, and the first
// match of each is kept. An empty INN matches nothing, so such a supplier is always added as new.
int TInterchangeDocForm::AddLoadedCounterparty(const QString& inn, const QString& name)
{
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1);
    if (!book.IsReady || !book.Open())
        return 0;
    int id = 0, parent = 0;
    for (book.First(); book.Fetch();) {
        const int at = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
        if (!inn.isEmpty() && id == 0 && Text(book.GetFieldValue(QStringLiteral("_INN_"))) == inn)
            id = at;
        // The comparison ignores case, so "Поставщики" is found too. Without such a group the
        // parent stays 0.
        if (parent == 0 && Text(book.GetFieldValue(QStringLiteral("_DESCR_"))).toLower() == QStringLiteral("поставщики"))
            parent = at;
    }
    // A counterparty already in the book with this INN is linked instead of made twice.
    if (id == 0) {
        QString code;
        TReferenceCustom(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")).NextAutoCode(QStringLiteral("_CODE_"), code);
        book.Insert();
        book.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
        for (const char* column : {"_DESCR_", "_DESCRFULL_", "_DESCRPRNT_"})
            book.SetFieldValue(QString::fromLatin1(column), cds::Value(name));
        book.SetFieldValue(QStringLiteral("_INN_"), cds::Value(inn));
        book.SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent));
        book.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        if (!book.Post() || !book.ApplyUpdates()) {
            ShowMessageBox(QStringLiteral("Контрагента не удалось записать в справочник"), QStringLiteral("Ошибка"), MB_ICONERROR);
            return 0;
        }
        // The id is read back only after the record has been applied, since the insert above does
        // not set it.
        id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
    }
    return id;
}

std::pair<QGroupBox*, QFormLayout*> TInterchangeDocForm::AddRowBox(QFormLayout* row, const char* name, const QString& caption)
{
    auto* box = new QGroupBox(caption, ctTabSheetGridElement);
    box->setObjectName(QString::fromLatin1(name));
    row->addRow(box);
    return {box, new QFormLayout(box)};
}

// Writes the row's loaded supplier and contract to the reference books, then links the row to
// them. It returns true only if the row was changed. A row that already has a supplier id gets
// just the contract; a row without a contract number gets just the supplier.
bool TInterchangeDocForm::AddRowSupplierAndContract(TRefChoiceFrame* kagFrame, TRefChoiceFrame* dogFrame)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return false;
    // Both rights are asked for up front, before anything is written, even if the row turns out to
    // have no contract.
    if (!ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))
        || !ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"))) {
        ShowMessageBox(QStringLiteral("Нет прав на изменение справочников \"Контрагенты\" и \"Договоры\""), QStringLiteral("Контроль"),
                       MB_ICONERROR);
        return false;
    }
    int kag = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
    const QString inn = Text(rows->GetFieldValue(QStringLiteral("_CODEKAG_")));
    const QString name = Text(rows->GetFieldValue(QStringLiteral("_DESCRKAG_")));
    const QString contract = Text(rows->GetFieldValue(QStringLiteral("_CODEDOG_")));
    // Without an id, an INN or a name there is nothing to make a supplier from, so the call ends
    // quietly.
    if (kag == 0 && inn.isEmpty() && name.isEmpty())
        return false;
    // The supplier and its contract are written together: a contract that fails takes the new
    // supplier back with it.
    TWriteUnit unit;
    // The unit may already have failed on opening; in that case nothing is written and Finish
    // below still closes it.
    bool ok = !unit.Failed();
    if (ok && kag == 0)
        kag = AddLoadedCounterparty(inn, name);
    ok = ok && kag != 0;
    int dog = 0;
    if (ok && !contract.isEmpty()) {
        dog = WriteSupplierContract(kag, contract, name);
        // The extra check is asked only about a contract that was written, and a refusal counts as
        // a failed write.
        ok = dog != 0 && (!ContractWriteCheck() || ContractWriteCheck()(dog));
        if (!ok)
            ShowMessageBox(QStringLiteral("Договор не удалось записать в справочник, контрагент не добавлен"),
                           QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    // The row is touched only after the unit has finished successfully, so it cannot end up with
    // ids of records that were taken back.
    ok = unit.Finish(ok);
    if (!ok)
        return false;
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
    // A dog of 0 means no contract was written, and the row keeps the contract id it has.
    if (dog != 0) {
        rows->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(dog));
        if (dogFrame)
            dogFrame->SyncToID(dog);
    }
    rows->Post();
    Modified = true;
    if (kagFrame)
        kagFrame->SyncToID(kag);
    return true;
}

// An additional condition on a contract just written, replaceable through the returned reference.
// It starts out empty, and the caller treats an empty function as consent.
std::function<bool(int)>& TInterchangeDocForm::ContractWriteCheck()
{
    static std::function<bool(int)> check;
    return check;
}

// Inserts one contract owned by the supplier and returns its id, or 0 if opening or writing fails.
// It shows no message and opens no write unit; AddRowSupplierAndContract does both.
int TInterchangeDocForm::WriteSupplierContract(int kag, const QString& contract, const QString& name)
{
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1);
    // No contracts need to be read for an insert, so the condition asks for an id that matches
    // none.
    book.AddCondition(QStringLiteral("ID_ = -1"), true);
    if (!book.IsReady || !book.Open())
        return 0;
    book.Insert();
    book.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(contract));
    book.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Договор №") + contract));
    book.SetFieldValue(QStringLiteral("_COMMENT_"), cds::Value(name));
    book.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(kag));
    book.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    if (!book.Post() || !book.ApplyUpdates())
        return 0;
    return RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
}

// Builds the box with the supplier data that came with the loaded row. The box is handed back
// through the pointer, which must not be null, and the button is returned unconnected: the form
// has to connect it to its own handler.
QPushButton* TInterchangeDocForm::AddSupplierContractBox(QFormLayout* row, TDnDataSet* rows, QGroupBox** box)
{
    auto [kag, kagLayout] = AddRowBox(row, "ctGroupBoxKag", QStringLiteral("Контрагент / Договор"));
    *box = kag;
    for (const auto& [name, caption, column] : {std::tuple{"ctDBEditCodeKag", "ИНН:", "_CODEKAG_"},
                                               {"ctDBEditDescrKag", "Наименование:", "_DESCRKAG_"},
                                               {"ctDBEditCodeDog", "Договор №:", "_CODEDOG_"}}) {
        QLineEdit* e = AddEdit(kag, kagLayout, name, QString::fromUtf8(caption));
        // These texts come from the loaded file and serve as the source for the reference records,
        // so they can be read but not edited.
        e->setReadOnly(true);
        if (rows)
            BindEdit(e, rows, QString::fromLatin1(column));
    }
    auto* add = new QPushButton(QStringLiteral("Добавить контрагента"), kag);
    // FollowSupplierBox finds the button by this name, so the two must agree.
    add->setObjectName(QStringLiteral("ctBitBtnAddKag"));
    add->setToolTip(QStringLiteral("Добавить контрагента в справочник"));
    kagLayout->addRow(add);
    return add;
}

// Called from a form's idle handler after OwnIdleDue, which makes sure that Document exists.
void TInterchangeDocForm::FollowSupplierBox(QGroupBox* box, QAction* add)
{
    const bool rowPage = ctPageControl && ctPageControl->currentIndex() == RowPageIndex;
    TDnDataSet* rows = Document->Rows;
    const bool any = rows && rows->RecordCount() > 0;
    // cmdAddElementExecute marks rows added by hand with "1", so the box appears only for rows
    // marked "0" and only on the row page.
    box->setVisible(rowPage && any && Text(rows->GetFieldValue(QStringLiteral("_ISHAND_"))) == QLatin1String("0"));
    // Adding makes sense only while the row has no supplier id. The right to the contracts book is
    // not asked here but when the command runs.
    const bool mayAdd = rowPage && any && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) == 0
                        && !rows->ctClientDataSet1->ReadOnly() && ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    add->setEnabled(mayAdd);
    if (auto* button = findChild<QWidget*>(QStringLiteral("ctBitBtnAddKag")))
        button->setEnabled(mayAdd);
}

// Makes the contract choice of a row offer only contracts of that row's supplier. The restriction
// is renewed at each opening instead of once, because the current row and its supplier change
// while the form is open.
void TInterchangeDocForm::WatchRowContractFrame(TRefChoiceFrame* dogFrame)
{
    FRowContractFrame = dogFrame;
    if (!dogFrame)
        return;
    if (dogFrame->ctDBEdit)
        dogFrame->ctDBEdit->installEventFilter(this);
    // The choice button takes no focus: its press restricts the book before the click opens it.
    if (dogFrame->ctSpeedButton)
        connect(dogFrame->ctSpeedButton, &QPushButton::pressed, this, &TInterchangeDocForm::RestrictRowContractChoice);
}

void TInterchangeDocForm::RestrictRowContractChoice()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // Owner 0 is passed when there is no row or the row has no supplier yet.
    RestrictChoiceToOwner(FRowContractFrame, rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0);
}

bool TInterchangeDocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The frame is tested before its edit is compared, since filtered events may also arrive when
    // no contract frame is being watched.
    if (e->type() == QEvent::FocusIn && FRowContractFrame && watched == FRowContractFrame->ctDBEdit)
        RestrictRowContractChoice();
    // The event is only observed; it goes on to the base, so the edit receives its focus as usual.
    return TCustomDocumentForm::eventFilter(watched, e);
}

// No bottom button is asked for, because the supplier box carries one of its own.
TInterchangeDocForm::TOwnCommand TInterchangeDocForm::AddSupplierCommand(std::function<void()> handler)
{
    return {"cmdAddKag", QStringLiteral("Добавить контрагента"), QStringLiteral("Добавить контрагента в справочник"), std::move(handler),
            false};
}

// The common gate for the idle handlers of derived forms: it accepts a null action, and it is
// false for a command held by a running load or fill, so that the form does not enable it again.
bool TInterchangeDocForm::OwnIdleDue(QAction* action)
{
    return Commands && action && Document && IsActiveWindow() && !Commands->Held(action);
}

// Reads the state left by the last idle pass, so the result is current only after the base handler
// has run.
bool TInterchangeDocForm::PostEnabled() const
{
    QAction* post = Commands ? Commands->Action(QStringLiteral("cmdMakeActions")) : nullptr;
    return post && post->isEnabled();
}

// The base handler has already copied the action states to the buttons when a derived form decides
// on its command, so the button is set here once more. The action must not be null.
void TInterchangeDocForm::FollowOwnCommand(QAction* action, bool enabled)
{
    action->setEnabled(enabled);
    for (const auto& [button, own] : FOwnButtons)
        if (own == action)
            button->setEnabled(enabled);
}

bool TInterchangeDocForm::MayChange() const
{
    return Document && ReferenceServices()->HasWriteRight(Document->Kind);
}

// The order matters: the base class and FollowIdle settle the standard commands, and the states of
// the own commands are then derived from the posting action. The buttons are copied from the
// actions last.
void TInterchangeDocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands || !Document)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // An inactive window decides nothing new and only keeps its buttons equal to their actions.
    if (!IsActiveWindow()) {
        for (const auto& [button, action] : FOwnButtons)
            button->setEnabled(action->isEnabled());
        return;
    }
    QAction* post = Commands->Action(QStringLiteral("cmdMakeActions"));
    const bool postable = post && post->isEnabled();
    const bool may = MayChange();
    // The idle timer also ticks inside a load's or a fill's own event processing: what the run
    // holds off stays off, and a load that has let go of its reader is still not over.
    auto follow = [this](QAction* a, bool enabled) {
        if (a)
            a->setEnabled(enabled && !Commands->Held(a));
    };
    follow(cmdClearTable, postable && may);
    // Three cases: with FRunningLoad set the command stays on as "Прервать"; with only FLoading
    // set the load is still ending and the command is off; otherwise it needs a postable document,
    // the right to change it and, if the form demands it, OrgType 0.
    follow(cmdLoad, FRunningLoad || (!FLoading && postable && may && (!LoadNeedsHeadOrganisation || OrgType == 0)));
    // Upload is offered only for a document whose journal record is read-only.
    follow(cmdUpload, Document->JournalRecord && Document->JournalRecord->ctClientDataSet1->ReadOnly());
    follow(cmdGetReport, true);
    for (const auto& [button, action] : FOwnButtons)
        button->setEnabled(action->isEnabled());
}

// The idle handler runs before the write so that it starts from current command states, and again
// afterwards so that the buttons show the result without waiting for the next idle pass.
bool TInterchangeDocForm::cmdWriteFrameExecute()
{
    ApplicationEvents1Idle();
    const bool written = cmdWriteExecute();
    ApplicationEvents1Idle();
    return written;
}

// After the base has added the row, it is marked as entered by hand and given the form code. Both
// columns are tested first, because not every interchange table has them. The row stays in edit;
// nothing here posts it.
void TInterchangeDocForm::cmdAddElementExecute()
{
    cmdCustomAddElementExecute();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    rows->Edit();
    if (HasColumn(rows, QStringLiteral("ISHAND_")))
        rows->SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
    if (!FormCode.isEmpty() && HasColumn(rows, QStringLiteral("FORMID_")))
        rows->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(FormCode));
}

// Returns true once the rows have been deleted, whether or not the deletion could be written; a
// missing right or a "No" gives false and changes nothing.
bool TInterchangeDocForm::cmdClearTableExecute()
{
    if (!Document || !Document->Rows)
        return false;
    if (!MayChange()) {
        ShowMessageBox(kNoRights, QStringLiteral("Контроль прав доступа"), MB_ICONERROR);
        return false;
    }
    if (ShowMessageBox(QStringLiteral("Очистить таблицу ?"), QStringLiteral("Удалить"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    TDnDataSet* rows = Document->Rows;
    // The controls are detached so that the grid does not follow each single deletion.
    rows->SetControlsEnabled(false);
    rows->First();
    // The number of passes is fixed beforehand: three rows give three deletions, and a row that
    // refuses to go cannot keep the loop running for ever.
    for (int left = rows->RecordCount(); left > 0; --left) {
        rows->First();
        rows->ctClientDataSet1->Delete();
    }
    rows->SetControlsEnabled(true);
    // The journal record is touched only if its sum is not already zero.
    if (Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble() != 0)
        WriteValue(Document->JournalRecord, QStringLiteral("_DOCSUM_"), cds::Value(0.0));
    Modified = true;
    if (WriteAfterClear)
        cmdWriteFrameExecute();
    ShowValues();
    return true;
}

// Prepares the document for a load or a fill. Only the write decides the result: false means that
// changes are still unwritten and the caller must not go on.
bool TInterchangeDocForm::ClearAndWriteFirst()
{
    if (ClearBeforeLoad && Document->Rows->RecordCount() > 0)
        cmdClearTableExecute();
    ApplicationEvents1Idle();
    if (cmdCustomElementWrite->isEnabled() || HasUnwrittenChanges()) {
        cmdWriteFrameExecute();
        // What counts is whether changes remain, not the value returned by the write.
        if (HasUnwrittenChanges())
            return false;
    }
    return true;
}

// One command both starts and interrupts a load. Everything that can refuse comes first: rights,
// the choice of the file, and the clearing and writing of the old content.
void TInterchangeDocForm::cmdLoadExecute()
{
    // A running load: the button reads "Прервать" and asks the loader to stop.
    if (FRunningLoad) {
        FRunningLoad->RequestStop();
        // Forgetting the loader at once turns the command off on the next idle pass, while
        // FLoading stays set until the loader has really returned.
        FRunningLoad = nullptr;
        return;
    }
    // A load let go of by "Прервать" still reads its file to the end: no second one meanwhile.
    if (FLoading || !Document || !Document->Rows)
        return;
    if (!MayChange()) {
        ShowMessageBox(kNoRights, QStringLiteral("Контроль прав доступа"), MB_ICONERROR);
        return;
    }
    const QString file = OpenFileRoute()(this);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    if (!ClearAndWriteFirst())
        return;
    // The window stays while the loader works on its document (it lets the window's messages
    // through, "Прервать" among them): it cannot close, and what would change the document is
    // held off until the loader returns.
    Interchange::TLoadDocument loader;
    ctPageControl->setCurrentIndex(GridPageIndex);
    const QString loadCaption = cmdLoad ? cmdLoad->text() : QStringLiteral("Загрузить");
    // This has to precede RunHeld, which leaves the load command free only if FRunningLoad is set.
    // In a form that cannot be interrupted, the command is held like the others.
    if (Interruptible) {
        FRunningLoad = &loader;
        if (FLoadButton)
            FLoadButton->setText(QStringLiteral("Прервать"));
    }
    bool ok = false;
    // False means that the form was destroyed during the load, so no member may be touched after
    // it, not even to reset FRunningLoad.
    if (!RunHeld(&TInterchangeDocForm::FLoading, [&] { ok = loader.LoadFromFile(Document, file, QString()); }))
        return;
    // The pointer refers to a local object and must be cleared before this method ends.
    FRunningLoad = nullptr;
    if (FLoadButton)
        FLoadButton->setText(loadCaption);
    ApplicationEvents1Idle();
    if (ok) {
        // The derived form may adjust the loaded data here, before the write below stores it.
        AfterLoad();
        Modified = true;
        cmdWriteFrameExecute();
        // Rereading is done only after a successful write; otherwise it would replace the loaded
        // rows with the stored ones.
        if (!HasUnwrittenChanges())
            Document->RefreshDocument();
        Document->RecalcDocSumFromRows(false);
        Document->Rows->First();
        // The loaded journal record may name another institution than the frame shows.
        if (ctRefChoiceFrameKAG)
            ctRefChoiceFrameKAG->SyncToID(RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_"))));
        ShowValues();
        ShowMessageBox(QStringLiteral("Документ успешно загружен"), QStringLiteral("Загрузка"), MB_ICONINFORMATION);
        return;
    }
    // What the loader may have put into the document is discarded: the document is as it was
    // written before the load.
    if (Document->JournalRecord && Document->Rows->HasChanges()) {
        Document->RefreshDocument();
        Modified = false;
        ShowValues();
    }
    ShowMessageBox(QStringLiteral("В ходе загрузки произошла ошибка") +
                       (ShowLoadReason && !loader.LastError.isEmpty() ? QStringLiteral("\r\n") + loader.LastError : QString()),
                   LoadFailureTitle, MB_ICONERROR);
}

// A fill started during another fill is dropped. During a load the commands are already held, so
// the step runs directly; in all other cases RunHeld sets up the hold.
void TInterchangeDocForm::RunFill(const std::function<void()>& fill)
{
    if (FFilling)
        return;
    if (FLoading) {
        fill();
        return;
    }
    RunHeld(&TInterchangeDocForm::FFilling, fill);
}

// Runs the step with the changing commands held off and the given flag set. It returns false if
// the form was destroyed meanwhile, and the caller must then leave without using it.
bool TInterchangeDocForm::RunHeld(bool TInterchangeDocForm::*flag, const std::function<void()>& step)
{
    const QPointer<TInterchangeDocForm> self(this);
    TFillBusy busy(this, Commands.get(), LoadHeldCommands(), nullptr, {ctDBGrid});
    for (const auto& [button, action] : FOwnButtons)
        button->setEnabled(action->isEnabled());
    this->*flag = true;
    // The guard clears the flag even if the step throws. Being declared after busy, it also runs
    // before busy is destroyed, so the flag is down when the hold ends.
    const auto over = qScopeGuard([self, flag] {
        if (self)
            self.data()->*flag = false;
    });
    step();
    return !self.isNull();
}

// The commands that must not run during a load or a fill: the standard ones that change the
// document and all of the form's own.
QList<QAction*> TInterchangeDocForm::LoadHeldCommands() const
{
    QList<QAction*> held;
    if (!Commands)
        return held;
    for (const char* name : {"cmdWrite", "cmdMakeActions", "cmdAddElement", "cmdCopy", "cmdDelete", "cmdDefNpp"})
        if (QAction* a = Commands->Action(QString::fromLatin1(name)))
            held << a;
    for (QAction* a : FOwnActions)
        if (a != cmdLoad || !FRunningLoad)
            held << a;
    return held;
}

// There are three outcomes: success names the written file, cancelling stays silent, and a failure
// shows the writer's error text.
void TInterchangeDocForm::cmdUploadExecute()
{
    if (!Document)
        return;
    Interchange::TUpLoadDocument writer;
    if (writer.Upload(Document))
        ShowMessageBox(QStringLiteral("Документ успешно выгружен!\r\n") + writer.FFolder + writer.FFileName,
                       QStringLiteral("Выгрузка"), MB_ICONINFORMATION);
    else if (!writer.FCancelled)
        ShowMessageBox(QStringLiteral("В ходе выгрузки произошла ошибка") + UploadFailureSuffix + QStringLiteral("\r\n") +
                           writer.FErrorText,
                       QStringLiteral("Выгрузка"), MB_ICONERROR);
}

void TInterchangeDocForm::FillReportParams(TDnDataSet* params)
{
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    QDate from = Document->Header ? Document->HeaderValue(QStringLiteral("_BDATE_")).toDate() : QDate();
    QDate to = Document->Header ? Document->HeaderValue(QStringLiteral("_EDATE_")).toDate() : QDate();
    // A header without its period: the year of the document up to its date.
    if (!from.isValid() || from.year() < 1900 || !to.isValid() || to.year() < 1900) {
        from = QDate(date.year(), 1, 1);
        to = date;
    }
    params->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_")))));
    params->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(from));
    params->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(to));
}

void TInterchangeDocForm::cmdGetReportExecute()
{
    if (!Document || !IsActiveWindow())
        return;
    // The report has no parent. It is deleted here if it did not load or if the route returns
    // false; after true this method leaves it alone.
    auto* report = new TDNReport(nullptr, QStringLiteral("ОТЧЕТ.") + Document->Kind, ReportTitle, 0, false);
    if (!report->Loaded || !report->DataSet2) {
        delete report;
        ShowObjectNotAvailable(ReportTitle);
        return;
    }
    TDnDataSet* params = report->DataSet2;
    // The parameters are a single record, so it is inserted the first time and edited if the
    // report already brings one.
    if (params->RecordCount() == 0)
        params->Insert();
    else
        params->Edit();
    FillReportParams(params);
    params->Post();
    if (!TJournalDocForm::RunReportRoute()(*report))
        delete report;
}

void TInterchangeDocForm::cmdPrintDocumentExecute()
{
    // Forms that set PrintRunsReport print through the report and ignore the standard print
    // command of the header.
    if (PrintRunsReport) {
        cmdGetReportExecute();
        return;
    }
    if (HeaderCommands && HeaderCommands->cmdCustomPrintDocument)
        HeaderCommands->cmdCustomPrintDocument->trigger();
}

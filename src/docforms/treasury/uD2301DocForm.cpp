/*
 * Builds and runs one form for three document kinds: annulment of a request, refund request and
 * contract registration. The constructor settles Kind, builds the panels of all three kinds, binds
 * only those of the current kind to the header and hides the rest. After that, data moves mostly
 * by reaction: a changed source of funds in the journal, a chosen contract or a chosen basis
 * document fills header fields, and the controls are then refreshed from the header. Radio groups
 * are redrawn through the list of functions in FRadioShows, which the build methods fill. All the
 * data entered here lives in the header, so the grid and row pages are hidden.
 */
#include "docforms/treasury/uD2301DocForm.h"

#include "docforms/treasury/uTreasuryFormKit.h"
#include "docforms/treasury/uTreasuryRules.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace CashFormKit;
using namespace TreasuryFormKit;

namespace {

using TItems = QList<QPair<QString, QString>>;

// Each table pairs a button's caption with the code kept in the header. The tables must live as
// long as the program, because the functions in FRadioShows keep pointers to them.
const TItems kVidPl = {{QStringLiteral("Электронно"), QStringLiteral("0")}, {QStringLiteral("Почтой"), QStringLiteral("1")},
                       {QStringLiteral("Телеграфом"), QStringLiteral("2")}, {QStringLiteral("Не определено"), QStringLiteral("3")}};
const TItems kKodIst = {{QStringLiteral("бюджет"), QStringLiteral("1")},
                        {QStringLiteral("приносящая доход деятельность"), QStringLiteral("2")},
                        {QStringLiteral("дополнительное бюджетное финансирование"), QStringLiteral("3")},
                        {QStringLiteral("финансирование мероприятий по оперативно-розыскной деятельности"), QStringLiteral("4")},
                        {QStringLiteral("поступившие во временное распоряжение"), QStringLiteral("5")},
                        {QStringLiteral("средства юридического лица"), QStringLiteral("6")}};
const TItems kVidOsn = {{QStringLiteral("гос. контракт"), QStringLiteral("1")}, {QStringLiteral("договор"), QStringLiteral("2")},
                        {QStringLiteral("счет"), QStringLiteral("3")},          {QStringLiteral("накладная"), QStringLiteral("4")},
                        {QStringLiteral("акт выполн. работ"), QStringLiteral("5")}, {QStringLiteral("счет-фактура"), QStringLiteral("6")},
                        {QStringLiteral("другое"), QStringLiteral("7")}};
const TItems kType = {{QStringLiteral("первичные"), QStringLiteral("0")}, {QStringLiteral("измененные"), QStringLiteral("1")}};
// The code is not the button's position: the third button here, "бюджет ПФ РФ", stands for "4".
// Adding or reordering items is harmless to stored documents only while each caption keeps its
// code.
const TItems kVidBt = {{QStringLiteral("не используются"), QStringLiteral("0")}, {QStringLiteral("федеральный бюджет"), QStringLiteral("1")},
                       {QStringLiteral("бюджет ПФ РФ"), QStringLiteral("4")},     {QStringLiteral("бюджет ФОМС"), QStringLiteral("5")},
                       {QStringLiteral("бюджет ФСС"), QStringLiteral("6")}};
const TItems kVidVb = {{QStringLiteral("не используются"), QStringLiteral("0")},
                       {QStringLiteral("получателей средств бюджета"), QStringLiteral("11")},
                       {QStringLiteral("внебюджетные средства ПФ РФ"), QStringLiteral("14")},
                       {QStringLiteral("внебюджетные средства ФОМС"), QStringLiteral("15")},
                       {QStringLiteral("внебюджетные средства ФСС"), QStringLiteral("16")}};
const TItems kIzmType = {{QStringLiteral("изменение контракта"), QStringLiteral("1")},
                         {QStringLiteral("исправление сведений"), QStringLiteral("2")}};

// A value not chosen yet: empty or "0".
bool Unset(const QString& value)
{
    // Fit only for fields whose tables start at "1", such as _KODISTKBK_ and _VIDOSN_. In _VIDPL_
    // or _TYPE_ a "0" is a real choice, and this test would take it for an empty one.
    return value.isEmpty() || value == QStringLiteral("0");
}

}  // namespace

TD2301DocForm::TD2301DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    const QString kind = Document ? Document->Kind : QString();
    // Any kind other than the two named ones, and also a missing document, is handled as a
    // registration.
    Kind = kind == QStringLiteral("ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ") ? TKind::Annulment
           : kind == QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ") ? TKind::Refund
                                                             : TKind::Registration;
    // The casts give every item of the braced list the same type, QWidget*, without which the loop
    // would not compile. The null check lets the base leave some of these controls out.
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur, static_cast<QWidget*>(ctDBEditDocCol), ctPanelAccount,
                       static_cast<QWidget*>(ctEnumChoiceFrameHOper)})
        if (w)
            w->hide();
    // The sum is the refund request's only.
    if (ctPanelDocSum)
        ctPanelDocSum->setVisible(Kind == TKind::Refund);
    ctPageControl->setTabVisible(GridPageIndex, false);
    ctPageControl->setTabVisible(RowPageIndex, false);
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    // All three panels are built whatever the kind, so the frame pointers that eventFilter
    // compares and the panels used just below exist in each case. The order of the calls also sets
    // the order of the panels in the header layout.
    BuildAnnulment(form);
    BuildRefund(form);
    BuildRegistration(form);
    ctPanelFKA->setVisible(Kind == TKind::Annulment);
    ctPanelFKV->setVisible(Kind == TKind::Refund);
    ctPanelGK->setVisible(Kind == TKind::Registration);
    // BuildRefund creates this page, so its index can be looked up only after that call.
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetBudg), Kind == TKind::Refund);
    if (Kind == TKind::Registration && ctPanelIFin)
        ctPanelIFin->hide();

    Commands = std::make_unique<TDocFormCommands>(this, RequestCommands(this));
    Commands->BindBottomButtons(this);
    if (Document && Document->JournalRecord) {
        // The current value is remembered before the signal is connected, so opening a document
        // does not count as a change of the source of funds and fills nothing.
        FLastIFin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
        connect(Document->JournalRecord->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, this, [this] { TakeSourceOfFunds(); });
    }
    // The buttons have to be set from the header here, once the build methods have filled
    // FRadioShows.
    ShowRadios();
    ApplicationEvents1Idle();
}

TD2301DocForm::~TD2301DocForm()
{
    // Focus is released and the choice frame closed down while the form's own members are still
    // alive; the frame widget itself is a child of the panel and is deleted later by Qt.
    ReleaseFocus(this);
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

void TD2301DocForm::BuildAnnulment(QFormLayout* form)
{
    // The header is passed on only for an annulment. For the other kinds it is null, so the
    // controls exist but are bound to nothing, and the method returns before it touches Document.
    TDnDataSet* header = Kind == TKind::Annulment && Document ? Document->Header : nullptr;
    QFormLayout* fka = AddFormPanel(ctPanelHeader, form, "ctPanelFKA", &ctPanelFKA);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelFKA);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    fka->addRow(QStringLiteral("Док.основание:"), ctDocChoiceFrameDocOsn);
    ctDBEditDateReg = AddEdit(ctPanelFKA, fka, "ctDBEditDateReg", QStringLiteral("Дата регистрации анулируемого документа в УФК/ОФК"));
    ctRefChoiceFrameLSA = AddRefFrame(ctPanelFKA, fka, "ctRefChoiceFrameLSA", QStringLiteral("Лицевой счет:"), header,
                                      QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    ctDBEditNote = AddEdit(ctPanelFKA, fka, "ctDBEditNote", QStringLiteral(" Примечание "));
    if (!header)
        return;
    BindEdit(ctDBEditDateReg, header, QStringLiteral("_DATEREG_"));
    BindEdit(ctDBEditNote, header, QStringLiteral("_NOTE_"));
    // editingFinished comes on Enter or on loss of focus, so the window title is rebuilt once per
    // finished entry, not at each keystroke.
    for (QLineEdit* e : {ctDBEditDateReg, ctDBEditNote})
        connect(e, &QLineEdit::editingFinished, this, [this] { setWindowTitle(DocumentCaption(Document)); });
    ctRefChoiceFrameLSA->ctDBEdit->installEventFilter(this);
    // The basis document's id is kept in the journal record, not in the header, unlike the other
    // fields of this panel. Its number and account are put into the header by DocOsnChosen.
    ctDocChoiceFrameDocOsn->DataSource = Document->JournalRecord;
    ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
    ctDocChoiceFrameDocOsn->OwnerJournalRecord = Document->JournalRecord;
    ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
    ctDocChoiceFrameDocOsn->DocKinds = {QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ=0"), QStringLiteral("ЗАЯВКА_В_ОФК=1"),
                                        QStringLiteral("ФК_ЗАЯВКА_НА_ВОЗВРАТ=2")};
}

void TD2301DocForm::BuildRefund(QFormLayout* form)
{
    // Null for the other kinds, as in BuildAnnulment: the panel and the "Реквизиты заявки" page
    // are still created, but no binding, event filter or radio function is added.
    TDnDataSet* header = Kind == TKind::Refund && Document ? Document->Header : nullptr;
    QFormLayout* fkv = AddFormPanel(ctPanelHeader, form, "ctPanelFKV", &ctPanelFKV);
    ctRefChoiceFrameLSV = AddRefFrame(ctPanelFKV, fkv, "ctRefChoiceFrameLSV", QStringLiteral("Лицевой счет:"), header,
                                      QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    ctRefChoiceFrameKAGV = AddRefFrame(ctPanelFKV, fkv, "ctRefChoiceFrameKAGV", QStringLiteral("Получатель:"), header,
                                       QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDogV = AddRefFrame(ctPanelFKV, fkv, "ctRefChoiceFrameDogV", QStringLiteral("Договор:"), header,
                                       QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelFKV, fkv, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С пол.:"), header,
                                        QStringLiteral("IDKAGLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    fkv->addRow(BankFormKit::AddRadioGroup(ctPanelFKV, "ctDBRadioGroupVidPl", QStringLiteral(" Вид платежа "), 4, kVidPl, &VidPlButtons));
    QLineEdit* oterpl = AddEdit(ctPanelFKV, fkv, "ctDBEditOterPl", QStringLiteral("Очередность платежа:"));

    ctTabSheetBudg = new QWidget(ctPageControl);
    ctTabSheetBudg->setObjectName(QStringLiteral("ctTabSheetBudg"));
    ctPageControl->addTab(ctTabSheetBudg, QStringLiteral("Реквизиты заявки"));
    auto* budg = new QFormLayout(ctTabSheetBudg);
    budg->addRow(BankFormKit::AddRadioGroup(ctTabSheetBudg, "ctDBRadioGroupKodIst", QStringLiteral(" Источник средств "), 1, kKodIst, &KodIstButtons));
    budg->addRow(BankFormKit::AddRadioGroup(ctTabSheetBudg, "ctDBRadioGroupVidOsn", QStringLiteral(" Вид документа основания "), 2, kVidOsn,
                                            &VidOsnButtons));
    auto* osn = new QGroupBox(QStringLiteral(" Документ основания "), ctTabSheetBudg);
    auto* osnForm = new QFormLayout(osn);
    QLineEdit* nomOsn = AddEdit(osn, osnForm, "ctDBEditNomOsn", QStringLiteral("Номер:"));
    QLineEdit* dateOsn = AddEdit(osn, osnForm, "ctDBEditDateOsn", QStringLiteral("Дата:"));
    budg->addRow(osn);
    ctRefChoiceFrameKBK = AddRefFrame(ctTabSheetBudg, budg, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), header, QStringLiteral("IDKBK_"),
                                      QStringLiteral("СПРАВОЧНИК.КБК"));
    ctRefChoiceFrameKOSGU = AddRefFrame(ctTabSheetBudg, budg, "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ:"), header,
                                        QStringLiteral("IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    QLineEdit* okato = AddEdit(ctTabSheetBudg, budg, "ctDBEditOKATO", QStringLiteral("ОКАТО:"));
    QLineEdit* addKlass = AddEdit(ctTabSheetBudg, budg, "ctDBEditAddKlass", QStringLiteral("Код цели субсидии:"));
    QLineEdit* naznPl = AddEdit(ctTabSheetBudg, budg, "ctDBMemoNaznPl", QStringLiteral(" Назначение платежа "));
    if (!header)
        return;
    // The keys do not all resemble the captions: "Код цели субсидии:" is stored in _DOCDESCR_. The
    // bindings come after the null check because they need a header.
    const std::pair<QLineEdit*, const char*> bound[] = {{oterpl, "_OTERPL_"}, {nomOsn, "_NOMOSN_"},     {dateOsn, "_DATEOSN_"},
                                                        {okato, "_OKATO_"},   {addKlass, "_DOCDESCR_"}, {naznPl, "_NAZNPL_"}};
    for (auto [e, key] : bound)
        BindEdit(e, header, QString::fromLatin1(key));
    const std::pair<QButtonGroup*, std::pair<const TItems*, const char*>> radios[] = {
        {VidPlButtons, {&kVidPl, "_VIDPL_"}}, {KodIstButtons, {&kKodIst, "_KODISTKBK_"}}, {VidOsnButtons, {&kVidOsn, "_VIDOSN_"}}};
    for (const auto& [buttons, item] : radios) {
        BankFormKit::BindRadioGroup(buttons, *item.first, header, QString::fromLatin1(item.second), &Modified);
        // The function keeps the button group, a pointer to the static table and its own copy of
        // the key, but looks up Document->Header each time it runs. It is added only when a header
        // exists, which is why it does not test for one.
        FRadioShows << [this, b = buttons, items = item.first, key = QString::fromLatin1(item.second)] {
            BankFormKit::ShowRadioGroup(b, *items, Document->Header, key);
        };
    }
    // The filter narrows these lists when the field gets focus. The recipient frame is left out,
    // as its list does not depend on another field of the form.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameLSV, ctRefChoiceFrameDogV, ctRefChoiceFrameKAGLS})
        f->ctDBEdit->installEventFilter(this);
    // The same method also runs when the contract field loses focus. The second run does no harm:
    // after a fill _VIDOSN_ holds "1" or "2", so the method returns at its first test.
    ctRefChoiceFrameDogV->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDogVExit(); };
}

void TD2301DocForm::BuildRegistration(QFormLayout* form)
{
    // Follows the same pattern as the other two build methods: controls for every kind, bindings
    // for a registration alone.
    TDnDataSet* header = Kind == TKind::Registration && Document ? Document->Header : nullptr;
    QFormLayout* gk = AddFormPanel(ctPanelHeader, form, "ctPanelGK", &ctPanelGK);
    auto* kaz = new QGroupBox(QStringLiteral(" Орган, уполномоченный на ведение реестра госконтрактов "), ctPanelGK);
    auto* kazForm = new QFormLayout(kaz);
    // With no layout passed in, the frame is placed by hand below, across the whole row and
    // without a label, since the group box title already names it.
    ctRefChoiceFrameKAZ = AddRefFrame(kaz, nullptr, "ctRefChoiceFrameKAZ", QString(), header, QStringLiteral("IDKAZ_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    kazForm->addRow(ctRefChoiceFrameKAZ);
    gk->addRow(kaz);
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelGK, gk, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), header, QStringLiteral("IDKAG_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDog = AddRefFrame(ctPanelGK, gk, "ctRefChoiceFrameDog", QStringLiteral("Договор:"), header, QStringLiteral("IDDOG_"),
                                      QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    gk->addRow(BankFormKit::AddRadioGroup(ctPanelGK, "ctDBRadioGroupType", QStringLiteral(" Тип сведений "), 2, kType, &TypeButtons));
    ctGroupBoxVidSr = new QGroupBox(QStringLiteral(" Вид средств "), ctPanelGK);
    ctGroupBoxVidSr->setObjectName(QStringLiteral("ctGroupBoxVidSr"));
    auto* vidSr = new QFormLayout(ctGroupBoxVidSr);
    vidSr->addRow(BankFormKit::AddRadioGroup(ctGroupBoxVidSr, "ctDBRadioGroupVidBt", QStringLiteral(" Бюджетные средства "), 1, kVidBt, &VidBtButtons));
    vidSr->addRow(
        BankFormKit::AddRadioGroup(ctGroupBoxVidSr, "ctDBRadioGroupVidVb", QStringLiteral(" Внебюджетные средства "), 1, kVidVb, &VidVbButtons));
    gk->addRow(ctGroupBoxVidSr);
    QFormLayout* izm = AddFormPanel(ctPanelGK, gk, "ctPanelIzm", &ctPanelIzm);
    izm->addRow(BankFormKit::AddRadioGroup(ctPanelIzm, "ctDBRadioGroupIzmType", QStringLiteral(" Тип изменения "), 2, kIzmType, &IzmTypeButtons));
    QLineEdit* izmOsn = AddEdit(ctPanelIzm, izm, "ctDBMemoIzmOsn", QStringLiteral(" Основание для изменения "));
    // Hidden at the start; ApplicationEvents1Idle shows it when the header's _TYPE_ asks for it.
    ctPanelIzm->hide();
    if (!header)
        return;
    BindEdit(izmOsn, header, QStringLiteral("_IZMOSN_"));
    const std::pair<QButtonGroup*, std::pair<const TItems*, const char*>> radios[] = {{TypeButtons, {&kType, "_TYPE_"}},
                                                                                      {VidBtButtons, {&kVidBt, "_VIDBT_"}},
                                                                                      {VidVbButtons, {&kVidVb, "_VIDVB_"}},
                                                                                      {IzmTypeButtons, {&kIzmType, "_IZMTYPE_"}}};
    for (const auto& [buttons, item] : radios) {
        BankFormKit::BindRadioGroup(buttons, *item.first, header, QString::fromLatin1(item.second), &Modified);
        FRadioShows << [this, b = buttons, items = item.first, key = QString::fromLatin1(item.second)] {
            BankFormKit::ShowRadioGroup(b, *items, Document->Header, key);
        };
    }
    if (ctRefChoiceFrameDog->Reference)
        ctRefChoiceFrameDog->Reference->IncludeGroups(true);
    ctRefChoiceFrameDog->ctDBEdit->installEventFilter(this);
}

void TD2301DocForm::ShowRadios()
{
    // The list is empty for an annulment or without a header, and then nothing happens. Call this
    // after any code that writes a radio field straight into the header, or the buttons will keep
    // showing the old choice.
    for (const auto& show : FRadioShows)
        show();
}

bool TD2301DocForm::SyncJournalRecord()
{
    // An annulment has no counterparty or contract fields on its panel, so its journal record is
    // left alone. The refund and the registration use the same header fields, _IDKAG_ and _IDDOG_,
    // and one call serves both.
    if (Kind == TKind::Annulment || !Document)
        return false;
    return UpdateJournalCounterparty(QString(), RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))),
                                     RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))), 0);
}

void TD2301DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Commands is made after the panels, so this test also guarantees that ctPanelIzm exists
    // below, even if an idle call comes while the form is still being built.
    if (!Commands || !Document || !Document->Header)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // The panel belongs to changed details: with _TYPE_ "1" ("измененные") it appears, with "0"
    // ("первичные") or an empty value it is hidden. Checking at idle time covers every way the
    // field can change.
    ctPanelIzm->setVisible(Kind == TKind::Registration && Text(Document->HeaderValue(QStringLiteral("_TYPE_"))) == QStringLiteral("1"));
}

void TD2301DocForm::TakeSourceOfFunds()
{
    if (!Document || !Document->JournalRecord || !Document->Header)
        return;
    // While the journal record is being edited, its value may still be altered or cancelled.
    // FLastIFin is not updated on this path, so the change is still noticed at the next signal
    // that comes in the Browse state.
    if (Document->JournalRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        return;
    const QString ifin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    if (ifin == FLastIFin)
        return;
    // Remembered before the tests below, so each change gets one attempt. If the header is
    // read-only or already has a code at that moment, the change is used up, and clearing the code
    // later does not bring the fill back until _IFIN_ changes again.
    FLastIFin = ifin;
    if (Kind != TKind::Refund || HeaderReadOnly() || !Unset(Text(Document->HeaderValue(QStringLiteral("_KODISTKBK_")))))
        return;
    const QString source = TreasuryRules::RefundSourceOfFunds(ifin);
    // An empty answer means there is no code for this source; the header keeps its unset value and
    // the user chooses by hand.
    if (source.isEmpty())
        return;
    WriteValue(Document->Header, QStringLiteral("_KODISTKBK_"), cds::Value(source));
    ShowRadios();
}

void TD2301DocForm::ctRefChoiceFrameDogVExit()
{
    // A basis kind already chosen blocks the whole fill, so the number and date the user entered
    // with it are not overwritten. To fill again from another contract, _VIDOSN_ must first be
    // empty or "0".
    if (Kind != TKind::Refund || !Document || HeaderReadOnly() || !Unset(Text(Document->HeaderValue(QStringLiteral("_VIDOSN_")))))
        return;
    const int dog = RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_")));
    if (dog == 0)
        return;
    // The contract's record is read for this call only and freed on return; if it cannot be had,
    // the header stays as it was.
    std::unique_ptr<TDnDataSet> contract = BookElement(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog);
    if (!contract)
        return;
    // The register number decides the kind of basis. If _GKREESNUM_ is "123", _VIDOSN_ becomes "1"
    // ("гос. контракт") and _NOMOSN_ "123"; if it is empty and _CODE_ is "45", they become "2"
    // ("договор") and "45". The date is _DOGDATE_ in both cases.
    const QString register_ = Text(contract->GetFieldValue(QStringLiteral("_GKREESNUM_")));
    TDnDataSet* header = Document->Header;
    // The three fields are set within one Edit and Post, so kind, number and date are posted
    // together.
    header->Edit();
    header->SetFieldValue(QStringLiteral("_DATEOSN_"), contract->GetFieldValue(QStringLiteral("_DOGDATE_")));
    header->SetFieldValue(QStringLiteral("_VIDOSN_"), cds::Value(register_.isEmpty() ? QStringLiteral("2") : QStringLiteral("1")));
    header->SetFieldValue(QStringLiteral("_NOMOSN_"),
                          register_.isEmpty() ? cds::Value(Text(contract->GetFieldValue(QStringLiteral("_CODE_")))) : cds::Value(register_));
    header->Post();
    // These writes do not pass through the bound controls, so the document is marked as changed by
    // hand. Both refreshes are needed: ShowRadios sets the basis kind button, ShowValues the
    // edits.
    Modified = true;
    ShowRadios();
    ShowValues();
}

void TD2301DocForm::DocOsnChosen()
{
    if (Kind != TKind::Annulment || !Document || !Document->Header || HeaderReadOnly())
        return;
    // Zero means there is nothing to fill from, and the header is left untouched.
    const int basisId = BasisToFillFrom(this, ctDocChoiceFrameDocOsn);
    if (basisId == 0)
        return;
    // The basis is opened as a second, temporary document and destroyed when the method ends. All
    // three parts tested below are needed, because the account comes from its header and the
    // number from its journal.
    auto basis = std::make_unique<TDocument>(nullptr, QString(), basisId);
    if (!basis->Loaded || !basis->Header || !basis->JournalRecord)
        return;
    TDnDataSet* header = Document->Header;
    header->Edit();
    header->SetFieldValue(QStringLiteral("_IDLS_"), basis->HeaderValue(QStringLiteral("_IDLS_")));
    header->SetFieldValue(QStringLiteral("_NUMDOCOSN_"), cds::Value(Text(basis->JournalValue(QStringLiteral("_DOCNUM_")))));
    // For a basis kind without a type code the result is empty, and _TIPZAV_ keeps its earlier
    // value while the account and number are still replaced.
    const QString type = TreasuryRules::AnnulledTypeCode(basis->Kind);
    if (!type.isEmpty())
        header->SetFieldValue(QStringLiteral("_TIPZAV_"), cds::Value(type));
    RowPageActive = true;
    header->Post();
    Modified = true;
    ShowValues();
}

bool TD2301DocForm::event(QEvent* e)
{
    // The choice of a basis arrives as an event sent to the form. Returning true marks it as
    // handled, so the base class does not see it.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

bool TD2301DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // Lists are narrowed on entering a field, not when the party changes, so they follow whatever
    // counterparty is chosen at that moment. A contract or a recipient's settlement account is
    // limited by the party frame beside it: with recipient 57 chosen, the owner passed for
    // "Договор:" is 57. The personal accounts are limited by the journal's _IDURL_ instead.
    if (Document && Document->Header && e->type() == QEvent::FocusIn) {
        const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
        // Reads the party's id from the frame itself; a missing frame gives 0.
        auto frameOwner = [](TRefChoiceFrame* party) { return party ? party->FieldValue() : 0; };
        if (watched == ctRefChoiceFrameDog->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameDog, frameOwner(ctRefChoiceFrameKAG));
        else if (watched == ctRefChoiceFrameDogV->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameDogV, frameOwner(ctRefChoiceFrameKAGV));
        else if (watched == ctRefChoiceFrameKAGLS->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameKAGLS, frameOwner(ctRefChoiceFrameKAGV));
        else if (watched == ctRefChoiceFrameLSA->ctDBEdit && ctRefChoiceFrameLSA->Reference)
            ctRefChoiceFrameLSA->Reference->SetOwnerFilter(entity);
        else if (watched == ctRefChoiceFrameLSV->ctDBEdit && ctRefChoiceFrameLSV->Reference)
            ctRefChoiceFrameLSV->Reference->SetOwnerFilter(entity);
    } else if (e->type() == QEvent::FocusOut && watched == ctRefChoiceFrameDogV->ctDBEdit) {
        // Covers a contract entered without the choice list; the method itself checks the kind and
        // whether the basis is still unset.
        ctRefChoiceFrameDogVExit();
    }
    // The event is passed on in every case, so the fields keep their usual focus behaviour and the
    // base can do its own handling.
    return TCustomDocumentForm::eventFilter(watched, e);
}

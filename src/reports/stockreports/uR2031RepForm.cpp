/*
 * Builds the card report of stock and fixed assets: for a period it lists a card's opening
 * balance, movements and closing balance. The kind chosen on the form decides which choosers are
 * shown, which register is read and how the rows are sorted. A run checks the dates, lets the base
 * form do its step, gathers rows in memory through FillStockCards or FillAssetCards, and then
 * WriteRows puts them into the report table before the report is built. FWarehouse and
 * FAccountCodes follow the current kind, so they have to be refreshed when the kind changes;
 * FReceiptsFirst is worked out anew in a run and consulted when the table is opened.
 */
#include "reports/stockreports/uR2031RepForm.h"

#include "reports/stockreports/uStockBooks.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/util/uExceptions.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>
#include <QPushButton>

namespace uR2031RepForm {

const QString kAssetRegister = QStringLiteral("РЕГИСТР.ОС");
const QString kNoItem = QStringLiteral("Нет");

// The account codes the account chooser offers by kind, as the chart stores them.
QStringList KindAccountCodes(int kind, bool budget)
{
    // The codes hold Cyrillic letters, so the literals are decoded as UTF-8. The leading blanks in
    // codes such as " 10" belong to the code and must not be trimmed.
    auto list = [](std::initializer_list<const char*> codes) {
        QStringList l;
        for (const char* c : codes)
            l << QString::fromUtf8(c);
        return l;
    };
    switch (kind) {
    case TR2031RepForm::Materials:
        return budget ? list({"105", "А02.02", "А02.03", "А07", "А08", "А09", "А12", "А13", "А22.02", " 02.02", " 02.03", " 07",
                              " 08", " 09", " 12", " 13.02", " 22.02"})
                      : list({" 10", "002.01"});
    case TR2031RepForm::Goods:
        return budget ? list({"105.07", "105.27", "105.28", "105.29", "105.37", "105.38", "105.39"})
                      : list({" 21", " 41", " 43", "002.02", "004"});
    default:
        // Assets have one list whatever the budget flag says, as the form offers that kind in
        // budget mode only.
        return list({"А01", "А02.01", "А23", "А22.01", "С01", "А21", " 01", " 02.01", " 13.01", " 22.01", " 23", " 21", " 25", " 26"});
    }
}

// The sort of the report table: card by card, the opening row first and the closing row last.
QString CardRowOrder(int kind, bool receiptsFirst)
{
    // For assets the place and the person stand before the row type, so a card that moved during
    // the period is split into blocks, with the opening and closing rows sorted inside the block
    // of their own place and person. CONNECT_ after the name keeps two cards of the same name
    // apart.
    if (kind == TR2031RepForm::Assets)
        return QStringLiteral("_NOM_;CONNECT_;IDSKLADOS_;IDMOLOS_;TYPE_;DOCDATE_;DOCTIME_;DOCNUM_");
    // Within a day the rows without an issue come first, then by issue and receipt cost.
    return receiptsFirst ? QStringLiteral("_NOM_;CONNECT_;TYPE_;DOCDATE_;CREDSUM_;DEBSUM_")
                         : QStringLiteral("_NOM_;CONNECT_;TYPE_;DOCDATE_;DOCTIME_;DOCNUM_");
}

int CardParam(TDnDataSet* record, const char* key)
{
    return StockId(*record, key);
}

// The item's name and code, "Нет" for both when the book lacks it.
std::pair<QString, QString> CardItemTexts(const TStockBooks& books, int item)
{
    // The lookup yields null for an unknown item, and the card is still reported under the
    // placeholder instead of being dropped.
    const TStockBooks::TElement* e = books.Item(item);
    return e ? std::make_pair(e->Descr, e->Code) : std::make_pair(kNoItem, kNoItem);
}

}  // namespace uR2031RepForm

using namespace uR2031RepForm;

TR2031RepForm::TR2031RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2031RepForm::~TR2031RepForm()
{
    FAccountCodes.clear();
}

// Button ids are 0, 1 and 2 in the order of the captions. With no group yet, or with no button
// checked (Qt then gives -1), the answer falls back to Materials.
TR2031RepForm::TKind TR2031RepForm::Kind() const
{
    const int id = VidNfaButtons ? VidNfaButtons->checkedId() : 0;
    return id == 1 ? Goods : id == 2 ? Assets : Materials;
}

// Builds the controls, restores the saved kind, then connects the handlers. The kind handler and
// the idle step are called by hand at the end, because restoring a choice does not run them.
void TR2031RepForm::FormCreate()
{
    // The cast gives null when the panel has some other layout, hence the test before the panels
    // are added.
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();

    // Fixed assets are kept in budget accounting only.
    QStringList kinds = {QStringLiteral("Материалы"), QStringLiteral("Номенклатура")};
    if (budget)
        kinds << QStringLiteral("ОС");
    ctDBRadioGroupVidNfa = NewStockRadioGroup(ctPanelMain, "ctDBRadioGroupVidNfa", QStringLiteral(" Вид НФА "), kinds, VidNfaButtons);

    // The panel and the frame are passed by reference, so one call creates both and fills the two
    // members of the form.
    auto framed = [this](QFrame*& panel, const char* panelName, TRefChoiceFrame*& frame, const char* name, const QString& caption,
                         const char* field, const char* book, bool groups) {
        panel = NewStockPanel(ctPanelMain, panelName);
        frame = NewStockChoiceFrame(*this, panel, name, caption, QString::fromLatin1(field), QString::fromUtf8(book), groups);
        panel->layout()->addWidget(frame);
    };
    framed(ctPanelMZ, "ctPanelMZ", ctRefChoiceFrameMZ, "ctRefChoiceFrameMZ", QStringLiteral("Номенклатура:"), "IDMAT_",
           "СПРАВОЧНИК.МАТЕРИАЛЫ", true);
    framed(ctPanelNom, "ctPanelNom", ctRefChoiceFrameNom, "ctRefChoiceFrameNom", QStringLiteral("Номенклатура:"), "IDNOM_",
           "СПРАВОЧНИК.НОМЕНКЛАТУРА", true);
    framed(ctPanelOS, "ctPanelOS", ctRefChoiceFrameOS, "ctRefChoiceFrameOS", QStringLiteral("Номенклатура:"), "IDOS_",
           "СПРАВОЧНИК.ОС", true);
    framed(ctPanelAcc, "ctPanelAcc", ctRefChoiceFrameAcc, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), "IDACC_",
           "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true);
    framed(ctPanelKbk, "ctPanelKbk", ctRefChoiceFrameKBK, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), "IDKBK_",
           "СПРАВОЧНИК.КБК", false);
    framed(ctPanelSclad, "ctPanelSclad", ctRefChoiceFrameSclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), "IDSCLAD_",
           "СПРАВОЧНИК.СКЛАДЫ", false);
    framed(ctPanelScladOS, "ctPanelScladOS", ctRefChoiceFrameScladOS, "ctRefChoiceFrameScladOS", QStringLiteral("Склад:"),
           "IDSCLADOS_", "СПРАВОЧНИК.СКЛАДЫ", false);
    framed(ctPanelMOL, "ctPanelMOL", ctRefChoiceFrameMOL, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), "IDMOL_",
           "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false);
    framed(ctPanelMolOS, "ctPanelMolOS", ctRefChoiceFrameMOLOS, "ctRefChoiceFrameMOLOS", QStringLiteral("МОЛ:"), "IDMOLOS_",
           "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ", false);
    // The owner filters are set when the user enters a chooser, not when the warehouse changes, so
    // they are taken from the choice valid at that moment.
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameScladOS, [this] { ctRefChoiceFrameScladOSEnter(); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOLOS, [this] { ctRefChoiceFrameMOLOSEnter(); });
    ctPanelKbk->setVisible(budget);
    ctPanelUA->hide();
    // The order of this list is the order on screen. Panels of the other kinds stay in the layout
    // but take no room while hidden.
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctDBRadioGroupVidNfa, ctPanelMZ, ctPanelNom, ctPanelOS, ctPanelAcc,
                                                          ctPanelKbk, ctPanelSclad, ctPanelMOL, ctPanelScladOS, ctPanelMolOS})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();

    if (ParamRecordReady(ParamRecord)) {
        int kind = ParamText(ParamRecord, QStringLiteral("_VIDNFA_")).toInt();
        // The saved kind may not exist in the current mode: 2 saved in budget mode exceeds the
        // limit of 1 outside it, so it is replaced by 0 and posted. This check also guarantees
        // that button(kind) below finds a button.
        if (kind < 0 || kind > (budget ? 2 : 1)) {
            kind = 0;
            WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), QStringLiteral("0"));
            ParamRecord->Post();
        }
        // Restoring the choice must not look like a change made by the user, so the group stays
        // silent until the end of this block.
        const QSignalBlocker block(VidNfaButtons);
        VidNfaButtons->button(kind)->setChecked(true);
        if (budget)
            ctRefChoiceFrameAcc->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    } else {
        VidNfaButtons->button(0)->setChecked(true);
    }
    // idClicked comes from a click of the user and not from setChecked, so the parameter is
    // written back only for a real choice.
    connect(VidNfaButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (ParamRecordReady(ParamRecord)) {
            WriteParam(ParamRecord, QStringLiteral("_VIDNFA_"), QString::number(id));
            ParamRecord->Post();
        }
        ctDBRadioGroupVidNfaClick();
    });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    ctDBRadioGroupVidNfaClick();
    IdleStep();
}

// Gives 0 both when nothing is chosen and when the parameters are not ready. Assets keep their
// place in a parameter of their own, so the two choices do not overwrite each other.
int TR2031RepForm::WarehouseChoice() const
{
    if (!ParamRecordReady(ParamRecord))
        return 0;
    return CardParam(ParamRecord, Kind() == Assets ? "_IDSCLADOS_" : "_IDSCLAD_");
}

// Shows the choosers of the current kind and brings the state that depends on it up to date. It
// reads the kind from the buttons, not from the parameter record, so it works without a record
// too.
void TR2031RepForm::ctDBRadioGroupVidNfaClick()
{
    const TKind kind = Kind();
    ctPanelMZ->setVisible(kind == Materials);
    ctPanelNom->setVisible(kind == Goods);
    ctPanelOS->setVisible(kind == Assets);
    ctPanelScladOS->setVisible(kind == Assets);
    ctPanelMolOS->setVisible(kind == Assets);
    ctPanelSclad->setVisible(kind != Assets);
    ctPanelMOL->setVisible(kind != Assets);
    // Remembering the warehouse here keeps IdleStep from taking a change of kind for a change of
    // warehouse. With warehouse 5 for materials and 8 for assets, switching to assets stores 8,
    // and the saved asset person survives.
    FWarehouse = WarehouseChoice();
    // The codes must be replaced before the account chooser is filtered. They are used again by
    // the _IFIN_ handler and, when no account is chosen, by FillAssetCards.
    FAccountCodes = KindAccountCodes(kind, ShellServices()->BudgetMode());
    if (ctRefChoiceFrameAcc->Reference)
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2031RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameAcc, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

void TR2031RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// Keeps the person in step with the warehouse, since the persons offered are those of one
// warehouse.
void TR2031RepForm::IdleStep()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const bool assets = Kind() == Assets;
    const int warehouse = WarehouseChoice();
    // If 5 was remembered and the user picks 7, the person is cleared and 7 is remembered, so the
    // next idle step changes nothing. With no warehouse the branch runs at each step, and the test
    // for a non-zero person avoids needless clearing.
    if (warehouse == 0 || warehouse != FWarehouse) {
        const char* person = assets ? "_IDMOLOS_" : "_IDMOL_";
        if (CardParam(ParamRecord, person) != 0)
            ClearChosenId(ParamRecord, assets ? ctRefChoiceFrameMOLOS : ctRefChoiceFrameMOL, QString::fromLatin1(person));
        FWarehouse = warehouse;
    }
    ctRefChoiceFrameMOL->setEnabled(CardParam(ParamRecord, "_IDSCLAD_") != 0);
    ctRefChoiceFrameMOLOS->setEnabled(CardParam(ParamRecord, "_IDSCLADOS_") != 0);
}

void TR2031RepForm::ctRefChoiceFrameMOLEnter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? CardParam(ParamRecord, "_IDSCLAD_") : 0;
    // Persons are filtered by the warehouse that owns them. Without a warehouse the filter gets
    // -99 in place of 0.
    if (ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

// Unlike the stock warehouse chooser, the one for assets is limited to the places owned by the
// chosen legal entity.
void TR2031RepForm::ctRefChoiceFrameScladOSEnter()
{
    const int entity = ParamRecordReady(ParamRecord) ? CardParam(ParamRecord, "_IDURL_") : 0;
    if (ctRefChoiceFrameScladOS->Reference)
        ctRefChoiceFrameScladOS->Reference->SetOwnerFilter(entity != 0 ? entity : -99);
}

// The persons for assets depend on the asset place, which has its own parameter, so the stock
// warehouse plays no part here.
void TR2031RepForm::ctRefChoiceFrameMOLOSEnter()
{
    const int place = ParamRecordReady(ParamRecord) ? CardParam(ParamRecord, "_IDSCLADOS_") : 0;
    if (ctRefChoiceFrameMOLOS->Reference)
        ctRefChoiceFrameMOLOS->Reference->SetOwnerFilter(place != 0 ? place : -99);
}

void TR2031RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2031RepForm::cmdGetReportExecute()
{
    if (IsDateRangeWrong())
        return;
    TCustomReportForm::cmdGetReportExecute();
    // The base step can end without a report, and the lines below use the report, its table and
    // the parameters without further tests.
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    const QDate begin = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    Account->SetAccountId(CardParam(ParamRecord, "_IDACC_"));
    const TKind kind = Kind();
    // The form lives on between runs, so the flag of the previous run must be dropped before the
    // option is looked up. It stays false for assets and when no single legal entity is chosen,
    // because the option belongs to the entity.
    FReceiptsFirst = false;
    if (const int entity = CardParam(ParamRecord, "_IDURL_"); entity != 0 && kind != Assets) {
        TRegisterServices services;
        const QString option = kind == Goods ? QStringLiteral("_ISTOVNOTM_") : QStringLiteral("_ISTMCNOTM_");
        FReceiptsFirst = services.BookValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, option).toString().trimmed()
                         == QStringLiteral("1");
    }
    // Whatever happens in the run, the status line is left empty.
    TStatusLineReset statusReset;
    // The rows are collected in memory first. If the user breaks the run off, the method returns
    // before WriteRows opens the table and before the report is built.
    std::vector<TStockCardRow> rows;
    if (!(kind == Assets ? FillAssetCards(begin, end, rows) : FillStockCards(begin, end, rows)))
        return;
    WriteRows(rows);
    Report->BuildReport(true);
}

// Turns the selected cards of the goods or materials register into report rows; false means the
// run was broken off. Conditions go onto the card set first, then the movements and the cards are
// opened and walked together.
bool TR2031RepForm::FillStockCards(const QDate& begin, const QDate& end, std::vector<TStockCardRow>& rows)
{
    const bool goods = Kind() == Goods;
    TStockBooks books(goods);
    TStockRegisterRun run(goods ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") : QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    TDnDataSet* cards = run.Cards();
    const int chosenItem = CardParam(ParamRecord, goods ? "_IDNOM_" : "_IDMAT_");
    const int chosenAccount = CardParam(ParamRecord, "_IDACC_");
    const QSet<int> accounts = AddStockCardConditions(*cards, ParamRecord, books, chosenItem);
    // This condition has to be added before OpenCards, so that the set is opened already narrowed
    // to the person.
    if (const int person = CardParam(ParamRecord, "_IDMOL_"); person != 0)
        cards->AddCondition(QStringLiteral("IDMOL_ = ") + QString::number(person));
    // Ordering by card keeps the movements of one card next to each other, which the inner loop
    // below relies on to know where to stop.
    run.OpenMovements(QStringLiteral("_CONNECT_"));
    run.OpenCards();

    // The lookup returns a journal id and its code through its last two arguments; the rows need
    // the code alone.
    auto journalOf = [this](int debit, int credit) {
        int journal = 0;
        QString code;
        GetEntryJournal(debit, credit, journal, code);
        return code;
    };
    TDnDataSet* mv = run.Movements();
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int number = 0;
    std::vector<TStockCardMovement> movements;
    for (c->First(); !c->Eof(); c->Next()) {
        // Counting comes before the filters, so progress is measured in register records and still
        // reaches the total when many cards are skipped.
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return false;
        const int item = CardParam(cards, "_IDNOM_");
        // The account set matters only when an account was chosen; otherwise this test is passed
        // over.
        if (chosenAccount != 0 && !accounts.contains(CardParam(cards, "_IDACC_")))
            continue;
        if (!books.IsItemInSelection(item, chosenItem))
            continue;
        run.Reg.FindCardMovements(true);
        // The balances for the period are calculated here, so the opening and closing fields below
        // must be read after this call.
        run.Reg.CalcCardBalances(true, false, begin, end);
        TStockCardHead card;
        card.Card = CardParam(cards, "_ID_");
        std::tie(card.Name, card.Code) = CardItemTexts(books, item);
        card.LegalEntity = CardParam(cards, "_IDURL_");
        card.Account = CardParam(cards, "_IDACC_");
        card.Kbk = CardParam(cards, "_IDKBK_");
        card.Warehouse = CardParam(cards, "_IDSCLAD_");
        card.Person = CardParam(cards, "_IDMOL_");
        card.BUnit = StockNumber(*cards, "_BSUMEDSEB_");
        card.BCol = StockNumber(*cards, "_BCOL_");
        card.BSum = StockNumber(*cards, "_BSUMSEB_");
        card.EUnit = StockNumber(*cards, "_ESUMEDSEB_");
        card.ECol = StockNumber(*cards, "_ECOL_");
        card.ESum = StockNumber(*cards, "_ESUMSEB_");
        // The vector is reused from card to card; without clearing it, the movements of the
        // previous card would be reported again.
        movements.clear();
        // The card's movements are looked up again so that the loop starts at the first of them,
        // wherever the balance calculation left the set. The result also guards the loop when the
        // card has none.
        if (run.Reg.FindCardMovements(true)) {
            for (; !mv->ctClientDataSet1->Eof() && CardParam(mv, "_CONNECT_") == card.Card; mv->ctClientDataSet1->Next()) {
                TStockCardMovement m;
                m.Doc = CardParam(mv, "_IDDOC_");
                const QString inBt = StockText(*mv, "_ISINBT_");
                // An empty flag and "0" both mean no; other text means yes. The credit flag below
                // follows the same rule.
                m.InBt = !inBt.isEmpty() && inBt != QStringLiteral("0");
                m.Credit = !StockText(*mv, "_ISCREDIT_").isEmpty() && StockText(*mv, "_ISCREDIT_") != QStringLiteral("0");
                m.Date = StockDate(*mv, "_DOCDATE_");
                m.Time = StockText(*mv, "_DOCTIME_");
                m.Num = StockText(*mv, "_DOCNUM_");
                m.Operation = CardParam(mv, "_IDHOPER_");
                m.AccKs = CardParam(mv, "_IDACCKS_");
                m.UnitCost = StockNumber(*mv, "_SUMEDSEB_");
                m.Sum = StockNumber(*mv, "_SUMSEB_");
                m.DebCol = StockNumber(*mv, "_DEBCOL_");
                m.CredCol = StockNumber(*mv, "_CREDCOL_");
                movements.push_back(m);
            }
        }
        // A card without movements is passed on as well, with an empty list, so its balances are
        // not lost at this point.
        AddStockCardRows(card, movements, begin, end, journalOf, rows);
    }
    return true;
}

// Decides whether an asset card belongs in the report and, through the last two arguments, which
// account it is shown under and whether that account is off balance. Both are reset at the start,
// and the caller uses them only when the answer is true.
bool TR2031RepForm::IsAssetCardSelected(TDnDataSet& card, const TStockBooks& books, const QDate& begin, const QDate& end,
                                        const QSet<int>& accounts, int& account, bool& offBalance)
{
    offBalance = false;
    account = 0;
    if (StockText(card, "_ISPARTIAL_") == QStringLiteral("1"))
        return false;
    if (const int entity = CardParam(ParamRecord, "_IDURL_"); entity != 0 && StockId(card, "_IDURL_") != entity)
        return false;
    // The chosen text may cover several values, so the card's value is looked for inside it and
    // not the other way round.
    if (const QString ifin = ParamText(ParamRecord, QStringLiteral("_IFIN_")); !ifin.isEmpty() && !ifin.contains(StockText(card, "_IFIN_")))
        return false;
    if (const int kbk = CardParam(ParamRecord, "_IDKBK_"); kbk != 0 && StockId(card, "_IDKBK_") != kbk)
        return false;
    // A card entered on the last day of the period still counts; one entered the day after does
    // not. A card without this date passes.
    const QDate entered = StockDate(card, "_DOCDATE0_");
    if (entered.isValid() && entered > end)
        return false;
    const QString state = StockText(card, "_CONDITION_");
    const QDate disposed = StockDate(card, "_DOCDATE5_");
    // For a period starting on 1 March, a card disposed of on 28 February is left out, while one
    // disposed of on 1 March stays, because it still had an opening balance.
    if (state == QStringLiteral("5") && disposed.isValid() && disposed < begin)
        return false;
    const QDate offDate = StockDate(card, "_DOCDATE7_");
    // Either sign is enough to treat the card as off balance: the state "7" or a valid date in
    // _DOCDATE7_. The card's own account is taken only when both are absent.
    if (state != QStringLiteral("7") && !offDate.isValid()) {
        account = StockId(card, "_IDACC_");
    } else {
        offBalance = true;
        if (offDate.isValid() && offDate > end)
            return false;
        // The off-balance account is kept with the item, so a card whose item is not in the book
        // cannot be placed and is skipped.
        const TStockBooks::TElement* item = books.Item(StockId(card, "_IDNOM_"));
        if (!item)
            return false;
        // An item without an off-balance account of its own falls back to the account on the card.
        account = item->OffBalanceAccount != 0 ? item->OffBalanceAccount : StockId(card, "_IDACC_");
    }
    return accounts.contains(account);
}

// Reads the whole asset history once, groups it by card, and then walks the cards, so no search in
// the history is needed for each card. False means the run was broken off.
bool TR2031RepForm::FillAssetCards(const QDate& begin, const QDate& end, std::vector<TStockCardRow>& rows)
{
    TStockBooks books(QStringLiteral("СПРАВОЧНИК.ОС"));
    TDnDataSet cards(nullptr, kAssetRegister);
    TDnDataSet history(nullptr, kAssetRegister + QStringLiteral("_ОБОРОТЫ"));
    for (TDnDataSet* set : {&cards, &history}) {
        if (!set->IsValid() || !set->Open())
            throw EDnError(QStringLiteral("Регистр ") + kAssetRegister + QStringLiteral(" не открывается."));
        // The sets are only read here, so a log of changes would be of no use.
        set->ctClientDataSet1->SetLogChanges(false);
    }
    cards.SetIndexFields(QStringLiteral("_ID_"));
    // Since records are appended in this order, each card's list comes out sorted by date, time
    // and id without a separate sort.
    history.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    QHash<int, std::vector<TAssetHistoryRecord>> byCard;
    for (history.First(); !history.ctClientDataSet1->Eof(); history.ctClientDataSet1->Next()) {
        TAssetHistoryRecord h;
        h.Date = StockDate(history, "_DOCDATE_");
        h.Time = StockText(history, "_DOCTIME_");
        h.Id = StockId(history, "_ID_");
        h.State = StockText(history, "_CONDITION_");
        h.Department = StockId(history, "_IDSCLAD_");
        h.Person = StockId(history, "_IDMOL_");
        h.UnitValue = StockNumber(history, "_SUMSE_");
        h.Quantity = StockNumber(history, "_ECOL_");
        h.BookValue = StockNumber(history, "_SUMBS_");
        h.DocNum = StockText(history, "_DOCNUM_");
        h.Operation = StockId(history, "_IDHOPER_");
        byCard[StockId(history, "_CONNECT_")].push_back(h);
    }
    const int chosenItem = CardParam(ParamRecord, "_IDOS_");
    // The chosen account and the accounts below it, else those of the kind's codes and below them.
    const int chosenAccount = CardParam(ParamRecord, "_IDACC_");
    const QList<int> ids = StockAccountIds(StockAccountIdList(chosenAccount, chosenAccount != 0 ? QStringList() : FAccountCodes));
    // A set makes the account test quick, as it is repeated for the cards that pass the item
    // filter.
    const QSet<int> accounts(ids.begin(), ids.end());
    const int count = cards.RecordCount();
    int number = 0;
    for (cards.First(); !cards.ctClientDataSet1->Eof(); cards.ctClientDataSet1->Next()) {
        if (!StockProgress(*this, QStringLiteral("Выполнено"), ++number, count))
            return false;
        const int item = StockId(cards, "_IDNOM_");
        int account = 0;
        bool offBalance = false;
        // The item test runs first, and the account and the off-balance flag are filled in by the
        // second call, so they are meaningful only past this line.
        if (!books.IsItemInSelection(item, chosenItem) || !IsAssetCardSelected(cards, books, begin, end, accounts, account, offBalance))
            continue;
        TStockCardHead card;
        card.Card = StockId(cards, "_ID_");
        std::tie(card.Name, card.Code) = CardItemTexts(books, item);
        card.LegalEntity = StockId(cards, "_IDURL_");
        card.Kbk = StockId(cards, "_IDKBK_");
        // The account is handed over separately because it may be the item's off-balance one.
        // value() gives an empty list for a card without history and does not add an entry to the
        // hash.
        AddAssetCardRows(card, account, offBalance, byCard.value(card.Card), begin, end, rows);
    }
    return true;
}

// Empties the collected rows into the report table, one inserted and posted record per row. The
// order of the vector does not matter to the report, as the table is opened with its own sort.
void TR2031RepForm::WriteRows(const std::vector<TStockCardRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    // The sort depends on the kind and on FReceiptsFirst, so both must still be those the rows
    // were gathered with.
    if (!OpenReportTableAfresh(t, CardRowOrder(Kind(), FReceiptsFirst)))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    auto set = [&w](const char* key, const cds::Value& value) { w.Set(key, value); };
    auto id = [&w](const char* key, int value) { w.Set(key, cds::Value(value)); };
    for (const TStockCardRow& r : rows) {
        t.Insert();
        set("_CONNECT_", cds::Value(r.Card));
        set("_TYPE_", cds::Value(QString::number(r.Type)));
        w.Text("_NOM_", r.Name);
        w.Text("_NOMCODE_", r.Code);
        id("_IDURL_", r.LegalEntity);
        id("_IDACC_", r.Account);
        id("_IDKBK_", r.Kbk);
        // The report table spells this field with a K, while the registers and the form's
        // parameters use _IDSCLAD_; the two spellings are not interchangeable.
        id("_IDSKLAD_", r.Warehouse);
        id("_IDMOL_", r.Person);
        // Place and person of an asset go into fields of their own, which the asset sort order
        // uses to keep the blocks of a moved card apart.
        id("_IDSKLADOS_", r.Place);
        id("_IDMOLOS_", r.PlacePerson);
        set("_SUMEDSEB_", cds::Value(r.UnitCost));
        set("_ECOL_", cds::Value(r.Quantity));
        set("_ESUMSEB_", cds::Value(r.Cost));
        // A row without a valid document date leaves the field unset instead of storing an invalid
        // date.
        if (r.DocDate.isValid())
            set("_DOCDATE_", cds::Value(r.DocDate));
        w.Text("_DOCTIME_", r.DocTime);
        w.Text("_DOCNUM_", r.DocNum);
        id("_IDHOPER_", r.Operation);
        w.Text("_CODEJE_", r.JournalCode);
        set("_DEBCOL_", cds::Value(r.DebCol));
        set("_DEBSUM_", cds::Value(r.DebSum));
        set("_CREDCOL_", cds::Value(r.CredCol));
        set("_CREDSUM_", cds::Value(r.CredSum));
        t.Post();
    }
}

/*
 * Lays out the parameter form shared by two fixed-asset reports and fills their table. When the
 * report key is that of the inventory list, the constructor cuts the form down to one date and one
 * person. Choices live in the parameter record, and the idle step watches it so that a change of
 * department drops the persons picked under the previous one. A run reads the record back,
 * restores the cards to their state at the end date, writes a row for each card that passes the
 * filters and then has the report built from the table.
 */
#include "reports/stockreports/uR2060RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kInventoryListKey = QStringLiteral("ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА");
// These texts are also the stored values of _SORT_: the constructor looks the saved text up here,
// so after a rewording a saved choice falls back to the first item.
const QStringList kSortTexts = {QStringLiteral("ОКОФ"), QStringLiteral("Наименованию"), QStringLiteral("Инвентарному номеру"),
                                QStringLiteral("Номеру инвентарной карточки")};

}  // namespace

// Controls are created first, then filled from the parameter record, and only then connected, so
// that loading the saved order does not write it back.
TR2060RepForm::TR2060RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    const bool budget = ShellServices()->BudgetMode();
    // Settled once here; the flag later steers the layout, the person filter and the tests in
    // Compute. Without a report object the form acts as the register.
    FInventoryList = Report && Report->ReportKey == kInventoryListKey;
    FPlaces = std::make_unique<TAssetPlaces>();
    ctRefChoiceFrameSKLD = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSKLD", QStringLiteral("Склад:"), QStringLiteral("IDSKLD_"),
                                               QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), false);
    ctRefChoiceFrameACC = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameACC", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                              QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctGroupBoxMOL = new QGroupBox(QStringLiteral(" МОЛ "), ctPanelMain);
    ctGroupBoxMOL->setObjectName(QStringLiteral("ctGroupBoxMOL"));
    auto* mol = new QVBoxLayout(ctGroupBoxMOL);
    ctRefChoiceFrameMOL1 = NewStockChoiceFrame(*this, ctGroupBoxMOL, "ctRefChoiceFrameMOL1", QStringLiteral("c"), QStringLiteral("IDMOL1_"),
                                               QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), false);
    ctRefChoiceFrameMOL2 = NewStockChoiceFrame(*this, ctGroupBoxMOL, "ctRefChoiceFrameMOL2", QStringLiteral("по"), QStringLiteral("IDMOL2_"),
                                               QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), false);
    mol->addWidget(ctRefChoiceFrameMOL1);
    mol->addWidget(ctRefChoiceFrameMOL2);
    ctPanelSort = new QFrame(ctPanelMain);
    ctPanelSort->setObjectName(QStringLiteral("ctPanelSort"));
    auto* sort = new QHBoxLayout(ctPanelSort);
    sort->setContentsMargins(0, 0, 0, 0);
    ctDBComboBoxSort = new QComboBox(ctPanelSort);
    ctDBComboBoxSort->setObjectName(QStringLiteral("ctDBComboBoxSort"));
    ctDBComboBoxSort->addItems(kSortTexts);
    sort->addWidget(new QLabel(QStringLiteral("Сортировка по"), ctPanelSort));
    sort->addWidget(ctDBComboBoxSort, 1);
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctRefChoiceFrameSKLD, ctRefChoiceFrameACC, ctGroupBoxMOL, ctPanelSort})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (FInventoryList) {
        // One date, the end date, under "На дату"; one person; no order to choose.
        for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Период с"))
                label->setText(QStringLiteral("На дату"));
            else if (label->text() == QStringLiteral("по"))
                label->hide();
        }
        // The begin date is only hidden. In this mode the range check is skipped and Compute
        // leaves the date out of its tests, so a value still in the record has no effect.
        ctDBEditBDate->hide();
        ctRefChoiceFrameMOL1->ctLabel->clear();
        ctRefChoiceFrameMOL2->hide();
        ctPanelSort->hide();
    }
    // The leading blank in " 01" and " 04" is part of the string handed to the account filter.
    FAccountCodes = budget ? QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("108"), QStringLiteral("А01"),
                                         QStringLiteral("А02.01"), QStringLiteral("А23"), QStringLiteral("А22.01")}
                           : QStringList{QStringLiteral(" 01"), QStringLiteral(" 04"), QStringLiteral("001")};
    if (budget && ParamRecordReady(ParamRecord))
        ctRefChoiceFrameACC->IFin = ParamText(ParamRecord, QStringLiteral("_IFIN_"));
    if (ctRefChoiceFrameACC->Reference)
        ctRefChoiceFrameACC->FilterAccountsByCodes(FAccountCodes);
    if (ParamRecordReady(ParamRecord)) {
        // Starts from the saved department so that the first idle step sees no change. With 12
        // saved and 0 remembered, it would clear the saved persons.
        FDepartment = StockId(*ParamRecord, "_IDSKLD_");
        // An empty or unknown text gives -1 and so selects the first order.
        const int at = kSortTexts.indexOf(ParamText(ParamRecord, QStringLiteral("_SORT_")));
        ctDBComboBoxSort->setCurrentIndex(at < 0 ? 0 : at);
    }
    connect(ctDBComboBoxSort, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!ParamRecordReady(ParamRecord))
            return;
        WriteParam(ParamRecord, QStringLiteral("_SORT_"), text);
        // Posts only when the write has taken the record out of browse state.
        if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
            ParamRecord->Post();
    });
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this] { ctDBComboBoxIFinChange(); });
    // The lists are narrowed on entering a chooser, so they follow what the record holds at that
    // moment.
    OnStockFrameEnter(this, ctRefChoiceFrameSKLD, [this] { FilterAssetDepartments(ParamRecord, ctRefChoiceFrameSKLD); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL1, [this] { FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOL1, "_IDSKLD_"); });
    OnStockFrameEnter(this, ctRefChoiceFrameMOL2, [this] { FilterAssetPersons(ParamRecord, ctRefChoiceFrameMOL2, "_IDSKLD_"); });
}

// Defined here because the header only forward-declares TAssetPlaces, and unique_ptr needs the
// complete type to delete it.
TR2060RepForm::~TR2060RepForm()
{
    FAccountCodes.clear();
}

void TR2060RepForm::ctDBComboBoxIFinChange()
{
    FilterRefFrameByIFin(ctRefChoiceFrameACC, ctDBComboBoxIFin->currentText(), FAccountCodes);
}

void TR2060RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// FDepartment holds the department last dealt with, so persons are cleared once per change. Going
// from 12 to 15 with persons 4 and 9 clears both and remembers 15; the next call returns at the
// comparison.
void TR2060RepForm::IdleStep()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    // Another department: the persons chosen were of the one before.
    const int department = StockId(*ParamRecord, "_IDSKLD_");
    if (department == FDepartment)
        return;
    for (const auto& [key, frame] : {std::pair{"_IDMOL1_", ctRefChoiceFrameMOL1}, std::pair{"_IDMOL2_", ctRefChoiceFrameMOL2}})
        if (StockId(*ParamRecord, key) != 0)
            ClearChosenId(ParamRecord, frame, QString::fromLatin1(key));
    FDepartment = department;
}

// No value means no person filter, whereas an empty set would reject every card. Needs a ready
// parameter record, which cmdGetReportExecute checks before Compute gets here.
std::optional<QSet<int>> TR2060RepForm::PersonList() const
{
    TDnDataSet& p = *ParamRecord;
    const int department = StockId(p, "_IDSKLD_");
    // The second person is hidden for the inventory list but may still be in the record, hence the
    // forced zero.
    const int first = StockId(p, "_IDMOL1_"), last = FInventoryList ? 0 : StockId(p, "_IDMOL2_");
    if (department == 0 || (first == 0 && last == 0))
        return std::nullopt;
    // A single end names exactly that person, not an open range: first 0 and last 9 give {9}.
    if (first == 0 || last == 0)
        return QSet<int>{first != 0 ? first : last};
    return FPlaces->PersonsInRange(department, first, last);
}

void TR2060RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2060RepForm::cmdGetReportExecute()
{
    if (!FInventoryList && IsDateRangeWrong())
        return;
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // Lives to the end of the method, so its destructor also runs on an early return or an
    // exception.
    TStatusLineReset statusReset;
    if (!Compute())
        return;
    if (FInventoryList)
        Report->ReportKey = kInventoryListKey;
    Report->BuildReport(true);
}

// Returns false without a valid end date or when the progress call breaks the loop; in the latter
// case the rows already posted stay in the table, but no report is built.
bool TR2060RepForm::Compute()
{
    TDnDataSet& p = *ParamRecord;
    const QDate begin = StockDate(p, "_BDATE_"), end = StockDate(p, "_EDATE_");
    if (!end.isValid())
        return false;
    const int entity = StockId(p, "_IDURL_"), department = StockId(p, "_IDSKLD_"), account = StockId(p, "_IDACC_");
    const QString ifin = StockText(p, "_IFIN_");
    const QSet<int> accounts = account != 0 ? AssetAccountTree(account) : QSet<int>();
    const std::optional<QSet<int>> persons = PersonList();
    TAssetBooks books;
    const std::vector<TAssetCard> cards = ReadAssetCards({});

    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QString()))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    const int count = static_cast<int>(cards.size());
    int number = 0, npp = 0;
    for (const TAssetCard& card : cards) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return false;
        const TAssetCardState s = card.StateAt(end);
        // Legal entity, department and IFin are compared as they stood at the end date; a zero id
        // or empty text switches its test off. A card with no book value on that date is dropped.
        if (s.BookValue == 0 || (entity != 0 && s.LegalEntity != entity) || (department != 0 && s.Department != department)
            || (!ifin.isEmpty() && s.Ifin != ifin))
            continue;
        if (!FInventoryList) {
            // An off-balance card stays only if it went off balance within the period. For 1 to 31
            // March, 10 March stays and 20 February is dropped, as is state 7 without a date.
            const bool offBalance = s.State == QStringLiteral("7") || s.OffBalance.isValid();
            if (offBalance && !(s.OffBalance.isValid() && begin.isValid() && s.OffBalance >= begin))
                continue;
            // The same rule for state 5, by the disposal date. The inventory list applies neither
            // test.
            if (s.State == QStringLiteral("5") && !(s.Disposed.isValid() && begin.isValid() && s.Disposed >= begin))
                continue;
        }
        if ((account != 0 && !accounts.contains(card.Account)) || (persons && !persons->contains(s.Person)))
            continue;
        const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
        if (!asset)
            continue;
        t.Insert();
        // Numbers the rows written, while number counts the cards read: ten cards with three
        // rejected give 1 to 7.
        w.Set("_NPP_", cds::Value(++npp));
        w.Set("_IDNOM_", cds::Value(card.Asset));
        w.Text("_CODE_", asset->Code);
        w.Text("_CODEDOP_", asset->CardNumber);
        w.Text("_DESCR_", asset->Descr);
        if (s.InService.isValid())
            w.Set("_DATEEXP_", cds::Value(s.InService));
        // The person is written only when persons were chosen; otherwise the field is left unset.
        if (persons)
            w.Set("_IDMOL_", cds::Value(s.Person));
        if (!FInventoryList && asset->Okof != 0 && !books.OkofCode(asset->Okof).isEmpty())
            w.Text("_OKOF_", books.OkofCode(asset->Okof));
        if (s.State == QStringLiteral("5") || s.State == QStringLiteral("7")) {
            // Without a disposal record up to the end date, the document fields and the reason all
            // stay unset.
            if (const TAssetHistoryRecord* r = card.DisposalUpTo(end)) {
                w.Text("_DOCNUM_", r->DocNum);
                if (r->Date.isValid())
                    w.Set("_DATEV_", cds::Value(r->Date));
                w.Set("_IDVIB_", cds::Value(s.DisposalReason));
            }
        }
        t.Post();
    }
    return true;
}

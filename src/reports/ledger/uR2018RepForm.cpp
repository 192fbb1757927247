#include "reports/ledger/uR2018RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uMultiColumnCard.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2018RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

const QString kCard26Key = QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026");

// A text field of a book's element by its id (empty when the book or the element is missing), each
// asked once per run.
QString ElementText(QHash<QString, QString>& cache, const QString& book, int id, const QString& field)
{
    const QString key = book + QLatin1Char('/') + QString::number(id) + QLatin1Char('/') + field;
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QString text;
    TDnDataSet set(nullptr, book, -1);
    if (id != 0 && set.IsReady) {
        set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
        if (set.Open() && set.RecordCount() > 0)
            text = set.GetFieldValue(field).toString().trimmed();
    }
    return *cache.insert(key, text);
}

}  // namespace uR2018RepForm

using namespace uR2018RepForm;

TR2018RepForm::TR2018RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelIFin->hide();
    QFrame* options = NewAnalitOptionsRow(*this, ctAnalitFrame);
    AddAnalitFilterColumn(options, QStringLiteral("ctPanelFltr"), QStringLiteral("ctDBCheckBoxFltr"), ctPanelFltr, ctDBCheckBoxFltr,
                          [this] { StoreSettings(); });
    QFrame* detail = NewCardDetailRow(*this, ctDBComboBoxDetail);
    ctDBCheckBoxSS = new QCheckBox(QStringLiteral("Данные по субсчетам"), ctPanelMain);
    ctDBCheckBoxSS->setObjectName(QStringLiteral("ctDBCheckBoxSS"));
    connect(ctDBCheckBoxSS, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    if (main) {
        main->addWidget(options);
        main->addWidget(detail);
        main->addWidget(ctDBCheckBoxSS);
        main->addStretch(1);
    }
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
    LoadSettings();
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelFltr);
}

TR2018RepForm::~TR2018RepForm()
{
    // The report keeps no reference to the card table that goes with the form.
    if (Report && Report->DataSet3 == FCard.get())
        Report->DataSet3 = nullptr;
    SaveParamRecordOnClose(*this);
}

void TR2018RepForm::LoadSettings()
{
    QList<TParamCheckBox> boxes = {{ctDBCheckBoxSS, QStringLiteral("_ISSS_")}};
    for (int n = 1; n <= 5; ++n)
        boxes.push_back({ctDBCheckBoxFltr[size_t(n - 1)], ParamLevelKey("ISFILTER", n)});
    LoadParamCheckBoxes(ParamRecord, boxes);
    LoadCardDetail(ParamRecord, ctDBComboBoxDetail);
}

void TR2018RepForm::StoreSettings()
{
    QList<TParamCheckBox> boxes = {{ctDBCheckBoxSS, QStringLiteral("_ISSS_")}};
    for (int n = 1; n <= 5; ++n)
        boxes.push_back({ctDBCheckBoxFltr[size_t(n - 1)], ParamLevelKey("ISFILTER", n)});
    StoreParamCheckBoxes(ParamRecord, boxes);
    StoreCardDetail(ParamRecord, ctDBComboBoxDetail);
}

void TR2018RepForm::ApplicationEvents1Idle()
{
    HoldReportUntilAccountChosen(*this, [this] { SyncAccount(); });
    if (!Running && !CardDetailChosen(ctDBComboBoxDetail)) {
        HoldReportDisabled = true;
        cmdGetReport->setEnabled(false);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2018RepForm::SyncAccount()
{
    const int id = ChosenParamAccount(*this);
    if (id == FSynced)
        return;
    Account->SetAccountId(id);
    // Off-balance accounts of every kind and groups are refused.
    const bool refused = id != 0 && (!Account->IsElement || Account->IsOffBalance || Account->IsTechnical || IsTaxAccountingAccount(id));
    if (refused) {
        ctAnalitFrame->ctAccountFrame->SyncToID(0);
        if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
            ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(0));
        Account->SetAccountId(0);
    }
    for (int n = 1; n <= 5; ++n)
        WriteParam(ParamRecord, ParamLevelKey("ISFILTER", n), QStringLiteral("0"));
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    LoadSettings();
    for (int n = 1; n <= 5; ++n)
        ctDBCheckBoxFltr[size_t(n - 1)]->setEnabled(Account->AccountId != 0 && Account->GetSubcontoKind(n) != 0);
    FSynced = refused ? 0 : id;
}

QString TR2018RepForm::AddColumn(int account, int kosgu, QStringList& list)
{
    TTotalsChart& chart = Totals->Chart();
    const TTotalsChartAccount* found = chart.Find(account);
    if (!found)
        return QString();
    // With the roll-up the correspondent's top-level account stands for it.
    for (int guard = 0; FRollUp && found->ParentId != 0 && guard < 100; ++guard) {
        const TTotalsChartAccount* parent = chart.Find(found->ParentId);
        if (!parent)
            break;
        found = parent;
    }
    const QString key = QString::number(found->Id) + QLatin1Char('_') + QString::number(kosgu);
    const QString tail = QLatin1Char('=') + key;
    for (const QString& line : list)
        if (line.endsWith(tail))
            return key;
    QString code = ElementText(FTexts, QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu, QStringLiteral("_CODE_"));
    if (code.isEmpty())
        code = QStringLiteral("000");
    QString number;
    Account->GetBudgetAccountNumber(found->Id, 0, 0, false, number);
    list << (number.trimmed() + QLatin1Char('.') + code).left(20).leftJustified(20, QLatin1Char(' ')) + tail;
    return key;
}

void TR2018RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2018RepForm::cmdGetReportExecute()
{
    FChosen = StartAccountRun(*this, [this] { SyncAccount(); }, [this] { StoreSettings(); });
    if (FChosen == 0)
        return;
    FByEntry = ParamText(ParamRecord, QStringLiteral("_DETAIL_")) != kCardByDate;
    FRollUp = !ParamFlag(ParamRecord, QStringLiteral("_ISSS_"));
    FKosgu = DataLayer::CatalogueValue(QStringLiteral("KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.КОСГУ")), QStringLiteral("ID_")).toInt();
    FFilter.Load(*ParamRecord, "ISFILTER", *Account);
    const cds::FieldDefs work = {{QStringLiteral("DATE_"), cds::FieldType::Date},
                                 {QStringLiteral("TIME_"), cds::FieldType::String, 8},
                                 {QStringLiteral("IDENT_"), cds::FieldType::Integer},
                                 {QStringLiteral("IDCODE_"), cds::FieldType::Integer},
                                 {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20},
                                 {QStringLiteral("DESCR_"), cds::FieldType::String, 200},
                                 {QStringLiteral("CODEJE_"), cds::FieldType::String, 20},
                                 {QStringLiteral("FNAME_"), cds::FieldType::String, 40},
                                 {QStringLiteral("SUM_"), cds::FieldType::Float, 0, 2}};
    if (!RebuildTableInMemory(*ReportTable, work, FByEntry ? QStringLiteral("IDENT_") : QStringLiteral("DATE_")))
        return;
    if (!CalculateCardTotals(*this, FChosen))
        return;
    FDebitColumns.clear();
    FCreditColumns.clear();
    FTexts.clear();
    const TLentCardLists lent{Report};
    if (!AnalyseEntries())
        return;
    FDebitColumns.sort();
    FCreditColumns.sort();
    CreateCardTable();
    if (!FillCardTable() || !AddBalances())
        return;
    Report->ReportList1 = &FDebitColumns;
    Report->ReportList2 = &FCreditColumns;
    BuildCardCaptions(*Account, FChosen, *ctAnalitFrame, FFilter, Report->ReportText2, Report->ReportText1);
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool TR2018RepForm::AnalyseEntries()
{
    TTotalsChart& chart = Totals->Chart();
    TDnDataSet& t = *ReportTable;
    return WalkKeptEntries(*this, *Totals, QStringLiteral("Анализ данных - "), [&](cds::ClientDataSet* entries) {
        auto field = [entries](const QString& name) { return entries->FindField(name); };
        const TMoney sum = Money(field(QStringLiteral("SUM_")));
        if (sum == 0)
            return;
        const int debitAccount = Int(field(QStringLiteral("IDACCDT_"))), creditAccount = Int(field(QStringLiteral("IDACCCT_")));
        int journal = 0;
        QString journalCode;
        GetEntryJournal(debitAccount, creditAccount, journal, journalCode);
        // Only the account itself: an entry on a sub-account of it is not on the card.
        for (const bool credit : {false, true}) {
            const QString own = credit ? QStringLiteral("CT_") : QStringLiteral("DT_");
            const QString other = credit ? QStringLiteral("DT_") : QStringLiteral("CT_");
            if ((credit ? creditAccount : debitAccount) != FChosen)
                continue;
            std::array<int, 5> values{};
            for (int n = 1; n <= 5; ++n)
                values[size_t(n - 1)] = Int(field(QStringLiteral("IDANL%1").arg(n) + own));
            if (!FFilter.Passes(values))
                continue;
            const int correspondent = credit ? debitAccount : creditAccount;
            int kosgu = 0;
            if (const TTotalsChartAccount* acc = chart.Find(correspondent))
                for (int j = 1; j <= 5 && kosgu == 0; ++j)
                    if (FKosgu != 0 && acc->Kinds[size_t(j - 1)] == FKosgu)
                        kosgu = Int(field(QStringLiteral("IDANL%1").arg(j) + other));
            const QString key = AddColumn(correspondent, kosgu, credit ? FCreditColumns : FDebitColumns);
            if (key.isEmpty())
                continue;
            t.Insert();
            t.SetFieldValue(QStringLiteral("_DATE_"), field(QStringLiteral("DOCDATE_"))->AsValue());
            t.SetFieldValue(QStringLiteral("_FNAME_"), cds::Value((credit ? QStringLiteral("C") : QStringLiteral("D")) + key));
            t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(sum)));
            if (FByEntry) {
                WriteClippedText(t, QStringLiteral("_TIME_"), Text(field(QStringLiteral("DOCTIME_"))));
                t.SetFieldValue(QStringLiteral("_IDENT_"), cds::Value(Int(field(QStringLiteral("ID_")))));
                t.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(Int(field(QStringLiteral("IDCODE_")))));
                WriteClippedText(t, QStringLiteral("_DOCNUM_"), Text(field(QStringLiteral("DOCNUM_"))));
                WriteClippedText(t, QStringLiteral("_DESCR_"), Text(field(QStringLiteral("DESCR_"))));
                WriteClippedText(t, QStringLiteral("_CODEJE_"), journalCode);
            }
            t.Post();
        }
    });
}

void TR2018RepForm::CreateCardTable()
{
    // The card table of the previous run goes before the new one is made.
    if (Report && Report->DataSet3 == FCard.get())
        Report->DataSet3 = nullptr;
    FCard.reset(new TDnDataSet(nullptr, kCard26Key, -1));
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("TIME_"), cds::FieldType::String, 8},
                           // The date and number of the line's document as the card's form shows them.
                           {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                           {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20}};
    if (FByEntry) {
        defs.push_back({QStringLiteral("CODEJE_"), cds::FieldType::String, 20});
        defs.push_back({QStringLiteral("DOC_"), cds::FieldType::String, 100});
        defs.push_back({QStringLiteral("DESCR_"), cds::FieldType::String, 200});
    }
    for (int n = 1; n <= 5; ++n)
        defs.push_back({QStringLiteral("IDANL%1_").arg(n), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("IDENT_"), cds::FieldType::Integer});
    for (const auto& [prefix, list] : {std::pair{QStringLiteral("D"), &FDebitColumns}, std::pair{QStringLiteral("C"), &FCreditColumns}}) {
        for (const QString& column : *list)
            defs.push_back({prefix + column.section(QLatin1Char('='), -1), cds::FieldType::Float, 0, 2});
        defs.push_back({prefix + QStringLiteral("ITOG_"), cds::FieldType::Float, 0, 2});
        defs.push_back({QStringLiteral("ESALDO") + prefix + QLatin1Char('_'), cds::FieldType::Float, 0, 2});
    }
    RebuildTableInMemory(*FCard, defs, QString());
    if (Report)
        Report->DataSet3 = FCard.get();
}

bool TR2018RepForm::FillCardTable()
{
    TDnDataSet& t = *ReportTable;
    TDnDataSet& card = *FCard;
    const int count = t.RecordCount();
    int number = 0;
    int lastEntry = -1;
    QDate lastDate;
    bool open = false;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Обороты - "), ++number, count))
            return false;
        const int entry = t.GetFieldValue(QStringLiteral("_IDENT_")).toInt();
        const QDate date = t.GetFieldValue(QStringLiteral("_DATE_")).toDate();
        if (!open || (FByEntry ? entry != lastEntry : date != lastDate)) {
            if (open)
                card.Post();
            card.Insert();
            card.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(1));
            card.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
            card.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            for (int n = 1; n <= 5; ++n)
                if (FFilter.On[size_t(n - 1)])
                    card.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(FFilter.Value[size_t(n - 1)]));
            if (FByEntry) {
                WriteClippedText(card, QStringLiteral("_DOCNUM_"), t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed());
                WriteClippedText(card, QStringLiteral("_TIME_"), t.GetFieldValue(QStringLiteral("_TIME_")).toString().trimmed());
                WriteClippedText(card, QStringLiteral("_CODEJE_"), t.GetFieldValue(QStringLiteral("_CODEJE_")).toString().trimmed());
                WriteClippedText(card, QStringLiteral("_DESCR_"), t.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
                // The document's kind and number; nothing when the kind is not known.
                const QString kind = ElementText(FTexts, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
                                                 t.GetFieldValue(QStringLiteral("_IDCODE_")).toInt(), QStringLiteral("_DESCR_"));
                if (!kind.isEmpty())
                    WriteClippedText(card, QStringLiteral("_DOC_"),
                                     kind + QStringLiteral(" N ") + t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed());
                card.SetFieldValue(QStringLiteral("_IDENT_"), cds::Value(entry));
            }
            open = true;
        }
        lastEntry = entry;
        lastDate = date;
        const QString name = t.GetFieldValue(QStringLiteral("_FNAME_")).toString().trimmed();
        const TMoney sum = MoneyOf(t.GetFieldValue(QStringLiteral("_SUM_")));
        for (const QString& key : {QLatin1Char('_') + name, QLatin1Char('_') + name.left(1) + QStringLiteral("ITOG_")})
            card.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(card.GetFieldValue(key)) + sum)));
    }
    if (open)
        card.Post();
    return true;
}

bool TR2018RepForm::AddBalances()
{
    std::array<TMoney, 4> sums{};
    const bool walked = WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Сальдо - "), [&](const TRegisterFields& f) {
        std::array<int, 5> values{};
        for (int i = 0; i < 5; ++i)
            values[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        if (!FFilter.Passes(values))
            return;
        sums[0] += Money(f.RSaldoBDt);
        sums[1] += Money(f.RSaldoBCt);
        sums[2] += Money(f.RSaldoEDt);
        sums[3] += Money(f.RSaldoECt);
    });
    if (!walked)
        return false;
    double openingDt = MoneyToDouble(sums[0]), openingCt = MoneyToDouble(sums[1]);
    double closingDt = MoneyToDouble(sums[2]), closingCt = MoneyToDouble(sums[3]);
    Account->CollapseBalance(openingDt, openingCt);
    Account->CollapseBalance(closingDt, closingCt);
    TDnDataSet& card = *FCard;
    for (const auto& [type, debit, credit] : {std::tuple{0, openingDt, openingCt}, std::tuple{2, closingDt, closingCt}}) {
        card.Insert();
        card.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
        card.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(debit));
        card.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(credit));
        card.Post();
    }
    // The balance after each line, collapsed by the account's activity.
    card.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DATE_;TIME_;IDENT_"));
    double debit = openingDt, credit = openingCt;
    const int count = card.RecordCount();
    int number = 0;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Пересчет - "), ++number, count))
            return false;
        if (card.GetFieldValue(QStringLiteral("_TYPE_")).toInt() != 1)
            continue;
        debit = MoneyToDouble(MoneyOf(debit) + MoneyOf(card.GetFieldValue(QStringLiteral("_DITOG_"))));
        credit = MoneyToDouble(MoneyOf(credit) + MoneyOf(card.GetFieldValue(QStringLiteral("_CITOG_"))));
        Account->CollapseBalance(debit, credit);
        card.Edit();
        card.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(debit));
        card.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(credit));
        card.Post();
    }
    return true;
}

/*
 * Lists the material cards whose _DEXPOUT_ date has come by the chosen day and that still have a
 * balance then, with a total for each warehouse and person. Focus handlers on two edits tie the
 * person to the warehouse, with FPersonOwner remembering the warehouse last dealt with. On request
 * Compute opens the narrowed cards, then the movements, works out the balances card by card and
 * gathers rows and totals in memory before it fills the report table. The report is built only if
 * Compute returns true. FAccountCodes limits both the account choice and the cards.
 */
#include "reports/stockreports/uR2038RepForm.h"

#include "reports/stockreports/uStockBooks.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uExceptions.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace uR2038RepForm {

// The handlers of a choice frame's edit taking and leaving the focus.
class TFocusFilter : public QObject
{
public:
    // The parent owns the filter and deletes it. Either handler may be empty and is then not
    // called.
    TFocusFilter(QObject* parent, std::function<void()> enter, std::function<void()> exit)
        : QObject(parent), Enter(std::move(enter)), Exit(std::move(exit))
    {
    }
    // The handler runs before the watched edit sees the event. The base result lets the event pass
    // on, so the edit still handles its focus change.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && Enter)
            Enter();
        else if (event->type() == QEvent::FocusOut && Exit)
            Exit();
        return QObject::eventFilter(watched, event);
    }
    std::function<void()> Enter, Exit;
};

struct TRow
{
    // Type 1 is a material and 0 the total of a warehouse and person. A total fills only its
    // place, Col and Sum.
    int Warehouse = 0, Person = 0, Type = 1;
    QString Code, Descr;
    int Unit = 0;
    // Whole numbers keep the totals exact: 0.1 and 0.2 are held as 1000 and 2000 and add up to
    // 3000, that is 0.3.
    qint64 Col = 0, Sum = 0;   // ten-thousandths
    double UnitCost = 0;
    QDate Out, In;
    int Months = 0;
};

}  // namespace uR2038RepForm

using namespace uR2038RepForm;

TR2038RepForm::TR2038RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// Creates the choice panels, reduces the period to a single date and prepares the account filter.
// The frames have to exist before the focus filters are attached to their edits.
void TR2038RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    auto panel = [this](const char* name) {
        auto* p = new QFrame(ctPanelMain);
        p->setObjectName(QString::fromLatin1(name));
        (new QVBoxLayout(p))->setContentsMargins(0, 0, 0, 0);
        return p;
    };
    auto frame = [this](QFrame* parent, const char* name, const QString& caption, const QString& field, const QString& book,
                        bool groups) {
        TRefChoiceFrame* f = NewStockChoiceFrame(*this, parent, name, caption, field, book, groups);
        parent->layout()->addWidget(f);
        return f;
    };
    ctPanelMAT = panel("ctPanelMAT");
    ctRefChoiceFrameMAT = frame(ctPanelMAT, "ctRefChoiceFrameMAT", QStringLiteral("Номенклатура:"), QStringLiteral("IDMAT_"),
                                QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), true);
    ctPanelAcc = panel("ctPanelAcc");
    ctRefChoiceFrameAcc = frame(ctPanelAcc, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"), QStringLiteral("IDACC_"),
                                QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctPanelSclad = panel("ctPanelSclad");
    ctRefChoiceFrameSclad = frame(ctPanelSclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), QStringLiteral("IDSCLAD_"),
                                  QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    ctPanelMOL = panel("ctPanelMOL");
    ctRefChoiceFrameMOL = frame(ctPanelMOL, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), QStringLiteral("IDMOL_"),
                                QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    // The stored person is checked when the warehouse edit loses the focus, and the person list is
    // narrowed when the person edit gains it.
    ctRefChoiceFrameSclad->ctDBEdit->installEventFilter(new TFocusFilter(this, {}, [this] { ctRefChoiceFrameScladExit(); }));
    ctRefChoiceFrameMOL->ctDBEdit->installEventFilter(new TFocusFilter(this, [this] { ctRefChoiceFrameMOLEnter(); }, {}));
    ctEnumChoiceFrameUA->hide();
    ctRefChoiceFrameKBK = NewStockChoiceFrame(*this, ctPanelUA, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"),
                                              QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"), false);
    ctPanelUA->layout()->addWidget(ctRefChoiceFrameKBK);
    ctPanelUA->setVisible(ShellServices()->BudgetMode());
    if (main) {
        for (QWidget* w : {ctPanelMAT, ctPanelAcc, ctPanelSclad, ctPanelMOL})
            main->addWidget(w);
        main->addStretch(1);
    }
    // One date: the end of the period.
    for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
        // The labels are recognised by their captions, so these texts have to equal those on the
        // date panel exactly.
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("На дату:"));
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    // Compute reads only _EDATE_, so the start date has no use on this form.
    ctDBEditBDate->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (ctRefChoiceFrameAcc->Reference) {
        BuildAccountCodes();
        ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
    }
}

// Tests isHidden and not isVisible, because while the form is being constructed and not yet shown
// isVisible would be false for each panel. A hidden panel leaves the codes as they are.
void TR2038RepForm::BuildAccountCodes()
{
    if (ctPanelMAT->isHidden())
        return;
    FAccountCodes = StockCheckAccountCodes(false, ShellServices()->BudgetMode());
}

// Limits the persons to those owned by the stored warehouse and remembers that warehouse for
// ctRefChoiceFrameScladExit. Without a warehouse the filter gets -1 in place of 0.
void TR2038RepForm::ctRefChoiceFrameMOLEnter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDSCLAD_") : 0;
    FPersonOwner = warehouse;
    if (ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -1);
}

// Clears the person when the warehouse has changed, since the old person belonged to the earlier
// one. If the person was chosen under warehouse 5 and the record now holds 7, _IDMOL_ becomes 0;
// if it still holds 5, the person stays.
void TR2038RepForm::ctRefChoiceFrameScladExit()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int warehouse = StockId(*ParamRecord, "_IDSCLAD_");
    if (warehouse == FPersonOwner)
        return;
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(0));
    ParamRecord->Post();
    // The frame is set to 0 along with the record, so that both show the same empty choice.
    ctRefChoiceFrameMOL->SyncToID(0);
    // Remembering the new warehouse keeps the next exit from clearing a person again without a
    // change.
    FPersonOwner = warehouse;
}

void TR2038RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Runs the base part first and stops if the report, the parameter record or the table is not
// there. Account codes not prepared with the form are filled here, before Compute builds its
// condition from them.
void TR2038RepForm::cmdGetReportExecute()
{
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    TStatusLineReset statusReset;
    if (FAccountCodes.isEmpty())
        FAccountCodes = StockCheckAccountCodes(false, ShellServices()->BudgetMode());
    if (!Compute())
        return;
    Report->BuildReport(true);
}

// Returns false on a break and true once the report table is filled. Conditions go on the cards
// before OpenCards and on the movements before OpenMovements, so that they bound what is read.
bool TR2038RepForm::Compute()
{
    TDnDataSet* p = ParamRecord;
    const QDate date = p->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    const QString key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
    TStockBooks books(false);
    TStockRegisterRun run(key);
    TRegister& reg = run.Reg;
    TDnDataSet* cards = run.Cards();
    const bool budget = ShellServices()->BudgetMode();
    if (const int entity = StockId(*p, "_IDURL_"); entity != 0)
        cards->AddCondition(QStringLiteral("IDURL_ = ") + QString::number(entity));
    if (budget) {
        if (const int kbk = StockId(*p, "_IDKBK_"); kbk != 0)
            cards->AddCondition(QStringLiteral("IDKBK_ = ") + QString::number(kbk));
        // The source of finance is a text of the record: quoted by the data layer, never pasted in.
        if (const QString ifin = ParamText(p, QStringLiteral("_IFIN_")); !ifin.isEmpty())
            cards->AddFieldCondition(QStringLiteral("_IFIN_"), cds::Value(ifin));
    }
    // The name with an underscore in front is the field of the parameter record, and the bare name
    // is the column of the condition. An id of 0 sets no limit.
    for (const char* column : {"IDSCLAD_", "IDMOL_"})
        if (const int id = StockId(*p, QByteArray("_").append(column).constData()); id != 0)
            cards->AddCondition(QString::fromLatin1(column) + QStringLiteral(" = ") + QString::number(id));
    cards->AddCondition(QStringLiteral("IDACC_ in (") + StockAccountIdList(StockId(*p, "_IDACC_"), FAccountCodes) + QLatin1Char(')'));
    // A chosen group stands for the materials below it, taken card by card; a material is a condition.
    const int chosen = StockId(*p, "_IDMAT_");
    const TStockBooks::TElement* chosenItem = books.Item(chosen);
    // An id that the book does not know is also treated as a single material and becomes an exact
    // condition.
    if (chosen != 0 && (!chosenItem || !chosenItem->Group))
        cards->AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(chosen));
    cards->AddFieldCondition(QStringLiteral("_DEXPOUT_"), cds::Value(date), QStringLiteral("<="));

    run.OpenCards();
    if (!ShowProgress(QStringLiteral("Открывается ") + key))
        return false;
    // Only the end is bounded: the balance on the day depends on all movements before it.
    run.Movements()->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(date), QStringLiteral("<="));
    run.OpenMovements(QStringLiteral("_CONNECT_;IDDOC_;IDACCKS_"));

    std::vector<TRow> rows;
    std::map<std::pair<int, int>, TRow> totals;
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int count = c->RecordCount();
    int number = 0;
    bool missing = false;
    for (c->First(); !c->Eof(); c->Next()) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), ++number, count))
            return false;
        const QDate out = StockDate(*cards, "_DEXPOUT_");
        // The date is tested again on the value read, which also drops cards without a valid one.
        if (!out.isValid() || out > date)
            continue;
        const int item = StockId(*cards, "_IDNOM_");
        const TStockBooks::TElement* material = books.Item(item);
        if (!material) {
            // A card whose material is not in the book is reported and skipped, while the others
            // go on. The flag lets the monitor open once after the loop, not for each such card.
            ShellServices()->AddMonitorMessage(QStringLiteral("Не найден материал с ID = ") + QString::number(item));
            missing = true;
            continue;
        }
        if (!books.IsItemInSelection(item, chosen))
            continue;
        // Works on the card the cursor stands on: its movements are found first, then its balances
        // are calculated up to the date, and only then are the closing quantity and cost read from
        // the card's fields.
        reg.FindCardMovements(true);
        reg.CalcCardBalances(true, true, QDate(), date);
        const qint64 col = qRound64(StockNumber(*cards, "_ECOL_") * 10000), sum = qRound64(StockNumber(*cards, "_ESUMSEB_") * 10000);
        // Tested after rounding to ten-thousandths, so 0.00004 counts as zero. A card needs both a
        // quantity and a cost to be listed: 5 units at a cost of 0 are left out.
        if (col == 0 || sum == 0)
            continue;
        TRow r;
        r.Warehouse = StockId(*cards, "_IDSCLAD_");
        r.Person = StockId(*cards, "_IDMOL_");
        r.Code = material->Code;
        r.Descr = material->Descr;
        r.Unit = material->Unit;
        r.Col = col;
        r.Sum = sum;
        r.UnitCost = StockNumber(*cards, "_ESUMEDSEB_");
        r.Out = out;
        r.In = StockDate(*cards, "_DEXPIN_");
        r.Months = StockId(*cards, "_DEXPMONTH_");
        rows.push_back(r);
        // The first card of a place creates its total, with the default Type of 1, so the type is
        // set to 0 here. Only listed cards get this far, so no place has an empty total.
        TRow& total = totals[{r.Warehouse, r.Person}];
        total.Warehouse = r.Warehouse;
        total.Person = r.Person;
        total.Type = 0;
        total.Col += col;
        total.Sum += sum;
    }
    if (missing)
        if (auto* console = dynamic_cast<TAppConsole*>(DnDataContext()))
            console->ShowMonitor();

    TDnDataSet& t = *ReportTable;
    // Opened only after all cards are worked out, so a break during the loop leaves this step
    // undone. The order puts row type 0 before 1, which places each total ahead of the materials
    // of its warehouse and person.
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDSCLAD_;IDMOL_;ROWTYPE_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    // The totals may be added at the end because the index of the table, not the order of
    // insertion, sets the order of the rows.
    for (const auto& [place, total] : totals)
        rows.push_back(total);
    // Dividing by 10000.0 turns the whole numbers back into amounts: 12345 becomes 1.2345.
    for (const TRow& r : rows) {
        auto set = [&t](const char* key, const cds::Value& value) { t.SetFieldValue(QString::fromLatin1(key), value, true); };
        t.Insert();
        set("_IDSCLAD_", cds::Value(r.Warehouse));
        set("_IDMOL_", cds::Value(r.Person));
        set("_ROWTYPE_", cds::Value(QString::number(r.Type)));
        set("_COL_", cds::Value(r.Col / 10000.0));
        set("_SUMSEB_", cds::Value(r.Sum / 10000.0));
        // A total covers different materials, so it gets no code, unit, unit cost or dates.
        if (r.Type == 1) {
            WriteClippedText(t, QStringLiteral("_CODE_"), r.Code);
            WriteClippedText(t, QStringLiteral("_DESCR_"), r.Descr);
            set("_IDEDIZM_", cds::Value(r.Unit));
            set("_SUMED_", cds::Value(r.UnitCost));
            set("_DEXPOUT_", cds::Value(r.Out));
            // The _DEXPOUT_ date was checked in the loop above, but _DEXPIN_ may be missing and is
            // then not set.
            if (r.In.isValid())
                set("_DEXPIN_", cds::Value(r.In));
            set("_DEXPMONTH_", cds::Value(r.Months));
        }
        t.Post();
    }
    return true;
}

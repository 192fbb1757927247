/*
 * Builds the parameter form of the check and, on request, compares register movements with journal
 * entries and writes what disagrees as report rows. The materials or goods variant steers the run:
 * it selects the item panel, the account codes, the register and the item book.
 * OpenReconciliationSets reads cards, movements, document ids and entries into vectors;
 * cmdGetReportExecute then goes from the movements to the entries and back from the entries to the
 * movements, handing each finding to AddFindingRow. FMaterials and FAccountCodes carry the variant
 * and have to be set before the sets are read. The report is built only when both passes finish.
 */
#include "reports/stockreports/uR2037RepForm.h"

#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <map>


TR2037RepForm::TR2037RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// Button 1 means goods. Without a button group, or with another button checked, the answer is
// false, so materials are the default.
bool TR2037RepForm::Goods() const
{
    return VariantButtons && VariantButtons->checkedId() == 1;
}

// Creates the controls, restores the stored variant and applies it. The variant handler uses both
// item panels and the account frame, so they have to exist before it is called at the end.
void TR2037RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctDBRadioGroupVariant = NewVariantGroup(ctPanelMain, VariantButtons);
    NewStockItemPanels(*this, QStringLiteral("Номенклатура:"), ctPanelMAT, ctRefChoiceFrameMAT, ctPanelNom, ctRefChoiceFrameNom);
    ctPanelNom->hide();
    ctRefChoiceFrameAcc = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameAcc", QStringLiteral("Счет:"),
                                              QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctRefChoiceFrameSclad = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"),
                                                QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    // The person is not offered, its stored value still applies.
    ctPanelMOL = NewStockPanel(ctPanelMain, "ctPanelMOL");
    ctRefChoiceFrameMOL = NewStockChoiceFrame(*this, ctPanelMOL, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"),
                                              QStringLiteral("IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    ctPanelMOL->layout()->addWidget(ctRefChoiceFrameMOL);
    ctPanelMOL->hide();
    ctEnumChoiceFrameUA->hide();
    ctRefChoiceFrameKBK = NewStockChoiceFrame(*this, ctPanelUA, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"),
                                              QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"), false);
    ctPanelUA->layout()->addWidget(ctRefChoiceFrameKBK);
    // The KBK choice is shown only in budget mode, the same mode in which OpenReconciliationSets
    // applies it as a condition.
    ctPanelUA->setVisible(ShellServices()->BudgetMode());
    ctCheckBoxCheckKS = new QCheckBox(QStringLiteral("Проверять корр. счет"), ctPanelMain);
    ctCheckBoxCheckKS->setObjectName(QStringLiteral("ctCheckBoxCheckKS"));
    // Checked at first, so an entry has to agree on the corresponding account too until the user
    // clears the box.
    ctCheckBoxCheckKS->setChecked(true);
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctDBRadioGroupVariant, ctPanelMAT, ctPanelNom, ctRefChoiceFrameAcc,
                                                          ctRefChoiceFrameSclad, ctPanelMOL, ctCheckBoxCheckKS})
            main->addWidget(w);
        main->addStretch(1);
    }
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    if (ParamRecordReady(ParamRecord)) {
        // A stored 1 checks the goods button and another number, such as 0 or 2, the materials
        // button. The signals are blocked so that restoring the choice does not act as a new one.
        const QSignalBlocker block(VariantButtons);
        VariantButtons->button(RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_VARIANT_"))) == 1 ? 1 : 0)->setChecked(true);
    }
    // idClicked comes from a click and not from setChecked, so only a user's choice is written to
    // the record. The record is posted before the panels and the account filter follow.
    connect(VariantButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (ParamRecordReady(ParamRecord)) {
            // Edit is called only from the browse state; a record already being edited simply
            // takes the new value.
            if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
                ParamRecord->Edit();
            ParamRecord->SetFieldValue(QStringLiteral("_VARIANT_"), cds::Value(id));
            ParamRecord->Post();
        }
        ctDBRadioGroupVariantClick();
    });
    // Restoring the button raised no click, so the handler is called once here to bring the item
    // panels and the account filter in line with it.
    if (ctRefChoiceFrameAcc->Reference)
        ctDBRadioGroupVariantClick();
}

QStringList TR2037RepForm::FillAccountCodes() const
{
    return StockCheckAccountCodes(Goods(), ShellServices()->BudgetMode());
}

// Shows the item panel of the variant and narrows the account choice to its codes. Without an
// account reference only the panels change; cmdGetReportExecute fills FAccountCodes again for the
// run in any case.
void TR2037RepForm::ctDBRadioGroupVariantClick()
{
    ctPanelMAT->setVisible(!Goods());
    ctPanelNom->setVisible(Goods());
    if (!ctRefChoiceFrameAcc->Reference)
        return;
    FAccountCodes = FillAccountCodes();
    ctRefChoiceFrameAcc->FilterAccountsByCodes(FAccountCodes);
}

void TR2037RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Reads the four sets one after another and copies their rows, so the passes need no open data
// set. A table that does not open raises an error; a break returns false and may leave the vectors
// partly filled, so the caller must not use them then.
bool TR2037RepForm::OpenReconciliationSets(std::vector<TCard>& cards, std::vector<TMovement>& movements,
                                           std::vector<int>& documents, std::vector<TEntry>& entries)
{
    TDnDataSet* p = ParamRecord;
    const bool budget = ShellServices()->BudgetMode();
    const int entity = RefIdOf(p->GetFieldValue(QStringLiteral("_IDURL_")));
    const QDate begin = p->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = p->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // Each variant has its own item field. Reading by FMaterials keeps a choice left in the hidden
    // panel out of the run.
    const int item = RefIdOf(p->GetFieldValue(FMaterials ? QStringLiteral("_IDMAT_") : QStringLiteral("_IDNOM_")));
    // One list limits the cards by their account and, further down, the entries by either of their
    // accounts.
    const QString accounts = StockAccountIdList(RefIdOf(p->GetFieldValue(QStringLiteral("_IDACC_"))), FAccountCodes);
    const QString key = FMaterials ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ") : QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    // Called after the conditions of a set have been added. False means that the progress call
    // asked to stop, not that the table failed to open. The rows are only read, so the change log
    // is switched off.
    auto open = [this](TDnDataSet& set, const QString& order) {
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QStringLiteral("Открывается ") + set.TableKey);
        if (!set.IsValid() || !set.Open())
            throw EDnError(QStringLiteral("Таблица ") + set.TableKey + QStringLiteral(" не открывается."));
        set.ctClientDataSet1->SetLogChanges(false);
        set.SetIndexFields(order);
        return ShowProgress(QStringLiteral("Открывается ") + set.TableKey);
    };
    // Both ends are included: for 1 to 31 March, documents dated on the 1st and on the 31st are
    // taken.
    auto dates = [&](TDnDataSet& set) {
        set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(begin), QStringLiteral(">="));
        set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    };

    TDnDataSet c(nullptr, key);
    if (entity != 0)
        c.AddCondition(QStringLiteral("IDURL_ = ") + QString::number(entity));
    if (budget) {
        if (const int kbk = RefIdOf(p->GetFieldValue(QStringLiteral("_IDKBK_"))); kbk != 0)
            c.AddCondition(QStringLiteral("IDKBK_ = ") + QString::number(kbk));
        // The source of finance is a text of the record: quoted by the data layer, never pasted in.
        if (const QString ifin = ParamText(p, QStringLiteral("_IFIN_")); !ifin.isEmpty())
            c.AddFieldCondition(QStringLiteral("_IFIN_"), cds::Value(ifin));
    }
    // One name serves twice: IDSCLAD_ is the column of the condition and, with an underscore in
    // front, the field _IDSCLAD_ of the parameter record. An id of 0 sets no limit. These choices
    // narrow the cards, not the entries.
    for (const char* column : {"IDSCLAD_", "IDMOL_"})
        if (const int id = RefIdOf(p->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column))); id != 0)
            c.AddCondition(QString::fromLatin1(column) + QStringLiteral(" = ") + QString::number(id));
    c.AddCondition(QStringLiteral("IDACC_ in (") + accounts + QLatin1Char(')'));
    if (item != 0)
        c.AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(item));
    if (!open(c, QStringLiteral("_ID_")))
        return false;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next())
        cards.push_back({StockId(c, "_ID_"), StockId(c, "_IDACC_"), StockId(c, "_IDNOM_"), StockId(c, "_IDSCLAD_"), StockId(c, "_IDMOL_"),
                         StockText(c, "_SHOTCODE_")});

    // Entity, account and item do not limit the movements here. The register pass drops those
    // whose card is not among the cards just read.
    TDnDataSet m(nullptr, key + QStringLiteral("_ОБОРОТЫ"));
    dates(m);
    m.AddCondition(QStringLiteral("IDVNRASH_ = 0"));
    // The register pass finds its groups by comparing neighbours, so card, document and
    // corresponding account have to lead this order. The closing ID_ makes the last movement of a
    // group the one with the highest id.
    if (!open(m, QStringLiteral("_CONNECT_;IDDOC_;IDACCKS_;ID_")))
        return false;
    for (m.First(); !m.ctClientDataSet1->Eof(); m.ctClientDataSet1->Next()) {
        TMovement v;
        v.Id = StockId(m, "_ID_");
        v.Card = StockId(m, "_CONNECT_");
        v.Doc = StockId(m, "_IDDOC_");
        v.AccKs = StockId(m, "_IDACCKS_");
        v.Operation = StockId(m, "_IDHOPER_");
        v.Credit = StockText(m, "_ISCREDIT_") == QStringLiteral("1");
        v.Transfer = StockText(m, "_ISVNPER_") == QStringLiteral("1");
        v.Sum = StockNumber(m, "_SUMSEB_");
        v.UnitCost = StockNumber(m, "_SUMEDSEB_");
        v.DebCol = StockNumber(m, "_DEBCOL_");
        v.CredCol = StockNumber(m, "_CREDCOL_");
        v.DocNum = StockText(m, "_DOCNUM_");
        v.DocDate = StockDate(m, "_DOCDATE_");
        movements.push_back(v);
    }

    TDnDataSet d(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    dates(d);
    if (entity != 0)
        d.AddCondition(QStringLiteral("IDURL_ = ") + QString::number(entity));
    if (!open(d, QStringLiteral("_ID_")))
        return false;
    for (d.First(); !d.ctClientDataSet1->Eof(); d.ctClientDataSet1->Next())
        documents.push_back(StockId(d, "_ID_"));

    TDnDataSet e(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (entity != 0)
        e.AddCondition(QStringLiteral("IDURL_ = ") + QString::number(entity));
    dates(e);
    // The accounts may stand on either side, because the register pass looks at the credit side
    // for credit movements and at the debit side for the others.
    e.AddCondition(QStringLiteral("(IDACCDT_ in (") + accounts + QStringLiteral("))or(IDACCCT_ in (") + accounts + QStringLiteral("))"));
    // arg replaces both occurrences of %1, so the item is accepted on either side as well.
    if (item != 0)
        e.AddCondition(QStringLiteral("(IDANL1DT_ = %1)or(IDANL1CT_ = %1)").arg(item));
    if (!open(e, QStringLiteral("_ID_")))
        return false;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        TEntry v;
        v.Id = StockId(e, "_ID_");
        v.Doc = StockId(e, "_CONNECT_");
        v.AccDt = StockId(e, "_IDACCDT_");
        v.AccCt = StockId(e, "_IDACCCT_");
        v.ItemDt = StockId(e, "_IDANL1DT_");
        v.ItemCt = StockId(e, "_IDANL1CT_");
        v.Sum = StockNumber(e, "_SUM_");
        v.Col = StockNumber(e, "_COL_");
        v.Descr = StockText(e, "_DESCR_");
        v.DocNum = StockText(e, "_DOCNUM_");
        v.DocTime = StockText(e, "_DOCTIME_");
        v.InpTime = StockText(e, "_INPTIME_");
        v.DocDate = StockDate(e, "_DOCDATE_");
        v.InpDate = StockDate(e, "_INPDATE_");
        entries.push_back(v);
    }
    // The copying loops do not look at the break flag themselves, so it is tested once more before
    // the vectors are handed over.
    return !Broken;
}

// Runs the whole check after the base class has done its part; without a report, a ready parameter
// record or a report table nothing more happens. A break in either pass returns before
// BuildReport, and rows posted until then stay in the report table.
void TR2037RepForm::cmdGetReportExecute()
{
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // Fixed here for the whole run, so that the register, the item book and the field names
    // written later belong to the same variant.
    FMaterials = !Goods();
    FAccountCodes = FillAccountCodes();
    TStatusLineReset statusReset;
    if (!OpenReportTableAfresh(*ReportTable, QStringLiteral("_ID_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    // Item ids mean materials in one variant and goods in the other, so the reference of IDNOM_ is
    // set before rows are written, and the lookup data sets are freed after the switch.
    ReportTable->SetFieldReference(QStringLiteral("IDNOM_"), FMaterials ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")
                                                                        : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ReportTable->FreeLookupDataSets();

    std::vector<TCard> cards;
    std::vector<TMovement> movements;
    std::vector<int> documentIds;
    std::vector<TEntry> entries;
    if (!OpenReconciliationSets(cards, movements, documentIds, entries))
        return;
    // The map holds pointers into cards, so the vector must not grow while the map is in use. The
    // same goes for entries and entriesByDoc.
    QHash<int, const TCard*> cardById;
    for (const TCard& c : cards)
        cardById.insert(c.Id, &c);
    const QSet<int> documents(documentIds.begin(), documentIds.end());
    // Entries of one document keep their order of insertion, which is by id.
    std::multimap<int, const TEntry*> entriesByDoc;
    for (const TEntry& e : entries)
        entriesByDoc.emplace(e.Doc, &e);
    QHash<int, QString> operations;
    {
        TDnDataSet o(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        // The operation names only complete the text of a finding. If the book does not open, the
        // map stays empty and the check goes on.
        if (o.IsValid() && o.Open())
            for (o.First(); !o.ctClientDataSet1->Eof(); o.ctClientDataSet1->Next())
                operations.insert(StockId(o, "_ID_"), StockText(o, "_DESCR_"));
    }
    const bool checkKs = ctCheckBoxCheckKS->isChecked();

    // Register pass: a group of movements of one card, document and corresponding account against
    // the entries of the document on the card's account and item.
    const int total = int(movements.size());
    for (size_t i = 0; i < movements.size();) {
        if (!StockProgress(*this, QStringLiteral("Обработка регистра"), int(i) + 1, total))
            return;
        const TMovement& first = movements[i];
        size_t last = i;
        double registerSum = first.Sum;
        // Extends the group while all three keys stay the same. With card, document and account
        // 5-20-7, 5-20-7 and 5-21-7 and costs of 40, 60 and 10, the first two form a group of 100
        // and the third starts the next one.
        while (last + 1 < movements.size() && movements[last + 1].Card == first.Card && movements[last + 1].Doc == first.Doc
               && movements[last + 1].AccKs == first.AccKs) {
            ++last;
            registerSum += movements[last].Sum;
        }
        // The last movement stands for the group in the report row: its id, quantity and unit cost
        // are written beside the cost of the whole group.
        const TMovement& m = movements[last];
        i = last + 1;
        const TCard* card = cardById.value(first.Card);
        if (!card)
            continue;
        const TEntry* entry = nullptr;
        double entriesSum = 0, quantity = 0;
        const auto range = entriesByDoc.equal_range(first.Doc);
        for (auto it = range.first; it != range.second; ++it) {
            const TEntry& e = *it->second;
            // A credit movement needs the card's account and item on the credit side and the
            // corresponding account on the debit side; for other movements the sides are swapped.
            // With the box cleared the corresponding account is not compared.
            const bool matches = first.Credit ? (e.AccCt == card->Account && (!checkKs || e.AccDt == first.AccKs) && e.ItemCt == card->Item)
                                              : (e.AccDt == card->Account && (!checkKs || e.AccCt == first.AccKs) && e.ItemDt == card->Item);
            if (!matches)
                continue;
            // The sums take in every match, so entries of 60 and 40 are compared as 100, while
            // entry keeps the last match, the one with the highest id.
            entry = &e;
            entriesSum += e.Sum;
            quantity += e.Col;
        }
        // The tests form a chain, so a group gives at most one row: first a missing entry, then a
        // missing document, then a transfer that changes the item, and last the sums. A wrong
        // transfer is therefore reported as such even when its sums differ too.
        if (!entry) {
            AddFindingRow(nullptr, QStringLiteral("Не найдена проводка (") + QString::number(m.Id) + QStringLiteral(") - ")
                                       + operations.value(first.Operation),
                          card, &m, 0, 0, registerSum);
        } else if (!documents.contains(entry->Doc)) {
            // The entry is held back here, so the number and date come from the movement, and the
            // quantity and the sum of the entries are not written.
            AddFindingRow(nullptr, QStringLiteral("Не найден документ"), card, &m, quantity, entriesSum, registerSum);
        } else if (m.Transfer && entry->ItemDt != entry->ItemCt) {
            AddFindingRow(entry, QStringLiteral("НЕВЕРНОЕ ВН. ПЕРЕМЕЩЕНИЕ"), card, &m, quantity, entriesSum, registerSum);
        } else if (RoundByFactor(100, entriesSum - registerSum) != 0) {
            // The difference is rounded to hundredths: 100.00 against 99.997 passes, 100.00
            // against 99.99 gives a row. The empty text lets the row show the entry's own
            // description.
            AddFindingRow(entry, QString(), card, &m, quantity, entriesSum, registerSum);
        }
    }

    // Entry pass: entries whose document left no movement in the register.
    QSet<int> moved;
    // Movements of cards outside the selection count as well, so an entry is not reported merely
    // because its card lies in another warehouse than the chosen one.
    for (const TMovement& m : movements)
        moved.insert(m.Doc);
    const int count = int(entries.size());
    int number = 0;
    for (const TEntry& e : entries) {
        if (!StockProgress(*this, QStringLiteral("Обработка проводок"), ++number, count))
            return;
        // Each entry gets its own row: a document with three such entries gives three, each with
        // the entry's sum against a register sum of 0.
        if (!moved.contains(e.Doc))
            AddFindingRow(&e, QStringLiteral("НЕТ ЗАПИСИ В РЕГИСТРЕ"), nullptr, nullptr, 0, e.Sum, 0);
    }
    Report->BuildReport(true);
}

// Writes one finding from whichever sources are given. Card and movement are used only as a pair,
// and an entry goes before the movement for the document's number and date. Fields without a
// source, invalid dates among them, are not set.
void TR2037RepForm::AddFindingRow(const TEntry* entry, const QString& text, const TCard* card, const TMovement* movement,
                                  double quantity, double entriesSum, double registerSum)
{
    TDnDataSet& t = *ReportTable;
    auto set = [&t](const char* key, const cds::Value& value) { t.SetFieldValue(QString::fromLatin1(key), value, true); };
    auto put = [&t](const char* key, const QString& value) { WriteClippedText(t, QString::fromLatin1(key), value); };
    t.Insert();
    // The movement's unit cost goes to _SUMSEB_, while the cost of the group goes to _SUMREG_
    // below. The quantity is the debit one unless that is zero, then the credit one.
    if (card && movement) {
        set(FMaterials ? "_IDREGMAT_" : "_IDREGNOM_", cds::Value(card->Id));
        set("_IDREGOB_", cds::Value(movement->Id));
        set("_IDNOM_", cds::Value(card->Item));
        put("_NOMNOMER_", card->ShortCode);
        put("_CODENOM_", card->ShortCode);
        set("_IDMOL_", cds::Value(card->Person));
        set("_IDSCLAD_", cds::Value(card->Warehouse));
        set("_SUMSEB_", cds::Value(movement->UnitCost));
        set("_COL_", cds::Value(movement->DebCol != 0 ? movement->DebCol : movement->CredCol));
        set("_IDACC_", cds::Value(card->Account));
        put("_CODEACC_", AccountCodeById(card->Account));
        put("_CODEACCKS_", AccountCodeById(movement->AccKs));
    }
    if (entry) {
        set("_IDENT_", cds::Value(entry->Id));
        put("_DOCNUM_", entry->DocNum);
        if (entry->DocDate.isValid())
            set("_DOCDATE_", cds::Value(entry->DocDate));
        put("_DOCTIME_", entry->DocTime);
        if (entry->InpDate.isValid())
            set("_INPDATE_", cds::Value(entry->InpDate));
        put("_INPTIME_", entry->InpTime);
        // The average unit cost by the entries: 300 for 4 units gives 75. A quantity of 0, which
        // the entry pass hands over, would mean a division by zero, so the field is left out.
        if (quantity != 0)
            set("_SUMSEBSC_", cds::Value(entriesSum / quantity));
        set("_SUMDOC_", cds::Value(entriesSum));
    } else if (movement) {
        put("_DOCNUM_", movement->DocNum);
        if (movement->DocDate.isValid())
            set("_DOCDATE_", cds::Value(movement->DocDate));
    }
    // The text of the finding goes first; the entry's description is used only when that text is
    // empty and there is an entry.
    put("_DESCR_", !text.isEmpty() || !entry ? text : entry->Descr);
    set("_SUMREG_", cds::Value(registerSum));
    t.Post();
}

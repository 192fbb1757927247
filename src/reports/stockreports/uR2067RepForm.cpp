/*
 * Sets up one parameter form in two modes and turns revalued asset cards into account totals. The
 * constructor sets FSummary from the report key, and that flag later decides which controls show
 * and which rows are made. On a report request the controls go into the parameter record first.
 * Each register card is then restored to the day before the revaluation date, and its change of
 * value and depreciation is added to an in-memory map. Only after the whole register has been
 * walked is the map written to the report table and the report built, so an interrupted run writes
 * no rows.
 */
#include "reports/stockreports/uR2067RepForm.h"

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetRevaluation.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/fill/uStockCards.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "engine/registers/uRegisterValues.h"

#include <QPushButton>
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A report with any other key, or a form without a report, is treated as the act.
const QString kSummaryKey = QStringLiteral("ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ");
const QString kBudgetSource = QStringLiteral("БТ");

// Kinds of the report rows.
const QString kValueTotal = QStringLiteral("0");
// The kind is the first half of the row key, so the digits also set the order of the rows: total
// before accounts, book value before depreciation.
const QString kValueAccount = QStringLiteral("1");
const QString kDepreciationTotal = QStringLiteral("2");
const QString kDepreciationAccount = QStringLiteral("3");

// An invalid stored date gives an empty string, which leaves the masked edit blank.
QString DateText(TDnDataSet* record, const char* key)
{
    const QDate d = StockDate(*record, key);
    return d.isValid() ? d.toString(DnShortDateFormat) : QString();
}

// Text that is not a full valid date is stored as DnZeroDate. An unchanged value returns before
// Edit, so storing the controls without a change does not touch the record. Posting is left to the
// caller.
void WriteDate(TDnDataSet* record, const char* key, const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), DnShortDateFormat);
    const cds::Value value = d.isValid() ? cds::Value(d) : cds::Value(DnZeroDate);
    if (record->GetFieldValue(QString::fromLatin1(key)).toDate() == value.toDate())
        return;
    // The previous WriteDate may have left the record in edit already, so Edit is called from
    // Browse alone.
    if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
        record->Edit();
    record->SetFieldValue(QString::fromLatin1(key), value);
}

}  // namespace

bool TR2067RepForm::SyntheticDigitIsOne(const QString& code)
{
    // "101.34" has '1' at index 2 and gives true, "102.30" has '2' and gives false, and "10" is
    // too short and gives false.
    return code.size() > 2 && code.at(2) == QLatin1Char('1');
}

TR2067RepForm::TR2067RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FSummary = Report && Report->ReportKey == kSummaryKey;
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    // The captions are found by their text, so a change of wording in the inherited date panel
    // would leave these labels as they were.
    for (QLabel* label : ctPanelDate->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("Переоценка по состоянию на:"));
        else if (label->text() == QStringLiteral("по"))
            label->setText(QStringLiteral("Дата составления акта:"));
    }
    // The two dates' captions are long: each date on a line of its own, captions in one column.
    if (QLayout* row = ctPanelDate->layout()) {
        // Only widgets are kept; spacers go with their layout items. Deleting an item does not
        // delete its widget, which stays a child of the panel.
        QList<QWidget*> widgets;
        while (QLayoutItem* item = row->takeAt(0)) {
            if (item->widget())
                widgets << item->widget();
            delete item;
        }
        // The old layout has to go first, because a widget that still has a layout does not accept
        // a second one.
        delete row;
        auto* grid = new QGridLayout(ctPanelDate);
        grid->setContentsMargins(0, 0, 0, 0);
        // Widgets are taken in pairs of caption and edit: indices 0 and 1 fill row 0, and 2 and 3
        // fill row 1.
        for (int i = 0; i + 1 < widgets.size(); i += 2) {
            grid->addWidget(widgets[i], i / 2, 0);
            grid->addWidget(widgets[i + 1], i / 2, 1);
        }
        grid->setColumnStretch(1, 1);
    }
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    const bool ready = ParamRecordReady(ParamRecord);

    // The act alone: the period of the revaluation, the appendices and the commission.
    ctGroupBoxDateP = new QGroupBox(QStringLiteral(" Период проведения переоценки "), ctPanelMain);
    ctGroupBoxDateP->setObjectName(QStringLiteral("ctGroupBoxDateP"));
    auto* period = new QHBoxLayout(ctGroupBoxDateP);
    // With this mask Qt emits editingFinished only when all the digits are filled in. A date left
    // incomplete is therefore stored by the next StoreOwnControls call from elsewhere, such as the
    // start of the report.
    auto dateEdit = [this](const char* name) {
        auto* e = new QLineEdit(ctGroupBoxDateP);
        e->setObjectName(QString::fromLatin1(name));
        e->setInputMask(QStringLiteral("99.99.9999;_"));
        connect(e, &QLineEdit::editingFinished, this, [this] { StoreOwnControls(); });
        return e;
    };
    ctDBEditBDateP = dateEdit("ctDBEditBDateP");
    ctDBEditEDateP = dateEdit("ctDBEditEDateP");
    period->addWidget(new QLabel(QStringLiteral("с"), ctGroupBoxDateP));
    period->addWidget(ctDBEditBDateP);
    period->addWidget(new QLabel(QStringLiteral("по"), ctGroupBoxDateP));
    period->addWidget(ctDBEditEDateP);
    period->addStretch(1);

    ctGroupBoxPril = new QGroupBox(QStringLiteral(" Приложения "), ctPanelMain);
    ctGroupBoxPril->setObjectName(QStringLiteral("ctGroupBoxPril"));
    auto* appendices = new QGridLayout(ctGroupBoxPril);
    auto sheets = [this, appendices](const char* name, const QString& caption, int row) {
        auto* s = new QSpinBox(ctGroupBoxPril);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 9999);
        appendices->addWidget(new QLabel(caption, ctGroupBoxPril), row, 0);
        appendices->addWidget(s, row, 1);
        appendices->addWidget(new QLabel(QStringLiteral("листах"), ctGroupBoxPril), row, 2);
        return s;
    };
    ctDBEditColSV = sheets("ctDBEditColSV", QStringLiteral("Сводная ведомость переоценки на"), 0);
    ctDBEditColV = sheets("ctDBEditColV", QStringLiteral("Ведомость переоценки по группам ОС и НМА на"), 1);

    ctGroupBoxKomis = new QGroupBox(QStringLiteral(" Комиссия по проведению переоценки "), ctPanelMain);
    ctGroupBoxKomis->setObjectName(QStringLiteral("ctGroupBoxKomis"));
    auto* commission = new QVBoxLayout(ctGroupBoxKomis);
    for (int i = 0; i < 5; ++i) {
        // The columns run from IDLK0_ to IDLK4_. When the record lacks one, its frame is not
        // created and the array entry stays null, so check the pointer before using it.
        const QString field = QStringLiteral("IDLK%1_").arg(i);
        if (ready && !uRegisterValues::HasColumn(ParamRecord, field))
            continue;
        const QByteArray name = "ctRefChoiceFrameLK" + QByteArray::number(i);
        const QString caption = i == 0 ? QStringLiteral("Председатель:") : i == 1 ? QStringLiteral("Члены комиссии:") : QString();
        ctRefChoiceFrameLK[i] = NewStockChoiceFrame(*this, ctGroupBoxKomis, name.constData(), caption, field,
                                                    QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), false);
        commission->addWidget(ctRefChoiceFrameLK[i]);
    }
    if (main) {
        main->addWidget(ctGroupBoxDateP);
        main->addWidget(ctGroupBoxPril);
        main->addWidget(ctGroupBoxKomis);
        main->addStretch(1);
    }
    // The summary statement hides these boxes but they are still created, so StoreOwnControls can
    // read the edits in both modes without null checks.
    for (QGroupBox* box : {ctGroupBoxDateP, ctGroupBoxPril, ctGroupBoxKomis})
        box->setVisible(!FSummary);

    if (ready) {
        // Every opening starts from the revaluation as of 01.01.2007.
        TDnDataSet& p = *ParamRecord;
        if (p.ctClientDataSet1->State() == cds::DataSetState::Browse)
            p.Edit();
        p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2007, 1, 1)));
        p.Post();
        // Called after the Post above, so that the inherited controls are loaded from a record
        // that already holds the new date.
        LoadControls();
        // HasColumn takes the column name without the leading underscore, while field access uses
        // "_BDATEP_". This one column stands for both period dates.
        if (uRegisterValues::HasColumn(ParamRecord, QStringLiteral("BDATEP_"))) {
            ctDBEditBDateP->setText(DateText(ParamRecord, "_BDATEP_"));
            ctDBEditEDateP->setText(DateText(ParamRecord, "_EDATEP_"));
        }
        ctDBEditColSV->setValue(StockId(p, "_COLSV_"));
        ctDBEditColV->setValue(StockId(p, "_COLV_"));
    }
    // Connected after the stored values are loaded, so that filling the first spin box does not
    // write the still empty second one back to the record.
    connect(ctDBEditColSV, &QSpinBox::valueChanged, this, [this] { StoreOwnControls(); });
    connect(ctDBEditColV, &QSpinBox::valueChanged, this, [this] { StoreOwnControls(); });
}

TR2067RepForm::~TR2067RepForm() = default;

// Copies the act's own controls into the parameter record and posts them together. It does nothing
// until the record is ready, so the signal handlers may call it at any time.
void TR2067RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (uRegisterValues::HasColumn(ParamRecord, QStringLiteral("BDATEP_"))) {
        WriteDate(ParamRecord, "_BDATEP_", ctDBEditBDateP->text());
        WriteDate(ParamRecord, "_EDATEP_", ctDBEditEDateP->text());
    }
    WriteParamNumber(ParamRecord, "_COLSV_", ctDBEditColSV->value());
    WriteParamNumber(ParamRecord, "_COLV_", ctDBEditColV->value());
    // When nothing has changed the record may still be in Browse, and then there is nothing to
    // post.
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
}

void TR2067RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

bool TR2067RepForm::CardMatches(TDnDataSet& card) const
{
    // A parameter of 0 means that no legal entity is chosen, and cards of every entity pass.
    const int entity = StockId(*ParamRecord, "_IDURL_");
    return (entity == 0 || entity == StockId(card, "_IDURL_")) && StockText(card, "_ISPARTIAL_") != QStringLiteral("1");
}

bool TR2067RepForm::CardCounts(TDnDataSet& card)
{
    // Reads the card's current fields, so it has to follow RestoreCardState. State "0" with a
    // value of 0 is left out, state "0" with 1500 counts, and state "1" counts even at 0.
    const QString state = StockText(card, "_CONDITION_");
    return !(state == QStringLiteral("0") && StockNumber(card, "_SUMBS_") == 0) && state != QStringLiteral("5") && state != QStringLiteral("7");
}

void TR2067RepForm::AddRevaluationAmounts(TDnDataSet& card, double dv, double da, const TAssetBooks& books, TBookLookup& chart,
                                          TActRows& rows) const
{
    // A card whose account is not in the chart adds nothing to any row.
    if (!chart.Locate(StockId(card, "_IDACC_")))
        return;
    // The code and the financing source must be read here: depreciationCode moves the same chart
    // lookup to another account.
    const QString code = chart.Text(QStringLiteral("_CODE_"));
    const bool budget = chart.Text(QStringLiteral("_IFIN_")) == kBudgetSource;
    const bool synthetic = SyntheticDigitIsOne(code);
    // The map creates a zero row on first use. References into a std::map survive later
    // insertions, so accountRow below stays valid while more rows are added.
    auto addValue = [&](const QString& kind, const QString& account) -> TActRow& {
        TActRow& r = rows[{kind, account}];
        (budget ? r.Budget : r.Other) += dv;
        return r;
    };
    // The column follows the source of the asset's account, not that of the depreciation account,
    // so both changes of a card land on the same side.
    auto addDepreciation = [&](TActRow& r) { (budget ? r.DepreciationBudget : r.DepreciationOther) += da; };
    // The asset's depreciation account code; empty when the asset, its account or the chart's row is
    // missing.
    const int asset = StockId(card, "_IDNOM_");
    auto depreciationCode = [&]() -> QString {
        if (!books.Asset(asset))
            return {};
        const int account = books.DepreciationAccountOf(asset);
        return account != 0 && chart.Locate(account) ? chart.Text(QStringLiteral("_CODE_")) : QString();
    };

    if (!FSummary)
        addValue(kValueTotal, QString());
    // Codes that share their first six characters are added up in one row.
    TActRow& accountRow = addValue(kValueAccount, code.left(6));
    // The summary keeps depreciation in the asset account's own row, so it makes neither totals
    // nor separate depreciation rows.
    if (FSummary) {
        const QString d = depreciationCode();
        if (!d.isEmpty()) {
            accountRow.DepreciationCode = d.left(6);
            addDepreciation(accountRow);
        }
        return;
    }
    // For "101.34" and a change of 500, the total row, the row "101.34" and the row "101" each get
    // 500. For "102.30" there is no three-character row.
    if (synthetic)
        addValue(kValueAccount, code.left(3));
    // Without a change of depreciation no row is created, so accounts with nothing to show do not
    // appear with zeros.
    if (da == 0)
        return;
    const QString d = depreciationCode();
    if (d.isEmpty())
        return;
    // Reached only with a known depreciation account, so the total row always equals the sum of
    // the six-character rows.
    addDepreciation(rows[{kDepreciationTotal, QString()}]);
    addDepreciation(rows[{kDepreciationAccount, d.left(6)}]);
    // The test is still on the asset's code: an asset on "101.34" with depreciation on "104.34"
    // adds to "104" as well.
    if (synthetic)
        addDepreciation(rows[{kDepreciationAccount, d.left(3)}]);
}

void TR2067RepForm::cmdGetReportExecute()
{
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    // Stored first because a value still being edited may not have reached the record, and the run
    // reads its parameters from there.
    StoreOwnControls();
    TCustomReportForm::cmdGetReportExecute();
    // The state is taken at the end of the previous day: a date of 01.01.2007 gives 31.12.2006.
    const QDate day = StockDate(*ParamRecord, "_BDATE_").addDays(-1);
    const TAssetBooks books;
    if (!RevaluationOperationsFound(books, FSummary ? QStringLiteral("Ведомость не построена.") : QStringLiteral("Акт не построен.")))
        return;
    TStatusLineReset statusReset;
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_VIDNFA_;CODEACC_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));

    TAssetHistoryRun run;
    TBookLookup chart(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1, false);
    TDnDataSet& card = run.Cards();
    TActRows rows;
    const int count = card.RecordCount();
    int number = 0;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.ctClientDataSet1->Next()) {
        if (!StockProgress(*this, QStringLiteral("Сальдо на конец"), ++number, count))
            return;   // Ctrl+C: nothing built
        // Tested before the restore, so that cards of other entities and partial cards do not cost
        // a restore.
        if (!CardMatches(card))
            continue;
        // Brings the current card to its state on the day; CardCounts and CardRevaluation below
        // depend on it.
        run.Reg.RestoreCardState(day, QString(), true);
        if (!CardCounts(card))
            continue;
        const TCardRevaluation r = CardRevaluation(run.Records(), StockId(card, "_ID_"), day, books);
        // A card without a value before the revaluation, or without a revaluation found, is left
        // out.
        if (r.Before == 0 || !r.Revalued)
            continue;
        // The differences are signed. A value going from 1000 to 1500 with depreciation from 400
        // to 600 passes 500 and 200, and a markdown passes negative amounts.
        AddRevaluationAmounts(card, r.After - r.Before, r.DepreciationAfter - r.DepreciationBefore, books, chart, rows);
    }
    if (Report->Broken)
        return;

    TReportTableWriter w(t);
    // The map is sorted by kind and then by account code, the same order as the table's index.
    for (const auto& [key, row] : rows) {
        t.Insert();
        w.Text("_VIDNFA_", key.first);
        w.Text("_CODEACC_", key.second);
        // Filled in summary mode alone; the act's rows leave this column unset.
        if (!row.DepreciationCode.isEmpty())
            w.Text("_CODEACCA_", row.DepreciationCode);
        w.Set("_SUMBS_", cds::Value(row.Budget));
        w.Set("_SUMBSV_", cds::Value(row.Other));
        w.Set("_SUMAM_", cds::Value(row.DepreciationBudget));
        w.Set("_SUMAMV_", cds::Value(row.DepreciationOther));
        t.Post();
    }
    Report->BuildReport(true);
}

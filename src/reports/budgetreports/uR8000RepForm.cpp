/*
 * Builds the income and expense book of a legal entity on the simplified tax system, from the
 * form's own controls to the finished report. The period, the section boxes and the options live
 * in the parameter record; the controls are copied to and from it, and a run reads its settings
 * back from there. A run turns the year's entries into rows in FRows, one per document row plus a
 * totals row per quarter, and WriteRows moves them to the report table. Section II goes into a
 * separate in-memory table, FAssets, which the report receives as DataSet3. The document tables
 * opened while describing operations are cached for one run, and ReleaseRun drops them and
 * detaches the report from FAssets.
 */
#include "reports/budgetreports/uR8000RepForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/console/uAppConsole.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These keys serve two purposes: they open the name lists through BookNames, and AnalyticPosition
// compares them with the books bound to an account's analytics. A changed key therefore affects
// the wording of the operations as well as the name lookups.
const QString kBookChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
const QString kBookParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kBookContracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
const QString kBookCashFlowItems = QStringLiteral("СПРАВОЧНИК.ДВИЖЕНИЕ_ДЕН_СРЕДСТВ");
const QString kBookQuote = QStringLiteral("\"");

// The chosen text itself, not its index, is stored in "_VIDFORM_", so rewording an item makes a
// stored parameter unknown and LoadOwnControls falls back to the first one. The order matters too:
// FillIncomeExpenses takes index 0 as the request to fill columns 4 and 6.
const QStringList& VidFormItems()
{
    static const QStringList items = {QStringLiteral("Включать в бланк отчета и заполнять"),
                                      QStringLiteral("Включать в бланк отчета и не заполнять"),
                                      QStringLiteral("Не включать в бланк отчета")};
    return items;
}

// Rounds to kopecks first and then prints exactly two decimals with a point, whatever the locale:
// 1234.5 becomes "1234.50".
QString AmountText(double value)
{
    return QString::number(RoundByFactor(100, value), 'f', 2);
}

// Integer division maps months 1 to 3 to quarter 1, and May gives (5 - 1) / 3 + 1 = 2. An invalid
// date gives 0, which lies outside the quarters 1 to 4.
int QuarterOf(const QDate& d)
{
    return d.isValid() ? (d.month() - 1) / 3 + 1 : 0;
}

// An analytic named in the quoted form the book's texts use: (", ") "name".
void AppendQuoted(QString& text, int position, const QString& name)
{
    if (position > 1)
        text += QLatin1Char(',');
    text += QLatin1Char(' ') + kBookQuote + name + kBookQuote;
}

}  // namespace

TR8000RepForm::TR8000RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

// The release runs before the members are destroyed, so Report is not left with a pointer to the
// table that FAssets owns.
TR8000RepForm::~TR8000RepForm()
{
    ReleaseRun();
}

// Hides the inherited controls this book does not use, builds its own and then brings them in line
// with the parameter record. The order at the end matters: the default is stored, the controls are
// loaded, the signals are connected, and then the period is derived.
void TR8000RepForm::FormCreate()
{
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());

    ctPanelPeriod = new QFrame(ctPanelMain);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* period = new QHBoxLayout(ctPanelPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    ctLabelPeriod = new QLabel(QStringLiteral("За период:"), ctPanelPeriod);
    ctLabelPeriod->setObjectName(QStringLiteral("ctLabelPeriod"));
    ctStaticTextPeriod = new QLabel(ctPanelPeriod);
    ctStaticTextPeriod->setObjectName(QStringLiteral("ctStaticTextPeriod"));
    ctStaticTextPeriod->setFrameShape(QFrame::StyledPanel);
    ctUpDownPeriod = new QFrame(ctPanelPeriod);
    ctUpDownPeriod->setObjectName(QStringLiteral("ctUpDownPeriod"));
    auto* arrows = new QVBoxLayout(ctUpDownPeriod);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    ctUpDownPeriodUp = new QToolButton(ctUpDownPeriod);
    ctUpDownPeriodUp->setObjectName(QStringLiteral("ctUpDownPeriodUp"));
    ctUpDownPeriodUp->setArrowType(Qt::UpArrow);
    ctUpDownPeriodDown = new QToolButton(ctUpDownPeriod);
    ctUpDownPeriodDown->setObjectName(QStringLiteral("ctUpDownPeriodDown"));
    ctUpDownPeriodDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {ctUpDownPeriodUp, ctUpDownPeriodDown}) {
        b->setFixedSize(18, 11);
        arrows->addWidget(b);
    }
    connect(ctUpDownPeriodUp, &QToolButton::clicked, this, [this] { ctUpDownPeriodClick(true); });
    connect(ctUpDownPeriodDown, &QToolButton::clicked, this, [this] { ctUpDownPeriodClick(false); });
    period->addWidget(ctLabelPeriod);
    period->addWidget(ctStaticTextPeriod, 1);
    period->addWidget(ctUpDownPeriod);

    // Creates a check box and registers it in FBoxes with its parameter key. LoadOwnControls and
    // StoreOwnControls work through that list, so a box made without this helper would be neither
    // restored nor saved. Placing it in a layout is left to the caller.
    const auto box = [this](QCheckBox*& b, const char* name, const QString& caption, const char* key, QWidget* parent) {
        b = new QCheckBox(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        FBoxes.append({b, QString::fromLatin1(key)});
    };
    box(ctDBCheckBoxTityl, "ctDBCheckBoxTityl", QStringLiteral("Титульный лист"), "_ISTITYL_", ctPanelMain);
    box(ctDBCheckBoxRazdel1, "ctDBCheckBoxRazdel1", QStringLiteral("I. Доходы и расходы"), "_ISRAZDEL1_", ctPanelMain);
    box(ctDBCheckBoxRazdel2, "ctDBCheckBoxRazdel2",
        QStringLiteral("II. Расчет расходов на приобретение основных средств, принимаемых при расчете налоговой базы по единому налогу "),
        "_ISRAZDEL2_", ctPanelMain);
    box(ctDBCheckBoxRazdel3, "ctDBCheckBoxRazdel3", QStringLiteral("III. Расчет налоговой базы по единому налогу "), "_ISRAZDEL3_",
        ctPanelMain);
    box(ctDBCheckBoxRazdel4, "ctDBCheckBoxRazdel4", QStringLiteral("IV. Расходы, по пунктом 3.1 статьи 346.21"), "_ISRAZDEL4_", ctPanelMain);
    ctDBCheckBoxRazdel2->setToolTip(ctDBCheckBoxRazdel2->text());

    ctGroupBoxVidForm = new QGroupBox(QStringLiteral(" Графы 4 \"Доходы всего\" и 6 \"Расходы всего\"  "), ctPanelMain);
    ctGroupBoxVidForm->setObjectName(QStringLiteral("ctGroupBoxVidForm"));
    auto* group = new QVBoxLayout(ctGroupBoxVidForm);
    ctDBComboBoxVidForm = new QComboBox(ctGroupBoxVidForm);
    ctDBComboBoxVidForm->setObjectName(QStringLiteral("ctDBComboBoxVidForm"));
    ctDBComboBoxVidForm->addItems(VidFormItems());
    group->addWidget(ctDBComboBoxVidForm);

    ctPanelBYear = new QFrame(ctPanelMain);
    ctPanelBYear->setObjectName(QStringLiteral("ctPanelBYear"));
    auto* byYear = new QVBoxLayout(ctPanelBYear);
    byYear->setContentsMargins(0, 0, 0, 0);
    box(DBCheckBox1, "DBCheckBox1", QStringLiteral("Формировать раздел \"Доходы и расходы\" с начала года"), "_ISBYEAR_", ctPanelBYear);
    box(ctDBCheckBoxIsRKOOSN, "ctDBCheckBoxIsRKOOSN", QStringLiteral("Формировать расшифровку РКО по основанию документа"), "_ISRKOOSN_",
        ctPanelBYear);
    byYear->addWidget(DBCheckBox1);
    byYear->addWidget(ctDBCheckBoxIsRKOOSN);

    // The cast above gives null when the main panel has no vertical layout; the controls then
    // exist and keep their values but are not arranged.
    if (main) {
        main->addWidget(ctPanelPeriod);
        for (QCheckBox* b : {ctDBCheckBoxTityl, ctDBCheckBoxRazdel1, ctDBCheckBoxRazdel2, ctDBCheckBoxRazdel3, ctDBCheckBoxRazdel4})
            main->addWidget(b);
        main->addWidget(ctGroupBoxVidForm);
        main->addWidget(ctPanelBYear);
        main->addStretch(1);
    }
    // Only legal entities on the simplified system that are not deleted are offered.
    ctRefChoiceFrameURL->BaseFilter = QStringLiteral("ISRNOUSN_='1' AND DEL_='0'");
    ctRefChoiceFrameURL->ApplyBaseFilter();

    // A parameter record without a choice gets the first item before the controls are loaded, so
    // the record and the combo box agree from the start.
    if (ParamRecordReady(ParamRecord) && ParamText(QStringLiteral("_VIDFORM_")).isEmpty()) {
        WriteParam(ParamRecord, QStringLiteral("_VIDFORM_"), VidFormItems().first());
        ParamRecord->Post();
    }
    // Loading comes before the connections below, so this first fill of the controls cannot write
    // half-loaded values back to the record.
    LoadOwnControls();
    for (QCheckBox* b : {ctDBCheckBoxTityl, ctDBCheckBoxRazdel1, ctDBCheckBoxRazdel2, ctDBCheckBoxRazdel3, ctDBCheckBoxRazdel4,
                         ctDBCheckBoxIsRKOOSN})
        connect(b, &QCheckBox::toggled, this, [this] {
            StoreOwnControls();
            UpdateControls();
        });
    // This box changes the start of the period, so it goes through UpdatePeriod and not just
    // UpdateControls. The value is stored first because UpdatePeriod reads "_ISBYEAR_" from the
    // record, not from the box.
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this] {
        StoreOwnControls();
        UpdatePeriod();
    });
    connect(ctDBComboBoxVidForm, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { StoreOwnControls(); });
    connect(ctDBEditEDate, &QLineEdit::editingFinished, this, [this] { PeriodEndEdited(); });
    // The stored end date wins; without one the book is offered for the current quarter, for
    // example to 30 June when the form is opened in May.
    EndDate = ParamDate(QStringLiteral("_EDATE_"));
    if (!EndDate.isValid())
        EndDate = LastDayOfQuarter(QDate::currentDate());
    UpdatePeriod();
    if (!Account)
        Account = new TAccount(this);
}

// An unknown or empty stored text selects the first item. The combo's signals are blocked during
// the change, since its handler would otherwise store the controls again in the middle of a load.
void TR8000RepForm::LoadOwnControls()
{
    LoadParamCheckBoxes(ParamRecord, FBoxes);
    const int item = VidFormItems().indexOf(ParamText(QStringLiteral("_VIDFORM_")));
    const QSignalBlocker block(ctDBComboBoxVidForm);
    ctDBComboBoxVidForm->setCurrentIndex(item < 0 ? 0 : item);
}

// Does nothing while the parameter record is not ready. The boxes and the combo text are written
// together and posted once at the end.
void TR8000RepForm::StoreOwnControls()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    StoreParamCheckBoxes(ParamRecord, FBoxes);
    WriteParam(ParamRecord, QStringLiteral("_VIDFORM_"), ctDBComboBoxVidForm->currentText());
    ParamRecord->Post();
}

// Derives the start date and the caption from EndDate and the from-the-year-start flag, so a start
// date already in the record is overwritten. The dates are posted before LoadControls shows them
// and before UpdateControls, which reads the start date back from the record. With an invalid
// EndDate the record keeps its dates.
void TR8000RepForm::UpdatePeriod()
{
    BeginDate = IncomeBookPeriodStart(EndDate, ParamFlag(ParamRecord, QStringLiteral("_ISBYEAR_")));
    ctStaticTextPeriod->setText(IncomeBookPeriodCaption(EndDate));
    if (ParamRecordReady(ParamRecord) && EndDate.isValid()) {
        ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(BeginDate), true);
        ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(EndDate), true);
        ParamRecord->Post();
        LoadControls();
    }
    UpdateControls();
}

// The typed text reaches the record through StoreControls and is then read back as a date. When it
// is not a valid date, EndDate keeps its former value and UpdatePeriod writes that value back over
// the input.
void TR8000RepForm::PeriodEndEdited()
{
    StoreControls();
    if (const QDate end = ParamDate(QStringLiteral("_EDATE_")); end.isValid())
        EndDate = end;
    UpdatePeriod();
}

// Takes in a date typed but not yet committed before stepping, so the arrows move from what the
// user sees. The step sets the end date alone; UpdatePeriod then derives the new start from it.
void TR8000RepForm::ctUpDownPeriodClick(bool up)
{
    StoreControls();
    BeginDate = ParamDate(QStringLiteral("_BDATE_"));
    if (const QDate end = ParamDate(QStringLiteral("_EDATE_")); end.isValid())
        EndDate = end;
    EndDate = IncomeBookSteppedEnd(BeginDate, EndDate, up);
    UpdatePeriod();
}

// The answer is remembered for the last entity asked about, because CanReport runs on every idle
// event and would otherwise open the book of legal entities each time. A failed read, or a result
// other than exactly one record, is remembered as "no" until another entity is asked about or a
// run resets FCheckedEntity.
bool TR8000RepForm::OnSimplifiedSystem(int entity)
{
    if (entity == 0)
        return false;
    if (entity != FCheckedEntity) {
        FCheckedEntity = entity;
        FCheckedOnUsn = false;
        TDnDataSet e(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
        if (e.IsValid()) {
            e.AddCondition(e.IdTerm(QStringLiteral("ID_"), entity), true);
            if (e.Open() && e.RecordCount() == 1) {
                e.First();
                FCheckedOnUsn = e.GetFieldValue(QStringLiteral("_ISRNOUSN_")).toString().trimmed() == QStringLiteral("1")
                                && e.GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed() != QStringLiteral("1");
            }
        }
    }
    return FCheckedOnUsn;
}

bool TR8000RepForm::CanReport()
{
    // A legal entity not on the simplified system has no book, whatever the stored record names.
    // The parameters alone decide: a run in progress is not counted, since the idle check during a
    // run would otherwise leave "Отчет" disabled when the run ends.
    if (!OnSimplifiedSystem(ParamId(QStringLiteral("_IDURL_"))))
        return false;
    for (QCheckBox* b : {ctDBCheckBoxTityl, ctDBCheckBoxRazdel1, ctDBCheckBoxRazdel2, ctDBCheckBoxRazdel3, ctDBCheckBoxRazdel4})
        if (b->isChecked())
            return true;
    return false;
}

// The layout follows the start date in the record: for a period from 1 October 2012 the box for
// columns 4 and 6 is shown, for one from 1 January 2013 section IV takes its place. An invalid
// start date counts as the older form. The report button is left alone during a run, but
// HoldReportDisabled is still brought up to date.
void TR8000RepForm::UpdateControls()
{
    const QDate begin = ParamDate(QStringLiteral("_BDATE_"));
    const bool newer = begin.isValid() && begin.year() > 2012;
    ctDBCheckBoxRazdel4->setVisible(newer);
    ctGroupBoxVidForm->setVisible(!newer);
    HoldReportDisabled = !CanReport();
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

// The controls are stored first because CanReport reads the entity from the parameter record.
// HoldReportDisabled is set before the base handler runs, so that handler meets the current state
// and not that of the previous idle event.
void TR8000RepForm::ApplicationEvents1Idle()
{
    StoreControls();
    HoldReportDisabled = !CanReport();
    TTaxRegisterForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        UpdateControls();
}

void TR8000RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// An entity missing from the book gives an empty text. For the run that means a tax object other
// than "1", so the expense accounts are not read, and a VAT flag that is not set.
QString TR8000RepForm::LegalEntityText(int entity, const QString& key)
{
    return BookColumn(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), key).value(entity).toString().trimmed();
}

// Frees what one run has cached; pointers obtained from OpenDocumentTable are invalid afterwards.
// FAssets itself is kept until the next run or the end of the form, and only the report's
// reference to it is removed here. Calling it again with nothing cached is harmless.
void TR8000RepForm::ReleaseRun()
{
    if (Report && FAssets && Report->DataSet3 == FAssets.get())
        Report->DataSet3 = nullptr;
    FDocumentTables.clear();
    FDocuments.clear();
    Entries.reset();
}

// Checks and stores the parameters, fills the sections, writes the rows and hands the result to
// the report. The settings are copied into members before the fills start, and FillIncomeExpenses
// and DescribeOperation rely on those copies.
void TR8000RepForm::cmdGetReportExecute()
{
    StoreOwnControls();
    // No entity has this number, so the next check reads the book again and a change made there
    // since the form was opened takes effect.
    FCheckedEntity = -1;
    UpdateControls();
    if (!CanReport())
        return;
    FAssets.reset();
    ReleaseRun();
    FRows.clear();
    if (!StartRun())
        return;
    BeginDate = ParamDate(QStringLiteral("_BDATE_"));
    EndDate = ParamDate(QStringLiteral("_EDATE_"));
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    Sections.clear();
    for (const char* key : {"_ISTITYL_", "_ISRAZDEL1_", "_ISRAZDEL2_", "_ISRAZDEL3_", "_ISRAZDEL4_"})
        Sections += ParamFlag(ParamRecord, QString::fromLatin1(key)) ? QLatin1Char('1') : QLatin1Char('0');
    if (entity == 0 || !Sections.contains(QLatin1Char('1')) || !EndDate.isValid())
        return;
    FFromYearStart = ParamFlag(ParamRecord, QStringLiteral("_ISBYEAR_"));
    FByBasis = ParamFlag(ParamRecord, QStringLiteral("_ISRKOOSN_"));
    FTaxObject = LegalEntityText(entity, QStringLiteral("_USNTYPE_"));
    FVatLeftOut = LegalEntityText(entity, QStringLiteral("_ISUSNVNDS_")) == QStringLiteral("1");
    // The account ids are looked up once per run; the entry filter and ClassifyIncomeBookEntry
    // both work from this one set, so an account added to the classification also needs its term
    // in the filter.
    FAccounts = {};
    FAccounts.U01 = AccountIdByCode(QStringLiteral("У01"));
    FAccounts.U02_01 = AccountIdByCode(QStringLiteral("У02.01"));
    FAccounts.U02_02 = AccountIdByCode(QStringLiteral("У02.02"));
    FAccounts.U02_04 = AccountIdByCode(QStringLiteral("У02.04"));
    FAccounts.U03 = AccountIdByCode(QStringLiteral("У03"));
    FAccounts.U04 = AccountIdByCode(QStringLiteral("У04"));
    FAccounts.U05 = AccountIdByCode(QStringLiteral("У05"));
    FAccounts.Nds = AccountIdByCode(QStringLiteral("НДС"));
    // An exception from a fill or from the writing releases the cached tables before it goes on to
    // the caller.
    try {
        bool ok = true;
        if (Sections.at(1) != QLatin1Char('0'))
            ok = FillIncomeExpenses();
        if (ok && !Broken && Sections.at(2) != QLatin1Char('0'))
            FillFixedAssetExpenses();
        if (!Broken)
            WriteRows();
        if (!ok && !Broken) {
            ReleaseRun();
            return;   // the journal of documents could not be read: no book
        }
    } catch (...) {
        ReleaseRun();
        throw;
    }
    // Puts the rows in printing order: within a quarter the detail rows have 0 in "_ITOG_" and the
    // totals row has 1, so the totals follow the details. The details themselves run by date,
    // number and row id.
    ReportTable->SetIndexFields(QStringLiteral("_KVARTAL_;ITOG_;DOCDATE_;DOCNUM_;IDGRID_"));
    // The template is chosen by the start of the period, the same date UpdateControls uses to
    // decide which boxes are shown.
    Report->ReportKey = IncomeBookReportKey(BeginDate);
    Report->ReportText2 = Sections;
    Report->ReportText1 = ctStaticTextPeriod->text();
    // This is null when section II was not requested or had nothing to show. The table has to stay
    // alive through BuildReport, which is why ReleaseRun comes after the build.
    Report->DataSet3 = FAssets.get();
    Entries.reset();
    // Nothing is built after Ctrl+C.
    if (Broken)
        Report->Broken = true;
    Report->BuildReport(true);
    ReleaseRun();
}

// ---- section I ----

bool TR8000RepForm::FillIncomeExpenses()
{
    // Returns false only when the journal of documents cannot be read. An interrupted walk returns
    // true and an unreadable entry table throws, so the caller can tell the three cases apart.
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    // The documents and entries are read from 1 January whatever the flag: the earlier quarters'
    // totals rows carry the half-year, nine-month and year figures of the book, and without the
    // flag only the detail rows keep to the end's quarter.
    const QDate start(EndDate.year(), 1, 1);
    {
        // The documents of the year are loaded into FDocuments in one pass, so the entry walk
        // finds date, number, kind, party and contract by id without a query per entry. The braces
        // close the journal before the entries are opened.
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        if (!journal.IsValid())
            return false;
        journal.AddCondition(journal.IdTerm(QStringLiteral("IDURL_"), entity));
        if (start.isValid())
            journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(start), QStringLiteral(">="));
        journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(EndDate), QStringLiteral("<="));
        if (!journal.Open())
            return false;
        for (journal.First(); !journal.ctClientDataSet1->Eof(); journal.ctClientDataSet1->Next()) {
            TDocInfo d;
            d.Date = DateOf(journal, QStringLiteral("_DOCDATE_"));
            d.Number = journal.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
            d.Kind = RefIdOf(journal.GetFieldValue(QStringLiteral("_IDCODE_")));
            d.Party = RefIdOf(journal.GetFieldValue(QStringLiteral("_IDKAG_")));
            d.Contract = RefIdOf(journal.GetFieldValue(QStringLiteral("_IDDOG_")));
            FDocuments.insert(RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_"))), d);
        }
    }
    Entries = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    TDnDataSet& e = *Entries;
    if (!e.IsValid())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), entity));
    if (start.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(start), QStringLiteral(">="));
    e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(EndDate), QStringLiteral("<="));
    // The filter admits just the entries on accounts the book may need. Income on "У01" is read in
    // any case, the expense debits only for tax object "1", and the VAT credit only when the
    // entity does not leave VAT out. That last condition is the one place where FVatLeftOut takes
    // effect, since the classification does not receive it.
    const bool expenses = FTaxObject == QStringLiteral("1");
    // The combo index is used even when its group is hidden for periods after 2012, so the stored
    // choice goes on deciding whether accounts "У03", "У04" and "У05" are read.
    const bool columns46 = ctDBComboBoxVidForm->currentIndex() == 0;
    QStringList accounts{e.IdTerm(QStringLiteral("IDACCCT_"), FAccounts.U01)};
    if (expenses) {
        for (int id : {FAccounts.U02_01, FAccounts.U02_02, FAccounts.U02_04})
            accounts << e.IdTerm(QStringLiteral("IDACCDT_"), id);
        if (!FVatLeftOut)
            accounts << e.IdTerm(QStringLiteral("IDACCCT_"), FAccounts.Nds);
    }
    if (columns46) {
        accounts << e.IdTerm(QStringLiteral("IDACCCT_"), FAccounts.U03) << e.IdTerm(QStringLiteral("IDACCCT_"), FAccounts.U05);
        if (expenses)
            accounts << e.IdTerm(QStringLiteral("IDACCDT_"), FAccounts.U04);
    }
    e.AddCondition(QLatin1Char('(') + accounts.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Открывается ") + e.TableKey);
    if (!e.Open())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    e.ctClientDataSet1->SetLogChanges(false);
    // The order has an effect on the text: the first entry met for a document row creates the
    // detail row and gives it its description, and later entries for the same row just add their
    // amounts.
    e.SetIndexFields(QStringLiteral("_DOCDATE_;IDACCCT_;ID_"));

    const int endQuarter = QuarterOf(EndDate);
    const QHash<int, QString>& parties = BookNames(kBookParties);
    const QHash<int, QString>& contracts = BookNames(kBookContracts);
    const int count = e.RecordCount();
    int number = 0;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Раздел 1 - "), ++number, count))
            return true;
        if (DateOf(e, QStringLiteral("_DOCDATE_")) > EndDate)
            continue;
        const double sum = e.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        const QString descr = e.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        QString text;
        // Splits the sum over the columns of the book and may also supply a text. A text given
        // here is used as it is, and the document is then not consulted for a description.
        const TIncomeBookAmounts amounts =
            ClassifyIncomeBookEntry(FAccounts, EntryId(QStringLiteral("_IDACCDT_")), EntryId(QStringLiteral("_IDACCCT_")), sum, descr, text);
        if (amounts.IsZero())
            continue;
        // The parent document has priority; the direct link is used when the entry has none.
        int document = EntryId(QStringLiteral("_IDDOCPRNT_"));
        if (document == 0)
            document = EntryId(QStringLiteral("_CONNECT_"));
        const int row = EntryId(QStringLiteral("_IDGRID_"));
        const auto found = FDocuments.constFind(document);
        // An entry whose document is not among those of the year is reported with its ids and sum
        // and left out of both the detail and the totals, since the quarter is taken from the
        // document.
        if (found == FDocuments.constEnd()) {
            AddMessageLine(QStringLiteral("Не найден документ ID ") + QString::number(document) + QStringLiteral(" проводка ID ")
                           + QString::number(EntryId(QStringLiteral("_ID_"))) + QStringLiteral(" сумма ") + IncomeBookAmount(sum)
                           + QStringLiteral(" исключена из расчета"));
            if (auto* console = dynamic_cast<TAppConsole*>(DnDataContext()))
                console->ShowMonitor();
            continue;
        }
        const TDocInfo& doc = *found;
        const int quarter = QuarterOf(doc.Date);
        // With an end of 30 September and no from-the-year-start flag, details are made for
        // quarter 3 alone, while the amounts of quarters 1 and 2 still reach their totals rows
        // below.
        if (FFromYearStart || quarter == endQuarter) {
            // Entries of the same document row share one key and are added up in one line of the
            // book. The 0 marks a detail row; totals rows have 1 there and no document.
            auto detail = FRows.find({quarter, 0, document, row});
            if (detail == FRows.end()) {
                if (text.isEmpty()) {
                    const QString kind = DocumentKindById(doc.Kind);
                    if (kind.isEmpty())
                        continue;
                    // For these kinds the text is composed from the document's own accounts and
                    // analytics. If that fails, the entry is skipped before the totals line, so a
                    // quarter printed in detail keeps totals equal to the sum of its rows.
                    static const QStringList described = {
                        QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"),
                        QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"),       QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"),
                        QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ"),           QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"),
                        QStringLiteral("ВЫБЫТИЕ_МПЗ")};
                    if (described.contains(kind)) {
                        if (!DescribeOperation(document, row, text, kind))
                            continue;
                    } else if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ")) {
                        // For receipts the entry's own description is extended with the party and
                        // the contract, each in quotes and only when its id is found in the book.
                        text = descr + QStringLiteral("(услугам)");
                        if (parties.contains(doc.Party))
                            text += QStringLiteral(", ") + kBookQuote + parties.value(doc.Party) + kBookQuote;
                        if (contracts.contains(doc.Contract))
                            text += QStringLiteral(", ") + kBookQuote + contracts.value(doc.Contract) + kBookQuote;
                    } else {
                        text = descr;
                    }
                }
                // The mark depends on the entry that creates the row. An entry of -200 met first
                // marks the row, and it keeps the mark if 1000 is added later.
                if (sum < 0)
                    text += QStringLiteral(" (Сторно)");
                detail = FRows.emplace(TRowKey{quarter, 0, document, row}, TBookRow{doc, text, {}}).first;
            }
            detail->second.Sums += amounts;
        }
        FRows[TRowKey{quarter, 1, 0, 0}].Sums += amounts;
    }
    // Adds an empty totals row for each quarter without entries, so an end in September gives
    // totals rows for quarters 1, 2 and 3 even if nothing happened in one of them. Existing totals
    // are not touched.
    for (int q = 1; q <= endQuarter; ++q)
        FRows.try_emplace(TRowKey{q, 1, 0, 0});
    return true;
}

// The result is more than a label: it is appended to "ДОКУМЕНТ." and "ДОК.ТАБЛИЦА." to form the
// keys of the document's tables. An unknown kind gives an empty text, which the caller treats as a
// reason to skip the entry.
QString TR8000RepForm::DocumentKindById(int kindId)
{
    return BookColumn(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_KIND_")).value(kindId).toString().trimmed();
}

// Opens a table once per run and returns the same set afterwards. A table that cannot be opened is
// cached as null, so it is not tried again for every entry. The map keeps ownership, and because
// callers share one set, they also share its current record.
TDnDataSet* TR8000RepForm::OpenDocumentTable(const QString& tableKey)
{
    auto it = FDocumentTables.find(tableKey);
    if (it != FDocumentTables.end())
        return it->second.get();
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey);
    if (!set->IsValid() || !set->Open())
        set.reset();
    else
        set->ctClientDataSet1->SetLogChanges(false);
    return FDocumentTables.emplace(tableKey, std::move(set)).first->second.get();
}

// Fills FKs and FBs with an account at index 0 and its three analytics at 1 to 3. A nonzero row is
// looked up in the document's table part, otherwise the header is used. False means the table was
// opened but the record is not there; a table that cannot be opened gives true with zeros. On
// success the table stays on the record found, and DescribeOperation uses that for bank
// statements.
bool TR8000RepForm::ReadAccountPair(const QString& kind, int document, int row)
{
    std::fill(std::begin(FKs), std::end(FKs), 0);
    std::fill(std::begin(FBs), std::end(FBs), 0);
    // The field names are composed from the position and the side, for instance "_IDANL2KS_". A
    // table without the account field leaves that side at zero. For table rows a missing account
    // also skips its analytics, so analytics are not kept without the account that gives them
    // meaning.
    const auto read = [](TDnDataSet& set, const char* account, const char* analytic, int* side, bool onlySet) {
        if (set.FieldNameByKey(QString::fromLatin1(account)).isEmpty())
            return;
        const int id = RefIdOf(set.GetFieldValue(QString::fromLatin1(account)));
        if (onlySet && id == 0)
            return;
        side[0] = id;
        for (int p = 1; p <= 3; ++p)
            side[p] = RefIdOf(set.GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(p).arg(QString::fromLatin1(analytic))));
    };
    if (row != 0) {
        TDnDataSet* rows = OpenDocumentTable(QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
        if (rows) {
            if (!rows->LocateRecord(QStringLiteral("_ID_"), cds::Value(row), true, cds::LocateDefault))
                return false;
            read(*rows, "_IDACCKS_", "KS", FKs, true);
            read(*rows, "_IDACCBS_", "BS", FBs, true);
        }
    } else {
        TDnDataSet* header = OpenDocumentTable(QStringLiteral("ДОКУМЕНТ.") + kind);
        if (header) {
            if (!header->LocateRecord(QStringLiteral("_CONNECT_"), cds::Value(document), true, cds::LocateDefault))
                return false;
            read(*header, "_IDACCKS_", "KS", FKs, false);
            read(*header, "_IDACCBS_", "BS", FBs, false);
        }
    }
    return true;
}

// An analytic's id means nothing by itself: the account and the position decide which book it
// belongs to. A zero or unknown id gives an empty name.
QString TR8000RepForm::AnalyticName(int account, int position, int value)
{
    if (value == 0)
        return {};
    return BookNames(AnalyticBook(account, position)).value(value);
}

// The code is trimmed, so the prefix tests for "60" and "91" are not disturbed by blanks stored
// around it.
QString TR8000RepForm::AccountCode(int account)
{
    return BookColumn(kBookChart, QStringLiteral("_CODE_")).value(account).toString().trimmed();
}

QString TR8000RepForm::AccountName(int account)
{
    return BookNames(kBookChart).value(account);
}

// Composes the text of one operation from the pair of accounts read by ReadAccountPair, with a
// branch for each group of document kinds. False makes the caller leave the entry out of the book,
// so it is returned for an unknown kind or an unreadable source and not for a name that is merely
// empty.
bool TR8000RepForm::DescribeOperation(int document, int row, QString& text, const QString& kind)
{
    text.clear();
    if (!FDocuments.contains(document))
        return false;
    if (!ReadAccountPair(kind, document, row))
        return false;
    const int ks = FKs[0], bs = FBs[0];
    if (kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ")) {
        TDnDataSet* header = OpenDocumentTable(QStringLiteral("ДОКУМЕНТ.АВАНСОВЫЙ_ОТЧЕТ"));
        if (!header || !header->LocateRecord(QStringLiteral("_CONNECT_"), cds::Value(document), true, cds::LocateDefault))
            return false;
        // The accountable person is taken from the header even when the entry belongs to a row,
        // because FBs then holds the account of that row. A header without the field leaves zeros
        // and the name stays empty.
        int balance[4] = {};
        if (!header->FieldNameByKey(QStringLiteral("_IDACCBS_")).isEmpty()) {
            balance[0] = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCBS_")));
            for (int p = 1; p <= 3; ++p)
                balance[p] = RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(p)));
        }
        text = QStringLiteral("Представлен авансовый отчет: ") + AnalyticName(balance[0], 1, balance[1])
               + QStringLiteral(", назначение аванса - ");
        if (AccountCode(ks).startsWith(QStringLiteral("60"))) {
            text += QStringLiteral("оплата поставщику ");
            for (int p = 1; p <= 3; ++p)
                if (FKs[p] != 0)
                    AppendQuoted(text, p, AnalyticName(ks, p, FKs[p]));
        }
        text += AccountName(ks);
        return true;
    }
    if (kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_МПЗ")) {
        // Materials that do not go to an account starting with "91" were not sold, so they get the
        // fixed text about production. Goods skip this test and are described as a sale.
        if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") && !AccountCode(ks).startsWith(QStringLiteral("91"))) {
            text = QStringLiteral("Материалы переданы в производство.");
            return true;
        }
        text = QStringLiteral("Реализация товаров (работ, услуг) ");
        // The position of the party among the account's analytics varies, so it is looked up and
        // not assumed. An account without a party analytic is taken as a retail sale.
        if (const int party = AnalyticPosition(ks, kBookParties); party != 0) {
            const int contract = AnalyticPosition(ks, kBookContracts);
            text += QStringLiteral("покупателю ") + AnalyticName(ks, party, FKs[party]) + QStringLiteral(" по договору ")
                    + (contract != 0 ? AnalyticName(ks, contract, FKs[contract]) : QString()) + QLatin1Char('.');
        } else {
            text += QStringLiteral("в розницу.");
        }
        return true;
    }
    // With the option on, the basis written in the cash order replaces the list of analytics. If
    // the header is not found, the opening words alone remain and the entry is still kept.
    if (kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР") && FByBasis) {
        text = QStringLiteral("Выдача из кассы: ");
        TDnDataSet* header = OpenDocumentTable(QStringLiteral("ДОКУМЕНТ.") + kind);
        if (header && header->LocateRecord(QStringLiteral("_CONNECT_"), cds::Value(document), true, cds::LocateDefault))
            text += header->GetFieldValue(QStringLiteral("_OSNOVAN_")).toString().trimmed();
        return true;
    }
    if (kind == QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"))
        text = QStringLiteral("Поступление в кассу: ");
    else if (kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"))
        text = QStringLiteral("Выдача из кассы: ");
    else if (kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА")) {
        TDnDataSet* rows = OpenDocumentTable(QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
        if (!rows || rows->FieldNameByKey(QStringLiteral("_ISCREDIT_")).isEmpty())
            return false;
        // This relies on ReadAccountPair having just moved the same cached table to the row.
        // Without a row its current record belongs to some other entry, so the flag is not read
        // and the operation counts as a receipt.
        const bool out = row != 0 && rows->GetFieldValue(QStringLiteral("_ISCREDIT_")).toString().trimmed() == QStringLiteral("1");
        text = out ? QStringLiteral("Списание с р\\с : ") : QStringLiteral("Поступление на р\\с: ");
    } else if (kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"))
        text = QStringLiteral("Списание с р\\с : ");
    else
        return false;
    // The cash flow item sits on the balance side, unlike the names appended below from the
    // corresponding account. It is added when the account has such an analytic and a value is set
    // for it.
    if (const int item = AnalyticPosition(bs, kBookCashFlowItems); item >= 1 && item <= 3 && FBs[item] != 0)
        text += AnalyticName(bs, item, FBs[item]) + QStringLiteral(" - Аналитика платежа: ");
    for (int p = 1; p <= 3; ++p)
        if (FKs[p] != 0)
            AppendQuoted(text, p, AnalyticName(ks, p, FKs[p]));
    static const QStringList taxes = {QStringLiteral(" 68"), QStringLiteral(" 69"), QStringLiteral(" 69.02"), QStringLiteral(" 69.03")};
    // A payment to one of the tax accounts replaces the whole text built so far by the name of the
    // account. The test for a nonzero account keeps an operation without an account from matching
    // a code that was not found.
    for (const QString& code : taxes)
        if (ks != 0 && ks == AccountIdByCode(code)) {
            text = QStringLiteral("Уплата налогов - ") + kBookQuote + AccountName(ks) + kBookQuote;
            break;
        }
    text = text.trimmed() + QLatin1Char('.');
    return true;
}

// Copies FRows into the report table. A totals row leaves date, number and description empty,
// while the amounts are written for both kinds of row. The description is split over two columns
// by SplitIncomeBookText.
void TR8000RepForm::WriteRows()
{
    TDnDataSet& t = *ReportTable;
    t.ctClientDataSet1->SetLogChanges(false);
    for (const auto& [key, row] : FRows) {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_KVARTAL_"), cds::Value(key.Quarter), true);
        t.SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(key.Total), true);
        t.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(key.Document), true);
        t.SetFieldValue(QStringLiteral("_IDGRID_"), cds::Value(key.Row), true);
        if (key.Total == 0) {
            t.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(row.Doc.Date), true);
            t.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(row.Doc.Number), true);
            QString first, second;
            SplitIncomeBookText(row.Text, first, second);
            t.SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(first), true);
            t.SetFieldValue(QStringLiteral("_DOCDESCR1_"), cds::Value(second), true);
        }
        const TIncomeBookAmounts& s = row.Sums;
        t.SetFieldValue(QStringLiteral("_DOHOD_"), cds::Value(AmountText(s.Income)), true);
        t.SetFieldValue(QStringLiteral("_DOHODNU_"), cds::Value(AmountText(s.IncomeForTax)), true);
        t.SetFieldValue(QStringLiteral("_DOHODENVD_"), cds::Value(AmountText(s.ImputedIncome)), true);
        t.SetFieldValue(QStringLiteral("_RASHOD_"), cds::Value(AmountText(s.Expenses)), true);
        t.SetFieldValue(QStringLiteral("_RASHODNU_"), cds::Value(AmountText(s.ExpensesForTax)), true);
        t.SetFieldValue(QStringLiteral("_NDS_"), cds::Value(RoundByFactor(100, s.Vat)), true);
        t.Post();
    }
}

// ---- section II ----

void TR8000RepForm::CreateFixedAssetTable()
{
    // The set borrows the key of the report table, but its fields are replaced in memory by the
    // list below. The index puts an asset's rows by name and then by "_COLKVR_", which is 4 less
    // the number of quarters charged, so an asset first charged in an earlier quarter comes first.
    FAssets = std::make_unique<TDnDataSet>(nullptr, ReportTable->TableKey, -1);
    cds::FieldDefs defs = {{QStringLiteral("IDOS_"), cds::FieldType::Integer},   {QStringLiteral("NAMEOS_"), cds::FieldType::String, 100},
                           {QStringLiteral("DATEOPL_"), cds::FieldType::String, 100}, {QStringLiteral("DATEEX_"), cds::FieldType::Date},
                           {QStringLiteral("SUMPS_"), cds::FieldType::Float},    {QStringLiteral("SROKPI_"), cds::FieldType::Integer},
                           {QStringLiteral("SUMOST_"), cds::FieldType::Float},   {QStringLiteral("COLKV_"), cds::FieldType::Integer},
                           {QStringLiteral("DOLPER_"), cds::FieldType::Float},   {QStringLiteral("DOLKV_"), cds::FieldType::Float},
                           {QStringLiteral("SUMKV_"), cds::FieldType::Float},    {QStringLiteral("SUMPER_"), cds::FieldType::Float},
                           {QStringLiteral("SUMBPER_"), cds::FieldType::Float},  {QStringLiteral("SUMNOT_"), cds::FieldType::Float},
                           {QStringLiteral("DATEVIB_"), cds::FieldType::Date},   {QStringLiteral("COLKVR_"), cds::FieldType::Float}};
    if (!RebuildTableInMemory(*FAssets, defs, QStringLiteral("NAMEOS_;COLKVR_")))
        throw EDnError(QStringLiteral("Таблица расходов на основные средства не создается."));
}

// Combines three sources per asset: the balances of the expense accounts, the payments and the
// register card restored to the end date. Until CreateFixedAssetTable is reached FAssets stays
// null, so an early return hands the report no asset table at all.
bool TR8000RepForm::FillFixedAssetExpenses()
{
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    const int u0702 = AccountIdByCode(QStringLiteral("У07.02"));
    const int u02 = AccountIdByCode(QStringLiteral("У02"));
    if (u0702 == 0 || u02 == 0)
        return true;   // no section II: the fill prints its empty frame
    TBookkeepingTotals totals(this);
    totals.Quiet = true;
    totals.ClearParams();
    if (totals.Account)
        totals.Account->SetAccountId(u02);
    totals.LegalEntityId = entity;
    totals.PeriodStart = QDate(EndDate.year(), 1, 1);
    totals.PeriodEnd = EndDate;
    totals.CalculateTotals(false, false);
    TDnDataSet* balances = totals.MainDataSet;
    if (!balances || !balances->ctClientDataSet1 || !balances->ctClientDataSet1->Active())
        return true;
    // The walk at the end detects a new asset by comparing neighbouring rows, so rows of one asset
    // have to stand together; the order by asset first ensures that.
    balances->SetIndexFields(QStringLiteral("_IDANL1_;IDACC_"));

    // The payments: entries debiting "У07.02" up to the end, by asset and date.
    Entries = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    TDnDataSet& e = *Entries;
    if (!e.IsValid())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    // There is no lower date limit, because a payment of an earlier year still counts for an asset
    // accepted before the transition to the simplified system.
    e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), entity));
    e.AddCondition(e.IdTerm(QStringLiteral("IDACCDT_"), u0702));
    e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(EndDate), QStringLiteral("<="));
    if (!e.Open())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    if (e.RecordCount() == 0)
        return true;
    struct TPayment
    {
        QDate Date;
        QString Descr;
        double Sum = 0;
    };
    std::map<int, std::vector<TPayment>> payments;
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next())
        payments[EntryId(QStringLiteral("_IDANL3DT_"))].push_back({DateOf(e, QStringLiteral("_DOCDATE_")),
                                                                   e.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                                                                   e.GetFieldValue(QStringLiteral("_SUM_")).toDouble()});
    // The first payment that counts creates the asset's row, so the list has to run by date. The
    // stable sort keeps payments of one day in the order they were read.
    for (auto& [asset, list] : payments)
        std::stable_sort(list.begin(), list.end(), [](const TPayment& a, const TPayment& b) { return a.Date < b.Date; });

    // The register's cards and their history over all cards, to restore a card to the end date.
    TRegister reg(nullptr, false, false, QStringLiteral("РЕГИСТР.ОС"));
    TRegisterOSOb history(nullptr, false, false, -1, QStringLiteral("РЕГИСТР.ОС"));
    if (!reg.Valid)
        throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
    reg.AddCondition(reg.MainDataSet->IdTerm(QStringLiteral("IDURL_"), entity), true);
    if (!history.MainDataSet->Open() || !reg.MainDataSet->Open())
        throw EDnError(QStringLiteral("Регистр основных средств не открывается."));
    // The history has to be ordered by card and then by time, and attached to the register, before
    // RestoreCardState is called for a card.
    history.MainDataSet->SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    reg.History = history.MainDataSet;
    TDnDataSet* cards = reg.MainDataSet;
    cards->ctClientDataSet1->SetLogChanges(false);

    // A missing or zero date becomes an invalid one, which the checks below read as having no
    // transition date.
    const QDate transition = [&] {
        const QDate d = BookColumn(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("_USNDATEP_")).value(entity).toDate();
        return d.isValid() && !IsZeroDate(d) ? d : QDate();
    }();
    const QString assetBook = QStringLiteral("СПРАВОЧНИК.ОС");
    const QHash<int, QString>& names = BookNames(assetBook);
    const QHash<int, cds::Value>& codes = BookColumn(assetBook, QStringLiteral("_CODE_"));
    const QHash<int, cds::Value>& lives = BookColumn(assetBook, QStringLiteral("_SROKPI_"));
    const QHash<int, cds::Value>& caps = BookColumn(assetBook, QStringLiteral("_SUMNUPS_"));
    const bool fourth = QuarterOf(EndDate) == 4;
    CreateFixedAssetTable();
    TDnDataSet& t = *FAssets;

    // Writes the row of one asset. It does nothing without a name, a payment or a register card.
    // The card is restored to the end date before its dates and residual value are read, since the
    // current state may include later changes.
    const auto writeAsset = [&](int asset, double opening, double yearFigure) {
        if (!names.contains(asset) || !payments.count(asset))
            return;
        if (!cards->LocateRecord(QStringLiteral("_IDNOM_"), cds::Value(asset), true, cds::LocateDefault))
            return;
        reg.RestoreCardState(EndDate, QString(), true);
        const QDate accepted = DateOf(*cards, QStringLiteral("_DOCDATE0_"));
        const QDate inUse = DateOf(*cards, QStringLiteral("_DOCDATE1_"));
        const QDate gone = DateOf(*cards, QStringLiteral("_DOCDATE5_"));
        const QString name = names.value(asset) + QStringLiteral(", инв.N ") + codes.value(asset).toString().trimmed();
        // Without a transition date every asset counts as acquired after it.
        const bool before = transition.isValid() && accepted.isValid() && accepted < transition;
        // Useful life and residual value matter only for assets accepted before the transition;
        // the others get 0 for both and are charged at 100 percent within the year.
        const int life = before ? UsefulLifeYears(lives.value(asset).toInt()) : 0;
        const double residual = before ? cards->GetFieldValue(QStringLiteral("_SUMNUOS_")).toDouble() : 0.0;
        const double cap = caps.value(asset).toDouble();
        double cost = 0;
        int share = 0;
        bool made = false;
        for (const TPayment& p : payments[asset]) {
            const QDate paid = AssetPaymentDate(p.Date, p.Descr, transition);
            // Charging starts when the asset is both paid for and in use, so the later of the two
            // dates counts.
            const QDate reference = inUse.isValid() && inUse > paid ? inUse : paid;
            int m = 0;
            // m is the number of quarters over which the year's share is spread. Paid on 10
            // February and in use from 5 May gives quarter 2 and m = 5 - 2 = 3. An asset from an
            // earlier year is charged over all 4 quarters if it was accepted before the
            // transition, and is passed over otherwise.
            if (reference.year() < EndDate.year()) {
                if (!before)
                    continue;
                m = 4;
            } else {
                m = 5 - QuarterOf(reference);
            }
            const QString paidText = paid.toString(QStringLiteral("dd.MM.yyyy"));
            if (!made) {
                made = true;
                cost = p.Sum;
                share = before ? PreTransitionShare(life, EndDate.year(), transition.year()) : 100;
                t.Insert();
                t.SetFieldValue(QStringLiteral("_IDOS_"), cds::Value(asset), true);
                t.SetFieldValue(QStringLiteral("_NAMEOS_"), cds::Value(name.left(100)), true);
                t.SetFieldValue(QStringLiteral("_DATEOPL_"), cds::Value(paidText), true);
                if (inUse.isValid())
                    t.SetFieldValue(QStringLiteral("_DATEEX_"), cds::Value(inUse), true);
                t.SetFieldValue(QStringLiteral("_SROKPI_"), cds::Value(life), true);
                t.SetFieldValue(QStringLiteral("_COLKV_"), cds::Value(m), true);
                t.SetFieldValue(QStringLiteral("_COLKVR_"), cds::Value(double(4 - m)), true);
                t.SetFieldValue(QStringLiteral("_DOLPER_"), cds::Value(double(share)), true);
                // The year's percentage divided by the quarters charged: 100 over 3 quarters gives
                // 33.33. For quarters 1 to 4 m lies between 4 and 1, so the divisor is not zero.
                t.SetFieldValue(QStringLiteral("_DOLKV_"), cds::Value(RoundByFactor(100, double(share) / m)), true);
                t.SetFieldValue(QStringLiteral("_SUMBPER_"), cds::Value(RoundByFactor(100, opening)), true);
                if (before)
                    t.SetFieldValue(QStringLiteral("_SUMNOT_"), cds::Value(RoundByFactor(100, std::max(0.0, residual - yearFigure - opening))), true);
                if (gone.isValid())
                    t.SetFieldValue(QStringLiteral("_DATEVIB_"), cds::Value(gone), true);
            } else {
                // Edits the row made by the first payment, which is still the current record
                // because nothing else moves in this table meanwhile. Another date is added on a
                // new line only if it gives the same number of quarters and is not listed yet.
                // Eight dates take 94 characters; a ninth would be cut at 100.
                t.Edit();
                const QString dates = t.GetFieldValue(QStringLiteral("_DATEOPL_")).toString();
                if (t.GetFieldValue(QStringLiteral("_COLKV_")).toInt() == m && !dates.contains(paidText))
                    t.SetFieldValue(QStringLiteral("_DATEOPL_"), cds::Value((dates.trimmed() + QStringLiteral("\r\n") + paidText).left(100)), true);
            }
            // An asset without a cap of its initial cost keeps its cost whole.
            t.SetFieldValue(QStringLiteral("_SUMPS_"), cds::Value(cap > 0 ? std::min(cost, cap) : cost), true);
            // With a cost of 120000, a share of 50 percent and 4 quarters this gives 120000 / 4 *
            // 50 / 100 = 15000 per quarter. The year's figure, written only for a period ending in
            // the fourth quarter, is 50 * 120000 / 100 = 60000.
            t.SetFieldValue(QStringLiteral("_SUMKV_"), cds::Value(RoundByFactor(100, cost / m * share / 100)), true);
            if (fourth)
                t.SetFieldValue(QStringLiteral("_SUMPER_"), cds::Value(RoundByFactor(100, share * cost / 100)), true);
            // The residual value is reduced in proportion to the paid part of the initial cost and
            // cannot exceed itself: 80000 with 50000 paid out of 100000 gives 40000. A zero
            // residual value leaves the column empty.
            if (residual != 0)
                t.SetFieldValue(QStringLiteral("_SUMOST_"), cds::Value(cap > 0 ? std::min(residual, residual * cost / cap) : residual), true);
            t.Post();
        }
    };

    const int count = balances->RecordCount();
    int number = 0, current = 0;
    double opening = 0, yearFigure = 0;
    const int u0201 = AccountIdByCode(QStringLiteral("У02.01")), u0204 = AccountIdByCode(QStringLiteral("У02.04"));
    for (balances->First(); !balances->ctClientDataSet1->Eof(); balances->ctClientDataSet1->Next()) {
        // An interruption leaves at once, without writing the asset whose balances are still being
        // added up.
        if (!ShowWalkProgress(*this, QStringLiteral("Раздел 2 - "), ++number, count))
            return false;
        const int account = RefIdOf(balances->GetFieldValue(QStringLiteral("_IDACC_")));
        const int asset = RefIdOf(balances->GetFieldValue(QStringLiteral("_IDANL1_")));
        // An account code that was not found has id 0 and would match a balance row without an
        // account, hence the separate test for zero. Rows without an asset are passed over as
        // well.
        if ((account != u0201 && account != u0204) || account == 0 || asset == 0)
            continue;
        // A change of asset closes the previous one: its row is written and the sums start again
        // from zero. Zero in current means that no asset has been met yet.
        if (asset != current && current != 0) {
            writeAsset(current, opening, yearFigure);
            opening = yearFigure = 0;
        }
        current = asset;
        opening += balances->GetFieldValue(QStringLiteral("_RSALDOBDT_")).toDouble();
        if (fourth)
            yearFigure = opening + balances->GetFieldValue(QStringLiteral("_ROBOROTDT_")).toDouble();
    }
    // The loop writes an asset when the next one begins, so the last one has to be written here.
    if (current != 0)
        writeAsset(current, opening, yearFigure);
    return true;
}

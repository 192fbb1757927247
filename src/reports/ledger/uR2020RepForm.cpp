/*
 * Fills ReportTable for the purchase and sales books with their additional sheets, or for the
 * invoice registers and the invoice journal, and has the report built from it. The run copies the
 * settings into fields, opens the document journal for the dates and the legal entity, and passes
 * each posted document through AddDocument to the row method of the current mode. Additional
 * sheets need two passes: the first writes the sheet rows and collects the corrected tax periods
 * in Periods, the second walks the journal again and adds total rows for those periods. The index
 * given to ReportTable at the start and the key values searched by the row methods belong together
 * and must be changed together.
 */
#include "reports/ledger/uR2020RepForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uVatBookLine.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/console/uAppConsole.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace uR2020RepForm {

const QString kBookReport = QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ");
// Both the caption of the combo box item and the value FOption is compared with, so the two can't
// drift apart.
const QString kCorrected = QStringLiteral("Корректируемый");
const QString kNothing = QStringLiteral("Документы для выгрузки отсутствуют");
const QString kInterrupted = QStringLiteral("Операция прервана");
// Periods are stored as text in this format and parsed back with it, so both directions have to
// use the same constant.
const QString kPeriodFormat = QStringLiteral("dd.MM.yyyy");

QString TextOf(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

double NumberOf(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Turns a null, invalid or zero date into an invalid QDate, so callers need just one isValid test.
QDate DateOf(const cds::Value& v)
{
    const QDate d = v.toDate();
    return d.isValid() && !IsZeroDate(d) ? d : QDate();
}

// A number right-aligned in 12 characters (a longer one keeps its first 12).
QString Aligned(const QString& number)
{
    return PadLeft(number.trimmed().left(12), 12, QStringLiteral(" "));
}

// The buttons are created in the order of the items, and CheckedIndex and Check count them in that
// order. The position of an item in the list is therefore the index the run works with.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], group);
        r->setObjectName(QString::fromLatin1(name) + QString::number(i));
        layout->addWidget(r);
    }
    return group;
}

// With no button ticked the answer is 0, the same as for the first item.
int CheckedIndex(const QGroupBox* group)
{
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i;
    return 0;
}

// An index outside the group is ignored and the present choice stays.
void Check(QGroupBox* group, int index)
{
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    if (index >= 0 && index < radios.size())
        radios[index]->setChecked(true);
}

// The order is tied to the values arrays in AddInvoiceRegisterRow and AddInvoiceJournalRow, which
// are written by position over these eight names.
const char* const kRateColumns[] = {"_SUMFREE18_", "_SUMNDS18_", "_SUMFREE10_", "_SUMNDS10_",
                                    "_SUMFREED_",  "_SUMNDSD_",  "_SUMFREE0_",  "_SUMFREE_"};

}  // namespace uR2020RepForm

using namespace uR2020RepForm;

TR2020RepForm::TR2020RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2020RepForm::~TR2020RepForm() = default;

void TR2020RepForm::FormCreate()
{
    // Book mode is also the choice without a report or with an empty report key; another key
    // switches the form to the invoice registers. The key is read here once, before a run replaces
    // it for a while.
    FBookMode = !Report || Report->ReportKey.isEmpty() || Report->ReportKey == kBookReport;
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    cmdReset->setVisible(false);
    cmdOpenShowRef->setVisible(false);
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());

    ctPanelBook = new QFrame(ctPanelMain);
    ctPanelBook->setObjectName(QStringLiteral("ctPanelBook"));
    auto* book = new QHBoxLayout(ctPanelBook);
    book->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the purchase book and 1 the sales book; the run and the idle handler test these
    // numbers.
    ctRadioGroupBook = RadioGroup(ctPanelBook, "ctRadioGroupBook", QStringLiteral(" Вариант отчета "),
                                  {QStringLiteral("Книга покупок"), QStringLiteral("Книга продаж")});
    // The order fixes the variant numbers used by the run: 0 whole book, 1 additional sheets, 2
    // ordinary rows, 3 advance rows.
    ctRadioGroupVariant = RadioGroup(ctPanelBook, "ctRadioGroupVariant", QStringLiteral(" Вид отчета "),
                                     {QStringLiteral("Полная книга"), QStringLiteral("Дополнительные листы"), QStringLiteral("Только обычные"),
                                      QStringLiteral("Только авансовые (сторно)")});
    book->addWidget(ctRadioGroupBook);
    book->addWidget(ctRadioGroupVariant);

    // Index 0 is received invoices, 1 issued ones and 2 the journal with both, as
    // IsRegisterDocument reads them.
    ctRadioGroupReestr = RadioGroup(ctPanelMain, "ctRadioGroupReestr", QStringLiteral(" Вариант отчета "),
                                    {QStringLiteral("Счета - фактуры полученные"), QStringLiteral("Счета - фактуры выданные"),
                                     QStringLiteral("Журнал счетов-фактур")});

    ctPanelDLOptions = new QFrame(ctPanelMain);
    ctPanelDLOptions->setObjectName(QStringLiteral("ctPanelDLOptions"));
    auto* options = new QHBoxLayout(ctPanelDLOptions);
    options->setContentsMargins(0, 0, 0, 0);
    auto* optionsLabel = new QLabel(QStringLiteral("Период формирования отчета:"), ctPanelDLOptions);
    optionsLabel->setObjectName(QStringLiteral("ctLabelOptions"));
    ctComboBoxOptions = new QComboBox(ctPanelDLOptions);
    ctComboBoxOptions->setObjectName(QStringLiteral("ctComboBoxOptions"));
    ctComboBoxOptions->addItems({QStringLiteral("Текущий"), kCorrected});
    options->addWidget(optionsLabel);
    options->addWidget(ctComboBoxOptions, 1);

    ctPanelKAG = new QFrame(ctPanelMain);
    ctPanelKAG->setObjectName(QStringLiteral("ctPanelKAG"));
    auto* kag = new QHBoxLayout(ctPanelKAG);
    kag->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameKAG = new TRefChoiceFrame(ctPanelKAG);
    ctRefChoiceFrameKAG->setObjectName(QStringLiteral("ctRefChoiceFrameKAG"));
    ctRefChoiceFrameKAG->ctLabel->setText(QStringLiteral("Конрагент:"));
    ctRefChoiceFrameKAG->RefTableKey = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // The counterparty box is bound to the parameter record only when the record is ready;
    // otherwise it stays unbound.
    if (ParamRecordReady(ParamRecord)) {
        ctRefChoiceFrameKAG->SetDataSource(ParamRecord, QStringLiteral("IDKAG_"));
        ctRefChoiceFrameKAG->Init();
    }
    kag->addWidget(ctRefChoiceFrameKAG);

    ctPanelSort = new QFrame(ctPanelMain);
    ctPanelSort->setObjectName(QStringLiteral("ctPanelSort"));
    auto* sort = new QHBoxLayout(ctPanelSort);
    sort->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxSort = new QCheckBox(QStringLiteral("Сортировка по с/ф поставщика"), ctPanelSort);
    ctDBCheckBoxSort->setObjectName(QStringLiteral("ctDBCheckBoxSort"));
    sort->addWidget(ctDBCheckBoxSort);
    // The stored value is loaded before the signal is connected, so loading does not write the
    // setting back.
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSort, QStringLiteral("_SORTBP_")}});
    connect(ctDBCheckBoxSort, &QCheckBox::toggled, this,
            [this] { StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSort, QStringLiteral("_SORTBP_")}}); });

    if (main) {
        for (QWidget* w : {static_cast<QWidget*>(ctPanelBook), static_cast<QWidget*>(ctRadioGroupReestr),
                           static_cast<QWidget*>(ctPanelDLOptions), static_cast<QWidget*>(ctPanelKAG),
                           static_cast<QWidget*>(ctPanelSort)})
            main->addWidget(w);
        main->addStretch(1);
    }
    // Both groups exist in either mode and just one is shown, so the index methods can be called
    // without checking the mode.
    ctPanelBook->setVisible(FBookMode);
    ctRadioGroupReestr->setVisible(!FBookMode);
    SetBookIndex(0);
    SetVariantIndex(0);
    SetReestrIndex(0);
    ctComboBoxOptions->setCurrentIndex(0);
    Periods.clear();
    // Sets the visibility of the panels at once, without waiting for the first idle call.
    ApplicationEvents1Idle();
}

int TR2020RepForm::BookIndex() const { return CheckedIndex(ctRadioGroupBook); }
void TR2020RepForm::SetBookIndex(int index) { Check(ctRadioGroupBook, index); }
int TR2020RepForm::VariantIndex() const { return CheckedIndex(ctRadioGroupVariant); }
void TR2020RepForm::SetVariantIndex(int index) { Check(ctRadioGroupVariant, index); }
int TR2020RepForm::ReestrIndex() const { return CheckedIndex(ctRadioGroupReestr); }
void TR2020RepForm::SetReestrIndex(int index) { Check(ctRadioGroupReestr, index); }

void TR2020RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    // The handler stops here as long as the form's own panels have not been built.
    if (!ctPanelBook)
        return;
    const bool sheets = FBookMode && VariantIndex() == 1;
    ctPanelDLOptions->setVisible(sheets);
    // The sort box belongs to the purchase book and the register of received invoices, both of
    // which have index 0 in their group.
    ctPanelSort->setVisible(FBookMode ? BookIndex() == 0 : ReestrIndex() == 0);
    // Additional sheets are made for all counterparties, so the choice is hidden; the run clears
    // FCounterparty to match.
    ctPanelKAG->setVisible(!sheets);
    if (Running || !ParamRecordReady(ParamRecord))
        return;
    // "Отчет" needs a legal entity and both dates.
    const bool entity = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_"))) != 0;
    // An empty date box can still hold the blanks and dots of its mask. Both are removed before
    // the test, so "  .  .    " counts as empty.
    const bool dates = !QString(ctDBEditBDate->text()).remove(QLatin1Char(' ')).remove(QLatin1Char('.')).isEmpty() &&
                       !QString(ctDBEditEDate->text()).remove(QLatin1Char(' ')).remove(QLatin1Char('.')).isEmpty();
    // Comes after the base handler, so this test has the last word on the button.
    HoldReportDisabled = !(entity && dates);
    cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2020RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// ---- tax periods ----------------------------------------------------------------------------

QDate TR2020RepForm::TaxPeriodEnd(const QDate& d) const
{
    // An invalid date is handed back unchanged, and callers test isValid before storing it.
    if (!d.isValid())
        return d;
    if (!Quarterly)
        return QDate(d.year(), d.month(), d.daysInMonth());
    // Rounds the month up to the last one of its quarter: for May (5 - 1) / 3 + 1 = 2 and 2 * 3 =
    // 6, so 10.05.2024 gives 30.06.2024. With monthly periods the same date gives 31.05.2024.
    const int month = ((d.month() - 1) / 3 + 1) * 3;
    return QDate(d.year(), month, QDate(d.year(), month, 1).daysInMonth());
}

QDate TR2020RepForm::TaxPeriodStart(const QDate& d) const
{
    if (!d.isValid())
        return d;
    if (!Quarterly)
        return QDate(d.year(), d.month(), 1);
    // Rounds the month down to the first one of its quarter: for May ((5 - 1) / 3) * 3 + 1 = 4, so
    // 10.05.2024 gives 01.04.2024.
    return QDate(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1);
}

// Keeps Periods free of duplicates and in date order; AddCorrectedPeriods relies on this when it
// takes the first and the last item as the limits of its journal.
void TR2020RepForm::RememberPeriod(const QDate& d)
{
    const QString text = d.toString(kPeriodFormat);
    if (!Periods.contains(text)) {
        Periods << text;
        // Sorted by date, not by text.
        std::sort(Periods.begin(), Periods.end(), [](const QString& a, const QString& b) {
            // As text "30.06.2024" would come before "31.03.2024"; parsed as dates March comes
            // first.
            return QDate::fromString(a, kPeriodFormat) < QDate::fromString(b, kPeriodFormat);
        });
    }
}

// ---- the run --------------------------------------------------------------------------------

int TR2020RepForm::IdOfKind(const QString& table, const QString& kind)
{
    // Searches the elements of the reference, not its groups, for the given kind. The result is 0
    // when the table can't be opened or has no such kind.
    TDnDataSet set(nullptr, table);
    set.AddCondition(QStringLiteral("ELEMENT_='1'"), true);
    if (!set.IsReady || !set.Open() || !set.LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), false, cds::LocateDefault))
        return 0;
    return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
}

// Opens the journal for one legal entity and a range of dates that includes both ends. An invalid
// begin or end leaves that side open. Both passes of a run use it, so reopening replaces the
// records of the first pass.
bool TR2020RepForm::OpenJournal(const QDate& begin, const QDate& end, const QString& extraTerm)
{
    TDnDataSet* j = FJournal->MainDataSet;
    // Books select by the date of the document, registers by the date of the invoice.
    const QString dateKey = FBookMode ? QStringLiteral("_DOCDATE_") : QStringLiteral("_SFDATE_");
    j->AddCondition(QString(), true);
    // The dates go in as bound values.
    if (begin.isValid())
        j->AddFieldCondition(dateKey, cds::Value(begin), QStringLiteral(">="));
    if (end.isValid())
        j->AddFieldCondition(dateKey, cds::Value(end), QStringLiteral("<="));
    if (!extraTerm.isEmpty())
        j->AddCondition(extraTerm);
    j->AddCondition(j->IdTerm(QStringLiteral("IDURL_"), FLegalEntity));
    if (!j->Open())
        return false;
    // Fixes the order of the walk, by date and then number, and with it the order in which the row
    // methods get the documents.
    j->SetIndexFields(QStringLiteral("_DOCDATE_;DOCNUM_"));
    return true;
}

void TR2020RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    TCustomReportForm::cmdGetReportExecute();
    // The parameter record is posted and its updates applied before the values are read, so the
    // run uses what was just entered on the form.
    ParamRecord->Post();
    ParamRecord->ApplyUpdates(false);
    ParamRecord->FreeLookupDataSets();
    if (IsDateRangeWrong() || !Report || !ReportTable)
        return;
    TAppConsole* console = AppConsole();
    FBegin = DateOf(ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")));
    FEnd = DateOf(ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")));
    FLegalEntity = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    FCounterparty = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDKAG_")));
    FJournalId = FSheetKindId = 0;
    FOption.clear();
    // Tax periods are quarters when the option of the legal entity is "1", and months otherwise,
    // also without a console. This has to be set before the first call of TaxPeriodEnd or
    // TaxPeriodStart.
    Quarterly = console && TextOf(console->LegalEntityOptionByKey(FLegalEntity, QStringLiteral("_ISKPPKV_"))) == QLatin1String("1");
    Periods.clear();
    // Variants 0 and 1 take ordinary and advance rows, 2 just ordinary ones and 3 just advance
    // ones. Registers run as variant 0, so nothing is left out there.
    const int variant = FBookMode ? VariantIndex() : 0;
    FAdditional = FBookMode && variant == 1;
    FOrdinary = variant <= 2;
    FAdvance = variant <= 1 || variant == 3;
    // A counterparty chosen earlier may still be in the parameter record while its box is hidden,
    // and must not filter the sheets.
    if (FAdditional)
        FCounterparty = 0;
    QString journalKey, sheetKind, elementKey;
    if (FBookMode) {
        const bool purchase = BookIndex() == 0;
        journalKey = purchase ? QStringLiteral("ЖУРНАЛ.КНИГА_ПОКУПОК") : QStringLiteral("ЖУРНАЛ.КНИГА_ПРОДАЖ");
        elementKey = purchase ? QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК") : QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ");
        sheetKind = purchase ? QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ") : QStringLiteral("КНИГА_ПРОДАЖ_ДОП_ЛИСТ");
    } else {
        const int r = ReestrIndex();
        elementKey = r == 0 ? QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК") : r == 1 ? QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ") : QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ");
    }
    if (FAdditional)
        FOption = ctComboBoxOptions->currentText();
    QString index;
    // The leading date depends on the option: AddPeriodTotalRows searches by _OFDATE_ for the
    // corrected period and by _DLDATE_ for the current one. The five purchase book fields are the
    // key by which AddBookRows merges rows. The remaining modes insert rows without a search and
    // need no index.
    if (FAdditional)
        index = FOption == kCorrected ? QStringLiteral("_OFDATE_;TYPE_") : QStringLiteral("_DLDATE_;TYPE_");
    else if (FBookMode && BookIndex() == 0)
        index = QStringLiteral("_IDKAG_;SFPNUM_;SFPDATE_;SFTYPE_;ISSTORNO_");
    if (!OpenReportTableAfresh(*ReportTable, index))
        return;
    if (FBookMode) {
        // Both ids are needed before the journal is opened: one selects the documents of the book,
        // the other tells its additional sheets from ordinary documents.
        FJournalId = IdOfKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), journalKey);
        FSheetKindId = IdOfKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), sheetKind);
    }

    // The element key picks the template and the fill step; the report's own key comes back after
    // the run, and the journal of documents goes, however the run ends.
    const QString reportKey = Report->ReportKey;
    const auto cleanUp = qScopeGuard([this, reportKey] {
        if (Report) {
            Report->ReportKey = reportKey;
            Report->ReportText2.clear();
        }
        FJournal.reset();
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
    });
    Report->ReportKey = elementKey;
    FJournal = std::make_unique<TJournalDoc>(nullptr, QString());
    if (!FJournal->MainDataSet)
        return;
    QDate begin = FBegin, end = FEnd;
    QString term;
    // Sheets that correct the chosen period are looked for after its end, without an upper limit:
    // for a period up to 31.03 the walk starts at 01.04. AddBookRows then keeps the rows whose
    // corrected date lies inside the period.
    if (FAdditional && FOption == kCorrected) {
        begin = FEnd.addDays(1);
        end = QDate();
    }
    // Additional sheets are chosen by document kind, a whole book by its link to the book's
    // journal. Registers get no extra term, and IsRegisterDocument sorts out the kinds during the
    // walk.
    if (FBookMode)
        term = FAdditional ? FJournal->MainDataSet->IdTerm(QStringLiteral("IDCODE_"), FSheetKindId)
                           : FJournal->MainDataSet->IdTerm(QStringLiteral("CONNECT_"), FJournalId);
    if (!OpenJournal(begin, end, term))
        return;
    TDnDataSet* j = FJournal->MainDataSet;
    if (j->RecordCount() == 0) {
        ShowMessageBoxStr(kNothing, kInterrupted, MB_ICONERROR);
        return;
    }
    // First pass.
    const int count = j->RecordCount();
    int number = 0;
    for (j->First(); !j->ctClientDataSet1->Eof(); j->Next()) {
        // A false result ends the run without a report; the scope guard still restores the key and
        // drops the journal.
        if (!ShowWalkProgress(*this, QStringLiteral("Выполнено - "), ++number, count))
            return;
        // Documents marked as deleted and documents not posted stay out of the report. The second
        // pass applies the same test.
        if (TextOf(j->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1") ||
            TextOf(j->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("1"))
            continue;
        const int kind = RefIdOf(j->GetFieldValue(QStringLiteral("_IDCODE_")));
        // Additional sheets are linked to the same book but have their own variant, so the plain
        // book leaves them out.
        if (FBookMode && !FAdditional && kind == FSheetKindId)
            continue;
        // In register mode this call also sets FRowType, which AddInvoiceJournalRow reads, so it
        // has to run just before AddDocument.
        if (!IsRegisterDocument(*j))
            continue;
        AddDocument(kind, RefIdOf(j->GetFieldValue(QStringLiteral("_ID_"))), true);
    }
    if (FAdditional && ReportTable->RecordCount() > 0) {
        ReportTable->First();
        // With the corrected option the table is indexed by _OFDATE_ first, so its first record
        // holds the earliest sheet period. The total rows added next are dated with it, so it must
        // be read before them.
        FFirstSheetEnd = DateOf(ReportTable->GetFieldValue(QStringLiteral("_OFDATE_")));
        // Reuses and reopens the journal, which is possible only now that the first walk is over.
        // False means the walk was interrupted.
        if (!AddCorrectedPeriods())
            return;
        Report->ReportText2 = FOption;
    }
    // The journal may have had documents whose rows were all filtered out; this too ends with the
    // message and no report.
    if (ReportTable->RecordCount() == 0) {
        ShowMessageBoxStr(kNothing, kInterrupted, MB_ICONERROR);
        return;
    }
    Report->BuildReport(true);
}

// Lets through everything in book mode. For the registers it looks up the document's kind and
// accepts those of the chosen direction, or both for the invoice journal.
bool TR2020RepForm::IsRegisterDocument(TDnDataSet& journal)
{
    if (FBookMode)
        return true;
    // Reset for each document, so a rejected one does not keep the direction of the one before.
    // Received documents set 2 and issued ones 1.
    FRowType = 0;
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_ID_"), journal.GetFieldValue(QStringLiteral("_IDCODE_")), false, cds::LocateDefault))
        return false;
    const QString kind = TextOf(kinds->GetFieldValue(QStringLiteral("_KIND_")));
    const int r = ReestrIndex();
    static const QStringList received{QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ПОСТУПЛЕНИЕ_ОС"),
                                      QStringLiteral("СФ_ПОЛУЧЕННЫЙ")};
    static const QStringList issued{QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС"),
                                    QStringLiteral("СФ_ВЫДАННЫЙ")};
    if ((r == 0 || r == 2) && received.contains(kind)) {
        FRowType = 2;
        return true;
    }
    if ((r == 1 || r == 2) && issued.contains(kind)) {
        FRowType = 1;
        return true;
    }
    return false;
}

// Loads one document and passes it to the row method of the mode; the document is released on
// return. One that is not loaded or has no journal record adds nothing. The firstPass flag matters
// in book mode alone, where it separates sheet rows from period totals.
void TR2020RepForm::AddDocument(int kindId, int documentId, bool firstPass)
{
    std::unique_ptr<TDocument> d(TDocument::CreateByKindId(nullptr, kindId, documentId));
    if (!d || !d->Loaded || !d->JournalRecord || d->JournalRecord->RecordCount() == 0)
        return;
    if (FBookMode)
        firstPass ? AddBookRows(*d) : AddPeriodTotalRows(*d);
    else if (ReestrIndex() == 2)
        AddInvoiceJournalRow(*d);
    else
        AddInvoiceRegisterRow(*d);
}

// Adds the amounts of a document row to the current report row, which the caller has put into edit
// or insert state and posts afterwards. Empty fields count as 0, so the same code starts a new row
// and continues a merged one.
void TR2020RepForm::AddRowAmounts(TDnDataSet& row)
{
    TDnDataSet& t = *ReportTable;
    const double sum = NumberOf(row.GetFieldValue(QStringLiteral("_SUM_")));
    const double vat = NumberOf(row.GetFieldValue(QStringLiteral("_NDS_")));
    auto add = [&t](const QString& key, double v) {
        // Each sum is rounded to hundredths as it is added, which keeps binary fractions from
        // building up over many rows.
        t.SetFieldValue(key, cds::Value(RoundByFactor(100, NumberOf(t.GetFieldValue(key)) + v)));
    };
    // The document row keeps its sum without the tax and the report shows it with the tax: 120
    // already there plus a row of 50 with 10 tax gives 180.
    add(QStringLiteral("_SUM_"), sum + vat);
    add(QStringLiteral("_NDS_"), vat);
    for (const char* c : kRateColumns)
        add(QString::fromLatin1(c), NumberOf(row.GetFieldValue(QString::fromLatin1(c))));
}

// Writes the rows of one book document in the first pass. Rows are filtered by advance mark,
// corrected date and counterparty, then merged by invoice in the purchase book or inserted singly
// in the other cases.
void TR2020RepForm::AddBookRows(TDocument& d)
{
    const QDate sheet = TaxPeriodEnd(DateOf(d.JournalValue(QStringLiteral("_DOCDATE_"))));
    TDnDataSet* rows = d.Rows;
    if (!rows || rows->RecordCount() == 0)
        return;
    TDnDataSet& t = *ReportTable;
    // The index with the invoice key exists in this mode alone, so the search is limited to it.
    const bool merge = FBookMode && !FAdditional && BookIndex() == 0;
    const bool hasCorrections = rows->Columns.FindByName(QStringLiteral("ISCORECT_"));
    // Reads an optional column and gives a null value when the rows lack it. Column names are
    // checked without the leading underscore: "_GTD_" is looked for as "GTD_".
    auto text = [rows](const char* key) {
        const QString k = QString::fromLatin1(key);
        return rows->Columns.FindByName(k.mid(1)) ? rows->GetFieldValue(k) : cds::Value();
    };
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        const QString advance = TextOf(rows->GetFieldValue(QStringLiteral("_ISAVANS_")));
        // A mark that is neither "1" nor "0" passes in all variants, because each test names the
        // value it rejects.
        if ((!FAdvance && advance == QLatin1String("1")) || (!FOrdinary && advance == QLatin1String("0")))
            continue;
        const QDate corrected = DateOf(rows->GetFieldValue(QStringLiteral("_DLDATE_")));
        // Applies to the corrected option alone: the row must have a corrected date, and it must
        // lie within the chosen period, both ends included.
        if (FAdditional && FOption == kCorrected && (!corrected.isValid() || corrected < FBegin || corrected > FEnd))
            continue;
        // The _SFPDATE_ and _SFPNUM_ pair comes first; either one, when empty, is replaced on its
        // own by its _SFDATE_ or _SFNUM_ counterpart.
        QDate invoiceDate = DateOf(rows->GetFieldValue(QStringLiteral("_SFPDATE_")));
        if (!invoiceDate.isValid())
            invoiceDate = DateOf(rows->GetFieldValue(QStringLiteral("_SFDATE_")));
        QString invoiceNumber = TextOf(rows->GetFieldValue(QStringLiteral("_SFPNUM_")));
        if (invoiceNumber.isEmpty())
            invoiceNumber = TextOf(rows->GetFieldValue(QStringLiteral("_SFNUM_")));
        // Aligned before the search, since the stored key is aligned as well. Right alignment also
        // puts "7" before "15" in the index, where plain text would not.
        invoiceNumber = Aligned(invoiceNumber);
        const int counterparty = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
        if (FCounterparty != 0 && counterparty != FCounterparty)
            continue;
        const int kind = hasCorrections ? TextOf(rows->GetFieldValue(QStringLiteral("_ISCORECT_"))).toInt() : 0;
        const cds::Value storno = text("_ISSTORNO_");
        const QString stornoText = storno.isNull() ? QStringLiteral("0") : TextOf(storno);
        // The values must follow the order of the index fields. On a match the row just gains
        // amounts, and its other fields stay as the first document row set them.
        if (merge && t.FindKey({cds::Value(counterparty), cds::Value(invoiceNumber), invoiceDate.isValid() ? cds::Value(invoiceDate) : cds::Value(),
                                cds::Value(kind), cds::Value(stornoText)})) {
            t.Edit();
        } else {
            t.Insert();
            if (FAdditional) {
                // The corrected period is remembered here for the second pass. Type "1" marks a
                // sheet row and sorts after the "0" total row of the same date.
                const QDate period = TaxPeriodEnd(corrected);
                RememberPeriod(period);
                t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("1")));
                t.SetFieldValue(QStringLiteral("_DLDATE_"), period.isValid() ? cds::Value(period) : cds::Value());
                t.SetFieldValue(QStringLiteral("_OFDATE_"), sheet.isValid() ? cds::Value(sheet) : cds::Value());
            }
            // Copies the columns the document rows have and leaves the others unset in the report.
            for (const char* key : {"_ITEMDATE_", "_OPLDATE_", "_OPRDATE_", "_NUMISM_", "_DATEISM_", "_NUMCOR_", "_DATECOR_", "_NDSCODE_",
                                    "_PDNUM_", "_PDDATE_", "_SFDATE_", "_GTD_", "_COUNTRY_"}) {
                const cds::Value v = text(key);
                if (!v.isNull())
                    t.SetFieldValue(QString::fromLatin1(key), v);
            }
            t.SetFieldValue(QStringLiteral("_ISSTORNO_"), cds::Value(stornoText));
            t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(counterparty));
            t.SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(invoiceNumber));
            t.SetFieldValue(QStringLiteral("_SFPDATE_"), invoiceDate.isValid() ? cds::Value(invoiceDate) : cds::Value());
            t.SetFieldValue(QStringLiteral("_SFTYPE_"), cds::Value(kind));
            t.SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(Aligned(TextOf(rows->GetFieldValue(QStringLiteral("_SFNUM_"))))));
        }
        AddRowAmounts(*rows);
        t.Post();
    }
}

// The second pass: totals the amounts of the periods that the sheets correct. With no remembered
// period there is nothing to total. A journal that does not open adds no totals and still lets the
// run go on; false is kept for an interrupted walk.
bool TR2020RepForm::AddCorrectedPeriods()
{
    if (Periods.isEmpty())
        return true;
    QDate begin = FBegin, end = FEnd;
    // For the current option the journal covers all remembered periods at once: quarters ending
    // 31.03.2024 and 30.09.2024 give 01.01.2024 to 30.09.2024. For the corrected option it is the
    // period entered on the form.
    if (FOption != kCorrected) {
        begin = TaxPeriodStart(QDate::fromString(Periods.first(), kPeriodFormat));
        end = QDate::fromString(Periods.last(), kPeriodFormat);
    }
    if (!OpenJournal(begin, end, FJournal->MainDataSet->IdTerm(QStringLiteral("CONNECT_"), FJournalId)))
        return true;
    TDnDataSet* j = FJournal->MainDataSet;
    const int count = j->RecordCount();
    int number = 0;
    for (j->First(); !j->ctClientDataSet1->Eof(); j->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Расчет сумм - "), ++number, count))
            return false;
        if (TextOf(j->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1") ||
            TextOf(j->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("1"))
            continue;
        const QDate period = TaxPeriodEnd(DateOf(j->GetFieldValue(QStringLiteral("_DOCDATE_"))));
        // The range can include periods that no sheet corrects, such as the second quarter between
        // the first and the third; their documents are skipped.
        if (!Periods.contains(period.toString(kPeriodFormat)))
            continue;
        const int kind = RefIdOf(j->GetFieldValue(QStringLiteral("_IDCODE_")));
        // For the current option totals come from the ordinary book documents alone. For the
        // corrected option the sheets found in the period count too, and AddPeriodTotalRows tests
        // their rows.
        if (FOption != kCorrected && kind == FSheetKindId)
            continue;
        AddDocument(kind, RefIdOf(j->GetFieldValue(QStringLiteral("_ID_"))), false);
    }
    return true;
}

// Adds the rows of a document to a total row of type "0". Unlike AddBookRows it keeps no invoice
// details, just dates and amounts.
void TR2020RepForm::AddPeriodTotalRows(TDocument& d)
{
    const QDate documentPeriod = TaxPeriodEnd(DateOf(d.JournalValue(QStringLiteral("_DOCDATE_"))));
    TDnDataSet* rows = d.Rows;
    if (!rows || rows->RecordCount() == 0)
        return;
    const bool sheet = d.KindId == FSheetKindId;
    const bool current = FOption != kCorrected;
    TDnDataSet& t = *ReportTable;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        const QDate corrected = TaxPeriodEnd(DateOf(rows->GetFieldValue(QStringLiteral("_DLDATE_"))));
        // A row of an additional sheet counts by the period it corrects, not by the date of the
        // sheet.
        if (sheet && !Periods.contains(corrected.toString(kPeriodFormat)))
            continue;
        // With the current option there is a total row per corrected period, all with the sheet
        // date of the chosen period. With the corrected option both dates stay the same for the
        // whole run, so everything goes into one row.
        const QDate dl = current ? documentPeriod : TaxPeriodEnd(FEnd);
        const QDate of = current ? TaxPeriodEnd(FEnd) : FFirstSheetEnd;
        // The date that leads the table's index for the option at hand; searching by the other one
        // would miss the row and insert a second total.
        const QDate first = current ? dl : of;
        if (t.FindKey({first.isValid() ? cds::Value(first) : cds::Value(), cds::Value(QStringLiteral("0"))})) {
            t.Edit();
        } else {
            t.Insert();
            t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("0")));
            t.SetFieldValue(QStringLiteral("_DLDATE_"), dl.isValid() ? cds::Value(dl) : cds::Value());
            t.SetFieldValue(QStringLiteral("_OFDATE_"), of.isValid() ? cds::Value(of) : cds::Value());
        }
        AddRowAmounts(*rows);
        t.Post();
    }
}

// Adds one register row per document, with amounts taken for the whole document and not row by
// row. A chosen counterparty limits the documents; 0 lets all through.
void TR2020RepForm::AddInvoiceRegisterRow(TDocument& d)
{
    if (FCounterparty != 0 && RefIdOf(d.HeaderValue(QStringLiteral("_IDKAG_"))) != FCounterparty)
        return;
    const VatBookLine::TAmounts a = VatBookLine::DocumentAmounts(d, false, false);
    TDnDataSet& t = *ReportTable;
    t.Insert();
    const cds::Value sfDate = d.JournalValue(QStringLiteral("_SFDATE_"));
    t.SetFieldValue(QStringLiteral("_ITEMDATE_"), sfDate);
    t.SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(Aligned(TextOf(d.JournalValue(QStringLiteral("_SFNUM_"))))));
    t.SetFieldValue(QStringLiteral("_SFDATE_"), sfDate);
    t.SetFieldValue(QStringLiteral("_IDKAG_"), d.HeaderValue(QStringLiteral("_IDKAG_")));
    t.SetFieldValue(QStringLiteral("_GTD_"), cds::Value(QString()));
    t.SetFieldValue(QStringLiteral("_COUNTRY_"), cds::Value(QString()));
    // These header fields do not exist in all document kinds, so each is tested first, without its
    // leading underscore, and stays unset when absent.
    for (const char* key : {"_OPLDATE_", "_OPRDATE_", "_SFPDATE_"})
        if (d.HeaderHas(QString::fromLatin1(key).mid(1)))
            t.SetFieldValue(QString::fromLatin1(key), d.HeaderValue(QString::fromLatin1(key)));
    if (d.HeaderHas(QStringLiteral("SFPNUM_")))
        t.SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(Aligned(TextOf(d.HeaderValue(QStringLiteral("_SFPNUM_"))))));
    // Listed in the order of kRateColumns, since the loop pairs them by index.
    const double values[] = {a.Free18, a.Vat18, a.Free10, a.Vat10, a.FreeOther, a.VatOther, a.Free0, a.Exempt};
    for (int i = 0; i < 8; ++i)
        t.SetFieldValue(QString::fromLatin1(kRateColumns[i]), cds::Value(values[i]));
    t.SetFieldValue(QStringLiteral("_STNDSDOP_"), cds::Value(a.OtherRate));
    // The total includes the tax, as in the book rows: 100 with 20 tax is stored as 120.
    t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(RoundByFactor(100, a.Sum + a.Vat)));
    t.SetFieldValue(QStringLiteral("_NDS_"), cds::Value(a.Vat));
    t.Post();
}

// Adds one row of the invoice journal, for received and issued documents alike. Where the number
// and date come from depends on the direction in FRowType and on the state worked out first.
void TR2020RepForm::AddInvoiceJournalRow(TDocument& d)
{
    if (FCounterparty != 0 && RefIdOf(d.HeaderValue(QStringLiteral("_IDKAG_"))) != FCounterparty)
        return;
    // Gives a null value for a header field the document kind does not have, so the calls below
    // need no test of their own.
    auto header = [&d](const char* key) {
        const QString k = QString::fromLatin1(key);
        return d.HeaderHas(k.mid(1)) ? d.HeaderValue(k) : cds::Value();
    };
    // State 0 is a plain document, 1 one marked _ISISPRAV_ and 2 one marked _ISCORECT_. The second
    // test comes later and wins when both marks are set; kinds that are not invoices stay at 0.
    int state = 0;
    if (VatBookLine::IsInvoiceKind(d.Kind)) {
        if (TextOf(header("_ISISPRAV_")) == QLatin1String("1"))
            state = 1;
        if (TextOf(header("_ISCORECT_")) == QLatin1String("1"))
            state = 2;
    }
    const VatBookLine::TAmounts a = VatBookLine::DocumentAmounts(d, false, false);
    TDnDataSet& t = *ReportTable;
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(FRowType)));
    const bool issued = FRowType == 1;
    // In states 1 and 2 the invoice number and date come from _DOCOSNNUM_ and _DOCOSNDAT_, and the
    // document's own pair moves to _NUMISM_ and _DATEISM_.
    if (state != 0) {
        t.SetFieldValue(QStringLiteral("_SFNUM_"), header("_DOCOSNNUM_"));
        t.SetFieldValue(QStringLiteral("_SFDATE_"), header("_DOCOSNDAT_"));
        if (state == 1) {
            t.SetFieldValue(QStringLiteral("_NUMISM_"), header("_ISPRAVNUM_"));
            t.SetFieldValue(QStringLiteral("_DATEISM_"), header("_ISPAVDATE_"));
        } else {
            // Issued documents have their number and date in the journal, received ones in the
            // _SFPNUM_ and _SFPDATE_ header fields. State 0 below makes the same choice for
            // _SFNUM_ and _SFDATE_.
            t.SetFieldValue(QStringLiteral("_NUMISM_"), issued ? d.JournalValue(QStringLiteral("_SFNUM_")) : header("_SFPNUM_"));
            t.SetFieldValue(QStringLiteral("_DATEISM_"), issued ? d.JournalValue(QStringLiteral("_SFDATE_")) : header("_SFPDATE_"));
        }
    } else {
        t.SetFieldValue(QStringLiteral("_SFNUM_"), issued ? d.JournalValue(QStringLiteral("_SFNUM_")) : header("_SFPNUM_"));
        t.SetFieldValue(QStringLiteral("_SFDATE_"), issued ? d.JournalValue(QStringLiteral("_SFDATE_")) : header("_SFPDATE_"));
    }
    t.SetFieldValue(QStringLiteral("_IDKAG_"), header("_IDKAG_"));
    t.SetFieldValue(QStringLiteral("_GTD_"), cds::Value(QString()));
    t.SetFieldValue(QStringLiteral("_COUNTRY_"), cds::Value(QString()));
    t.SetFieldValue(QStringLiteral("_OPLDATE_"), header("_OPLDATE_"));
    t.SetFieldValue(QStringLiteral("_OPRDATE_"), header("_OPRDATE_"));
    t.SetFieldValue(QStringLiteral("_IDCUR_"), d.JournalValue(QStringLiteral("_IDCUR_")));
    // Taken from the journal in both directions, so for a received document it can differ from the
    // _SFDATE_ set above.
    t.SetFieldValue(QStringLiteral("_ITEMDATE_"), d.JournalValue(QStringLiteral("_SFDATE_")));
    t.SetFieldValue(QStringLiteral("_SFTYPE_"), cds::Value(state));
    t.SetFieldValue(QStringLiteral("_NDSCODE_"), header("_NDSCODE_"));
    t.SetFieldValue(QStringLiteral("_SPOSOB_"), header("_SPOSOB_"));
    const double values[] = {a.Free18, a.Vat18, a.Free10, a.Vat10, a.FreeOther, a.VatOther, a.Free0, a.Exempt};
    for (int i = 0; i < 8; ++i)
        t.SetFieldValue(QString::fromLatin1(kRateColumns[i]), cds::Value(values[i]));
    t.SetFieldValue(QStringLiteral("_STNDSDOP_"), cds::Value(a.OtherRate));
    const double whole = RoundByFactor(100, a.Sum + a.Vat);
    // State 2 moves the totals to the correction columns: 100 with 20 tax gives 0 in _SUM_ and
    // _NDS_, 120 in _SUMCOR_ and 20 in _NDSCOR_. In the other states the correction columns stay
    // unset.
    t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(state == 2 ? 0.0 : whole));
    t.SetFieldValue(QStringLiteral("_NDS_"), cds::Value(state == 2 ? 0.0 : a.Vat));
    if (state == 2) {
        t.SetFieldValue(QStringLiteral("_SUMCOR_"), cds::Value(whole));
        t.SetFieldValue(QStringLiteral("_NDSCOR_"), cds::Value(a.Vat));
    }
    t.Post();
}

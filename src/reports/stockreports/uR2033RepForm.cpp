/*
 * Builds a monthly statement of materials issued by one responsible person, with employees down
 * and materials across. The period controls and two reference choices feed the parameter record,
 * and an idle step keeps them consistent and enables the button. A run picks the matching
 * documents from the journal, sums their lines per material and employee, writes the sums to the
 * report table and pivots them into a cross table. The lists and the cross table belong to the
 * form and are lent to the report by raw pointer, so they must be detached before they are
 * replaced or freed.
 */
#include "reports/stockreports/uR2033RepForm.h"

#include "reports/stockreports/uStockBooks.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/stockreports/uStockRegisterRun.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uReference.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <vector>

namespace uR2033RepForm {

// Serves both as the kind looked up in the document book and as the suffix of the header and line
// table keys, so the three lookups must keep agreeing on it.
const QString kIssueKind = QStringLiteral("ВЫБЫТИЕ_МПЗ");
// The position in the list is the month number minus one: "Март" has index 2 and month 3.
// FormCreate and ctComboBoxMonthChange both rely on this order.
const QStringList kMonths = {QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),   QStringLiteral("Апрель"),
                             QStringLiteral("Май"),    QStringLiteral("Июнь"),    QStringLiteral("Июль"),   QStringLiteral("Август"),
                             QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};

// A row of the report table: one material issued to one employee.
struct TIssueRow
{
    QString Employee;
    // Quantity and Sum accumulate over the lines of one material and employee, while Price keeps
    // the value of the first line read.
    double Price = 0, Quantity = 0, Sum = 0;
};

// The walk over a set's records with the progress caption; false when broken.
template <typename F>
bool Walk(TCustomReportForm& form, TDnDataSet& set, const QString& caption, F&& each)
{
    const int count = set.RecordCount();
    int number = 0;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
        // The progress call comes before the record is handled, so a broken walk leaves the
        // results of the earlier records behind. The caller has to drop them.
        if (!StockProgress(form, caption, ++number, count))
            return false;
        each();
    }
    return true;
}

// The walk over the rows of a document table that belong to the documents, with the progress
// caption; false when broken. A Firebird statement takes at most 1,500 values in a list and 64 KB of
// text, so the rows are read a thousand documents at a time, however many the month holds.
template <typename F>
bool WalkDocumentRows(TCustomReportForm& form, const QString& tableKey, const QList<std::pair<int, QString>>& documents,
                      const QString& caption, F&& each)
{
    // 2,500 documents give three sets of 1,000, 1,000 and 500 ids. An empty document list opens no
    // set and the walk returns true.
    constexpr int kChunk = 1000;
    std::vector<std::unique_ptr<TDnDataSet>> sets;
    int count = 0;
    for (qsizetype first = 0; first < documents.size(); first += kChunk) {
        QStringList ids;
        for (qsizetype i = first; i < std::min(documents.size(), first + kChunk); ++i)
            ids << QString::number(documents[i].first);
        auto set = std::make_unique<TDnDataSet>(nullptr, tableKey);
        set->AddCondition(QStringLiteral("CONNECT_ in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
        // A table that cannot be opened ends the run before the first row reaches the callback,
        // because the rows are visited only after all the sets are open.
        if (!set->Open())
            throw EDnError(QStringLiteral("Таблица ") + tableKey + QStringLiteral(" не открывается."));
        // The sets are opened first and walked afterwards so that the progress total covers all
        // the chunks and the counter does not restart with each one.
        count += set->RecordCount();
        sets.push_back(std::move(set));
    }
    int number = 0;
    for (const auto& set : sets)
        for (set->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next()) {
            if (!StockProgress(form, caption, ++number, count))
                return false;
            each(*set);
        }
    return true;
}

}  // namespace uR2033RepForm

using namespace uR2033RepForm;

TR2033RepForm::TR2033RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2033RepForm::~TR2033RepForm()
{
    FormDestroy();
}

void TR2033RepForm::FormDestroy()
{
    // The report is detached while FCross still holds the table: after the reset, the comparison
    // with FCross.get() could no longer recognise the report's pointer, which would be left
    // dangling.
    ReleaseReportLists();
    FCross.reset();
}

// Takes back only the pointers that lead to this form's own lists and cross table; anything else
// assigned to the report stays. It is called before a new run and on destruction, as the cross
// table remains attached after a successful run.
void TR2033RepForm::ReleaseReportLists()
{
    if (!Report)
        return;
    if (Report->ReportList1 == &FMaterials)
        Report->ReportList1 = nullptr;
    if (Report->ReportList2 == &FCorrespondences)
        Report->ReportList2 = nullptr;
    if (Report->DataSet3 == FCross.get())
        Report->DataSet3 = nullptr;
}

void TR2033RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelUA->hide();
    ctPanelDate->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();

    ctPanelPeriod = new QFrame(ctPanelMain);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* row = new QHBoxLayout(ctPanelPeriod);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Месяц:"), ctPanelPeriod));
    ctComboBoxMonth = new QComboBox(ctPanelPeriod);
    ctComboBoxMonth->setObjectName(QStringLiteral("ctComboBoxMonth"));
    ctComboBoxMonth->addItems(kMonths);
    row->addWidget(ctComboBoxMonth);
    row->addWidget(new QLabel(QStringLiteral("Год:"), ctPanelPeriod));
    ctEditYear = new QSpinBox(ctPanelPeriod);
    ctEditYear->setObjectName(QStringLiteral("ctEditYear"));
    row->addWidget(ctEditYear);
    row->addStretch(1);
    ctRefChoiceFrameSclad = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"),
                                                QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), false);
    ctRefChoiceFrameMOL = NewStockChoiceFrame(*this, ctPanelMain, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), QStringLiteral("IDMOL_"),
                                              QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), false);
    OnStockFrameEnter(this, ctRefChoiceFrameMOL, [this] { ctRefChoiceFrameMOLEnter(); });
    if (main) {
        for (QWidget* w : std::initializer_list<QWidget*>{ctPanelPeriod, ctRefChoiceFrameSclad, ctRefChoiceFrameMOL})
            main->addWidget(w);
        main->addStretch(1);
    }

    // The form opens on the month of the stored start date, or on the current month when there is
    // no record or no plausible date in it.
    QDate begin = QDate::currentDate();
    if (ParamRecordReady(ParamRecord)) {
        const QDate stored = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        if (stored.isValid() && stored.year() > 1900)
            begin = stored;
    }
    FMonth = begin.month();
    FYear = begin.year();
    // The range has to be set before the value, since a new QSpinBox accepts only 0 to 99 and
    // would cut the year to 99. For 2024 it becomes 2019 to 2025.
    ctEditYear->setRange(FYear - 5, FYear + 1);
    ctEditYear->setValue(FYear);
    ctComboBoxMonth->setCurrentIndex(FMonth - 1);
    if (ParamRecordReady(ParamRecord)) {
        SetPeriod();
    }
    // The handlers are connected after the controls have their first values, so filling them does
    // not trigger a write; SetPeriod above has already stored the month.
    connect(ctComboBoxMonth, &QComboBox::currentIndexChanged, this, [this] { ctComboBoxMonthChange(); });
    connect(ctEditYear, &QSpinBox::valueChanged, this, [this](int year) { ctUpDownYearChangingEx(year); });
    IdleStep();
}

// Turns FYear and FMonth into a full calendar month: February 2024 gives 01.02.2024 to 29.02.2024.
// The record is written only when one of the two dates differs, so repeated calls cause no
// needless posts.
void TR2033RepForm::SetPeriod()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const QDate first(FYear, FMonth, 1);
    // The hidden period edits are what a run stores into the record: they follow the month.
    ctDBEditBDate->setText(first.toString(QStringLiteral("dd.MM.yyyy")));
    ctDBEditEDate->setText(QDate(FYear, FMonth, first.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy")));
    if (ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate() == first
        && ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate() == QDate(FYear, FMonth, first.daysInMonth()))
        return;
    // A record that is already being edited or inserted is left in that state; only a browsing one
    // has to be opened for editing before the fields are set.
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(first));
    ParamRecord->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(FYear, FMonth, first.daysInMonth())));
    ParamRecord->Post();
}

void TR2033RepForm::ctComboBoxMonthChange()
{
    if (ctComboBoxMonth->view()->isVisible() || ctComboBoxMonth->currentIndex() < 0)
        return;
    FMonth = ctComboBoxMonth->currentIndex() + 1;
    SetPeriod();
}

void TR2033RepForm::ctUpDownYearChangingEx(int year)
{
    // A value equal to the stored year needs no new period.
    if (year == FYear)
        return;
    FYear = year;
    SetPeriod();
}

void TR2033RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (IsActiveWindow())
        IdleStep();
}

// Runs at the end of FormCreate and on idle while the window is active. It drops a person who does
// not fit the warehouse, then decides from the record whether a report may be started.
void TR2033RepForm::IdleStep()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int warehouse = StockId(*ParamRecord, "_IDSCLAD_");
    const int person = StockId(*ParamRecord, "_IDMOL_");
    ctRefChoiceFrameMOL->setEnabled(warehouse != 0);
    // A person of another warehouse goes (looked up once per choice).
    if (person != 0 && (person != FCheckedPerson || warehouse != FCheckedWarehouse)) {
        // The owner of a person's entry is the warehouse. The remembered pair starts at -1, so a
        // person restored from the record is checked on the first pass, and later passes skip the
        // lookup until either id changes.
        TRegisterServices services;
        if (RefIdOf(services.BookValue(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), person, QStringLiteral("_OWNER_"))) != warehouse)
            ClearChosenId(ParamRecord, ctRefChoiceFrameMOL, QStringLiteral("_IDMOL_"));
    }
    // The person is read again because the step above may just have cleared the choice; the button
    // state below depends on the new value.
    FCheckedPerson = StockId(*ParamRecord, "_IDMOL_");
    FCheckedWarehouse = warehouse;
    HoldReportDisabled = FCheckedPerson == 0 || StockId(*ParamRecord, "_IDURL_") == 0;
    // During a run the button is left as it is, and only the hold flag is updated.
    if (!Running)
        cmdGetReport->setEnabled(!HoldReportDisabled);
}

void TR2033RepForm::ctRefChoiceFrameMOLEnter()
{
    const int warehouse = ParamRecordReady(ParamRecord) ? StockId(*ParamRecord, "_IDSCLAD_") : 0;
    // The owner filter is set on each entry into the frame, so the list follows the warehouse
    // chosen at that moment.
    if (ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(warehouse != 0 ? warehouse : -99);
}

// Outside budget mode the text is just the account code, and the two analytics are ignored. In
// budget mode the parts are joined with dots: a KBK code "12 34", account text "105.36" and KOSGU
// code "340" give "1234.105.36.340". A zero id or a null code leaves its part out, and account 0
// gives an empty text.
QString TR2033RepForm::AccountText(int account, int kbk, int kosgu) const
{
    if (account == 0)
        return QString();
    if (!ShellServices()->BudgetMode())
        return AccountCodeById(account).trimmed();
    QString text;
    TAccount a;
    a.SetAccountId(account);
    a.GetBudgetAccountNumber(account, 0, 0, false, text);
    text = text.trimmed();
    TRegisterServices services;
    if (kbk != 0) {
        const cds::Value code = services.BookValue(QStringLiteral("СПРАВОЧНИК.КБК"), kbk, QStringLiteral("_CODE_"));
        if (!code.isNull())
            text = code.toString().remove(QLatin1Char(' ')) + QLatin1Char('.') + text;
    }
    if (kosgu != 0) {
        const cds::Value code = services.BookValue(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu, QStringLiteral("_CODE_"));
        if (!code.isNull())
            text += QLatin1Char('.') + code.toString().trimmed();
    }
    return text;
}

// Narrows the documents in two steps: the journal supplies period, legal entity, kind, posting and
// operation, and the document headers supply the person and the corresponding account. True with
// an empty list means that nothing was found; false means that the user broke off, and the list is
// then emptied.
bool TR2033RepForm::SelectIssueDocuments(QList<std::pair<int, QString>>& documents)
{
    TDnDataSet* p = ParamRecord;
    TRegisterServices services;
    const int kind = services.BookIdByValue(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("_KIND_"), cds::Value(kIssueKind));
    if (kind == 0)
        return true;
    QSet<int> issueOperations;
    {
        // If the operations book does not open, the set stays empty and no document passes the
        // test below. A journal that does not open throws instead.
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        if (ops.IsValid() && ops.Open())
            for (ops.First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
                if (StockText(ops, "_ISVIDANO_") == QStringLiteral("1"))
                    issueOperations.insert(StockId(ops, "_ID_"));
    }
    const QString ifin = ParamText(p, QStringLiteral("_IFIN_"));
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(QStringLiteral("IDURL_ = ") + QString::number(StockId(*p, "_IDURL_")));
    // Both ends of the period are included, so documents dated on the first and on the last day of
    // the month count.
    journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), p->GetFieldValue(QStringLiteral("_BDATE_")), QStringLiteral(">="));
    journal.AddFieldCondition(QStringLiteral("_DOCDATE_"), p->GetFieldValue(QStringLiteral("_EDATE_")), QStringLiteral("<="));
    journal.AddCondition(QStringLiteral("IDCODE_ = ") + QString::number(kind));
    if (!journal.Open())
        throw EDnError(QStringLiteral("Журнал документов не открывается."));
    if (!Walk(*this, journal, QStringLiteral("Анализ документов"), [&] {
            const QString posted = StockText(journal, "_ISPOST_");
            // An empty or "0" posting mark rejects the document. The funding source is compared
            // only when the record names one.
            if (!posted.isEmpty() && posted != QStringLiteral("0") && (ifin.isEmpty() || StockText(journal, "_IFIN_") == ifin)
                && issueOperations.contains(StockId(journal, "_IDHOPER_")))
                documents.push_back({StockId(journal, "_ID_"), QString()});
        })) {
        documents.clear();
        return false;
    }
    if (documents.isEmpty())
        return true;
    QHash<int, QString> kept;
    const int person = StockId(*p, "_IDMOL_");
    if (!WalkDocumentRows(*this, QStringLiteral("ДОКУМЕНТ.") + kIssueKind, documents, QStringLiteral("Обработка документов"),
                          [&](TDnDataSet& headers) {
            // The header is tied to its journal entry by _CONNECT_. Only headers of the chosen
            // person are kept, each with its account text ready for lines that have no account of
            // their own.
            if (StockId(headers, "_IDMOL_") == person)
                kept.insert(StockId(headers, "_CONNECT_"),
                            AccountText(StockId(headers, "_IDACCKS_"), StockId(headers, "_IDANL1KS_"), StockId(headers, "_IDANL2KS_")));
        })) {
        documents.clear();
        return false;
    }
    QList<std::pair<int, QString>> selected;
    // Rebuilding from the first list keeps the journal order, which the hash does not preserve.
    for (const auto& d : documents)
        if (kept.contains(d.first))
            selected.push_back({d.first, kept.value(d.first)});
    documents = selected;
    return true;
}

void TR2033RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2033RepForm::cmdGetReportExecute()
{
    if (IsDateRangeWrong())
        return;
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable)
        return;
    TStatusLineReset statusReset;
    // The report must let go of the lists and of the previous cross table before this run clears
    // and replaces them.
    ReleaseReportLists();
    FMaterials.clear();
    FCorrespondences.clear();
    QList<std::pair<int, QString>> documents;
    if (!SelectIssueDocuments(documents))
        return;
    if (documents.isEmpty()) {
        ShowMessageBoxStr(QStringLiteral("Документы выдачи МПЗ этого МОЛ за месяц не найдены."), QStringLiteral("Отчет не сформирован"),
                          MB_ICONWARNING);
        return;
    }
    QHash<int, QString> headerText;
    for (const auto& d : documents)
        headerText.insert(d.first, d.second);

    // The lines: a column per material, the correspondences, a row per material and employee.
    TStockBooks materials(false);
    // Names are loaded once into a hash, so the lines below need no lookup of their own in the
    // employee book.
    QHash<int, QString> employees;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"));
        if (set.IsValid() && set.Open())
            for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                employees.insert(StockId(set, "_ID_"), StockText(set, "_DESCR_"));
    }
    // The key is material first, then employee, so one pass over the map later yields the rows in
    // that order. Two lines of material 7 for employee 3 become a single row with their quantities
    // and amounts added.
    std::map<std::pair<int, int>, TIssueRow> rows;
    QSet<int> columns;
    if (!WalkDocumentRows(*this, QStringLiteral("ДОК.ТАБЛИЦА.") + kIssueKind, documents, QStringLiteral("Анализ данных"),
                          [&](TDnDataSet& lines) {
            const int item = StockId(lines, "_IDNOM_");
            // A material enters the list at its first line only, which gives it exactly one column
            // in the cross table.
            if (!columns.contains(item)) {
                columns.insert(item);
                if (const TStockBooks::TElement* e = materials.Item(item)) {
                    FMaterials << e->Descr + QLatin1Char('=') + QString::number(item);
                } else {
                    // A material the book lacks keeps its amounts in a column captioned with its id.
                    FMaterials << QString::number(item) + QLatin1Char('=') + QString::number(item);
                    ShellServices()->AddMonitorMessage(QStringLiteral("Не найден материал с ID = ") + QString::number(item));
                }
            }
            const QString credit = AccountText(StockId(lines, "_IDACCBS_"), StockId(lines, "_IDANL1BS_"), StockId(lines, "_IDANL2BS_"));
            const int accKs = StockId(lines, "_IDACCKS_");
            // The line's own corresponding account takes precedence; the header's text is used
            // when the line has none.
            const QString debit = accKs != 0 ? AccountText(accKs, StockId(lines, "_IDANL1KS_"), StockId(lines, "_IDANL2KS_"))
                                             : headerText.value(StockId(lines, "_CONNECT_"));
            const QString pair = debit + QLatin1Char('=') + credit;
            if (!FCorrespondences.contains(pair))
                FCorrespondences << pair;
            const int employee = StockId(lines, "_IDLK_");
            auto [it, added] = rows.try_emplace({item, employee});
            if (added) {
                // Both an id absent from the book and an entry with an empty name are shown as
                // "Нет".
                it->second.Employee = employees.value(employee, QStringLiteral("Нет"));
                if (it->second.Employee.isEmpty())
                    it->second.Employee = QStringLiteral("Нет");
                it->second.Price = StockNumber(lines, "_SUMED_");
            }
            it->second.Quantity += StockNumber(lines, "_COL_");
            it->second.Sum += StockNumber(lines, "_SUMSEB_");
        }))
        return;
    FMaterials.sort();

    // The report table and the cross table.
    TDnDataSet& t = *ReportTable;
    if (!OpenReportTableAfresh(t, QStringLiteral("_IDNOM_;IDLK_")))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    TReportTableWriter w(t);
    for (const auto& [key, r] : rows) {
        t.Insert();
        w.Set("_IDNOM_", cds::Value(key.first));
        w.Set("_IDLK_", cds::Value(key.second));
        w.Text("_NAMELK_", r.Employee);
        w.Set("_SUMED_", cds::Value(r.Price));
        w.Set("_COL_", cds::Value(r.Quantity));
        w.Set("_SUM_", cds::Value(r.Sum));
        t.Post();
    }
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("IDLK_"), cds::FieldType::Integer},
                           {QStringLiteral("NAMELK_"), cds::FieldType::String, 100}};
    // The column name is "F" plus the id after the last "=", so a description that itself contains
    // "=" does no harm: "A=B=17" gives F17.
    for (const QString& m : FMaterials)
        defs.push_back({QStringLiteral("F") + m.section(QLatin1Char('='), -1), cds::FieldType::Float, 0, 6});
    FCross = std::make_unique<TDnDataSet>(nullptr, ReportTable->TableKey, -1);
    // The index puts the employees, type 0, first and by name, followed by the total rows of types
    // 1 to 3.
    if (!RebuildTableInMemory(*FCross, defs, QStringLiteral("TYPE_;NAMELK_")))
        throw EDnError(QStringLiteral("Таблица ведомости не создается."));
    // type -> employee -> the material columns
    std::map<std::pair<int, int>, std::pair<QString, QHash<int, double>>> cross;
    const int count = int(rows.size());
    int number = 0;
    for (const auto& [key, r] : rows) {
        if (!StockProgress(*this, QStringLiteral("Формирование отчета"), ++number, count))
            return;
        // Types: 0 is an employee, 1 the total quantity, 2 the price, 3 the total amount. If
        // employee 3 got 2 units of material 7 for 20 and employee 5 got 4 for 40, F7 holds 2 and
        // 4 in their rows, 6 in type 1 and 60 in type 3. The price is assigned, not added up.
        auto& person = cross[{0, key.second}];
        person.first = r.Employee;
        person.second[key.first] += r.Quantity;
        cross[{1, 0}].second[key.first] += r.Quantity;
        cross[{2, 0}].second[key.first] = r.Price;
        cross[{3, 0}].second[key.first] += r.Sum;
    }
    TDnDataSet& c = *FCross;
    for (const auto& [key, values] : cross) {
        c.Insert();
        c.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(key.first));
        c.SetFieldValue(QStringLiteral("_IDLK_"), cds::Value(key.second));
        // The name is cut to the 100 characters that the NAMELK_ field was defined with.
        c.SetFieldValue(QStringLiteral("_NAMELK_"), cds::Value(values.first.left(100)));
        for (const QString& m : FMaterials) {
            const int id = m.section(QLatin1Char('='), -1).toInt();
            // A material the employee did not receive is written as 0, not left null, because the
            // hash returns 0 for a missing id.
            c.SetFieldValue(QStringLiteral("_F") + QString::number(id), cds::Value(values.second.value(id)));
        }
        c.Post();
    }
    c.First();
    Report->ReportList1 = &FMaterials;
    Report->ReportList2 = &FCorrespondences;
    Report->DataSet3 = FCross.get();
    Report->BuildReport(true);
    // The lists stay the form's; the report keeps the cross table for its window.
    Report->ReportList1 = nullptr;
    Report->ReportList2 = nullptr;
}

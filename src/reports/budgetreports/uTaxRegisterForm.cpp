#include "reports/budgetreports/uTaxRegisterForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

QList<int> ParseIdList(const QString& text, QStringList* rejected)
{
    QList<int> ids;
    for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        bool ok = false;
        const int id = part.toInt(&ok);
        if (ok && id > 0 && QString::number(id) == part)
            ids.append(id);
        else if (rejected && !part.isEmpty())
            rejected->append(part);
    }
    return ids;
}

QString JoinIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString IdInCondition(const QString& column, const QList<int>& ids)
{
    if (ids.isEmpty())
        return SqlText::Nothing();
    return QLatin1Char('(') + column + QStringLiteral(" in (") + JoinIds(ids) + QStringLiteral("))");
}

QList<int> ChartIdsByCodes(const QStringList& codes)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart)
        return {};
    QString list;
    chart->ElementIdsByCodes(codes, false, list);
    return ParseIdList(list);
}

QDate DateOf(TDnDataSet& set, const QString& key)
{
    const QDate d = set.GetFieldValue(key).toDate();
    return IsZeroDate(d) ? QDate() : d;
}

int AverageMonthsBetween(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(std::trunc(std::fabs(double(from.daysTo(to))) / 30.4375));
}

TTaxRegisterForm::TTaxRegisterForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent) {}

TTaxRegisterForm::~TTaxRegisterForm() = default;

QString TTaxRegisterForm::ReportKey() const
{
    return Report ? Report->ReportKey : QString();
}

int TTaxRegisterForm::ParamId(const QString& key) const
{
    return ParamRecord ? RefIdOf(ParamRecord->GetFieldValue(key)) : 0;
}

QDate TTaxRegisterForm::ParamDate(const QString& key) const
{
    return ParamRecord ? DateOf(*ParamRecord, key) : QDate();
}

QString TTaxRegisterForm::ParamText(const QString& key) const
{
    return ParamRecord ? ParamRecord->GetFieldValue(key).toString().trimmed() : QString();
}

void TTaxRegisterForm::AddMessageLine(const QString& line)
{
    if (TDnDataContext* context = DnDataContext())
        context->AddMessage(line);
}

void TTaxRegisterForm::WriteParamRow()
{
    if (!ParamRecord || !ParamRecord->ctClientDataSet1 || !ParamRecord->ctClientDataSet1->Active())
        return;
    if (ParamRecord->ctClientDataSet1->State() != cds::DataSetState::Browse)
        ParamRecord->Post();
    if (ParamRecord->HasChanges() && !(Report && Report->BatchMode))
        ParamRecord->ApplyUpdates(false);
}

void TTaxRegisterForm::PrepareTaxForm()
{
    // The report opened the parameter set on the rows of its key and made one when there was none:
    // that row is written now, so that every key keeps exactly one stored row.
    if (ParamRecord && ParamRecord->ctClientDataSet1 && ParamRecord->ctClientDataSet1->Active()) {
        const QString key = ReportKey();
        if (!ParamRecord->LocateRecord(QStringLiteral("_REPKIND_"), cds::Value(key), true, cds::LocateDefault)) {
            if (ParamRecord->RecordCount() > 0 && ParamText(QStringLiteral("_REPKIND_")).isEmpty())
                ParamRecord->Edit();
            else
                ParamRecord->Insert();
            ParamRecord->SetFieldValue(QStringLiteral("_REPKIND_"), cds::Value(key));
        }
        WriteParamRow();
    }
    QString printFormKey = ReportKey();
    if (TDNReportCustom::ChooseTemplateHook)
        TDNReportCustom::ChooseTemplateHook(printFormKey, SettingsName);
    if (!SettingsName.isEmpty()) {
        SaveFormName = SettingsName;
        if (!LoadFormSettings(SettingsName))
            FitToMainPanel();
    }
    ctPanelIFin->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
}

const QHash<int, QString>& TTaxRegisterForm::BookNames(const QString& tableKey)
{
    auto it = FNames.find(tableKey);
    if (it != FNames.end())
        return *it;
    QHash<int, QString>& names = FNames[tableKey];
    for (const auto& [id, value] : BookColumn(tableKey, QStringLiteral("_DESCR_")).asKeyValueRange())
        names.insert(id, value.toString().trimmed());
    return names;
}

const QHash<int, cds::Value>& TTaxRegisterForm::BookColumn(const QString& tableKey, const QString& fieldKey)
{
    const QString key = tableKey + QLatin1Char('|') + fieldKey;
    auto it = FColumns.find(key);
    if (it != FColumns.end())
        return *it;
    QHash<int, cds::Value>& values = FColumns[key];
    if (tableKey.isEmpty())
        return values;
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsValid() || book.FieldNameByKey(fieldKey).isEmpty() || !book.Open())
        return values;
    for (book.First(); !book.ctClientDataSet1->Eof(); book.ctClientDataSet1->Next())
        values.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))), book.GetFieldValue(fieldKey));
    return values;
}

QString TTaxRegisterForm::AnalyticBook(int accountId, int position)
{
    const auto key = std::make_pair(accountId, position);
    auto it = FAnalyticBooks.find(key);
    if (it == FAnalyticBooks.end())
        it = FAnalyticBooks.emplace(key, accountId == 0 ? QString() : TDnDataSet::AnalyticsBookKey(accountId, position)).first;
    return it->second;
}

int TTaxRegisterForm::AnalyticPosition(int accountId, const QString& tableKey)
{
    for (int p = 1; p <= 5; ++p)
        if (AnalyticBook(accountId, p) == tableKey)
            return p;
    return 0;
}

int TTaxRegisterForm::GroupIdByKind(const QString& kind)
{
    for (const auto& [id, value] : BookColumn(QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), QStringLiteral("_KIND_")).asKeyValueRange())
        if (value.toString().trimmed().compare(kind, Qt::CaseInsensitive) == 0)
            return id;
    return 0;
}

TRefChoiceFrame* TTaxRegisterForm::NewChoiceFrame(QFrame*& panel, const char* panelName, const char* frameName, const QString& caption,
                                                  const QString& field, const QString& book)
{
    TRefChoiceFrame* frame = NewPanelChoiceFrame(*this, panel, panelName, frameName, caption, field, book);
    panel->hide();
    return frame;
}

int TTaxRegisterForm::EntryId(const QString& key) const
{
    return Entries ? RefIdOf(Entries->GetFieldValue(key)) : 0;
}

int TTaxRegisterForm::EntryAnalytic(int position, const QString& side) const
{
    if (position < 1 || position > 5)
        return 0;
    return EntryId(QStringLiteral("_IDANL") + QString::number(position) + side);
}

bool TTaxRegisterForm::StartRun()
{
    TCustomReportForm::cmdGetReportExecute();
    Entries.reset();
    FNames.clear();
    FColumns.clear();
    FAnalyticBooks.clear();
    if (!Report || !ReportTable || !ParamRecord)
        return false;
    if (!OpenReportTableAfresh(*ReportTable, QString()))
        throw EDnError(QStringLiteral("Таблица отчета не открывается."));
    ReportTable->FreeLookupDataSets();
    return true;
}

void TTaxRegisterForm::FinishRun()
{
    Entries.reset();
    if (Broken || !Report) {
        if (Report)
            Report->Broken = true;
    } else if (ReportTable) {
        if (ReportTable->IndexFields.isEmpty())
            ReportTable->SetIndexFields(QStringLiteral("_DATE_"));
        // The rows numbered in their order, anew in each kind of row.
        int number = 0;
        QString kind;
        for (ReportTable->First(); !ReportTable->ctClientDataSet1->Eof(); ReportTable->ctClientDataSet1->Next()) {
            const QString rowKind = ReportTable->GetFieldValue(QStringLiteral("_ROWTYPE_")).toString().trimmed();
            number = rowKind == kind ? number + 1 : 1;
            kind = rowKind;
            ReportTable->Edit();
            ReportTable->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(number), true);
            ReportTable->Post();
        }
    }
    if (Report) {
        Report->TemplateName = SettingsName;
        Report->BuildReport(true);
    }
}

bool TTaxRegisterForm::OpenTaxEntries(const QString& c1, const QString& c2, const QString& c3)
{
    Entries = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    TDnDataSet& e = *Entries;
    if (!e.IsValid())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    // The period and the chosen entity and sector: values bound by the data layer.
    if (const QDate b = ParamDate(QStringLiteral("_BDATE_")); b.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(b), QStringLiteral(">="));
    if (const QDate d = ParamDate(QStringLiteral("_EDATE_")); d.isValid())
        e.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(d), QStringLiteral("<="));
    if (const int entity = ParamId(QStringLiteral("_IDURL_")); entity != 0)
        e.AddCondition(e.IdTerm(QStringLiteral("IDURL_"), entity));
    if (const int sector = ParamId(QStringLiteral("_IDUA_")); sector != 0)
        e.AddCondition(e.IdTerm(QStringLiteral("IDUA_"), sector));
    QString alternatives;
    for (const QString& c : {c1, c2, c3}) {
        if (c.isEmpty())
            continue;
        alternatives += alternatives.isEmpty() ? QStringLiteral("  (") + c + QLatin1Char(')') : QStringLiteral("or(") + c + QLatin1Char(')');
    }
    if (!alternatives.isEmpty())
        e.AddCondition(alternatives);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Открывается ") + e.TableKey);
    if (!e.Open())
        throw EDnError(QStringLiteral("Таблица ЖУРНАЛ.ПРОВОДКИ не открывается."));
    e.ctClientDataSet1->SetLogChanges(false);
    e.SetIndexFields(QStringLiteral("_DOCDATE_;ID_"));
    e.First();
    ProgressCount = 0;
    ProgressTotal = e.RecordCount();
    return ProgressTotal > 0;
}

bool TTaxRegisterForm::StepProgress()
{
    ++ProgressCount;
    const int percent = ProgressTotal > 0 ? int(qint64(ProgressCount) * 100 / ProgressTotal) : 0;
    return ShowProgress(QStringLiteral("Отчет - ") + QString::number(percent) + QLatin1Char('%'));
}

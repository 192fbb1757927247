/*
 * Moves a ledger form's parameter record from account to account, prepares runs over one account
 * and builds the frames bound to that record. TAccountParamRecord carries the state between calls:
 * the period and the analytic values noted earlier let SelectAccountParamRecord restore the record
 * being left before it opens the next. Nothing here writes Bound, so the caller sets it after a
 * selection; with a stale Bound the next selection would put the old account into the new record.
 * When the parameter record is not ready, the record functions do nothing and the builders still
 * return a frame, but an unbound one.
 */
#include "reports/ledger/uAccountParamRecord.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

int ChosenParamAccount(TCustomReportForm& form)
{
    return ParamRecordReady(form.ParamRecord) ? RefIdOf(form.ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) : 0;
}

void SelectAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state, int accountId,
                              const std::function<void()>& initNew)
{
    TDnDataSet* record = form.ParamRecord;
    if (!ParamRecordReady(record))
        return;
    // The period as typed is the one carried over.
    form.StoreControls();
    // A date that is missing or invalid does not wipe the carried one: the state keeps its last
    // valid date.
    const QDate start = record->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    const QDate end = record->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (start.isValid())
        state.PeriodStart = start;
    if (end.isValid())
        state.PeriodEnd = end;
    // Entity, sector and source have to be read here, because reopening the set below replaces the
    // record they come from.
    const cds::Value entity = record->GetFieldValue(QStringLiteral("_IDURL_"));
    const cds::Value sector = record->GetFieldValue(QStringLiteral("_IDUA_"));
    const QString source = form.ctDBComboBoxIFin->currentText();
    // The caller of a batch run gives the analytic values to filter by besides the period.
    const bool batch = form.Report && form.Report->BatchRun;
    // Zero means no value given for that level. The values are copied now because the restore
    // below overwrites the same fields.
    std::array<int, 5> given{};
    if (batch)
        for (int n = 1; n <= 5; ++n)
            given[size_t(n - 1)] = RefIdOf(record->GetFieldValue(ParamLevelKey("IDANL", n)));
    // The record left keeps its own account, values and settings.
    if (ChosenParamAccount(form) != state.Bound) {
        // Edit is called from the browse state alone; a record already being edited or inserted
        // takes the values as it is.
        if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
            record->Edit();
        // With Bound 12 and account 40 just chosen, the record of 12 now says 40. It gets 12 and
        // its noted values back, and the query below then looks for 40.
        record->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(state.Bound));
        for (int n = 1; n <= 5; ++n)
            record->SetFieldValue(ParamLevelKey("IDANL", n), cds::Value(state.Values[size_t(n - 1)]));
    }
    // Pending changes are posted first, so that they are part of what ApplyUpdates sends and are
    // not left open when the set is reopened.
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
    // Saving depends on BatchMode, while taking the caller's analytic values depends on BatchRun;
    // the two flags are tested separately. A form without a report saves too.
    if (!form.Report || !form.Report->BatchMode)
        record->ApplyUpdates(false);

    record->AddCondition(QStringLiteral("IDACC_ = ") + QString::number(accountId), true);
    // On failure the record left is already posted, but state.Values and the form's account stay
    // as they were, and the caller gets no signal.
    if (!record->Open())
        return;
    if (record->RecordCount() == 0) {
        record->Insert();
        // The account is set before initNew runs, so the defaults can depend on it. The carried
        // values are written after it and therefore win over its defaults.
        record->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(accountId));
        if (initNew)
            initNew();
    } else {
        record->First();
        record->Edit();
    }
    // Entity and sector are written even when empty, unlike the dates below, which leave the
    // record's own value in place when none is carried.
    record->SetFieldValue(QStringLiteral("_IDURL_"), entity);
    record->SetFieldValue(QStringLiteral("_IDUA_"), sector);
    if (ShellServices()->BudgetMode())
        record->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source));
    if (state.PeriodStart.isValid())
        record->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(state.PeriodStart));
    if (state.PeriodEnd.isValid())
        record->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(state.PeriodEnd));
    // With given = {0, 57, 0, 0, 0}, level 2 gets value 57 and its filter switched on, while the
    // other levels keep what the record holds.
    for (int n = 1; n <= 5; ++n)
        if (given[size_t(n - 1)] != 0) {
            record->SetFieldValue(ParamLevelKey("IDANL", n), cds::Value(given[size_t(n - 1)]));
            record->SetFieldValue(ParamLevelKey("ISFILTER", n), cds::Value(QStringLiteral("1")));
        }
    // The new record is posted here but not applied; that is left to a later call, such as the
    // next selection outside batch mode.
    record->Post();
    // From here Values describes the new account, which is why Bound must follow before the next
    // call that compares the two.
    for (int n = 1; n <= 5; ++n)
        state.Values[size_t(n - 1)] = RefIdOf(record->GetFieldValue(ParamLevelKey("IDANL", n)));
    form.ctRefChoiceFrameURL->SyncToID(RefIdOf(entity));
    form.LoadControls();
    // The analytic frames show the texts of the record's own values (they followed the record
    // while the account was still the one left).
    if (form.Account)
        form.Account->SetAccountId(accountId);
    for (TAnalitFrame* frame : form.findChildren<TAnalitFrame*>())
        frame->RefreshAnalitTexts();
}

void KeepAccountParamValues(TCustomReportForm& form, TAccountParamRecord& state)
{
    // Once another account is chosen the record no longer matches Bound, and copying then would
    // replace the noted values with those already changed for the new choice.
    if (!ParamRecordReady(form.ParamRecord) || ChosenParamAccount(form) != state.Bound)
        return;
    for (int n = 1; n <= 5; ++n)
        state.Values[size_t(n - 1)] = RefIdOf(form.ParamRecord->GetFieldValue(ParamLevelKey("IDANL", n)));
}

void StartAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state)
{
    TDnDataSet* record = form.ParamRecord;
    if (!ParamRecordReady(record))
        return;
    // Both dates are taken as they are, valid or not; an invalid one is simply not carried by the
    // next selection.
    state.PeriodStart = record->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    state.PeriodEnd = record->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
}

void FinishAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state)
{
    if (form.Report && !form.Report->BatchRun && ParamRecordReady(form.ParamRecord)) {
        // Account 0 selects the record that carries the period to the next opening. No initNew is
        // passed, so if that record is missing it is inserted without defaults.
        SelectAccountParamRecord(form, state, 0);
        // The selection applies the record left but just posts the one it opens, so the period
        // needs this second ApplyUpdates.
        form.ParamRecord->ApplyUpdates(false);
    }
}

void SaveParamRecordOnClose(TCustomReportForm& form)
{
    TDnDataSet* record = form.ParamRecord;
    if (!form.Report || form.Report->BatchMode || !ParamRecordReady(record))
        return;
    // Controls are stored before the state is tested, so an edit this starts is posted and applied
    // as well.
    form.StoreControls();
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
    record->ApplyUpdates(false);
}

void HoldReportUntilAccountChosen(TCustomReportForm& form, const std::function<void()>& sync)
{
    if (!ParamRecordReady(form.ParamRecord) || form.Running)
        return;
    // Must precede the test below, since sync may change the account that the test reads.
    sync();
    form.HoldReportDisabled = ChosenParamAccount(form) == 0;
    form.cmdGetReport->setEnabled(!form.HoldReportDisabled);
}

int StartAccountRun(TCustomReportForm& form, const std::function<void()>& sync, const std::function<void()>& store)
{
    if (!ParamRecordReady(form.ParamRecord))
        return 0;
    sync();
    if (form.IsDateRangeWrong())
        return 0;
    // Settings are stored after the period check, so a wrong period leaves them unwritten.
    store();
    // The qualified name calls the base version directly; through virtual dispatch, an override
    // that uses this helper would call itself again.
    form.TCustomReportForm::cmdGetReportExecute();
    if (!form.Report || !form.ReportTable || !form.Totals)
        return 0;
    const int chosen = ChosenParamAccount(form);
    form.Account->SetAccountId(chosen);
    // A chosen id is not enough: account 40 with a blank code gives 0, and with a code gives 40.
    return chosen != 0 && !form.Account->Code.trimmed().isEmpty() ? chosen : 0;
}

TRefChoiceFrame* NewAccountChoiceFrame(TCustomReportForm& form, QWidget* parent)
{
    auto* frame = new TRefChoiceFrame(parent);
    frame->setObjectName(QStringLiteral("ctRefChoiceFrameAcc"));
    frame->ctLabel->setText(QStringLiteral("Счет:"));
    frame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    frame->IncludeGroup = true;
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, QStringLiteral("IDACC_"));
    frame->Init();
    // The record's source sets the first filter; the connection below reapplies it at each change
    // of the combo text.
    if (ParamRecordReady(form.ParamRecord))
        form.FilterRefFrameByIFin(frame, ParamText(form.ParamRecord, QStringLiteral("_IFIN_")), {});
    // The frame is the connection's context, so Qt drops the connection when the frame is
    // destroyed. The form is captured by reference and must outlive it.
    QObject::connect(form.ctDBComboBoxIFin, &QComboBox::currentTextChanged, frame,
                     [&form, frame](const QString& ifin) { form.FilterRefFrameByIFin(frame, ifin, {}); });
    return frame;
}

TAnalitFrame* NewAccountAnalitFrame(TCustomReportForm& form, QWidget* parent)
{
    auto* frame = new TAnalitFrame(parent);
    frame->setObjectName(QStringLiteral("ctAnalitFrame"));
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, QStringLiteral("IDACC_"),
                             {QStringLiteral("IDANL1_"), QStringLiteral("IDANL2_"), QStringLiteral("IDANL3_"),
                              QStringLiteral("IDANL4_"), QStringLiteral("IDANL5_")});
    frame->Init();
    frame->SetAllowGroups(true);
    frame->BindAccount(form.Account);
    // The filter goes to the account frame nested inside, not to the analytic rows.
    if (ParamRecordReady(form.ParamRecord))
        form.FilterRefFrameByIFin(frame->ctAccountFrame, ParamText(form.ParamRecord, QStringLiteral("_IFIN_")), {});
    QObject::connect(form.ctDBComboBoxIFin, &QComboBox::currentTextChanged, frame,
                     [&form, frame](const QString& ifin) { form.FilterRefFrameByIFin(frame->ctAccountFrame, ifin, {}); });
    return frame;
}

QFrame* NewAnalitOptionsRow(TCustomReportForm& form, TAnalitFrame*& frame)
{
    auto* options = new QFrame(form.ctPanelMain);
    options->setObjectName(QStringLiteral("ctPanelOptions"));
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    frame = NewAccountAnalitFrame(form, options);
    // Stretch 1 gives the frame the spare width, so widgets the caller adds without stretch stay
    // narrow at its right.
    row->addWidget(frame, 1);
    return options;
}

QFrame* NewCurrencyPanel(TCustomReportForm& form, TRefChoiceFrame*& frame)
{
    auto* panel = new QFrame(form.ctPanelMain);
    panel->setObjectName(QStringLiteral("ctPanelCur"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    frame = new TRefChoiceFrame(panel);
    frame->setObjectName(QStringLiteral("ctRefChoiceFrameCur"));
    frame->ctLabel->setText(QStringLiteral("Валюта:"));
    frame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, QStringLiteral("IDCUR_"));
    frame->Init();
    row->addWidget(frame);
    return panel;
}

void AddAnalitFilterColumn(QFrame* row, const QString& panelName, const QString& boxName, std::array<QFrame*, 5>& panels,
                           std::array<QCheckBox*, 5>& boxes, const std::function<void()>& changed, const QString& caption)
{
    auto* filters = new QFrame(row);
    filters->setObjectName(panelName);
    auto* column = new QVBoxLayout(filters);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QLabel(caption, filters));
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        auto* panel = new QFrame(filters);
        panel->setObjectName(panelName + n);
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(panel);
        box->setObjectName(boxName + n);
        box->setEnabled(false);
        line->addWidget(box);
        // Each box holds its own copy of the callback, so the caller's may be a temporary, but
        // whatever it captures must live as long as the column. Ticking a box from code calls it
        // too.
        QObject::connect(box, &QCheckBox::toggled, filters, [changed] { changed(); });
        // Panels start hidden; PlaceAnalitFilterPanels shows those in use.
        panel->hide();
        column->addWidget(panel);
        // The arrays merely refer to the widgets, which Qt deletes with their parents.
        panels[size_t(i)] = panel;
        boxes[size_t(i)] = box;
    }
    // The stretch takes the spare height below, keeping the panels together at the top.
    column->addStretch(1);
    // If the row has no horizontal layout, the column is still its child but is not placed.
    if (auto* layout = qobject_cast<QHBoxLayout*>(row->layout()))
        layout->addWidget(filters);
}

void PlaceAnalitFilterPanels(TAnalitFrame& frame, const std::array<QFrame*, 5>& panels)
{
    for (int i = 0; i < 5; ++i) {
        // With MaxLevel 3, panels 0 to 2 are shown and 3 and 4 hidden.
        panels[size_t(i)]->setVisible(i < frame.MaxLevel);
        panels[size_t(i)]->setFixedHeight(frame.ctDBEdit[size_t(i)]->sizeHint().height());
    }
}

TRefChoiceFrame* NewPanelChoiceFrame(TCustomReportForm& form, QFrame*& panel, const char* panelName, const char* frameName,
                                     const QString& caption, const QString& field, const QString& book, bool groups, QWidget* parent)
{
    // The panel gets a parent but no place in the parent's layout; adding it there is up to the
    // caller.
    panel = new QFrame(parent ? parent : form.ctPanelMain);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TRefChoiceFrame(panel);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->ctLabel->setText(caption);
    frame->RefTableKey = book;
    frame->IncludeGroup = groups;
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, field);
    frame->Init();
    layout->addWidget(frame);
    return frame;
}

#pragma once
// The parameter records of the ledger report forms that keep one record per account (the sheet by
// account, the card, the analysis by analytics): the record of the chosen account selected (made
// when the account has none), the legal entity, sector, source and period carried over from the
// record left, so that each account keeps its own settings while the period follows the user.

#include <QDate>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QWidget;
class TAnalitFrame;
class TCustomReportForm;
class TRefChoiceFrame;

struct TAccountParamRecord
{
    // The account the record is selected for (0: the record the report opens first).
    int Bound = 0;
    // The period carried from account to account.
    QDate PeriodStart, PeriodEnd;
    // The analytic values of the bound account's record as last seen: the account frame clears
    // them in the record when another account is chosen, before the record left is given back.
    std::array<int, 5> Values{};
};

// The account chosen in the form's record (0: none, or no record).
int ChosenParamAccount(TCustomReportForm& form);

// Notes the analytic values of the record while it is the bound account's (on every idle pass).
void KeepAccountParamValues(TCustomReportForm& form, TAccountParamRecord& state);

// The record left gets back its own account and analytic values (the account frame wrote the new
// account into it and cleared the values) and is
// saved unless in a batch run; then the record of `accountId` is selected, or inserted with
// `initNew` filling its defaults, and takes the carried values; in a batch run also the analytic
// values the caller gave, each with its filter on. The form's account is set to it and the analytic
// frames show the record's values. `state.Bound` is left to the caller.
void SelectAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state, int accountId,
                              const std::function<void()>& initNew = {});

// At creation: the period of the record the report opened (a batch run, like the user's choice,
// then takes up the record of the account the caller names).
void StartAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state);

// When the form goes (not in a batch run): the period is remembered in the record the report opens
// first.
void FinishAccountParamRecord(TCustomReportForm& form, TAccountParamRecord& state);

// When a form with one parameter record goes (not in a batch run): what the user left in it,
// the period among it, is saved for the next time.
void SaveParamRecordOnClose(TCustomReportForm& form);

// The idle pass of a form over one account, while no run is in progress: `sync` takes the account
// chosen into the form, and "Отчет" is held disabled until an account is chosen.
void HoldReportUntilAccountChosen(TCustomReportForm& form, const std::function<void()>& sync);

// The start of a run over the account of the form's record: `sync` takes the choice into the form,
// the period is checked, `store` writes the form's settings into the record and the base starts the
// run. The account of the run (the form's account is set to it), or 0 when nothing is to run: no
// record or report, a wrong period, no account or one deleted from the chart since it was chosen.
int StartAccountRun(TCustomReportForm& form, const std::function<void()>& sync, const std::function<void()>& store);

// A choice frame of the form on a panel of its own inside `parent` (the form's main panel when none is given): its caption, the
// book it chooses from (groups too when asked), bound to a column of the parameter record and
// made ready. The panel is returned in `panel`.
TRefChoiceFrame* NewPanelChoiceFrame(TCustomReportForm& form, QFrame*& panel, const char* panelName, const char* frameName,
                                     const QString& caption, const QString& field, const QString& book, bool groups = false, QWidget* parent = nullptr);

// The frame "Счет:" of a form's account (groups may be chosen) bound to IDACC_ of its parameter
// record, its choice limited to the source of finance of the record and then of the combo.
TRefChoiceFrame* NewAccountChoiceFrame(TCustomReportForm& form, QWidget* parent);

// The frame of a form's account and its analytic values ("ctAnalitFrame": groups may be chosen)
// bound to IDACC_ and IDANL1_..IDANL5_ of its parameter record and to the form's account, its
// account choice limited to the source of finance of the record and then of the combo.
TAnalitFrame* NewAccountAnalitFrame(TCustomReportForm& form, QWidget* parent);

// The row "ctPanelOptions" with the account and analytic frame on its left (`frame` is set to it):
// the caller adds what stands beside the analytic rows to the row's layout.
QFrame* NewAnalitOptionsRow(TCustomReportForm& form, TAnalitFrame*& frame);

// The column of check boxes beside the analytic rows of a card (captioned "Фильтр" unless told
// otherwise): a panel per level (object names
// `panelName` + level) with its filter box (`boxName` + level, disabled until the form enables it),
// each box calling `changed` when it is ticked or cleared. The column is added to the row's layout.
void AddAnalitFilterColumn(QFrame* row, const QString& panelName, const QString& boxName, std::array<QFrame*, 5>& panels,
                           std::array<QCheckBox*, 5>& boxes, const std::function<void()>& changed,
                           const QString& caption = QStringLiteral("Фильтр"));
// The filter panels of the analytic rows the frame shows, each as high as its row.
void PlaceAnalitFilterPanels(TAnalitFrame& frame, const std::array<QFrame*, 5>& panels);

// The panel "ctPanelCur" of a form's currency: the frame "Валюта:" ("ctRefChoiceFrameCur") bound to
// IDCUR_ of its parameter record. `frame` is set to the frame.
QFrame* NewCurrencyPanel(TCustomReportForm& form, TRefChoiceFrame*& frame);

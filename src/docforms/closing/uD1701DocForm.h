#pragma once
// TD1701DocForm: the month-close document ("ЗАКРЫТИЕ_ПЕРИОДА", "ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ"). While the
// document's business operation is a closing one, the header shows the steps of the month-close
// engine as a check list (the ticked steps kept in the header's _ACTIONS_ as "[i]" items counted
// from 0) and "Заполнить" runs them in list order into the document's rows; the rows are written
// and posted like those of any document. A legal entity under the imputed-income tax gets the
// panel of its expense-distribution factor (_ENVDFCTR_). The steps are those of the legal entity's
// regime: the general one's, or the simplified tax system's; a regime without a close of its own
// shows an empty, disabled list with a line saying so, and cannot be filled.
//
// In budget mode the same window fills the year-end closing of a budget institution instead: the
// radio group " Вид документа " chooses what is closed (the header's _VID_), the header account
// panel is shown for the two kinds that close against it, and "Заполнить" writes the closing rows
// (TYearEndClosing).

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class TCustomMonthClose;

class TD1701DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1701DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1701DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    QListWidget* ctCheckListBoxActions = nullptr;
    QWidget* ctPanelENVDFactor = nullptr;
    QLineEdit* ctDBEditENVDFactor = nullptr;
    QPushButton* ctDnButtonENVDFactor = nullptr;
    QPushButton* ctBitBtnCountAm = nullptr;
    // Under the list: why it holds no step (a regime without a month close of its own).
    QLabel* ctLabelNoSteps = nullptr;
    QAction* cmdFillDocument = nullptr;
    QAction* cmdGetEnvdFactor = nullptr;
    // Budget mode: the kind of the year-end closing (header _VID_, "0" to "5") and the header
    // account panel the kinds "Закрытие всех счетов" and "Формирование сальдо" close against.
    QGroupBox* ctDBRadioGroupVid = nullptr;
    QButtonGroup* VidButtons = nullptr;
    QWidget* ctPanelAccount1 = nullptr;

    // The month-close engine whose steps the check list shows; none until the list is first shown,
    // and none for a regime that has no month close of its own.
    std::unique_ptr<TCustomMonthClose> Engine;
    bool IsUsn = false;
    bool IsEnvd = false;

    bool SyncJournalRecord() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;

    // The check list and the factor panel follow the legal entity and the business operation.
    void ConfigureMonthClose();
    // A step ticked or unticked: the ticked ones into _ACTIONS_.
    void ctCheckListBoxActionsClickCheck();
    // A step ticked whose engine says it excludes another: the other one is unticked, and the
    // status line says so.
    void UntickExclusiveStep(QListWidgetItem* item);
    // "Заполнить": the ticked steps run into the rows (the document is not saved); in budget mode
    // the year-end closing of the chosen kind, its rows written.
    void cmdFillDocumentExecute();
    // The kind chosen: the header account panel follows it.
    void ctDBRadioGroupVidChange();
    void FillYearEndClosing();
    // The factor of the month computed from its revenue into _ENVDFCTR_.
    void cmdGetEnvdFactorExecute();

    // The ticked steps as _ACTIONS_ keeps them: "[i]" for each, in list order.
    static QString ActionsText(const QList<int>& ticked);
    static QList<int> ActionsOf(const QString& text);
    // The engine of a regime (simplified: the simplified tax system), owned by the caller; none
    // when the regime has no month close of its own. Tests replace it.
    using TEngineMaker = std::function<std::unique_ptr<TCustomMonthClose>(bool simplified)>;
    static TEngineMaker& EngineMaker();

private:
    void CreateEngine();
    void FillByEngine();
    QList<int> TickedSteps() const;
    void WriteHeader(const QString& key, const QString& value);
    bool FFilling = false;
    bool FBudget = false;
    void ShowKind();
    // The regime the check list was made for (IsUsn then); no list made yet.
    bool FListMade = false;
    bool FListUsn = false;
};

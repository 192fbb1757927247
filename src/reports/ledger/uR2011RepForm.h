#pragma once
// TR2011RepForm: the parameter form of the journal-orders ("ОТЧЕТ.ЖУРНАЛ_ОРДЕР"). The user chooses
// a journal of entries (an element or a group of "СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ") or an account, a
// detail ("Счет", "Аналитика", "Проводка", "Документ", "Дата", "Месяц", "Юр. лицо"), the period,
// legal entity, sector and source, the analytic levels taking part in the detail with their
// filters, groups and folding, sub-account and correspondent sub-account detail, the columns
// shown and the currency. Each (journal or account, detail) keeps its own parameter record,
// selected with bound values and created on first use with the legal entity, sector, source and
// the user's period carried over. "Отчет" calculates the totals with the entries of the period,
// builds the grouping table with one column per correspondent (TJournalOrderBuilder) and has the
// report build the journal-order from the template of the detail.

#include "reports/ledger/uJournalRowSelection.h"
#include "reports/workbook/uCustomReportForm.h"

#include <QDate>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class TAnalitFrame;
class TJournalOrderBuilder;
struct TParamCheckBox;

class TR2011RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2011RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2011RepForm() override;

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameJe = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QGroupBox* ctGroupBoxDetail = nullptr;
    QComboBox* ctDBComboBoxDetail = nullptr;
    QGroupBox* ctDBRadioGroupFormTyp = nullptr;
    QButtonGroup* FormTypButtons = nullptr;
    QCheckBox* ctCheckBoxInMOL = nullptr;
    QCheckBox* ctCheckBoxOptions = nullptr;
    QFrame* ctPanelWorking = nullptr;
    TAnalitFrame* ctAnalitFrame = nullptr;
    std::array<QFrame*, 5> ctPanelAnl{};
    std::array<QCheckBox*, 5> ctCheckBoxOnAnl{}, ctCheckBoxFilter{}, ctCheckBoxWithGr{}, ctCheckBoxOnlyGr{};
    QCheckBox* ctDBCheckBoxTurnOffOnAccount = nullptr;
    QGroupBox* ctDBRadioGroupDetailOnSs = nullptr;
    QGroupBox* ctDBRadioGroupDetailOnKSs = nullptr;
    QButtonGroup* DetailOnSsButtons = nullptr;
    QButtonGroup* DetailOnKSsButtons = nullptr;
    QFrame* ctPanelColumnVisible = nullptr;
    std::array<QCheckBox*, 8> ctCheckBoxColumn{};
    QFrame* ctPanelCur = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameCur = nullptr;
    QFrame* ctPanelInCur = nullptr;
    QCheckBox* ctDBCheckBoxInCur = nullptr;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ApplicationEvents1Idle() override;
    void ctDBComboBoxDetailChange();
    // True when the key is swallowed: Up and Down on the closed list without Alt.
    bool ctDBComboBoxDetailKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ctDBComboBoxIFinChange();
    void cmdGetReportClick() override;
    void cmdGetReportExecute();

    // ---- operations ----
    void ApplyDetailChange();
    void SyncSelection();
    void SyncFrames();
    void SwitchParameterRecord();
    void UpdateControls();

    // The detail items listed (0..6, and the two budget journal kinds when asked).
    static QStringList DetailItems(bool budgetItems);
    // The template key of a detail.
    static QString TemplateKeyOf(const QString& detail, const QString& formType, bool inCurrency);

    // ---- form state ----
    int JournalId = 0;
    int AccountId = 0;
    QString CurrentDetail;
    bool BudgetItems = false;
    QDate PeriodStart, PeriodEnd;
    bool PendingDetailChange = false;
    QString TemplateKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The (journal, account, detail) the selected parameter record belongs to.
    int FBoundJournal = -1, FBoundAccount = -1;
    QString FBoundDetail;
    bool FShown = false;
    // The lists and the table a run lends to the report.
    std::unique_ptr<TJournalOrderBuilder> FBuilder;

    QList<TParamCheckBox> SettingBoxes();
    void LoadSettings();
    void StoreSettings();
    bool InBatch() const;
    // The remembered period from the record (with `typed`, the date edits written into it first).
    void TakePeriodFromRecord(bool typed);
    // A field of a journal's record in the journal book ("_IDACC_" its own account, "_CODE_").
    cds::Value JournalField(int journalId, const QString& fieldKey);
    QString FormTypeOfRecord() const;
    void RefuseRun(const QString& text);
    // The journal-order of the run: the analytic lists, the totals, the grouping table; false when
    // the run ended (message, break or nothing to build).
    bool BuildJournalOrder(TJournalRowSelection& selection, const std::vector<TAnalitDetailLine>& detail);
    std::vector<TAnalitDetailLine> BuildAnalitDetail(int analyticsAccount, bool budgetKind);
    // The budget journal of operations of the run in the report table, and its book.
    void BuildBudgetJournal(TJournalRowSelection& selection, const std::vector<TAnalitDetailLine>& detail, bool inCurrency);
    // The totals of the period with the entries kept, rolled up by account and analytics (level 2
    // and levels 3 to 5 as asked); false when the run was broken.
    bool CalculateTotalsRolledUp(bool keepLevel2, bool keepLevels3To5);
    // The journal "7" in form 0511802 in budget mode: it may be built by materially responsible person.
    bool OffersMolJournal();
    // ... and it is asked so.
    bool IsMolJournal();
    // The journal of operations by materially responsible person, and its book.
    void BuildMolJournal(TJournalRowSelection& selection);
    // The book from the run's template key, the report's own key put back afterwards.
    void BuildFromTemplate();
    void BuildAnalitFilter(TJournalRowSelection& selection, int analyticsAccount);
    void AppendFilterCaption(int kind, int level);
    void ReleaseLent();
};

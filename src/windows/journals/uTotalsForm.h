#pragma once
// TBookkeepingTotalsForm: the list window of the bookkeeping totals register: one row per register
// row, beside it the analytics of the current row, its twelve monthly turnovers and its balance
// after each month. A user with the register's write right and full rights may correct rows in
// the grid or in the row editor TBookkeepingTotalsEditForm; every written correction leaves a
// protocol row with the old and the new values.

#include "windows/journals/uAccountingListForm.h"
#include "platform/cds/uCdsTypes.h"

#include <QPointer>
#include <array>

class QLabel;
class QFrame;
class QLineEdit;
class QSplitter;
class TAccount;
class TAnalitFrame;
class TBookkeepingTotals;
class TDnButton;

class TBookkeepingTotalsForm : public TAccountingListForm
{
    Q_OBJECT
public:
    TBookkeepingTotalsForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                           const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TBookkeepingTotalsForm() override;

    static void Register();

    QPointer<TBookkeepingTotals> Totals;
    bool DetailsPending = false;
    // Corrections are allowed: the write right on "РЕГИСТР.БУХИТОГИ" and full rights.
    bool CorrectionAllowed = false;

    QFrame* ctPanelDebet = nullptr;
    QFrame* ctPanelOborot = nullptr;
    QLabel* ctStaticTextDTCaption = nullptr;
    std::array<QLabel*, 5> ctStaticTextDTSc{};
    std::array<QLabel*, 13> ctStaticTextOborotDebet{};
    std::array<QLabel*, 13> ctStaticTextOborotCredit{};
    std::array<QLabel*, 13> ctStaticTextSaldo{};

    QAction *cmdEdit = nullptr, *cmdNewSaldo = nullptr;

    int& LegalEntity() override;
    int& Sector() override;

    void ApplicationEvents1Idle() override;
    void ShowRowDetails();
    void SortByColumn(int index) override;
    void cmdRefreshExecute() override;
    bool SubcontoFilterRecord() const override;
    void cmdEditExecute();
    // Writes the corrections with their protocol row; false when refused.
    bool cmdWriteExecute();
    void cmdNewSaldoExecute();
    // "<row id>: <column> <old> -> <new>" lines of the unsaved changes.
    QStringList ChangeDescription() const;
};

class TBookkeepingTotalsEditForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TBookkeepingTotalsEditForm(TBookkeepingTotalsForm* owner, const QString& windowName);
    ~TBookkeepingTotalsEditForm() override;

    QPointer<TBookkeepingTotalsForm> OwnerForm;
    bool Accepted = false;
    int RowId = 0;
    TAccount* Account = nullptr;
    TAnalitFrame* ctAnalitFrameAccount = nullptr;
    QLineEdit* ctDBEditSaldoB = nullptr;
    TDnButton* cmdBitBtnOK = nullptr;
    TDnButton* cmdBitBtnCancel = nullptr;

    void ApplicationEvents1Idle() override;
    void cmdOkExecute();
    void cmdExitExecute();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The row's values and the data set's state when the editor opened: "Отменить" puts back only
    // what the editor changed.
    bool FHadChanges = false;
    QList<std::pair<QString, cds::Value>> FSnapshot;
    bool FClosing = false;
};

// Opens the register in its window (the runner's "TBookkeepingTotals").
void InstallBookkeepingTotalsWindow();

#pragma once
// TJournalEntriesForm: the list window of a journal of entries (all entries, one document's, or
// those behind a report figure). A state icon per row; beside the grid the debit and credit
// accounts of the current entry with their analytics. Manual entries are entered, changed, copied,
// posted, unposted and deleted here; the entry's document opens for viewing.

#include "windows/journals/uAccountingListForm.h"

#include <QPointer>
#include <array>

class QLabel;
class QFrame;
class QSplitter;
class TJournalEntries;

class TJournalEntriesForm : public TAccountingListForm
{
    Q_OBJECT
public:
    TJournalEntriesForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                        const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TJournalEntriesForm() override;

    // Registers the window with the MDI form factory (the journal's ShowForm creates it by name).
    static void Register();

    QPointer<TJournalEntries> Journal;
    QString RightsKey;
    bool WriteAllowed = false;
    bool DescriptionPending = false;

    // ---- controls ----
    QFrame* ctPanelDebet = nullptr;
    QFrame* ctPanelCredit = nullptr;
    QLabel* ctStaticTextDTCaption = nullptr;
    QLabel* ctStaticTextCTCaption = nullptr;
    std::array<QLabel*, 5> ctStaticTextDTSc{};
    std::array<QLabel*, 5> ctStaticTextCTSc{};
    QLabel* ctStaticTextDescrCaption = nullptr;
    QFrame* ctPanelDebetDescr = nullptr;
    QFrame* ctPanelCreditDescr = nullptr;
    QLabel* ctLabelDebetDescr = nullptr;
    QLabel* ctLabelCreditDescr = nullptr;

    // ---- actions ----
    QAction *cmdAddElement = nullptr, *cmdEdit = nullptr, *cmdView = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr,
            *cmdMakeActions = nullptr, *cmdDocument = nullptr, *cmdCountSumEntries = nullptr, *cmdPrint = nullptr;

    int& LegalEntity() override;
    int& Sector() override;

    // ---- behaviour ----
    void ApplicationEvents1Idle() override;
    void EditCurrentRow() override;
    void RowChanged();
    void ShowEntryDescription();
    // The icon name of the current state of a row: "ENTPOST", "ENTHANDNPOST", "ENTHANDPOST", "ENUMERATORDEL".
    static QString StateIconName(const QString& hand, const QString& posted, const QString& deleted);
    void SortByColumn(int index) override;
    bool OpenEntry(int mode, int entryId);
    void cmdDeleteExecute();
    void cmdMakeActionsExecute();
    void cmdDocumentExecute();
    // Totals of the shown entries as the lines shown ("Сумма=", "Сумма (вал.)=", "Количество=").
    QStringList CountSumLines();
    void cmdCountSumEntriesExecute();
    void cmdPrintExecute();
    void cmdRefreshExecute() override;
    // Whether the analytics filter admits the current row (either side).
    bool SubcontoFilterRecord() const override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool EntryDateInPeriod();
};

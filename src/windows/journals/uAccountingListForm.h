#pragma once
// TAccountingListForm: what the journal of entries window and the bookkeeping totals window share:
// the legal entity and sector shown, the quick and generic filters over them, the search commands
// and the analytics filter's id lists. The legal-entity and sector conditions live in the client
// filter text; the analytics filter (or a drill-down link) is the data set's record filter.

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>
#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class TAccount;
class TDnDataSet;

class TAccountingListForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TAccountingListForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                        const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TAccountingListForm() override;

    // The analytics filter: the accounts and the values of analytics 1..5 admitted (id lists).
    QString SubcontoAccountList;
    std::array<QString, 5> SubcontoAnalyticsLists;
    QMenu* ctPopupMenu = nullptr;
    QObject* ctActionManager = nullptr;

    // The legal entity and sector shown: -1 all, -2 rows without one, otherwise the id.
    virtual int& LegalEntity() = 0;
    virtual int& Sector() = 0;
    // The caption of the window without the legal-entity suffix.
    QString BaseCaption;

    // The conditions of the legal entity and the sector (joined by " and "); renews the caption's
    // " [Юр.лицо: <name>]" suffix.
    QString BuildLegalEntityFilter();
    // The conditions of a legal entity and a sector (-1 all, -2 none, otherwise the id) in their
    // order: the legal entity's, the sector's, then the "none" ones; joined by " and ".
    static QString LegalEntityConditions(int legalEntity, int sector);
    // The caption with its " [Юр.лицо: <name>]" suffix renewed for a legal entity of the console's
    // book (none for -1, -2 or an unknown one).
    static QString CaptionForLegalEntity(const QString& caption, int legalEntity);
    // The chooser lines of the legal entities and the sectors, with the "all" and "none" lines.
    static QStringList LegalEntityChoices();
    static QStringList SectorChoices();

    // ---- shared commands ----
    void cmdGetURLExecute();
    void cmdGetUAExecute();
    void cmdFilterExecute();
    void cmdFilterQuickExecute();
    void cmdClearFilterExecute();
    void cmdFindExecute();
    void cmdFindCustomExecute();
    void cmdFindNextExecute();
    // The analytics filter dialog over the work table of this window (the caption decides which).
    void cmdSetSubcontoExecute(const QString& caption);
    // Reads the work row of the analytics filter into the id lists; false when no account is set
    // (the lists are then empty). Totals windows admit an analytics value at a position the account
    // has no analytics for.
    bool ReadSubcontoLists(const QString& tableKey, bool anyPosition);
    // Runs on the dialog's "Применить" (posted, so the dialog has closed and written its row): the
    // work row becomes the id lists and the record filter; a row without an account removes it.
    void ApplySubcontoFilter();
    // "Отменить фильтр субконто": the record filter goes, the legal-entity filter stays.
    void cmdClearSubcontoExecute();
    // Whether the analytics filter admits the current row.
    virtual bool SubcontoFilterRecord() const = 0;
    // Whether the side of the current row (its account and analytics columns) is in the lists.
    bool SubcontoSideAdmits(const QString& accountColumn, const QString& analyticsPattern) const;
    // The work table of the analytics filter and whether a value counts at any position.
    QString SubcontoTableKey;
    bool SubcontoAnyPosition = false;

    // ---- the panel beside the grid ----
    QSplitter* ctSplitter = nullptr;
    QFrame* ctPanelEntries = nullptr;
    // The texts of analytics 1..5 of an account's values ("<book>" for an empty one, in red).
    static void ShowAnalyticsTexts(TAccount* account, int accountId, const std::array<int, 5>& values,
                                   const std::array<QLabel*, 5>& labels);
    // The analytics levels the books use (DataLayer::AnalyticLevels of the console).
    static int MaxAnalyticsLevel();
    // Bold captions.
    static QLabel* MakeText(QWidget* parent, const QString& name, const QString& text, bool bold = false);

    // ---- the actions both windows have ----
    QAction *cmdRefresh = nullptr, *cmdSetSubconto = nullptr, *cmdClearSubconto = nullptr, *cmdFilter = nullptr,
            *cmdFilterQuick = nullptr, *cmdGetURL = nullptr, *cmdGetUA = nullptr, *cmdClearFilter = nullptr,
            *cmdSorting = nullptr, *cmdColumnsSetup = nullptr, *cmdFind = nullptr, *cmdFindNext = nullptr,
            *cmdFindCustom = nullptr, *cmdWrite = nullptr, *cmdExit = nullptr;

    // The quick filter's condition of a column over the current row ("" when the column has no
    // data field): "(NAME=value)", "null" for a null cell, quoted text with quotes doubled.
    static QString QuickFilterCondition(TDnDataSet* set, const QString& fieldName);
    // A lookup column ("IDCODE_X" / "IDDESCR_X") stands for its id column X.
    static QString IdColumnOf(const QString& fieldName);

protected:
    // The splitter with the grid at the left and the panel of the given width at the right.
    void SetUpSidePanel(int width);
    // Makes and connects the shared actions; the analytics filter's keys and dialog caption.
    void MakeSharedActions(const QKeySequence& setSubcontoKey, const QKeySequence& clearSubcontoKey,
                           const QString& subcontoCaption);
    // Switches every action of the window on (the idle step then applies its rules).
    void EnableAllActions();
    // Disables every action while the search dialog is open.
    void DisableActionsWhileFinding();
    virtual void SortByColumn(int index) = 0;
    virtual void cmdRefreshExecute() = 0;
    // Installs or removes the analytics record filter; the legal-entity conditions stay.
    void InstallRecordFilter(bool subconto);
    // An action of the window's action manager (caption, key, icon; the hint is the caption).
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& key, const char* icon,
                        const QString& hint = QString());
    // Sets the client filter to the legal-entity conditions (after other conditions when given).
    void SetClientFilter(const QString& before = QString());
    // Re-reads the rows keeping the position; filters and order stay.
    void RereadKeepingRow();
};

// The window that posted an analytics filter receives it once the dialog is gone.
void PostSubcontoFilterApply(QObject* window);

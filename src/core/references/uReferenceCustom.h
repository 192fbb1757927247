#pragma once
// TReferenceCustom: the aggregate of one reference book ("справочник"). The book is described by
// its row of the catalogue "СПРАВОЧНИК.СПРАВОЧНИКИ" (found by its table key in KIND_); it owns its
// main data set, the data set of its groups (the group tree) and the list of the books it owns.
// It opens the book in the reference-book window (browse or choose), walks elements group by
// group, builds filter texts for groups, gives the next automatic code, checks codes for
// uniqueness and answers small look-ups.
//
// A book is always owned by the application's main window, whatever owner the caller names
// (without a main window, by the caller's owner). It is not usable before IsReady(): an unknown
// table key leaves it not ready, without a main data set.

#include "core/data/uDnCustomAggregate.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class TReferenceCustom : public TCustomAggregate
{
    Q_OBJECT
public:
    // The constructor runs the creation handler; test IsReady() afterwards.
    TReferenceCustom(QObject* owner, const QString& tableKey, const QString& windowName = QString(),
                     bool gridLookups = false, bool allLookups = false);
    ~TReferenceCustom() override;
    static TReferenceCustom* CreateForTable(QObject* owner, const QString& tableKey,
                                            const QString& windowName = QString(), bool gridLookups = false,
                                            bool allLookups = false);

    bool IsReady() const { return Valid; }

    // ---- the catalogue row and the window's state ----
    QString Title;
    int BookId = 0;
    bool RecursiveGroupFilter = true;
    TDnDataSet* GroupTree = nullptr;
    int GroupLevels = 0;
    QString Presentation;
    int OwnerId = 0;
    int GroupFilterId = 0;
    bool IncludeGroupsFlag = false;
    TDnDataSet* SubordinateBooks = nullptr;
    QString RightsKey;
    int ElementFormMode = 0;
    int CodeLength = 0;
    QString UniqueCodes;
    QString CodeType;
    QString AutoNumbering;
    bool IsEnumeration = false;
    bool IsSubconto = false;
    bool ListModeOnChoice = false;
    bool ReadOnlyOnChoice = false;
    int OwnerBookId = 0;
    int RefOwnerId = -1;
    TDnDataSet* FilterDataSet = nullptr;
    bool OwnsFilterDataSet = false;
    QString ContractNumber;
    QDate ContractDate;
    int LegalEntityId = 0;
    bool ChoiceDone = false;
    bool LogEdits = true;
    bool ListMode = false;
    QString CardFilterKind = QStringLiteral("0");
    int FilterDepartmentId = 0, FilterWorkKindId = 0, FilterLegalEntityId = 0, FilterPersonId = 0,
        FilterPostId = 0, FilterCategoryId = 0;
    QString FilterArchive = QStringLiteral("0");
    QString FilterMonth, FilterYear;
    bool Changed = false;
    bool NotifyCurrentId = false;
    QPointer<QObject> NotifyWindow;
    // Set by Execute: the selected id to stand on (-1 none) and the initial code.
    int SelectedId = -1;
    QString InitialCode;
    // The window that waits for the choice (the window of the frame or grid that opened it; none:
    // nobody). While the choice waits that window is not closed: asked to close, it has its choice
    // windows closed first and closes itself after them, so that no code of its frames runs on
    // after it has gone.
    QPointer<QWidget> ChoiceOwner;

    // ---- virtual operations ----
    void DefinePrintValues(const QString& printFormKey) override;
    // Called by the element form after it has written an element; books by kind implement it.
    virtual void ModifyOpenDataSets();

    // ---- opening ----
    bool Execute(bool selectMode, int selectedId = -1, const QString& captionSuffix = QString(),
                 const QString& initialCode = QString());
    // Whether choices opened for the window still wait for their windows.
    static bool ChoicesWaitFor(const QWidget* owner);
    // The window closes once its waiting choices have ended; their windows close now.
    static void CloseAfterChoices(QWidget* owner);
    bool OpenGroupTree();
    bool LoadSubordinateBooks();
    void RefreshAll();

    // ---- hierarchy and filters ----
    bool IsCurrentGroup();
    bool IsCurrentInGroup(int groupId);
    int CurrentLevel();
    bool NextInGroup(bool stay);
    bool IncludeGroups(bool value, bool queryOnly = false);
    int SetGroupFrom(TDnCustomAggregate* aggregate);
    void SetOwnerFilter(int ownerId);
    void SetOwnerFrom(TDnCustomAggregate* aggregate);
    void IncludeParentGroups(int groupId);
    void GroupFilterText(int groupId, bool includeGroup, QString& text);
    void GroupElementsFilter(int id, bool includeGroups, const QString& columnName, QString& text);
    void AncestorsFilter(int id, const QString& columnName, QString& text);
    void TopGroupField(const QString& fieldKey, QString& text);
    void ElementIdsByCodes(const QStringList& codes, bool keepDelimiters, QString& list);
    void ElementIdsByIds(const QList<int>& ids, const QString& extraCondition, QString& list);

    // ---- codes ----
    void NextAutoCode(const QString& fieldName, QString& code);
    bool IsCodeUnique(const QString& code);

    // ---- look-ups ----
    void LookupField(const cds::Value& keyValue, const QString& keyField, const QString& resultFieldKey,
                     cds::Value& result);
    void CodeById(int id, QString& code);

    // ---- writing ----
    bool ApplyUpdatesLogged(bool force = false);
    bool SaveLogged();

protected:
    void DataModuleCreate();
    void DataModuleDestroy();
    // A second data set over the book's table (connect id as the book), created with the chart
    // snapshot switched off when the main data set reads the live chart.
    TDnDataSet* CreateSiblingDataSet(QObject* owner);

private:
    bool IsChartKey() const;
    void CollectGroupsBreadthFirst(int groupId, QList<int>& ids);
    void AppendGroupElementIds(int groupId, QString& list, bool elementsOnly, const QString& extraCondition);
};

// The code that follows a code: its trailing decimal digits are counted up keeping their width
// ("007" "008", "Б15" "Б16") and widen only when they run over ("99" "100", "Б99" "Б100"); a code
// without digits gets "0" appended ("" "0", "АБВ" "АБВ0").
QString IncrementCode(const QString& code);

// Free routines of the unit.
void LookupReferenceField(const QString& tableKey, const QString& resultFieldKey, const QString& filterFieldKey,
                          const QVariant& filterValue, bool single, cds::Value& result);
void ExpandReferenceIds(const QString& tableKey, const QList<int>& ids, QString& list);

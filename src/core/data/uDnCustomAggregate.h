#pragma once
// The aggregate base: every business object owns a main data set (and up to two more), forwards
// the everyday data-set operations to it, keeps its current item and its own selection
// condition, and declares the named values that printed forms and reports fill.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/data/uDnDataSet.h"

// The kinds of data owner a workbook tells apart when it prints an aggregate's data.
enum class TDataOwnerKind
{
    Other,            // any other aggregate: its main data set and value table only
    Document,         // "TDocument": table part, header, journal row, additional table part
    Report,           // "TDNReport": report table and the report's further data sets
    ExternalReport,   // "TVNOReport": the external report (its third data set only)
};

class TDnCustomAggregate : public QObject
{
    Q_OBJECT
public:
    explicit TDnCustomAggregate(QObject* owner = nullptr);
    ~TDnCustomAggregate() override;

    // ---- state that descendants fill ----
    bool Valid = false;
    bool& Loaded = Valid;
    int ConnectId = -1;
    QString Condition;              // the aggregate's condition (SetCondition)
    QString WindowName;
    QString TableKey;
    bool GridLookups = false;
    bool AllLookups = false;
    QString WindowSettingsName;
    int WindowIcon = 0;
    bool ChoiceMode = false;        // arguments of the opening of the aggregate's window
    int OpenMode = 0;
    QString OpenText;
    QPointer<QObject> WindowHandle; // the window that hosts the aggregate
    cds::ClientDataSet* PrintValues = nullptr;  // the named value table (KIND, VALUE)
    TDnDataSet* MainDataSet = nullptr;
    TDnDataSet* SecondDataSet = nullptr;
    TDnDataSet* ThirdDataSet = nullptr;
    // What a workbook reads of its data owner: the object key (document kind, report key), the
    // four data sets under the names the printed forms use, and the named value table above.
    QString ObjectKey;
    TDnDataSet*& DataSet2 = SecondDataSet;
    TDnDataSet*& DataSet3 = ThirdDataSet;
    TDnDataSet* DataSet4 = nullptr;   // a document's additional table part, a report's fourth set
    // The kind of owner, by class name ("TDocument", "TDNReport", "TVNOReport"); Other otherwise.
    virtual TDataOwnerKind OwnerKind() const;

    // ---- virtual operations ----
    virtual bool Save() = 0;
    virtual void DefinePrintValues(const QString& printFormKey) = 0;

    // ---- forwarded to the main data set ----
    bool ApplyUpdates(bool force = false);
    bool MarkDeleted(const QString& mark = QStringLiteral("1"), bool physically = false);
    bool Undelete();
    bool Edit();
    bool Insert();
    bool Post();
    void First();
    bool Next();
    bool Last();
    bool Prior();
    bool Fetch(bool stay = false);
    bool LocateRecord(const QString& key, const cds::Value& value, bool skipCurrentCheck = false,
                      unsigned options = cds::LocateCaseInsensitive, bool noIndexSearch = false);
    cds::Value GetFieldValue(const QString& key);
    bool SetFieldValue(const QString& key, const cds::Value& value);
    void SetIndexFields(const QString& key);
    void Refresh();
    bool Open();
    bool AddFieldCondition(const QString& key, const cds::Value& value, const QString& op = QStringLiteral("="),
                           const QString& joiner = QStringLiteral("and"), bool openNow = false);
    void AddCondition(const QString& text, bool clearFirst = false, const QString& joiner = QStringLiteral("and"));

    // ---- own operations ----
    int GetCurrentItem(bool cached = false);
    bool HasCurrentItem();
    void SetCondition(const QString& text = QString());
    bool LocateByItemOf(const QString& key, TDnCustomAggregate* other, bool skipCurrentCheck = false,
                        unsigned options = cds::LocateCaseInsensitive, bool noIndexSearch = false);
    bool AddConditionByItemOf(const QString& key, TDnCustomAggregate* other, const QString& op = QStringLiteral("="),
                              const QString& joiner = QStringLiteral("and"), bool openNow = false);
    void CreatePrintValues(const QStringList& names);
    bool CopyRecordTo(TDnDataSet* source, TDnDataSet* target, bool doNotApply = false);
};

class TCustomAggregate : public TDnCustomAggregate
{
    Q_OBJECT
public:
    explicit TCustomAggregate(QObject* owner = nullptr);
    bool Save() override;
    void RefreshCachedDataSets();
};

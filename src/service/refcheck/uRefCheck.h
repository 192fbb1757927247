#pragma once
// TRefCheck: the check of the open configuration's reference books against a template set and
// the application of the differences it found. The found objects and differences live in the
// current user's rows of the two working tables "РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ" (objects) and
// "РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ_ТАБЛИЦА" (differences, states "НОВАЯ", "ИЗМЕНЕНА",
// "НЕТ В ШАБЛОНЕ"; in square brackets once applied). Records of the two configurations are
// matched by code (then by description), never by id; references are compared and copied
// through the code of the referenced row.

#include "service/refcheck/uRefBookRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

struct TStructureTableCollectionItem;

class TRefCheck
{
public:
    static const QString kObjectsKey;       // "РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ"
    static const QString kDifferencesKey;   // "РАБОЧАЯ.АНАЛИЗ_СПРАВОЧНИКОВ_ТАБЛИЦА"
    static const QString kNew, kChanged, kMissing;

    explicit TRefCheck(const QString& templateFolder);
    ~TRefCheck();

    // Forms the two lists in a mode of the window (1 to 10). 1: the books of the template's
    // catalogue marked ISSHABLON_ = "1"; 8: the data dictionary's table list compared as a book
    // (its objects stored as mode 1); the others: the rows of a table that belong to the objects
    // of another (ModeTables) with CONNECT_ 0, matched within the object found by code in the
    // database.
    bool Form(int mode);
    // Forms the two lists over the books of the template's catalogue marked ISSHABLON_ = "1"
    // (the reference-book analysis); tableList: only the data dictionary's table list. False when
    // the template folder or its catalogue is missing; a book whose file cannot be read is named
    // in Messages and gets no rows.
    bool FormReferenceBooks(bool tableList = false);
    // The two tables of a mode 2 to 7, 9, 10: the objects' table and the compared table whose
    // OWNER_ names an object. False for the modes compared as whole books (1, 8) and unknown ones.
    static bool ModeTables(int mode, QString* objectsKey, QString* tableKey);
    // The table of a difference row's record, as the record's window opens it: the compared table
    // of the object's mode; empty in mode 1 (a book of its own).
    static QString RecordTableKey(int mode);
    // Marks ("1") or unmarks ("0") the difference rows that are not applied yet; of one object
    // when objectRowId is not 0. The rows written in batches of 90.
    int MarkAll(bool mark, int objectRowId = 0);
    // Marks or unmarks one difference row; marking an applied row takes the brackets off its
    // state, so that it is applied again. False when there is no such row of the current user.
    static bool SetMark(int rowId, bool mark);
    // Applies the marked rows: the priority books first, then the others by code. A row that is
    // written gets its state in brackets and loses its mark; one that cannot be (its parent or a
    // referenced row has no record of that code) stays marked.
    int ApplyMarked();
    // The columns in which a difference row's two records differ (every column of a new or a
    // missing record): the column's label, the database's text and the template's text. A
    // reference shows "[code] name" of the row it names, or the invalid-reference text.
    struct TDetail { QString Label, DatabaseText, TemplateText; };
    bool Details(int differenceRowId, std::vector<TDetail>& details);
    // Removes the current user's rows of both working tables.
    bool Clear();

    // Compares a database row with a template row of the same book (references by code).
    bool RowsEqual(const QString& tableKey, const TRefBookRows& db, int dbRow, const TRefBookRows& tpl, int tplRow);

    // What the run reported, in order: unreadable files, missing lookup files, columns that only
    // one side has.
    QStringList Messages;
    std::function<void(const QString&)> Progress;

private:
    struct TSide;
    struct TObjectRef
    {
        int RowId = 0;
        QString Code, Descr, Kind, OwnerKind;
        qint64 TemplateId = 0;
        int Mode = 1;
    };
    // One column compared: its places on both sides, its type and the book it names.
    struct TColumnRule
    {
        QString Name, Type, Ref;
        int Db = -1, Tpl = -1;
        bool Analytic = false, Owned = false;
    };
    std::vector<TColumnRule> ColumnRules(const QString& tableKey, const TRefBookRows& db, const TRefBookRows& tpl) const;
    bool RowsEqual(const QString& tableKey, const std::vector<TColumnRule>& rules, const TRefBookRows& db, int dbRow,
                   const TRefBookRows& tpl, int tplRow);
    struct TDifference
    {
        QString Code, Descr, State;
        qint64 RefId = 0, TemplateId = 0;
    };
    QString FFolder;
    std::unique_ptr<TSide> FTemplate, FDatabase;
    QHash<QString, TRefBookRows> FTemplateCatalogue;

    void Note(const QString& line);
    bool FolderExists();
    // The code of the row a reference names (empty when there is none); a row without a code is
    // known by its description, behind a mark no code has.
    QString CodeOfReference(bool templateSide, const QString& tableKey, qint64 id, qint64 owner = -1);
    static int FindReferenced(const TRefBookRows& book, const QString& code, qint64 owner);
    // The book an analytics column names through the account of its row, as the database's chart
    // and catalogue give it; empty when there is none or the book is not part of template sets.
    QString AnalyticTable(bool templateSide, const QString& tableKey, const QString& column, const TRefBookRows& rows, int row);
    // The column of a record that holds the owner a reference column is looked up within.
    static QString OwnerColumn(const QString& tableKey, const QString& column);
    // The owner id a reference column is looked up within (-1: none).
    static qint64 ReferenceOwner(const QString& tableKey, const QString& column, const TRefBookRows& rows, int row);
    // The database object of a template object in modes 2 to 10; 0 when the database has none.
    qint64 DatabaseOwner(int mode, const TObjectRef& object);
    std::vector<TDifference> CompareRows(const QString& kind, const QString& key, const TRefBookRows& tpl, const TRefBookRows& db);
    bool WriteObject(const TObjectRef& object, const std::vector<TDifference>& differences);
    bool FormOwnedRows(int mode);
    bool OwnedDetails(const QString& key, qint64 refId, qint64 templateRowId, std::vector<TDetail>& details);
    bool RecordDetails(const QString& key, int mode, const TRefBookRows& tpl, qint64 templateRowId, const TRefBookRows& db,
                       qint64 refId, std::vector<TDetail>& details);
    const TRefBookRows* TemplateBook(const QString& tableKey);
    const TRefBookRows* DatabaseBook(const QString& tableKey);
    QString ReferenceKey(const QString& tableKey, const TStructureTableCollectionItem& column) const;
    bool AnalyzeBook(const QString& code, const QString& descr, const QString& kind, const QString& file, qint64 templateId);
    QString TemplateSharedTable(const QString& tableKey);
    QString ValueText(bool templateSide, const QString& tableKey, const TStructureTableCollectionItem& column,
                      const TRefBookRows& rows, int row, bool invalidTexts);
    bool ApplyObject(const TObjectRef& object, int* applied);
};

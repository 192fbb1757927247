#pragma once
// Copy rules of the migration: which column of a new reference book receives which old field,
// a fixed text or an old extra attribute. A rule is kept as rows of the settings table, one per
// pair "<old>=<new>", under its key; a copy by rule inserts the old table's rows into the book
// and keeps the id every old row received. The rows of a book and their ids are written together
// in batches, so a copy cut short leaves whole batches behind, and a copy run again takes only
// the old rows that have no living copy yet.

#include <QString>
#include <QStringList>

class TOldTable;
class TUpgrade;

namespace CopyRules {

// The rule key: the old file (Windows), or "<file>=<connect>" (DOS), with "999999" for
// "DBNR0910.DBF" without a connect value.
QString RuleKey(const QString& file, const QString& connect, bool dos);
// The key of an element's row in "DBBS0030.DBF": "######" for "DBNR0910.DBF", else the connect.
QString ExtraKey(const QString& file, const QString& connect);

// The pairs of a rule in the order of their texts, and the new book's dictionary table id.
QStringList RulePairs(TUpgrade& upgrade, const QString& key, int* bookId = nullptr);
// Saves the lines as the rule's pairs (pairs empty on both sides dropped); false when a list
// is empty or a write failed.
bool SaveRule(TUpgrade& upgrade, const QString& key, int bookId, QStringList oldLines, QStringList newLines);
bool ClearRule(TUpgrade& upgrade, const QString& key);

// The columns of a book a rule can fill (upper case), service columns left out.
QStringList BookColumns(const QString& bookKey);
// The old side without a rule: the old table's fields, then (DOS) the extra attributes of
// "DBBS0030.DBF" for the key.
QStringList OldFields(const TOldTable& table, const TOldTable* extra, const QString& extraKey);

// The number of "Длина кода:" (0 when it is not a number).
int CodeLength(const QString& text);

struct TCopyResult
{
    int Copied = 0;
    int Skipped = 0;   // already copied before
    QString BookKey;
    QString Error;     // a refusal the user is told
};

// Copies the old table (filtered by the connect value in DOS format) into the book of its rule.
// groupCode/groupName: the group of a Windows copy into groups (the old account).
TCopyResult CopyReferenceBook(TUpgrade& upgrade, const QString& file, const QString& connect, bool clearBefore,
                              bool intoGroups, int codeLength, const QString& groupCode = QString(),
                              const QString& groupName = QString());

// Seam for tests: called when a batch's rows are written and their ids not yet ("written"),
// after each batch is committed ("batch") and at the end ("done").
void SetStepHook(void (*hook)(const char* step));

}  // namespace CopyRules

#pragma once
// The import of entries from a text file into the rows of a typical operation. The file is read as
// windows-1251; its first line is a header (characters 2 to 9 are the file's date), every further
// line one entry, its fields separated by commas (double quotes removed). Accounts are found by
// their codes in the chart of accounts, analytics by their codes in the books of the account's
// levels; the import settings ("СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА") of the account or its nearest
// ancestor give the code lengths, the fields of the analytics and the defaults. Rows whose
// analytics stay incomplete are marked for checking. Each row is saved as soon as it is made.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDnDataSet;
class TDocument;

class TEntriesImport
{
public:
    explicit TEntriesImport(TDocument* document);
    ~TEntriesImport();

    // The entry of one line, as the line gives it.
    struct TLine
    {
        QString Debit, Credit;  // account codes as sought in the chart
        double Sum = 0;
        QString DtA, DtB, DtC, CtA, CtB, CtC, E;
        QString DtKBK, CtKBK, DtKOSGU, CtKOSGU;  // budget mode
    };
    // Splits one line of the file (quotes removed, split at commas); false when it gives no entry:
    // a wrong number of fields or a sum that is not a number (with "." whatever the locale).
    static bool ParseLine(const QString& line, bool budget, TLine& out);

    // The file chosen by the user: the dialog starts at the user's remembered file, or in the
    // configured folder. Empty when the import ends (Cancel, an empty name, a missing file).
    QString ChooseFile();
    // The file dialog (start folder, start name); replaced by tests.
    static std::function<QString(const QString& folder, const QString& name)>& FileDialog();

    // Reads the file, asks, imports every line; the number of rows made, -1 when the import ended
    // before the first line.
    int ImportFile(const QString& path);
    // Imports the lines (without the header line); the number of rows made.
    int ImportLines(const QStringList& lines);

    // Progress of the lines (done, count).
    std::function<void(int, int)> Progress;
    // Numbers of the lines (from 1 after the header) that added no row.
    QList<int> SkippedLines;
    bool Budget = false;

private:
    struct TBook;
    struct TSetting;
    TDocument* FDocument;
    TDnDataSet* FRows;
    QHash<QString, int> FAccountByCode;
    QHash<int, int> FParentOf;
    QHash<int, QList<int>> FKindsOf;  // the analytic books (catalogue ids) of levels 1 to 5
    QHash<int, std::shared_ptr<TBook>> FBooks;
    QHash<QString, std::shared_ptr<TBook>> FBooksByKey;
    QHash<int, std::shared_ptr<TSetting>> FSettings;
    QSet<QString> FWarned;
    int FNextNpp = 1;
    bool FLoaded = false;

    void Load();
    TBook* Book(int catalogueId);
    TBook* BookOf(const QString& tableKey);
    // The budget code of a side found within the estimate named by the line's common text.
    int EstimateKBK(TBook* kbk, const QString& code, const QString& e);
    const TSetting* SettingOf(int accountId) const;
    int CodeLength(TBook* book, const TSetting* setting, int level);
    int FindByCode(TBook* book, const QString& text, int length, bool skipUndefined, bool counterpartiesOnly);
    bool ImportLine(const TLine& line);
    void ImportSide(const QString& side, const QString& code, const QString& a, const QString& b, const QString& c,
                    const QString& e, const QString& kbk, const QString& kosgu);
};

// A line of the message list for the lines that added no row: "Импорт проводок: строки без
// проводки: 3, 7"; empty when there are none.
QString SkippedLinesText(const QList<int>& lines);

#pragma once
// The year-end closing of a budget institution, without a window: the balances of the accounts of
// a kind of closing at the document date, read from the bookkeeping totals, become rows of the
// month-close document, each balance paired with the account it is closed to.
//
// Kinds (the header's _VID_):
//   0 the results of the year (401.10, 401.20, 210.02, 304.04, 304.05) into 401.30.1 ... 401.30.7
//     by the source of finance of the closed account;
//   1 the limits and obligations of group 500 into the previous stage, the current year into " 00";
//   2 the off-balance " 18" and " 17" into " 00";
//   3 the estimate accounts, one-sided;
//   4 every account against the header account ("Закрытие всех счетов");
//   5 the same the other way round ("Формирование сальдо").
//
// The rows are worked out first and then written in one transaction together with whatever the
// document's rows hold unwritten (the rows a clearing removed): a failed write leaves the rows as
// they were before the fill. Numbers go on from the document's last row. A code the chart lacks,
// a source of finance the closing has no target for and a target missing from the chart each get a
// line in the monitor and no row.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TDocument;
class TTotalsChart;

// One row of the fill: a side without an account is left empty (the estimate accounts).
struct TYearEndRow
{
    int Npp = 0;
    double Sum = 0;
    int DebitAccount = 0, CreditAccount = 0;
    std::array<int, 5> Debit{}, Credit{};
};

class TYearEndClosing
{
public:
    enum TKind { YearResults = 0, Stages = 1, OffBalance = 2, Estimate = 3, AllAccounts = 4, OpeningBalances = 5 };
    // The texts of the kinds in the order of their numbers.
    static const QStringList& KindCaptions();
    // The account codes a kind closes, in their order (none for kinds 4 and 5).
    static QStringList KindCodes(int kind);

    explicit TYearEndClosing(TDocument* document);

    // The kind to fill, as the header keeps it; -1 when the header holds no kind.
    int Kind = -1;

    // What stops the fill before anything is asked: kinds 4 and 5 without the header account,
    // kinds 1 and 2 without " 00" in the chart, an unknown kind. Empty when the fill may go on.
    QString Refusal();
    // Works the rows out and writes them. False with Error (nothing written then).
    bool Run();

    QList<TYearEndRow> Rows;   // the rows the last run wrote
    QStringList Messages;      // the monitor lines of the last run (also given to the console's monitor)
    QString Error;
    // Rows of the totals done of their count.
    std::function<void(int done, int count)> Progress;
    // Called after the rows are appended, before they are written; a test makes the write fail by
    // throwing from it.
    static std::function<void()>& BeforeWriteHook();

    // ---- the rules, without a database ----
    // The target 401.30.N (1..7) of a source of finance; 0 when the closing has none for it.
    static int TargetOfSource(const QString& source, bool kosguBySource);
    // The code of the previous stage of a group-500 account: the fifth character lowered by one
    // ("501.20" gives "501.10"); empty for the current year (fifth character "1": closed to " 00");
    // "-" when the code has no stage there.
    static QString PreviousStageCode(const QString& code);

private:
    TDocument* FDocument;
    TTotalsChart* FChart = nullptr;
    int FZero = 0;                      // " 00"
    int FZeroKbk = 0, FZeroKosgu = 0;   // the КБК of twenty zeros and the КОСГУ "000"
    std::array<int, 7> FTargets{};      // 401.30.1 ... 401.30.7
    bool FKosguBySource = false;
    int FDone = 0, FCount = 0;

    void Note(const QString& line);
    void Step();
    int HeaderAccount() const;
    void LoadIds();
    // The balances of one code of kinds 0 to 3 into rows.
    void CloseAccountForYearEnd(const QString& code);
    // Kinds 4 and 5: every balance against the header account.
    void CloseAllAccounts();
    // The element id of a code in a reference book (0 when there is none).
    static int ElementByCode(const QString& book, const QString& code);
    bool WriteRows();
};

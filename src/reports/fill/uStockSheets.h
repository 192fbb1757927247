#pragma once
// The stock sheets of materials and goods: balances, the detailed and quantity turnover sheets and
// the summary by warehouse and responsible person. Each routine walks the report table its
// parameter form computed once, sorted, and outputs a row section per row; the amounts reach the
// sheet through the template's field placeholders. Rows are grouped on numbered levels ("Объект<n>",
// total section "Итог<n>", counters with the level's suffix) that the movement sheet shares.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDNReport;
class DnF1Book;

// The numbered group levels 0 .. deepest of a stock sheet. Level 0 is the whole sheet (or the
// responsible person); its group value "Объект" is never set. The counters are summed here and
// written into the book's named values before a total section is output, so that a row costs no
// named-value look-ups.
class TStockGroups
{
public:
    // counters: the names of the level-0 counters ("ИтогКол", ...); a level's counter is the name
    // followed by the level's digit. With optionalTotals a total section the template lacks is
    // skipped without a message.
    TStockGroups(TDNReport& report, int deepest, QStringList counters, bool optionalTotals);

    static QString Suffix(int level) { return level == 0 ? QString() : QString::number(level); }

    const QString& Object(int level) const { return Objects[level]; }
    void SetObject(int level, const QString& text);
    // The group value of a level from an account code (the account's text as printed).
    void SetAccountObject(int level, const QString& code);
    QString AccountText(const QString& code) const;

    // Adds an amount to a counter of every level.
    void Add(int counter, double amount)
    {
        for (double& sum : Sums[counter])
            sum += amount;
    }
    // Closes the levels deepest .. from: a level holding a group (level 0 always) outputs its total
    // section; then its group value and counters start again.
    void Close(int from);
    // After the last row: the totals of every open group, unless the walk was stopped (Ctrl+C).
    void Finish();
    // A change of the account group on the levels parent (the account's parent) and parent + 1 (the
    // account). A change of parent closes from the parent's level, a change of the account alone
    // from the account's level; a group that was open is always closed, also when the previous
    // account had no parent. True when the account changed (the caller outputs its heading).
    bool AccountStep(int parentLevel, const QString& code, int accountId);
    // The counters' values as named values of the book (every level).
    void WriteCounters();
    // Runs before a total section is output (a routine's own counters join the book's values).
    std::function<void()> BeforeTotal;

private:
    TDNReport& R;
    DnF1Book& Book;
    int Deepest;
    QStringList Counters;
    bool OptionalTotals;
    std::vector<QString> Objects;
    std::vector<std::vector<double>> Sums;   // [counter][level]
    void WriteCounters(int level);
};

void FillStockBalanceSheet(TDNReport& report);
void FillStockTurnoverSheet(TDNReport& report);
void FillStockSummarySheet(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterStockSheets();

#pragma once
// The reformation of the balance ("РЕФОРМАЦИЯ_БАЛАНСА"): balances or the year's entries carried
// from old accounts onto new ones by the settings of the document's business operation (the book
// "СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ": old account with optional analytics, new account with its
// analytics, transit account with its analytics).
//
// "САЛЬДО_ВД" moves each balance at the beginning of the year through the transit account to the
// new account; "СТОРНО_ВД" reverses the year's posted entries up to the end of the document's
// month on the old accounts and enters them again on the new ones, equal pairs summed into one
// reversal row and one new row. The rows of one fill are written together in one transaction; a
// fill that fails leaves the rows as they were. What cannot be carried (an account missing from
// the chart, a source of finance without its sub-account) is named in Messages.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TDocument;

// One row of the settings of an operation.
struct TReformationSetting
{
    int Id = 0;
    int OldAccount = 0, NewAccount = 0, TransitAccount = 0;
    std::array<int, 5> Old{}, New{}, Transit{};
};

// An account with its five analytics.
struct TReformationSide
{
    int Account = 0;
    std::array<int, 5> Analytics{};
};

class TBalanceReformation
{
public:
    explicit TBalanceReformation(TDocument* document);

    TDocument* Document = nullptr;
    std::function<void(const QString&)> Progress;
    // What could not be carried, one line each (the form shows them in the main window's messages).
    QStringList Messages;
    QList<TReformationSetting> Settings;

    // The settings of the document's operation (not marked deleted), ordered by old account.
    bool LoadSettings(QString* error);
    // The setting of an account with analytics: the first row of the account or of its nearest
    // ancestor whose non-zero old analytics all match; none.
    const TReformationSetting* FindSetting(int account, const std::array<int, 5>& analytics) const;

    // "САЛЬДО_ВД" and "СТОРНО_ВД"; false with the message (the rows as they were). The rows
    // written (or changed) into *written.
    bool FillBalances(QString* error, int* written = nullptr);
    bool FillStorno(QString* error, int* written = nullptr);

    // The analytics of `account` for a side: the given value of a level, else the default КОСГУ of
    // the side at the КОСГУ level, else the value of `from` at the level of the same book.
    std::array<int, 5> MapAnalytics(int account, bool debitSide, const std::array<int, 5>& given,
                                    const TReformationSide& from);
    // The new analytics completed from a side's own: each empty level of a set book takes the
    // side's value at the first level of the same book.
    std::array<int, 5> MapStornoAnalytics(int newAccount, const TReformationSide& side, const std::array<int, 5>& given);

    static QString EmptySettingsMessage();

private:
    TTotalsChart FChart;
    int FKosguKind = 0;
    QString SourceOf(int account) const;
    QString CodeOf(int account) const;
    bool InChart(int account) const;
    int SubAccount(int account, const QString& source) const;
};

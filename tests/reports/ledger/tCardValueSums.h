#pragma once
// The value columns of a built multi-column card 0504054 summed as hledger sums an account's postings
// by a tag: per value the opening balance (lines "11", less "12"), the debit turnover ("30"), the
// credit turnover ("50") and the closing balance (lines "61", less "62"), in kopecks.

#include "core/data/uDnDataSet.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>

#include <array>
#include <map>

inline std::map<int, std::array<qint64, 4>> CardValueSums(TDnDataSet& card, const QList<int>& values)
{
    std::map<int, std::array<qint64, 4>> sums;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.Next()) {
        const QString type = card.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed();
        const int slot = type.startsWith(QLatin1Char('1')) ? 0 : type == QStringLiteral("30") ? 1 : type == QStringLiteral("50") ? 2
                         : type.startsWith(QLatin1Char('6'))                                 ? 3 : -1;
        if (slot < 0)
            continue;
        const int sign = type == QStringLiteral("12") || type == QStringLiteral("62") ? -1 : 1;
        for (int value : values)
            if (card.ctClientDataSet1->FindField(QStringLiteral("F") + QString::number(value)))
                sums[value][size_t(slot)] += sign * qRound64(card.GetFieldValue(QStringLiteral("_F") + QString::number(value)).toDouble() * 100);
    }
    return sums;
}

// The correspondent columns of a built multi-column card 0512026 ("D" or "C", the correspondent's id,
// "_", its КОСГУ's id), each summed over the entry lines, in kopecks, the columns without amounts left
// out; "opening" and "closing" the balances of the card's first and last lines, debit less credit.
inline std::map<QString, qint64> CorrespondentColumnSums(TDnDataSet& card)
{
    std::map<QString, qint64> sums;
    static const QRegularExpression column(QStringLiteral("^[DC]\\d+_\\d+$"));
    for (card.First(); !card.ctClientDataSet1->Eof(); card.Next()) {
        const int type = card.GetFieldValue(QStringLiteral("_TYPE_")).toInt();
        auto kopecks = [&card](const QString& field) { return qRound64(card.GetFieldValue(QLatin1Char('_') + field).toDouble() * 100); };
        if (type != 1) {
            sums[type == 0 ? QStringLiteral("opening") : QStringLiteral("closing")] = kopecks(QStringLiteral("ESALDOD_")) - kopecks(QStringLiteral("ESALDOC_"));
            continue;
        }
        for (int i = 0; i < card.ctClientDataSet1->FieldCount(); ++i) {
            const QString name = card.ctClientDataSet1->Fields(i)->FieldName();
            if (column.match(name).hasMatch())
                sums[name] += kopecks(name);
        }
    }
    for (auto it = sums.begin(); it != sums.end();)
        it = it->second == 0 && it->first != QStringLiteral("opening") && it->first != QStringLiteral("closing") ? sums.erase(it) : std::next(it);
    return sums;
}

// The card of funds and settlements' running balance of each currency line (0 the national one) as
// the card keeps it: at the end of each day with entry lines, after the last one, and its closing line.
struct TFundsCardBalances
{
    std::map<int, std::map<QDate, qint64>> Days;
    std::map<int, qint64> Running, Closing;
};

inline TFundsCardBalances FundsCardBalances(TDnDataSet& t)
{
    TFundsCardBalances card;
    t.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DOCDATE_;ISKR_;DOCNUM_;CONNECT_;IDCUR_"));
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int line = t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        const QString type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed();
        const qint64 change = qRound64(t.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble() * 100)
                              - qRound64(t.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble() * 100);
        if (type == QStringLiteral("0"))
            card.Running[line] = change;
        else if (type == QStringLiteral("1"))
            card.Days[line][t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate()] = card.Running[line] += change;
        else if (type == QStringLiteral("3"))
            card.Closing[line] = change;
    }
    return card;
}

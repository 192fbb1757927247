#pragma once
// The selection of the register of settlements and of the reconciliation act, kept per user and
// per register type in the working tables "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ" and
// "РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА" (the act's columns are a superset of what both use).

#include "engine/settlements/uSettlementBooks.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class TDnDataSet;
class TTotalsChart;

// Opens the filter record of the user and register type of a filter table (none when missing).
bool OpenSettlementFilterRecord(TDnDataSet& set, const QString& fltrType, int userId);

struct TSettlementFilter
{
    QString FltrType = QStringLiteral("0");   // "0" Анализ, "1" Получить, "2" Заплатить
    QDate BDate, EDate = QDate::currentDate();
    QString ETime;
    int IdUrl = 0, IdUa = 0, IdKbk = 0, IdKag = 0, IdDog = 0, IdCur = 0, IdAcc = 0, IdNalog = 0;
    QString IFin;
    bool IsFltrAcc = false;
    QString StrAcc = QStringLiteral("_");
    bool ChkAcc = true, ChkDog = true, ChkKbk = false, ChkUa = false;
    QString PrntType = QStringLiteral("0");
    std::array<int, 4> IdLk{};
    bool IsSogl = false, IsSvOborot = false;
    QDate AktDate;
    QString AktPlace, OtKagFio, OtKagDlj;

    // Reads the record of the user and register type from the table; a missing record is made.
    // False when the table does not open.
    bool Load(const QString& tableKey, int userId);
    // Writes the record back; false when refused.
    bool Save(const QString& tableKey, int userId) const;

    // True when the id stands as a whole between the delimiters "_" of StrAcc.
    bool AccountChecked(int accountId) const;
    // "_" and each id followed by "_".
    static QString CheckedText(const QList<int>& accountIds);
    // The element accounts to process: the single account (a group expanded) or every checked
    // settlement account in the order of the list (`DEBST_`), each expanded the same way.
    QList<int> AccountList(TSettlementBooks& books, TTotalsChart& chart) const;
};

// The settlement accounts of the check list in its order: (account id, "DEBST_ DESCR_").
QList<QPair<int, QString>> SettlementAccountItems(TSettlementBooks& books);

#pragma once
// Tax accounting as documents and entries use it: the legal entity's simplified regime and the
// mapping of accounting accounts onto tax-accounting accounts. The mapping rules are not kept yet:
// every mapping answers "no rule" (account 0, empty kind).

#include <QObject>
#include <QString>
#include <array>

class TAccount;
class TDnDataSet;

class TNUchet : public QObject
{
    Q_OBJECT
public:
    explicit TNUchet(QObject* owner = nullptr);

    // The account object that MapToTaxAccount leaves its result in.
    TAccount* Account = nullptr;

    // True when the legal entity works under the simplified tax system (its _ISRNOUSN_ is "1").
    static bool IsSimplifiedRegime(int legalEntityId);
    int GetNprAccount(const QString& accountCode, int analytic1, int analytic2, int analytic3);
    void GetVidUch(const std::array<int, 6>& accountAndAnalytics, QString& kind);
    void MapToTaxAccount(const std::array<int, 6>& accountAndAnalytics, int legalEntityId,
                         const std::array<int, 6>& correspondent);
    void SetTaxAccount(const QString& ruleKind, const QString& sourceSide, const QDate& date, int legalEntityId,
                       TDnDataSet* target, const QString& targetSide);
};

#pragma once
// TAccount describes one account of the chart of accounts at a time. Setting an account copies
// its properties from the console's chart into the object; the object then holds, for each of the
// account's up to five analytics ("субконто"), the kind (a reference book) and the element chosen
// for it, opens the books of those kinds on demand (once per object), and answers what documents,
// entry forms, reports and registers ask about an account and its analytics values.
//
// The free routines answer single questions about an account by id or by code. All of them move
// the current row of the console's chart.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

#include "platform/cds/uCdsTypes.h"

class TReference;

struct TAnalitCollectionItem
{
    int KindId = 0;
    QPointer<TReference> Reference;
};
using TAnalitCollection = QList<TAnalitCollectionItem>;

class TAccount : public QObject
{
    Q_OBJECT
public:
    explicit TAccount(QObject* owner = nullptr);
    ~TAccount() override;

    int AccountId = 0;
    std::array<int, 5> SubcontoKinds{};
    TAnalitCollection Analytics;
    bool IsQuantity = false, IsCurrency = false, IsOffBalance = false, IsTechnical = false, IsTaxAccounting = false;
    int Activity = 0;
    QString FinancingSource;
    int ConnectId = 0;
    int ParentId = 0;
    QString Code;
    std::array<int, 5> SubcontoValues{};
    bool IsElement = true;
    std::array<bool, 5> ExpandedBalanceBySubconto{};
    std::array<bool, 5> TurnoversOnlyBySubconto{};
    bool ExpandedBalanceBySubAccounts = false;
    int Level = 0;
    QString Description;
    int OrganisationId = 0;
    int KosguElementId = 0;

    void SetAccountId(int id);
    void SetAccountCode(const QString& code);
    bool ContainsAccount(int id);

    int GetSubcontoKind(int position) const;
    int SubcontoIndexByKind(int kindId) const;
    int SubcontoIndexByKey(const QString& tableKey) const;
    int MatchingSubcontoIndex(int position, const TAccount* other) const;
    int MatchingSubcontoValue(int position, const TAccount* other) const;
    int OwnerSubcontoIndex(int position) const;

    void SetSubcontoValues(int value1, int value2, int value3, int value4, int value5);
    void SetSubcontoValue(int position, int value);
    int GetSubcontoValue(int position) const;

    bool CreateSubcontoReferences(int accountId, const QString& windowNamePrefix = QString(), bool doNotOpen = false);
    TReference* GetSubcontoReference(int position) const;
    void RefreshSubcontoBook(const QString& tableKey);

    void GetSubcontoText(int accountId, int position, int elementId, bool bookNameForEmpty, bool codeOnly,
                         bool codeOnlyForAnyBook, bool payrollCodes, int contractLevel, QString& text);
    void DescribeSubconto(int position, int elementId, QString& text, QString& path);
    void GetSubcontoField(int position, int elementId, const QString& fieldKey, bool readAnyway, cds::Value& value);
    void GetSubcontoFieldByKind(const QString& tableKey, const QString& fieldKey, cds::Value& value);
    int GetSubcontoParent(int position, int elementId);
    bool IsSubcontoInGroup(int position, int elementId, int groupId);

    void CollapseBalance(double& debit, double& credit) const;
    void GetBudgetAccountNumber(int accountId, int kbkElementId, int secondElementId, bool longForm, QString& text);

private:
    void ResetProperties();
    // The book of a position: none when the kind is 0 or no book was opened for it.
    TReference* BookOfPosition(int position) const;
    // The element located in the book, refreshing the book once when it is not found.
    static bool LocateElement(TReference* book, int elementId);
    static QString PresentElement(TReference* book, bool codeOnly);
};

// Free routines over the console's chart of accounts.
int AccountIdByCode(const QString& code);
QString AccountCodeById(int id);
bool IsTaxAccountingAccount(int id);
int AccountSubcontoKind(int id, int position);

// The digit of a source of financing ("БТ" "1", "ПД" and "ВБ" "2", "ВР" "3", "СГ" and "НО" "4",
// "СИ" "5", "БИ" "6", "МС" "7", "00".."09" "0".."9"); empty for any other code.
QString FinancingSourceDigit(const QString& source);
// The catalogue id of a table key in the console's cached catalogue; 0 when none.
int CatalogueIdOfKey(const QString& tableKey);

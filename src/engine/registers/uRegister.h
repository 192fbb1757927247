#pragma once
// The registers that documents move: materials ("РЕГИСТР.МАТЕРИАЛЫ"), goods ("РЕГИСТР.НОМЕНКЛАТУРА")
// and fixed assets ("РЕГИСТР.ОС"). A register is a table of cards with begin balances (stated at
// the option _BDATESCRD_) and end balances kept by posting; each posted document row writes a
// movement into "<register key>_ОБОРОТЫ". A fixed-asset movement also keeps a full copy of the
// card, from which the card's state at any moment is restored.
//
// The register reads the posted document through TRegisterDocument (its journal record, header
// and rows), so that it does not depend on the document engine, which sits above it.

#include "core/data/uDnCustomAggregate.h"
#include "engine/registers/uRegisterOb.h"

#include <QDate>
#include <QHash>
#include <functional>
#include <memory>

// What the register reads of a posted document.
struct TRegisterDocument
{
    QString Kind;                      // the kind key ("ПОСТУПЛЕНИЕ_МПЗ")
    TDnDataSet* Journal = nullptr;     // its row of "ЖУРНАЛ.ДОКУМЕНТЫ"
    TDnDataSet* Header = nullptr;      // "ДОКУМЕНТ.<kind>"
    TDnDataSet* Rows = nullptr;        // "ДОК.ТАБЛИЦА.<kind>", in _NPP_ order
};

// What the register asks of the running configuration. The default answers come from the
// console when one runs, else from the configuration's tables; tests may replace them.
class TRegisterServices
{
public:
    virtual ~TRegisterServices() = default;
    virtual QString GeneralOption(const QString& key);
    // The stock valuation method code "0".."7" of the legal entity and item.
    virtual QString WriteOffMethod(int legalEntityId, int itemId, bool goods);
    // Position 1..5 of the analytics kind among the account's analytics; 0 when none.
    virtual int AccountSubcontoSlot(int accountId, int kindId);
    // The account's source of finance in budget accounting; empty otherwise.
    virtual QString AccountFinancingSource(int accountId);
    virtual int ReferenceIdByKind(const QString& tableKey);
    // A column of the book's row with that id (null when there is none).
    virtual cds::Value BookValue(const QString& tableKey, int id, const QString& key);
    // The id of the book's element whose column has the value; 0 when none.
    virtual int BookIdByValue(const QString& tableKey, const QString& key, const cds::Value& value);
    virtual void StatusText(const QString& text);
};

class TRegister : public TCustomAggregate
{
    Q_OBJECT
public:
    TRegister(QObject* owner, bool gridLookups, bool allLookups, const QString& registerKey);
    ~TRegister() override;

    QString RegisterKey;
    QString Title = QStringLiteral("Регистр");
    // The movements ("<key>_ОБОРОТЫ") and, for fixed assets, the history data set: set by the
    // caller, not owned.
    TDnDataSet* Movements = nullptr;
    TDnDataSet* History = nullptr;
    // "РЕГИСТР.ОС_ОБОРОТЫ" selecting nothing: its columns give empty values (fixed assets; owned).
    TDnDataSet* EmptyHistory = nullptr;
    QDate StartBalanceDate;
    // Choose parameters of the register window.
    int IdNom = 0, IdMol = 0, IdGroup = 0, IdUrl = 0, IdKagIn = 0, IdDogIn = 0, IdSclad = 0, IdKbk = 0, IdReg = 0;
    QString IFin, Condition;
    int PriceTypeId = 0, IdCur = 0, OnlyCardId = 0;
    // The name of the window that chooses a card (it receives the choice); empty: none.
    QString CallerWindow;
    double Curs = 0;
    bool VatInPrice = false;
    // The services in use (the default ones unless replaced; not owned when replaced).
    TRegisterServices* Services = nullptr;
    // Why the last posting or unposting failed ("Строка 2: не заполнены: склад, МОЛ"); empty after success.
    QString LastError;

    bool IsAssets() const { return FAssets; }
    bool IsGoods() const { return FGoods; }
    static QString RegisterCode(const QString& tableKey);

    // ---- posting (one document) ----
    bool PostDocument(const TRegisterDocument& document, bool isCredit, bool isTransfer, bool isInExp, bool isOutExp,
                      const QString& kagName, const QString& scladText);
    bool UnpostDocument(int documentId);
    // Row steps of PostDocument; they read the posting context it keeps.
    bool FindOrCreateStockCard();
    bool WriteStockMovement();
    bool PostAssetRow();
    bool WriteAssetMovement();

    // ---- balances ----
    bool FindCardMovements(bool locate);
    bool CalcCardBalances(bool locate, bool excludeMonthCorrections, const QDate& beginDate, const QDate& endDate);
    bool MergeIntoCard(int targetId, double quantity, double cost, double taxCost, double writtenOffSum);

    // ---- fixed-asset history ----
    void RestoreCardState(const QDate& date, const QString& time, bool fromOpenHistory);
    void SaveCardState(const QDate& date, const QString& time, bool useFindKey);

    void DefinePrintValues(const QString& printFormKey) override;
    // Opens the register's list window ("TRegisterForm"); false when it is open already (it comes
    // to the front) or cannot be made. The window owns the register from then on.
    bool ShowForm(const QString& captionSuffix = QString());

    // A hook called before each row or movement step (row number from 1); a tool of the tests
    // that inject a failure there by throwing.
    using TFaultHook = std::function<void(int row)>;
    static TFaultHook SetFaultHook(TFaultHook hook);

private:
    struct TContext;
    std::unique_ptr<TContext> F;
    std::unique_ptr<TRegisterServices> FOwnServices;
    bool FAssets = false;
    bool FGoods = false;

    bool SelectCards(const QString& condition);
    // The card of the identifier as the current record; it is read again only when the cards
    // selected do not hold it as it was saved (a row taking from the card of the row before).
    bool SelectCard(int id);
    bool SaveCards();
    void SetEndUnitCosts();
    void ApplyMovementToCard(TDnDataSet* movement, double direction);
    void ResolveBudgetKeys();
    bool InsertCard(const QString& itemBook);
    bool CheckRowKey(const QString& itemName, const QString& placeName);
    QString Method(int legalEntityId, int itemId);
    bool Fail(const QString& reason);
};

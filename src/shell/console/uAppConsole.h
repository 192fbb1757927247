#pragma once
// TAppConsole: the one console of the running program. Besides what its base does (configuration,
// connection, dictionary, identifiers and locks) it keeps, for the whole run, the reference data
// sets that documents, reports and grids look rows up in (the cached data sets), the chart of
// accounts with its snapshot file in the user folder, the general options, catalogue ids by name,
// and the accounting services: sources of financing, bank details, document numbers, entry
// algorithms, budget classification rules, currency rates, stock valuation and prices.
//
// It is the data layer's view of the running configuration (TDnDataContext) and the reference
// books' view of the program (TReferenceServices). Windows of later subsystems plug in through the
// hooks below (the main window's status line and message list, the value chooser, the object
// openers, the user's log-in, the protocol and the tax-accounting module).

#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "platform/cds/uCdsTypes.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>

class QComboBox;
class TReference;

class TAppConsole : public TAppConsoleCustom, public TReferenceServices
{
    Q_OBJECT
public:
    explicit TAppConsole(QObject* parent = nullptr);
    ~TAppConsole() override;

    // ---- creation ----
    // The start after the base has connected and logged the user in: the cached data sets, the
    // chart and its snapshot, the user, the icons, the identifier check, the options read into
    // switches, the price types. False (after the failing step's own message, if any) ends the
    // program.
    bool DataModuleCreate();
    void DataModuleDestroy();
    void LogSessionEnd() override;
    void InitProductInfo() override;

    // ---- product texts ----
    QString ApplicationKind;
    QString ProductTitle;
    QString ProductVersion;
    QString LegalNotice, EMail, WebAddress, Telephone, PostalAddress;
    QString EditionTitle;

    // ---- switches ----
    bool BudgetModeOn = false;
    bool TaxAccountingOn = false;
    bool NomenclatureSelectionOnly = false;
    bool KosguBySource = true;
    int FixedKosguId = 0;
    bool ChartSnapshot = false;
    bool NoRestrictionsOn = false;
    bool PrinterAvailable = false;
    bool ExitingProgram = false;
    QColor ShadowColor;
    // The window colour and font of the user; setting them keeps the message boxes in step.
    QColor FormColor() const { return FFormColor; }
    void SetFormColor(const QColor& color);
    QFont AppFont() const { return FFont; }
    void SetAppFont(const QFont& font);
    // While set no message box appears and every question is answered Yes.
    bool SuppressMessages() const;
    void SetSuppressMessages(bool suppress);

    // ---- cached data ----
    TReference* ChartOfAccountsBook = nullptr;
    std::map<QString, TDnDataSet*> CachedSets;   // by name, see CachedDataSetDefs()
    std::array<int, 18> ReferenceIds{};
    int Account00Id = 0, Account1901Id = 0, Account1903Id = 0, Account9003Id = 0, Account9101Id = 0,
        Account9102Id = 0, Account900101Id = 0;
    QString AccountEditMask;
    QStringList PriceTypes;
    int DefaultLegalEntityId = 0, DefaultUaId = 0;
    QString DocumentsLockPath;
    int CurrentEmployeeId = 0, EntriesLegalEntityFilter = 0;
    // The legal entity the journal-of-entries and bookkeeping-totals windows show (-1 all, -2 none,
    // else an id; 0 when the journal window closes); the analytics filter reads it.
    int& JournalLegalEntityId = EntriesLegalEntityFilter;
    // Set by document forms while they move between records: the analytics frame then keeps its
    // analytics on an account change; the frame's choice and the element form clear it.
    bool SyncChoiceFrames = false;
    // The values one form hands to a form it opens.
    QStringList HandOverValues;
    int SessionLoginRowId = -1;
    // The application image list, filled from the graphics library at the start.
    TAppImageList AppIcons;
    // The size of the icons: 16, or for a font above 10 points with the user's option of scaled
    // icons twice the point size less 4, at most 32.
    static int IconSizeFor(int fontPointSize, bool scaledIcons);
    // The current user's record (the users book row), kept by the log-in; none before it.
    QPointer<TDnDataSet> UserDataSet;

    // ---- hooks that later subsystems fill ----
    std::function<void(int id, int mode)> OpenDocumentHook;
    std::function<void(const QString& key, int id)> OpenReferenceElementHook;
    std::function<void(const QString& key, int id)> ShowReferenceElementHook;
    std::function<void(const QString& key, int id)> OpenRegisterElementHook;
    // The breakdown of a reporting-form line (the form's aggregate and the line's code).
    std::function<void(QObject* owner, const QString& code)> OpenFormBreakdownHook;
    std::function<void(QObject* report, const QString& code)> RunReportAlgorithmHook;
    std::function<void(const QStringList& pairs)> OpenEntriesJournalHook;
    std::function<void(const QString& reportKey, const QStringList& pairs)> OpenReportByLinkHook;
    std::function<void(int panel, const QString& text)> StatusPanelHook;   // panel 0 hint, 1 status
    std::function<void(const QString& line)> MonitorHook;
    std::function<void()> ShowMonitorHook;
    std::function<QString(const QStringList& lines, const QString& caption, int maxHeight)> ChooseValueHook;
    std::function<bool(TAppConsole&)> LoadCurrentUserHook;
    std::function<bool(TAppConsole&)> OpenProtocolHook;
    std::function<bool(TAppConsole&)> OpenTaxModuleHook;
    // The tax-accounting module reads its books again (after one of them was saved).
    std::function<void()> ReloadTaxModuleHook;
    // The table converter, run before anything is opened when "IMPORTDB" is among the first three
    // parameters of the command line.
    std::function<void(TAppConsole&)> RunConverterHook;
    // The data sets that others keep open over the same database (the protocol's, the users', the
    // tax module's): closed (false) and opened again (true) with the cached data sets.
    std::function<void(bool open)> CachedSetsSwitchHook;
    std::function<void(const QString& event, const QString& objectType, int action, int rowId)> LogEventHook;
    // The protocol's reference-edit entry around a saving (step 0 before, 1 after).
    std::function<void(TReferenceCustom* book, int step)> LogReferenceEditHook;
    // The users' rights: read (which tells the user when it refuses), write, full rights, reload.
    std::function<bool(const QString& key)> ReadRightHook;
    std::function<bool(const QString& key)> WriteRightHook;
    std::function<bool()> FullRightsHook;
    std::function<void()> RefreshRightsHook;

    // ---- cached data sets ----
    void CreateCachedDataSets();
    TDnDataSet* OpenCachedDataSet(const QString& tableKey, const QString& indexKey);
    TReference* OpenCachedReference(const QString& tableKey, const QString& indexKey);
    void RefreshCachedDataSets();
    void OpenCachedDataSets();
    void CloseCachedDataSets();
    int ReferenceIdByName(const QString& name) const;
    TDnDataSet* DataSetByName(const QString& nameOrKey) const;
    TDnDataSet* ExtraDataSetByName(const QString& name) const { Q_UNUSED(name); return nullptr; }
    void OpenObjectByLink(const QString& link);
    QString LoadAccountEditMask();
    // Saves the chart's main data set into the user folder and switches the snapshot on.
    void SaveChartSnapshot();

    // ---- options, folders, templates ----
    cds::Value OptionByKey(const QString& key) const;
    cds::Value UserOptionByKey(const QString& key) const;
    cds::Value LegalEntityOptionByKey(int legalEntityId, const QString& key) const;
    int ReferenceIdByKind(const QString& tableKey) const;
    int HelpContextByKind(const QString& objectKey) const;
    void ChoosePrintTemplate(int id, int operationId, const QString& kind, QString& printFormKey, QString& code);
    bool CheckDateInPeriod(bool showMessage, bool rangeMessage, const QDate& date, bool periodWording);
    void ShowStatusText(const QString& text);
    void ShowHintText(const QString& text);
    void AddMonitorMessage(const QString& text);
    void ShowMonitor();

    // ---- accounting services ----
    QStringList FinancingSourceList(bool addEmpty) const;
    void FillFinancingSources(QComboBox* combo, bool addEmpty) const;
    int FindAccountForSource(TDnDataSet* chart, int accountId, const QString& source) const;
    void AmountInWords(int currencyId, QString& text, double amount) const;
    void MakeDocumentNumber(int legalEntityId, const QString& number, const QString& prefix, const QString& suffix,
                            QString& result) const;
    void GetBankDetails(int accountId, int ownerId, QStringList& list, bool legalEntity) const;
    void GetBankDetailsText(int accountId, int ownerId, bool legalEntity, QString& bankName, QString& bik,
                            QString& account, QString& correspondentAccount, QString& fullText) const;
    bool EvaluateAlgorithm(const QString& expression, double& value) const;

    // ---- budget classification, currencies and prices ----
    bool IsKBKAllowedForAccount(int accountId, int kbkId);
    void DefaultKOSGUForAccount(int accountId, bool debitSide, int& slot, int& kosguId);
    bool IsKOSGUAllowedForAccount(int accountId, bool debitSide, int kosguId, int& defaultKosgu);
    bool AreAccountAnalyticsFilled(TDnDataSet* record, const QString& suffix);
    double CurrencyRate(int currencyId, bool zeroForDefault, const QDate& date);
    void CurrencyInfo(int currencyId, QString& name, QString& classifierCode, QString& classifierWords, QString& code);
    void AccountFinancingSource(int accountId, QString& source);
    int AccountForFinancingSourceId(int accountId, const QString& source);
    void WriteOffMethod(int legalEntityId, int itemId, bool goods, QString& method);
    int AccountSubcontoSlot(int accountId, int kindId);
    void LegalEntityPPP(int legalEntityId, QString& code, QString& fullName);
    void LoadPriceTypes();
    bool IsOffBalanceEntry(int debitAccountId, int creditAccountId);
    void PriceTypeSuffixText(int priceTypeId, QString& suffix) const;
    double ItemPriceOf(TDnDataSet* item, int priceTypeId, int targetCurrencyId, double rate, bool withVat,
                       double vatRate, double cost, bool useCost);

    // ---- the data layer's view ----
    bool BudgetMode() const override { return BudgetModeOn; }
    bool ChartSnapshotOn() const override { return ChartSnapshot; }
    bool NoRestrictions() const override { return NoRestrictionsOn; }
    bool TaxAccounting() const override { return TaxAccountingOn; }
    bool Exiting() const override { return ExitingProgram; }
    QString GeneralOption(const QString& name) const override;
    QDate UserOptionDate(const QString& name) const override;
    int DefaultLegalEntity() const override { return DefaultLegalEntityId; }
    int CurrentUserId() const override;
    bool UsersLoaded() const override { return !UserDataSet.isNull(); }
    TDnDataSet* CachedDataSet(const QString& name) override;
    void RefreshChartOfAccounts() override;
    void RefreshDocumentKinds() override;
    void ReloadTaxAccountingReferences() override
    {
        if (ReloadTaxModuleHook)
            ReloadTaxModuleHook();
    }
    void RebuildPriceTypes() override { LoadPriceTypes(); }
    void AddMessage(const QString& line) override { AddMonitorMessage(line); }
    void SetStatusText(const QString& text) override { ShowStatusText(text); }

    // ---- the reference books' view ----
    QObject* MainWindow() override;
    TReference* ChartOfAccounts() override { return ChartOfAccountsBook; }
    void SetChartSnapshotOn(bool on) override { ChartSnapshot = on; }
    // Reads the console's copy of a dictionary table ("СТРУКТУРА.БД", "СТРУКТУРА.ТАБЛИЦЫ",
    // "СТРУКТУРА.ИНДЕКСЫ") and the data layer's dictionary again from the program folder.
    void ReloadDictionaryTable(const QString& key) override;
    QString ChooseValueFromList(const QStringList& lines, const QString& caption) override;
    bool CheckReadRight(const QString& key) override { return !ReadRightHook || ReadRightHook(key); }
    bool HasWriteRight(const QString& key) override { return !WriteRightHook || WriteRightHook(key); }
    bool HasFullRights() override { return !FullRightsHook || FullRightsHook(); }
    void RefreshUserRights() override
    {
        if (RefreshRightsHook)
            RefreshRightsHook();
    }
    void LogReferenceEdit(TReferenceCustom* book, int step) override
    {
        if (LogReferenceEditHook)
            LogReferenceEditHook(book, step);
    }
    int AccountForFinancingSource(int accountId, const QString& source) override
    {
        return AccountForFinancingSourceId(accountId, source);
    }
    QString PriceTypeSuffix(int priceTypeId) override;
    double ItemPrice(TDnDataSet* item, int priceTypeId, int currencyId, double rate, bool withVat, double vatRate,
                     double cost, bool useCost) override
    {
        return ItemPriceOf(item, priceTypeId, currencyId, rate, withVat, vatRate, cost, useCost);
    }

    // The names of ReferenceIdByName, in the order of ReferenceIds.
    static const QStringList& ReferenceIdNames();

private:
    QColor FFormColor;
    QFont FFont;
    TDnDataSet* Cached(const QString& name) const;
    // Converts an amount between currencies for the price rules; 0 when a needed rate is 0.
    double CurrencyFactor(int from, int to, int targetCurrencyId, double rate) const;
    // Locates an account in the chart; false when it is not there.
    bool LocateChartAccount(int accountId) const;
    void ReadBankRow(const QString& tableKey, int id, std::map<QString, QString>& row) const;
};

// The evaluator of entry algorithms and formulas: upper-cases, resolves ЕСЛИ/IIF, evaluates; a
// logical result is 1 or 0. False, after its message titled "Ошибка в синтаксисе алгоритма
// проводки!", when the text is empty or does not parse.
bool EvaluateEntryAlgorithm(const QString& expression, double& value);

// The console in use (set while a TAppConsole lives).
TAppConsole* AppConsole();

// The print-form catalogue's template of an object (kinds "REF", "DOC", "REP", "JURENT"): the rows
// that are neither deleted nor switched off; with several, choose picks one ("description=code"
// lines; an empty answer cancels). None gives "Шаблон отсутствует"; a cancelled choice no message.
using TChooseFromList = std::function<QString(const QStringList& lines, const QString& caption)>;
void ChoosePrintTemplateFromCatalogue(int id, int operationId, const QString& kind, QString& printFormKey,
                                      QString& code, const TChooseFromList& choose);

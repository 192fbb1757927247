#pragma once
// The printing of one document: opens the document, chooses its print template, fills the named
// values every printed form shares, hands the workbook to the fill routine of the print form and
// shows the filled book in a spreadsheet editor window. One object serves one print; the document
// and the workbook live only during Run, and the editor keeps its own copy of the book.
//
// The print entry of the documents (TPrintDocument) reaches it through the routine that
// InstallDocumentPrinting sets at the start of the program.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

class DnF1Book;
class TDocument;
class TDnDataSet;
class TAppConsole;
class TBookkeepingTotals;
namespace cds { class Value; }

class TDocumentPrinting : public QObject
{
    Q_OBJECT
public:
    explicit TDocumentPrinting(QObject* owner = nullptr);
    ~TDocumentPrinting() override;

    TDocument* Document = nullptr;
    DnF1Book* Book = nullptr;
    int CurrencyId = 0;
    QString CurrencyCode;
    QString TemplateName;
    QString PrintFormKey;
    bool ShowResult = false;
    // The pages the last cash book sheet took.
    int PrintedPages = 0;

    // Prints the document (kind key empty: the kind of its journal record); true when a filled
    // book was shown.
    bool Run(int documentId, const QString& kindKey, int operationId);
    // Goods leaving in several lines of equal item, price and unit print as one line (in memory).
    void MergeGoodsLines();

    // Where a filled book goes instead of a new editor window (tests, batch runs): the book and
    // the window caption. Returns the one set before.
    using TShowHook = std::function<void(DnF1Book& book, const QString& caption)>;
    static TShowHook SetShowHook(TShowHook hook);
    // The computer's date as the forms see it (tests fix it). Returns the one set before.
    using TClock = std::function<QDate()>;
    static TClock SetClock(TClock clock);
    static QDate Today();

    // ---- shared helpers ----
    void ReadDocumentCurrency();
    double DocumentSum(const QString& prefix);
    // The console's currency texts (name, classifier code and words, code); the default currency
    // of a rouble document is measured by the units classifier ("по ОКЕИ", "383", no code).
    void CurrencyTexts(int currencyId, QString& name, QString& classifierCode, QString& classifierWords, QString& code);
    QString DocumentDateText(const QString& key, bool numeric);
    QString AmountText(bool split, double amount) const;
    QString KPPText(const QString& accountKey, const QString& secondKey, bool taxMode, bool own);
    QString INNText(const QString& accountKey, const QString& secondKey, bool taxMode, bool own);
    static QString FundsSourceText(const QString& code);
    QString TaxPeriodText();
    QString BankDetailsText(const QString& accountKey);
    QString AccountText(int side, bool withAnalytics, bool fromRows);
    QString ZeroLastThree(const QString& text) const;
    QString ServiceLifeText(const QDate& start, const QDate& firstLimit, const QDate& secondLimit);
    QString KBKCode(int id);
    QString KOSGUCode(int id);
    void SetSignatures(int legalEntityId);
    // The text (or the code) of an element as the slot-th analytics of an account; empty when
    // the account, the slot or the element is not there.
    QString SubcontoText(int accountId, int slot, int elementId, bool codeOnly);
    // The account's number in the short form of the budget chart, with the КБК and the second
    // analytics' element.
    QString BudgetAccountNumber(int accountId, int kbkElementId, int secondElementId);
    // A field of the current row's analytics element (side "KS", "BS": _IDANL1<side>_ …) whose
    // book is tableKey, as the account's analytics hold it; empty when there is none.
    QString RowAnalyticsField(int accountId, const QString& side, const QString& tableKey, const QString& fieldKey);

    // ---- fill routines ----
    void FillCashOrder();
    void FillCashBook();
    void FillPaymentOrder();
    void FillPaymentClarification();
    void FillRefundApplication();
    void FillTreasuryCashApplication();
    void FillCashDepositAnnouncement();
    void FillPowerOfAttorney();
    void FillAdvanceReport();
    void FillWaybill();
    void FillTorg12();
    // The page change of TORG-12 (the closing one keeps no room for the closing sections).
    void Torg12NewPage(bool closing);
    void FillTransportWaybill();
    void FillStockReceiptOrder();
    void FillRequisition();
    void FillWriteOffAct();
    // Whether a row of the document puts a fixed asset into service (_ISINEXPL_ "1"); without
    // one the message is shown and ShowResult cleared.
    bool HasAssetsPutIntoService();
    void FillIssueSheet();
    // The entry pairs ("debit=credit", in order of first appearance) of the assets written off
    // when put into service; without one the message is shown and ShowResult cleared.
    bool CollectIssuePairs(QStringList& pairs);
    // Whether the current row puts into service an asset written off when put into service.
    bool IssuedWhenPutIntoService();
    void FillInvoice();
    void FillCorrectiveInvoice();
    // The base document of a corrective invoice: "НомерСФ" and "ДатаСФ", and its lines by _ID_
    // (FBaseLines, FBaseIsInvoice).
    void ReadBaseDocument(int baseId);
    // The named values of the current corrective row against the base document's row with that
    // _ID_ (before, after, decrease "Б", increase "В"; the totals run on).
    void CorrectionLineValues(int baseRowId);
    void FillCustomerBill();
    void FillServiceAct();
    void FillLicenceTransferAct();
    void FillAssetWriteOffAct();
    void FillFormOS2();
    void FillAssetAct();
    void FillGroupAssetAct();
    void FillRevaluationSheet();
    // The title page of a fixed-asset operation without a form of its own: the operation's sum
    // ("СуммаДокумента") is what the operation adds to the assets, for a modernisation the
    // modernisation sums of its rows.
    void FillAssetOperationTitle();
    // The asset values of the current row of an acceptance or transfer act: the card's dates and
    // sums (transfer), the row's depreciation and residual value (acceptance), the depreciation
    // method, and the norm and term (single acts). Each row starts from empty values; the group
    // act's rows add to "Итого_амортизация" and "Итого_ост".
    void SetAssetRowValues(bool transfer, bool singleAct);
    // The asset tables' totals of the rows ("Итого_стоимость", "Итого_амортизация", "Итого_ост"):
    // cleared, and the current row's book cost and depreciation added.
    void ClearAssetTotals();
    void AddRowToAssetTotals();
    // Balance reformation, register reconciliation, month close.
    void FillReformationEntries();
    void FillRegisterReconciliation();
    void FillSimplifiedTaxExpenses();
    // The cost documents of production: the work in progress and the cost of output.
    void FillWorkInProgress();
    void FillCostOfOutput();
    // Budget institution's housekeeping.
    void FillMenuRequirement();
    void FillForm173();
    void FillEstimateAssignments();
    void FillStrictReportingForms();
    // "Заголовок", "Шапка" with print titles and a "Таблица" per row.
    void OutputTitleAndRows();
    // Contracts and budget obligations.
    void FillContractRegistration();
    void FillContractExecution();
    void FillContractBreakdown();
    void FillContractBreakdownByPeriods();
    void FillRequestBreakdown();
    void FillObligationInfo();
    void FillObligationChange();
    // "КБК" and "КОСГУ" of the current row through the books of its account's analytics.
    void SetContractRowClassification();
    // The current row's sum of a month (1 to 12).
    double MonthSum(int month);
    // "БанкПолучатель", "ВидСредств", "ДатаНачала" and "ДатаКонца" of a budget obligation.
    void SetObligationHeaderValues();
    // The parental fee: charge statement, compensation and receipts.
    void FillParentalFee();
    // The date of the last payment entry of the child (receipts account's credit), or empty.
    QString FeePaymentDate(TBookkeepingTotals* totals, int receiptsAccount, int kbk, int child, int further);
    // The book (catalogue id) of an account's analytics slot (1 to 5); 0 when there is none.
    int AccountSlotBook(int accountId, int slot);
    bool AccountInChart(int accountId);
    // The source of finance of an account of the chart ("БТ", "ВБ", ...).
    QString AccountSource(int accountId);

    // ---- reading the document ----
    // A value of the journal record, the header or the current row by field key ("_DOCSUM_").
    cds::Value JournalField(const QString& key) const;
    cds::Value HeaderField(const QString& key) const;
    cds::Value RowField(const QString& key) const;
    QString HeaderText(const QString& key) const;
    // A display value through a reference path ("ЛИЦЕВОЙСЧЕТ[БАНК][БИК]") of a data set; empty
    // when the path does not lead through the dictionary's references or a reference is not set.
    QString PathText(TDnDataSet* set, const QString& path);
    bool BudgetMode() const;
    QString Option(const QString& key) const;
    bool HasRows() const;
    // A column of the element with that _ID_ in a book; empty when there is none.
    // The code of an account of the chart; empty when there is none.
    QString AccountCode(int accountId);
    static QString ElementField(const QString& tableKey, int id, const QString& fieldKey);
    // A column of the element with that _ID_ in one of the console's cached books
    // ("NomDataSet", "KAGDataSet", ...); empty when there is none.
    QString CachedElementField(const QString& setName, int id, const QString& fieldKey);
    // Whether the document's rows have the column.
    bool RowsHaveColumn(const QString& key) const;

    // ---- named values ----
    void SetValue(const QString& name, const cds::Value& value);
    void AddValue(const QString& name, const cds::Value& value);
    bool Declared(const QString& name) const;
    void Output(const QString& section, bool fit = true);

private:
    using TFillRoutine = void (TDocumentPrinting::*)();
    static TFillRoutine RoutineOf(const QString& printFormKey);
    void SetCommonValues();
    void ShowBook();
    QString CodeInBook(const QString& setName, int id);
    bool PathResolves(TDnDataSet* set, const QString& path);
    static std::optional<QString> ReferencedTable(const QString& table, const QString& step);
    // The KPP or INN ("КПП", "ИНН") of the organisation or the counterparty, without substitutes.
    QString TaxNumberText(const QString& word, const QString& accountKey, const QString& secondKey, bool taxPayment,
                          bool own);
    // Name, address, " тел: " and phone of a shipping party through its reference; its OKPO.
    QString ShippingPartyText(TDnDataSet* set, const QString& reference, const QString& addressKey, QString& okpo);
    // Name, address and (when there is one) " тел: " and phone, trimmed.
    static QString PartyLineText(const QString& name, const QString& address, const QString& phone);
    std::map<QString, bool> FResolvedPaths;
    // The page state of TORG-12 while it fills: heights in twips, the free height of the page
    // and the reserve state (6 keeps the page totals, "Всего" and "Подвал" free, 5 gives back
    // "Подвал", 4 also "Всего").
    struct TTorg12Page
    {
        int PageHeight = 0, PageTitle = 0, Head = 0, PageTotal = 0, Total = 0, Footer = 0;
        int Free = 0;
        int State = 6;
        bool FreshPage = true;   // nothing printed on the page since it began
    };
    TTorg12Page FTorg12;
    // The lines of a corrective invoice's base document by row _ID_, while it prints.
    struct TBaseLine
    {
        double Quantity = 0, Price = 0, Cost = 0, Excise = 0, Tax = 0, Total = 0;
    };
    std::map<int, TBaseLine> FBaseLines;
    bool FBaseIsInvoice = false;
};

// Whether the key is one of the texts.
bool IsOneOf(const QString& key, std::initializer_list<const char*> keys);
// A value's text, trimmed; empty for Null.
QString TrimmedText(const cds::Value& value);
// "dd.mm.yyyy"; empty for Null and the zero date.
QString ShortDateText(const cds::Value& value);
// Two decimals with blanks between the thousands ("1 234.50").
QString FormatNumberGrouped(int decimals, double value);
// The kind text of a supporting document ("1" государственный контракт ... "7" другое).
QString SupportingDocumentKind(const QString& code);
// The text without its blanks.
QString WithoutBlanks(QString text);
// The kind of funds of a budget document's "_VIDSR_" ("1", "2", other).
QString FundsKindText(const QString& code);
// The column (2 to 5) of a settlement account number in the breakdown by periods: its last digit,
// 2 when that is not a digit from 2 to 5.
int SettlementAccountColumn(const QString& number);
// The financing digit of a source of finance ("БТ" 1, "ПД"/"ВБ" 2, ...); empty for another.
QString FinancingDigit(const QString& source);

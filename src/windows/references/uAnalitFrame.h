#pragma once
// TAnalitFrame: the input control of an account and its analytics ("субконто"). It binds one
// record: an account column (edited through an embedded reference choice frame, the code may be
// typed) and up to five analytic columns. It shows the analytic rows the configuration uses
// (_MAXLEVEL_), enables those whose level the account has, clears analytics that no longer fit
// when the account changes, restricts each analytic's choice (owner analytic, counterparty of a
// contract, KOSGU and KBK rules of budget accounting) and fills empty analytics from the
// document the frame sits on, which it reads through TAnalitDocumentContext.

#include <QFrame>
#include <QPointer>

#include <array>

class QLabel;
class QLineEdit;
class TAccount;
class TDnButton;
class TDnDataSet;
class TRefChoiceFrame;
class TReference;

// What the analytics frame reads of the document form it sits on; none outside documents.
class TAnalitDocumentContext
{
public:
    virtual ~TAnalitDocumentContext() = default;
    // The form's analytics context: the account and analytics chosen last on the document.
    virtual TAccount* AnalitAccount() { return nullptr; }
    // The journal record, the header and the rows of the document.
    virtual TDnDataSet* Journal() { return nullptr; }
    virtual TDnDataSet* Header() { return nullptr; }
    virtual TDnDataSet* Rows() { return nullptr; }
    // The document's kind ("ЗАЯВКА_В_ОФК" ...).
    virtual QString DocumentKind() { return QString(); }
};

class TAnalitFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TAnalitFrame(QWidget* parent = nullptr);
    ~TAnalitFrame() override;

    // ---- components ----
    TRefChoiceFrame* ctAccountFrame = nullptr;
    std::array<QLabel*, 5> ctLabel{};
    std::array<QLineEdit*, 5> ctDBEdit{};
    std::array<TDnButton*, 5> ctSpeedButton{};
    std::array<TDnButton*, 5> ctSpeedButtonRefElement{};
    QLineEdit* ctMaskEdit = nullptr;

    // ---- fields ----
    QPointer<TAccount> Account;   // the owner's object, not owned
    int AccountID = 0;
    bool KeepAnalitsOnce = false;
    QString KOSGUSide = QStringLiteral("#");
    QString KOSGUList;
    bool AllowGroups = false;
    int MaxLevel = 5;               // analytic rows in use (_MAXLEVEL_)
    TAnalitDocumentContext* Document = nullptr;

    // Binds the record: the account column and the five analytic columns (empty: none).
    void SetDataSource(TDnDataSet* dataSet, const QString& accountField, const QStringList& analitFields);
    TDnDataSet* DataSet() const;

    // ---- operations ----
    void Init(const QString& ownerName = QString());
    void Done();
    void BindAccount(TAccount* account);
    void FrameResize();
    void FilterAccountsUnder(int accountId, const QString& ifin);
    void FilterAccountsByCodes(const QString& codes, const QString& ifin);
    void ClearValues();
    void SetAllowGroups(bool allow);
    void SetAnalitValue(int level, int id);
    int AnalitValue(int level) const;
    int AnalitRefID(int level);
    int AnalitLevelOf(const QString& bookKey, int accountId = -1);
    int AnalitValueOf(const QString& bookKey);
    void CounterpartyName(int accountId, QString& name);
    void GetCounterpartyAndContract(int& kagId, int& contractId, int& accountId);
    void StoreAnalits(TAccount* account, bool clearAll, bool keepKOSGU);
    void UpdateAnalitControls();
    // The account column changed: analytics that no longer fit are cleared, the fills run. A record
    // that the frame is only shown (the cursor moved to it, the set was refreshed) and that nobody
    // edits keeps what it holds: the frame then only takes its account.
    void AccountChanged(bool shownOnly = false);
    void ClearChangedAnalits(int oldAccountId, int newAccountId);
    void ClearMismatchedOwnerAnalits();
    int AnalitOwnerId(int level);
    // Opens the choice of a level's analytic (clear: empties it).
    void ChooseAnalit(int level, bool clear);
    void OpenAnalitElement(int level);
    // A typed account code: the account of that code, nothing for dots alone, or the choice.
    void TypeAccountCode(const QString& text);
    void FillAnalitsFromDocument();
    void FillLS();
    void FillLK();
    void FillKAG();
    void UpdateKOSGU();
    QString KOSGUFilterText();
    void UpdateKBK();
    QString KBKFilterText();
    // The texts of the analytic edits brought up to the record.
    void RefreshAnalitTexts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString AnalitField(int level) const;
    // The code of the account the record holds (trimmed; empty for none): what the edit over the
    // account shows for typing.
    QString AccountCodeText() const;
    bool Writable() const;
    void WriteValue(int level, int id, bool null = false);
    int KindId(const QString& name) const;
    // The KOSGU settings row of the account (by the account, else by its parent); false for none.
    bool LocateKOSGUSettings(bool itemParentOnly);
    QPointer<TDnDataSet> FDataSet;
    QString FAccountField;
    QStringList FAnalitFields;
    QString FOwnerName;
    bool FUpdating = false;
    int FShownRecNo = -1;   // the record whose account the frame took last (0: one being inserted)
};

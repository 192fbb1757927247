#pragma once
// TD1401DocForm: the VAT invoice received ("СФ_ПОЛУЧЕННЫЙ") or issued ("СФ_ВЫДАННЫЙ"). The header
// holds the counterparty, contract, settlement account, the basis document, the additional-sheet,
// correction and fix marks and, by direction, the supplier's invoice and receipt dates or the
// payment document and issue dates; each row is an item with quantity, price, rate, VAT, excise,
// customs declaration and country. The rows follow TInvoiceRowRules. Writing stamps the invoice
// number, date and direction into the journal record only when they changed. A basis document
// chosen in "Док.осн.:" fills the rows and header (a correction invoice takes the rows negated).

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <QDate>
#include <QHash>
#include <memory>

class QGroupBox;
class QRadioButton;
class TDocChoiceFrame;
class TInvoiceRowRules;

class TD1401DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1401DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1401DocForm() override;

    // The kinds a basis may have ("<kind>=<index>"), by direction.
    static QStringList BasisKinds(bool issued);
    // The invoice's type letter in the journal: "Р" issued, "П" received.
    static QString InvoiceType(bool issued);

    std::unique_ptr<TDocFormCommands> Commands;
    TInvoiceRowRules* RowRules = nullptr;
    bool Issued = false;
    // The date of the basis invoice remembered by the basis fill; forced into "На дату" while
    // "В доп. лист" is ticked.
    QDate FDopListDate;

    // ---- page "Заголовок" ----
    QWidget* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QWidget* ctPanelDOG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QLineEdit* ctDBEditDocOsnNum = nullptr;
    QLineEdit* ctDBEditDocOsnDate = nullptr;
    QWidget* ctPanelDopList = nullptr;
    QCheckBox* ctDBCheckBoxDopList = nullptr;
    QLineEdit* ctDBEditDopList = nullptr;
    QCheckBox* ctDBCheckBoxIsIsprav = nullptr;
    QLineEdit* ctDBEditIspravNum = nullptr;
    QLineEdit* ctDBEditIspravDate = nullptr;
    QCheckBox* ctDBCheckBoxCorect = nullptr;
    QWidget* ctPanelPrihod = nullptr;
    QLineEdit* ctDBEditSFPostNum = nullptr;
    QLineEdit* ctDBEditSFPostDate = nullptr;
    QLineEdit* ctDBEditOprDate = nullptr;
    QLineEdit* ctDBEditOplDate = nullptr;
    QLineEdit* ctDBEditNDSCodePrihod = nullptr;
    QCheckBox* ctDBCheckBoxIsMakeEnt = nullptr;
    QCheckBox* ctDBCheckBoxIsPrihodAvans = nullptr;
    QGroupBox* ctDBRadioGroupSposobPrihod = nullptr;
    QWidget* ctPanelRashod = nullptr;
    QLineEdit* ctDBEditPDNum = nullptr;
    QLineEdit* ctDBEditPDDate = nullptr;
    QLineEdit* ctDBEditRashOplDate = nullptr;
    QLineEdit* ctDBEditDateVist = nullptr;
    QLineEdit* ctDBEditNDSCodeRashod = nullptr;
    QCheckBox* ctDBCheckBoxIsGiven = nullptr;
    QCheckBox* ctDBCheckBoxRashIsMakeEnt = nullptr;
    QCheckBox* ctDBCheckBoxIsAvans = nullptr;
    QGroupBox* ctDBRadioGroupSposobRashod = nullptr;
    // ---- page "Информация" ----
    TRefChoiceFrame* ctRefChoiceFrameGRO = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameGRP = nullptr;
    // ---- page "Элемент" ----
    QLineEdit* ctDBEditEltCol = nullptr;
    QLineEdit* ctDBEditEltSumEd = nullptr;
    QLineEdit* ctDBEditEltStNDS = nullptr;
    QLineEdit* ctDBEditEltNDS = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltExcise = nullptr;
    QLineEdit* ctDBEditEltSumFull = nullptr;
    QCheckBox* ctDBCheckBoxPrihodEltIsNoNDS = nullptr;
    QLineEdit* ctDBEditEltDescr = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameEdIzm = nullptr;
    QLineEdit* ctDBEditEltNpp = nullptr;
    QWidget* ctPanelNpp = nullptr;
    QLineEdit* ctDBEditEltGTD = nullptr;
    QLineEdit* ctDBEditEltCountry = nullptr;

    // ---- virtual operations ----
    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void RecalcDocumentTotals(bool fromVatChange) override;
    void ApplicationEvents1Idle() override;

    // The journal record takes the invoice number (the document number trimmed), date and type;
    // true when it had to change.
    bool StampInvoice();
    // The idle rules of the active form: the fix and correction marks exclude each other, "НДС нет "
    // shows for a row without a rate of a document with VAT, the additional-sheet date follows its mark.
    void IdleRules();
    void ctRefChoiceFrameKAGExit();
    void ctRefChoiceFrameLSEnter();
    void ctRefChoiceFrameLSExit();
    void ctRefChoiceFrameDOGEnter();
    void ctRefChoiceFrameDOGExit();
    void ctDocChoiceFrameDocOsnEnter();
    // The document date, the basis date or the correction date left.
    void ctDBEditDocDateExit();
    // A basis document was chosen in "Док.осн.:": asked, then its rows and header copied.
    void DocOsnChosen();
    // Shows the check boxes and radio groups from the header and the current row.
    void ShowOwnChecks();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TCheck
    {
        TDnDataSet* Set;
        QString Key;
    };
    QHash<QCheckBox*, TCheck> FChecksOwn;
    QList<std::pair<QGroupBox*, QList<QRadioButton*>>> FRadios;
    void BuildHeader();
    void BuildRowPage();
    void BindOwnCheck(QCheckBox* box, TDnDataSet* set, const QString& key);
    QGroupBox* AddSposobGroup(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption);
    void CopyBasisRows(TDocument* basis, bool basisInvoice, double rate, double sign);
    void CopyBasisHeader(TDocument* basis, bool basisInvoice);
};

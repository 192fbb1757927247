#pragma once
// TD0901DocForm: the advance report of an accountable person ("АВАНСОВЫЙ_ОТЧЕТ"). Each row has a type
// taken from its sub-operation: the opening balance, received, spent (also on services), paid back
// or paid out. The type decides the row's controls, the sides of its account frames and the total
// it counts in; the header keeps the report's balances: at the start, received and spent, at the
// end, paid back, paid out and what is still owed.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QToolButton;
class QGroupBox;
class TDocChoiceFrame;

class TD0901DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0901DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0901DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    // ---- header ----
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QLineEdit* ctDBEditNazn = nullptr;
    QLineEdit* ctDBEditPrilDocCol = nullptr;
    QLineEdit* ctDBEditPrilDocList = nullptr;
    QLineEdit* ctDBEditBSaldoDebet = nullptr;
    QLineEdit* ctDBEditBSaldoCredit = nullptr;
    QLineEdit* ctDBEditOborotDebet = nullptr;
    QLineEdit* ctDBEditOborotCredit = nullptr;
    QLineEdit* ctDBEditESaldoDebet = nullptr;
    QLineEdit* ctDBEditESaldoCredit = nullptr;
    QLineEdit* ctDBEditItog1 = nullptr;
    QLineEdit* ctDBEditItog2 = nullptr;
    QLineEdit* ctDBEditItog3 = nullptr;
    QCheckBox* ctDBCheckBoxIsChkIFin = nullptr;
    // ---- row page ----
    TEnumChoiceFrame* ctEnumChoiceFramePOper = nullptr;
    QGroupBox* ctDBRadioGroupTypeOper = nullptr;
    QButtonGroup* TypeOperButtons = nullptr;
    QWidget* ctPanelIzr = nullptr;
    QLineEdit* ctDBEditEltSumIzr = nullptr;
    QLineEdit* ctDBEditEltNdsIzr = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QLineEdit* ctDBEditSvDocNum = nullptr;
    QLineEdit* ctDBEditSvDocDate = nullptr;
    QLabel* ctLabelSvDocComment = nullptr;
    QLineEdit* ctDBEditSvDocComment = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QWidget* ctPanelDopSum = nullptr;
    QLineEdit* ctDBEditEltDopSum = nullptr;
    QToolButton* ctSpeedButtonOstPrAvans = nullptr;
    QLineEdit* ctInitDateFrameOstDate = nullptr;

    // What a row type ("4" opening, "0" received, "1" spent, "5" spent on services, "2" paid back,
    // "3" paid out; empty reads "0") means for the row.
    struct TRowType
    {
        QString Icon;          // "ENTRIES" / "ENTRIESBYHAND"
        QString CommentLabel;  // the label of SVDOCCOMM_
        QString DebitSide, CreditSide;
        bool ShowsSpent = false;   // "Факт.израсходовано:" and the second entry's sum
        bool ShowsBasis = false;   // the basis document
        bool VatEnabled = true;
    };
    static TRowType RowType(const QString& typeOper);
    // The radio items of " Тип строки отчета " and their stored values, in order.
    static const QList<QPair<QString, QString>>& TypeItems();

    // The balances of the header from the opening balance, received, spent, paid back and paid out.
    struct TBalances
    {
        double EndDebet = 0, EndCredit = 0, Owed = 0;
    };
    static TBalances Balances(double startDebet, double startCredit, double received, double spent, double paidBack,
                              double paidOut);

    // Not computed yet: the header's opening balance and settlement fields keep their stored values.
    static constexpr double kNotComputed = -11111;
    double FBSDebet = kNotComputed, FBSCredit = kNotComputed, FItogVn = kNotComputed, FItogVid = kNotComputed;

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void RecalcDocumentTotals(bool fromVatChange) override;
    void POperChanged(bool force) override;
    void ctTabSheetGridElementEnter() override;
    // Row moves apply the row layout, move, and start the 50 ms timer that re-reads the new row's
    // sub-operation.
    void cmdCustomPriorExecute() override;
    void cmdCustomNextExecute() override;

    // The icons of the row types in the grid's column without a field.
    int EntriesImageIndex = 0, ByHandImageIndex = 0;
    // The icon name of the grid row's type; empty outside the rows.
    QString RowIconAt(int row) const;

    // The row page's controls, side marks and label follow the current row's type.
    void ApplyRowTypeLayout();
    // The header's closing balance, settlements and what is owed from the running totals.
    void UpdateAdvanceBalances();
    void cmdAddElementExecute();
    // Entering "Факт.израсходовано:": the accepted sum and VAT copied where the spent ones are 0.
    void ctDBEditEltSumIzrEnter();
    // "Остаток пред.аванса": one opening row per analytics combination of the advance account with a
    // balance of the person at the balance date (the previous report's date when none is given).
    void cmdOstPrAvansExecute();
    // The previous report of the person: the latest one on or before the date (another than the
    // document itself); a null date when there is none.
    static QDate PreviousReportDate(int personId, int kindId, int selfId, const QDate& date);
    // A cash or payment order chosen as the row's basis fills its sums and supporting document.
    void DocOsnChosen();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowRowType();
    void MoveToRow(bool next);
};

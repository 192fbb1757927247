#pragma once
// TD0404DocForm: the menu requisition ("МЕНЮ_ТРЕБОВАНИЕ"). Food products are issued from a
// warehouse by the menu of the day for the categories of persons fed; the rows are items of the
// materials book with quantity, prices, VAT and cost kept in step by MenuRowCalc::RecalcRow, the
// categories used by the rows are listed with their number of persons on the page "Информация",
// and a doctor, a cook and a storekeeper sign it.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "docforms/materials/uMenuRowCalc.h"
#include "engine/registers/uRegister.h"

#include <QHash>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TAnalitFrame;

class TD0404DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0404DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0404DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    // The row as it was when the user entered a quantity or price edit or the item frame.
    MenuRowCalc::TMenuRow FSavedRow;
    int FSavedItem = 0;
    // The state of the document VAT check box being edited.
    bool FCheckState = false;
    // The account filter of the row debit frame, kept while the frame is opened up for an item of
    // kind 3 to 6; -1 for none.
    int FSavedAccountFilter = -1;

    // ---- page "Заголовок" ----
    QWidget* ctPanelSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;

    // ---- page "Элемент" ----
    QLineEdit* ctDBEditNpp = nullptr;
    QCheckBox* ctDBCheckBoxFromReference = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QLineEdit* ctDBEditNNomName = nullptr;
    QLineEdit* ctDBEditGroupName = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNomAccount = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameVidNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QLineEdit* ctDBEditEltSebEd = nullptr;
    QLineEdit* ctDBEditEltSeb = nullptr;
    QWidget* ctPanelPost = nullptr;
    QLineEdit* ctDBEditPostNum = nullptr;
    QLineEdit* ctDBEditPostDate = nullptr;
    QWidget* ctPanelNUSeb = nullptr;
    QLineEdit* ctDBEditEltNUSebEd = nullptr;
    QLineEdit* ctDBEditEltNUSeb = nullptr;
    QLineEdit* ctDBEditBox = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    QLineEdit* ctDBEditNetto = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameEIzm = nullptr;
    QGroupBox* ctGroupBoxPrice = nullptr;   // with discount
    QGroupBox* ctGroupBoxPrihod = nullptr;  // without
    QHash<QString, QLineEdit*> PriceEdits, PrihodEdits;
    TRefChoiceFrame* ctEnumChoiceFrameCatDov = nullptr;
    // " Расходы УСН": shown for a legal entity that keeps simplified-tax expenses.
    QGroupBox* ctDBRadioGroupEltVidUch = nullptr;
    QButtonGroup* VidUchButtons = nullptr;

    // ---- pages "Информация", "СФ", "Подписи" ----
    QGroupBox* ctGroupBoxZAvans = nullptr;
    TDnDBGrid* ctDBGridOther = nullptr;
    QWidget* ctTabSheetSF = nullptr;
    TAnalitFrame* ctAnalitFrameXS = nullptr;  // the header's VAT side, filled by code
    QWidget* ctTabSheetComission = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameComItem1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameComItem2 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameComItem3 = nullptr;

    // ---- virtual operations ----
    bool cmdWriteExecute() override;
    void HOperChanged(bool force) override;
    void ApplicationEvents1Idle() override;

    // ---- rows ----
    MenuRowCalc::TMenuRow CurrentRow();
    MenuRowCalc::TMenuRowContext RowContext();
    void RememberRow();
    // The current row recalculated; asks before overwriting the user's non-zero values unless a
    // flag is set. True when the main values were written.
    bool RecalcRow(const MenuRowCalc::TMenuRowFlags& flags);
    // Every row recalculated against its own values and with its own item, after the question.
    void RecalcAllRows(const MenuRowCalc::TMenuRowFlags& flags);
    // The document VAT ("НДС:") or its inclusion ("(В т.ч.") was switched.
    void DocVatChanged(QCheckBox* box);
    void cmdAddElementExecute();
    // The chosen item's number, name, kind, group, unit and account into the row; a new item starts
    // without a price and with its own VAT rate.
    void ctRefChoiceFrameNomExit();
    // The row's item account against its debit account: adopted when the debit frame admits it,
    // else refused with the item choice opened again. An item of kind 3 to 6 has no item account.
    bool CheckRowAccount();
    // The price groups by the operation: with discount when a side has a counterparty analytic.
    void SetupPriceGroups();
    // The warehouse and person are chosen while the document has no rows.
    void UpdateRowControls();
    // The row debit account is typed for an item of kind 3 to 6 (any account then) or when the
    // user's option lets the rows have their own account; in budget mode the budget code likewise.
    void UpdateRowAccountEnabling();
    // " Расходы УСН" shown and bound for a legal entity with simplified-tax expenses, else hidden.
    void ctPageControlChange();
    void ShowVidUch();
    // The categories table holds one record for each category the rows use (persons kept).
    void RebuildCategories();
    // "Синхронизация" (budget mode): the header's account and analytics of the debit side (and
    // "DS_" when shown) into the rows, keeping the item's own analytics.
    void cmdCheckAnalitExecute();
    // "Подбор" (F8, the item's choice button): the materials register's window in choice mode for
    // the document's legal entity, warehouse and person, the item's group, the row's item and card.
    void cmdSelectionExecute();
    // The register's answer: the card's item, account, batch and unit cost into the current row
    // (a row without a quantity takes the card's balance); -1 (cancelled) changes nothing.
    void RegisterCardChosen(int cardId);
    // The register window opened by "Подбор"; it lives in its own window.
    TRegisterLink<TRegister> FRegister;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    QList<QLineEdit*> FRowCalcEdits;
    bool FRecalculating = false;
    bool FAllRows = false;
    QString JournalText(const QString& key);
    cds::Value ItemValue(const QString& key, int item = -1);
    void WriteRow(const MenuRowCalc::TMenuRow& r, bool main);
    void BindRowCalcEdit(QLineEdit* edit, const QString& key);
    void BuildHeader();
    void BuildRowPage();
    void BuildOtherPages();
    void BuildCommands();
};

#pragma once
// TD0803DocForm: the cash cheque ("ЗАЯВКА_В_ОФК") of the legal entity's settlement account on which
// an accountable person draws cash: series and number, the person, the dates, the special
// instruction and, in budget institutions, the budget obligation; each row one amount with its VAT,
// description, source of funds and the codes of the cash withdrawal.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QButtonGroup;
class QGroupBox;

class TD0803DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0803DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0803DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK = nullptr;
    QLineEdit* ctDBEditChkSer = nullptr;
    QLineEdit* ctDBEditChkNum = nullptr;
    QLineEdit* ctDBEditPolDate = nullptr;
    QLineEdit* ctDBEditDateLim = nullptr;
    QLineEdit* ctDBEditSpecUk = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameBO = nullptr;
    QLineEdit* ctDBEditDatePred = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltNds = nullptr;
    QLineEdit* ctDBEditDescr = nullptr;
    QWidget* ctPanelDopKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDopKOSGU = nullptr;
    QGroupBox* ctDBRadioGroupIstKBK = nullptr;
    QButtonGroup* IstKBKButtons = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* ctDBEditAddKlass = nullptr;
    QLineEdit* ctDBMemoNote = nullptr;

    // The items of " Источник средств " and their stored values "1".."6".
    static const QStringList& SourceItems();
    // The source of funds a new row takes from the source of finance ("БТ" "1", "ВБ" "2", "ВР" "5"; empty: none).
    static QString SourceOfFinance(const QString& ifin);

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void ctTabSheetGridElementEnter() override;
    // Entering "Дата получения:" or "Срок действия:": an empty date of receipt takes the document's date.
    void ctDBEditPolDateEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowRowValues();
};

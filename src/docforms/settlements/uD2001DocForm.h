#pragma once
// TD2001DocForm: a document of the VAT purchase or sales book, its storno lines or its additional
// sheet. Each row is one line of the book: counterparty, contract, basis document, invoice, the
// amounts without VAT and the VAT by rate column, the dates and attributes of the line. Leaving an
// amount computes the VAT of its column; leaving a VAT edit brings the line's totals in step; a
// basis document chosen for the line fills its columns by rate.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QGroupBox;
class TDocChoiceFrame;

class TD2001DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD2001DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD2001DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    bool Purchase = true;
    int FEntriesImage = -1;
    int FEntriesByHandImage = -1;

    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditItemDate = nullptr;
    QLineEdit* ctDBEditSum = nullptr;
    QLineEdit* ctDBEditNDS = nullptr;
    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QWidget* ctPanelDOG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    QWidget* ctPanelDocOsn = nullptr;
    TDocChoiceFrame* ctDocChoiceFrameDocOsn = nullptr;
    QWidget* ctPanelSF = nullptr;
    QLineEdit* ctDBEditSFNum = nullptr;
    QLineEdit* ctDBEditSFDate = nullptr;
    QWidget* ctPanelAvSF = nullptr;
    TDocChoiceFrame* DocChoiceFrame1 = nullptr;
    QGroupBox* ctGroupBoxSum = nullptr;
    QLineEdit* ctDBEditSumFree18 = nullptr;
    QLineEdit* ctDBEditSumNDS18 = nullptr;
    QLineEdit* ctDBEditSumFree10 = nullptr;
    QLineEdit* ctDBEditSumNDS10 = nullptr;
    QLineEdit* ctDBEditStNDSDop = nullptr;
    QLineEdit* ctDBEditSumFreeDop = nullptr;
    QLineEdit* ctDBEditSumNDSDop = nullptr;
    QLineEdit* ctDBEditSumFree0 = nullptr;
    QLineEdit* ctDBEditSumFree = nullptr;
    QWidget* ctPanelPrihod = nullptr;
    QWidget* ctPanelSFPost = nullptr;
    QCheckBox* ctDBCheckBoxIsMakeEntPrihod = nullptr;
    QCheckBox* ctDBCheckBoxIsStorno = nullptr;
    QWidget* ctPanelRashod = nullptr;
    QCheckBox* ctDBCheckBoxIsMakeEntRashod = nullptr;
    QCheckBox* ctDBCheckBoxIsAvans = nullptr;
    QWidget* ctPanelDopList = nullptr;

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;
    void SetSideMarks();

    // Leaving the amount of a rate column: its VAT (18 %, 10 % or the other rate).
    void ctDBEditSumFree18Exit();
    void ctDBEditSumFree10Exit();
    void ctDBEditSumFreeDopExit();
    // Leaving a VAT, zero-rate or exempt edit: the line's totals.
    void ctDBEditSumNDSExit();
    void ctRefChoiceFrameKAGExit();
    void ctRefChoiceFrameDOGEnter();
    void ctRefChoiceFrameDOGExit();
    void ctDocChoiceFrameDocOsnEnter();
    // A basis document was chosen for the current line: asked, then the line's columns by rate.
    void DocOsnChosen();
    // The flags follow the current row.
    void ShowFlags();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QMetaObject::Connection FRowMoved;
    void WriteRow(const QList<QPair<QString, cds::Value>>& values);
    void BuildRowPage();
};

#pragma once
// TD0807DocForm: one sheet of the cash book ("КАССОВАЯ_КНИГА"). The form numbers the sheet within
// the year's book of its legal entity and sector: the number of its first page (after the pages the
// earlier sheets of the year printed), the pages of the month before it and the mark that it closes
// its month. Printing stores the sheet's page count, which the form shows afterwards and the next
// sheets count when they are opened or their date or time changes.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QGroupBox;

class TD0807DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0807DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0807DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    QLineEdit* ctDBEditFPage = nullptr;
    QLineEdit* ctDBEditAllPage = nullptr;
    QGroupBox* ctGroupBoxOst = nullptr;
    QLineEdit* ctDBEditOstBt = nullptr;
    QLineEdit* ctDBEditOstPd = nullptr;
    QCheckBox* ctDBCheckBoxIsAnalit = nullptr;
    QCheckBox* ctDBCheckBoxIsLastDay = nullptr;
    QWidget* ctPanelAccBs = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAccBs = nullptr;
    QWidget* ctPanelIsFond = nullptr;
    QCheckBox* ctDBCheckBoxIsFond = nullptr;

    // The sheet's numbering: FIRSTPAGE_, ALLPAGEM_ and ISLASTDAY_ of its header from the pages of the
    // earlier sheets of its year (same legal entity and sector when the sheet has them). Nothing for
    // a read-only sheet; false when the journal could not be read.
    static bool CalcCashBookPages(TDocument* sheet);

    bool cmdWriteExecute() override;
    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

    void cmdPrintDocumentExecute();
    void ctRefChoiceFrameAccBsEnter();
    // Leaving the date or time edit: a text that reads as a date or time and differs from the one
    // found on entering renumbers the sheet; any other text is refused.
    void DateTimeEditExit(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString FEnteredText;
    bool FLeaving = false;
    void ShowSheetValues();
};

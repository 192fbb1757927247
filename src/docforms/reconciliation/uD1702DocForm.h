#pragma once
// TD1702DocForm: the window of the register reconciliation with the bookkeeping totals
// ("СВЕРКА_РЕГИСТРОВ_И_БИ") and of the balance reformation ("РЕФОРМАЦИЯ_БАЛАНСА"). "Заполнить"
// fills the rows by the document's kind and, for the reformation, by the type of its business
// operation ("САЛЬДО_ВД" balances, "СТОРНО_ВД" the year's entries); a reconciliation row shows its
// register and totals values beside its difference, and "Печать (в монитор)" prints the rows into
// the main window's messages. The rows are written and posted like those of any document.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <functional>
#include <memory>

class QGroupBox;

class TD1702DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD1702DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD1702DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;

    QWidget* ctPanelEltSum = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditEltCol = nullptr;
    QGroupBox* ctGroupBoxSumReg = nullptr;
    QLineEdit* ctDBEditSumReg = nullptr;
    QLineEdit* ctDBEditColReg = nullptr;
    QGroupBox* ctGroupBoxSumBT = nullptr;
    QLineEdit* ctDBEditSumBT = nullptr;
    QLineEdit* ctDBEditColBT = nullptr;
    QPushButton* ctBitBtnCountAm = nullptr;
    QAction* cmdFillDocument = nullptr;
    QAction* cmdPrintGridToMonitor = nullptr;

    bool IsReconciliation() const;

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

    // "Заполнить": the operation checked, the document written, the questions asked, then the fill
    // of the kind or the operation's type.
    void cmdFillDocumentExecute();
    // "Печать (в монитор)": the rows as lines of the main window's messages.
    void cmdPrintGridToMonitorExecute();

private:
    void FillReconciliation();
    void FillReformation(bool balances);
    // Runs a fill in the busy frame; a failure is shown titled `title` and the rows go back.
    void RunFill(const std::function<bool(QString*)>& fill, const QString& title);
    // Shows an error of a fill; the rows go back to what they were before it.
    void FillFailed(const QString& message, const QString& title);
};

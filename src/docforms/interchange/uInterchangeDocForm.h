#pragma once
// TInterchangeDocForm: what the forms of the interchange documents between a head organisation
// and its institutions share: the command table ("Действия", tool bar, pop-up), the bottom
// buttons of the form's own commands, the institution on the header ("Подв. учреждение:", shown to
// a head organisation), the command states at idle time and the commands "Очистить табличную
// часть", "Загрузить" (an exchange file through the interchange loader, interruptible where the
// form says so), "Выгрузить" (through the exchange file writer) and "Отчет".
//
// A form derives from it, lays out its own panels and row page, then calls SetUpFrame with its own
// commands. Loading and clearing need the user's right to change the document kind; a load that
// fails leaves the document as it was before.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <QPointer>

#include <functional>
#include <memory>

class QFormLayout;
class QGroupBox;
class QPushButton;

namespace Interchange {
class TLoadDocument;
}

class TInterchangeDocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TInterchangeDocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TInterchangeDocForm() override;

    // ---- what the form says of itself (set before SetUpFrame) ----
    QString FormCode;                   // written into new rows' FORMID_; empty: none
    bool LoadNeedsHeadOrganisation = true;
    bool Interruptible = false;         // "Загрузить" reads "Прервать" while a load runs
    bool ShowLoadReason = true;         // a failed load adds the loader's reason
    QString UploadFailureSuffix;        // "!" after "В ходе выгрузки произошла ошибка" where the form puts it
    QString ReportTitle;                // "Отчет " + the kind's description
    bool PrintRunsReport = false;       // "Печать документа" opens the report instead of a template
    bool ClearBeforeLoad = true;        // a load offers to clear the rows first ("Нет" adds to them)
    bool WriteAfterClear = true;        // "Очистить" writes the document at once; otherwise the
                                        // deletions wait in the change log for "Записать"
    QString LoadFailureTitle = QStringLiteral("Загрузка");
    QString OpenFilter;                 // the filter of the open dialog of a load

    // ---- state and controls ----
    int OrgType = 0;                    // the option _ORGTYPE_, read on creation
    std::unique_ptr<TDocFormCommands> Commands;
    QWidget* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QAction* cmdClearTable = nullptr;
    QAction* cmdLoad = nullptr;
    QAction* cmdUpload = nullptr;
    QAction* cmdGetReport = nullptr;

    // A command of the form's own with its bottom button ("cmdFill", caption, hint, handler).
    struct TOwnCommand
    {
        const char* Name;
        QString Caption;
        QString Hint;
        std::function<void()> Handler;
        bool Button = true;   // a bottom button; otherwise reached through the other commands
    };
    // The shared commands in the form's order of its buttons.
    TOwnCommand ClearTableCommand(const QString& hint = QString());
    TOwnCommand LoadCommand(const QString& hint);
    TOwnCommand UploadCommand(const QString& hint);
    TOwnCommand ReportCommand(const QString& hint = QString());
    // "Добавить контрагента" (no bottom button: the supplier box has its own).
    TOwnCommand AddSupplierCommand(std::function<void()> handler);

    void ApplicationEvents1Idle() override;
    // "Записать" between two idle steps; true when the document was written.
    bool cmdWriteFrameExecute();
    // "Новая строка": the base's new row, put in edit as a hand row with the form's code.
    void cmdAddElementExecute();
    // "Очистить таблицу ?"; false after "Нет" (the rows stay).
    bool cmdClearTableExecute();
    void cmdLoadExecute();
    void cmdUploadExecute();
    virtual void cmdGetReportExecute();
    // "Печать документа": the base's printing; the forms with a report over the document run it.
    virtual void cmdPrintDocumentExecute();
    // After a file was read into the document and before it is written.
    virtual void AfterLoad() {}
    // The report's parameters from the document (the institution and the period).
    virtual void FillReportParams(TDnDataSet* params);
    // The start of a fill or a load: the rows cleared when the user agrees ("Нет" keeps them and
    // the new rows are added), then what is not written is written; false when that write failed.
    bool ClearAndWriteFirst();
    // The start of a fill from the books: the question, the date, ClearAndWriteFirst, then the
    // table page; false when the fill is not to run.
    bool StartFillFromBooks();
    // A counterparty of a loaded row: the one of the book with this INN, else a new element under
    // "Поставщики" (next automatic code, the name as name, full and print name); its id, 0 when
    // it could not be written (the user has been told).
    int AddLoadedCounterparty(const QString& inn, const QString& name);
    // A group box on the row page with its form layout.
    std::pair<QGroupBox*, QFormLayout*> AddRowBox(QFormLayout* row, const char* name, const QString& caption);
    // Whether the idle step of a form's own command is due (the form active, the command not held).
    bool OwnIdleDue(QAction* action);
    // "Провести" is enabled.
    bool PostEnabled() const;
    // An own command's state and its bottom button's.
    void FollowOwnCommand(QAction* action, bool enabled);
    // "Добавить контрагента": the current row's loaded supplier (AddLoadedCounterparty) and, with a
    // contract number, its contract "Договор №…" owned by it; the row linked to both and the frames
    // brought to them. Needs the right to change both books; false when nothing was done.
    // Both are written in one transaction of the console.
    bool AddRowSupplierAndContract(TRefChoiceFrame* kagFrame, TRefChoiceFrame* dogFrame);
    // The contract "Договор №<contract>" owned by kag; its id, 0 when it could not be written.
    int WriteSupplierContract(int kag, const QString& contract, const QString& name);
    // Consulted after the contract was written with its id (empty: accepted); false refuses the
    // contract and the transaction is rolled back, as for a contract the storage refused.
    static std::function<bool(int)>& ContractWriteCheck();
    // The row page's box "Контрагент / Договор": the loaded INN, name and contract number read-only
    // and the button "Добавить контрагента" (returned).
    QPushButton* AddSupplierContractBox(QFormLayout* row, TDnDataSet* rows, QGroupBox** box);
    // Idle: the box shows on the row page for a loaded row; adding needs a row without supplier.
    void FollowSupplierBox(QGroupBox* box, QAction* add);
    // The user may change documents of the kind (loading and clearing).
    bool MayChange() const;
    // Runs a fill of the form's (its progress goes to the status line, which lets window messages
    // through): meanwhile the window cannot close, the writes, the rows and the form's own commands
    // are held and the grid stands still; a start while a fill runs does nothing. Inside a load the
    // fill runs under the load's hold.
    void RunFill(const std::function<void()>& fill);
    // The row's contract frame: entering it (or pressing its choice button) restricts its book to
    // the contracts owned by the row's counterparty, or to none for a row without one.
    void WatchRowContractFrame(TRefChoiceFrame* dogFrame);
    void RestrictRowContractChoice();

    // The file chosen for a load ("Выбор файла", with the form's OpenFilter); empty when cancelled.
    // Tests put their choice here.
    static std::function<QString(QWidget* parent)>& OpenFileRoute();

protected:
    // Builds the command table with the form's own commands (buttons in that order), the bottom
    // buttons, the icons and the pop-up menu; the institution panel follows the organisation type.
    void SetUpFrame(const QList<TOwnCommand>& own);
    // The institution panel on the header, bound to the journal record's IDKAG_.
    void AddInstitutionPanel();
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The commands a running load or fill holds off: the writes, the rows and the form's own
    // commands (the load itself too, unless it reads "Прервать").
    QList<QAction*> LoadHeldCommands() const;
    // Runs a load or a fill with those commands held, the window kept open and the grid still;
    // `flag` is set meanwhile. False when the window went away during the step.
    bool RunHeld(bool TInterchangeDocForm::*flag, const std::function<void()>& step);

    QPointer<Interchange::TLoadDocument> FRunningLoad;
    bool FLoading = false;   // a load runs (its reader is on the stack), attached or not
    bool FFilling = false;   // a fill runs
    QList<QAction*> FOwnActions;
    QPushButton* FLoadButton = nullptr;
    QList<QPair<QPushButton*, QAction*>> FOwnButtons;
    QPointer<TRefChoiceFrame> FRowContractFrame;
};

#pragma once
// TVNODataForm: the data rows of one part of a hand-filled reporting form (125, 169, 725) of a
// journal row, edited in a grid: rows added, copied, deleted or cleared, a counterparty chosen in a
// row bringing its codes or name, and for form 125 "Заполнить 304.04" from the books.

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>

class QAction;
class TVNOReport;

class TVNODataForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TVNODataForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                 const QString& saveFormName, QWidget* parent = nullptr);
    ~TVNODataForm() override;

    QPointer<TVNOReport> Report;
    int JournalRowId = 0;
    QString FormPartKey;     // "125_1" … "169_2", "725"
    TDnDataSet* DataRows = nullptr;
    QObject* ctActionManager = nullptr;
    TDnButton* ctDnButtonAdd30404 = nullptr;
    QAction *cmdAddElement = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr, *cmdColumnsSetup = nullptr,
            *cmdClear = nullptr, *cmdWrite = nullptr, *cmdClose = nullptr, *cmdRefresh = nullptr,
            *cmdAdd30404 = nullptr;

    // The columns a part shows: a field is shown when its name contains one of the names of the
    // form's list; the code columns of the other parts of form 125 stay hidden.
    static QStringList PartColumns(const QString& partKey, const QStringList& fieldNames);
    void ApplyPartColumns();

    void cmdAddElementExecute();
    void cmdCopyExecute();
    void cmdDeleteExecute();
    void cmdClearExecute();
    // Writes the rows; a refusal keeps what was typed. True when written.
    bool cmdWriteExecute();
    void cmdRefreshExecute();
    void cmdColumnsSetupExecute();
    void cmdAdd30404Execute();
    // The cell button of the grid: the reference of the cell chosen, a counterparty bringing its
    // codes (125, 725) or its print name (169).
    void ctDBGridEditButtonClick();
    // The counterparty's fields put into the current row after its IDKAG_ changed from `before`.
    void TakeCounterparty(int before);

    void ApplicationEvents1Idle() override;

    // Registers the window with the MDI form factory.
    static void Install();
};

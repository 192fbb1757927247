#pragma once
// TCostDocumentForm: what the forms of the cost documents with the page "Анализ" share (the
// indirect-cost allocation and the cost of output): two extra tables in grids side by side in a
// splitter, each in its box; "Новая строка" and "Удалить" acting on the extra grid that has the
// focus (a row of it goes without a question: it leaves the database when the document is
// written); the keys of those grids; the commands of the analysis and the fill on the bottom panel.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QFormLayout;
class QGroupBox;
class QKeyEvent;
class QSplitter;

// The row page's panel "ctPanelEltSum" of a cost document with "№ п/п" (ctDBEditNpp) and
// "Сумма" (ctDBEditEltSum); the form binds them and adds its own edits to the layout.
QFormLayout* AddCostRowPanel(TCustomDocumentForm* form, QLineEdit** npp, QLineEdit** sum);

class TCostDocumentForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TCostDocumentForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TCostDocumentForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    QWidget* ctTabSheetAnalyse = nullptr;
    QSplitter* ctSplitter = nullptr;
    TDnDBGrid* ctDBGridOther = nullptr;      // the base or products: "ДОК.ДОП."
    TDnDBGrid* ctDBGridOtherDop = nullptr;   // the amounts: "ДОК.ДОПДОП."
    QPushButton* ctBitBtnAnalyse = nullptr;
    QPushButton* ctBitBtnFillDocument = nullptr;
    QAction* cmdAnalyseZatrati = nullptr;
    QAction* cmdFillDocument = nullptr;

    // "Новая строка" and "Удалить" in the extra grid that has the focus; false when neither has it.
    bool AddExtraRow();
    bool DeleteExtraRow();
    // The keys of the extra grids: Down on the last row makes the grid read-only (it adds no row),
    // Ctrl+Del is swallowed, Tab moves between the two grids (past the last column of
    // ctDBGridOther to "Закрыть") with the grid's editing off. True when the key was consumed.
    bool ExtraGridKeyDown(TDnDBGrid* grid, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A box of the page with its grid on the set, the columns by name (a reference column shows
    // the text of its element). The boxes stand in the order they are added.
    QGroupBox* AddAnalyseGrid(const QString& caption, const char* name, TDnDBGrid** grid, TDnDataSet* set,
                              const QStringList& columns);
    // The page "Анализ" with the splitter of the boxes and what stands under it.
    QWidget* AddAnalysePage(QWidget* below = nullptr);
    // The form's commands: the table, the analysis and the fill commands with their buttons.
    void MakeCommands(QList<TDocFormCommand> table, const QString& analyseCaption, std::function<void()> analyse,
                      const QString& fillCaption, std::function<void()> fill);
    // The idle step the cost forms share; `run`: the analysis and the fill may run.
    void CostIdle(bool run);
    // A new row of an extra table is being made: the form fills what links it.
    virtual void InitExtraRow(TDnDataSet* set) { Q_UNUSED(set); }
    void WriteIfNeeded();
    // The controls held and frozen while the analysis or the fill runs.
    QList<QAction*> RunCommands() const;
    QList<QWidget*> ExtraGrids() const;

private:
    TDnDataSet* FocusedExtraTable(bool& focused) const;
};

/*
 * Builds the window of an estimate document and fills its rows from bookkeeping totals. The
 * constructor adds the reference frames and the two amount fields of the row page, binds them to
 * the document's rows, narrows the grid to the default columns and then registers the commands.
 * The idle pass decides when the fill is offered, and cmdFillExecute runs it under a busy guard
 * with progress. The fill changes the rows held by the form and marks the document as modified; it
 * does not itself call for the document to be written.
 */
#include "docforms/interchange/uD2204DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uEstimateFill.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uDnDBGrid.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

using namespace CashFormKit;

namespace {

// "Очистить табличную часть" has no button of its own here: the fill and the load ask it.
TInterchangeDocForm::TOwnCommand NoButton(TInterchangeDocForm::TOwnCommand command)
{
    // The command arrives by value, so a copy is changed and the result can go straight into the
    // list given to SetUpFrame.
    command.Button = false;
    return command;
}

}  // namespace

TD2204DocForm::TD2204DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2204");
    PrintRunsReport = true;
    UploadFailureSuffix = QStringLiteral("!");
    AddInstitutionPanel();
    // Without a document this is null: the panel and its fields are still made, but nothing is
    // bound and the grid keeps its columns.
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    ctRefChoiceFrameFKR = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameFKR", QStringLiteral("ФКР:"), rows,
                                      QStringLiteral("IDFKR_"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"));
    ctRefChoiceFrameKCSR = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKCSR", QStringLiteral("КЦСР:"), rows,
                                       QStringLiteral("IDKCSR_"), QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"));
    ctRefChoiceFrameKVR = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKVR", QStringLiteral("КВР:"), rows,
                                      QStringLiteral("IDKVR_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"));
    ctRefChoiceFrameKOSGU = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ:"), rows,
                                        QStringLiteral("IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    ctRefChoiceFrameDKOSGU = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameDKOSGU", QStringLiteral("Доп. КОСГУ:"), rows,
                                         QStringLiteral("IDDKOSGU_"), QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"));
    auto* sums = new QGroupBox(QStringLiteral("Сумма"), ctTabSheetGridElement);
    sums->setObjectName(QStringLiteral("ctGroupBoxSum"));
    auto* sumLayout = new QFormLayout(sums);
    ctDBEditSum = AddEdit(sums, sumLayout, "ctDBEditSum", QStringLiteral("Бюджетная деятельность:"));
    ctDBEditSumVB = AddEdit(sums, sumLayout, "ctDBEditSumVB", QStringLiteral("Внебюджетная деятельность:"));
    row->addRow(sums);
    ctLabelHint = new QLabel(QStringLiteral("Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""),
                             ctTabSheetGridElement);
    ctLabelHint->setObjectName(QStringLiteral("ctLabelHint"));
    ctLabelHint->setWordWrap(true);
    QPalette grey = ctLabelHint->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    ctLabelHint->setPalette(grey);
    row->addRow(ctLabelHint);
    if (rows) {
        BindEdit(ctDBEditSum, rows, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditSumVB, rows, QStringLiteral("_SUMVB_"));
        // The grid shows the columns of the estimate (the rows table's default columns), not every
        // column of the table.
        QList<TGridColumn> shown;
        for (const TGridColumn& c : ctDBGrid->Columns()) {
            // Code and description columns of a reference carry a prefix before the name of the
            // table's column. IDCODE_IDFKR_ loses its first seven characters and is looked up as
            // IDFKR_, so both follow the default flag of the column they belong to. A name the
            // table does not know gives null and is left out of the grid.
            QString column = c.FieldName;
            for (const char* lookup : {"IDCODE_", "IDDESCR_"})
                if (column.startsWith(QLatin1String(lookup)))
                    column = column.mid(int(qstrlen(lookup)));
            const TStructureTableCollectionItem* item = rows->Columns.FindByName(column);
            if (item && item->IsDefCol == QLatin1String("1"))
                shown << c;
        }
        // The columns to keep were copied into a list of their own first, because the grid's list
        // is emptied here before they are added again with their old widths.
        ctDBGrid->ClearColumns();
        for (const TGridColumn& c : shown)
            ctDBGrid->AddColumn(c.FieldName, c.Width);
        ctDBGrid->FitColumnsToContent();
    }
    SetUpFrame({{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить на основании бухгалтерских итогов"),
                 [this] { cmdFillExecute(); }},
                NoButton(ClearTableCommand()), ReportCommand(), LoadCommand(QStringLiteral("Загрузить данные отчета из файла")),
                UploadCommand(QStringLiteral("Выгрузить данные отчета в файл"))});
    // The action can be looked up only after SetUpFrame has registered it, and the idle pass below
    // needs the pointer, so these three steps keep their order.
    cmdFill = Commands->Action(QStringLiteral("cmdFill"));
    ApplicationEvents1Idle();
}

TD2204DocForm::~TD2204DocForm()
{
    ReleaseFocus(this);
}

void TD2204DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    if (!OwnIdleDue(cmdFill))
        return;
    // Only an institution with OrgType 1 is offered the fill, and only while the document may be
    // posted and changed.
    FollowOwnCommand(cmdFill, PostEnabled() && OrgType == 1 && MayChange());
}

void TD2204DocForm::cmdFillExecute()
{
    if (!Document || !Document->Rows)
        return;
    // A false answer ends the command with the rows and the Modified flag as they were.
    if (!StartFillFromBooks())
        return;
    Interchange::TEstimateFillResult result;
    {
        // The guard lives only inside this block. It is gone before the values are shown again and
        // before a message box can wait for the user.
        TFillBusy busy(this, Commands.get(), {cmdFill, Commands->Action(QStringLiteral("cmdMakeActions")), cmdLoad},
                       Document->Rows, {ctDBGrid});
        result = Interchange::FillEstimateFromTotals(Document, this, [&busy](int done, int count) {
            busy.Progress(done, count);
        });
    }
    // Skipped items are reported line by line to the console monitor; without a console they are
    // dropped and the fill still counts.
    if (TAppConsole* console = AppConsole())
        for (const QString& line : result.Skipped)
            console->AddMonitorMessage(line);
    // The counts decide, not result.Ok: a fill that stopped with an error after adding rows still
    // leaves a changed document, while one that touched no row does not set the flag.
    if (result.RowsAdded + result.RowsChanged > 0)
        Modified = true;
    ShowValues();
    // The error comes last, so the user reads it with the current rows already on the screen.
    if (!result.Ok)
        ShowMessageBox(result.Error, QStringLiteral("Контроль"), MB_ICONERROR);
}

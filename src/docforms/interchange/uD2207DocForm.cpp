/*
 * Builds the entry form for utilities debts: a row panel whose sum edits are bound by column, and
 * commands to fill, clear, load and upload. The constructor makes the edits first, binds them in
 * one loop and then hands the commands to SetUpFrame, after which their actions can be looked up.
 * Editing a sum lets the engine recalculate the row and then shows the row again. The total debt
 * is display only and bound to no column, so the code that changes or moves between rows refreshes
 * it explicitly. Both a write and a finished load recalculate the document sum.
 */
#include "docforms/interchange/uD2207DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uUtilityDebtsFill.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

using namespace CashFormKit;

TD2207DocForm::TD2207DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2207");
    PrintRunsReport = true;
    Interruptible = true;
    AddInstitutionPanel();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    ctRefChoiceFrameKAGRow = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKAGRow", QStringLiteral("Контрагент:"), rows,
                                         QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDOG = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameDOG", QStringLiteral("Договор №:"), rows,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // The frame is hidden and disabled, yet it still takes part: AddRowSupplierAndContract syncs
    // it when a contract has been written for the row.
    ctRefChoiceFrameDOG->setEnabled(false);
    ctRefChoiceFrameDOG->setVisible(false);
    WatchRowContractFrame(ctRefChoiceFrameDOG);
    ctRefChoiceFrameLimKind = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameLimKind", QStringLiteral("Вид лимита:"), rows,
                                          QStringLiteral("IDLIMKIND_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
    QPushButton* add = AddSupplierContractBox(row, rows, &ctGroupBoxKag);
    struct TSumBox
    {
        const char* Name;
        const char* Caption;
        std::initializer_list<std::pair<const char*, const char*>> Edits;
    };
    // The edit lists live as long as this array because it is filled by aggregate initialization;
    // a TSumBox constructor that stored its argument would leave them dangling.
    const TSumBox boxes[] = {
        {"ctGroupBoxFact", "Фактическое потребление за месяц", {{"SUMFRUB_", "Руб.:"}, {"SUMFNAT_", "Нат. ед.:"}, {"SUMTAX_", "Тариф:"}}},
        {"ctGroupBoxPre", "Предъявлено", {{"SUMPS_", "На начало:"}, {"SUMPM_", "За месяц:"}, {"SUMP_", "На конец:"}}},
        {"ctGroupBoxOpl", "Фактически оплачено",
         {{"SUMOPAST_", "Прошлых лет:"}, {"SUMOCURS_", "На начало:"}, {"SUMOCURM_", "За месяц:"}, {"SUMOCUR_", "На конец:"}}},
        {"ctGroupBoxDebt", "Задолженность с 1.01 текущего года по отчетную дату", {{"SUMZPAST_", "Прошлых лет:"}, {"SUMZCUR_", "Текущая:"}}},
    };
    for (const TSumBox& b : boxes) {
        auto [group, layout] = AddRowBox(row, b.Name, QString::fromUtf8(b.Caption));
        for (const auto& [column, caption] : b.Edits) {
            const QString key = QString::fromLatin1(column);
            // The object name drops the trailing underscore, so column SUMFRUB_ gives
            // ctDBEditSUMFRUB, while the key in SumEdits keeps it.
            QLineEdit* e = AddEdit(group, layout, ("ctDBEdit" + key.chopped(1).toLatin1()).constData(), QString::fromUtf8(caption));
            SumEdits.insert(key, e);
        }
        if (QLatin1String(b.Name) == QLatin1String("ctGroupBoxDebt")) {
            ctEditTotalDebt = new QLineEdit(group);
            ctEditTotalDebt->setObjectName(QStringLiteral("ctEditTotalDebt"));
            ctEditTotalDebt->setReadOnly(true);
            QPalette grey = ctEditTotalDebt->palette();
            grey.setColor(QPalette::Text, Qt::gray);
            ctEditTotalDebt->setPalette(grey);
            layout->addRow(QStringLiteral("Всего:"), ctEditTotalDebt);
        }
    }
    QLineEdit* jan = AddEdit(ctTabSheetGridElement, row, "ctDBEditSUMJAN", QStringLiteral("Задолженность (+), переплата (-) на начало года:"));
    // This edit stands outside the boxes, so it is entered here by hand, before the loop below
    // binds and connects whatever the map holds.
    SumEdits.insert(QStringLiteral("SUMJAN_"), jan);
    if (rows) {
        for (auto it = SumEdits.cbegin(); it != SumEdits.cend(); ++it) {
            BindEdit(it.value(), rows, QLatin1Char('_') + it.key());
            const QString column = it.key();
            connect(it.value(), &QLineEdit::editingFinished, this, [this, column] {
                TDnDataSet* r = Document ? Document->Rows : nullptr;
                // With no row or a read-only data set, leaving the field must not put the rows
                // into edit.
                if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly())
                    return;
                r->Edit();
                // The recalculation may touch other columns than the edited one, which is why the
                // values are shown again after the post.
                Interchange::RecalcUtilityRow(r, column);
                r->Post();
                Modified = true;
                ShowValues();
                ShowTotalDebt();
            });
        }
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowTotalDebt(); });
    }
    TOwnCommand clear = ClearTableCommand();
    clear.Button = false;
    SetUpFrame({{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить на основании бухгалтерских итогов"),
                 [this] { cmdFillExecute(); }},
                clear, ReportCommand(), LoadCommand(QStringLiteral("Загрузить данные отчета из файла")),
                UploadCommand(QStringLiteral("Выгрузить данные отчета в файл")),
                AddSupplierCommand([this] { cmdAddKagExecute(); })});
    // Commands is created inside SetUpFrame, so the actions cannot be looked up earlier.
    cmdFill = Commands->Action(QStringLiteral("cmdFill"));
    cmdAddKag = Commands->Action(QStringLiteral("cmdAddKag"));
    connect(add, &QPushButton::clicked, this, [this] { cmdAddKagExecute(); });
    ShowTotalDebt();
    ApplicationEvents1Idle();
}

TD2207DocForm::~TD2207DocForm()
{
    ReleaseFocus(this);
}

void TD2207DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    // SetUpFrame already runs this override while cmdFill is still null; OwnIdleDue is false for a
    // null action and so protects the calls below.
    if (!OwnIdleDue(cmdFill))
        return;
    // PostEnabled reads the state of the posting action, so the base handler above has to settle
    // that first.
    FollowOwnCommand(cmdFill, PostEnabled() && MayChange());
    FollowSupplierBox(ctGroupBoxKag, cmdAddKag);
}

bool TD2207DocForm::cmdWriteExecute()
{
    // cmdWriteFrameExecute comes through here for the write command, after clearing and after a
    // load, so the sum is brought up to date before each of these writes.
    Interchange::RecalcUtilityDocSum(Document);
    return TInterchangeDocForm::cmdWriteExecute();
}

void TD2207DocForm::ShowTotalDebt()
{
    if (!ctEditTotalDebt || !Document || !Document->Rows)
        return;
    TDnDataSet* rows = Document->Rows;
    // Two decimals are shown, so 1200.5 reads 1200.50; without rows the box is emptied and not set
    // to zero.
    ctEditTotalDebt->setText(rows->RecordCount() > 0 ? QString::number(Interchange::UtilityTotalDebt(rows), 'f', 2) : QString());
}

void TD2207DocForm::cmdGetSaldoExecute()
{
    if (!Document || !Document->Rows)
        return;
    RunFill([this] { Interchange::TransferUtilityBalances(Document); });
    Modified = true;
    ShowValues();
    ShowTotalDebt();
}

void TD2207DocForm::AfterLoad()
{
    // cmdLoadExecute calls this between reading the file and writing the document, so the
    // recalculated sum is part of that write.
    Interchange::RecalcUtilityDocSum(Document);
}

void TD2207DocForm::cmdFillExecute()
{
    if (!Document || !Document->Rows)
        return;
    // RunFill holds off the commands that could change the rows while the engine works on them.
    RunFill([this] { Interchange::FillUtilityDebtsFromDebts(Document); });
    Modified = true;
    ShowValues();
    ShowTotalDebt();
}

void TD2207DocForm::cmdAddKagExecute()
{
    // The values are shown again only if the supplier, and its contract when the row names one,
    // were written and linked to the row.
    if (AddRowSupplierAndContract(ctRefChoiceFrameKAGRow, ctRefChoiceFrameDOG))
        ShowValues();
}

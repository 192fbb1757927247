/*
 * Runs the window of a limits document, where each row holds twelve monthly amounts, twelve
 * monthly quantities and a tariff. The constructor generates the month fields quarter by quarter
 * and keeps them in SumEdits by column name, while the grey totals go into QuarterTotals in a
 * fixed order that ShowQuarterTotals relies on. Typing a quantity writes the month's amount
 * through the tariff, and then the totals are worked out again. They also follow the cursor from
 * row to row and are never stored in the rows. The kind of limits is kept on the journal record,
 * not in the rows.
 */
#include "docforms/interchange/uD2206DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace CashFormKit;

namespace {

// Calendar order matters: month m of quarter q is found at q * 3 + m, so q = 3 and m = 1 give
// index 10, NOV.
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QLineEdit* GreyTotal(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    QPalette grey = e->palette();
    grey.setColor(QPalette::Text, Qt::gray);
    e->setPalette(grey);
    return e;
}

}  // namespace

TD2206DocForm::TD2206DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2206");
    PrintRunsReport = true;
    Interruptible = true;
    AddInstitutionPanel();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The type of limits on the journal record.
    ctRadioGroupLimits = new QGroupBox(QStringLiteral("Лимиты"), this);
    ctRadioGroupLimits->setObjectName(QStringLiteral("ctRadioGroupLimits"));
    auto* radios = new QHBoxLayout(ctRadioGroupLimits);
    LimitButtons = new QButtonGroup(this);
    // The number is the button's id and also the value stored in _IDDOCOSN_; the order in the list
    // only sets the order on the screen. Renumbering would change the meaning of stored documents.
    for (const auto& [id, caption] : {std::pair{2, "Заявка"}, std::pair{0, "Утвержденные"}, std::pair{1, "Корректировка"}}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), ctRadioGroupLimits);
        LimitButtons->addButton(r, id);
        radios->addWidget(r);
    }
    // A stored value without a matching button gives null here and leaves the group with no choice
    // made.
    if (Document && Document->JournalRecord)
        if (QAbstractButton* b = LimitButtons->button(Document->JournalValue(QStringLiteral("_IDDOCOSN_")).toInt()))
            b->setChecked(true);
    // idClicked comes from a click and not from setChecked, so showing the stored choice above
    // does not mark the document as modified.
    connect(LimitButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (Document && Document->JournalRecord) {
            WriteValue(Document->JournalRecord, QStringLiteral("_IDDOCOSN_"), cds::Value(id));
            Modified = true;
        }
    });
    if (ctPanelHeader && ctPanelHeader->layout())
        ctPanelHeader->layout()->addWidget(ctRadioGroupLimits);
    // The explanation of the three kinds is left out for OrgType 0.
    if (OrgType != 0 && ctPanelHeader && ctPanelHeader->layout()) {
        auto* hint = new QLabel(QStringLiteral(
                                    "* Заявка - заявка требуемых лимитов на следующий год. Документ вводиться текущим числом. Имеется возможность автоматического заполнения пропорционально данным прошлых годов, если такие документы имеются в системе.\n"
                                    "* Утвержденные лимиты - лимиты на текущий год, которые утверждены бюджетом области. Документ вводиться 1-ым января года, на который утверждены лимиты.\n"
                                    "* Корректировка - корректировка утвержденных лимитов на текущий год. Документ вводиться числом приказа подтверждающего передвижку лимитов. Необходимо вводить не разницы в корректировке, а те цифры лимитов, которые должны быть."),
                                this);
        hint->setObjectName(QStringLiteral("ctLabelLimitsHint"));
        hint->setWordWrap(true);
        QPalette grey = hint->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        hint->setPalette(grey);
        ctPanelHeader->layout()->addWidget(hint);
    }

    QFormLayout* row = AddRowPanel(this);
    AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameLimKind", QStringLiteral("Вид лимита:"), rows, QStringLiteral("IDLIMKIND_"),
                QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
    ctRefChoiceFrameKAGRow = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKAGRow", QStringLiteral("Контрагент:"), rows,
                                         QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDOG = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameDOG", QStringLiteral("Договор №:"), rows,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // The contract frame starts disabled and hidden, and is then handed to WatchRowContractFrame;
    // cmdAddKagExecute passes the same frame on.
    ctRefChoiceFrameDOG->setEnabled(false);
    ctRefChoiceFrameDOG->setVisible(false);
    WatchRowContractFrame(ctRefChoiceFrameDOG);
    // The call returns the button for adding and fills in ctGroupBoxKag. The button is connected
    // only near the end of the constructor, once the commands exist.
    QPushButton* add = AddSupplierContractBox(row, rows, &ctGroupBoxKag);
    SumEdits.insert(QStringLiteral("SUMTAX_"), AddEdit(ctTabSheetGridElement, row, "ctDBEditSUMTAX", QStringLiteral("Тариф, Руб")));
    static const char* const quarters[] = {"1-ый квартал", "2-ой квартал", "3-ий квартал", "4-ый квартал"};
    for (int q = 0; q < 4; ++q) {
        auto* box = new QGroupBox(QString::fromUtf8(quarters[q]), ctTabSheetGridElement);
        box->setObjectName(QStringLiteral("ctGroupBoxQ%1").arg(q + 1));
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Руб."), box), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Нат. ед."), box), 2, 0);
        for (int m = 0; m < 3; ++m)
            for (int kind = 0; kind < 2; ++kind) {
                // For the first month of the first quarter this gives SUMJAN_ for the amount and
                // SUMNJAN_ for the quantity. The field's object name drops the final underscore,
                // as in ctDBEditSUMNJAN.
                const QString column = QStringLiteral("SUM%1%2_").arg(kind ? QStringLiteral("N") : QString(), QLatin1String(kMonths[q * 3 + m]));
                auto* e = new QLineEdit(box);
                e->setObjectName(QStringLiteral("ctDBEdit") + column.chopped(1));
                grid->addWidget(e, kind + 1, m + 1);
                SumEdits.insert(column, e);
            }
        // Totals are appended as amount, then quantity, for each quarter, so quarter q takes
        // places q * 2 and q * 2 + 1. Column 4 follows the labels in column 0 and the months in
        // columns 1 to 3.
        for (int kind = 0; kind < 2; ++kind) {
            QLineEdit* total = GreyTotal(box);
            total->setObjectName(QStringLiteral("ctEditQ%1%2").arg(q + 1).arg(kind ? "N" : "S"));
            grid->addWidget(total, kind + 1, 4);
            QuarterTotals << total;
        }
        row->addRow(box);
    }
    auto* year = new QGroupBox(QStringLiteral("Итого"), ctTabSheetGridElement);
    year->setObjectName(QStringLiteral("ctGroupBoxYear"));
    auto* yearLayout = new QFormLayout(year);
    // The year's two totals come after the eight of the quarters and so take places 8 and 9.
    for (const char* caption : {"Руб.", "Нат. ед."}) {
        QLineEdit* total = GreyTotal(year);
        yearLayout->addRow(QString::fromUtf8(caption), total);
        QuarterTotals << total;
    }
    row->addRow(year);
    if (rows) {
        for (auto it = SumEdits.cbegin(); it != SumEdits.cend(); ++it) {
            // SumEdits holds names without the leading underscore that the keys of the rows have,
            // so it is added here. Binding comes before the connection below, so that the handler
            // reads the value just typed.
            BindEdit(it.value(), rows, QLatin1Char('_') + it.key());
            const QString column = it.key();
            connect(it.value(), &QLineEdit::editingFinished, this, [this, column] {
                TDnDataSet* r = Document ? Document->Rows : nullptr;
                if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly())
                    return;
                // A month's quantity with a tariff gives its amount in kopecks; "SUMNOV_" is the
                // November amount, not a quantity.
                const double tariff = r->GetFieldValue(QStringLiteral("_SUMTAX_")).toDouble();
                // SUMNNOV_, the November quantity, passes this test, while SUMNOV_ is kept out by
                // name. Typing in SUMTAX_ does not match either, so a new tariff leaves the
                // amounts already in the row as they are. A tariff of 0 lets amounts be typed
                // freely.
                if (tariff != 0 && column.startsWith(QLatin1String("SUMN")) && column != QLatin1String("SUMNOV_")) {
                    r->Edit();
                    const double quantity = r->GetFieldValue(QLatin1Char('_') + column).toDouble();
                    // Dropping the first four characters of SUMNMAR_ leaves MAR_, so the result
                    // goes to _SUMMAR_. A quantity of 3 at a tariff of 12.344 gives 37.032, stored
                    // as 37.03.
                    r->SetFieldValue(QStringLiteral("_SUM") + column.mid(4), cds::Value(RoundByFactor(100, quantity * tariff)));
                    r->Post();
                    Modified = true;
                    ShowValues();
                }
                // Reached with or without a tariff, since a typed amount changes the totals as
                // well.
                ShowQuarterTotals();
            });
        }
        // The totals are not bound to any column, so they must be worked out again whenever
        // another row becomes current.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowQuarterTotals(); });
    }
    TOwnCommand clear = ClearTableCommand();
    clear.Button = false;
    SetUpFrame({clear, ReportCommand(), LoadCommand(QStringLiteral("Загрузить данные отчета из файла")),
                UploadCommand(QStringLiteral("Выгрузить данные отчета в файл")),
                AddSupplierCommand([this] { cmdAddKagExecute(); })});
    cmdAddKag = Commands->Action(QStringLiteral("cmdAddKag"));
    connect(add, &QPushButton::clicked, this, [this] { cmdAddKagExecute(); });
    ShowQuarterTotals();
    ApplicationEvents1Idle();
}

TD2206DocForm::~TD2206DocForm()
{
    // A line edit that loses focus emits editingFinished, and the handlers use this form's
    // members, so focus is given up while those still exist.
    ReleaseFocus(this);
}

void TD2206DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    if (!OwnIdleDue(cmdAddKag))
        return;
    FollowSupplierBox(ctGroupBoxKag, cmdAddKag);
}

void TD2206DocForm::ShowQuarterTotals()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The places below are fixed, so nothing is shown until all ten fields have been created: two
    // for each of four quarters and two for the year.
    if (!rows || QuarterTotals.size() != 10)
        return;
    // With no row there is nothing to add up; the fields are emptied rather than left with the
    // totals of a deleted row.
    if (rows->RecordCount() == 0) {
        for (QLineEdit* e : QuarterTotals)
            e->clear();
        return;
    }
    // Index 0 gathers amounts and index 1 quantities, matching kind in the loops.
    double year[2] = {0, 0};
    for (int q = 0; q < 4; ++q)
        for (int kind = 0; kind < 2; ++kind) {
            double sum = 0;
            for (int m = 0; m < 3; ++m)
                sum += rows->GetFieldValue(QStringLiteral("_SUM%1%2_").arg(kind ? QStringLiteral("N") : QString(), QLatin1String(kMonths[q * 3 + m])))
                           .toDouble();
            // Each quarter is rounded before it enters the year, so the year always equals the sum
            // of the four quarters as shown. Quarters of 10.004 each appear as 10.00 and give
            // 40.00, not 40.02.
            sum = RoundByFactor(100, sum);
            year[kind] += sum;
            QuarterTotals[q * 2 + kind]->setText(QString::number(sum, 'f', 2));
        }
    QuarterTotals[8]->setText(QString::number(RoundByFactor(100, year[0]), 'f', 2));
    QuarterTotals[9]->setText(QString::number(RoundByFactor(100, year[1]), 'f', 2));
}

void TD2206DocForm::cmdAddKagExecute()
{
    // The fields are refreshed only if the call reports success; otherwise the page is left as it
    // is.
    if (AddRowSupplierAndContract(ctRefChoiceFrameKAGRow, ctRefChoiceFrameDOG))
        ShowValues();
}

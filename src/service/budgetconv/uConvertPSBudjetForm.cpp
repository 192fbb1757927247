/*
 * Builds the window of the budget chart conversion on top of the general processing form and hands
 * the user's choices to TConvertPSBudjet, which does the work. The constructor creates the
 * conversion object, the stage list and the boxes, then FormCreate sets the starting state.
 * StageBoxes is the link between boxes and stages: its positions are the item numbers used for
 * Chosen and for the ticks. On execution the date is checked first, then boxes, options and the
 * copy callback are stored in the conversion object, and only then RunChosen starts.
 */
#include "service/budgetconv/uConvertPSBudjetForm.h"

#include "service/budgetconv/uConvertPSBudjet.h"
#include "service/datatools/uVerifiedCopy.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uModalFormFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace uConvertPSBudjetForm {

// The object name is set from code because the boxes are not loaded from a form description; the
// caller still has to add the box to a layout.
QCheckBox* Box(QWidget* owner, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace uConvertPSBudjetForm

using namespace uConvertPSBudjetForm;

TConvertPSBudjetForm::TConvertPSBudjetForm(QWidget* owner) : TProcessingForm(new TConvertPSBudjet, owner)
{
    // The cast needs no check, since the constructor has just passed a new TConvertPSBudjet to the
    // base class as its processing object.
    Conversion = static_cast<TConvertPSBudjet*>(Processing);
    setObjectName(QStringLiteral("ConvertPSBudjetForm"));
    setWindowTitle(QStringLiteral("Переход на новый план счетов (бюджет)"));
    resize(434, 637);
    Conversion->Stages = TConvertPSBudjet::StageCaptions();
    FillStages();
    // Room for eight lines of text, one per stage item, plus 12 pixels; a further stage needs a
    // larger factor.
    ctCheckListBox->setFixedHeight(8 * ctCheckListBox->fontMetrics().height() + 12);

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctGroupBoxParam = new QGroupBox(QStringLiteral(" Настройки параметров перехода "), ctPanelExtra);
    ctGroupBoxParam->setObjectName(QStringLiteral("ctGroupBoxParam"));
    auto* group = new QVBoxLayout(ctGroupBoxParam);
    ctCheckBoxConvertIfin = Box(ctGroupBoxParam, "ctCheckBoxConvertIfin",
                                QStringLiteral("Заменять вид деятельности БТ по настройке справочника КБК (по умолчанию вид деятельности 4)"));
    group->addWidget(ctCheckBoxConvertIfin);
    extra->addWidget(ctGroupBoxParam);
    ctCheckIsAccount = Box(ctPanelExtra, "ctCheckIsAccount", QStringLiteral("Конвертация счетов"));
    ctCheckBoxConvertHOper = Box(ctPanelExtra, "ctCheckBoxConvertHOper", QStringLiteral("Заменять операции в журнале документов"));
    ctCheckBoxConvertKOSGU =
        Box(ctPanelExtra, "ctCheckBoxConvertKOSGU", QStringLiteral("Для автономных учреждений заменять оборотные КОСГУ на \"000\""));
    ctCheckBoxSetZeroSaldo = Box(ctPanelExtra, "ctCheckBoxSetZeroSaldo", QStringLiteral("Сброс сальдо на начало года"));
    ctCheckBoxCreateDocOS = Box(ctPanelExtra, "ctCheckBoxCreateDocOS", QStringLiteral("Создать документы по вводу остатков ОС"));
    ctCheckBoxCreateDocMat = Box(ctPanelExtra, "ctCheckBoxCreateDocMat", QStringLiteral("Создать документы по вводу остатков материалов"));
    ctCheckBoxSetNewIFin = Box(ctPanelExtra, "ctCheckBoxSetNewIFin", QStringLiteral("Замена ИФ  в документах ввода остатков"));
    ctCheckBoxCorrectOS = Box(ctPanelExtra, "ctCheckBoxCorrectOS", QStringLiteral("Перевод ОС в особо ценные"));
    // This order decides only how the boxes stand in the window. Which stage a box chooses is
    // decided by StageBoxes.
    for (QCheckBox* box : {ctCheckIsAccount, ctCheckBoxConvertHOper, ctCheckBoxConvertKOSGU, ctCheckBoxSetZeroSaldo, ctCheckBoxCreateDocOS,
                           ctCheckBoxCreateDocMat, ctCheckBoxSetNewIFin, ctCheckBoxCorrectOS})
        extra->addWidget(box);
    ctGroupBoxParam->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    extra->addStretch(1);
    // The documents' date stands below the boxes: the period panel moves there.
    auto* top = static_cast<QVBoxLayout*>(ctPanelTop->layout());
    // The panel is taken out and put back right after the extra panel, its index being looked up
    // after the removal, when positions have already shifted.
    top->removeWidget(ctPanelPeriod);
    top->insertWidget(top->indexOf(ctPanelExtra) + 1, ctPanelPeriod);
    connect(ctCheckBoxCreateDocOS, &QCheckBox::clicked, this, [this] { ctCheckBoxCreateDocOSClick(); });
    connect(ctCheckBoxCreateDocMat, &QCheckBox::clicked, this, [this] { ctCheckBoxCreateDocMatClick(); });
    // toggled also comes when code changes a box, which clicked does not, so the date panel
    // follows both.
    connect(ctCheckBoxCreateDocOS, &QCheckBox::toggled, this, [this] { ctCheckBoxCreateDocOSClick(); });
    connect(ctCheckBoxCreateDocMat, &QCheckBox::toggled, this, [this] { ctCheckBoxCreateDocMatClick(); });
    FormCreate();
}

// The position in this list is the stage's item number, so it must hold kStageCount boxes in the
// order of StageCaptions; a swapped pair would run the wrong stage.
QList<QCheckBox*> TConvertPSBudjetForm::StageBoxes() const
{
    return {ctCheckIsAccount,      ctCheckBoxConvertHOper, ctCheckBoxConvertKOSGU, ctCheckBoxSetZeroSaldo,
            ctCheckBoxCreateDocOS, ctCheckBoxCreateDocMat, ctCheckBoxSetNewIFin,  ctCheckBoxCorrectOS};
}

void TConvertPSBudjetForm::FormCreate()
{
    TAppConsole* console = AppConsole();
    const bool autonomous = console && console->OptionByKey(QStringLiteral("_ISAU_")).toString().trimmed() == QLatin1String("1");
    // The box is usable only when the option _ISAU_ is "1"; without a console it stays disabled,
    // and a disabled box never counts as chosen.
    ctCheckBoxConvertKOSGU->setEnabled(autonomous);
    ctInitDateStringFrameBDate->ctLabel->setText(QStringLiteral("Дата документов"));
    ctInitDateStringFrameBDate->SetDate(QDate::currentDate());
    ctInitDateStringFrameEDate->hide();
    ctPanelPeriod->hide();
}

void TConvertPSBudjetForm::ctCheckBoxCreateDocOSClick()
{
    // Either document box is enough to show the date, so clearing one of them keeps the panel
    // while the other is ticked.
    ctPanelPeriod->setVisible(ctCheckBoxCreateDocOS->isChecked() || ctCheckBoxCreateDocMat->isChecked());
}

void TConvertPSBudjetForm::ctCheckBoxCreateDocMatClick()
{
    ctCheckBoxCreateDocOSClick();
}

void TConvertPSBudjetForm::cmdProcessingExecute()
{
    // A second start while a run is going on would overwrite the choices that run is using.
    if (!Conversion || Conversion->FRunning)
        return;
    const QList<QCheckBox*> boxes = StageBoxes();
    // The documents' date is the year of every record of the run: it must be a date.
    const QString dateText = ctInitDateStringFrameBDate->ctMaskEdit->text();
    const QDate date = ctInitDateStringFrameBDate->Date();
    if (!date.isValid()) {
        ShowMessageBox(QStringLiteral("Дата документов указана неверно: \"%1\"").arg(dateText.trimmed()), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    for (int item = 0; item < TConvertPSBudjet::kStageCount; ++item) {
        // Old ticks are cleared for the whole list, so after the run they show this run's results
        // only.
        Conversion->Chosen[size_t(item)] = boxes[item]->isEnabled() && boxes[item]->isChecked();
        TickStage(item, false);
    }
    Conversion->ConvertIfinByKbk = ctCheckBoxConvertIfin->isChecked();
    Conversion->DocumentsDate = date;
    TAppConsole* console = AppConsole();
    Conversion->BeforeChanges = [this, console] {
        // Without a console the callback gives false, and the run then ends before its first
        // change.
        return console && TakeVerifiedCopy(*console, windowTitle(), [this](const QString& text) { ShowOperation(text); });
    };
    const bool finished = Conversion->RunChosen();
    ShowOperation(QString());
    if (finished)
        ShowMessageBox(QStringLiteral("Обработка закончена"), QStringLiteral("Информация"), MB_ICONQUESTION | MB_OK);
}

void TConvertPSBudjetForm::Register()
{
    ModalFormFactory().Register(QStringLiteral("TConvertPSBudjetForm"), [](QWidget* owner) -> QDialog* { return new TConvertPSBudjetForm(owner); });
}

/*
 * Builds the parameter window of one reporting form on top of the common report window, and runs
 * the form or opens its data rows from there. The constructor makes the commands, panels and
 * buttons once; ConfigureFormPart then shows or hides parts of them by the kind read from the
 * form's code, and runs again when another form is chosen. Values travel from the journal row to
 * the controls in ShowValues and back in CollectValues. The idle step derives the state of the
 * window's own commands from the base's, so the base has to be updated first.
 */
#include "windows/extreports/uR2130RepForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

namespace {

// The kinds whose data rows are filled by hand, compared with the "R" that FormKindOf(true)
// appends: "125R" matches, a plain "125" does not. The answer lifts the overwrite question in
// cmdGetReportExecute and keeps "Сформировать" available in the idle step.
bool IsHandDataKind(const QString& kind)
{
    return kind == QLatin1String("125R") || kind == QLatin1String("169R") || kind == QLatin1String("725R");
}

}  // namespace

// Maps the two-letter source of financing to the words used in the data window's caption. The code
// is trimmed first, and an empty or unlisted one falls through to the text for all activities. The
// flag ifin05 changes the wording of "ВБ" alone.
QString TR2130RepForm::ActivityText(const QString& ifin, bool ifin05)
{
    const QString f = ifin.trimmed();
    if (f == QStringLiteral("БТ"))
        return QStringLiteral("бюджетная деятельность");
    if (f == QStringLiteral("ВБ"))
        return ifin05 ? QStringLiteral("внебюджетная деятельность") : QStringLiteral("приносящая доход деятельность");
    if (f == QStringLiteral("ПД"))
        return QStringLiteral("приносящая доход деятельность");
    if (f == QStringLiteral("ВР"))
        return QStringLiteral("временные распоряжения");
    if (f == QStringLiteral("НО"))
        return QStringLiteral("деятельность некоммерческих организаций сектора государственного управления, не "
                              "являющихся участниками бюджетного процесса");
    if (f == QStringLiteral("СГ"))
        return QStringLiteral("субсидии на выполнение государственного (муниципального) задания");
    if (f == QStringLiteral("СИ"))
        return QStringLiteral("субсидии на иные цели");
    if (f == QStringLiteral("БИ"))
        return QStringLiteral("бюджетные инвестиции");
    if (f == QStringLiteral("МС"))
        return QStringLiteral("средства по обязательному медицинскому страхованию");
    return QStringLiteral("по всем видам деятельности");
}

// The order matters here: the commands come before the menu and the buttons that show them, and
// the part group and "Данные" exist before ConfigureFormPart switches their visibility.
TR2130RepForm::TR2130RepForm(TVNOReport* report, const QString& caption, int imageIndex, const QString& windowName,
                             const QString& saveFormName, QWidget* parent)
    : TCustomVNOReportForm(report, caption, imageIndex, windowName, saveFormName, parent)
{
    // Any value of the option other than "1" counts as not budget, which hides the year box and
    // the ПРП and КВФ rows below.
    const bool budget = VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
    OrgType = VNOGeneralOption(QStringLiteral("_ORGTYPE_")).toInt();

    cmdWrit = AddWindowAction(this, "cmdWrit", QStringLiteral("Записать"), QString(), nullptr);
    cmdClose = AddWindowAction(this, "cmdClose", QStringLiteral("Закрыть"), QString(), nullptr);
    cmdGetReport = AddWindowAction(this, "cmdGetReport", QStringLiteral("Сформировать"), QString(), nullptr);
    cmdOpen = AddWindowAction(this, "cmdOpen", QStringLiteral("Открыть"), QString(), nullptr);
    cmdShowDataForm = AddWindowAction(this, "cmdShowDataForm", QStringLiteral("Данные"), QString(), nullptr);
    cmdShowDataForm->setToolTip(QStringLiteral("Данные"));
    connect(cmdWrit, &QAction::triggered, this, [this] { cmdCustomElementWriteExecute(); });
    // Closing goes through the base's command, so both share one closing path.
    connect(cmdClose, &QAction::triggered, cmdCustomClose, &QAction::trigger);
    connect(cmdGetReport, &QAction::triggered, this, [this] { cmdGetReportExecute(); });
    connect(cmdOpen, &QAction::triggered, this, &TCustomVNOReportForm::cmdCustomOpenFormExecute);
    connect(cmdShowDataForm, &QAction::triggered, this, &TR2130RepForm::cmdShowDataFormExecute);
    QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({cmdWrit, cmdClose});
    menu->addSeparator();
    menu->addActions({cmdGetReport, cmdOpen});
    // The pop-up menu of the window holds the same commands as "Действия", so they are enabled
    // alike; it opens wherever a control has no menu of its own.
    ctPopupMenu = new QMenu(this);
    ctPopupMenu->setObjectName(QStringLiteral("ctPopupMenu"));
    TWindowServices::FillPopupMenu(ctPopupMenu, menu->actions());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, ctPopupMenu,
            [this](const QPoint& at) { ctPopupMenu->popup(mapToGlobal(at)); });

    ctDBCheckBoxIsBYear = new QCheckBox(QStringLiteral("с начала года"), ctPanelDate);
    ctDBCheckBoxIsBYear->setObjectName(QStringLiteral("ctDBCheckBoxIsBYear"));
    ctPanelDate->layout()->addWidget(ctDBCheckBoxIsBYear);
    // Hiding the box also keeps it out of the write: CollectValues skips ISBYEAR_ while the box is
    // hidden.
    ctDBCheckBoxIsBYear->setVisible(budget);
    // The signal toggled also fires on a change made by code, which is why ShowValues blocks the
    // box's signals while it loads the row.
    connect(ctDBCheckBoxIsBYear, &QCheckBox::toggled, this, [this] { cmdSetIsModifiedExecute(); });

    // Makes a labelled row with a choice frame and hands the frame back through out. The panel and
    // frame are created even when shown is false, so the member pointers are set either way.
    auto enumPanel = [this](const char* panel, const char* frame, const QString& caption, const QString& column,
                            TEnumChoiceFrame*& out, bool shown) {
        auto* w = new QWidget(ctPanelMain);
        w->setObjectName(QString::fromLatin1(panel));
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        out = new TEnumChoiceFrame(w);
        out->setObjectName(QString::fromLatin1(frame));
        l->addWidget(out);
        AddRow(caption, w);
        w->setVisible(shown);
        // The form layout keeps the caption as a widget of its own, so it has to be hidden
        // together with the panel or it would stand alone.
        if (auto* label = ctPanelMainLayout->labelForField(w))
            label->setVisible(shown);
        // The frame is bound only if the row set describes the column with a non-empty type; for a
        // journal without that column the frame stays unbound.
        if (shown && JournalRowSet && !JournalRowSet->GetFieldProperty(QStringLiteral("TypeTXT"), column).trimmed().isEmpty()) {
            out->Bind(JournalRowSet, column);
            out->OpenReference();
            // The signal activated comes from a choice by the user, not from a value set by code,
            // so loading the row does not mark it as modified.
            connect(out->ctDBComboBox, &QComboBox::activated, this, [this] { cmdSetIsModifiedExecute(); });
        }
        return w;
    };
    ctPanelPrp = enumPanel("ctPanelPrp", "ctEnumChoiceFramePrp", QStringLiteral("ПРП:"), QStringLiteral("IDPRP_"),
                           ctEnumChoiceFramePrp, budget);
    ctPanelKvf = enumPanel("ctPanelKvf", "ctEnumChoiceFrameKvf", QStringLiteral("КВФ:"), QStringLiteral("IDKVF_"),
                           ctEnumChoiceFrameKvf, budget);
    // Unlike the two rows above, this one does not depend on the budget option.
    ctPanelTPO = enumPanel("ctPanelTPO", "ctEnumChoiceFrameTPO", QStringLiteral("ТПО:"), QStringLiteral("IDTPO_"),
                           ctEnumChoiceFrameTPO, true);

    ctPanelFormDate = new QWidget(ctPanelMain);
    ctPanelFormDate->setObjectName(QStringLiteral("ctPanelFormDate"));
    auto* fd = new QHBoxLayout(ctPanelFormDate);
    fd->setContentsMargins(0, 0, 0, 0);
    ctDBEditFormDate = AddEdit("ctDBEditFormDate", QStringLiteral("FORMDATE_"));
    ctDBEditFormTime = AddEdit("ctDBEditFormTime", QStringLiteral("FORMTIME_"), 8);
    fd->addWidget(ctDBEditFormDate);
    fd->addWidget(new QLabel(QStringLiteral("Время отч.:"), ctPanelFormDate));
    fd->addWidget(ctDBEditFormTime);
    fd->addStretch();
    AddRow(QStringLiteral("Дата отч.:"), ctPanelFormDate);

    ctPanelAnaliz = new QWidget(ctPanelMain);
    ctPanelAnaliz->setObjectName(QStringLiteral("ctPanelAnaliz"));
    auto* an = new QHBoxLayout(ctPanelAnaliz);
    an->setContentsMargins(0, 0, 0, 0);
    an->addWidget(new QLabel(QStringLiteral("Отклонения более"), ctPanelAnaliz));
    ctDBEditDelta = AddEdit("ctDBEditDelta", QStringLiteral("DELTA_"), 12);
    an->addWidget(ctDBEditDelta);
    an->addWidget(new QLabel(QStringLiteral("% от плановых значений"), ctPanelAnaliz));
    an->addStretch();
    ctPanelMainLayout->addRow(ctPanelAnaliz);

    ctDBRadioGroupFormPart = new QGroupBox(QStringLiteral("Раздел формы"), ctPanelMain);
    ctDBRadioGroupFormPart->setObjectName(QStringLiteral("ctDBRadioGroupFormPart"));
    new QGridLayout(ctDBRadioGroupFormPart);
    ctPanelMainLayout->addRow(ctDBRadioGroupFormPart);

    // Makes a button for a command and puts it directly before ctBitBtnReport. Each new button
    // therefore lands to the right of the earlier ones, and the order of the calls below is the
    // order on the panel.
    auto button = [this](const char* name, QAction* action) {
        auto* b = new TDnButton(ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(action->text());
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        auto* layout = qobject_cast<QBoxLayout*>(ctPanelBottom->layout());
        layout->insertWidget(layout->indexOf(ctBitBtnReport), b);
        return b;
    };
    // The names follow a pattern the idle step relies on: it cuts "cmd" from the command's name
    // and adds "ctBitBtn", so cmdOpen leads to ctBitBtnOpen.
    ctBitBtnGetReport = button("ctBitBtnGetReport", cmdGetReport);
    ctBitBtnGetReport->setDefault(true);
    ctBitBtnOpen = button("ctBitBtnOpen", cmdOpen);
    ctBitBtnShowDataForm = button("ctBitBtnShowDataForm", cmdShowDataForm);

    // These three start hidden; ConfigureFormPart shows the ones that the form's kind needs.
    ctPanelAnaliz->hide();
    ctDBRadioGroupFormPart->hide();
    ctBitBtnShowDataForm->hide();
    // Another form means another title and possibly another kind. The title is also used later, as
    // the form's name in the data window's caption.
    ctRefChoiceFrameForm->OnChoose = [this](TRefChoiceFrame*) {
        setWindowTitle(ctRefChoiceFrameForm->ctDBEdit->text());
        ConfigureFormPart();
    };
    // The kind is settled before LoadControls, so that the part buttons already exist when the
    // controls are loaded.
    ConfigureFormPart();
    LoadControls();
}

// Takes the three characters after the first six of the form's code, so a code made of six
// characters followed by "125" gives "125". With withHand set and the form marked as hand-filled,
// the result is "125R". Without a code the result is empty, with no "R" added.
QString TR2130RepForm::FormKindOf(bool withHand) const
{
    const QString code = FormField(QStringLiteral("_CODE_"));
    if (code.isEmpty())
        return QString();
    QString kind = code.mid(6, 3);
    if (withHand && FormField(QStringLiteral("_ISHAND_")) == QLatin1String("1"))
        kind += QLatin1Char('R');
    return kind;
}

// Replaces the part buttons by one per caption. The property Value is the caption's position
// counted from 1 and is what gets stored in FORMPART_, so reordering the captions would change the
// meaning of rows already written.
void TR2130RepForm::SetFormParts(const QStringList& captions)
{
    auto* grid = qobject_cast<QGridLayout*>(ctDBRadioGroupFormPart->layout());
    qDeleteAll(FPartButtons);
    FPartButtons.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], ctDBRadioGroupFormPart);
        b->setObjectName(QStringLiteral("ctRadioFormPart%1").arg(i + 1));
        b->setProperty("Value", QString::number(i + 1));
        // The signal clicked is used instead of toggled so that setChecked in ShowValues does not
        // mark the row as modified.
        connect(b, &QRadioButton::clicked, this, [this] { cmdSetIsModifiedExecute(); });
        grid->addWidget(b, 0, i);
        FPartButtons << b;
    }
    // New buttons start unchecked, so the stored part has to be shown again after a rebuild.
    ShowValues();
}

// Compares the kind with its "R", so a form 125 that is not hand-filled gets neither the part
// choice nor "Данные".
void TR2130RepForm::ConfigureFormPart()
{
    const QString kind = FormKindOf(true);
    // Choosing a form of the same kind keeps the buttons and the user's tick. The test for an
    // empty list lets the first call through even when no form is chosen and both kinds are empty.
    if (kind == FormKind && !FPartButtons.isEmpty())
        return;
    FormKind = kind;
    if (kind == QLatin1String("169R")) {
        SetFormParts({QStringLiteral("Дебиторская зад."), QStringLiteral("Кредиторская зад.")});
        ctDBRadioGroupFormPart->show();
        ctBitBtnShowDataForm->show();
    } else if (kind == QLatin1String("125R")) {
        // The stored numbers follow this order: 1 for "Доходы", 2 for "Расходы", 3 for "КИФ".
        SetFormParts({QStringLiteral("Доходы"), QStringLiteral("Расходы"), QStringLiteral("КИФ")});
        ctDBRadioGroupFormPart->show();
        ctBitBtnShowDataForm->show();
    } else if (kind == QLatin1String("725R")) {
        // This kind has data rows but no division into parts.
        ctDBRadioGroupFormPart->hide();
        ctBitBtnShowDataForm->show();
    } else {
        ctDBRadioGroupFormPart->hide();
        ctBitBtnShowDataForm->hide();
    }
    const bool budget = VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
    // Since kind carries the hand mark, a hand-filled 164 reads "164R" and does not show the
    // deviation threshold.
    ctPanelAnaliz->setVisible(budget && (kind == QLatin1String("164") || kind == QLatin1String("182")));
}

QString TR2130RepForm::FormPartText() const
{
    // The test isHidden looks at the group's own hidden flag, so it gives the right answer even
    // before the window itself is on screen.
    if (ctDBRadioGroupFormPart->isHidden())
        return QString();
    for (QRadioButton* b : FPartButtons)
        if (b->isChecked())
            return b->text();
    return QString();
}

// Adds this window's values to those to be written. The names here have no leading underscore,
// while the row set is read with one: ISBYEAR_ is written, _ISBYEAR_ is read.
void TR2130RepForm::CollectValues(QList<QPair<QString, cds::Value>>& values)
{
    // Visibility is asked relative to this window, so a box that was not hidden counts as visible
    // although the window is not shown yet.
    if (ctDBCheckBoxIsBYear && ctDBCheckBoxIsBYear->isVisibleTo(this))
        values.append({QStringLiteral("ISBYEAR_"), cds::Value(ctDBCheckBoxIsBYear->isChecked() ? "1" : "0")});
    for (QRadioButton* b : FPartButtons)
        if (b->isChecked())
            values.append({QStringLiteral("FORMPART_"), cds::Value(b->property("Value").toString().toInt())});
}

// Copies the row into the year box and the part buttons; without a row the controls keep their
// state.
void TR2130RepForm::ShowValues()
{
    if (!JournalRowSet || JournalRowSet->RecordCount() == 0)
        return;
    if (ctDBCheckBoxIsBYear) {
        const QSignalBlocker block(ctDBCheckBoxIsBYear);
        ctDBCheckBoxIsBYear->setChecked(JournalRowSet->GetFieldValue(QStringLiteral("_ISBYEAR_")).toString().trimmed() ==
                                        QLatin1String("1"));
    }
    // Part numbers begin at 1, so a stored 0 matches no button and freshly made buttons all stay
    // unchecked.
    const QString part = QString::number(JournalRowSet->GetFieldValue(QStringLiteral("_FORMPART_")).toInt());
    for (QRadioButton* b : FPartButtons)
        b->setChecked(b->property("Value").toString() == part);
}

// Checks the input, asks about an existing workbook, tells the report its kind and then leaves the
// run to the base. False means that a check or the user stopped it, or that the base's run
// returned false.
bool TR2130RepForm::cmdGetReportExecute()
{
    const bool budget = VNOGeneralOption(QStringLiteral("_ISBUDJET_")) == QLatin1String("1");
    // A source of financing is demanded only in a budget configuration and for a form that asks
    // for one by _ISIFIN_.
    if (budget && FormField(QStringLiteral("_ISIFIN_")) == QLatin1String("1") &&
        ctDBComboBoxIFin->currentText().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Не выбран источник финансирования!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    // The question is skipped for the hand-data kinds. For the others any answer but "Yes" ends
    // the command before something is changed.
    if (!IsHandDataKind(FormKind) && WorkbookExists() &&
        ShowMessageBox(QStringLiteral("Отчет уже сформирован. Данные отчета буду потеряны. Продожить?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Set before each run, because "Данные" puts its own key with the part into the same property.
    if (Report)
        Report->setProperty("FormKind", FormKindOf(true));
    return cmdCustomGetReportExecute();
}

void TR2130RepForm::cmdShowDataFormExecute()
{
    if (DataWindow) {
        // One data window of the row: a second "Данные" brings it to the front.
        DataWindow->raise();
        DataWindow->activateWindow();
        return;
    }
    // Pending changes are written first, since the part and the source of financing are read from
    // the row below, not from the controls. A failed write stops the command.
    if (WriteNeeded() && !cmdCustomElementWriteExecute())
        return;
    // The key has no "R" and gains the part where parts are shown: form 125 with part 2 gives
    // "125_2", form 725 stays "725".
    QString partKey = FormKindOf(false);
    if (!ctDBRadioGroupFormPart->isHidden())
        partKey += QLatin1Char('_') + QString::number(JournalRowSet->GetFieldValue(QStringLiteral("_FORMPART_")).toInt());
    const QString activity =
        ActivityText(JournalRowSet->GetFieldValue(QStringLiteral("_IFIN_")).toString(),
                     VNOGeneralOption(QStringLiteral("_ISIFIN05_")) == QLatin1String("1"));
    const QString part = FormPartText();
    // Without a chosen part the caption names the form alone.
    const QString caption = QStringLiteral("Данные формы \"") + windowTitle() +
                            (part.isEmpty() ? QString() : QStringLiteral(" (") + part + QLatin1Char(')')) +
                            QStringLiteral("\" ") + activity;
    // The window is identified by the part key and the row's id; an empty name ends the command
    // before a window is created.
    const QString name = ActivateOpenWindow(QStringLiteral("VNODATAFORM"), partKey, QString::number(RowId()), QString());
    if (name.isEmpty())
        return;
    if (!MDIFormFactory().IsRegistered(QStringLiteral("TVNODataForm"))) {
        ShowObjectNotAvailable(QStringLiteral("Окно данных формы"));
        return;
    }
    // The report now carries the part key, such as "125_2", in place of the run's "125R".
    if (Report)
        Report->setProperty("FormKind", partKey);
    // DataWindow is a QPointer and turns null when the window is destroyed, so the next "Данные"
    // makes a new one.
    DataWindow = MDIFormFactory().CreateForm(QStringLiteral("TVNODataForm"), Report.data(), caption, 0, name,
                                             QStringLiteral("VNODATAFORM"), QStringLiteral("VNODATAFORM"));
}

void TR2130RepForm::ApplicationEvents1Idle()
{
    TCustomVNOReportForm::ApplicationEvents1Idle();
    // The window's own commands follow the base's, which a run holds off: while it computes (the
    // idle step also ticks inside the run's own event processing) they stay off with them.
    cmdWrit->setEnabled(cmdCustomElementWrite->isEnabled());
    cmdClose->setEnabled(cmdCustomClose->isEnabled());
    cmdOpen->setEnabled(cmdCustomOpenForm->isEnabled());
    bool build = cmdCustomGetReport->isEnabled();
    // For this type an openable workbook holds off a new build, except for the hand-data kinds.
    // With both base commands enabled, "164" gives false and "125R" gives true.
    if (OrgType == 2)
        build = (build && !cmdOpen->isEnabled()) || IsHandDataKind(FormKind);
    // The hand-data branch above ignores the base's flag, so a running calculation has to be
    // tested here separately.
    cmdGetReport->setEnabled(build && !Calculating());
    // Buttons are found by name, and a command without a matching button is simply passed over.
    for (QAction* a : {cmdWrit, cmdClose, cmdOpen, cmdGetReport})
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctBitBtn") + a->objectName().mid(3)))
            b->setEnabled(a->isEnabled());
    ctBitBtnOpen->setEnabled(cmdOpen->isEnabled());
    ctBitBtnGetReport->setEnabled(cmdGetReport->isEnabled());
    ctBitBtnReport->setEnabled(cmdCustomElementWrite->isEnabled());
}

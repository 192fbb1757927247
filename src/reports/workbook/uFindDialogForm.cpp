/*
 * Shows a modal find and replace dialog and turns its controls into a TFindStructure for the
 * caller. Buttons trigger actions, and these, like the Enter and Escape keys, end in CloseWith,
 * which stores a numeric result in FAction before ending the dialog. ShowFindDialog then reads the
 * controls and that result through Request, while the dialog object still exists. An installed
 * hook takes the place of the whole dialog and fills the structure itself.
 */
#include "reports/workbook/uFindDialogForm.h"

#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uShellServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returned by reference so that callers can both run and replace the one stored hook. Being a
// function-local static, it is built at the first call, whatever the order in which other globals
// are set up.
TFindDialogHook& Hook()
{
    static TFindDialogHook hook;
    return hook;
}

} // namespace

// Builds all the controls once, with the replace panel hidden. The button helper fills in the
// action pointers, so the connections to those actions have to come after the buttons are made.
TFindDialogForm::TFindDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialogForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyUserLook(this);
    auto named = [](QObject* o, const char* name) { o->setObjectName(QString::fromLatin1(name)); };
    auto* layout = new QVBoxLayout(this);
    ctPanelTop = new QWidget(this);
    named(ctPanelTop, "ctPanelTop");
    auto* top = new QGridLayout(ctPanelTop);
    // A caption above an edit box across the panel's grid; a check box.
    auto labeledEdit = [&named](QWidget* panel, QGridLayout* grid, const QString& caption, const char* name) {
        // The caption takes grid row 0 and the edit row 1, both two columns wide, so other content
        // of either panel starts at row 2.
        grid->addWidget(new QLabel(caption, panel), 0, 0, 1, 2);
        auto* edit = new QLineEdit(panel);
        named(edit, name);
        grid->addWidget(edit, 1, 0, 1, 2);
        return edit;
    };
    auto check = [&named](QWidget* panel, const QString& caption, const char* name, bool checked) {
        auto* box = new QCheckBox(caption, panel);
        named(box, name);
        box->setChecked(checked);
        return box;
    };
    ctLabeledEditFind = labeledEdit(ctPanelTop, top, QStringLiteral("Текст поиска:"), "ctLabeledEditFind");
    ctCheckBoxCaseSensitive = check(ctPanelTop, QStringLiteral("учитывать регистр"), "ctCheckBoxCaseSensitive", false);
    ctCheckBoxWholeWord = check(ctPanelTop, QStringLiteral("слово целиком"), "ctCheckBoxWholeWord", false);
    ctCheckBoxWholeWord->setEnabled(false);
    ctCheckBoxFindDirection = check(ctPanelTop, QStringLiteral("в обратном направлении"), "ctCheckBoxFindDirection", false);
    ctCheckBoxFindAllSheets = check(ctPanelTop, QStringLiteral("во всех листах"), "ctCheckBoxFindAllSheets", false);
    auto* options = new QVBoxLayout;
    for (QCheckBox* box : {ctCheckBoxCaseSensitive, ctCheckBoxWholeWord, ctCheckBoxFindDirection, ctCheckBoxFindAllSheets})
        options->addWidget(box);
    top->addLayout(options, 2, 0);
    ctRadioGroupFindType = new QGroupBox(QStringLiteral("Направление поиска"), ctPanelTop);
    named(ctRadioGroupFindType, "ctRadioGroupFindType");
    auto* direction = new QVBoxLayout(ctRadioGroupFindType);
    ctRadioFindRows = new QRadioButton(QStringLiteral("Строки"), ctRadioGroupFindType);
    named(ctRadioFindRows, "ctRadioFindRows");
    ctRadioFindCols = new QRadioButton(QStringLiteral("Столбцы"), ctRadioGroupFindType);
    named(ctRadioFindCols, "ctRadioFindCols");
    // The two radio buttons share a parent, which makes them exclusive: checking one clears the
    // other, and Request needs to read only the columns button.
    ctRadioFindRows->setChecked(true);
    direction->addWidget(ctRadioFindRows);
    direction->addWidget(ctRadioFindCols);
    top->addWidget(ctRadioGroupFindType, 2, 1);
    auto* where = new QGroupBox(QStringLiteral("Где искать"), ctPanelTop);
    auto* whereLayout = new QHBoxLayout(where);
    ctCheckBoxFindInText = check(where, QStringLiteral("в тексте"), "ctCheckBoxFindInText", true);
    ctCheckBoxFindInFormula = check(where, QStringLiteral("в формуле"), "ctCheckBoxFindInFormula", false);
    whereLayout->addWidget(ctCheckBoxFindInText);
    whereLayout->addWidget(ctCheckBoxFindInFormula);
    top->addWidget(where, 3, 0, 1, 2);

    // Hands back the button and, through the reference, a new action owned by the dialog. Only the
    // click is linked to the action; enabling or disabling the action does not change the button.
    auto button = [this](QWidget* panel, const QString& caption, const char* name, QAction*& action,
                         const char* actionName) {
        auto* b = new TDnButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(actionName));
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        return b;
    };
    auto* topButtons = new QHBoxLayout;
    ctDnButtonFind = button(ctPanelTop, QStringLiteral("Найти"), "ctDnButtonFind", cmdFindText, "cmdFindText");
    ctDnButtonClose = button(ctPanelTop, QStringLiteral("Закрыть"), "ctDnButtonClose", cmdClose, "cmdClose");
    ctDnButtonDoReplace = button(ctPanelTop, QStringLiteral("Замена..."), "ctDnButtonDoReplace", cmdShowReplace, "cmdShowReplace");
    for (QWidget* b : {static_cast<QWidget*>(ctDnButtonFind), static_cast<QWidget*>(ctDnButtonClose),
                       static_cast<QWidget*>(ctDnButtonDoReplace)})
        topButtons->addWidget(b);
    top->addLayout(topButtons, 4, 0, 1, 2);

    ctPanelButtom = new QWidget(this);
    named(ctPanelButtom, "ctPanelButtom");
    auto* bottom = new QGridLayout(ctPanelButtom);
    ctLabeledEditReplace = labeledEdit(ctPanelButtom, bottom, QStringLiteral("Заменить на :"), "ctLabeledEditReplace");
    ctCheckBoxAskReplase = check(ctPanelButtom, QStringLiteral("Спрашивать при замене"), "ctCheckBoxAskReplase", true);
    bottom->addWidget(ctCheckBoxAskReplase, 2, 0, 1, 2);
    ctDnButtonReplace = button(ctPanelButtom, QStringLiteral("Заменить"), "ctDnButtonReplace", cmdReplace, "cmdReplace");
    ctDnButtonReplaceAll = button(ctPanelButtom, QStringLiteral("Заменить все"), "ctDnButtonReplaceAll", cmdReplaceAll, "cmdReplaceAll");
    bottom->addWidget(ctDnButtonReplace, 3, 0);
    bottom->addWidget(ctDnButtonReplaceAll, 3, 1);
    // An explicitly hidden child stays hidden when its parent is shown, so the dialog opens with
    // the find part alone.
    ctPanelButtom->hide();

    layout->addWidget(ctPanelTop);
    layout->addWidget(ctPanelButtom);
    // Keeps the dialog at its layout's size hint, so it grows and shrinks as the replace panel is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Result codes: 0 finds, 1 replaces, 2 replaces all and 3 closes without a search. CloseWith
    // treats 3 alone as a rejection.
    connect(cmdFindText, &QAction::triggered, this, [this] { CloseWith(0); });
    connect(cmdReplace, &QAction::triggered, this, [this] { CloseWith(1); });
    connect(cmdReplaceAll, &QAction::triggered, this, [this] { CloseWith(2); });
    connect(cmdClose, &QAction::triggered, this, [this] { CloseWith(3); });
    connect(cmdShowReplace, &QAction::triggered, this, &TFindDialogForm::cmdShowReplaceExecute);
    // Uses clicked, which setChecked does not emit, so ticking this box from code leaves the
    // dependent controls as they were.
    connect(ctCheckBoxFindAllSheets, &QCheckBox::clicked, this, &TFindDialogForm::ctCheckBoxFindAllSheetsClick);
    for (QAction* a : {cmdFindText, cmdReplace, cmdReplaceAll, cmdClose, cmdShowReplace})
        addAction(a);
}

// Copies the controls as they stand, even after a cancel or when the replace panel is hidden. A
// caller has to look at Action first: with 3, the texts and options are still filled in.
TFindStructure TFindDialogForm::Request() const
{
    TFindStructure r;
    r.FindText = ctLabeledEditFind->text();
    r.ReplaceText = ctLabeledEditReplace->text();
    r.CaseSensitive = ctCheckBoxCaseSensitive->isChecked();
    r.Backwards = ctCheckBoxFindDirection->isChecked();
    r.AllSheets = ctCheckBoxFindAllSheets->isChecked();
    r.ByColumns = ctRadioFindCols->isChecked();
    r.InText = ctCheckBoxFindInText->isChecked();
    r.InFormula = ctCheckBoxFindInFormula->isChecked();
    r.AskOnReplace = ctCheckBoxAskReplase->isChecked();
    r.Action = FAction;
    return r;
}

// Toggles the replace panel. With it open, the find action and button are disabled; the next call
// hides it and enables them again.
void TFindDialogForm::cmdShowReplaceExecute()
{
    const bool show = !ctPanelButtom->isVisible();
    ctPanelButtom->setVisible(show);
    cmdFindText->setEnabled(!show);
    // The button needs its own call because it is tied to the action only by its click.
    ctDnButtonFind->setEnabled(!show);
}

// A search of all sheets excludes the backward option and the choice of rows or columns. If
// backward was ticked, ticking all sheets gives Backwards false and AllSheets true; unticking it
// later enables the backward box but does not restore its tick. The row or column choice is only
// disabled, so ByColumns keeps its value.
void TFindDialogForm::ctCheckBoxFindAllSheetsClick()
{
    const bool all = ctCheckBoxFindAllSheets->isChecked();
    if (all)
        ctCheckBoxFindDirection->setChecked(false);
    ctCheckBoxFindDirection->setEnabled(!all);
    ctRadioGroupFindType->setEnabled(!all);
}

void TFindDialogForm::CloseWith(int action)
{
    // Set before done, which ends exec and lets ShowFindDialog go on to read the result.
    FAction = action;
    done(action == 3 ? QDialog::Rejected : QDialog::Accepted);
}

// Handles Escape and both Enter keys ahead of QDialog, which would otherwise reject or press a
// default button by its own rules.
void TFindDialogForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CloseWith(3);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        CloseWith(0);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Closing by the window's title bar counts as code 3, so no earlier result is left in FAction.
void TFindDialogForm::closeEvent(QCloseEvent* e)
{
    FAction = 3;
    QDialog::closeEvent(e);
}

// Covers rejections that come through QDialog itself and not through CloseWith, giving them the
// same code 3.
void TFindDialogForm::reject()
{
    FAction = 3;
    QDialog::reject();
}

void ShowFindDialog(TFindStructure& request)
{
    if (Hook()) {
        // The hook starts from a default structure, so nothing the caller had put in the request
        // reaches it.
        request = TFindStructure();
        Hook()(request);
        return;
    }
    TFindDialogForm dialog;
    dialog.exec();
    request = dialog.Request();
}

// Returns the hook that was in place so the caller can put it back later. Passing an empty hook
// brings the real dialog back.
TFindDialogHook SetFindDialogHook(TFindDialogHook hook)
{
    TFindDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

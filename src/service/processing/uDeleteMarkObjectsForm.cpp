/*
 * Runs a deletion from a window: its constructor creates the TDeleteMarkObjects and hooks two
 * callbacks into it. The check boxes are copied into that object just before the base class starts
 * the run, so a later click does not change a run in progress. While it works, the object calls
 * back to refill the list of kept objects and the control label. The callbacks capture the window
 * and are therefore cleared in the destructor. Which actions are enabled depends on
 * Processing->FRunning.
 */
#include "service/processing/uDeleteMarkObjectsForm.h"

#include "service/processing/uDeleteMarkObjects.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TDeleteMarkObjectsForm::TDeleteMarkObjectsForm(QWidget* owner) : TProcessingForm(new TDeleteMarkObjects, owner)
{
    // Deletion is the object handed to the base class above, seen under its concrete type; it is a
    // second pointer, not a second object.
    Deletion = static_cast<TDeleteMarkObjects*>(Processing);
    setObjectName(QStringLiteral("DeleteMarkObjectsForm"));
    setWindowTitle(QStringLiteral("Удаление помеченных объектов"));
    resize(495, 473);
    FLogRuns = true;
    FillStages();
    if (TAppConsole* console = AppConsole())
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.УДАЛЕНИЕ_ОБЬЕКТОВ"))));

    auto* extra = static_cast<QVBoxLayout*>(ctPanelExtra->layout());
    ctCheckIsDelDocument = new QCheckBox(QStringLiteral("Удалять помеченные документы"), ctPanelExtra);
    ctCheckIsDelDocument->setObjectName(QStringLiteral("ctCheckIsDelDocument"));
    ctCheckIsDelReference = new QCheckBox(QStringLiteral("Удалять помеченные записи справочников"), ctPanelExtra);
    ctCheckIsDelReference->setObjectName(QStringLiteral("ctCheckIsDelReference"));
    ctLabelCheckDataSet = new QLabel(QStringLiteral("[Контроль]"), ctPanelExtra);
    ctLabelCheckDataSet->setObjectName(QStringLiteral("ctLabelCheckDataSet"));
    ctLabelNotdeleted = new QLabel(QStringLiteral("Не удалено:"), ctPanelExtra);
    ctLabelNotdeleted->setObjectName(QStringLiteral("ctLabelNotdeleted"));
    ctListBoxNotDeleted = new QListWidget(ctPanelExtra);
    ctListBoxNotDeleted->setObjectName(QStringLiteral("ctListBoxNotDeleted"));
    for (QWidget* w : std::initializer_list<QWidget*>{ctCheckIsDelDocument, ctCheckIsDelReference, ctLabelCheckDataSet, ctLabelNotdeleted})
        extra->addWidget(w);
    // The stretch of 1 gives the list the spare height; the widgets above it keep their own.
    extra->addWidget(ctListBoxNotDeleted, 1);

    auto* bottom = static_cast<QHBoxLayout*>(ctPanelBottom->layout());
    cmdSaveProtocol = new QAction(QStringLiteral("Сохранить протокол"), this);
    cmdSaveProtocol->setObjectName(QStringLiteral("cmdSaveProtocol"));
    connect(cmdSaveProtocol, &QAction::triggered, this, &TDeleteMarkObjectsForm::cmdSaveProtocolExecute);
    ctBitBtnSaveProtocol = new TDnButton(ctPanelBottom);
    ctBitBtnSaveProtocol->setObjectName(QStringLiteral("ctBitBtnSaveProtocol"));
    ctBitBtnSaveProtocol->setText(cmdSaveProtocol->text());
    ctBitBtnSaveProtocol->setAutoDefault(false);
    // The button only triggers the action, so a disabled action also makes a click do nothing.
    connect(ctBitBtnSaveProtocol, &QPushButton::clicked, cmdSaveProtocol, &QAction::trigger);
    cmdBreak = new QAction(QStringLiteral("Прервать"), this);
    cmdBreak->setObjectName(QStringLiteral("cmdBreak"));
    connect(cmdBreak, &QAction::triggered, this, &TDeleteMarkObjectsForm::cmdBreakExecute);
    ctBitBtnBreak = new TDnButton(ctPanelBottom);
    ctBitBtnBreak->setObjectName(QStringLiteral("ctBitBtnBreak"));
    ctBitBtnBreak->setText(cmdBreak->text());
    ctBitBtnBreak->setAutoDefault(false);
    connect(ctBitBtnBreak, &QPushButton::clicked, cmdBreak, &QAction::trigger);
    bottom->insertWidget(1, ctBitBtnSaveProtocol);
    bottom->insertWidget(2, ctBitBtnBreak);

    Deletion->OnProtocolChanged = [this] { ShowProtocol(); };
    Deletion->OnCheckProgress = [this](const QString& text) {
        ctLabelCheckDataSet->setText(text);
        ProcessEvents();
    };
    // Sets the first enabled states. It has to follow the creation of the buttons, because the
    // override uses their pointers unchecked.
    ctApplicationEventsIdle();
}

TDeleteMarkObjectsForm::~TDeleteMarkObjectsForm()
{
    // The list and label are about to go, so the processing must not be left with callbacks that
    // reach them.
    if (Deletion) {
        Deletion->OnProtocolChanged = nullptr;
        Deletion->OnCheckProgress = nullptr;
    }
}

void TDeleteMarkObjectsForm::ctApplicationEventsIdle()
{
    TProcessingForm::ctApplicationEventsIdle();
    const bool running = Processing && Processing->FRunning;
    cmdBreak->setEnabled(running);
    ctBitBtnBreak->setEnabled(running);
    cmdSaveProtocol->setEnabled(!running);
    ctBitBtnSaveProtocol->setEnabled(!running);
}

void TDeleteMarkObjectsForm::cmdProcessingExecute()
{
    // Checked before the options are copied, so that a second start cannot alter those of a run in
    // progress.
    if (Processing->FRunning)
        return;
    Deletion->FDeleteDocuments = ctCheckIsDelDocument->isChecked();
    Deletion->FDeleteReferenceRecords = ctCheckIsDelReference->isChecked();
    TProcessingForm::cmdProcessingExecute();
}

void TDeleteMarkObjectsForm::cmdBreakExecute()
{
    Processing->RequestBreak();
}

void TDeleteMarkObjectsForm::ShowProtocol()
{
    ctListBoxNotDeleted->clear();
    ctListBoxNotDeleted->addItems(Deletion->ProtocolLines);
    // The last row is made current to keep the newest line in view. An empty list is skipped, as
    // its last row would be -1.
    if (ctListBoxNotDeleted->count() > 0)
        ctListBoxNotDeleted->setCurrentRow(ctListBoxNotDeleted->count() - 1);
    ProcessEvents();
}

void TDeleteMarkObjectsForm::cmdSaveProtocolExecute()
{
    QString text;
    // The text comes from the list as shown, and every line is closed, the last one too: items A
    // and B give "A\r\nB\r\n".
    for (int i = 0; i < ctListBoxNotDeleted->count(); ++i)
        text += ctListBoxNotDeleted->item(i)->text() + QStringLiteral("\r\n");
    const QString file = SaveTextAs(QStringLiteral("Не_удаленные_объекты.txt"), QStringLiteral("Текстовые файлы (*.txt)"), text);
    // An empty name means nothing was saved; the name of an earlier file then stays.
    if (!file.isEmpty())
        SavedProtocolFile = file;
}

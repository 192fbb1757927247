/*
 * Shows a modal dialog that runs the template export and reports its progress. The convert button
 * leads to cmdSetRefShablonExecute, which logs the start, runs the export with a callback that
 * moves the gauge, logs the end and sets the check mark. FSettingCheck is shared between that
 * method and the list's itemChanged handler, so that the form's own change of the mark stands
 * while a user's click is turned back. Register hands a creating function to the modal form
 * factory.
 */
#include "service/refcheck/uSetRefShablonForm.h"

#include "core/util/uMessageBox.h"
#include "service/refcheck/uRefTemplateExport.h"
#include "shell/mainwindow/uModalFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kObjectType = QStringLiteral("Формирование шаблонов");
}

TSetRefShablonForm::TSetRefShablonForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SetRefShablonForm"));
    setWindowTitle(QStringLiteral("Формирование шаблонов справочников"));
    setAttribute(Qt::WA_DeleteOnClose);

    ctCheckListBox = new QListWidget(this);
    ctCheckListBox->setObjectName(QStringLiteral("ctCheckListBox"));
    auto* item = new QListWidgetItem(kObjectType, ctCheckListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Set before the handler below is connected; otherwise the handler would flip this first state
    // to checked.
    item->setCheckState(Qt::Unchecked);
    // The list only shows the result: a click on the check mark is undone.
    connect(ctCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
        // setCheckState emits itemChanged again before it returns, so without the flag the undo
        // would trigger itself without end.
        if (FSettingCheck)
            return;
        FSettingCheck = true;
        changed->setCheckState(changed->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        FSettingCheck = false;
    });

    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #87CEEB; }"));
    ctGaugeProcess->setValue(0);
    ctLabelNameTable = new QLabel(this);
    ctLabelNameTable->setObjectName(QStringLiteral("ctLabelNameTable"));
    ctLabelRecNo = new QLabel(this);
    ctLabelRecNo->setObjectName(QStringLiteral("ctLabelRecNo"));

    ctBitBtnConvert = new QPushButton(QStringLiteral("Сформировать"), this);
    ctBitBtnConvert->setObjectName(QStringLiteral("ctBitBtnConvert"));
    ctBitBtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    connect(ctBitBtnConvert, &QPushButton::clicked, this, [this] { cmdSetRefShablonExecute(); });
    connect(ctBitBtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ctBitBtnConvert);
    buttons->addWidget(ctBitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ctCheckListBox);
    layout->addWidget(ctLabelNameTable);
    layout->addWidget(ctLabelRecNo);
    layout->addWidget(ctGaugeProcess);
    layout->addLayout(buttons);
    resize(420, 260);
}

void TSetRefShablonForm::Register()
{
    ModalFormFactory().Register(QStringLiteral("TSetRefShablonForm"),
                                [](QWidget* owner) -> QDialog* { return new TSetRefShablonForm(owner); });
}

bool TSetRefShablonForm::cmdSetRefShablonExecute()
{
    TCustomJournalProtocol* protocol = ShellServices() ? ShellServices()->SessionProtocol() : nullptr;
    // The row of the start event 14 is passed to the closing event 15, which is logged after a
    // successful export. Without a protocol the export still runs.
    const int row = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), kObjectType, 14, -1, QString()) : -1;
    ctLabelRecNo->clear();
    const QString folder = RefTemplates::TemplateFolder();
    QString error;
    // Disabled for the whole run, because the callback handles events while the export is still on
    // the stack.
    ctBitBtnConvert->setEnabled(false);
    const bool ok = RefTemplates::ExportTemplates(folder, &error, [this](const RefTemplates::TExportProgress& p) {
        // With 0 as both minimum and maximum QProgressBar shows a busy animation, so an empty
        // total becomes 1.
        ctGaugeProcess->setMaximum(qMax(1, p.Total));
        ctGaugeProcess->setValue(p.Done);
        ctLabelNameTable->setText(p.Book);
        // Lets the gauge and label repaint. User input waits in the queue, so the form can't be
        // closed while the callback still uses it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    ctBitBtnConvert->setEnabled(true);
    if (!ok) {
        ShowMessageBox(error, QStringLiteral("Контроль!"), MB_ICONERROR);
        return false;
    }
    if (protocol)
        protocol->LogEvent(QStringLiteral("Запуск"), kObjectType, 15, row, QString());
    // Without the flag the itemChanged handler would clear the mark at once.
    FSettingCheck = true;
    ctCheckListBox->item(0)->setCheckState(Qt::Checked);
    FSettingCheck = false;
    ShowMessageBox(QStringLiteral("Формирование шаблонов справочников произведено!"), kObjectType, MB_ICONINFORMATION);
    return true;
}

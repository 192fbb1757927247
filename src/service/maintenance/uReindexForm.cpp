/*
 * Offers reindexing, optimisation, copying and restoring of the data in one dialog, whose role is
 * chosen by the dynamic property "Tag" (101, 102 or 105). The tag is read when the dialog is shown
 * and again at a click, and is translated into caption, journal text and maintenance mode.
 * Executing hands the dialog's gauge and label to RunDataBaseOperation between two journal
 * entries. Restoring goes directly to TDataCopy and leaves the exchange of the databases to the
 * next start. Both run synchronously with the controls disabled.
 */
#include "service/maintenance/uReindexForm.h"

#include "core/util/uMessageBox.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/mainwindow/uModalFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace uReindexForm {

// The text under which the operation enters the journal; it differs from the window caption that
// CaptionOf gives for the same tag.
QString ObjectTypeOf(int tag)
{
    switch (tag) {
    case 101:
        return QStringLiteral("Переиндексация");
    case 102:
        return QStringLiteral("Оптимизация");
    default:
        return QStringLiteral("Копия данных");
    }
}

// Any tag other than 101 and 102 means a copy, whereas the check box and the restore button appear
// only for exactly 105.
int ModeOf(int tag)
{
    switch (tag) {
    case 101:
        return DataBaseOperations::ModeReindex;
    case 102:
        return DataBaseOperations::ModeOptimize;
    default:
        return DataBaseOperations::ModeBackup;
    }
}

}  // namespace uReindexForm

using namespace uReindexForm;

// Returned by reference, so the file dialog can be replaced by another function, for instance one
// that answers without a screen. An empty result means that the user cancelled.
std::function<QString(QWidget*, const QString&)>& TReindexForm::CopyFileChooser()
{
    static std::function<QString(QWidget*, const QString&)> chooser = [](QWidget* owner, const QString& folder) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Восстановить из копии"), folder,
                                            QStringLiteral("Копии данных (*.gbk *.GBK *.zip *.ZIP)"));
    };
    return chooser;
}

// The factory creates the form by name and passes only the owner, so the constructor falls back on
// the program's console.
void TReindexForm::Register()
{
    ModalFormFactory().Register(QStringLiteral("TReindexForm"), [](QWidget* owner) -> QDialog* { return new TReindexForm(owner); });
}

// Without a given console AppConsole() is used; the handlers still test the pointer before they
// work with it.
TReindexForm::TReindexForm(QWidget* owner, TAppConsoleCustom* console)
    : QDialog(owner), FConsole(console ? console : AppConsole())
{
    setObjectName(QStringLiteral("ReindexForm"));
    // Closing only hides the dialog; whoever created it, or its owner, deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setTextVisible(false);
    ctGaugeProcess->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #87CEEB; }"));
    ctStaticTextTableName = new QLabel(QStringLiteral("<Имя таблицы>"), this);
    ctStaticTextTableName->setObjectName(QStringLiteral("ctStaticTextTableName"));
    ctStaticTextTableName->setMinimumWidth(360);
    ctCheckBoxIsPathLocal = new QCheckBox(QStringLiteral("В архивный каталог"), this);
    ctCheckBoxIsPathLocal->setObjectName(QStringLiteral("ctCheckBoxIsPathLocal"));
    // Hidden until FormShow knows the tag, like the restore button below.
    ctCheckBoxIsPathLocal->setVisible(false);
    ctBitBtnExecute = new QPushButton(QStringLiteral("Выполнить"), this);
    ctBitBtnExecute->setObjectName(QStringLiteral("ctBitBtnExecute"));
    ctBitBtnRestore = new QPushButton(QStringLiteral("Восстановить из копии…"), this);
    ctBitBtnRestore->setObjectName(QStringLiteral("ctBitBtnRestore"));
    ctBitBtnRestore->setVisible(false);
    ctBitBtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    layout->addWidget(ctGaugeProcess);
    layout->addWidget(ctStaticTextTableName);
    layout->addWidget(ctCheckBoxIsPathLocal);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ctBitBtnRestore);
    buttons->addStretch();
    buttons->addWidget(ctBitBtnExecute);
    buttons->addWidget(ctBitBtnClose);
    layout->addLayout(buttons);
    connect(ctBitBtnExecute, &QPushButton::clicked, this, &TReindexForm::cmdExecuteExecute);
    connect(ctBitBtnRestore, &QPushButton::clicked, this, &TReindexForm::cmdRestoreExecute);
    connect(ctBitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    ApplyUserLook(this);
}

// An unset property reads as 0, which the mappings treat as a copy. The property has to be set
// before the dialog is shown, because FormShow derives the caption and the visible controls from
// it.
int TReindexForm::Tag() const
{
    return property("Tag").toInt();
}

QString TReindexForm::CaptionOf(int tag)
{
    switch (tag) {
    case 101:
        return QStringLiteral("Переиндексация таблиц");
    case 102:
        return QStringLiteral("Оптимизация таблиц");
    default:
        return QStringLiteral("Архивация таблиц");
    }
}

// Trimmed, so an option that holds only blanks counts as no archive folder in FormShow.
QString TReindexForm::ArchiveDir() const
{
    return ShellServices()->UserOption(QStringLiteral("_ARCHDIR_")).trimmed();
}

// The controls are prepared on each show, so a dialog that is shown again with another tag takes
// on its new role.
void TReindexForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TReindexForm::FormShow()
{
    const int tag = Tag();
    setWindowTitle(CaptionOf(tag));
    ctStaticTextTableName->setText(QStringLiteral("..."));
    ctCheckBoxIsPathLocal->setVisible(tag == 105);
    // The archive folder is preselected when the user has set one: tag 105 with a folder gives a
    // ticked box, while tag 105 without one, or tag 101, gives an empty box.
    ctCheckBoxIsPathLocal->setChecked(tag == 105 && !ArchiveDir().isEmpty());
    ctBitBtnRestore->setVisible(tag == 105);
}

// Locks the controls so that a click handled during the work cannot start a second operation.
void TReindexForm::SetBusy(bool busy)
{
    ctBitBtnExecute->setEnabled(!busy);
    ctBitBtnRestore->setEnabled(!busy);
    ctBitBtnClose->setEnabled(!busy);
    ctCheckBoxIsPathLocal->setEnabled(!busy);
    // A disabled control loses the focus, so after the work it is put on the close button.
    if (!busy)
        ctBitBtnClose->setFocus();
}

void TReindexForm::cmdExecuteExecute()
{
    const int tag = Tag();
    // A missing console or configuration counts as not exclusive, so tags 101 and 102 are then
    // refused with the message below.
    const bool exclusive = FConsole && FConsole->Config() && FConsole->Config()->ExclusiveMode;
    // A copy is allowed while others work; reindexing and optimisation are not.
    if ((tag == 101 || tag == 102) && !exclusive) {
        ShowMessageBox(QStringLiteral("Требуется работа в монопольном режиме"), QStringLiteral("Система"), MB_ICONWARNING);
        return;
    }
    if (!FConsole)
        return;
    SetBusy(true);
    TCustomJournalProtocol* protocol = ShellServices()->SessionProtocol();
    // The value returned for the opening entry is passed to the closing one, which ties the two
    // together; without a protocol it is -1 and neither entry is written.
    const int row = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), ObjectTypeOf(tag), 14, -1, QString()) : -1;
    try {
        // A run that ends with 3, or is refused because of open windows, has already shown its own
        // message. The archive flag counts only for tag 105.
        RunDataBaseOperation(*FConsole, ModeOf(tag), ctGaugeProcess, ctStaticTextTableName,
                             tag == 105 && ctCheckBoxIsPathLocal->isChecked(), ArchiveDir());
    } catch (const std::exception& e) {
        // Exceptions end here, so the controls are released and the closing journal entry is
        // written after a failure too.
        ShowMessageBox(QStringLiteral("Ошибка при работе с БД!\r\n") + QString::fromUtf8(e.what()), CaptionOf(tag), MB_ICONERROR);
    }
    SetBusy(false);
    ctStaticTextTableName->clear();
    if (protocol)
        protocol->LogEvent(QStringLiteral("Запуск"), ObjectTypeOf(tag), 15, row, QString());
    ShowMessageBox(QStringLiteral("Процесс завершен!"), CaptionOf(tag), MB_ICONINFORMATION);
}

// Exclusive mode is not asked for, because the database in use is not replaced during this call
// but at the next start.
void TReindexForm::cmdRestoreExecute()
{
    if (!FConsole || !FConsole->Config())
        return;
    const TAppConfig* cfg = FConsole->Config();
    // The dialog opens where the data lies: the table folder for dBASE, the folder of the database
    // file for Firebird, so "/data/base.fdb" leads to "/data".
    const QString folder = cfg->DBType == QLatin1String("DBF") ? cfg->DBPath : QFileInfo(cfg->DBName).path();
    const QString file = CopyFileChooser()(this, folder);
    if (file.isEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("Восстановить данные из копии ") + file
                           + QStringLiteral("?\r\nКопия займёт место базы данных при следующем запуске программы; "
                                            "прежняя база данных будет сохранена рядом."),
                       QStringLiteral("Подтверждение"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    SetBusy(true);
    TDataCopy copy(*FConsole);
    // The callbacks are set before Restore, which reports through them while this method waits.
    // They use the dialog's widgets, and the copy object does not outlive this call.
    copy.OnStatus = [this](const QString& text) { ctStaticTextTableName->setText(text); };
    copy.OnGauge = [this](int position, int maximum) {
        // At least 1, since a range of 0 to 0 would show a busy indicator instead of a position.
        ctGaugeProcess->setMaximum(std::max(1, maximum));
        ctGaugeProcess->setValue(position);
    };
    // Failure comes back as false with the reason in copy.Error; on success copy.Restored names
    // the new database that waits for the next start.
    const bool ok = copy.Restore(file);
    SetBusy(false);
    ctStaticTextTableName->clear();
    if (ok)
        ShowMessageBox(QStringLiteral("Копия проверена и восстановлена в ") + copy.Restored
                           + QStringLiteral(".\r\nОна займёт место базы данных при следующем запуске программы. Закройте программу и "
                                            "запустите её снова."),
                       CaptionOf(Tag()), MB_ICONINFORMATION);
    else
        ShowMessageBox(QStringLiteral("Ошибка при работе с БД!\r\n") + copy.Error, CaptionOf(Tag()), MB_ICONERROR);
}

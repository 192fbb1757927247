/*
 * Imports nomenclature records from a chosen text file, guided by a small dialog. The picker puts
 * a path into a read-only field; the import command locks the buttons, has the file checked, read
 * and confirmed by the user, and passes its lines to TNomImport, whose callbacks drive the
 * progress bar and the two counters. After a successful import the cached nomenclature data set is
 * refreshed. The two check lines show which stage has been reached.
 */
#include "service/datatools/uCheckImportNomReferenceForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "service/datatools/uNomImport.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/dialogs/uSelectPathDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace uCheckImportNomReferenceForm {

const QString kControlTitle = QStringLiteral("Контроль");
const QString kImportLine = QStringLiteral("Импорт справочника номенклатуры");
const QString kRefreshLine = QStringLiteral("Обновление выборки номенклатуры");

}  // namespace uCheckImportNomReferenceForm

using namespace uCheckImportNomReferenceForm;

// The two check lines are later addressed by row: 0 is the import, 1 the refresh. Their order here
// must match cmdImportNomReferenceExecute, which sets the ticks itself and does not read what the
// user ticked.
TCheckImportNomReferenceForm::TCheckImportNomReferenceForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CheckImportNomReferenceForm"));
    setWindowTitle(QStringLiteral("Импорт справочника номенклатуры"));
    if (TAppConsole* console = AppConsole())
        setWhatsThis(QString::number(console->HelpContextByKind(QStringLiteral("ОБРАБОТКА.ИМПОРТ_СПРАВОЧНИКА_НОМЕНКЛАТУРЫ"))));
    auto* main = new QVBoxLayout(this);
    ctCheckListBox = new QListWidget(this);
    ctCheckListBox->setObjectName(QStringLiteral("ctCheckListBox"));
    for (const QString& text : {kImportLine, kRefreshLine}) {
        auto* item = new QListWidgetItem(text, ctCheckListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    main->addWidget(ctCheckListBox);
    auto* group = new QGroupBox(QStringLiteral(" Файл импорта "), this);
    auto* row = new QHBoxLayout(group);
    // The dots mean that no file has been chosen yet; ctSpeedButtonPathImportClick compares with
    // this exact text. The field is read-only, so the path changes only through the picker.
    ctEditPathImport = new QLineEdit(QStringLiteral("..."), group);
    ctEditPathImport->setObjectName(QStringLiteral("ctEditPathImport"));
    ctEditPathImport->setReadOnly(true);
    ctSpeedButtonPathImport = new QToolButton(group);
    ctSpeedButtonPathImport->setObjectName(QStringLiteral("ctSpeedButtonPathImport"));
    ctSpeedButtonPathImport->setText(QStringLiteral("..."));
    row->addWidget(ctEditPathImport, 1);
    row->addWidget(ctSpeedButtonPathImport);
    main->addWidget(group);
    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    main->addWidget(ctGaugeProcess);
    auto* labels = new QHBoxLayout;
    ctLabelRecNo = new QLabel(QStringLiteral("[Номер записи]"), this);
    ctLabelRecNo->setObjectName(QStringLiteral("ctLabelRecNo"));
    ctLabelModify = new QLabel(QStringLiteral("[Изменено]"), this);
    ctLabelModify->setObjectName(QStringLiteral("ctLabelModify"));
    labels->addWidget(ctLabelRecNo);
    labels->addStretch();
    labels->addWidget(ctLabelModify);
    main->addLayout(labels);
    cmdImportNomReference = new QAction(QStringLiteral("Импорт"), this);
    cmdImportNomReference->setObjectName(QStringLiteral("cmdImportNomReference"));
    addAction(cmdImportNomReference);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ctBitBtnImport = new TDnButton(this);
    ctBitBtnImport->setObjectName(QStringLiteral("ctBitBtnImport"));
    ctBitBtnImport->setText(QStringLiteral("Импорт"));
    ctBitBtnClose = new TDnButton(this);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    ctBitBtnClose->setText(QStringLiteral("Закрыть"));
    buttons->addWidget(ctBitBtnImport);
    buttons->addWidget(ctBitBtnClose);
    main->addLayout(buttons);
    connect(cmdImportNomReference, &QAction::triggered, this, [this] { cmdImportNomReferenceExecute(); });
    connect(ctBitBtnImport, &QPushButton::clicked, cmdImportNomReference, &QAction::trigger);
    connect(ctBitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ctSpeedButtonPathImport, &QToolButton::clicked, this, &TCheckImportNomReferenceForm::ctSpeedButtonPathImportClick);
}

// The picker starts from the path chosen before or, while the field still holds the dots, from the
// program folder. The field is changed only when the dialog returns 1, so cancelling keeps the
// earlier choice.
void TCheckImportNomReferenceForm::ctSpeedButtonPathImportClick()
{
    QString path = ctEditPathImport->text();
    if (path == QLatin1String("...")) {
        TAppConsole* console = AppConsole();
        path = console && console->Config() ? console->Config()->ProgramDir : QCoreApplication::applicationDirPath();
    }
    if (SelectPathDialog(path, QStringLiteral("Файл для импорта"), true, 1) == 1)
        ctEditPathImport->setText(path);
}

// Goes through the checks in order and writes nothing before the user has answered yes. False
// covers a missing file, a read error, a file without lines, a refusal and a failed import; the
// first two and the last show their own message.
bool TCheckImportNomReferenceForm::ImportFile()
{
    const QString fileName = ctEditPathImport->text();
    // isFile refuses a folder as well as a path that does not exist.
    if (!QFileInfo(fileName).isFile()) {
        ShowMessageBox(QStringLiteral("Файл импорта не найден!"), kControlTitle, MB_ICONERROR);
        return false;
    }
    QStringList lines;
    QString error;
    if (!ReadWin1251Lines(fileName, lines, error)) {
        ShowMessageBox(QStringLiteral("Ошибка при загрузке данных!\n") + error, kControlTitle, MB_ICONERROR);
        return false;
    }
    if (lines.isEmpty())
        return false;
    // The focused widget is remembered before the question and gets the focus back afterwards; it
    // may be null when nothing in the dialog had the focus.
    QWidget* focused = focusWidget();
    const int answer = ShowMessageBox(QStringLiteral("Файл содержит %1 записей.\nИмпортировать записи в справочник номенклатуры?").arg(lines.size()),
                                      kControlTitle, MB_YESNO | MB_ICONQUESTION);
    if (focused)
        focused->setFocus();
    if (answer != IDYES)
        return false;
    TNomImport import;
    // The list is not empty here, so the maximum is the index of the last line: 200 lines give
    // 199.
    ctGaugeProcess->setMaximum(std::max(0, int(lines.size()) - 1));
    import.Progress = [this](int lineNo) {
        ctGaugeProcess->setValue(std::min(lineNo, ctGaugeProcess->maximum()));
        ctLabelRecNo->setText(QString::number(lineNo));
        // Keeps the window repainting during a long import. Clicks are processed here as well,
        // which is why the caller disables the import action and both buttons beforehand.
        QCoreApplication::processEvents();
    };
    import.Written = [this](int written) { ctLabelModify->setText(QStringLiteral("Изменено: [%1]").arg(written)); };
    if (!import.ImportLines(lines)) {
        ShowMessageBox(import.Error, kControlTitle, MB_ICONERROR);
        return false;
    }
    // Sets the final total even if the Written callback was not called; an import that changed
    // nothing shows [0].
    ctLabelModify->setText(QStringLiteral("Изменено: [%1]").arg(import.WrittenCount()));
    return true;
}

// Runs the import between disabling and enabling the controls. There must be no early return in
// between, or the dialog would keep its buttons disabled.
bool TCheckImportNomReferenceForm::cmdImportNomReferenceExecute()
{
    cmdImportNomReference->setEnabled(false);
    ctBitBtnImport->setEnabled(false);
    ctBitBtnClose->setEnabled(false);
    ctLabelModify->clear();
    // Lets the disabled buttons and the cleared counter be painted before the file is read.
    QCoreApplication::processEvents();
    // The first line is ticked when the work starts, the second only after the import has
    // succeeded, so a failed run leaves the second one empty.
    ctCheckListBox->item(0)->setCheckState(Qt::Checked);
    ctCheckListBox->item(1)->setCheckState(Qt::Unchecked);
    const bool ok = ImportFile();
    if (ok) {
        ctCheckListBox->item(1)->setCheckState(Qt::Checked);
        // The refresh makes the cached data set show the imported records. It is skipped when
        // there is no console or no such data set, and the import still counts as successful.
        if (TAppConsole* console = AppConsole())
            if (TDnDataSet* nom = console->DataSetByName(QStringLiteral("NomDataSet")))
                nom->Refresh();
        ShowMessageBox(QStringLiteral("Импорт справочника произведен!"), kControlTitle, MB_ICONINFORMATION);
    } else {
        ShowMessageBox(QStringLiteral("Ошибка при импорте справочника!"), kControlTitle, MB_ICONERROR);
    }
    cmdImportNomReference->setEnabled(true);
    ctBitBtnImport->setEnabled(true);
    ctBitBtnClose->setEnabled(true);
    return ok;
}

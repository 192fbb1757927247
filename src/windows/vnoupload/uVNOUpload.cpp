/*
 * Lets the user export external reporting forms to files and follow the progress. The dialog
 * collects the folder and formats, copies them with the journal's rows into a TVNOUploadRun and
 * runs it synchronously; the run reports back through callbacks that update the labels and the
 * progress bar. Afterwards its protocol and file list fill the two list boxes, and a double click
 * opens a file in a text window. FRunning guards against a second start and against the close
 * button during a run. Register makes the journal of forms open the dialog.
 */
#include "windows/vnoupload/uVNOUpload.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/workbook/uDnF1Book.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/extreports/uJournalFormForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Windows message-box flags: icons and the plain OK button.
constexpr int kError = 16, kWarning = 48, kInformation = 64;

// Empty when there is no console or it has no configuration; SetOutputFolder then selects nothing
// in the tree.
QString FormsOutDir()
{
    TAppConsole* console = AppConsole();
    return console && console->Config() ? console->Config()->FormsOutDir : QString();
}

QString FormsDir()
{
    TAppConsole* console = AppConsole();
    return console && console->Config() ? console->Config()->FormsDir : QString();
}

}  // namespace

TVNOUploadForm::TVNOUploadForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VNOUploadForm"));
    setWindowTitle(QStringLiteral("Выгрузка форм внешней отчетности"));
    setModal(true);
    FormsFolder = FormsDir();
    FormsOutFolder = FormsOutDir();
    BuildControls();
    // Must follow BuildControls, as it uses the path label, the folder model and the tree.
    SetOutputFolder(FormsOutFolder);
}

TVNOUploadForm::~TVNOUploadForm() = default;

void TVNOUploadForm::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top, 1);

    auto* folderBox = new QVBoxLayout;
    top->addLayout(folderBox, 1);
    ctPath = new QLabel(this);
    ctPath->setObjectName(QStringLiteral("ctPath"));
    folderBox->addWidget(ctPath);
    FFolders = new QFileSystemModel(this);
    // Files are left out, so whatever the user selects in the tree is a folder.
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FFolders->setRootPath(QString());
    ctDirectoryListBox1 = new QTreeView(this);
    ctDirectoryListBox1->setObjectName(QStringLiteral("ctDirectoryListBox1"));
    ctDirectoryListBox1->setModel(FFolders);
    // Column 0 holds the name; the remaining file-system columns, such as size and date, are
    // hidden.
    for (int c = 1; c < FFolders->columnCount(); ++c)
        ctDirectoryListBox1->hideColumn(c);
    ctDirectoryListBox1->setHeaderHidden(true);
    // Connected after setModel, because that call gives the view a new selection model and a
    // connection to the earlier one would be lost. From here on the label follows the tree.
    connect(ctDirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { ctPath->setText(FFolders->filePath(index)); });
    folderBox->addWidget(ctDirectoryListBox1, 1);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 2);
    auto* formats = new QGroupBox(QStringLiteral("Формат выгрузки"), this);
    formats->setObjectName(QStringLiteral("ctGroupBoxFormat"));
    auto* grid = new QGridLayout(formats);
    grid->addWidget(new QLabel(QStringLiteral("Налоги:"), formats), 0, 0);
    ctCheckBox3 = new QCheckBox(QStringLiteral("3.0"), formats);
    ctCheckBox3->setObjectName(QStringLiteral("ctCheckBox3"));
    ctCheckBox3->setChecked(true);
    ctCheckBox5 = new QCheckBox(QStringLiteral("5.1"), formats);
    ctCheckBox5->setObjectName(QStringLiteral("ctCheckBox5"));
    grid->addWidget(ctCheckBox3, 0, 1);
    grid->addWidget(ctCheckBox5, 0, 2);
    // Checking one tax format unchecks the other; both may stay unchecked.
    connect(ctCheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            ctCheckBox5->setChecked(false);
    });
    connect(ctCheckBox5, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            ctCheckBox3->setChecked(false);
    });
    grid->addWidget(new QLabel(QStringLiteral("Бухгалтерские отчеты:"), formats), 1, 0);
    ctRadioButton1c_110 = new QRadioButton(QStringLiteral("1.10 (текстовый формат 1.10)"), formats);
    ctRadioButton1c_110->setObjectName(QStringLiteral("ctRadioButton1c_110"));
    ctRadioButton1c_111 = new QRadioButton(QStringLiteral("1.11 (текстовый формат 1.11)"), formats);
    ctRadioButton1c_111->setObjectName(QStringLiteral("ctRadioButton1c_111"));
    ctRadioButton1c_111->setChecked(true);
    ctRadioButton1c_200 = new QRadioButton(QStringLiteral("2.0 (XML)"), formats);
    ctRadioButton1c_200->setObjectName(QStringLiteral("ctRadioButton1c_200"));
    grid->addWidget(ctRadioButton1c_110, 1, 1);
    grid->addWidget(ctRadioButton1c_111, 1, 2);
    grid->addWidget(ctRadioButton1c_200, 1, 3);
    right->addWidget(formats);

    ctStaticTextTableName = new QLabel(QStringLiteral("<Выгрузка формы:>"), this);
    ctStaticTextTableName->setObjectName(QStringLiteral("ctStaticTextTableName"));
    // The idle caption stands in angle brackets and could be taken for markup; plain text shows
    // it, and any form name, literally.
    ctStaticTextTableName->setTextFormat(Qt::PlainText);
    ctPage = new QLabel(QStringLiteral("ЛИСТ: СТРОКА: "), this);
    ctPage->setObjectName(QStringLiteral("ctPage"));
    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setRange(0, 100);
    ctGaugeProcess->setValue(0);
    right->addWidget(ctStaticTextTableName);
    right->addWidget(ctPage);
    right->addWidget(ctGaugeProcess);

    auto* filesBox = new QGroupBox(QStringLiteral("Список выгруженных файлов"), this);
    filesBox->setObjectName(QStringLiteral("ctGroupBoxFiles"));
    auto* filesLayout = new QVBoxLayout(filesBox);
    ctListBoxOutFileList = new QListWidget(filesBox);
    ctListBoxOutFileList->setObjectName(QStringLiteral("ctListBoxOutFileList"));
    ctListBoxOutFileList->setToolTip(QStringLiteral("Двойной щелчок по строке откроет файл в текстовом окне программы"));
    connect(ctListBoxOutFileList, &QListWidget::itemDoubleClicked, this, [this] { cmdOpenOutFileExecute(); });
    filesLayout->addWidget(ctListBoxOutFileList);
    right->addWidget(filesBox, 1);

    auto* protocolBox = new QGroupBox(QStringLiteral("Протокол выгрузки"), this);
    protocolBox->setObjectName(QStringLiteral("ctGroupBoxProtocol"));
    auto* protocolLayout = new QVBoxLayout(protocolBox);
    ctListBoxOutForm = new QListWidget(protocolBox);
    ctListBoxOutForm->setObjectName(QStringLiteral("ctListBoxOutForm"));
    protocolLayout->addWidget(ctListBoxOutForm);
    root->addWidget(protocolBox, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ctBitBtnOK = new TDnButton(this);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnOK->setText(QStringLiteral("Выгрузить"));
    ctBitBtnCancel = new TDnButton(this);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    ctBitBtnCancel->setText(QStringLiteral("Закрыть"));
    buttons->addWidget(ctBitBtnOK);
    buttons->addWidget(ctBitBtnCancel);
    root->addLayout(buttons);
    connect(ctBitBtnOK, &QAbstractButton::clicked, this, [this] { cmdUploadExecute(); });
    // During a run the button does nothing, since the run works with callbacks that refer to this
    // dialog.
    connect(ctBitBtnCancel, &QAbstractButton::clicked, this, [this] {
        if (!FRunning)
            reject();
    });
}

// The folder selected in the tree wins; the label text counts only while the tree has no current
// item, for instance when the configured folder was not found at the start.
QString TVNOUploadForm::OutputFolder() const
{
    const QModelIndex index = ctDirectoryListBox1->currentIndex();
    return index.isValid() ? FFolders->filePath(index) : ctPath->text();
}

void TVNOUploadForm::SetOutputFolder(const QString& folder)
{
    // Set first so that a folder the model does not know is still shown. For a known one,
    // selecting it below fires the handler that writes the model's own spelling of the path into
    // the label.
    ctPath->setText(folder);
    if (folder.isEmpty())
        return;
    const QModelIndex index = FFolders->index(folder);
    if (index.isValid()) {
        ctDirectoryListBox1->setCurrentIndex(index);
        ctDirectoryListBox1->scrollTo(index);
    }
}

// Runs the whole export before returning. The order is: lock, clear the old results, fill the run,
// execute it, show the results, unlock.
void TVNOUploadForm::cmdUploadExecute()
{
    if (FRunning)
        return;
    FRunning = true;
    ctListBoxOutFileList->clear();
    ctListBoxOutForm->clear();
    // Read once, so the run and the label at the end use the same folder.
    const QString folder = OutputFolder();
    TVNOUploadRun run;
    run.OutputFolder = folder;
    run.FormsDir = FormsFolder;
    run.FormsOutDir = FormsOutFolder;
    // The radio buttons exclude one another, so when neither text format is chosen 2.0 remains.
    // With 1.11 preselected, an untouched dialog gives "1.11".
    run.BudgetFormat = ctRadioButton1c_110->isChecked()   ? QStringLiteral("1.10")
                       : ctRadioButton1c_111->isChecked() ? QStringLiteral("1.11")
                                                          : QStringLiteral("2.00");
    run.TaxFormat = ctCheckBox3->isChecked() ? QStringLiteral("3") : QStringLiteral("5");
    run.DecimalSeparator = DnF1Book::UserDecimalSeparator();
    run.Rows = Rows;
    // The file is accepted when there is no shell to ask.
    run.CheckSheetFile = [](const QString& path) {
        TShellServices* shell = ShellServices();
        return !shell || shell->CheckSheetFile(path);
    };
    run.Message = [](const QString& caption, const QString& text) {
        // The icon is chosen by comparing exact texts: the caption is tested first, then the
        // message itself. If the run words either of them differently, the box falls back to the
        // information icon.
        const int icon = caption == QStringLiteral("Ошибка") ? kError
                         : text == QStringLiteral("Не все формы были выгружены") ? kWarning
                                                                               : kInformation;
        ShowMessageBox(text, caption, icon);
    };
    run.FormStarted = [this](const QString& form) {
        // Each form starts again at zero. An empty name brings back the idle caption.
        ctGaugeProcess->setValue(0);
        ctStaticTextTableName->setText(form.isEmpty() ? QStringLiteral("<Выгрузка формы:>")
                                                      : QStringLiteral("Выгрузка формы: ") + form);
        // The export occupies the GUI thread, so without this the labels and the bar would not be
        // repainted. User input is excluded, so no click or key press is handled in the middle of
        // the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    run.RowStarted = [this](int sheet, int row, int percent) {
        // Sheet 2, row 15 is shown as "ЛИСТ: 2 СТРОКА: 15". The percentage goes straight to the
        // bar, whose range is 0 to 100.
        ctPage->setText(QStringLiteral("ЛИСТ: %1 СТРОКА: %2").arg(sheet).arg(row));
        ctGaugeProcess->setValue(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QWidget* journal = JournalWindow;
    // The journal is disabled for the length of the run, so the user cannot work in it while its
    // rows are being exported. The pointer may be null when the dialog has no journal.
    if (journal)
        journal->setEnabled(false);
    run.Run();
    if (journal)
        journal->setEnabled(true);
    // Both lists are filled only once the run has ended; until then they stay empty.
    for (const QString& line : run.Protocol)
        ctListBoxOutForm->addItem(line);
    for (const QString& file : run.Files)
        ctListBoxOutFileList->addItem(file);
    // Progress bar and labels return to their idle state, ready for another export from the same
    // dialog.
    ctGaugeProcess->setValue(0);
    ctStaticTextTableName->setText(QStringLiteral("<Выгрузка формы:>"));
    ctPage->setText(QStringLiteral("ЛИСТ: СТРОКА: "));
    ctPath->setText(folder);
    // Released last, so a new export cannot start until the results are shown.
    FRunning = false;
}

void TVNOUploadForm::cmdOpenOutFileExecute()
{
    QListWidgetItem* item = ctListBoxOutFileList->currentItem();
    // Nothing happens without a current item, or when the file has since been deleted or moved.
    if (!item || !QFileInfo(item->text()).isFile())
        return;
    TMDIFormParams params;
    params.Owner = AppConsole();
    params.Caption = QFileInfo(item->text()).fileName();
    // The serial number gives the window its own name; a serial of 12 gives "T12". The settings
    // name below is the same for each file, so the text windows opened here share their saved
    // settings.
    params.WindowName = QStringLiteral("T") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TextEditorForm");
    params.FileName = item->text();
    MDIFormFactory().CreateWindow(QStringLiteral("TTextEditorForm"), params);
}

// The hook is created on the first call, which avoids depending on the order of static
// initialisation. It is returned by reference so that callers can assign it.
std::function<void(TVNOUploadForm&)>& TVNOUploadForm::ShowHook()
{
    static std::function<void(TVNOUploadForm&)> hook;
    return hook;
}

void TVNOUploadForm::Register()
{
    // The dialog lives on the stack of this route and is destroyed when the route returns, so
    // nothing may keep a pointer to it afterwards.
    TJournalFormForm::UploadRoute() = [](TJournalFormForm& source) {
        TVNOUploadForm window(&source);
        window.JournalWindow = &source;
        // Without a grid data set the dialog still opens, with Rows left as constructed.
        if (source.GridDataSet)
            window.Rows = VNOUploadRowsOf(*source.GridDataSet);
        // A hook that is set takes the place of showing the dialog: it receives the prepared
        // window, and exec is not called.
        if (ShowHook()) {
            ShowHook()(window);
            return;
        }
        window.setWindowState(Qt::WindowMaximized);
        // Blocks until the dialog is closed, which keeps the local object alive while it is in
        // use.
        window.exec();
    };
}

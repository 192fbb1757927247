/*
 * Runs an MDI editor window for one document: it loads an RTF, Windows or DOS text file into a
 * QTextEdit, edits it and saves, previews or prints it. Format (1 RTF, 2 Windows text, 3 DOS text)
 * ties the parts together: LoadText sets it, saving writes by it, and UpdateFormatActions enables
 * the formatting commands by it. Modified follows content changes and is cleared by a load or
 * save; closing asks about it. Preview and printing share PagedDocument, a paginated clone of the
 * text that is rebuilt when the change counter or the page area differs.
 */
#include "reports/workbook/uTextEditorForm.h"

#include "core/data/uDataContext.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/sheetview/uPreviewForm.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "reports/workbook/uRtfText.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

// Static, so one setting serves every editor window. An empty hook means the real dialog is shown;
// a set hook replaces it, and its false result counts as a cancel. PreviewHook returns a code
// instead, where 1 asks for printing.
TTextEditorForm::TChooseSaveFile TTextEditorForm::ChooseSaveFileHook;
std::function<int(TPreviewSource&)> TTextEditorForm::PreviewHook;
std::function<bool(QPrinter&)> TTextEditorForm::PrintDialogHook;
std::function<bool(QPageLayout&)> TTextEditorForm::PageSetupHook;
std::function<bool(QFont&)> TTextEditorForm::FontDialogHook;

namespace {

// Does nothing when there is no data context, so loading works without a main window to show the
// status in.
void ShowStatus(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// The pixels per inch of the screen the pages are measured on.
int ScreenDpi()
{
    // RenderPage and PrintText both lay text out at this resolution, which keeps preview and paper
    // on the same font measures. Without a screen, or with a resolution that rounds to 0, 96 is
    // used, because callers divide by the result.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    return dpi > 0 ? dpi : 96;
}

// The text of a Windows or DOS text file; false for bytes that are no text (NUL bytes).
bool DecodePlainText(const QByteArray& bytes, int format, QString& text)
{
    // Checked on the raw bytes before decoding. UTF-16 text with Latin letters holds NUL bytes
    // too, so it is refused just like a binary file.
    if (bytes.contains('\0'))
        return false;
    // A UTF-8 byte order mark is honoured only for format 2; its three bytes are cut off so that
    // they don't become a character of the text. Without the mark the bytes are read as
    // Windows-1251, and format 3 is read as OEM text whatever it starts with.
    if (format == 2 && bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = format == 3 ? OemToStr(bytes) : Win1251ToStr(bytes);
    // CR LF pairs must go first: "a\r\nb\rc" becomes "a\nb\nc". With the two steps swapped, each
    // pair would turn into two line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return true;
}

// The window as the preview's source of pages.
class TTextPreviewSource : public TPreviewSource
{
public:
    // Keeps a plain reference, so the form must outlive the source. Page size, orientation and
    // title are read from the form at each call, so a page setup made from the preview shows in
    // the next page drawn.
    explicit TTextPreviewSource(TTextEditorForm& form) : FForm(form) {}
    int SourceKind() const override { return 2; }
    QString Caption() const override { return FForm.windowTitle(); }
    QIcon Icon() const override { return FForm.windowIcon(); }
    bool Landscape() const override { return FForm.Landscape; }
    QSize PageSizeHundredthsMm() const override { return FForm.PageSize; }
    int RenderPage(QPainter* painter, const QRect& rect, double pixelsPerHmm, int page) override
    {
        return FForm.RenderPage(painter, rect, pixelsPerHmm, page);
    }
    void PageSetup() override { FForm.cmdPrintPageSetupExecute(); }

private:
    TTextEditorForm& FForm;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TTextEditorForm::TTextEditorForm(const TMDIFormParams& params, QWidget* parent)
    : TCustomMDIForm(params.Owner, params.Caption, params.ImageIndex, params.WindowName,
                     params.SaveFormName.isEmpty() ? QStringLiteral("TextEditorForm") : params.SaveFormName,
                     params.FileName, params.Tag, parent)
{
    // The editor has to exist before BuildActions, which connects the clipboard and undo commands
    // straight to it. The document's signals are connected only after the first load, so that load
    // neither marks the text modified nor refreshes the actions.
    auto* layout = new QVBoxLayout(ctPanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    ctRichEdit = new QTextEdit(ctPanelMain);
    ctRichEdit->setObjectName(QStringLiteral("ctRichEdit"));
    ctRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ctRichEdit->setAcceptRichText(true);
    ctRichEdit->setTabChangesFocus(false);
    ctRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ctRichEdit);
    ctTMPPanel = new QWidget(this);
    ctTMPPanel->setObjectName(QStringLiteral("ctTMPPanel"));
    ctTMPPanel->hide();
    BuildActions();

    // Without stored settings for this form name the window is sized to the main panel instead.
    if (!LoadFormSettings())
        FitToMainPanel();
    Modified = false;
    ctPanelBottom->hide();
    SetTag(800000);

    // The tag may carry the filter index of the open dialog, 3 to 5 with either sign. Any other
    // tag falls back to the main form's current filter index, or to 3 (RTF) when there is no main
    // form.
    int filterIndex = params.Tag;
    if (std::abs(filterIndex) < 3 || std::abs(filterIndex) > 5) {
        filterIndex = 3;
        if (TAppConsoleForm* main = AppConsoleForm())
            filterIndex = main->FileOpenFilterIndex;
    }
    const QString file = FileName;
    // With an empty file name nothing is read, but LoadText still sets Format and the other fields
    // for a new text. A constructor can't return a failure, so it is left in LoadFailed for the
    // creator to check.
    if (!LoadText(file, FormatOf(filterIndex, file), !file.isEmpty()))
        LoadFailed = true;
    Landscape = false;
    setProperty("FileName", FileName);

    // The counter also grows while a file is loading, because PagedDocument compares it to notice
    // that its copy is stale. Modified is held back by FLoading, since replacing the text by a
    // load is no edit of the user.
    connect(ctRichEdit->document(), &QTextDocument::contentsChanged, this, [this] {
        ++FChangeCount;
        if (!FLoading)
            Modified = true;
    });
    // Moving the cursor can change the alignment or list without changing the character format, so
    // both signals are needed to keep the buttons in step.
    connect(ctRichEdit, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateFormatActions(); });
    connect(ctRichEdit, &QTextEdit::cursorPositionChanged, this, [this] { UpdateFormatActions(); });
    connect(ctRichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ctPopupMenu->popup(ctRichEdit->viewport()->mapToGlobal(p)); });
    ctRichEdit->installEventFilter(this);
    ArrangeToolBars();
    // The first load ran before the signals were connected, so the buttons are brought in line
    // with Format and the cursor here.
    UpdateFormatActions();
}

TTextEditorForm::~TTextEditorForm()
{
    SaveFormSettings();
}

// Registers the creator under the class name. When the file can't be loaded the half-made window
// is deleted and the factory gets nullptr; LoadText has already shown the message by then.
void TTextEditorForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TTextEditorForm"), [](const TMDIFormParams& params) -> QWidget* {
        auto* window = new TTextEditorForm(params);
        if (window->LoadFailed) {
            delete window;
            return nullptr;
        }
        window->ShowInMainWindow();
        return window;
    });
}

QTextDocument* TTextEditorForm::Document() const
{
    return ctRichEdit->document();
}

QAction* TTextEditorForm::AddAction(const char* name, const QString& caption, const QString& shortcut, const char* icon)
{
    return AddWindowAction(this, name, caption, shortcut, icon);
}

// Creates the commands first, then wires them, then builds the menu, the tool bar and the popup
// from them. The order matters: the popup is filled from the finished "Файл" menu, and an action
// added to the menu later would not be in the list passed to it.
void TTextEditorForm::BuildActions()
{
    cmdEditCut = AddAction("cmdEditCut", QStringLiteral("Вырезать"), QStringLiteral("Ctrl+X"), "CUT");
    cmdEditCopy = AddAction("cmdEditCopy", QStringLiteral("Копировать"), QStringLiteral("Ctrl+C"), "COPY");
    cmdEditPaste = AddAction("cmdEditPaste", QStringLiteral("Вставить"), QStringLiteral("Ctrl+V"), "PASTE");
    cmdEditUndo = AddAction("cmdEditUndo", QStringLiteral("Отмена"), QStringLiteral("Ctrl+Z"), "UNDO");
    cmdEditDelete = AddAction("cmdEditDelete", QStringLiteral("Удалить"), {}, "DELETE");
    cmdRichEditAlignLeft = AddAction("cmdRichEditAlignLeft", QStringLiteral("По левому краю"), {}, "ALIGNLEFT");
    cmdRichEditAlignCenter = AddAction("cmdRichEditAlignCenter", QStringLiteral("По центру"), {}, "ALIGNCENTER");
    cmdRichEditAlignRight = AddAction("cmdRichEditAlignRight", QStringLiteral("По правому краю"), {}, "ALIGNRIGHT");
    cmdRichEditBullets = AddAction("cmdRichEditBullets", QStringLiteral("Лист"), {}, "LIST");
    cmdRichEditBold = AddAction("cmdRichEditBold", QStringLiteral("Жирный"), QStringLiteral("Ctrl+B"), "TEXTBOLD");
    cmdRichEditItalic = AddAction("cmdRichEditItalic", QStringLiteral("Наклонный"), QStringLiteral("Ctrl+I"), "TEXTITALIC");
    cmdRichEditUnderline =
        AddAction("cmdRichEditUnderline", QStringLiteral("Подчеркнутый"), QStringLiteral("Ctrl+U"), "TEXTUNDERLINE");
    cmdRichEditStrikeOut = AddAction("cmdRichEditStrikeOut", QStringLiteral("Зачеркнутый"), {}, "TEXTSTRIKEOUT");
    cmdFontEdit = AddAction("cmdFontEdit", QStringLiteral("Шрифт..."), {}, "TEXTFONT");
    cmdWordWrap = AddAction("cmdWordWrap", QStringLiteral("Переносить строки"), QStringLiteral("Ctrl+W"), nullptr);
    cmdFileSave = AddAction("cmdFileSave", QStringLiteral("Сохранить"), {}, nullptr);
    cmdFileSaveAs = AddAction("cmdFileSaveAs", QStringLiteral("Сохранить как"), {}, nullptr);
    cmdPrint = AddAction("cmdPrint", QStringLiteral("Печать"), {}, nullptr);
    cmdPrintPreview = AddAction("cmdPrintPreview", QStringLiteral("Просмотр"), {}, nullptr);
    cmdPrintPageSetup = AddAction("cmdPrintPageSetup", QStringLiteral("Параметры страницы"), {}, nullptr);
    for (QAction* a : {cmdRichEditAlignLeft, cmdRichEditAlignCenter, cmdRichEditAlignRight, cmdRichEditBullets,
                       cmdRichEditBold, cmdRichEditItalic, cmdRichEditUnderline, cmdRichEditStrikeOut, cmdWordWrap})
        a->setCheckable(true);
    // Matches the wrapping that QTextEdit starts with; the handler is not connected yet, so
    // nothing is triggered.
    cmdWordWrap->setChecked(true);

    connect(cmdEditCut, &QAction::triggered, ctRichEdit, &QTextEdit::cut);
    connect(cmdEditCopy, &QAction::triggered, ctRichEdit, &QTextEdit::copy);
    connect(cmdEditPaste, &QAction::triggered, ctRichEdit, &QTextEdit::paste);
    connect(cmdEditUndo, &QAction::triggered, ctRichEdit, &QTextEdit::undo);
    connect(cmdEditDelete, &QAction::triggered, this, [this] { ctRichEdit->textCursor().removeSelectedText(); });
    // Checkable but in no exclusive group: clicking the alignment already in force unchecks its
    // button. SetAlignment ends in UpdateFormatActions, which checks it again from the real state
    // of the paragraph.
    connect(cmdRichEditAlignLeft, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft); });
    connect(cmdRichEditAlignCenter, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
    connect(cmdRichEditAlignRight, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight); });
    connect(cmdRichEditBullets, &QAction::triggered, this, &TTextEditorForm::cmdRichEditBulletsExecute);
    // For a checkable action, triggered carries the new check state, so "on" is what the text
    // should become. The handlers hang on triggered, not toggled, because UpdateFormatActions sets
    // the checks from code and must not change the text by doing so.
    connect(cmdRichEditBold, &QAction::triggered, this, [this](bool on) {
        ApplyCharFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    connect(cmdRichEditItalic, &QAction::triggered, this,
            [this](bool on) { ApplyCharFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
    connect(cmdRichEditUnderline, &QAction::triggered, this,
            [this](bool on) { ApplyCharFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
    connect(cmdRichEditStrikeOut, &QAction::triggered, this,
            [this](bool on) { ApplyCharFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(on); }); });
    connect(cmdFontEdit, &QAction::triggered, this, &TTextEditorForm::cmdFontEditExecute);
    connect(cmdWordWrap, &QAction::triggered, this, &TTextEditorForm::cmdWordWrapExecute);
    connect(cmdFileSave, &QAction::triggered, this, &TTextEditorForm::cmdFileSaveExecute);
    connect(cmdFileSaveAs, &QAction::triggered, this, &TTextEditorForm::cmdFileSaveAsExecute);
    connect(cmdPrint, &QAction::triggered, this, &TTextEditorForm::cmdPrintExecute);
    connect(cmdPrintPreview, &QAction::triggered, this, &TTextEditorForm::cmdPrintPreviewExecute);
    connect(cmdPrintPageSetup, &QAction::triggered, this, &TTextEditorForm::cmdPrintPageSetupExecute);

    // The menu "Файл" in the order of the actions, the bar with the icons.
    ctMenuFile = ctActionMainMenuBar->addMenu(QStringLiteral("Файл"));
    ctMenuFile->setObjectName(QStringLiteral("ctMenuFile"));
    ctMenuFile->addActions({cmdEditCut, cmdEditCopy, cmdEditPaste, cmdEditUndo, cmdEditDelete});
    ctMenuFile->addSeparator();
    ctMenuFile->addActions({cmdRichEditAlignLeft, cmdRichEditAlignCenter, cmdRichEditAlignRight});
    // A separate item with its own caption, tied to cmdRichEditBullets in both directions: a click
    // triggers the command, and a change of the command's check is copied back. This does not
    // loop, since setChecked emits toggled but not triggered.
    QAction* bulletsItem = ctMenuFile->addAction(QStringLiteral("Список"));
    bulletsItem->setObjectName(QStringLiteral("ctMenuItemBullets"));
    bulletsItem->setIcon(cmdRichEditBullets->icon());
    bulletsItem->setCheckable(true);
    connect(bulletsItem, &QAction::triggered, cmdRichEditBullets, &QAction::trigger);
    connect(cmdRichEditBullets, &QAction::toggled, bulletsItem, &QAction::setChecked);
    ctMenuFile->addSeparator();
    ctMenuFile->addActions({cmdRichEditBold, cmdRichEditItalic, cmdRichEditUnderline, cmdRichEditStrikeOut, cmdFontEdit});
    ctMenuFile->addSeparator();
    ctMenuFile->addAction(cmdWordWrap);

    ctActionToolBar->addActions({cmdEditCut, cmdEditCopy, cmdEditPaste, cmdEditDelete, cmdEditUndo, cmdRichEditBold,
                                 cmdRichEditItalic, cmdRichEditUnderline, cmdRichEditStrikeOut, cmdRichEditAlignLeft,
                                 cmdRichEditAlignCenter, cmdRichEditAlignRight});
    // Works like the menu's "Список" item: it forwards clicks to the command and mirrors its
    // check, so both show the list state that UpdateFormatActions finds.
    QAction* bulletsButton = ctActionToolBar->addAction(cmdRichEditBullets->icon(), QStringLiteral("Список"));
    bulletsButton->setObjectName(QStringLiteral("ctToolButtonBullets"));
    bulletsButton->setCheckable(true);
    connect(bulletsButton, &QAction::triggered, cmdRichEditBullets, &QAction::trigger);
    connect(cmdRichEditBullets, &QAction::toggled, bulletsButton, &QAction::setChecked);
    ctActionToolBar->addAction(cmdFontEdit);
    ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    ctPopupMenu = new QMenu(this);
    ctPopupMenu->setObjectName(QStringLiteral("ctPopupMenu"));
    TWindowServices::FillPopupMenu(ctPopupMenu, ctMenuFile->actions());
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

QString TTextEditorForm::SaveFilter()
{
    // Pairs of caption and mask in the order of the formats 1, 2, 3. Save As uses the position of
    // the chosen pair as the format, so reordering them would save files in the wrong format.
    return QStringLiteral("Файлы RTF|*.rtf|Текстовый файл Windows|*.txt|Текстовый файл DOS|*.txt");
}

// Turns a filter index of the open dialog into a format: 3, 4, 5 (or their negatives) give 1, 2,
// 3, and anything else gives 0, "not told". A new text without a told format becomes RTF, a file
// with an unknown extension becomes Windows text. So index 5 with "a.txt" gives 3, index 3 with
// "a.txt" gives 2, and index 5 with "a.rtf" gives 1.
int TTextEditorForm::FormatOf(int filterIndex, const QString& fileName)
{
    int format = std::abs(filterIndex) - 2;
    if (format < 1 || format > 3)
        format = 0;
    if (fileName.isEmpty())
        return format ? format : 1;
    // A file's extension decides between rich text and plain text; the filter only tells a DOS
    // text from a Windows one.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("rtf"))
        return 1;
    if (suffix == QLatin1String("txt"))
        return format == 3 ? 3 : 2;
    return format ? format : 2;
}

// Loads a file, or with read false just takes over a name and format for the text already in the
// window, as after Save As. On failure the name is cleared, Format becomes -1 and a message is
// shown; on success Format decides how later saves write the text.
bool TTextEditorForm::LoadText(const QString& name, int format, bool read)
{
    // Done even when nothing is read, so a rich text saved as plain text gets the plain-text font
    // as well. RTF keeps the font the window has.
    if (format == 2 || format == 3) {
        // Courier New or a fixed font drawn to its measures; then Arial; else the platform's fixed
        // font (which a virtual screen may leave proportional).
        QFont font;
        bool found = false;
        for (const char* family : {"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Arial"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
                font = QFont(QString::fromLatin1(family), 10);
                found = true;
                break;
            }
        if (!found) {
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPointSize(10);
        }
        ctRichEdit->setFont(font);
        Document()->setDefaultFont(font);
    }
    bool ok = format >= 1 && format <= 3;
    if (ok && read && !name.isEmpty()) {
        ShowStatus(QStringLiteral("Загрузка файла..."));
        // Keeps the changes made by the reading below from setting Modified; it has to be reset on
        // the failure path too, so there is no return in between.
        FLoading = true;
        QFile f(name);
        ok = f.open(QIODevice::ReadOnly);
        const QByteArray bytes = ok ? f.readAll() : QByteArray();
        // readAll can return part of a file after a read error without saying so; only the file's
        // error state tells.
        ok = ok && f.error() == QFile::NoError;
        if (ok && format == 1) {
            ok = uRtfText::ReadRtf(bytes, *Document());
        } else if (ok) {
            if (format == 3)
                ShowStatus(QStringLiteral("Перекодировка файла..."));
            QString text;
            ok = DecodePlainText(bytes, format, text);
            if (ok)
                ctRichEdit->setPlainText(text);
        }
        // Drops whatever a failed read left behind, so that no part of a file stands in the window
        // as if it were the whole.
        if (!ok)
            Document()->clear();
        Document()->setModified(false);
        // Without this, Undo could step back past the load.
        Document()->clearUndoRedoStacks();
        FLoading = false;
    }
    if (!ok) {
        ShowStatus(QString());
        ShowMessageBox(QStringLiteral("Не могу открыть файл!"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
        FileName.clear();
        setProperty("FileName", FileName);
        Format = -1;
        return false;
    }
    ShowStatus(QStringLiteral("Файл загружен"));
    FileName = name;
    setProperty("FileName", FileName);
    Format = format;
    Modified = false;
    // A new text keeps the title it was created with; Save As later offers that title as the file
    // name.
    if (!name.isEmpty())
        setWindowTitle(QFileInfo(name).fileName());
    return true;
}

// Writes the document in format 1 to 3, or with format 4 the given text as Windows-1251 instead of
// the document. Returns false with the reason in error (which may be null) and then leaves Format
// and Modified as they were, which is how callers see that the text is still unsaved.
bool TTextEditorForm::SaveText(const QString& name, int format, const QString& text, QString* error)
{
    QByteArray bytes;
    if (format == 1) {
        bytes = uRtfText::WriteRtf(*Document());
    } else if (format == 2 || format == 3) {
        // Lines end with CR LF; line breaks inside a paragraph are lines of their own.
        QString plain = Document()->toPlainText();
        plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = format == 3 ? StrToOem(plain) : StrToWin1251(plain);
    } else if (format == 4) {
        bytes = StrToWin1251(text);
    } else {
        if (error)
            *error = QStringLiteral("неизвестный формат файла");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit. After a failed
    // open, short write or failed commit the previous file is still there unchanged.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Format 4 writes a text passed by the caller, so it says nothing about how the window's own
    // document is to be saved.
    if (format != 4)
        Format = format;
    Modified = false;
    Document()->setModified(false);
    return true;
}

// A text without a name goes through Save As. If Format is not 1 to 3, the extension decides:
// FormatOf(0, "a.txt") gives 2 and FormatOf(0, "a.rtf") gives 1.
void TTextEditorForm::cmdFileSaveExecute()
{
    if (FileName.isEmpty()) {
        cmdFileSaveAsExecute();
        return;
    }
    QString error;
    const int format = Format >= 1 && Format <= 3 ? Format : FormatOf(0, FileName);
    if (!SaveText(FileName, format, QString(), &error))
        ShowSaveFailure(FileName, error);
}

void TTextEditorForm::cmdFileSaveAsExecute()
{
    QString name = windowTitle();
    // Formats and save filters share their numbers, so the current format preselects its own
    // filter.
    int filterIndex = Format >= 1 && Format <= 3 ? Format : 1;
    const QString folder = property("InitialDir").toString();
    // With the hook the file is tried once, without the repeat that the dialog offers after a
    // failure.
    if (ChooseSaveFileHook) {
        if (!ChooseSaveFileHook(name, filterIndex, folder))
            return;
        ctSaveDialogCanClose(name, filterIndex);
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Сохранить как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::ReadOnly, false);
    QStringList filters;
    // The filter string alternates captions and masks, so the loop takes two parts at a time:
    // "Файлы RTF|*.rtf" becomes "Файлы RTF (*.rtf)", the form Qt expects.
    const QStringList parts = SaveFilter().split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(filterIndex - 1));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(name);
    // The dialog stays open while the chosen file cannot be written.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Both text filters have the mask *.txt, so the format is found by the whole filter string
        // and not by the mask. A filter that isn't in the list gives -1 + 1 = 0 and is taken as 1,
        // RTF.
        const int index = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (ctSaveDialogCanClose(dialog.selectedFiles().first(), index > 0 ? index : 1))
            return;
    }
}

// Saves under the chosen name and, when that worked, makes it the window's file. False tells the
// dialog loop to ask again.
bool TTextEditorForm::ctSaveDialogCanClose(const QString& chosen, int filterIndex)
{
    if (filterIndex < 1 || filterIndex > 3)
        filterIndex = 1;
    QString name = chosen;
    // Only a name without an extension gets one: "report" becomes "report.rtf" for filter 1 and
    // "report.txt" for 2 or 3. A typed extension stays, and the filter, not the extension, decides
    // what is written.
    if (QFileInfo(name).suffix().isEmpty())
        name += filterIndex == 1 ? QStringLiteral(".rtf") : QStringLiteral(".txt");
    QString error;
    if (!SaveText(name, filterIndex, QString(), &error)) {
        ShowSaveFailure(name, error);
        return false;
    }
    // read is false: the window already holds the text, and only the name, title, format and font
    // are taken over. Reading it back would throw away the undo history.
    LoadText(name, filterIndex, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TTextEditorForm::ApplyCharFormat(const std::function<void(QTextCharFormat&)>& change)
{
    // The format starts empty and holds just the property that change sets, so merging it leaves
    // font, size and the other attributes of mixed text alone.
    QTextCharFormat f;
    change(f);
    QTextCursor c = ctRichEdit->textCursor();
    // Without a selection the word at the cursor is changed. textCursor() returns a copy, so
    // selecting the word there doesn't move the cursor or show a selection in the editor.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Also sets the format for what is typed next, which the merge into existing text alone would
    // not do when the cursor stands in no word.
    ctRichEdit->mergeCurrentCharFormat(f);
    UpdateFormatActions();
}

void TTextEditorForm::SetAlignment(Qt::Alignment alignment)
{
    ctRichEdit->setAlignment(alignment);
    UpdateFormatActions();
}

// Copies the state at the cursor into the checks of the actions. It runs after each formatting
// command and on cursor moves, and may do so freely because setChecked does not emit triggered.
void TTextEditorForm::UpdateFormatActions()
{
    const QTextCharFormat f = ctRichEdit->currentCharFormat();
    // Weights from DemiBold up count as bold, so fonts chosen with a weight between the two that
    // the button sets still show a sensible state.
    cmdRichEditBold->setChecked(f.fontWeight() >= QFont::DemiBold);
    cmdRichEditItalic->setChecked(f.fontItalic());
    cmdRichEditUnderline->setChecked(f.fontUnderline());
    cmdRichEditStrikeOut->setChecked(f.fontStrikeOut());
    const Qt::Alignment a = ctRichEdit->alignment() & Qt::AlignHorizontal_Mask;
    // Left is the fallback: anything that is neither centred nor right, justified text included,
    // shows as left.
    cmdRichEditAlignLeft->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    cmdRichEditAlignCenter->setChecked(a & Qt::AlignHCenter);
    cmdRichEditAlignRight->setChecked(a & Qt::AlignRight);
    cmdRichEditBullets->setChecked(ctRichEdit->textCursor().currentList() != nullptr);
    // Formatting is kept only by a rich text.
    for (QAction* a2 : {cmdRichEditAlignLeft, cmdRichEditAlignCenter, cmdRichEditAlignRight, cmdRichEditBullets,
                        cmdRichEditBold, cmdRichEditItalic, cmdRichEditUnderline, cmdRichEditStrikeOut, cmdFontEdit})
        a2->setEnabled(Format == 1);
}

// Switches bullets off when the cursor's paragraph is in a list, else on. The edit block makes the
// whole change one undo step, however many paragraphs it covers.
void TTextEditorForm::cmdRichEditBulletsExecute()
{
    QTextCursor c = ctRichEdit->textCursor();
    c.beginEditBlock();
    if (QTextList* list = c.currentList()) {
        // Every selected paragraph leaves its list.
        const int end = c.selectionEnd();
        // Goes by paragraph starts, including one that lies exactly at the selection's end: with
        // paragraphs at 0, 6 and 12, a selection from 3 to 12 handles all three. Each paragraph is
        // asked for its own list, since the selection may span several lists or plain paragraphs
        // between them.
        QTextBlock b = ctRichEdit->document()->findBlock(c.selectionStart());
        while (b.isValid() && b.position() <= end) {
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = bc.blockFormat();
                // QTextList::remove leaves the list's indent on the paragraph, so it is set to 0
                // to bring the text back to the margin. The format is read after the removal; an
                // earlier copy would still carry the list and put the paragraph back into it.
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            b = b.next();
        }
        Q_UNUSED(list);
    } else {
        c.createList(QTextListFormat::ListDisc);
    }
    c.endEditBlock();
    UpdateFormatActions();
}

// Applies the chosen font to the selection and to what is typed next. Unlike ApplyCharFormat it
// doesn't reach for the word under the cursor when nothing is selected.
void TTextEditorForm::cmdFontEditExecute()
{
    QFont font = ctRichEdit->currentCharFormat().font();
    bool ok = false;
    if (FontDialogHook) {
        ok = FontDialogHook(font);
    } else {
        font = QFontDialog::getFont(&ok, font, this, QStringLiteral("Шрифт"));
    }
    if (!ok)
        return;
    QTextCharFormat f;
    // FontPropertiesSpecifiedOnly copies just the properties marked as set in the font, which
    // depends on where the font came from. The lines below therefore set family, size, weight and
    // styles explicitly.
    f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    f.setFontFamilies({font.family()});
    // A font sized in pixels reports a point size of -1; 10 points are used then.
    f.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10);
    f.setFontWeight(font.weight());
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    QTextCursor c = ctRichEdit->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(f);
    ctRichEdit->mergeCurrentCharFormat(f);
    UpdateFormatActions();
}

void TTextEditorForm::cmdWordWrapExecute()
{
    // The action has already flipped its check when triggered arrives, so isChecked is the wanted
    // state.
    ctRichEdit->setLineWrapMode(cmdWordWrap->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// ---------------------------------------------------------------------------------------------
// Pages, preview and printing

QTextDocument* TTextEditorForm::PagedDocument(const QSizeF& contentPixels)
{
    // Works on a clone, since giving the editor's own document a page size would paginate it on
    // screen. The form owns the result: the pointer holds until a call with another size or after
    // an edit, or until FPaged is reset. The document margin is 0 because callers have already
    // taken the page margins off contentPixels.
    if (!FPaged || FPagedChange != FChangeCount || FPagedSize != contentPixels) {
        FPaged.reset(Document()->clone());
        FPaged->setDocumentMargin(0);
        FPaged->setPageSize(contentPixels);
        FPagedSize = contentPixels;
        FPagedChange = FChangeCount;
    }
    return FPaged.get();
}

// Draws one page of the preview and returns the number of pages. Without a painter it only counts,
// and a page outside 1 to the count draws the empty sheet. The rectangle is the whole sheet in
// preview pixels, and s is pixels per hundredth of a millimetre: at s = 0.03 a margin of 2000 (20
// mm) takes 60 pixels.
int TTextEditorForm::RenderPage(QPainter* painter, const QRect& rect, double s, int page)
{
    QRect r = rect;
    if (painter) {
        painter->fillRect(r, Qt::white);
        painter->setPen(Qt::black);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    r.adjust(1, 1, -1, -1);
    // The margins in preview pixels.
    QRect m(QPoint(r.left() + int(s * PageMargins.left()), r.top() + int(s * PageMargins.top())),
            QPoint(r.right() - int(s * PageMargins.right()), r.bottom() - int(s * PageMargins.bottom())));
    if (painter) {
        QPen dotted(Qt::white, 1, Qt::DotLine);
        painter->setPen(dotted);
        painter->drawLine(r.left(), m.top(), r.right(), m.top());
        painter->drawLine(r.left(), m.bottom(), r.right(), m.bottom());
        painter->drawLine(m.left(), r.top(), m.left(), r.bottom());
        painter->drawLine(m.right(), r.top(), m.right(), r.bottom());
    }
    m.adjust(2, 2, -2, -2);
    // An empty text has no pages here, and an area used up by the margins can't be laid out; the
    // sizes also guard the divisions below.
    if (Document()->isEmpty() || m.width() <= 0 || m.height() <= 0 || r.width() <= 0 || r.height() <= 0)
        return 0;
    try {
        // The page in screen pixels; the text is laid out there and drawn scaled into the rectangle.
        const int dpi = ScreenDpi();
        const double pageW = std::max(1, TPreviewForm::HundredthsMmToPixels(PageSize.width(), dpi));
        const double pageH = std::max(1, TPreviewForm::HundredthsMmToPixels(PageSize.height(), dpi));
        // Carries the preview's text area over to screen pixels. A page 800 pixels wide shown 400
        // wide gives fx = 2, so an area of 300 is laid out 600 wide and drawn back at scale 0.5.
        // Line breaks thus follow the page and not the zoom, apart from rounding.
        const double fx = pageW / r.width(), fy = pageH / r.height();
        const QSizeF content(m.width() * fx, m.height() * fy);
        QTextDocument* doc = PagedDocument(content);
        const int pages = doc->pageCount();
        if (painter && page >= 1 && page <= pages) {
            painter->save();
            painter->translate(m.topLeft());
            // Takes the smaller ratio so that the text keeps its proportions and stays within a
            // rectangle whose shape differs a little from the page.
            const double scale = std::min(r.width() / pageW, r.height() / pageH);
            painter->scale(scale, scale);
            // The clone is one tall column of pages: with a content height of 900, page 2 starts
            // at 900. The painter's clip is set before the shift and so is in page coordinates,
            // while ctx.clip is in document coordinates.
            const QRectF pageRect(0, (page - 1) * content.height(), content.width(), content.height());
            painter->setClipRect(QRectF(QPointF(0, 0), content));
            painter->translate(0, -pageRect.top());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = pageRect;
            // Text without a colour of its own is drawn in the palette's colour; black keeps a
            // light text colour of the desktop theme off the white page.
            ctx.palette.setColor(QPalette::Text, Qt::black);
            doc->documentLayout()->draw(painter, ctx);
            painter->restore();
        }
        return pages;
    } catch (const std::exception&) {
        return 0;
    }
}

// Prints the whole text and returns true when the job was finished. False covers a cancelled
// dialog as well as failures; failures show their own message, a cancel shows none.
bool TTextEditorForm::PrintText(const QString& title, bool ask)
{
    QPrinter printer(QPrinter::HighResolution);
    // PageSize and PageMargins are in hundredths of a millimetre, so 21000 becomes 210 mm. This is
    // only the start value: the layout is read back from the printer below, after the dialog may
    // have changed it.
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(PageSize.width() / 100.0, PageSize.height() / 100.0), QPageSize::Millimeter),
        QPageLayout::Portrait,
        QMarginsF(PageMargins.left() / 100.0, PageMargins.top() / 100.0, PageMargins.right() / 100.0,
                  PageMargins.bottom() / 100.0),
        QPageLayout::Millimeter));
    if (ask) {
        bool accepted;
        if (PrintDialogHook) {
            accepted = PrintDialogHook(printer);
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setWindowTitle(QStringLiteral("Печать"));
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
    }
    // Only native output needs an installed printer; a PDF file chosen in the dialog can be
    // written without one.
    if (printer.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::availablePrinters().isEmpty()) {
        ShowMessageBox(QStringLiteral("В системе не установлен принтер."), QStringLiteral("Печать"), MB_OK | MB_ICONWARNING);
        return false;
    }
    printer.setDocName(title);
    // The text laid out on the page's printable area in screen pixels, drawn scaled to the printer.
    const int dpi = ScreenDpi();
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // Printable millimetres to screen pixels: 254 mm at 96 dpi are 960. QPrinter puts its origin
    // at the corner of the printable area by default, so the margins are not added when drawing.
    const QSizeF content(paint.width() * dpi / 25.4, paint.height() * dpi / 25.4);
    QTextDocument* doc = PagedDocument(content);
    const int pages = doc->pageCount();
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessageBox(QStringLiteral("Не удалось начать печать на принтере ") + printer.printerName() + QLatin1Char('.'),
                       QStringLiteral("Печать"), MB_OK | MB_ICONERROR);
        return false;
    }
    // From screen to printer pixels: a 600 dpi printer and a 96 dpi layout give 6.25.
    const double scale = double(printer.resolution()) / dpi;
    for (int page = 1; page <= std::max(1, pages); ++page) {
        // The printer starts on the first page by itself, so newPage is called just between pages;
        // calling it for page 1 would put out a blank sheet. The painter's state is saved per page
        // so that the scale and shift don't add up.
        if (page > 1 && !printer.newPage())
            break;
        painter.save();
        painter.scale(scale, scale);
        const QRectF pageRect(0, (page - 1) * content.height(), content.width(), content.height());
        painter.setClipRect(QRectF(QPointF(0, 0), content));
        painter.translate(0, -pageRect.top());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = pageRect;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    // Ending the painter completes the job, so errors may show up only now; the printer state is
    // checked after it for that reason. The laid-out copy is dropped, and doc must not be used
    // past this point.
    const bool ok = painter.end();
    FPaged.reset();
    if (!ok || printer.printerState() == QPrinter::Error) {
        ShowMessageBox(QStringLiteral("Не удалось напечатать текст."), QStringLiteral("Печать"), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TTextEditorForm::cmdPrintExecute()
{
    PrintText(FileName, true);
}

void TTextEditorForm::cmdPrintPreviewExecute()
{
    // The source lives on the stack and refers to this window, so the preview must be done with it
    // when the call returns.
    TTextPreviewSource source(*this);
    const int result = PreviewHook ? PreviewHook(source) : ShowTextPreview(source, this);
    // The laid-out copy of the text is not kept past the preview.
    FPaged.reset();
    // Result 1 means that printing was asked for in the preview. The usual print dialog still
    // follows, since cmdPrintExecute prints with ask set.
    if (result == 1)
        cmdPrintExecute();
}

// Edits the page size and margins used by preview and printing; the preview calls it too, through
// its source. A cancel leaves the values as they were.
void TTextEditorForm::cmdPrintPageSetupExecute()
{
    // The orientation is contained in the size, a landscape A4 being 29700 by 21000, so the layout
    // is given as Portrait and not turned a second time. Minimum margins of 0 let the stored
    // margins through unchanged.
    QPageLayout layout(QPageSize(QSizeF(PageSize.width() / 100.0, PageSize.height() / 100.0), QPageSize::Millimeter),
                       QPageLayout::Portrait,
                       QMarginsF(PageMargins.left() / 100.0, PageMargins.top() / 100.0, PageMargins.right() / 100.0,
                                 PageMargins.bottom() / 100.0),
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    bool accepted;
    if (PageSetupHook) {
        accepted = PageSetupHook(layout);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, this);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            layout = printer.pageLayout();
    }
    if (!accepted)
        return;
    // fullRect has the orientation applied: A4 set to landscape comes back as 297 by 210 mm, is
    // stored as 29700 by 21000 and makes Landscape true. Rounding instead of truncating keeps a
    // value such as 29699.99 from losing a hundredth.
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageSize = QSize(int(std::lround(size.width() * 100)), int(std::lround(size.height() * 100)));
    PageMargins = QMargins(int(std::lround(margins.left() * 100)), int(std::lround(margins.top() * 100)),
                           int(std::lround(margins.right() * 100)), int(std::lround(margins.bottom() * 100)));
    Landscape = PageSize.height() < PageSize.width();
}

// ---------------------------------------------------------------------------------------------
// Closing and keys

bool TTextEditorForm::FormCloseQuery()
{
    // The base class may refuse first, and then the user isn't asked about saving at all.
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    return AskToSaveChanges(Modified, [this] {
        cmdFileSaveExecute();
        // A text that could not be written (or whose Save As was cancelled) keeps the window open.
        return !Modified;
    });
}

// Esc in the editor closes the window. The key is reported as handled, so the editor doesn't get
// it after close().
bool TTextEditorForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctRichEdit && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

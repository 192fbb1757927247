#pragma once
// TTextEditorForm: the MDI window of one text document: a rich text (RTF), a Windows text
// (windows-1251) or a DOS text (cp866, converted in memory). The main window opens it for a new
// text and for opened ".rtf" and ".txt" files and reaches its file commands by its tag 800000
// and the slot names "cmdFileSaveExecute", "cmdFileSaveAsExecute", "cmdPrintPreviewExecute",
// "cmdPrintExecute" and "cmdPrintPageSetupExecute". It prints and previews its own pages, laid
// out on the page of its page set-up.

#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QMargins>
#include <QSize>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPageLayout;
class QPainter;
class QPrinter;
class QFont;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class TPreviewSource;

class TTextEditorForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    explicit TTextEditorForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TTextEditorForm() override;

    // Registers the window with the MDI form factory under "TTextEditorForm". A window whose
    // file cannot be read is not created (the user has been told).
    static void Register();

    // ---- controls ----
    QTextEdit* ctRichEdit = nullptr;
    QWidget* ctTMPPanel = nullptr;
    QMenu* ctMenuFile = nullptr;     // "Файл"
    QMenu* ctPopupMenu = nullptr;

    QAction* cmdEditCut = nullptr;
    QAction* cmdEditCopy = nullptr;
    QAction* cmdEditPaste = nullptr;
    QAction* cmdEditUndo = nullptr;
    QAction* cmdEditDelete = nullptr;
    QAction* cmdRichEditAlignLeft = nullptr;
    QAction* cmdRichEditAlignCenter = nullptr;
    QAction* cmdRichEditAlignRight = nullptr;
    QAction* cmdRichEditBullets = nullptr;
    QAction* cmdRichEditBold = nullptr;
    QAction* cmdRichEditItalic = nullptr;
    QAction* cmdRichEditUnderline = nullptr;
    QAction* cmdRichEditStrikeOut = nullptr;
    QAction* cmdFontEdit = nullptr;
    QAction* cmdWordWrap = nullptr;
    QAction* cmdFileSave = nullptr;
    QAction* cmdFileSaveAs = nullptr;
    QAction* cmdPrint = nullptr;
    QAction* cmdPrintPreview = nullptr;
    QAction* cmdPrintPageSetup = nullptr;

    // ---- state ----
    int Format = 1;                  // 1 rich text, 2 Windows text, 3 DOS text; -1 after a failed load
    bool Modified = false;
    bool Landscape = false;
    bool LoadFailed = false;         // the file given at creation could not be read
    // The page set-up in hundredths of a millimetre.
    QSize PageSize{21000, 29700};
    QMargins PageMargins{1000, 1000, 1000, 1000};

    QTextDocument* Document() const;

    // The save dialog's filter text.
    static QString SaveFilter();
    // The text format a window opens in: from the filter index of the main window's open
    // dialog (negative after "Новый") and, for a file, its extension.
    static int FormatOf(int filterIndex, const QString& fileName);

    // Reads a file (when read is true and the name is not empty) in a format and makes it the
    // window's file; false after the message "Не могу открыть файл!".
    bool LoadText(const QString& name, int format, bool read);
    // Writes the text in a format (4: the given text as it is); false when it could not be
    // written (the reason in *error).
    bool SaveText(const QString& name, int format, const QString& text = QString(), QString* error = nullptr);
    // The save dialog's closing with a chosen name and filter index: the file is written and
    // becomes the window's; false (after the message) when it could not be written.
    bool ctSaveDialogCanClose(const QString& chosen, int filterIndex);

    // Draws page n (1-based) of the text into rect (painter nullptr: only counts) at s preview
    // pixels per hundredth of a millimetre; returns the number of pages (0 for an empty text).
    int RenderPage(QPainter* painter, const QRect& rect, double pixelsPerHmm, int page);
    // Prints the whole text (asking with the print dialog when ask is true); false when
    // cancelled or failed (failures are told).
    bool PrintText(const QString& title, bool ask);

    bool FormCloseQuery() override;

    // Seams of the modal dialogs (tests install their own): Save As (false when cancelled), the
    // preview (its modal result), the print dialog (false when cancelled), the page set-up
    // (false when cancelled) and the font dialog (false when cancelled).
    using TChooseSaveFile = std::function<bool(QString& fileName, int& filterIndex, const QString& folder)>;
    static TChooseSaveFile ChooseSaveFileHook;
    static std::function<int(TPreviewSource&)> PreviewHook;
    static std::function<bool(QPrinter&)> PrintDialogHook;
    static std::function<bool(QPageLayout&)> PageSetupHook;
    static std::function<bool(QFont&)> FontDialogHook;

public slots:
    void cmdFileSaveExecute();
    void cmdFileSaveAsExecute();
    void cmdPrintExecute();
    void cmdPrintPreviewExecute();
    void cmdPrintPageSetupExecute();
    void cmdFontEditExecute();
    void cmdRichEditBulletsExecute();
    void cmdWordWrapExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* AddAction(const char* name, const QString& caption, const QString& shortcut, const char* icon);
    void BuildActions();
    void SetAlignment(Qt::Alignment alignment);
    void ApplyCharFormat(const std::function<void(QTextCharFormat&)>& change);
    void UpdateFormatActions();
    // A copy of the text laid out on pages of the given content size (screen pixels), kept
    // until the text or the size changes.
    QTextDocument* PagedDocument(const QSizeF& contentPixels);

    std::unique_ptr<QTextDocument> FPaged;
    QSizeF FPagedSize;
    quint64 FPagedChange = 0;
    quint64 FChangeCount = 0;
    bool FLoading = false;
};

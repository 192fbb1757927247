#pragma once
// TQuickStartForm: "Быстрое освоение 'Дебетон +'", a small help browser for new users. Its pages
// are readable HTML files in the folder "QuickStart" beside the program: the contents on the left,
// the page on the right. A link that names an object of the system (a reference book, a journal, a
// document, a report...) opens that object's help page instead. The user chooses the text size
// (kept in the user's options and written into a style sheet in the user's folder) and whether the
// page opens at every start.

#include "shell/mdi/uCustomMDIForm.h"

#include <QUrl>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSplitter;
class QTextBrowser;

class TQuickStartForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TQuickStartForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                    const QString& pagesFolder, QWidget* parent = nullptr);
    ~TQuickStartForm() override;

    QTextBrowser* ctWBLeft = nullptr;
    QTextBrowser* ctWBRight = nullptr;
    QSplitter* ctSplitter = nullptr;
    QLabel* ctStatusBar = nullptr;
    QComboBox* ctComboBoxURL = nullptr;
    QComboBox* ctComboBoxFontSize = nullptr;
    QCheckBox* ctCheckBoxShowOnStart = nullptr;
    QPushButton* ctDnButtonClose = nullptr;
    QAction* cmdPrint = nullptr;
    QAction* cmdFind = nullptr;
    QAction* cmdClearCache = nullptr;
    QAction* cmdShowSource = nullptr;
    QAction* cmdFormClose = nullptr;

    QString PagesFolder;
    // Set only while the window starts its first pages.
    bool InitialLoad = false;

    // The size keyword of an item of the size list and back ("Самый крупный" 0 "xx-large" ... "Самый
    // мелкий" 4 "larger"); an unknown keyword selects 2, an unknown item gives "large".
    static QString SizeKeyword(int item);
    static int SizeItem(const QString& keyword);
    // The four lines of the style sheet for a size keyword and a font family.
    static QString StyleSheetText(const QString& keyword, const QString& fontFamily);
    // The style sheet's file: "style.css" in the user's folder.
    static QString StyleSheetFile();
    // The object key a page address names ("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"; for a document the text after
    // "ДОКУМЕНТ" and its separator); empty when it names none.
    static QString ObjectKeyOf(const QString& address);

    // Navigation of the contents (the page on the right follows; the contents stay) and of the page.
    void ctWBLeftBeforeNavigate2(const QUrl& url);
    void ctWBRightBeforeNavigate2(const QUrl& url);
    // The address entered into the history (ten at most, the newest first once full).
    void ctWBRightNavigateComplete2();
    void ctComboBoxFontSizeChange();
    void ctCheckBoxShowOnStartClick();
    void cmdPrintExecute();
    // Finds the text in the page from the cursor on (wrapping to the start); false when absent.
    bool FindText(const QString& text);
    void cmdFindExecute();
    void cmdShowSourceExecute();
    void cmdClearCacheExecute();

    // Tests answer in place of the print dialog, the find prompt, the help viewer and the browser.
    static std::function<bool(QPrinter&)> PrintDialogHook;
    static std::function<QString()> FindTextHook;
    static std::function<void(int helpContext)> HelpHook;
    static std::function<bool(const QUrl&)> OpenExternalHook;

    static void Register();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool WriteStyleSheet(const QString& keyword);
    void ApplyStyleSheet();
    void SetUserOption(const QString& key, const QString& value);
};

// Opens the quick-start window for the pages named by the library name ("QuickStart.dll": the
// folder "QuickStart" beside the program); the write right of
// "СЕРВИС.ПРОВЕРКА_СОСТОЯНИЯ_СПРАВОЧНИКОВ" is needed, and an open window is brought to the front.
// A missing folder is said to the user.
void ShowQuickStart(const QString& libraryFile);

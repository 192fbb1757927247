/*
 * Shows a local HTML manual in two panes, the contents on the left and the chosen page on the
 * right. Clicked links from both panes and typed addresses end in one handler of the right pane,
 * which sorts them into program objects with a help context, local pages and web pages for the
 * desktop's browser. The text size is kept as a keyword in the user's options, written into a
 * style sheet file and then applied to both panes, in that order. The opening function first
 * checks the pages, the access and an already open window; only then is the form built.
 */
#include "service/settings/uQuickStartForm.h"

#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "core/util/uWindowNames.h"
#include "core/data/uDnDataSet.h"
#include "reports/workbook/uTextEditorForm.h"
#include "service/settings/uBottomButtons.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uUsers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace uQuickStartForm {

// One index serves this table, kPoints and the items of the size box, so the three must keep the
// same order and length: item 0 is "xx-large" and 18 points. The bounds checks have the length 5
// written out.
const char* const kSizes[] = {"xx-large", "x-large", "large", "medium", "larger"};
// The text size in points that stands for each keyword in the page view (the view takes the size
// from here, the colours and the font from the style sheet).
const int kPoints[] = {18, 14, 12, 10, 12};

// Order matters: ObjectKeyOf takes the first word of this list that occurs at all, not the one
// standing first in the address. With both "ЖУРНАЛ" and "ОТЧЕТ" present, "ЖУРНАЛ" wins wherever it
// stands.
const char* const kObjectWords[] = {"ЖУРНАЛ", "СЕРВИС", "ОБРАБОТКА", "СПРАВОЧНИК", "ОТЧЕТ", "РЕГИСТР", "ДОКУМЕНТ"};

// Falls back step by step: the shell's user font, then the console's font, then the application's,
// so a family is found even without a console.
QString UserFontFamily()
{
    if (ShellServices()->UserFont)
        return ShellServices()->UserFont->family();
    if (TAppConsole* console = AppConsole())
        return console->AppFont().family();
    return QApplication::font().family();
}

}  // namespace uQuickStartForm

using namespace uQuickStartForm;

// Static, so a hook once set serves all windows of this class until it is reset. While empty, the
// real dialog, help or browser is used.
std::function<bool(QPrinter&)> TQuickStartForm::PrintDialogHook;
std::function<QString()> TQuickStartForm::FindTextHook;
std::function<void(int)> TQuickStartForm::HelpHook;
std::function<bool(const QUrl&)> TQuickStartForm::OpenExternalHook;

// An index outside 0 to 4, such as the -1 of a box without a current item, gives "large", matching
// the default item 2 of SizeItem.
QString TQuickStartForm::SizeKeyword(int item)
{
    return item >= 0 && item < 5 ? QString::fromLatin1(kSizes[item]) : QStringLiteral("large");
}

// The reverse of SizeKeyword. Surrounding blanks are ignored but case counts; an empty or unknown
// keyword gives item 2.
int TQuickStartForm::SizeItem(const QString& keyword)
{
    for (int i = 0; i < 5; ++i)
        if (keyword.trimmed() == QLatin1String(kSizes[i]))
            return i;
    return 2;
}

// ApplyStyleSheet later cuts the size out by searching for "font-size:" up to the next semicolon,
// so that form must be kept here.
QString TQuickStartForm::StyleSheetText(const QString& keyword, const QString& fontFamily)
{
    return QStringLiteral("A:link {BACKGROUND: none transparent scroll repeat 0% 0%; COLOR: #0000ff; TEXT-DECORATION: underline;}\r\n"
                          "A:visited {BACKGROUND: none transparent scroll repeat 0% 0%; COLOR: #008000; TEXT-DECORATION: underline;}\r\n"
                          "A:hover {BACKGROUND: none transparent scroll repeat 0% 0%; COLOR: #1E90FF; TEXT-DECORATION: underline;}\r\n"
                          "font, body, table{ font-size:")
           + keyword + QStringLiteral("; font-family:") + fontFamily + QStringLiteral(";background-color:#ffffE9;}\r\n");
}

QString TQuickStartForm::StyleSheetFile()
{
    QString folder = ShellServices()->UserFolder();
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("style.css"));
}

QString TQuickStartForm::ObjectKeyOf(const QString& address)
{
    const QString text = QUrl::fromPercentEncoding(address.toUtf8());
    for (const char* word : kObjectWords) {
        const QString w = QString::fromUtf8(word);
        const qsizetype at = text.indexOf(w);
        if (at < 0)
            continue;
        // For a document the word itself is dropped: 8 letters and one separator make 9, so
        // "ДОКУМЕНТ.СЧЕТ" gives "СЧЕТ". With nothing after the separator the key is empty and the
        // address counts as no object.
        if (w == QStringLiteral("ДОКУМЕНТ"))
            return text.mid(at + 9);
        return text.mid(at);
    }
    return {};
}

TQuickStartForm::TQuickStartForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                 const QString& pagesFolder, QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("QuickStartForm"), QString(), 0, parent)
    , PagesFolder(pagesFolder)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QVBoxLayout(ctPanelMain);
    body->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    ctComboBoxURL = new QComboBox(ctPanelMain);
    ctComboBoxURL->setObjectName(QStringLiteral("ctComboBoxURL"));
    ctComboBoxURL->setEditable(true);
    // The box must not add typed text by itself; ctWBRightNavigateComplete2 keeps the list.
    ctComboBoxURL->setInsertPolicy(QComboBox::NoInsert);
    ctComboBoxURL->setEditText(QStringLiteral("http://"));
    // Lets eventFilter see Return in the address field.
    ctComboBoxURL->lineEdit()->installEventFilter(this);
    ctComboBoxFontSize = new QComboBox(ctPanelMain);
    ctComboBoxFontSize->setObjectName(QStringLiteral("ctComboBoxFontSize"));
    ctComboBoxFontSize->addItems({QStringLiteral("Самый крупный"), QStringLiteral("Крупный"), QStringLiteral("Средний"),
                                  QStringLiteral("Мелкий"), QStringLiteral("Самый мелкий")});
    ctComboBoxFontSize->setCurrentIndex(2);
    bar->addWidget(new QLabel(QStringLiteral("Адрес:"), ctPanelMain));
    bar->addWidget(ctComboBoxURL, 1);
    bar->addWidget(new QLabel(QStringLiteral("Размер шрифта:"), ctPanelMain));
    bar->addWidget(ctComboBoxFontSize);
    body->addLayout(bar);
    ctSplitter = new QSplitter(ctPanelMain);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctWBLeft = new QTextBrowser(ctSplitter);
    ctWBLeft->setObjectName(QStringLiteral("ctWBLeft"));
    ctWBRight = new QTextBrowser(ctSplitter);
    ctWBRight->setObjectName(QStringLiteral("ctWBRight"));
    // With its own link opening on, a pane would load the target itself and bypass the handlers
    // connected to anchorClicked below.
    for (QTextBrowser* b : {ctWBLeft, ctWBRight})
        b->setOpenLinks(false);
    ctSplitter->setStretchFactor(0, 1);
    ctSplitter->setStretchFactor(1, 3);
    ctSplitter->setSizes({200, 560});
    body->addWidget(ctSplitter, 1);
    ctStatusBar = new QLabel(ctPanelMain);
    ctStatusBar->setObjectName(QStringLiteral("ctStatusBar"));
    body->addWidget(ctStatusBar);

    cmdPrint = AddWindowAction(this, "cmdPrint", QStringLiteral("Печать"), QStringLiteral("Ctrl+P"), "PRINT");
    cmdFind = AddWindowAction(this, "cmdFind", QStringLiteral("Найти"), QStringLiteral("Ctrl+F"), "FIND");
    cmdClearCache = AddWindowAction(this, "cmdClearCache", QStringLiteral("Очистить кэш"), QString(), "DELETE");
    cmdShowSource = AddWindowAction(this, "cmdShowSource", QStringLiteral("Просмотр кода"), QString(), "TEXT");
    cmdFormClose = AddWindowAction(this, "cmdFormClose", QStringLiteral("Закрыть"), QString(), "EXIT");
    if (QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"))) {
        for (QAction* a : {cmdPrint, cmdFind, cmdClearCache, cmdShowSource})
            menu->addAction(a);
        menu->addSeparator();
        menu->addAction(cmdFormClose);
    }
    for (QTextBrowser* b : {ctWBLeft, ctWBRight}) {
        // The context menu is built from the actions added to the pane, in place of the browser's
        // standard menu.
        b->setContextMenuPolicy(Qt::ActionsContextMenu);
        b->addActions({cmdPrint, cmdFind, cmdClearCache, cmdShowSource, cmdFormClose});
    }
    ctCheckBoxShowOnStart = new QCheckBox(QStringLiteral("Показывать при запуске"), ctPanelBottom);
    ctCheckBoxShowOnStart->setObjectName(QStringLiteral("ctCheckBoxShowOnStart"));
    ctCheckBoxShowOnStart->setChecked(true);
    // A widget takes only one layout, so a new one is made just when the panel has none.
    if (!ctPanelBottom->layout())
        new QHBoxLayout(ctPanelBottom);
    ctPanelBottom->layout()->addWidget(ctCheckBoxShowOnStart);
    ctDnButtonClose = AddBottomButton(this, "ctDnButtonClose", QStringLiteral("Закрыть"), cmdFormClose);

    connect(cmdPrint, &QAction::triggered, this, &TQuickStartForm::cmdPrintExecute);
    connect(cmdFind, &QAction::triggered, this, &TQuickStartForm::cmdFindExecute);
    connect(cmdClearCache, &QAction::triggered, this, &TQuickStartForm::cmdClearCacheExecute);
    connect(cmdShowSource, &QAction::triggered, this, &TQuickStartForm::cmdShowSourceExecute);
    connect(cmdFormClose, &QAction::triggered, this, &QWidget::close);
    connect(ctWBLeft, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { ctWBLeftBeforeNavigate2(ctWBLeft->source().resolved(link)); });
    connect(ctWBRight, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { ctWBRightBeforeNavigate2(ctWBRight->source().resolved(link)); });
    // activated and clicked fire for the user's actions only, so setting the box and the check
    // mark from the stored options below does not write them back.
    connect(ctComboBoxFontSize, QOverload<int>::of(&QComboBox::activated), this, [this] { ctComboBoxFontSizeChange(); });
    connect(ctCheckBoxShowOnStart, &QCheckBox::clicked, this, &TQuickStartForm::ctCheckBoxShowOnStartClick);

    // The size the user chose last, its style sheet written anew.
    TAppConsole* console = AppConsole();
    // Without a console the keyword is empty and item 2, "large", is used.
    const QString keyword = console ? console->UserOptionByKey(QStringLiteral("_QSSIZE_")).toString().trimmed() : QString();
    const int item = SizeItem(keyword);
    // The file has to be written and the box set before ApplyStyleSheet, which reads the style
    // from the one and the point size from the other.
    WriteStyleSheet(SizeKeyword(item));
    ctComboBoxFontSize->setCurrentIndex(item);
    ApplyStyleSheet();
    // Only a stored "1" ticks the box; a missing option or a missing console clears it.
    ctCheckBoxShowOnStart->setChecked(console && console->UserOptionByKey(QStringLiteral("_SHQSTART_")).toString().trimmed()
                                                     == QLatin1String("1"));
    // With no stored geometry the window is fitted to the main panel and then widened to at least
    // 820 by 520.
    if (!LoadFormSettings()) {
        FitToMainPanel();
        resize(qMax(width(), 820), qMax(height(), 520));
    }
    // The contents on the left, the first page on the right.
    const QUrl contents = QUrl::fromLocalFile(QDir(PagesFolder).filePath(QStringLiteral("index.html")));
    // While this is set the left handler loads its own pane. Without it the contents would be
    // passed to the right pane and the left one would stay empty.
    InitialLoad = true;
    ctComboBoxURL->setEditText(contents.toString());
    ctWBLeftBeforeNavigate2(contents);
    ctWBRightBeforeNavigate2(QUrl::fromLocalFile(QDir(PagesFolder).filePath(QStringLiteral("a10.html"))));
    InitialLoad = false;
}

TQuickStartForm::~TQuickStartForm()
{
    // The child widgets still exist at this point; they are destroyed later, in the base class
    // destructors.
    SaveFormSettings();
}

bool TQuickStartForm::WriteStyleSheet(const QString& keyword)
{
    const QString file = StyleSheetFile();
    QFile::remove(file);
    QSaveFile out(file);
    const QByteArray text = StyleSheetText(keyword, UserFontFamily()).toUtf8();
    // QSaveFile puts the text under its final name only at commit, so opening, a complete write
    // and the commit must all succeed. Both callers go on to ApplyStyleSheet whatever the result.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        ShowMessageBox(QStringLiteral("Невозможно создать файл стиля!"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    return true;
}

// Reads the style sheet back from the file and gives it to both panes with the font. If the file
// can't be opened the style is empty, but the font is still set.
void TQuickStartForm::ApplyStyleSheet()
{
    QFile file(StyleSheetFile());
    QString css;
    if (file.open(QIODevice::ReadOnly))
        css = QString::fromUtf8(file.readAll());
    // A size in the style sheet would override the default font's points set below.
    // "font-size:large; font-family:Arial;" keeps only its font-family part.
    css.remove(QRegularExpression(QStringLiteral("font-size:[^;]*;")));
    const int item = ctComboBoxFontSize->currentIndex();
    for (QTextBrowser* b : {ctWBLeft, ctWBRight}) {
        b->document()->setDefaultStyleSheet(css);
        QFont font = b->document()->defaultFont();
        font.setFamily(UserFontFamily());
        font.setPointSize(kPoints[item >= 0 && item < 5 ? item : 2]);
        b->document()->setDefaultFont(font);
        // A default style sheet affects only HTML loaded after it is set, so a page already shown
        // is read again. During construction the panes are still empty and this is skipped.
        if (!b->source().isEmpty())
            b->reload();
    }
}

// Stores one option of the current user. A loaded users object takes precedence; otherwise the
// console's user record is edited directly. With neither at hand, or when the record can't be
// edited, the value is not stored and no message appears.
void TQuickStartForm::SetUserOption(const QString& key, const QString& value)
{
    if (TUsers* users = ShellUsers(); users && !users->IsNotLoaded()) {
        users->SetUserFieldByKey(key, cds::Value(value));
        return;
    }
    TAppConsole* console = AppConsole();
    TDnDataSet* user = console ? console->UserDataSet.data() : nullptr;
    if (!user || !user->Edit())
        return;
    user->SetFieldValue(key, cds::Value(value), true);
    // Updates are applied only after the record has been posted.
    if (user->Post())
        user->ApplyUpdates();
}

// During construction the address is loaded here; afterwards a click in the contents changes the
// right pane instead.
void TQuickStartForm::ctWBLeftBeforeNavigate2(const QUrl& url)
{
    ctComboBoxURL->setEditText(url.toString());
    if (!InitialLoad) {
        // The contents stay; the page on the right goes there.
        ctWBRightBeforeNavigate2(url);
        return;
    }
    ctWBLeft->setSource(url);
}

void TQuickStartForm::ctWBRightBeforeNavigate2(const QUrl& url)
{
    // Tested before the local file case, because a relative object link completed from a local
    // page is itself a file address and would otherwise be loaded as a page.
    const QString key = ObjectKeyOf(url.toString());
    if (!key.isEmpty()) {
        TAppConsole* console = AppConsole();
        const int context = console ? console->HelpContextByKind(key) : 0;
        // 0 stands for no help context, and a missing console gives it too. The status line then
        // names the object and the page stays.
        if (context != 0) {
            if (HelpHook)
                HelpHook(context);
            else if (TAppConsoleForm* main = AppConsoleForm())
                main->cmdHelpExecute(15, quintptr(context), true);
            return;   // the page stays
        }
        ctStatusBar->setText(QStringLiteral("Нет справки по объекту ") + key);
        return;
    }
    // ctWBRightNavigateComplete2 takes the address from this field, so it is set before that call.
    ctComboBoxURL->setEditText(url.toString());
    if (url.isLocalFile()) {
        ctWBRight->setSource(url);
        ctWBRightNavigateComplete2();
        return;
    }
    // Pages outside this help open in the desktop's browser.
    const QString scheme = url.scheme().toLower();
    // An address with another scheme, such as "ftp", changes the address field and nothing else.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const bool opened = OpenExternalHook ? OpenExternalHook(url) : OpenWithDesktop(url);
        if (!opened)
            ShowMessageBox(QStringLiteral("Не удалось открыть страницу ") + url.toString()
                               + QStringLiteral(": на компьютере не найдена программа для просмотра веб-страниц."),
                           QStringLiteral("Внимание!"), MB_ICONWARNING);
    }
}

// Records the address just loaded in the drop-down list, which holds at most ten entries. The same
// page visited twice is listed twice.
void TQuickStartForm::ctWBRightNavigateComplete2()
{
    const QString text = ctComboBoxURL->currentText();
    if (!text.isEmpty()) {
        if (ctComboBoxURL->count() < 10) {
            ctComboBoxURL->addItem(text);
        } else {
            // With the list full, the last entry makes room and the new one goes to the top: A to
            // J followed by K becomes K, A to I.
            ctComboBoxURL->removeItem(ctComboBoxURL->count() - 1);
            ctComboBoxURL->insertItem(0, text);
        }
        // Adding and removing items can change the box's current item and with it the edit text,
        // so the address is put back.
        ctComboBoxURL->setEditText(text);
    }
    ctStatusBar->setText(text);
}

// The keyword, not the index, is stored. The file is rewritten before ApplyStyleSheet reads it.
void TQuickStartForm::ctComboBoxFontSizeChange()
{
    const QString keyword = SizeKeyword(ctComboBoxFontSize->currentIndex());
    SetUserOption(QStringLiteral("_QSSIZE_"), keyword);
    WriteStyleSheet(keyword);
    ApplyStyleSheet();
}

void TQuickStartForm::ctCheckBoxShowOnStartClick()
{
    SetUserOption(QStringLiteral("_SHQSTART_"), ctCheckBoxShowOnStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQuickStartForm::cmdPrintExecute()
{
    QPrinter printer;
    printer.setDocName(ctWBRight->documentTitle());
    // A false from the hook cancels printing just as a rejected dialog does.
    if (PrintDialogHook) {
        if (!PrintDialogHook(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    ctWBRight->document()->print(&printer);
}

// Searches on from the cursor and selects what it finds, so a repeated call moves to the next
// match.
bool TQuickStartForm::FindText(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (ctWBRight->find(text))
        return true;
    // Past the last match the search starts once more from the top. Text that occurs nowhere
    // leaves the cursor at the start of the page.
    ctWBRight->moveCursor(QTextCursor::Start);
    return ctWBRight->find(text);
}

void TQuickStartForm::cmdFindExecute()
{
    QString text;
    if (FindTextHook) {
        text = FindTextHook();
    } else {
        bool ok = false;
        text = QInputDialog::getText(this, QStringLiteral("Найти"), QStringLiteral("Текст:"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
    }
    // Empty text ends quietly; the message is only for text that was looked for and not found.
    if (!text.isEmpty() && !FindText(text))
        ShowMessageBox(QStringLiteral("Текст \"") + text + QStringLiteral("\" не найден."), QStringLiteral("Информация"),
                       MB_ICONINFORMATION);
}

void TQuickStartForm::cmdShowSourceExecute()
{
    const QUrl page = ctWBRight->source();
    QFile file(page.toLocalFile());
    // Only a local page that can be read has a source to show; otherwise the command does nothing.
    if (!page.isLocalFile() || !file.open(QIODevice::ReadOnly))
        return;
    TMDIFormParams params;
    params.Caption = QStringLiteral("Просмотр кода - ") + QFileInfo(file).fileName();
    params.WindowName = QStringLiteral("QuickStartSource");
    params.SaveFormName = QStringLiteral("TextEditorForm");
    params.Tag = 800000;
    auto* editor = new TTextEditorForm(params);
    editor->Format = 2;
    editor->Document()->setPlainText(QString::fromUtf8(file.readAll()));
    // Both marks are cleared after the text is in, so that loading it does not count as an edit.
    editor->Modified = false;
    editor->Document()->setModified(false);
    editor->ShowInMainWindow();
}

void TQuickStartForm::cmdClearCacheExecute()
{
    // Only this window's history goes; the pages are read again.
    for (QTextBrowser* b : {ctWBLeft, ctWBRight}) {
        b->clearHistory();
        b->reload();
    }
    // clear() also empties the edit field, so the current address is saved and restored around it.
    const QString current = ctComboBoxURL->currentText();
    ctComboBoxURL->clear();
    ctComboBoxURL->setEditText(current);
}

void TQuickStartForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TCustomMDIForm::keyPressEvent(e);
}

bool TQuickStartForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctComboBoxURL->lineEdit() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Main Return and keypad Enter are separate key codes; both open the address.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString text = ctComboBoxURL->currentText().trimmed();
            // A name is first looked up in PagesFolder, so "a10.html" opens the page there if it
            // exists, while "example.com" becomes an "http" address.
            QUrl url = QUrl::fromUserInput(text, PagesFolder);
            ctWBRightBeforeNavigate2(url);
            // The key is used up here and does not reach the address field.
            return true;
        }
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

void ShowQuickStart(const QString& libraryFile)
{
    QString folder = ShellServices()->ProgramFolder();
    // The pages' folder is named after the library without its last suffix: "lib/Demo.dll" gives
    // "Demo" in the program folder. An empty name gives "QuickStart".
    const QString name = QFileInfo(libraryFile).completeBaseName();
    const QString pages = QDir(folder).filePath(name.isEmpty() ? QStringLiteral("QuickStart") : name);
    // The folder counts as installed only if it holds index.html, the page the form loads on the
    // left.
    if (!QFileInfo(QDir(pages).filePath(QStringLiteral("index.html"))).isFile()) {
        ShowMessageBox(QStringLiteral("Страницы быстрого освоения программы не установлены: нет папки \"")
                           + QDir::toNativeSeparators(pages) + QStringLiteral("\" со страницами."),
                       QStringLiteral("Информация"), MB_ICONINFORMATION);
        return;
    }
    if (!ShellServices()->CheckWriteAccess(QStringLiteral("СЕРВИС.ПРОВЕРКА_СОСТОЯНИЯ_СПРАВОЧНИКОВ")))
        return;
    const QString window = ActivateOpenWindow(QString(), QString(), QString(), QString(), QStringLiteral("QuickStartForm"));
    // An empty name means no new form is to be made; otherwise the name goes to the new window.
    if (window.isEmpty())
        return;
    // No pointer is kept, as the form deletes itself on closing.
    auto* form = new TQuickStartForm(nullptr, QStringLiteral("Быстрое освоение 'Дебетон +'"), -1, window, pages);
    form->ShowInMainWindow();
}

void TQuickStartForm::Register()
{
    // The form is opened through this hook, so the checks in ShowQuickStart come before it is
    // built.
    SetQuickStartHook(ShowQuickStart);
}

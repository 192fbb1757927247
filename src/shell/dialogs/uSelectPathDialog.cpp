/*
 * Lets the user pick a folder or a file in a modal window and returns the choice as a path with
 * native separators. A folder tree drives a flat list: when the tree's current folder changes,
 * TreeFolderChanged fills the list and makes that folder the choice, and a click in the list then
 * replaces it. Both ways end in SetChoice, which keeps FChoice, the path line and the OK button in
 * step. ChosenPath tests the choice against Mode and is asked before the form accepts, so a choice
 * of the wrong kind keeps the window open.
 */
#include "shell/dialogs/uSelectPathDialog.h"

#include "core/util/uImages.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QDir>
#include <QAbstractTableModel>
#include <QFileIconProvider>
#include <QLocale>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace uSelectPathDialog {

QToolButton* AddToolButton(QWidget* parent, QLayout* bar, const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    const QPixmap picture = LoadGraphicsImage(QString::fromLatin1(icon), true);
    // Without a picture the button shows the first letter of its hint, for example "С" for
    // "Список", so it can still be told apart.
    if (!picture.isNull())
        button->setIcon(QIcon(picture));
    else
        button->setText(hint.left(1));
    bar->addWidget(button);
    return button;
}

}  // namespace uSelectPathDialog

// The contents of one folder, read at once when the folder is chosen (a folder of ten thousand
// files is listed in a moment): name, size, type and date of change, folders first when shown.
class TFolderListModel : public QAbstractTableModel
{
public:
    // Whether folders are listed is fixed here for the model's life. The list stays empty until
    // SetFolder is called.
    TFolderListModel(bool folders, QObject* parent) : QAbstractTableModel(parent), FFolders(folders) {}

    // Replaces all rows in one reset. The indexes the views held become invalid, and with them the
    // current item and the selection, so an entry has to be looked up again with IndexOf
    // afterwards.
    void SetFolder(const QString& folder)
    {
        beginResetModel();
        QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
        if (FFolders)
            filters |= QDir::AllDirs;
        // Hidden files are left out, since QDir::Hidden is not among the filters.
        FEntries = QDir(folder).entryInfoList(filters, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
        endResetModel();
    }
    // The path comes with forward slashes, as Qt keeps it, and is empty for an invalid index or a
    // row past the end.
    QString PathOf(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < FEntries.size() ? FEntries.at(index.row()).absoluteFilePath() : QString();
    }
    bool IsFolder(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < FEntries.size() && FEntries.at(index.row()).isDir();
    }
    // Compares absolute paths as text, from the top of the list. A folder has no match while
    // FFolders is false, and the result is then an invalid index.
    QModelIndex IndexOf(const QString& path) const
    {
        const QString wanted = QFileInfo(path).absoluteFilePath();
        for (int i = 0; i < FEntries.size(); ++i)
            if (FEntries.at(i).absoluteFilePath() == wanted)
                return index(i, 0);
        return {};
    }
    bool ShowsFolders() const { return FFolders; }

    // Only the invalid root index has rows. Answering 0 for a real parent keeps the table flat, so
    // the details view, which is a tree, finds no children under an entry.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(FEntries.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= FEntries.size())
            return {};
        const QFileInfo& f = FEntries.at(index.row());
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return f.fileName();
            case 1:
                // The unit follows the size: 1536 bytes read as 1.50 KiB in an English locale.
                // Folders get an empty cell.
                return f.isDir() ? QString() : QLocale().formattedDataSize(f.size());
            case 2:
                // Only the part after the last dot counts: "a.tar.gz" gives "GZ", and a name
                // without a dot gives an empty cell.
                return f.isDir() ? QStringLiteral("Папка") : f.suffix().toUpper();
            default:
                return QLocale().toString(f.lastModified(), QLocale::ShortFormat);
            }
        }
        // The icon is chosen by kind alone, one for folders and one for files, so a row needs no
        // lookup of the file's own icon.
        if (role == Qt::DecorationRole && index.column() == 0)
            return Icons().icon(f.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
        if (role == Qt::TextAlignmentRole && index.column() == 1)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const names[] = {"Имя", "Размер", "Тип", "Изменен"};
        return section >= 0 && section < 4 ? QString::fromUtf8(names[section]) : QVariant();
    }

private:
    // Built at the first request for an icon and then shared by all list models. A provider made
    // at program start would come before the QApplication that icons need.
    static const QFileIconProvider& Icons()
    {
        static const QFileIconProvider provider;
        return provider;
    }
    bool FFolders = false;
    QFileInfoList FEntries;
};

using namespace uSelectPathDialog;

// A mode other than 1 counts as 0, the folder picker. Without a parent the active window takes
// that part. The first choice is made at the very end, because SelectPath works on both models,
// both views, the path line and the OK button.
TSelectPathForm::TSelectPathForm(const QString& path, const QString& title, bool listFolders, int mode, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , Mode(mode == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("SelectPathForm"));
    setWindowTitle(QStringLiteral("Файлы и папки"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ctLabelTitle = new QLabel(title, this);
    ctLabelTitle->setObjectName(QStringLiteral("ctLabelTitle"));
    ctLabelTitle->setWordWrap(true);
    // A hidden label takes no room in the layout, so a blank title leaves no gap.
    ctLabelTitle->setVisible(!title.trimmed().isEmpty());
    layout->addWidget(ctLabelTitle);

    auto* bar = new QHBoxLayout;
    ToolButton1 = AddToolButton(this, bar, "ToolButton1", "DIRSORT1", QStringLiteral("Крупные значки"));
    ToolButton2 = AddToolButton(this, bar, "ToolButton2", "DIRSORT2", QStringLiteral("Мелкие значки"));
    ToolButton3 = AddToolButton(this, bar, "ToolButton3", "DIRSORT3", QStringLiteral("Список"));
    ToolButton4 = AddToolButton(this, bar, "ToolButton4", "DIRSORT4", QStringLiteral("Таблица"));
    bar->addSpacing(12);
    ToolButton6 = AddToolButton(this, bar, "ToolButton6", "DIRUP", QStringLiteral("На уровень вверх"));
    bar->addStretch(1);
    layout->addLayout(bar);
    int style = 1;
    // The four buttons share a parent, so auto-exclusive lets one be checked at a time;
    // ToolButton6 is not checkable and stays out of this. The number is captured by value:
    // ToolButton1 keeps 1 and ToolButton4 keeps 4, although the variable moves on.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, style] { SetViewStyle(style); });
        ++style;
    }
    connect(ToolButton6, &QToolButton::clicked, this, &TSelectPathForm::ToolButton6Click);

    // The picker shows the file system as it is when it opens: no watching of folders for changes,
    // no looking for the folders' own icons (both cost much in large folders).
    const QFileSystemModel::Options quick = QFileSystemModel::DontWatchForChanges | QFileSystemModel::DontUseCustomDirectoryIcons;
    FModel = new QFileSystemModel(this);
    FModel->setOptions(quick);
    // QDir::Files is missing on purpose of the tree: it holds folders and drives, while files
    // appear only in the list.
    FModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FModel->setRootPath(QDir::rootPath());
    FListModel = new TFolderListModel(listFolders, this);

    auto* split = new QSplitter(this);
    ctTreeView = new QTreeView(split);
    ctTreeView->setObjectName(QStringLiteral("ctTreeView"));
    // No root index is set on the tree, so it starts at the top of the model, which on Windows
    // shows the drives side by side.
    ctTreeView->setModel(FModel);
    for (int c = 1; c < FModel->columnCount(); ++c)
        ctTreeView->hideColumn(c);
    ctTreeView->header()->hide();
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ShellListView1 = new QListView(right);
    ShellListView1->setObjectName(QStringLiteral("ShellListView1"));
    ShellListView1->setModel(FListModel);
    // One item is measured for all of them, which keeps a folder of thousands of entries quick to
    // lay out. The details view does the same with uniform row heights.
    ShellListView1->setUniformItemSizes(true);
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both views read the same model but have separate selection models, so an item made current
    // in one is not current in the other.
    ShellListView1Report = new QTreeView(right);
    ShellListView1Report->setObjectName(QStringLiteral("ShellListView1Report"));
    ShellListView1Report->setModel(FListModel);
    ShellListView1Report->setRootIsDecorated(false);
    ShellListView1Report->setItemsExpandable(false);
    ShellListView1Report->setUniformRowHeights(true);
    ShellListView1Report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rightLayout->addWidget(ShellListView1);
    rightLayout->addWidget(ShellListView1Report);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    ctEditPath = new QLineEdit(this);
    ctEditPath->setObjectName(QStringLiteral("ctEditPath"));
    ctEditPath->setReadOnly(true);
    layout->addWidget(ctEditPath);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ctBitBtnOK = new QPushButton(QStringLiteral("Выбрать"), this);
    ctBitBtnOK->setObjectName(QStringLiteral("ctBitBtnOK"));
    ctBitBtnOK->setDefault(true);
    ctBitBtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    buttons->addWidget(ctBitBtnOK);
    buttons->addWidget(ctBitBtnCancel);
    layout->addLayout(buttons);
    // The choice is tested again although SetChoice has set the button's state: in folder mode a
    // folder removed in the meantime no longer passes.
    connect(ctBitBtnOK, &QPushButton::clicked, this, [this] {
        if (!ChosenPath().isEmpty())
            accept();
    });
    connect(ctBitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ctTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeFolderChanged(); });
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ShellListView1), static_cast<QAbstractItemView*>(ShellListView1Report)}) {
        connect(view, &QAbstractItemView::clicked, this, &TSelectPathForm::ShellListView1Click);
        // Activating an item chooses it and closes the window in one step. In file mode a folder
        // does not pass ChosenPath, so it is shown in the path line and the window stays open.
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            ShellListView1Click(index);
            if (!ChosenPath().isEmpty())
                accept();
        });
    }
    SetViewStyle(3);
    resize(640, 440);

    // A file given in file mode is chosen at the start; otherwise its folder.
    const QFileInfo given(path);
    if (Mode == 1 && !path.isEmpty() && given.isFile())
        SelectPath(given.absoluteFilePath());
    else
        SelectPath(StartFolder(path));
}

TSelectPathForm::~TSelectPathForm() = default;

// Works upwards from the path until a folder exists. With only C:/Data on the disk,
// C:/Data/2020/Jan is no folder, C:/Data/2020 is tried next, and C:/Data is returned. For an
// existing file the first try already succeeds.
QString TSelectPathForm::StartFolder(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QDir::homePath();
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    if (info.isDir())
        return info.absoluteFilePath();
    // The nearest folder of the path that exists.
    QString folder = info.absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // At the top, path() gives the same folder again. Without this test a drive that is not
        // there would keep the loop running for ever.
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

// A path that does not fit the mode is stored and shown too, with the OK button disabled. FChoice
// has to be set first, because ChosenPath reads it.
void TSelectPathForm::SetChoice(const QString& path)
{
    FChoice = path;
    ctEditPath->setText(QDir::toNativeSeparators(path));
    ctBitBtnOK->setEnabled(!ChosenPath().isEmpty());
}

// For a missing file in an existing folder only the folder is selected, and it becomes the choice.
// If the tree's model does not know the folder, nothing changes.
void TSelectPathForm::SelectPath(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const QModelIndex index = FModel->index(folder);
    if (!index.isValid())
        return;
    ctTreeView->setCurrentIndex(index);   // the list follows the tree's folder
    ctTreeView->scrollTo(index);
    ctTreeView->expand(index);
    // setCurrentIndex has run this through currentChanged only if the index really changed. The
    // direct call covers a folder that was already current while the choice was something else.
    TreeFolderChanged();
    if (!info.isDir() && info.exists()) {
        const QModelIndex item = FListModel->IndexOf(info.absoluteFilePath());
        // A file the list leaves out, such as a hidden one, has no item to mark but still becomes
        // the choice.
        if (item.isValid()) {
            ShellListView1->setCurrentIndex(item);
            ShellListView1Report->setCurrentIndex(item);
        }
        // Has to come after TreeFolderChanged, which made the folder the choice.
        SetChoice(info.absoluteFilePath());
    }
}

QString TSelectPathForm::TreeFolder() const
{
    const QModelIndex index = ctTreeView->currentIndex();
    return index.isValid() ? FModel->filePath(index) : QString();
}

void TSelectPathForm::TreeFolderChanged()
{
    const QString folder = TreeFolder();
    if (folder.isEmpty())
        return;
    // SelectPath and ToolButton6Click call this method right after the tree's signal may have done
    // so, and this test spares the second reading. It also means that changes on the disk show up
    // only after another folder was listed in between.
    if (folder != FListedFolder) {
        FListedFolder = folder;
        FListModel->SetFolder(folder);
    }
    SetChoice(folder);
}

// In folder mode a click on C:/Data/a.txt chooses C:/Data, and a click on a subfolder chooses that
// subfolder. The click does not open the subfolder: tree and list stay where they are.
void TSelectPathForm::ShellListView1Click(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString item = FListModel->PathOf(index);
    // A folder picker answers with the folder that holds a file.
    SetChoice(Mode == 0 && !FListModel->IsFolder(index) ? QFileInfo(item).absolutePath() : item);
}

QString TSelectPathForm::ChosenPath() const
{
    if (FChoice.isEmpty())
        return QString();
    const QFileInfo info(FChoice);
    // Folder mode needs a directory and file mode something that is not one, so the two sides must
    // agree. A folder in file mode compares false with true and gives an empty answer.
    if ((Mode == 0) != info.isDir())
        return QString();
    return QDir::toNativeSeparators(FChoice);
}

// A number outside 1 to 4 falls back to the list style, so 7 becomes 3 and the button index below
// stays within 0 to 3.
void TSelectPathForm::SetViewStyle(int style)
{
    FViewStyle = style < 1 || style > 4 ? 3 : style;
    const bool report = FViewStyle == 4;
    ShellListView1->setVisible(!report);
    ShellListView1Report->setVisible(report);
    if (!report) {
        ShellListView1->setViewMode(FViewStyle == 3 ? QListView::ListMode : QListView::IconMode);
        const int size = FViewStyle == 1 ? 32 : 16;
        ShellListView1->setIconSize(QSize(size, size));
        // With wrapping on, the list style fills a column downwards before it starts the next,
        // while the icon styles fill rows from left to right.
        ShellListView1->setFlow(FViewStyle == 3 ? QListView::TopToBottom : QListView::LeftToRight);
        ShellListView1->setWrapping(true);
        ShellListView1->setResizeMode(QListView::Adjust);
    }
    QToolButton* buttons[] = {ToolButton1, ToolButton2, ToolButton3, ToolButton4};
    // Needed when the style is set from code, as in the constructor. setChecked does not emit
    // clicked, so this does not call SetViewStyle again.
    buttons[FViewStyle - 1]->setChecked(true);
}

// Going up also drops an item chosen in the list, since TreeFolderChanged makes the parent folder
// the choice.
void TSelectPathForm::ToolButton6Click()
{
    const QModelIndex current = ctTreeView->currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex parent = current.parent();
    // The top of the tree has no level above it.
    if (!parent.isValid() || FModel->filePath(current) == QDir::rootPath())
        return;
    ctTreeView->setCurrentIndex(parent);
    ctTreeView->scrollTo(parent);
    TreeFolderChanged();
}

void TSelectPathForm::keyPressEvent(QKeyEvent* e)
{
    // Enter is consumed even when the choice does not fit. Passed on, it would reach QDialog,
    // which clicks the default button itself.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!ChosenPath().isEmpty())
            accept();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// No parent is given, so the form takes the active window. The choice is read while the form still
// exists; if it no longer fits the mode by then, the result is the same as for a cancel.
int SelectPathDialog(QString& path, const QString& title, bool listFolders, int mode)
{
    TSelectPathForm form(path, title, listFolders, mode);
    if (RunModal(form) != QDialog::Accepted)
        return 2;
    const QString chosen = form.ChosenPath();
    if (chosen.isEmpty())
        return 2;
    path = chosen;
    return 1;
}

// The header only declares TFolderListModel, so this and the next two queries are answered here,
// where its definition is known.
QModelIndex TSelectPathForm::ListIndexOf(const QString& path) const
{
    return FListModel->IndexOf(path);
}

int TSelectPathForm::ListCount() const
{
    return FListModel->rowCount();
}

bool TSelectPathForm::ListShowsFolders() const
{
    return FListModel->ShowsFolders();
}

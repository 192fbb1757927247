#include "shell/dialogs/uSelectPathDialog.h"

#include "core/util/uImages.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QDir>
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
    if (!picture.isNull())
        button->setIcon(QIcon(picture));
    else
        button->setText(hint.left(1));
    bar->addWidget(button);
    return button;
}

}  // namespace uSelectPathDialog

using namespace uSelectPathDialog;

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
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, style] { SetViewStyle(style); });
        ++style;
    }
    connect(ToolButton6, &QToolButton::clicked, this, &TSelectPathForm::ToolButton6Click);

    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FModel->setRootPath(QDir::rootPath());
    FListModel = new QFileSystemModel(this);
    QDir::Filters listed = QDir::Files | QDir::NoDotAndDotDot;
    if (listFolders)
        listed |= QDir::AllDirs;
    FListModel->setFilter(listed);

    auto* split = new QSplitter(this);
    ctTreeView = new QTreeView(split);
    ctTreeView->setObjectName(QStringLiteral("ctTreeView"));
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
    ShellListView1->setUniformItemSizes(true);
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    connect(ctBitBtnOK, &QPushButton::clicked, this, [this] {
        if (!ChosenPath().isEmpty())
            accept();
    });
    connect(ctBitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ctTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeFolderChanged(); });
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ShellListView1), static_cast<QAbstractItemView*>(ShellListView1Report)}) {
        connect(view, &QAbstractItemView::clicked, this, &TSelectPathForm::ShellListView1Click);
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
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

void TSelectPathForm::SetChoice(const QString& path)
{
    FChoice = path;
    ctEditPath->setText(QDir::toNativeSeparators(path));
    ctBitBtnOK->setEnabled(!ChosenPath().isEmpty());
}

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
    TreeFolderChanged();
    if (!info.isDir() && info.exists()) {
        const QModelIndex item = FListModel->index(info.absoluteFilePath());
        if (item.isValid()) {
            ShellListView1->setCurrentIndex(item);
            ShellListView1Report->setCurrentIndex(item);
        }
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
    const QModelIndex root = FListModel->setRootPath(folder);
    ShellListView1->setRootIndex(root);
    ShellListView1Report->setRootIndex(root);
    SetChoice(folder);
}

void TSelectPathForm::ShellListView1Click(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString item = FListModel->filePath(index);
    // A folder picker answers with the folder that holds a file.
    SetChoice(Mode == 0 && !FListModel->isDir(index) ? QFileInfo(item).absolutePath() : item);
}

QString TSelectPathForm::ChosenPath() const
{
    if (FChoice.isEmpty())
        return QString();
    const QFileInfo info(FChoice);
    if ((Mode == 0) != info.isDir())
        return QString();
    return QDir::toNativeSeparators(FChoice);
}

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
        ShellListView1->setFlow(FViewStyle == 3 ? QListView::TopToBottom : QListView::LeftToRight);
        ShellListView1->setWrapping(true);
        ShellListView1->setResizeMode(QListView::Adjust);
    }
    QToolButton* buttons[] = {ToolButton1, ToolButton2, ToolButton3, ToolButton4};
    buttons[FViewStyle - 1]->setChecked(true);
}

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

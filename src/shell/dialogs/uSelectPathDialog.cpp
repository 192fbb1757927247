#include "shell/dialogs/uSelectPathDialog.h"

#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TSelectPathForm::TSelectPathForm(const QString& path, const QString& title, bool listFiles, int mode, QWidget* parent)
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
    ctLabelTitle->setVisible(!title.isEmpty());
    layout->addWidget(ctLabelTitle);

    FModel = new QFileSystemModel(this);
    QDir::Filters filters = QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot;
    if (listFiles || Mode == 1)
        filters |= QDir::Files;
    FModel->setFilter(filters);
    FModel->setRootPath(QDir::rootPath());
    ctTreeView = new QTreeView(this);
    ctTreeView->setObjectName(QStringLiteral("ctTreeView"));
    ctTreeView->setModel(FModel);
    for (int c = 1; c < FModel->columnCount(); ++c)
        ctTreeView->hideColumn(c);
    ctTreeView->header()->hide();
    layout->addWidget(ctTreeView, 1);

    ctEditPath = new QLineEdit(this);
    ctEditPath->setObjectName(QStringLiteral("ctEditPath"));
    ctEditPath->setReadOnly(true);
    layout->addWidget(ctEditPath);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ctBitBtnOK = new QPushButton(QStringLiteral("OK"), this);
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
    connect(ctTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CurrentChanged(); });
    connect(ctTreeView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (Mode == 1 && !FModel->isDir(index) && !ChosenPath().isEmpty())
            accept();
    });
    resize(460, 420);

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
    QFileInfo info(QDir::cleanPath(path));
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

void TSelectPathForm::SelectPath(const QString& path)
{
    const QModelIndex index = FModel->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    ctTreeView->setCurrentIndex(index);
    ctTreeView->scrollTo(index);
    if (FModel->isDir(index))
        ctTreeView->expand(index);
    CurrentChanged();
}

QString TSelectPathForm::ChosenPath() const
{
    const QModelIndex index = ctTreeView->currentIndex();
    if (!index.isValid())
        return QString();
    const bool dir = FModel->isDir(index);
    if ((Mode == 0) != dir)
        return QString();
    return QDir::toNativeSeparators(FModel->filePath(index));
}

void TSelectPathForm::CurrentChanged()
{
    const QModelIndex index = ctTreeView->currentIndex();
    ctEditPath->setText(index.isValid() ? QDir::toNativeSeparators(FModel->filePath(index)) : QString());
    ctBitBtnOK->setEnabled(!ChosenPath().isEmpty());
}

int SelectPathDialog(QString& path, const QString& title, bool listFiles, int mode)
{
    TSelectPathForm form(path, title, listFiles, mode);
    if (RunModal(form) != QDialog::Accepted)
        return 0;
    const QString chosen = form.ChosenPath();
    if (chosen.isEmpty())
        return 0;
    path = chosen;
    return 1;
}

#pragma once
// The program-wide file and folder picker: a modal window "Файлы и папки" over the file system that
// starts at the folder of a given path and returns a folder or a file.

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class TSelectPathForm : public QDialog
{
    Q_OBJECT
public:
    // mode 0 chooses a folder, mode 1 a file; listFiles shows the files of the folders too (a file
    // mode always shows them).
    TSelectPathForm(const QString& path, const QString& title, bool listFiles, int mode, QWidget* parent = nullptr);

    QLabel* ctLabelTitle = nullptr;
    QTreeView* ctTreeView = nullptr;
    QLineEdit* ctEditPath = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;

    // The folder the picker starts in: the path's own folder, its nearest existing parent, or the
    // home folder.
    static QString StartFolder(const QString& path);
    // Makes the entry of that path the current one (as a click in the tree does).
    void SelectPath(const QString& path);
    // The chosen path, empty while the choice does not fit the mode.
    QString ChosenPath() const;

    int Mode = 0;

private:
    void CurrentChanged();
    QFileSystemModel* FModel = nullptr;
};

// Shows the picker; on OK writes the choice into path and returns 1, else returns 0 and leaves the
// path as it was.
int SelectPathDialog(QString& path, const QString& title, bool listFiles, int mode);

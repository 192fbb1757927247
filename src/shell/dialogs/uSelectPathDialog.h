#pragma once
// The program-wide file and folder picker: a modal window "Файлы и папки" over the file system that
// starts at the folder of a given path and returns a folder or a file. The folders are a tree on
// the left; the contents of the chosen folder a list on the right, in one of four view styles (large
// icons, small icons, list, details), with a button that goes up one level. Enter chooses, Esc
// cancels.

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QToolButton;
class TFolderListModel;
class QTreeView;

class TSelectPathForm : public QDialog
{
    Q_OBJECT
public:
    // mode 0 chooses a folder, mode 1 a file; listFolders shows the folders in the list beside the
    // files.
    TSelectPathForm(const QString& path, const QString& title, bool listFolders, int mode, QWidget* parent = nullptr);
    ~TSelectPathForm() override;

    QLabel* ctLabelTitle = nullptr;
    QTreeView* ctTreeView = nullptr;          // the folders
    QListView* ShellListView1 = nullptr;      // the chosen folder's contents (icons and list styles)
    QTreeView* ShellListView1Report = nullptr;   // the same contents in the details style
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QLineEdit* ctEditPath = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;

    // The folder the picker starts in: the path's own folder, its nearest existing parent, or the
    // home folder.
    static QString StartFolder(const QString& path);
    // Makes that path the current choice: a folder is selected in the tree, a file in the list of
    // its folder.
    void SelectPath(const QString& path);
    // The chosen path, empty while the choice does not fit the mode.
    QString ChosenPath() const;
    // The folder selected in the tree.
    QString TreeFolder() const;
    // The list's view style by its button: 1 large icons, 2 small icons, 3 list, 4 details.
    void SetViewStyle(int style);
    int ViewStyle() const { return FViewStyle; }
    // Up one level: the parent of the tree's folder, unless it is the top one.
    void ToolButton6Click();
    // A click in the list: the item, or in folder mode the folder of a file.
    void ShellListView1Click(const QModelIndex& index);
    // The list's entry of a path (invalid when the list does not show it), its number of entries,
    // and whether it shows folders beside the files.
    QModelIndex ListIndexOf(const QString& path) const;
    int ListCount() const;
    bool ListShowsFolders() const;

    int Mode = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void TreeFolderChanged();
    void SetChoice(const QString& path);
    QFileSystemModel* FModel = nullptr;       // the tree's folders
    TFolderListModel* FListModel = nullptr;   // the list's folder
    QString FListedFolder;
    QString FChoice;
    int FViewStyle = 3;
};

// Shows the picker; on OK (Enter) writes the choice into path and returns 1, else (Отмена, Esc,
// the window closed) returns 2 and leaves the path as it was.
int SelectPathDialog(QString& path, const QString& title, bool listFolders, int mode);

#pragma once
// The protocol views: the list of the protocol (or its archive) with an icon per row, and the
// detail window of one row with its description decoded by the kind of row.

#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/protocol/uJournalProtocol.h"

class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabBar;
class QTableWidget;

class TCustomJournalProtocolForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TCustomJournalProtocolForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                               const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TCustomJournalProtocolForm() override;

    TCustomJournalProtocol* Protocol = nullptr;
    QTabBar* ctTabControl = nullptr;
    QString SortColumn[2];
    QAction* cmdCustomQuickFilter = nullptr;
    QAction* cmdCustomCancelFilter = nullptr;
    QAction* cmdCustomClean = nullptr;
    QAction* cmdCustomFind = nullptr;
    QAction* cmdCustomFindNext = nullptr;
    QAction* cmdCustomColumnsSetup = nullptr;
    QAction* cmdCustomRefresh = nullptr;
    QAction* cmdCustomFilterExecute = nullptr;
    QAction* cmdCustomDelete = nullptr;
    // The grid's pop-up menu: the entries of the window's menu "Действия".
    QMenu* ctPopupMenu = nullptr;

    void ctTabControlChange(int index);
    void SortByColumn(int index);
    void cmdCustomQuickFilterExecute();
    void cmdCustomCancelFilterExecute();
    void cmdCustomCleanExecute();
    void cmdCustomFindExecute();
    void cmdCustomFindNextExecute();
    void cmdCustomRefreshExecute();
    void cmdCustomDeleteExecute();
    void ApplicationEvents1Idle() override;
    bool IsAdminUser() const;
    // The current user's rights flag ISADMIN_ or the name "ADMIN".
    bool IsPrivilegedUser() const;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class TJournalProtocolForm : public TCustomJournalProtocolForm
{
    Q_OBJECT
public:
    TJournalProtocolForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                         const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);

    QObject* ctActionManager = nullptr;
    QAction* cmdViewElement = nullptr;
    QAction* cmdExecuteElement = nullptr;
    QAction* cmdPrint = nullptr;
    QAction* cmdRefresh = nullptr;
    QAction* cmdDelete = nullptr;
    QAction* cmdClean = nullptr;
    QAction* cmdFilter = nullptr;
    QAction* cmdQuickFilter = nullptr;
    QAction* cmdCancelFilter = nullptr;
    QAction* cmdFind = nullptr;
    QAction* cmdFindNext = nullptr;
    QAction* cmdColumnsSetup = nullptr;

    void cmdViewElementExecute();
    void cmdExecuteElementExecute();
    void EditCurrentRow() override { cmdViewElementExecute(); }
    void ApplicationEvents1Idle() override;
};

// The aggregate of one protocol row.
class TCustomJournalProtocolElement : public TCustomAggregate
{
    Q_OBJECT
public:
    TCustomJournalProtocolElement(QObject* protocol, int rowId, const QString& objectKind, bool gridLookups, bool allLookups);

    QPointer<TCustomJournalProtocol> Protocol;
    int RowId = 0;
    QString Kind;
    bool Opened = false;
    QString RowObjectType, RowObjectKind, RowEvent, RowDescription;
    int RowObjectId = 0;

    void DefinePrintValues(const QString&) override {}
    virtual bool ShowForm() = 0;
    virtual bool OpenObject() = 0;
};

class TJournalProtocolElement : public TCustomJournalProtocolElement
{
    Q_OBJECT
public:
    using TCustomJournalProtocolElement::TCustomJournalProtocolElement;
    bool ShowForm() override;
    bool OpenObject() override;
};

class TJournalProtocolElementForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TJournalProtocolElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                                const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TJournalProtocolElementForm() override;

    TJournalProtocolElement* Element = nullptr;
    QGroupBox* ctGroupBoxCommon = nullptr;
    QLineEdit* ctEditTime = nullptr;
    QGroupBox* ctGroupBoxParams = nullptr;
    QTableWidget* ctStringGrid = nullptr;
    QGroupBox* ctGroupBoxInfo = nullptr;
    QPlainTextEdit* ctMemoInfo = nullptr;
    QSplitter* ctSplitterInfo = nullptr;
    QAction* cmdCustomElementExecute = nullptr;
    QAction* cmdCustomExit = nullptr;
    QAction* cmdCustomWrite = nullptr;

    // The text of a common field as shown ("Объект", "Действие", ...).
    QString CommonText(const QString& fieldName) const;
    void cmdCustomElementExecuteExecute();

private:
    void ShowReferenceView();
    void ShowDocumentView();
    void ShowRegisterView(bool asset);
    void ShowBatchPostingView();
    void FitStringGrid();
    QString LookupText(const QString& tableKey, const QString& idText, const QString& column) const;
};

// The field n (from 1) of a description separated by the character of code 1.
QString ProtocolDescriptionField(const QString& description, int n);
// The time between two "hh:mm:ss" texts as "hh.mm.ss"; empty when the end is empty.
QString ProtocolElapsedText(const QString& begin, const QString& end);

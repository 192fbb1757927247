#pragma once
// The element forms of the books, described by data: the factory's table of kinds and the class
// each kind makes, and per class the controls bound to its book's columns. One builder makes the
// widgets of every described form; a class with rules of its own adds them in a small subclass.

#include "windows/elementforms/uCustomElementRefForm.h"

#include "platform/cds/uCdsTypes.h"

#include <QHash>
#include <QList>
#include <functional>
#include <initializer_list>
#include <QString>

class TDnDataSet;
class TRefChoiceFrame;
class QPushButton;
class QGroupBox;

struct TElementFormKey
{
    const char* Kind;       // "etDirElement", "etR0402RefForm" ...
    const char* FormClass;  // "TDirRefForm", "TR0402RefForm" ...
};

// Every kind the factory knows, in the factory's order.
const QList<TElementFormKey>& ElementFormKeys();

// One control of a described form.
struct TElementFieldDescr
{
    const char* Column;  // "BIK_"
    TCustomElementRefForm::TBindKind Kind;
    const char* ObjectName;  // "ctDBEditBIK"
    const char* Caption;     // "БИК:"
    // A radio group's buttons: "caption=value" separated by ";"; a combo box's items separated by
    // ";"; an account-and-analytics frame's five analytic columns separated by ";"; an enumeration
    // frame's book (empty: the one the dictionary names for the column).
    const char* Items = "";
    // Shown only for these books (table keys separated by ";"; empty: every book), and hidden for
    // these.
    const char* OnlyFor = "";
    const char* HiddenFor = "";
    // Shown only while the check box of this object name is ticked (empty: always).
    const char* ShownWhenTicked = "";
    // The page the control sits on (empty: the first page), and the framed group inside the page
    // (empty: none; "ctGroupBoxName=Title" gives it an object name). Controls of one group follow
    // each other in the description.
    const char* Page = "";
    const char* Group = "";
    // Shown only in budget mode ("budget"), only outside it ("commercial"), only in the payroll
    // edition ("lort") or only outside it ("notlort"), only with the support of clients outside the
    // payroll edition ("support"); several separated by "," must all hold; empty: always.
    const char* When = "";
};

// The controls of a class beyond the code and the name (none for a class not described).
QList<TElementFieldDescr> ElementFormFields(const QString& formClass);
// Describes the controls of a class whose form another library makes (before its first form);
// the description is found before the table's own.
void AddElementFormFields(const QString& formClass, const QList<TElementFieldDescr>& fields);

// The form made from the description of its class.
class TDataElementRefForm : public TCustomElementRefForm
{
    Q_OBJECT
public:
    TDataElementRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TDataElementRefForm() override;

    // The described control of that object name (none when the form does not show it).
    template <class T = QWidget>
    T* Control(const char* objectName) const
    {
        return findChild<T*>(QString::fromLatin1(objectName));
    }

    // The stored form of a list of codes: each code followed by ";".
    static QString AccountList(const QStringList& codes);
    // The list of admissible accounts in a column ("_ACCDOBS_" …): the chart's codes checked in a
    // dialog, written into the column when they changed (empty when none is checked). A list
    // longer than the column is refused with the common message, never cut.
    void ChooseAccountList(const QString& column);
    // A "..." button beside each list edit that is shown ("ctDBEditDOAccount", "ctDBEditDOCorAccount",
    // "ctDBEditDODopAccount", "ctDBEditDONUAccount", "ctDBEditDOXAccount", buttons "ctButtonAccount"
    // … with the tags 1 to 5); a click runs the choice of the tag.
    void AddAccountListButtons(const std::function<void(int tag)>& choose);

    // Opens the window of a book restricted to the rows this record owns (caption suffix
    // " [<name>]"); a window of that book already open comes to the front instead.
    void OpenOwnedBook(const QString& tableKey);
    // A button of the bottom panel, left of the write and close buttons, running the action.
    QPushButton* AddBottomButton(QAction* action, const QString& objectName);
    // A card taller than the room it opens in puts the rows of its pages in columns side by side,
    // as many as bring it within the room's height (as far as the room's width allows); the main
    // window calls it before it sizes the card.
    Q_INVOKABLE void FitBodyToRoom(const QSize& room);

protected:
    // A change a form makes in the record while the user works: what was typed is taken first (a
    // value that does not read is reported and nothing changes, the typing stays), then the
    // change, then the controls show the record. Nothing on a read-only record.
    void ChangeRecord(const std::function<void(TDnDataSet*)>& change);
    // True when the record has the column (without underscores: "IDACCBU_").
    static bool HasColumn(TDnDataSet* set, const QString& column);
    // A group's title in bold, its contents in the regular font.
    static void BoldTitle(QGroupBox* box);
    // The window at least as large as its controls need (forms with many account frames).
    // Its frame in the main window grows with it.
    void FitToContents();
    // The same once the window is shown (a form created with many groups).
    void FitWhenShown();
    // A "..." button put beside a described edit, in the edit's row; enabled as the edit is.
    QPushButton* AddButtonBeside(QWidget* edit, const QString& objectName);
    // Entering these choice frames (their edit or their button) calls FrameEntered first, so that
    // a form narrows or widens the choice before it opens.
    void WatchEntering(std::initializer_list<const char*> frames);
    void WatchEntering(const QStringList& frames);
    virtual void FrameEntered(TRefChoiceFrame* frame) { Q_UNUSED(frame); }
    // A column ("_CODE_") of the element chosen in a frame; empty when none is chosen.
    QString ChosenField(TRefChoiceFrame* frame, const QString& key) const;
    // The frame's choice narrowed to the rows owned by the record's column ("_OWNER_"); without
    // one, to an owner no row has.
    void RestrictToOwner(TRefChoiceFrame* frame, const QString& ownerColumn);
    // The columns that only a user with full rights changes: their values are remembered now.
    void GuardColumns(const QStringList& columns);
    // True when the user has full rights, the record is read-only (the common write refuses it),
    // or no guarded column changed in an edited record; else the message (titled "Контроль
    // данных") and false. What was typed is taken into the record first.
    bool GuardedColumnsKept(const QString& message);
    // What a form puts into the record before the common write (codes and names made from the
    // chosen elements, marks); called only for a record that may be written, while IsWriteProcess.
    virtual void FillBeforeWrite(TDnDataSet* set) { Q_UNUSED(set); }
    bool CheckBeforeWrite() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QHash<QString, QString> FGuarded;
};

// Whether the logged-in user has full rights.
bool UserHasFullRights();

// The rows of the books about people whose element forms are open (book key and id): a name
// carried from a person leaves them alone. Opened twice, a row stays open until both close.
void MarkRowOpen(const QString& book, int id, bool open);
bool IsRowOpen(const QString& book, int id);

// A file a record links to, opened with the desktop's program only when it exists as a regular
// file that is no program, after the question with its path (titled as given); else the message
// "Файл не найден!" (or that a program is not opened). True when handed over.
bool OpenLinkedFile(const QString& path, const QString& title);

// A column ("_DESCR_") of the row of a book by its id, read from the database; empty when there is
// none.
QString ElementValue(const QString& book, int id, const QString& key);

// The value of a column of the record ("_KIND_"); empty when the book has no such column.
cds::Value RecordValue(TDnDataSet* set, const QString& key);
// The same as a text without the blanks around it.
QString RecordText(TDnDataSet* set, const QString& key);

// Makes the form of a class: the class's own subclass where it has rules, else the described form.
TDataElementRefForm* CreateElementForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption,
                                       int imageIndex);

// Registers every kind of the table with the element-form factory.
void RegisterElementForms();

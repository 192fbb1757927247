#pragma once
// TRefChoiceFrame: the input control of a column that holds the id of a reference element. The
// column stays an integer id; the frame shows the element's code and/or description, opens the
// book's window for choice, offers an incremental find while no element is chosen, opens the
// chosen element's form, and lets its owner restrict what may be chosen (a base filter, account
// subtrees, a source of financing).
//
// The owner binds the edit (SetDataSource with the data set and the column) and calls Init in
// its creation and Done before it goes.

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TDnButton;
class TDnDataSet;
class TReference;

class TRefChoiceFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TRefChoiceFrame(QWidget* parent = nullptr);
    ~TRefChoiceFrame() override;
    // A frame named and captioned, choosing from the book of the table key.
    static TRefChoiceFrame* Make(QWidget* parent, const char* name, const QString& caption, const QString& tableKey);

    // ---- components ----
    QLabel* ctLabel = nullptr;
    QLineEdit* ctDBEdit = nullptr;
    TDnButton* ctSpeedButton = nullptr;
    TDnButton* ctSpeedButtonRefElement = nullptr;
    QComboBox* ctComboBoxFind = nullptr;

    // ---- fields ----
    QPointer<TReference> Reference;
    QPointer<TReference> FindReference;
    int FilterAccountID = 0;
    QString BaseFilter;
    int IDFilter = 0;
    QString IFin;
    int StartID = 0;
    bool IncludeGroup = false;
    QString RefTableKey;
    QString Placeholder = QStringLiteral("<...>");
    QStringList FoundIDs;
    bool FindEnabled = true;
    bool FindPending = false;
    // Inside an account-and-analytics frame: no find, no placeholder, the code is typed.
    bool InAnalitFrame = false;
    // The limit of the find list: with as many matches or more nothing is offered.
    static constexpr int FindListLimit = 20;
    std::function<void(TRefChoiceFrame*)> OnChoose;

    // The bound column (the owner's data set and column name).
    void SetDataSource(TDnDataSet* dataSet, const QString& dataField);
    TDnDataSet* DataSet() const;
    QString DataField() const { return FDataField; }
    // The bound column's value (0 for none).
    int FieldValue() const;

    // ---- operations ----
    void Init(const QString& ownerName = QString(), bool gridLookups = false);
    void Done();
    void ChooseFromReference(bool clearField);
    // With the option "chosen items only" (_ISNMINVIB_ "1"), an item of nomenclature chosen here is
    // marked chosen (_ISINVIB_ "1") in its book and in the console's cached copy.
    void MarkChosenItem();
    void SyncToID(int id);
    void SetIDFilter(int id);
    void FilterAccountsUnder(int accountId);
    void FilterAccountsByCodes(const QStringList& codes);
    bool AccountFitsFilter(int accountId, const QString& ifin) const;
    void ApplyBaseFilter();
    void EnableChoice(bool enabled);
    void OpenElementForm();

    // The display text of the reference's current element by the book's presentation.
    QString DisplayText() const;
    // The edit's text brought up to the column's value (the data-aware edit's text).
    void FieldGetText();
    // The incremental find over the typed text; the ids offered are in FoundIDs.
    void FindTextChanged(const QString& text);
    void TakeFoundElement(int id);
    void ShowFindBox();
    void HideFindBox();
    // Keys of the frame (Space, Delete, Enter); true when used.
    bool HandleKey(int key, QWidget* target);

    // While a choice window of any frame is open, no "<<Неверная ссылка>>" is shown.
    static bool InvalidTextAllowed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BindReference(TReference* reference);
    void SelectReference(int id);
    void PostFieldValue(int id);
    void ClearFieldIfFiltered();
    TReference* Chart() const;
    QPointer<TDnDataSet> FDataSet;
    QString FDataField;
    QString FLastSearch;
    bool FUpdating = false;
};

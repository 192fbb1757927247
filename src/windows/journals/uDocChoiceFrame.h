#pragma once
// TDocChoiceFrame: the input frame with which a document form points a field of its document at
// another document (a basis document, an invoice, a payment). A read-only edit shows the chosen
// document as text, a button chooses a document from a journal of documents in choice mode, a
// second button opens the chosen document for viewing. The field holds the chosen document's id.
// After a choice that changed the field the owning form receives TDocBasisChosenEvent.

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QToolButton;
class TDnDataSet;
class TJournalDoc;

// The message to the owning form: a basis document was chosen (wParam 0; lParam 0 when the bound
// field is IDDOCOSN_, else 1).
class TDocBasisChosenEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1130);
    TDocBasisChosenEvent(int wParam, int lParam) : QEvent(EventType), WParam(wParam), LParam(lParam) {}
    int WParam;
    int LParam;
};

class TDocChoiceFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TDocChoiceFrame(QWidget* owner);
    ~TDocChoiceFrame() override;

    // ---- components ----
    QLabel* ctLabel = nullptr;
    QLineEdit* ctDBEdit = nullptr;
    QToolButton* ctSpeedButton = nullptr;
    QToolButton* ctSpeedButtonRefElement = nullptr;

    // ---- fields ----
    TJournalDoc* Journal = nullptr;
    QStringList DocKinds;          // "<kind key>=<title>" lines, filled by the owning form
    QString Condition;
    bool ConditionNotForPayments = false;
    bool InvoiceMode = false;
    int ChosenKindIndex = -1;
    // The bound record and field ("IDDOCOSN_"): set by the owning form.
    QPointer<TDnDataSet> DataSource;
    QString DataField;
    // The owner's journal record (legal entity, sector, source of finance) when it is a document form.
    QPointer<TDnDataSet> OwnerJournalRecord;
    QString OwnerSaveFormName;

    void Init(const QString& journalKey, const QString& ownerName, bool allLookups);
    void Done();
    void BindJournal(TJournalDoc* journal);
    // The text of the document the journal stands on (empty when none).
    QString DisplayText();
    void ChooseDocument(bool clearField);
    void ShowDocument(int documentId);
    void OpenChosenDocument();
    void ctSpeedButtonClick();
    // The field's value (0 when none).
    int FieldValue() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool Bound() const;
    void RestrictTo(int id);
    void WriteField(int id);
    void Redraw();
    QString FWindowName;
    QString FSaveName;
    bool FFollowPending = false;   // the bound record moved; the frame follows it when idle
};

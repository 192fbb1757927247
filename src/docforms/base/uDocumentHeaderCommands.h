#pragma once
// The commands of a document form's header that act on the document as a whole: printing the
// document and its accounting certificate, the window of the document's entries, the caption after
// the number or date is left, the choice of a description text and the number proposal when the
// legal entity changes. One object per form, owned by it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QLineEdit;
class QToolButton;
class TCustomDocumentForm;
class TDnDataSet;
class TDocument;

class TDocumentHeaderCommands : public QObject
{
    Q_OBJECT
public:
    explicit TDocumentHeaderCommands(TCustomDocumentForm* form);

    TCustomDocumentForm* Form = nullptr;
    int LastLegalEntityId = 0;
    QAction* cmdCustomPrintDocument = nullptr;
    QAction* cmdCustomPrintBuhSpravka = nullptr;
    QAction* cmdCustomEntries = nullptr;
    QToolButton* ctSpeedButtonDocDescr = nullptr;
    QToolButton* ctSpeedButtonDocDescrInJournal = nullptr;

    void cmdCustomPrintDocumentExecute();
    void cmdCustomPrintBuhSpravkaExecute();
    void cmdCustomEntriesExecute();
    // The caption after the number or the date was left.
    void ctDBEditDocNumExit();
    // The description choice into the journal record (inJournal) or the header.
    void ctSpeedButtonDocDescrClick(bool inJournal);
    // The legal entity left: a number proposed when there is none or the entity changed.
    void ctRefChoiceFrameURLExit();
    // Leaving the edit runs the legal-entity exit too (forms attach it to other header frames).
    void AttachLegalEntityExit(QWidget* edit);
    // A form without a document (the manual entry) names the journal record its header works on
    // and whether the form shows it read-only.
    void UseJournalRecord(TDnDataSet* journal, bool readOnly);

    // How a document is printed (the document's own print by default); tests replace it.
    static std::function<void(TDocument*)>& PrintHook();
    // How a reference book is chosen from (the book's window in choice mode by default): the chosen
    // element's description, empty for none.
    static std::function<QString(const QString& tableKey, const QString& windowName)>& ChooseHook();

signals:
    // The legal-entity exit has run (forms that do more on leaving the legal entity follow it).
    void LegalEntityLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> FLegalEntityExits;
    QPointer<TDnDataSet> FJournal;
    bool FJournalReadOnly = false;
};

// The column a description is kept in: the header of a manual operation keeps it in _DESCR_, other
// parts in _DOCDESCR_, or in _DESCR_ where the table has no DOCDESCR_; empty when it has neither.
QString DocumentDescriptionKey(TDocument* document, bool inJournal);

// "Документ: <kind title> [ N <number> от <date> ]", "  .  .  " for a document without a date.
QString DocumentHeaderCaption(TDocument* document);

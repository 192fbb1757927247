#pragma once
// TEntriesDocForm: one manual accounting entry ("ПРОВОДКА") in its form. The entry record is the
// header, the manual operation that owns it the journal record. The form writes the operation's
// keys into the entry and lets the operation's sums follow its entries; "Провести" writes first
// and posts the entry into the bookkeeping totals.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QComboBox;
class TAccount;
class TEntries;
class TJournalEntries;

class TEntriesDocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TEntriesDocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TEntriesDocForm() override;

    TEntries* Entries = nullptr;
    std::unique_ptr<TDocFormCommands> Commands;

    TEnumChoiceFrame* ctEnumChoiceFrameUA = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameCur = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameJE = nullptr;
    QLineEdit* ctDBEditDocTime = nullptr;
    QLineEdit* ctDBEditDocCol = nullptr;
    QLineEdit* ctDBEditSumCur = nullptr;
    QLineEdit* ctDBEditCurCurs = nullptr;
    QLineEdit* ctDBEditNppEntries = nullptr;
    QWidget* ctPanelKOSGU = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKOSGU = nullptr;
    QWidget* ctPanelVidUch = nullptr;
    QComboBox* ctDBComboBoxVidUch = nullptr;

    // The fields the form binds, reads or writes, by table.
    static QList<QPair<QString, QStringList>> FieldKeys();

    bool cmdWriteExecute() override;
    bool cmdMakeActionsExecute();
    void ApplicationEvents1Idle() override;
    void FormShow();
    // The sector the form shows: the entry's own for a read-only entry of another sector.
    bool SectorFromEntry() const { return FSectorFromEntry; }

private:
    bool FSectorFromEntry = false;
    TAccount* FAccount = nullptr;
    QPointer<TJournalEntries> FJournal;
    bool HasEntryChanges() const;
    void RecalcEntryCurrency();
};

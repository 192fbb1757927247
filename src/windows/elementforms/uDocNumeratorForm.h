#pragma once
// The small lists that an element form opens over rows owned by its record: the numerators of a
// document kind (TDocNumeratorForm, table "ДОКУМЕНТ_НУМЕРАТОР") and the rates of a currency
// (TCurCursForm, table "П_РЕКВИЗИТЫ.ВАЛЮТА"). A new row belongs to the record at once, the owner
// columns are not edited in the grid, Delete asks first and removes the row, F2 writes, and a
// window with unsaved rows asks before it closes. The currency takes its latest rate when its
// rates window closes.

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>

class TReferenceCustom;

class TDocNumeratorForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    // owner: the book whose current record owns the rows; ownerColumn: the column naming it
    // ("IDTYPEDOC_"); orderKey: the order of the rows (empty: by id).
    TDocNumeratorForm(TReferenceCustom* owner, const QString& caption, const QString& windowName, const QString& saveFormName,
                      const QString& tableKey = QStringLiteral("ДОКУМЕНТ_НУМЕРАТОР"), const QString& ownerColumn = QStringLiteral("IDTYPEDOC_"),
                      const QString& orderKey = QString());
    ~TDocNumeratorForm() override;

    TDnDataSet* ctDataSet = nullptr;
    QAction* cmdAdd = nullptr;
    QAction* cmdEdit = nullptr;
    QAction* cmdDelete = nullptr;
    QAction* cmdWrite = nullptr;
    QAction* cmdExit = nullptr;
    QAction* cmdColumnsSetup = nullptr;

    void cmdAddExecute();
    void cmdEditExecute();
    // "Удалить информацию?"; yes removes the current row for good.
    void cmdDeleteExecute();
    // Saves the rows; true when nothing is left unsaved.
    bool cmdWriteExecute();
    bool FormCloseQuery() override;
    void ApplicationEvents1Idle() override;

    // Opens the list of the owner's current record (or brings the open one to the front).
    template <class Form>
    static Form* Open(TReferenceCustom* owner, const QString& formName, const QString& part, const QString& caption);

protected:
    // What a new row takes beyond its owner.
    virtual void FillNewRow() {}
    // After the rows were saved.
    virtual void RowsSaved() {}
    QPointer<TReferenceCustom> FOwner;
    int FOwnerId = 0;
    QString FOwnerColumn;
};

class TCurCursForm : public TDocNumeratorForm
{
    Q_OBJECT
public:
    TCurCursForm(TReferenceCustom* owner, const QString& caption, const QString& windowName, const QString& saveFormName);
    // The currency takes the rate, date and multiplicity of the latest rate (posted into its
    // record, saved with the currency's next write); then the list's own close question.
    bool FormCloseQuery() override;
    // The currency's latest rate into its record; false when there is no rate or nothing changed.
    bool TakeLatestRate();

protected:
    void FillNewRow() override;
    // The console's rates are read again: a rate on a date reads the saved rows.
    void RowsSaved() override;
};

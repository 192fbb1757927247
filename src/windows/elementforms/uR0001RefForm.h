#pragma once
// The catalogue entry form: one entry of the catalogue of reference books. It describes a book: its
// table key, the book whose table it shares, how codes are numbered, tested for uniqueness and
// typed, how elements are presented, its owner book, the mask of a chart's account codes and the
// nesting depth. The same catalogue opened as the list of enumerations or of analytics kinds ties
// its entries to the shared table of that list. Keys are unique regardless of letter case; the
// descriptive settings of a book are changed only by users with full rights.

#include "windows/elementforms/uElementForms.h"

#include <QHash>

class QComboBox;

class TR0001RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // Leaving the code length: a length above the one of the table's code column becomes that
    // length (after the common message).
    void ctDBEditLenCodeExit();
    // Leaving the shared-table key: a book cannot share its own table.
    void ctDBComboBoxSkindExit();

    // The declared length of the code column of a table key (ignoring case); 0 when unknown.
    static int CodeColumnLength(const QString& tableKey);

protected:
    bool CheckBeforeWrite() override;
    void FillBeforeWrite(TDnDataSet* set) override;

private:
    bool ReadOnly() const;
    // The controls only a user with full rights may change, with the columns they edit.
    QList<QPair<QWidget*, QString>> GuardedControls() const;
};

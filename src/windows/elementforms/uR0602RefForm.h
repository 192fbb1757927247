#pragma once
// The legal entity's element form (TR0602RefForm): seven pages of names, registration, responsible
// persons, accounting policy, budget codes, numbering and the simplified tax; the general tax
// regime excludes the simplified one on write, the base list of the cost distribution follows the
// regime, the default budget codes are shown per source of financing, the responsible persons'
// names come from the chosen natural persons, and five buttons open the entity's books.

#include "windows/elementforms/uElementForms.h"

class QComboBox;

class TR0602RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0602RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // Shows the group of default codes of the source chosen in the combo.
    void SetVisibleKBK();
    // The cost-distribution group set up for the regimes when the accounting-policy page is shown.
    void SetUpEnvdBase();
    // A responsible person chosen: an empty name takes the person's name.
    void PersonChosen(const char* frame, const char* nameColumn);
    // Opens a book of the legal entity ("СПРАВОЧНИК.ДОГОВОРЫ" by its legal entity, the others by owner).
    void OpenEntityBook(const QString& tableKey);

    QComboBox* ctComboBoxIFIN = nullptr;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
    void FrameEntered(TRefChoiceFrame* frame) override;
};

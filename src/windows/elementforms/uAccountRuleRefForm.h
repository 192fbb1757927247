#pragma once
// The element forms of the six setting books that the data layer shows by accounting mode (correct
// entries, advance entries, settlement accounts, journals of entries, basis documents, print forms
// of documents): TR0014RefForm, TR0017RefForm, TR0018RefForm, TR0007RefForm, TR0016RefForm and
// TR0019RefForm. Besides the described controls they keep the account codes beside the account
// ids, mark a row written outside budget mode as commercial (ISBUDJET_ "1") so that it stays
// visible in that mode, let account frames admit groups and narrow operation frames to the chosen
// document kind.

#include "windows/elementforms/uElementForms.h"

class TRefChoiceFrame;

class TAccountRuleRefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TAccountRuleRefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    // True for the classes this form serves.
    static bool Serves(const QString& formClass);

    // The code of the chart's account of that id (empty when there is none).
    static QString AccountCode(int accountId);
    // A column ("_CODE_", "_DESCR_" ...) of the chart's account of that id (empty when none).
    static QString AccountValue(int accountId, const QString& key);

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
    void FrameEntered(TRefChoiceFrame* frame) override;

private:
    // The operation frame's choice lists the operations of the document kind in that column
    // (none while no document is chosen).
    void RestrictOperations(TRefChoiceFrame* operations, const QString& documentColumn);
    bool IsLort() const;
};

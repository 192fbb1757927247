#pragma once
// The document kind form (TR0006RefForm) with its numerators window, and the currency form
// (TR0008RefForm) with its rates window. A kind's code, name, key and journal are changed only by
// users with full rights; the payroll edition adds three switches, rounding only for payroll
// kinds. A currency takes its latest rate when its rates window closes.

#include "windows/elementforms/uElementForms.h"

#include <QHash>

class QAction;
class QPushButton;
class TDocNumeratorForm;
class TCurCursForm;

class TR0006RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0006RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Нумератор" / "Курсы": the list of the record's numerators or rates (the open one to the
    // front); the window made, or none when it was open already.
    TDocNumeratorForm* cmdNumeratorExecute();
    TCurCursForm* cmdCursExecute();
    void ApplicationEvents1Idle() override;

    QAction* cmdNumerator = nullptr;
    QAction* cmdCurs = nullptr;

protected:
    bool CheckBeforeWrite() override;

private:
    bool IsKindForm() const { return FormClass == QLatin1String("TR0006RefForm"); }
};

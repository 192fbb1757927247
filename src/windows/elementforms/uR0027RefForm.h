#pragma once
// The form of one protected object of the rights template ("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"):
// code, name, object key and help topic; in the payroll edition its default rights. Ctrl+H (not on
// the menu) numbers the help topics of the whole template: for users with full rights, after a
// confirmation, in one transaction that is rolled back on any error.

#include "windows/elementforms/uElementForms.h"

class QAction;

class TR0027RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0027RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The help topic of a row below the top level: two digits of its top-level group's topic (the
    // number without its last five digits, its first two, padded with "0"), the element flag, and
    // four digits of its code (leading non-digits dropped, the first four, padded with "0"); a
    // part that is not all digits counts as zeros.
    static int HelpTopicNumber(qint64 groupTopic, bool element, const QString& code);
    // Numbers the help topics of every row below the top level, each number raised while it is in
    // use; rows without a code get 0, the top-level groups keep theirs. All or nothing: the number
    // of rows numbered, or -1 with the reason in error.
    static int NumberHelpTopics(QString* error = nullptr);

    // Ctrl+H: the numbering, asked first; the rows numbered, or -1 when refused or failed.
    int cmdGnerateHelpContExecute();

    QAction* cmdGnerateHelpCont = nullptr;

protected:
    bool CheckBeforeWrite() override;
};

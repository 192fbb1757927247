#pragma once
// The entry template form: one entry template of a business operation. Where its sum comes from
// (an algorithm over named document values), when it is formed, and how each side takes its
// account: a fixed account with analytics, an account template or the document. The algorithm is
// composed by double clicks on the named values of the list beside it.

#include "windows/elementforms/uElementForms.h"

class QTableWidget;

class TR0010RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0010RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // The named values offered for the algorithm: identifier and description.
    static const QList<QPair<QString, QString>>& NamedValues();
    // The algorithm with an identifier inserted at a position, replacing the selected length;
    // the caret position after it. "ЕСЛИ" comes with "( , , )" and the caret inside the brackets.
    static QString InsertNamedValue(const QString& algorithm, int position, int selected, const QString& identifier, int* caret);

    // Double click on the list: the current row's identifier into the algorithm at the caret.
    void ctValueListEditorAlgoritmDblClick();

    QTableWidget* ctValueListEditorAlgoritm = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int FCaretTag = 0;  // the caret of the algorithm edit, remembered while it has the focus
};

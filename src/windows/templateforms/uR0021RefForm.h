#pragma once
// The element form of an algorithm of an external reporting form: an expression over the form's
// variables ("[code]") and algorithms ("<code>"). From its activation until it is closed it is the
// form into which the books' windows insert the variables and algorithms picked from their lists.

#include "windows/elementforms/uElementForms.h"

class TR0021RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0021RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);
    ~TR0021RefForm() override;

    static bool Serves(const QString& formClass);
    static void Describe();

    // Makes this form the target of picked references.
    void TakeInsertions();
    // Appends the waiting text to the algorithm (joined by " + " to what is there), then empties
    // the waiting text. An algorithm that would not fit its column is refused with a message.
    void InsertAlgorithmText();
    // The algorithm with a reference appended (" + " between when it is not empty).
    static QString JoinedAlgorithm(const QString& algorithm, const QString& reference);

    void ApplicationEvents1Idle() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

#pragma once
// TBookSectionNameForm: a small modal prompt for one line of text. With its own caption
// "Идентификатор секции" the spreadsheet editor asks for the name of a template section;
// other windows reuse it with their own caption (and, for passwords, with the text masked).

#include <QDialog>

class QLabel;
class QLineEdit;
class TDnButton;

class TBookSectionNameForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBookSectionNameForm(QWidget* parent = nullptr);

    QLabel* ctLabel = nullptr;          // the prompt line; hidden when there is none
    QLineEdit* ctEdit = nullptr;
    TDnButton* ctBitBtnOk = nullptr;    // "Применить", result 1
    TDnButton* ctBitBtnCansel = nullptr; // "Отмена", result 2

protected:
    // Enter accepts (1) and Esc cancels (2) wherever the focus is.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Shows the prompt with the text (a non-empty caption replaces "Идентификатор секции", a
// non-empty prompt is shown above the edit; a masked prompt shows no typed character). On
// result 1 the edit's text is written back into text, otherwise text is left as it came.
// Returns the modal result (dialogs run through RunModal, so tests work the controls).
int ShowBookSectionNameForm(QString& text, const QString& caption = QString(), bool masked = false,
                            const QString& prompt = QString());

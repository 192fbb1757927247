#pragma once
// TAboutProgramForm: "О программе", two pages: the program, its maker's contacts, the configuration
// and the current data base, user and access mode; then the maker's people to turn to.

#include "shell/mdi/uCustomMDIForm.h"

class QLabel;
class QTabWidget;

class TAboutProgramForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TAboutProgramForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                      QWidget* parent = nullptr);
    ~TAboutProgramForm() override;

    QTabWidget* ctPageControl = nullptr;
    QWidget* ctTabSheetCommonInfo = nullptr;
    QWidget* ctTabSheetPersonality = nullptr;
    QLabel* ctLabelMode = nullptr;       // "Монопольно" or "Совместный режим доступа"
    QLabel* ctLabelUser = nullptr;
    QLabel* ctLabelBase = nullptr;

    // Sets every text and makes "О программе" the active page.
    void FillInfo();
    // The value label of a caption ("Режим работы:") on the first page; none when absent.
    QLabel* ValueOf(const QString& caption) const;

    static void Register();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

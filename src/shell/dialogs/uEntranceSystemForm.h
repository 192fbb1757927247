#pragma once
// The start-up splash: a picture and one line of progress text while the program starts.

#include <QWidget>

class QLabel;

class TEntranceSystemForm : public QWidget
{
    Q_OBJECT
public:
    // The picture: "Entrance.jpg" of the program folder, else the library's "ENTRANCEB".
    explicit TEntranceSystemForm(const QString& programDir, const QFont& font, const QColor& color,
                                 const QString& productTitle, QWidget* parent = nullptr);
    ~TEntranceSystemForm() override;

    QLabel* ctImageEntranceSystemForm = nullptr;
    QLabel* ctLabelEntranceSystemForm = nullptr;
    QLabel* ctLabelReclama = nullptr;

    // Sets the status line and paints it at once.
    void ShowStatus(const QString& text);

    // The one splash of the program (none when not shown).
    static TEntranceSystemForm* Current();
};

#pragma once
// TFillProgress: the progress of a long step of a fill in the main window's status line: the step's
// caption, the whole percent of its items done and "%" ("Обороты - 40%"). A text is shown only when
// the percent changes, and showing it lets pending window messages through (the console's status
// line does that), so a long fill keeps the window painted.

#include <QString>

namespace Interchange {

class TFillProgress
{
public:
    // caption: "Обороты - ", "Сальдо на начало - " …; count: the items of the step.
    TFillProgress(const QString& caption, qsizetype count);
    // The item at `position` (counted from 1) is being done.
    void Step(qsizetype position);
    // The text for that item: the whole part of position / count × 100.
    static QString Text(const QString& caption, qsizetype position, qsizetype count);
    // Empties the status line (the end of a fill).
    static void Clear();

private:
    QString FCaption;
    qsizetype FCount = 0;
    int FShown = -1;
};

}  // namespace Interchange

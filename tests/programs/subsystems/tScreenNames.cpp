/*
 * Checks text on a window against patterns for internal names and returns each hit with a prefix
 * saying where it stood. The two collectors only read the widgets, and an empty list means nothing
 * matched.
 */
#include "tScreenNames.h"

#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QWidget>

namespace tScreenNames {

bool IsColumnName(const QString& text)
{
    static const QRegularExpression capitals(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    // Catches mixed-case names the first pattern misses: in "descr1_" the part before the
    // underscore is "descr1" and the part after it may be empty.
    static const QRegularExpression underscored(QStringLiteral("^[A-Za-z][A-Za-z0-9]*_[A-Za-z0-9_]*$"));
    const QString t = text.trimmed();
    return capitals.match(t).hasMatch() || underscored.match(t).hasMatch();
}

bool IsInternalName(const QString& text)
{
    // At least one dot or underscore must join two parts, so a single word in capitals passes as
    // ordinary text. Ё is listed apart because it lies outside the А-Я range.
    static const QRegularExpression tableKey(QStringLiteral("^[А-ЯЁA-Z0-9]+([._][А-ЯЁA-Z0-9]+)+$"));
    static const QRegularExpression objectName(QStringLiteral("^(ct|cmd|mi)[A-Z][A-Za-z0-9_]*$"));
    const QString t = text.trimmed();
    return tableKey.match(t).hasMatch() || objectName.match(t).hasMatch() || t == QLatin1String("Hint");
}

QStringList NamesShown(const QWidget* window)
{
    QStringList names;
    if (IsInternalName(window->windowTitle()) || IsColumnName(window->windowTitle()))
        names << QStringLiteral("title: ") + window->windowTitle();
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        // Visibility is taken relative to the window, so a grid on an unopened tab page is skipped
        // even though findChildren returns it.
        if (!grid->isVisibleTo(window) || !grid->model())
            continue;
        const QHeaderView* header = grid->horizontalHeader();
        if (header->isHidden())
            continue;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            // The index is logical here and in the size checks above, so columns the user has
            // moved still match their titles.
            const QString title = grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (IsColumnName(title))
                names << QStringLiteral("column: ") + title;
        }
    }
    return names;
}

QStringList NamesInStatusBar(const QWidget* mainWindow)
{
    QStringList names;
    if (const auto* bar = mainWindow->findChild<QStatusBar*>())
        for (const QLabel* panel : bar->findChildren<QLabel*>())
            if (IsInternalName(panel->text()))
                names << QStringLiteral("status: ") + panel->text();
    return names;
}

}  // namespace tScreenNames

/*
 * Shows "name=value" lines as a read-only grid of two columns in a modal dialog. ShowItogSum
 * builds the dialog on the stack, replaces the titles, lets SetLines fill the rows, sizes the
 * window from the filled grid and returns the modal result. The rows have to be in place before
 * the sizing, since their number sets the height.
 */
#include "windows/journals/uItogSumForm.h"

#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TItogSumForm::TItogSumForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ItogSumForm"));
    setWindowTitle(QStringLiteral("Итоги"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    ctValueListEditorItog = new QTableWidget(0, 2, this);
    ctValueListEditorItog->setObjectName(QStringLiteral("ctValueListEditorItog"));
    ctValueListEditorItog->setHorizontalHeaderLabels({QStringLiteral("Показатель"), QStringLiteral("Значение")});
    ctValueListEditorItog->verticalHeader()->hide();
    ctValueListEditorItog->setColumnWidth(0, 191);
    ctValueListEditorItog->setColumnWidth(1, 116);
    ctValueListEditorItog->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ctValueListEditorItog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont bold = ctValueListEditorItog->font();
    bold.setBold(true);
    ctValueListEditorItog->setFont(bold);
    layout->addWidget(ctValueListEditorItog);
    ctBitBtnClose = new TDnButton(this);
    ctBitBtnClose->setObjectName(QStringLiteral("ctBitBtnClose"));
    ctBitBtnClose->setText(QStringLiteral("Закрыть"));
    connect(ctBitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(ctBitBtnClose, 0, Qt::AlignHCenter);
    // Without a console, or with an invalid colour in it, the default palette stays.
    if (TAppConsole* console = AppConsole()) {
        if (console->FormColor().isValid()) {
            QPalette p = palette();
            p.setColor(QPalette::Window, console->FormColor());
            setPalette(p);
        }
    }
}

// Each line is split at its first "=", so "Сумма=1=2" gives the name "Сумма" and the value "1=2".
// A line without "=" goes whole into the first column with an empty value. The row count is set
// first, because setItem needs existing rows.
void TItogSumForm::SetLines(const QStringList& lines)
{
    ctValueListEditorItog->setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const int eq = int(lines[i].indexOf(QLatin1Char('=')));
        ctValueListEditorItog->setItem(i, 0, new QTableWidgetItem(eq < 0 ? lines[i] : lines[i].left(eq)));
        ctValueListEditorItog->setItem(i, 1, new QTableWidgetItem(eq < 0 ? QString() : lines[i].mid(eq + 1)));
    }
}

int ShowItogSum(const QStringList& lines, const QString& caption, const QString& keyTitle, const QString& valueTitle,
                int extraHeight, int extraWidth)
{
    TItogSumForm form;
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    if (!keyTitle.isEmpty())
        form.ctValueListEditorItog->setHorizontalHeaderLabels({keyTitle, valueTitle});
    form.SetLines(lines);
    QTableWidget* list = form.ctValueListEditorItog;
    // The width is taken before the first column is widened, so extraWidth is added once. With the
    // columns at 191 and 116 the list needs 311, and the window becomes 321 plus extraWidth.
    const int listWidth = list->columnWidth(0) + list->columnWidth(1) + 4;
    const int listHeight = list->horizontalHeader()->height() + list->rowCount() * list->verticalHeader()->defaultSectionSize() + 4;
    list->setColumnWidth(0, list->columnWidth(0) + extraWidth);
    form.resize(listWidth + 10 + extraWidth, listHeight + 80 + extraHeight);
    return RunModal(form);
}

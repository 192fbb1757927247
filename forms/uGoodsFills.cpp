/*
 * Fills the rows of a goods document from a text file whose path the document's header keeps.
 * BuildImportGroup puts the path and its button on a page of the form, PickImportFile stores a
 * chosen path in the header, and ImportGrid reads that path back, has the lines parsed and
 * replaces the rows. These steps share no variable: the header field _PTHIMPORT_ connects them,
 * read through PathKept. ImportAllowed holds the condition for the import: a sale of goods whose
 * rows are writable.
 */
#include "forms/uGoodsFills.h"

#include "forms/uD1301DocForm.h"
#include "forms/uGoodsImport.h"

#include "documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uSelectPathDialog.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace GoodsFills {

namespace {

const QString kSaleOfGoods = QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ");
const QString kControl = QStringLiteral("Контроль");

// The column list knows the field without the leading underscore that GetFieldValue takes. A
// missing document, header or column gives an empty path, so callers need no check of their own.
QString PathKept(TD1301DocForm* form)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    return header && header->Columns.FindByName(QStringLiteral("PTHIMPORT_")) ? header->GetFieldValue(QStringLiteral("_PTHIMPORT_")).toString().trimmed()
                                                                              : QString();
}

// Asks with the focus given back where it was.
int Ask(const QString& text, const QString& caption, int flags)
{
    // The message box takes the focus, so the widget that had it is noted first; it is null when
    // no widget of the application had the focus.
    QWidget* focused = QApplication::focusWidget();
    const int answer = ShowMessageBox(text, caption, flags);
    if (focused)
        focused->setFocus();
    return answer;
}

}  // namespace

bool ImportAllowed(TD1301DocForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    // A missing document or row set gives false, so ImportGrid can use both without a check after
    // this test.
    return form->Document && form->Document->Kind == kSaleOfGoods && rows && !rows->ctClientDataSet1->ReadOnly();
}

void BuildImportGroup(TD1301DocForm* form)
{
    QWidget* page = form->ctTabSheetInfo;
    if (!page)
        return;
    auto* group = new QGroupBox(QStringLiteral(" Файл импорта "), page);
    group->setObjectName(QStringLiteral("ctGroupBoxImport"));
    auto* h = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("ctDBEditPathImport"));
    edit->setEnabled(false);
    auto* button = new QToolButton(group);
    button->setObjectName(QStringLiteral("ctSpeedButtonPathImport"));
    button->setText(QStringLiteral("..."));
    h->addWidget(edit);
    h->addWidget(button);
    QLayout* info = page->layout() ? page->layout() : new QVBoxLayout(page);
    // In a box layout the group goes before the last item, which therefore stays last: with three
    // items the index is 2, with none it is 0.
    if (auto* box = qobject_cast<QBoxLayout*>(info))
        box->insertWidget(box->count() > 0 ? box->count() - 1 : 0, group);
    else
        info->addWidget(group);
    const bool sale = form->Document && form->Document->Kind == kSaleOfGoods;
    group->setVisible(sale);
    button->setEnabled(sale);
    edit->setText(PathKept(form));
    QObject::connect(button, &QToolButton::clicked, form, [form] { PickImportFile(form); });
}

void PickImportFile(TD1301DocForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    // The path is written to the header alone, but a read-only journal record blocks the choice as
    // well.
    if (!journal || !header || journal->ctClientDataSet1->ReadOnly() || header->ctClientDataSet1->ReadOnly())
        return;
    QString path = PathKept(form);
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (SelectPathDialog(path, QStringLiteral("Файл для импорта"), true, 1) != 1)
        return;
    header->Edit();
    header->SetFieldValue(QStringLiteral("_PTHIMPORT_"), cds::Value(path));
    header->Post();
    form->Modified = true;
    // The line shows the value read back through PathKept, trimmed just as ImportGrid will use it.
    if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPathImport")))
        edit->setText(PathKept(form));
}

void ImportGrid(TD1301DocForm* form)
{
    if (!ImportAllowed(form))
        return;
    if (Ask(QStringLiteral("Переформировать табличную часть документа?"), QStringLiteral("Контроль документа"),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The file is read before anything of the document changes.
    QStringList lines;
    switch (GoodsImport::ReadLines(PathKept(form), lines)) {
    case GoodsImport::TReadResult::Missing:
        ShowMessageBox(QStringLiteral("Файл импорта не найден!"), kControl, MB_ICONERROR);
        return;
    case GoodsImport::TReadResult::NotText:
        ShowMessageBox(QStringLiteral("Ошибка при загрузке данных!"), kControl, MB_ICONERROR);
        return;
    case GoodsImport::TReadResult::Ok:
        break;
    }
    // A file of its heading alone holds nothing to import.
    if (lines.size() < 2)
        return;
    // The first line is the heading and is not counted: 11 lines are announced as 10 records.
    if (Ask(QStringLiteral("Файл содержит %1 записей.").arg(lines.size() - 1) + QLatin1Char('\r') +
                QStringLiteral("Импортировать записи в документ?"),
            kControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The old rows are given up last, after the file was read and its count confirmed, so a
    // refusal at an earlier step leaves them as they were.
    if (!form->AskClearTableParts(true))
        return;
    TDocument* doc = form->Document;
    GoodsImport::TContext context;
    context.VatIncluded = doc->JournalValue(QStringLiteral("_ISVTCNDS_")).toString().trimmed() == QStringLiteral("1");
    context.OperationValue = [form](const QString& key) { return form->OperationValue(key); };
    if (TAppConsole* console = AppConsole())
        context.DefaultItemKind = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFVNOM_")));
    // Lets the area under the closed message boxes be repainted before the import occupies the
    // thread.
    QCoreApplication::processEvents();
    GoodsImport::TResult result;
    {
        // The block destroys the busy object before the totals are recalculated and the message is
        // shown.
        QAction* import = form->Commands ? form->Commands->Action(QStringLiteral("cmdImportGrid")) : nullptr;
        TFillBusy busy(form, form->Commands.get(), {import}, doc->Rows);
        result = GoodsImport::ImportLines(doc, lines, context, [&busy](int done, int total) { busy.Progress(done, total); });
    }
    form->Modified = true;
    form->RecalcDocumentTotals(false);
    form->ShowValues();
    // Skipped lines and refused items are reported as one number: 3 and 2 give 5.
    ShowMessageBox(QStringLiteral("Импорт данных произведен!\rИмпортировано %1 записей.").arg(result.Imported) + QLatin1Char('\r') +
                       QStringLiteral("Не импортировано %1 записей.").arg(result.Skipped + result.ItemsRefused),
                   kControl, MB_ICONINFORMATION);
}

}  // namespace GoodsFills

/*
 * Lets the user compose an entry's algorithm by double clicks on a table of named values. The
 * table is filled from one static list, and a double clicked row is the index into that list. The
 * handler works out the insertion point from the edit and the remembered caret, has the pure text
 * function build the new algorithm, and writes the result into the record rather than into the
 * edit. The remembered caret is shared by the edit's cursor signal, the event filter and the
 * handler, because the click on the table takes the focus from the edit.
 */
#include "windows/elementforms/uR0010RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>

namespace {

// Must equal the identifier in the list of named values exactly, or the function would be inserted
// without its brackets.
const QString kIf = QStringLiteral("ЕСЛИ");

}  // namespace

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. The order is the order of the table rows.
const QList<QPair<QString, QString>>& TR0010RefForm::NamedValues()
{
    static const QList<QPair<QString, QString>> values = [] {
        QList<QPair<QString, QString>> v;
        auto add = [&v](const char* id, const char* descr) { v.append({QString::fromUtf8(id), QString::fromUtf8(descr)}); };
        add("ДОК.СУМ.", "Сумма по документу (строке)");
        add("ДОК.НДС.", "НДС по документу (строке)");
        add("ДОК.СУМСНДС.", "Сумма с НДС по документу (строке)");
        add("ДОК.СУМБНДС.", "Сумма без НДС по документу (строке)");
        add("СЕБ.СУМ.", "Складская цена (общая) по строке");
        add("СЕБНУ.СУМ.", "Складская цена НУ (общая) по строке");
        add("ЕСЛИ", "Функция типа ЕСЛИ(true, <первое>, <второе>)");
        add("ВТЧ.НДС.", "Спецификатор документа");
        add("ВСЕБ.НДС.", "Спецификатор документа");
        add("КРЕДИТ.", "Спецификатор документа (банк.выписка)");
        add("ТИПОПЕР.", "Спецификатор документа (банковская выписка)");
        // These identifiers share one description, so only the identifier tells their rows apart.
        for (const char* id : {"ТИПОПЕРДОП.", "ТИПОПЕР00.", "ТИПОПЕР01.", "ТИПОПЕР02.", "ТИПОПЕР03.", "ТИПОПЕР05."})
            add(id, "Спецификатор документа (ав.отчет)");
        add("НУ.СУМ.", "Сумма НУ (по строке)");
        add("АМ.СУМ.", "Сумма амортизации (ОС)");
        add("АМНУ.СУМ.", "Сумма амортизации НУ (ОС)");
        add("АММ.СУМ.", "Сумма амортизации т.м. (ОС)");
        add("АММНУ.СУМ.", "Сумма амортизации т.м. НУ (ОС)");
        add("СПИС.СУМ.", "Сумма списания (ОС)");
        add("СПИСНУ.СУМ.", "Сумма списания НУ (ОС)");
        add("ЗС.СУМ.", "Сумма на забалансе (ОС)");
        add("ВЭКСПЛ.", "Признак ввода в эксплуатацию (ОС)");
        add("МОД.СУМ.", "Сумма модернизации (ОС)");
        add("МОДНУ.СУМ.", "Сумма модернизации НУ (ОС)");
        add("ПРОВАМТМ.", "Формировать проводку аморт.т.м. (ОС)");
        add("КОПСП.СУМ.", "Сумма копеек к списанию (ОС)");
        add("КЗКР.СУМ.", "Сумма кап.затрат к распределению (ОС)");
        add("КЗМ.СУМ.", "Сумма кап.затрат к списанию (ОС)");
        add("ДОП.СУМ.", "Сумма дополнительная");
        add("РУСП.", "Раздельный учет склад / преработка");
        add("ВЫДНДС.", "Признак выделения НДС (УСН)");
        add("АВДОХ.", "Признак признания авансов доходами (УСН)");
        add("ПЕР.СУМ.", "Сумма переоценки (ОС)");
        add("ПЕРНУ.СУМ.", "Сумма переоценки НУ (ОС)");
        add("ПЕРАМО.СУМ.", "Переоценка амортизации (ОС)");
        add("ПЕРАМОНУ.СУМ.", "Переоценка амортизации НУ (ОС)");
        add("ВИД.УЧ.", "Вид учета УСН ХР");
        add("ТН.СУМ.", "Торговая наценка (по строке)");
        add("ИФ.БТ.", "Источник финансирования");
        return v;
    }();
    return values;
}

// Example: "А+Б" with position 2, selected 1 and "ДОК.СУМ." gives "А+ДОК.СУМ." and caret 2 + 8 =
// 10. A null caret pointer is allowed.
QString TR0010RefForm::InsertNamedValue(const QString& algorithm, int position, int selected, const QString& identifier, int* caret)
{
    // The position is bounded first because the limit of the selection depends on it. For a text
    // of 3 characters, position 10 becomes 3 and the selected length becomes 0.
    position = qBound(0, position, int(algorithm.size()));
    selected = qBound(0, selected, int(algorithm.size()) - position);
    const bool isIf = identifier == kIf;
    const QString inserted = isIf ? identifier + QStringLiteral("( , , )") : identifier;
    // For "ЕСЛИ" the 5 is its four letters and the opening bracket, so the caret stands where the
    // first argument is typed.
    if (caret)
        *caret = position + (isIf ? 5 : int(identifier.size()));
    // The whole text after the selection is kept.
    return algorithm.left(position) + inserted + algorithm.mid(position + selected);
}

TR0010RefForm::TR0010RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The named values beside the algorithm.
    ctValueListEditorAlgoritm = new QTableWidget(int(NamedValues().size()), 2, ctTabSheetCommonInfo);
    ctValueListEditorAlgoritm->setObjectName(QStringLiteral("ctValueListEditorAlgoritm"));
    ctValueListEditorAlgoritm->setHorizontalHeaderLabels({QStringLiteral("Идентификатор"), QStringLiteral("Описание")});
    // The cells are for show only: the handler reads the identifier from the list, so text edited
    // here would have no effect.
    ctValueListEditorAlgoritm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctValueListEditorAlgoritm->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctValueListEditorAlgoritm->setSelectionMode(QAbstractItemView::SingleSelection);
    ctValueListEditorAlgoritm->verticalHeader()->hide();
    ctValueListEditorAlgoritm->horizontalHeader()->setStretchLastSection(true);
    // Row i must stay entry i of the list. Sorting or filtering the table would make a double
    // click insert another identifier.
    for (int i = 0; i < NamedValues().size(); ++i) {
        ctValueListEditorAlgoritm->setItem(i, 0, new QTableWidgetItem(NamedValues().at(i).first));
        ctValueListEditorAlgoritm->setItem(i, 1, new QTableWidgetItem(NamedValues().at(i).second));
    }
    ctValueListEditorAlgoritm->setCurrentCell(0, 0);
    // The fields are expected in a form layout that is the first item of the page's layout; the
    // table becomes its last row.
    if (auto* form = qobject_cast<QFormLayout*>(ctTabSheetCommonInfo->layout()->itemAt(0)->layout()))
        form->addRow(ctValueListEditorAlgoritm);
    connect(ctValueListEditorAlgoritm, &QTableWidget::cellDoubleClicked, this, [this] { ctValueListEditorAlgoritmDblClick(); });

    // The algorithm edit takes no more than its column holds, and remembers its caret.
    if (auto* edit = Control<QLineEdit>("ctDBEditAlgoritm")) {
        // Only a string column with a known size sets a limit. Otherwise the edit keeps its own
        // default, and the handler checks against that.
        TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
        if (const cds::Field* field = set ? set->ctClientDataSet1->FindField(QStringLiteral("ALGORITM_")) : nullptr)
            if (field->DataType() == cds::FieldType::String && field->Size() > 0)
                edit->setMaxLength(field->Size());
        // Cursor moves without the focus come from code, such as a reload of the text, and must
        // not replace the place the user chose.
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit](int, int now) {
            if (edit->hasFocus())
                FCaretTag = now;
        });
        edit->installEventFilter(this);
    }

    // The two sides side by side, their titles in bold.
    auto* debit = findChild<QGroupBox*>(QStringLiteral("ctGroupBoxDebet"));
    auto* credit = findChild<QGroupBox*>(QStringLiteral("ctGroupBoxCredit"));
    if (debit && credit)
        if (auto* form = qobject_cast<QFormLayout*>(debit->parentWidget()->layout()->itemAt(0)->layout())) {
            int row = -1;
            QFormLayout::ItemRole role;
            // The row is read before the boxes are taken out, since afterwards the layout no
            // longer knows it. takeRow keeps the widgets alive, where removeRow would delete them.
            // A box not found gives -1, which becomes row 0 below.
            form->getWidgetPosition(debit, &row, &role);
            form->takeRow(credit);
            form->takeRow(debit);
            auto* line = new QHBoxLayout;
            line->addWidget(debit, 1);
            line->addWidget(credit, 1);
            form->insertRow(qMax(row, 0), line);
        }
    // Runs even when the boxes were not joined in one line, so each is tested by itself.
    for (QGroupBox* box : {debit, credit})
        if (box)
            BoldTitle(box);
    // Fixed accounts may be synthetic accounts with their sub-accounts.
    for (const char* name : {"ctAnalitFrameDebet", "ctAnalitFrameCredit"})
        if (auto* frame = Control<TAnalitFrame>(name); frame && frame->ctAccountFrame) {
            frame->ctAccountFrame->IncludeGroup = true;
            if (frame->ctAccountFrame->Reference)
                frame->ctAccountFrame->Reference->IncludeGroups(true);
        }
    ctPageControl->setCurrentIndex(0);
}

bool TR0010RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0010RefForm");
}

// A click that leaves the caret where it was sends no cursor signal, so the release records the
// position too. The event is passed on to the base and never consumed here.
bool TR0010RefForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease)
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->objectName() == QLatin1String("ctDBEditAlgoritm"))
            FCaretTag = edit->cursorPosition();
    return TDataElementRefForm::eventFilter(watched, e);
}

void TR0010RefForm::ctValueListEditorAlgoritmDblClick()
{
    auto* edit = Control<QLineEdit>("ctDBEditAlgoritm");
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const int row = ctValueListEditorAlgoritm->currentRow();
    if (!edit || !set || set->ctClientDataSet1->ReadOnly() || row < 0)
        return;
    // A selection counts from its start, not from the caret, which may stand at its end. Position
    // 0 is taken as a lost caret and replaced by the remembered one, which is 0 as well if the
    // user really was at the start.
    int position = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (position == 0)
        position = FCaretTag;
    // The selection is replaced only if it starts at the final position. With a selection from 0
    // and a remembered caret of 5, the identifier goes in at 5 and no text is replaced.
    const int selected = edit->hasSelectedText() && edit->selectionStart() == position ? int(edit->selectedText().size()) : 0;
    int caret = 0;
    const QString algorithm = InsertNamedValue(edit->text(), position, selected, NamedValues().at(row).first, &caret);
    // A text longer than the column is refused, never cut.
    if (edit->maxLength() > 0 && algorithm.size() > edit->maxLength()) {
        // Leaving here, before ChangeRecord, keeps both the record and the remembered caret as
        // they were.
        ShowInvalidValue(QStringLiteral("[Алгоритм =") + algorithm + QLatin1Char(']'));
        edit->setFocus();
        return;
    }
    ChangeRecord([&algorithm](TDnDataSet* record) {
        record->Edit();
        record->SetFieldValue(QStringLiteral("_ALGORITM_"), cds::Value(algorithm), true);
        record->Post();
    });
    MarkModified();
    edit->setFocus();
    // The caret is an offset in the new text, so it is set only after the record has changed. It
    // is also stored directly, because the cursor signal is silent when the position stays the
    // same.
    edit->setCursorPosition(caret);
    FCaretTag = caret;
}

/*
 * Adds the legal entity's own behaviour to the pages built by the base form. The constructor
 * gathers the budget code groups under one combo, connects the person frames and regime buttons,
 * and adds the bottom buttons for the entity's books. Later work is driven by events: a combo
 * change, a page turn, a chosen person, a frame entered, or the write of the record. StoreControls
 * carries the screen into the record and LoadControls carries the record back, so code that tests
 * the regimes stores first and reloads after changing anything.
 */
#include "windows/elementforms/uR0602RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pairs the suffix used in control names with the text the combo shows for the same source. A
// combo text absent from the second column leaves every group hidden.
const char* const kSources[][2] = {{"BT", "БТ"}, {"VB", "ВБ"}, {"VR", "ВР"}, {"SG", "СГ"}, {"SI", "СИ"}, {"BI", "БИ"}, {"MS", "МС"}};

// One bottom button and the book it opens. Caption and Book hold Cyrillic text and are read as
// UTF-8; Action and Button are plain ASCII object names.
struct TEntityBook
{
    const char* Action;
    const char* Caption;
    const char* Button;
    const char* Book;
};
const TEntityBook kBooks[] = {{"cmdOpenRefLS", "Лицевые счета", "ctBitBtnLS", "СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"},
                              {"cmdOpenRefLK", "Сотрудники", "ctBitBtnLK", "СПРАВОЧНИК.СОТРУДНИКИ"},
                              {"cmdOpenRefPodr", "Подразделения", "ctBitBtnPodr", "СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"},
                              {"cmdOpenRefNalog", "Налоги и отчисления", "BitBtn1", "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"},
                              {"cmdOpenRefDogURL", "Договоры", "BitBtn2", "СПРАВОЧНИК.ДОГОВОРЫ"}};

// Only "1" after trimming counts as ticked; a blank or any other value is unticked.
bool Ticked(TDnDataSet* set, const char* key)
{
    return RecordValue(set, QString::fromLatin1(key)).toString().trimmed() == QLatin1String("1");
}

}  // namespace

TR0602RefForm::TR0602RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The default budget codes, one group per source of financing, chosen by the combo.
    if (QGroupBox* first = Control<QGroupBox>("ctGroupBoxKBKBT")) {
        auto* page = first->parentWidget();
        auto* box = new QGroupBox(QStringLiteral(" КБК по умолчанию "), page);
        box->setObjectName(QStringLiteral("ctGroupBoxKBK"));
        auto* column = new QVBoxLayout(box);
        ctComboBoxIFIN = new QComboBox(box);
        ctComboBoxIFIN->setObjectName(QStringLiteral("ctComboBoxIFIN"));
        column->addWidget(ctComboBoxIFIN);
        // The page must have a box layout whose first item is a layout. If that item is not a form
        // layout, pageForm stays null and the groups are moved without taking rows out.
        auto* pageForm = qobject_cast<QFormLayout*>(static_cast<QVBoxLayout*>(page->layout())->itemAt(0)->layout());
        for (const auto& source : kSources)
            if (auto* group = Control<QGroupBox>(("ctGroupBoxKBK" + QByteArray(source[0])).constData())) {
                // takeRow detaches the row without deleting its widgets, where removeRow would
                // destroy the group about to be moved.
                if (pageForm)
                    pageForm->takeRow(group);
                group->setParent(box);
                column->addWidget(group);
            }
        if (pageForm)
            pageForm->addRow(box);
        if (TAppConsole* console = AppConsole())
            console->FillFinancingSources(ctComboBoxIFIN, false);
        if (ctComboBoxIFIN->count() > 0)
            ctComboBoxIFIN->setCurrentIndex(0);
        // Connected after the combo is filled and set, so filling it does not trigger updates; the
        // first update is therefore called by hand.
        connect(ctComboBoxIFIN, &QComboBox::currentTextChanged, this, [this] { SetVisibleKBK(); });
        SetVisibleKBK();
        QStringList frames;
        for (const auto& source : kSources)
            for (const char* digit : {"", "2", "3", "4"})
                frames << QStringLiteral("ctRefChoiceFrameKBK") + QString::fromLatin1(source[0]) + QString::fromLatin1(digit);
        // Four names per source, such as ctRefChoiceFrameKBKBT, then the same with 2, 3 and 4;
        // FrameEntered reads the kind of code from that last character.
        WatchEntering(frames);
    }
    // The init-captures copy the two pointers, because structured bindings cannot be captured by
    // name before C++20. They point at string literals and so outlive the loop.
    for (const auto& [frame, column] : {std::pair{"ctRefChoiceFrameDir", "_FIODIR_"}, std::pair{"ctRefChoiceFrameBuh", "_FIOBUH_"},
                                        std::pair{"ctRefChoiceFrameKass", "_FIOKASS_"}})
        if (auto* f = Control<TRefChoiceFrame>(frame))
            f->OnChoose = [this, frame = frame, column = column](TRefChoiceFrame*) {
                // The choice itself is a change, even when PersonChosen then keeps the existing
                // name.
                MarkModified();
                PersonChosen(frame, column);
            };
    // A click on a regime or a method marks the form modified.
    for (QGroupBox* radio : findChildren<QGroupBox*>())
        for (QRadioButton* b : radio->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            connect(b, &QRadioButton::clicked, this, [this] { MarkModified(); });
    // The base list depends on the ticked regimes, so it is checked again at each turn to this
    // page.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] {
        if (ctPageControl->currentWidget() == Control("ctTabSheetUtPolitic"))
            SetUpEnvdBase();
    });
    for (const TEntityBook& b : kBooks) {
        auto* action = new QAction(QString::fromUtf8(b.Caption), this);
        action->setObjectName(QString::fromLatin1(b.Action));
        const QString key = QString::fromUtf8(b.Book);
        connect(action, &QAction::triggered, this, [this, key] { OpenEntityBook(key); });
        if (QPushButton* button = AddBottomButton(action, QString::fromLatin1(b.Button)); button && QByteArray(b.Button) == "BitBtn1")
            button->setText(QStringLiteral("Налоги"));
    }
    // Runs after the budget code box is created, so that box gets a bold title as well.
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!box->title().isEmpty())
            BoldTitle(box);
    ctPageControl->setCurrentIndex(0);
    FitWhenShown();
    FIsModified = false;
}

bool TR0602RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0602RefForm");
}

void TR0602RefForm::SetVisibleKBK()
{
    const QString source = ctComboBoxIFIN ? ctComboBoxIFIN->currentText().trimmed() : QString();
    // With "ВБ" chosen, ctGroupBoxKBKVB is shown and the groups of the other sources are hidden;
    // an empty combo hides them all.
    for (const auto& s : kSources)
        if (QWidget* group = Control(("ctGroupBoxKBK" + QByteArray(s[0])).constData()))
            group->setVisible(source == QString::fromUtf8(s[1]));
}

void TR0602RefForm::SetUpEnvdBase()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    QWidget* group = Control("ctGroupBoxRashodiENVD");
    auto* base = Control<QGroupBox>("ctDBRadioGroupENVDBase");
    if (!set || !group || !base)
        return;
    // The regimes are read from the record below, so ticks still only on the screen must be stored
    // first.
    StoreControls();
    group->setEnabled(Ticked(set, "_ISRNOENVD_") && !set->ctClientDataSet1->ReadOnly());
    if (!group->isEnabled())
        return;
    // The general regime is tested first and wins if both are ticked; with neither, the existing
    // buttons stay.
    QStringList items;
    if (Ticked(set, "_ISRNOOB_"))
        items = {QStringLiteral("Доходы от реализации"), QStringLiteral("Доходы от реализации и внереализ.")};
    else if (Ticked(set, "_ISRNOUSN_"))
        items = {QStringLiteral("Доходы всего"), QStringLiteral("Доходы, отраженные в НУ"), QStringLiteral("Доходы от реализации")};
    else
        return;
    // The two lists begin with different texts, so the first button alone tells whether the right
    // list is already in place.
    QList<QRadioButton*> buttons = base->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (!buttons.isEmpty() && buttons.first()->text() == items.first())
        return;
    // Deleted at once and not with deleteLater, so the old buttons are gone from the box before
    // the new ones are added and LoadControls runs.
    for (QRadioButton* b : buttons)
        delete b;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], base);
        // The value is the position in the current list, so "0" means "Доходы от реализации" under
        // the general regime but "Доходы всего" under the simplified one.
        b->setProperty("Value", QString::number(i));
        base->layout()->addWidget(b);
        // These buttons did not exist when the constructor connected the others, so each needs its
        // own connection.
        connect(b, &QRadioButton::clicked, this, [this] { MarkModified(); });
    }
    // The stored value shown against the new list.
    LoadControls();
}

void TR0602RefForm::PersonChosen(const char* frame, const char* nameColumn)
{
    auto* f = Control<TRefChoiceFrame>(frame);
    if (!f)
        return;
    const QString key = QString::fromLatin1(nameColumn);
    ChangeRecord([f, key](TDnDataSet* set) {
        const QString text = f->ctDBEdit ? f->ctDBEdit->text().trimmed() : QString();
        const int person = RecordValue(set, QLatin1Char('_') + f->DataField()).toInt();
        // Nothing is written over an existing name, for a person id of 0, or when the frame's text
        // begins with "<".
        if (!RecordValue(set, key).toString().trimmed().isEmpty() || person == 0 || text.startsWith(QLatin1Char('<')))
            return;
        set->Edit();
        // The name is read from the person's own book by id, not copied from the text in the
        // frame.
        set->SetFieldValue(key, cds::Value(ElementValue(f->RefTableKey, person, QStringLiteral("_DESCR_"))), true);
        set->Post();
    });
}

void TR0602RefForm::OpenEntityBook(const QString& tableKey)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    if (tableKey != QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")) {
        OpenOwnedBook(tableKey);
        return;
    }
    // The contracts are the entity's by their legal entity, not by owner.
    const int entity = RecordValue(set, QStringLiteral("_ID_")).toInt();
    const QString windowName = ActivateOpenWindow(QStringLiteral("REF"), QString::number(CatalogueIdOfKey(tableKey)), QString(), QString());
    // An empty name ends the call without creating a book; otherwise the name is passed to the new
    // one.
    if (windowName.isEmpty())
        return;
    // Created without a parent, so this method must delete the book on each failing path: not
    // ready, or Execute returning false. After a successful Execute it no longer touches it.
    TReference* book = TReference::CreateForTable(nullptr, tableKey, windowName, true);
    if (!book || !book->IsReady()) {
        delete book;
        return;
    }
    book->LegalEntityId = entity;
    // Set before Execute, so the book opens already limited to this entity; id 12 gives
    // "IDURL_=12".
    book->MainDataSet->SetFilter(QStringLiteral("IDURL_=%1").arg(entity), QStringLiteral("and"));
    if (!book->Execute(false, -1, QStringLiteral(" [") + RecordValue(set, QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']')))
        delete book;
}

void TR0602RefForm::FillBeforeWrite(TDnDataSet* set)
{
    // The general regime excludes the simplified one (the boxes as ticked, then shown as stored).
    if (!StoreControls())
        return;
    // With both regimes ticked the general one stays and the simplified one is reset to "0"; the
    // reload then makes the screen agree with the record.
    if (Ticked(set, "_ISRNOOB_") && HasColumn(set, QStringLiteral("ISRNOUSN_"))) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_ISRNOUSN_"), cds::Value(QStringLiteral("0")), true);
        set->Post();
        LoadControls();
    }
}

void TR0602RefForm::FrameEntered(TRefChoiceFrame* frame)
{
    // The first frame of a source offers expense codes, the second income, the third and fourth
    // internal and external financing.
    const QString name = frame->objectName();
    // The name must not be empty. A name ending in VB3 gives kind 2 and the filter "VIDKLASS_=2";
    // one ending in a letter gives kind 0.
    const QChar last = name.back();
    const int kind = last == QLatin1Char('2') ? 1 : last == QLatin1Char('3') ? 2 : last == QLatin1Char('4') ? 3 : 0;
    frame->BaseFilter = QStringLiteral("VIDKLASS_=%1").arg(kind);
    frame->ApplyBaseFilter();
}

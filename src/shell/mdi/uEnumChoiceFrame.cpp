/*
 * Lets the user pick an element of a reference book by its text while the bound field stores the
 * element's id. SetReference prepares the reference, fills the list and hooks the field's text
 * callbacks, so that FieldGetText turns id into text and FieldSetText turns the chosen text back
 * into an id. Both do this by moving the reference's cursor and reading the row it lands on. Bind
 * has to come before OpenReference, which does nothing without a data set.
 */
#include "shell/mdi/uEnumChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uWindowNames.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>

TEnumChoiceFrame::TEnumChoiceFrame(QWidget* parent) : QWidget(parent)
{
    resize(314, 40);
    // The caption as wide as its text, the list beside it taking the rest of the row.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    ctDBComboBox = new QComboBox(this);
    ctDBComboBox->setObjectName(QStringLiteral("ctDBComboBox"));
    layout->addWidget(ctLabel);
    layout->addWidget(ctDBComboBox, 1);
    ctDBComboBox->setMaxVisibleItems(12);
    ctDBComboBox->installEventFilter(this);
    connect(ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] {
        ctDBComboBoxChange();
        FieldSetText();
    });
}

TEnumChoiceFrame::~TEnumChoiceFrame()
{
    CloseReference();
}

void TEnumChoiceFrame::Bind(TDnDataSet* dataSet, const QString& fieldName)
{
    FDataSet = dataSet;
    FField = fieldName;
}

bool TEnumChoiceFrame::ByCode() const
{
    return Reference && Reference->Presentation == QLatin1String("0");
}

QString TEnumChoiceFrame::ElementText() const
{
    if (!Reference)
        return {};
    // FillItems puts this trimmed text into the list and FieldGetText searches the list for it, so
    // both must keep taking it from here or findText would miss.
    return Reference->GetFieldValue(ByCode() ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_")).toString().trimmed();
}

void TEnumChoiceFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize event sets OwnerId back to 0; later ones leave it alone. SetReference adds
    // no owner filter while it is 0.
    if (FResized)
        return;
    FResized = true;
    OwnerId = 0;
}

void TEnumChoiceFrame::OpenReference()
{
    if (!FDataSet)
        return;
    if (TableKey.isEmpty())
        TableKey = FDataSet->GetFieldProperty(QStringLiteral("TypeTXT"), FField);
    QString owner = parentWidget() ? parentWidget()->window()->objectName() : QString();
    const QString name = MakeWindowName(owner, FField);
    SetReference(TReference::CreateForTable(this, TableKey, name, true, false));
}

void TEnumChoiceFrame::AddDeletedCondition()
{
    // These two books show just the rows whose DEL_ is '0'; other books get no such condition.
    // Reference must not be null here.
    if (Reference->TableKey == QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ") ||
        Reference->TableKey == QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"))
        Reference->AddCondition(QStringLiteral("DEL_='0'"), false, QStringLiteral("and"));
}

void TEnumChoiceFrame::FillItems()
{
    // Items are appended, so the callers first clear the list and add the empty item. Filters and
    // conditions must be in place before this call, as the walk decides what is listed.
    Reference->Open();
    Reference->First();
    Reference->IncludeGroups(IncludeGroups);
    // The walk reads the first row on its first step.
    while (Reference->NextInGroup(false))
        ctDBComboBox->addItem(ElementText());
}

void TEnumChoiceFrame::SetReference(TReference* reference)
{
    // The frame owns its reference and deletes it when another takes its place. SetFilterText
    // passes the current one in again to have it set up anew, hence the comparison.
    if (Reference && Reference != reference)
        delete Reference;
    Reference = reference;
    ctDBComboBox->clear();
    ctDBComboBox->addItem(QString());
    if (!Reference || !Reference->IsReady())
        return;
    Reference->SetIndexFields(QStringLiteral("_CODE_"));
    if (OwnerId != 0)
        Reference->SetOwnerFilter(OwnerId);
    AddDeletedCondition();
    if (!FilterText.isEmpty())
        Reference->AddCondition(FilterText, false, QStringLiteral("and"));
    FillItems();
    if (FDataSet) {
        if (cds::Field* f = FDataSet->ctClientDataSet1->FindField(FField)) {
            // The field can outlive this frame. Through the weak pointer a late call then gives an
            // empty text or writes nothing.
            QPointer<TEnumChoiceFrame> self(this);
            f->OnGetText = [self](const cds::Field&, bool) { return self ? self->FieldGetText() : QString(); };
            f->OnSetText = [self](cds::Field&, const QString&) {
                if (self)
                    self->FieldSetText();
            };
        }
        FieldGetText();
        ctDBComboBox->setEnabled(!FDataSet->ctClientDataSet1->ReadOnly());
    }
}

void TEnumChoiceFrame::SetFilterText(const QString& text)
{
    if (text == FilterText)
        return;
    FilterText = text;
    if (Reference)
        SetReference(Reference);
}

void TEnumChoiceFrame::SetOwnerId(int id)
{
    OwnerId = id;
    ctDBComboBox->clear();
    ctDBComboBox->addItem(QString());
    if (!Reference)
        return;
    Reference->SetOwnerFilter(0);
    Reference->SetOwnerFilter(id);
    AddDeletedCondition();
    FillItems();
}

void TEnumChoiceFrame::CloseReference()
{
    if (FDataSet)
        if (cds::Field* f = FDataSet->ctClientDataSet1->FindField(FField)) {
            f->OnGetText = nullptr;
            f->OnSetText = nullptr;
        }
    delete Reference;
    Reference = nullptr;
}

QString TEnumChoiceFrame::FieldGetText()
{
    if (!FDataSet || !Reference)
        return {};
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FField);
    const qint64 id = f ? f->AsInteger() : 0;
    // ElementText reads the row that LocateRecord has just moved to. An id of 0 or one not found
    // selects index -1, that is no item, rather than the empty first item.
    if (id != 0 && Reference->LocateRecord(QStringLiteral("_ID_"), cds::Value(id))) {
        const QString text = ElementText();
        if (!FSetting)
            ctDBComboBox->setCurrentIndex(ctDBComboBox->findText(text));
        return text;
    }
    if (!FSetting)
        ctDBComboBox->setCurrentIndex(-1);
    return {};
}

void TEnumChoiceFrame::FieldSetText()
{
    if (!FDataSet || !Reference)
        return;
    cds::ClientDataSet* set = FDataSet->ctClientDataSet1;
    cds::Field* f = set->FindField(FField);
    if (!f || set->ReadOnly())
        return;
    // Set before the edit starts: if the field's text is asked for meanwhile, FieldGetText still
    // answers but leaves the combo box alone, whose text is read below.
    FSetting = true;
    if (set->State() == cds::DataSetState::Browse)
        FDataSet->Edit();
    const QString text = ctDBComboBox->currentText();
    // The id comes from the shown text, not from the item's position. A blank text, or one that
    // the reference does not find, leaves 0 to be stored.
    qint64 id = 0;
    if (!text.trimmed().isEmpty() &&
        Reference->LocateRecord(ByCode() ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_"), cds::Value(text)))
        id = Reference->GetFieldValue(QStringLiteral("_ID_")).toInt();
    f->SetValue(id);
    FSetting = false;
}

void TEnumChoiceFrame::ctDBComboBoxChange()
{
    if (Reference && !ctDBComboBox->currentText().isEmpty())
        Reference->LocateRecord(ByCode() ? QStringLiteral("_CODE_") : QStringLiteral("_DESCR_"), cds::Value(ctDBComboBox->currentText()));
}

bool TEnumChoiceFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBComboBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool dropped = ctDBComboBox->view() && ctDBComboBox->view()->isVisible();
        // Alt with an arrow passes, so the list can still be opened from the keyboard, and in an
        // open list the plain arrows move as usual.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & Qt::AltModifier) && !dropped)
            return true;   // the arrows do not change the value by accident
    }
    return QWidget::eventFilter(watched, event);
}

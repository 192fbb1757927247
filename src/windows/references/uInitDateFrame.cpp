/*
 * Ties one line edit to one column of a data set, in both directions. Signals from the data set
 * refresh the text, while finished typing, the calendar or the Delete key write a value and post
 * it at once. Each write raises a flag that mutes the refresh until it is done, then rereads the
 * column, so the edit ends up showing what the data set really holds. The edit has to be bound
 * before any of this works; unbound, the writing methods return without effect.
 */
#include "windows/references/uInitDateFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uSetFilterForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

TInitDateFrame::TInitDateFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ctInitDateFrame"));
    resize(171, 29);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    ctLabel = new QLabel(this);
    ctLabel->setObjectName(QStringLiteral("ctLabel"));
    ctDBEdit = new QLineEdit(this);
    ctDBEdit->setObjectName(QStringLiteral("ctDBEdit"));
    ctSpeedButton = new TDnButton(this);
    ctSpeedButton->setObjectName(QStringLiteral("ctSpeedButton"));
    ctSpeedButton->setText(QStringLiteral("..."));
    // The button takes no focus, so clicking it does not make the edit lose focus, which would
    // finish the typing and post it before the calendar opens.
    ctSpeedButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(ctLabel);
    layout->addWidget(ctDBEdit, 1);
    layout->addWidget(ctSpeedButton);
    ctDBEdit->installEventFilter(this);
    connect(ctSpeedButton, &QPushButton::clicked, this, [this] { PickOrClear(false); });
    connect(ctDBEdit, &QLineEdit::editingFinished, this, &TInitDateFrame::FieldSetText);
}

void TInitDateFrame::SetDataSource(TDnDataSet* dataSet, const QString& dataField)
{
    // Only the connections from the old data set to this frame are cut; without this, a rebound
    // frame would keep refreshing on signals of a set it no longer shows.
    if (FDataSet)
        disconnect(FDataSet->ctClientDataSet1, nullptr, this, nullptr);
    FDataSet = dataSet;
    FDataField = dataField;
    if (dataSet) {
        auto refresh = [this] {
            if (!FUpdating)
                FieldGetText();
        };
        connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, refresh);
        connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::RecordChanged, this, refresh);
        connect(dataSet->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, this, refresh);
    }
    // The mask depends on the column's type and is decided only here, so the column must already
    // exist in the data set when it is bound. It is set before the text is loaded, so that the
    // text is laid out under it.
    ctDBEdit->setInputMask(IsDateField() ? QStringLiteral("99.99.9999;_") : QString());
    FieldGetText();
    FrameResize();
}

TDnDataSet* TInitDateFrame::DataSet() const
{
    return FDataSet;
}

bool TInitDateFrame::IsDateField() const
{
    if (!FDataSet)
        return false;
    const cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField);
    return f && cds::IsDateType(f->DataType());
}

void TInitDateFrame::FieldGetText()
{
    QString text;
    if (FDataSet && FDataSet->ctClientDataSet1->Active()) {
        if (const cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField); f && !f->IsNull())
            text = IsDateField() ? f->AsValue().toDate().toString(QStringLiteral("dd.MM.yyyy")) : f->AsString().trimmed();
    }
    // Identical text is not set again, which keeps the cursor and the selection in place when the
    // signals fire without a change of value.
    if (ctDBEdit->text() != text)
        ctDBEdit->setText(text);
    // The mark is cleared explicitly because the text may have been left as it was, for instance
    // when the user retyped the same date. A later end of editing would otherwise write it again.
    ctDBEdit->setModified(false);
}

void TInitDateFrame::FieldSetText()
{
    // Only text changed by the user is written. Leaving the edit after Enter ends the editing a
    // second time, but by then the mark is cleared and nothing is posted twice.
    if (!FDataSet || !ctDBEdit->isModified() || FDataSet->ctClientDataSet1->ReadOnly())
        return;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField);
    if (!f)
        return;
    QString text = ctDBEdit->text().trimmed();
    // With no digits typed, the masked edit returns "..", which counts as empty and leads to the
    // column being cleared.
    if (IsDateField() && !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        text.clear();   // the mask's separators alone
    // The writes below make the data set signal a change; a refresh in the middle would replace
    // the typed text. The flag must be lowered again on the way out, or the edit would stop
    // following the cursor.
    FUpdating = true;
    if (!IsDateField()) {
        FDataSet->Edit();
        f->SetValue(cds::Value(text));
        FDataSet->Post();
    } else if (text.isEmpty()) {
        FDataSet->Edit();
        f->Clear();
        FDataSet->Post();
    } else {
        QDate date;
        if (FilterText::ParseDate(text, &date)) {
            FDataSet->Edit();
            f->SetValue(cds::Value(date));
            FDataSet->Post();
        } else {
            ShowMessageBox(QStringLiteral("\"") + text + QStringLiteral("\" не является датой!"), QStringLiteral("Контроль"),
                           MB_ICONWARNING);
        }
    }
    FUpdating = false;
    // After a refused date this brings back the stored value, since nothing was written.
    FieldGetText();
}

void TInitDateFrame::PickOrClear(bool clear)
{
    if (!FDataSet || !FDataSet->ctClientDataSet1->Active() || FDataSet->ctClientDataSet1->ReadOnly())
        return;
    cds::Field* f = FDataSet->ctClientDataSet1->FindField(FDataField);
    if (!f)
        return;
    FUpdating = true;
    if (clear) {
        FDataSet->Edit();
        f->Clear();
        FDataSet->Post();
    } else {
        const QPoint at = ctDBEdit->mapToGlobal(QPoint(0, 0));
        const QDate current = f->IsNull() ? QDate() : f->AsValue().toDate();
        // The calendar opens just under the edit and two pixels to its left, with the vertical
        // position passed first: an edit at x 100, y 200 and 22 high gives 222 and 98.
        const QDate date = PickDate(at.y() + ctDBEdit->height(), at.x() - 2, current);
        // An invalid date or the one already stored leaves the record alone, so opening the
        // calendar and changing nothing does not post.
        if (date.isValid() && date != current) {
            FDataSet->Edit();
            f->SetValue(cds::Value(date));
            FDataSet->Post();
        }
    }
    FUpdating = false;
    FieldGetText();
}

void TInitDateFrame::FrameResize()
{
    // The button is a square slightly lower than the edit: a height of 24 gives 22, while a height
    // of 8 gives the minimum of 10.
    const int side = std::max(10, ctDBEdit->height() - 2);
    ctSpeedButton->setFixedSize(side, side);
    // The read-only state is sampled only here, so after it changes the frame must be laid out
    // again to follow it.
    const bool readOnly = FDataSet && FDataSet->ctClientDataSet1->ReadOnly();
    ctDBEdit->setEnabled(!readOnly);
    ctSpeedButton->setEnabled(!readOnly);
}

void TInitDateFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

bool TInitDateFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ctDBEdit && event->type() == QEvent::KeyPress && FDataSet) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The blank never reaches the edit; it opens the calendar instead.
        if (k->key() == Qt::Key_Space) {
            PickOrClear(false);
            return true;
        }
        // Delete empties the column only without modifiers, so Shift+Delete still reaches the
        // edit.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            PickOrClear(true);
            return true;
        }
        // The separator is typed by the frame's own format; in a text column it is a character.
        if (k->text() == QLatin1String(".") && IsDateField())
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

/*
 * Keeps a drop-down list of months and one date field of a data set in step. Signals of the data
 * set run through DataChange into the selected item, while a click or typed characters run through
 * ChooseIndex and UpdateFieldFromText into the field. FUpdating is shared by both directions and
 * stops one from setting off the other. The list is filled once an active data set and a field
 * name are both present, and a change of link or range fills it again.
 */
#include "shell/mdi/uDnDateComboBox.h"

#include "platform/cds/uClientDataSet.h"

#include <QKeyEvent>

namespace uDnDateComboBox {
const QString kFormat = QStringLiteral("MM.yyyy");
}

TDBDnDateComboBox::TDBDnDateComboBox(QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(10);
    setEditable(false);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TDBDnDateComboBox::ChooseIndex);
}

cds::Field* TDBDnDateComboBox::Field() const
{
    return FSet && !FField.isEmpty() ? FSet->FindField(FField) : nullptr;
}

void TDBDnDateComboBox::SetDataSource(cds::ClientDataSet* set)
{
    if (FSet)
        disconnect(FSet, nullptr, this, nullptr);
    FSet = set;
    if (set) {
        connect(set, &cds::ClientDataSet::CursorMoved, this, [this](int) { DataChange(); });
        connect(set, &cds::ClientDataSet::DataSetChanged, this, [this] { DataChange(); });
        connect(set, &cds::ClientDataSet::RecordChanged, this, [this](int) { DataChange(); });
    }
    FillMonths(FMin, FMax);
}

void TDBDnDateComboBox::SetDataField(const QString& field)
{
    FField = field;
    FillMonths(FMin, FMax);
}

void TDBDnDateComboBox::SetMinDate(const QDate& d)
{
    // An invalid date is accepted and lifts the bound. A minimum above the current maximum is
    // ignored silently, so moving the range from 2020-2021 to 2023-2024 needs SetMaxDate first.
    if (d == FMin || (FMax.isValid() && d.isValid() && d > FMax))
        return;
    FMin = d;
    FillMonths(FMin, FMax);
}

void TDBDnDateComboBox::SetMaxDate(const QDate& d)
{
    if (d == FMax || (FMin.isValid() && d.isValid() && d < FMin))
        return;
    FMax = d;
    FillMonths(FMin, FMax);
}

void TDBDnDateComboBox::FillMonths(const QDate& min, const QDate& max)
{
    if (!FSet || !FSet->Active() || FField.isEmpty())
        return;
    const QDate today = Today.isValid() ? Today : QDate::currentDate();
    QDate start = min, end = max;
    if (!start.isValid() && !end.isValid()) {
        start = today.addYears(-4);
        end = today.addYears(2);
    } else if (!end.isValid()) {
        end = start.addYears(2);
    } else if (!start.isValid()) {
        start = end.addYears(-4);
    }
    if (start > end)
        return;
    FUpdating = true;
    clear();
    addItem(QString());
    // The end is exclusive: 15.01.2024 to 10.03.2024 gives 01.2024 and 02.2024, as the next step,
    // 15.03.2024, is past it.
    for (QDate d = start; d < end; d = d.addMonths(1))
        addItem(d.toString(uDnDateComboBox::kFormat));
    // The flag has to drop first, since DataChange returns at once while it is set.
    FUpdating = false;
    DataChange();
}

void TDBDnDateComboBox::DataChange()
{
    cds::Field* f = Field();
    if (!f || count() == 0 || FUpdating)
        return;
    FUpdating = true;
    if (f->IsNull() || f->DisplayText().trimmed().isEmpty()) {
        setCurrentIndex(0);
    } else {
        const int i = findText(f->AsDate().toString(uDnDateComboBox::kFormat));
        if (i >= 0) {
            setCurrentIndex(i);
        } else if (NullOnError) {
            // Showing a value can write to the record here: a month that the list lacks is also
            // cleared from the field, which may start an edit. FUpdating keeps signals of that
            // write from re-entering DataChange.
            setCurrentIndex(0);
            if (!FSet->ReadOnly()) {
                if (FSet->State() == cds::DataSetState::Browse)
                    FSet->Edit();
                f->Clear();
            }
        } else {
            setCurrentIndex(-1);
        }
    }
    FUpdating = false;
}

void TDBDnDateComboBox::UpdateFieldFromText()
{
    cds::Field* f = Field();
    if (!f || f->readOnly || !FSet || (FSet->State() != cds::DataSetState::Edit && FSet->State() != cds::DataSetState::Insert))
        return;
    const QString text = currentText();
    if (!text.isEmpty()) {
        if (f->IsNull() || f->AsDate().toString(uDnDateComboBox::kFormat) != text)
            f->SetValue(QDate::fromString(QStringLiteral("01.") + text, QStringLiteral("dd.MM.yyyy")));
    } else if (!f->IsNull()) {
        f->Clear();
    }
}

void TDBDnDateComboBox::ChooseIndex(int index)
{
    if (FUpdating || !FSet || !Field())
        return;
    if (FSet->ReadOnly()) {
        DataChange();
        return;
    }
    // A click has already selected the item, a match from TypeChar has not, and
    // UpdateFieldFromText reads the current text.
    setCurrentIndex(index);
    if (FSet->State() == cds::DataSetState::Browse)
        FSet->Edit();
    FUpdating = true;
    UpdateFieldFromText();
    FUpdating = false;
}

bool TDBDnDateComboBox::TypeChar(QChar c, qint64 msSinceLastKey)
{
    if (msSinceLastKey >= DnAutoCompleteDelay)
        FSearch.clear();
    // The search grows only on a match: after "0", a "3" looks for "03" and selects the first
    // March, while an "x" leaves "0" to be continued.
    const QString search = FSearch + c;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).startsWith(search)) {
            FSearch = search;
            ChooseIndex(i);
            return true;
        }
    return false;
}

void TDBDnDateComboBox::keyPressEvent(QKeyEvent* event)
{
    // Read before the restart. The first key counts as a full pause, so TypeChar begins a new
    // search.
    const qint64 since = FLastKey.isValid() ? FLastKey.elapsed() : DnAutoCompleteDelay;
    FLastKey.restart();
    if (event->key() == Qt::Key_Backspace) {
        FSearch.chop(1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (FSet && FSet->State() != cds::DataSetState::Browse)
            FSet->Cancel();
        DataChange();
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        TypeChar(text.at(0), since);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

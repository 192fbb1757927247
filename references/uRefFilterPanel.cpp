/*
 * Builds the filter panel beside a book's list and keeps its choices in a one-row working data
 * set. The book owns that row, and the panel reaches it through Record, so the builders must hand
 * it over before they read a value. Controls write into the row with SetValue and emit Changed,
 * WriteRecord stores it, and ShowRecord carries the row back to the controls under the FShowing
 * flag. Focus events on the staff boxes keep department, section and brigade consistent.
 */
#include "references/uRefFilterPanel.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QStringList& MonthNames()
{
    // The position equals the month number, with an empty name at 0 for no month. QDate::month()
    // can be used as an index directly: March is 3.
    static const QStringList names = {QString(), QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                                      QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                                      QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                                      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    return names;
}

QPushButton* PanelButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new TDnButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

}  // namespace

// Books that match neither key get None, which tells the form to make no panel.
TRefFilterPanel::Kind TRefFilterPanel::KindOf(const QString& tableKey)
{
    if (tableKey == QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"))
        return Staff;
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"))
        return ReportForms;
    return None;
}

TRefFilterPanel::TRefFilterPanel(TReferenceCustom* book, Kind kind, QWidget* parent)
    : QWidget(parent), PanelKind(kind), FBook(book)
{
    // The layout must exist before the builders run, since they add their controls through
    // layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (kind == Staff) {
        setObjectName(QStringLiteral("ctPanelCDSFilter"));
        setFixedWidth(215);
        BuildStaff(book);
    } else if (kind == ReportForms) {
        setObjectName(QStringLiteral("ctPanelVNOFilter"));
        setFixedWidth(112);
        BuildReportForms(book);
    }
    layout->addStretch(1);
}

TRefFilterPanel::~TRefFilterPanel()
{
    // The frames are null in a panel that is not the staff one. Their reference books are closed
    // here, before Qt destroys the frames as children.
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameKpp, ctEnumChoiceFrameOtd, ctEnumChoiceFrameBrig})
        if (f)
            f->CloseReference();
}

TDnDataSet* TRefFilterPanel::Record() const
{
    // A null result means there is no filter row. The readers below then return empty values and
    // the writers do nothing.
    return FBook ? FBook->FilterDataSet : nullptr;
}

void TRefFilterPanel::BuildStaff(TReferenceCustom* book)
{
    // The filter row of the owner (legal entity) the book shows, made when missing.
    auto* record = new TDnDataSet(book, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД"));
    // Giving up here leaves the book without a filter row from this panel, and the form drops a
    // panel whose Record is null.
    if (!record->IsReady) {
        delete record;
        return;
    }
    record->AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(book->OwnerId)));
    record->Open();
    // A new row starts with zero ids and "0" for the flag, so the first reading already finds
    // defined values. It is stored at once.
    if (record->ctClientDataSet1->IsEmpty()) {
        record->Insert();
        record->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(book->OwnerId)));
        for (const char* c : {"_IDKPP_", "_IDOTD_", "_IDBRIG_"})
            record->SetFieldValue(QString::fromLatin1(c), cds::Value(qint64(0)));
        record->SetFieldValue(QStringLiteral("_ISNOTWORK_"), cds::Value(QStringLiteral("0")));
        record->Post();
        record->ApplyUpdates();
    }
    // This has to come before the frames are set up: the Id calls below read the row through the
    // book. The ownership flag passes the row's lifetime to the book.
    book->FilterDataSet = record;
    book->OwnsFilterDataSet = true;

    auto frame = [this, record](const char* name, const QString& label, const QString& column, const QString& bookKey) {
        auto* f = new TEnumChoiceFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->ctLabel->setText(label);
        f->TableKey = bookKey;
        f->Bind(record, column);
        layout()->addWidget(f);
        f->ctDBComboBox->installEventFilter(this);
        // The activated signal comes from a choice by the user, not from an index set in code, so
        // no FShowing check is needed here.
        connect(f->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { emit Changed(); });
        return f;
    };
    ctEnumChoiceFrameKpp = frame("ctEnumChoiceFrameKpp", QStringLiteral("Подразделение:"), QStringLiteral("IDKPP_"),
                                 QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    ctEnumChoiceFrameOtd = frame("ctEnumChoiceFrameOtd", QStringLiteral("Отдел:"), QStringLiteral("IDOTD_"),
                                 QStringLiteral("СПРАВОЧНИК.ОТДЕЛЫ"));
    ctEnumChoiceFrameBrig = frame("ctEnumChoiceFrameBrig", QStringLiteral("Участок:"), QStringLiteral("IDBRIG_"),
                                  QStringLiteral("СПРАВОЧНИК.БРИГАДЫ"));
    // The departments of the legal entity the book shows; sections and brigades of the chosen ones.
    ctEnumChoiceFrameKpp->OwnerId = book->OwnerId;
    ctEnumChoiceFrameKpp->OpenReference();
    // The box of each lower level is limited by the id chosen one level up, read from the stored
    // row. With department 5 in the row the section box opens with owner 5.
    ctEnumChoiceFrameOtd->OwnerId = Id(QStringLiteral("IDKPP_"));
    ctEnumChoiceFrameOtd->OpenReference();
    ctEnumChoiceFrameBrig->OwnerId = Id(QStringLiteral("IDOTD_"));
    ctEnumChoiceFrameBrig->OpenReference();
    ctDBCheckBoxNotWork = new QCheckBox(QStringLiteral("Выбывшие сотрудники"), this);
    ctDBCheckBoxNotWork->setObjectName(QStringLiteral("ctDBCheckBoxNotWork"));
    layout()->addWidget(ctDBCheckBoxNotWork);
    connect(ctDBCheckBoxNotWork, &QCheckBox::toggled, this, [this](bool on) {
        // ShowRecord sets the box from the row, which fires toggled as well. Without this check
        // that would write the row again and report a change the user did not make.
        if (FShowing)
            return;
        SetValue(QStringLiteral("ISNOTWORK_"), on ? QStringLiteral("1") : QStringLiteral("0"));
        emit Changed();
    });
    SetButton = PanelButton(this, "ctDnButtonSetFormFilter", QStringLiteral("Фильтр"));
    ClearButton = PanelButton(this, "ctDnButtonClearFormFilter", QStringLiteral("Сброс"));
    layout()->addWidget(SetButton);
    layout()->addWidget(ClearButton);
    ShowRecord();
}

void TRefFilterPanel::BuildReportForms(TReferenceCustom* book)
{
    auto* record = new TDnDataSet(book, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_ВНО"));
    if (!record->IsReady) {
        delete record;
        return;
    }
    record->Open();
    const QDate today = QDate::currentDate();
    if (record->ctClientDataSet1->IsEmpty()) {
        record->Insert();
        record->SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(MonthNames().at(today.month())));
        record->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(QString::number(today.year())));
        record->Post();
        record->ApplyUpdates();
    }
    // An opener that fixes the period writes it into the row.
    if (book->CardFilterKind != QLatin1String("0") && !book->CardFilterKind.isEmpty()) {
        // This runs for an existing row too, so the period given by the opener replaces the one
        // kept from an earlier session.
        record->Edit();
        record->SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(book->FilterMonth));
        record->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(book->FilterYear));
        record->Post();
        record->ApplyUpdates();
    }
    book->FilterDataSet = record;
    book->OwnsFilterDataSet = true;

    auto* monthLabel = new QLabel(QStringLiteral("Месяц:"), this);
    layout()->addWidget(monthLabel);
    ctComboBoxMonth = new QComboBox(this);
    ctComboBoxMonth->setObjectName(QStringLiteral("ctComboBoxMonth"));
    ctComboBoxMonth->addItems(MonthNames());
    // Thirteen entries are the twelve months and the empty one, so the list opens without
    // scrolling.
    ctComboBoxMonth->setMaxVisibleItems(13);
    layout()->addWidget(ctComboBoxMonth);
    auto* yearLabel = new QLabel(QStringLiteral("Год:"), this);
    layout()->addWidget(yearLabel);
    ctComboBoxYear = new QComboBox(this);
    ctComboBoxYear->setObjectName(QStringLiteral("ctComboBoxYear"));
    ctComboBoxYear->addItem(QString());
    // The years run from five back to one ahead, after an empty entry: in 2026 from 2021 to 2027.
    // An opener that fixes an earlier year, say 2018, moves the start back so that its year can be
    // selected.
    int from = today.year() - 5;
    const int fixedYear = book->FilterYear.trimmed().toInt();
    if (book->CardFilterKind != QLatin1String("0") && fixedYear > 0 && fixedYear < from)
        from = fixedYear;
    for (int y = from; y <= today.year() + 1; ++y)
        ctComboBoxYear->addItem(QString::number(y));
    layout()->addWidget(ctComboBoxYear);
    // A change in either box writes both fields. currentIndexChanged also fires for changes made
    // in code, hence the FShowing check.
    auto changed = [this] {
        if (FShowing)
            return;
        SetValue(QStringLiteral("MONTH_"), ctComboBoxMonth->currentText());
        SetValue(QStringLiteral("YEAR_"), ctComboBoxYear->currentText());
        emit Changed();
    };
    connect(ctComboBoxMonth, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ctComboBoxYear, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    SetButton = PanelButton(this, "ctBitBtnVNOSetFilter", QStringLiteral("Фильтр"));
    layout()->addWidget(SetButton);
    ShowRecord();
}

// The column is given without the leading underscore, which is added for the reading. A missing
// row or column gives 0, the same as nothing chosen.
int TRefFilterPanel::Id(const QString& column) const
{
    TDnDataSet* r = Record();
    if (!r || !r->ctClientDataSet1->FindField(column))
        return 0;
    return RefIdOf(r->GetFieldValue(QLatin1Char('_') + column));
}

QString TRefFilterPanel::Text(const QString& column) const
{
    TDnDataSet* r = Record();
    if (!r || !r->ctClientDataSet1->FindField(column))
        return {};
    const cds::Value v = r->GetFieldValue(QLatin1Char('_') + column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

void TRefFilterPanel::SetValue(const QString& column, const QVariant& value)
{
    TDnDataSet* r = Record();
    if (!r || !r->ctClientDataSet1->FindField(column))
        return;
    // The first write opens the row for editing and later ones join that edit. It stays open until
    // WriteRecord posts it.
    if (r->ctClientDataSet1->State() == cds::DataSetState::Browse)
        r->Edit();
    // An int is stored as a number, and a value of another type, qint64 included, as text. Pass
    // ids as plain int.
    if (value.typeId() == QMetaType::Int)
        r->SetFieldValue(QLatin1Char('_') + column, cds::Value(qint64(value.toInt())));
    else
        r->SetFieldValue(QLatin1Char('_') + column, cds::Value(value.toString()));
}

void TRefFilterPanel::WriteRecord()
{
    TDnDataSet* r = Record();
    if (!r)
        return;
    // An open edit must be posted before ApplyUpdates, or the last choices would not be part of
    // the stored changes.
    if (r->ctClientDataSet1->State() != cds::DataSetState::Browse)
        r->Post();
    r->ApplyUpdates();
}

// The keys are upper-case field names without an added underscore, so look them up as "IDKPP_". A
// closed or empty row gives an empty hash.
QHash<QString, cds::Value> TRefFilterPanel::Values() const
{
    QHash<QString, cds::Value> values;
    TDnDataSet* r = Record();
    if (!r || !r->ctClientDataSet1->Active() || r->ctClientDataSet1->IsEmpty())
        return values;
    for (int i = 0; i < r->ctClientDataSet1->FieldCount(); ++i) {
        cds::Field* f = r->ctClientDataSet1->Fields(i);
        values.insert(f->FieldName().toUpper(), f->AsValue());
    }
    return values;
}

void TRefFilterPanel::DepartmentEntered()
{
    FRememberedDepartment = Id(QStringLiteral("IDKPP_"));
}

void TRefFilterPanel::DepartmentLeft()
{
    // The lower levels are cleared on leaving the box, and only when the department differs from
    // the one remembered on entry. Going from 5 to 7 sets section and brigade to 0; opening the
    // box and keeping 5 leaves them.
    if (Id(QStringLiteral("IDKPP_")) == FRememberedDepartment)
        return;
    SetValue(QStringLiteral("IDOTD_"), 0);
    SetValue(QStringLiteral("IDBRIG_"), 0);
    ShowRecord();
}

void TRefFilterPanel::SectionEntered()
{
    // The value is remembered before the list is narrowed, for the comparison in SectionLeft.
    FRememberedSection = Id(QStringLiteral("IDOTD_"));
    // The sections of the chosen department only.
    ctEnumChoiceFrameOtd->OwnerId = Id(QStringLiteral("IDKPP_"));
    ctEnumChoiceFrameOtd->SetFilterText(QString());
    ctEnumChoiceFrameOtd->SetReference(ctEnumChoiceFrameOtd->Reference);
}

void TRefFilterPanel::SectionLeft()
{
    if (Id(QStringLiteral("IDOTD_")) == FRememberedSection)
        return;
    SetValue(QStringLiteral("IDBRIG_"), 0);
    ShowRecord();
}

void TRefFilterPanel::BrigadeEntered()
{
    // Nothing is remembered here because no level below depends on the brigade.
    ctEnumChoiceFrameBrig->OwnerId = Id(QStringLiteral("IDOTD_"));
    ctEnumChoiceFrameBrig->SetFilterText(QString());
    ctEnumChoiceFrameBrig->SetReference(ctEnumChoiceFrameBrig->Reference);
}

void TRefFilterPanel::ShowRecord()
{
    // The flag covers the changes made in code below, so the handlers of the check box and the
    // combo boxes do not write the row back.
    FShowing = true;
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameKpp, ctEnumChoiceFrameOtd, ctEnumChoiceFrameBrig})
        if (f)
            f->FieldGetText();
    if (ctDBCheckBoxNotWork)
        ctDBCheckBoxNotWork->setChecked(Text(QStringLiteral("ISNOTWORK_")) == QLatin1String("1"));
    if (ctComboBoxMonth) {
        // A month or year that is not in its list selects entry 0, the empty one. An unknown text
        // therefore shows as no period.
        const int month = MonthNames().indexOf(Text(QStringLiteral("MONTH_")));
        ctComboBoxMonth->setCurrentIndex(month < 0 ? 0 : month);
        const int year = ctComboBoxYear->findText(Text(QStringLiteral("YEAR_")));
        ctComboBoxYear->setCurrentIndex(year < 0 ? 0 : year);
    }
    FShowing = false;
}

int TRefFilterPanel::ChosenMonth() const
{
    // The index is the month number because of the empty first entry, and -1 for no selection
    // becomes 0.
    return ctComboBoxMonth ? std::max(0, ctComboBoxMonth->currentIndex()) : 0;
}

int TRefFilterPanel::ChosenYear() const
{
    // The empty entry converts to 0, which stands for no year.
    return ctComboBoxYear ? ctComboBoxYear->currentText().trimmed().toInt() : 0;
}

bool TRefFilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only observes: it returns the base result, so the boxes still get their focus
    // events. Leaving the brigade box needs no action.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (ctEnumChoiceFrameKpp && watched == ctEnumChoiceFrameKpp->ctDBComboBox)
            in ? DepartmentEntered() : DepartmentLeft();
        else if (ctEnumChoiceFrameOtd && watched == ctEnumChoiceFrameOtd->ctDBComboBox)
            in ? SectionEntered() : SectionLeft();
        else if (ctEnumChoiceFrameBrig && watched == ctEnumChoiceFrameBrig->ctDBComboBox && in)
            BrigadeEntered();
    }
    return QWidget::eventFilter(watched, event);
}

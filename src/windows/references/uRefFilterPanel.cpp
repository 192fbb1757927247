/*
 * Builds the side panel that edits the stored filter row of a book, in one of four layouts picked
 * by table key. Construction opens or creates that row, hands it to the book and binds the
 * controls to it. What the user changes goes into the row and raises Changed; WriteRecord then
 * stores it, and Values gives its columns to whoever builds the filter. ShowRecord works the other
 * way, from the row to the controls, with FShowing raised so that handlers ignore its updates. In
 * the staff layout focus events tie department, section and brigade together, each limiting the
 * next.
 */
#include "windows/references/uRefFilterPanel.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

// The empty first entry makes the index equal to the month number: 1 is Январь, 12 is Декабрь, 0
// means no month. These texts are also what _MONTH_ stores and ShowRecord searches for, so a
// changed spelling would make saved rows show a blank month.
const QStringList& MonthNames()
{
    static const QStringList names = {QString(), QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
                                      QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
                                      QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
                                      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    return names;
}

// Only creates the button; the builders place it in the layout, and no click handler is attached
// here.
QPushButton* PanelButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new TDnButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

// The book's filter row of a work table (restricted by a column when one is given), made with its
// defaults when missing; owned by the book. None when the table cannot be opened.
TDnDataSet* OpenFilterRow(TReferenceCustom* book, const QString& tableKey, const QString& keyColumn, const cds::Value& keyValue,
                          const std::function<void(TDnDataSet*)>& defaults)
{
    auto* record = new TDnDataSet(book, tableKey);
    // The set is deleted by hand, because it has not been handed to the book yet and the caller
    // gets only a null pointer.
    if (!record->IsReady) {
        delete record;
        return nullptr;
    }
    // The condition must be in place before Open, so that the emptiness test below asks about the
    // row of this key and not about the whole table.
    if (!keyColumn.isEmpty())
        record->AddFieldCondition(keyColumn, keyValue);
    record->Open();
    // A missing row is stored at once with its key and defaults, so the next opening under the
    // same key finds it.
    if (record->ctClientDataSet1->IsEmpty()) {
        record->Insert();
        if (!keyColumn.isEmpty())
            record->SetFieldValue(keyColumn, keyValue);
        defaults(record);
        record->Post();
        record->ApplyUpdates();
    }
    // From here on Record finds the row through the book. SetValue, Id and Text do nothing useful
    // before this point, which is why each builder calls this function first.
    book->FilterDataSet = record;
    book->OwnsFilterDataSet = true;
    return record;
}

void SetZero(TDnDataSet* record, std::initializer_list<const char*> columns)
{
    // The names carry a leading underscore that FindField does not want, hence c + 1: "_IDURL_" is
    // looked up as "IDURL_". Columns the table lacks are passed over, so BuildPayroll can use one
    // list for its two tables.
    for (const char* c : columns)
        if (record->ctClientDataSet1->FindField(QString::fromLatin1(c + 1)))
            record->SetFieldValue(QString::fromLatin1(c), cds::Value(qint64(0)));
}

}  // namespace

// The key must match exactly. Two tables share the PayrollCards layout, and BuildPayroll tells
// them apart again; any other key gives None, for which the constructor adds no controls.
TRefFilterPanel::Kind TRefFilterPanel::KindOf(const QString& tableKey)
{
    if (tableKey == QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД"))
        return Staff;
    if (tableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"))
        return ReportForms;
    if (tableKey == QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"))
        return ContractRegister;
    if (tableKey == QStringLiteral("СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА") || tableKey == QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ"))
        return PayrollCards;
    return None;
}

TRefFilterPanel::TRefFilterPanel(TReferenceCustom* book, Kind kind, QWidget* parent)
    : QWidget(parent), PanelKind(kind), FBook(book)
{
    // The layout has to exist before a builder runs, since the builders add their controls through
    // layout(). A builder that cannot open its filter row returns early and leaves the panel
    // without controls, so the other methods test the control pointers before use.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (kind == Staff) {
        setObjectName(QStringLiteral("ctPanelCDSFilter"));
        setFixedWidth(215);
        BuildStaff(book);
    } else if (kind == PayrollCards) {
        setObjectName(QStringLiteral("ctPanelCoP"));
        setFixedWidth(215);
        BuildPayroll(book);
    } else if (kind == ContractRegister) {
        setObjectName(QStringLiteral("ctPanelRD"));
        setFixedWidth(215);
        BuildContractRegister(book);
    } else if (kind == ReportForms) {
        setObjectName(QStringLiteral("ctPanelVNOFilter"));
        setFixedWidth(112);
        BuildReportForms(book);
    }
    // The stretch takes up the spare height and keeps the controls at the top.
    layout->addStretch(1);
}

TRefFilterPanel::~TRefFilterPanel()
{
    // The frames are child widgets and are destroyed later, by the QWidget base, so their books
    // can still be closed here. The null tests cover frames that the current layout does not have.
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameKpp, ctEnumChoiceFrameOtd, ctEnumChoiceFrameBrig})
        if (f)
            f->CloseReference();
    for (TRefChoiceFrame* f : {ctRefChoiceFrameURL, ctRefChoiceFrameKAG, ctRefChoiceFrameOKAG, ctRefChoiceFramePodr, ctRefChoiceFrameFizl})
        if (f)
            f->Done();
    if (ctEnumChoiceFrameVRabot)
        ctEnumChoiceFrameVRabot->CloseReference();
}

TDnDataSet* TRefFilterPanel::Record() const
{
    return FBook ? FBook->FilterDataSet : nullptr;
}

void TRefFilterPanel::BuildStaff(TReferenceCustom* book)
{
    // The filter row of the owner (legal entity) the book shows, made when missing.
    TDnDataSet* record = OpenFilterRow(book, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_СОТРУДНИКИ_В_ПОДРАЗД"), QStringLiteral("_OWNER_"),
                                       cds::Value(qint64(book->OwnerId)), [](TDnDataSet* r) {
                                           SetZero(r, {"_IDKPP_", "_IDOTD_", "_IDBRIG_"});
                                           r->SetFieldValue(QStringLiteral("_ISNOTWORK_"), cds::Value(QStringLiteral("0")));
                                       });
    if (!record)
        return;

    // Makes one list bound to a column of the row. The event filter delivers the focus changes on
    // which the dependent lists rely. The activated signal comes only from a choice by the user,
    // so a refresh by ShowRecord raises no Changed.
    auto frame = [this, record](const char* name, const QString& label, const QString& column, const QString& bookKey) {
        auto* f = new TEnumChoiceFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->ctLabel->setText(label);
        f->TableKey = bookKey;
        f->Bind(record, column);
        f->setMinimumHeight(36);   // the frame places its label and combo itself
        layout()->addWidget(f);
        f->ctDBComboBox->installEventFilter(this);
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
    // The owners come from the saved row: with 12 in IDKPP_, the section list opens for department
    // 12. Each OwnerId is set before its OpenReference, so that the list is read for the right
    // owner.
    ctEnumChoiceFrameOtd->OwnerId = Id(QStringLiteral("IDKPP_"));
    ctEnumChoiceFrameOtd->OpenReference();
    ctEnumChoiceFrameBrig->OwnerId = Id(QStringLiteral("IDOTD_"));
    ctEnumChoiceFrameBrig->OpenReference();
    ctDBCheckBoxNotWork = new QCheckBox(QStringLiteral("Выбывшие сотрудники"), this);
    ctDBCheckBoxNotWork->setObjectName(QStringLiteral("ctDBCheckBoxNotWork"));
    layout()->addWidget(ctDBCheckBoxNotWork);
    connect(ctDBCheckBoxNotWork, &QCheckBox::toggled, this, [this](bool on) {
        // The toggled signal also follows setChecked, so without this test ShowRecord would write
        // the row and raise Changed.
        if (FShowing)
            return;
        SetValue(QStringLiteral("ISNOTWORK_"), on ? QStringLiteral("1") : QStringLiteral("0"));
        emit Changed();
    });
    SetButton = PanelButton(this, "ctDnButtonSetFormFilter", QStringLiteral("Фильтр"));
    ClearButton = PanelButton(this, "ctDnButtonClearFormFilter", QStringLiteral("Сброс"));
    layout()->addWidget(SetButton);
    layout()->addWidget(ClearButton);
    // Comes last, when the controls it fills have been created.
    ShowRecord();
}

// Makes a frame that picks a row of the book bookKey and is bound to a column of the filter row.
// The key and the data source are set before Init, and OnChoose after it, so nothing done during
// Init can raise Changed. Needs the filter row to be in the book already.
TRefChoiceFrame* TRefFilterPanel::ChoiceFrame(const char* name, const QString& label, const QString& column, const QString& bookKey)
{
    auto* f = new TRefChoiceFrame(this);
    f->setObjectName(QString::fromLatin1(name));
    f->ctLabel->setText(label);
    f->RefTableKey = bookKey;
    f->SetDataSource(Record(), column);
    layout()->addWidget(f);
    f->Init();
    f->OnChoose = [this](TRefChoiceFrame*) { emit Changed(); };
    return f;
}

// Serves pay cards and the staff list, told apart by RightsKey. The staff list has a post and a
// category where the cards have a person, and one more activity button.
void TRefFilterPanel::BuildPayroll(TReferenceCustom* book)
{
    const bool staff = book->RightsKey == QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ");
    // The row of the opener's filter type, made when missing.
    const QString type = book->CardFilterKind.isEmpty() ? QStringLiteral("0") : book->CardFilterKind;
    // Each filter type has a row of its own, so values fixed by one type of opener do not
    // overwrite those saved under another. A blank CardFilterKind is taken as type "0".
    TDnDataSet* record = OpenFilterRow(book, staff ? QStringLiteral("РАБОЧАЯ.ФИЛЬТР_ШТАТНОГО_РАСПИСАНИЯ")
                                                   : QStringLiteral("РАБОЧАЯ.ФИЛЬТР_КАРТОЧЕК_РАСЧЕТА"),
                                       QStringLiteral("_FLTRTYPE_"), cds::Value(type), [](TDnDataSet* r) {
                                           SetZero(r, {"_IDURL_", "_IDPODR_", "_IDFIZL_", "_IDVRABOT_", "_IDDLJ_", "_IDKP_"});
                                           r->SetFieldValue(QStringLiteral("_ISARCHIVE_"), cds::Value(QStringLiteral("2")));
                                       });
    if (!record)
        return;
    // What the opener fixes goes into the row.
    bool preset = false;
    // Type "0" leaves the saved row as the user last had it. Type "99" fixes only the legal entity
    // and the activity, "97" fixes the rest but not the legal entity, and other types fix both.
    if (type == QLatin1String("99")) {
        SetValue(QStringLiteral("IDURL_"), book->FilterLegalEntityId);
        SetValue(QStringLiteral("ISARCHIVE_"), book->FilterArchive);
        preset = true;
    } else if (type != QLatin1String("0")) {
        if (type != QLatin1String("97"))
            SetValue(QStringLiteral("IDURL_"), book->FilterLegalEntityId);
        SetValue(QStringLiteral("IDPODR_"), book->FilterDepartmentId);
        if (staff) {
            SetValue(QStringLiteral("IDDLJ_"), book->FilterPostId);
            SetValue(QStringLiteral("IDKP_"), book->FilterCategoryId);
        } else {
            SetValue(QStringLiteral("IDFIZL_"), book->FilterPersonId);
            SetValue(QStringLiteral("IDVRABOT_"), book->FilterWorkKindId);
        }
        SetValue(QStringLiteral("ISARCHIVE_"), book->FilterArchive);
        preset = true;
    }
    // The fixed values are stored before the frames are created, so the frames are bound to a row
    // that already holds them.
    if (preset)
        WriteRecord();

    ctRefChoiceFrameURL = ChoiceFrame("ctRefChoiceFrameURL", QStringLiteral("Юр.лицо:"), QStringLiteral("IDURL_"),
                                      QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    ctRefChoiceFramePodr = ChoiceFrame("ctRefChoiceFramePodr", QStringLiteral("Подразделение:"), QStringLiteral("IDPODR_"),
                                       QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"));
    // Lets eventFilter narrow the department book to the chosen legal entity when the edit gets
    // the focus.
    ctRefChoiceFramePodr->ctDBEdit->installEventFilter(this);
    if (staff) {
        // For the staff list this member holds the post, not a person, and is bound to IDDLJ_.
        // Code that reads ctRefChoiceFrameFizl has to check which table it serves.
        ctRefChoiceFrameFizl = ChoiceFrame("ctRefChoiceFrameFizl", QStringLiteral("Должность"), QStringLiteral("IDDLJ_"),
                                           QStringLiteral("СПРАВОЧНИК.ДОЛЖНОСТИ"));
        ctEnumChoiceFrameVRabot = new TEnumChoiceFrame(this);
        ctEnumChoiceFrameVRabot->setObjectName(QStringLiteral("ctEnumChoiceFrameVRabot"));
        ctEnumChoiceFrameVRabot->ctLabel->setText(QStringLiteral("Категория"));
        ctEnumChoiceFrameVRabot->TableKey = QStringLiteral("СПРАВОЧНИК.КАТЕГОРИИ_ДОВОЛЬСТВЮЩИХСЯ");
        ctEnumChoiceFrameVRabot->Bind(record, QStringLiteral("IDKP_"));
        ctEnumChoiceFrameVRabot->setMinimumHeight(36);
        layout()->addWidget(ctEnumChoiceFrameVRabot);
        ctEnumChoiceFrameVRabot->OpenReference();
        connect(ctEnumChoiceFrameVRabot->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { emit Changed(); });
    } else {
        ctRefChoiceFrameFizl = ChoiceFrame("ctRefChoiceFrameFizl", QStringLiteral("Ф.И.О.:"), QStringLiteral("IDFIZL_"),
                                           QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"));
    }
    auto* box = new QGroupBox(QStringLiteral(" Активность "), this);
    box->setObjectName(QStringLiteral("ctGroupBoxIsArchive"));
    auto* boxLayout = new QHBoxLayout(box);
    ctDBRadioGroupIsArchive = new QButtonGroup(box);
    ctDBRadioGroupIsArchive->setObjectName(QStringLiteral("ctDBRadioGroupIsArchive"));
    QStringList items = {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Все")};
    if (staff)
        items << QStringLiteral("Вак.");
    // The button id is the value stored in ISARCHIVE_: 0 Да, 1 Нет, 2 Все, and 3 Вак. for the
    // staff list only. A new row starts with "2", so Все is selected. Reordering the captions
    // would change the meaning of saved rows.
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(QStringLiteral("ctRadioIsArchive%1").arg(i));
        ctDBRadioGroupIsArchive->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    layout()->addWidget(box);
    connect(ctDBRadioGroupIsArchive, &QButtonGroup::idClicked, this, [this](int id) {
        if (FShowing)
            return;
        SetValue(QStringLiteral("ISARCHIVE_"), QString::number(id));
        emit Changed();
    });
    SetButton = PanelButton(this, "ctBitBtnSetFormFilter", QStringLiteral("Фильтр"));
    ClearButton = PanelButton(this, "ctBitBtnClearFormFilter", QStringLiteral("Сброс"));
    layout()->addWidget(SetButton);
    layout()->addWidget(ClearButton);
    ShowRecord();
    // Done only for rows filled by an opener; with type "0" the frames stay open to the user.
    if (preset)
        LockPresetFilterFrames();
}

void TRefFilterPanel::LockPresetFilterFrames()
{
    // A frame is disabled only when the opener gave a non-zero id, so a value it left open can
    // still be chosen. A frame the layout lacks is skipped.
    auto lock = [](QWidget* frame, int fixed) {
        if (frame && fixed != 0)
            frame->setEnabled(false);
    };
    lock(ctRefChoiceFrameURL, FBook->FilterLegalEntityId);
    lock(ctRefChoiceFramePodr, FBook->FilterDepartmentId);
    // The person and work-kind ids apply to pay cards only. In the staff list the same members
    // show post and category, so these ids must not lock them.
    if (FBook->RightsKey != QStringLiteral("СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ")) {
        lock(ctRefChoiceFrameFizl, FBook->FilterPersonId);
        lock(ctEnumChoiceFrameVRabot, FBook->FilterWorkKindId);
    }
}

void TRefFilterPanel::BuildContractRegister(TReferenceCustom* book)
{
    // No key column is given, so the table as a whole serves as the filter: defaults are inserted
    // only when it holds no row at all.
    TDnDataSet* record = OpenFilterRow(book, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕЕСТР_ДОГОВОРОВ"), QString(), cds::Value(), [](TDnDataSet* r) {
        SetZero(r, {"_IDURL_", "_IDUA_", "_IDKAG_", "_IDSTATUS_", "_IDTYPEDOG_", "_IDOKAG_"});
        r->SetFieldValue(QStringLiteral("_ISACTIVE_"), cds::Value(QStringLiteral("0")));
    });
    if (!record)
        return;
    ctRefChoiceFrameURL = ChoiceFrame("ctRefChoiceFrameURL", QStringLiteral("Юр.лицо:"), QStringLiteral("IDURL_"),
                                      QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    ctRefChoiceFrameKAG = ChoiceFrame("ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), QStringLiteral("IDKAG_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // Draws on the same book as the frame before it, but is bound to a different column, IDOKAG_
    // instead of IDKAG_.
    ctRefChoiceFrameOKAG = ChoiceFrame("ctRefChoiceFrameOKAG", QStringLiteral("Внедренец:"), QStringLiteral("IDOKAG_"),
                                       QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctDBCheckBoxActive = new QCheckBox(QStringLiteral("Действующие"), this);
    ctDBCheckBoxActive->setObjectName(QStringLiteral("ctDBCheckBoxActive"));
    layout()->addWidget(ctDBCheckBoxActive);
    connect(ctDBCheckBoxActive, &QCheckBox::toggled, this, [this](bool on) {
        // Skips the toggles that ShowRecord causes, as in the staff layout.
        if (FShowing)
            return;
        SetValue(QStringLiteral("ISACTIVE_"), on ? QStringLiteral("1") : QStringLiteral("0"));
        emit Changed();
    });
    ctInitDateFramePeriod = new TInitDateFrame(this);
    ctInitDateFramePeriod->setObjectName(QStringLiteral("ctInitDateFramePeriod"));
    ctInitDateFramePeriod->ctLabel->setText(QStringLiteral("В периоде: "));
    ctInitDateFramePeriod->SetDataSource(record, QStringLiteral("BPERIOD_"));
    layout()->addWidget(ctInitDateFramePeriod);
    SetButton = PanelButton(this, "ctDnButtonRDSetFilter", QStringLiteral("Фильтр"));
    ClearButton = PanelButton(this, "ctDnButtonClearRDFilter", QStringLiteral("Сброс"));
    layout()->addWidget(SetButton);
    layout()->addWidget(ClearButton);
    ShowRecord();
}

void TRefFilterPanel::BuildReportForms(TReferenceCustom* book)
{
    // Taken once, so the default month, the default year and the range of the year list agree even
    // if the day changes meanwhile.
    const QDate today = QDate::currentDate();
    TDnDataSet* record = OpenFilterRow(book, QStringLiteral("РАБОЧАЯ.ФИЛЬТР_ВНО"), QString(), cds::Value(), [today](TDnDataSet* r) {
        r->SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(MonthNames().at(today.month())));
        r->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(QString::number(today.year())));
    });
    if (!record)
        return;
    // An opener that fixes the period writes it into the row.
    if (book->CardFilterKind != QLatin1String("0") && !book->CardFilterKind.isEmpty()) {
        // Written straight to the stored row, replacing the period saved there, so that ShowRecord
        // at the end selects the fixed month and year.
        record->Edit();
        record->SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(book->FilterMonth));
        record->SetFieldValue(QStringLiteral("_YEAR_"), cds::Value(book->FilterYear));
        record->Post();
        record->ApplyUpdates();
    }

    auto* monthLabel = new QLabel(QStringLiteral("Месяц:"), this);
    layout()->addWidget(monthLabel);
    ctComboBoxMonth = new QComboBox(this);
    ctComboBoxMonth->setObjectName(QStringLiteral("ctComboBoxMonth"));
    ctComboBoxMonth->addItems(MonthNames());
    // Twelve months and the blank entry fit without scrolling.
    ctComboBoxMonth->setMaxVisibleItems(13);
    layout()->addWidget(ctComboBoxMonth);
    auto* yearLabel = new QLabel(QStringLiteral("Год:"), this);
    layout()->addWidget(yearLabel);
    ctComboBoxYear = new QComboBox(this);
    ctComboBoxYear->setObjectName(QStringLiteral("ctComboBoxYear"));
    ctComboBoxYear->addItem(QString());
    // The list runs from five years back to next year: in 2026 that is a blank entry, then 2021 to
    // 2027. An earlier fixed year moves the start, so 2015 begins the list at 2015; otherwise
    // ShowRecord would not find it and would select the blank.
    int from = today.year() - 5;
    const int fixedYear = book->FilterYear.trimmed().toInt();
    if (book->CardFilterKind != QLatin1String("0") && fixedYear > 0 && fixedYear < from)
        from = fixedYear;
    for (int y = from; y <= today.year() + 1; ++y)
        ctComboBoxYear->addItem(QString::number(y));
    layout()->addWidget(ctComboBoxYear);
    auto changed = [this] {
        // Either combo writes both columns, so this test protects the saved year: ShowRecord sets
        // the month first, and without the test the handler would store the year combo's old text
        // before the saved year had been read.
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

int TRefFilterPanel::Id(const QString& column) const
{
    TDnDataSet* r = Record();
    // A missing row or column reads as 0, the same as nothing chosen, so callers need not know
    // which columns the current table has.
    if (!r || !r->ctClientDataSet1->FindField(column))
        return 0;
    return RefIdOf(r->GetFieldValue(QLatin1Char('_') + column));
}

// A missing row, a missing column and a null all read as empty text, which the check boxes show as
// off and the combos as blank.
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
    // Edit is called only from Browse, so a row already being edited or inserted keeps its earlier
    // changes. Several calls gather in one edit until WriteRecord posts it.
    if (r->ctClientDataSet1->State() == cds::DataSetState::Browse)
        r->Edit();
    // The type of the argument decides how the value is stored: the int 0 from DepartmentLeft goes
    // in as a number, the "0" of a check box as text.
    if (value.typeId() == QMetaType::Int)
        r->SetFieldValue(QLatin1Char('_') + column, cds::Value(qint64(value.toInt())));
    else
        r->SetFieldValue(QLatin1Char('_') + column, cds::Value(value.toString()));
}

// Posts an open edit first, because ApplyUpdates deals with posted changes. It runs even without
// an open edit, so changes posted earlier are sent too.
void TRefFilterPanel::WriteRecord()
{
    TDnDataSet* r = Record();
    if (!r)
        return;
    if (r->ctClientDataSet1->State() != cds::DataSetState::Browse)
        r->Post();
    r->ApplyUpdates();
}

// Gives the current row as a hash, or an empty hash when there is no open row, which callers have
// to expect.
QHash<QString, cds::Value> TRefFilterPanel::Values() const
{
    QHash<QString, cds::Value> values;
    TDnDataSet* r = Record();
    if (!r || !r->ctClientDataSet1->Active() || r->ctClientDataSet1->IsEmpty())
        return values;
    for (int i = 0; i < r->ctClientDataSet1->FieldCount(); ++i) {
        cds::Field* f = r->ctClientDataSet1->Fields(i);
        // QHash keys are case-sensitive, so the names are brought to upper case; lookups must use
        // that form, as in "IDURL_", without a leading underscore. Values go in as the field gives
        // them, nulls included.
        values.insert(f->FieldName().toUpper(), f->AsValue());
    }
    return values;
}

void TRefFilterPanel::DepartmentEntered()
{
    // Kept so that DepartmentLeft can tell a real change from the focus merely passing through.
    FRememberedDepartment = Id(QStringLiteral("IDKPP_"));
}

// The saved section and brigade belong to the old department, so a change from 12 to 15 sets both
// to 0, and ShowRecord brings the lists in line. Leaving with the same department keeps them.
void TRefFilterPanel::DepartmentLeft()
{
    if (Id(QStringLiteral("IDKPP_")) == FRememberedDepartment)
        return;
    SetValue(QStringLiteral("IDOTD_"), 0);
    SetValue(QStringLiteral("IDBRIG_"), 0);
    ShowRecord();
}

// Besides remembering the section for SectionLeft, prepares its list. The owner is read on each
// entry, so a department chosen a moment ago already counts.
void TRefFilterPanel::SectionEntered()
{
    FRememberedSection = Id(QStringLiteral("IDOTD_"));
    // The sections of the chosen department only.
    ctEnumChoiceFrameOtd->OwnerId = Id(QStringLiteral("IDKPP_"));
    // The owner is changed first, then the typed filter text is dropped and the same Reference set
    // again, so that the list is made up for the new owner.
    ctEnumChoiceFrameOtd->SetFilterText(QString());
    ctEnumChoiceFrameOtd->SetReference(ctEnumChoiceFrameOtd->Reference);
}

// Only the brigade depends on the section, so it alone is reset, and only when the section has
// really changed.
void TRefFilterPanel::SectionLeft()
{
    if (Id(QStringLiteral("IDOTD_")) == FRememberedSection)
        return;
    SetValue(QStringLiteral("IDBRIG_"), 0);
    ShowRecord();
}

// Nothing depends on the brigade, so no old value is remembered and no handler is needed when the
// focus leaves.
void TRefFilterPanel::BrigadeEntered()
{
    ctEnumChoiceFrameBrig->OwnerId = Id(QStringLiteral("IDOTD_"));
    ctEnumChoiceFrameBrig->SetFilterText(QString());
    ctEnumChoiceFrameBrig->SetReference(ctEnumChoiceFrameBrig->Reference);
}

void TRefFilterPanel::ShowRecord()
{
    // Raised for the whole refresh, because setChecked and setCurrentIndex emit signals whose
    // handlers would write half-shown values back. It is a plain flag, not a counter: a nested
    // call would clear it too early.
    FShowing = true;
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameKpp, ctEnumChoiceFrameOtd, ctEnumChoiceFrameBrig})
        if (f)
            f->FieldGetText();
    if (ctDBCheckBoxNotWork)
        ctDBCheckBoxNotWork->setChecked(Text(QStringLiteral("ISNOTWORK_")) == QLatin1String("1"));
    // The id is read from the column each frame is bound to, so the loop needs no knowledge of the
    // layout, not even for the frame that holds a post in the staff list.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameURL, ctRefChoiceFrameKAG, ctRefChoiceFrameOKAG, ctRefChoiceFramePodr, ctRefChoiceFrameFizl})
        if (f)
            f->SyncToID(Id(f->DataField()));
    if (ctEnumChoiceFrameVRabot)
        ctEnumChoiceFrameVRabot->FieldGetText();
    // An empty ISARCHIVE_ converts to 0 and selects Да. An id without a button, such as 3 for pay
    // cards, gives a null pointer and leaves the selection as it was.
    if (ctDBRadioGroupIsArchive)
        if (QAbstractButton* b = ctDBRadioGroupIsArchive->button(Text(QStringLiteral("ISARCHIVE_")).toInt()))
            b->setChecked(true);
    if (ctDBCheckBoxActive)
        ctDBCheckBoxActive->setChecked(Text(QStringLiteral("ISACTIVE_")) == QLatin1String("1"));
    if (ctInitDateFramePeriod)
        ctInitDateFramePeriod->FieldGetText();
    if (ctComboBoxMonth) {
        // A text not in the list gives -1 and falls back to the blank entry at 0; the same goes
        // for a saved year outside the range of the year combo.
        const int month = MonthNames().indexOf(Text(QStringLiteral("MONTH_")));
        ctComboBoxMonth->setCurrentIndex(month < 0 ? 0 : month);
        const int year = ctComboBoxYear->findText(Text(QStringLiteral("YEAR_")));
        ctComboBoxYear->setCurrentIndex(year < 0 ? 0 : year);
    }
    FShowing = false;
}

int TRefFilterPanel::ChosenMonth() const
{
    // The combo index is the month number, thanks to the blank entry at 0. A combo without a
    // selection has index -1, which is raised to 0, the result for no month.
    return ctComboBoxMonth ? std::max(0, ctComboBoxMonth->currentIndex()) : 0;
}

int TRefFilterPanel::ChosenYear() const
{
    // The blank entry does not parse as a number and gives 0, the same result as in a layout
    // without a year combo.
    return ctComboBoxYear ? ctComboBoxYear->currentText().trimmed().toInt() : 0;
}

bool TRefFilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The legal entity is read each time the edit gets the focus, so the choice of departments
    // follows a change made just before in the frame above.
    if (ctRefChoiceFramePodr && watched == ctRefChoiceFramePodr->ctDBEdit && event->type() == QEvent::FocusIn
        && ctRefChoiceFramePodr->Reference) {
        // The departments (folders too) of the chosen legal entity.
        ctRefChoiceFramePodr->Reference->IncludeGroups(true);
        ctRefChoiceFramePodr->Reference->SetOwnerFilter(Id(QStringLiteral("IDURL_")));
    }
    // Department and section act on both entering and leaving, since a change has to clear what
    // depends on them; the brigade acts on entering only.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (ctEnumChoiceFrameKpp && watched == ctEnumChoiceFrameKpp->ctDBComboBox)
            in ? DepartmentEntered() : DepartmentLeft();
        else if (ctEnumChoiceFrameOtd && watched == ctEnumChoiceFrameOtd->ctDBComboBox)
            in ? SectionEntered() : SectionLeft();
        else if (ctEnumChoiceFrameBrig && watched == ctEnumChoiceFrameBrig->ctDBComboBox && in)
            BrigadeEntered();
    }
    // The event is passed on in each case: the panel only watches the focus, and swallowing the
    // event would keep it from the control itself.
    return QWidget::eventFilter(watched, event);
}

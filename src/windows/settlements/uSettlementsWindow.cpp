/*
 * Builds the shared settlement window and keeps its filter controls in step with the FilterSet
 * record. OpenFilter binds the controls and SyncFrames loads them; afterwards the change handlers
 * write edits back at once, and CommitFilter sends them on. Filling silences those handlers while
 * code sets the controls. RunLocked runs a fill with CanClose off and then has the subclass show
 * its rows, while the idle step enables the filter command from FormChanged. The last two
 * functions open a window over a loaded aggregate and register its form class and menu kind.
 */
#include "windows/settlements/uSettlementsWindow.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uWindowNames.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uSettlementAggregate.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

// The amount is counted in ten-thousandths, so 12345600 stands for 1234.56. Only an exact 0 is
// blanked: an amount of 1 still produces text.
QString GridAmount(qint64 tenThousandths, bool blankZero)
{
    return blankZero && tenThousandths == 0 ? QString() : GroupedAmountText(tenThousandths);
}

TSettlementsWindow::TSettlementsWindow(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                       const QString& windowName, const QString& saveFormName, const QString& fileName,
                                       int dnMDITag, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, fileName, dnMDITag, parent)
{
    // The actions are children of this object, so it must exist before the first MakeAction call.
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    cmdWrite = MakeAction("cmdWrite", QStringLiteral("Записать"), QKeySequence(Qt::Key_F2), "");
    cmdPrint = MakeAction("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5), "PRINTER");
    cmdComission = MakeAction("cmdComission", QStringLiteral("Комиссия"), {}, "USERMONITOR");
    cmdAbout = MakeAction("cmdAbout", QStringLiteral("Описание"), {}, "");
    cmdExit = MakeAction("cmdExit", QStringLiteral("Закрыть"), {}, "");
    cmdSetFormFilter = MakeAction("cmdSetFormFilter", QStringLiteral("Фильтр"), {}, "");
    cmdClearFormFilter = MakeAction("cmdClearFormFilter", QStringLiteral("Сброс"), {}, "");
    cmdAddElement = MakeAction("cmdAddElement", QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert), "");
    cmdFillDocument = MakeAction("cmdFillDocument", QStringLiteral("В документ"), {}, "");
    cmdWrite->setEnabled(false);
    connect(cmdExit, &QAction::triggered, this, [this] { close(); });
    // isHidden() reads the panel's own hidden state, whereas isVisible() would also be false
    // whenever a parent is not shown. The panel is created further down; the lambda reads the
    // member only when triggered.
    connect(cmdComission, &QAction::triggered, this, [this] { ctPanelComission->setVisible(ctPanelComission->isHidden()); });

    auto* main = new QHBoxLayout(ctPanelMain);
    main->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    ctDBGrid = new QTableWidget(this);
    ctDBGrid->setObjectName(QStringLiteral("ctDBGrid"));
    ctDBGrid->verticalHeader()->hide();
    ctDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(ctDBGrid, 1);
    ctPanelGridBottom = new QFrame(this);
    ctPanelGridBottom->setObjectName(QStringLiteral("ctPanelGridBottom"));
    // The empty panels get their layout now because AddRefFrame and AddTextEdit add to
    // panel->layout() without creating one.
    new QVBoxLayout(ctPanelGridBottom);
    ctPanelGridBottom->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(ctPanelGridBottom);
    ctPanelComission = new QFrame(this);
    ctPanelComission->setObjectName(QStringLiteral("ctPanelComission"));
    new QVBoxLayout(ctPanelComission);
    ctPanelComission->hide();
    left->addWidget(ctPanelComission);
    // The left column is added to a layout already installed on ctPanelMain, so Qt reparents the
    // grid and the two panels from the window to ctPanelMain.
    main->addLayout(left, 1);

    ctPanelFilter = new QFrame(this);
    ctPanelFilter->setObjectName(QStringLiteral("ctPanelFilter"));
    ctPanelFilter->setFrameShape(QFrame::StyledPanel);
    // The filter keeps its width beside the list, wide enough for its widest row.
    ctPanelFilter->setMinimumWidth(300);
    ctPanelFilter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Rows appear in the order they are added, so a frame that is added later without a panel of
    // its own lands below the account list.
    FilterLayout = new QVBoxLayout(ctPanelFilter);
    FilterLayout->setContentsMargins(4, 4, 4, 4);
    main->addWidget(ctPanelFilter);

    auto* period = new QHBoxLayout;
    ctInitDateFrameBDate = new TInitDateFrame(ctPanelFilter);
    ctInitDateFrameBDate->setObjectName(QStringLiteral("ctInitDateFrameBDate"));
    ctInitDateFrameBDate->ctLabel->setText(QStringLiteral("с"));
    ctInitDateFrameEDate = new TInitDateFrame(ctPanelFilter);
    ctInitDateFrameEDate->setObjectName(QStringLiteral("ctInitDateFrameEDate"));
    ctInitDateFrameEDate->ctLabel->setText(QStringLiteral("по"));
    period->addWidget(ctInitDateFrameBDate);
    period->addWidget(ctInitDateFrameEDate);
    FilterLayout->addLayout(period);
    // AddRefFrame needs ctPanelFilter and FilterLayout, both set above. The sector and currency
    // frames carry object names that differ from their members (ctEnumChoiceFrameUA,
    // ctEnumChoiceFrameCur), which matters to lookups by name.
    ctRefChoiceFrameURL = AddRefFrame("ctRefChoiceFrameURL", QStringLiteral("Юр.лицо:"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), "IDURL_");
    ctRefChoiceFrameUA = AddRefFrame("ctEnumChoiceFrameUA", QStringLiteral("Сектор:"), QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), "IDUA_");
    ctRefChoiceFrameKBK = AddRefFrame("ctRefChoiceFrameKBK", QStringLiteral("КБК:"), QStringLiteral("СПРАВОЧНИК.КБК"), "IDKBK_");
    ctRefChoiceFrameKAG = AddRefFrame("ctRefChoiceFrameKAG", QStringLiteral("КАГ:"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), "IDKAG_");
    ctRefChoiceFrameDOG = AddRefFrame("ctRefChoiceFrameDOG", QStringLiteral("Договор:"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), "IDDOG_");
    ctRefChoiceFrameCur = AddRefFrame("ctEnumChoiceFrameCur", QStringLiteral("Валюта:"), QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), "IDCUR_");
    // The source of finance: the installation's codes with an empty first line (any code may be
    // typed where the program's console is not there to give them).
    auto* ifin = new QHBoxLayout;
    auto* ifinLabel = new QLabel(QStringLiteral("Источник фин.:"), ctPanelFilter);
    ctDBComboBoxIFin = new QComboBox(ctPanelFilter);
    ctDBComboBoxIFin->setObjectName(QStringLiteral("ctDBComboBoxIFin"));
    if (TAppConsole* console = AppConsole()) {
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    } else {
        ctDBComboBoxIFin->addItem(QString());
        ctDBComboBoxIFin->setEditable(true);
    }
    connect(ctDBComboBoxIFin, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Setting the text the record already holds must not count as an edit, otherwise
        // FormChanged would be raised without a change. Before OpenFilter there is no record to
        // write to.
        if (!FilterSet || Filling || FilterSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed() == text.trimmed())
            return;
        // Post keeps the edit in the data set; CommitFilter later sends it on with ApplyUpdates.
        FilterSet->Edit();
        FilterSet->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(text.trimmed()));
        FilterSet->Post();
        FormChanged = true;
    });
    ifin->addWidget(ifinLabel);
    ifin->addWidget(ctDBComboBoxIFin, 1);
    FilterLayout->addLayout(ifin);

    auto* accounts = new QLabel(QStringLiteral(" Счета для обработки "), ctPanelFilter);
    FilterLayout->addWidget(accounts);
    auto* single = new QHBoxLayout;
    ctDBCheckBoxAcc = AddFlag(ctPanelFilter, "ctDBCheckBoxAcc", QStringLiteral(" "), "ISFLTRACC_");
    single->addWidget(ctDBCheckBoxAcc);
    // This frame is built by hand to sit beside its flag and gets no FilterField property, so
    // OpenFilter names its column explicitly.
    ctRefChoiceFrameAcc = new TRefChoiceFrame(ctPanelFilter);
    ctRefChoiceFrameAcc->setObjectName(QStringLiteral("ctRefChoiceFrameAcc"));
    ctRefChoiceFrameAcc->ctLabel->setText(QStringLiteral("Счет:"));
    ctRefChoiceFrameAcc->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    single->addWidget(ctRefChoiceFrameAcc, 1);
    FilterLayout->addLayout(single);
    ctCheckListBoxAccount = new QListWidget(ctPanelFilter);
    ctCheckListBoxAccount->setObjectName(QStringLiteral("ctCheckListBoxAccount"));
    ctCheckListBoxAccount->setMinimumHeight(90);
    // itemChanged also fires when code sets a check mark, hence the Filling test; without it,
    // filling the list would write half-built selections to the record.
    connect(ctCheckListBoxAccount, &QListWidget::itemChanged, this, [this] {
        if (!Filling)
            WriteCheckedAccounts();
    });
    FilterLayout->addWidget(ctCheckListBoxAccount, 1);
}

TSettlementsWindow::~TSettlementsWindow()
{
    // The frames are child widgets, which Qt destroys only after this body has run, so they
    // outlive FilterSet. They are finished first, while the record they are bound to still exists.
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>())
        frame->Done();
    // The set is created without an owner in OpenFilter, so nothing else deletes it.
    delete FilterSet;
}

// An empty icon string means no icon, but the pointer itself must not be null because its first
// character is read.
QAction* TSettlementsWindow::MakeAction(const char* name, const QString& caption, const QKeySequence& key, const char* icon)
{
    auto* a = new QAction(caption, ctActionManager);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The shortcut works only while the focus is in this window or its children, so two open
    // settlement windows do not compete for F2 or F5. That needs the action attached to the
    // window, which addAction does below.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (icon[0])
        a->setIcon(QIcon(LoadGraphicsImage(QString::fromLatin1(icon), true)));
    addAction(a);
    return a;
}

// Makes a button that mirrors an action: a click triggers it, and its enabled and visible states
// are followed through the changed signal. The caption is copied once, so a later change of the
// action's text does not reach the button.
TDnButton* TSettlementsWindow::AddBottomButton(QAction* action)
{
    auto* button = new TDnButton(ctPanelBottom);
    // mid(3) drops the "cmd" prefix: cmdPrint gives ctBitBtnPrint. Actions therefore need a
    // three-letter prefix.
    button->setObjectName(QStringLiteral("ctBitBtn") + action->objectName().mid(3));
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    // The first button creates the bottom panel's layout; later ones join it from left to right in
    // the order of the calls.
    if (!ctPanelBottom->layout())
        (new QHBoxLayout(ctPanelBottom))->setContentsMargins(6, 2, 6, 2);
    ctPanelBottom->layout()->addWidget(button);
    BottomButtons << button;
    return button;
}

// The field is given without the leading underscore ("IDKAG_"), the form SetDataSource takes. It
// is only noted as a property here; OpenFilter does the binding, so frames added after it has run
// stay unbound.
TRefChoiceFrame* TSettlementsWindow::AddRefFrame(const char* name, const QString& caption, const QString& tableKey,
                                                 const char* field, QWidget* panel)
{
    auto* frame = new TRefChoiceFrame(panel ? panel : ctPanelFilter);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    frame->RefTableKey = tableKey;
    frame->setProperty("FilterField", QString::fromLatin1(field));
    if (panel)
        panel->layout()->addWidget(frame);
    else
        FilterLayout->addWidget(frame);
    return frame;
}

TRefChoiceFrame* TSettlementsWindow::AddComissionFrame(const char* name, const QString& caption, const char* field)
{
    TRefChoiceFrame* frame = AddRefFrame(name, caption, QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), field, ctPanelComission);
    ComissionFrames << frame;
    // Focus arriving in the edit is caught by eventFilter, which narrows the choice before the
    // user starts typing.
    frame->ctDBEdit->installEventFilter(this);
    // The choice button takes no focus: pressing it enters the frame as well.
    connect(frame->ctSpeedButton, &QAbstractButton::pressed, this, [this, frame] { RestrictComission(frame); });
    return frame;
}

// Unlike AddRefFrame, this stores the column with its leading underscore, as GetFieldValue and
// SetFieldValue use it: "NAME_" becomes "_NAME_". The panel must already have a box layout, since
// the cast result is used directly.
QLineEdit* TSettlementsWindow::AddTextEdit(QWidget* panel, const char* name, const QString& caption, const char* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, panel));
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QString::fromLatin1(name));
    const QString column = QStringLiteral("_") + QString::fromLatin1(field);
    edit->setProperty("FilterField", column);
    // This handler does not raise FormChanged; for these edits the idle step relies on
    // FilterSet->HasChanges().
    connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
        if (Filling || !FilterSet)
            return;
        FilterSet->Edit();
        FilterSet->SetFieldValue(column, cds::Value(text));
        FilterSet->Post();
    });
    row->addWidget(edit, 1);
    qobject_cast<QBoxLayout*>(panel->layout())->addLayout(row);
    return edit;
}

// The legal entity is read again on each entry into a frame, so a change made in the filter since
// the last visit takes effect. A frame that has no Reference yet is left alone.
void TSettlementsWindow::RestrictComission(TRefChoiceFrame* frame)
{
    if (!frame || !frame->Reference || !FilterSet)
        return;
    frame->Reference->SetOwnerFilter(RefIdOf(FilterSet->GetFieldValue(QStringLiteral("_IDURL_"))));
}

// The event is only observed: it goes on to the base class, so the edit still receives its focus.
bool TSettlementsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (TRefChoiceFrame* frame : ComissionFrames)
            if (watched == frame->ctDBEdit)
                RestrictComission(frame);
    return TCustomMDIForm::eventFilter(watched, event);
}

// Flags are stored as the texts "1" and "0". SyncFrames ticks the box for "1" alone, so an empty
// value shows as unchecked.
QCheckBox* TSettlementsWindow::AddFlag(QWidget* parent, const char* name, const QString& caption, const char* field)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    const QString column = QStringLiteral("_") + QString::fromLatin1(field);
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
        if (Filling || !FilterSet)
            return;
        FilterSet->Edit();
        FilterSet->SetFieldValue(column, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        FilterSet->Post();
        FormChanged = true;
    });
    box->setProperty("FilterField", column);
    return box;
}

// Opens the record first and then binds the controls, in this order: data sources, length limits,
// reference frames, and last SyncFrames, which needs the bindings. False means the set was not
// ready, the record did not open or it held no row; the controls are then not bound to the new
// set.
bool TSettlementsWindow::OpenFilter(const QString& tableKey, const QString& fltrType, int userId)
{
    delete FilterSet;
    FilterSet = new TDnDataSet(nullptr, tableKey);
    if (!FilterSet->IsReady)
        return false;
    if (!OpenSettlementFilterRecord(*FilterSet, fltrType, userId) || FilterSet->RecordCount() == 0)
        return false;
    FilterSet->First();
    ctInitDateFrameBDate->SetDataSource(FilterSet, QStringLiteral("BDATE_"));
    ctInitDateFrameEDate->SetDataSource(FilterSet, QStringLiteral("EDATE_"));
    // The two period frames have no FilterField and are bound by name above; this loop serves
    // further date frames that carry the property.
    for (TInitDateFrame* frame : findChildren<TInitDateFrame*>())
        if (const QString field = frame->property("FilterField").toString(); !field.isEmpty())
            frame->SetDataSource(FilterSet, field);
    // findChildren searches the whole window, so it also meets edits that belong to other
    // controls, such as the one inside an editable combo box. Those have no FilterField and are
    // passed over.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (const QString column = edit->property("FilterField").toString(); !column.isEmpty())
            if (const cds::Field* f = FilterSet->ctClientDataSet1->FindField(column.mid(1)); f && f->Size() > 0)
                edit->setMaxLength(f->Size());
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>()) {
        const QString field = frame == ctRefChoiceFrameAcc ? QStringLiteral("IDACC_") : frame->property("FilterField").toString();
        if (field.isEmpty())
            continue;
        frame->SetDataSource(FilterSet, field);
        frame->Init();
    }
    ctRefChoiceFrameKAG->IncludeGroup = true;
    ctRefChoiceFrameDOG->IncludeGroup = true;
    ctRefChoiceFrameAcc->IncludeGroup = true;
    SyncFrames();
    return true;
}

// Loads the controls from the record with Filling set, so that the change signals raised here do
// not write the values back or mark the form as changed. A record that was not opened leaves the
// controls as they are.
void TSettlementsWindow::SyncFrames()
{
    if (!FilterSet)
        return;
    Filling = true;
    for (TInitDateFrame* frame : findChildren<TInitDateFrame*>())
        frame->FieldGetText();
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (const QString column = edit->property("FilterField").toString(); !column.isEmpty())
            edit->setText(FilterSet->GetFieldValue(column).toString().trimmed());
    // A choice frame without a data set has no column to read, so it is skipped.
    for (TRefChoiceFrame* frame : findChildren<TRefChoiceFrame*>())
        if (frame->DataSet())
            frame->FieldGetText();
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const QString column = box->property("FilterField").toString();
        if (!column.isEmpty())
            box->setChecked(FilterSet->GetFieldValue(column).toString().trimmed() == QLatin1String("1"));
    }
    ctDBComboBoxIFin->setCurrentText(FilterSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed());
    Filling = false;
}

void TSettlementsWindow::EnableByOptions(const TSettlementBooks& books, int currencyId)
{
    ctRefChoiceFrameUA->setEnabled(books.SectorsOn);
    // A currency already chosen keeps the frame usable even with currencies switched off, so the
    // user can still change that choice.
    ctRefChoiceFrameCur->setEnabled(books.CurrenciesOn || currencyId != 0);
    ctRefChoiceFrameKBK->setEnabled(books.BudgetMode);
    ctDBComboBoxIFin->setEnabled(books.BudgetMode);
}

bool TSettlementsWindow::CommitFilter()
{
    if (!FilterSet)
        return false;
    // The comma runs Post before ApplyUpdates and returns the result of the latter, so false
    // reports a failed write. With nothing changed the record already matches and the answer is
    // true.
    if (FilterSet->HasChanges())
        return FilterSet->Post(), FilterSet->ApplyUpdates(false);
    return true;
}

// Item i of the list and AccountIds[i] must describe the same account, so both are cleared and
// filled together. WriteCheckedAccounts relies on this pairing.
void TSettlementsWindow::FillAccountList(TSettlementBooks& books, const TSettlementFilter& filter)
{
    Filling = true;
    ctCheckListBoxAccount->clear();
    AccountIds.clear();
    for (const auto& [account, text] : SettlementAccountItems(books)) {
        // Passing the list as parent inserts the item at once, so the flag and check calls below
        // already raise itemChanged; Filling keeps them from writing.
        auto* item = new QListWidgetItem(text, ctCheckListBoxAccount);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(filter.AccountChecked(account) ? Qt::Checked : Qt::Unchecked);
        AccountIds << account;
    }
    Filling = false;
}

// Stores the check marks as one text. If the record already holds that text, nothing is written
// and FormChanged stays as it was.
void TSettlementsWindow::WriteCheckedAccounts()
{
    QList<int> checked;
    for (int i = 0; i < ctCheckListBoxAccount->count(); ++i)
        if (ctCheckListBoxAccount->item(i)->checkState() == Qt::Checked)
            checked << AccountIds.value(i);
    const QString text = TSettlementFilter::CheckedText(checked);
    if (!FilterSet || FilterSet->GetFieldValue(QStringLiteral("_STRACC_")).toString().trimmed() == text)
        return;
    // The list of checked accounts is never cut short: what does not fit is refused and the
    // check marks go back to what the record holds.
    const cds::Field* field = FilterSet->ctClientDataSet1->FindField(QStringLiteral("STRACC_"));
    // With the id list written as "_" and each id followed by "_", fifty four-digit ids take 1 +
    // 50 * 5 = 251 characters, so a long selection can outgrow the column.
    if (field && field->DataType() == cds::FieldType::String && field->Size() > 0 && text.size() > field->Size()) {
        ShowMessageBox(QStringLiteral("Отмечено слишком много счетов: список не помещается в фильтр. Снимите отметку с лишних счетов."),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        // A temporary filter holding the stored text lets AccountChecked decode it, the same test
        // FillAccountList uses, so the marks return to the last accepted selection.
        TSettlementFilter stored;
        stored.StrAcc = FilterSet->GetFieldValue(QStringLiteral("_STRACC_")).toString();
        Filling = true;
        for (int i = 0; i < ctCheckListBoxAccount->count(); ++i)
            ctCheckListBoxAccount->item(i)->setCheckState(stored.AccountChecked(AccountIds.value(i)) ? Qt::Checked : Qt::Unchecked);
        Filling = false;
        return;
    }
    FilterSet->Edit();
    FilterSet->SetFieldValue(QStringLiteral("_STRACC_"), cds::Value(text));
    FilterSet->Post();
    FormChanged = true;
}

// Runs fill between locking and unlocking the commands. Whether it succeeds, refuses or throws a
// std::exception, the cursor is restored, closing is allowed again and the rows are shown; the
// error box comes last, over a window already back in use.
void TSettlementsWindow::RunLocked(const std::function<bool(QString&)>& fill)
{
    // The document command may be disabled for reasons of its own, so its state is remembered and
    // restored rather than switched on.
    const bool documentEnabled = cmdFillDocument->isEnabled();
    const QList<QAction*> locked{cmdSetFormFilter, cmdClearFormFilter, cmdExit, cmdFillDocument, cmdPrint};
    QHash<QAction*, bool> before;
    for (QAction* a : locked) {
        before.insert(a, a->isEnabled());
        a->setEnabled(false);
    }
    // While this is false FormCloseQuery refuses to close and the idle step leaves the filter
    // command alone, so events handled during the fill cannot undo the lock.
    CanClose = false;
    // Reset before the fill, so that an edit made from here on marks the form as changed again.
    FormChanged = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    bool ok = false;
    try {
        ok = fill(message);
    } catch (const std::exception& e) {
        // ok is still false here, so the exception's text is shown in the same way as a refusal.
        message = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    for (QAction* a : locked)
        a->setEnabled(a == cmdFillDocument ? documentEnabled : true);
    CanClose = true;
    ShowRows();
    // A refusal without a message stays silent, and a message left by a successful fill is not
    // shown.
    if (!ok && !message.isEmpty())
        ShowMessageBox(message, QStringLiteral("Ошибка"), MB_ICONERROR);
}

bool TSettlementsWindow::FormCloseQuery()
{
    return CanClose && TCustomMDIForm::FormCloseQuery();
}

// The base step runs first, so cmdWrite ends up disabled whatever that step did. The filter
// command is available only when there is something to apply: a raised FormChanged or changes
// pending in the record.
void TSettlementsWindow::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    cmdWrite->setEnabled(false);
    if (!Filling && CanClose)
        cmdSetFormFilter->setEnabled(FormChanged || (FilterSet && FilterSet->HasChanges()));
}

bool TSettlementsWindow::event(QEvent* e)
{
    // A document's request arrives as a Qt event; returning true marks it as handled, and other
    // events go to the base class.
    if (e->type() == TSettlementMessage::TypeOf(kMsgSettlementsFill)) {
        FillFromDocument();
        return true;
    }
    return TCustomMDIForm::event(e);
}

bool ShowSettlementWindow(const QString& formClass, TSettlementAggregate* aggregate, const QString& suffix, int imageIndex)
{
    if (!aggregate || !aggregate->Loaded)
        return false;
    // A window name is open at most once through here: the existing window is activated and false
    // is returned, since the new aggregate was not used.
    if (IsMDIChildOpen(aggregate->WindowName)) {
        ActivateOpenWindow(aggregate->WindowName, QString(), QString(), QString());
        return false;
    }
    if (TReferenceServices* services = ReferenceServices())
        if (!services->CheckReadRight(aggregate->TableKey))
            return false;
    return MDIFormFactory().CreateForm(formClass, aggregate, aggregate->Title + suffix, imageIndex, aggregate->WindowName,
                                       aggregate->SaveFormName, QString())
           != nullptr;
}

// The callbacks are captured by value because the factory and the menu kind call them long after
// this function has returned.
void RegisterSettlementWindow(const QString& formClass, const QString& kindName,
                              const std::function<TSettlementsWindow*(const TMDIFormParams&)>& create,
                              const std::function<TSettlementAggregate*(const QString&)>& make)
{
    MDIFormFactory().Register(formClass, [create](const TMDIFormParams& p) -> QWidget* {
        TSettlementsWindow* w = create(p);
        // The filter panel and the bottom buttons need more room than a list window's first size.
        w->resize(w->size().expandedTo(w->minimumSizeHint()));
        w->ShowInMainWindow();
        return w;
    });
    TObjectKind kind;
    kind.Create = [make](const TOpenRequest& request) -> QObject* { return make(request.Key); };
    kind.Show = [formClass](QObject* object, const TOpenRequest& request) {
        return ShowSettlementWindow(formClass, qobject_cast<TSettlementAggregate*>(object), QString(), request.ImageIndex);
    };
    // qobject_cast gives null for a null object or one of another type, so such an object counts
    // as not ready here and has an empty window name below.
    kind.IsReady = [](QObject* object) {
        auto* aggregate = qobject_cast<TSettlementAggregate*>(object);
        return aggregate && aggregate->Loaded;
    };
    kind.WindowName = [](QObject* object) {
        auto* aggregate = qobject_cast<TSettlementAggregate*>(object);
        return aggregate ? aggregate->WindowName : QString();
    };
    RegisterObjectKind(kindName, kind);
}

/*
 * Builds and runs the window of one fixed-asset card, with one page for keys, state and terms and
 * another for sums. The constructor makes the controls from column lists and keeps edits and check
 * boxes in maps keyed by the column name with a leading underscore. ShowValues carries values from
 * the data set to the controls, and TakeEdits carries typed text back. SetActualityDate drops
 * unsaved changes, lays the state of a date over the card and renews the snapshot, so it needs the
 * controls and the snapshot in place. The window owns the card in effect: its destructor deletes
 * it.
 */
#include "windows/registers/uRegisterOSElementForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegisterActualQuantity.h"
#include "windows/registers/uRegisterElementForm.h"
#include "windows/registers/uRegisterOSElement.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace uRegisterOSElementForm {

// Underscores are dropped from the column name: IDDESCR_IDURL_ gives ctDBEditIDDESCRIDURL.
QString ObjectName(const QString& key)
{
    return QStringLiteral("ctDBEdit") + QString(key).remove(QLatin1Char('_'));
}

} // namespace uRegisterOSElementForm

using namespace uRegisterOSElementForm;

// The position of a text is the code stored in CONDITION_: the second text is stored as "1". The
// combo box, the radio buttons and the DOCDATE and DOCCODE columns all rely on this order, so
// entries must not be moved or inserted in between.
QStringList TRegisterOSElementForm::ConditionTexts()
{
    return {QStringLiteral("В запасе"),      QStringLiteral("В эксплуатации"), QStringLiteral("На консервации"),
            QStringLiteral("На кап.ремонте"), QStringLiteral("В аренде"),       QStringLiteral("Выбыло"),
            QStringLiteral("Иное"),           QStringLiteral("За балансом")};
}

TRegisterOSElementForm::TRegisterOSElementForm(QObject* ownerAggregate, const QString& caption, int imageIndex,
                                               const QString& windowName, const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // Closing destroys the window, and the destructor then takes the card with it.
    setAttribute(Qt::WA_DeleteOnClose);
    Card = qobject_cast<TRegisterOSElement*>(ownerAggregate);
    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->setContentsMargins(8, 2, 8, 2);
    bottom->addWidget(new QLabel(QStringLiteral("Дата актуальности:"), ctPanelBottom));
    ctInitDateStringFrameCorrDate = new QLineEdit(ctPanelBottom);
    ctInitDateStringFrameCorrDate->setObjectName(QStringLiteral("ctInitDateStringFrameCorrDate"));
    // Each 9 demands a digit, so editingFinished is not emitted for a half-typed date and
    // DateChosen is not reached with one.
    ctInitDateStringFrameCorrDate->setInputMask(QStringLiteral("99.99.9999;_"));
    ctInitDateStringFrameCorrDate->setMaximumWidth(110);
    bottom->addWidget(ctInitDateStringFrameCorrDate);
    bottom->addStretch();
    MakeCardCommands(this, bottom);
    connect(cmdWrite, &QAction::triggered, this, &TRegisterOSElementForm::cmdWriteExecute);
    // The idle handler runs before the close so that the commands reflect the last edits.
    connect(cmdExit, &QAction::triggered, this, [this] {
        ApplicationEvents1Idle();
        close();
    });
    // Reloading the state drops unsaved changes, so refresh does nothing while there is something
    // to write.
    connect(cmdRefresh, &QAction::triggered, this, [this] {
        if (Card && !cmdWrite->isEnabled())
            SetActualityDate(ActualityDate);
    });
    connect(ctInitDateStringFrameCorrDate, &QLineEdit::editingFinished, this, &TRegisterOSElementForm::DateChosen);
    // Without a card only the bottom panel is built. The event handlers therefore test the page
    // controls before they use them.
    if (!Card || !Card->MainDataSet)
        return;

    const bool readOnly = Card->MainDataSet->ctClientDataSet1->ReadOnly();
    ctPageControl = new QTabWidget(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    auto* mainLayout = new QVBoxLayout(ctPanelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(ctPageControl);
    auto* cardPage = new QWidget;
    cardPage->setObjectName(QStringLiteral("ctTabSheetCard"));
    auto* sumPage = new QWidget;
    sumPage->setObjectName(QStringLiteral("ctTabSheetSum"));
    ctPageControl->addTab(cardPage, QStringLiteral(" Карточка"));
    ctPageControl->addTab(sumPage, QStringLiteral("Суммовые показатели"));
    QFont bold = font();
    bold.setBold(true);

    // Makes the edit of one column and files it in Edits, from where ShowValues fills it and
    // TakeEdits reads it. The number of decimals travels with the edit as a property, with -1 on
    // the text columns.
    auto addEdit = [this](QWidget* parent, const TCardColumn& c) {
        auto* edit = new QLineEdit(parent);
        const QString key = QLatin1Char('_') + QString::fromLatin1(c.Key);
        edit->setObjectName(ObjectName(QString::fromLatin1(c.Key)));
        edit->setProperty("Decimals", c.Decimals);
        edit->setReadOnly(!c.Editable);
        Edits.insert(key, edit);
        // textEdited comes only from the user's typing, so filling the edits from the data set
        // does not mark the card as edited.
        if (c.Editable)
            connect(edit, &QLineEdit::textEdited, this, [this] { Edited = true; });
        return edit;
    };
    // Every box made here has a form layout, also with an empty column list; the static casts to
    // QFormLayout below rest on that.
    auto group = [&](QWidget* page, QLayout* into, const QString& title, const QList<TCardColumn>& columns) {
        auto* box = new QGroupBox(title, page);
        box->setFont(bold);
        auto* form = new QFormLayout(box);
        for (const TCardColumn& c : columns)
            form->addRow(QString::fromUtf8(c.Caption), addEdit(box, c));
        into->addWidget(box);
        return box;
    };
    // The box is only filed here; the handler that stores a click is connected further down, once
    // all boxes exist.
    auto check = [this](QWidget* parent, QFormLayout* form, const char* key, const QString& text) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(QStringLiteral("ctDBCheckBox") + QString::fromLatin1(key).remove(QLatin1Char('_')));
        Checks.insert(QLatin1Char('_') + QString::fromLatin1(key), box);
        form->addRow(box);
        return box;
    };

    // Page " Карточка".
    auto* cardLayout = new QGridLayout(cardPage);
    auto* keysColumn = new QVBoxLayout;
    cardLayout->addLayout(keysColumn, 0, 0);
    // An empty book means that the reference is looked up later from the column's own TypeTXT
    // property.
    auto refFrame = [this](QWidget* parent, const char* name, const char* column, const QString& book) {
        auto* f = new TRefChoiceFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        f->ctLabel->hide();
        f->RefTableKey = book;
        f->SetDataSource(Card->MainDataSet, QString::fromLatin1(column));
        return f;
    };
    {
        QGroupBox* keys = group(cardPage, keysColumn, QString(),
                                {{"SHOTCODE_", "№", false, -1}, {"IDDESCR_IDURL_", "Юр.лицо:", false, -1},
                                 {"IDDESCR_IDNOM_", "Наименов.:", false, -1}, {"IDDESCR_IDGROUP_", "Группа:", false, -1},
                                 {"IDCODE_IDKBK_", "КБК:", false, -1}});
        auto* form = static_cast<QFormLayout*>(keys->layout());
        ctRefChoiceFrameSclad = refFrame(keys, "ctRefChoiceFrameSclad", "IDSCLAD_", QString());
        ctRefChoiceFrameMOL = refFrame(keys, "ctRefChoiceFrameMOL", "IDMOL_", QString());
        ctRefChoiceFrameAcc = refFrame(keys, "ctRefChoiceFrameAcc", "IDACC_", QString());
        // Each insertion shifts the rows after it, so the three lines depend on their order. The
        // five rows of the group become: number, legal entity, department, person, name, group,
        // account, КБК.
        form->insertRow(2, QStringLiteral("Подразд.:"), ctRefChoiceFrameSclad);
        form->insertRow(3, QStringLiteral("МОЛ:"), ctRefChoiceFrameMOL);
        form->insertRow(6, QStringLiteral("Счет:"), ctRefChoiceFrameAcc);
    }
    auto* conditionRow = new QHBoxLayout;
    conditionRow->addWidget(new QLabel(QStringLiteral("Состояние НФА:"), cardPage));
    ctComboBoxCondition = new QComboBox(cardPage);
    ctComboBoxCondition->setObjectName(QStringLiteral("ctComboBoxCondition"));
    ctComboBoxCondition->addItems(ConditionTexts());
    conditionRow->addWidget(ctComboBoxCondition, 1);
    keysColumn->addLayout(conditionRow);
    // activated is emitted for the user's choice only, so ShowValues can set the index without
    // writing the state back.
    connect(ctComboBoxCondition, &QComboBox::activated, this, &TRegisterOSElementForm::ConditionChosen);
    // The states with the documents that set them, level with each other.
    auto* states = new QHBoxLayout;
    ctDBRadioGroupCondition = new QGroupBox(QStringLiteral(" Состояние "), cardPage);
    ctDBRadioGroupCondition->setObjectName(QStringLiteral("ctDBRadioGroupCondition"));
    ctDBRadioGroupCondition->setFont(bold);
    auto* documents = new QGroupBox(QStringLiteral(" Документ "), cardPage);
    documents->setFont(bold);
    auto* radios = new QVBoxLayout(ctDBRadioGroupCondition);
    auto* docs = new QGridLayout(documents);
    for (int n = 0; n < 8; ++n) {
        auto* r = new QRadioButton(ConditionTexts().at(n), ctDBRadioGroupCondition);
        // The radio buttons only display the state; it is changed through the combo box.
        r->setEnabled(false);
        ConditionButtons << r;
        radios->addWidget(r);
        // For n = 3 the columns are DOCDATE3_ and DOCCODE3_. The byte arrays are named variables
        // because addEdit gets pointers into them, which must stay valid during the calls.
        const QByteArray date = "DOCDATE" + QByteArray::number(n) + "_", code = "DOCCODE" + QByteArray::number(n) + "_";
        docs->addWidget(new QLabel(QStringLiteral("От "), documents), n, 0);
        docs->addWidget(addEdit(documents, {date.constData(), "", true, -1}), n, 1);
        docs->addWidget(new QLabel(QStringLiteral("№ "), documents), n, 2);
        docs->addWidget(addEdit(documents, {code.constData(), "", true, -1}), n, 3);
    }
    states->addWidget(ctDBRadioGroupCondition);
    states->addWidget(documents, 1);
    keysColumn->addLayout(states);
    auto* terms = new QVBoxLayout;
    cardLayout->addLayout(terms, 0, 1);
    {
        auto* box = new QGroupBox(QString(), cardPage);
        auto* form = new QFormLayout(box);
        check(box, form, "ISPARTIAL_", QStringLiteral("Карточка для частичного выбытия (колич.учет)"));
        form->addRow(QStringLiteral("Ставка налога на имущ.:"), addEdit(box, {"STNALIM_", "", true, 2}));
        terms->addWidget(box);
    }
    {
        QGroupBox* bu = group(cardPage, terms, QStringLiteral(" БУ "),
                              {{"SROKPI_", "Срок полезного.исп.(мес.):", true, 0}, {"PRIZNOS_", "% годового износа:", true, 2}});
        auto* form = static_cast<QFormLayout*>(bu->layout());
        check(bu, form, "ISNOAMOR_", QStringLiteral("Приостановить нач.амортизации"));
        check(bu, form, "ISZALOG_", QStringLiteral("Находится в залоге"));
        QGroupBox* nu = group(cardPage, terms, QStringLiteral(" НУ  "),
                              {{"NSROKPI_", "Срок полезного.исп.(мес.):", true, 0}, {"NSPECKF_", "Специальный коэфф-т:", true, 2}});
        auto* nuForm = static_cast<QFormLayout*>(nu->layout());
        check(nu, nuForm, "ISNONAMOR_", QStringLiteral("Приостановить нач.амортизации"));
        ctRefChoiceFrameVidRash = refFrame(nu, "ctRefChoiceFrameVidRash", "IDVIDRASH_", QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"));
        nuForm->addRow(QStringLiteral("Вид расх.:"), ctRefChoiceFrameVidRash);
        // The box starts without columns, as its only row is a reference frame.
        QGroupBox* writeOff = group(cardPage, terms, QString(), {});
        ctRefChoiceFrameVdNfa = refFrame(writeOff, "ctRefChoiceFrameVdNfa", "IDVDNFA_", QString());
        static_cast<QFormLayout*>(writeOff->layout())->addRow(QStringLiteral("Прич.спис."), ctRefChoiceFrameVdNfa);
        ctPanelKagDogIn = group(cardPage, terms, QString(),
                                {{"IDDESCR_IDKAGIN_", "Поставщик:", false, -1}, {"IDDESCR_IDDOGIN_", "Договор:", false, -1}});
        terms->addStretch(1);
    }

    // Page "Суммовые показатели": accounting values at the left, tax accounting ("НУ:") at the right.
    auto* sumLayout = new QGridLayout(sumPage);
    // One line of the page: the accounting column, the tax column beside it, and whether each may
    // be typed in. A null Nu leaves the tax side empty, as for the quantity, which is kept to 4
    // decimals where the sums have 2.
    struct TValueRow { const char* Caption; const char* Bu; bool BuEditable; const char* Nu; bool NuEditable; int Decimals; };
    const TValueRow values[] = {
        {"Количество:", "ECOL_", true, nullptr, false, 4},
        {"Стоимость единицы:", "SUMSE_", false, "SUMNUSE_", false, 2},
        {"Балансовая стоимость:", "SUMBS_", true, "SUMNUBS_", true, 2},
        {"Амортизировано:", "SUMAM_", true, "SUMNUAM_", true, 2},
        {" - в т.ч.за  текущий месяц:", "SUMAMM_", true, "SUMNUAMM_", true, 2},
        {"Остаточная стоимость:", "SUMOS_", false, "SUMNUOS_", false, 2},
        {"Восстановит. стоимость:", "SUMVS_", true, "SUMNUVS_", true, 2},
        {"Списанная стоимость:", "SUMSP_", true, "SUMNUSP_", true, 2},
    };
    int row = 0;
    for (const TValueRow& v : values) {
        sumLayout->addWidget(new QLabel(QString::fromUtf8(v.Caption), sumPage), row, 0);
        sumLayout->addWidget(addEdit(sumPage, {v.Bu, "", v.BuEditable, v.Decimals}), row, 1);
        if (v.Nu) {
            sumLayout->addWidget(new QLabel(QStringLiteral("НУ:"), sumPage), row, 2);
            sumLayout->addWidget(addEdit(sumPage, {v.Nu, "", v.NuEditable, v.Decimals}), row, 3);
        }
        ++row;
    }
    auto* below = new QVBoxLayout;
    // After the loop row is 8, the number of value lines, so this block lies below the last of
    // them and spans all four grid columns.
    sumLayout->addLayout(below, row, 0, 1, 4);
    // The suffix selects the column set: ZT_ binds the frame to IDACCZT_ and IDANL1ZT_ to
    // IDANL5ZT_, while NZT_ binds it to IDACCNZT_ and its five analytics.
    auto costFrame = [&](const QString& title, const char* name, const QString& suffix) {
        auto* box = new QGroupBox(title, sumPage);
        box->setFont(bold);
        auto* layout = new QVBoxLayout(box);
        auto* frame = new TAnalitFrame(box);
        frame->setObjectName(QString::fromLatin1(name));
        QStringList analits;
        for (int n = 1; n <= 5; ++n)
            analits << QStringLiteral("IDANL%1%2").arg(n).arg(suffix);
        frame->SetDataSource(Card->MainDataSet, QStringLiteral("IDACC") + suffix, analits);
        layout->addWidget(frame);
        below->addWidget(box);
        return std::make_pair(box, frame);
    };
    ctAnalitFrameZt = costFrame(QStringLiteral(" Счет учета затрат (БУ) "), "ctAnalitFrameZt", QStringLiteral("ZT_")).second;
    // The box of the tax frame is kept too, because the whole group is hidden for some legal
    // entities.
    std::tie(ctPanelNuZt, ctAnalitFrameNuZt) =
        costFrame(QStringLiteral(" Счет учета затрат (НУ) "), "ctAnalitFrameNuZt", QStringLiteral("NZT_"));
    group(sumPage, below, QStringLiteral(" Кап.вложения   "),
          {{"SUMNUKZKR_", "К распределению:", true, 2}, {"SUMNUKZ_", "Включено в расходы:", true, 2},
           {"SUMNUKZM_", " - в т.ч.за  т.м.:", true, 2}});
    below->addStretch(1);

    // Group boxes carry bold captions; what they hold keeps the window's regular font.
    QFont regular = font();
    regular.setBold(false);
    for (QWidget* w : ctPageControl->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<TRefChoiceFrame*>(w) || qobject_cast<TAnalitFrame*>(w))
            w->setFont(regular);
    // The frames open their books (a book the configuration does not know leaves its frame unbound).
    for (TRefChoiceFrame* f : {ctRefChoiceFrameSclad, ctRefChoiceFrameMOL, ctRefChoiceFrameAcc, ctRefChoiceFrameVidRash,
                               ctRefChoiceFrameVdNfa}) {
        // A book named when the frame was made takes precedence; otherwise the column's
        // description names it.
        const QString book = f->RefTableKey.isEmpty()
                                 ? Card->MainDataSet->GetFieldProperty(QStringLiteral("TypeTXT"), f->DataField()).trimmed()
                                 : f->RefTableKey;
        const bool known = !book.isEmpty() && CatalogueIdOfKey(book) > 0;
        // A frame is opened only when its book has a catalogue id and the register has the column;
        // the others still get their text below.
        if (known && Card->MainDataSet->ctClientDataSet1->FindField(f->DataField()))
            f->Init(objectName());
        f->FieldGetText();
        f->OnChoose = [this](TRefChoiceFrame*) { Edited = true; };
    }
    // The keys stay as the register keeps them; the person is chosen within the department.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameSclad, ctRefChoiceFrameAcc})
        f->EnableChoice(false);
    // pressed comes before clicked, so the person list is already narrowed to the department when
    // the click is handled.
    connect(ctRefChoiceFrameMOL->ctSpeedButton, &QAbstractButton::pressed, this, &TRegisterOSElementForm::PersonChoiceOpening);
    Account = new TAccount(this);
    for (TAnalitFrame* f : {ctAnalitFrameZt, ctAnalitFrameNuZt}) {
        // Without a chart of accounts the frames stay unbound. Where there is one, both frames
        // work with the same account object.
        if (ReferenceServices()->ChartOfAccounts() && CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) > 0) {
            f->Init(objectName());
            f->BindAccount(Account);
        }
        // The account can be reached by focusing its edit or by pressing its button; both ways
        // lead to CostAccountEntered, so the account list is restricted either way.
        f->ctAccountFrame->ctDBEdit->installEventFilter(this);
        const bool tax = f == ctAnalitFrameNuZt;
        connect(f->ctAccountFrame->ctSpeedButton, &QAbstractButton::pressed, this, [this, tax] { CostAccountEntered(tax); });
    }
    // On a read-only card the frames are disabled as a whole, which also blocks their choice
    // buttons.
    if (readOnly)
        for (QWidget* w : ctPageControl->findChildren<QWidget*>())
            if (qobject_cast<TRefChoiceFrame*>(w) || qobject_cast<TAnalitFrame*>(w))
                w->setEnabled(false);
    // Edits of columns the register does not have are disabled.
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it) {
        const QString column = it.key().mid(1);
        // Captions of references are looked-up values, so a missing column of that kind does not
        // disable the edit.
        const bool lookup = column.startsWith(QLatin1String("IDDESCR_")) || column.startsWith(QLatin1String("IDCODE_"));
        if (!lookup && !Card->MainDataSet->ctClientDataSet1->FindField(column))
            it.value()->setEnabled(false);
        if (readOnly)
            it.value()->setEnabled(false);
        if (!it.value()->isReadOnly()) {
            // The key is copied for the handler because the iterator is gone by the time the
            // signal arrives.
            const QString key = it.key();
            connect(it.value(), &QLineEdit::editingFinished, this, [this, key] { Recalculate(key); });
        }
    }
    for (auto it = Checks.cbegin(); it != Checks.cend(); ++it) {
        const QString key = it.key();
        it.value()->setEnabled(!readOnly);
        // clicked is used because setChecked in ShowValues does not emit it; with toggled, showing
        // a card would write to it. The value is posted at once, as a boolean or as the text "1"
        // or "0" depending on the column's type. A box whose column the register lacks stores
        // nothing.
        connect(it.value(), &QCheckBox::clicked, this, [this, key](bool on) {
            if (!Card || Card->MainDataSet->ctClientDataSet1->ReadOnly())
                return;
            const cds::Field* f = Card->MainDataSet->ctClientDataSet1->FindField(key.mid(1));
            if (!f)
                return;
            Card->MainDataSet->Edit();
            Card->MainDataSet->SetFieldValue(key, f->DataType() == cds::FieldType::Boolean
                                                      ? cds::Value(on)
                                                      : cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            Card->MainDataSet->Post();
            Edited = true;
        });
    }
    ctComboBoxCondition->setEnabled(!readOnly);
    const int legalEntity = RefIdOf(Card->MainDataSet->GetFieldValue(QStringLiteral("_IDURL_")));
    TAppConsole* console = AppConsole();
    // The tax cost account is shown only when the option of the card's legal entity is "1";
    // without a console it stays hidden.
    ctPanelNuZt->setVisible(console && console->LegalEntityOptionByKey(legalEntity, QStringLiteral("_ISRNOOB_")).toString().trimmed()
                                           == QLatin1String("1"));
    TRegisterServices* services = Card->OwnerRegister ? Card->OwnerRegister->Services : nullptr;
    // A card opened without its register has no services, and each option then reads as empty,
    // which hides the supplier group and the КБК row.
    auto option = [services](const char* key) {
        return services ? services->GeneralOption(QString::fromLatin1(key)).trimmed() : QString();
    };
    ctPanelKagDogIn->setVisible(option("_ISKAGINSC_") == QLatin1String("1"));
    QLineEdit* kbk = Edits.value(QStringLiteral("_IDCODE_IDKBK_"));
    const bool budget = option("_ISBUDJET_") == QLatin1String("1");
    kbk->setVisible(budget);
    // The caption is a separate widget of the form layout and has to be hidden together with its
    // edit.
    if (auto* form = qobject_cast<QFormLayout*>(kbk->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(kbk))
            label->setVisible(budget);

    QList<QWidget*> controls{ctComboBoxCondition, ctInitDateStringFrameCorrDate};
    for (QLineEdit* e : Edits)
        controls << e;
    for (QCheckBox* c : Checks)
        controls << c;
    InstallCardKeys(this, controls);
    // The snapshot has to be loaded before SetActualityDate: that call copies the row into it, and
    // SyncCardSnapshot(true) does nothing while the snapshot holds no row.
    Card->SyncCardSnapshot(false);
    ActualityDate = QDate::currentDate();
    ctInitDateStringFrameCorrDate->setText(ActualityDate.toString(QStringLiteral("dd.MM.yyyy")));
    SetActualityDate(ActualityDate);
    if (!LoadFormSettings())
        FitToMainPanel();
}

TRegisterOSElementForm::~TRegisterOSElementForm()
{
    // The frames are closed while the card's data set, to which they are bound, still exists; the
    // card is deleted last.
    for (TRefChoiceFrame* f : findChildren<TRefChoiceFrame*>())
        f->Done();
    SaveFormSettings();
    if (Card)
        delete Card.data();
}

// Refreshes the edits, check boxes and state from the data set. It writes nothing back, so it can
// follow any change of the row.
void TRegisterOSElementForm::ShowValues()
{
    TDnDataSet* set = Card->MainDataSet;
    ShowCardEdits(set);
    for (auto it = Checks.cbegin(); it != Checks.cend(); ++it) {
        const cds::Value v = set->GetFieldValue(it.key());
        const QString text = v.toString().trimmed();
        // The texts "1" and "0" decide directly; any other value, such as that of a boolean
        // column, goes through its boolean conversion.
        it.value()->setChecked(text == QLatin1String("1") || (text != QLatin1String("0") && v.toBool()));
    }
    bool ok = false;
    const int state = set->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed().toInt(&ok);
    // Empty text converts to 0 with ok false, so without the flag a card without a state would
    // show the first one. An unknown state, such as "9", clears the combo box and all radio
    // buttons.
    const bool known = ok && state >= 0 && state <= 7;
    ctComboBoxCondition->setCurrentIndex(known ? state : -1);
    for (int n = 0; n < ConditionButtons.size(); ++n) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted while the state is set; otherwise the old button would stay checked for an
        // unknown state.
        ConditionButtons[n]->setAutoExclusive(false);
        ConditionButtons[n]->setChecked(known && n == state);
        ConditionButtons[n]->setAutoExclusive(true);
    }
}

void TRegisterOSElementForm::TakeEdits()
{
    if (!Card)
        return;
    // Edited is only raised here. It goes back to false when a state is loaded or a write has been
    // tried.
    for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
        if (TakeCardEdit(Card->MainDataSet, it.key(), it.value()))
            Edited = true;
}

// Runs when an editable field is left: the typed text is stored first, then the value that depends
// on this column is derived from the stored numbers. Columns without a dependent value just have
// their text taken and shown again.
void TRegisterOSElementForm::Recalculate(const QString& key)
{
    if (!Card)
        return;
    TakeEdits();
    TDnDataSet* set = Card->MainDataSet;
    if (set->ctClientDataSet1->ReadOnly())
        return;
    auto num = [set](const char* k) { return set->GetFieldValue(QString::fromLatin1(k)).toDouble(); };
    // Stores a derived sum rounded to two decimals, so 1000 / 3 becomes 333.33. An equal value is
    // skipped, so that merely passing through a field does not put the row into edit.
    auto store = [set](const char* k, double v) {
        const QString target = QString::fromLatin1(k);
        if (!set->ctClientDataSet1->FindField(target.mid(1)))
            return;
        v = RoundByFactor(100, v);
        if (set->GetFieldValue(target).toDouble() == v)
            return;
        set->Edit();
        set->SetFieldValue(target, cds::Value(v));
        set->Post();
    };
    const double quantity = num("_ECOL_");
    // With a quantity of 4 and _SUMBS_ of 1000, _SUMSE_ becomes 250; a zero quantity gives 0
    // instead of a division by zero. For the remaining value, 1000 less _SUMAM_ of 300 and _SUMSP_
    // of 50 gives 650. The tax variant also subtracts _SUMNUKZ_.
    if (key == QLatin1String("_SUMBS_"))
        store("_SUMSE_", quantity != 0 ? num("_SUMBS_") / quantity : 0.0);
    else if (key == QLatin1String("_SUMNUBS_"))
        store("_SUMNUSE_", quantity != 0 ? num("_SUMNUBS_") / quantity : 0.0);
    else if (key == QLatin1String("_SUMAM_") || key == QLatin1String("_SUMSP_"))
        store("_SUMOS_", num("_SUMBS_") - num("_SUMAM_") - num("_SUMSP_"));
    else if (key == QLatin1String("_SUMNUAM_") || key == QLatin1String("_SUMNUSP_"))
        store("_SUMNUOS_", num("_SUMNUBS_") - num("_SUMNUAM_") - num("_SUMNUSP_") - num("_SUMNUKZ_"));
    ShowValues();
}

void TRegisterOSElementForm::ConditionChosen(int index)
{
    if (!Card || index < 0 || index > 7 || Card->MainDataSet->ctClientDataSet1->ReadOnly())
        return;
    TDnDataSet* set = Card->MainDataSet;
    const QString code = QString::number(index);
    // Choosing the state that is already set leaves the row untouched, so no change arises from
    // opening and closing the list.
    if (set->GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed() == code)
        return;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(code));
    set->Post();
    Edited = true;
    ShowValues();
}

QDate TRegisterOSElementForm::TypedDate() const
{
    // Text that gives no valid date counts as today, so the callers always get a usable date.
    const QDate d = ParseActualQuantityDate(ctInitDateStringFrameCorrDate->text());
    return d.isValid() ? d : QDate::currentDate();
}

// Shows the card as of a date. Every change not yet written is lost, so callers must make sure
// that there is none worth keeping. The snapshot is renewed last, which makes the loaded state the
// base for later comparisons.
void TRegisterOSElementForm::SetActualityDate(const QDate& date)
{
    if (!Card)
        return;
    TDnDataSet* set = Card->MainDataSet;
    // An open edit is cancelled before the pending updates are, so that nothing half-entered is
    // left in the row when the state is laid over it.
    if (set->ctClientDataSet1->State() != cds::DataSetState::Browse)
        set->ctClientDataSet1->Cancel();
    set->CancelUpdates();
    // The cost-account frames keep the analytics of the state's accounts: a state is shown, not edited.
    TAppConsole* console = AppConsole();
    // The previous setting is remembered and put back at the end, so a caller that had already
    // switched it on keeps it.
    const bool syncing = console && console->SyncChoiceFrames;
    if (console)
        console->SyncChoiceFrames = true;
    // The flag has to be up before the load, since the load changes the account columns, and stay
    // up through the explicit AccountChanged call. Without it the analytics belonging to the
    // loaded state could be lost to the change of account.
    for (TAnalitFrame* f : {ctAnalitFrameZt, ctAnalitFrameNuZt})
        if (f)
            f->KeepAnalitsOnce = true;
    // A false result needs no handling: with no state record up to the date, the card is shown
    // with its stored attributes.
    Card->LoadCardStateAtDate(date);
    for (TAnalitFrame* f : {ctAnalitFrameZt, ctAnalitFrameNuZt})
        if (f) {
            f->AccountChanged();
            f->KeepAnalitsOnce = false;
        }
    if (console)
        console->SyncChoiceFrames = syncing;
    // The reference frames read their texts again, as the load may have changed the ids behind
    // them.
    for (TRefChoiceFrame* f : {ctRefChoiceFrameVidRash, ctRefChoiceFrameVdNfa, ctRefChoiceFrameSclad, ctRefChoiceFrameMOL,
                               ctRefChoiceFrameAcc})
        if (f)
            f->FieldGetText();
    // The row as now shown becomes the comparison base. With the stored row left in the snapshot,
    // a write without any edit would offer to record the old state as a new one.
    Card->SyncCardSnapshot(true);
    Edited = false;
    ShowValues();
}

void TRegisterOSElementForm::DateChosen()
{
    const QDate date = TypedDate();
    // The date box also reports when it is left unchanged; returning here keeps the unsaved edits
    // that a reload would drop.
    if (date == ActualityDate)
        return;
    ActualityDate = date;
    SetActualityDate(date);
}

bool TRegisterOSElementForm::event(QEvent* e)
{
    // A date chosen elsewhere arrives as a posted event and takes the same path as a typed one.
    if (e->type() == QEvent::Type(RegisterDateChosenEventType)) {
        DateChosen();
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Alt+F1 opens the card page and Alt+F2 the sums. The modifiers must be exactly Alt, and
        // the shortcut override that precedes a key press passes on to the base class.
        if (e->type() == QEvent::KeyPress && key->modifiers() == Qt::AltModifier && ctPageControl
            && (key->key() == Qt::Key_F1 || key->key() == Qt::Key_F2)) {
            ctPageControl->setCurrentIndex(key->key() == Qt::Key_F1 ? 0 : 1);
            return true;
        }
    }
    return TCustomMDIForm::event(e);
}

bool TRegisterOSElementForm::cmdWriteExecute()
{
    if (!Card)
        return false;
    // Moving the focus away makes the field being typed in finish its editing, so its dependent
    // sum is recalculated before the write.
    ctPanelBottom->setFocus();
    TakeEdits();
    // The state record gets the date standing in the box, so a card shown as of an earlier date is
    // also recorded under that date.
    const bool ok = Card->Write(TypedDate());
    // Cleared after a failed or refused write too, because Write has dropped the changes by then;
    // ShowValues brings the controls back in line with the row.
    Edited = false;
    ShowValues();
    ApplicationEvents1Idle();
    return ok;
}

void TRegisterOSElementForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    // The write command has to be kept current here because the refresh command relies on its
    // enabled state.
    if (Card)
        UpdateWriteCommand(Card->MainDataSet);
    ShowFocusedControl(this);
}

// Sets which accounts may be chosen just before a cost account is entered. The tax frame is set up
// the same way each time. The accounting frame is restricted only when the option _ISBUDJET_ is
// "1", and otherwise keeps its list as it is.
void TRegisterOSElementForm::CostAccountEntered(bool tax)
{
    if (!Card || Card->MainDataSet->ctClientDataSet1->ReadOnly())
        return;
    TAnalitFrame* frame = tax ? ctAnalitFrameNuZt : ctAnalitFrameZt;
    if (tax) {
        frame->SetAllowGroups(true);
        frame->ctAccountFrame->FilterAccountsUnder(0);
        return;
    }
    TRegisterServices* services = Card->OwnerRegister ? Card->OwnerRegister->Services : nullptr;
    if (!services || services->GeneralOption(QStringLiteral("_ISBUDJET_")).trimmed() != QLatin1String("1"))
        return;
    frame->SetAllowGroups(true);
    frame->ctAccountFrame->IncludeGroup = true;
    // The source is read from the row on each entry, as loading the state of another date may have
    // changed it.
    frame->ctAccountFrame->IFin = Card->MainDataSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed();
    frame->ctAccountFrame->FilterAccountsByCodes({QStringLiteral("401"), QStringLiteral("106.04"), QStringLiteral("304.04")});
}

void TRegisterOSElementForm::PersonChoiceOpening()
{
    // The department is read at the moment of opening and not when the window is built, because a
    // loaded state can bring another one.
    if (Card && ctRefChoiceFrameMOL->Reference)
        ctRefChoiceFrameMOL->Reference->SetOwnerFilter(RefIdOf(Card->MainDataSet->GetFieldValue(QStringLiteral("_IDSCLAD_"))));
}

bool TRegisterOSElementForm::eventFilter(QObject* watched, QEvent* e)
{
    // The focus event is only observed and still goes to the base class, so the edit takes the
    // focus as usual.
    if (e->type() == QEvent::FocusIn) {
        if (ctAnalitFrameZt && watched == ctAnalitFrameZt->ctAccountFrame->ctDBEdit)
            CostAccountEntered(false);
        else if (ctAnalitFrameNuZt && watched == ctAnalitFrameNuZt->ctAccountFrame->ctDBEdit)
            CostAccountEntered(true);
    }
    return TCustomMDIForm::eventFilter(watched, e);
}

// Lets the window close only as of today. With another date it says so, returns to today's state
// and refuses, so the user has to close again; only then does the question about unsaved changes
// follow.
bool TRegisterOSElementForm::FormCloseQuery()
{
    if (TypedDate() != QDate::currentDate()) {
        ShowMessageBox(QStringLiteral("Закрыть карточку возможно только с датой актуальности равной текущей дате!"),
                       QStringLiteral("Контроль данных"), MB_ICONERROR);
        // The date is remembered before the box is refilled, so that leaving the box later finds
        // no change and does not reload the card.
        ActualityDate = QDate::currentDate();
        ctInitDateStringFrameCorrDate->setText(ActualityDate.toString(QStringLiteral("dd.MM.yyyy")));
        SetActualityDate(ActualityDate);
        ctInitDateStringFrameCorrDate->setEnabled(true);
        ctInitDateStringFrameCorrDate->setFocus();
        return false;
    }
    if (!TCustomMDIForm::FormCloseQuery())
        return false;
    // The write command is brought up to date before the question is asked. If the user agrees,
    // the write runs through cmdWriteExecute, which also takes text still standing in the edits.
    ApplicationEvents1Idle();
    return AskToWriteOnClose(CanClose, windowTitle(), [this] { return cmdWriteExecute(); });
}

// The name must equal the one that TRegisterOSElement::ShowCard passes, and the registration has
// to precede the first card opened. The factory's caller does not have to delete the window, as it
// destroys itself on close.
void TRegisterOSElementForm::Install()
{
    MDIFormFactory().Register(QStringLiteral("TRegisterOSElementForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TRegisterOSElementForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}

/*
 * Edits one variable of a reporting form: an account with analytics, a correspondent account, the
 * kind of amount and extra filters. Each analytic filter is one text in the record, such as "+IDX_
 * in(4,7)": a sign, a column and the chosen ids. Small static functions take that text apart and
 * rebuild it, and the panels display what the record holds. Choices go to the record through
 * ChangeRecord, the idle handler keeps settings that exclude each other apart, and writing builds
 * the description, drops incomplete filters and sets the advanced flag before the base class
 * writes.
 */
#include "windows/templateforms/uR0022RefForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "windows/templateforms/uTemplateForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

using K = TCustomElementRefForm::TBindKind;

namespace {

const QString kVariableChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

// Gives one column of one account as trimmed text. Callers pass the key with its leading "_", and
// get empty text where the row has no such value.
QString ChartValue(int id, const QString& key)
{
    return StoredRow(kVariableChart, id, {key}).value(key).toString().trimmed();
}

// " [1] [2] [3] [4] [5]" with each marker replaced by its text (removed where empty), right-trimmed,
// every blank made ",".
QString AnalyticsPart(const QStringList& texts)
{
    // The blanks before the markers become the separators. Texts "A", "", "C", "", "" give " A  C"
    // after trimming and ",A,,C" at the end, so a gap in the middle keeps its place and gaps at
    // the end vanish. Five empty texts leave nothing, not even a comma. Blanks inside a text turn
    // into commas too. A list shorter than five counts as empty at the end.
    QString b = QStringLiteral(" [1] [2] [3] [4] [5]");
    for (int n = 1; n <= 5; ++n)
        b.replace(QStringLiteral("[%1]").arg(n), texts.value(n - 1));
    while (!b.isEmpty() && b.back().isSpace())
        b.chop(1);
    return b.replace(QLatin1Char(' '), QLatin1Char(','));
}

}  // namespace

TR0022RefForm::TR0022RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The description is not typed: cmdWriteExecute composes it from the settings on each write of
    // an editable record.
    ctDBEditDescr->setEnabled(false);
    ctAnalitFrameBS = Control<TAnalitFrame>("ctAnalitFrameBS");
    ctAnalitFrameKs = Control<TAnalitFrame>("ctAnalitFrameKs");
    // Groups may be chosen in both account frames.
    for (TAnalitFrame* frame : {ctAnalitFrameBS, ctAnalitFrameKs})
        if (frame)
            frame->SetAllowGroups(true);
    if (auto* source = Control<QComboBox>("ctDBComboBoxIFIN"))
        if (TAppConsole* console = AppConsole()) {
            // Clearing the list also loses the text shown for the record, so it is kept aside and
            // selected again once the list is filled.
            const QString current = source->currentText();
            source->clear();
            console->FillFinancingSources(source, true);
            source->setCurrentText(current);
        }
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // Having no record counts as read-only, which keeps the controls built below from offering
    // changes that have nowhere to go.
    const bool readOnly = !set || set->ctClientDataSet1->ReadOnly();

    // The date shift: an item index stored as a number.
    ctComboBoxAdvOptDopDate = new QComboBox(this);
    ctComboBoxAdvOptDopDate->setObjectName(QStringLiteral("ctComboBoxAdvOptDopDate"));
    ctComboBoxAdvOptDopDate->addItems({QString(), QStringLiteral("- День"), QStringLiteral("- Месяц"), QStringLiteral("- Квартал"),
                                       QStringLiteral("- Год")});
    // The bound keeps a stored number outside the list from selecting nothing: 7 shows item 4 and
    // -1 shows the blank item 0.
    ctComboBoxAdvOptDopDate->setCurrentIndex(qBound(0, set ? RecordValue(set, QStringLiteral("_DOPDATE_")).toInt() : 0, 4));
    ctComboBoxAdvOptDopDate->setEnabled(!readOnly);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // showing the stored value does not write it back. The position itself is stored: "- Месяц" is
    // item 2 and is saved as 2. Reordering the items would change the meaning of saved records.
    connect(ctComboBoxAdvOptDopDate, &QComboBox::activated, this, [this](int index) {
        ChangeRecord([index](TDnDataSet* s) {
            s->Edit();
            s->SetFieldValue(QStringLiteral("_DOPDATE_"), cds::Value(qint64(index)), true);
            s->Post();
        });
        MarkModified();
    });
    // The combo is no field of Describe, so it is added by hand to the form layout that comes
    // first on the page.
    if (QWidget* page = findChild<QWidget*>(QStringLiteral("ctTabSheetAdvancedOptions")))
        if (auto* form = qobject_cast<QFormLayout*>(page->layout()->itemAt(0)->layout()))
            form->addRow(QStringLiteral("Дата переменной:"), ctComboBoxAdvOptDopDate);

    // The "..." of the four lists.
    const QList<QPair<const char*, const char*>> lists = {{"ctDBEditAdvOptExcludeIFIN", "cmdChooseIFIN"},
                                                         {"ctDBEditAdvOptKOSGU", "cmdChooseKOSGU"},
                                                         {"ctDBEditAdvOptKS", "cmdChooseKS"},
                                                         {"ctDBEditAdvOptSS", "cmdChooseSS"}};
    for (const auto& l : lists)
        if (auto* edit = Control<QLineEdit>(l.first)) {
            // The lists are changed only through the "..." dialogs, which keeps their codes and
            // separators in the form that cmdChooseAdvOptExecute splits again.
            edit->setReadOnly(true);
            // The button names matter beyond this loop: the idle handler finds ctButtonChooseKS by
            // its name to disable it.
            static const QHash<QString, QString> buttons = {{"cmdChooseIFIN", "ctButtonChooseIFIN"}, {"cmdChooseKOSGU", "ctButtonChooseKOSGU"},
                                                           {"cmdChooseKS", "ctButtonChooseKS"}, {"cmdChooseSS", "ctButtonChooseSS"}};
            const QString command = QString::fromLatin1(l.second);
            QPushButton* b = AddButtonBeside(edit, buttons.value(command));
            connect(b, &QPushButton::clicked, this, [this, command] { cmdChooseAdvOptExecute(command); });
        }

    // The analytic filters, one panel per level.
    if (QWidget* page = findChild<QWidget*>(QStringLiteral("ctTabSheetAdvOpt2"))) {
        auto* panel = new QWidget(page);
        panel->setObjectName(QStringLiteral("ctPanelAdvancedOptions2"));
        auto* column = new QVBoxLayout(panel);
        // Levels are counted from 1 in names, record keys and calls, while the arrays start at 0;
        // level 3 is "_DOPANL3BS_" in the record and index 2 here.
        for (int n = 1; n <= 5; ++n) {
            auto* box = new QGroupBox(QStringLiteral("Аналитика %1").arg(n), panel);
            box->setObjectName(QStringLiteral("ctPanelDopAnl%1").arg(n));
            auto* row = new QGridLayout(box);
            auto* ref = new QLineEdit(box);
            ref->setObjectName(QStringLiteral("ctEditDopAnl%1Ref").arg(n));
            ref->setReadOnly(true);
            auto* values = new QLineEdit(box);
            values->setObjectName(QStringLiteral("ctEditDopAnl%1Values").arg(n));
            values->setReadOnly(true);
            auto* exclude = new QCheckBox(QStringLiteral("Исключить"), box);
            exclude->setObjectName(QStringLiteral("ctCheckBoxDopAnl%1Excl").arg(n));
            auto* refButton = new QPushButton(QStringLiteral("..."), box);
            refButton->setObjectName(QStringLiteral("ctDnButtonDopAnl%1Ref").arg(n));
            auto* valuesButton = new QPushButton(QStringLiteral("..."), box);
            valuesButton->setObjectName(QStringLiteral("ctDnButtonDopAnl%1Values").arg(n));
            row->addWidget(new QLabel(QStringLiteral("Поле:"), box), 0, 0);
            row->addWidget(ref, 0, 1);
            row->addWidget(refButton, 0, 2);
            row->addWidget(exclude, 0, 3);
            row->addWidget(new QLabel(QStringLiteral("Значения:"), box), 1, 0);
            row->addWidget(values, 1, 1);
            row->addWidget(valuesButton, 1, 2);
            column->addWidget(box);
            ctPanelDopAnl[n - 1] = box;
            ctEditDopAnlRef[n - 1] = ref;
            ctEditDopAnlValues[n - 1] = values;
            ctCheckBoxDopAnlExcl[n - 1] = exclude;
            ctDnButtonDopAnlValues[n - 1] = valuesButton;
            // Disabling the box disables everything in it, so the three handlers below cannot be
            // started by the user in a read-only record.
            box->setEnabled(!readOnly);
            // The clicked signal is used and not toggled: RefreshDopAnlDisplay sets this box from
            // the record, and that must not come back as a change. The level is captured by value,
            // as the loop variable is gone when the signal arrives.
            connect(exclude, &QCheckBox::clicked, this, [this, n] { cmdDopAnlExclExecute(n); });
            connect(refButton, &QPushButton::clicked, this, [this, n] { cmdDopAnlChooseRefExecute(n); });
            connect(valuesButton, &QPushButton::clicked, this, [this, n] { cmdDopAnlChooseValuesExecute(n); });
        }
        static_cast<QBoxLayout*>(page->layout())->insertWidget(0, panel);
    }
    // Index 2 is the page with the analytic filters, the third one named in Describe. The panels
    // depend on the account and the sub-accounts chosen on the other pages, so they are rebuilt
    // each time this page is entered. Inserting a page before it means changing this number.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 2)
            RefreshDopAnlPanels();
    });
    ctPageControl->setCurrentIndex(0);
    // Refilling the source list and building the controls is not an edit, so the flag is cleared
    // at the very end.
    FIsModified = false;
}

bool TR0022RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0022RefForm");
}

void TR0022RefForm::Describe()
{
    const char* adv = "ctTabSheetAdvancedOptions=Доп. настройка";
    // Rows without a column only introduce a page. The last row opens one that has no fields here,
    // because the constructor builds its content by hand. An account row carries its five analytic
    // columns in level order, and cmdWriteExecute reads those same columns when it composes the
    // description. The source combo has an empty list, as its items come from the console.
    AddElementFormFields(
        QStringLiteral("TR0022RefForm"),
        {{"", K::Text, "", "", "", "", "", "", "ctTabSheetCommonInfo=Основная настройка"},
         {"ADVOPT_", K::Check, "ctDBCheckBoxEnableAdvOptions", "Использовать доп. настройку"},
         {"IDACCBS_", K::Analit, "ctAnalitFrameBS", "Счет", "IDANL1BS_;IDANL2BS_;IDANL3BS_;IDANL4BS_;IDANL5BS_"},
         {"DETACC_", K::Check, "ctDBCheckBoxDetAcc", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETANL1_", K::Check, "ctDBCheckBoxDetAnl1", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETANL2_", K::Check, "ctDBCheckBoxDetAnl2", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETANL3_", K::Check, "ctDBCheckBoxDetAnl3", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETANL4_", K::Check, "ctDBCheckBoxDetAnl4", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETANL5_", K::Check, "ctDBCheckBoxDetAnl5", "", "", "", "", "", "", "ctPanelDetal="},
         {"DETACCKS_", K::Check, "ctDBCheckBoxDetAccKS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"DETANL1KS_", K::Check, "ctDBCheckBoxDetAnl1KS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"DETANL2KS_", K::Check, "ctDBCheckBoxDetAnl2KS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"DETANL3KS_", K::Check, "ctDBCheckBoxDetAnl3KS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"DETANL4KS_", K::Check, "ctDBCheckBoxDetAnl4KS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"DETANL5KS_", K::Check, "ctDBCheckBoxDetAnl5KS", "", "", "", "", "", "", "ctPanelDetalKS="},
         {"IDACCKS_", K::Analit, "ctAnalitFrameKs", "Корр. счет", "IDANL1KS_;IDANL2KS_;IDANL3KS_;IDANL4KS_;IDANL5KS_"},
         {"TYPE_", K::Combo, "ctDBComboBoxType", "Тип суммы:", "Оборот;Сальдо на начало;Сальдо на конец"},
         {"PARAMETR_", K::Combo, "ctDBComboBoxParametr", "Тип:", "Дебет;Кредит;Дебет - Кредит;Кредит - Дебет"},
         {"IFIN_", K::Combo, "ctDBComboBoxIFIN", "Источник:", ""},
         {"NUMSECT_", K::Text, "ctDBEditNumSect", "Номер секции:"},
         {"DETKS_", K::Check, "DBCheckBox1", "Детализация по кор. счету"},
         {"ISVALSUM_", K::Check, "ctDBCheckBoxValSum", "Валютная сумма"},
         {"EXCLIFIN_", K::Text, "ctDBEditAdvOptExcludeIFIN", "Исключить источники финансирования", "", "", "", "", adv},
         {"KOSGU_", K::Text, "ctDBEditAdvOptKOSGU", "КОСГУ", "", "", "", "", adv},
         {"EXCLKOSGU_", K::Check, "ctDBCheckBoxAdvOptExcludeKOSGU", "Исключить", "", "", "", "", adv},
         {"KS_", K::Text, "ctDBEditAdvOptKS", "Корр. счета", "", "", "", "", adv},
         {"EXCLKS_", K::Check, "ctDBCheckBoxAdvOptExcludeKS", "Исключить", "", "", "", "", adv},
         {"EXCLALLKS_", K::Check, "ctDBCheckBoxAdvOptExcludeAllKS", "Исключить все", "", "", "", "", adv},
         {"SS_", K::Text, "ctDBEditAdvOptSS", "Субсчета", "", "", "", "", adv},
         {"EXCLSS_", K::Check, "ctDBCheckBoxExcludeSS", "Исключить", "", "", "", "", adv},
         {"IDUA_", K::Enum, "ctEnumChoiceFrameUA", "Сектор:", "СПРАВОЧНИК.УПР_АНАЛИТИКА", "", "", "", adv},
         {"IDURL_", K::Ref, "ctRefChoiceFrameURL", "Юр.лицо:", "СПРАВОЧНИК.ЮРЛИЦА", "", "", "", adv},
         {"IDKOSGU_", K::Ref, "ctRefChoiceFrameKOSGU", "Характеристика проводки:", "СПРАВОЧНИК.КОСГУ", "", "", "", adv, "", "budget"},
         {"", K::Text, "", "", "", "", "", "", "ctTabSheetAdvOpt2=Фильтр аналитик (только обороты)"}});
}

// Account "101.01", analytic "A", kind "Оборот", correspondent "302.01", source "БТ" and side
// "Дебет" give "101.01,A (Оборот 302.01) БТ Дебет". The trimming in between closes the gaps left
// by empty parts: without a correspondent the bracket reads "(Оборот)", and without a source only
// one blank stands before the side.
QString TR0022RefForm::Description(const QString& account, const QStringList& analytics, const QString& amountKind,
                                   const QString& corrAccount, const QStringList& corrAnalytics, const QString& source,
                                   const QString& side)
{
    const QString d = account + AnalyticsPart(analytics) + QStringLiteral(" (") + amountKind + QLatin1Char(' ') + corrAccount;
    const QString f = d.trimmed() + AnalyticsPart(corrAnalytics) + QStringLiteral(") ") + source;
    return f.trimmed() + QLatin1Char(' ') + side;
}

// Takes the text up to and including the first "_" after an optional sign: "-IDX_ in(4,7)" loses
// its "-", has the "_" at 3 and gives the 4 characters "IDX_". It relies on column names that end
// in their first "_". A sign alone has none and gives empty text, which callers read as no filter.
QString TR0022RefForm::DopAnlFieldName(const QString& value)
{
    const QString body = value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-')) ? value.mid(1) : value;
    const int end = body.indexOf(QLatin1Char('_'));
    return end < 0 ? QString() : body.left(end + 1);
}

// "+IDX_ in(4,7)" gives "4,7". A filter that has a column but no values yet has no bracket and
// gives empty text.
QString TR0022RefForm::DopAnlIds(const QString& value)
{
    const int open = value.indexOf(QLatin1Char('('));
    return open < 0 ? QString() : value.mid(open + 1).remove(QLatin1Char(')'));
}

// A new column drops the ids, since they belong to the book of the old one. The "-" is carried
// over only from a value that already named a column: "-IDX_ in(4)" with "IDY_" becomes "-IDY_".
// An empty column removes the filter altogether.
QString TR0022RefForm::DopAnlWithColumn(const QString& value, const QString& column)
{
    if (column.isEmpty())
        return QString();
    const bool exclude = !DopAnlFieldName(value).isEmpty() && value.startsWith(QLatin1Char('-'));
    return (exclude ? QStringLiteral("-") : QStringLiteral("+")) + column;
}

// The chosen list ends with a separator, which the chop takes off: "+IDX_" with "4,7," becomes
// "+IDX_ in(4,7)". A list that begins with 0, the undefined value, is reduced to it, so "0,4,"
// gives "in(0)". Nothing chosen leaves the value as it was.
QString TR0022RefForm::DopAnlWithIds(const QString& value, const QString& chosen)
{
    if (chosen.isEmpty())
        return value;
    QString list = chosen.startsWith(QLatin1Char('0')) ? QStringLiteral("0,") : chosen;
    list.chop(1);
    return QStringLiteral("+") + DopAnlFieldName(value) + QStringLiteral(" in(") + list + QLatin1Char(')');
}

// Replaces the first character, so a value that is not empty must begin with its sign: "+IDX_
// in(4)" becomes "-IDX_ in(4)". An empty value becomes a bare sign, which names no column and is
// cleared when the element is written.
QString TR0022RefForm::DopAnlWithSign(const QString& value, bool exclude)
{
    const QString sign = exclude ? QStringLiteral("-") : QStringLiteral("+");
    if (value.isEmpty())
        return sign;
    return sign + value.mid(1);
}

// Counts what makes the settings advanced; the caller needs only to know whether the result is
// above 0. Two kept filters, a filled _KS_ and a _DOPDATE_ of 1 make 4. The flags that merely turn
// a list into an exclusion are not counted, as they mean nothing without their list.
int TR0022RefForm::AdvancedSettingsCount(TDnDataSet* set, int keptFilters)
{
    int n = keptFilters;
    if (RecordValue(set, QStringLiteral("_EXCLALLKS_")).toString() == QLatin1String("1"))
        ++n;
    for (const char* key : {"_KS_", "_SS_", "_KOSGU_", "_EXCLIFIN_"})
        if (!RecordValue(set, QString::fromLatin1(key)).toString().trimmed().isEmpty())
            ++n;
    for (const char* key : {"_IDURL_", "_IDUA_", "_DOPDATE_", "_IDKOSGU_"})
        if (RecordValue(set, QString::fromLatin1(key)).toInt() != 0)
            ++n;
    return n;
}

// The result has five entries, in level order. An entry of 0 stands for a level the account does
// not have, because an empty text converts to 0.
QList<int> TR0022RefForm::AccountKinds(int accountId)
{
    QList<int> kinds;
    for (int n = 1; n <= 5; ++n)
        kinds << ChartValue(accountId, QStringLiteral("_IDSC%1_").arg(n)).toInt();
    return kinds;
}

// The kinds decide which filter panels exist and which filters survive a write. A chosen account
// settles them alone; the listed sub-accounts are consulted only when there is none.
QList<int> TR0022RefForm::LevelKinds() const
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return {0, 0, 0, 0, 0};
    const int account = RecordValue(set, QStringLiteral("_IDACCBS_")).toInt();
    if (account > 0)
        return AccountKinds(account);
    // The kinds every listed sub-account shares (a level where they differ has none).
    QList<int> kinds = {0, 0, 0, 0, 0};
    bool first = true;
    for (const QString& code : RecordValue(set, QStringLiteral("_SS_")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int id = AccountIdByCode(code.trimmed());
        // A code that is not found is passed over without using up "first", so it cannot wipe out
        // what the others share.
        if (id <= 0)
            continue;
        const QList<int> own = AccountKinds(id);
        // The first account found supplies the starting kinds, since comparing with the initial
        // zeros would leave every level at 0. Kinds 3, 5, 0, 0, 0 and then 3, 6, 0, 0, 0 leave 3,
        // 0, 0, 0, 0. A level that has dropped to 0 stays there whatever follows.
        for (int n = 0; n < 5; ++n)
            kinds[n] = first ? own[n] : (kinds[n] == own[n] ? kinds[n] : 0);
        first = false;
    }
    return kinds;
}

// Shows the panels of the levels in use and fills only those. The surrounding panel is disabled
// when no level has a kind.
void TR0022RefForm::RefreshDopAnlPanels()
{
    const QList<int> kinds = LevelKinds();
    bool any = false;
    for (int n = 1; n <= 5; ++n) {
        // The arrays stay empty when the page for the filters was not found in the constructor.
        if (!ctPanelDopAnl[n - 1])
            continue;
        ctPanelDopAnl[n - 1]->setVisible(kinds[n - 1] > 0);
        any = any || kinds[n - 1] > 0;
        if (kinds[n - 1] > 0)
            RefreshDopAnlDisplay(n);
    }
    if (auto* panel = findChild<QWidget*>(QStringLiteral("ctPanelAdvancedOptions2")))
        panel->setEnabled(any);
}

void TR0022RefForm::RefreshDopAnlDisplay(int level)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || !ctEditDopAnlRef[level - 1])
        return;
    const QString value = RecordValue(set, QStringLiteral("_DOPANL%1BS_").arg(level)).toString().trimmed();
    // The box is set before the early exit below, so a bare "-" still shows as ticked although it
    // has no column.
    ctCheckBoxDopAnlExcl[level - 1]->setChecked(value.startsWith(QLatin1Char('-')));
    const QString column = DopAnlFieldName(value);
    const QString ids = DopAnlIds(value);
    if (column.isEmpty()) {
        ctEditDopAnlRef[level - 1]->clear();
        ctEditDopAnlValues[level - 1]->clear();
        return;
    }
    // The column by its caption and book, the values by their names; the stored text where the
    // level's book does not describe the column.
    const QString book = LevelBook(level);
    // The data set needs the key of a book even when the level has none, so the book of books
    // stands in. Its columns are not searched in that case, because the next line tests the book's
    // key again.
    TDnDataSet columns(nullptr, book.isEmpty() ? QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ") : book, -1);
    const TStructureTableCollectionItem* item = !book.isEmpty() && columns.IsReady ? columns.Columns.FindByName(column) : nullptr;
    const QString referenced = item ? item->TypeTXT.trimmed() : QString();
    // A column that is not found or refers to no book is shown by its bare name, and its ids then
    // stay numbers in the loop below.
    ctEditDopAnlRef[level - 1]->setText(referenced.isEmpty() ? column : item->Column + QStringLiteral(" (") + referenced + QLatin1Char(')'));
    if (ids == QLatin1String("0") || value.contains(QLatin1String("(0)"))) {
        ctEditDopAnlValues[level - 1]->setText(QStringLiteral("<НЕ ОПРЕДЕЛЕНО>"));
        return;
    }
    QStringList names;
    // Each id is looked up by itself in the referenced book. With ids "4,7", where 4 is named
    // Store and 7 has no name, the text is "Store" in quotes, then a comma and a plain 7, so an id
    // without a name remains visible.
    for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int n = id.trimmed().toInt(&number);
        const QString name = number && !referenced.isEmpty()
                                 ? StoredRow(referenced, n, {QStringLiteral("_DESCR_")}).value(QStringLiteral("_DESCR_")).toString().trimmed()
                                 : QString();
        names << (name.isEmpty() ? id.trimmed() : QLatin1Char('"') + name + QLatin1Char('"'));
    }
    ctEditDopAnlValues[level - 1]->setText(names.join(QStringLiteral(", ")));
}

// Goes from the level to its kind and from there to the row of the book of books with that id,
// whose _KIND_ is the key used to open the level's book. A level outside 1 to 5 is looked up as
// kind 0.
QString TR0022RefForm::LevelBook(int level) const
{
    const int kind = level >= 1 && level <= 5 ? LevelKinds().value(level - 1) : 0;
    return StoredRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), kind, {QStringLiteral("_KIND_")}).value(QStringLiteral("_KIND_")).toString().trimmed();
}

// The common way to store a filter picked in a dialog. The display is refreshed after the record
// is changed because it reads the stored text back; in the other order it would show the old
// filter.
void TR0022RefForm::StoreDopAnl(int level, const QString& value)
{
    const QString key = QStringLiteral("_DOPANL%1BS_").arg(level);
    ChangeRecord([&](TDnDataSet* s) {
        s->Edit();
        s->SetFieldValue(key, cds::Value(value), true);
        s->Post();
    });
    MarkModified();
    RefreshDopAnlDisplay(level);
}

void TR0022RefForm::cmdDopAnlChooseRefExecute(int level)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const QString book = LevelBook(level);
    if (!set || book.isEmpty())
        return;
    TDnDataSet columns(nullptr, book, -1);
    if (!columns.IsReady)
        return;
    QStringList values, texts;
    // Only columns that refer to another book are offered, as the values of the filter are ids of
    // that book. The two lists grow together, so a name and its caption share one position.
    for (const TStructureTableCollectionItem& item : columns.Columns)
        if (!item.TypeTXT.trimmed().isEmpty()) {
            values << item.Field_Name;
            texts << item.Column + QStringLiteral(" (") + item.TypeTXT + QLatin1Char(')');
        }
    if (values.isEmpty())
        return;
    const QString key = QStringLiteral("_DOPANL%1BS_").arg(level);
    const QString value = RecordValue(set, key).toString().trimmed();
    const QString current = DopAnlFieldName(value);
    QString chosen = ChooseCheckedValues(values, current.isEmpty() ? QStringList() : QStringList{current}, QStringLiteral("Поле фильтра"),
                                         QStringLiteral("Выбрать"), QStringLiteral(";"), &texts, false);
    // The result is used as a single column name, so the separator is taken out before it is
    // compared.
    chosen.remove(QLatin1Char(';'));
    // Choosing the same column again must not store anything, since DopAnlWithColumn would drop
    // the ids. An empty choice where a column was set clears the filter.
    if (chosen != current)
        StoreDopAnl(level, DopAnlWithColumn(value, chosen));
}

void TR0022RefForm::cmdDopAnlChooseValuesExecute(int level)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const QString book = LevelBook(level);
    if (!set || book.isEmpty())
        return;
    const QString key = QStringLiteral("_DOPANL%1BS_").arg(level);
    const QString value = RecordValue(set, key).toString().trimmed();
    const QString column = DopAnlFieldName(value);
    TDnDataSet columns(nullptr, book, -1);
    const TStructureTableCollectionItem* item = columns.IsReady && !column.isEmpty() ? columns.Columns.FindByName(column) : nullptr;
    // Values can be chosen only after a column, because the column names the book they come from.
    if (!item || item->TypeTXT.trimmed().isEmpty())
        return;
    // The undefined value stands first in the list, under id 0, and is offered even when the book
    // cannot be opened.
    QStringList values = {QStringLiteral("0")}, texts = {QStringLiteral("Не опредено")};
    TDnDataSet elements(nullptr, item->TypeTXT.trimmed(), -1);
    if (elements.IsReady && elements.Open()) {
        cds::ClientDataSet* rows = elements.ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Rows whose ELEMENT_ is 0 are not offered. A book without that column offers all its
            // rows.
            if (rows->FindField(QStringLiteral("ELEMENT_")) && rows->FieldByName(QStringLiteral("ELEMENT_"))->AsString() == QLatin1String("0"))
                continue;
            values << rows->FieldByName(QStringLiteral("ID_"))->AsString();
            texts << rows->FieldByName(QStringLiteral("DESCR_"))->AsString().trimmed();
        }
    }
    const QString ids = DopAnlIds(value);
    QStringList selection;
    // Commas on both sides make the search match whole ids: in ",14,7," the text ",4," is not
    // found, although 14 contains a 4. The 0 is ticked only when it is the entire list.
    const QString wrapped = QLatin1Char(',') + ids + QLatin1Char(',');
    for (const QString& v : values)
        if ((v == QLatin1String("0") && ids == QLatin1String("0")) || (v != QLatin1String("0") && wrapped.contains(QLatin1Char(',') + v + QLatin1Char(','))))
            selection << v;
    const QString chosen = ChooseCheckedValues(values, selection, QStringLiteral("Значения фильтра"), QStringLiteral("Выбрать"),
                                               QStringLiteral(","), &texts, true);
    // The dialog's list ends with a comma and the stored one does not, so the last character goes
    // before they are compared: "4,7," against "4,7". The full text is still what DopAnlWithIds is
    // given, as it does its own chop.
    QString list = chosen;
    list.chop(1);
    if (chosen.isEmpty() || list == ids)
        return;
    StoreDopAnl(level, DopAnlWithIds(value, chosen));
}

// Changes only the sign of the stored text and leaves column and ids alone. The display needs no
// refresh, as the box already shows what the user clicked.
void TR0022RefForm::cmdDopAnlExclExecute(int level)
{
    if (level < 1 || level > 5 || !ctCheckBoxDopAnlExcl[level - 1])
        return;
    const bool exclude = ctCheckBoxDopAnlExcl[level - 1]->isChecked();
    const QString key = QStringLiteral("_DOPANL%1BS_").arg(level);
    ChangeRecord([&](TDnDataSet* s) {
        s->Edit();
        s->SetFieldValue(key, cds::Value(DopAnlWithSign(RecordValue(s, key).toString().trimmed(), exclude)), true);
        s->Post();
    });
    MarkModified();
}

// One handler for four buttons: the command name decides the record key, the caption and the rows
// offered; the dialog, the length check and the storing are then the same for all. The values are
// what is stored, joined by ";", and the texts are what the user sees.
void TR0022RefForm::cmdChooseAdvOptExecute(const QString& name)
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    QString key, caption;
    QStringList values, texts;
    const QString source = RecordValue(set, QStringLiteral("_IFIN_")).toString().trimmed();
    // Adds matching accounts to the lists shared by the branches. A chart that cannot be opened
    // leaves them empty.
    auto chartRows = [&](const QString& filter) {
        TDnDataSet chart(nullptr, kVariableChart, -1);
        if (!chart.IsReady || !chart.Open())
            return;
        cds::ClientDataSet* rows = chart.ctClientDataSet1;
        rows->SetIndexFieldNames(QStringLiteral("NOBALANCE_;CODE_"));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString code = rows->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
            const QString ifin = rows->FindField(QStringLiteral("IFIN_")) ? rows->FieldByName(QStringLiteral("IFIN_"))->AsString().trimmed() : QString();
            // The added "." keeps the match at a boundary between code parts: "101" accepts
            // "101.01" and "101.01.2" but neither "1011.01" nor "101" itself. An empty filter
            // accepts every code.
            if (!filter.isEmpty() && !code.startsWith(filter + QLatin1Char('.')))
                continue;
            // An account is left out only when both it and the variable name a source and the two
            // differ; an account without a source fits any.
            if (!source.isEmpty() && !ifin.isEmpty() && ifin != source)
                continue;
            values << code;
            texts << code + QLatin1Char(' ') + rows->FieldByName(QStringLiteral("DESCR_"))->AsString().trimmed();
        }
    };
    if (name == QLatin1String("cmdChooseSS")) {
        key = QStringLiteral("_SS_");
        caption = QStringLiteral("Выбор субсчетов");
        // The accounts below the chosen one, at every depth.
        const QString account = ChartValue(RecordValue(set, QStringLiteral("_IDACCBS_")).toInt(), QStringLiteral("_CODE_"));
        // When no account code is found the filter is empty, and the choice is made from the whole
        // chart.
        chartRows(account);
    } else if (name == QLatin1String("cmdChooseIFIN")) {
        key = QStringLiteral("_EXCLIFIN_");
        caption = QStringLiteral("Выбор ИФ");
        const QList<QPair<QString, QString>> sources = {{"БТ", "Бюджет"},
                                                        {"ВБ", "Внебюджет"},
                                                        {"ВР", "Временные распоряжения"},
                                                        {"СГ", "Субсидии на госзадания"},
                                                        {"СИ", "Субсидии на иные цели"},
                                                        {"БИ", "Бюджетные инвестиции"},
                                                        {"МС", "Средства ОМС"}};
        // The short code is stored and the long name shown.
        for (const auto& s : sources) {
            values << s.first;
            texts << s.second;
        }
    } else if (name == QLatin1String("cmdChooseKOSGU")) {
        key = QStringLiteral("_KOSGU_");
        caption = QStringLiteral("Выбор КОСГУ");
        TDnDataSet kosgu(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ"), -1);
        if (kosgu.IsReady && kosgu.Open()) {
            cds::ClientDataSet* rows = kosgu.ctClientDataSet1;
            rows->SetIndexFieldNames(QStringLiteral("CODE_"));
            for (rows->First(); !rows->Eof(); rows->Next()) {
                values << rows->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
                texts << values.last() + QLatin1Char(' ') + rows->FieldByName(QStringLiteral("DESCR_"))->AsString().trimmed();
            }
        }
    } else if (name == QLatin1String("cmdChooseKS")) {
        key = QStringLiteral("_KS_");
        caption = QStringLiteral("Выбор корр. счетов");
        chartRows(QString());
    } else {
        // An unknown command name stops here, before the empty key is used.
        return;
    }
    const QString stored = RecordValue(set, key).toString().trimmed();
    const QString chosen = ChooseCheckedValues(values, stored.split(QLatin1Char(';'), Qt::SkipEmptyParts), caption, QStringLiteral("Выбрать"),
                                               QStringLiteral(";"), &texts, true);
    // An unchanged choice ends here, so opening and confirming the dialog does not mark the
    // element as modified.
    if (chosen == stored)
        return;
    // A list longer than its column is refused, never cut.
    const cds::Field* field = set->ctClientDataSet1->FindField(key.mid(1));
    if (!field || (field->Size() > 0 && chosen.size() > field->Size())) {
        ShowInvalidValue(chosen);
        return;
    }
    ChangeRecord([&](TDnDataSet* s) {
        s->Edit();
        s->SetFieldValue(key, cds::Value(chosen), true);
        s->Post();
    });
    MarkModified();
}

// Runs again and again while the window is idle, so it derives the enabled states afresh from the
// controls and needs no change signals. It touches the record in just one case, and that change
// removes its own cause.
void TR0022RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    // A box that does not exist counts as unticked.
    auto check = [this](const char* name) {
        auto* box = Control<QCheckBox>(name);
        return box && box->isChecked();
    };
    // The correspondent detail and the detail by correspondent account exclude each other; so do
    // the source and the excluded sources.
    const bool byCorrespondent = check("DBCheckBox1");
    bool correspondentDetail = false;
    for (const char* name : {"ctDBCheckBoxDetAccKS", "ctDBCheckBoxDetAnl1KS", "ctDBCheckBoxDetAnl2KS", "ctDBCheckBoxDetAnl3KS",
                             "ctDBCheckBoxDetAnl4KS", "ctDBCheckBoxDetAnl5KS"})
        correspondentDetail = correspondentDetail || check(name);
    // Each side looks at the ticks of the other, so the user must untick one before the other
    // becomes available.
    if (auto* panel = Control<QWidget>("ctPanelDetalKS"))
        panel->setEnabled(!byCorrespondent);
    if (auto* detail = Control<QWidget>("DBCheckBox1"))
        detail->setEnabled(!correspondentDetail);
    auto* source = Control<QComboBox>("ctDBComboBoxIFIN");
    auto* excluded = Control<QLineEdit>("ctDBEditAdvOptExcludeIFIN");
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const bool readOnly = !set || set->ctClientDataSet1->ReadOnly();
    if (source && excluded) {
        // The source is open only while no excluded sources are listed, and the excluded ones only
        // while no source is set.
        source->setEnabled(!readOnly && excluded->text().trimmed().isEmpty());
        const bool sourceSet = !source->currentText().trimmed().isEmpty();
        excluded->setEnabled(!sourceSet);
        // With both filled, each would keep the other disabled and the user could change neither.
        // The source wins: the excluded list is emptied, and a later pass enables the source
        // again.
        if (sourceSet && !excluded->text().trimmed().isEmpty() && !readOnly)
            ChangeRecord([](TDnDataSet* s) {
                s->Edit();
                s->SetFieldValue(QStringLiteral("_EXCLIFIN_"), cds::Value(QString()), true);
                s->Post();
            });
    }
    // Excluding all correspondent accounts makes the list and its own exclusion pointless, so the
    // edit, its button and the check box are closed together.
    const bool all = check("ctDBCheckBoxAdvOptExcludeAllKS");
    for (const char* name : {"ctDBEditAdvOptKS", "ctButtonChooseKS", "ctDBCheckBoxAdvOptExcludeKS"})
        if (auto* w = Control<QWidget>(name))
            w->setEnabled(!all && !readOnly);
    // The button follows the column shown in its panel, since cmdDopAnlChooseValuesExecute can do
    // nothing without one. Edits and buttons are created together, so testing the button covers
    // both.
    for (int n = 0; n < 5; ++n)
        if (ctDnButtonDopAnlValues[n])
            ctDnButtonDopAnlValues[n]->setEnabled(!ctEditDopAnlRef[n]->text().isEmpty());
}

// The id in the record decides, not the edit: with an id of 0 the result is empty whatever the
// frame displays. Level 1 is the frame's edit 0.
QString TR0022RefForm::AnalyticText(TAnalitFrame* frame, int level, const QString& idKey) const
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!frame || !set || RecordValue(set, idKey).toInt() == 0)
        return QString();
    QLineEdit* edit = frame->ctDBEdit[level - 1];
    return edit ? edit->text().trimmed() : QString();
}

// Completes the record before the base class writes it. The controls are stored first, because the
// description, the kinds and the count of advanced settings are all read from the record. A
// read-only record, or controls that could not be stored, go straight to the base class with
// nothing added here.
bool TR0022RefForm::cmdWriteExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly() || !StoreControls())
        return TDataElementRefForm::cmdWriteExecute();
    // The description from what the settings show.
    QStringList bs, ks;
    // Levels without an analytic add an empty text, so both lists have five entries and
    // AnalyticsPart can tell which level each belongs to.
    for (int n = 1; n <= 5; ++n) {
        bs << AnalyticText(ctAnalitFrameBS, n, QStringLiteral("_IDANL%1BS_").arg(n));
        ks << AnalyticText(ctAnalitFrameKs, n, QStringLiteral("_IDANL%1KS_").arg(n));
    }
    auto comboText = [this](const char* name) {
        auto* combo = Control<QComboBox>(name);
        return combo ? combo->currentText() : QString();
    };
    const QString description =
        Description(ChartValue(RecordValue(set, QStringLiteral("_IDACCBS_")).toInt(), QStringLiteral("_CODE_")), bs, comboText("ctDBComboBoxType"),
                    ChartValue(RecordValue(set, QStringLiteral("_IDACCKS_")).toInt(), QStringLiteral("_CODE_")), ks,
                    comboText("ctDBComboBoxIFIN"), comboText("ctDBComboBoxParametr"));
    // Filters of levels the account has not, or without column or values, are dropped.
    RefreshDopAnlPanels();
    // Taken once for the whole loop, as working out the kinds looks up the account, or each listed
    // sub-account, in the chart.
    const QList<int> kinds = LevelKinds();
    set->Edit();
    set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(description), true);
    int kept = 0;
    for (int n = 1; n <= 5; ++n) {
        const QString key = QStringLiteral("_DOPANL%1BS_").arg(n);
        const QString value = RecordValue(set, key).toString().trimmed();
        // All three parts are needed: "+IDX_ in(4)" on a level in use is kept, while "+IDX_"
        // without ids, a bare "-" and any filter on a level whose kind is 0 are emptied. Only the
        // kept ones count towards the advanced flag.
        if (kinds[n - 1] <= 0 || DopAnlFieldName(value).isEmpty() || DopAnlIds(value).isEmpty()) {
            // An empty value is left alone, and a column that the data set does not have is not
            // written.
            if (!value.isEmpty() && set->ctClientDataSet1->FindField(key.mid(1)))
                set->SetFieldValue(key, cds::Value(QString()), true);
        } else {
            ++kept;
        }
    }
    // "Использовать доп. настройку" as the settings are.
    const bool advanced = AdvancedSettingsCount(set, kept) > 0;
    // The flag is worked out anew and replaces whatever the check box said. One kept filter is
    // enough for "1"; a tick with no advanced setting behind it becomes "0".
    set->SetFieldValue(QStringLiteral("_ADVOPT_"), cds::Value(advanced ? QStringLiteral("1") : QStringLiteral("0")), true);
    set->Post();
    // The description, the filters and the flag were changed in the record behind the controls.
    // Loading them now keeps a later store from putting the old values back.
    LoadControls();
    return TDataElementRefForm::cmdWriteExecute();
}

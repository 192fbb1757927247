/*
 * Turns a stored row of filter values into a condition on the register's cards. Open comes first,
 * because the value readers and writers work on the row it opens. Choices from the panel, a
 * document's choose parameters and the current card's group are written into that row, and
 * ApplyFormFilter then builds the condition and applies it in the database or on the client.
 * Outside "INTERBASE" a re-read is completed by TimerStep, which sets the zero-balance filter, the
 * order and the current card. AllRowsLoaded tells later calls whether the client way can reuse the
 * loaded cards.
 */
#include "windows/registers/uRegisterFilter.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "engine/registers/uRegister.h"

#include <QHash>
#include <QSet>

namespace {

const QString kAssets = QStringLiteral("РЕГИСТР.ОС");
const QString kMaterials = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");

// The term brings its own parentheses, so terms can be joined without precedence problems:
// "IDMOL_" with 7 gives "(IDMOL_=7)".
QString Part(const QString& column, int id)
{
    return QLatin1Char('(') + column + QLatin1Char('=') + QString::number(id) + QLatin1Char(')');
}

// A code is the text's position less one, because position 0 holds the empty choice. In the state
// table "В эксплуатации" stands at position 2 and gives "1"; "1" leads back to position 2.
bool Convert(const QStringList& texts, const QString& value, bool toCode, QString& result)
{
    if (toCode) {
        const int at = texts.indexOf(value.trimmed());
        // Rejects an unknown text (-1) and the empty choice (0) alike, so an empty combo box
        // yields no code and no condition.
        if (at < 1)
            return false;
        result = QString::number(at - 1);
        return true;
    }
    bool ok = false;
    const int code = value.trimmed().toInt(&ok);
    // With the nine state texts the code 7 passes (position 8) and 8 is refused. An empty or
    // non-numeric value fails in toInt.
    if (!ok || code < 0 || code + 1 >= texts.size())
        return false;
    result = texts.at(code + 1);
    return true;
}

} // namespace

TRegisterFilter::TRegisterFilter(QObject* owner, TRegister* reg) : QObject(owner), Register(reg)
{
    // This one field of the filter row holds either a group or a single item; BuildCondition finds
    // out which by asking the item book.
    GroupFieldKey = reg->RegisterKey == kMaterials ? QStringLiteral("_IDMAT_") : QStringLiteral("_IDNOM_");
    InterBaseStorage = reg->MainDataSet && reg->MainDataSet->StorageKind == QLatin1String("INTERBASE");
}

bool TRegisterFilter::IsAssets() const
{
    return Register->RegisterKey == kAssets;
}

const QStringList& TRegisterFilter::ConditionTexts()
{
    // The order is part of the stored data: a text's position less one is its code. Inserting or
    // moving a text changes the meaning of codes already saved in the cards.
    static const QStringList texts{QString(),
                                   QStringLiteral("В запасе"),
                                   QStringLiteral("В эксплуатации"),
                                   QStringLiteral("На консервации"),
                                   QStringLiteral("На кап.ремонте"),
                                   QStringLiteral("В аренде"),
                                   QStringLiteral("Выбыло"),
                                   QStringLiteral("Иное"),
                                   QStringLiteral("За балансом")};
    return texts;
}

const QStringList& TRegisterFilter::DepreciationMethodTexts()
{
    // Position less one is the code here too, from "Не начислять" = 0 to "Начислять износ (1 раз в
    // год)" = 4, so the order must stay.
    static const QStringList texts{QString(),
                                   QStringLiteral("Не начислять"),
                                   QStringLiteral("Линейный способ"),
                                   QStringLiteral("100 % при вводе в эксплуатацию"),
                                   QStringLiteral("Списывать при вводе в эксплуатацию"),
                                   QStringLiteral("Начислять износ (1 раз в год)")};
    return texts;
}

bool TRegisterFilter::ConvertCondition(const QString& value, bool toCode, QString& result)
{
    return Convert(ConditionTexts(), value, toCode, result);
}

bool TRegisterFilter::ConvertDepreciationMethod(const QString& value, bool toCode, QString& result)
{
    return Convert(DepreciationMethodTexts(), value, toCode, result);
}

bool TRegisterFilter::Open()
{
    const QString key = IsAssets() ? QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС")
                                   : QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ");
    FilterDataSet = new TDnDataSet(this, key);
    if (!FilterDataSet->IsReady)
        return false;
    // Materials and the other kinds keep separate rows, told apart by this mark. The inserted row
    // gets the same mark, so the next Open finds it again.
    const QString isNom = Register->RegisterKey == kMaterials ? QStringLiteral("0") : QStringLiteral("1");
    FilterDataSet->AddFieldCondition(QStringLiteral("_ISNOM_"), cds::Value(isNom));
    if (!FilterDataSet->Open())
        return false;
    if (FilterDataSet->ctClientDataSet1->IsEmpty()) {
        FilterDataSet->Insert();
        FilterDataSet->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(0));
        FilterDataSet->SetFieldValue(QStringLiteral("_ISNOM_"), cds::Value(isNom));
        FilterDataSet->Post();
        FilterDataSet->ApplyUpdates();
    }
    return true;
}

QString TRegisterFilter::Option(const QString& key) const
{
    // Without services the answer is empty, so the callers' comparisons with "1" treat the option
    // as off.
    return Register->Services ? Register->Services->GeneralOption(key).trimmed() : QString();
}

// A column missing from the filter row reads as off, because TextValue gives an empty text for it.
bool TRegisterFilter::Flag(const char* key) const
{
    return TextValue(QString::fromLatin1(key)) == QLatin1String("1");
}

// Posts the row but does not call ApplyUpdates; a caller that wants the flag stored at once calls
// it itself.
void TRegisterFilter::SetFlag(const char* key, bool on)
{
    // Edit is called from the browse state alone, so a row already being edited keeps its pending
    // values.
    if (FilterDataSet->ctClientDataSet1->State() == cds::DataSetState::Browse)
        FilterDataSet->Edit();
    FilterDataSet->SetFieldValue(QString::fromLatin1(key), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
    FilterDataSet->Post();
}

int TRegisterFilter::IdValue(const QString& key) const
{
    return RefIdOf(FilterDataSet->GetFieldValue(key));
}

QString TRegisterFilter::TextValue(const QString& key) const
{
    // Data set fields are named without the leading underscore of the key: "_IFIN_" is looked up
    // as "IFIN_".
    if (!FilterDataSet->ctClientDataSet1->FindField(key.mid(1)))
        return {};
    const cds::Value v = FilterDataSet->GetFieldValue(key);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString TRegisterFilter::ItemBookKey() const
{
    // The item book shares the register's suffix: "РЕГИСТР.ОС" gives "СПРАВОЧНИК.ОС".
    QString key = Register->RegisterKey;
    key.replace(QStringLiteral("РЕГИСТР"), QStringLiteral("СПРАВОЧНИК"));
    return key;
}

// Opens the item book for this one record on each call. An id of 0, a book that cannot be read or
// an absent record answers false, and BuildCondition then treats the id as a single item.
bool TRegisterFilter::IsGroup(int id)
{
    TDnDataSet book(nullptr, ItemBookKey());
    if (!book.IsReady || id == 0)
        return false;
    book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!book.Open() || book.ctClientDataSet1->IsEmpty())
        return false;
    return book.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("0");
}

// Does not test whether the id is a group: an id without subgroups gives just its own term, so
// BuildCondition asks IsGroup first. Group 5 with subgroups 8 and 9 gives "(IDGROUP_=5) or
// (IDGROUP_=8) or (IDGROUP_=9)".
QString TRegisterFilter::GroupCondition(int groupId)
{
    TDnDataSet groups(nullptr, ItemBookKey());
    if (!groups.IsReady)
        return {};
    groups.AddCondition(QStringLiteral("(ELEMENT_ = ") + SqlText::Quote(QStringLiteral("0")) + QLatin1Char(')'));
    if (!groups.Open())
        return {};
    // Children of every group, then the subgroups of the group breadth first.
    QHash<int, QList<int>> children;
    cds::ClientDataSet* c = groups.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        children[RefIdOf(groups.GetFieldValue(QStringLiteral("_PARENT_")))]
            << RefIdOf(groups.GetFieldValue(QStringLiteral("_ID_")));
    QList<int> ids{groupId};
    // Keeps a group from being visited twice, so a loop in the parent links cannot make the walk
    // endless.
    QSet<int> seen{groupId};
    // Goes by index because the list grows while it is walked; appending would invalidate the
    // iterators of a range loop.
    for (int i = 0; i < ids.size(); ++i)
        for (int child : children.value(ids.at(i)))
            if (!seen.contains(child)) {
                seen.insert(child);
                ids << child;
            }
    QStringList terms;
    for (int id : ids)
        terms << Part(QStringLiteral("IDGROUP_"), id);
    return terms.join(QStringLiteral(" or "));
}

QString TRegisterFilter::BuildCondition()
{
    QStringList parts;
    const bool suppliers = Option(QStringLiteral("_ISKAGINSC_")) == QLatin1String("1");
    auto add = [&parts, this](const QString& key, const QString& column) {
        const int id = IdValue(key);
        if (id != 0)
            parts << Part(column, id);
    };
    // Supplier and contract ids left in the row do not narrow the cards while the option, and with
    // it their part of the panel, is off.
    if (suppliers) {
        add(QStringLiteral("_IDDOGIN_"), QStringLiteral("IDDOGIN_"));
        add(QStringLiteral("_IDKAGIN_"), QStringLiteral("IDKAGIN_"));
    }
    const int item = IdValue(GroupFieldKey);
    if (item != 0) {
        if (IsGroup(item)) {
            // The group terms are joined with "or", so they need an outer pair of parentheses
            // before "and" terms follow. If the groups cannot be read, no item term is added.
            const QString groups = GroupCondition(item);
            if (!groups.isEmpty())
                parts << QLatin1Char('(') + groups + QLatin1Char(')');
        } else {
            parts << Part(QStringLiteral("IDNOM_"), item);
        }
    }
    add(QStringLiteral("_IDKBK_"), QStringLiteral("IDKBK_"));
    add(QStringLiteral("_IDMOL_"), QStringLiteral("IDMOL_"));
    add(QStringLiteral("_IDSCLAD_"), QStringLiteral("IDSCLAD_"));
    add(QStringLiteral("_IDURL_"), QStringLiteral("IDURL_"));
    const QString ifin = TextValue(QStringLiteral("_IFIN_"));
    if (!ifin.isEmpty())
        parts << QStringLiteral("(IFIN_=") + SqlText::Quote(ifin) + QLatin1Char(')');
    if (IsAssets()) {
        const QString type = TextValue(QStringLiteral("_TYPENFA_"));
        if (!type.isEmpty())
            parts << QStringLiteral("(TYPENFA_=") + SqlText::Quote(type) + QLatin1Char(')');
        QString code;
        // The row keeps the text of the combo box while the cards keep the code, hence the
        // conversion. A text outside the table adds no term.
        if (ConvertCondition(TextValue(QStringLiteral("_CONDITION_")), true, code))
            parts << QStringLiteral("(CONDITION_=") + SqlText::Quote(code) + QLatin1Char(')');
        code.clear();
        if (ConvertDepreciationMethod(TextValue(QStringLiteral("_AMSPOSOB_")), true, code))
            parts << QStringLiteral("(AMSPOSOB_=") + SqlText::Quote(code) + QLatin1Char(')');
    }
    // No space is needed before "and", since each part ends with a parenthesis: "(IDMOL_=7)and
    // (IDSCLAD_=3)".
    return parts.join(QStringLiteral("and "));
}

void TRegisterFilter::SetClientFilter(const QString& filter)
{
    Register->MainDataSet->SetFilter(filter);
    // Read back from the data set, so BaseFilter is the text the cards hold and not merely the one
    // passed in.
    BaseFilter = Register->MainDataSet->Filter;
}

void TRegisterFilter::ApplyFormFilter(bool clear)
{
    FormChanged = false;
    TDnDataSet* cards = Register->MainDataSet;
    // The reset leaves this flag and the zero-balance flag as the user set them; it empties just
    // the choices.
    const bool refresh = Flag("_ISREFRESH_");
    if (clear) {
        if (FilterDataSet->ctClientDataSet1->State() == cds::DataSetState::Browse)
            FilterDataSet->Edit();
        for (const char* key : {"_IDURL_", "_IDSCLAD_", "_IDMOL_", "_IDKBK_", "_IDKAGIN_", "_IDDOGIN_"})
            FilterDataSet->SetFieldValue(QString::fromLatin1(key), cds::Value(0));
        FilterDataSet->SetFieldValue(GroupFieldKey, cds::Value(0));
        FilterDataSet->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(QString()));
        if (IsAssets())
            for (const char* key : {"_TYPENFA_", "_CONDITION_", "_AMSPOSOB_"})
                FilterDataSet->SetFieldValue(QString::fromLatin1(key), cds::Value(QString()));
        FilterDataSet->Post();
        FilterDataSet->ApplyUpdates();
        if (refresh) {
            // The cards are not reopened here. They stay as shown until "Фильтр" is pressed, which
            // FormChanged makes available.
            Register->AddCondition(QString(), true);
            FormChanged = true;
        } else {
            // While part of the cards is loaded, the timer step cannot bring in the rest, so
            // "Фильтр" has to remain available.
            if (!AllRowsLoaded)
                FormChanged = true;
            if (StartTimer)
                StartTimer();
            else
                TimerStep();
        }
        return;
    }
    // An edit still pending in the row must be posted before the row is stored and the condition
    // is read from it.
    if (FilterDataSet->ctClientDataSet1->State() != cds::DataSetState::Browse)
        FilterDataSet->Post();
    FilterDataSet->ApplyUpdates();
    QString condition = BuildCondition();
    // The client way needs the full set of cards, so the first use loads them without a condition;
    // later calls just change the client filter.
    if (!refresh && !AllRowsLoaded) {
        Register->AddCondition(QString(), true);
        SetClientFilter(QString());
        Register->Open();
    }
    AllRowsLoaded = refresh ? condition.isEmpty() : true;
    // For a re-read outside "INTERBASE" the zero-balance part is left out here, because TimerStep
    // applies it as a client filter.
    if (!Flag("_ISZEROCOL_") && (!refresh || InterBaseStorage))
        condition += (condition.isEmpty() ? QString() : QStringLiteral("and ")) + QStringLiteral("(ECOL_<>0)");
    if (refresh) {
        // The earlier client filter is dropped before opening, otherwise it would go on hiding
        // rows of the new selection.
        SetClientFilter(QString());
        Register->AddCondition(condition, true);
        if (InterBaseStorage)
            cards->SetOrderBy(QStringLiteral("_SHOTDESCR_"));
        Register->Open();
        if (InterBaseStorage)
            return;
        if (StartTimer)
            StartTimer();
        else
            TimerStep();
    } else {
        SetClientFilter(condition);
    }
}

void TRegisterFilter::TimerStep()
{
    if (InterBaseStorage)
        return;
    TDnDataSet* cards = Register->MainDataSet;
    // Replaces the whole client filter: after a re-read the other conditions have already been met
    // by the database.
    SetClientFilter(Flag("_ISZEROCOL_") ? QString() : QStringLiteral("ECOL_<>0"));
    // Order first, then the first row, then the chosen card, so that in choice mode the document's
    // card wins over the top of the list.
    cards->SetIndexFields(QStringLiteral("_SHOTDESCR_"));
    cards->First();
    if (Register->ChoiceMode)
        LocateChosen();
    if (cards->ctClientDataSet1->IsEmpty())
        emit EmptyList();
}

bool TRegisterFilter::LocateChosen()
{
    TDnDataSet* cards = Register->MainDataSet;
    if (!cards->ctClientDataSet1->Active())
        return false;
    if (Register->IdReg != 0)
        return cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(Register->IdReg), true, cds::LocateDefault);
    return cards->LocateRecord(QStringLiteral("_IDNOM_"), cds::Value(Register->IdNom), true, cds::LocateDefault);
}

bool TRegisterFilter::ApplyChooseParameters()
{
    TRegister* r = Register;
    const bool listEmpty = !r->MainDataSet->ctClientDataSet1->Active() || r->MainDataSet->ctClientDataSet1->IsEmpty();
    // A document that names no group (0) accepts whatever group the row has. If another value
    // differs, though, the 0 is written as well and clears the group.
    const bool same = IdValue(QStringLiteral("_IDURL_")) == r->IdUrl && IdValue(QStringLiteral("_IDKAGIN_")) == r->IdKagIn
                      && IdValue(QStringLiteral("_IDDOGIN_")) == r->IdDogIn && IdValue(QStringLiteral("_IDSCLAD_")) == r->IdSclad
                      && IdValue(QStringLiteral("_IDMOL_")) == r->IdMol && IdValue(QStringLiteral("_IDKBK_")) == r->IdKbk
                      && TextValue(QStringLiteral("_IFIN_")) == r->IFin.trimmed()
                      && (r->IdGroup == 0 || IdValue(GroupFieldKey) == r->IdGroup);
    bool applied = false;
    if (!same || listEmpty) {
        if (FilterDataSet->ctClientDataSet1->State() == cds::DataSetState::Browse)
            FilterDataSet->Edit();
        FilterDataSet->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(r->IdUrl));
        FilterDataSet->SetFieldValue(QStringLiteral("_IDKAGIN_"), cds::Value(r->IdKagIn));
        FilterDataSet->SetFieldValue(QStringLiteral("_IDDOGIN_"), cds::Value(r->IdDogIn));
        FilterDataSet->SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(r->IdSclad));
        FilterDataSet->SetFieldValue(QStringLiteral("_IDMOL_"), cds::Value(r->IdMol));
        FilterDataSet->SetFieldValue(GroupFieldKey, cds::Value(r->IdGroup));
        FilterDataSet->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(r->IdKbk));
        FilterDataSet->SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(r->IFin.trimmed()));
        if (IsAssets()) {
            QString text;
            // For an unknown state code the text stays empty, and BuildCondition adds no state
            // term.
            ConvertCondition(r->Condition, false, text);
            FilterDataSet->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(text));
        }
        FilterDataSet->Post();
        ApplyFormFilter(false);
        applied = true;
    }
    // Runs even when nothing was filtered anew, since the document may ask for another card in the
    // same list.
    LocateChosen();
    return applied;
}

bool TRegisterFilter::SetCurrentGroup()
{
    TDnDataSet* cards = Register->MainDataSet;
    if (!cards->ctClientDataSet1->Active() || cards->ctClientDataSet1->IsEmpty())
        return false;
    const int group = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDGROUP_")));
    // The same group again costs no re-read. Otherwise the group replaces whatever the field held,
    // a single item included.
    if (IdValue(GroupFieldKey) == group)
        return false;
    if (FilterDataSet->ctClientDataSet1->State() == cds::DataSetState::Browse)
        FilterDataSet->Edit();
    FilterDataSet->SetFieldValue(GroupFieldKey, cds::Value(group));
    FilterDataSet->Post();
    ApplyFormFilter(false);
    return true;
}

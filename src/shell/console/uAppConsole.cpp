/*
 * Holds the accounting application's shared state: the cached tables, the chart of accounts, the
 * options and identifiers derived from them, and the common look. The constructor makes the object
 * reachable through AppConsole() and installs it as data context and reference service;
 * DataModuleCreate then loads the data, and DataModuleDestroy undoes both. Steps that belong to
 * other units are reached through hooks, and an unset hook is passed over. Failures while loading
 * leave through Abort() or an exception, which DataModuleCreate turns into false. Opening order
 * matters, because the options decide how later tables are opened.
 */
#include "shell/console/uAppConsole.h"
#include "core/references/uRefValues.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uCachedDataSets.h"
#include "core/references/uReference.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "core/util/uFileUtils.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "core/util/uTextUtils.h"

#include <QApplication>
#include <QFile>
#include <QPrinterInfo>
#include <QWidget>

namespace uAppConsole {

// The console constructed last. It is not owned here; the destructor resets it only if it still
// points to the object being destroyed.
TAppConsole* gConsole = nullptr;

const QString kChartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");



} // namespace uAppConsole


// Null before a console is constructed and after it is destroyed.
TAppConsole* AppConsole()
{
    return uAppConsole::gConsole;
}

// Runs parallel to ReferenceIdKeys(): the position of a name is the position of its table key and
// of its number in ReferenceIds. "OSRefID" is at index 8, as is "СПРАВОЧНИК.ОС". Insert or remove
// entries in both lists at the same place.
const QStringList& TAppConsole::ReferenceIdNames()
{
    static const QStringList names = {
        QStringLiteral("KBKRefID"), QStringLiteral("KOSGURefID"), QStringLiteral("LSRefID"), QStringLiteral("LKRefID"),
        QStringLiteral("KAGRefID"), QStringLiteral("KAGDOGRefID"), QStringLiteral("NomRefID"), QStringLiteral("MatRefID"),
        QStringLiteral("OSRefID"), QStringLiteral("VNARefID"), QStringLiteral("OBMRefID"), QStringLiteral("VZKVRefID"),
        QStringLiteral("SCLADRefID"), QStringLiteral("MOLRefID"), QStringLiteral("VNomRefID"), QStringLiteral("VMatRefID"),
        QStringLiteral("VOSRefID"), QStringLiteral("BORefID")};
    return names;
}

namespace uAppConsole {

// The table keys in the order of ReferenceIdNames(). CreateCachedDataSets indexes this list up to
// the size of ReferenceIds, so it must not be shorter than that array.
const QStringList& ReferenceIdKeys()
{
    static const QStringList keys = {
        QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
        QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
        QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("СПРАВОЧНИК.ОС"),
        QStringLiteral("СПРАВОЧНИК.ВНА"), QStringLiteral("СПРАВОЧНИК.ОБОРУДОВАНИЕ_К_МОНТАЖУ"),
        QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
        QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"),
        QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НФА"),
        QStringLiteral("СПРАВОЧНИК.БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА")};
    return keys;
}

} // namespace uAppConsole

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TAppConsole::TAppConsole(QObject* parent) : TAppConsoleCustom(parent)
{
    ApplicationKind = QStringLiteral("БУХГАЛТЕРИЯ");
    FFormColor = StandardButtonFaceColor();
    ShadowColor = QColor(160, 160, 160);
    InitProductInfo();
    uAppConsole::gConsole = this;
    SetDnDataContext(this);
    SetReferenceServices(this);
    // The lookup captures this object, so it must not outlive it; DataModuleDestroy replaces it
    // with an empty one. No value means the account is not in the chart, which differs from an
    // account whose activity is 0.
    SetAccountActivityLookup([this](int accountId) -> std::optional<int> {
        if (!LocateChartAccount(accountId))
            return std::nullopt;
        return RefIdOf(ChartOfAccountsBook->MainDataSet->GetFieldValue(QStringLiteral("_ACTIVITY_")));
    });
}

// Cleans up through DataModuleDestroy first, while AppConsole() still returns this object.
TAppConsole::~TAppConsole()
{
    DataModuleDestroy();
    if (uAppConsole::gConsole == this)
        uAppConsole::gConsole = nullptr;
}

// The edition title and the program version stay empty until DataModuleCreate succeeds, because
// the edition depends on an option in the database.
void TAppConsole::InitProductInfo()
{
    ProductTitle = QStringLiteral("Бухгалтерия предприятия 'Дебетон+'");
    ProductVersion = GetFileVersionText(true);
    LegalNotice = QStringLiteral("Все права защищены.");
    EMail = MakerContacts().EMail;
    WebAddress = MakerContacts().WebSite;
    Telephone = MakerContacts().Telephone;
    PostalAddress = QStringLiteral("Россия");
    EditionTitle.clear();
    ProgramVersion.clear();
}

// Scaled icons apply above 10 points: 11 gives 18, 12 gives 20, and from 18 on the limit of 32
// holds. Smaller fonts give 16, and so does a font set in pixels, whose point size is -1.
int TAppConsole::IconSizeFor(int fontPointSize, bool scaledIcons)
{
    if (fontPointSize > 10 && scaledIcons)
        return std::min(fontPointSize * 2 - 4, 32);
    return 16;
}

void TAppConsole::LogSessionEnd()
{
    if (LogEventHook)
        LogEventHook(QStringLiteral("Вход-Выход"), QStringLiteral("Система"), 15, SessionLoginRowId);
}

// The message boxes take colour and font together, so this setter and SetAppFont each pass on the
// other's current value.
void TAppConsole::SetFormColor(const QColor& color)
{
    FFormColor = color;
    SetMessageBoxUserLook(FFormColor, FFont);
}

void TAppConsole::SetAppFont(const QFont& font)
{
    FFont = font;
    SetMessageBoxUserLook(FFormColor, FFont);
}

bool TAppConsole::SuppressMessages() const
{
    return MessagesSuppressed();
}

void TAppConsole::SetSuppressMessages(bool suppress)
{
    SetMessagesSuppressed(suppress);
}

// Loads everything the program needs after a configuration has been opened. False means the start
// cannot go on. Tables opened before a failure stay in CachedSets until DataModuleDestroy or the
// next CreateCachedDataSets deletes them.
bool TAppConsole::DataModuleCreate()
{
    // Reset first, so that a repeated call does not carry over values from the previous data; the
    // options below may set them again.
    KosguBySource = true;
    FixedKosguId = 0;
    CurrentEmployeeId = 0;
    EntriesLegalEntityFilter = 0;
    try {
        // Has to precede the rest: the option reads, the fixed KOSGU and the account mask below
        // work on the tables opened here.
        CreateCachedDataSets();
        ShowStatusText(QStringLiteral("Открывается: Настройки пользователя"));
        if (LoadCurrentUserHook && !LoadCurrentUserHook(*this))
            return false;
        ShowStatusText(QStringLiteral("Инициализаия иконок программы"));
        // The user's record must be loaded by now, since the icon scaling is one of the user's
        // options. The size is set before the image list is filled.
        const int iconSize = IconSizeFor(FFont.pointSize(), RefFlagOf(UserOptionByKey(QStringLiteral("_ISSCICONS_"))));
        AppIcons.Width = AppIcons.Height = iconSize;
        CreateIconNameList();
        FillImageListFromGraphics(AppIcons);
        DefaultLegalEntityId = RefIdOf(UserOptionByKey(QStringLiteral("_IDDEFURL_")));
        DefaultUaId = RefIdOf(UserOptionByKey(QStringLiteral("_IDDEFUA_")));
        if (Config()) {
            // CHECKID in the first or second parameter forces the identifier check; the third
            // parameter is not looked at.
            const bool checkParam = Config()->ParamText[0].toUpper().contains(QLatin1String("CHECKID"))
                                    || Config()->ParamText[1].toUpper().contains(QLatin1String("CHECKID"));
            if (DatabaseKind() == QLatin1String("DBF")) {
                QFile ids(DataFolder() + QStringLiteral("COMMON.ID"));
                // For DBF data the check also runs when COMMON.ID is missing or cannot be opened.
                // Opening it here serves as the test of access; its content is not read.
                if (checkParam || !ids.exists() || !ids.open(QIODevice::ReadOnly))
                    CheckTableIds([this](const QString& text) { ShowStatusText(text); });
            } else if (checkParam || Restructured) {
                // Other database kinds keep their identifiers in generators, which are repaired on
                // request or when Restructured is set.
                RepairGenerators([this](const QString& text) { ShowStatusText(text); });
            }
        }
        DocumentsLockPath = DataFolder() + QStringLiteral("DOCUMENTS.LCK");
        ShowStatusText(QStringLiteral("Открывается: Налоговый учет"));
        if (OpenTaxModuleHook && !OpenTaxModuleHook(*this))
            return false;
        KosguBySource = RefFlagOf(OptionByKey(QStringLiteral("_ISIFIN05_")));
        // With this option on, the record with code "000" supplies the fixed KOSGU. If it is not
        // found, FixedKosguId stays 0 from the reset above.
        if (RefFlagOf(OptionByKey(QStringLiteral("_ISAU_")))) {
            TDnDataSet* kosgu = Cached(QStringLiteral("KOSGUDataSet"));
            if (kosgu && kosgu->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("000")), true, cds::LocateDefault, true))
                FixedKosguId = RefIdOf(kosgu->GetFieldValue(QStringLiteral("_ID_")));
        }
        AccountEditMask = LoadAccountEditMask();
        PriceTypes.clear();
        LoadPriceTypes();
        ShowStatusText(QStringLiteral("Инициализируется принтер."));
        // A separate try block keeps a failing printer query from ending the start; the program
        // then runs with PrinterAvailable false.
        try {
            PrinterAvailable = !QPrinterInfo::defaultPrinter().isNull();
        } catch (...) {
            PrinterAvailable = false;
        }
    } catch (const EAbort&) {
        return false;
    } catch (const EDnError& e) {
        // Only this kind of error is shown here; the EAbort branch above ends the start without a
        // message.
        ShowMessageBox(e.Message(), QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    } catch (const std::exception&) {
        return false;
    }
    // Reached only after a complete load, so a non-empty edition title goes with a BudgetModeOn
    // that was read from the options.
    EditionTitle = BudgetModeOn ? QStringLiteral("Бухгалтерия для бюджетных учреждений")
                                : QStringLiteral("Бухгалтерия для хозрасчетных организаций");
    ProgramVersion = GetFileVersionText(false);
    ShowStatusText(QString());
    return true;
}

// Deletes the cached tables and the chart and withdraws this object from the global services. The
// container is emptied and the chart pointer set to null, so the destructor can run this again
// without deleting them twice.
void TAppConsole::DataModuleDestroy()
{
    FreeIconNameList();
    for (auto& [name, set] : CachedSets)
        delete set;
    CachedSets.clear();
    delete ChartOfAccountsBook;
    ChartOfAccountsBook = nullptr;
    PriceTypes.clear();
    // The context and the services are cleared only if they still point here, so another object
    // installed in the meantime keeps its place.
    if (DnDataContext() == this)
        SetDnDataContext(nullptr);
    if (ReferenceServices() == this)
        SetReferenceServices(nullptr);
    SetAccountActivityLookup({});
}

// ---------------------------------------------------------------------------------------------
// Cached data sets

TDnDataSet* TAppConsole::Cached(const QString& name) const
{
    const auto it = CachedSets.find(name);
    return it == CachedSets.end() ? nullptr : it->second;
}

// Rebuilds the cache from nothing, so pointers to earlier tables are invalid afterwards. It leaves
// through Abort() when a table cannot be opened or the protocol hook refuses; DataModuleCreate
// catches that.
void TAppConsole::CreateCachedDataSets()
{
    for (auto& [name, set] : CachedSets)
        delete set;
    CachedSets.clear();
    delete ChartOfAccountsBook;
    ChartOfAccountsBook = nullptr;
    ChartSnapshot = false;

    // The converter runs before any table is opened. The break keeps it to one run even if
    // IMPORTDB stands in several parameters.
    if (RunConverterHook && Config()) {
        for (const QString& param : Config()->ParamText)
            if (param.toUpper().contains(QLatin1String("IMPORTDB"))) {
                RunConverterHook(*this);
                break;
            }
    }
    // The order of the definitions counts: entry 0 must be the options, entry 1 is opened ahead of
    // the chart, and the rest follow the chart.
    const auto& defs = CachedDataSetDefs();
    // The options come first: the switches they hold decide how the others open.
    CachedSets[defs[0].Name] = OpenCachedDataSet(defs[0].TableKey, defs[0].IndexFields);
    BudgetModeOn = RefFlagOf(OptionByKey(QStringLiteral("_ISBUDJET_")));
    TaxAccountingOn = RefFlagOf(OptionByKey(QStringLiteral("_ISNU_")));
    // OpenCachedDataSet reads this switch when it opens the nomenclature, so it has to be set
    // before the loop below.
    NomenclatureSelectionOnly = RefFlagOf(OptionByKey(QStringLiteral("_ISNMINVIB_")));

    CachedSets[defs[1].Name] = OpenCachedDataSet(defs[1].TableKey, defs[1].IndexFields);
    ChartOfAccountsBook = OpenCachedReference(uAppConsole::kChartKey, QStringLiteral("_ID_"));
    SaveChartSnapshot();
    for (std::size_t i = 2; i < defs.size(); ++i)
        CachedSets[defs[i].Name] = OpenCachedDataSet(defs[i].TableKey, defs[i].IndexFields);

    ShowStatusText(QStringLiteral("Открывается: Протокол действий"));
    if (OpenProtocolHook && !OpenProtocolHook(*this))
        Abort();

    // Index i links the table key with the name at the same place in ReferenceIdNames();
    // ReferenceIdByName relies on it.
    for (int i = 0; i < int(ReferenceIds.size()); ++i)
        ReferenceIds[i] = ReferenceIdByKind(uAppConsole::ReferenceIdKeys().at(i));

    // The codes are compared as whole strings, and the leading space is part of them: "90.03"
    // without it would not match " 90.03". A code absent from the chart leaves its number at 0.
    struct TAccountCode { int* Id; const char* Code; };
    const TAccountCode codes[] = {{&Account00Id, " 00"}, {&Account1901Id, " 19.01"}, {&Account1903Id, " 19.03"},
                                  {&Account9003Id, " 90.03"}, {&Account9102Id, " 91.02"}, {&Account9101Id, " 91.01"},
                                  {&Account900101Id, " 90.01.1"}};
    for (const TAccountCode& c : codes)
        *c.Id = 0;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    cds::ClientDataSet* set = chart->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next()) {
        const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString();
        // The test for 0 makes the first matching record win if a code occurs more than once.
        for (const TAccountCode& c : codes)
            if (*c.Id == 0 && code == QString::fromUtf8(c.Code))
                *c.Id = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    }
    // The scan leaves the chart's cursor past the last record; it is put back for later readers of
    // the current record.
    set->First();
}

// Returns an opened table that the caller must store in CachedSets, where it is deleted later. It
// does not return null: on failure the object is deleted and Abort() leaves the method.
TDnDataSet* TAppConsole::OpenCachedDataSet(const QString& tableKey, const QString& indexKey)
{
    ShowStatusText(OpeningText(tableKey));
    auto* set = new TDnDataSet(this, tableKey, 0);
    if (!set->IsReady) {
        delete set;
        Abort();
    }
    // The condition limits what is read, so it has to be added between construction and Open().
    if (tableKey == QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") && NomenclatureSelectionOnly)
        set->AddCondition(QStringLiteral("(ISINVIB_='1')"), true, QStringLiteral("and"));
    if (!set->Open()) {
        delete set;
        Abort();
    }
    if (!indexKey.isEmpty())
        set->SetIndexFields(indexKey);
    return set;
}

// The counterpart of OpenCachedDataSet for a whole reference book; here too a failure deletes the
// object and aborts, so the result needs no null check.
TReference* TAppConsole::OpenCachedReference(const QString& tableKey, const QString& indexKey)
{
    ShowStatusText(OpeningText(tableKey));
    auto* book = new TReference(this, tableKey);
    book->setParent(this);   // the console frees the chart, whatever owns other books
    if (!book->IsReady() || !book->Open()) {
        delete book;
        Abort();
    }
    if (!indexKey.isEmpty())
        book->SetIndexFields(indexKey);
    return book;
}

// Writes the chart to its file and marks the copy as present. It is called after each load or
// refresh of the chart in this class, so that the file follows the data in memory.
void TAppConsole::SaveChartSnapshot()
{
    if (!ChartOfAccountsBook || !ChartOfAccountsBook->MainDataSet)
        return;
    ChartOfAccountsBook->MainDataSet->SaveToCdsFile();
    ChartSnapshot = true;
}

// Refreshes the existing objects in place, so pointers to them stay valid, unlike after
// CreateCachedDataSets. The chart is not in CachedSets and needs its own call.
void TAppConsole::RefreshCachedDataSets()
{
    for (const TCachedDataSetDef& def : CachedDataSetDefs())
        if (TDnDataSet* set = Cached(def.Name))
            set->Refresh();
    RefreshChartOfAccounts();
}

void TAppConsole::RefreshChartOfAccounts()
{
    if (!ChartOfAccountsBook)
        return;
    ChartOfAccountsBook->RefreshAll();
    SaveChartSnapshot();
}

void TAppConsole::RefreshDocumentKinds()
{
    if (TDnDataSet* set = Cached(QStringLiteral("DocDataSet")))
        set->Refresh();
}

// Closes the data but keeps the objects, so that OpenCachedDataSets can open the same ones again.
// The hook hears of it last, when the tables are already closed.
void TAppConsole::CloseCachedDataSets()
{
    if (ChartOfAccountsBook && ChartOfAccountsBook->MainDataSet)
        ChartOfAccountsBook->MainDataSet->ctClientDataSet1->Close();
    ChartSnapshot = false;
    for (auto& [name, set] : CachedSets)
        if (set)
            set->ctClientDataSet1->Close();
    if (CachedSetsSwitchHook)
        CachedSetsSwitchHook(false);
}

void TAppConsole::OpenCachedDataSets()
{
    if (ChartOfAccountsBook && ChartOfAccountsBook->MainDataSet) {
        ChartOfAccountsBook->MainDataSet->Open();
        ChartSnapshot = true;
    }
    for (const TCachedDataSetDef& def : CachedDataSetDefs())
        if (TDnDataSet* set = Cached(def.Name)) {
            set->Open();
            // The index fields are set again after reopening, as they were after the first
            // opening.
            if (!def.IndexFields.isEmpty())
                set->SetIndexFields(def.IndexFields);
        }
    if (CachedSetsSwitchHook)
        CachedSetsSwitchHook(true);
}

// Gives 0 for an unknown name, so a caller cannot tell it from a reference whose number is 0.
int TAppConsole::ReferenceIdByName(const QString& name) const
{
    const int index = int(ReferenceIdNames().indexOf(name));
    return index < 0 ? 0 : ReferenceIds[index];
}

TDnDataSet* TAppConsole::DataSetByName(const QString& nameOrKey) const
{
    const TCachedDataSetDef* def = FindCachedDataSetDef(nameOrKey);
    return def ? Cached(def->Name) : nullptr;
}

// Keys that begin with the chart's key lead to the chart's main table, with one named exception
// that goes through the normal search. The chart lives outside CachedSets, so DataSetByName would
// not reach the loaded book.
TDnDataSet* TAppConsole::CachedDataSet(const QString& name)
{
    if (name.startsWith(uAppConsole::kChartKey) && name != QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ"))
        return ChartOfAccountsBook ? ChartOfAccountsBook->MainDataSet : nullptr;
    if (name == QLatin1String("OptionsDataSet"))
        return Cached(name);
    return DataSetByName(name);
}

// Takes the mask from the catalogue record of the chart's table and turns it into an edit mask:
// "##.##" becomes "!aa.aa;; ". Empty when the catalogue, the chart or the record is absent.
QString TAppConsole::LoadAccountEditMask()
{
    TDnDataSet* catalogue = Cached(QStringLiteral("RefDataSet"));
    if (!catalogue || !ChartOfAccountsBook)
        return {};
    if (!catalogue->LocateRecord(QStringLiteral("_KIND_"), cds::Value(ChartOfAccountsBook->TableKey), true, cds::LocateDefault))
        return {};
    QString mask = catalogue->GetFieldValue(QStringLiteral("_ACCTMASK_")).toString();
    mask.replace(QLatin1Char('#'), QLatin1Char('a'));
    return QLatin1Char('!') + mask + QStringLiteral(";; ");
}

// Decides from the name and value pairs of a report cell what to open. A non-zero entry or
// register identifier opens its object at once; otherwise the FORM entry lists the possible
// targets, and without targets nothing happens.
void TAppConsole::OpenObjectByLink(const QString& link)
{
    if (link.isEmpty())
        return;
    // Values are read back as the workbook escaped them (a "|" or "=" inside a value).
    QStringList pairs;
    // Collected in a pass of its own, because the loop below may return early and the hooks need
    // the complete list.
    for (const auto& [name, value] : SplitLinkList(link))
        pairs << name + QLatin1Char('=') + value;
    bool choose = false;
    QStringList targets;
    for (const auto& [entryName, value] : SplitLinkList(link)) {
        const QString name = entryName.toUpper();
        if (name == QLatin1String("IDACC_") || name == QLatin1String("IDJOURNAL_") || name == QLatin1String("IDDOC_")) {
            // An account, journal or document identifier other than "0" lets the user pick among
            // the targets; with "0" the entries journal is opened.
            choose = value != QLatin1String("0");
        } else if (name == QLatin1String("IDENT_") && value != QLatin1String("0")) {
            if (OpenEntriesJournalHook)
                OpenEntriesJournalHook(pairs);
            return;
        } else if ((name == QLatin1String("IDREGMAT_") || name == QLatin1String("IDREGNOM_") || name == QLatin1String("IDREGOS_"))
                   && value != QLatin1String("0")) {
            const QString key = name == QLatin1String("IDREGMAT_")   ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")
                                : name == QLatin1String("IDREGNOM_") ? QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА")
                                                                     : QStringLiteral("РЕГИСТР.ОС");
            if (OpenRegisterElementHook)
                OpenRegisterElementHook(key, value.toInt());
            return;
        } else if (name.startsWith(QLatin1String("FORM"))) {
            targets = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    }
    if (targets.isEmpty())
        return;
    QString target;
    if (choose) {
        QStringList lines;
        for (const QString& t : std::as_const(targets)) {
            const int bang = t.indexOf(QLatin1Char('!'));
            // Turns "target!title" into the "target=title" form of the choice list; a target
            // without "!" serves as its own title.
            lines << (bang < 0 ? t + QLatin1Char('=') + t : t.left(bang) + QLatin1Char('=') + t.mid(bang + 1));
        }
        target = ChooseValueFromList(lines, QStringLiteral("Открыть"));
    } else {
        target = QStringLiteral("ЖУРНАЛ_ПРОВОДКИ");
    }
    // An answer that matches none of the three branches, such as an empty one, opens nothing.
    if (target == QStringLiteral("ЖУРНАЛ_ПРОВОДКИ")) {
        if (OpenEntriesJournalHook)
            OpenEntriesJournalHook(pairs);
    } else if (target == QStringLiteral("ДОКУМЕНТ")) {
        for (const QString& pair : pairs)
            if (pair.section(QLatin1Char('='), 0, 0).toUpper() == QLatin1String("IDDOC_")) {
                // Section 1 onwards is everything after the first "="; text that is not a number
                // becomes 0.
                if (OpenDocumentHook)
                    OpenDocumentHook(pair.section(QLatin1Char('='), 1).toInt(), 1);
                break;
            }
    } else if (target.startsWith(QStringLiteral("ОТЧЕТ."))) {
        if (OpenReportByLinkHook)
            OpenReportByLinkHook(target, pairs);
    }
}

// ---------------------------------------------------------------------------------------------
// The data layer's and the books' view

QString TAppConsole::GeneralOption(const QString& name) const
{
    TDnDataSet* options = Cached(QStringLiteral("OptionsDataSet"));
    if (!options || !options->ctClientDataSet1->Active() || options->ctClientDataSet1->IsEmpty())
        return {};
    // The column list knows the name without the leading underscore, while GetFieldValue takes it
    // with one: "_ISAU_" is looked up as "ISAU_" but read as "_ISAU_".
    QString column = name;
    if (column.startsWith(QLatin1Char('_')))
        column.remove(0, 1);
    if (!options->Columns.FindByName(column))
        return {};
    return DataLayer::ValueText(options->GetFieldValue(name)).trimmed();
}

// An invalid date stands for no user record, an unknown column or a value that is not a date.
QDate TAppConsole::UserOptionDate(const QString& name) const
{
    if (!UserDataSet)
        return {};
    QString column = name.mid(name.startsWith(QLatin1Char('_')) ? 1 : 0);
    if (!UserDataSet->Columns.FindByName(column))
        return {};
    return UserDataSet->GetFieldValue(name).toDate();
}

int TAppConsole::CurrentUserId() const
{
    return UserDataSet ? RefIdOf(UserDataSet->GetFieldValue(QStringLiteral("_ID_"))) : 0;
}

// Reloads the console's copy of one structure table and then the data layer's dictionary, so that
// both show the same structure. Other keys, and a table whose data set is not there, are passed
// over.
void TAppConsole::ReloadDictionaryTable(const QString& key)
{
    struct TDictFile { const char* Key; const char* Name; cds::ClientDataSet* Set; const char* Order; };
    const TDictFile files[] = {
        {"СТРУКТУРА.БД", "Sys0001.cds", ClientDataSetSys1, "KIND_"},
        {"СТРУКТУРА.ТАБЛИЦЫ", "Sys0002.cds", ClientDataSetSys2, "OWNER_;CODE_"},
        {"СТРУКТУРА.ИНДЕКСЫ", "Sys0003.cds", ClientDataSetSys3, "CODE_"},
    };
    for (const TDictFile& f : files) {
        if (key != QString::fromUtf8(f.Key) || !f.Set)
            continue;
        try {
            // Closed first, so a failed load leaves an empty copy rather than the old structure.
            f.Set->Close();
            f.Set->LoadFromFile(DataLayer::ExistingFileName(ProgramFolder() + QString::fromLatin1(f.Name)));
            f.Set->SetLogChanges(false);
            f.Set->SetIndexFieldNames(QString::fromLatin1(f.Order));
            f.Set->First();
        } catch (const std::exception&) {
            // the copy stays closed; the data layer keeps the dictionary it has
            return;
        }
        Dictionary().LoadFromFolder(ProgramFolder());
    }
}

QObject* TAppConsole::MainWindow()
{
    // Top-level widgets exist only under a QApplication; in a program without a GUI the answer is
    // null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AppConsoleForm"))
            return w;
    return nullptr;
}

// A single line goes to the base method even when a hook is set; an empty list or several lines go
// to the hook.
QString TAppConsole::ChooseValueFromList(const QStringList& lines, const QString& caption)
{
    if (ChooseValueHook)
        return lines.size() == 1 ? TReferenceServices::ChooseValueFromList(lines, caption)
                                 : ChooseValueHook(lines, caption, 350);
    return TReferenceServices::ChooseValueFromList(lines, caption);
}

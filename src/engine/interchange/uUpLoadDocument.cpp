/*
 * Turns one document and its table of rows into the lines of an exchange file and saves them in
 * windows-1251. Upload drives the work: it checks the read right, the institution code, the date
 * and the presence of rows, then lets BuildHeader, WriteBody and SaveToFolder run in that order.
 * The steps hand their results on through the object's fields: BuildHeader starts FLines and sorts
 * the columns into FAttributes and FIndicators, WriteBody reads those two lists, sets FFileName
 * and appends the row blocks, and SaveToFolder needs both the lines and the name. A step that
 * fails returns false and ends the upload before the next one starts, so nothing is saved from a
 * half-built text.
 */
#include "engine/interchange/uUpLoadDocument.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uFileUtils.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Interchange {

namespace {

// Ties an exchange kind to what its file needs. Kind holds Cyrillic text and is read as UTF-8,
// while FormCode and Prefix are plain ASCII and are read as Latin-1.
struct TKindRule
{
    const char* Kind;
    const char* FormCode;
    const char* Prefix;
    bool MonthEnd;   // the file name carries the month's last day
};

// A kind added here gets its form code and file name, but Upload chooses the body writer in its
// own chain of comparisons and refuses a kind that has no branch there.
const TKindRule kKinds[] = {
    {"ДИ_ФР_СМЕТА", "2204", "FR", false},
    {"ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "2205", "DK", true},
    {"ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", "2206", "KL", true},
    {"ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "2207", "KZ", true},
};

// The pointer leads into the static table, so it stays valid and must not be freed. An unknown
// kind gives nullptr, which callers turn into an empty text.
const TKindRule* RuleOf(const QString& kind)
{
    for (const TKindRule& r : kKinds)
        if (kind == QString::fromUtf8(r.Kind))
            return &r;
    return nullptr;
}

// The lines that separate the blocks of the file. CheckValue refuses a value that starts with one
// of them.
const char* const kMarkers[] = {"&&&", "###", "@@@", "$$$"};

// Cuts blanks at both ends, unlike PlainText, which keeps leading ones. It serves the institution
// code, where an all-blank code has to count as empty.
QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// A plain value as the file carries it: numbers with "." as the point, dates "dd.mm.yyyy", texts
// without trailing blanks, flags "1"/"0".
QString PlainText(const cds::Value& v)
{
    switch (v.kind()) {
    case cds::Value::Kind::Null:
        return QString();
    case cds::Value::Kind::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case cds::Value::Kind::Int:
        return QString::number(v.rawInt());
    case cds::Value::Kind::Float: {
        const double d = v.toDouble();
        // A whole number is written without a point or an exponent: 2204.0 gives "2204". The limit
        // of 1e15 keeps the cast well inside qint64. Other values get 15 significant digits, which
        // hides binary noise: 0.1 + 0.2 gives "0.3".
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case cds::Value::Kind::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case cds::Value::Kind::DateTime:
        // The time of day is dropped, so both date kinds look the same in the file.
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    case cds::Value::Kind::Text:
    default: {
        QString s = v.toString();
        // Leading blanks stay, as they belong to the text; CheckValue trims its own copy when it
        // looks for markers.
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    }
}

// A row as read from the rows table: its number, the attribute values, the indicators and the
// counterparty.
struct TRowValues
{
    int Npp = 0;
    int Party = 0;
    // Both vectors run parallel to the column lists in WriteBody: entry i belongs to column i,
    // also when the table has no such field and an empty value or 0.0 stands in.
    std::vector<cds::Value> Attributes;
    std::vector<double> Indicators;
};

// The counterparties by id: code, INN and name.
struct TParty
{
    QString Code, Inn, Name;
};

}  // namespace

TUpLoadDocument::TUpLoadDocument(QObject* owner) : QObject(owner) {}

TUpLoadDocument::~TUpLoadDocument() = default;

// One route serves the whole process. It is returned by reference so that a caller can assign to
// it, and until then it is an empty function, which SaveToFolder tests before calling.
TUpLoadDocument::TChooseFolder& TUpLoadDocument::ChooseFolderRoute()
{
    static TChooseFolder route;
    return route;
}

QString TUpLoadDocument::FormCodeOfKind(const QString& kind)
{
    const TKindRule* r = RuleOf(kind);
    return r ? QString::fromLatin1(r->FormCode) : QString();
}

QString TUpLoadDocument::PrefixOfKind(const QString& kind)
{
    const TKindRule* r = RuleOf(kind);
    return r ? QString::fromLatin1(r->Prefix) : QString();
}

QString TUpLoadDocument::FileNameOf(const QString& kind, const QDate& date, const QString& institutionCode)
{
    const TKindRule* r = RuleOf(kind);
    // An unknown kind or an invalid date gives an empty name, and SaveToFolder refuses to write
    // under an empty name.
    if (!r || !date.isValid())
        return QString();
    // With 10 February 2024 a month-end kind such as "DK" is named for the 29th, "DK240229", while
    // the estimate keeps the day itself, "FR240210".
    const QDate named = r->MonthEnd ? QDate(date.year(), date.month(), date.daysInMonth()) : date;
    return QString::fromLatin1(r->Prefix) + named.toString(QStringLiteral("yyMMdd")) + QLatin1Char('.') + institutionCode;
}

QString TUpLoadDocument::IndicatorText(double value)
{
    // Whole kopecks, so that no binary fraction and no "-0.00" reaches the file.
    const qint64 cents = std::llround(value * 100.0);
    // The sign is taken from the rounded amount and the digits from its absolute value. So -0.05
    // becomes -5 and prints "-0.05", although its whole part is 0, while -0.004 rounds to 0 and
    // prints "0.00". Halves go away from zero: 0.125 gives "0.13".
    const qint64 whole = std::llabs(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A version set on the console wins; without a console, or with a blank text there, the general
// program version is used.
QString TUpLoadDocument::OwnVersionText()
{
    TAppConsole* console = AppConsole();
    const QString own = console ? console->ProgramVersion.trimmed() : QString();
    return own.isEmpty() ? ProgramVersionText() : own;
}

// Each call resets the error state, but FFolder and the book codes in FCodes outlive it. A second
// upload through the same object therefore goes to the same folder without asking again.
bool TUpLoadDocument::Upload(TDocument* document)
{
    FDocument = document;
    FErrorText.clear();
    FCancelled = false;
    if (!document || !document->JournalRecord || !document->Rows)
        return false;
    TDnDataContext* ctx = DnDataContext();
    // Writing a document out is reading it: the user needs the right to read its kind.
    if (!ReferenceServices()->CheckReadRight(document->Kind)) {
        FErrorText = QStringLiteral("Нет прав на просмотр документов вида \"%1\"").arg(document->KindTitle.isEmpty() ? document->Kind : document->KindTitle);
        return false;
    }
    // The institution code.
    const int orgType = ctx ? ctx->GeneralOption(QStringLiteral("_ORGTYPE_")).trimmed().toInt() : 0;
    FInstitutionCode.clear();
    if (orgType == 0) {
        const int party = RefIdOf(document->JournalValue(QStringLiteral("_IDKAG_")));
        TDnDataSet* parties = ctx ? ctx->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
        // A reference that is not set, a book that is not available and a record that is not found
        // all leave the code empty, so the one test below covers them together with a blank code.
        if (party > 0 && parties && parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(party), false, cds::LocateDefault))
            FInstitutionCode = Text(parties->GetFieldValue(QStringLiteral("_CODE_")));
        if (FInstitutionCode.isEmpty()) {
            FErrorText = QStringLiteral("Не заполнен код для выгрузки подведомственного учреждения");
            return false;
        }
    } else {
        const int entity = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
        TDnDataSet* entities = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")) : nullptr;
        if (entity > 0 && entities && entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(entity), false, cds::LocateDefault))
            FInstitutionCode = Text(entities->GetFieldValue(QStringLiteral("_CODEVSO_")));
        if (FInstitutionCode.isEmpty()) {
            FErrorText = QStringLiteral("Не заполнен код для выгрузки отчетности в параметрах юридического лица");
            return false;
        }
    }
    // The code becomes the file name's extension: letters and digits only.
    const bool codeFits = std::all_of(FInstitutionCode.cbegin(), FInstitutionCode.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    bool encodable = false;
    StrToWin1251(FInstitutionCode, &encodable);
    if (!codeFits || !encodable) {
        FErrorText = QStringLiteral("Код учреждения \"%1\" нельзя использовать в имени файла: допустимы только буквы и цифры")
                         .arg(FInstitutionCode);
        return false;
    }
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // A date before 1900 counts as not filled in.
    if (!date.isValid() || date.year() < 1900) {
        FErrorText = QStringLiteral("Не заполнена дата документа");
        return false;
    }
    FReportDate = date;
    if (document->Rows->RecordCount() == 0) {
        FErrorText = QStringLiteral("Нет данных для выгрузки");
        return false;
    }
    // The institution code and FReportDate must be set by now, since the header lines carry both.
    if (!BuildHeader()) {
        FErrorText = QStringLiteral("Не заданы показатели для выгрузки");
        return false;
    }
    bool ok = false;
    const QString kind = document->Kind;
    if (kind == QStringLiteral("ДИ_ФР_СМЕТА"))
        ok = WriteEstimateBody();
    else if (kind == QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"))
        ok = WriteDebtsBody();
    else if (kind == QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"))
        ok = WriteProposedLimitsBody();
    else if (kind == QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"))
        ok = WriteUtilityDebtsBody();
    else {
        FErrorText = QStringLiteral("Данный тип документов не выгружается");
        return false;
    }
    if (!ok) {
        // A reason set deeper down, such as the row and attribute named by CheckValue, is kept;
        // the general text fills in only when there is none.
        if (FErrorText.isEmpty())
            FErrorText = QStringLiteral("Внутрення ошибка");
        return false;
    }
    if (!SaveToFolder()) {
        // SaveToFolder sets no text of its own when there are no lines or no file name, so this
        // one covers that case.
        if (FErrorText.isEmpty())
            FErrorText = QStringLiteral("Не удаётся сохранить файл. Возможно неверный путь.");
        return false;
    }
    return true;
}

// Works out from the rows table which columns travel and under which names, then starts the text
// anew. The lists are cleared first, so that a repeated call does not double the columns or the
// header.
bool TUpLoadDocument::BuildHeader()
{
    FAttributes.clear();
    FIndicators.clear();
    FLines.clear();
    for (const TStructureTableCollectionItem& column : FDocument->Rows->Columns) {
        const QString kind = column.KIND.trimmed();
        // Shorter texts cannot hold a pair of brackets, and such a column stays out of the file.
        if (kind.size() < 2)
            continue;
        // The first and last characters are dropped as the brackets. For a column INN_ with the
        // text "<ИНН>" the pair is "ИНН=_INN_"; WriteBody splits it again at the first "=".
        const QString pair = kind.mid(1, kind.size() - 2) + QStringLiteral("=_") + column.Field_Name;
        // "<" is tested before "[", so a text holding both makes an attribute. A column with
        // neither is passed over.
        if (kind.contains(QLatin1Char('<')))
            FAttributes << pair;
        else if (kind.contains(QLatin1Char('[')))
            FIndicators << pair;
    }
    QString user;
    if (auto* console = AppConsole())
        user = console->CurrentUserName.trimmed();
    // "ДатаИнф" is the day of the upload and "ОтчДата" the date of the document. The closing "&&&"
    // has to be the last header line, because WriteBody appends the row blocks straight after it.
    FLines << QStringLiteral("ТипФорм=Дебетон+") << QStringLiteral("Версия=") + OwnVersionText()
           << QStringLiteral("ВерсФорм=1.00") << QStringLiteral("ДатаИнф=") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
           << QStringLiteral("ОтчДата=") + FReportDate.toString(QStringLiteral("dd.MM.yyyy")) << QStringLiteral("Пользователь=") + user
           << QStringLiteral("КодУчр=") + FInstitutionCode << QStringLiteral("&&&");
    return !FAttributes.isEmpty() && !FIndicators.isEmpty();
}

// Counterparties are not looked up for the estimate, so any counterparty columns it has are
// written like ordinary values from the row.
bool TUpLoadDocument::WriteEstimateBody()
{
    return WriteBody(false, false, false);
}

bool TUpLoadDocument::WriteDebtsBody()
{
    return WriteBody(true, false, false);
}

// The one kind whose rows also get the "ЛИМИТЫ" line.
bool TUpLoadDocument::WriteProposedLimitsBody()
{
    return WriteBody(true, true, true);
}

bool TUpLoadDocument::WriteUtilityDebtsBody()
{
    return WriteBody(true, false, false);
}

// Reads the whole book on the first request for it and answers later ones from memory. An id that
// is not in the book gives an empty text.
QString TUpLoadDocument::CodeOf(const QString& tableKey, int id)
{
    auto it = FCodes.find(tableKey);
    if (it == FCodes.end()) {
        // The entry is made before the book is opened, so a book that fails to open stays in the
        // cache as empty and is not tried again for each row. Nothing else is inserted into FCodes
        // during the loop, which keeps the iterator valid.
        it = FCodes.insert(tableKey, {});
        TDnDataSet book(nullptr, tableKey, -1);
        if (book.IsReady && book.Open()) {
            cds::ClientDataSet* c = book.ctClientDataSet1;
            cds::Field* fid = c->FindField(QStringLiteral("ID_"));
            cds::Field* fcode = c->FindField(QStringLiteral("CODE_"));
            if (fid && fcode)
                for (c->First(); !c->Eof(); c->Next())
                    it->insert(int(fid->AsInteger()), fcode->AsString().trimmed());
        }
    }
    return it->value(id);
}

// Reports the first reason found and leaves it in FErrorText, so callers just return false.
bool TUpLoadDocument::CheckValue(const QString& value, int npp, const QString& name)
{
    QString reason;
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        reason = QStringLiteral("значение содержит перевод строки");
    // The value is trimmed for this test, so " ###" is refused too, while "a###" passes because
    // the marker is not at its start.
    for (const char* m : kMarkers)
        if (reason.isEmpty() && value.trimmed().startsWith(QLatin1String(m)))
            reason = QStringLiteral("значение начинается с разделителя \"%1\"").arg(QLatin1String(m));
    // Starts as true so that the encoding reason cannot replace one found earlier, when the
    // conversion is skipped.
    bool encodable = true;
    if (reason.isEmpty())
        StrToWin1251(value, &encodable);
    if (!encodable)
        reason = QStringLiteral("значение содержит символы, которых нет в кодировке windows-1251");
    if (reason.isEmpty())
        return true;
    FErrorText = QStringLiteral("Строка № п/п %1, реквизит %2: %3. Исправьте значение и повторите выгрузку.").arg(npp).arg(name, reason);
    return false;
}

// Reads all rows into memory, sorts them, and then builds the text. The lines are gathered in a
// local list and joined to FLines at the very end, so a refused row leaves FLines with the header
// alone.
bool TUpLoadDocument::WriteBody(bool checkParty, bool limits, bool blankBeforeNpp)
{
    const TKindRule* rule = RuleOf(FDocument->Kind);
    FFileName = FileNameOf(FDocument->Kind, FReportDate, FInstitutionCode);
    TDnDataSet* rows = FDocument->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The columns' fields and books, looked up once.
    struct TColumn
    {
        // For the pair "ИНН=_INN_" Name is "ИНН", Key "_INN_" and Column "INN_". Key decides below
        // how the value is made, Column finds the field, and Book names the reference book of an
        // id column.
        QString Name, Key, Column, Book;
        cds::Field* Field = nullptr;
    };
    auto columnsOf = [rows, c](const QStringList& pairs) {
        std::vector<TColumn> out;
        for (const QString& pair : pairs) {
            TColumn col;
            col.Name = pair.section(QLatin1Char('='), 0, 0);
            col.Key = pair.section(QLatin1Char('='), 1);
            col.Column = col.Key.mid(1);
            // A null Field is allowed: the attribute is then written empty and the indicator as
            // "0.00".
            col.Field = c->FindField(col.Column);
            if (const TStructureTableCollectionItem* item = rows->Columns.FindByName(col.Column))
                col.Book = item->TypeTXT.trimmed();
            out.push_back(col);
        }
        return out;
    };
    const std::vector<TColumn> attributes = columnsOf(FAttributes);
    const std::vector<TColumn> indicators = columnsOf(FIndicators);
    cds::Field* nppField = c->FindField(QStringLiteral("NPP_"));
    cds::Field* partyField = c->FindField(QStringLiteral("IDKAG_"));

    // The rows read in one walk (the form's current row comes back), then written by number.
    std::vector<TRowValues> read;
    read.reserve(size_t(rows->RecordCount()));
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        TRowValues r;
        // Without a number column the rows are counted from 1 in the order read; the size is taken
        // before the row is added.
        r.Npp = nppField ? int(nppField->AsInteger()) : int(read.size()) + 1;
        r.Party = partyField ? int(partyField->AsInteger()) : 0;
        for (const TColumn& col : attributes)
            r.Attributes.push_back(col.Field ? TDnDataSet::FieldValue(*col.Field) : cds::Value());
        for (const TColumn& col : indicators)
            r.Indicators.push_back(col.Field ? col.Field->AsValue().toDouble() : 0.0);
        read.push_back(std::move(r));
    }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    rows->SetControlsEnabled(true);
    // Stable, so rows sharing a number keep the order of the table and the file comes out the same
    // each time.
    std::stable_sort(read.begin(), read.end(), [](const TRowValues& a, const TRowValues& b) { return a.Npp < b.Npp; });

    // The counterparties by id, read once when the kind names them.
    QHash<int, TParty> parties;
    if (checkParty) {
        TDnDataContext* ctx = DnDataContext();
        TDnDataSet* kag = ctx ? ctx->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
        // Refresh is skipped while the cached set has changes, and the names and codes are then
        // taken from the set as it stands.
        if (kag && !kag->HasChanges())
            kag->Refresh();
        if (kag) {
            cds::ClientDataSet* k = kag->ctClientDataSet1;
            cds::Field* id = k->FindField(QStringLiteral("ID_"));
            cds::Field* code = k->FindField(QStringLiteral("CODE_"));
            cds::Field* inn = k->FindField(QStringLiteral("INN_"));
            cds::Field* descr = k->FindField(QStringLiteral("DESCR_"));
            // Without an id field the map stays empty, and the first row is then refused below as
            // having a wrong reference.
            for (k->First(); id && !k->Eof(); k->Next())
                parties.insert(int(id->AsInteger()), {code ? code->AsString().trimmed() : QString(),
                                                      inn ? inn->AsString().trimmed() : QString(),
                                                      descr ? descr->AsString().trimmed() : QString()});
        }
    }
    const QString formCode = rule ? QString::fromLatin1(rule->FormCode) : QString();
    const QString basis = QString::number(RefIdOf(FDocument->JournalValue(QStringLiteral("_IDDOCOSN_"))));
    QStringList lines;
    // Room for up to three extra lines a row: "ЛИМИТЫ", "###" and "@@@". Ten rows with 5
    // attributes and 3 indicators reserve 110.
    lines.reserve(int(read.size() * (attributes.size() + indicators.size() + 3)));
    for (const TRowValues& r : read) {
        TParty party;
        if (checkParty) {
            auto it = parties.constFind(r.Party);
            // Covers a row with no counterparty, a table with no such column, where Party is 0,
            // and an id no longer in the book.
            if (r.Party <= 0 || it == parties.constEnd()) {
                FErrorText = QStringLiteral("Неверная ссылка на контрагента. Возможно конрагент был удалён.\r\n№ п/п") +
                             (blankBeforeNpp ? QStringLiteral(" ") : QString()) + QString::number(r.Npp);
                return false;
            }
            party = *it;
        }
        for (size_t i = 0; i < attributes.size(); ++i) {
            const TColumn& col = attributes[i];
            QString value;
            // The order of the branches matters: the special columns come first, then the id
            // columns, then plain values. "_CODEKAG_" is written as the INN, not the code, and a
            // blank INN stops the upload.
            if (col.Key == QLatin1String("_FORMID_")) {
                value = formCode;
            } else if (checkParty && col.Key == QLatin1String("_CODEKAG_")) {
                if (party.Inn.isEmpty()) {
                    FErrorText = QStringLiteral("Не заполнен ИНН контрагента ") + party.Code + QLatin1Char(' ') + u'"' + party.Name + u'"';
                    return false;
                }
                value = party.Inn;
            } else if (checkParty && col.Key == QLatin1String("_DESCRKAG_")) {
                value = party.Name;
            } else if (col.Key.startsWith(QLatin1String("_ID"))) {
                // Any other column whose name starts with "ID" holds a reference, and the file
                // carries the code of the element instead of its id. With no id or no book the
                // value is empty.
                const int id = RefIdOf(r.Attributes[i]);
                value = id > 0 && !col.Book.isEmpty() ? CodeOf(col.Book, id) : QString();
            } else {
                value = PlainText(r.Attributes[i]);
            }
            // Tested after the value is made, so that codes and names taken from the books pass
            // the same check as texts from the row.
            if (!CheckValue(value, r.Npp, col.Name))
                return false;
            lines << col.Name + QLatin1Char('=') + value;
        }
        // Belongs to the attributes, so it must come before "###". The figure is the id of the
        // basis document and is the same in each row.
        if (limits)
            lines << QStringLiteral("ЛИМИТЫ=") + basis;
        lines << QStringLiteral("###");
        for (size_t i = 0; i < indicators.size(); ++i)
            lines << indicators[i].Name + QLatin1Char('=') + IndicatorText(r.Indicators[i]);
        lines << QStringLiteral("@@@");
    }
    FLines << lines;
    return true;
}

bool TUpLoadDocument::SaveToFolder()
{
    if (FFolder.isEmpty()) {
        auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
        const QString start = console && console->Config() ? console->Config()->FormsOutDir : QString();
        bool cancelled = false;
        const QString caption = QStringLiteral("Выберете папку для выгрузки");
        // Without a chooser (no windows) the choice is confirmed with nothing chosen.
        const QString chosen = ChooseFolderRoute() ? ChooseFolderRoute()(caption, start, &cancelled) : QString();
        // Cancelling and choosing nothing are different answers: an empty choice without the flag
        // goes on with the start folder.
        if (cancelled) {
            FCancelled = true;
            FErrorText = QStringLiteral("Не удаётся сохранить файл. Возможно неверный путь.");
            return false;
        }
        FFolder = chosen.isEmpty() ? start : chosen;
        if (!FFolder.isEmpty() && !FFolder.endsWith(QLatin1Char('/')) && !FFolder.endsWith(QLatin1Char('\\')))
            FFolder += QLatin1Char('/');
    }
    if (FLines.isEmpty() || FFileName.isEmpty())
        return false;
    // The end marker goes into a copy, so FLines stays without it and saving again would not write
    // it twice.
    QStringList all = FLines;
    all << QStringLiteral("$$$");
    QByteArray bytes;
    for (const QString& line : all) {
        bool ok = true;
        bytes += StrToWin1251(line, &ok);
        // Attribute values have passed this test in CheckValue; here it also covers the header,
        // such as the user name, and the column names.
        if (!ok) {
            FErrorText = QStringLiteral("Строку \"%1\" нельзя записать в кодировке windows-1251").arg(line);
            return false;
        }
        bytes += "\r\n";
    }
    // Written whole under a temporary name beside the target and renamed over it only when
    // complete: a failed write leaves the older file and no partial one.
    QSaveFile file(QDir(FFolder).filePath(FFileName));
    // The folder is tested first because QDir takes an empty path for the working directory, and
    // the file would land there. The tests stop at the first failure, so commit is reached only
    // after all bytes were accepted.
    if (!QFileInfo(FFolder).isDir() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        FErrorText = QStringLiteral("Не удаётся сохранить файл. Возможно неверный путь.");
        return false;
    }
    return true;
}

}  // namespace Interchange

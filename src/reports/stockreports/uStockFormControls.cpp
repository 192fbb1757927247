/*
 * Builds the shared controls of the stock report forms and turns what the user picks in them into
 * restrictions on the data. The choice frames write to fields of the form's parameter record, and
 * the later steps read the choices back from that record, not from the widgets. StockAccountIdList
 * expands an account choice over the chart, and AddStockCardConditions puts it, with the other
 * choices, on the register's cards. The small column readers and TReportTableWriter serve the run
 * itself: the former read source records by field key, the latter fills the report table.
 */
#include "reports/stockreports/uStockFormControls.h"

#include "reports/stockreports/uStockBooks.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <cmath>
#include <vector>

// The table key and the field binding are set before Init, and Reference is looked at only after
// it, with a test for null. When the parameter record is not ready the frame is still built, but
// without a binding.
TRefChoiceFrame* NewStockChoiceFrame(TCustomReportForm& form, QWidget* parent, const char* name, const QString& caption,
                                     const QString& field, const QString& book, bool groups)
{
    auto* frame = new TRefChoiceFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    frame->RefTableKey = book;
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, field);
    frame->Init();
    if (groups) {
        frame->IncludeGroup = true;
        if (frame->Reference)
            frame->Reference->IncludeGroups(true);
    }
    return frame;
}

// The labels are recognised by their displayed text, so changing the wording of "Период с" or "по"
// in the period panel makes this leave them as they are, without any error.
void ShowEndDateOnly(TCustomReportForm& form, const QString& caption)
{
    const QList<QLabel*> labels = form.ctPanelDate->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->text() == QStringLiteral("Период с"))
            label->setText(caption);
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    form.ctDBEditBDate->hide();
}

// An equal value returns before Edit, so an unchanged record is not put into edit. Edit is called
// from Browse alone; in another state the value is written straight away. Posting is left to the
// caller.
void WriteParamNumber(TDnDataSet* record, const char* key, int value)
{
    if (StockId(*record, key) == value)
        return;
    if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
        record->Edit();
    record->SetFieldValue(QString::fromLatin1(key), cds::Value(value));
}

// A QVBoxLayout built with the panel as its parent installs itself there, which is why
// NewStockItemPanels can add to panel->layout() without testing it for null.
QFrame* NewStockPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    (new QVBoxLayout(panel))->setContentsMargins(0, 0, 0, 0);
    return panel;
}

void NewStockItemPanels(TCustomReportForm& form, const QString& materialsCaption, QFrame*& materials, TRefChoiceFrame*& materialsFrame,
                        QFrame*& goods, TRefChoiceFrame*& goodsFrame)
{
    materials = NewStockPanel(form.ctPanelMain, "ctPanelMAT");
    materialsFrame = NewStockChoiceFrame(form, materials, "ctRefChoiceFrameMAT", materialsCaption, QStringLiteral("IDMAT_"),
                                         QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), true);
    materials->layout()->addWidget(materialsFrame);
    goods = NewStockPanel(form.ctPanelMain, "ctPanelNom");
    goodsFrame = NewStockChoiceFrame(form, goods, "ctRefChoiceFrameNom", QStringLiteral("Номенклатура:"), QStringLiteral("IDNOM_"),
                                     QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), true);
    goods->layout()->addWidget(goodsFrame);
}

// Ids are given explicitly because QButtonGroup would otherwise number the buttons with negative
// ids from -2. They follow the order of the items, so reordering the captions changes what an id
// means. The button group is a child of the box and is deleted with it.
QGroupBox* NewStockRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                              QButtonGroup*& buttons)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(group);
    buttons = new QButtonGroup(group);
    int id = 0;
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, group);
        b->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(id));
        buttons->addButton(b, id++);
        row->addWidget(b);
    }
    return group;
}

QGroupBox* NewVariantGroup(QWidget* parent, QButtonGroup*& buttons)
{
    return NewStockRadioGroup(parent, "ctDBRadioGroupVariant", QStringLiteral(" Вариант отчета "),
                              {QStringLiteral("По материалам"), QStringLiteral("По номенклатуре")}, buttons);
}

QString StockPersonRange(TDnDataSet* params)
{
    const int warehouse = StockId(*params, "_IDSCLAD_");
    const int first = StockId(*params, "_IDMOL1_");
    const int last = StockId(*params, "_IDMOL2_");
    if (warehouse == 0 || (first == 0 && last == 0))
        return QString();
    // With one end given, the range is that single person: first 0 and last 7 gives "IDMOL_ = 7".
    if (first == 0 || last == 0)
        return QStringLiteral("IDMOL_ = ") + QString::number(first != 0 ? first : last);
    TStockBooks books(false);
    // The range runs over the persons' codes, so the two ids are first turned into their code
    // texts.
    const QList<int> persons = books.PersonsInRange(warehouse, books.LookupText(first, QStringLiteral("MOL"), QStringLiteral("CODE_")),
                                                    books.LookupText(last, QStringLiteral("MOL"), QStringLiteral("CODE_")));
    QStringList parts;
    for (int id : persons)
        parts << QStringLiteral("(IDMOL_ = ") + QString::number(id) + QLatin1Char(')');
    // Persons 3 and 8 give "((IDMOL_ = 3) or (IDMOL_ = 8))"; the outer brackets keep the
    // alternatives together when the text is combined with other conditions.
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The leading spaces belong to the codes: StockAccountIdList looks each one up as written, so
// trimming " 10" would search for a different text. A code that names a group, stands for the
// accounts below it.
QStringList StockSheetAccountCodes(bool goods, bool budget)
{
    if (goods)
        return budget ? QStringList{QStringLiteral("105.07"), QStringLiteral("105.27"), QStringLiteral("105.28"),
                                    QStringLiteral("105.37"), QStringLiteral("105.38")}
                      : QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"),
                                    QStringLiteral("002.02"), QStringLiteral("004")};
    if (!budget)
        return {QStringLiteral(" 10"), QStringLiteral("002.01")};
    return {QStringLiteral("105"),    QStringLiteral("108.05"), QStringLiteral("108.56"), QStringLiteral("А02.02"),
            QStringLiteral(" 02.02"), QStringLiteral("А02.03"), QStringLiteral("А07"),    QStringLiteral(" 07"),
            QStringLiteral("А08"),    QStringLiteral(" 08"),    QStringLiteral("А09"),    QStringLiteral(" 09"),
            QStringLiteral("А12"),    QStringLiteral(" 12"),    QStringLiteral("А13"),    QStringLiteral(" 13"),
            QStringLiteral("А22.02"), QStringLiteral(" 22.02"), QStringLiteral(" 24.24"), QStringLiteral(" 24.34"),
            QStringLiteral(" 25.24"), QStringLiteral(" 25.34"), QStringLiteral(" 26.24"), QStringLiteral(" 26.34")};
}

// Outside budget mode these lists equal those of StockSheetAccountCodes; in budget mode they are
// shorter selections from them.
QStringList StockCheckAccountCodes(bool goods, bool budget)
{
    if (goods)
        return budget ? QStringList{QStringLiteral("105.07")}
                      : QStringList{QStringLiteral(" 21"), QStringLiteral(" 41"), QStringLiteral(" 43"),
                                    QStringLiteral("002.02"), QStringLiteral("004")};
    return budget ? QStringList{QStringLiteral("105"), QStringLiteral("А02.02"), QStringLiteral("А02.03"), QStringLiteral("А07")}
                  : QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")};
}

// A chosen account takes precedence and the codes are then ignored. Only elements enter the list:
// a group contributes the accounts below it, not its own id. With group 5 holding account 7 and
// subgroup 6, which holds account 8, choosing 5 gives "7,8". An id reached from two roots is
// listed twice. The chart is left unfiltered and on its first record.
QString StockAccountIdList(int chosen, const QStringList& codes)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet)
        return QStringLiteral("-1");
    // The accounts below a group are found by the chart's own parent links, not through the book's
    // tree of groups: a chart whose book keeps no group levels (the budget chart) opens no such tree,
    // and a group of it would otherwise take none of its accounts.
    TDnDataSet& set = *chart->MainDataSet;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    // A filter left on the chart would hide records from both the code lookup and the walk below.
    set.SetFilter(QString());
    QList<int> roots;
    if (chosen != 0) {
        roots << chosen;
    } else {
        for (const QString& code : codes)
            if (set.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateDefault))
                roots << RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    }
    struct TRow
    {
        int Id, Parent;
        bool Group;
    };
    std::vector<TRow> chartRows;
    QMultiHash<int, int> subgroups;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const TRow row{RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_PARENT_"))),
                       !RefFlagOf(set.GetFieldValue(QStringLiteral("_ELEMENT_")))};
        chartRows.push_back(row);
        if (row.Group)
            subgroups.insert(row.Parent, row.Id);
    }
    QHash<int, bool> isGroup;
    for (const TRow& row : chartRows)
        isGroup.insert(row.Id, row.Group);
    QString list;
    for (int root : roots) {
        if (!isGroup.contains(root))
            continue;
        if (!isGroup.value(root)) {
            list += QLatin1Char(',') + QString::number(root);
            continue;
        }
        // The list grows while it is walked by index, so subgroups of any depth are reached. The
        // contains test keeps parent links that form a loop from running forever.
        QList<int> groups{root};
        for (int i = 0; i < groups.size(); ++i)
            for (int g : subgroups.values(groups.at(i)))
                if (!groups.contains(g))
                    groups << g;
        const QSet<int> within(groups.begin(), groups.end());
        for (const TRow& row : chartRows)
            if (!row.Group && within.contains(row.Parent))
                list += QLatin1Char(',') + QString::number(row.Id);
    }
    rows->First();
    if (list.startsWith(QLatin1Char(',')))
        list.remove(0, 1);
    return list.isEmpty() ? QStringLiteral("-1") : list;
}

QList<int> StockAccountIds(const QString& list)
{
    QList<int> ids;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.append(part.trimmed().toInt());
    return ids;
}

namespace {

class TFrameEnterFilter : public QObject
{
public:
    TFrameEnterFilter(QObject* parent, std::function<void()> handler) : QObject(parent), Handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            Handler();
        return QObject::eventFilter(watched, event);
    }
    std::function<void()> Handler;
};

}  // namespace

// The filter is a child of the owner and lives as long as it does, so whatever the handler
// captures must last as long too. A second call for the same frame adds another filter, and both
// handlers run. The focus event is passed on, not consumed.
void OnStockFrameEnter(QObject* owner, TRefChoiceFrame* frame, std::function<void()> handler)
{
    frame->ctDBEdit->installEventFilter(new TFrameEnterFilter(owner, std::move(handler)));
}

// Unlike WriteParamNumber this posts at once, and the frame is synchronised only after the record
// holds the 0.
void ClearChosenId(TDnDataSet* record, TRefChoiceFrame* frame, const QString& key)
{
    if (record->ctClientDataSet1->State() == cds::DataSetState::Browse)
        record->Edit();
    record->SetFieldValue(key, cds::Value(0));
    record->Post();
    frame->SyncToID(0);
}

// A chosen group of accounts puts no account condition on the cards; the caller has to check each
// card's account against the returned set. An empty set means no account was chosen, whereas a
// group without accounts returns {-1}.
QSet<int> AddStockCardConditions(TDnDataSet& cards, TDnDataSet* params, const TStockBooks& books, int chosenItem)
{
    if (const TStockBooks::TElement* item = books.Item(chosenItem); item && !item->Group)
        cards.AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(chosenItem));
    for (const char* column : {"IDURL_", "IDKBK_", "IDSCLAD_"}) {
        // The parameter record names these fields like the register but with a leading underscore:
        // "IDURL_" is read from "_IDURL_". The temporary QByteArray lives until the call has
        // returned, so the pointer stays valid.
        const int id = StockId(*params, QByteArray("_").append(column).constData());
        if (id != 0)
            cards.AddCondition(QString::fromLatin1(column) + QStringLiteral(" = ") + QString::number(id));
    }
    const int chosenAccount = StockId(*params, "_IDACC_");
    QSet<int> accounts;
    if (chosenAccount != 0) {
        const QList<int> ids = StockAccountIds(StockAccountIdList(chosenAccount, {}));
        accounts = QSet<int>(ids.begin(), ids.end());
        if (accounts.size() == 1 && accounts.contains(chosenAccount))
            cards.AddCondition(QStringLiteral("IDACC_ = ") + QString::number(chosenAccount));
    }
    // The source of finance is a text of the record: quoted by the data layer, never pasted in.
    const QString ifin = ParamText(params, QStringLiteral("_IFIN_"));
    if (!ifin.isEmpty())
        cards.AddFieldCondition(QStringLiteral("_IFIN_"), cds::Value(ifin));
    return accounts;
}

bool BeginReportRun(TCustomReportForm& form)
{
    if (form.IsDateRangeWrong())
        return false;
    form.cmdGetReportExecute();
    return form.Report && ParamRecordReady(form.ParamRecord) && form.ReportTable;
}

bool StockProgress(TCustomReportForm& form, const QString& caption, int number, int count)
{
    return ShowWalkProgress(form, caption + QStringLiteral(" - "), number, count);
}

int StockId(TDnDataSet& set, const char* key)
{
    return RefIdOf(set.GetFieldValue(QString::fromLatin1(key)));
}

double StockNumber(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

QString StockText(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
}

// Dates up to the end of 1900 count as no date; 1901-01-01 is the earliest one returned.
QDate StockDate(TDnDataSet& set, const char* key)
{
    const QDate d = set.GetFieldValue(QString::fromLatin1(key)).toDate();
    return d.isValid() && d.year() > 1900 ? d : QDate();
}

// The hash compares the pointer, not the text, so a key must be a literal or another string whose
// address and content stay put; a reused buffer would return the column of its earlier text. A
// missing column is remembered as null, so it is not searched for again on each row.
cds::Field* TReportTableWriter::FieldOf(const char* key)
{
    const auto it = FFields.constFind(key);
    if (it != FFields.constEnd())
        return *it;
    const QString name = T.FieldNameByKey(QString::fromLatin1(key));
    cds::Field* f = name.isEmpty() ? nullptr : T.ctClientDataSet1->FindField(name);
    FFields.insert(key, f);
    return f;
}

void TReportTableWriter::Set(const char* key, const cds::Value& value)
{
    cds::Field* f = FieldOf(key);
    if (!f)
        return;
    // Precision 2 gives the factor 100; lround guards against pow returning a value just under the
    // whole number. A float column with a precision outside 1 to 6 is written unrounded.
    if (f->DataType() == cds::FieldType::Float && f->precision >= 1 && f->precision <= 6) {
        f->SetValue(cds::Value(RoundByFactor(int(std::lround(std::pow(10.0, f->precision))), value.toDouble())));
        return;
    }
    if (f->DataType() == cds::FieldType::String) {
        Text(key, value.toString());
        return;
    }
    f->SetValue(value);
}

// A column of size 10 keeps the first 10 characters; a size of 0 means no limit is known and the
// text goes in whole.
void TReportTableWriter::Text(const char* key, const QString& text)
{
    cds::Field* f = FieldOf(key);
    if (f)
        f->SetValue(cds::Value(f->Size() > 0 ? text.left(f->Size()) : text));
}

bool IsClosedListArrowKey(QComboBox* combo, QObject* watched, QEvent* event)
{
    if (watched != combo || event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the test above let nothing but KeyPress through.
    auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & Qt::AltModifier) && !combo->view()->isVisible();
}

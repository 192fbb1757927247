/*
 * Lets the user pick database rows in combo boxes and converts the picks to a TRegisterChoices and
 * back. Show loads the lists and selects the stored ids, Choices reads the ids out again, and id 0
 * stands for nothing chosen. Two groups of lists depend on another box: the analytics follow the
 * cost account, the contracts follow the counterparty. They are refilled after their parent box,
 * directly by Show or through a signal when the user changes the parent.
 */
#include "service/migration/uRegisterChoicesPanel.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"

#include <QComboBox>
#include <QFormLayout>

#include <algorithm>

namespace {

// The blank first row carries id 0. For an id missing from the rows findData gives -1, which max
// turns into index 0, so a stored id whose row is gone shows as blank.
void Fill(QComboBox* box, const QList<QPair<int, QString>>& rows, int value)
{
    // Without the block, refilling a parent box would emit currentIndexChanged and refill its
    // dependent lists with nothing selected.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), 0);
    for (const auto& [id, text] : rows)
        box->addItem(text, id);
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

// A box without a current item has invalid data, which converts to 0, the same as the blank row.
int Value(const QComboBox* box)
{
    return box->currentData().toInt();
}

}  // namespace

TRegisterChoicesPanel::TRegisterChoicesPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Значения для перенесенных строк"), parent)
{
    setObjectName(QStringLiteral("ctGroupBoxRegChoices"));
    auto* form = new QFormLayout(this);
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(30);
        return box;
    };
    ctComboRegTrigger = combo("ctComboRegTrigger");
    ctComboRegCostAcc = combo("ctComboRegCostAcc");
    form->addRow(QStringLiteral("Остатки счета:"), ctComboRegTrigger);
    form->addRow(QStringLiteral("получают счет затрат:"), ctComboRegCostAcc);
    for (int i = 0; i < 3; ++i) {
        ctComboRegCostAnl[i] = combo(QStringLiteral("ctComboRegCostAnl%1").arg(i + 1).toLatin1().constData());
        form->addRow(QStringLiteral("Аналитика %1 счета затрат:").arg(i + 1), ctComboRegCostAnl[i]);
    }
    ctComboRegKagIn = combo("ctComboRegKagIn");
    ctComboRegDogIn = combo("ctComboRegDogIn");
    ctComboRegUnit = combo("ctComboRegUnit");
    form->addRow(QStringLiteral("Контрагент поступления:"), ctComboRegKagIn);
    form->addRow(QStringLiteral("Договор поступления:"), ctComboRegDogIn);
    form->addRow(QStringLiteral("Ед. изм. по умолчанию:"), ctComboRegUnit);
    // The empty braces pass three zeros, so analytics picked for the former account are not
    // carried over to the new one.
    connect(ctComboRegCostAcc, &QComboBox::currentIndexChanged, this, [this] { FillCostAnalytics({}); });
    connect(ctComboRegKagIn, &QComboBox::currentIndexChanged, this, [this] { FillContracts(0); });
}

// A negative connect or owner sets no condition. A table that is not ready or does not open gives
// an empty list, which leaves a box with just its blank row.
QList<QPair<int, QString>> TRegisterChoicesPanel::BookRows(const QString& tableKey, int connect, int owner)
{
    QList<QPair<int, QString>> rows;
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return rows;
    if (connect >= 0)
        set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), connect), true);
    if (owner >= 0)
        set.AddCondition(set.IdTerm(QStringLiteral("OWNER_"), owner));
    if (!set.Open())
        return rows;
    QList<std::pair<QString, QPair<int, QString>>> sorted;
    set.First();
    while (set.Fetch()) {
        if (MigrationText(&set, QStringLiteral("_DEL_")) == QLatin1String("1")
            || MigrationText(&set, QStringLiteral("_ELEMENT_")) == QLatin1String("0"))
            continue;
        const QString code = MigrationText(&set, QStringLiteral("_CODE_"));
        sorted.append({code, {MigrationInt(&set, QStringLiteral("_ID_")), code + QLatin1Char(' ') + MigrationText(&set, QStringLiteral("_DESCR_"))}});
    }
    // Codes compare as text, so "10" comes before "9"; rows with equal codes keep the order they
    // were fetched in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& s : sorted)
        rows << s.second;
    return rows;
}

// FillCostAnalytics and FillContracts read their parent from the box, so that box must be filled
// first. Fill blocks signals, hence the explicit calls.
void TRegisterChoicesPanel::Show(const TRegisterChoices& c)
{
    const auto accounts = BookRows(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    Fill(ctComboRegTrigger, accounts, c.TriggerAccount);
    Fill(ctComboRegCostAcc, accounts, c.CostAccount);
    FillCostAnalytics(c.CostAnalytics);
    Fill(ctComboRegKagIn, BookRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")), c.Counterparty);
    FillContracts(c.Contract);
    Fill(ctComboRegUnit,
         BookRows(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"))), c.Unit);
}

void TRegisterChoicesPanel::FillCostAnalytics(const std::array<int, 3>& values)
{
    // CostKinds works on a TRegisterChoices, so a temporary one carries the account now selected
    // in the box.
    TRegisterChoices c;
    c.CostAccount = Value(ctComboRegCostAcc);
    const auto kinds = c.CostKinds();
    for (int i = 0; i < 3; ++i) {
        QList<QPair<int, QString>> rows;
        if (kinds[i]) {
            // Enumerations share one book and are told apart by the kind's id in CONNECT_; another
            // kind has a book of its own, listed whole.
            const QString key = TUpgrade::BookKeyOfKind(kinds[i]);
            rows = key.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.")) ? BookRows(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), kinds[i])
                                                                  : BookRows(key);
        }
        Fill(ctComboRegCostAnl[i], rows, values[i]);
        ctComboRegCostAnl[i]->setEnabled(kinds[i] != 0);
    }
}

// Contracts are listed by owner. Without a counterparty the list stays empty instead of showing
// the contracts of all owners.
void TRegisterChoicesPanel::FillContracts(int value)
{
    const int counterparty = Value(ctComboRegKagIn);
    Fill(ctComboRegDogIn, counterparty ? BookRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1, counterparty) : QList<QPair<int, QString>>(),
         value);
}

// The ids come from the boxes, not from what Show was given: an id that Show did not find in its
// list is returned as 0.
TRegisterChoices TRegisterChoicesPanel::Choices() const
{
    TRegisterChoices c;
    c.TriggerAccount = Value(ctComboRegTrigger);
    c.CostAccount = Value(ctComboRegCostAcc);
    for (int i = 0; i < 3; ++i)
        c.CostAnalytics[i] = Value(ctComboRegCostAnl[i]);
    c.Counterparty = Value(ctComboRegKagIn);
    c.Contract = Value(ctComboRegDogIn);
    c.Unit = Value(ctComboRegUnit);
    return c;
}

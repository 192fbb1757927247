/*
 * Numbers the help topics of the whole rights template and guards its write with the rights check
 * shared with the access right form. The command asks for confirmation, then a pass over a
 * separate data set reads the tree, gives each coded row below the top level a unique number and
 * writes all changes in one transaction. The form's own record is not part of that set, so it is
 * refreshed afterwards. Topics of top-level groups are the input of the numbering and are not
 * changed by it.
 */
#include "windows/elementforms/uR0027RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uR0026RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QSet>

namespace {

const QString kTemplate = QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН");
const QString kTitle = QStringLiteral("Шаблон прав доступа");

// An empty text passes, but DigitsOf pads to a width of 2 or 4 and so never asks about one.
bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits of a part of the number: the text padded with "0" to its width, or zeros when it
// holds anything else.
int DigitsOf(const QString& text, int width)
{
    // Longer text keeps its leading characters: with width 4, "123456" gives 1234, "12" gives 12
    // and "12.5" gives 0 because of the point.
    const QString padded = text.left(width).rightJustified(width, QLatin1Char('0'));
    return AllDigits(padded) ? padded.toInt() : 0;
}

}  // namespace

TR0027RefForm::TR0027RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    cmdGnerateHelpCont = new QAction(QStringLiteral("cmdGnerateHelpCont"), this);
    cmdGnerateHelpCont->setObjectName(QStringLiteral("cmdGnerateHelpCont"));
    cmdGnerateHelpCont->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    cmdGnerateHelpCont->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cmdGnerateHelpCont, &QAction::triggered, this, [this] { cmdGnerateHelpContExecute(); });
    // The shortcut works only once the action belongs to a widget; with this context it answers
    // while the focus is in the form or its children.
    addAction(cmdGnerateHelpCont);
}

bool TR0027RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0027RefForm");
}

bool TR0027RefForm::CheckBeforeWrite()
{
    if (!TR0026RefForm::MayWriteRights(FReference ? FReference->MainDataSet : nullptr))
        return false;
    return TDataElementRefForm::CheckBeforeWrite();
}

// The number is the group's two digits, one digit for element or group, and four digits of the
// code. Group topic 1200000, an element and code "П-0037" give 12 * 100000 + 10000 + 37 = 1210037.
int TR0027RefForm::HelpTopicNumber(qint64 groupTopic, bool element, const QString& code)
{
    QString group = QString::number(groupTopic);
    // Dropping five digits leaves the group part: "1200000" becomes "12". A topic of five digits
    // or fewer leaves nothing and counts as group 0.
    group.chop(5);
    QString digits = code.trimmed();
    qsizetype first = 0;
    while (first < digits.size() && (digits.at(first) < QLatin1Char('0') || digits.at(first) > QLatin1Char('9')))
        ++first;
    digits = digits.mid(first);
    return DigitsOf(group, 2) * 100000 + (element ? 10000 : 0) + DigitsOf(digits, 4);
}

// Returns the count of rows with a code, including those whose number was already right, or -1
// with the reason in error, which may be null.
int TR0027RefForm::NumberHelpTopics(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    TDnDataSet set(nullptr, kTemplate, 0);
    if (!set.IsReady)
        return fail(QStringLiteral("Справочник не найден"));
    // The order decides who keeps a contested number: the row with the lower id gets it, so a
    // repeated run over the same rows gives the same result.
    set.SetOrderBy(QStringLiteral("_ID_"));
    set.SetFetchAll(true);
    if (!set.Open())
        return fail(QStringLiteral("Справочник не прочитан"));
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    const QString id = QStringLiteral("_ID_"), parent = QStringLiteral("_PARENT_"), topic = QStringLiteral("_HELPCONT_");
    // The tree and the topics of the top-level groups, which stay as they are.
    QHash<qint64, qint64> parentOf, topicOf;
    // Only top-level topics are reserved beforehand. Old numbers of lower rows are not, since
    // those rows are numbered afresh.
    QSet<qint64> used;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const qint64 row = set.GetFieldValue(id).toInt();
        const qint64 up = set.GetFieldValue(parent).toInt();
        parentOf.insert(row, up);
        topicOf.insert(row, set.GetFieldValue(topic).toInt());
        if (up == 0 && topicOf.value(row) > 0)
            used.insert(topicOf.value(row));
    }
    // Climbs the parents to the top-level row. When it gives 0, the topic lookup below also yields
    // 0 and the number starts with group 0.
    auto topOf = [&parentOf](qint64 row) {
        // A broken or looping chain has no group.
        for (int depth = 0; depth < 64; ++depth) {
            const auto up = parentOf.constFind(row);
            if (up == parentOf.cend())
                return qint64(0);
            if (up.value() == 0)
                return row;
            row = up.value();
        }
        return qint64(0);
    };
    int numbered = 0;
    rows->DisableControls();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const qint64 row = set.GetFieldValue(id).toInt();
        if (parentOf.value(row) == 0)
            continue;
        const QString code = set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        // A row without a code keeps this 0, which clears a topic it had before, and is not
        // counted.
        qint64 number = 0;
        if (!code.isEmpty()) {
            const bool element = set.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() == QLatin1String("1");
            number = HelpTopicNumber(topicOf.value(topOf(row)), element, code);
            // A taken number moves up to the next free one: when 1210037 is used, the row gets
            // 1210038.
            while (used.contains(number))
                ++number;
            used.insert(number);
            ++numbered;
        }
        if (number != topicOf.value(row)) {
            set.Edit();
            set.SetFieldValue(topic, cds::Value(number), true);
            set.Post();
        }
    }
    rows->EnableControls();
    // Every change in one transaction: a failure leaves the template as it was.
    TDnDataContext* ctx = DnDataContext();
    // True only if the transaction was started here. Otherwise a failure is just marked, and
    // finishing is left to whoever opened it.
    bool own = false;
    try {
        own = ctx && ctx->StartTransaction();
        bool ok = set.ApplyUpdates();
        if (!ok && ctx)
            ctx->MarkTransactionFailed();
        // FinishTransaction stands first so that it runs even when ok is already false; the other
        // order would skip it and leave the transaction open.
        if (own)
            ok = ctx->FinishTransaction() && ok;
        return ok ? numbered : fail(QStringLiteral("Ошибка записи информации!"));
    } catch (const std::exception& e) {
        if (ctx)
            ctx->MarkTransactionFailed();
        if (own)
            ctx->FinishTransaction();
        return fail(QString::fromUtf8(e.what()));
    }
}

// The rights are tested here because the numbering writes by itself and never passes
// CheckBeforeWrite. Refusal, a declined question and a failure all return -1.
int TR0027RefForm::cmdGnerateHelpContExecute()
{
    if (!UserHasFullRights()) {
        ShowMessageBox(TR0026RefForm::NoRightsText(), QStringLiteral("Контроль данных"), MB_ICONERROR);
        return -1;
    }
    if (ShowMessageBox(QStringLiteral("Пронумеровать контексты помощи всего шаблона прав доступа?"), kTitle, MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return -1;
    QString error;
    const int numbered = NumberHelpTopics(&error);
    if (numbered < 0) {
        ShowMessageBox(QStringLiteral("Контексты помощи не пронумерованы, шаблон не изменен:\n") + error, kTitle, MB_ICONERROR);
        return -1;
    }
    // The record on the screen shows its new number (a write keeps it).
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // An id of 0 means there is no stored row to read back, so the refresh is skipped.
    const qint64 row = set ? RecordValue(set, QStringLiteral("_ID_")).toInt() : 0;
    if (row != 0) {
        TDnDataSet fresh(nullptr, kTemplate, 0);
        fresh.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(row));
        if (fresh.IsReady && fresh.Open() && !fresh.ctClientDataSet1->Eof()) {
            const cds::Value number = fresh.GetFieldValue(QStringLiteral("_HELPCONT_"));
            // The flag is put back so that showing a number already stored does not count as a
            // user's edit, while edits made earlier still do.
            const bool wasModified = FIsModified;
            ChangeRecord([&number](TDnDataSet* record) {
                record->Edit();
                record->SetFieldValue(QStringLiteral("_HELPCONT_"), number, true);
                record->Post();
            });
            FIsModified = wasModified;
        }
    }
    ShowMessageBox(QStringLiteral("Контексты помощи пронумерованы: %1.").arg(numbered), kTitle, MB_ICONINFORMATION);
    return numbered;
}

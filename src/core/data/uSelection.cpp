/*
 * Puts together the condition that limits which rows a data set shows and turns it into a SELECT
 * statement or a client filter. Prepare extends state.Condition in place, step by step; the order
 * matters, because later steps search the text for column names that earlier ones may have added.
 * BindTerms works on a finished statement and swaps known literal terms, such as the owner's term
 * Prepare reports, for parameter markers, so those literals must appear in it letter for letter.
 */
#include "core/data/uSelection.h"

#include <QStringList>

#include "core/util/uDates.h"

namespace Selection {

static bool SelectionIsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// "(" + condition + tail when the condition is not blank.
static void SelectionWrap(QString& condition, const QString& tail)
{
    // Without the parentheses an OR in the condition would bind weaker than the AND that follows:
    // A=1 or B=2 has to become (A=1 or B=2) and ... for the new term to limit both branches.
    if (!SelectionIsBlank(condition))
        condition = QLatin1Char('(') + condition + tail;
}

static bool SelectionStartsWithAny(const QString& key, const QStringList& prefixes)
{
    for (const QString& p : prefixes)
        if (key.startsWith(p))
            return true;
    return false;
}

static QString SelectionFlagTerm(const QString& column, const QString& value)
{
    return QStringLiteral("(") + column + QStringLiteral("='") + value + QStringLiteral("')");
}

static void SelectionAppendTerm(QString& condition, const QString& term)
{
    SelectionWrap(condition, QStringLiteral(") and "));
    condition += term;
}

static void SelectionAppendDateTerm(QString& condition, const QString& op, const QDate& date)
{
    const QString term = QStringLiteral("(docdate_ ") + op + QStringLiteral(" \"")
                         + FormatShortDate(date) + QStringLiteral("\")");
    SelectionWrap(condition, QStringLiteral(") "));
    if (!SelectionIsBlank(condition))
        condition += QStringLiteral(" and ") + term;
    else
        condition = term;
}

QString ModeFlag(const QString& key, bool budgetMode)
{
    static const QStringList operationKeys = {
        QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"),
        QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА")};
    static const QStringList entryBookKeys = {
        QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ"), QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"),
        QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"),
        QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"),
        QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ")};
    if (operationKeys.contains(key))
        return budgetMode ? QStringLiteral("1") : QStringLiteral("0");
    if (entryBookKeys.contains(key))
        return budgetMode ? QStringLiteral("0") : QStringLiteral("1");
    return QString();
}

TSelectionResult Prepare(TSelectionState& state, const TSelectionEnv& env)
{
    // A reference: the terms added below stay in the caller's state, and a second run on the same
    // state would add them once more.
    QString& c = state.Condition;
    const QString key = state.TableKey;
    const QString upperKey = key.toUpper();
    TBoundTerm connectTerm;

    // 1. Rows of one header or book.
    static const QStringList connectPrefixes = {
        QStringLiteral("СПРАВОЧНИК."), QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
        QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), QStringLiteral("ДОКУМЕНТ."),
        QStringLiteral("ДОК.ТАБЛИЦА"), QStringLiteral("ДОК.ДОП."),
        QStringLiteral("ДОК.ДОПДОП."), QStringLiteral("ДОК.ДОПДП.")};
    static const QStringList connectKeys = {
        QStringLiteral("РЕГИСТР.ПРИКАЗЫ_ПО_КАДРАМ"), QStringLiteral("РЕГИСТР.ТАБЕЛЬ_УЧЕТА_РВ"),
        QStringLiteral("РЕГИСТР.РАСЧЕТНЫЕ_ЛИСТКИ"), QStringLiteral("РЕГИСТР.ПЛАТЕЖИ_НДФЛ"),
        QStringLiteral("РЕГИСТР.ПЛАТЕЖИ_СТВЗ"), QStringLiteral("РЕГИСТР.ПОСТОЯННЫЕ_НАЧ_УДЕР")};
    if (state.ConnectId != -1
        && (SelectionStartsWithAny(upperKey, connectPrefixes) || connectKeys.contains(upperKey))) {
        // A condition that names an ID_ column stays in front of the owner's term; otherwise the
        // owner comes first, so NAME_='A' with owner 5 gives (connect_ = 5) and (NAME_='A').
        SelectionWrap(c, QStringLiteral(") "));
        const QString term = QStringLiteral("(connect_ = ") + QString::number(state.ConnectId)
                             + QLatin1Char(')');
        // The literal is the same string that goes into the condition, blanks included, since
        // BindTerms finds it by exact comparison.
        connectTerm = {term, QStringLiteral("(connect_ = ?)"), cds::Value(qint64(state.ConnectId))};
        if (SelectionIsBlank(c))
            c = term;
        else if (c.contains(QLatin1String("ID_")))
            c += QStringLiteral(" and ") + term;
        else
            c = term + QStringLiteral(" and ") + c;
    }

    // 2. Operations of the current mode; 3. entry books of the current mode (their flag is
    // stored the other way round).
    const QString modeFlag = ModeFlag(key, env.BudgetMode);
    // The test is a plain search for the capitals ID_, so a longer name that contains them counts
    // too; such a condition gets no mode flag.
    if (!c.contains(QLatin1String("ID_")) && env.Restrictions && !modeFlag.isEmpty())
        SelectionAppendTerm(c, SelectionFlagTerm(QStringLiteral("ISBUDJET_"), modeFlag));

    // 4. The chart-of-accounts snapshot holds accounts of every kind.
    if (!c.contains(QLatin1String("ID_")) && key.startsWith(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"))
        && state.StorageKind == QLatin1String("CDS") && env.Restrictions) {
        SelectionAppendTerm(c, SelectionFlagTerm(QStringLiteral("NOUSE_"), QStringLiteral("0")));
        // The first option set wins, and with none set only NOUSE_ limits the accounts. In budget
        // mode with IsBT set, an empty condition becomes ((NOUSE_='0')) and (ISNOBT_='0').
        if (env.BudgetMode) {
            QString column;
            if (env.IsBT == QLatin1String("1"))
                column = QStringLiteral("ISNOBT_");
            else if (env.IsBU == QLatin1String("1"))
                column = QStringLiteral("ISNOBU_");
            else if (env.IsAU == QLatin1String("1"))
                column = QStringLiteral("ISNOAVT_");
            if (!column.isEmpty())
                SelectionAppendTerm(c, SelectionFlagTerm(column, QStringLiteral("0")));
        }
    }

    // 5. The user's journal period.
    if (env.Restrictions) {
        // Taken after the steps above, so an owner's term shows up here as CONNECT_ and keeps the
        // period off the ЖУРНАЛ.ПРОВОДКИ books. The free flag is settled before the first bound is
        // added; otherwise the docdate_ which that bound brings in would keep the second one out.
        const QString upper = c.toUpper();
        bool free = true;
        for (const char* word : {"ID_", "DOCDATE_", "SFDATE_", "IDCODE_", "IDKAG_", "IDDOG_"})
            if (upper.contains(QLatin1String(word)))
                free = false;
        const bool journal = key.startsWith(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"))
                             || (key.startsWith(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"))
                                 && !upper.contains(QLatin1String("CONNECT_")));
        if (free && journal) {
            if (!::IsZeroDate(env.BeginDate))
                SelectionAppendDateTerm(c, QStringLiteral(">="), env.BeginDate);
            if (!::IsZeroDate(env.EndDate))
                SelectionAppendDateTerm(c, QStringLiteral("<="), env.EndDate);
        }
    }

    // 6. Rows of the current user.
    if (env.Restrictions && state.PerUser && env.UserId != 0) {
        const QString term = QStringLiteral("(IDUSER_ = ") + QString::number(env.UserId)
                             + QLatin1Char(')');
        c = SelectionIsBlank(c) ? term : QLatin1Char('(') + c + QStringLiteral(")and") + term;
    }

    // 7. The aggregate's own condition.
    if (!SelectionIsBlank(state.AggregateCondition)) {
        // This step does not look at Restrictions: the aggregate's condition applies even when the
        // automatic ones are switched off.
        SelectionWrap(c, QStringLiteral(") "));
        if (!SelectionIsBlank(c))
            c += QStringLiteral(" and ");
        c += state.AggregateCondition;
    }

    // 8. Statement or filter.
    TSelectionResult r;
    r.ConnectTerm = connectTerm;
    if (state.StorageKind == QLatin1String("CDS")) {
        // With both present the filter reads (condition) and (stored filter); with one of them it
        // holds that one alone, and with neither Filtered stays false.
        QString filter = c;
        if (!SelectionIsBlank(c) && !SelectionIsBlank(state.Filter))
            filter = QLatin1Char('(') + filter + QStringLiteral(") and ");
        if (!SelectionIsBlank(state.Filter))
            filter += QLatin1Char('(') + state.Filter + QLatin1Char(')');
        r.ClientFilter = filter;
        r.Filtered = !SelectionIsBlank(filter);
    } else {
        // The stored filter does not enter the statement; for database storage ClientFilter
        // returns it separately.
        r.Statement = QStringLiteral("SELECT ") + state.FieldList + QStringLiteral(" FROM ")
                      + state.TableName;
        if (!SelectionIsBlank(c))
            r.Statement += QStringLiteral(" WHERE ") + c;
        if (!SelectionIsBlank(state.GroupColumns))
            r.Statement += QStringLiteral(" GROUP BY ") + state.GroupColumns;
        if (!SelectionIsBlank(state.OrderColumns))
            r.Statement += QStringLiteral(" ORDER BY ") + state.OrderColumns;
    }
    return r;
}

QString ClientFilter(const TSelectionState& state, const QString& joiner)
{
    if (state.StorageKind != QLatin1String("CDS"))
        return state.Filter;
    QString filter = state.Condition;
    if (!SelectionIsBlank(state.Condition) && !SelectionIsBlank(state.Filter))
        filter += joiner.trimmed();
    if (!SelectionIsBlank(state.Filter))
        filter += QLatin1Char('(') + state.Filter + QLatin1Char(')');
    return filter;
}

QString BindTerms(const QString& statement, const std::vector<TBoundTerm>& terms, std::vector<cds::Value>* params,
                  std::vector<TBoundTerm>* used)
{
    // Both outputs are emptied first, so they hold nothing of an earlier call when no term is
    // found.
    params->clear();
    if (used)
        used->clear();
    if (terms.empty())
        return statement;
    std::vector<bool> occurs(terms.size(), false);
    QString out;
    // Texts stand between single quotes, or double quotes in dialect 1; a doubled quote inside
    // ends and starts the text again.
    QChar quote;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar ch = statement.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        if (ch != QLatin1Char('('))
            continue;
        // Literals are compared only at an opening parenthesis, so each has to begin with one. The
        // closing parenthesis is compared as well: (connect_ = 5) does not match at (connect_ =
        // 55).
        for (size_t t = 0; t < terms.size(); ++t) {
            const TBoundTerm& term = terms[t];
            if (!QStringView(statement).mid(i).startsWith(term.Literal))
                continue;
            out += QStringView(statement).mid(copied, i - copied);
            out += term.Bound;
            params->push_back(term.Value);
            occurs[t] = true;
            // `copied` marks how far the statement has been taken over, and stepping i back by one
            // lets the loop go on right behind the literal. A term found twice gives two values,
            // one for each marker, but stands once in *used.
            copied = i + term.Literal.size();
            i = copied - 1;
            break;
        }
    }
    if (params->empty())
        return statement;
    out += QStringView(statement).mid(copied);
    if (used)
        for (size_t t = 0; t < terms.size(); ++t)
            if (occurs[t])
                used->push_back(terms[t]);
    return out;
}

QString AppendCondition(const QString& condition, const QString& text, const QString& joiner)
{
    if (text.isEmpty())
        return condition;
    QString c = condition;
    // Only the appended text gets parentheses: A=1 joined by and with B=2 or C=3 gives A=1 and
    // (B=2 or C=3). A condition with an OR of its own has to come in parentheses already.
    if (!SelectionIsBlank(c))
        c += QLatin1Char(' ') + joiner + QLatin1Char(' ');
    return c + QLatin1Char('(') + text + QLatin1Char(')');
}

} // namespace Selection

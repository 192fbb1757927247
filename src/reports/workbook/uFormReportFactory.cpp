/*
 * Turns a report's handler key into a form class and runs the creator registered for that class.
 * The list of codes is the single source: the handler keys are built from it in the same order, so
 * a key's position finds its code, and the class names given to FTable are derived from it too.
 * CreateReportForm goes from key to class to creator, turns to FallbackCreator when none is
 * registered, and runs the creator inside CreateFormGuarded.
 */
#include "reports/workbook/uFormReportFactory.h"

#include "reports/workbook/uDNReportCustom.h"

namespace uFormReportFactory {

// The four-digit handler codes that have a parameter form.
const QStringList& Codes()
{
    // A code added here gets its handler key and its form class with no further table to edit.
    static const QStringList codes = {
        // ledger reports
        QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004"),
        QStringLiteral("0005"), QStringLiteral("0006"), QStringLiteral("0011"), QStringLiteral("0012"),
        QStringLiteral("0013"), QStringLiteral("0014"), QStringLiteral("0015"), QStringLiteral("0016"),
        QStringLiteral("0017"), QStringLiteral("0018"), QStringLiteral("0019"), QStringLiteral("0020"),
        QStringLiteral("0021"), QStringLiteral("0040"),
        // stock and fixed-asset reports
        QStringLiteral("0030"), QStringLiteral("0031"), QStringLiteral("0032"), QStringLiteral("0033"),
        QStringLiteral("0035"), QStringLiteral("0036"), QStringLiteral("0037"), QStringLiteral("0038"),
        QStringLiteral("0050"), QStringLiteral("0060"), QStringLiteral("0061"), QStringLiteral("0062"),
        QStringLiteral("0063"), QStringLiteral("0064"), QStringLiteral("0065"), QStringLiteral("0066"),
        QStringLiteral("0067"), QStringLiteral("0068"),
        // budget, tax-register and consolidated reports
        QStringLiteral("0041"), QStringLiteral("0042"), QStringLiteral("0051"), QStringLiteral("0052"),
        QStringLiteral("0053"), QStringLiteral("0054"), QStringLiteral("0055"), QStringLiteral("0070"),
        QStringLiteral("0071"), QStringLiteral("0080"), QStringLiteral("0081"), QStringLiteral("7001"),
        QStringLiteral("7002"), QStringLiteral("7003"), QStringLiteral("7004"), QStringLiteral("8000"),
        QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("9004"), QStringLiteral("9005"),
        QStringLiteral("9006"), QStringLiteral("9007"), QStringLiteral("9062"), QStringLiteral("9063"),
        QStringLiteral("9064"), QStringLiteral("9065"), QStringLiteral("9072"), QStringLiteral("9073"),
        QStringLiteral("9999")};
    return codes;
}

// Codes below 7001 are shifted by 2000 and the others keep their number: "0001" gives
// TR2001RepForm, "0081" gives TR2081RepForm and "9062" gives TR9062RepForm.
QString ClassOfCode(const QString& code)
{
    const int n = code.toInt();
    // These two codes share one form class, which is why the constructor filters out repeated
    // names.
    if (n == 9001 || n == 9002)
        return QStringLiteral("TR9000RepForm");
    return QStringLiteral("TR") + QString::number(n < 7001 ? 2000 + n : n) + QStringLiteral("RepForm");
}

} // namespace uFormReportFactory

using namespace uFormReportFactory;

const QStringList& TFormReportFactory::HandlerKeys()
{
    // Built once, one key for each code: "0040" becomes etREPH0040RepForm.
    static const QStringList keys = [] {
        QStringList k;
        for (const QString& code : Codes())
            k << QStringLiteral("etREPH") + code + QStringLiteral("RepForm");
        return k;
    }();
    return keys;
}

QString TFormReportFactory::ClassOfKey(const QString& key)
{
    // The index is valid in Codes() as well, because the keys are made from it one for one.
    const int i = HandlerKeys().indexOf(key);   // exact and case-sensitive
    return i < 0 ? QString() : ClassOfCode(Codes().at(i));
}

// Gives FTable the class names in the order of the codes, each name once.
TFormReportFactory::TFormReportFactory()
    : FTable([] {
          QStringList classes;
          for (const QString& code : Codes())
              if (!classes.contains(ClassOfCode(code)))
                  classes << ClassOfCode(code);
          return classes;
      }())
{
}

TMDIFormCreator TFormReportFactory::Register(const QString& className, TMDIFormCreator creator)
{
    return FTable.Register(className, std::move(creator));
}

bool TFormReportFactory::IsRegistered(const QString& className) const
{
    return FTable.IsRegistered(className);
}

QWidget* TFormReportFactory::CreateReportForm(const QString& key, TDNReportCustom* report, int imageIndex,
                                              const QString& caption)
{
    const QString className = ClassOfKey(key);
    // The exception is thrown inside CreateFormGuarded, so an unknown key takes the same way out
    // as a creator that throws.
    if (className.isEmpty()) {
        const QString message = QStringLiteral("TFormReportFactory.CreateReportForm [") + key + QStringLiteral("] ")
                                + QStringLiteral(": не определен класс для инстанцирования формы элемента")
                                + QStringLiteral(" (uFormReportFactory, line 123)");
        return CreateFormGuarded([&]() -> QWidget* { throw EAssertionFailed(message); });
    }
    TMDIFormCreator creator = FTable.CreatorOf(className);
    // FallbackCreator may be unset, needs a report to build from, and may itself return an empty
    // creator, which the next check catches.
    if (!creator && FallbackCreator && report)
        creator = FallbackCreator(report);
    if (!creator) {
        // The user sees the caption, or without one the report's key, or the handler key when
        // there is no report either.
        ShowObjectNotAvailable(caption.isEmpty() ? (report ? report->ReportKey : key) : caption);
        return nullptr;
    }
    TMDIFormParams params;
    // The report may be null: the form then gets no owner and an empty window name.
    params.Owner = report;
    params.Caption = caption;
    params.ImageIndex = imageIndex;
    params.WindowName = report ? report->WindowName : QString();
    params.Tag = 0;
    return CreateFormGuarded([&] { return creator(params); });
}

TFormReportFactory& FormReportFactory()
{
    // Made on the first call, so registrations that run while the program loads find it ready
    // whatever their order.
    static TFormReportFactory factory;
    return factory;
}

/*
 * Holds the two replaceable hooks through which reference books reach the running program, the
 * services object and the window factory. Each setter swaps in a new value and hands back the old
 * one, so a caller can restore it later. While no services are installed, requests go to a
 * built-in default object.
 */
#include "core/references/uReferenceServices.h"

namespace uReferenceServices {

TReferenceServices& DefaultServices()
{
    static TReferenceServices services;
    return services;
}

TReferenceServices* gServices = nullptr;

TReferenceFormFactory& FormFactory()
{
    static TReferenceFormFactory factory;
    return factory;
}

} // namespace uReferenceServices

QString TReferenceServices::ChooseValueFromList(const QStringList& lines, const QString& caption)
{
    Q_UNUSED(caption);
    // Without a chooser only a single line can be taken.
    if (lines.size() != 1)
        return {};
    const QString& line = lines.first();
    // Only the first equals sign divides text from value: "a=b=c" gives "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

double TReferenceServices::ItemPrice(TDnDataSet* item, int priceTypeId, int currencyId, double rate, bool withVat,
                                     double vatRate, double cost, bool useCost)
{
    Q_UNUSED(item); Q_UNUSED(priceTypeId); Q_UNUSED(currencyId); Q_UNUSED(rate);
    Q_UNUSED(withVat); Q_UNUSED(vatRate); Q_UNUSED(cost); Q_UNUSED(useCost);
    return 0;
}

TReferenceServices* ReferenceServices()
{
    return uReferenceServices::gServices ? uReferenceServices::gServices : &uReferenceServices::DefaultServices();
}

TReferenceServices* SetReferenceServices(TReferenceServices* services)
{
    // Null here means the default was in use. Nothing in this unit deletes an installed object, so
    // it must outlive its use.
    TReferenceServices* previous = uReferenceServices::gServices;
    uReferenceServices::gServices = services;
    return previous;
}

TReferenceFormFactory SetReferenceFormFactory(TReferenceFormFactory factory)
{
    TReferenceFormFactory previous = std::move(uReferenceServices::FormFactory());
    uReferenceServices::FormFactory() = std::move(factory);
    return previous;
}

const TReferenceFormFactory& ReferenceFormFactory()
{
    return uReferenceServices::FormFactory();
}

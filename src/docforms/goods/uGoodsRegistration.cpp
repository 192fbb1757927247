#include "docforms/goods/uGoodsRegistration.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/goods/uD1301DocForm.h"

void RegisterGoodsForms()
{
    // The goods document form: receipts, disposals and bills of goods, materials and fixed assets.
    RegisterDocumentFormClass<TD1301DocForm>(QStringLiteral("TD1301DocForm"));
}

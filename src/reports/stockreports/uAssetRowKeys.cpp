/*
 * Builds the six grouping values of a fixed-asset card and writes a finished row key into the
 * report table. AssetCardKeys takes the account and asset from the card and the rest of the
 * placement from its state. WriteAssetRowKey works on the key of a finished row, in which 0 marks
 * a level that is not part of the row, and looks up the codes and names in the same books.
 */
#include "reports/stockreports/uAssetRowKeys.h"

#include "reports/stockreports/uStockFormControls.h"

TAssetCardKeys AssetCardKeys(const TAssetBooks& books, const TAssetCard& card, const TAssetCardState& state, bool okofByGroup)
{
    TAssetCardKeys k;
    k.Account = card.Account;
    k.Kbk = state.Kbk;
    const TAssetBooks::TAsset* asset = books.Asset(card.Asset);
    k.Okof = asset ? asset->Okof : 0;
    // Assets without a classifier code get -1 and so a group of their own, because 0 in a row key
    // already means that the level is left out.
    if (k.Okof == 0)
        k.Okof = -1;
    else if (okofByGroup)
        k.Okof = books.RootOkofGroup(k.Okof);
    k.Department = state.Department;
    k.Person = state.Person;
    k.Asset = card.Asset;
    return k;
}

const TAssetBooks::TAsset* WriteAssetRowKey(TReportTableWriter& writer, const TAssetBooks& books, const TAssetRowKey& key,
                                            const QString& unknown, const QString& noNumber)
{
    const auto& [account, kbk, okof, department, person, asset] = key;
    writer.Set("_IDACC_", cds::Value(account));
    writer.Set("_IDKBK_", cds::Value(kbk));
    writer.Set("_IDOKOF_", cds::Value(okof));
    writer.Set("_IDSCLAD_", cds::Value(department));
    writer.Set("_IDMOL_", cds::Value(person));
    writer.Set("_IDNOM_", cds::Value(asset));
    if (account != 0)
        writer.Text("_CODEACC_", books.AccountCode(account, unknown));
    if (kbk != 0)
        writer.Text("_CODEKBK_", books.KbkCode(kbk, unknown));
    if (okof != 0)
        writer.Text("_CODEOKOF_", books.OkofCode(okof));
    if (department != 0)
        writer.Text("_CODESCLAD_", books.DepartmentName(department, unknown));
    if (person != 0)
        writer.Text("_CODEMOL_", books.PersonName(person, unknown));
    // An asset id the books lack still stands in _IDNOM_, but its name and inventory number are
    // not written and the caller gets null.
    const TAssetBooks::TAsset* a = asset != 0 ? books.Asset(asset) : nullptr;
    if (a) {
        writer.Text("_CODENOM_", a->Descr);
        writer.Text("_INVNOM_", a->Code.isEmpty() ? noNumber : a->Code);
    }
    return a;
}

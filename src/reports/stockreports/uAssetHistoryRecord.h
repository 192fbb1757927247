#pragma once
// One record of a fixed-asset card's dated history ("РЕГИСТР.ОС_ОБОРОТЫ"): the card's state from a
// dated moment on, as the stock card and the fixed-asset statements read it.

#include <QDate>
#include <QString>

struct TAssetHistoryRecord
{
    QDate Date;                       // DOCDATE_
    QString State;                    // CONDITION_: "5" disposed, "7" off balance
    QDate OffBalanceDate;             // DOCDATE7_
    double Quantity = 0;              // ECOL_
    double BookValue = 0;             // SUMBS_
    double Depreciation = 0;          // SUMAM_
    int Department = 0;               // IDSCLAD_
    int Person = 0;                   // IDMOL_
    bool InternalTransfer = false;    // ISVNPER_ is "1"
    bool DepreciationDocument = false;// the record's operation belongs to a depreciation document
    QString Time;                     // DOCTIME_
    int Id = 0;                       // ID_
    double UnitValue = 0;             // SUMSE_
    QString DocNum;                   // DOCNUM_
    int Operation = 0;                // IDHOPER_
    int Document = 0;                 // IDDOC_
};

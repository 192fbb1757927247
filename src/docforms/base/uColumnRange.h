#pragma once
// The range of a decimal column: the data set allows its field the numbers between the bounds the
// dictionary's width and decimals give (and refuses others by an error). A number typed beyond
// them is refused at the edit with the stored value kept.

#include <QString>

#include <functional>

class QLineEdit;
class TDnDataSet;

namespace ColumnRange {

// The bounds the data set allows the column's field; false when it sets none.
bool Bounds(TDnDataSet* set, const QString& key, double& low, double& high);
// Empty when the number is within the column's bounds (or it has none); otherwise the refusal:
// "Число вне допустимого диапазона: "<typed>" (не более <high>)!" ("не менее <low>" below).
QString Refusal(TDnDataSet* set, const QString& key, const QString& typed, double value);

// True when the edit is unchanged, its text is not a number (the edit's own check refuses it) or
// the number is within the column's bounds. Otherwise says so ("Контроль документа"), leaves the
// edit unmodified, runs showStored (the form shows the stored values again) and returns false.
bool Accept(QLineEdit* edit, TDnDataSet* set, const QString& key, const std::function<void()>& showStored);

}  // namespace ColumnRange

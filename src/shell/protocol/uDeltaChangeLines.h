#pragma once
// The lines a protocol entry gives for the unsaved changes of a grid's data set: one line per
// changed value, "ID_=<id>: <column> <old> -> <new>". A changed row lists the columns it changed;
// an inserted or deleted row lists every column whose old and new texts differ.

#include <QStringList>

class TDnDataSet;

QStringList DeltaChangeLines(TDnDataSet* set);

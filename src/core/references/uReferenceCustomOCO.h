#pragma once
// The step of the reference-book class chain between the plain book and the book by kind.

#include "core/references/uReferenceCustom.h"

class TReferenceCustomOCO : public TReferenceCustom
{
    Q_OBJECT
public:
    using TReferenceCustom::TReferenceCustom;
};

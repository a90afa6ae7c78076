/*
 * Steps the parameter and attribute cursors: First sets the position to 1, passing over the
 * frequency in entry 0, and Next then yields entries 2 and 3, followed by null without moving
 * further.
 */
#include "charts/MarkerModel.h"

#include "platform/Utf8.h"

namespace zl {

void TscMarkerParam::SetUnit(const char* unit) { unit_ = Utf8Left(unit ? unit : "", kUnitLength); }

I_scMarkerParam* TscMarker::GetFirstParam()
{
    position_ = 1;
    return &params_[1];
}

I_scMarkerParam* TscMarker::GetNextParam()
{
    if (position_ >= kParamCount - 1)
        return nullptr;
    return &params_[++position_];
}

I_scParamAttrs* TscParamAttrsStore::GetFirstAttrs()
{
    position_ = 1;
    return &attrs_[1];
}

I_scParamAttrs* TscParamAttrsStore::GetNextAttrs()
{
    if (position_ >= TscMarker::kParamCount - 1)
        return nullptr;
    return &attrs_[++position_];
}

} // namespace zl

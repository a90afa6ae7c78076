/*
 * Words a refused calibration as one sentence, picked by its reason and the requested language.
 */
#include "calibration/CalRefusal.h"

#include "platform/NumberText.h"

namespace zl {

std::string CalRefusalText(const CalRefusal& refusal, bool english)
{
    // Answered before the frequency is formatted, because this reason belongs to no single point.
    if (refusal.reason == CalRefusal::Reason::MixedSweeps)
        return english ? "Calibration not applied: the standards were measured over different sweeps"
                       : "Калибровка не применена: меры измерены в разных развёртках";
    const std::string at = FormatFloatDecimals(refusal.frequency, 0, 6) + (english ? " MHz" : " МГц");
    if (refusal.reason == CalRefusal::Reason::NotFinite)
        return english ? "Calibration not applied: the error terms are not finite at " + at
                       : "Калибровка не применена: коэффициенты ошибок не конечны на частоте " + at;
    // Reached by elimination for Alike, so a new reason needs its own branch above or it would get
    // this text.
    return english ? "Calibration not applied: the standards cannot be told apart at " + at
                   : "Калибровка не применена: меры неразличимы на частоте " + at;
}

} // namespace zl

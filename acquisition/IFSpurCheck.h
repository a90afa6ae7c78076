#pragma once

#include "acquisition/NeedleParams.h"

namespace zl {

// Spur test 4 on the pair of plans of one point (loop frequencies in MHz):
// true when a mixing product of the signal loops and one of the heterodyne
// loops lie one IF apart, so that it would fall into the receiver. The wanted
// pair, the two outputs, is not counted.
bool IFSpurCheck(const TNeedleParams& needles, double wbs, double nbs, double wbh, double nbh);

} // namespace zl

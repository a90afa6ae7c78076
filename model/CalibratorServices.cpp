/*
 * Defines the shared calibrator pointer, null until start-up installs one.
 */
#include "model/CalibratorServices.h"

namespace zl {

ICalibratorServices* CalibratorServices = nullptr;

} // namespace zl

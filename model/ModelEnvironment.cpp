/*
 * Holds the installed environment pointer and answers with 50 ohm and English while it is null.
 */
#include "model/ModelEnvironment.h"

namespace zl {

IModelEnvironment* ModelEnvironment = nullptr;

double ModelSystemZ0() { return ModelEnvironment ? ModelEnvironment->SystemZ0() : 50.0; }

bool ModelUsesEnglish() { return !ModelEnvironment || ModelEnvironment->UseEnglish(); }

} // namespace zl

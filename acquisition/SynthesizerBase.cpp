/*
 * Defines the global pointer to the shared frequency plan tables.
 */
#include "acquisition/SynthesizerBase.h"

namespace zl {

TSynthesizerBase* SynthesizerBase = nullptr;

} // namespace zl

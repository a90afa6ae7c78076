#include "display/LangModule.h"

#include "platform/Folders.h"

namespace zl {

TLangModule* LangModule = nullptr;

std::string TLangModule::RegistryKey() { return "\\Software\\" + ExecutableBaseName(); }

} // namespace zl

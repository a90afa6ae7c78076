/*
 * Wraps one dlopen handle that Load fills and the destructor closes, after which pointers got from
 * Symbol must not be used.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace zl {

DynamicLibrary::~DynamicLibrary()
{
    if (handle_)
        dlclose(handle_);
}

bool DynamicLibrary::Load(const std::string& name)
{
    // A second Load keeps the first library, even when given another name.
    if (handle_)
        return true;
    error_.clear();
    // A relative path would be looked up from the working folder.
    if (name.empty() || (name.find('/') != std::string::npos && name.front() != '/')) {
        error_ = "not a library name or absolute path: " + name;
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + name;
        return false;
    }
    return true;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace zl

#pragma once

#include <string>

namespace zl {

// A shared library loaded at run time (dlopen), kept until the object dies.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // A bare name goes through the system's search path; a name with '/' must
    // be an absolute path. False when it cannot be loaded (Error says why).
    bool Load(const std::string& name);
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The exported symbol, or null.
    void* Symbol(const char* name) const;
    // The exported function of type F, or null.
    template <typename F>
    F* Find(const char* name) const
    {
        return reinterpret_cast<F*>(Symbol(name));
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace zl

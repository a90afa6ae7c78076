#pragma once

#include <fstream>
#include <malloc.h>
#include <string>

namespace zl::bench {

// The process's resident memory at its highest while the object lives, over
// what it held when it was made. The kernel's high-water mark is reset at
// the start; freed heap is handed back first, so that memory an earlier
// step left free cannot hide what this one takes. Negative when the kernel
// lets no mark be reset.
class PeakMemory {
public:
    PeakMemory()
    {
        ::malloc_trim(0);
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        resettable_ = static_cast<bool>(clear);
        before_ = StatusKilobytes("VmRSS:");
    }

    double PeakBytes() const
    {
        if (!resettable_)
            return -1.0;
        return (StatusKilobytes("VmHWM:") - before_) * 1024.0;
    }

private:
    static double StatusKilobytes(const std::string& field)
    {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == field) {
                double kilobytes = 0;
                status >> kilobytes;
                return kilobytes;
            }
        return 0;
    }

    bool resettable_ = false;
    double before_ = 0;
};

} // namespace zl::bench

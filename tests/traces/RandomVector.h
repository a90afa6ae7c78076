#pragma once

#include "model/Complex.h"

#include <random>
#include <vector>

namespace zl::test {

// n complex values with parts uniform in -1..1, the same for the same seed.
inline std::vector<TComplex> RandomVector(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<TComplex> v(n);
    for (TComplex& z : v)
        z = TComplex(dist(gen), dist(gen));
    return v;
}

} // namespace zl::test

#pragma once

#include "model/Complex.h"
#include "model/FixtParam.h"
#include "model/TwoPort.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zl {

class TRange;

// A network with its file as it was when read (the name as given, the
// modification time and size): every applied set reads the files it names,
// and one that names an unchanged file again keeps the network instead.
struct TFixtNetworkFile : TFixtParam {
    std::string fileName;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
};

// Reads `fileName` (FixtureFilePath completes it); null for an empty name or
// a file without a usable network, TouchstoneError for a file the reader
// refuses, FileError for one it cannot read (FileTooLargeError past its
// bound). `previous` is kept when it was read from the same name and the
// file has not changed since.
std::shared_ptr<const TFixtNetworkFile> ReadFixtureNetwork(const std::string& fileName,
                                                           const std::shared_ptr<const TFixtNetworkFile>& previous);

// A fixture network at one point of a range: S11, S21, S12, S22.
struct TFixtPoint {
    double Frequency = 0.0; // MHz
    std::array<TComplex, 4> SParams{};

    TwoPortMatrix Matrix() const { return {SParams[0], SParams[2], SParams[1], SParams[3]}; }
};

// A fixture network resampled at the points of one range, in point order,
// so a sweep interpolates once per rebuild instead of at every point.
class TFixtRange {
public:
    // One point per point of `source`, at its frequency, with zero values.
    explicit TFixtRange(const TRange& source);

    std::vector<TFixtPoint> Points;
    // For de-embedding: the inverse T-parameters of each point, filled by
    // PrepareDeembedding so a sweep does not convert them at every pass.
    std::vector<TwoPortMatrix> InverseT;
};

void PrepareDeembedding(TFixtRange& fixture);

// `network` resampled at the points of `range`: magnitude and phase
// interpolated as TFixtParam::InterpolateNetwork does, with a binary search
// for networks stored in rising frequency order.
std::unique_ptr<TFixtRange> LoadFixtureRange(const TRange& range, const TFixtParam& network);

// A network counts for the fixture only with two frequencies or more: one
// frequency interpolates to all zeros, which de-embedding would turn into a
// 1e9 gain.
bool IsUsableNetwork(const TFixtParam* network);

// The three per-point operations; each rewrites S11 and S21 of point i of
// `range` from their current values, so they chain. A result that is not
// finite is not stored.
void PortZConversion(TRange& range, int i);
void Deembed(TRange& range, int i);
void Embed(TRange& range, int i);

} // namespace zl

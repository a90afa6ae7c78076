#pragma once

#include "calibration/CalRefusal.h"
#include "calibration/CalTypes.h"
#include "calibration/DateTime.h"
#include "model/CalRange.h"
#include "model/Complex.h"
#include "model/FObject.h"
#include "model/Range.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zl {

// How reading a calibration stream or file went.
enum class CalReadResult {
    Missing,      // no such file
    Empty,        // an empty stream: nothing changed
    Refused,      // damaged or not a calibration: nothing changed
    Loaded,       // terms, methods and settings taken
    NoMatchingTerms, // settings taken, but the terms fit no sweep, no method names them or they correct no
                     // point: no terms, no method
};

// Which calibration a set holds.
enum class TCalSetKind { User, Factory };

// Which of a point's two values a correction took; one not taken stays as
// it came.
struct TCorrectionTaken {
    bool Reflection = false;
    bool Transmission = false;
};

// One calibration data set: the readings of the measured standards, the
// sweep settings they were measured with, the error terms of every
// calibration point and the method of each port. Serves both the user and
// the factory calibration. Main thread only.
class TCalibr {
public:
    explicit TCalibr(TCalSetKind kind = TCalSetKind::User);
    ~TCalibr();
    TCalibr(const TCalibr&) = delete;
    TCalibr& operator=(const TCalibr&) = delete;

    template <typename T>
    using PerStandard = std::array<std::array<T, kCalPorts>, CalStdType::Count>;

    const TCalSetKind Kind;
    // Null when the set holds no calibration. One point per point of the
    // standards' sweep.
    FOwned<TCalRange> ErrorTerms;
    TDateTime CalTime = 0.0;
    // [standard type][port]: the readings of the sweep a standard was measured in.
    PerStandard<FOwned<TRange>> Standards;
    PerStandard<TDateTime> StandardTime{};
    RangeParam Params;
    TSegments Segments;
    std::string KitName;
    std::array<uint8_t, kCalPorts> Method{};
    std::array<uint8_t, kCalPorts> CollectMethod{};
    int CurrentPort = 0;
    std::array<bool, kCalPorts> ReferenceOk{};
    PerStandard<bool> Measured{};
    PerStandard<bool> Stored{};
    // After the terms were replaced or dropped: computed, read from a
    // stream, cleared.
    std::function<void()> OnTermsChange;

    // Drops the terms and every standard; flags and methods back to
    // nothing. Times, settings, kit name, collection method and reference
    // flags stay.
    void Clear();
    void ClearMeasuredStandards();
    // Types outside 0..3 and ports outside 0..1 read false / change nothing.
    bool IsStandardMeasured(int type, int port) const;
    void SetStandardMeasured(int type, int port, bool on);
    bool IsStandardStored(int type, int port) const;
    // The earliest time of the standards held, 0 when none.
    TDateTime EarliestStandardTime() const;
    // "RT", "RO", "RS", "F1", "OP", or "" (no method, or an unknown code).
    std::string GetMethodTag(int port) const;
    // Ports 0 and 1 only; any code is kept.
    void SetCollectionMethod(int port, int method);

    // Keeps the readings of a finished calibration sweep, as measured before
    // any fixture simulation, as standard (type, port). A sweep with other
    // settings or other points than the set's drops every standard held
    // before; the terms and the methods that name them stay in force until
    // the next computation.
    void StoreStandard(int type, int port, TDateTime time, const TRange& range);

    // Settles the methods of the reflection port r and the transmission
    // port t (negative: left out) from the standards held and computes the
    // terms of every calibration point. `method` is a CalMethod code; any
    // other code keeps the methods and recomputes their terms. `ideal`
    // takes measured values as the terms of the response methods. A set
    // whose two ports end at 0 has no terms. Standards the methods keep
    // that were measured over different points, standards that cannot be
    // told apart at a point, or a term that comes out infinite or NaN,
    // refuse the whole computation: the set stays as it was (terms, methods,
    // standards and their measured flags) and the refusal says why and where.
    std::optional<CalRefusal> ComputeErrorTerms(int r, int t, int method, bool ideal);

    // The correction of one point with this set's terms at `mhz`, in
    // place: reflection m11 of port r, transmission m21 of port t (a
    // negative index leaves its value alone). Does nothing without terms.
    void CorrectPoint(int r, TComplex& m11, TComplex& m21, int t, double mhz) const;
    // The same with this set's terms already taken at the point's frequency;
    // answers which values it took.
    TCorrectionTaken CorrectPoint(int r, TComplex& m11, TComplex& m21, int t, const TCalTerms& e) const;
    // Divides the receiver readings by their normalisation terms.
    void NormalizeReadings(int a, TComplex& readingA, int b, TComplex& readingB, int c, TComplex& readingR,
                           double mhz) const;
    void NormalizeReadings(int a, TComplex& readingA, int b, TComplex& readingB, int c, TComplex& readingR,
                           const TNormTerms& n) const;

    // The calibration stream (see CalStream.h), with the sweep settings of
    // the terms it carries.
    std::vector<uint8_t> WriteCalStream() const;
    // Takes a stream that comes from outside; a refused one changes nothing.
    // A stream taken replaces the sweep settings and drops every standard;
    // the methods are named only with the terms they apply, and a port
    // without a method takes no terms, except that the factory set takes an
    // older factory stream whole. A port whose terms correct no point of
    // their sweep is read as a port without a method.
    CalReadResult ReadCalStream(std::span<const uint8_t> stream);
    // Writes the stream to the file (name as given) unless it is no more
    // than a bare header: a set without terms on the calibration grid writes
    // nothing and answers false. Throws FileError.
    bool SaveToFile(const std::string& fileName) const;
    // Missing file: nothing happens. Throws FileError when it cannot be read.
    CalReadResult LoadFromFile(const std::string& fileName);

private:
    // Whether the terms of port 0 (the reflection correction) or port 1 (the
    // transmission correction) correct some point of their sweep: whether
    // the correction itself takes a measured value of +1 or of -1 at some
    // point's frequency. Two values, so that no directivity or source match
    // alone leaves both as they came.
    bool CorrectsSomePoint(int port) const;
    // Zeros the terms of a port.
    void ClearPortTerms(size_t port);
    // Every standard held was measured over the points of `range`.
    bool HeldOver(const TRange& range) const;
    void DropStandard(int type, int port);
    void DropAllStandards();

    // The standards held were collected afresh, at other settings, since the
    // terms in force were computed: the next computation settles its methods
    // from them alone, not from the methods in force.
    bool collectedAfresh_ = false;
};

// The tag of a method code: "RT", "RO", "RS", "F1", "OP", or "" (none, or
// an unknown code).
std::string CalMethodTag(int method);

// Valid standard type and port.
inline bool IsCalSlot(int type, int port)
{
    return type >= 0 && type < CalStdType::Count && port >= 0 && port < kCalPorts;
}

} // namespace zl

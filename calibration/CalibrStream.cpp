// A calibration set to and from its stream and ".cal" files.
#include "calibration/Calibr.h"

#include "calibration/CalStream.h"
#include "calibration/SweepGrid.h"
#include "model/ReceiverIndices.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace zl {

namespace {

// Far above the largest set (10001 points and as many segments).
constexpr uintmax_t kMaxCalFileSize = 64u << 20;

} // namespace

std::vector<uint8_t> TCalibr::WriteCalStream() const
{
    CalStreamContent c;
    c.DateText = DateTimeText(CalTime);
    c.KitName = KitName;
    // The terms' own sweep: a collection started at other settings has
    // moved Params on while these terms stay in force until its Apply, and
    // a reader rebuilds the points the terms belong to from what is written.
    if (ErrorTerms) {
        ErrorTerms->GetParams(c.Params, c.Segments);
    } else {
        c.Params = Params;
        c.Segments = Segments;
    }
    for (size_t port = 0; port < kCalPorts; ++port) {
        c.Method[port] = Method[port];
        c.ReferenceOk[port] = ReferenceOk[port];
    }
    if (ErrorTerms) {
        c.Items.resize(static_cast<size_t>(ErrorTerms->PointCount()));
        for (int i = 0; i < ErrorTerms->PointCount(); ++i) {
            const TCalPoint* p = ErrorTerms->CalPoint(i);
            ExItems& item = c.Items[static_cast<size_t>(i)];
            // The point's frequency also in a power sweep (the CW frequency):
            // that is what a reader compares it with.
            item.Stimulus = p->Frequency;
            item.ER = p->ReflectionTracking;
            item.ED = p->Directivity;
            item.ES = p->SourceMatch;
            item.ET = p->TransmissionTracking;
        }
    }
    return EncodeCalStream(c);
}

CalReadResult TCalibr::ReadCalStream(std::span<const uint8_t> stream)
{
    CalStreamContent c;
    const CalStreamStatus status = DecodeCalStream(stream, c);
    switch (status) {
    case CalStreamStatus::Empty:
        return CalReadResult::Empty;
    case CalStreamStatus::Refused:
        return CalReadResult::Refused;
    case CalStreamStatus::Accepted:
    case CalStreamStatus::Legacy:
        break;
    }

    // The standards were measured over the sweep the stream replaces: one
    // measured next would be paired with them point by point.
    DropAllStandards();
    collectedAfresh_ = false;
    CalTime = NowDateTime();
    KitName = c.KitName;
    for (size_t port = 0; port < kCalPorts; ++port) {
        Method[port] = static_cast<uint8_t>(c.Method[port]);
        ReferenceOk[port] = c.ReferenceOk[port];
    }

    // The settings on top of those of a new range; a grid stream carries
    // only its header's.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    RangeParam params;
    TSegments segments;
    range->GetParams(params, segments);
    if (c.Params.SweepMode == kSweepCalGrid) {
        params.MinFrequency = c.Params.MinFrequency;
        params.MaxFrequency = c.Params.MaxFrequency;
        params.NPoints = c.Params.NPoints;
        params.CommonIFBW = c.Params.CommonIFBW;
        params.SweepMode = c.Params.SweepMode;
    } else {
        params = c.Params;
        if (!c.Segments.empty())
            segments = c.Segments;
    }
    range->ApplyParams(true, segments, params);
    // What the range made of them: values from outside are limited there.
    range->GetParams(Params, Segments);

    // Only the factory set takes an older factory stream whole: there its
    // header names no correction to a user, and dropping its terms would
    // lose the factory calibration. In the user's set it is read as every
    // other stream is, so what corrects the points is named.
    const bool whole = status == CalStreamStatus::Legacy && Kind == TCalSetKind::Factory;
    ErrorTerms = CreateOwned<TCalRange>(nullptr, *range);
    bool match = static_cast<size_t>(ErrorTerms->PointCount()) == c.Items.size();
    for (size_t i = 0; match && i < c.Items.size(); ++i) {
        TCalPoint* p = ErrorTerms->CalPoint(static_cast<int>(i));
        const ExItems& item = c.Items[i];
        if (!(std::fabs(item.Stimulus - p->Frequency) <= kCalStimulusTolerance)) {
            match = false;
            break;
        }
        // A port without a method keeps the zeros this program writes for
        // it: terms an edited stream carries there would correct S11, or S21
        // through its source match, under no method's name.
        for (size_t port = 0; port < kCalPorts; ++port) {
            if (Method[port] == CalMethod::None && !whole)
                continue;
            p->ReflectionTracking[port] = item.ER[port];
            p->Directivity[port] = item.ED[port];
            p->SourceMatch[port] = item.ES[port];
            p->TransmissionTracking[port] = item.ET[port];
        }
    }
    // A method over terms that correct no point would name raw points. The
    // reflection port first: dropped, its terms no longer take part in the
    // transmission's correction.
    if (match && !whole)
        for (const int port : {kReflectionReceiver, kTransmissionReceiver}) {
            const size_t at = static_cast<size_t>(port);
            if (Method[at] != CalMethod::None && !CorrectsSomePoint(port)) {
                Method[at] = CalMethod::None;
                ClearPortTerms(at);
            }
        }
    const bool named =
        whole || std::any_of(Method.begin(), Method.end(), [](uint8_t m) { return m != CalMethod::None; });
    // Terms that fit no sweep, or that no method names, correct nothing: a
    // set without terms names no method either.
    if (!match || !named) {
        ErrorTerms.reset();
        Method = {};
    }
    if (OnTermsChange)
        OnTermsChange();
    return ErrorTerms ? CalReadResult::Loaded : CalReadResult::NoMatchingTerms;
}

bool TCalibr::SaveToFile(const std::string& fileName) const
{
    const std::vector<uint8_t> stream = WriteCalStream();
    if (stream.size() <= kCalStreamHeaderSize + kCalCrcSize)
        return false;
    WriteFileAtomic(fileName, std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
    return true;
}

CalReadResult TCalibr::LoadFromFile(const std::string& fileName)
{
    if (!FileExists(fileName))
        return CalReadResult::Missing;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(fileName, error);
    if (!error && size > kMaxCalFileSize)
        return CalReadResult::Refused;
    const std::string bytes = ReadFileBytes(fileName);
    return ReadCalStream({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

} // namespace zl

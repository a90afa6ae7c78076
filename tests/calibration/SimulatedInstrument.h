#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/EmulationData.h"
#include "acquisition/FakeScannerLink.h"
#include "model/SweepServices.h"
#include "platform/ManualLoop.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace zl::test {

// What the instrument's hardware is set to for one point record.
struct TSimPoint {
    double Frequency = 0;        // MHz the signal loops produce
    double Heterodyne = 0;       // MHz the heterodyne loops produce
    double SignalLowLoop = 0;    // MHz of the signal's low-band loop
    double HeterodyneLowLoop = 0;
    // How far the low-band loops are from where they first locked at this frequency.
    double SignalTuning = 0;
    double HeterodyneTuning = 0;
    int Dac = 0;
    int Attenuator = 0;          // attenuator setting of the last timing record
    double IFBandwidth = 0;      // Hz, of the last timing record
    int Rechecks = 0;            // re-check commands received so far
};

// A simulated ZL2650 on the scripted link: every few milliseconds of loop
// time it answers the point records the scanner sent after its last resync,
// with receiver values from its model, and it reads its own output level
// as a power meter would. The model below is a plain instrument; tests
// change its knobs.
class TSimulatedInstrument final : public IPowerMeterService {
public:
    static constexpr int kTickMs = 5;
    static constexpr double kIntermediate = 5.037;

    TSimulatedInstrument(TFakeScannerLink*& link, ManualLoop& loop) : link_(link), loop_(loop)
    {
        timer_ = loop_.StartTimer(kTickMs, true, [this] { Answer(); });
    }
    ~TSimulatedInstrument() override { loop_.StopTimer(timer_); }

    // ---- The model's knobs -------------------------------------------------
    // Output level at DAC code 800 without attenuation, dBm, by frequency.
    std::function<double(double mhz)> BaseLevel = [](double f) { return -2.0 - 0.001 * f; };
    // The reference receiver sees the output this much lower, and loses
    // `compression` dB per dB of output above 0 dBm.
    double ReceiverOffset = 10.0;
    double Compression = 0.0;
    // Mirror IF rejection at the start and its gain per re-check, dB.
    double MirrorRejection = 20.0;
    double RejectionPerRecheck = 0.0;
    // How far each low-band loop tunes (MHz) from where it first locked at
    // a frequency, down and up: beyond, the level drops.
    double SignalTuneDown = 1e9, SignalTuneUp = 1e9;
    double HeterodyneTuneDown = 1e9, HeterodyneTuneUp = 1e9;
    double LoopDropDb = 30.0;
    // Needles of the transmission path (MHz, dB), each one point wide at
    // the given frequency, within `NeedleWidth` MHz.
    std::vector<std::pair<double, double>> Needles;
    double NeedleWidth = 1e-4;
    // A small ripple so that a sweep is never flat.
    double RippleDb = 0.01;
    // The meter reads nothing (-100 dBm) within 1 kHz of these frequencies (MHz).
    std::vector<double> MeterGaps;
    // Stop answering (the link stays up).
    bool Silent = false;

    // ---- What it saw -------------------------------------------------------
    std::vector<TSimPoint> Answered;
    int Rechecks = 0;
    int PassesEnded = 0;
    std::vector<double> MeterFrequencies;

    // Output level of a point, dBm.
    double OutputLevel(const TSimPoint& p) const
    {
        static constexpr double kAttenuation[8] = {0, 16, 32, 48, 8, 24, 40, 56};
        double level = BaseLevel(p.Frequency) + 20 * std::log10(std::max(p.Dac, 1) / 800.0)
            - kAttenuation[p.Attenuator & 7];
        if (p.SignalTuning < -SignalTuneDown || p.SignalTuning > SignalTuneUp)
            level -= LoopDropDb;
        if (p.HeterodyneTuning < -HeterodyneTuneDown || p.HeterodyneTuning > HeterodyneTuneUp)
            level -= LoopDropDb;
        return level;
    }
    // The reference receiver's level, dB.
    double ReceiverLevel(const TSimPoint& p) const
    {
        const double out = OutputLevel(p);
        double level = out - ReceiverOffset - Compression * std::max(0.0, out);
        // The heterodyne one IF above with the mirror second IF lowers the wanted signal.
        const double intermediate = p.Heterodyne - p.Frequency;
        if (std::abs(intermediate - (kIntermediate - 0.074)) < 0.01)
            level -= MirrorRejection + RejectionPerRecheck * p.Rechecks;
        return level;
    }
    double TransmissionLevel(const TSimPoint& p) const
    {
        double level = RippleDb * std::sin(p.Frequency * 7.31);
        for (const auto& [f, db] : Needles)
            if (std::abs(p.Frequency - f) <= NeedleWidth)
                level += db;
        return level;
    }

    std::array<TComplex, 3> Values(const TSimPoint& p) const
    {
        const double r = std::pow(10.0, ReceiverLevel(p) / 20);
        const double b = r * std::pow(10.0, TransmissionLevel(p) / 20);
        return {TComplex(0.5 * r, 0), TComplex(b, 0), TComplex(r, 0)};
    }

    // ---- The power meter ---------------------------------------------------
    bool Connect() override { return true; }
    void Disconnect() override {}
    bool MeasureDbm(double frequencyHz, double& dbm) override
    {
        MeterFrequencies.push_back(frequencyHz * 1e-6);
        for (double gap : MeterGaps)
            if (std::abs(frequencyHz * 1e-6 - gap) < 1e-3) {
                dbm = -100.0;
                return true;
            }
        if (Answered.empty())
            return false;
        dbm = OutputLevel(Answered.back());
        return true;
    }

    // Answers what was sent since the last tick.
    void Answer()
    {
        if (!link_ || !link_->Connected() || Silent)
            return;
        std::vector<TCmdRequest> sent = link_->TakeSent();
        std::vector<TCmdReply> replies;
        for (const TCmdRequest& record : sent) {
            const uint16_t code = record.Code();
            if (code == CmdCode::Resync) {
                replies.clear();
            } else if (code == CmdCode::Recheck) {
                ++Rechecks;
            } else if (code == CmdCode::Timing) {
                attenuator_ = record.Bytes[6] | record.Bytes[7] << 8;
                bandwidth_ = IFBandwidthFromCode(static_cast<uint16_t>(record.Bytes[4] | record.Bytes[5] << 8));
            } else if (code == CmdCode::EndOfPass) {
                replies.push_back(MakeReply(CmdCode::EndOfPass));
            } else if (code < 0xFF00) {
                const TSimPoint p = Decode(record);
                Answered.push_back(p);
                replies.push_back(MakePointReply(code, Values(p)));
            }
        }
        // What a resync dropped was never measured.
        PassesEnded += static_cast<int>(std::count_if(replies.begin(), replies.end(), [](const TCmdReply& r) {
            return r.Code() == CmdCode::EndOfPass;
        }));
        if (!replies.empty())
            link_->Reply(replies);
    }

private:
    static double Loop(const TRecordBytes& b, size_t at)
    {
        const int integer = b[at] | (b[at + 1] & 1) << 8;
        const int div = b[at + 1] >> 1;
        const int frac = (b[at + 2] | b[at + 3] << 8) & 0x0FFF;
        const int mod = (b[at + 4] | b[at + 5] << 8) & 0x0FFF;
        if (div == 0 || mod == 0)
            return 0;
        return 20.0 / div * (integer + static_cast<double>(frac) / mod);
    }
    // Where a loop first locked at a frequency (kHz).
    static double Tuning(std::map<long long, double>& first, double frequency, double loop)
    {
        return loop - first.emplace(std::llround(frequency * 1000), loop).first->second;
    }
    TSimPoint Decode(const TCmdRequest& r)
    {
        TSimPoint p;
        p.SignalLowLoop = Loop(r.Bytes, 2);
        p.Frequency = Loop(r.Bytes, 8) - p.SignalLowLoop;
        p.HeterodyneLowLoop = Loop(r.Bytes, 14);
        p.Heterodyne = Loop(r.Bytes, 20) - p.HeterodyneLowLoop;
        p.Dac = r.Bytes[26] | (r.Bytes[27] & 0x0F) << 8;
        p.Attenuator = attenuator_ & 7;
        p.IFBandwidth = bandwidth_;
        p.Rechecks = Rechecks;
        p.SignalTuning = Tuning(signalLocked_, p.Frequency, p.SignalLowLoop);
        p.HeterodyneTuning = Tuning(heterodyneLocked_, p.Heterodyne, p.HeterodyneLowLoop);
        return p;
    }

    TFakeScannerLink*& link_;
    ManualLoop& loop_;
    TimerId timer_ = 0;
    int attenuator_ = 0;
    double bandwidth_ = 0;
    std::map<long long, double> signalLocked_;
    std::map<long long, double> heterodyneLocked_;
};

} // namespace zl::test

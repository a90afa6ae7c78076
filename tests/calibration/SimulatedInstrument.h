#pragma once

#include "acquisition/CmdRecords.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/EmulationData.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/ScannerLink.h"
#include "acquisition/UsbBackend.h"
#include "platform/DynamicLibrary.h"
#include "platform/ManualLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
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

// A plain ZL2650 as a model of levels: the knobs tests turn, and what the
// instrument saw.
struct TSimModel {
    static constexpr double kIntermediate = 5.037;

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
    // The power meter reads no power within 1 kHz of these frequencies (MHz).
    std::vector<double> MeterGaps;

    // What it saw.
    std::vector<TSimPoint> Answered;
    int Rechecks = 0;
    std::vector<double> MeterFrequencies; // MHz the meter was set to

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
};

// The model under its lock for as long as this lives; never across a pump.
class TLockedModel {
public:
    TLockedModel(std::mutex& mutex, TSimModel& model) : lock_(mutex), model_(model) {}
    TSimModel* operator->() { return &model_; }
    TSimModel& operator*() { return model_; }

private:
    std::unique_lock<std::mutex> lock_;
    TSimModel& model_;
};

// The emulation with a plug: pulled, every transfer fails as on a device
// that went away.
class TPluggedBackend final : public IUsbBackend {
public:
    explicit TPluggedBackend(TEmulationBackend& inner) : inner_(inner) {}

    void Unplug()
    {
        pulled_ = true;
        // Waiting transfers notice at once.
        inner_.AbortPipe(UsbHandle{0}, kPipeIn);
        inner_.AbortPipe(UsbHandle{0}, kPipeOut);
    }
    bool Pulled() const { return pulled_; }

    bool Open(const std::string& name, UsbHandle& handle) override { return !pulled_ && inner_.Open(name, handle); }
    void Close(UsbHandle handle) override { inner_.Close(handle); }
    bool DriverVersion(UsbHandle h, UsbDriverVersion& version) override { return inner_.DriverVersion(h, version); }
    bool FrameNumber(UsbHandle h, uint32_t& frame) override { return !pulled_ && inner_.FrameNumber(h, frame); }
    bool DeviceDescriptor(UsbHandle h, std::array<uint8_t, 18>& d) override
    {
        return !pulled_ && inner_.DeviceDescriptor(h, d);
    }
    bool BulkWrite(UsbHandle h, std::span<const uint8_t> data) override
    {
        return !pulled_ && inner_.BulkWrite(h, data) && !pulled_;
    }
    bool BulkRead(UsbHandle h, std::span<uint8_t> buffer, size_t& got) override
    {
        got = 0;
        return !pulled_ && inner_.BulkRead(h, buffer, got) && !pulled_;
    }
    bool VendorRequest(UsbHandle h, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                       size_t& transferred) override
    {
        return !pulled_ && inner_.VendorRequest(h, block, data, transferred);
    }
    void AbortPipe(UsbHandle h, int pipe) override { inner_.AbortPipe(h, pipe); }
    bool UploadBootImage(UsbHandle h, std::span<const uint8_t> image, bool start) override
    {
        return !pulled_ && inner_.UploadBootImage(h, image, start);
    }
    bool AcceptsPlaceholderImage() const override { return inner_.AcceptsPlaceholderImage(); }
    int AddDeviceChangeListener(std::function<void()> notice) override
    {
        return inner_.AddDeviceChangeListener(std::move(notice));
    }
    void RemoveDeviceChangeListener(int id) override { inner_.RemoveDeviceChangeListener(id); }

private:
    TEmulationBackend& inner_;
    std::atomic<bool> pulled_{false};
};

// The link threads on the emulation, seen by the sequencer at a tick of
// loop time: what the sequencer sent since the last tick goes out, and the
// tick waits (in real time) for every reply before handing them over. So a
// pass takes loop time as on a real sweep, and nothing runs on the link
// threads between ticks.
class TTickedLink final : public IScannerLink {
public:
    static constexpr int kTickMs = 5;

    TTickedLink(ManualLoop& loop, ISleeper& sleeper, const TPluggedBackend& plug, int& passesEnded)
        : loop_(loop), inner_(CreateThreadsLink(loop, sleeper)), plug_(plug), passesEnded_(passesEnded)
    {
        timer_ = loop_.StartTimer(kTickMs, true, [this] { Tick(); });
    }
    ~TTickedLink() override { loop_.StopTimer(timer_); }

    void ConnectDevice() override { inner_->ConnectDevice(); }
    bool Connected() const override { return inner_->Connected(); }
    void SendCommands(std::span<const TCmdRequest> commands) override
    {
        if (inner_->Connected())
            sent_.insert(sent_.end(), commands.begin(), commands.end());
    }
    void Resync() override
    {
        sent_.clear();
        replies_.clear();
        owed_ = 0;
        inner_->Resync();
    }
    bool VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data, uint16_t index) override
    {
        return inner_->VendorRequestOut(request, value, data, index);
    }
    bool VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred, std::span<uint8_t> buffer,
                         uint16_t index) override
    {
        return inner_->VendorRequestIn(request, value, transferred, buffer, index);
    }
    bool TakeReplies(std::vector<TCmdReply>& batch) override
    {
        if (replies_.empty() || !inner_->Connected())
            return false;
        passesEnded_ += static_cast<int>(std::count_if(replies_.begin(), replies_.end(), [](const TCmdReply& r) {
            return r.Code() == CmdCode::EndOfPass;
        }));
        batch.insert(batch.end(), replies_.begin(), replies_.end());
        replies_.clear();
        return true;
    }
    void CloseLink() override { inner_->CloseLink(); }

    // The inner link's own data notices are dropped: the tick delivers.
    void SetOnData(TLinkHandler handler) override { onData_ = std::move(handler); }
    void SetOnError(TLinkHandler handler) override { inner_->SetOnError(std::move(handler)); }
    void SetOnConnect(TLinkHandler handler) override { inner_->SetOnConnect(std::move(handler)); }
    void SetOnLoading(TLinkHandler handler) override { inner_->SetOnLoading(std::move(handler)); }
    void SetOnLinkLost(TLinkHandler handler) override { inner_->SetOnLinkLost(std::move(handler)); }

private:
    void Tick()
    {
        if (!inner_->Connected() || plug_.Pulled())
            return;
        if (!sent_.empty()) {
            owed_ += sent_.size();
            std::vector<TCmdRequest> out;
            out.swap(sent_);
            inner_->SendCommands(out);
        }
        // Every record gets exactly one reply; a hung link ends a test, not the run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (owed_ > 0 && !plug_.Pulled()) {
            const size_t before = replies_.size();
            if (inner_->TakeReplies(replies_)) {
                owed_ -= std::min(owed_, replies_.size() - before);
                continue;
            }
            if (std::chrono::steady_clock::now() > limit)
                throw std::runtime_error("the emulation owes replies");
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (!replies_.empty() && onData_) {
            TLinkHandler run = onData_;
            run();
        }
    }

    ManualLoop& loop_;
    std::unique_ptr<IScannerLink> inner_;
    const TPluggedBackend& plug_;
    int& passesEnded_;
    TimerId timer_ = 0;
    std::vector<TCmdRequest> sent_;
    std::vector<TCmdReply> replies_;
    size_t owed_ = 0;
    TLinkHandler onData_;
};

// A simulated ZL2650: the emulation (without demo mode) answers every
// point with the model's values, from what the point record and the
// records before it set the hardware to, and the R&S NRP-Z sensor of the
// power meter reads the model's output level through its fake library.
// The sequencer gets its link from LinkFactory(). The model runs on the
// emulation's reader thread: tests reach it only through Model().
class TSimulatedInstrument {
public:
    static constexpr int kTickMs = TTickedLink::kTickMs;
    static constexpr double kIntermediate = TSimModel::kIntermediate;

    TSimulatedInstrument(ManualLoop& loop, ISleeper& sleeper, UsbIds loaderIds, UsbIds appIds)
        : loop_(loop), sleeper_(sleeper), emulation_(loop, sleeper, loaderIds, appIds), plug_(emulation_),
          savedBackend_(UsbBackend), meter_(loop)
    {
        emulation_.SetNoise(false);
        emulation_.SetReplyModel(TEmulationBackend::RecordModel(
            [this](const TCmdRequest& record) { return Answer(record); }));
        UsbBackend = &plug_;
        sensor_.Load(ZL_FAKE_RSNRPZ);
        sensor_.Find<void()>("fake_rsnrpz_reset")();
        sensor_.Find<void(double (*)(double, void*), void*)>("fake_rsnrpz_set_source")(&MeterReading, this);
        meter_.SensorLibraryPath = ZL_FAKE_RSNRPZ;
    }
    ~TSimulatedInstrument()
    {
        sensor_.Find<void()>("fake_rsnrpz_reset")();
        UsbBackend = savedBackend_;
    }
    TSimulatedInstrument(const TSimulatedInstrument&) = delete;
    TSimulatedInstrument& operator=(const TSimulatedInstrument&) = delete;

    TLockedModel Model() { return TLockedModel(mutex_, model_); }
    // Forgets what it saw.
    void ClearSeen()
    {
        TLockedModel m = Model();
        m->Answered.clear();
        m->MeterFrequencies.clear();
        m->Rechecks = 0;
    }

    TScannerLinkFactory LinkFactory()
    {
        return [this] { return std::make_unique<TTickedLink>(loop_, sleeper_, plug_, passesEnded_); };
    }
    TPowerMeter& Meter() { return meter_; }
    TEmulationBackend& Emulation() { return emulation_; }
    // The device goes away: transfers fail from now on.
    void Unplug() { plug_.Unplug(); }
    // Passes whose end the sequencer received.
    int PassesEnded() const { return passesEnded_; }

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
        p.Rechecks = model_.Rechecks;
        p.SignalTuning = Tuning(signalLocked_, p.Frequency, p.SignalLowLoop);
        p.HeterodyneTuning = Tuning(heterodyneLocked_, p.Heterodyne, p.HeterodyneLowLoop);
        return p;
    }

    // The reply model: every record the emulation takes, on its reader thread.
    std::optional<std::array<TComplex, 3>> Answer(const TCmdRequest& record)
    {
        std::lock_guard lock(mutex_);
        const uint16_t code = record.Code();
        if (code == CmdCode::Recheck) {
            ++model_.Rechecks;
        } else if (code == CmdCode::Timing) {
            attenuator_ = record.Bytes[6] | record.Bytes[7] << 8;
            bandwidth_ = IFBandwidthFromCode(static_cast<uint16_t>(record.Bytes[4] | record.Bytes[5] << 8));
        } else if (code < 0xFF00) {
            const TSimPoint p = Decode(record);
            model_.Answered.push_back(p);
            return model_.Values(p);
        }
        return std::nullopt;
    }

    // The sensor's reading (W) at the frequency it was set to: the output
    // of the point answered last. Main thread, while the meter measures.
    static double MeterReading(double hz, void* context)
    {
        auto& self = *static_cast<TSimulatedInstrument*>(context);
        std::lock_guard lock(self.mutex_);
        TSimModel& m = self.model_;
        m.MeterFrequencies.push_back(hz * 1e-6);
        for (double gap : m.MeterGaps)
            if (std::abs(hz * 1e-6 - gap) < 1e-3)
                return 0.0;
        if (m.Answered.empty())
            return 0.0;
        return 1e-3 * std::pow(10.0, m.OutputLevel(m.Answered.back()) / 10);
    }

    ManualLoop& loop_;
    ISleeper& sleeper_;
    TEmulationBackend emulation_;
    TPluggedBackend plug_;
    IUsbBackend* savedBackend_;
    DynamicLibrary sensor_;
    TPowerMeter meter_;
    int passesEnded_ = 0; // main thread

    std::mutex mutex_; // the model and the decoding state below
    TSimModel model_;
    int attenuator_ = 0;
    double bandwidth_ = 0;
    std::map<long long, double> signalLocked_;
    std::map<long long, double> heterodyneLocked_;
};

} // namespace zl::test

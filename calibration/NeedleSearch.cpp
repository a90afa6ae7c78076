/*
 * Runs the spur search as a loop driven by finished sweeps: a start takes the sweep, lends the
 * scanner and applies a first window, and each completed sweep is judged, listed and followed by
 * the next window. A one-second timer runs beside it, counting time and interrupting the loop for
 * recalibration. Prepare has to come first, because it fetches the range that the windows are
 * applied to. Stopping or closing ends the timer and gives the sweep back.
 */
#include "calibration/NeedleSearch.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "calibration/CalTypes.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepHold.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "model/ReceiverIndices.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace zl {

INeedleSearchWindow* NeedleSearchFrm = nullptr;

namespace {

std::string TwoDigits(int value)
{
    std::string text = FormatInt(value);
    return text.size() < 2 ? "0" + text : text;
}

// Drops the fraction, so 2.9 becomes 2. Values beyond int, undefined for a plain cast, are left to
// SaturateCast.
int Truncate(double value) { return SaturateCast<int>(value); }

} // namespace

const TNeedleSearch::Row& TNeedleSearch::Header()
{
    static const Row header{"№",        "Уровень, дБ", "Частота, МГц", "Мин, МГц",
                            "Макс, МГц", "Точек",       "Дырок",        "Иголок"};
    return header;
}

TNeedleSearch::TNeedleSearch(INeedleSearchHost& host) : host_(host)
{
    // Shared, so that copies of the Random function draw from one sequence instead of each
    // repeating it from its own engine state.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    Random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    Panels = {" Иголок: 0 Дырок: 0", " Выполнено: 100%", " Время поиска: 00:00:00", " Пауза"};
}

TNeedleSearch::~TNeedleSearch()
{
    TimerOn(false);
    hold_.reset();
}

void TNeedleSearch::Changed()
{
    if (OnChange)
        OnChange();
}

// ---- Settings ---------------------------------------------------------------

void TNeedleSearch::SetFMin(double mhz)
{
    FMin = std::min(std::max(mhz, TRange::GetLowerFrequencyLimit()), TRange::GetUpperFrequencyLimit());
    fieldText_[FMinField] = FormatFloatDecimals(FMin, 1, 1);
}

void TNeedleSearch::SetFMax(double mhz)
{
    FMax = std::min(std::max(mhz, TRange::GetLowerFrequencyLimit()), TRange::GetUpperFrequencyLimit());
    fieldText_[FMaxField] = FormatFloatDecimals(FMax, 1, 1);
}

void TNeedleSearch::SetFilter(double hz)
{
    int best = kFilters[0];
    // For 2000 Hz both 3000 and 1000 are 1000 away; 3000 comes first, and the strict comparison
    // keeps it.
    double bestDistance = 30000;
    for (const int entry : kFilters) {
        const double distance = std::abs(hz - entry);
        // The list runs from large to small, so a tie keeps the larger entry.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry;
        }
    }
    Filter = best;
    fieldText_[FilterField] = FormatInt(Filter);
}

void TNeedleSearch::SetNPoints(int n)
{
    NPoints = std::clamp(n, kMinPoints, kMaxPoints);
    fieldText_[NPointsField] = FormatInt(NPoints);
    // The upper bound of MissPoints has just moved: 500 skipped points become 100 when NPoints
    // drops to 100. A count lowered this way does not rise again with NPoints.
    SetMissPoints(MissPoints);
}

void TNeedleSearch::SetMissPoints(int n)
{
    MissPoints = std::max(0, std::min(n, NPoints));
    fieldText_[MissPointsField] = FormatInt(MissPoints);
}

void TNeedleSearch::SetNeedleNoiseRatio(double db)
{
    NeedleNoiseRatio = db;
    fieldText_[NoiseRatioField] = FormatFloatDecimals(db, 1, 3);
}

void TNeedleSearch::SetNeedleClearance(double mhz)
{
    NeedleClearance = mhz;
    fieldText_[ClearanceField] = FormatFloatDecimals(mhz, 1, 3);
}

bool TNeedleSearch::CommitField(Field field, std::string_view text)
{
    double value = 0;
    try {
        value = ParseFloat(text);
    } catch (const std::exception&) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    switch (field) {
    case FMinField: SetFMin(value); break;
    case FMaxField: SetFMax(value); break;
    case FilterField: SetFilter(Truncate(value)); break;
    case NPointsField: SetNPoints(Truncate(value)); break;
    case NoiseRatioField: SetNeedleNoiseRatio(value); break;
    case ClearanceField: SetNeedleClearance(value); break;
    case MissPointsField: SetMissPoints(Truncate(value)); break;
    default: return false;
    }
    // The setter may have limited or rounded the input and has rewritten the field text, so the
    // window must show it again.
    Changed();
    return true;
}

// ---- Commands -----------------------------------------------------------------

void TNeedleSearch::ComputeSteps()
{
    // Each sweep's points lie Filter / 2 Hz apart.
    Step = Filter * 5e-7 * (NPoints - 1 - MissPoints);
    // Rounded to the nearest whole step. Filter 3000 with 10001 points and none skipped gives a
    // Step of 15 MHz; from 15 to 1300 MHz that is 85.67 steps, so 86. Step is 0 or less when at
    // most one point is left after the skipped ones.
    StepCount = Step > 0 ? Truncate((FMax - FMin) / Step + 0.5) : 0;
    // FMin above FMax gives a negative count, which becomes no steps at all.
    StepCount = std::max(StepCount, 0);
    StepIndex = 0;
}

void TNeedleSearch::ClearUserCalibration()
{
    if (CalibratorModule)
        CalibratorModule->GetUserCalibration().Clear();
}

void TNeedleSearch::Prepare()
{
    host_.SetChannelLayout(0);
    // Fetched only here. While it is null, ApplyWindow, NeedleSweepDone, Recalibrate and SelectRow
    // return without doing anything.
    range_ = host_.ActiveRange();
    host_.SetTraceFormat(0);
    SetFMin(15);
    SetFMax(TRange::GetUpperFrequencyLimit());
    SetFilter(3000);
    SetNPoints(10001);
    SetNeedleNoiseRatio(20.0);
    SetNeedleClearance(0.1);
    SetMissPoints(0);
    NeedleCount = HoleCount = Seconds = 0;
    Paused = Running = false;
    // Needs the limits, filter and point counts set above, and must precede ShowStatus, which
    // works out the percentage from the step counts.
    ComputeSteps();
    Rows.clear();
    StartCaption = "Старт";
    ShowStatus(" Готов");
    ClearUserCalibration();
    RandomSearch = true;
    SearchSource = SourceS21;
    UseTimerToCal = true;
    Changed();
}

void TNeedleSearch::Stop()
{
    // Cleared first, so a sweep that still completes does not start another. The callers call
    // Changed themselves, and the sweep-done subscriber stays in place until the window closes.
    Running = false;
    TimerOn(false);
    ShowStatus(" Стоп");
    StartCaption = "Старт";
    if (TScanner* scanner = host_.Scanner())
        scanner->StopSweep();
    GiveSweepBack();
}

void TNeedleSearch::GiveSweepBack()
{
    // Makes a second call harmless, as when FormClose follows a Stop.
    if (!hold_)
        return;
    if (TScanner* scanner = host_.Scanner())
        scanner->SetLent(false);
    hold_.reset();
}

void TNeedleSearch::GiveUp()
{
    // The recalibration's wait ends first, and stops the search then.
    if (recalibrating_) {
        givenUp_ = true;
        return;
    }
    Stop();
    Changed();
}

void TNeedleSearch::StartClick()
{
    if (Running) {
        Stop();
        Changed();
        return;
    }
    // Before anything changes: refused while something else holds the sweep.
    hold_.emplace(SweepHolder::SpurSearch);
    hold_->OnGiveUp([this] { GiveUp(); });
    // Drops a request left from an earlier search, which would otherwise stop this one after its
    // first recalibration.
    givenUp_ = false;
    ComputeSteps();
    NeedleCount = HoleCount = Seconds = 0;
    ShowStatus(" Старт");
    StartCaption = "Стоп";
    Paused = false;
    Running = true;
    Rows.clear();
    // With timed calibration on, the first tick measures a new one instead.
    if (!UseTimerToCal)
        ClearUserCalibration();
    if (TScanner* scanner = host_.Scanner()) {
        scanner->StopSweep();
        scanner->SetLent(true);
        // The token is tested before the object is touched, because the scanner may keep this
        // handler after the search is destroyed.
        scanner->OnSweepDone = [this, alive = lifetime_.Token()](TFObject*) {
            if (!alive.expired())
                NeedleSweepDone();
        };
    }
    SetupTrace();
    TimerOn(true);
    // In step mode with no steps this stops the search at once, so the hold, Running and the timer
    // must already be set for Stop to undo them.
    NextSweep();
    Changed();
}

void TNeedleSearch::SetupTrace()
{
    // Indexed by Source, so its order must follow that enum: SourceAbsA gives 2 and SourceS21
    // gives 1.
    static constexpr int kModes[4] = {2, 3, 0, 1};
    host_.SetupTrace(kModes[SearchSource], 0, 0.01, 0.0);
}

double TNeedleSearch::RandomBetween(double lo, double hi) { return lo + (hi - lo) * Random(); }

void TNeedleSearch::ApplyWindow(double start, double stop, int points)
{
    if (!range_)
        return;
    RangeParam p;
    TSegments s;
    range_->GetParams(p, s);
    p.MinFrequency = start;
    p.MaxFrequency = stop;
    p.CommonIFBW = Filter;
    p.NPoints = points;
    p.SweepMode = kSweepLin;
    // Has to be a copy, since ApplyParams changes the range's own parameters. Comparing the
    // parameters before and after, not the request, also covers a request that ends up at the
    // values already set.
    const RangeParam before = range_->Params();
    range_->ApplyParams(false, s, p);
    const RangeParam& after = range_->Params();
    // The same window again changes no plan, so nothing would restart it.
    if (after.MinFrequency == before.MinFrequency && after.MaxFrequency == before.MaxFrequency
        && after.NPoints == before.NPoints && after.CommonIFBW == before.CommonIFBW
        && after.SweepMode == before.SweepMode)
        if (TScanner* scanner = host_.Scanner()) {
            scanner->StopSweep();
            scanner->RestartRangeItem(range_);
        }
}

void TNeedleSearch::NextSweep()
{
    if (RandomSearch) {
        SetNPoints(Truncate(RandomBetween(21, 10001)));
        const double centre = RandomBetween(FMin, FMax);
        const double span = RandomBetween(0, FMax - FMin);
        // Cut at the search limits, not shifted. Between 15 and 1300 MHz, a centre of 100 with a
        // span of 400 sweeps 15 to 300.
        SweepStart = std::max(FMin, centre - span / 2);
        SweepStop = std::min(FMax, centre + span / 2);
    } else {
        // The last step is pulled back to end at FMax. With 15 MHz steps from 15 to 1300, index 85
        // would start at 1290 but starts at 1285, overlapping the step before it.
        SweepStart = std::min(FMin + StepIndex * Step, FMax - Step);
        SweepStop = SweepStart + Step;
        if (StepIndex >= StepCount) {
            Stop();
            Changed();
            return;
        }
        ++StepIndex;
    }
    ApplyWindow(SweepStart, SweepStop, NPoints);
}

TNeedleSearch::Row& TNeedleSearch::NewRow()
{
    // Cells that the caller does not fill stay empty. The returned reference holds only until the
    // next row is added.
    Rows.emplace_back();
    Row& row = Rows.back();
    row[0] = FormatInt(static_cast<int64_t>(Rows.size()));
    return row;
}

void TNeedleSearch::NeedleSweepDone()
{
    if (!range_)
        return;
    host_.ReadTrace(values_, stimuli_);
    TNeedleTest test;
    test.NoiseRatioDb = NeedleNoiseRatio;
    test.Clearance = NeedleClearance;
    test.MissPoints = MissPoints;
    test.Signed = UseTimerToCal;
    for (const TNeedleGroup& group : FindNeedles(values_, stimuli_, test)) {
        NeedleCount += group.Count;
        Row& row = NewRow();
        row[1] = NeedleGridNumber(group.Level);
        row[2] = NeedleGridNumber(group.Frequency);
        row[3] = NeedleGridNumber(SweepStart);
        row[4] = NeedleGridNumber(SweepStop);
        row[5] = FormatInt(NPoints);
        row[7] = FormatInt(group.Count);
    }
    // Points that could not be set get one row for the whole sweep, after its needle rows, with
    // the level, frequency and needle cells left empty.
    const int holes = static_cast<int>(range_->FailedPoints.size());
    if (holes > 0) {
        Row& row = NewRow();
        row[3] = NeedleGridNumber(SweepStart);
        row[4] = NeedleGridNumber(SweepStop);
        row[5] = FormatInt(NPoints);
        row[6] = FormatInt(holes);
    }
    HoleCount += holes;
    // Shown before NextSweep advances StepIndex, so the percentage counts finished sweeps. If
    // NextSweep ends the search, its stop status replaces this one.
    ShowStatus(" Измерение");
    // A single sweep started by SelectRow while stopped or paused also arrives here; it is listed
    // but starts nothing further.
    if (Running && !Paused)
        NextSweep();
    Changed();
}

int TNeedleSearch::PercentDone() const
{
    if (StepCount <= 0)
        return 0;
    // Rounded to the nearest percent: 1 of 86 steps is 1.16 and shows 1. A random search never
    // advances StepIndex, so it does not progress here.
    return Truncate(StepIndex * 100.0 / StepCount + 0.5);
}

void TNeedleSearch::ShowStatus(const std::string& state)
{
    // The elapsed time in panel 2 is left to TimerTick.
    Panels[0] = " Иголок: " + FormatInt(NeedleCount) + " Дырок: " + FormatInt(HoleCount);
    Panels[1] = " Выполнено: " + FormatInt(PercentDone()) + "%";
    Panels[3] = state;
}

void TNeedleSearch::TimerOn(bool on)
{
    // Any running timer is stopped first, so switching on twice never leaves two ticking; it only
    // restarts the second.
    if (timer_) {
        host_.EventLoop().StopTimer(timer_);
        timer_ = 0;
    }
    if (on)
        timer_ = host_.EventLoop().StartTimer(kTimerMs, true, lifetime_.Token(), [this] { TimerTick(); });
}

void TNeedleSearch::TimerTick()
{
    ++Seconds;
    // A remainder of 1 makes the first calibration come one second after the start, then at 301,
    // 601 and so on. Seconds stand still while the timer is off, so pauses do not count towards
    // the interval.
    if (UseTimerToCal && Seconds % kRecalibrationSeconds == 1)
        Recalibrate();
    Panels[2] = " Время поиска: " + TwoDigits(Seconds / 3600) + ":" + TwoDigits(Seconds % 3600 / 60) + ":"
        + TwoDigits(Seconds % 60);
    Changed();
}

void TNeedleSearch::Recalibrate()
{
    // The standard is measured under the search's own hold.
    if (!UseTimerToCal || !range_ || !hold_)
        return;
    // No tick may arrive during the measurement's wait, and the time spent calibrating is not
    // counted as search time.
    TimerOn(false);
    RangeParam calibration;
    TSegments segments;
    range_->GetParams(calibration, segments);
    // A copy of the search window, filter and point count, put back once the standard has been
    // measured.
    const RangeParam search = calibration;
    calibration.MinFrequency = TRange::GetLowerFrequencyLimit();
    calibration.MaxFrequency = TRange::GetUpperFrequencyLimit();
    calibration.CommonIFBW = 300;
    calibration.NPoints = 3001;
    calibration.SweepMode = kSweepLin;
    range_->ApplyParams(false, segments, calibration);
    if (CalibratorModule) {
        const int r = Device ? Device->ReflectionReceiver : kReflectionReceiver;
        const int t = Device ? Device->TransmissionReceiver : kTransmissionReceiver;
        recalibrating_ = true;
        // Clears the flag on an exception too. While it is set, GiveUp only notes the request, so
        // the range is not given back in the middle of a measurement.
        const struct Recalibrating {
            bool& flag;
            ~Recalibrating() { flag = false; }
        } recalibrating{recalibrating_};
        // The source picks a matching pair: Open with RespO, or Thru with RespT. The standard must
        // be measured before the error terms are computed from it.
        if (SearchSource == SourceAbsA || SearchSource == SourceS11) {
            CalibratorModule->MeasureStandards(CalStdType::Open, -1, false, *hold_);
            CalibratorModule->GetUserCalibration().ComputeErrorTerms(r, t, CalMethod::RespO, true);
        } else {
            CalibratorModule->MeasureStandards(-1, CalStdType::Thru, false, *hold_);
            CalibratorModule->GetUserCalibration().ComputeErrorTerms(r, t, CalMethod::RespT, true);
        }
    }
    // StepIndex was not touched, so the interrupted window comes back, not the next one.
    range_->ApplyParams(false, segments, search);
    // Acts on a request noted during the wait, once the search parameters are restored and before
    // the timer could start again.
    if (givenUp_) {
        Stop();
        Changed();
        return;
    }
    TimerOn(true);
}

void TNeedleSearch::PauseClick()
{
    if (!Running)
        return;
    TScanner* scanner = host_.Scanner();
    if (Paused) {
        Paused = false;
        ShowStatus(" Измерение");
        TimerOn(true);
        if (scanner)
            scanner->StopSweep();
        NextSweep();
    } else {
        // Set before the sweep is stopped, so a completion arriving now does not go on to the next
        // window. The hold is kept, and with the timer off no recalibration can begin during the
        // pause.
        Paused = true;
        ShowStatus(" Пауза");
        TimerOn(false);
        if (scanner)
            scanner->StopSweep();
    }
    Changed();
}

void TNeedleSearch::CloseClick()
{
    if (TScanner* scanner = host_.Scanner()) {
        scanner->StopSweep();
        scanner->OnSweepDone = host_.MainSweepDone();
        scanner->StartSweep(0);
    }
}

void TNeedleSearch::FormClose()
{
    TimerOn(false);
    Running = false;
    // Keeps the response terms computed by Recalibrate from staying in the user calibration after
    // the window has closed.
    ClearUserCalibration();
    if (TScanner* scanner = host_.Scanner())
        scanner->OnSweepDone = host_.MainSweepDone();
    GiveSweepBack();
}

void TNeedleSearch::SelectRow(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= Rows.size() || !range_)
        return;
    const Row& cells = Rows[static_cast<size_t>(row)];
    // While the search runs unpaused, the window belongs to NextSweep.
    if (cells[0].empty() || (Running && !Paused))
        return;
    try {
        // All three cells are parsed before anything is assigned, so a text that fails leaves the
        // current window as it was. The cells hold six decimals of MHz, so the window is repeated
        // to 1 Hz.
        const double start = ParseFloat(cells[3]);
        const double stop = ParseFloat(cells[4]);
        const int points = Truncate(ParseFloat(cells[5]));
        // NeedleSweepDone writes these two into the rows it adds for this sweep.
        SweepStart = start;
        SweepStop = stop;
        ApplyWindow(start, stop, points);
    } catch (const std::exception&) {
        // A row without a window sweeps nothing.
    }
}

} // namespace zl

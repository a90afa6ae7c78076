#pragma once

#include "calibration/NeedleFinder.h"
#include "calibration/SweepHold.h"
#include "model/Events.h"
#include "platform/MainLoop.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

class TRange;
class TScanner;

// What the spur search needs of the main window.
class INeedleSearchHost {
public:
    virtual ~INeedleSearchHost() = default;
    virtual TScanner* Scanner() = 0;
    virtual void SetChannelLayout(int layout) = 0;
    virtual TRange* ActiveRange() = 0;
    // The active channel's active trace: its format; its measured
    // parameter, format, scale per division and reference value; its
    // displayed values and stimuli, one per point. Nothing without one.
    virtual void SetTraceFormat(int format) = 0;
    virtual void SetupTrace(int measMode, int format, double scaleDiv, double refValue) = 0;
    virtual void ReadTrace(std::vector<double>& values, std::vector<double>& stimuli) = 0;
    // The main window's own sweep-done handler, to give the sweep back to.
    virtual TNotifyEvent MainSweepDone() = 0;
    virtual MainLoop& EventLoop() = 0;
};

// The spur search service tool without its window: sweeps the active
// channel over sub-windows of a search window, consecutive steps or random
// ones, and lists the needles (narrow spikes against the sweep's RMS
// deviation) and holes (points the synthesizer plan could not set) of
// every completed sweep. While it runs (paused too) it holds the sweep as
// every procedure does. Every text is Russian only. Main thread only.
class TNeedleSearch {
public:
    enum Field { FMinField, FMaxField, FilterField, NPointsField, NoiseRatioField, ClearanceField, MissPointsField,
                 FieldCount };
    enum Source { SourceAbsA, SourceAbsB, SourceS11, SourceS21 };
    static constexpr int kColumns = 8;
    using Row = std::array<std::string, kColumns>;
    static const Row& Header();
    static constexpr int kTimerMs = 1000;
    static constexpr int kRecalibrationSeconds = 300;
    static constexpr int kFilters[8] = {30000, 10000, 3000, 1000, 300, 100, 30, 10};

    explicit TNeedleSearch(INeedleSearchHost& host);
    ~TNeedleSearch();
    TNeedleSearch(const TNeedleSearch&) = delete;
    TNeedleSearch& operator=(const TNeedleSearch&) = delete;

    // ---- Settings (each writes its field text) --------------------------
    // Within the instrument's limits; FMin may end above FMax.
    void SetFMin(double mhz);
    void SetFMax(double mhz);
    // The nearest of kFilters (the larger on a tie); 30000 when all are
    // 30000 Hz or more away.
    void SetFilter(double hz);
    // 2..10001; the skipped points follow.
    void SetNPoints(int n);
    // 0..NPoints.
    void SetMissPoints(int n);
    void SetNeedleNoiseRatio(double db);
    void SetNeedleClearance(double mhz);
    const std::string& FieldText(Field field) const { return fieldText_[field]; }
    // A field left by the user: false (nothing changes) when the text is
    // not a finite number, else its setter (counts truncated).
    bool CommitField(Field field, std::string_view text);

    bool RandomSearch = true;
    bool UseTimerToCal = true; // recalibrate every 300 s; also signed deviations
    Source SearchSource = SourceS21;

    // ---- Commands -------------------------------------------------------
    // The window opens: one channel, log magnitude, defaults, the user
    // calibration cleared, " Готов".
    void Prepare();
    // Start, or Stop while running. A start while anything else holds the
    // sweep throws SweepInUse with nothing changed.
    void StartClick();
    void PauseClick();
    // Gives the sweep back to the main window and restarts it; the window closes.
    void CloseClick();
    // Any close: timer off, user calibration cleared, the sweep-done event
    // the main window's again, the sweep given back.
    void FormClose();
    // A result row chosen: sweeps its window once while stopped or paused.
    void SelectRow(int row);
    // Installed as the scanner's sweep-done subscriber while searching.
    void NeedleSweepDone();
    // The one-second tick.
    void TimerTick();
    // A response calibration over the instrument's range at 3001 points
    // with the standard the source needs, then back to the search sweep;
    // only while the search runs.
    void Recalibrate();

    // ---- What the window shows ------------------------------------------
    std::array<std::string, 4> Panels;
    std::string StartCaption = "Старт";
    std::vector<Row> Rows;
    // After anything shown changed.
    std::function<void()> OnChange;
    // Uniform in [0, 1]; a seeded generator by default.
    std::function<double()> Random;

    double FMin = 15, FMax = 1300;
    double SweepStart = 0, SweepStop = 0;
    int Filter = 3000;
    int NPoints = 10001;
    int MissPoints = 0;
    double NeedleNoiseRatio = 20.0;
    double NeedleClearance = 0.1;
    double Step = 0;
    int StepCount = 0, StepIndex = 0;
    int NeedleCount = 0, HoleCount = 0;
    bool Running = false, Paused = false;
    int Seconds = 0;
    TRange* Range() const { return range_; }
    bool TimerOn() const { return timer_ != 0; }

    double RandomBetween(double lo, double hi);
    // The percent done: 0 when there are no steps.
    int PercentDone() const;

private:
    void Stop();
    // Ends the hold: the sweeps from here are the user's again.
    void GiveSweepBack();
    // ABORt: stops as Stop does, after the recalibration's wait if one runs.
    void GiveUp();
    void NextSweep();
    void ShowStatus(const std::string& state);
    void SetupTrace();
    void ComputeSteps();
    void ClearUserCalibration();
    void ApplyWindow(double start, double stop, int points);
    void TimerOn(bool on);
    void Changed();
    Row& NewRow();

    INeedleSearchHost& host_;
    TRange* range_ = nullptr;
    std::array<std::string, FieldCount> fieldText_;
    TimerId timer_ = 0;
    // The sweep, from Start to Stop, lent: its sweeps over the active
    // channel's range are the search's, not the user's.
    std::optional<TSweepHold> hold_;
    bool recalibrating_ = false;
    bool givenUp_ = false;
    Lifetime lifetime_;
    std::vector<double> values_;
    std::vector<double> stimuli_;
};

// The spur search window as the rest of the program sees it: shown modally
// by its service key.
class INeedleSearchWindow {
public:
    virtual ~INeedleSearchWindow() = default;
    virtual void ShowModal() = 0;
};

// The application's spur search window; set by start-up, not owned.
extern INeedleSearchWindow* NeedleSearchFrm;

} // namespace zl

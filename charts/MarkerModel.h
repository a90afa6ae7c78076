/*
 * Holds marker values and column settings behind small interfaces, through which a data source
 * fills them in, while the chart works with the concrete classes. A marker and the attribute store
 * both have four entries, the frequency at 0 and the rest walked by a First/Next cursor, so entry
 * k of one describes entry k of the other. I_SmithChartData goes the opposite way: the chart calls
 * it for points, range and read-outs.
 */
#pragma once

#include "charts/ChartTexts.h"

#include <array>
#include <complex>
#include <string>

namespace zl {

using TscComplex = std::complex<double>;

// One displayed quantity of a marker: a value and a unit of at most 7 characters.
class I_scMarkerParam {
public:
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
    virtual const char* GetUnit() const = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual ~I_scMarkerParam() = default;
};

class TscMarkerParam final : public I_scMarkerParam {
public:
    static constexpr size_t kUnitLength = 7; // code points

    double GetValue() const override { return value_; }
    void SetValue(double value) override { value_ = value; }
    // The pointer refers to this object's own string and holds until the next SetUnit.
    const char* GetUnit() const override { return unit_.c_str(); }
    void SetUnit(const char* unit) override;

private:
    double value_ = 0;
    std::string unit_;
};

// A marker: parameter 0 is its frequency in Hz, 1 to 3 what the data source shows.
class I_scMarker {
public:
    virtual void SetPoint(const TscComplex& point) = 0;
    virtual I_scMarkerParam* GetFreqParam() = 0;
    virtual I_scMarkerParam* GetFirstParam() = 0;
    virtual I_scMarkerParam* GetNextParam() = 0;
    virtual ~I_scMarker() = default;
};

class TscMarker final : public I_scMarker {
public:
    static constexpr int kParamCount = 4;

    void SetPoint(const TscComplex& point) override { point_ = point; }
    I_scMarkerParam* GetFreqParam() override { return &params_[0]; }
    I_scMarkerParam* GetFirstParam() override;
    I_scMarkerParam* GetNextParam() override;

    // k is not checked and must be 0 to 3.
    TscMarkerParam& Param(int k) { return params_[k]; }
    const TscMarkerParam& Param(int k) const { return params_[k]; }
    double Freq() const { return params_[0].GetValue(); }
    void SetFreq(double f) { params_[0].SetValue(f); }
    TscComplex Point() const { return point_; }
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }

private:
    std::array<TscMarkerParam, kParamCount> params_;
    // Shared by GetFirstParam and GetNextParam, so a marker supports one walk at a time, and
    // GetFirstParam restarts it.
    int position_ = 0;
    TscComplex point_;
    bool active_ = true;
};

// How a parameter column is shown: a name and one precision per mode.
class I_scParamAttrs {
public:
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual unsigned char GetPrecision() const = 0;
    virtual void SetPrecision(char precision) = 0;
    virtual ~I_scParamAttrs() = default;
};

class TscParamAttrs final : public I_scParamAttrs {
public:
    // Keeps a reference to the caller's mode, which must outlive this object. When that variable
    // changes, GetPrecision and SetPrecision turn to another slot at once; the slots start at
    // precision 4.
    explicit TscParamAttrs(const TscMode& mode) : mode_(mode) { precisions_.fill(4); }
    const char* GetName() const override { return name_.c_str(); }
    void SetName(const char* name) override { name_ = name ? name : ""; }
    unsigned char GetPrecision() const override { return precisions_[Slot()]; }
    void SetPrecision(char precision) override { precisions_[Slot()] = static_cast<unsigned char>(precision); }

private:
    // A mode outside 0 to 4 falls back to slot 0, which keeps the array index in range.
    size_t Slot() const { return mode_ >= 0 && mode_ < kScModeCount ? static_cast<size_t>(mode_) : 0; }
    const TscMode& mode_;
    std::string name_;
    std::array<unsigned char, kScModeCount> precisions_;
};

class I_scParamAttrsStore {
public:
    virtual I_scParamAttrs* GetFreqAttrs() = 0;
    virtual I_scParamAttrs* GetFirstAttrs() = 0;
    virtual I_scParamAttrs* GetNextAttrs() = 0;
    virtual ~I_scParamAttrsStore() = default;
};

class TscParamAttrsStore final : public I_scParamAttrsStore {
public:
    // The four entries refer to one mode variable and so switch precision slots together.
    explicit TscParamAttrsStore(const TscMode& mode) : attrs_{{TscParamAttrs(mode), TscParamAttrs(mode),
                                                               TscParamAttrs(mode), TscParamAttrs(mode)}} {}
    I_scParamAttrs* GetFreqAttrs() override { return &attrs_[0]; }
    I_scParamAttrs* GetFirstAttrs() override;
    I_scParamAttrs* GetNextAttrs() override;
    TscParamAttrs& Attrs(int k) { return attrs_[k]; }
    const TscParamAttrs& Attrs(int k) const { return attrs_[k]; }

private:
    std::array<TscParamAttrs, TscMarker::kParamCount> attrs_;
    int position_ = 0;
};

// What a host links to the chart: the trace, its frequency range and the
// marker read-outs. The chart never owns it.
class I_SmithChartData {
public:
    virtual int GetPointCount() = 0;
    virtual TscComplex GetPoint(int index) = 0;
    virtual double GetStartFreq() = 0;
    virtual double GetStopFreq() = 0;
    // The chart sets the marker's frequency before this call, and calls again after a drag, a
    // typed frequency or a change of mode.
    virtual void UpdateMarker(I_scMarker* marker, TscMode mode) = 0;
    virtual void FillParamAttrs(I_scParamAttrsStore* store, TscMode mode) = 0;
    virtual ~I_SmithChartData() = default;
};

} // namespace zl

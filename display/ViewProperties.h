#pragma once

#include "model/Events.h"
#include "model/FObject.h"
#include "platform/Color.h"

#include <array>
#include <string>
#include <string_view>

namespace zl {

class TCustomIniFile;

// The display settings every window reads: trace and memory colours, limit,
// background, grid and label-band colours, pen widths, the two fonts, the
// readout digits and four display switches.
//
// Colours are always read through the getters: while InverseColor is set
// they return the inverted colour and the stored scheme stays untouched.
// Setters clamp, store, and raise OnChange only when the stored value changed.
class TViewProperties : public TFObject {
public:
    static constexpr int kColorCount = 8; // one per trace colour index

    // Value ranges the setters (and a loaded state file) are held to.
    static constexpr double kMinWidth = 1.0, kMaxWidth = 4.0;
    static constexpr int kMinFontSize = 8, kMaxFontSize = 24;
    static constexpr int kMinArgumentDigits = 5, kMaxArgumentDigits = 10;
    static constexpr int kMinValueDigits = 3, kMaxValueDigits = 8;

    explicit TViewProperties(TFObject* owner = nullptr);

    // Raised with the view properties as sender after a setter changed a value.
    TNotifyEvent OnChange;

    // Every setting back to its default, then OnChange.
    void SetDefaults();

    // --- Colours as drawn (inverted while InverseColor is set) ---------------
    // A trace's colour by its colour index 0..7 (another index gives black).
    TColor GetMainColor(int index) const;
    // The memory trace of that colour index; also the pen of its limit lines.
    TColor GetAuxColor(int index) const;
    TColor GetLimitColor() const;     // failing points, "Fail"
    TColor GetLimitPassColor() const; // "Pass"
    TColor GetBackgroundColor() const;
    TColor GetGridColor() const;
    TColor GetXAxisColor() const; // stimulus-label band under the grid
    TColor GetFontColor() const;  // plot texts

    // Colours are stored as passed, also while the inversion is on. An
    // index outside 0..7 changes nothing.
    void SetMainColor(int index, TColor color);
    void SetAuxColor(int index, TColor color);
    void SetLimitColor(TColor color);
    void SetLimitPassColor(TColor color);
    void SetGridColor(TColor color);
    void SetXAxisColor(TColor color);
    void SetFontColor(TColor color);
    // The background has no setter with an event: its writers (background
    // key, automation, print rendering) repaint themselves.
    void StoreBackgroundColor(TColor color) { backgroundColor_ = color; }

    // --- Pen widths, 1.0..4.0 -----------------------------------------------
    double GetMemoryWidth() const { return memoryWidth_; }
    double GetDataWidth() const { return dataWidth_; } // data curves, limit lines, failing points
    double GetGridWidth() const { return gridWidth_; }
    double GetLimitWidth() const { return limitWidth_; } // kept in state files only
    void SetMemoryWidth(double width);
    void SetDataWidth(double width);
    void SetGridWidth(double width);

    // --- Fonts: faces are fixed, sizes 8..24 points --------------------------
    const std::string& GetFontName() const { return fontName_; }             // channel windows
    const std::string& GetButtonFontName() const { return buttonFontName_; } // soft keys, dialogs
    int GetFontSize() const { return fontSize_; }
    int GetButtonFontSize() const { return buttonFontSize_; }
    void SetFontSize(int points);
    void SetButtonFontSize(int points);

    // --- Readout digits -----------------------------------------------------
    int GetArgumentDigits() const { return argumentDigits_; } // stimulus, 5..10
    int GetValueDigits() const { return valueDigits_; }       // response values, 3..8
    void SetArgumentDigits(int digits);
    void SetValueDigits(int digits);

    // --- Switches -----------------------------------------------------------
    bool GetHideMenuBar() const { return hideMenuBar_; }
    bool GetFullScreen() const { return fullScreen_; }
    bool GetInverseColor() const { return inverseColor_; }
    // Plot and table-editor numbers are typed on the on-screen keypad.
    bool GetUseDigitalPanel() const { return useDigitalPanel_; }
    void SetHideMenuBar(bool on);
    void SetFullScreen(bool on);
    void SetInverseColor(bool on);
    void SetUseDigitalPanel(bool on);

    // "NORM..." clears the inversion, "INV..." sets it (any case); any other
    // text changes nothing.
    void SetColorScheme(std::string_view text);
    std::string GetColorScheme() const; // "INV" or "NORM"

    // --- State files ----------------------------------------------------------
    // Writes every saved setting (not the font faces) under "ViewProperties",
    // "Font" and "ButtonFont".
    void SaveToIni(TCustomIniFile& ini) const;
    // Defaults first, then every key found; numbers are held to the setters'
    // ranges. Raises no OnChange: the caller refreshes what depends on it.
    void LoadFromIni(const TCustomIniFile& ini);

private:
    TColor Shown(TColor color) const;
    void SetColor(TColor& field, TColor color);
    void SetWidth(double& field, double width);
    void SetInt(int& field, int value, int lo, int hi);
    void SetBool(bool& field, bool on);
    void Changed();
    void StoreDefaults();

    std::array<TColor, kColorCount> mainColor_{};
    std::array<TColor, kColorCount> auxColor_{};
    TColor limitColor_ = 0;
    TColor limitPassColor_ = 0;
    std::string fontName_;
    int fontSize_ = 0;
    TColor fontColor_ = 0;
    std::string buttonFontName_;
    int buttonFontSize_ = 0;
    TColor backgroundColor_ = 0;
    TColor gridColor_ = 0;
    TColor xAxisColor_ = 0;
    double memoryWidth_ = 0;
    double dataWidth_ = 0;
    double gridWidth_ = 0;
    double limitWidth_ = 0;
    bool hideMenuBar_ = false;
    bool fullScreen_ = false;
    bool inverseColor_ = false;
    bool useDigitalPanel_ = false;
    int argumentDigits_ = 0;
    int valueDigits_ = 0;
};

// The application's display settings; set by start-up, never owned here.
extern TViewProperties* ViewProperties;

// The application's display settings, or the defaults before start-up
// installs them.
const TViewProperties& ViewOrDefaults();

} // namespace zl

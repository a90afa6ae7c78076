/*
 * Keeps the display settings as plain stored fields, with change notification on top and
 * persistence in ini sections. Public setters funnel into SetColor, SetWidth, SetInt or SetBool,
 * which compare with the stored value and call Changed only on a difference. Construction, loading
 * and StoreDefaults write the fields directly and so raise nothing. Colour inversion is applied on
 * the way out by Shown, while saving and loading work on the raw fields, so a file holds the
 * uninverted scheme plus the InverseColor flag.
 */
#include "display/ViewProperties.h"

#include "display/FontInstaller.h"
#include "model/ColorRoutines.h"
#include "model/Complex.h"
#include "model/CustomIniFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zl {

TViewProperties* ViewProperties = nullptr;

// The defaults object is built on the first call and then shared. A reference taken before
// ViewProperties is set keeps pointing at the defaults, so callers should ask again rather than
// hold on to the result.
const TViewProperties& ViewOrDefaults()
{
    static const TViewProperties defaults;
    return ViewProperties ? *ViewProperties : defaults;
}

namespace {

constexpr const char* kSection = "ViewProperties";
constexpr double kAuxFactor = 0.67;

// Each colour is packed as one byte per component: the first entry has 127 in the low byte, 255 in
// the middle one and 127 in the high one. The array length is tied to kColorCount, and
// StoreDefaults walks both palettes with the same index.
constexpr std::array<TColor, TViewProperties::kColorCount> kDefaultMainColors = {
    127 + 256 * 255 + 65536 * 127, 255 + 256 * 255 + 65536 * 127, 127 + 256 * 127 + 65536 * 255,
    255 + 256 * 127 + 65536 * 127, 127 + 256 * 255 + 65536 * 255, 255 + 256 * 127 + 65536 * 255,
    191 + 256 * 255 + 65536 * 127, 255 + 256 * 191 + 65536 * 127,
};

// Tests only the start of the text, so "Normal" matches "NORM" while the shorter "NOR" does not.
// The casts to unsigned char are needed because std::toupper is undefined for negative char
// values.
bool BeginsWithNoCase(std::string_view text, std::string_view keyword)
{
    if (text.size() < keyword.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

double ClampWidth(double width)
{
    return std::clamp(width, TViewProperties::kMinWidth, TViewProperties::kMaxWidth);
}

std::string IndexedKey(const char* name, int index) { return name + std::to_string(index); }

// Colours go to files as Windows keeps them: a signed 32-bit decimal, so a
// system colour reads back unchanged.
void WriteColor(TCustomIniFile& ini, const std::string& key, TColor color)
{
    ini.WriteInteger(kSection, key, static_cast<int32_t>(color));
}

TColor ReadColor(const TCustomIniFile& ini, const std::string& key, TColor fallback)
{
    return static_cast<TColor>(ini.ReadInteger(kSection, key, static_cast<int32_t>(fallback)));
}

} // namespace

TViewProperties::TViewProperties(TFObject* owner) : TFObject(owner) { StoreDefaults(); }

// Sets the fields without raising OnChange, which lets the constructor and LoadFromIni use it
// silently; SetDefaults adds the event.
void TViewProperties::StoreDefaults()
{
    for (int i = 0; i < kColorCount; ++i) {
        mainColor_[i] = kDefaultMainColors[i];
        // The memory colour is derived from the main one only here. A later SetMainColor leaves
        // the matching auxiliary colour as it was.
        auxColor_[i] = ScaleColor(kDefaultMainColors[i], kAuxFactor);
    }
    limitColor_ = MakeColor(255, 0, 0);
    limitPassColor_ = MakeColor(0, 255, 0);
    fontName_ = std::string(kPlotFontFace);
    fontSize_ = 8;
    fontColor_ = MakeColor(192, 192, 192);
    buttonFontName_ = std::string(kButtonFontFace);
    buttonFontSize_ = 8;
    backgroundColor_ = MakeColor(15, 15, 15);
    gridColor_ = MakeColor(63, 63, 63);
    xAxisColor_ = MakeColor(30, 34, 40);
    memoryWidth_ = dataWidth_ = gridWidth_ = limitWidth_ = 1.0;
    hideMenuBar_ = fullScreen_ = inverseColor_ = useDigitalPanel_ = false;
    argumentDigits_ = 8;
    valueDigits_ = 5;
}

// Raises one OnChange for the whole reset, even when every setting already had its default.
void TViewProperties::SetDefaults()
{
    StoreDefaults();
    Changed();
}

void TViewProperties::Changed() { Raise(OnChange, this); }

TColor TViewProperties::Shown(TColor color) const { return inverseColor_ ? InvertColor(color) : color; }

TColor TViewProperties::GetMainColor(int index) const
{
    // A bad index returns 0 without passing through Shown, so it stays black while the inversion
    // is on.
    return index >= 0 && index < kColorCount ? Shown(mainColor_[index]) : 0;
}

TColor TViewProperties::GetAuxColor(int index) const
{
    return index >= 0 && index < kColorCount ? Shown(auxColor_[index]) : 0;
}

TColor TViewProperties::GetLimitColor() const { return Shown(limitColor_); }
TColor TViewProperties::GetLimitPassColor() const { return Shown(limitPassColor_); }
TColor TViewProperties::GetBackgroundColor() const { return Shown(backgroundColor_); }
TColor TViewProperties::GetGridColor() const { return Shown(gridColor_); }
TColor TViewProperties::GetXAxisColor() const { return Shown(xAxisColor_); }
TColor TViewProperties::GetFontColor() const { return Shown(fontColor_); }

// Here `field` is one of the stored members, and the comparison is with the stored colour, not the
// one the getters show. A colour read through a getter while the inversion is on is the inverted
// one, and passing it back would store it that way.
void TViewProperties::SetColor(TColor& field, TColor color)
{
    if (field == color)
        return;
    field = color;
    Changed();
}

void TViewProperties::SetMainColor(int index, TColor color)
{
    if (index >= 0 && index < kColorCount)
        SetColor(mainColor_[index], color);
}

void TViewProperties::SetAuxColor(int index, TColor color)
{
    if (index >= 0 && index < kColorCount)
        SetColor(auxColor_[index], color);
}

void TViewProperties::SetLimitColor(TColor color) { SetColor(limitColor_, color); }
void TViewProperties::SetLimitPassColor(TColor color) { SetColor(limitPassColor_, color); }
void TViewProperties::SetGridColor(TColor color) { SetColor(gridColor_, color); }
void TViewProperties::SetXAxisColor(TColor color) { SetColor(xAxisColor_, color); }
void TViewProperties::SetFontColor(TColor color) { SetColor(fontColor_, color); }

void TViewProperties::SetWidth(double& field, double width)
{
    // Rejected before the clamp, because std::clamp hands a NaN back unchanged and would turn an
    // infinity into a valid limit.
    if (!std::isfinite(width))
        return;
    width = ClampWidth(width);
    // Comparing after the clamp means that asking for 9.0 when 4.0 is stored raises no event; the
    // tolerance also ignores differences from rounding.
    if (NearlyEqual(field, width))
        return;
    field = width;
    Changed();
}

void TViewProperties::SetMemoryWidth(double width) { SetWidth(memoryWidth_, width); }
void TViewProperties::SetDataWidth(double width) { SetWidth(dataWidth_, width); }
void TViewProperties::SetGridWidth(double width) { SetWidth(gridWidth_, width); }

// Clamps first and compares second: SetFontSize(30) stores 24 and raises OnChange, and a following
// SetFontSize(40) also clamps to 24 and raises nothing.
void TViewProperties::SetInt(int& field, int value, int lo, int hi)
{
    value = std::clamp(value, lo, hi);
    if (field == value)
        return;
    field = value;
    Changed();
}

void TViewProperties::SetFontSize(int points) { SetInt(fontSize_, points, kMinFontSize, kMaxFontSize); }
void TViewProperties::SetButtonFontSize(int points)
{
    SetInt(buttonFontSize_, points, kMinFontSize, kMaxFontSize);
}
void TViewProperties::SetArgumentDigits(int digits)
{
    SetInt(argumentDigits_, digits, kMinArgumentDigits, kMaxArgumentDigits);
}
void TViewProperties::SetValueDigits(int digits) { SetInt(valueDigits_, digits, kMinValueDigits, kMaxValueDigits); }

void TViewProperties::SetBool(bool& field, bool on)
{
    if (field == on)
        return;
    field = on;
    Changed();
}

void TViewProperties::SetHideMenuBar(bool on) { SetBool(hideMenuBar_, on); }
void TViewProperties::SetFullScreen(bool on) { SetBool(fullScreen_, on); }
void TViewProperties::SetInverseColor(bool on) { SetBool(inverseColor_, on); }
void TViewProperties::SetUseDigitalPanel(bool on) { SetBool(useDigitalPanel_, on); }

// No text can begin with both keywords, so at most one branch acts. SetInverseColor keeps quiet if
// the scheme is already the requested one. Both strings that GetColorScheme returns are accepted
// here.
void TViewProperties::SetColorScheme(std::string_view text)
{
    if (BeginsWithNoCase(text, "NORM"))
        SetInverseColor(false);
    if (BeginsWithNoCase(text, "INV"))
        SetInverseColor(true);
}

std::string TViewProperties::GetColorScheme() const { return inverseColor_ ? "INV" : "NORM"; }

// Writes the members rather than the getters' results; otherwise saving under inversion would
// store inverted colours that a load would then invert again. Section and key names must stay in
// step with LoadFromIni, since a key it does not find falls back to the default.
void TViewProperties::SaveToIni(TCustomIniFile& ini) const
{
    for (int i = 0; i < kColorCount; ++i) {
        WriteColor(ini, IndexedKey("MainColor", i), mainColor_[i]);
        WriteColor(ini, IndexedKey("AuxColor", i), auxColor_[i]);
    }
    WriteColor(ini, "LimitColor", limitColor_);
    WriteColor(ini, "LimitPassColor", limitPassColor_);
    WriteColor(ini, "UndegroundColor", backgroundColor_); // the key has always been spelled so
    WriteColor(ini, "GridColor", gridColor_);
    WriteColor(ini, "XAxisColor", xAxisColor_);
    ini.WriteFloat(kSection, "MemoryWidth", memoryWidth_);
    ini.WriteFloat(kSection, "DataWidth", dataWidth_);
    ini.WriteFloat(kSection, "GridWidth", gridWidth_);
    ini.WriteFloat(kSection, "LimitWidth", limitWidth_);
    ini.WriteInteger("Font", "Size", fontSize_);
    ini.WriteInteger("Font", "Color", static_cast<int32_t>(fontColor_));
    ini.WriteInteger("ButtonFont", "Size", buttonFontSize_);
    ini.WriteBool(kSection, "HideMenuBar", hideMenuBar_);
    ini.WriteBool(kSection, "FullScreen", fullScreen_);
    ini.WriteBool(kSection, "InverseColor", inverseColor_);
    ini.WriteBool(kSection, "UseDigitalPanel", useDigitalPanel_);
    ini.WriteInteger(kSection, "ValueDigits", valueDigits_);
    ini.WriteInteger(kSection, "ArgumentDigits", argumentDigits_);
}

void TViewProperties::LoadFromIni(const TCustomIniFile& ini)
{
    // Each read below passes the field's present value as its fallback. Resetting first makes that
    // fallback the default, so a file without "GridWidth" loads 1.0 and not the width in use
    // before the load.
    StoreDefaults();
    for (int i = 0; i < kColorCount; ++i) {
        mainColor_[i] = ReadColor(ini, IndexedKey("MainColor", i), mainColor_[i]);
        auxColor_[i] = ReadColor(ini, IndexedKey("AuxColor", i), auxColor_[i]);
    }
    limitColor_ = ReadColor(ini, "LimitColor", limitColor_);
    limitPassColor_ = ReadColor(ini, "LimitPassColor", limitPassColor_);
    // Must match the spelling SaveToIni writes, or the background colours in existing state files
    // would be ignored.
    backgroundColor_ = ReadColor(ini, "UndegroundColor", backgroundColor_);
    gridColor_ = ReadColor(ini, "GridColor", gridColor_);
    xAxisColor_ = ReadColor(ini, "XAxisColor", xAxisColor_);
    // A state file is outside input: a width of 0 or a font of 1 point must
    // not reach the painter, so loaded numbers keep the setters' ranges.
    memoryWidth_ = ClampWidth(ini.ReadFloat(kSection, "MemoryWidth", memoryWidth_));
    dataWidth_ = ClampWidth(ini.ReadFloat(kSection, "DataWidth", dataWidth_));
    gridWidth_ = ClampWidth(ini.ReadFloat(kSection, "GridWidth", gridWidth_));
    limitWidth_ = ClampWidth(ini.ReadFloat(kSection, "LimitWidth", limitWidth_));
    // A stored size of 72 loads as 24 and a size of 2 as 8.
    fontSize_ = std::clamp(ini.ReadInteger("Font", "Size", fontSize_), kMinFontSize, kMaxFontSize);
    fontColor_ = static_cast<TColor>(ini.ReadInteger("Font", "Color", static_cast<int32_t>(fontColor_)));
    buttonFontSize_ = std::clamp(ini.ReadInteger("ButtonFont", "Size", buttonFontSize_), kMinFontSize, kMaxFontSize);
    hideMenuBar_ = ini.ReadBool(kSection, "HideMenuBar", hideMenuBar_);
    fullScreen_ = ini.ReadBool(kSection, "FullScreen", fullScreen_);
    inverseColor_ = ini.ReadBool(kSection, "InverseColor", inverseColor_);
    useDigitalPanel_ = ini.ReadBool(kSection, "UseDigitalPanel", useDigitalPanel_);
    valueDigits_ = std::clamp(ini.ReadInteger(kSection, "ValueDigits", valueDigits_), kMinValueDigits, kMaxValueDigits);
    argumentDigits_ = std::clamp(ini.ReadInteger(kSection, "ArgumentDigits", argumentDigits_), kMinArgumentDigits,
                                 kMaxArgumentDigits);
}

} // namespace zl

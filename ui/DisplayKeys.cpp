// The Display and System pages: every handler calls one setter of the view
// settings, whose change event brings the keys and the window up to date.
#include "ui/MainFrm.h"

#include "display/ViewProperties.h"
#include "model/TouchstoneTexts.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "platform/UiServices.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// These bounds serve the increment handler alone; a typed width is rounded and goes straight to
// its setter.
constexpr double kMinWidthStep = 1.0, kMaxWidthStep = 10.0;

// A typed value as the width setters take it: the nearest whole number, halves up.
double RoundedWidth(double value) { return std::floor(value + 0.5); }

} // namespace

// Stores each handler under the name given as a string, which does not follow a renamed method.
// The stored functions that call methods hold this window's pointer, so they may run only while it
// lives.
void TMainFrm::RegisterDisplayKeyHandlers()
{
    // The returned function outlives this call, so it copies the method pointer. The sender is
    // dropped, as these actions do not depend on which key was pressed.
    auto click = [this](void (TMainFrm::*fn)()) { return [this, fn](const TKeySender*) { (this->*fn)(); }; };
    // One method serves a group of keys, told apart by the sender's tag. With no sender there is
    // no tag to choose by, so nothing happens.
    auto choice = [this](void (TMainFrm::*fn)(int)) {
        return [this, fn](const TKeySender* sender) {
            if (sender)
                (this->*fn)(sender->tag);
        };
    };
    handlers_.SetClick("btFullScreenClick", click(&TMainFrm::btFullScreenClick));
    handlers_.SetClick("btMenuBarClick", click(&TMainFrm::btMenuBarClick));
    handlers_.SetClick("btInverseColorClick", click(&TMainFrm::btInverseColorClick));
    handlers_.SetClick("btKeyboardClick", click(&TMainFrm::btKeyboardClick));
    handlers_.SetClick("btDisplayDefaultsClick", click(&TMainFrm::btDisplayDefaultsClick));
    handlers_.SetClick("btColorClick", choice(&TMainFrm::btColorClick));
    handlers_.SetClick("btAboutClick", click(&TMainFrm::btAboutClick));
    handlers_.SetClick("btTouchTypeSxPClick", choice(&TMainFrm::btTouchTypeSxPClick));
    handlers_.SetClick("btTouchFormatClick", choice(&TMainFrm::btTouchFormatClick));
    handlers_.SetClick("btSaveS2PFileClick", click(&TMainFrm::btSaveS2PFileClick));
    handlers_.SetClick("btSaveTraceClick", click(&TMainFrm::btSaveTraceClick));

    // Font sizes take the typed value truncated; the setters clamp.
    handlers_.SetGetValue("btFontSizeGetValue", [] { return ViewProperties ? ViewProperties->GetFontSize() : 0.0; });
    // NaN and infinities are dropped, leaving the setting as it was. A finite value is cut to a
    // whole number, 12.9 to 12, before it is brought into the range of int.
    handlers_.SetSetValue("btFontSizeSetValue", [](double value) {
        if (ViewProperties && std::isfinite(value))
            ViewProperties->SetFontSize(SaturateToInt(std::trunc(value)));
    });
    handlers_.SetGetValue("btButtonFontGetValue",
                          [] { return ViewProperties ? ViewProperties->GetButtonFontSize() : 0.0; });
    handlers_.SetSetValue("btButtonFontSetValue", [](double value) {
        if (ViewProperties && std::isfinite(value))
            ViewProperties->SetButtonFontSize(SaturateToInt(std::trunc(value)));
    });

    using Getter = double (TViewProperties::*)() const;
    using Setter = void (TViewProperties::*)(double);
    // The three widths differ only in name and accessors, so a row here is all that another width
    // needs: the loop forms both handler names from its key, such as btDataWidthGetValue.
    const struct {
        const char* key;
        Getter get;
        Setter set;
    } widths[] = {
        {"btDataWidth", &TViewProperties::GetDataWidth, &TViewProperties::SetDataWidth},
        {"btMemoryWidth", &TViewProperties::GetMemoryWidth, &TViewProperties::SetMemoryWidth},
        {"btGridWidth", &TViewProperties::GetGridWidth, &TViewProperties::SetGridWidth},
    };
    for (const auto& w : widths) {
        const std::string key = w.key;
        // The accessor is copied into the function because the table is gone by the time a handler
        // runs.
        handlers_.SetGetValue(key + "GetValue", [get = w.get] { return ViewProperties ? (ViewProperties->*get)() : 0.0; });
        // A typed 2.49 reaches the setter as 2, and 2.5 as 3.
        handlers_.SetSetValue(key + "SetValue", [set = w.set](double value) {
            if (ViewProperties && std::isfinite(value))
                (ViewProperties->*set)(RoundedWidth(value));
        });
    }
    // The editor may run past what the setters keep (4): they clamp on entry.
    handlers_.SetIncrement("btWidthIncrement", [](double& value, int n) {
        // Each increment counts as 1 and the editor's value is changed in place: 9.5 with n of 1
        // gives 10, and 1 with n of -1 stays at 1. A value that is not finite is left untouched.
        if (std::isfinite(value))
            value = std::clamp(value + n, kMinWidthStep, kMaxWidthStep);
    });
}

// This and the next three handlers flip the stored setting, not the check mark of the key, so a
// key and a menu item for the same setting cannot drift apart.
void TMainFrm::btFullScreenClick()
{
    if (ViewProperties)
        ViewProperties->SetFullScreen(!ViewProperties->GetFullScreen());
}

void TMainFrm::btMenuBarClick()
{
    if (ViewProperties)
        ViewProperties->SetHideMenuBar(!ViewProperties->GetHideMenuBar());
}

void TMainFrm::btInverseColorClick()
{
    if (ViewProperties)
        ViewProperties->SetInverseColor(!ViewProperties->GetInverseColor());
}

void TMainFrm::btKeyboardClick()
{
    if (ViewProperties)
        ViewProperties->SetUseDigitalPanel(!ViewProperties->GetUseDigitalPanel());
}

// The settings and the window's placement are reset independently, so either one happens even when
// the other's object is absent.
void TMainFrm::btDisplayDefaultsClick()
{
    if (ViewProperties)
        ViewProperties->SetDefaults();
    if (view_)
        view_->RestoreDefaultPlacement();
}

// Tags 0 and 1 are the main and auxiliary colours of one trace, 2 to 5 the colours shared by all.
// Other tags are turned away at the start, so the default branch in both switches stands for tag 5
// alone.
void TMainFrm::btColorClick(int tag)
{
    if (!ViewProperties || !Ui || tag < 0 || tag > 5)
        return;
    TViewProperties& v = *ViewProperties;
    int index = 0;
    if (tag <= 1) {
        const TRangeView* channel = ActiveView();
        // The index is taken before the dialog opens, so the choice goes to the trace whose colour
        // was shown even if another becomes active meanwhile.
        index = channel->Measurements().ActiveMeasurement();
    }
    // The dialog shows the colour as drawn; the choice is stored as chosen.
    TColor shown = 0;
    switch (tag) {
    case 0: shown = v.GetMainColor(index); break;
    case 1: shown = v.GetAuxColor(index); break;
    case 2: shown = v.GetBackgroundColor(); break;
    case 3: shown = v.GetGridColor(); break;
    case 4: shown = v.GetXAxisColor(); break;
    default: shown = v.GetFontColor(); break;
    }
    const std::optional<TColor> chosen = Ui->ChooseColor(shown);
    // A cancelled dialog leaves before any setter is called, so no colour changes.
    if (!chosen)
        return;
    // The cases must pair with those of the switch above, or the dialog would show one colour and
    // change another.
    switch (tag) {
    case 0: v.SetMainColor(index, *chosen); break;
    case 1: v.SetAuxColor(index, *chosen); break;
    case 2: v.StoreBackgroundColor(*chosen); break; // shows at the channels' next repaint
    case 3: v.SetGridColor(*chosen); break;
    case 4: v.SetXAxisColor(*chosen); break;
    default: v.SetFontColor(*chosen); break;
    }
}

void TMainFrm::btAboutClick()
{
    if (view_)
        view_->ShowAbout();
}

// Carries the settings one way, into the keys, the menu and the window. The window may be absent,
// and its steps are then skipped, but the key view and the three table editors must exist.
void TMainFrm::UpdateDisplayButtons()
{
    if (!ViewProperties)
        return;
    const TViewProperties& v = *ViewProperties;
    ISoftKeyView& keys = *keyView_;
    // Read once, so the status bar, the menu bar and the soft keys all get the same size.
    const int buttonFont = v.GetButtonFontSize();
    keys.SetKeySubCaption("btFontSize", FormatInt(v.GetFontSize()));
    keys.SetKeySubCaption("btButtonFont", FormatInt(buttonFont));
    if (view_) {
        view_->SetStatusFont(buttonFont);
        view_->ArrangeStatusBar();
    }
    // The table editors show the active channel, sized from the new font.
    segmentTable_->SetRange(ActiveRange());
    limitTable_->SetMeasurement(ActiveTrace());
    rippleTable_->SetMeasurement(ActiveTrace());
    if (view_)
        view_->SetMenuBarFont(buttonFont);
    // The setting says hidden while the key and the menu item say shown, hence the negation: with
    // HideMenuBar true both are unchecked.
    const bool menuBar = !v.GetHideMenuBar();
    keys.SetKeyChecked("btMenuBar", menuBar);
    keys.SetMenuChecked("miMenuBar", menuBar);
    if (view_) {
        view_->SetMenuBarVisible(menuBar);
        view_->SetSoftKeyFont(v.GetButtonFontName(), buttonFont);
    }
    keys.SetKeyChecked("btFullScreen", v.GetFullScreen());
    keys.SetMenuChecked("miFullScreen", v.GetFullScreen());
    keys.SetKeyChecked("btInverseColor", v.GetInverseColor());
    keys.SetMenuChecked("miInvertColor", v.GetInverseColor());
    keys.SetMenuChecked("miKeyboard", v.GetUseDigitalPanel());
    keys.SetKeyChecked("btKeyboard", v.GetUseDigitalPanel());
    keys.SetKeySubCaption("btDataWidth", FormatFloatShortest(v.GetDataWidth()));
    keys.SetKeySubCaption("btMemoryWidth", FormatFloatShortest(v.GetMemoryWidth()));
    keys.SetKeySubCaption("btGridWidth", FormatFloatShortest(v.GetGridWidth()));
    keys.SetKeySubCaption("btResponsePrecision", FormatInt(v.GetValueDigits()));
    keys.SetKeySubCaption("btStimulusPrecision", FormatInt(v.GetArgumentDigits()));
    if (view_)
        view_->SetFullScreen(v.GetFullScreen());
    // Only the shown channels are repainted: a ChannelCount of 2 reaches slots 0 and 1. The second
    // bound keeps the index within the slots, and an empty slot is passed over. Such a repaint
    // also brings out a background colour that btColorClick has stored.
    for (int i = 0; i < ChannelCount && i < kChannelSlots; ++i)
        if (TRangeView* channel = Views[static_cast<size_t>(i)])
            channel->RequestRepaint();
}

// Works from the window's own fields, not from ViewProperties, so it runs even when those settings
// are absent. It is more than a refresh of keys, as it also lays out the channel windows.
void TMainFrm::UpdateSystemButtons()
{
    ISoftKeyView& keys = *keyView_;
    // A type or format no key offers (a state may hold one) checks no key.
    if (IsTouchstoneType(TouchType))
        keys.CheckKeyAt("bbTouchType", TouchType);
    else
        keys.CheckNoKey("bbTouchType");
    if (IsTouchstoneFormat(TouchFormat))
        keys.CheckKeyAt("bbS2PFormat", TouchFormat);
    else
        keys.CheckNoKey("bbS2PFormat");
    keys.CheckKeyByTag("bbChannelCount", ChannelCount);
    keys.CheckKeyByTag("bbChannelLayout", ChannelLayout);
    keys.CheckKeyByTag("bbActiveChannel", ActiveViewIndex);
    // The windows are laid out in the same pass that checks the count and layout keys, so the
    // graph area and the keys agree when this returns.
    LayoutViews();
    keys.CheckKeyByTag("bbPrintColor", PrintColor);
    keys.SetKeyChecked("btPrintInverted", PrintInverted);
    keys.SetKeyChecked("btPrintTime", PrintTime);
}

} // namespace zl

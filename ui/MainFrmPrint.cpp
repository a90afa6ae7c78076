/*
 * Keeps the print options in step with their soft keys and turns the graph area into a picture for
 * paper. The options come in through key handlers or through text, and both ways end in the same
 * fields, which are read when a picture is rendered. Rendering borrows the live display: it saves
 * the view settings, puts print colours and borders on the shown channels, paints into a bitmap
 * and puts the screen back. The finished bitmap then goes to the print outlets as a preview or a
 * direct print, or to an image file opened by the desktop. Rendering needs the outlets, the
 * attached window and the view settings, and throws when one is absent.
 */
#include "ui/MainFrm.h"

#include "display/ViewProperties.h"
#include "model/ColorRoutines.h"
#include "model/FastIni.h"
#include "model/ModelEnvironment.h"
#include "platform/UiServices.h"
#include "traces/RangeView.h"
#include "ui/PrintOutlets.h"
#include "ui/PrintOptions.h"
#include "ui/keys/SoftKeyView.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace zl {

void TMainFrm::RegisterPrintKeyHandlers()
{
    handlers_.SetClick("btPrintColorClick", [this](const TKeySender* sender) { btPrintColorClick(sender); });
    handlers_.SetClick("btPrintInvertedClick", [this](const TKeySender*) { btPrintInvertedClick(); });
    handlers_.SetClick("btPrintTimeClick", [this](const TKeySender*) { btPrintTimeClick(); });
    handlers_.SetClick("btPrintWithWordClick", [this](const TKeySender*) { PrintWithWordProcessor(); });
    handlers_.SetClick("btPrintWithShellClick", [this](const TKeySender*) { PrintWithShell(); });
    // The key leads to the preview; a direct print needs PrintEmbedded(true).
    handlers_.SetClick("btPrintWithEmbeddedClick", [this](const TKeySender*) { PrintEmbedded(false); });
}

void TMainFrm::btPrintColorClick(const TKeySender* sender)
{
    if (sender)
        PrintColor = sender->tag;
    keyView_->CheckKeyByTag("bbPrintColor", PrintColor);
}

// Passes the opposite of the stored value, so the equality test in the setter never stops a key
// press.
void TMainFrm::btPrintInvertedClick() { SetPrintInverted(!PrintInverted); }

void TMainFrm::btPrintTimeClick() { SetPrintTime(!PrintTime); }

void TMainFrm::SetPrintInverted(bool on)
{
    if (on == PrintInverted)
        return;
    PrintInverted = on;
    keyView_->SetKeyChecked("btPrintInverted", on);
}

void TMainFrm::SetPrintTime(bool on)
{
    if (on == PrintTime)
        return;
    PrintTime = on;
    keyView_->SetKeyChecked("btPrintTime", on);
}

std::string TMainFrm::GetPrintImageText() const { return PrintImageText(PrintInverted); }

void TMainFrm::SetPrintImageText(std::string_view text)
{
    if (const std::optional<bool> inverted = ParsePrintImageText(text))
        SetPrintInverted(*inverted);
}

std::string TMainFrm::GetPrintColorText() const { return PrintColorText(PrintColor); }

void TMainFrm::SetPrintColorText(std::string_view text)
{
    if (const std::optional<int> color = ParsePrintColorText(text)) {
        PrintColor = *color;
        keyView_->CheckKeyByTag("bbPrintColor", PrintColor);
    }
}

void TMainFrm::PrintWithWordProcessor()
{
    if (Ui)
        Ui->ShowMessage({"Error", "Word not installed", MessageIcon::Error, {MessageButton::Yes}});
}

namespace {

// The three bytes are equal in each of these colours, so the order of red, green and blue does not
// matter.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGray = 0x808080;
constexpr TColor kBlack = 0;

IPrintOutlets& RequireOutlets(IPrintOutlets* outlets)
{
    if (!outlets)
        throw std::runtime_error("Printing is not available without the window");
    return *outlets;
}

// The display colours of paper: grey scale turns every colour into its
// grey; black and white gives white traces on black with grey memories and
// grid (which the inversion then turns into black on white).
void ApplyPrintColors(TViewProperties& view, int mode)
{
    // Any other mode, including a number no key offers, prints in the display's own colours.
    if (mode != kPrintGrayScale && mode != kPrintBlackWhite)
        return;
    const bool gray = mode == kPrintGrayScale;
    for (int i = 0; i < TViewProperties::kColorCount; ++i) {
        view.SetMainColor(i, gray ? GrayColor(view.GetMainColor(i)) : kWhite);
        view.SetAuxColor(i, gray ? GrayColor(view.GetAuxColor(i)) : kGray);
    }
    view.StoreBackgroundColor(gray ? GrayColor(view.GetBackgroundColor()) : kBlack);
    view.SetGridColor(gray ? GrayColor(view.GetGridColor()) : kGray);
    view.SetXAxisColor(gray ? GrayColor(view.GetXAxisColor()) : kBlack);
    view.SetFontColor(gray ? GrayColor(view.GetFontColor()) : kWhite);
    view.SetLimitColor(gray ? GrayColor(view.GetLimitColor()) : kWhite);
    view.SetLimitPassColor(gray ? GrayColor(view.GetLimitPassColor()) : kWhite);
}

} // namespace

TBitmap TMainFrm::RenderPrintBitmap()
{
    IPrintOutlets& outlets = RequireOutlets(PrintOutlets);
    if (!view_ || !ViewProperties)
        throw std::runtime_error("Printing is not available without the window");
    TViewProperties& view = *ViewProperties;
    // Must be taken before the first colour change, as it is what the display is restored from.
    TFastIni snapshot;
    view.SaveToIni(snapshot);
    // The same list serves set-up and restoring, so exactly the channels that were changed are put
    // back; slots without a window are left out.
    std::vector<int> shown;
    for (int i = 0; i < ChannelCount && i < kChannelSlots; ++i)
        if (Views[static_cast<size_t>(i)])
            shown.push_back(i);

    // The screen shows the print colours only while the picture is painted,
    // whatever happens while it is.
    struct Restore {
        // Declared ahead of the first change, so its destructor also runs when a later step
        // throws.
        TMainFrm& frm;
        TViewProperties& view;
        const TFastIni& snapshot;
        const std::vector<int>& shown;
        ~Restore()
        {
            for (int i : shown) {
                if (frm.view_)
                    frm.view_->SetChannelColor(i, frm.ChannelColor(i));
                frm.Views[static_cast<size_t>(i)]->SetScreenBorders();
            }
            // The settings are loaded before the key refresh, which applies them to the window and
            // repaints the channels.
            view.LoadFromIni(snapshot);
            frm.UpdateDisplayButtons();
        }
    } restore{*this, view, snapshot, shown};

    ApplyPrintColors(view, PrintColor);
    // The flag is toggled, not set: a display with inversion off is painted with it on, and one
    // with it on is painted with it off.
    if (PrintInverted)
        view.SetInverseColor(!view.GetInverseColor());
    for (int i : shown) {
        view_->SetChannelColor(i, kWhite);
        TRangeView* channel = Views[static_cast<size_t>(i)];
        channel->SetPrintBorders();
        channel->RequestRepaint();
    }

    const std::string dateLine = ModelEnvironment ? ModelEnvironment->DateTimeText() : std::string();
    TTextExtent line;
    if (PrintTime)
        line = outlets.MeasureText(dateLine, view.GetFontName(), view.GetFontSize());
    const int band = PrintTime ? line.height + 2 : 0;
    const TRect area = view_->GraphClientRect();
    TBitmap bitmap(area.Width(), area.Height() + band);
    if (PrintTime && !bitmap.Empty())
        outlets.DrawText(bitmap, bitmap.width - line.width, 0, dateLine, view.GetFontName(), view.GetFontSize());
    view_->PaintGraphArea(bitmap, 0, band);
    return bitmap;
}

void TMainFrm::PrintEmbedded(bool printNow)
{
    IPrintOutlets& outlets = RequireOutlets(PrintOutlets);
    // Throws when no window is attached, so view_ can be used for the preview below. The screen
    // has its own colours back before the picture is handed over.
    const TBitmap picture = RenderPrintBitmap();
    if (printNow)
        outlets.Print(picture);
    else
        outlets.Preview(picture, view_->WindowBounds());
}

void TMainFrm::PrintWithShell()
{
    const TBitmap picture = RenderPrintBitmap();
    // The fixed name means each print replaces the previous picture. A failed write throws, so the
    // viewer is not opened on an old one.
    const std::string path = SaveBitmap("temp.png", picture);
    // The path is made absolute so that the viewer does not depend on the working directory.
    // Without Ui the file is still written but not opened.
    if (Ui)
        Ui->OpenWithApplication(std::filesystem::absolute(path).lexically_normal().string());
}

} // namespace zl

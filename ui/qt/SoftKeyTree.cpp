/*
 * Keeps the soft key menu as a table of pages and turns such a table into Qt widgets. The
 * declarations refer to pages by name; the builder makes a button bar per page and a speed button
 * per key, then replaces those names with pointers. It returns two maps from name to widget. The
 * widgets are children of the column or of their page, so the maps own nothing and must not be
 * used after the column is destroyed.
 */
#include "ui/qt/SoftKeyTree.h"

#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"

namespace zl {

namespace {

// Keys are stacked by this step, in pixels, with no gap between them.
constexpr int kKeyHeight = 50;
// Red sits in the low byte: 216 + 212 * 256 + 200 * 65536 = 13161688.
constexpr TColor kKeyColor = 13161688;   // RGB 216, 212, 200
constexpr TColor kSelectColor = 7896961; // RGB 129, 127, 120

} // namespace

const std::vector<TPageDecl>& SoftKeyPages()
{
    using B = TBreakType;
    // Built on the first call and shared afterwards, so the returned reference stays valid. Every
    // parent and link must name a page in this same list. Tags are not always the key's position:
    // the active channel keys count from 0, the channel count keys from 1, and "Abs. R" has 6
    // between 3 and 4.
    static const std::vector<TPageDecl> kPages = {
        {"bbMain",
         "Main Menu",
         nullptr,
         {
             {"btMeasure", "Stimulus", 0, false, "bbStimulus"},
             {"btResponse", "Response", 0, false, "bbResponse"},
             {"btScale", "Scale", 0, false, "bbScale"},
             {"btCalStuff", "Calibration", 0, false, "bbCalibration"},
             {"btChannels", "Channel", 0, false, "bbChannel"},
             {"btTrace", "Trace", 0, false, "bbTrace"},
             {"btMarkers", "Markers", 0, false, "bbMarkers"},
             {"", "Analysis", 0, false, "bbAnalysis", B::btBottom},
             {"btDisplay", "Display", 0, false, "bbDisplay", B::btTop},
             {"btSystem", "System", 0, false, "bbSystem"},
             {"btService", "Service", 0, false, "bbService"},
         },
         "Kavel-ZL2650"},
        {"bbStimulus", "Stimulus", "bbMain", {}},
        {"bbResponse", "Response", "bbMain", {{"btSource", "Measurement", 0, false, "bbMeasMode"}}},
        {"bbMeasMode",
         "Measurement",
         "bbResponse",
         {
             {"btS11", "S11", 0, true},
             {"btS21", "S21", 1, true},
             {"btAbsS11", "Abs. A", 2, true},
             {"btAbsS21", "Abs. B", 3, true},
             {"btRefChannel", "Abs. R", 6, true},
             {"btPowerMeasure", "Power Meter", 4, true},
         }},
        {"bbScale", "Scale", "bbMain", {}},
        {"bbCalibration", "Calibration", "bbMain", {}},
        {"bbChannel",
         "Channel",
         "bbMain",
         {
             {"", "Active Channel", 0, false, "bbActiveChannel"},
             {"", "Num Of Channel", 1, false, "bbChannelCount"},
             {"", "Allocate Channels", 2, false, "bbChannelLayout"},
         }},
        {"bbActiveChannel",
         "Active Channel",
         "bbChannel",
         {
             {"btActiveChannel1", "1", 0, true},
             {"btActiveChannel2", "2", 1, true},
             {"btActiveChannel3", "3", 2, true},
             {"btActiveChannel4", "4", 3, true},
         }},
        {"bbChannelCount",
         "Num Of Channel",
         "bbChannel",
         {
             {"btChannelCount1", "1", 1, true},
             {"btChannelCount2", "2", 2, true},
             {"btChannelCount3", "3", 3, true},
             {"btChannelCount4", "4", 4, true},
         }},
        {"bbChannelLayout",
         "Allocate Channels",
         "bbChannel",
         {
             {"btChannelLayout1", "", 0, true, nullptr, B::btNone, "x1", "x1"},
             {"btChannelLayout2", "", 1, true, nullptr, B::btNone, "x2", "x2"},
             {"btChannelLayout3", "", 2, true, nullptr, B::btNone, "x2", "x2"},
             {"btChannelLayout4", "", 3, true, nullptr, B::btNone, "x3", "x3"},
             {"btChannelLayout5", "", 4, true, nullptr, B::btNone, "x3", "x3"},
             {"btChannelLayout6", "", 5, true, nullptr, B::btNone, "x4", "x4"},
         }},
        {"bbTrace", "Trace", "bbMain", {}},
        {"bbMarkers", "Markers", "bbMain", {}},
        {"bbAnalysis", "Analysis", "bbMain", {}},
        {"bbDisplay", "Display", "bbMain", {}},
        {"bbSystem",
         "System",
         "bbMain",
         {
             {"btAutoSave", "AutoSave", 0, false, nullptr, B::btTop},
             {"btExit", "Exit", 0, false, nullptr, B::btTop},
         }},
        {"bbService",
         "Service",
         "bbMain",
         {
             {"btPowerCal", "Power Calibration"},
             {"btFactoryCal", "System Calibration"},
             {"btPowerCorrection", "Power Correction", 0, false, nullptr, B::btBottom, "ON"},
             {"btEEPROM", "EEPROM", 0, false, nullptr, B::btTop},
             {"btSynthesizer", "Synthesizer"},
             {"btSearchNeedles", "Search Needles"},
             {"btFactoryTest", "Factory Test"},
         }},
    };
    return kPages;
}

// Works in two passes, since links run both ways: bbMain opens bbStimulus, declared after it, and
// bbStimulus returns to bbMain. The first pass makes every page, the second fills them and joins
// them up.
TSoftKeyTree BuildSoftKeyTree(QWidget* column, const std::vector<TPageDecl>& decls, int keyWidth)
{
    TSoftKeyTree tree;
    for (const TPageDecl& decl : decls) {
        auto* page = new TKavButtonBar(column);
        page->setObjectName(decl.name);
        page->TopButton()->SetCaption(decl.title);
        page->TopButton()->SetSubCaption(decl.subCaption);
        page->TopButton()->SetColor(kKeyColor);
        // Page names must be unique: a second page of the same name would replace the first one
        // here, and the keys of both would land in it.
        tree.pages[decl.name] = page;
    }
    for (const TPageDecl& decl : decls) {
        // at() throws std::out_of_range for a name with no page, so a misspelt parent or link
        // stops the build instead of leaving a dead key.
        TKavButtonBar* page = tree.pages.at(decl.name);
        if (decl.parent)
            page->TopButton()->SetLink(tree.pages.at(decl.parent));
        // Each page starts again from the top: its first key is at 0, the second at 50, the third
        // at 100.
        int y = 0;
        for (const TKeyDecl& k : decl.keys) {
            auto* key = new TKavSpeedButton(page);
            key->setObjectName(k.name);
            key->setGeometry(0, y, keyWidth, kKeyHeight);
            y += kKeyHeight;
            key->SetStyle(TKavButtonStyle::bsModern);
            key->SetColor(kKeyColor);
            key->SetSelectColor(kSelectColor);
            key->SetCaption(k.caption);
            key->SetSubCaption(k.subCaption);
            key->SetShortSubCaption(k.shortSubCaption);
            key->SetTag(k.tag);
            key->SetRadioItem(k.radio);
            key->SetBreak(k.breakType);
            if (k.link)
                key->SetLink(tree.pages.at(k.link));
            // Unnamed keys, such as "Analysis", work on the page but cannot be found through the
            // map. The name may be empty but never null, as its first character is read here.
            if (*k.name)
                tree.keys[k.name] = key;
        }
        // Comes last for the page, when all its keys exist and carry their captions, tags, links
        // and breaks.
        page->Loaded();
    }
    return tree;
}

} // namespace zl

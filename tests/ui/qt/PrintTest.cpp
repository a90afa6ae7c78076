// The graph area rendered for paper, its outlets, the printed PDF page,
// the print preview and the page setup.
#include "ui/qt/MainWindow.h"

#include "automation/AutoErrors.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/QtColor.h"
#include "display/qt/RangeViewFrame.h"
#include "model/ColorRoutines.h"
#include "model/FakeModelEnvironment.h"
#include "model/FastIni.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "platform/ManualLoop.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "ui/MainFrm.h"
#include "ui/PrintOptions.h"
#include "ui/qt/GraphAreaPicture.h"
#include "ui/qt/PageSetupForm.h"
#include "ui/qt/PrintPreview.h"
#include "ui/qt/Printer.h"
#include "ui/qt/QtPrintOutlets.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace zl {
namespace {

// A printer of fixed capabilities whose printable area is offset from
// the paper's corner; it records the pages it prints.
class FakePrinter final : public IPrinter {
public:
    std::string Name() const override { return name; }
    PrinterCaps Caps() const override
    {
        return landscape ? PrinterCaps{6600, 4800, 297, 210, 600, 600, 150, 100}
                         : PrinterCaps{4800, 6600, 210, 297, 600, 600, 100, 150};
    }
    bool Landscape() const override { return landscape; }
    void SetLandscape(bool on) override { landscape = on; }
    void RunDialog(QWidget*) override { ++dialogs; }
    void PrintPage(const QImage& picture, const PixelRect& place) override
    {
        pages.push_back({picture.size(), place});
    }

    struct Page {
        QSize picture;
        PixelRect place;
    };
    std::string name = "Fake";
    bool landscape = false;
    int dialogs = 0;
    std::vector<Page> pages;
};

// Where renders go: the run's test output, else a scratch folder.
std::string OutputFolder(const test::TempDir& scratch)
{
    const char* out = std::getenv("ZL2650_TEST_OUTPUT");
    return out ? std::string(out) + "/" : scratch.Path();
}

std::string SettingsText(const TViewProperties& view)
{
    TFastIni ini;
    view.SaveToIni(ini);
    return ini.Text();
}

bool IsGrey(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// The Russian interface with the program's own table.
struct RussianLanguage {
    RussianLanguage()
    {
        lang.UseEnglish = false;
        TResourceFile table("English");
        lang.LoadTable(table);
    }
    TLangModule lang;
};

// Collects what reaches the error box while it lives.
struct ToldErrors {
    ToldErrors() { SetExceptionReporter([this](const std::string& text) { texts.push_back(text); }); }
    ~ToldErrors() { SetExceptionReporter({}); }
    std::vector<std::string> texts;
};

// While it lives, no file of this process grows past `bytes`: a write
// beyond fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// The text a control shows: a button's or label's text, a group's title.
QString TextOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

class PrintTest : public testing::Test {
protected:
    PrintTest()
    {
        LangModule = &lang;
        ViewProperties = &view;
        ModelEnvironment = &environment;
        environment.dateTime = "14.12.2026 19:44:03";
        frm.Ui = &ui;
        window = test::ShowMainWindow(frm, loop);
        frm.PrintOutlets = &outlets;
    }
    ~PrintTest() override
    {
        frm.PrintOutlets = nullptr;
        window.reset();
        ModelEnvironment = nullptr;
        ViewProperties = nullptr;
        LangModule = nullptr;
    }

    QImage Render() { return ImageOf(frm.RenderPrintBitmap()).copy(); }
    // A point of channel 0's plot in the graph area's pixels.
    QPoint PlotPoint(int x, int y)
    {
        const TDrawingPlaneWidget& plot = static_cast<TRangeViewFrame*>(window->ChannelWindow(0))->Plot();
        return plot.mapTo(window->GraphArea(), QPoint(x, y));
    }
    QRect PlotRect()
    {
        const TDrawingPlaneWidget& plot = static_cast<TRangeViewFrame*>(window->ChannelWindow(0))->Plot();
        return QRect(plot.mapTo(window->GraphArea(), QPoint(0, 0)), plot.size());
    }

    // Widgets below need the application before they are made.
    bool app_ = (test::EnsureQApplication(), true);
    test::FreshHome home;
    test::TempDir scratch;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TViewProperties view;
    FakeModelEnvironment environment;
    FakeUiServices ui;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
    FakePrinter printer;
    TPageSetupFrm pageSetup{printer};
    TPreviewer previewer{printer, pageSetup, &ui};
    TQtPrintOutlets outlets{previewer};
};

TEST_F(PrintTest, TheDateLineStandsRightAlignedInABandAboveTheGraphArea)
{
    const QSize area = window->GraphArea()->size();
    frm.PrintTime = false;
    const QImage bare = Render();
    ASSERT_EQ(bare.size(), area);

    frm.PrintTime = true;
    const QImage dated = Render();
    const TTextExtent line = outlets.MeasureText(environment.dateTime, view.GetFontName(), view.GetFontSize());
    const int band = line.height + 2;
    ASSERT_GT(line.height, 0);
    ASSERT_EQ(dated.size(), QSize(area.width(), area.height() + band));
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        dated.save(QString(out) + "/print-bitmap-dated.png");
    // Below the band the same picture, painted afresh.
    EXPECT_EQ(dated.copy(0, band, area.width(), area.height()), bare);
    // Dark text only in the line's place at the right; white ground elsewhere.
    int darkLeft = area.width(), darkRight = -1;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < area.width(); ++x)
            if (qGray(dated.pixel(x, y)) < 128) {
                darkLeft = std::min(darkLeft, x);
                darkRight = std::max(darkRight, x);
            } else {
                ASSERT_TRUE(dated.pixel(x, y) == qRgb(255, 255, 255) || x >= area.width() - line.width) << x << "," << y;
            }
    EXPECT_GE(darkLeft, area.width() - line.width);
    EXPECT_GT(darkRight, area.width() - line.width / 4);
}

TEST_F(PrintTest, PrintColoursOnPaperAndTheScreenSettingsAfterwards)
{
    frm.PrintTime = false;
    const TColor background = view.GetBackgroundColor();
    struct Case {
        int color;
        bool inverted;
        bool screenInverted;
        TColor ground;      // the plot's ground on paper
        bool allGrey;       // every pixel of the plot grey
    };
    const Case cases[] = {
        {kPrintBlackWhite, true, false, 0xFFFFFF, true},
        {kPrintBlackWhite, true, true, 0x000000, true},
        {kPrintBlackWhite, false, false, 0x000000, true},
        {kPrintGrayScale, true, false, InvertColor(GrayColor(background)), true},
        {kPrintGrayScale, false, false, GrayColor(background), true},
        {kPrintColor, false, false, background, false},
        {kPrintColor, true, false, InvertColor(background), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.color << " inverted " << c.inverted << " screen "
                                        << c.screenInverted);
        view.SetInverseColor(c.screenInverted);
        frm.PrintColor = c.color;
        frm.PrintInverted = c.inverted;
        const std::string before = SettingsText(view);
        const QImage picture = Render();
        EXPECT_EQ(SettingsText(view), before);
        EXPECT_EQ(view.GetInverseColor(), c.screenInverted);
        EXPECT_EQ(window->Key("btInverseColor")->GetChecked(), c.screenInverted);

        EXPECT_EQ(QColor(picture.pixel(PlotPoint(1, 1))), ToQColor(c.ground));
        bool allGrey = true;
        const QRect plot = PlotRect();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                allGrey = allGrey && IsGrey(picture.pixel(x, y));
        EXPECT_EQ(allGrey, c.allGrey);
    }
    // The screen shows its own colours again.
    view.SetInverseColor(false);
    const QImage screen = window->GraphArea()->grab().toImage();
    EXPECT_EQ(QColor(screen.pixel(PlotPoint(1, 1))), ToQColor(background));
}

TEST_F(PrintTest, TheShellGetsTempPngByItsAbsolutePathAndAPlantedLinkIsReplaced)
{
    const std::string folder = DataSubfolder("Image", true);
    const std::string victim = scratch.File("victim.txt");
    WriteFileAtomic(victim, "keep me");
    // Planted by another user (only root can make one here); the user's own
    // link would be written through.
    std::filesystem::create_symlink(victim, folder + "temp.png");
    const bool planted = ::lchown((folder + "temp.png").c_str(), ::geteuid() + 4242, static_cast<gid_t>(-1)) == 0;
    if (!planted)
        std::filesystem::remove(folder + "temp.png");

    frm.PrintWithShell();
    const std::string path = folder + "temp.png";
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(victim), "keep me");
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.width(), window->GraphArea()->width());
    EXPECT_GT(saved.height(), window->GraphArea()->height()); // with the date line
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().kind, "shell");
    EXPECT_EQ(ui.shown.back().text, std::filesystem::absolute(path).lexically_normal().string());
    EXPECT_TRUE(std::filesystem::path(ui.shown.back().text).is_absolute());
}

// Where the folder "Image" cannot be made, Print "Windows" says so and why,
// rather than that the picture's file could not be made; the shell is not asked.
TEST_F(PrintTest, TheShellPrintNamesTheFolderItCouldNotMake)
{
    const std::string folder = DataFolder() + "Image";
    WriteFileAtomic(folder, "a file where the folder would go");
    try {
        frm.PrintWithShell();
        ADD_FAILURE() << "printed through the shell";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create folder (Not a directory): " + folder);
    }
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ReadFileBytes(folder), "a file where the folder would go");
}

TEST_F(PrintTest, PrintingAtOnceUsesTheMarginsAndFailsWithoutAPicture)
{
    frm.PrintEmbedded(true);
    ASSERT_EQ(printer.pages.size(), 1u);
    const FakePrinter::Page page = printer.pages[0];
    EXPECT_EQ(page.place, *PrintPicturePlace(printer.Caps(), pageSetup.Margins(), page.picture.width(),
                                             page.picture.height()));
    EXPECT_EQ(page.place.left, 236); // 10 mm at 600 dpi

    // A margin past the paper is held where it leaves the picture room.
    pageSetup.MarginEdit(0)->setText("300");
    pageSetup.CheckMargins();
    EXPECT_NE(pageSetup.MarginEdit(0)->text(), "300");
    frm.PrintEmbedded(true);
    ASSERT_EQ(printer.pages.size(), 2u);
    EXPECT_GT(printer.pages[1].place.left, page.place.left);
    EXPECT_LE(printer.pages[1].place.left + printer.pages[1].place.width, printer.Caps().pageWidth);
    EXPECT_THROW(previewer.PrintBitmap(QImage()), std::runtime_error);

    TMainFrm bare{loop};
    EXPECT_THROW(bare.PrintEmbedded(true), std::runtime_error);
}

TEST_F(PrintTest, APdfPrinterWritesOnePageWithThePictureInsideTheMargins)
{
    TQtPrinter pdf;
    if (pdf.Name().empty()) {
        // No printer and no file: a clear failure, never a silent success.
        TPageSetupFrm setup(pdf);
        TPreviewer preview(pdf, setup, &ui);
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::black);
        EXPECT_THROW(preview.PrintBitmap(picture), std::runtime_error);
    }
    const std::string out = OutputFolder(scratch);
    const std::string file = out + "print-page.pdf";
    std::filesystem::remove(file);
    pdf.SetOutputFile(QString::fromStdString(file));
    TPageSetupFrm setup(pdf);
    TPreviewer preview(pdf, setup, &ui);
    TQtPrintOutlets pdfOutlets(preview);
    frm.PrintOutlets = &pdfOutlets;
    // Colour on a dark ground, so the picture stands out on white paper.
    frm.PrintColor = kPrintColor;
    frm.PrintInverted = false;
    frm.PrintTime = false;
    frm.PrintEmbedded(true);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string pdfText = ReadFileBytes(file);
    size_t pages = 0;
    for (size_t at = pdfText.find("/Type /Page\n"); at != std::string::npos; at = pdfText.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 1u);

    constexpr int kDpi = 50;
    const std::string png = out + "print-page.png";
    const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -png -singlefile '" + file + "' '" +
                                png.substr(0, png.size() - 4) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage page(QString::fromStdString(png));
    ASSERT_FALSE(page.isNull());

    const PrinterCaps caps = pdf.Caps();
    const QSize area = window->GraphArea()->size();
    const auto place = PrintPicturePlace(caps, setup.Margins(), area.width(), area.height());
    ASSERT_TRUE(place);
    auto toPage = [&](int printerPixels) { return printerPixels * kDpi / caps.dpiX; };
    const int left = toPage(caps.offsetX + place->left);
    const int top = toPage(caps.offsetY + place->top);
    const int right = toPage(caps.offsetX + place->left + place->width);
    // White paper in the margins, the dark picture just inside them.
    EXPECT_EQ(page.pixel(left - 3, top + 20), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(left + 20, top - 3), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(right + 3, top + 20), qRgb(255, 255, 255));
    const QPoint inside(toPage(caps.offsetX + place->left + place->width / 2),
                        toPage(caps.offsetY + place->top + place->height / 2));
    EXPECT_LT(qGray(page.pixel(inside)), 128);
    EXPECT_LT(qGray(page.pixel(left + 3, top + 20)), 200);
}

// Page Setup, Left 99999, Apply: the margin is held where it leaves the
// picture room, and both the preview and the printed page show the picture,
// at the right of the page.
TEST_F(PrintTest, AMarginPastThePaperStillPreviewsAndPrintsThePicture)
{
    const std::string out = OutputFolder(scratch);
    const std::string file = out + "print-page-wide-margin.pdf";
    std::filesystem::remove(file);
    TQtPrinter pdf;
    pdf.SetOutputFile(QString::fromStdString(file));
    TPageSetupFrm setup(pdf);
    TPreviewer preview(pdf, setup, &ui);
    frm.PrintColor = kPrintColor;
    frm.PrintInverted = false;
    frm.PrintTime = false;
    const QImage picture = Render();

    setup.show();
    QLineEdit* left = setup.MarginEdit(0);
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, "99999");
    QTest::mouseClick(setup.findChild<QPushButton*>("btApply"), Qt::LeftButton);
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    const PrinterCaps caps = pdf.Caps();
    const PageMargins margins = setup.Margins();
    EXPECT_EQ(left->text().toInt(), margins.left);
    EXPECT_GT(margins.left, caps.pageWidth * 25.4 / caps.dpiX / 2); // far past the middle of the page
    const auto place = PrintPicturePlace(caps, margins, picture.width(), picture.height());
    ASSERT_TRUE(place);
    EXPECT_GE(place->width * 25.4 / caps.dpiX, 20.0); // a picture that can be seen

    // The preview at Full Page: dark picture pixels, all in the page's right part.
    preview.SetPicture(picture);
    preview.resize(900, 700);
    preview.show();
    preview.SelectZoom(kZoomFullPage);
    QApplication::processEvents();
    const QImage shown = preview.grab().toImage();
    shown.save(QString::fromStdString(out + "print-preview-wide-margin.png"));
    const QRect page(preview.PagePanel()->mapTo(&preview, QPoint(0, 0)), preview.PagePanel()->size());
    int dark = 0;
    int darkLeft = page.right();
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            if (qGray(shown.pixel(x, y)) < 128) {
                ++dark;
                darkLeft = std::min(darkLeft, x);
            }
    EXPECT_GT(dark, 50);
    EXPECT_GT(darkLeft, page.left() + page.width() / 2);
    preview.hide();

    // The printed page: white paper left of the picture, the picture dark.
    ASSERT_NO_THROW(preview.PrintBitmap(picture));
    constexpr int kDpi = 50;
    const std::string png = out + "print-page-wide-margin.png";
    const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -png -singlefile '" + file + "' '" +
                                png.substr(0, png.size() - 4) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage printed(QString::fromStdString(png));
    ASSERT_FALSE(printed.isNull());
    auto toPage = [&](int printerPixels) { return printerPixels * kDpi / caps.dpiX; };
    const QPoint inside(toPage(caps.offsetX + place->left + place->width / 2),
                        toPage(caps.offsetY + place->top + place->height / 2));
    EXPECT_LT(qGray(printed.pixel(inside)), 128);
    EXPECT_EQ(printed.pixel(toPage(caps.offsetX + place->left) - 3, inside.y()), qRgb(255, 255, 255));
    EXPECT_EQ(printed.pixel(printed.width() / 4, inside.y()), qRgb(255, 255, 255));
}

TEST_F(PrintTest, PreviewRendersAt100PercentAndFullPage)
{
    const std::string out = OutputFolder(scratch);
    frm.PrintTime = true;
    previewer.SetPicture(Render());
    previewer.resize(900, 700);
    previewer.show();
    QApplication::processEvents();

    previewer.SelectZoom(2);
    QApplication::processEvents();
    const PrinterCaps caps = printer.Caps();
    EXPECT_EQ(previewer.PagePanel()->width(), caps.pageWidth * previewer.logicalDpiX() / caps.dpiX);
    EXPECT_TRUE(previewer.PagePanel()->isVisible());
    previewer.grab().save(QString::fromStdString(out + "print-preview-100.png"));

    previewer.SelectZoom(kZoomFullPage);
    QApplication::processEvents();
    const QSize client = previewer.ScrollBox()->maximumViewportSize();
    EXPECT_EQ(previewer.PagePanel()->height(), client.height() - 16);
    EXPECT_EQ(previewer.PagePanel()->x(), (client.width() - previewer.PagePanel()->width()) / 2);
    const QImage full = previewer.grab().toImage();
    full.save(QString::fromStdString(out + "print-preview-full-page.png"));
    // The page is white where the margins are, the picture dark within.
    const QPoint page = previewer.PagePanel()->mapTo(&previewer, QPoint(2, 2));
    EXPECT_EQ(full.pixel(page), qRgb(255, 255, 255));
    previewer.hide();
    EXPECT_EQ(previewer.ZoomIndex(), kZoomFullPage); // kept for the next use
}

// The grid lines in `area` of a picture: runs of columns (and of rows) in
// which a third or more of the area's pixels have the grid's colour.
struct GridLines {
    int vertical = 0;
    int horizontal = 0;
};

GridLines CountGridLines(const QImage& image, const QRect& area, QRgb grid)
{
    GridLines lines;
    bool before = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            n += image.pixel(x, y) == grid;
        const bool line = 3 * n >= area.height();
        lines.vertical += line && !before;
        before = line;
    }
    before = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == grid;
        const bool line = 3 * n >= area.width();
        lines.horizontal += line && !before;
        before = line;
    }
    return lines;
}

// System > Print > Embedded: every grid line of the page shows on the
// preview in the grid's own colour, at every zoom, the page smaller than
// the picture or larger.
TEST_F(PrintTest, ThePreviewShowsEveryGridLineOfThePageAtEveryZoom)
{
    const std::string out = OutputFolder(scratch);
    const struct {
        const char* name;
        int color;
        bool inverted;
        TColor grid; // on paper
    } cases[] = {
        // Dark lines on white paper, as printed by default.
        {"paper", kPrintBlackWhite, true, InvertColor(MakeColor(128, 128, 128))},
        // The screen's colours, light lines on a dark plot.
        {"screen", kPrintColor, false, view.GetGridColor()},
    };
    previewer.resize(900, 700);
    previewer.show();
    for (const auto& c : cases) {
        frm.PrintColor = c.color;
        frm.PrintInverted = c.inverted;
        const QImage picture = Render(); // with the date line above
        const int band = picture.height() - window->GraphArea()->height();
        const QRgb grid = ToQColor(c.grid).rgb();
        const QRect plot = PlotRect().translated(0, band);
        const GridLines page = CountGridLines(picture, plot, grid);
        ASSERT_GE(page.vertical, 8) << c.name;
        ASSERT_GE(page.horizontal, 8) << c.name;
        previewer.SetPicture(picture);
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
            previewer.SelectZoom(zoom);
            QApplication::processEvents();
            QWidget* box = previewer.PagePanel()->findChild<QWidget*>("pbPage");
            ASSERT_NE(box, nullptr);
            const QImage shown = box->grab().toImage();
            shown.save(QString::fromStdString(out + "print-preview-grid-" + c.name + "-" + std::to_string(zoom) +
                                              ".png"));
            const auto place = PreviewPicturePlace(printer.Caps(), pageSetup.Margins(), box->width(),
                                                   box->height(), previewer.logicalDpiX(), box->logicalDpiX(),
                                                   box->logicalDpiY(), picture.width(), picture.height());
            ASSERT_TRUE(place);
            const double kx = static_cast<double>(place->width) / picture.width();
            const double ky = static_cast<double>(place->height) / picture.height();
            const QRect plotShown(QPoint(place->left + static_cast<int>(plot.left() * kx),
                                         place->top + static_cast<int>(plot.top() * ky)),
                                  QPoint(place->left + static_cast<int>(plot.right() * kx),
                                         place->top + static_cast<int>(plot.bottom() * ky)));
            const GridLines seen = CountGridLines(shown, plotShown, grid);
            EXPECT_EQ(seen.vertical, page.vertical);
            EXPECT_EQ(seen.horizontal, page.horizontal);
        }
    }
    previewer.hide();
}

// The tool bar's glyph buttons are named by their hints for assistive
// tools, in the interface's language as the rest of the form.
TEST_F(PrintTest, TheGlyphButtonsAreNamedByTheirHintsInTheInterfaceLanguage)
{
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile table("English");
    russian.LoadTable(table);
    const struct {
        const char* button;
        const char* english;
        const char* russian;
    } names[] = {
        {"btPrint", "Print", "Печать"},
        {"btPageSetup", "Page Setup", "Параметры страницы"},
        {"btCopy", "Copy to Clipboard", "Копировать в буфер обмена"},
    };
    for (TLangModule* language : {&lang, &russian}) {
        LangModule = language;
        TPreviewer form(printer, pageSetup, &ui);
        for (const auto& n : names) {
            SCOPED_TRACE(n.button);
            const auto* button = form.findChild<QPushButton*>(n.button);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->text().isEmpty());
            const QString name = QString::fromUtf8(language == &lang ? n.english : n.russian);
            EXPECT_EQ(button->accessibleName(), name);
            EXPECT_EQ(button->toolTip(), name);
        }
    }
    LangModule = &lang;
}

// Embedded printing opens the preview over the main window: the same left,
// top, width and height, frames included, the first time and the next.
TEST_F(PrintTest, ThePreviewTakesTheMainWindowsPlaceAndSize)
{
    previewer.setParent(window.get(), previewer.windowFlags()); // as the program makes it
    window->move(30, 40);
    window->resize(900, 620);
    QApplication::processEvents();
    for (const char* use : {"first", "next"}) {
        SCOPED_TRACE(use);
        QRect seen;
        QTimer::singleShot(0, &previewer, [&] {
            QApplication::processEvents();
            seen = previewer.frameGeometry();
            previewer.reject();
        });
        frm.PrintEmbedded(false);
        EXPECT_EQ(seen, window->frameGeometry());
    }
    previewer.setParent(nullptr, previewer.windowFlags()); // the fixture's to free
}

TEST_F(PrintTest, PageSetupHoldsMarginsToTheMinimaOfTheirAxisAndSetsTheOrientation)
{
    pageSetup.show();
    QApplication::processEvents();
    pageSetup.grab().save(QString::fromStdString(OutputFolder(scratch) + "page-setup.png"));
    struct Case {
        int side;
        const char* text;
        const char* result;
    };
    // Minima: 100 px → 4 mm horizontally, 150 px → 6 mm vertically.
    const Case cases[] = {
        {0, "0", "4"},  {1, "-5", "4"},  {2, "0", "6"},  {3, "2", "6"},
        {0, "abc", "4"}, {2, " 12 ", "12"}, {3, "99999999999", "6"}, {1, "25", "25"},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = pageSetup.MarginEdit(c.side);
        edit->setText(c.text);
        pageSetup.CheckMargin(edit);
        EXPECT_EQ(edit->text().toStdString(), c.result) << c.side << " '" << c.text << "'";
    }
    EXPECT_EQ(pageSetup.Margins().right, 25);

    // A click sets the orientation at once; the minima follow it.
    pageSetup.findChild<QRadioButton*>("rbLandscape")->click();
    EXPECT_TRUE(printer.landscape);
    pageSetup.MarginEdit(0)->setText("0");
    pageSetup.CheckMargin(pageSetup.MarginEdit(0));
    EXPECT_EQ(pageSetup.MarginEdit(0)->text(), "6");
    pageSetup.reject();
    EXPECT_TRUE(printer.landscape); // cancel keeps what was clicked
}

// The Russian interface: every text of the preview and the page setup is
// Russian and fits its control as laid out; a missing printer's name too.
TEST_F(PrintTest, TheRussianPreviewAndPageSetupShowRussianTextsThatFit)
{
    RussianLanguage russian;
    LangModule = &russian.lang;
    printer.name.clear();
    TPageSetupFrm setup(printer);
    TPreviewer preview(printer, setup, &ui);
    frm.PrintTime = true;
    preview.SetPicture(Render());
    preview.resize(900, 700);
    preview.show();
    preview.SelectZoom(kZoomFullPage);
    setup.show();
    QApplication::processEvents();
    const std::string out = OutputFolder(scratch);
    preview.grab().save(QString::fromStdString(out + "print-preview-russian.png"));
    setup.grab().save(QString::fromStdString(out + "page-setup-russian.png"));

    EXPECT_EQ(preview.windowTitle(), "Предварительный просмотр");
    EXPECT_EQ(setup.windowTitle(), "Параметры страницы");
    const struct {
        const QWidget* form;
        const char* name;
        const char* text;
    } texts[] = {
        {&preview, "btClose", "Закрыть"},
        {&setup, "gbPrinter", " Принтер "},
        {&setup, "lbPrinterName", "Имя:"},
        {&setup, "stPrinterName", "(нет)"},
        {&setup, "btPrinter", "Настройка..."},
        {&setup, "gbOrientation", " Ориентация "},
        {&setup, "rbPortrait", "Книжная"},
        {&setup, "rbLandscape", "Альбомная"},
        {&setup, "gbMargins", " Поля (мм)"},
        {&setup, "lbLeftMargin", "Левое:"},
        {&setup, "lbRightMargin", "Правое:"},
        {&setup, "lbTopMargin", "Верхнее:"},
        {&setup, "lbBottomMargin", "Нижнее:"},
        {&setup, "btApply", "Применить"},
        {&setup, "btCancel", "Отмена"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const auto* widget = t.form->findChild<QWidget*>(t.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(TextOf(widget), QString::fromUtf8(t.text));
        // A group's title needs its minimum; a control the room its text asks.
        const int needed = qobject_cast<const QGroupBox*>(widget) ? widget->minimumSizeHint().width()
                                                                   : widget->sizeHint().width();
        EXPECT_GE(widget->width(), needed) << TextOf(widget).toStdString();
    }
    const auto* zoom = preview.findChild<QComboBox*>("cbScale");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->itemText(kZoomFullPage), "Страница целиком");
    EXPECT_GE(zoom->width(), zoom->sizeHint().width());
    setup.reject();
    preview.hide();
    LangModule = &lang;
}

// Printing with neither a printer nor a PDF file chosen tells the user so,
// in the interface's language.
TEST_F(PrintTest, PrintingWithoutAPrinterIsToldInTheInterfaceLanguage)
{
    RussianLanguage russian;
    TQtPrinter none;
    none.Printer().setPrinterName(QString());
    ASSERT_TRUE(none.Name().empty());
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const struct {
        TLangModule* language;
        const char* text;
    } cases[] = {
        {&lang, "There is no printer: choose one, or a PDF file, in Page Setup"},
        {&russian.lang, "Нет принтера: выберите принтер или файл PDF в окне «Параметры страницы»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LangModule = c.language;
        TPageSetupFrm setup(none);
        TPreviewer preview(none, setup, &ui);
        preview.SetPicture(picture);
        ToldErrors told;
        preview.findChild<QPushButton*>("btPrint")->click();
        EXPECT_EQ(told.texts, std::vector<std::string>{c.text});
    }
    LangModule = &lang;
}

// Clients read the bus's texts as English: HCOPy:IMMediate without a
// printer answers error 0 in English while the window speaks Russian.
TEST_F(PrintTest, PrintingWithoutAPrinterAnswersTheBusInEnglish)
{
    RussianLanguage russian;
    LangModule = &russian.lang;
    TQtPrinter none;
    none.Printer().setPrinterName(QString());
    TPageSetupFrm setup(none);
    TPreviewer preview(none, setup, &ui);
    TQtPrintOutlets noPrinter(preview);
    frm.PrintOutlets = &noPrinter;
    TMainFrmChannels channels(frm);
    TAutomationServer server(AutomationTable());
    server.SetChannels(&channels);

    std::optional<TAutoReply> answer;
    server.Handle({std::string(TAutomationServer::kRootPath) + "/SCPI/HCOPy", "", "IMMediate", {}},
                  [&answer](TAutoReply r) { answer = std::move(r); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorName, BusErrorName(0));
    EXPECT_EQ(answer->errorText, "There is no printer: choose one, or a PDF file, in Page Setup");

    server.SetChannels(nullptr);
    frm.PrintOutlets = &outlets;
    LangModule = &lang;
}

// Print "Windows" writes its picture through the file layer: when the write
// fails, the box names the cause and the file in the interface's language,
// the English text as it always was; the shell is not asked.
TEST_F(PrintTest, APictureTheShellKeyCannotWriteIsToldInTheInterfaceLanguage)
{
    RussianLanguage russian;
    const std::string path = DataSubfolder("Image", true) + "temp.png";
    const std::string cause = std::strerror(EFBIG);
    const struct {
        TLangModule* language;
        std::string text;
    } cases[] = {
        {&lang, "Cannot write file (" + cause + "): " + path},
        {&russian.lang, "Не удаётся записать файл (" + cause + "): " + path},
    };
    window->ShowPage("bbPrint");
    QApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LangModule = c.language;
        ToldErrors told;
        {
            const FileSizeLimit oneByte(1);
            QTest::mouseClick(window->Key("btPrintWithShell"), Qt::LeftButton);
        }
        EXPECT_EQ(told.texts, std::vector<std::string>{c.text});
    }
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    LangModule = &lang;
}

} // namespace
} // namespace zl

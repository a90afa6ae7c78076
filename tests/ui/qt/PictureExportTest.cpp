// Pictures of the graph area and bitmaps saved as PNG or BMP files.
#include "ui/qt/MainWindow.h"

#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/QtColor.h"
#include "display/qt/RangeViewFrame.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "ui/MainFrm.h"
#include "ui/qt/GraphAreaPicture.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zl {
namespace {

// Shows the main window on a manual loop for the picture tests. The globals are set before the
// window is made and cleared only after it is gone, and the members stand in the order in which
// they need each other.
class PictureExportTest : public testing::Test {
protected:
    PictureExportTest()
    {
        test::EnsureQApplication();
        LangModule = &lang;
        ViewProperties = &view;
        window = test::ShowMainWindow(frm, loop);
    }
    ~PictureExportTest() override
    {
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
    }

    // A small picture whose every pixel differs.
    static TBitmap Pattern()
    {
        // The factors keep each colour within its byte: the last pixel, x 6 and y 4, has red 216
        // and green 240, which gives 0xffd8f05a. Swapped channels, flipped rows or shifted columns
        // would therefore show in a comparison.
        TBitmap bitmap(7, 5);
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                bitmap.pixels[static_cast<size_t>(y * bitmap.width + x)] =
                    0xff000000u | static_cast<uint32_t>(x * 36) << 16 | static_cast<uint32_t>(y * 60) << 8 | 0x5a;
        return bitmap;
    }
    static QImage Decoded(const std::string& path)
    {
        // RGB32 holds 0xff in the top byte, so pixels compare equal whatever format the file was
        // decoded to. A file that can't be read gives a null image, which fails the size checks.
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TViewProperties view;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

// The data of the first IDAT chunk of a PNG file; empty when there is none.
std::string FirstIdat(const std::string& png)
{
    // Chunks follow the 8-byte signature, each with a 4-byte big-endian length, a 4-byte type, the
    // data and a 4-byte checksum.
    size_t at = 8;
    while (at + 8 <= png.size()) {
        // Through unsigned char, as a plain char above 0x7f could be negative and would spread its
        // sign over the higher bytes of the length.
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(png[i])); };
        const size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            return png.substr(at + 8, length);
        // The length counts the data alone, so 12 more bytes are skipped. A 13-byte header chunk
        // at 8 puts the next chunk at 33.
        at += 12 + length;
    }
    return {};
}

TEST_F(PictureExportTest, PngInAnyLetterCaseOtherNamesAsBmpUnderExactlyThatName)
{
    const TBitmap bitmap = Pattern();
    const std::string image = DataSubfolder("Image", false);
    test::TempDir elsewhere;
    // A bare name lands in the Image folder, a full path stays where it points. In the last case
    // "png" is the whole file name and no extension, so a BMP is written.
    const struct {
        std::string name;
        std::string path;
        bool png;
    } cases[] = {
        {"shot.png", image + "shot.png", true},
        {"shot.PNG", image + "shot.PNG", true},
        {"shot.jpg", image + "shot.jpg", false},
        {"shot", image + "shot", false},
        {elsewhere.File("Pic.Png"), elsewhere.File("Pic.Png"), true},
        {elsewhere.File("png"), elsewhere.File("png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frm.SaveBitmap(c.name, bitmap), c.path);
        const std::string bytes = ReadFileBytes(c.path);
        if (c.png) {
            ASSERT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            // The zlib header's level bits say "best compression" (the
            // window bits shrink with a picture this small).
            const std::string idat = FirstIdat(bytes);
            ASSERT_GE(idat.size(), 2u);
            // The top two bits of the second zlib byte hold the level: 0xDA >> 6 is 3, the
            // highest.
            EXPECT_EQ(static_cast<unsigned char>(idat[1]) >> 6, 3);
        } else {
            EXPECT_EQ(bytes.substr(0, 2), "BM");
        }
        const QImage decoded = Decoded(c.path);
        ASSERT_EQ(decoded.size(), QSize(bitmap.width, bitmap.height));
        EXPECT_EQ(BitmapOf(decoded).pixels, bitmap.pixels);
    }
}

TEST_F(PictureExportTest, APictureIsTheGraphAreaPaintedAfreshWithBothChannelsSideBySide)
{
    frm.SetChannelLayout(2);
    frm.SetChannelCount(2);
    QApplication::processEvents();
    QWidget* area = window->GraphArea();

    const std::string path = frm.SavePicture("two.png");
    // zlib's header of level 9 with the full window.
    EXPECT_EQ(FirstIdat(ReadFileBytes(path)).substr(0, 2), "\x78\xDA");
    const QImage picture = Decoded(path);
    ASSERT_EQ(picture.size(), area->size());
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        picture.save(QString(out) + "/picture-two-channels.png");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TDrawingPlaneWidget& plot = static_cast<TRangeViewFrame*>(window->ChannelWindow(i))->Plot();
        // The picture covers the whole graph area, so the plot's place is worked out in the area's
        // coordinates before cutting it out.
        const QRect at(plot.mapTo(area, QPoint(0, 0)), plot.size());
        // Compares two truths: channel 0 must start in the left half and channel 1 in the right
        // half.
        EXPECT_EQ(at.left() >= area->width() / 2, i == 1);
        EXPECT_EQ(picture.copy(at), plot.Buffer().convertToFormat(QImage::Format_RGB32));
    }
    // The frames and the ground between them as the screen shows them.
    const QImage screen = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture, screen);

    // A colour changed without any repaint on screen shows in the next picture.
    const TColor background = 0x00204060;
    view.StoreBackgroundColor(background);
    // No events are run after the colour is stored, so the screen's buffers can't have caught up;
    // the picture has to be painted from the current properties.
    const QImage after = Decoded(frm.SavePicture("after.bmp"));
    const TDrawingPlaneWidget& plot = static_cast<TRangeViewFrame*>(window->ChannelWindow(1))->Plot();
    EXPECT_EQ(after.pixelColor(plot.mapTo(area, QPoint(1, 1))), ToQColor(background));
}

TEST_F(PictureExportTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    const std::string kept = DataSubfolder("Image", true) + "kept.png";
    WriteFileAtomic(kept, "old picture");
    // A bitmap without pixels can't be saved, and the failure must come before the file already
    // there is touched.
    EXPECT_THROW(frm.SaveBitmap("kept.png", TBitmap{}), FileError);
    EXPECT_EQ(ReadFileBytes(kept), "old picture");

    test::TempDir dir;
    const std::string missing = dir.File("missing/shot.png");
    // Caught by hand because the error's path is checked too: it must name the file that was asked
    // for.
    try {
        frm.SaveBitmap(missing, Pattern());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), missing);
    }
    EXPECT_FALSE(PathExists(missing));
    // The failed save must not create the missing folder either.
    EXPECT_FALSE(PathExists(dir.File("missing")));
}

} // namespace
} // namespace zl

/*
 * Shows an animated logo in a splash window until the main window or a timer ends it. Showing the
 * window loads the logo and installs the close handler in the main form; hiding it undoes both.
 * The movie reads from a buffer over bytes_, so these must outlive it, and FreeLogo tears them
 * down in that order. Both ways of closing meet in CloseIntro.
 */
#include "ui/qt/Intro.h"

#include "platform/ResourceFile.h"
#include "ui/MainFrm.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace zl {

namespace {

// The logical screen of a GIF file's header; empty for anything else.
QSize GifScreen(const QByteArray& bytes)
{
    // The size fields end at byte 9, so ten bytes are the least that can be read.
    if (bytes.size() < 10 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return {};
    const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    // Both sizes are stored low byte first: bytes 0x40 0x01 give 64 + 256 = 320.
    return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
}

} // namespace

TIntro::TIntro(TMainFrm& frm, std::string logoFolder, int timeoutMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), frm_(frm),
      logoFolder_(std::move(logoFolder)), timer_(new QTimer(this))
{
    setObjectName("Intro");
    setAttribute(Qt::WA_DeleteOnClose);
    timer_->setObjectName("Timer1");
    timer_->setSingleShot(true);
    timer_->setInterval(timeoutMs);
    connect(timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The time runs from construction, not from the first show.
    timer_->start();
}

TIntro::~TIntro()
{
    // Must happen here: members are destroyed before child objects, so the movie would otherwise
    // outlive the buffer it reads.
    FreeLogo();
    frm_.CloseIntroHandler = nullptr;
}

bool TIntro::LoadLogo()
{
    const QString path = QString::fromStdString(logoFolder_ + "TsrLogo.gif");
    QFile file(path);
    if (file.exists()) {
        // A logo file that exists but cannot be opened counts as a failure; the embedded logo is
        // used only when there is no file.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes_ = file.readAll();
    } else {
        const TResourceFile resource("TsrLogo");
        // The bytes are copied, since the resource object ends with this block.
        bytes_ = QByteArray(resource.Data().data(), static_cast<qsizetype>(resource.Size()));
    }
    const QSize size = GifScreen(bytes_);
    if (size.isEmpty())
        return false;
    {
        // The first frame must decode, or the logo counts as damaged.
        QBuffer probe(&bytes_);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe, "gif");
        if (reader.read().isNull())
            return false;
    }
    source_ = std::make_unique<QBuffer>(&bytes_);
    source_->open(QIODevice::ReadOnly);
    movie_ = new QMovie(source_.get(), "gif", this);
    // A failure here leaves the movie and buffer in place; showEvent then calls FreeLogo to clear
    // them.
    if (!movie_->isValid() || !movie_->jumpToFrame(0))
        return false;
    logo_ = new QLabel(this);
    logo_->setObjectName("Logo");
    logo_->setAttribute(Qt::WA_OpaquePaintEvent);
    logo_->setGeometry(0, 0, size.width(), size.height());
    logo_->setMovie(movie_);
    logo_->show();
    setFixedSize(size);
    movie_->start();
    return true;
}

void TIntro::FreeLogo()
{
    delete logo_;
    logo_ = nullptr;
    delete movie_;
    movie_ = nullptr;
    source_.reset();
    bytes_.clear();
}

void TIntro::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A movie that is already loaded is kept. After a hide it is gone, so the next show loads it
    // again.
    if (!movie_ && !LoadLogo())
        FreeLogo();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    frm_.CloseIntroHandler = [this](TMainFrm*) { CloseIntro(); };
}

void TIntro::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FreeLogo();
    frm_.CloseIntroHandler = nullptr;
}

void TIntro::CloseIntro()
{
    if (closing_)
        return;
    closing_ = true;
    timer_->stop();
    hide();
    // hide() does not trigger WA_DeleteOnClose, so deletion is requested here. It waits for the
    // event loop because this may be running inside the timeout signal of timer_, a child of this
    // window.
    deleteLater();
}

} // namespace zl

#pragma once

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <string>

class QBuffer;
class QLabel;
class QMovie;
class QTimer;

namespace zl {

class TMainFrm;

// The splash window: borderless, on top, centred on the screen, playing the
// logo ("TsrLogo.gif" beside the program, else the embedded "TsrLogo") at
// its own size. A logo that cannot be played leaves it empty, without a
// message. It closes itself, once, when the main window's delayed start-up
// calls CloseIntroHandler or when its timer runs out, whichever comes
// first, and frees itself then.
class TIntro final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    // The logo file is looked up in `logoFolder` (ending in '/'); the
    // program passes its own folder.
    TIntro(TMainFrm& frm, std::string logoFolder, int timeoutMs = kTimeoutMs);
    ~TIntro() override;

    // The player while the logo plays; none for an empty splash.
    QMovie* Movie() const { return movie_; }
    QLabel* Logo() const { return logo_; }
    QTimer* Timer1() const { return timer_; }

    void CloseIntro();
    void Timer1Timer() { CloseIntro(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool LoadLogo();
    void FreeLogo();

    TMainFrm& frm_;
    std::string logoFolder_;
    QTimer* timer_;
    QLabel* logo_ = nullptr;
    QMovie* movie_ = nullptr;
    std::unique_ptr<QBuffer> source_;
    QByteArray bytes_;
    bool closing_ = false;
};

} // namespace zl

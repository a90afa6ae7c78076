#pragma once

#include "ui/keys/SoftKeyView.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

class QAction;

namespace zl {

struct TSoftKeyPages;

// The key families' view of a window: the built soft-key pages, and the
// menu items and status cells found by their objectName below the window.
class TQtSoftKeyView final : public ISoftKeyView {
public:
    // `pages` must outlive the view.
    TQtSoftKeyView(const TSoftKeyPages& pages, QWidget* window) : pages_(pages), window_(window) {}

    void SetKeyCaption(const std::string& key, const std::string& text) override;
    void SetKeySubCaption(const std::string& key, const std::string& text) override;
    void SetKeyShortSubCaption(const std::string& key, const std::string& text) override;
    void SetKeyChecked(const std::string& key, bool checked) override;
    void SetKeyEnabled(const std::string& key, bool enabled) override;
    void PressKey(const std::string& key) override;
    void CheckKeyByTag(const std::string& page, int tag) override;
    void CheckKeyAt(const std::string& page, int position) override;
    void CheckNoKey(const std::string& page) override;
    void SetTitleSubCaption(const std::string& page, const std::string& text) override;
    void ShowPage(const std::string& page) override;
    void ReturnFromPage(const std::string& page) override;
    bool IsPageShown(const std::string& page) const override;
    void SetMenuChecked(const std::string& item, bool checked) override;
    void SetMenuEnabled(const std::string& item, bool enabled) override;
    void SetLabelText(const std::string& label, const std::string& text) override;
    void SetPanelVisible(const std::string& panel, bool visible) override;
    // The keys have no status bar: the window that holds one sizes its cells.
    void ArrangeStatusBar() override {}

private:
    template <typename T>
    T* Find(std::map<std::string, QPointer<T>, std::less<>>& cache, const std::string& name);

    const TSoftKeyPages& pages_;
    QPointer<QWidget> window_;
    std::map<std::string, QPointer<QAction>, std::less<>> actions_;
    std::map<std::string, QPointer<QWidget>, std::less<>> cells_;
};

} // namespace zl

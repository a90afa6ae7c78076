#include "ui/qt/Cellar.h"

#include <QSplitter>
#include <QStackedLayout>

#include <algorithm>

namespace zl {

TCellar::TCellar(QWidget* parent) : QWidget(parent)
{
    setObjectName("Cellar");
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    hide();
}

void TCellar::AddEditor(QWidget* editor)
{
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->addWidget(editor);
    editor->hide();
}

void TCellar::ShowEditor(QWidget* editor)
{
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (stack->indexOf(editor) < 0)
        return;
    current_ = editor;
    stack->setCurrentWidget(editor);
    editor->show();
    editor->raise();
    if (!isVisible()) {
        show();
        ApplyHeight();
    }
}

void TCellar::HideEditor(QWidget* editor)
{
    editor->hide();
    if (editor == current_) {
        current_ = nullptr;
        if (isVisible())
            height_ = height(); // where the user left the splitter
        hide();
    }
}

void TCellar::SetStripHeight(int height)
{
    height_ = height;
    if (isVisible())
        ApplyHeight();
}

void TCellar::ApplyHeight()
{
    // A splitter forgets sizes given to a hidden pane: they go in only while it shows.
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    if (!splitter)
        return;
    const int index = splitter->indexOf(this);
    QList<int> sizes = splitter->sizes();
    if (index <= 0 || index >= sizes.size())
        return;
    // The channel windows above give way, but keep at least half.
    const int total = sizes[index - 1] + sizes[index];
    sizes[index] = std::min(height_, total / 2);
    sizes[index - 1] = total - sizes[index];
    splitter->setSizes(sizes);
}

QSize TCellar::sizeHint() const { return {QWidget::sizeHint().width(), height_}; }

} // namespace zl

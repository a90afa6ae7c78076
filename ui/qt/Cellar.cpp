#include "ui/qt/Cellar.h"

#include <QSplitter>
#include <QStackedLayout>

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
        // The strip comes back at its own height; the channel windows give way.
        if (auto* splitter = qobject_cast<QSplitter*>(parentWidget())) {
            const int index = splitter->indexOf(this);
            QList<int> sizes = splitter->sizes();
            if (index > 0 && index < sizes.size()) {
                const int total = sizes[index - 1] + sizes[index];
                sizes[index] = std::min(kDefaultHeight, total / 2);
                sizes[index - 1] = total - sizes[index];
                splitter->setSizes(sizes);
            }
        }
    }
}

void TCellar::HideEditor(QWidget* editor)
{
    editor->hide();
    if (editor == current_) {
        current_ = nullptr;
        hide();
    }
}

QSize TCellar::sizeHint() const { return {QWidget::sizeHint().width(), kDefaultHeight}; }

} // namespace zl

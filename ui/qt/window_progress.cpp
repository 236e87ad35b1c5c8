#include "window_progress.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace quillet::ui {

void WindowProgress::SetMax(float maximum) {
    bar_.setRange(0, throttle_.setMax(maximum));
    show(0);
}

void WindowProgress::showIfDue(float value) {
    if (const int shown = throttle_.value(value); shown != form::ProgressThrottle::Unchanged)
        show(shown);
}

void WindowProgress::show(int value) {
    if (bar_.value() != value) {
        bar_.setValue(value);
        bar_.repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form::afterPainting();
}

} // namespace quillet::ui

/*
 * Qt side of ThrottledBar: sets the bar's range and, on a new position, repaints it at once before
 * letting queued events other than user input run.
 */
#include "window_progress.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace quillet::ui {

void WindowProgress::setRange(int maximum) {
    bar_.setRange(0, maximum);
}

void WindowProgress::show(int position) {
    if (bar_.value() != position) {
        bar_.setValue(position);
        bar_.repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace quillet::ui

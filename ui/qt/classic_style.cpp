/*
 * Off Windows, sets Qt's Windows style where the style factory can make it; otherwise the default
 * style stays.
 */
#include "classic_style.h"

#include <QApplication>
#include <QStyleFactory>

namespace quillet::ui {

void applyClassicStyle() {
#ifndef Q_OS_WIN
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
#endif
}

} // namespace quillet::ui

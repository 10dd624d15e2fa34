#include "support/windows_font_metrics.h"

#include <QApplication>

namespace {

const QString kTallFace = QStringLiteral("Noto Sans CJK SC");

}  // namespace

WindowsFontMetrics::WindowsFontMetrics() : application_font_(QApplication::font()) {
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("Consolas")}) {
        substitutes_.emplace_back(family, QFont::substitutes(family));
        // The tall face first: a substitute only counts while the family
        // itself is missing, as Arial is on Linux and under Wine.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitution(family, kTallFace);
    }
    QFont font(kTallFace);
    font.setPointSize(9);
    QApplication::setFont(font);
}

WindowsFontMetrics::~WindowsFontMetrics() {
    QApplication::setFont(application_font_);
    for (const auto& [family, substitutes] : substitutes_) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, substitutes);
    }
}

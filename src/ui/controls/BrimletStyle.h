#pragma once

#include "core/shell/Accent.h"
#include "core/shell/Spring.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace brimlet {

/// The colours, fonts and motion every view of the island shares.
namespace BrimletStyle {

QColor textPrimary();
QColor textSecondary();
QColor keySurface();
QColor keySurfacePressed();
QColor traySurface();
QColor hairline();
QColor unlitTick();
QColor claudeOrange();
QColor levelLow();
QColor levelMid();
QColor levelHigh();

/// The spring with which the island changes state and the rack animates edits.
inline constexpr Spring motion{0.3, 0.92};

/// \p color made \p opacity times as opaque as it is.
QColor faded(QColor color, double opacity);

/// The colour \p fraction of the way from \p from to \p to (0 gives \p from, 1 gives \p to).
QColor blended(const QColor &from, const QColor &to, double fraction);

/// Green through amber to red over 0...1; values outside are clamped.
QColor levelColor(double fraction);

QColor accentColor(Accent accent);
/// The warning colour that goes with the accent.
QColor urgentColor(Accent accent);

/// The monospaced font (JetBrains Mono, else the system's fixed font) at \p size points.
QFont monospacedFont(double size, QFont::Weight weight);

/// The font of short captions: small, semi-bold and letter-spaced, with DejaVu behind it for
/// the marks the monospaced font lacks.
QFont captionFont();

/// The style sheet of what opens over the island (its menus and help texts): drawn as the island
/// is, black and edged with its hairline, in the keys' font, the entry under the pointer on a
/// key's surface.
QString islandPopupStyle();

/// How far a lamp's glow reaches past the lamp, in points.
inline constexpr double kGlowReach = 3;
/// Paints the glow around a \p lamp with corners of \p cornerRadius: \p color fading outwards,
/// at \p strength (0 to 1) of its full brightness.
void paintGlow(QPainter &painter, const QRectF &lamp, double cornerRadius, const QColor &color,
    double strength);

/// The accent set on the nearest ancestor of \p widget (itself included), lime when none is.
Accent accentOf(const QWidget *widget);
/// Sets the accent for \p widget and everything inside it, and repaints them.
void setAccent(QWidget *widget, Accent accent);

} // namespace BrimletStyle

} // namespace brimlet

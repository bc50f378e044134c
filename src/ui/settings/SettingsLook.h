#pragma once

class QLabel;
class QWidget;

namespace brimlet {

/// The few text styles the settings window's forms share.
namespace SettingsLook {

/// A smaller font in the palette's quieter text colour.
void makeCaption(QLabel *label);
/// A failure line: red, a little smaller than the body.
void makeFailure(QLabel *label);
/// The body size in the monospaced font.
void makeMonospaced(QWidget *widget);

} // namespace SettingsLook

} // namespace brimlet

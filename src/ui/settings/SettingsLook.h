#pragma once

class QBoxLayout;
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
/// The margins and spacing of a tab's page, the same on every tab.
void makePage(QBoxLayout *layout);
/// Insets the rows of \p section, laid out by \p layout, from its outer edges as every tab's
/// sections are, whatever frame the style gives it.
void makeSection(QWidget *section, QBoxLayout *layout);

} // namespace SettingsLook

} // namespace brimlet

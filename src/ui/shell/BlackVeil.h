#pragma once

#include <QWidget>

namespace brimlet {

/// Black laid over its siblings below it: on the island's black, the same as drawing them
/// fainter. (Graphics effects would do it too, but an effect inside an effect paints nothing,
/// and the island and the widgets use effects of their own.) It takes no clicks, and hides
/// itself while what it covers shows in full. Its owner stacks it just above what it covers.
class BlackVeil final : public QWidget
{
    Q_OBJECT

public:
    explicit BlackVeil(QWidget *parent = nullptr);

    /// How much of what lies beneath shows, 0...1.
    void setShown(double shown);
    double shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// The black drawn over what shows \p shown.
    static int alphaOf(double shown);

    double m_shown = 1;
};

} // namespace brimlet

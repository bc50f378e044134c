#include "ui/settings/AccentPreview.h"

#include "core/settings/AccentPreviewModels.h"
#include "ui/shell/NotchView.h"

#include <QPainter>
#include <QPainterPath>

namespace brimlet {

AccentPreview::AccentPreview(SettingsStore &settings, const TextMeasure &measure, Clock &clock,
    Scheduler &scheduler, const std::function<IslandContents(AccentPreviewModels &)> &contents,
    QWidget *parent)
    : QWidget(parent),
      m_models(std::make_unique<AccentPreviewModels>(settings, measure, clock, scheduler))
{
    m_island = new NotchView(this);
    m_island->setFixedSize(kIslandWidth, kIslandHeight);
    m_presenter = std::make_unique<IslandPresenter>(
        m_models->viewModel(), *m_island, contents ? contents(*m_models) : IslandContents{});
    setFixedHeight(kIslandHeight + 2 * kPadding);
    setMinimumWidth(kIslandWidth + 2 * kPadding);
}

AccentPreview::~AccentPreview()
{
    // The presenter and the island's content read the models, which are members and would go
    // before the children: both leave first.
    m_presenter.reset();
    delete m_island;
}

void AccentPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, QColor::fromRgbF(0.22F, 0.22F, 0.22F));
}

void AccentPreview::resizeEvent(QResizeEvent *)
{
    m_island->move((width() - kIslandWidth) / 2, kPadding);
}

} // namespace brimlet

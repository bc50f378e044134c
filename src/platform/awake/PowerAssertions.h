#pragma once

#include "core/awake/PowerAsserting.h"

#include <cstdint>
#include <memory>

class QDBusConnection;
class QString;

namespace brimlet {

/// Keeps the machine awake through logind's sleep inhibitor (held by the descriptor it hands out)
/// and the display on through the screen saver's inhibition.
///
/// Calls are asynchronous, so a slow or missing service never stalls the caller; an answer that
/// arrives after the hold it was meant for has changed is given back at once. Everything still
/// held is released when the object is destroyed.
class PowerAssertions final : public PowerAsserting
{
public:
    /// logind on the system bus, the screen saver on the session bus.
    PowerAssertions();
    PowerAssertions(const QDBusConnection &sleepBus, const QDBusConnection &displayBus);
    ~PowerAssertions() override;

    void apply(const std::optional<KeepAwakeHold> &hold) override;

private:
    struct Holds;
    void requestSleepHold(
        const QString &name, std::uint64_t generation, const std::weak_ptr<Holds> &weak);
    void requestDisplayHold(
        const QString &name, std::uint64_t generation, const std::weak_ptr<Holds> &weak);

    std::shared_ptr<Holds> m_holds;
};

} // namespace brimlet

#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brimlet {

namespace detail {
struct SlotBase {
    bool connected = true;
};
} // namespace detail

/// Owned link between a Signal and a handler: the handler is disconnected when this ends.
class Connection
{
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotBase> slot) : m_slot(std::move(slot)) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection(Connection &&) noexcept = default;
    Connection &operator=(Connection &&other) noexcept
    {
        if (this != &other) {
            disconnect();
            m_slot = std::move(other.m_slot);
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect()
    {
        if (auto slot = m_slot.lock()) {
            slot->connected = false;
        }
        m_slot.reset();
    }
    bool isConnected() const
    {
        auto slot = m_slot.lock();
        return slot && slot->connected;
    }

private:
    std::weak_ptr<detail::SlotBase> m_slot;
};

/// A list of handlers called synchronously, in connection order. Handlers may connect,
/// disconnect or emit again while being called; one disconnected meanwhile is not called.
template <typename... Args> class Signal
{
public:
    Signal() = default;
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler)
    {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        prune();
        m_slots.push_back(slot);
        return Connection(slot);
    }

    void emit(Args... args) const
    {
        const auto slots = m_slots; // handlers may change the list while we walk it
        for (const auto &slot : slots) {
            if (slot->connected) {
                slot->handler(args...);
            }
        }
    }
    void operator()(Args... args) const { emit(std::forward<Args>(args)...); }

    bool hasConnections() const
    {
        for (const auto &slot : m_slots) {
            if (slot->connected) {
                return true;
            }
        }
        return false;
    }

private:
    struct Slot : detail::SlotBase {
        std::function<void(Args...)> handler;
    };

    void prune()
    {
        std::erase_if(m_slots, [](const auto &slot) { return !slot->connected; });
    }

    std::vector<std::shared_ptr<Slot>> m_slots;
};

} // namespace brimlet

#pragma once
// The network client a transfer is running, published for abort() from another thread: set for
// the lifetime of one scope, read under the same lock, so abort() never reaches a client that is
// gone.
#include <mutex>

template <typename Client> class ActiveClient
{
public:
    ActiveClient(std::mutex &lock, Client *&slot, Client *client) : m_lock(lock), m_slot(slot)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_slot = client;
    }
    ~ActiveClient()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_slot = nullptr;
    }
    ActiveClient(const ActiveClient &) = delete;
    ActiveClient &operator=(const ActiveClient &) = delete;

private:
    std::mutex &m_lock;
    Client *&m_slot;
};

#pragma once

#include "core/shared_result.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

// One load per key, shared by everybody who asks: the first asker starts it, later askers (also
// while it runs) wait for the same task, and its result or its failure reaches every one of
// them. A result is kept for the life of the cache, or for `keepFor` after it came; a failure is
// forgotten once it has reached the waiters of its load, so that the next asker loads again,
// unless `keepFailures`. Keys are compared with == and hashed with qHash() (QString, integers
// and enumerations have it; a composite key declares its own).
// Used on one thread (the UI thread); the cache may go away while loads run.
template <typename Key, typename T> class SharedTaskCache {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::optional<std::chrono::milliseconds> keepFor;
        bool keepFailures = false;
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
    };

    SharedTaskCache() : SharedTaskCache(Options{}) {}
    explicit SharedTaskCache(Options options)
        : _state(std::make_shared<State>(State{std::move(options), {}})) {}

    // The result for `key`: the one kept, the load running, or a new load `load()` (a callable
    // giving a QCoro::Task<T>) started now. Throws what the load throws. `load` is called, if at
    // all, before get() returns, so it may capture by reference; inside a coroutine it had better
    // do so, since GCC 12 may destroy twice a temporary with a destructor in a co_await.
    template <typename Load> QCoro::Task<T> get(const Key& key, Load&& load) {
        return _await(_entryFor(key, std::forward<Load>(load))->result);
    }

    // Kept and not expired, or loading.
    bool contains(const Key& key) const {
        const auto found = _state->entries.constFind(key);
        return found != _state->entries.cend() && !_expired(**found);
    }

    // The next asker loads again; the waiters of a load still running get its result.
    void forget(const Key& key) { _state->entries.remove(key); }
    void clear() { _state->entries.clear(); }

private:
    struct Entry {
        QFuture<T> result;
        std::optional<Clock::time_point> finishedAt;
    };
    struct State {
        Options options;
        QHash<Key, std::shared_ptr<Entry>> entries;
    };

    bool _expired(const Entry& entry) const {
        const Options& options = _state->options;
        return options.keepFor && entry.finishedAt &&
               options.now() - *entry.finishedAt >= *options.keepFor;
    }

    template <typename Load> std::shared_ptr<Entry> _entryFor(const Key& key, Load&& load) {
        auto& entries = _state->entries;
        if (const auto found = entries.constFind(key); found != entries.cend()) {
            if (!_expired(**found)) {
                return *found;
            }
            entries.erase(found);
        }
        // In the map before the load starts: a load that ends at once finds its entry.
        auto entry = std::make_shared<Entry>();
        entries.insert(key, entry);
        entry->result = shareResult(_settle(_state, key, entry, load()));
        return entry;
    }

    static QCoro::Task<T> _settle(std::weak_ptr<State> state, Key key, std::weak_ptr<Entry> entry,
                                  QCoro::Task<T> work) {
        try {
            T value = co_await std::move(work);
            _finished(state, key, entry, false);
            co_return value;
        } catch (...) {
            _finished(state, key, entry, true);
            throw;
        }
    }

    static void _finished(const std::weak_ptr<State>& weakState, const Key& key,
                          const std::weak_ptr<Entry>& weakEntry, bool failed) {
        const std::shared_ptr<State> state = weakState.lock();
        const std::shared_ptr<Entry> entry = weakEntry.lock();
        if (!state || !entry) {
            return;
        }
        if (failed && !state->options.keepFailures) {
            const auto found = state->entries.constFind(key);
            if (found != state->entries.cend() && *found == entry) {
                state->entries.erase(found);
            }
            return;
        }
        entry->finishedAt = state->options.now();
    }

    static QCoro::Task<T> _await(QFuture<T> pending) {
        co_return co_await qCoro(pending).waitForFinished();
    }

    std::shared_ptr<State> _state;
};

} // namespace mirelo

#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace mirelo {

// Who waits for the loads of a shared cache, so that a load every asker has left can be given
// up. Each load gets a stop object (handed to its child process as the object whose end stops
// it); once every asker of a load still running has been destroyed, and nobody asked without
// an asker, the load is abandoned: `abandon` runs (the cache forgets the load) and the stop
// object is destroyed on the next turn of the event loop, which ends the child.
// Used on one thread (the UI thread); may go away while loads run.
template <typename Key> class LoadDemands {
public:
    // Whether a load of `key` that was joined has not ended yet.
    bool running(const Key& key) const { return _demands->contains(key); }

    // Notes `asker` (nullptr: somebody who never goes away) for the load of `key` running or
    // about to start, and gives its stop object.
    QObject* join(const Key& key, QObject* asker, std::function<void()> abandon) {
        std::shared_ptr<Demand>& demand = (*_demands)[key];
        if (!demand) {
            demand = std::make_shared<Demand>();
            demand->abandon = std::move(abandon);
        }
        if (!asker) {
            demand->anonymous = true;
        } else {
            demand->askers.append(asker);
            QObject::connect(
                asker, &QObject::destroyed, demand->stopper.get(),
                [demands = std::weak_ptr<Demands>(_demands), key] { _askerGone(demands, key); });
        }
        return demand->stopper.get();
    }

    // `load` (of `key`, stopped by `stopper`), after which later askers are served from the
    // cache.
    template <typename T>
    QCoro::Task<T> ending(const Key& key, QObject* stopper, QCoro::Task<T> load) const {
        return _ending(std::weak_ptr<Demands>(_demands), key, QPointer<QObject>(stopper),
                       std::move(load));
    }

private:
    struct Demand {
        std::unique_ptr<QObject> stopper = std::make_unique<QObject>();
        QList<QPointer<QObject>> askers;
        bool anonymous = false;
        std::function<void()> abandon;
    };
    using Demands = QHash<Key, std::shared_ptr<Demand>>;

    static void _askerGone(const std::weak_ptr<Demands>& weak, const Key& key) {
        const std::shared_ptr<Demands> demands = weak.lock();
        const std::shared_ptr<Demand> demand = demands ? demands->value(key) : nullptr;
        if (!demand) {
            return;
        }
        demand->askers.removeAll(QPointer<QObject>());
        if (!demand->askers.isEmpty() || demand->anonymous) {
            return;
        }
        demands->remove(key);
        demand->abandon();
        // Not inside the signal of one of the connections it is the context of.
        demand->stopper.release()->deleteLater();
    }

    template <typename T>
    static QCoro::Task<T> _ending(std::weak_ptr<Demands> weak, Key key, QPointer<QObject> stopper,
                                  QCoro::Task<T> load) {
        T value = co_await std::move(load);
        if (const std::shared_ptr<Demands> demands = weak.lock()) {
            const std::shared_ptr<Demand> demand = demands->value(key);
            if (demand && stopper && demand->stopper.get() == stopper.data()) {
                demands->remove(key);
            }
        }
        co_return value;
    }

    std::shared_ptr<Demands> _demands = std::make_shared<Demands>();
};

} // namespace mirelo
